/*
 * Tests AppSettings against an INI store in a temporary folder, and the document numbering that
 * insertNumbered builds on it together with an AppDb file. SettingsTest gives each test its own
 * store path and puts the interface language back to English afterwards. NumberingTest adds a
 * database in the same folder, with helpers that write rows and the stored counter directly,
 * around the objects under test. The numbering tests take each number through the `numbered`
 * helper, which waits for the asynchronous write. They then check the number, the in-memory
 * counter, the stored counter and the rows on file.
 */
#include "data/db.h"
#include "text/l10n.h"
#include "data/numbered_documents.h"
#include "data/settings.h"
#include "test_support.h"

#include <QSettings>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <limits>

using testsupport::await;

namespace {

// Every test gets a fresh temporary folder, so stores and database files never carry over from one
// test to the next.
class SettingsTest : public ::testing::Test
{
protected:
    testsupport::TempDir tmp;
    // The INI path that the settings objects and the raw QSettings readers share; nothing exists
    // there until something writes it.
    QString store() const { return tmp.path("settings.ini"); }
    // Loading a store or calling setLocale changes the process-wide interface language, so it is
    // reset to English after each test to keep later tests independent.
    void TearDown() override { L10n::setLanguage("en"); }
};

} // namespace

TEST_F(SettingsTest, AnEmptyStoreGivesEveryDefault)
{
    AppSettings s(store());
    // No file exists at this path yet, so load() falls back to a default for every field checked
    // below.
    s.load();
    EXPECT_EQ(s.locale, "en");
    EXPECT_EQ(s.dialCode, "+39");
    EXPECT_EQ(s.currency, "€");
    EXPECT_EQ(s.prefix, "INV");
    EXPECT_EQ(s.nextNumber, 1);
    EXPECT_EQ(s.posConnType, "network");
    EXPECT_EQ(s.posPort, 9100);
    EXPECT_EQ(s.kotPort, 9100);
    EXPECT_EQ(s.posPaperWidth, "80");
    EXPECT_EQ(s.kotPaperWidth, "80");
    EXPECT_FALSE(s.autoOpenDrawer);
    EXPECT_FALSE(s.kotEnabled);
    EXPECT_EQ(s.loyaltyMode, "none");
    EXPECT_DOUBLE_EQ(s.loyaltyPointsPerCurrency, 1.0);
    EXPECT_DOUBLE_EQ(s.loyaltyPointValueInCurrency, 0.01);
    EXPECT_EQ(s.punchCardTarget, 10);
    EXPECT_FALSE(s.customerDisplayEnabled);
    EXPECT_FALSE(s.requireCashSessionForSales);
    EXPECT_EQ(s.businessType, "retail");
    EXPECT_EQ(s.businessCountryCode, "IT");
    EXPECT_EQ(s.bizName, "");
    EXPECT_EQ(s.paymentLinkUrl, "");
    // With no logo stored, the decoded bytes are absent rather than an empty array.
    EXPECT_FALSE(s.bizLogoBytes().has_value());
    // Loading an empty store also sets the interface language from the default locale.
    EXPECT_EQ(L10n::language(), "en");
}

TEST_F(SettingsTest, SaveWritesAllKeysAndAReloadGivesTheSameValues)
{
    {
        AppSettings s(store());
        s.load();
        s.bizName = "Caffè Rossi & Figli";
        s.currency = "৳";
        s.posPort = 9101;
        s.loyaltyPointsPerCurrency = 2.5;
        s.kotEnabled = true;
        s.businessType = "restaurant";
        // The spy counts `saved` emissions from here on, so the expectation below sees exactly the
        // one from save().
        QSignalSpy spy(&s, &AppSettings::saved);
        s.save();
        EXPECT_EQ(spy.count(), 1);
    }
    // The block above has destroyed `s`. A raw reader sees the file as written, and save() writes
    // every key, defaults included, so the count equals kKeyCount.
    QSettings raw(store(), QSettings::IniFormat);
    EXPECT_EQ(raw.allKeys().size(), AppSettings::kKeyCount);

    // A second object on the same path reads the values back, including the non-Latin currency
    // sign and the fractional double.
    AppSettings again(store());
    again.load();
    EXPECT_EQ(again.bizName, "Caffè Rossi & Figli");
    EXPECT_EQ(again.currency, "৳");
    EXPECT_EQ(again.posPort, 9101);
    EXPECT_DOUBLE_EQ(again.loyaltyPointsPerCurrency, 2.5);
    EXPECT_TRUE(again.kotEnabled);
    EXPECT_EQ(again.businessType, "restaurant");
}

namespace {

// A receipt with nothing on it, numbered by the write that stores it.
Invoice blankReceipt()
{
    Invoice doc;
    doc.docType = QStringLiteral("receipt");
    return doc;
}

// Takes one number through insertNumbered, blocks until the write has finished, and returns the
// number of the stored document.
QString numbered(AppSettings &s, AppDb &db)
{
    return await(insertNumbered(db, s, blankReceipt())).number;
}

} // namespace

TEST_F(SettingsTest, DocumentNumbersSurviveARestart)
{
    AppDb db(tmp.path("korvanta.db"));
    {
        AppSettings s(store());
        s.load();
        QSignalSpy spy(&s, &AppSettings::saved);
        // The first number on an empty store and an empty database is the prefix, a dash and 1
        // padded to four digits.
        EXPECT_EQ(numbered(s, db), "INV-0001");
        EXPECT_EQ(s.nextNumber, 2);
        EXPECT_EQ(spy.count(), 1) << "a new document saves the counter and notifies";
    }
    // A new object on the same store stands for a restart: it must load 2, not the default 1.
    AppSettings s(store());
    s.load();
    // nextFormatted only shows the number to come and does not take it, so the next write still
    // gets INV-0002.
    EXPECT_EQ(s.nextFormatted(), "INV-0002");
    EXPECT_EQ(numbered(s, db), "INV-0002");
    EXPECT_EQ(numbered(s, db), "INV-0003");
    // After numbers 2 and 3 are taken, the counter stands one above the last number given.
    EXPECT_EQ(s.nextNumber, 4);
}

namespace {

// The counter is only a hint: what is on file decides too, inside the write.
class NumberingTest : public SettingsTest
{
protected:
    // The database lives in the same temporary folder as the store, so both go away with the
    // fixture.
    QString dbPath() const { return tmp.path("korvanta.db"); }
    // `tmp` belongs to the base class and is built first, so its folder exists before AppDb opens
    // the path.
    AppDb db{dbPath()};
    // Awaiting one query on invoices through `db` makes sure the table that the raw helpers below
    // write to is in place before any test uses them.
    void SetUp() override { await(db.invoices({})); }
    // Puts each number on file as a receipt row straight into the database and leaves the stored
    // counter untouched, so tests can set up numbers the counter knows nothing of.
    void file(const QStringList &numbers)
    {
        for (const QString &n : numbers)
            testsupport::sqlExec(dbPath(),
                                 QStringLiteral("INSERT INTO invoices (number, doc_type) VALUES ('%1', "
                                                "'receipt')")
                                     .arg(n));
    }
    // Deletes a row by its number directly, so a loop can start its next case with the same rows
    // on file.
    void unfile(const QString &number)
    {
        testsupport::sqlExec(dbPath(),
                             QStringLiteral("DELETE FROM invoices WHERE number = '%1'").arg(number));
    }
    // Writes any value as the stored counter, even text. An invalid QVariant removes the key
    // instead, as if the counter had been lost.
    void storeCounter(const QVariant &value)
    {
        QSettings raw(store(), QSettings::IniFormat);
        if (value.isValid())
            raw.setValue("nextNumber", value);
        else
            raw.remove("nextNumber");
    }
    // Reads the counter as written in the file, not as an object holds it. A missing or
    // non-numeric value reads as 0.
    qint64 storedCounter()
    {
        QSettings raw(store(), QSettings::IniFormat);
        return raw.value("nextNumber").toLongLong();
    }
    // Counts the rows that match a SQL condition; the default "1" is always true, so it counts
    // every row.
    int documents(const QString &where = QStringLiteral("1"))
    {
        return testsupport::sqlQuery(dbPath(), "SELECT COUNT(*) AS n FROM invoices WHERE " + where)
            .first()
            .value("n")
            .toInt();
    }
};

} // namespace

TEST_F(NumberingTest, TheNextNumberIsAboveEveryNumberOnFileWhateverTheCounterSays)
{
    // Numbers of another prefix, of a prefix that merely starts alike, and texts that are no
    // counter of this prefix do not count.
    file({"INV-0040", "INV-0041", "INV-0007", "R-0900", "INVX-0500", "INV-0099x", "INV-", "INV-12 ",
          "INV-123456789012345678901", "INV-9223372036854775808", "inv-0800"});
    // The highest valid number on file is INV-0041, so the floor for the next number is 42. Any
    // stored counter at or below 42, or one that can't be read, gives INV-0042; only 100 is above
    // the floor and wins.
    const struct
    {
        const char *why;
        QVariant stored;
        const char *want;
        qint64 after;
    } cases[] = {
        {"unreadable", QStringLiteral("forty"), "INV-0042", 43},
        {"lost", QVariant(), "INV-0042", 43},
        {"below the highest", 3, "INV-0042", 43},
        {"zero", 0, "INV-0042", 43},
        {"negative", -5, "INV-0042", 43},
        {"at the next", 42, "INV-0042", 43},
        {"above", 100, "INV-0100", 101},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Each round writes its own stored value before a new object loads it, so no case sees a
        // counter left by another case.
        storeCounter(c.stored);
        AppSettings s(store());
        s.load();
        EXPECT_EQ(numbered(s, db), c.want);
        EXPECT_EQ(s.nextNumber, c.after);
        EXPECT_EQ(storedCounter(), c.after) << "the counter is written after the document";
        // Exactly one row carries the number, so it was not given twice.
        EXPECT_EQ(documents(QStringLiteral("number = '%1'").arg(QString::fromLatin1(c.want))), 1);
        // Removing it makes INV-0041 the highest on file again for the next case.
        unfile(QString::fromLatin1(c.want));
    }
}

TEST_F(NumberingTest, OnlyTheCurrentPrefixCountsAndItsSignsAreTakenAsTheyAre)
{
    // Rows under four prefixes. The stored counter is reset to 1 for every case, so only the rows
    // decide the result.
    file({"INV-0041", "A%_-0009", "AB_-0030", "-0005"});
    const struct
    {
        const char *prefix;
        const char *want;
    } cases[] = {{"R", "R-0001"}, {"A%_", "A%_-0010"}, {"A_", "A_-0001"}, {"", "-0006"}, {"INV", "INV-0042"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.prefix);
        storeCounter(1);
        AppSettings s(store());
        s.load();
        // The prefix is changed after load() and only in memory; the write uses it as it stands.
        s.prefix = c.prefix;
        EXPECT_EQ(numbered(s, db), c.want);
        unfile(QString::fromLatin1(c.want));
    }
}

TEST_F(NumberingTest, WritesInARowAndTwoSettingsObjectsOnOneStoreNeverShareANumber)
{
    AppSettings a(store());
    a.load();
    AppSettings b(store());
    // Both objects have loaded the same store while the counter is still 1.
    b.load();

    // Asked one after the other without waiting: each write sees the one before it on file.
    QFuture<NumberedDocument> first = insertNumbered(db, a, blankReceipt());
    // The second future is created before the first is awaited.
    QFuture<NumberedDocument> second = insertNumbered(db, a, blankReceipt());
    EXPECT_EQ(await(first).number, "INV-0001");
    EXPECT_EQ(await(second).number, "INV-0002");
    EXPECT_EQ(a.nextNumber, 3);

    // `b` loaded the counter at 1: the store it shares says 3.
    EXPECT_EQ(numbered(b, db), "INV-0003");
    // A save from values loaded earlier (`a` still holds 3) does not move the stored counter back.
    a.bizName = "Rossi";
    a.save();
    // The value is still the 4 written by b's write: save() did not put a's older 3 back.
    EXPECT_EQ(storedCounter(), 4);
    EXPECT_EQ(numbered(a, db), "INV-0004");

    // A document deleted since keeps its number: the counter never goes back.
    unfile("INV-0004");
    // INV-0004 is gone, so the highest number on file is INV-0003. The stored counter of 5 still
    // keeps the next number above the deleted one.
    EXPECT_EQ(numbered(b, db), "INV-0005");

    // Ten more numbers follow, with the object that asks first alternating each round. The set
    // drops duplicates, so a size of 10 shows every number is distinct.
    QSet<QString> given;
    for (int i = 0; i < 5; ++i) {
        given << numbered(i % 2 ? a : b, db);
        given << numbered(i % 2 ? b : a, db);
    }
    EXPECT_EQ(given.size(), 10);
    EXPECT_FALSE(given.contains("INV-0004"));
}

// Two programs on one file, each with a database object and a settings store of its own (the
// lock can't always be made: a folder that may not be written), selling at once.
TEST_F(NumberingTest, TwoWritersOnOneFileNeverGiveANumberTwice)
{
    // A second AppDb on the same file path and a second store in an INI file of its own, so the
    // two sides share only the rows on file.
    AppDb other(dbPath());
    AppSettings here(store());
    here.load();
    AppSettings there(tmp.path("other-till.ini"));
    there.load();

    QList<QFuture<NumberedDocument>> sales;
    // All 80 writes start without waiting, alternating the two sides, before any result is read.
    for (int round = 0; round < 40; ++round) {
        sales << insertNumbered(db, here, blankReceipt());
        sales << insertNumbered(other, there, blankReceipt());
    }
    QSet<QString> given;
    for (QFuture<NumberedDocument> &f : sales)
        given << await(f).number;
    // Both the distinct numbers and the rows equal the number of writes, so none was lost or
    // repeated.
    EXPECT_EQ(given.size(), sales.size());
    EXPECT_EQ(documents(), sales.size());
    // Asks the file itself for any number stored more than once.
    const QList<QVariantMap> twice =
        testsupport::sqlQuery(dbPath(), "SELECT number FROM invoices GROUP BY number HAVING COUNT(*) > 1");
    // gtest builds the streamed message only when the check fails, so first() is reached only when
    // the list is not empty.
    EXPECT_TRUE(twice.isEmpty()) << twice.first().value("number").toString().toStdString();
    EXPECT_TRUE(given.contains("INV-0080"));
    // Each store's counter goes on above the numbers it gave.
    EXPECT_GE(here.nextNumber, 2);
    EXPECT_GE(there.nextNumber, 2);
    // The next number follows the highest one on file, INV-0080, whatever `there`'s own counter
    // holds.
    EXPECT_EQ(numbered(there, other), "INV-0081");
}

TEST_F(NumberingTest, AWriteThatFailsUsesNoNumber)
{
    AppSettings s(store());
    s.load();
    // One document and a stored counter of 2 are the baseline that the failing writes must leave
    // as they are.
    EXPECT_EQ(numbered(s, db), "INV-0001");
    QSignalSpy spy(&s, &AppSettings::saved);

    // Refused by the file: the lines after the document (the write's last step) can't be stored.
    testsupport::sqlExec(dbPath(), "CREATE TRIGGER refuse BEFORE INSERT ON invoice_lines BEGIN "
                                   "SELECT RAISE(ABORT, 'disk says no'); END");
    Invoice withLine = blankReceipt();
    InvoiceLine line;
    line.name = QStringLiteral("Coffee");
    line.qty = 1;
    withLine.lines << line;
    // The trigger aborts the line insert, so the write throws DbError. The count of 1 below shows
    // the document row it had added was not kept either.
    EXPECT_THROW(await(insertNumbered(db, s, withLine)), DbError);
    // The numbers on file can't be read at all.
    testsupport::sqlExec(dbPath(), "ALTER TABLE invoices RENAME TO elsewhere");
    EXPECT_THROW(await(insertNumbered(db, s, blankReceipt())), DbError);
    // The table gets its name back before the checks below, which read it.
    testsupport::sqlExec(dbPath(), "ALTER TABLE elsewhere RENAME TO invoices");
    // Neither failure moved the counter, in memory or in the store, and neither emitted `saved`.
    EXPECT_EQ(s.nextNumber, 2);
    EXPECT_EQ(storedCounter(), 2);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(documents(), 1);

    // Once the trigger is gone, the same document with a line goes through.
    testsupport::sqlExec(dbPath(), "DROP TRIGGER refuse");
    EXPECT_EQ(await(insertNumbered(db, s, withLine)).number, "INV-0002") << "the failed writes used none";
}

TEST_F(NumberingTest, TheCounterStopsAtItsLargestValueWithAMessage)
{
    const qint64 largest = std::numeric_limits<qint64>::max();
    // The counter is stored one below the largest qint64, so exactly two numbers remain: ...806
    // and ...807.
    storeCounter(largest - 1);
    AppSettings s(store());
    s.load();
    // A short prefix; the counter's digits are printed in full, since they are more than four.
    s.prefix = "CC";
    EXPECT_EQ(numbered(s, db), "CC-9223372036854775806");
    EXPECT_EQ(numbered(s, db), "CC-9223372036854775807");
    EXPECT_EQ(s.nextNumber, largest) << "never past its largest value, never negative";
    EXPECT_EQ(storedCounter(), largest);
    // The call is tried twice, so a refused write must leave the state able to refuse again, each
    // time with the localized numbersUsedUp text.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            await(insertNumbered(db, s, blankReceipt()));
            ADD_FAILURE() << "no number is left";
        } catch (const NumbersUsedUpError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), L10n::t("numbersUsedUp"));
        }
    }
    // An exchange needs two numbers: with one left, it writes neither document.
    unfile("CC-9223372036854775807");
    EXPECT_THROW(await(insertNumberedExchange(db, s, blankReceipt(), blankReceipt())), NumbersUsedUpError);
    // Only the ...806 row remains under this prefix, so neither half of the exchange was written.
    EXPECT_EQ(documents(QStringLiteral("number LIKE 'CC-%'")), 1);
    // A number printed from a counter that had wrapped to negative would start with CC--; there is
    // none.
    EXPECT_EQ(documents(QStringLiteral("number LIKE 'CC--%'")), 0);
    EXPECT_EQ(s.nextNumber, largest);
}

TEST_F(SettingsTest, NumberFormat)
{
    // formatNumber needs no load(); it uses the prefix field as it stands at each call.
    AppSettings s(store());
    const struct
    {
        const char *prefix;
        qint64 n;
        const char *want;
    } cases[] = {{"INV", 1, "INV-0001"}, {"INV", 42, "INV-0042"},   {"INV", 12345, "INV-12345"},
                 {"R", 7, "R-0007"},     {"R", 10000, "R-10000"}, {"", 1, "-0001"}};
    for (const auto &c : cases) {
        s.prefix = c.prefix;
        EXPECT_EQ(s.formatNumber(c.n), c.want);
    }
}

TEST_F(SettingsTest, TheOlderTabsSwitchIsReadOnlyWhenThereIsNoBusinessType)
{
    {
        // Only the older key is written, with no businessType; the raw writer flushes when it is
        // destroyed at the end of the block.
        QSettings raw(store(), QSettings::IniFormat);
        raw.setValue("tabsEnabled", true);
    }
    AppSettings s(store());
    s.load();
    // tabsEnabled set to true with no businessType is read as a restaurant.
    EXPECT_EQ(s.businessType, "restaurant");
    s.save();
    {
        QSettings raw(store(), QSettings::IniFormat);
        // save() writes the derived type, so later loads no longer depend on the older key.
        EXPECT_EQ(raw.value("businessType").toString(), "restaurant");
        EXPECT_TRUE(raw.contains("tabsEnabled")) << "the older key is never removed";
        // An explicit retail type now stands next to tabsEnabled, which is still true.
        raw.setValue("businessType", "retail");
    }
    AppSettings again(store());
    again.load();
    EXPECT_EQ(again.businessType, "retail") << "an explicit business type wins over the older switch";

    QSettings other(tmp.path("other.ini"), QSettings::IniFormat);
    other.setValue("tabsEnabled", false);
    // `other` is still alive here, so sync() is needed to put the value on disk before AppSettings
    // reads the file.
    other.sync();
    AppSettings off(tmp.path("other.ini"));
    off.load();
    // A false switch gives the default, retail.
    EXPECT_EQ(off.businessType, "retail");
}

TEST_F(SettingsTest, SetLocaleSwitchesTheTextsAtOnceAndSaves)
{
    AppSettings s(store());
    s.load();
    QSignalSpy spy(&s, &AppSettings::saved);
    // The language changes at once, and setLocale saves by itself, emitting `saved` once.
    s.setLocale("it");
    EXPECT_EQ(L10n::language(), "it");
    EXPECT_EQ(spy.count(), 1);
    AppSettings again(store());
    // The language is reset before the load, so the check after it shows that load() set it from
    // the stored locale.
    L10n::setLanguage("en");
    again.load();
    EXPECT_EQ(again.locale, "it");
    EXPECT_EQ(L10n::language(), "it") << "loading sets the interface language";
}

TEST_F(SettingsTest, TheLogoDecodesAndBadBase64Fails)
{
    AppSettings s(store());
    // No load() is needed: bizLogoBytes decodes whatever the field holds at the time of the call.
    s.bizLogoBase64 = QString::fromLatin1(QByteArray("PNG!").toBase64());
    ASSERT_TRUE(s.bizLogoBytes().has_value());
    EXPECT_EQ(*s.bizLogoBytes(), QByteArray("PNG!"));
    s.bizLogoBase64 = "not base64 ***";
    // Text that is not base64 throws, rather than giving absent or partial bytes.
    EXPECT_THROW(s.bizLogoBytes(), SettingsError);
}

TEST_F(SettingsTest, AStoreThatCannotBeWrittenFailsTheSaveWithoutNotifying)
{
    // A folder where the file should be: the store can't write it.
    QDir().mkpath(tmp.path("blocked.ini"));
    AppSettings s(tmp.path("blocked.ini"));
    QSignalSpy spy(&s, &AppSettings::saved);
    s.bizName = "kept in memory";
    // The save throws SettingsError, emits no `saved` and leaves the in-memory values as they
    // were.
    EXPECT_THROW(s.save(), SettingsError);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(s.bizName, "kept in memory");
}

// The main window's place has a key of its own: every save (each sale takes a number) leaves it
// as it is, and it is no part of the settings that save writes.
TEST_F(SettingsTest, TheWindowPlaceOutlivesEverySave)
{
    // Opaque bytes; only their round trip matters.
    const QByteArray geometry = QByteArray::fromHex("01d9d0cb000300000000ff");
    {
        AppDb db(tmp.path("korvanta.db"));
        AppSettings s(store());
        s.load();
        EXPECT_TRUE(s.windowGeometry().isEmpty());
        // Saving first means the store already holds every settings key before the geometry is
        // added.
        s.save();
        QSignalSpy spy(&s, &AppSettings::saved);
        // The geometry is stored under its own key without emitting `saved`.
        s.saveWindowGeometry(geometry);
        EXPECT_EQ(spy.count(), 0) << "storing the place rebuilds nothing";
        s.bizName = "Bar Sport";
        // Taking a number saves the settings, which carries the new business name to disk and must
        // leave the geometry key alone.
        numbered(s, db);
        EXPECT_EQ(s.windowGeometry(), geometry);
    }
    QSettings raw(store(), QSettings::IniFormat);
    // All settings keys plus the one geometry key.
    EXPECT_EQ(raw.allKeys().size(), AppSettings::kKeyCount + 1);
    AppSettings again(store());
    again.load();
    EXPECT_EQ(again.windowGeometry(), geometry);
    EXPECT_EQ(again.bizName, "Bar Sport");
    // The number taken above was counted, so the reload sees 2.
    EXPECT_EQ(again.nextNumber, 2);
}

// The highest number on file is found through the index of numbers by length; without the index
// (a file another program held at open) every document is passed. Both find the same.
TEST_F(NumberingTest, TheIndexedLookupFindsWhatAPassOverEveryDocumentFinds)
{
    // Each case resets the rows and sets the counter to 1, so only the rows decide. INV-10000
    // beats INV-9999 although it sorts lower as text. The 21-digit text is not the highest, 1000
    // is. INV-99a9 sorts above INV-0009 yet is passed over. The value one past the largest qint64
    // is ignored, so ...806 gives ...807.
    const struct
    {
        const char *why;
        QStringList onFile;
        const char *want;
    } cases[] = {
        {"padded", {"INV-0001", "INV-0002", "INV-0003"}, "INV-0004"},
        {"longer is higher", {"INV-9999", "INV-10000", "INV-0500"}, "INV-10001"},
        {"leading zeros", {"INV-00099", "INV-1000", "INV-000000000000000000012"}, "INV-1001"},
        {"no digits in the highest text", {"INV-0009", "INV-00x9", "INV-0zzz", "INV-99a9"}, "INV-0010"},
        {"other prefixes around", {"INU-9999", "INV-0010", "INW-9999", "INV.9999", "INV-"}, "INV-0011"},
        {"the largest counter and one past it",
         {"INV-9223372036854775806", "INV-9223372036854775808"},
         "INV-9223372036854775807"},
        {"only texts of other forms", {"INV-12 ", "INV-+123", "INV--5"}, "INV-0001"},
    };
    // Runs every case with a fresh settings object. withIndex only labels the trace; the index
    // itself is dropped between the two runs.
    const auto run = [&](bool withIndex) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.why) + (withIndex ? " (indexed)" : " (every document)"));
            testsupport::sqlExec(dbPath(), "DELETE FROM invoices");
            file(c.onFile);
            storeCounter(1);
            AppSettings s(store());
            s.load();
            EXPECT_EQ(numbered(s, db), c.want);
        }
    };
    // The index must exist before the first run, or both runs would take the same path.
    ASSERT_FALSE(testsupport::sqlQuery(dbPath(), "SELECT name FROM sqlite_master WHERE name = "
                                                 "'idx_invoices_number_length'")
                     .isEmpty());
    run(true);
    // Without the index, the lookup has to pass over every row.
    testsupport::sqlExec(dbPath(), "DROP INDEX idx_invoices_number_length");
    run(false);
}
