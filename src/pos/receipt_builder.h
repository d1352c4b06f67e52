#pragma once

#include "data/models.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class AppSettings;

// The paper of a thermal printer: 58 mm (384 dots, 32 characters) or 80 mm (576 dots, 48).
enum class PaperWidth
{
    Mm58,
    Mm80
};

// "58" gives 58 mm paper; any other setting value 80 mm.
PaperWidth paperWidthFrom(const QString &setting);

namespace escpos {

enum class Align
{
    Left,
    Center,
    Right
};

// How a piece of text prints. The default is left, not bold, 1 x 1.
struct Style
{
    Align align = Align::Left;
    bool bold = false;
    int height = 1;
    int width = 1;

    bool operator==(const Style &) const = default;
};

// One column of a column row: its bytes (already folded), its width in units of a 12-unit
// grid, and its style.
struct Column
{
    QByteArray bytes;
    int width = 1;
    Style style;
};

// Writes ESC/POS commands for one paper. It remembers the style the printer was last told and
// sends a style command only where a requested style differs, so the bytes of a line depend on
// the lines before it; reset() starts over from the default style.
class Generator
{
public:
    explicit Generator(PaperWidth paper) : _paper(paper) {}

    void reset();
    // ESC t n: the character table that the printer maps bytes above 127 through.
    void codeTable(int n);
    // A text across the whole width; a text longer than the paper is wrapped by the printer.
    void text(const QByteArray &bytes, const Style &style = {});
    // One row of columns; a column whose bytes don't fit continues on further rows.
    void row(const QList<Column> &columns);
    // A left text and a right-aligned text on one line, each printed whole; the caller checks
    // with lineCapacity that both fit.
    void pair(const QByteArray &left, const Style &leftStyle, const QByteArray &right,
              const Style &rightStyle);
    // A right-aligned text alone on a line, printed whole.
    void rightText(const QByteArray &bytes, const Style &style);
    // The bytes a whole line holds at this character width, by the geometry of the column rows.
    qsizetype lineCapacity(int charWidth) const;
    // The bytes one row of the column from `unit` that is `width` units wide holds at this
    // character width.
    qsizetype columnCapacity(int unit, int width, int charWidth) const;
    // A line of "-" across the paper in the default style.
    void rule();
    void feed(int lines);
    void cut();

    int dots() const { return _paper == PaperWidth::Mm58 ? 384 : 576; }
    int charsPerLine() const { return _paper == PaperWidth::Mm58 ? 32 : 48; }
    const QByteArray &bytes() const { return _out; }

private:
    void styleBytes(const Style &style);
    void position(double dots);
    double gridPosition(int unit) const;
    void rightPart(const QByteArray &bytes, const Style &style);

    PaperWidth _paper;
    Style _current;
    QByteArray _out;
};

} // namespace escpos

namespace receipt {
// The receipt's character folding: the currency signs and typographic quotes and dashes become
// plain text, anything Latin-1 can't hold and every control character becomes "?", and the
// result is Latin-1 bytes.
QByteArray _esc(const QString &text);
// One column of a column row from a text, folded.
escpos::Column _col(const QString &text, int width, const escpos::Style &style = {});
} // namespace receipt

// The sales receipt of a document with its lines and payments. The customer record is only used
// for its phone; the business name, address and phone come from `settings`.
QByteArray buildReceiptBytes(const Invoice &invoice, const std::optional<Customer> &customer,
                             PaperWidth paper, const AppSettings &settings);
QByteArray buildReceiptBytes(const Invoice &invoice, const std::optional<Customer> &customer,
                             PaperWidth paper);

// The kitchen order ticket: what to prepare, no prices.
QByteArray buildKotBytes(const Invoice &invoice, PaperWidth paper);

// The pulse that opens the cash drawer, sent as a write of its own after the receipt.
QByteArray buildDrawerKickBytes();

// The document of a printer test: "TEST-0001", dated `now`, one "Test item" at 10 without tax,
// subtotal and total 10, no customer and no payments.
Invoice testPrintInvoice(const QDateTime &now);
