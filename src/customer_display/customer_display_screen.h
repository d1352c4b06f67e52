#pragma once

#include "customer_display/display_messages.h"

#include <QWidget>

class QLabel;

// The window of the customer display: on a dark background, "Thank you!" while the document has
// no line, otherwise the number of items, the total and, when it differs, the subtotal. It
// knows only its currency symbol and the messages it is given.
class CustomerDisplayScreen : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerDisplayScreen(const QString &currencySymbol, QWidget *parent = nullptr);

    // One line of input; a line that is no message is ignored and the screen stays as it was.
    void applyLine(const QByteArray &line);
    // The window shows with the first message, so a placement sent first puts it straight on
    // its monitor instead of moving it there once it is on view.
    void showOnFirstMessage() { _showOnMessage = true; }
    void apply(const display::Message &message);

    const display::Totals &totals() const { return _totals; }
    QString currencySymbol() const { return _symbol; }

private:
    void redraw();
    void place(const display::Placement &placement);

    QString _symbol;
    bool _showOnMessage = false;
    display::Totals _totals;
    QLabel *_thanks;
    QLabel *_count;
    QLabel *_total;
    QLabel *_subtotal;
};
