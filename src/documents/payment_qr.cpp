#include "payment_qr.h"

#include "einvoice/einvoice_support.h"
#include "base/text_cut.h"

#include <QStringList>
#include <algorithm>
#include <limits>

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
    QString account = withoutLineBreaks(iban);
    account.remove(u' ');
    constexpr qsizetype kNoByteLimit = std::numeric_limits<qsizetype>::max();
    QString beneficiary = leftWithin(withoutLineBreaks(name), 70, kNoByteLimit);
    QString information = leftWithin(withoutLineBreaks(remittance), 140, kNoByteLimit);
    const auto payload = [&] {
        return QStringList{u"BCD"_s,
                           u"002"_s,
                           u"1"_s,
                           u"SCT"_s,
                           withoutLineBreaks(bic),
                           beneficiary,
                           account.toUpper(),
                           u"EUR"_s + einvoice::amountText(amount),
                           QString(),
                           QString(),
                           information}
            .join(u'\n');
    };
    // Banking apps refuse a code beyond the format's size: the remittance gives way first, then
    // the name, each whole characters at a time.
    qsizetype over = payload().toUtf8().size() - kSepaQrMaxBytes;
    if (over > 0) {
        const qsizetype bytes = information.toUtf8().size();
        information = leftWithin(information, information.size(), std::max<qsizetype>(0, bytes - over));
        over -= bytes - information.toUtf8().size();
    }
    if (over > 0) {
        const qsizetype bytes = beneficiary.toUtf8().size();
        beneficiary = leftWithin(beneficiary, beneficiary.size(), std::max<qsizetype>(0, bytes - over));
    }
    return payload();
}
