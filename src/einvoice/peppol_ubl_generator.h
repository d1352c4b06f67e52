#pragma once

#include "einvoice/einvoice_support.h"

struct Invoice;
struct Customer;
class AppSettings;

// Writes a document as a UBL 2.1 invoice in the PEPPOL BIS Billing 3.0 profile, or names the
// data that such an invoice needs and the document or the settings lack. Writes no file.
EInvoiceOutcome buildPeppolUblXml(const Invoice &invoice, const Customer &customer,
                                  const AppSettings &settings);
