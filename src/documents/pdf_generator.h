#pragma once

#include <QByteArray>
#include <QFuture>
#include <optional>

struct Invoice;
struct Customer;
class AppSettings;

// The A4 PDF of a stored document: business header, buyer, lines, totals and a thank-you
// line. Built on a worker thread; the settings are read when the call is made. A logo that
// is not a readable image, or fonts that cannot be loaded, fail the future.
QFuture<QByteArray> buildInvoicePdf(const Invoice &invoice, const std::optional<Customer> &customer,
                                    const AppSettings &settings);
