#pragma once

#include "data/models.h"

#include <QFuture>
#include <QString>
#include <exception>
#include <optional>

class AppDb;
class AppSettings;

// One press of "Print receipt" on a stored document, with the saved printer settings as they
// are at the press: the receipt to the receipt printer, then the drawer pulse as a write of its
// own when automatic opening is on, the printer disconnected in every case; then, in
// restaurant mode with kitchen printing on, the kitchen ticket when a tab was closed into the
// document. The ticket is tried whatever became of the receipt. The run keeps its printers
// until they are disconnected, whoever stops listening meanwhile.
struct ReceiptPrintRun
{
    // Once the receipt printer is disconnected: none when everything was sent, else the error.
    QFuture<std::optional<QString>> receipt;
    // Once the kitchen part is over: none when the ticket was printed or was not due, else the
    // error (of the kitchen printer or of reading the tab).
    QFuture<std::optional<QString>> kitchen;
};

ReceiptPrintRun printDocumentReceipt(AppDb &db, const AppSettings &settings, const Invoice &doc,
                                     const std::optional<Customer> &customer);

// The text of a printer failure as the screens show it: a transport used out of order reads
// "Bad state: " and its message, any other failure its own message.
QString printerErrorText(const std::exception &error);
QString printerErrorText(const std::exception_ptr &error);
