/*
 * Builds a form for the loyalty mode: a combo of three modes, a points section with two decimal
 * fields and a punch-card section with one whole-number field, each field with its own error line.
 * redraw shows only the section that matches the chosen mode. Save first asks for the
 * manageLoyaltySettings permission through whenPermitted and then calls store. store parses all
 * three fields whatever the mode. It shows errors under the visible fields and lists the errors of
 * hidden fields on a separate line. Only when every field reads does it pass the new values to
 * saveSettings, together with a lambda that writes the old ones back.
 */
#include "screens/settings/loyalty_settings_screen.h"

#include "text/format.h"
#include "text/l10n.h"
#include "data/settings.h"
#include "widgets/mnemonic_text.h"
#include "widgets/settings_form.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace settingsform;

namespace {

// Looks up the translation of a Latin-1 key through L10n.
QString t(const char *key)
{
    return L10n::t(QString::fromLatin1(key));
}

// Stored mode values in combo order: a value's index here is also its combo index, so the addItem
// calls below must keep this order.
const QStringList kModes = {QStringLiteral("none"), QStringLiteral("points"), QStringLiteral("punchcard")};

} // namespace

LoyaltySettingsScreen::LoyaltySettingsScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                                             QWidget *parent)
    : ScreenBase({db, session, settings}, Placement::OverShell, parent)
{
    setObjectName(QStringLiteral("loyaltySettingsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 0);
    addHeader(layout, t("loyaltyProgram"), QStringLiteral("loyaltySettings"));
    QVBoxLayout *column = nullptr;
    // scrollColumn sets column through its reference argument; the stretch factor 1 gives the
    // scroll area all height left under the header.
    layout->addWidget(scrollColumn(this, column), 1);
    // The widget that column lays out; every form widget is parented to it so it scrolls with the
    // column.
    QWidget *content = column->parentWidget();

    auto *modeLabel = new QLabel(t("loyaltyMode"), content);
    column->addWidget(modeLabel);
    _mode = new QComboBox(content);
    _mode->setObjectName(QStringLiteral("loyaltyMode"));
    _mode->addItem(t("loyaltyModeNone"), kModes.at(0));
    _mode->addItem(t("loyaltyModePoints"), kModes.at(1));
    _mode->addItem(t("loyaltyModePunchcard"), kModes.at(2));
    // A stored mode missing from kModes, empty included, gives -1 and falls back to "none" at
    // index 0, e.g. "stamps" → -1 → 0. Saving then stores "none".
    const int modeIndex = kModes.indexOf(settings.loyaltyMode);
    _mode->setCurrentIndex(modeIndex < 0 ? 0 : modeIndex);
    // The label's mnemonic moves focus to the combo.
    modeLabel->setBuddy(_mode);
    column->addWidget(_mode);

    // Adds a caption, a line edit and an error line named name + "Error" to the box's layout,
    // hands the error label back through the reference and returns the edit.
    auto field = [&](QWidget *box, QVBoxLayout *boxLayout, const QString &text, const QString &name,
                     QLabel *&error) {
        auto *caption = new QLabel(text, box);
        auto *f = new QLineEdit(box);
        f->setObjectName(name);
        caption->setBuddy(f);
        boxLayout->addWidget(caption);
        boxLayout->addWidget(f);
        error = errorLine(name + QStringLiteral("Error"), box);
        boxLayout->addWidget(error);
        return f;
    };
    // Grouping both points fields in one widget lets redraw hide or show them with a single call.
    _pointsBox = new QWidget(content);
    auto *points = new QVBoxLayout(_pointsBox);
    points->setContentsMargins(0, 8, 0, 0);
    _perCurrency = field(_pointsBox, points, t("loyaltyPointsPerCurrency"),
                         QStringLiteral("loyaltyPointsPerCurrency"), _perCurrencyError);
    _pointValue = field(_pointsBox, points, t("loyaltyPointValueInCurrency"),
                        QStringLiteral("loyaltyPointValueInCurrency"), _pointValueError);
    // Filled so that saving unchanged never rounds: a point worth 0.005 stays 0.005.
    _perCurrency->setText(prefillStr(settings.loyaltyPointsPerCurrency));
    _pointValue->setText(prefillStr(settings.loyaltyPointValueInCurrency));
    // These hints only steer on-screen keyboards and do not restrict typed text, which is why
    // store still parses every field.
    _perCurrency->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _pointValue->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(_pointsBox);

    _punchBox = new QWidget(content);
    auto *punch = new QVBoxLayout(_punchBox);
    punch->setContentsMargins(0, 8, 0, 0);
    _punchTarget =
        field(_punchBox, punch, t("punchCardTarget"), QStringLiteral("punchCardTarget"), _punchTargetError);
    // The target is shown as a whole number, the form store expects back.
    _punchTarget->setText(QString::number(settings.punchCardTarget));
    _punchTarget->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(_punchBox);

    // A number of a hidden field that does not read, named, so the user knows where to look.
    _hiddenError = errorLine(QStringLiteral("loyaltyHiddenError"), content);
    column->addWidget(_hiddenError);

    auto *save = new QPushButton(mnemonicSafe(t("save")), content);
    save->setObjectName(QStringLiteral("loyaltySave"));
    save->setMinimumHeight(40);
    column->addWidget(save);
    column->addStretch();

    // Changing the mode re-runs redraw, so the visible section always follows the combo.
    connect(_mode, &QComboBox::currentIndexChanged, this, &LoyaltySettingsScreen::redraw);
    connect(save, &QPushButton::clicked, this, &LoyaltySettingsScreen::save);
    setFocusTarget(_mode);
    // The first redraw hides the sections the stored mode doesn't use before the screen is shown.
    redraw();
}

void LoyaltySettingsScreen::redraw()
{
    // Uses the item data (the stored value), not the translated label; with "none" both boxes are
    // hidden.
    const QString mode = _mode->currentData().toString();
    _pointsBox->setVisible(mode == QStringLiteral("points"));
    _punchBox->setVisible(mode == QStringLiteral("punchcard"));
}

void LoyaltySettingsScreen::save()
{
    // When beginBusy does not succeed, Save does nothing, so a second click while the permission
    // is being asked has no effect.
    if (!beginBusy())
        return;
    // Both outcomes end the busy state; on grant endBusy runs before store, so saving() is already
    // false while the form is stored.
    whenPermitted(
        QStringLiteral("manageLoyaltySettings"),
        [this] {
            endBusy();
            store();
        },
        [this] { endBusy(); });
}

void LoyaltySettingsScreen::store()
{
    // All three fields are parsed whatever the mode, so a bad value in a hidden section also
    // blocks saving; this is why hidden errors are listed separately below.
    const std::optional<double> perCurrency = parsePointNum(_perCurrency->text());
    const std::optional<double> pointValue = parsePointNum(_pointValue->text());
    bool targetOk = false;
    // Fails on empty text, on decimals such as "10.5" and on numbers too big for qint64;
    // surrounding spaces are allowed.
    const qint64 target = _punchTarget->text().trimmed().toLongLong(&targetOk);
    // With 0 every sale would earn a free item, and a negative target adds punches on redemption.
    const bool targetTooSmall = targetOk && target < 1;

    const QString numberError = t("loyaltyNumberInvalid");
    const QString wholeError = t("loyaltyWholeNumberInvalid");
    QStringList hidden;
    // Sets or clears a field's error label. When the field is bad but its section is hidden (shown
    // false), its label is inside a hidden box and can't be seen, so "Label: message" is added to
    // the hidden list as well.
    auto mark = [&](bool bad, QLabel *error, const QString &message, bool shown, const char *labelKey) {
        error->setText(bad ? message : QString());
        error->setVisible(bad);
        if (bad && !shown)
            hidden << t(labelKey) + QStringLiteral(": ") + message;
    };
    const QString mode = _mode->currentData().toString();
    const bool points = mode == QStringLiteral("points");
    const bool punch = mode == QStringLiteral("punchcard");
    // shown is true only for the fields of the chosen mode: the points fields in "points", the
    // target in "punchcard".
    mark(!perCurrency, _perCurrencyError, numberError, points, "loyaltyPointsPerCurrency");
    mark(!pointValue, _pointValueError, numberError, points, "loyaltyPointValueInCurrency");
    // "0" reads but is below 1, giving the too-small message; "abc" does not read and gives the
    // whole-number message.
    mark(!targetOk || targetTooSmall, _punchTargetError,
         targetTooSmall ? t("punchTargetTooSmall") : wholeError, punch, "punchCardTarget");
    // One line per hidden error; with none, the text is cleared and the line hidden.
    _hiddenError->setText(hidden.join(QLatin1Char('\n')));
    _hiddenError->setVisible(!hidden.isEmpty());
    // Nothing is stored until all three fields pass, even the ones the chosen mode doesn't use.
    if (!perCurrency || !pointValue || !targetOk || targetTooSmall)
        return;

    // Snapshot of the four stored values, which the second lambda given to saveSettings writes
    // back.
    const QString oldMode = _settings.loyaltyMode;
    const double oldPerCurrency = _settings.loyaltyPointsPerCurrency;
    const double oldPointValue = _settings.loyaltyPointValueInCurrency;
    const qint64 oldTarget = _settings.punchCardTarget;
    saveSettings(
        this, _settings,
        [&] {
            // All four values are written whatever the mode, so switching to "none" keeps the
            // numbers for later.
            _settings.loyaltyMode = mode;
            _settings.loyaltyPointsPerCurrency = *perCurrency;
            _settings.loyaltyPointValueInCurrency = *pointValue;
            _settings.punchCardTarget = target;
        },
        [&] {
            _settings.loyaltyMode = oldMode;
            _settings.loyaltyPointsPerCurrency = oldPerCurrency;
            _settings.loyaltyPointValueInCurrency = oldPointValue;
            _settings.punchCardTarget = oldTarget;
        });
}
