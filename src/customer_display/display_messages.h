#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <variant>

// What the main window tells the customer display, one JSON object per line on the display's
// standard input: {"name": "...", "args": {...}}. Only the main window holds that input, so
// no other program can feed the display. Reading and writing these lines is pure.
namespace display {

// "updateTotals": the line count, subtotal and total of the document being edited.
struct Totals
{
    qint64 lineCount = 0;
    double subtotal = 0;
    double total = 0;
};

// "place": where the display window goes (the second monitor's visible top left and full size).
struct Placement
{
    QPoint topLeft;
    QSize size;
};

using Message = std::variant<Totals, Placement>;

// A monitor as the main window lists it: its visible area and its full area.
struct Monitor
{
    QRect available;
    QRect full;
};

// Where the display goes: with more than one monitor, the second one's visible top left and its
// full size; none with a single monitor (the window stays where the system puts it).
std::optional<Placement> placementFor(const QList<Monitor> &monitors);

QByteArray totalsLine(qint64 lineCount, double subtotal, double total);
QByteArray placementLine(const Placement &placement);

// The message of one input line. None for anything else: not JSON, another name, arguments that
// are not a map, a value that is not a number. A missing totals key counts 0; a fractional line
// count is cut towards 0.
std::optional<Message> readMessage(const QByteArray &line);

// An amount as the display shows it: the symbol, then the amount in US notation with grouping
// and at most three decimals, trailing zeros dropped ("€1,234.5", "€12").
QString displayMoney(const QString &symbol, double amount);

} // namespace display
