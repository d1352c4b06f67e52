/*
 * Builds a form of eight line edits for bank, e-invoicing, wallet and payment-link values, showing
 * each according to the business country: IBAN and BIC for EU countries, SDI code and PEC only for
 * Italy within the EU, BIN and two wallet numbers for Bangladesh, and the payment link for every
 * country. Hidden fields still exist and hold their stored values. save copies every field's
 * trimmed text into the matching AppSettings string through saveSettings, with a snapshot that the
 * second lambda writes back. Two parallel arrays in save tie each field to its setting by
 * position.
 */
#include "screens/settings/payment_settings_screen.h"

#include "reference/business_country.h"
#include "text/l10n.h"
#include "data/settings.h"
#include "widgets/mnemonic_text.h"
#include "widgets/settings_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace settingsform;

namespace {
QString t(const char *key)
{
    return L10n::t(QString::fromLatin1(key));
}
} // namespace

PaymentSettingsScreen::PaymentSettingsScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                                             QWidget *parent)
    : ScreenBase({db, session, settings}, Placement::OverShell, parent)
{
    setObjectName(QStringLiteral("paymentSettingsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 0);
    addHeader(layout, t("paymentSettings"), QStringLiteral("paymentSettings"));
    QVBoxLayout *column = nullptr;
    layout->addWidget(scrollColumn(this, column), 1);
    QWidget *content = column->parentWidget();

    // Country codes are compared exactly, so "it" in lower case would not count as Italy here.
    const QString country = settings.businessCountryCode;
    const bool eu = isEuCountry(country);
    const bool italy = country == QStringLiteral("IT");
    const bool bangladesh = country == QStringLiteral("BD");

    // Every field exists, shown or not, so Save stores the values of hidden ones again.
    auto field = [&](const QString &value, const QString &name, const QString &label, const QString &noteText,
                     bool shown) {
        // Caption, field and note share the shown flag, so a hidden field leaves no stray label.
        auto *caption = new QLabel(label, content);
        auto *f = new QLineEdit(value, content);
        f->setObjectName(name);
        caption->setBuddy(f);
        column->addWidget(caption);
        column->addWidget(f);
        caption->setVisible(shown);
        f->setVisible(shown);
        // Only fields with a note text get a note widget.
        if (!noteText.isEmpty()) {
            QLabel *n = note(noteText, content);
            n->setVisible(shown);
            column->addWidget(n);
        }
        return f;
    };

    // Shown for every country, above all country-specific parts.
    column->addWidget(note(t("countryDependentNote"), content));
    // The EU heading is added only for EU countries, while the wallet heading further down is
    // always added and only hidden.
    if (eu) {
        column->addWidget(heading(t("eInvoicing"), content));
        column->addWidget(note(t("eInvoicingScopeNote"), content));
    }
    _iban = field(settings.businessIban, QStringLiteral("iban"), t("iban"), {}, eu);
    _bic = field(settings.businessBic, QStringLiteral("bic"), t("bic"), {}, eu);
    // Shown only when both flags hold, so an Italian business also needs isEuCountry to accept
    // "IT".
    _sdi = field(settings.businessSdiCode, QStringLiteral("sdiCode"), t("sdiCode"),
                 QStringLiteral("7-char Codice Destinatario"), eu && italy);
    _pec = field(settings.businessPec, QStringLiteral("pec"), t("pec"), {}, eu && italy);
    _pec->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    if (bangladesh) {
        column->addWidget(heading(t("eInvoicing"), content));
        column->addWidget(note(t("mushakScopeNote"), content));
    }
    _bin = field(settings.businessBin, QStringLiteral("businessBin"), t("businessBin"), {}, bangladesh);
    // Added for every country and hidden outside Bangladesh, so it can't be left without the
    // fields it heads.
    QLabel *qrHeading = heading(t("paymentQr"), content);
    qrHeading->setVisible(bangladesh);
    column->addWidget(qrHeading);
    _bkash = field(settings.bkashNumber, QStringLiteral("bkashNumber"), t("bkashNumber"), {}, bangladesh);
    _nagad = field(settings.nagadNumber, QStringLiteral("nagadNumber"), t("nagadNumber"), {}, bangladesh);
    column->addWidget(heading(t("paymentLink"), content));
    _link = field(
        settings.paymentLinkUrl, QStringLiteral("paymentLink"), t("paymentLink"),
        QStringLiteral("A link you created in your provider's dashboard (SumUp, Zettle, Stripe, Viva, ...)"),
        true);
    _link->setInputMethodHints(Qt::ImhUrlCharactersOnly);

    auto *save = new QPushButton(mnemonicSafe(t("save")), content);
    save->setObjectName(QStringLiteral("paymentSave"));
    save->setMinimumHeight(40);
    column->addWidget(save);
    column->addStretch();
    connect(save, &QPushButton::clicked, this, &PaymentSettingsScreen::save);
    // Worked out each time focus is needed: IBAN for EU countries, else BIN for Bangladesh, else
    // the payment link, the one field always shown.
    setFocusTarget([this]() -> QWidget * {
        return _iban->isVisible() ? _iban : _bin->isVisible() ? _bin : _link;
    });
}

void PaymentSettingsScreen::save()
{
    // Must list the settings in the same order as fields below; the loops pair them by index
    // across all 8 slots.
    QString *targets[] = {&_settings.businessIban, &_settings.businessBic,   &_settings.businessSdiCode,
                          &_settings.businessPec,  &_settings.businessBin,   &_settings.bkashNumber,
                          &_settings.nagadNumber,  &_settings.paymentLinkUrl};
    QLineEdit *fields[] = {_iban, _bic, _sdi, _pec, _bin, _bkash, _nagad, _link};
    QStringList before;
    // Snapshot taken before any write, for the second lambda to put back.
    for (QString *s : targets)
        before << *s;
    saveSettings(
        this, _settings,
        [&] {
            // Every field is written, empty ones as empty strings, with no check of format.
            for (int i = 0; i < 8; ++i)
                *targets[i] = fields[i]->text().trimmed();
        },
        [&] {
            for (int i = 0; i < 8; ++i)
                *targets[i] = before.at(i);
        });
}
