/*
 * Puts a small "Method" caption over a combo box. Each entry carries a method key as item data and
 * shows paymentMethodLabel's text for it. The key list fixes the entries once, and setValue and
 * value both go through that item data. changed is emitted from the combo's activated signal
 * alone.
 */
#include "payment_method_field.h"

#include "text/l10n.h"
#include "reference/payment_method.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

QStringList PaymentMethodField::saleMethods()
{
    return {PaymentMethod::Cash, PaymentMethod::Card, PaymentMethod::MobileWallet, PaymentMethod::GiftCard,
            PaymentMethod::Other};
}

QStringList PaymentMethodField::refundMethods()
{
    return {PaymentMethod::Cash, PaymentMethod::Card, PaymentMethod::MobileWallet, PaymentMethod::Other};
}

PaymentMethodField::PaymentMethodField(const QStringList &methods, const QString &value, QWidget *parent)
    : QWidget(parent), _methods(methods)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *label = new QLabel(L10n::t(QStringLiteral("paymentMethod")), this);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    _combo = new QComboBox(this);
    _combo->setObjectName(QStringLiteral("paymentMethodCombo"));
    _combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    label->setBuddy(_combo);
    for (const QString &key : methods)
        _combo->addItem(paymentMethodLabel(key), key);
    layout->addWidget(label);
    layout->addWidget(_combo);
    // Focus given to the field goes to the combo, as the caption's buddy link also does.
    setFocusProxy(_combo);
    setValue(value);
    // Only the cashier's choice is reported, not setValue().
    connect(_combo, &QComboBox::activated, this, [this](int index) {
        // Guards against index -1; only a real entry's key is emitted.
        if (index >= 0)
            emit changed(_combo->itemData(index).toString());
    });
}

QString PaymentMethodField::value() const
{
    return _combo->currentIndex() >= 0 ? _combo->currentData().toString() : QString();
}

void PaymentMethodField::setValue(const QString &key)
{
    // A key that is not an entry gives index -1, which leaves nothing chosen, so value() answers
    // empty.
    _combo->setCurrentIndex(_combo->findData(key));
}
