#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

// The tree's own rules, read from the sources: what stands at the top of src/, and which folder
// may include which (src/README.md draws them).

namespace {

const QString sourceRoot = QStringLiteral(TILLORA_SOURCE_DIR "/src/");

// The folders from the ground up: a folder includes only folders before it. The modules stand
// beside the program and may reach anything they implement; the build's tools last of all.
const QStringList layers = {
    QStringLiteral("text"),      QStringLiteral("base"),     QStringLiteral("data"),
    QStringLiteral("access"),    QStringLiteral("reference"), QStringLiteral("sales"),
    QStringLiteral("einvoice"),  QStringLiteral("documents"), QStringLiteral("reports"),
    QStringLiteral("pos"),       QStringLiteral("widgets"),  QStringLiteral("customer_display"),
    QStringLiteral("screens"),   QStringLiteral("app"),      QStringLiteral("modules"),
    QStringLiteral("tools"),
};

struct Include
{
    QString file; // from src/
    int line;
    QString target; // as written
};

QList<Include> includesOfProgram()
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    QList<Include> all;
    QDirIterator it(sourceRoot, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "unreadable: " << path.toStdString();
            continue;
        }
        const QString text = QString::fromUtf8(f.readAll());
        auto matches = include.globalMatch(text);
        while (matches.hasNext()) {
            const auto m = matches.next();
            all.append({path.mid(sourceRoot.size()),
                        int(text.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1, m.captured(1)});
        }
    }
    return all;
}

QString where(const Include &inc)
{
    return inc.file + QLatin1Char(':') + QString::number(inc.line) + QStringLiteral(": ") + inc.target;
}

// The part of the program a file belongs to: its first folder, or for a screen its part.
QString partOf(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() > 2 && parts[0] == QLatin1String("screens"))
        return parts[0] + QLatin1Char('/') + parts[1];
    return parts.size() > 1 ? parts[0] : QString();
}

} // namespace

TEST(SourceTree, TheTopOfTheSourcesHoldsOnlyFoldersTheStartAndTheBuild)
{
    QStringList loose;
    for (const QFileInfo &entry : QDir(sourceRoot).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        if (entry.fileName() != QLatin1String("main.cpp") && entry.fileName() != QLatin1String("CMakeLists.txt") &&
            entry.fileName() != QLatin1String("README.md"))
            loose << entry.fileName();
    EXPECT_TRUE(loose.isEmpty()) << loose.join(QLatin1Char(' ')).toStdString();
    for (const QFileInfo &entry : QDir(sourceRoot).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_TRUE(layers.contains(entry.fileName())) << "a folder the tree's rules don't place: "
                                                       << entry.fileName().toStdString();
}

// A bare name is a neighbour in the same folder (or the build's generated code of the file);
// anything else names its folder from src/.
TEST(SourceTree, ABareIncludeIsANeighbour)
{
    QStringList found;
    for (const Include &inc : includesOfProgram()) {
        if (inc.target.contains(QLatin1Char('/')) || inc.target.endsWith(QLatin1String(".moc")))
            continue;
        const QString folder = QFileInfo(inc.file).path();
        if (!QFileInfo::exists(sourceRoot + folder + QLatin1Char('/') + inc.target))
            found << where(inc);
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST(SourceTree, NoIncludeRunsUphill)
{
    QStringList found;
    for (const Include &inc : includesOfProgram()) {
        if (!inc.target.contains(QLatin1Char('/')) || inc.file == QLatin1String("main.cpp"))
            continue;
        const QString from = inc.file.section(QLatin1Char('/'), 0, 0);
        const QString to = inc.target.section(QLatin1Char('/'), 0, 0);
        if (from == to)
            continue;
        const qsizetype fromLayer = layers.indexOf(from);
        const qsizetype toLayer = layers.indexOf(to);
        if (toLayer < 0 || fromLayer < 0 || toLayer > fromLayer)
            found << where(inc);
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// The parts of the shop's screens reach each other through the shell's routes: the shell builds
// the sections and opens the documents, and no other part includes another's files.
TEST(SourceTree, TheScreensPartsMeetOnlyThroughTheShellsRoutes)
{
    const QString shell = QStringLiteral("screens/shell");
    QStringList found;
    for (const Include &inc : includesOfProgram()) {
        if (!inc.file.startsWith(QLatin1String("screens/")) || !inc.target.startsWith(QLatin1String("screens/")))
            continue;
        const QString from = partOf(inc.file);
        const QString to = partOf(inc.target);
        if (from == to || from == shell)
            continue;
        if (inc.target == QLatin1String("screens/shell/document_routes.h"))
            continue;
        found << where(inc);
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
