#include "payment_qr.h"

#include "einvoice/einvoice_support.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// A line break inside a value would move every later field of the payload to the wrong line.
QString withoutLineBreaks(QString s)
{
    s.remove(u'\r');
    s.remove(u'\n');
    return s;
}

// The first `max` UTF-16 units of `s`; a character of two units that the cut would split is
// left out whole, so a banking app never reads half of it as a replacement sign.
QString leftWhole(const QString &s, qsizetype max)
{
    if (s.size() <= max)
        return s;
    qsizetype n = max;
    if (n > 0 && s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n);
}

} // namespace

QString buildSepaQrPayload(const QString &name, const QString &bic, const QString &iban,
                           const QString &remittance, double amount)
{
    QString account = withoutLineBreaks(iban);
    account.remove(u' ');
    const QStringList lines = {
        u"BCD"_s,
        u"002"_s,
        u"1"_s,
        u"SCT"_s,
        withoutLineBreaks(bic),
        leftWhole(withoutLineBreaks(name), 70),
        account.toUpper(),
        u"EUR"_s + einvoice::amountText(amount),
        QString(),
        QString(),
        leftWhole(withoutLineBreaks(remittance), 140),
    };
    return lines.join(u'\n');
}
