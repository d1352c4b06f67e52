#pragma once

#include <QString>

// Qt reads "&" in the text of a button, check box, radio button, group box or menu entry as
// the mark of a keyboard shortcut, so "Staff & permissions" would show as "Staff _permissions".
// Every text from the text table or from the data that such a widget shows goes through this.
inline QString mnemonicSafe(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}
