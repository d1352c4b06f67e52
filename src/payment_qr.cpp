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

} // namespace

QString buildSepaQrPayload(const QString &name, const QString &bic, const QString &iban,
                           const QString &remittance, double amount)
{
    QString account = iban;
    account.remove(u' ');
    const QStringList lines = {
        u"BCD"_s,
        u"002"_s,
        u"1"_s,
        u"SCT"_s,
        bic,
        withoutLineBreaks(name).left(70),
        account.toUpper(),
        u"EUR"_s + einvoice::amountText(amount),
        QString(),
        QString(),
        withoutLineBreaks(remittance).left(140),
    };
    return lines.join(u'\n');
}
