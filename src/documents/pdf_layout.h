#pragma once

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QTextLayout>
#include <memory>
#include <vector>

// A small top-to-bottom page layout for the program's A4 documents: texts, rows of two
// blocks, tables and label/value rows, all measured in points, flowing onto new pages with
// the same margins when the page is full. Every text uses the given font family list.
class PdfLayout
{
public:
    static constexpr double kMargin = 36;

    // Throws std::runtime_error when the family list is empty (no font could be loaded).
    explicit PdfLayout(const QStringList &families);
    ~PdfLayout();

    struct Style
    {
        double size = 10;
        bool bold = false;
        bool italic = false;
        QColor color = Qt::black;
    };

    // One piece of a column: a text in a style, or vertical space.
    struct Piece
    {
        QString text{};
        Style style;
        double space = 0; // when above 0, the piece is this much space and no text
        Qt::Alignment align = Qt::AlignLeft;
        bool isKv = false; // a label/value row (see kv): `text` is the label, `value` the value
        QString value{};
    };
    // A label/value row as a piece of a column.
    static Piece kvPiece(const QString &label, const QString &value, bool bold = false);

    double contentWidth() const;

    // Vertical space; never starts a new page by itself.
    void space(double points);
    // A text over the full width (wrapped).
    void text(const QString &text, const Style &style, Qt::Alignment align = Qt::AlignLeft);
    // Two columns side by side, aligned to the top, the right one aligned to the right edge;
    // `leftWidth` of 0 gives each half. The left one may start with an image of `imageHeight`.
    void twoColumns(const QList<Piece> &left, const QList<Piece> &right, double leftWidth = 0,
                    const QImage &leftImage = {}, double imageHeight = 0, double imageGap = 0);
    // A table: the header row, then one row per entry. Widths are relative; a row that does not
    // fit on the page goes to the next one.
    struct Table
    {
        QList<double> widths;
        QList<Qt::Alignment> align;
        Style headerStyle;
        Style cellStyle;
        double padX = 6;
        double padY = 5;
        // Columns whose cells (amounts, numbers) never wrap: a text wider than its cell is set
        // smaller until it fits, so no character is lost. The others wrap between words, and
        // inside a word wider than the cell.
        QList<bool> fit;
    };
    void table(const Table &t, const QStringList &header, const QList<QStringList> &rows);
    // A label/value row of the totals box: label left, value right, 2 points above and below;
    // 11 points regular, or 13 points bold.
    void kv(const QString &label, const QString &value, bool bold = false);
    // A divider line across the totals box.
    void divider();
    // Totals rows go in a box of this width at the right edge; 0 gives the full width.
    void setBoxWidth(double width) { _boxWidth = width; }

    // Ends the document and returns the PDF.
    QByteArray finish();

private:
    // A text laid out in lines, kept so that its lines can be drawn one at a time where a page
    // break falls between them.
    struct Lines
    {
        struct Line
        {
            QTextLayout *layout;
            int index;
            double top;    // points from the top of the text
            double height; // points
        };
        std::vector<std::unique_ptr<QTextLayout>> paragraphs;
        std::vector<Line> lines;
        double height() const { return lines.empty() ? 0 : lines.back().top + lines.back().height; }
    };
    Lines layOut(const QString &text, const Style &s, double width, Qt::Alignment align) const;
    // Draws line `i` of `lines` in the colour of `s`, its top at `y` points and the text's left
    // at `x`.
    void drawLine(const Lines &lines, std::size_t i, const Style &s, double x, double y);
    void newPage();
    QFont font(const Style &s) const;
    double textHeight(const QString &text, const Style &s, double width) const;
    // Lays `text` out in lines no wider than `width` points, breaking between words and inside a
    // word only where it is wider than the line; draws it at `origin` (device units) when one is
    // given. Returns the height in points.
    double wrapped(const QString &text, const Style &s, double width, Qt::Alignment align,
                   const QPointF *origin) const;
    // The style made smaller, when needed, so that `text` fits on one line of `width` points.
    Style fitted(const QString &text, Style s, double width) const;
    void drawText(const QRectF &r, const QString &text, const Style &s, Qt::Alignment align);
    static Style kvStyle(bool bold) { return Style{bold ? 13.0 : 11.0, bold, false, Qt::black}; }
    double kvHeight(const QString &label, const QString &value, bool bold, double width) const;
    void drawKv(const QString &label, const QString &value, bool bold, double x, double y, double width);
    double columnHeight(const QList<Piece> &pieces, double width) const;
    void drawColumn(const QList<Piece> &pieces, double x, double y, double width);
    // Starts a new page when `height` does not fit below the current position.
    void ensure(double height);
    double toDevice(double points) const { return points * _scale; }

    QStringList _families;
    QByteArray _bytes;
    QBuffer _buffer;
    std::unique_ptr<QPdfWriter> _writer;
    std::unique_ptr<QPainter> _painter;
    double _scale = 1;
    double _y = 0;      // points from the top of the content area
    double _height = 0; // points of the content area
    double _boxWidth = 0;
};
