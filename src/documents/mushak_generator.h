#pragma once

#include <QByteArray>
#include <QFuture>
#include <optional>

struct Invoice;
struct Customer;
class AppSettings;

// A stored document as a Mushak 6.3 tax invoice (the VAT challan of Bangladesh) in A4 PDF,
// with fixed English labels. Built on a worker thread; the settings are read when the call is
// made. Fonts that cannot be loaded fail the future.
QFuture<QByteArray> buildMushakPdf(const Invoice &invoice, const std::optional<Customer> &customer,
                                   const AppSettings &settings);
