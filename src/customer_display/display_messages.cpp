/*
 * Writes and reads the line protocol between the main window and the customer display. Writers
 * build a compact JSON object of name and args that ends in a newline, one message per line.
 * readMessage turns a line back into a Totals or Placement and rejects anything malformed.
 * placementFor picks the second monitor's place, and displayMoney formats amounts for the labels.
 */
#include "customer_display/display_messages.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace display {

namespace {

QByteArray lineOf(const QString &name, const QJsonObject &args)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("args"), args);
    // Compact JSON holds no raw newline, so the appended '\n' is the only one and a line-by-line
    // reader splits the messages exactly.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

// A number argument: `missing` when absent, none when present but not a number.
std::optional<double> number(const QJsonObject &args, const QString &key, std::optional<double> missing)
{
    const auto it = args.constFind(key);
    if (it == args.constEnd())
        return missing;
    // A string such as "5" is present but not a number, so the whole message is rejected.
    if (!it->isDouble())
        return std::nullopt;
    return it->toDouble();
}

qint64 cutToWhole(double v)
{
    // 2.9 gives 2 and -2.9 gives -2; 1e20 is held at 1e15, so the conversion stays in range.
    const double t = std::trunc(v);
    // Far beyond any document, but kept inside the integer's range.
    constexpr double kMax = 1e15;
    return qint64(std::clamp(t, -kMax, kMax));
}

} // namespace

std::optional<Placement> placementFor(const QList<Monitor> &monitors)
{
    if (monitors.size() < 2)
        return std::nullopt;
    const Monitor &second = monitors.at(1);
    // A second monitor without a positive width and height gives no placement, not a window with
    // no size.
    if (!second.full.isValid())
        return std::nullopt;
    // The position comes from the visible area and the size from the full area: visible top left
    // (1920,30) with full size 1920x1080 gives those two.
    return Placement{second.available.topLeft(), second.full.size()};
}

QByteArray totalsLine(qint64 lineCount, double subtotal, double total)
{
    QJsonObject args;
    args.insert(QStringLiteral("subtotal"), subtotal);
    args.insert(QStringLiteral("total"), total);
    args.insert(QStringLiteral("lineCount"), double(lineCount));
    return lineOf(QStringLiteral("updateTotals"), args);
}

QByteArray placementLine(const Placement &placement)
{
    QJsonObject args;
    args.insert(QStringLiteral("x"), placement.topLeft.x());
    args.insert(QStringLiteral("y"), placement.topLeft.y());
    args.insert(QStringLiteral("width"), placement.size.width());
    args.insert(QStringLiteral("height"), placement.size.height());
    return lineOf(QStringLiteral("place"), args);
}

std::optional<Message> readMessage(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue args = o.value(QStringLiteral("args"));
    if (!args.isObject())
        return std::nullopt;
    const QJsonObject a = args.toObject();
    const QString name = o.value(QStringLiteral("name")).toString();
    if (name == QLatin1String("updateTotals")) {
        // Totals keys default to 0 when absent, so an updateTotals line with empty args gives all
        // zeros.
        const auto subtotal = number(a, QStringLiteral("subtotal"), 0.0);
        const auto total = number(a, QStringLiteral("total"), 0.0);
        const auto count = number(a, QStringLiteral("lineCount"), 0.0);
        if (!subtotal || !total || !count)
            return std::nullopt;
        return Totals{cutToWhole(*count), *subtotal, *total};
    }
    if (name == QLatin1String("place")) {
        const auto x = number(a, QStringLiteral("x"), std::nullopt);
        const auto y = number(a, QStringLiteral("y"), std::nullopt);
        const auto w = number(a, QStringLiteral("width"), std::nullopt);
        const auto h = number(a, QStringLiteral("height"), std::nullopt);
        // Place keys have no default: all four must be numbers, and width and height must be above
        // 0.
        if (!x || !y || !w || !h || *w <= 0 || *h <= 0)
            return std::nullopt;
        constexpr double kLimit = 1e6; // pixels; anything further is no monitor
        if (std::abs(*x) > kLimit || std::abs(*y) > kLimit || *w > kLimit || *h > kLimit)
            return std::nullopt;
        return Placement{QPoint(int(*x), int(*y)), QSize(int(*w), int(*h))};
    }
    return std::nullopt;
}

QString displayMoney(const QString &symbol, double amount)
{
    // Rounded to three decimals first, so -0.0001 shows as 0, not -0.
    double rounded = std::round(amount * 1000) / 1000;
    // An amount so large that amount*1000 overflows to infinity is used unrounded.
    if (!std::isfinite(rounded))
        rounded = amount;
    if (rounded == 0)
        rounded = 0; // drops the sign of -0
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Three fixed decimals with US grouping, then trailing zeros and a bare point are dropped:
    // 1234.5 gives "1,234.500" and then "1,234.5", and 12 gives "12".
    QString text = us.toString(rounded, 'f', 3);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return symbol + text;
}

} // namespace display
