#pragma once

#include <QDialog>
#include <QFuture>
#include <QList>
#include <QString>
#include <optional>

class QLabel;

// The keypad through which the register and the checkout ask for an amount, a quantity or a
// count. Answers the typed value (0 for an empty display), or none when cancelled. It shows
// the interface's decimal separator ("," in Italian, as amounts are written there). The
// keyboard works too: digits, "." or ",", Backspace, Enter saves, Escape cancels.
QFuture<std::optional<double>> showNumpad(QWidget *screen, const QString &title, double initial,
                                          const QList<double> &quickAmounts = {});

// The keypad's text of a number: empty for 0, two decimals when there is a fractional part,
// none otherwise.
QString numpadText(double value);

class NumpadDialog : public QDialog
{
    Q_OBJECT
public:
    NumpadDialog(const QString &title, double initial, const QList<double> &quickAmounts, QWidget *parent);

    // The typed text, with a point whatever the separator shown.
    QString buffer() const { return _buf; }
    // The buffer read as a number; 0 when it can't be read.
    double value() const;

    void tap(const QString &key);
    void backspace();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setBuffer(const QString &text);

    QString _buf;
    QLabel *_display;
};
