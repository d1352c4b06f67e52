/*
 * Implements PdfLayout: a QPdfWriter writes into a QBuffer over _bytes, and one QPainter paints on
 * it for the whole document. _y is the cursor in points from the top of the content area. Each
 * public call measures its block first, calls ensure to start a new page when the block does not
 * fit below _y, draws through toDevice, then advances _y. One-line texts are drawn directly on a
 * baseline, and longer ones go through layOut, whose per-line results also let tall texts and
 * table rows be split over pages. finish must come last; it ends the painter and returns the
 * bytes.
 */
#include "pdf_layout.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace {

// Fine enough that text placement is not rounded to a coarse grid; coordinates stay in points.
constexpr int kResolution = 720;
const QColor kLineGrey(158, 158, 158);
// The width in points of table rules and dividers.
constexpr double kLineWidth = 0.75;

} // namespace

PdfLayout::PdfLayout(const QStringList &families) : _families(families), _buffer(&_bytes)
{
    // The check comes before the buffer, writer or painter is set up, so a missing font list fails
    // without starting a PDF.
    if (families.isEmpty())
        throw std::runtime_error("the document fonts could not be loaded");
    _buffer.open(QIODevice::WriteOnly);
    _writer = std::make_unique<QPdfWriter>(&_buffer);
    _writer->setResolution(kResolution);
    _writer->setCreator(QStringLiteral("Tillora"));
    _writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                       QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point));
    // 720 / 72 gives 10 device units per point, so the 36-point margin is 360 device units.
    _scale = kResolution / 72.0;
    // On A4 (about 595 × 842 points) with 36-point margins, this is about 770 points.
    _height = _writer->pageLayout().paintRect(QPageLayout::Point).height();
    _painter = std::make_unique<QPainter>();
    if (!_painter->begin(_writer.get()))
        throw std::runtime_error("the PDF could not be started");
}

PdfLayout::~PdfLayout()
{
    // finish has already ended the painter on the normal path; this covers a layout abandoned by
    // an exception.
    if (_painter && _painter->isActive())
        _painter->end();
}

double PdfLayout::contentWidth() const
{
    return _writer->pageLayout().paintRect(QPageLayout::Point).width();
}

QFont PdfLayout::font(const Style &s) const
{
    QFont f;
    f.setFamilies(_families);
    f.setPointSizeF(s.size);
    f.setBold(s.bold);
    f.setItalic(s.italic);
    return f;
}

// Each '\n'-separated paragraph gets its own QTextLayout on the writer, so its metrics are the
// PDF's. y runs on across paragraphs in device units, and each Line records its top and height in
// points. The layouts are owned by out.paragraphs as heap objects, so the Line::layout pointers
// stay valid for as long as the returned Lines lives.
PdfLayout::Lines PdfLayout::layOut(const QString &text, const Style &s, double width,
                                   Qt::Alignment align) const
{
    const QFont f = font(s);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Only the horizontal alignment bits are passed on; vertical bits would mean nothing to a text
    // option.
    option.setAlignment(align & Qt::AlignHorizontal_Mask);
    Lines out;
    double y = 0;
    for (const QString &paragraph : text.split(u'\n')) {
        auto layout = std::make_unique<QTextLayout>(paragraph, f, _writer.get());
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            // QTextLine takes device units, so the width in points is converted.
            line.setLineWidth(toDevice(width));
            line.setPosition(QPointF(0, y));
            out.lines.push_back({layout.get(), line.lineNumber(), y / _scale, line.height() / _scale});
            y += line.height();
        }
        layout->endLayout();
        out.paragraphs.push_back(std::move(layout));
    }
    return out;
}

double PdfLayout::wrapped(const QString &text, const Style &s, double width, Qt::Alignment align,
                          const QPointF *origin) const
{
    const Lines lines = layOut(text, s, width, align);
    // With no origin the call only measures. Every paragraph was positioned with the running y, so
    // drawing all of them at one origin stacks them.
    if (origin) {
        for (const auto &paragraph : lines.paragraphs)
            paragraph->draw(_painter.get(), *origin);
    }
    return lines.height();
}

void PdfLayout::drawLine(const Lines &lines, std::size_t i, const Style &s, double x, double y)
{
    const Lines::Line &l = lines.lines.at(i);
    _painter->setPen(s.color);
    // The line's own position is its top within the whole text, in device units. Subtracting l.top
    // from y before converting puts that top exactly at y. The font comes from the layout; only
    // the pen is set here.
    l.layout->lineAt(l.index).draw(_painter.get(), QPointF(toDevice(x), toDevice(y - l.top)));
}

// Each step scales the size by room/advance, but by at most 0.98, so every step shrinks it by at
// least 2%. There are at most 12 steps, and an empty text, with zero advance, is left unchanged.
// For example, advance 120 and room 100 take size 10 to about 8.33.
PdfLayout::Style PdfLayout::fitted(const QString &text, Style s, double width) const
{
    const double room = toDevice(width);
    double advance = QFontMetricsF(font(s), _writer.get()).horizontalAdvance(text);
    // Widths grow with the size, so one step nearly fits; a few more absorb the rest.
    for (int i = 0; i < 12 && advance > room && advance > 0; ++i) {
        s.size *= std::min(0.98, room / advance);
        advance = QFontMetricsF(font(s), _writer.get()).horizontalAdvance(text);
    }
    return s;
}

double PdfLayout::textHeight(const QString &text, const Style &s, double width) const
{
    const QFontMetricsF fm(font(s), _writer.get());
    // The fast path is an empty text, or one line that fits: one font line high. The test matches
    // drawText's one-line test, so the measured and drawn heights agree.
    if (text.isEmpty() || (!text.contains(u'\n') && fm.horizontalAdvance(text) <= toDevice(width)))
        return fm.height() / _scale;
    // A wrapped text is never measured lower than one line.
    return std::max(wrapped(text, s, width, Qt::AlignLeft, nullptr), fm.height() / _scale);
}

void PdfLayout::drawText(const QRectF &r, const QString &text, const Style &s, Qt::Alignment align)
{
    _painter->setFont(font(s));
    _painter->setPen(s.color);
    const QRectF d(toDevice(r.x()), toDevice(r.y()), toDevice(r.width()), toDevice(r.height()));
    const QFontMetricsF fm(_painter->font(), _writer.get());
    const double advance = fm.horizontalAdvance(text);
    if (!text.contains(u'\n') && advance <= d.width()) {
        // One line goes on the baseline of the first family, so that Bengali and Latin texts
        // side by side (a label and its amount) stand on the same line.
        double x = d.left();
        if (align & Qt::AlignRight)
            x = d.right() - advance;
        else if (align & Qt::AlignHCenter)
            x = d.left() + (d.width() - advance) / 2;
        // QPainter::drawText with a point takes a baseline, so the ascent is added to the top.
        _painter->drawText(QPointF(x, d.top() + fm.ascent()), text);
        return;
    }
    // Wider than its place: wrapped the same way textHeight measured it, never clipped.
    const QPointF origin = d.topLeft();
    // wrapped converts widths itself, so it gets the width in points, while the origin is already
    // in device units.
    wrapped(text, s, r.width(), align, &origin);
}

void PdfLayout::newPage()
{
    _writer->newPage();
    _y = 0;
}

void PdfLayout::ensure(double height)
{
    // At the top of a page (_y is 0) no break is made. A block taller than a page is drawn there
    // rather than pushing out blank pages forever.
    if (_y > 0 && _y + height > _height)
        newPage();
}

void PdfLayout::space(double points)
{
    // The clamp keeps _y on the page; at _height, the next ensure breaks for any positive height.
    _y = std::min(_y + points, _height);
}

void PdfLayout::text(const QString &t, const Style &style, Qt::Alignment align)
{
    const double h = textHeight(t, style, contentWidth());
    // A text no taller than the content area is drawn whole. A taller one goes line by line, each
    // line checked with ensure on its own.
    if (h <= _height) {
        ensure(h);
        drawText(QRectF(0, _y, contentWidth(), h), t, style, align);
        _y += h;
        return;
    }
    // Taller than a page: it goes on over the next pages, a line at a time.
    const Lines lines = layOut(t, style, contentWidth(), align);
    for (std::size_t i = 0; i < lines.lines.size(); ++i) {
        ensure(lines.lines[i].height);
        drawLine(lines, i, style, 0, _y);
        _y += lines.lines[i].height;
    }
}

PdfLayout::Piece PdfLayout::kvPiece(const QString &label, const QString &value, bool bold)
{
    Piece p;
    p.text = label;
    p.value = value;
    p.style = kvStyle(bold);
    p.isKv = true;
    return p;
}

// The label and the value each get 60% of the width, overlapping by 20% in the middle. The value
// is measured in its fitted style, so it stays one line high. The 4 points are the 2 above and 2
// below.
double PdfLayout::kvHeight(const QString &label, const QString &value, bool bold, double width) const
{
    return std::max(textHeight(label, kvStyle(bold), width * 0.6),
                    textHeight(value, fitted(value, kvStyle(bold), width * 0.6), width * 0.6)) +
           4;
}

void PdfLayout::drawKv(const QString &label, const QString &value, bool bold, double x, double y,
                       double width)
{
    const double h = kvHeight(label, value, bold, width);
    // y + 2 and h - 4 take the padding back off the measured height.
    drawText(QRectF(x, y + 2, width * 0.6, h - 4), label, kvStyle(bold), Qt::AlignLeft);
    // The value is an amount or a number: smaller rather than cut or broken.
    drawText(QRectF(x + width * 0.4, y + 2, width * 0.6, h - 4), value,
             fitted(value, kvStyle(bold), width * 0.6), Qt::AlignRight);
}

// The branches are in the same order as in drawColumn. The two must stay in step so the measured
// block is the drawn one.
double PdfLayout::columnHeight(const QList<Piece> &pieces, double width) const
{
    double h = 0;
    for (const Piece &p : pieces) {
        if (p.space > 0)
            h += p.space;
        else if (p.isKv)
            h += kvHeight(p.text, p.value, p.style.bold, width);
        else
            h += textHeight(p.text, p.style, width);
    }
    return h;
}

void PdfLayout::drawColumn(const QList<Piece> &pieces, double x, double y, double width)
{
    for (const Piece &p : pieces) {
        if (p.space > 0) {
            y += p.space;
            continue;
        }
        if (p.isKv) {
            drawKv(p.text, p.value, p.style.bold, x, y, width);
            y += kvHeight(p.text, p.value, p.style.bold, width);
            continue;
        }
        const double h = textHeight(p.text, p.style, width);
        drawText(QRectF(x, y, width, h), p.text, p.style, p.align);
        y += h;
    }
}

// A negative leftWidth sizes the right block to its content. Zero splits the width in halves. A
// positive leftWidth is kept, and the right block gets the rest.
void PdfLayout::twoColumns(const QList<Piece> &left, const QList<Piece> &right, double leftWidth,
                           const QImage &leftImage, double imageHeight, double imageGap)
{
    const double full = contentWidth();
    double rightWidth = full / 2;
    if (leftWidth < 0) {
        // The right block takes what its longest text needs, at most half the page.
        double natural = 0;
        for (const Piece &p : right) {
            if (p.space > 0)
                continue;
            const QFontMetricsF fm(font(p.style), _writer.get());
            // The widths are measured unwrapped, in the piece's own style; space pieces are
            // skipped.
            natural = std::max(natural, fm.horizontalAdvance(p.text) / _scale);
        }
        // One point of slack is added, the result is capped at half the width, and a 12-point gap
        // is left. With a content width of 523 and a natural width of 110, the right block is 111
        // and the left 400.
        rightWidth = std::min(full / 2, natural + 1);
        leftWidth = full - rightWidth - 12;
    } else if (leftWidth == 0) {
        leftWidth = full / 2;
    } else {
        rightWidth = full - leftWidth;
    }
    double imageWidth = 0;
    if (!leftImage.isNull() && imageHeight > 0) {
        // The image width follows its aspect ratio at imageHeight, capped at a third of the left
        // width. max(1, …) avoids dividing by zero. For example, a 200×100 logo at height 48 is 96
        // wide.
        imageWidth =
            std::min(leftWidth / 3, imageHeight * leftImage.width() / std::max(1, leftImage.height()));
    }
    const double textX = imageWidth > 0 ? imageWidth + imageGap : 0;
    const double leftTextWidth = std::max(10.0, leftWidth - textX);
    // The block is as tall as its tallest part and is checked with ensure once, so the two columns
    // never split across pages.
    const double h = std::max({columnHeight(left, leftTextWidth), columnHeight(right, rightWidth),
                               imageWidth > 0 ? imageHeight : 0.0});
    ensure(h);
    if (imageWidth > 0) {
        // Scaled to fit the box, keeping its proportions.
        const QSizeF fitted =
            QSizeF(leftImage.size()).scaled(QSizeF(imageWidth, imageHeight), Qt::KeepAspectRatio);
        _painter->drawImage(QRectF(0, toDevice(_y), toDevice(fitted.width()), toDevice(fitted.height())),
                            leftImage);
    }
    drawColumn(left, textX, _y, leftTextWidth);
    drawColumn(right, full - rightWidth, _y, rightWidth);
    _y += h;
}

// The relative widths are scaled to the content width. With the generator's {4, 1.2, 2, 1.4, 2} on
// about 523 points, the item column is about 197 points.
void PdfLayout::table(const Table &t, const QStringList &header, const QList<QStringList> &rows)
{
    const double total = std::accumulate(t.widths.begin(), t.widths.end(), 0.0);
    QList<double> widths;
    for (double w : t.widths)
        widths << w / total * contentWidth();

    // The style of a cell: a body cell of a fitting column is set smaller when it is too wide.
    auto cellStyle = [&](const QStringList &cells, qsizetype i, const Style &s, bool body) {
        if (body && t.fit.value(i, false))
            return fitted(cells.at(i), s, widths.at(i) - 2 * t.padX);
        return s;
    };
    auto rowHeight = [&](const QStringList &cells, const Style &s, bool body) {
        double h = 0;
        // Cells beyond the number of widths are ignored, both here and when drawing.
        for (qsizetype i = 0; i < cells.size() && i < widths.size(); ++i)
            h = std::max(h, textHeight(cells.at(i), cellStyle(cells, i, s, body), widths.at(i) - 2 * t.padX));
        return h + 2 * t.padY;
    };
    auto drawRow = [&](const QStringList &cells, const Style &s, double h, bool body) {
        double x = 0;
        for (qsizetype i = 0; i < cells.size() && i < widths.size(); ++i) {
            drawText(QRectF(x + t.padX, _y + t.padY, widths.at(i) - 2 * t.padX, h - 2 * t.padY), cells.at(i),
                     cellStyle(cells, i, s, body), t.align.value(i, Qt::AlignLeft));
            x += widths.at(i);
        }
        _y += h;
        // Every row, the header included, ends with a rule at its bottom edge.
        _painter->setPen(QPen(kLineGrey, toDevice(kLineWidth)));
        _painter->drawLine(QPointF(0, toDevice(_y)), QPointF(toDevice(contentWidth()), toDevice(_y)));
    };
    // The header height is measured once and reused for the header on every continued page.
    const double headerHeight = rowHeight(header, t.headerStyle, false);
    // A continued table starts with its header again.
    auto continueOnNewPage = [&] {
        newPage();
        drawRow(header, t.headerStyle, headerHeight, false);
    };
    // A row taller than a page below the header: its cells go on over the next pages, each
    // broken between two of its lines, so that nothing runs past the bottom margin.
    auto drawTallRow = [&](const QStringList &cells) {
        std::vector<Lines> laid;
        for (qsizetype i = 0; i < cells.size() && i < widths.size(); ++i)
            laid.push_back(layOut(cells.at(i), cellStyle(cells, i, t.cellStyle, true), widths.at(i) - 2 * t.padX,
                                  t.align.value(i, Qt::AlignLeft)));
        // next[i] is the first line of cell i not yet drawn; each cell advances on its own.
        std::vector<std::size_t> next(laid.size(), 0);
        auto left = [&] {
            for (std::size_t i = 0; i < laid.size(); ++i)
                if (next[i] < laid[i].lines.size())
                    return true;
            return false;
        };
        while (left()) {
            // The room is what is left on this page inside the row's top and bottom padding.
            const double room = _height - _y - 2 * t.padY;
            std::vector<std::size_t> end = next;
            bool any = false;
            for (std::size_t i = 0; i < laid.size(); ++i) {
                const auto &lines = laid[i].lines;
                if (next[i] >= lines.size())
                    continue;
                const double from = lines[next[i]].top;
                // Cell i takes as many lines as fit in the room, measured from the top of its
                // first undrawn line.
                while (end[i] < lines.size() && lines[end[i]].top + lines[end[i]].height - from <= room)
                    ++end[i];
                any = any || end[i] > next[i];
            }
            // When no line fits and the page holds more than the header, a new page is started.
            // Directly below a repeated header, the code forces progress instead.
            if (!any && _y > headerHeight) {
                continueOnNewPage();
                continue;
            }
            double used = 0;
            double x = 0;
            for (std::size_t i = 0; i < laid.size(); ++i) {
                const auto &lines = laid[i].lines;
                // Progress even if one line were taller than a whole page.
                if (!any && next[i] < lines.size())
                    end[i] = next[i] + 1;
                if (end[i] > next[i]) {
                    const double from = lines[next[i]].top;
                    for (std::size_t k = next[i]; k < end[i]; ++k)
                        drawLine(laid[i], k, cellStyle(cells, qsizetype(i), t.cellStyle, true), x + t.padX,
                                 _y + t.padY + lines[k].top - from);
                    // used is the tallest slice drawn in this pass; the row's part on this page is
                    // that high plus padding.
                    used = std::max(used, lines[end[i] - 1].top + lines[end[i] - 1].height - from);
                }
                next[i] = end[i];
                x += widths.at(qsizetype(i));
            }
            _y += used + 2 * t.padY;
            // Lines still left mean this page is full, so the next page starts with the header.
            if (left())
                continueOnNewPage();
        }
        _painter->setPen(QPen(kLineGrey, toDevice(kLineWidth)));
        _painter->drawLine(QPointF(0, toDevice(_y)), QPointF(toDevice(contentWidth()), toDevice(_y)));
    };
    ensure(headerHeight);
    drawRow(header, t.headerStyle, headerHeight, false);
    for (const QStringList &row : rows) {
        const double h = rowHeight(row, t.cellStyle, true);
        // Only a row taller than the space below a header needs splitting; any shorter row fits on
        // a fresh page.
        if (h > _height - headerHeight) {
            drawTallRow(row);
            continue;
        }
        // Unlike ensure, this breaks the page even at the top. A row that fits under a header may
        // still force a break after one.
        if (_y + h > _height)
            continueOnNewPage();
        drawRow(row, t.cellStyle, h, true);
    }
}

void PdfLayout::kv(const QString &label, const QString &value, bool bold)
{
    // The box is flush with the right edge, starting at contentWidth() - width.
    const double width = _boxWidth > 0 ? _boxWidth : contentWidth();
    const double h = kvHeight(label, value, bold, width);
    ensure(h);
    drawKv(label, value, bold, contentWidth() - width, _y, width);
    _y += h;
}

void PdfLayout::divider()
{
    const double width = _boxWidth > 0 ? _boxWidth : contentWidth();
    // The whole divider is checked together: 4 points above, the line, then 4 points plus the line
    // width below.
    ensure(8 + kLineWidth);
    _y += 4;
    _painter->setPen(QPen(kLineGrey, toDevice(kLineWidth)));
    _painter->drawLine(QPointF(toDevice(contentWidth() - width), toDevice(_y)),
                       QPointF(toDevice(contentWidth()), toDevice(_y)));
    _y += 4 + kLineWidth;
}

QByteArray PdfLayout::finish()
{
    _painter->end();
    // The painter is ended before the writer is released. _writer is null afterwards, so no other
    // member that uses it may be called.
    _writer.reset();
    _buffer.close();
    return _bytes;
}
