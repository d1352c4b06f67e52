/*
 * The settings hub rebuilds its whole content into a fresh widget tree on each redraw and swaps it
 * into a scroll area, keeping the scroll offset and the focused control by object name. Choice
 * controls (language, dial code, country, business type, customer display, logo) save at once
 * through saveNow, with an undo that puts the earlier value back. The seven text fields keep their
 * typed text in _typed across redraws until Save writes them together. Which sections appear
 * depends on the member's permissions, the business type and the callbacks in the options. A
 * session change or a saved setting triggers a redraw.
 */
#include "screens/settings/settings_screen.h"

#include "base/answer.h"
#include "reference/business_country.h"
#include "reference/country_codes.h"
#include "base/document_file_name.h"
#include "text/l10n.h"
#include "screens/settings/loyalty_settings_screen.h"
#include "screens/settings/payment_settings_screen.h"
#include "screens/settings/printer_settings_screen.h"
#include "screens/settings/promotions_settings_screen.h"
#include "screens/settings/security_screen.h"
#include "data/settings.h"
#include "access/staff_session.h"
#include "widgets/app_icons.h"
#include "widgets/mnemonic_text.h"
#include "widgets/nav_entry.h"
#include "widgets/settings_form.h"
#include "widgets/toast.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace settingsform;

namespace {

// Shorthand for translating a Latin-1 key through L10n.
QString t(const char *key)
{
    return L10n::t(QString::fromLatin1(key));
}

// The logo at 56 × 56 with rounded corners; null when the text is not a picture.
QPixmap logoPixmap(const QString &base64, qreal dpr)
{
    QImage img;
    // Decodes the base64 text and accepts only PNG data; any other format or broken text returns a
    // null pixmap.
    if (!img.loadFromData(QByteArray::fromBase64(base64.toLatin1()), "PNG"))
        return {};
    // Draws in device pixels. At dpr 2 the pixmap is 112 × 112 with a corner radius of 16, and
    // setDevicePixelRatio later makes it lay out as 56 × 56.
    const int side = qRound(56 * dpr);
    QPixmap out(side, side);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), 8 * dpr, 8 * dpr);
    p.setClipPath(clip);
    // Keeps the aspect ratio and centres the result: at dpr 2, a 200 × 100 image becomes 112 × 56
    // and is drawn (112 − 56) / 2 = 28 pixels down, with the transparent fill showing above and
    // below it.
    const QImage scaled = img.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawImage((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled);
    p.end();
    out.setDevicePixelRatio(dpr);
    return out;
}

} // namespace

SettingsScreen::SettingsScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings, Options options,
                               QWidget *parent)
    : ScreenBase({db, session, settings}, Placement::InSection, parent), _options(std::move(options))
{
    setObjectName(QStringLiteral("settingsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("settingsScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes no focus, so Tab moves straight between the fields inside it.
    _scroll->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(_scroll);

    // What shows follows the member and the settings; a language change re-texts everything.
    connect(&_session, &ActiveStaffSession::changed, this, &SettingsScreen::scheduleRedraw);
    connect(&_settings, &AppSettings::saved, this, &SettingsScreen::scheduleRedraw);
    // Looked up on each request because _content is replaced on every redraw; before the first
    // build it returns null.
    setFocusTarget([this]() -> QWidget * {
        return _content ? _content->findChild<QWidget *>(QStringLiteral("settingsLanguage")) : nullptr;
    });
    redraw();
}

// False when no one is signed in.
bool SettingsScreen::may(const QString &permission) const
{
    const auto &member = _session.current();
    return member && member->hasPermission(permission);
}

// Redraws at once. This is safe from inside a widget's own handler because redraw() deletes the
// old tree later.
void SettingsScreen::scheduleRedraw()
{
    redraw();
}

void SettingsScreen::redraw()
{
    // The scroll offset and the name of the focused control are captured before the swap. Focus is
    // remembered only when it lies inside the current content.
    const int scrolled = _scroll->verticalScrollBar()->value();
    QWidget *focused = QApplication::focusWidget();
    const QString focusName =
        focused && _content && _content->isAncestorOf(focused) ? focused->objectName() : QString();

    auto *outer = new QWidget();
    auto *centre = new QHBoxLayout(outer);
    centre->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(outer);
    content->setObjectName(QStringLiteral("settingsContent"));
    // Content is capped at 720 wide and kept to the top of the row.
    content->setMaximumWidth(720);
    centre->addWidget(content, 1, Qt::AlignTop);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(8);
    build(content, column);
    column->addStretch();

    // The old widgets go later: the redraw may run inside the handler of one of them.
    QWidget *old = _scroll->takeWidget();
    _scroll->setWidget(outer);
    _content = content;
    if (old) {
        old->hide();
        old->deleteLater();
    }
    // Puts the earlier scroll offset back onto the new tree.
    _scroll->verticalScrollBar()->setValue(scrolled);
    // Focus comes back by object name, so names must stay unique within the content. When nothing
    // inside held focus, restoreFocus runs only while the screen is shown and no modal dialog is
    // open.
    if (!focusName.isEmpty()) {
        if (QWidget *again = content->findChild<QWidget *>(focusName))
            again->setFocus();
    } else if (isVisible() && !QApplication::activeModalWidget()) {
        restoreFocus();
    }
}

void SettingsScreen::build(QWidget *content, QVBoxLayout *column)
{
    auto *title = new QLabel(t("navSettings"), content);
    QFont tf = title->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.5);
    tf.setBold(true);
    title->setFont(tf);
    column->addWidget(title);

    // The label is the control's buddy, so its mnemonic moves focus to that control.
    auto caption = [&](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, content);
        l->setBuddy(buddy);
        column->addWidget(l);
        column->addWidget(buddy);
    };
    auto combo = [&](const QString &name) {
        auto *c = new QComboBox(content);
        c->setObjectName(name);
        c->setMinimumHeight(36);
        return c;
    };
    // A field of the hub: its text survives redraws and is saved only by Save.
    auto field = [&](const QString &name, const char *labelKey, const QString &stored) {
        auto *f = new QLineEdit(content);
        f->setObjectName(name);
        // The first build seeds the entry from the stored value and later builds reuse the typed
        // text, so a redraw caused by saving another setting keeps unsaved edits.
        if (!_typed.contains(name))
            _typed.insert(name, stored);
        f->setText(_typed.value(name));
        // textEdited fires only on user edits, not on the setText above, so building never records
        // anything.
        connect(f, &QLineEdit::textEdited, this,
                [this, name](const QString &text) { _typed.insert(name, text); });
        caption(t(labelKey), f);
        return f;
    };
    auto card = [&](const char *icon, const char *labelKey, const QString &name) {
        auto *c = new NavEntry(appIcon(QString::fromLatin1(icon)), t(labelKey), content);
        c->setObjectName(name);
        column->addWidget(c);
        return c;
    };

    // Language.
    QComboBox *language = combo(QStringLiteral("settingsLanguage"));
    const QStringList codes = {QStringLiteral("en"), QStringLiteral("it"), QStringLiteral("bn")};
    for (const auto &[label, code] :
         {std::pair{QStringLiteral("English"), codes[0]}, std::pair{QStringLiteral("Italiano"), codes[1]},
          std::pair{QStringLiteral("বাংলা"), codes[2]}})
        language->addItem(label, code);
    // The item order matches `codes`; an unknown locale gives index −1, and max(0, −1) selects
    // English.
    language->setCurrentIndex(std::max<qsizetype>(0, codes.indexOf(_settings.locale)));
    caption(t("language"), language);
    // activated fires only on a user choice, never on setCurrentIndex, so building does not save.
    connect(language, &QComboBox::activated, this, [this, language](int index) {
        const QString code = language->itemData(index).toString();
        if (code == _settings.locale)
            return;
        const QString before = _settings.locale;
        // When setLocale throws, the catch puts back both the stored locale and the active
        // language, reports the error, and redraws so the combo shows the old language again.
        try {
            _settings.setLocale(code);
        } catch (const std::exception &e) {
            _settings.locale = before;
            L10n::setLanguage(before);
            failed(errorText(e));
            scheduleRedraw();
        }
    });

    // Default phone country code.
    QComboBox *dial = combo(QStringLiteral("settingsDialCode"));
    for (const CountryCode &c : uniqueDialCodes())
        dial->addItem(flagEmoji(c.iso2) + QLatin1Char(' ') + c.name + QStringLiteral(" (") + c.dial +
                          QLatin1Char(')'),
                      c.dial);
    // An unknown stored code shows the first entry and stays stored until another is chosen.
    dial->setCurrentIndex(std::max(0, dial->findData(_settings.dialCode)));
    caption(t("defaultDialCode"), dial);
    connect(dial, &QComboBox::activated, this, [this, dial](int index) {
        const QString code = dial->itemData(index).toString();
        const QString before = _settings.dialCode;
        saveNow([&] { _settings.dialCode = code; }, [&] { _settings.dialCode = before; });
    });

    // Everything in this block needs manageBusinessSettings: the text fields and Save, country,
    // type, logo, printer, customer display and payments.
    if (may(QStringLiteral("manageBusinessSettings"))) {
        field(QStringLiteral("settingsCurrency"), "currencySymbol", _settings.currency);
        field(QStringLiteral("settingsPrefix"), "invoicePrefix", _settings.prefix);
        // The saved prefix, not the one being typed.
        QLabel *next = note(t("nextNumber") + QStringLiteral(": ") + _settings.nextFormatted(), content);
        next->setObjectName(QStringLiteral("settingsNextNumber"));
        column->addWidget(next);

        column->addWidget(heading(t("businessProfile"), content));
        QComboBox *country = combo(QStringLiteral("settingsCountry"));
        for (const CountryCode &c : countryCodes())
            country->addItem(flagEmoji(c.iso2) + QLatin1Char(' ') + c.name, c.iso2);
        // An unknown stored country shows IT, or the first entry when IT is missing. Only the
        // display changes; nothing is saved until a user chooses.
        int countryIndex = country->findData(_settings.businessCountryCode);
        if (countryIndex < 0)
            countryIndex = std::max(0, country->findData(QStringLiteral("IT")));
        country->setCurrentIndex(countryIndex);
        caption(t("businessCountry"), country);
        connect(country, &QComboBox::activated, this, [this, country](int index) {
            const QString code = country->itemData(index).toString();
            const QString before = _settings.businessCountryCode;
            saveNow([&] { _settings.businessCountryCode = code; },
                    [&] { _settings.businessCountryCode = before; });
        });

        auto *typeHeading = new QLabel(t("businessType"), content);
        column->addWidget(typeHeading);
        Segmented type = segmented({QStringLiteral("retail"), QStringLiteral("restaurant")},
                                   {t("businessTypeRetail"), t("businessTypeRestaurant")},
                                   QStringLiteral("settingsType_"), content);
        // Button ids follow the order of the values, so 0 is retail and 1 is restaurant.
        type.group->button(0)->setIcon(appIcon(QStringLiteral("shop")));
        type.group->button(1)->setIcon(appIcon(QStringLiteral("restaurant")));
        type.select(_settings.businessType);
        column->addWidget(type.row);
        // The values are copied into the lambda because `type` is local to this build.
        connect(type.group, &QButtonGroup::idClicked, this, [this, values = type.values](int id) {
            const QString chosen = values.value(id);
            const QString before = _settings.businessType;
            // Clicking the type already stored saves nothing.
            if (chosen == before)
                return;
            saveNow([&] { _settings.businessType = chosen; }, [&] { _settings.businessType = before; });
        });

        auto *logoRow = new QHBoxLayout();
        // The picture shows only when stored logo text exists; text that is not a PNG leaves an
        // empty 56 × 56 label.
        if (!_settings.bizLogoBase64.isEmpty()) {
            auto *logo = new QLabel(content);
            logo->setObjectName(QStringLiteral("settingsLogo"));
            logo->setFixedSize(56, 56);
            logo->setPixmap(logoPixmap(_settings.bizLogoBase64, devicePixelRatioF()));
            logoRow->addWidget(logo);
        }
        // Choosing a logo is offered only when the options supply a picker, and removing only when
        // a logo is stored.
        if (_options.pickLogo) {
            auto *choose =
                new QPushButton(appIcon(QStringLiteral("image")), mnemonicSafe(t("chooseLogo")), content);
            choose->setObjectName(QStringLiteral("settingsChooseLogo"));
            choose->setMinimumHeight(36);
            connect(choose, &QPushButton::clicked, this, &SettingsScreen::pickLogo);
            logoRow->addWidget(choose);
        }
        if (!_settings.bizLogoBase64.isEmpty()) {
            auto *remove = new QToolButton(content);
            remove->setObjectName(QStringLiteral("settingsRemoveLogo"));
            remove->setIcon(appIcon(QStringLiteral("bin")));
            remove->setToolTip(t("removeLogo"));
            remove->setAutoRaise(true);
            connect(remove, &QToolButton::clicked, this, &SettingsScreen::removeLogo);
            logoRow->addWidget(remove);
        }
        logoRow->addStretch();
        column->addLayout(logoRow);

        field(QStringLiteral("settingsBizName"), "businessName", _settings.bizName);
        field(QStringLiteral("settingsBizAddress"), "address", _settings.bizAddress);
        field(QStringLiteral("settingsBizPhone"), "phone", _settings.bizPhone)
            ->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        field(QStringLiteral("settingsBizEmail"), "email", _settings.bizEmail)
            ->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        field(QStringLiteral("settingsTaxId"), "taxId", _settings.taxId);
        auto *save = new QPushButton(mnemonicSafe(t("save")), content);
        save->setObjectName(QStringLiteral("settingsSave"));
        save->setMinimumHeight(40);
        column->addWidget(save);
        keepClearOfToasts(save);
        connect(save, &QPushButton::clicked, this, &SettingsScreen::save);

        connect(card("printer", "printerSettings", QStringLiteral("settingsPrinter")), &QPushButton::clicked,
                this, [this] { open(new PrinterSettingsScreen(_db, _session, _settings, _clock)); });

        auto *display = new QFrame(content);
        display->setObjectName(QStringLiteral("settingsCustomerDisplayCard"));
        display->setFrameShape(QFrame::StyledPanel);
        auto *dl = new QHBoxLayout(display);
        auto *icon = new QLabel(display);
        icon->setPixmap(appIcon(QStringLiteral("monitor")).pixmap(20, 20));
        dl->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout();
        auto *toggle = new QCheckBox(mnemonicSafe(t("customerDisplay")), display);
        toggle->setObjectName(QStringLiteral("settingsCustomerDisplay"));
        // The state is set before the connect below, so building does not trigger a save.
        toggle->setChecked(_settings.customerDisplayEnabled);
        texts->addWidget(toggle);
        texts->addWidget(note(t("customerDisplayHint"), display));
        dl->addLayout(texts, 1);
        column->addWidget(display);
        connect(toggle, &QCheckBox::toggled, this, [this](bool on) {
            const bool before = _settings.customerDisplayEnabled;
            saveNow([&] { _settings.customerDisplayEnabled = on; },
                    [&] { _settings.customerDisplayEnabled = before; });
        });

        connect(card("qr", "paymentSettings", QStringLiteral("settingsPayments")), &QPushButton::clicked,
                this, [this] { open(new PaymentSettingsScreen(_db, _session, _settings)); });
    }

    // Security: always; the member or their permissions may change in there.
    connect(card("lock", "security", QStringLiteral("settingsSecurity")), &QPushButton::clicked, this,
            [this] { open(new SecuritySettingsScreen(_db, _session, _settings), true); });

    if (may(QStringLiteral("manageLoyaltySettings")))
        connect(card("star", "loyaltyProgram", QStringLiteral("settingsLoyalty")), &QPushButton::clicked,
                this, [this] { open(new LoyaltySettingsScreen(_db, _session, _settings)); });
    if (may(QStringLiteral("managePromotionSettings")))
        connect(card("tag", "promotions", QStringLiteral("settingsPromotions")), &QPushButton::clicked, this,
                [this] { open(new PromotionsSettingsScreen(_db, _session, _settings)); });
    // A business type that is neither of these two shows none of the table, gift-card or
    // purchase-order entries.
    const bool restaurant = _settings.businessType == QStringLiteral("restaurant");
    const bool retail = _settings.businessType == QStringLiteral("retail");
    // Each of these entries needs its permission and a factory in the options; the factory
    // receives context() at click time.
    if (restaurant && may(QStringLiteral("manageTables")) && _options.manageTables)
        connect(card("table", "manageTables", QStringLiteral("settingsManageTables")), &QPushButton::clicked,
                this, [this] { open(_options.manageTables(context())); });
    if (retail && may(QStringLiteral("manageGiftCards")) && _options.giftCards)
        connect(card("gift_card", "giftCards", QStringLiteral("settingsGiftCards")), &QPushButton::clicked,
                this, [this] { open(_options.giftCards(context())); });
    if (retail && may(QStringLiteral("managePurchaseOrders")) && _options.purchaseOrders)
        connect(card("van", "purchaseOrders", QStringLiteral("settingsPurchaseOrders")),
                &QPushButton::clicked, this, [this] { open(_options.purchaseOrders(context())); });
}

void SettingsScreen::open(QWidget *screen, bool redrawOnClose)
{
    // Used for Security, where the member or their permissions may change; the hub redraws when
    // that screen is destroyed.
    if (redrawOnClose)
        connect(screen, &QObject::destroyed, this, &SettingsScreen::scheduleRedraw);
    push(screen);
}

void SettingsScreen::saveNow(const std::function<void()> &apply, const std::function<void()> &undo)
{
    // A failure puts the value back; the redraw then shows what is stored.
    if (!saveSettings(this, _settings, apply, undo, false))
        scheduleRedraw();
}

void SettingsScreen::save()
{
    // whenPermitted checks the permission again at save time, and both of its outcomes end the
    // busy state first.
    if (!beginBusy())
        return;
    whenPermitted(
        QStringLiteral("manageBusinessSettings"),
        [this] {
            endBusy();
            // The prefix is checked trimmed, taken from the typed text or else the stored one; a
            // control character stops the save before any field is written.
            if (hasControlCharacter(
                    _typed.value(QStringLiteral("settingsPrefix"), _settings.prefix).trimmed())) {
                failed(t("prefixControlCharacter"));
                return;
            }
            // targets and names are paired by index, seven of each, which matches the loop bound
            // of 7 below.
            QString *targets[] = {&_settings.currency,   &_settings.prefix,   &_settings.bizName,
                                  &_settings.bizAddress, &_settings.bizPhone, &_settings.bizEmail,
                                  &_settings.taxId};
            const QString names[] = {QStringLiteral("settingsCurrency"), QStringLiteral("settingsPrefix"),
                                     QStringLiteral("settingsBizName"),  QStringLiteral("settingsBizAddress"),
                                     QStringLiteral("settingsBizPhone"), QStringLiteral("settingsBizEmail"),
                                     QStringLiteral("settingsTaxId")};
            // A snapshot of all seven values, so the undo can put every field back together.
            QStringList before;
            for (QString *s : targets)
                before << *s;
            saveSettings(
                this, _settings,
                [&] {
                    for (int i = 0; i < 7; ++i) {
                        // A field not shown yet holds its setting.
                        const QString text = _typed.value(names[i], *targets[i]).trimmed();
                        *targets[i] = text;
                    }
                    // Defaults apply after trimming, so a prefix typed as "  " is saved as "INV"
                    // and an empty currency as "€".
                    if (_settings.currency.isEmpty())
                        _settings.currency = QStringLiteral("€");
                    if (_settings.prefix.isEmpty())
                        _settings.prefix = QStringLiteral("INV");
                },
                [&] {
                    for (int i = 0; i < 7; ++i)
                        *targets[i] = before.at(i);
                });
        },
        [this] { endBusy(); });
}

void SettingsScreen::pickLogo()
{
    // Does nothing without a picker in the options or when beginBusy() refuses.
    if (!_options.pickLogo || !beginBusy())
        return;
    settle(
        _options.pickLogo(this), this,
        [this](const ChosenImage &chosen) {
            endBusy();
            // An unreadable picture is reported, and then the missing or empty text below stops
            // without saving.
            if (chosen.unreadable)
                failed(t("pictureUnreadable"));
            const std::optional<QString> &image = chosen.text;
            if (!image || image->isEmpty())
                return;
            const QString before = _settings.bizLogoBase64;
            saveNow([&] { _settings.bizLogoBase64 = *image; }, [&] { _settings.bizLogoBase64 = before; });
        },
        [this](const QString &) { endBusy(); });
}

void SettingsScreen::removeLogo()
{
    // Clears the stored logo, and the undo restores the earlier text if the save fails.
    const QString before = _settings.bizLogoBase64;
    saveNow([&] { _settings.bizLogoBase64.clear(); }, [&] { _settings.bizLogoBase64 = before; });
}
