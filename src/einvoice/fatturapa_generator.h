#pragma once

#include "einvoice/einvoice_support.h"

struct Invoice;
struct Customer;
class AppSettings;

// Writes a document as an Italian electronic invoice (FatturaPA 1.2, format FPR12, between
// private parties), or names the data that such an invoice needs and the document or the
// settings lack. Writes no file.
EInvoiceOutcome buildFatturaPaXml(const Invoice &invoice, const Customer &customer,
                                  const AppSettings &settings);
