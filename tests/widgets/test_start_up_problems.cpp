#include "app/app_root.h"
#include "text/l10n.h"
#include "data/settings.h"
#include "staff_fixture.h"
#include "widgets/staff_gate.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

using namespace testsupport;
using Outcome = AppGate::Outcome;

namespace {

// The file's bytes; empty while there is no file.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The language of the interface for one test, put back afterwards.
struct Language
{
    QString before = L10n::language();
    explicit Language(const QString &code) { L10n::setLanguage(code); }
    ~Language() { L10n::setLanguage(before); }
};

enum class Obstacle
{
    TextFile,
    NewerFile,
    UnwritableFolder
};

} // namespace

// A new user with a broken database: the gate says in full, in their language, what is wrong,
// what to do and which file it is; the file stays as it was; once the obstacle is gone,
// "Try again" goes on to the set-up or the login.
TEST(StartUpProblemTest, TheGateExplainsTheObstacleAndTriesAgain)
{
    const struct
    {
        Obstacle obstacle;
        const char *textKey;
    } cases[] = {
        {Obstacle::TextFile, "dbProblemUnreadable"},
        {Obstacle::NewerFile, "dbProblemNewer"},
        {Obstacle::UnwritableFolder, "dbProblemNotWritable"},
    };
    for (const auto &c : cases) {
        for (const char *lang : {"en", "it", "bn"}) {
            SCOPED_TRACE(std::string(c.textKey) + " " + lang);
            Language language(QString::fromLatin1(lang));
            TempDir tmp;
            const QString folder = tmp.path("databases");
            const QString path = folder + "/korvanta.db";
            QDir().mkpath(folder);
            std::unique_ptr<UnwritableFolder> lock;
            switch (c.obstacle) {
            case Obstacle::TextFile: {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(QByteArray("Opening hours: 9 to 18, closed on Sundays.\n").repeated(30));
                break;
            }
            case Obstacle::NewerFile:
                sqlExec(path,
                        "CREATE TABLE staff (id INTEGER PRIMARY KEY, name TEXT); PRAGMA user_version = 20");
                break;
            case Obstacle::UnwritableFolder:
                lock = std::make_unique<UnwritableFolder>(folder);
                if (!lock->locked())
                    continue; // every folder is writable here: nothing to show
                break;
            }
            const QByteArray before = fileBytes(path);

            AppDb db(path);
            ActiveStaffSession session;
            AppGate gate(db, session, programScreens(db, session, AppSettings::instance()));
            gate.resize(800, 600);
            gate.QWidget::show();
            ASSERT_TRUE(waitFor([&] { return !gate.errorText().isEmpty(); }));
            EXPECT_EQ(gate.outcome(), Outcome::Checking);

            auto *label = gate.findChild<QLabel *>("gateError");
            ASSERT_NE(label, nullptr);
            // All of it shows once the layout has settled: wrapped to the column and as tall as
            // the wrapped text.
            EXPECT_TRUE(waitFor([&] {
                return label->isVisible() && label->width() >= 200 &&
                       label->height() >= label->heightForWidth(label->width());
            })) << label->width()
                << "x" << label->height();
            const QString text = label->text();
            EXPECT_TRUE(text.startsWith(L10n::lookup(lang, c.textKey))) << text.toStdString();
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << text.toStdString();
            EXPECT_TRUE(text.contains(L10n::lookup(lang, "dbFile")));
            EXPECT_TRUE(label->wordWrap());
            EXPECT_GE(label->height(), 3 * label->fontMetrics().height());
            EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
            EXPECT_FALSE(gate.findChild<QLabel *>("gateErrorDetails")->text().isEmpty());
            auto *again = gate.findChild<QPushButton *>("gateTryAgain");
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(again->text(), L10n::lookup(lang, "tryAgain"));
            EXPECT_EQ(fileBytes(path), before) << "nothing was changed";

            // A failed second try explains again; then the obstacle goes and the next try passes.
            ASSERT_TRUE(clickChild(&gate, "gateTryAgain"));
            ASSERT_TRUE(waitFor([&] { return !gate.errorText().isEmpty(); }));
            EXPECT_EQ(fileBytes(path), before);
            if (lock)
                lock->unlock();
            else
                QFile::remove(path);
            ASSERT_TRUE(clickChild(&gate, "gateTryAgain"));
            ASSERT_TRUE(waitFor([&] { return gate.outcome() == Outcome::AdminSetup; }));
            EXPECT_TRUE(gate.errorText().isEmpty());
        }
    }
}

// A backup put in place of the damaged file is what the login then lists.
TEST_F(StaffFixture, ABackupInPlaceOfTheDamagedFileLeadsToTheLogin)
{
    addMember("Ada", "1111", permissionKeys());
    const QString backup = tmp.path("backup.db");
    await(db.staffList());
    ASSERT_TRUE(QFile::copy(dbPath(), backup));

    const QString broken = tmp.path("shop/korvanta.db");
    QDir().mkpath(tmp.path("shop"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\x5a'));
    }
    AppDb shopDb(broken);
    AppGate gate(shopDb, session, programScreens(shopDb, session, AppSettings::instance()));
    gate.resize(800, 600);
    gate.QWidget::show();
    ASSERT_TRUE(waitFor([&] { return !gate.errorText().isEmpty(); }));
    EXPECT_TRUE(gate.errorText().startsWith(L10n::t("dbProblemUnreadable")));
    // The keyboard is on "Try again".
    EXPECT_TRUE(waitFor([&] {
        return gate.findChild<QPushButton *>("gateTryAgain")->hasFocus() ||
               gate.focusWidget() == gate.findChild<QPushButton *>("gateTryAgain");
    }));

    ASSERT_TRUE(QFile::remove(broken));
    ASSERT_TRUE(QFile::copy(backup, broken));
    ASSERT_TRUE(clickChild(&gate, "gateTryAgain"));
    ASSERT_TRUE(waitFor([&] { return gate.outcome() == Outcome::StaffLogin; }));
}
