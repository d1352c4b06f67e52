#include "pos/receipt_builder.h"

#include "documents/document_totals.h"
#include "text/format.h"
#include "text/l10n.h"
#include "reference/payment_method.h"
#include "data/line_amount.h"
#include "data/settings.h"

#include <algorithm>
#include <cmath>

PaperWidth paperWidthFrom(const QString &setting)
{
    return setting == QLatin1String("58") ? PaperWidth::Mm58 : PaperWidth::Mm80;
}

// ---------------------------------------------------------------- generator

namespace escpos {

void Generator::reset()
{
    _out.append("\x1b\x40", 2);
    _current = Style{};
}

void Generator::codeTable(int n)
{
    _out.append("\x1b\x74", 2);
    _out.append(char(n));
}

void Generator::styleBytes(const Style &s)
{
    if (s.align != _current.align) {
        _out.append("\x1b\x61", 2);
        _out.append(s.align == Align::Left ? '0' : s.align == Align::Center ? '1' : '2');
    }
    if (s.bold != _current.bold) {
        _out.append("\x1b\x45", 2);
        _out.append(char(s.bold ? 1 : 0));
    }
    if (s.height != _current.height || s.width != _current.width) {
        _out.append("\x1d\x21", 2);
        _out.append(char(16 * (s.width - 1) + (s.height - 1)));
    }
    // FS .: leave the two-byte character mode some printers start in, on every style.
    _out.append("\x1c\x2e", 2);
    _current = s;
}

void Generator::position(double dots)
{
    // Halves away from zero, as std::round does.
    const int n = dots < 0 ? 0 : int(std::round(dots));
    _out.append("\x1b\x24", 2);
    _out.append(char(n & 0xff));
    _out.append(char((n >> 8) & 0xff));
}

double Generator::gridPosition(int unit) const
{
    return unit == 0 ? 0.0 : unit * double(dots()) / 12.0 - 1.0;
}

void Generator::text(const QByteArray &bytes, const Style &style)
{
    position(0);
    styleBytes(style);
    _out.append(bytes);
    _out.append('\n');
}

void Generator::row(const QList<Column> &columns)
{
    QList<QByteArray> rest;
    for (const Column &c : columns)
        rest << c.bytes;
    // The first row always prints, even when every column is empty.
    bool first = true;
    while (first ||
           std::any_of(rest.cbegin(), rest.cend(), [](const QByteArray &b) { return !b.isEmpty(); })) {
        first = false;
        int unit = 0;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const Column &c = columns[i];
            const double start = gridPosition(unit);
            const double end = gridPosition(unit + c.width);
            const int charDots = 12 * c.style.width;
            // At least one byte, so that a column too narrow for its style still comes to an end.
            const qsizetype capacity = std::max<qsizetype>(1, columnCapacity(unit, c.width, c.style.width));
            unit += c.width;
            const QByteArray now = rest[i].left(capacity);
            rest[i] = rest[i].mid(now.size());
            if (c.style.align == Align::Right)
                position(end - 5 - double(now.size()) * charDots);
            else
                position(start);
            styleBytes(c.style);
            _out.append(now);
        }
        _out.append('\n');
    }
}

qsizetype Generator::lineCapacity(int charWidth) const
{
    return qsizetype(std::floor((gridPosition(12) - 5) / (12 * charWidth)));
}

qsizetype Generator::columnCapacity(int unit, int width, int charWidth) const
{
    return qsizetype(std::floor((gridPosition(unit + width) - 5 - gridPosition(unit)) / (12 * charWidth)));
}

void Generator::rightPart(const QByteArray &bytes, const Style &style)
{
    position(gridPosition(12) - 5 - double(bytes.size()) * 12 * style.width);
    styleBytes(style);
    _out.append(bytes);
}

void Generator::pair(const QByteArray &left, const Style &leftStyle, const QByteArray &right,
                     const Style &rightStyle)
{
    position(0);
    styleBytes(leftStyle);
    _out.append(left);
    rightPart(right, rightStyle);
    _out.append('\n');
}

void Generator::rightText(const QByteArray &bytes, const Style &style)
{
    rightPart(bytes, style);
    _out.append('\n');
}

void Generator::rule()
{
    text(QByteArray(charsPerLine(), '-'));
}

void Generator::feed(int lines)
{
    _out.append("\x1b\x64", 2);
    _out.append(char(lines));
}

void Generator::cut()
{
    _out.append("\n\n\n\n\n\x1d\x56\x30", 8);
}

} // namespace escpos

// ---------------------------------------------------------------- folding

namespace receipt {

QByteArray _esc(const QString &text)
{
    QString s = text;
    s.replace(QStringLiteral("€"), QStringLiteral("EUR"))
        .replace(QStringLiteral("£"), QStringLiteral("GBP"))
        .replace(QStringLiteral("₹"), QStringLiteral("Rs"))
        .replace(QStringLiteral("৳"), QStringLiteral("Tk"))
        .replace(QStringLiteral("’"), QStringLiteral("'"))
        .replace(QStringLiteral("‘"), QStringLiteral("'"))
        .replace(QStringLiteral("“"), QStringLiteral("\""))
        .replace(QStringLiteral("”"), QStringLiteral("\""))
        .replace(QStringLiteral("–"), QStringLiteral("-"))
        .replace(QStringLiteral("—"), QStringLiteral("-"))
        .replace(QStringLiteral("…"), QStringLiteral("..."));
    QByteArray out;
    out.reserve(s.size());
    for (const QChar ch : std::as_const(s)) {
        const char16_t u = ch.unicode();
        if (u >= 256)
            out.append('?'); // each half of a pair too, so such a character prints as "??"
        else if (u == 0xB4)
            out.append('\''); // acute accent
        else if (u == 0xBB)
            out.append('"'); // right-pointing double angle quotation mark
        else if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            out.append('?'); // a control byte typed into a name would reach the printer as a command
        else
            out.append(char(u));
    }
    return out;
}

escpos::Column _col(const QString &text, int width, const escpos::Style &style)
{
    return {_esc(text), width, style};
}

} // namespace receipt

// ---------------------------------------------------------------- documents

namespace {

using escpos::Align;
using escpos::Style;
using receipt::_esc;

const Style kCentre{Align::Center, false, 1, 1};
const Style kCentreBold{Align::Center, true, 1, 1};
const Style kCentreBig{Align::Center, true, 2, 2};
const Style kLeftBig{Align::Left, true, 2, 2};
const Style kRight{Align::Right, false, 1, 1};

QString tr(const char *key)
{
    return L10n::t(QString::fromLatin1(key));
}

// The quantity, and its unit unless that is empty or "pc".
QString quantityText(const InvoiceLine &l)
{
    QString q = qtyStr(l.qty);
    if (!l.unit.isEmpty() && l.unit != QLatin1String("pc"))
        q += QLatin1Char(' ') + l.unit;
    return q;
}

// An amount is never split over two rows: when it is wider than the right part, the label
// takes a row of its own and the amount follows whole, right-aligned, on the next. A line's
// label holds the unit price, an amount too, so it does the same when that label is wider
// than the left part.
void amountRow(escpos::Generator &g, const QString &label, const QString &amount, const Style &left = {},
               const Style &right = kRight, bool labelHoldsAmount = false)
{
    const QByteArray labelBytes = _esc(label);
    const QByteArray bytes = _esc(amount);
    const bool labelFits = !labelHoldsAmount || labelBytes.size() <= g.columnCapacity(0, 8, left.width);
    if (labelFits && bytes.size() <= g.columnCapacity(8, 4, right.width)) {
        g.row({{labelBytes, 8, left}, {bytes, 4, right}});
        return;
    }
    g.text(labelBytes, left);
    g.rightText(bytes, right);
}

// The total is what the customer pays, so its amount is never split over two lines: at double
// size beside the label when both fit, else at double size on a line of its own, else bold at
// the normal size, always right-aligned.
void totalRow(escpos::Generator &g, const QByteArray &label, const QByteArray &amount)
{
    const Style big{Align::Right, true, 2, 2};
    const qsizetype room = g.lineCapacity(2);
    if (label.size() + 1 + amount.size() <= room) {
        g.pair(label, kLeftBig, amount, big);
        return;
    }
    g.text(label, kLeftBig);
    g.rightText(amount, amount.size() <= room ? big : Style{Align::Right, true, 1, 1});
}

// Opens a receipt or ticket: the reset, then the Windows-1252 table, which holds every byte
// the folding lets through as the character Latin-1 gives it, where the printer's default table
// 437 would print "è" as another sign.
void start(escpos::Generator &g)
{
    g.reset();
    g.codeTable(16);
}

} // namespace

QByteArray buildReceiptBytes(const Invoice &inv, const std::optional<Customer> &customer, PaperWidth paper)
{
    return buildReceiptBytes(inv, customer, paper, AppSettings::instance());
}

QByteArray buildReceiptBytes(const Invoice &inv, const std::optional<Customer> &customer, PaperWidth paper,
                             const AppSettings &settings)
{
    // Amounts take the currency of the same settings as the header.
    const auto money = [&settings](double amount) {
        return ::money(amount, settings.currency);
    };
    escpos::Generator g(paper);
    start(g);
    if (!settings.bizName.isEmpty())
        g.text(_esc(settings.bizName), kCentreBig);
    if (!settings.bizAddress.isEmpty())
        g.text(_esc(settings.bizAddress), kCentre);
    if (!settings.bizPhone.isEmpty())
        g.text(_esc(settings.bizPhone), kCentre);
    g.rule();

    const QString title = inv.docType == QLatin1String("receipt") ? tr("receipt") : tr("invoice");
    g.text(_esc(title.toUpper()), kCentreBold);
    g.text(_esc(inv.number), kCentre);
    g.text(_esc(dateStr(inv.date)), kCentre);
    g.rule();

    g.text(_esc(inv.customerName.isEmpty() ? tr("walkingCustomer") : inv.customerName));
    if (customer && !customer->fullPhone().isEmpty())
        g.text(_esc(customer->fullPhone()));
    g.rule();

    for (const InvoiceLine &l : inv.lines) {
        g.text(_esc(l.name));
        if (!l.variantLabel.isEmpty())
            g.text(_esc(l.variantLabel));
        amountRow(g, quantityText(l) + QStringLiteral(" x ") + money(l.price),
                  money(lineAmount(l.qty, l.price)), {}, kRight, true);
    }
    g.rule();

    amountRow(g, tr("subtotal"), money(inv.subtotal));
    for (const Deduction &d : deductionsOf(inv))
        amountRow(g, L10n::t(d.key), QStringLiteral("- ") + money(d.amount));
    if (inv.reverseCharge) {
        amountRow(g, tr("reverseCharge"), money(0));
    } else {
        for (const auto &[rate, tax] : shownTaxByRate(inv))
            amountRow(g, tr("tax") + QLatin1Char(' ') + qtyStr(rate) + QLatin1Char('%'), money(tax));
    }
    totalRow(g, _esc(tr("total")), _esc(money(inv.total)));
    if (inv.tipAmount > 0) {
        amountRow(g, tr("tip"), money(inv.tipAmount));
        amountRow(g, tr("amountToCollect"), money(inv.total + inv.tipAmount), Style{Align::Left, true, 1, 1},
                  Style{Align::Right, true, 1, 1});
    }
    if (!inv.payments.isEmpty()) {
        g.rule();
        for (const InvoicePayment &p : inv.payments)
            amountRow(g, paymentMethodLabel(p.method), money(p.amount));
    }
    g.feed(1);
    g.text(_esc(tr("thankYou")), kCentre);
    g.feed(2);
    g.cut();
    return g.bytes();
}

QByteArray buildKotBytes(const Invoice &inv, PaperWidth paper)
{
    escpos::Generator g(paper);
    start(g);
    g.text(_esc(tr("kitchenOrderTicket")), kCentreBig);
    g.text(_esc(inv.number), kCentre);
    g.text(_esc(timeStr(inv.date)), kCentre);
    if (!inv.customerName.isEmpty())
        g.text(_esc(inv.customerName), kCentre);
    g.rule();
    for (const InvoiceLine &l : inv.lines) {
        g.text(_esc(quantityText(l) + QStringLiteral(" x ") + l.name), kLeftBig);
        if (!l.variantLabel.isEmpty())
            g.text(_esc(l.variantLabel));
        if (!l.notes.isEmpty())
            g.text(_esc(QStringLiteral("* ") + l.notes));
        g.text({});
    }
    g.rule();
    g.feed(2);
    g.cut();
    return g.bytes();
}

QByteArray buildDrawerKickBytes()
{
    return QByteArray("\x1b\x70\x30\x33\x30", 5);
}

Invoice testPrintInvoice(const QDateTime &now)
{
    Invoice doc;
    doc.number = QStringLiteral("TEST-0001");
    doc.date = now;
    doc.subtotal = 10;
    doc.total = 10;
    InvoiceLine line;
    line.name = QStringLiteral("Test item");
    line.qty = 1;
    line.price = 10;
    doc.lines << line;
    return doc;
}
