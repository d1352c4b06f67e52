// Run by the build: draws SVG pictures into a C++ source file as pixels, at the sides it is
// given, behind prerenderedPicture() (widgets/prerendered_pictures.h). The first screens then show
// their pictures without an SVG renderer in the program's start.
//
// Usage: prerender_pictures OUT.cpp SIDES NAME=FILE.svg...   (SIDES: "48,96")

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

// Exits with 2 for bad arguments, 1 for an SVG that can't be read or an output that can't be
// written, and 0 after a full write; the output file is opened only at the end, so a failure
// before that writes nothing.
int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: prerender_pictures OUT.cpp SIDES NAME=FILE.svg...\n");
        return 2;
    }
    // Offscreen: the build may run where no display is.
    int appArgc = 3;
    // The arguments are writable char arrays because argv takes char pointers; appArgc counts the
    // three entries before the ending nullptr.
    char platform[] = "-platform", offscreen[] = "offscreen";
    char *appArgv[] = {argv[0], platform, offscreen, nullptr};
    QGuiApplication app(appArgc, appArgv);

    QList<int> sides;
    // "48,96" gives the sides 48 and 96; a part that is not a number, such as the empty one in
    // "48,", or a side of zero or less stops the run.
    for (const QByteArray &side : QByteArray(argv[2]).split(',')) {
        bool ok = false;
        sides << side.toInt(&ok);
        if (!ok || sides.last() <= 0) {
            std::fprintf(stderr, "prerender_pictures: %s is no side in pixels\n", side.constData());
            return 2;
        }
    }
    // The struct written here must match the entries that are added to the table below: a name, a
    // side and a pointer to side*side pixels.
    QByteArray out =
        "// Made by the build from the SVG files of the pictures; not to be edited.\n\n"
        "#include \"widgets/prerendered_pictures.h\"\n\n"
        "namespace {\n\n"
        "struct Picture\n{\n    const char *name;\n    int side;\n    const unsigned int *pixels;\n};\n\n";
    QByteArray table = "const Picture kPictures[] = {\n";
    int count = 0;
    for (int i = 3; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        const qsizetype equals = arg.indexOf('=');
        // A result of -1 (no '=') and 0 (an empty name) are both refused.
        if (equals <= 0) {
            std::fprintf(stderr, "prerender_pictures: %s is no NAME=FILE.svg\n", arg.constData());
            return 2;
        }
        const QByteArray name = arg.left(equals);
        QSvgRenderer renderer(QString::fromLocal8Bit(arg.mid(equals + 1)));
        if (!renderer.isValid()) {
            std::fprintf(stderr, "prerender_pictures: %s is no SVG picture\n", arg.constData());
            return 1;
        }
        // As the program draws a picture of its own: kept in proportion, in a transparent square.
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        for (const int side : sides) {
            // The same format that the generated lookup gives to its QImage, so the pixel words
            // are copied over unchanged; side*4 bytes per line means the rows follow each other
            // with no padding.
            QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer.render(&painter);
            // The painter is ended before the pixels are read, so all of the drawing is in the
            // image.
            painter.end();
            // The numbers run on across all pictures and sides, so the array names never clash:
            // two pictures at "48,96" give k0 to k3.
            const QByteArray array = "k" + QByteArray::number(count++);
            out += "const unsigned int " + array + "[] = {";
            const auto *pixels = reinterpret_cast<const quint32 *>(image.constBits());
            // One unsigned int per pixel as eight hex digits, eight pixels to a line.
            for (int p = 0; p < side * side; ++p)
                out += (p % 8 == 0 ? "\n    " : " ") + QByteArray("0x") +
                       QByteArray::number(pixels[p], 16).rightJustified(8, '0') + ',';
            out += "\n};\n\n";
            table += "    {\"" + name + "\", " + QByteArray::number(side) + ", " + array + "},\n";
        }
    }
    // The generated lookup needs the side to match exactly and wraps the static array in a QImage
    // without copying it; a null QImage means there is no such picture.
    out += table + "};\n\n} // namespace\n\n"
                   "QImage prerenderedPicture(const QString &name, int side)\n{\n"
                   "    for (const Picture &picture : kPictures)\n"
                   "        if (picture.side == side && name == QLatin1String(picture.name))\n"
                   "            return QImage(reinterpret_cast<const uchar *>(picture.pixels), side, side,\n"
                   "                          QImage::Format_ARGB32_Premultiplied);\n"
                   "    return QImage();\n}\n";
    QFile file(QString::fromLocal8Bit(argv[1]));
    // A short write counts as a failure, just as a failed open does.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "prerender_pictures: %s could not be written\n", argv[1]);
        return 1;
    }
    return 0;
}
