/*
 * These tests check that optional modules load only on demand. The executable's dynamic section
 * must name none of their libraries. Each name must give one shared object, through both
 * program_modules::instance and programModule. An absent module, or one of the wrong type, must
 * throw ModuleUnavailable with the name in its message. Tests that change the module folder
 * restore it with a scope guard, so later tests again see the default folder.
 */
#include "base/network_module.h"
#include "pos/printer_queue_module.h"
#include "pos/serial_port_module.h"
#include "base/program_modules.h"
#include "test_support.h"
#include "widgets/camera_module.h"
#include "widgets/pdf_print_module.h"
#include "widgets/qr_code_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What the program links when it starts: the libraries its executable names.
QStringList neededLibraries(const QString &program)
{
    QProcess p;
    p.start(QStringLiteral("readelf"), {QStringLiteral("-d"), program});
    // If the process fails to start, runs past 30 seconds or exits non-zero, the result is an
    // empty list, which the caller reports as an unreadable program.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QStringList needed;
    // On each NEEDED line this keeps the text after '[' with its last character, the ']', chopped
    // off. So "Shared library: [libQt6Widgets.so.6]" yields "libQt6Widgets.so.6".
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (line.contains("(NEEDED)"))
            needed << QString::fromUtf8(line.mid(line.indexOf('[') + 1).chopped(1));
    return needed;
}

TEST(ProgramModules, TheProgramStartsWithoutTheModulesLibraries)
{
    const QStringList needed = neededLibraries(QStringLiteral(TILLORA_BINARY_DIR "/tillora"));
    // An empty list would let the loop below pass vacuously, so this assertion stops the test
    // first.
    ASSERT_FALSE(needed.isEmpty()) << "readelf could not read the program";
    EXPECT_TRUE(needed.contains(QStringLiteral("libQt6Widgets.so.6"))) << needed.join(u' ').toStdString();
    // The match is by substring, so "Network" catches a name like libQt6Network.so.6 and "cups"
    // catches libcups.
    for (const char *later : {"Multimedia", "Pdf", "PrintSupport", "Charts", "cups", "ZXing", "Network",
                              "serialport", "qrencode"}) {
        for (const QString &lib : needed)
            EXPECT_FALSE(lib.contains(QLatin1String(later))) << lib.toStdString();
    }
}

TEST(ProgramModules, EachModuleLoadsOnceAndGivesItsInterface)
{
    EXPECT_NE(qobject_cast<PrinterQueueModule *>(program_modules::instance("queues")), nullptr);
    // The same pointer on both calls shows that the module was loaded once and is then reused.
    EXPECT_EQ(program_modules::instance("queues"), program_modules::instance("queues"));
    PdfPrintModule &print = programModule<PdfPrintModule>("print");
    EXPECT_EQ(&print, &programModule<PdfPrintModule>("print"));
    EXPECT_NO_THROW(programModule<CameraModule>("scanner"));
    EXPECT_NO_THROW(programModule<NetworkModule>("network"));
    EXPECT_NO_THROW(programModule<SerialPortModule>("serial"));
    EXPECT_NO_THROW(programModule<QrCodeModule>("qr"));
    // The root object belongs with the interface, whichever thread loaded it.
    EXPECT_EQ(program_modules::instance("print")->thread(), QCoreApplication::instance()->thread());
}

TEST(ProgramModules, AModuleOfTheWrongKindIsRefused)
{
    try {
        // The "queues" module is a PrinterQueueModule, so asking for it as a CameraModule must
        // throw. The message must name the module that was asked for.
        programModule<CameraModule>("queues");
        FAIL() << "the queue module passed for the camera";
    } catch (const ModuleUnavailable &e) {
        EXPECT_NE(std::string(e.what()).find("queues"), std::string::npos) << e.what();
    }
}

TEST(ProgramModules, AMissingModuleSaysWhichAndWhy)
{
    const QString before = program_modules::folder();
    // The guard puts the folder back even when a failed assertion leaves the test early.
    const auto restore = qScopeGuard([&] { program_modules::setFolder(before); });
    QTemporaryDir empty;
    program_modules::setFolder(empty.path());
    EXPECT_EQ(program_modules::folder(), empty.path());
    try {
        // The temporary folder is empty, so no module can be found in it.
        program_modules::instance("nowhere");
        FAIL() << "a module that isn't there was loaded";
    } catch (const ModuleUnavailable &e) {
        EXPECT_NE(std::string(e.what()).find("nowhere"), std::string::npos) << e.what();
    }
    // Asked again, it is looked for again.
    EXPECT_THROW(program_modules::instance("nowhere"), ModuleUnavailable);
}

TEST(ProgramModules, WithoutAChosenFolderTheyAreLookedForBesideTheExecutable)
{
    const QString before = program_modules::folder();
    const auto restore = qScopeGuard([&] { program_modules::setFolder(before); });
    // An empty folder resets the choice, after which the folder is the executable's own directory
    // plus "/modules".
    program_modules::setFolder(QString());
    EXPECT_EQ(program_modules::folder(), QCoreApplication::applicationDirPath() + QStringLiteral("/modules"));
}

TEST(ProgramModules, AModuleNotFoundIsLookedForAgainInTheFolderChosenSince)
{
    {
        const testsupport::NoModules none;
        // The test can only show the second lookup if the network module was not already loaded
        // earlier in this process; otherwise it is skipped.
        if (!none.missing("network"))
            GTEST_SKIP() << "the network module was loaded before this test";
    }
    // The block has ended, so this lookup uses the folder in effect now and must succeed.
    EXPECT_NO_THROW(programModule<NetworkModule>("network"));
}

} // namespace
