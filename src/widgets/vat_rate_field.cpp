#include "widgets/vat_rate_field.h"

#include "text/format.h"
#include "text/l10n.h"
#include "data/settings.h"
#include "reference/vat_rate_choice.h"
#include "reference/vat_rates.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

VatRateField::VatRateField(const std::optional<double> &value, const VatRateFieldOptions &options,
                           QWidget *parent)
    : QWidget(parent), _options(options),
      _settings(options.settings ? *options.settings : AppSettings::instance())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    _label = new QLabel(options.label, this);
    _label->setObjectName(QStringLiteral("vatRateLabel"));
    _label->setVisible(!options.label.isEmpty());
    layout->addWidget(_label);
    _combo = new QComboBox(this);
    _combo->setObjectName(QStringLiteral("vatRateDropDown"));
    _combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(_combo);

    _customRow = new QWidget(this);
    auto *customLayout = new QVBoxLayout(_customRow);
    customLayout->setContentsMargins(0, 8, 0, 0);
    customLayout->setSpacing(2);
    customLayout->addWidget(new QLabel(L10n::t(QStringLiteral("vatCustomRateValue")), _customRow));
    auto *fieldRow = new QHBoxLayout();
    _custom = new QLineEdit(_customRow);
    _custom->setObjectName(QStringLiteral("vatRateCustom"));
    _custom->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    fieldRow->addWidget(_custom, 1);
    fieldRow->addWidget(new QLabel(QStringLiteral("%"), _customRow));
    customLayout->addLayout(fieldRow);
    layout->addWidget(_customRow);

    _selectedKey = vatKeyFor(value, ratesFor(_settings.businessCountryCode));
    if (_selectedKey == kVatCustomKey && value)
        _custom->setText(qtyStr(*value));
    rebuildEntries();
    showSelection();

    // activated: only the user's choices, never the field's own rebuilding.
    connect(_combo, &QComboBox::activated, this, &VatRateField::entryChosen);
    // textEdited: only typing; a text set by the field itself is no choice.
    connect(_custom, &QLineEdit::textEdited, this,
            [this](const QString &text) { emit rateChanged(parseNum(text)); });
}

void VatRateField::setValue(const std::optional<double> &value)
{
    rebuildEntries();
    if (!(_selectedKey == kVatCustomKey && customHasFocus())) {
        const QString key = vatKeyFor(value, ratesFor(_settings.businessCountryCode));
        if (key != _selectedKey)
            _selectedKey = key;
    }
    showSelection();
}

void VatRateField::setLabel(const QString &label)
{
    _options.label = label;
    _label->setText(label);
    _label->setVisible(!label.isEmpty());
}

void VatRateField::rebuildEntries()
{
    const QList<VatRateEntry> entries = vatRateEntries(ratesFor(_settings.businessCountryCode),
                                                       _options.allowInherit, _options.showRateNames);
    // An editor redraws every row's field on each keystroke: the drop-down is touched only when
    // its entries have changed (another business country, another language).
    bool same = _combo->count() == entries.size();
    for (int i = 0; same && i < entries.size(); ++i)
        same = _combo->itemData(i).toString() == entries[i].key && _combo->itemText(i) == entries[i].text;
    if (same)
        return;
    const QSignalBlocker block(_combo);
    _combo->clear();
    for (const VatRateEntry &e : entries)
        _combo->addItem(e.text, e.key);
}

void VatRateField::showSelection()
{
    const QSignalBlocker block(_combo);
    // Without the default-rate entry a value of none selects nothing.
    _combo->setCurrentIndex(_combo->findData(_selectedKey));
    _customRow->setVisible(_selectedKey == kVatCustomKey);
}

void VatRateField::entryChosen(int index)
{
    const QString key = _combo->itemData(index).toString();
    if (key.isEmpty())
        return;
    _selectedKey = key;
    showSelection();
    if (key == kVatInheritKey) {
        emit rateChanged(std::nullopt);
    } else if (key == kVatCustomKey) {
        // After the drop-down has closed and handed the focus back, so the field keeps it.
        QPointer<QLineEdit> custom(_custom);
        QMetaObject::invokeMethod(
            this,
            [this, custom] {
                if (custom && _selectedKey == kVatCustomKey && custom->isVisible())
                    custom->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
    } else {
        for (const VatRate &r : ratesFor(_settings.businessCountryCode)) {
            if (vatRateKey(r.rate) == key) {
                emit rateChanged(r.rate);
                break;
            }
        }
    }
}

bool VatRateField::customHasFocus() const
{
    // The window's focus widget, so a window that is not active at the moment still counts
    // the field it will give the keyboard back to.
    return _custom->isVisible() && _custom->window()->focusWidget() == _custom;
}
