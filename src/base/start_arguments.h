#pragma once

#include <QString>
#include <QStringList>

// What the start arguments say: the first is the window id (0, missing or not a whole
// number: the main window), the second the currency symbol of the customer display.
struct StartArguments
{
    qint64 windowId = 0;
    QString displayCurrency = QStringLiteral("$");

    bool isMainWindow() const { return windowId == 0; }
    // `args` without the program name.
    static StartArguments parse(const QStringList &args);
};
