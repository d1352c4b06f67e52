#include "widgets/pin_field.h"

PinField::PinField(QWidget *parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    // The platform styles differ in their mask character; the PIN fields all show a bullet.
    setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; lineedit-password-mask-delay: 0; }"));
    setMaxLength(8);
    setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
}
