// Start-up: from starting the program to its staff login drawn (the names of the staff on the
// screen), and the memory it holds then, against a bare Qt window of the same size started the
// same way; on a new database holding one staff member and on a year of trading (the shared
// fixture, 100,000 documents). The starts alternate, program and window, so a machine whose
// speed drifts slows both alike, and each figure is the median of the pairs' ratios. A probe
// preloaded into each reports the moment of the first frame. Beside them, for reference, a
// program that draws the login's widgets alone and does nothing else, in pairs of its own with
// the window: what the login's text and widgets cost by themselves. Then what the login left to
// its first use: the libraries that must not be mapped by then, and the time each of the
// program's modules takes to load the first time a screen needs it.
//
// Usage: bench_start [folder]   (default: a temporary folder)

#include "sales_fixture.h"

#include "base/network_module.h"
#include "pos/printer_queue_module.h"
#include "pos/serial_port_module.h"
#include "base/program_modules.h"
#include "widgets/camera_module.h"
#include "widgets/pdf_print_module.h"
#include "widgets/qr_code_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace benchfixture;

namespace {

constexpr int kPairs = 21;
constexpr double kGoalRatio = 1.5;
constexpr double kGoalModuleMs = 100;

// What the login must not have loaded: the program's modules and the libraries behind them.
const char *const kLeftForLater[] = {"/libtillora_",       "libQt6Multimedia", "libQt6Pdf",
                                     "libQt6PrintSupport", "libcups",          "libZXing",
                                     "libpulse",           "libQt6Network",    "libgssapi",
                                     "libserialport",      "libqrencode",      "libQt6Svg"};

struct Start
{
    double ms = 0;
    double peakMb = 0;
    int libraries = 0;
    QStringList leftForLater; // those of kLeftForLater that were mapped
    QString fonts;
};

// Starts `program` in `folder` with the probe watching for a widget named `widget...`; the
// time runs from just before the start to the probe's word.
Start startOnce(const QString &program, const QString &folder, const QByteArray &widget)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TILLORA_START_PROBE));
    env.insert(QStringLiteral("START_PROBE_WIDGET"), QString::fromUtf8(widget));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/runtime"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setReadChannel(QProcess::StandardError);
    // The probe ends every start at once, as a crash would, leaving the database's lock file
    // behind; a start after a normal end, which removes it, finds none.
    QFile::remove(folder + QStringLiteral("/databases/korvanta.db.lock"));
    QElapsedTimer t;
    t.start();
    p.start(program, {});
    Start s;
    QByteArray err;
    while (!err.contains("DRAWN ")) {
        if (!p.waitForReadyRead(60000))
            throw std::runtime_error("no frame from " + program.toStdString() + ": " + err.toStdString());
        err += p.readAllStandardError();
    }
    s.ms = double(t.nsecsElapsed()) / 1e6;
    p.waitForFinished(10000);
    err += p.readAllStandardError();
    for (const QByteArray &line : err.split('\n')) {
        if (line.startsWith("DRAWN ")) {
            // The font families, which hold spaces, come last.
            const qsizetype fonts = line.indexOf(" fonts=");
            if (fonts >= 0)
                s.fonts = QString::fromUtf8(line.mid(fonts + 7));
            for (const QByteArray &field : line.left(fonts).mid(6).split(' ')) {
                const QByteArray value = field.mid(field.indexOf('=') + 1);
                if (field.startsWith("hwm="))
                    s.peakMb = value.toDouble() / 1024;
                else if (field.startsWith("libs="))
                    s.libraries = value.toInt();
            }
        } else if (line.startsWith("LIB ")) {
            for (const char *name : kLeftForLater)
                if (line.contains(name))
                    s.leftForLater << QString::fromUtf8(line.mid(4));
        }
    }
    return s;
}

// Runs pair `i`, `a` and `b`, in an order that turns every other pair: a start right after the
// program's is slower than one after the window's (the program's end leaves the machine some
// work), so each of the two follows the other as often as it follows itself.
template <class A, class B> void inTurn(int i, A a, B b)
{
    if (i % 2 == 0) {
        a();
        b();
    } else {
        b();
        a();
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Three places, so that a ratio just above the goal doesn't print as the goal itself.
void ratioLine(const char *what, double program, double bare, double ratio, const char *unit)
{
    std::printf("  %-26s %8.1f %s against %8.1f %s: %.3fx   (goal: at most %.1fx)%s\n", what, program, unit,
                bare, unit, ratio, kGoalRatio, ratio <= kGoalRatio ? "" : "   MISSED");
}

// A folder the program starts in: `databases/korvanta.db` made by AppDb (with the fixture's
// year of trading when `large`) and one staff member, so the gate shows the login.
QString prepareFolder(const QString &root, const char *name, bool large)
{
    const QString folder = root + QLatin1Char('/') + QLatin1String(name);
    QDir().mkpath(folder + QStringLiteral("/databases"));
    QDir().mkpath(folder + QStringLiteral("/config"));
    QDir().mkpath(folder + QStringLiteral("/runtime"));
    QFile::setPermissions(folder + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = folder + QStringLiteral("/databases/korvanta.db");
    if (large) {
        std::mt19937 rng(36);
        FixtureDb fixture(folder + QStringLiteral("/databases"), QStringLiteral("korvanta.db"), rng);
    } else {
        QFile::remove(path);
        AppSettings settings(folder + QStringLiteral("/bench_settings.ini"));
        AppDb db(path);
        db.invoices({}).waitForFinished();
    }
    sqlite3 *raw = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &raw), raw, "open");
    exec(
        raw,
        "INSERT INTO staff (name, pin_hash, pin_salt, permissions, active) VALUES ('Anna', 'x', 'y', '', 1)");
    sqlite3_close(raw);
    return folder;
}

void benchFile(const QString &folder, const char *label)
{
    const QString program = QStringLiteral(TILLORA_PROGRAM);
    const QString bare = QStringLiteral(TILLORA_BARE_WINDOW);
    // A first pair warms the file cache.
    startOnce(bare, folder, QByteArray());
    startOnce(program, folder, "loginMember_");
    std::vector<double> timeRatios, memoryRatios, programMs, bareMs, programMb, bareMb;
    Start last, lastBare;
    for (int i = 0; i < kPairs; ++i) {
        inTurn(
            i, [&] { lastBare = startOnce(bare, folder, QByteArray()); },
            [&] { last = startOnce(program, folder, "loginMember_"); });
        timeRatios.push_back(last.ms / lastBare.ms);
        memoryRatios.push_back(last.peakMb / lastBare.peakMb);
        programMs.push_back(last.ms);
        bareMs.push_back(lastBare.ms);
        programMb.push_back(last.peakMb);
        bareMb.push_back(lastBare.peakMb);
    }

    // The login's widgets alone, in pairs of their own afterwards: among the program's they
    // would change what its starts follow.
    const QString widgetsAlone = QStringLiteral(TILLORA_LOGIN_WIDGETS);
    startOnce(widgetsAlone, folder, "loginMember_");
    std::vector<double> aloneRatios, aloneMs, aloneBareMs;
    for (int i = 0; i < kPairs; ++i) {
        Start againstAlone, alone;
        inTurn(
            i, [&] { againstAlone = startOnce(bare, folder, QByteArray()); },
            [&] { alone = startOnce(widgetsAlone, folder, "loginMember_"); });
        aloneRatios.push_back(alone.ms / againstAlone.ms);
        aloneMs.push_back(alone.ms);
        aloneBareMs.push_back(againstAlone.ms);
    }

    std::printf("\n%s (median of %d pairs, program against a bare window):\n", label, kPairs);
    ratioLine("start to the drawn login", median(programMs), median(bareMs), median(timeRatios), "ms");
    ratioLine("peak memory by then", median(programMb), median(bareMb), median(memoryRatios), "MB");
    std::printf("  %-26s %8.1f ms against %8.1f ms: %.3fx   (for reference: a program that draws only "
                "them)\n",
                "the login's widgets alone", median(aloneMs), median(aloneBareMs), median(aloneRatios));
    std::printf("  %-26s %8d against %8d\n", "shared libraries mapped", last.libraries, lastBare.libraries);
    std::printf("  %-26s %s\n", "fonts registered",
                qPrintable(last.fonts.isEmpty() ? QStringLiteral("none") : last.fonts));
    std::printf(
        "  %-26s %s   (goal: none)%s\n", "left for later but mapped",
        qPrintable(last.leftForLater.isEmpty() ? QStringLiteral("none") : last.leftForLater.join(u' ')),
        last.leftForLater.isEmpty() ? "" : "   MISSED");
}

template <class Interface> void moduleLine(const char *name, const char *what)
{
    QElapsedTimer t;
    t.start();
    programModule<Interface>(name);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("  %-26s %8.1f ms   (goal: under %g ms)%s\n", what, ms, kGoalModuleMs,
                ms < kGoalModuleMs ? "" : "   MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        QTemporaryDir tmp;
        const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
        std::printf("start-up of %s\n", TILLORA_PROGRAM);
        benchFile(prepareFolder(root, "new", false), "a new database with one staff member");
        benchFile(prepareFolder(root, "year", true), "a year of trading");

        // Each module's first load, in this process, which has mapped what the program's core
        // maps and nothing of them.
        program_modules::setFolder(QStringLiteral(TILLORA_MODULE_DIR));
        std::printf("\nfirst use of each module (its load, once):\n");
        // The network first: the queue library shares Kerberos with it, which then counts here.
        moduleLine<NetworkModule>("network", "network printers and VIES");
        moduleLine<PrinterQueueModule>("queues", "printer queues");
        moduleLine<PdfPrintModule>("print", "PDF printing");
        moduleLine<CameraModule>("scanner", "camera scanner");
        moduleLine<SerialPortModule>("serial", "serial ports");
        moduleLine<QrCodeModule>("qr", "QR codes");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_start: %s\n", e.what());
        return 1;
    }
    return 0;
}
