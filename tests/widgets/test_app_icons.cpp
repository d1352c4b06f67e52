#include "widgets/app_icons.h"
#include "widgets/editor_icons.h"
#include "widgets/prerendered_pictures.h"
#include "widgets/theme.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The picture as the SVG renderer draws it, kept in proportion in a transparent square.
QImage rendered(const QString &name, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(TILLORA_SOURCE_DIR "/resources/icons/") + name +
                          QStringLiteral(".svg"));
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// The largest difference of one colour channel between two pictures of the same size.
int largestDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

int opaquePixels(const QImage &image)
{
    int count = 0;
    for (int row = 0; row < image.height(); ++row)
        for (int col = 0; col < image.width(); ++col)
            count += qAlpha(image.pixel(col, row)) == 255;
    return count;
}

} // namespace

// The pictures drawn ahead are those of their SVG files, at both sides, so a changed SVG file
// can't leave the login with the old picture; other names and sides have none.
TEST(AppIcons, PicturesDrawnAheadAreTheirSvgFiles)
{
    for (const char *name : {"people", "person"})
        for (const int side : {48, 96}) {
            const QImage ahead = prerenderedPicture(QString::fromLatin1(name), side);
            ASSERT_EQ(ahead.size(), QSize(side, side)) << name << side;
            EXPECT_EQ(largestDifference(ahead, rendered(QString::fromLatin1(name), side)), 0) << name << side;
            EXPECT_GT(opaquePixels(ahead), side * side / 20) << name << side;
        }
    EXPECT_TRUE(prerenderedPicture(QStringLiteral("lock"), 48).isNull());
    EXPECT_TRUE(prerenderedPicture(QStringLiteral("people"), 72).isNull());
}

// Whether drawn ahead or through the toolkit's SVG icons, a picture comes out as the SVG
// renderer draws it, at the screen's pixels.
TEST(AppIcons, APictureIsItsSvgFileEitherWay)
{
    for (const char *name : {"people", "lock", "cart"}) {
        const QPixmap pixmap = appIconPixmap(QString::fromLatin1(name), 48);
        const int side = qRound(48 * pixmap.devicePixelRatio());
        ASSERT_EQ(pixmap.size(), QSize(side, side)) << name;
        EXPECT_LE(largestDifference(pixmap.toImage(), rendered(QString::fromLatin1(name), side)), 2) << name;
        EXPECT_GT(opaquePixels(pixmap.toImage()), side * side / 20) << name;
    }
}

// The editors' shapes are drawn in the icon colour, and in the disabled one when disabled.
TEST(AppIcons, EditorShapesTakeTheIconColours)
{
    const QIcon plus = editorIcon(EditorIcon::Plus);
    for (const auto &[mode, colour] :
         {std::pair{QIcon::Normal, theme::icon}, std::pair{QIcon::Disabled, theme::iconDisabled}}) {
        const QImage image = plus.pixmap(QSize(48, 48), 1.0, mode).toImage();
        ASSERT_EQ(image.size(), QSize(48, 48));
        // The middle of the cross is solid.
        EXPECT_EQ(QColor(image.pixel(24, 24)), colour) << int(mode);
        EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0) << int(mode);
    }
}
