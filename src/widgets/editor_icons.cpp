/*
 * Builds icons whose pictures are drawn on demand from SVG path data held in the program.
 * editorIcon wraps a ShapeEngine that keeps only the enum value. Each paint puts that icon's path
 * inside an svg element with a 24-unit viewBox and a fill of the theme's icon colour, then
 * rasterises it through QImageReader's "svg" format at the device's pixel size. pixmap paints the
 * same way onto a transparent pixmap, and clone copies only the enum, so every copy renders
 * afresh.
 */
#include "widgets/editor_icons.h"

#include "widgets/theme.h"

#include <QBuffer>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPaintDevice>

namespace {

// 24 × 24 shapes in the style of the other icons; "currentColor" becomes the text colour.
const char *svgOf(EditorIcon icon)
{
    // Every path is in the 24 × 24 space of the viewBox that paint wraps it in; a new enumerator
    // needs a case here, or it falls through to the empty return below.
    switch (icon) {
    case EditorIcon::Plus:
        return R"(<path d="M11 5h2v6h6v2h-6v6h-2v-6H5v-2h6z"/>)";
    case EditorIcon::Check:
        return R"(<path d="M9 16.2 4.8 12l-1.4 1.4L9 19 21 7l-1.4-1.4z"/>)";
    case EditorIcon::Close:
        return R"(<path d="M19 6.4 17.6 5 12 10.6 6.4 5 5 6.4 10.6 12 5 17.6 6.4 19 12 13.4 17.6 19 19 17.6 13.4 12z"/>)";
    case EditorIcon::DragHandle:
        return R"(<path d="M4 9h16v2H4zm0 4h16v2H4z"/>)";
    case EditorIcon::GridFilled:
        return R"(<path d="M3 3h8v8H3zm10 0h8v8h-8zM3 13h8v8H3zm10 0h8v8h-8z"/>)";
    case EditorIcon::GridOutlined:
        return R"(<path d="M3 3h8v8H3zm2 2v4h4V5zm8-2h8v8h-8zm2 2v4h4V5zM3 13h8v8H3zm2 2v4h4v-4zm8-2h8v8h-8zm2 2v4h4v-4z"/>)";
    case EditorIcon::BarcodeReader:
        return R"(<path d="M2 5h2v14H2zm3 0h1v14H5zm2 0h3v14H7zm4 0h1v14h-1zm3 0h2v14h-2zm3 0h1v14h-1zm2 0h3v14h-3z"/>)";
    case EditorIcon::ScannerOutline:
        return R"(<path d="M3 3h5v2H5v3H3zm13 0h5v5h-2V5h-3zM3 16h2v3h3v2H3zm16 0h2v5h-5v-2h3zM7 11h10v2H7z"/>)";
    case EditorIcon::Camera:
        return R"(<path d="M9 3 7.2 5H4a2 2 0 0 0-2 2v11a2 2 0 0 0 2 2h16a2 2 0 0 0 2-2V7a2 2 0 0 0-2-2h-3.2L15 3zm3 5a4.5 4.5 0 1 1 0 9 4.5 4.5 0 0 1 0-9zm0 2a2.5 2.5 0 1 0 0 5 2.5 2.5 0 0 0 0-5z"/>)";
    case EditorIcon::Calendar:
        return R"(<path d="M7 2h2v2h6V2h2v2h2a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2h2zM5 9v11h14V9zm2 2h4v4H7z"/>)";
    case EditorIcon::Person:
        return R"(<path d="M12 4a4 4 0 1 1 0 8 4 4 0 0 1 0-8zm0 10c4.4 0 8 1.8 8 4v2H4v-2c0-2.2 3.6-4 8-4z"/>)";
    case EditorIcon::PersonAdd:
        return R"(<path d="M10 4a4 4 0 1 1 0 8 4 4 0 0 1 0-8zm0 10c4.4 0 8 1.8 8 4v2H2v-2c0-2.2 3.6-4 8-4zm9-7h2v3h3v2h-3v3h-2v-3h-3v-2h3z"/>)";
    case EditorIcon::Shop:
        return R"(<path d="M4 4h16l1 5a3 3 0 0 1-2 2.8V20H5v-8.2A3 3 0 0 1 3 9zm3 9v5h4v-5zm6 0v5h4v-5z"/>)";
    case EditorIcon::Tag:
        return R"(<path d="M3 3h8l10 10-8 8L3 11zm4 2.5A1.5 1.5 0 1 0 7 8.5a1.5 1.5 0 0 0 0-3z"/>)";
    case EditorIcon::Edit:
        return R"(<path d="M3 17.2V21h3.8L17.8 10l-3.8-3.8zM20.7 7a1 1 0 0 0 0-1.4l-2.3-2.3a1 1 0 0 0-1.4 0l-1.8 1.8 3.8 3.8z"/>)";
    case EditorIcon::List:
        return R"(<path d="M3 5h2v2H3zm4 0h14v2H7zm-4 6h2v2H3zm4 0h14v2H7zm-4 6h2v2H3zm4 0h14v2H7z"/>)";
    case EditorIcon::Search:
        return R"(<path d="M10 3a7 7 0 0 1 5.6 11.2l5.6 5.6-1.4 1.4-5.6-5.6A7 7 0 1 1 10 3zm0 2a5 5 0 1 0 0 10 5 5 0 0 0 0-10z"/>)";
    }
    // Reached only by a value outside the enumerators; the svg then holds no shape at all.
    return "";
}

// Draws the shape in the colour of the widget's text at any size.
class ShapeEngine : public QIconEngine
{
public:
    explicit ShapeEngine(EditorIcon icon) : _icon(icon) {}

    // The state is ignored, so on and off draw alike.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // Only the Disabled mode changes the colour; Active and Selected draw like Normal.
        QColor colour = mode == QIcon::Disabled ? theme::iconDisabled : theme::icon;
        // QColor::name() gives "#rrggbb", so any alpha in the theme colour is dropped from the
        // fill.
        const QByteArray svg =
            QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" "
                              "fill=\"") +
            colour.name().toLatin1() + QByteArrayLiteral("\">") + svgOf(_icon) + QByteArrayLiteral("</svg>");
        // Through the toolkit's SVG images, which load their renderer on first use, at the
        // pixels the painter draws on.
        QBuffer data;
        // The buffer only lives for this call, which is enough because read() below consumes it at
        // once.
        data.setData(svg);
        QImageReader reader(&data, "svg");
        // A painter without a device counts as ratio 1. For example, a 24 × 24 rect on a device of
        // ratio 2.0 is rasterised at 48 × 48 and drawn back into the 24 × 24 logical rect, so it
        // stays sharp.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        reader.setScaledSize(rect.size() * ratio);
        painter->drawImage(rect, reader.read());
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // A fresh QPixmap's contents are undefined, so it is cleared to transparent before the
        // shape is drawn over it.
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QIconEngine *clone() const override { return new ShapeEngine(_icon); }

private:
    EditorIcon _icon;
};

} // namespace

QIcon editorIcon(EditorIcon icon)
{
    // QIcon takes ownership of the engine and deletes it with the icon.
    return QIcon(new ShapeEngine(icon));
}
