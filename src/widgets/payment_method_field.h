#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;

// The drop-down through which a payment's method is chosen, labelled "Method". Its entries are
// the keys it is given, in that order, each shown with its label.
class PaymentMethodField : public QWidget
{
    Q_OBJECT
public:
    // The five methods in the order they are offered: sales, the checkout.
    static QStringList saleMethods();
    // The four without "gift_card": returns, refunds and exchanges.
    static QStringList refundMethods();

    PaymentMethodField(const QStringList &methods, const QString &value, QWidget *parent = nullptr);

    // The chosen key; empty when the starting value was none of the entries.
    QString value() const;
    void setValue(const QString &key);
    QStringList methods() const { return _methods; }

signals:
    // The cashier chose an entry.
    void changed(const QString &key);

private:
    QStringList _methods;
    QComboBox *_combo;
};
