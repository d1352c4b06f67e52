#include "base/answer.h"
#include "data/db.h"
#include "text/l10n.h"
#include "test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QThread>
#include <QtConcurrent>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace testsupport;

namespace {

// A future that has its value already.
QFuture<int> ready(int v)
{
    QPromise<int> p;
    p.start();
    p.addResult(v);
    p.finish();
    return p.future();
}

// Every place in the program's sources where `pattern` matches, as "path:line", `except` (a path
// from the source folder) left out.
QStringList matchesInProgram(const QRegularExpression &pattern, const QString &except = {})
{
    QStringList found;
    QDirIterator it(QStringLiteral(TILLORA_SOURCE_DIR "/src"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = path.mid(int(qstrlen(TILLORA_SOURCE_DIR)) + 1);
        if (name == except)
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            found << name + QStringLiteral(": unreadable");
            continue;
        }
        const QString text = QString::fromUtf8(f.readAll());
        auto matches = pattern.globalMatch(text);
        while (matches.hasNext()) {
            const int line = text.left(matches.next().capturedStart()).count(QLatin1Char('\n')) + 1;
            found << name + QLatin1Char(':') + QString::number(line);
        }
    }
    return found;
}

} // namespace

// An answer that is ready when it is continued is still handed over by the event loop, and
// behind an earlier answer that the worker produced first.
TEST(AnswerPath, DeliversFromTheEventLoopInTheOrderProduced)
{
    TempDir tmp;
    AppDb db(tmp.path("a.db"));
    QObject receiver;
    QList<int> got;

    // The worker is held, so the first answer is produced late...
    QFuture<int> slow = db.run([](SqlConn &) {
        QThread::msleep(80);
        return 1;
    });
    settle(slow, &receiver, [&](int v) { got << v; });
    QFuture<int> second = db.run([](SqlConn &) { return 2; });
    second.waitForFinished(); // without the event loop: both answers are queued now
    // ...and the second is finished before it is continued: it must not overtake the first.
    settle(second, &receiver, [&](int v) { got << v; });
    settle(ready(3), &receiver, [&](int v) { got << v; });
    EXPECT_TRUE(got.isEmpty()) << "nothing is handled inside the caller";
    ASSERT_TRUE(waitFor([&] { return got.size() == 3; }));
    EXPECT_EQ(got, (QList<int>{1, 2, 3}));
}

// A receiver deleted while its answer is on its way receives nothing; a receiver that stands
// gets errors as the exception itself or as its text, also when its own handler throws.
TEST(AnswerPath, DropsAnswersForAGoneReceiverAndPassesErrorsOn)
{
    TempDir tmp;
    AppDb db(tmp.path("a.db"));
    bool reached = false;
    {
        auto gone = std::make_unique<QObject>();
        settle(db.run([](SqlConn &) {
            QThread::msleep(30);
            return 1;
        }),
               gone.get(), [&](int) { reached = true; });
    }
    // Ready ones too: the answer is queued before the receiver goes.
    {
        auto gone = std::make_unique<QObject>();
        settle(ready(1), gone.get(), [&](int) { reached = true; });
    }

    QObject receiver;
    QString text;
    int code = 0;
    QString fromHandler;
    settle(
        db.run([](SqlConn &) -> int { throw DbError("disk I/O error", 10); }), &receiver, [](int) {},
        [&](const std::exception &e) { code = dynamic_cast<const DbError &>(e).code(); });
    settle(
        db.run([](SqlConn &) -> int { throw std::runtime_error("nope"); }), &receiver, [](int) {},
        [&](const QString &message) { text = message; });
    settle(
        ready(1), &receiver, [](int) { throw std::runtime_error("handler failed"); },
        [&](const QString &message) { fromHandler = message; });
    ASSERT_TRUE(waitFor([&] { return !text.isEmpty() && code != 0 && !fromHandler.isEmpty(); }));
    EXPECT_EQ(code, 10);
    EXPECT_EQ(text, QStringLiteral("nope"));
    EXPECT_EQ(fromHandler, QStringLiteral("handler failed"));
    await(db.run([](SqlConn &) {}));
    QCoreApplication::processEvents();
    EXPECT_FALSE(reached);
}

// A step that answers with a further operation passes that operation's answer on, and keeps its
// place behind the answers produced before it.
// Futures that a worker finishes at the very moment their answer is asked for: each answer comes
// once, in the order the futures finished. A continuation attached in that moment can run twice.
TEST(AnswerPath, AnAnswerAskedForWhileItsFutureFinishesComesOnce)
{
    QObject receiver;
    std::vector<int> got;
    constexpr int kRounds = 3000;
    for (int i = 0; i < kRounds; ++i)
        settle(QtConcurrent::run([i] { return i; }), &receiver, [&](int v) { got.push_back(v); });
    ASSERT_TRUE(waitFor([&] { return int(got.size()) >= kRounds; }, 20000));
    QCoreApplication::processEvents();
    ASSERT_EQ(int(got.size()), kRounds);
    std::sort(got.begin(), got.end());
    EXPECT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end()) << "an answer came twice";
}

TEST(AnswerPath, AStepThatAsksAgainPassesTheLaterAnswerOn)
{
    TempDir tmp;
    AppDb db(tmp.path("a.db"));
    QObject receiver;
    QFuture<int> chained = answerThen(db.run([](SqlConn &) { return 20; }), &receiver,
                                      [&](int v) { return db.run([v](SqlConn &) { return v + 1; }); });
    QFuture<QString> plain = answerThen(ready(5), &receiver, [](int v) { return QString::number(v * 2); });
    EXPECT_EQ(await(chained), 21);
    EXPECT_EQ(await(plain), QStringLiteral("10"));

    QFuture<int> failing = answerThen(db.run([](SqlConn &) -> int { throw DbError("locked", 5); }), &receiver,
                                      [](int v) { return v; });
    EXPECT_THROW(await(failing), DbError);

    auto gone = std::make_unique<QObject>();
    QFuture<int> dropped = answerThen(ready(1), gone.get(), [](int v) { return v; });
    gone.reset();
    ASSERT_TRUE(waitFor([&] { return dropped.isFinished(); }));
    EXPECT_TRUE(dropped.isCanceled());
    EXPECT_EQ(dropped.resultCount(), 0);
}

// Every continuation that reaches the interface goes through the path above: a future continued
// with a context of its own (`.then(this, ...)`, `.onFailed(qApp, ...)`) would be handled inside
// its caller when already finished, and read its context from the worker's thread.
TEST(AnswerPath, NoContinuationInTheProgramTakesAContextOfItsOwn)
{
    const QRegularExpression withContext(
        QStringLiteral(R"(\.(then|onFailed)\(\s*(?!\[)(?!QtFuture::Launch::Sync)[A-Za-z_][\w:.>()-]*\s*,)"));
    const QStringList found = matchesInProgram(withContext);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// What must come after an answer has been taken in (a screen's focus once a dialog has answered)
// waits for the answers queued before it and for those they pass on at once, as a show function
// passes a dialog's value on through its own futures; it is dropped for a receiver that is gone.
TEST(AnswerPath, AfterAnswersWaitsForTheAnswersPassedOn)
{
    QObject receiver;
    QStringList order;
    QFuture<int> once = answerThen(ready(1), &receiver, [](int v) { return v + 1; });
    QFuture<int> twice = answerThen(once, &receiver, [](int v) { return v + 1; });
    settle(twice, &receiver, [&](int v) { order << QString::number(v); });
    afterAnswers(&receiver, [&] { order << QStringLiteral("after"); });
    bool reached = false;
    {
        auto gone = std::make_unique<QObject>();
        afterAnswers(gone.get(), [&] { reached = true; });
    }
    EXPECT_TRUE(order.isEmpty()) << "nothing runs inside the caller";
    ASSERT_TRUE(waitFor([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (QStringList{QStringLiteral("3"), QStringLiteral("after")}));
    QCoreApplication::processEvents();
    EXPECT_FALSE(reached);
}

// An answer that has come is taken at once only where that changes no order: with nothing
// produced before it still queued, on the interface thread, and with its value (or, void,
// without an error). Anything else is left to the queue.
TEST(AnswerPath, AnAnswerTakenAtOnceKeepsItsTurn)
{
    EXPECT_EQ(answeredAlready(ready(7)), std::optional<int>(7));
    QPromise<int> coming;
    coming.start();
    EXPECT_EQ(answeredAlready(coming.future()), std::nullopt) << "still to come";
    QPromise<int> failing;
    failing.start();
    failing.setException(std::make_exception_ptr(std::runtime_error("no file")));
    failing.finish();
    EXPECT_EQ(answeredAlready(failing.future()), std::nullopt) << "a failure goes the usual way";
    std::optional<int> elsewhere = 0;
    std::thread([&] { elsewhere = answeredAlready(ready(7)); }).join();
    EXPECT_EQ(elsewhere, std::nullopt) << "only on the interface thread";

    QObject receiver;
    bool earlier = false;
    settle(ready(1), &receiver, [&](int) { earlier = true; });
    EXPECT_EQ(answeredAlready(ready(7)), std::nullopt) << "an earlier answer waits in the queue";
    QPromise<void> done;
    done.start();
    done.finish();
    EXPECT_FALSE(answeredAlready(done.future()));
    ASSERT_TRUE(waitFor([&] { return earlier; }));
    EXPECT_EQ(answeredAlready(ready(7)), std::optional<int>(7)) << "once it has been delivered";
    EXPECT_TRUE(answeredAlready(done.future()));

    QPromise<void> voidFailing;
    voidFailing.start();
    voidFailing.setException(std::make_exception_ptr(std::runtime_error("no file")));
    voidFailing.finish();
    EXPECT_FALSE(answeredAlready(voidFailing.future()));
    QPromise<void> dropped;
    dropped.start();
    dropped.future().cancel();
    dropped.finish();
    EXPECT_FALSE(answeredAlready(dropped.future()));
}

// A failure reads as its own message, whichever way it arrives; what is no exception, or no
// error at all, reads "Unknown error".
TEST(AnswerPath, AFailureReadsAsItsMessage)
{
    EXPECT_EQ(errorText(std::runtime_error("disk I/O error")), QStringLiteral("disk I/O error"));
    EXPECT_EQ(errorText(DbError("database is locked")), QStringLiteral("database is locked"));
    EXPECT_EQ(errorText(std::make_exception_ptr(std::logic_error("Not connected"))),
              QStringLiteral("Not connected"));
    EXPECT_EQ(errorText(std::make_exception_ptr(42)), QStringLiteral("Unknown error"));
    EXPECT_EQ(errorText(std::exception_ptr()), QStringLiteral("Unknown error"));
    try {
        throw std::runtime_error("ü in UTF-8");
    } catch (const std::exception &) {
        EXPECT_EQ(caughtErrorText(), QStringLiteral("ü in UTF-8"));
    }
    try {
        throw 7;
    } catch (...) {
        EXPECT_EQ(caughtErrorText(), QStringLiteral("Unknown error"));
    }
    EXPECT_EQ(
        failureOf(QtFuture::makeExceptionalFuture<int>(std::make_exception_ptr(std::runtime_error("full")))),
        std::optional<QString>(QStringLiteral("full")));
    EXPECT_EQ(failureOf(ready(1)), std::nullopt);
}

// A message followed by its error: after a colon, or after a blank where the text ends with one.
TEST(AnswerPath, AMessageWithItsError)
{
    L10n::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(withError(QStringLiteral("tabNotSaved"), QStringLiteral("disk full")),
              QStringLiteral("The tab was not saved: disk full"));
    EXPECT_EQ(withError(QStringLiteral("editorSaveFailed"), QStringLiteral("disk full")),
              QStringLiteral("The document could not be saved: disk full"));
    L10n::setLanguage(QStringLiteral("it"));
    EXPECT_EQ(withError(QStringLiteral("editorSaveFailed"), QStringLiteral("x")),
              QStringLiteral("Impossibile salvare il documento: x"));
    L10n::setLanguage(QStringLiteral("en"));
}

// A failure becomes text in one place: nothing else in the program turns an exception's
// message into a text of its own.
TEST(AnswerPath, NoFailureIsTurnedIntoTextOutsideTheAnswerPath)
{
    const QRegularExpression inline_(QStringLiteral(R"(QString::from\w+\(\s*[\w.>-]*what\(\)\s*\))"));
    const QStringList found = matchesInProgram(inline_, QStringLiteral("src/base/answer.h"));
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
