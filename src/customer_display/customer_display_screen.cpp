/*
 * Builds the customer display window: a dark widget that takes no focus, with four centred labels
 * whose text and visibility follow the latest totals. Input lines reach applyLine, which parses
 * them with display::readMessage. Totals go to _totals and redraw rebuilds the labels from them,
 * while placements go to place. When showOnFirstMessage was called, the first accepted message
 * also shows the window, so a placement sent first puts it on its monitor before it is seen.
 */
#include "customer_display/customer_display_screen.h"

#include "widgets/theme.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// A label centred in `parent`, its font scaled from the label's own size (3.0 turns 8 pt into 24
// pt), in plain text so a currency symbol is never read as markup.
QLabel *centred(QWidget *parent, const QString &name, double scale, bool bold, const QColor &colour)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setBold(bold);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

} // namespace

CustomerDisplayScreen::CustomerDisplayScreen(const QString &currencySymbol, QWidget *parent)
    : QWidget(parent), _symbol(currencySymbol)
{
    setObjectName(QStringLiteral("customerDisplay"));
    setWindowTitle(QStringLiteral("Customer display"));
    // It only shows: the keyboard stays with the editor in the main window, also when the
    // display first appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    // The display's own dark scheme, whatever the system's.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, theme::displayBackground);
    dark.setColor(QPalette::WindowText, theme::displayText);
    setPalette(dark);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    _thanks = centred(this, QStringLiteral("displayThankYou"), 3.0, false, theme::displayText);
    _thanks->setText(QStringLiteral("Thank you!"));
    _count = centred(this, QStringLiteral("displayCount"), 1.8, false, theme::displayMuted);
    _total = centred(this, QStringLiteral("displayTotal"), 5.0, true, theme::displayTotal);
    _subtotal = centred(this, QStringLiteral("displaySubtotal"), 1.8, false, theme::displayMuted);
    layout->addWidget(_thanks);
    layout->addWidget(_count);
    layout->addWidget(_total);
    layout->addWidget(_subtotal);
    layout->addStretch(1);
    // Size for when no placement arrives; place overrides it.
    resize(800, 600);
    redraw();
}

void CustomerDisplayScreen::applyLine(const QByteArray &line)
{
    const auto m = display::readMessage(line);
    // An unreadable line does not count as the first message, so a hidden window stays hidden.
    if (!m)
        return;
    apply(*m);
    if (_showOnMessage) {
        _showOnMessage = false;
        show();
    }
}

void CustomerDisplayScreen::apply(const display::Message &message)
{
    if (const auto *t = std::get_if<display::Totals>(&message)) {
        _totals = *t;
        redraw();
    } else if (const auto *p = std::get_if<display::Placement>(&message)) {
        place(*p);
    }
}

void CustomerDisplayScreen::redraw()
{
    const qint64 n = _totals.lineCount;
    const bool empty = n == 0;
    _thanks->setVisible(empty);
    _count->setVisible(!empty);
    _total->setVisible(!empty);
    // Subtotal 10 with total 9.5 shows both lines; equal amounts show the total alone.
    _subtotal->setVisible(!empty && _totals.total != _totals.subtotal);
    if (empty)
        return;
    // A count of 1 gives "1 item", a count of 3 gives "3 items".
    _count->setText(QString::number(n) + QStringLiteral(" item") +
                    (n == 1 ? QString() : QStringLiteral("s")));
    _total->setText(display::displayMoney(_symbol, _totals.total));
    _subtotal->setText(QStringLiteral("Subtotal: ") + display::displayMoney(_symbol, _totals.subtotal));
}

void CustomerDisplayScreen::place(const display::Placement &placement)
{
    // Monitors of separate X screens all start at 0,0: the one with that corner and that size is
    // meant. A window moves to another screen of that kind only by being made again there, so
    // it is hidden for the move and shown again after.
    const bool wasVisible = isVisible();
    for (QScreen *s : QGuiApplication::screens()) {
        if (s->availableGeometry().topLeft() == placement.topLeft && s->geometry().size() == placement.size) {
            // create() makes the native window, so its screen can be set before it is ever shown.
            if (!windowHandle())
                create();
            if (windowHandle() && windowHandle()->screen() != s) {
                hide();
                windowHandle()->setScreen(s);
            }
            break;
        }
    }
    // The geometry is set even when no screen matches, so the window still goes to the given
    // coordinates.
    setGeometry(QRect(placement.topLeft, placement.size));
    // Shown again only when the move to another screen hid it.
    if (wasVisible && !isVisible())
        show();
}
