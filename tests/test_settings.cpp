/*
 * Tests AppSettings against an ini store in a fresh temporary folder for each test: defaults, a
 * full save and reload, document numbering, the older tabs switch, the locale, the logo and a
 * store that can't be written. NumberingTest adds a database whose invoices, together with the
 * stored counter, decide which number is handed out next. TearDown sets the interface language
 * back to English, because setLocale and load change it for the whole process.
 */
#include "db.h"
#include "l10n.h"
#include "settings.h"
#include "test_support.h"

#include <QSettings>
#include <QSignalSpy>
#include <gtest/gtest.h>

using testsupport::await;

namespace {

class SettingsTest : public ::testing::Test
{
protected:
    testsupport::TempDir tmp;
    QString store() const { return tmp.path("settings.ini"); }
    // L10n's language is shared by the process; without this, a test that switched to Italian
    // would change what later tests see.
    void TearDown() override { L10n::setLanguage("en"); }
};

} // namespace

TEST_F(SettingsTest, AnEmptyStoreGivesEveryDefault)
{
    // The store file doesn't exist yet, so load finds no key and every field keeps its default.
    AppSettings s(store());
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
    EXPECT_FALSE(s.bizLogoBytes().has_value());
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
        QSignalSpy spy(&s, &AppSettings::saved);
        s.save();
        EXPECT_EQ(spy.count(), 1);
    }
    QSettings raw(store(), QSettings::IniFormat);
    // save writes every key, exactly kKeyCount of them, even the ones still at their default.
    EXPECT_EQ(raw.allKeys().size(), AppSettings::kKeyCount);

    AppSettings again(store());
    again.load();
    EXPECT_EQ(again.bizName, "Caffè Rossi & Figli");
    EXPECT_EQ(again.currency, "৳");
    EXPECT_EQ(again.posPort, 9101);
    EXPECT_DOUBLE_EQ(again.loyaltyPointsPerCurrency, 2.5);
    EXPECT_TRUE(again.kotEnabled);
    EXPECT_EQ(again.businessType, "restaurant");
}

TEST_F(SettingsTest, DocumentNumbersSurviveARestart)
{
    AppDb db(tmp.path("korvanta.db"));
    {
        AppSettings s(store());
        s.load();
        QSignalSpy spy(&s, &AppSettings::saved);
        // The first number is 1, shown as the prefix, a dash and four digits.
        EXPECT_EQ(await(s.consumeNumber(db)), "INV-0001");
        EXPECT_EQ(s.nextNumber, 2);
        EXPECT_EQ(spy.count(), 1) << "taking a number saves and notifies";
    }
    AppSettings s(store());
    s.load();
    // nextFormatted only previews the number; it is consumeNumber that moves the counter on.
    EXPECT_EQ(s.nextFormatted(), "INV-0002");
    EXPECT_EQ(await(s.consumeNumber(db)), "INV-0002");
    EXPECT_EQ(await(s.consumeNumber(db)), "INV-0003");
    // A run of two continues from 4 and leaves the counter at 6.
    EXPECT_EQ(await(s.consumeNumbers(db, 2)), QStringList({"INV-0004", "INV-0005"}));
    EXPECT_EQ(s.nextNumber, 6);
}

namespace {

// The counter is only a hint: what is on file decides too.
class NumberingTest : public SettingsTest
{
protected:
    QString dbPath() const { return tmp.path("korvanta.db"); }
    AppDb db{dbPath()};
    void SetUp() override { await(db.invoices()); }
    // Puts invoice numbers on file with raw SQL, outside AppSettings, so each test decides what is
    // on file.
    void file(const QStringList &numbers)
    {
        for (const QString &n : numbers)
            testsupport::sqlExec(dbPath(),
                                 QStringLiteral("INSERT INTO invoices (number, doc_type) VALUES ('%1', "
                                                "'receipt')")
                                     .arg(n));
    }
    // An invalid QVariant removes the key to stand for a lost counter; any other value, text
    // included, is written as it is.
    void storeCounter(const QVariant &value)
    {
        QSettings raw(store(), QSettings::IniFormat);
        if (value.isValid())
            raw.setValue("nextNumber", value);
        else
            raw.remove("nextNumber");
    }
    // Reads the file itself, so it shows what consumeNumber stored rather than what the object
    // holds; a value that can't be read comes back as 0.
    qint64 storedCounter()
    {
        QSettings raw(store(), QSettings::IniFormat);
        return raw.value("nextNumber").toLongLong();
    }
};

} // namespace

TEST_F(NumberingTest, TheNextNumberIsAboveEveryNumberOnFileWhateverTheCounterSays)
{
    // Numbers of another prefix, of a prefix that merely starts alike, and texts that are no
    // counter of this prefix do not count.
    file({"INV-0040", "INV-0041", "INV-0007", "R-0900", "INVX-0500", "INV-0099x", "INV-", "INV-12 ",
          "INV-123456789012345678901", "inv-0800"});
    // With INV-0041 the highest number on file that counts, the next is 42 unless the counter is
    // higher: a counter of 100 gives INV-0100 and leaves 101.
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
        // Each case writes its own counter first, so it doesn't start from the 43 that the case
        // before it left.
        storeCounter(c.stored);
        AppSettings s(store());
        s.load();
        EXPECT_EQ(await(s.consumeNumber(db)), c.want);
        EXPECT_EQ(s.nextNumber, c.after);
        EXPECT_EQ(storedCounter(), c.after) << "the counter is never written below a number on file";
    }
}

TEST_F(NumberingTest, OnlyTheCurrentPrefixCountsAndItsSignsAreTakenAsTheyAre)
{
    // % and _ are the wildcards of SQL LIKE, and these cases show that they match only themselves:
    // A_ ignores AB_-0030 and gets A_-0001, while A%_ follows its own 0009 with A%_-0010.
    file({"INV-0041", "A%_-0009", "AB_-0030", "-0005"});
    const struct
    {
        const char *prefix;
        const char *want;
    } cases[] = {{"R", "R-0001"}, {"A%_", "A%_-0010"}, {"A_", "A_-0001"}, {"", "-0006"}, {"INV", "INV-0042"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.prefix);
        // The counter is 1 every time, so only the numbers on file under that prefix can lift the
        // result: the empty prefix follows -0005 with -0006.
        storeCounter(1);
        AppSettings s(store());
        s.load();
        s.prefix = c.prefix;
        EXPECT_EQ(await(s.consumeNumber(db)), c.want);
    }
}

TEST_F(NumberingTest, CallsInARowAndTwoSettingsObjectsOnOneStoreNeverShareANumber)
{
    AppSettings a(store());
    a.load();
    AppSettings b(store());
    b.load();

    // Asked one after the other without waiting: different numbers.
    QFuture<QString> first = a.consumeNumber(db);
    QFuture<QString> second = a.consumeNumber(db);
    EXPECT_EQ(await(first), "INV-0001");
    EXPECT_EQ(await(second), "INV-0002");

    // `b` loaded the counter at 1 and nothing is on file yet: the store it shares says 3.
    EXPECT_EQ(await(b.consumeNumber(db)), "INV-0003");
    // INV-0003 goes on file, and a still holds 3 in memory while the store says 4.
    file({"INV-0003"});
    // A save from values loaded earlier (`a` still holds 3) does not move the stored counter back.
    a.bizName = "Rossi";
    a.save();
    EXPECT_EQ(storedCounter(), 4);
    EXPECT_EQ(await(a.consumeNumber(db)), "INV-0004");
    // b's run of two follows a's 4, so the store decides, not the value b loaded.
    EXPECT_EQ(await(b.consumeNumbers(db, 2)), QStringList({"INV-0005", "INV-0006"}));

    QSet<QString> given;
    // Five rounds that alternate which object takes first give ten takes; ten distinct values
    // means no number was given twice, and 0006 isn't given again.
    for (int i = 0; i < 5; ++i) {
        given << await((i % 2 ? a : b).consumeNumber(db));
        given << await((i % 2 ? b : a).consumeNumber(db));
    }
    EXPECT_EQ(given.size(), 10);
    EXPECT_FALSE(given.contains("INV-0006"));
}

TEST_F(NumberingTest, NumbersOnFileThatCannotBeReadGiveNoNumber)
{
    AppSettings s(store());
    s.load();
    testsupport::sqlExec(dbPath(), "ALTER TABLE invoices RENAME TO elsewhere");
    QSignalSpy spy(&s, &AppSettings::saved);
    // The take fails before anything changes: the counter in memory stays 1 and saved never fires.
    EXPECT_THROW(await(s.consumeNumber(db)), DbError);
    EXPECT_EQ(s.nextNumber, 1);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(SettingsTest, NumberFormat)
{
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
        QSettings raw(store(), QSettings::IniFormat);
        // Only the older key is stored; there is no businessType yet.
        raw.setValue("tabsEnabled", true);
    }
    AppSettings s(store());
    s.load();
    EXPECT_EQ(s.businessType, "restaurant");
    s.save();
    {
        QSettings raw(store(), QSettings::IniFormat);
        EXPECT_EQ(raw.value("businessType").toString(), "restaurant");
        EXPECT_TRUE(raw.contains("tabsEnabled")) << "the older key is never removed";
        raw.setValue("businessType", "retail");
    }
    AppSettings again(store());
    again.load();
    EXPECT_EQ(again.businessType, "retail") << "an explicit business type wins over the older switch";

    QSettings other(tmp.path("other.ini"), QSettings::IniFormat);
    other.setValue("tabsEnabled", false);
    // sync writes the file before AppSettings reads it, since QSettings may write it later
    // otherwise.
    other.sync();
    AppSettings off(tmp.path("other.ini"));
    off.load();
    EXPECT_EQ(off.businessType, "retail");
}

TEST_F(SettingsTest, SetLocaleSwitchesTheTextsAtOnceAndSaves)
{
    AppSettings s(store());
    s.load();
    QSignalSpy spy(&s, &AppSettings::saved);
    s.setLocale("it");
    EXPECT_EQ(L10n::language(), "it");
    EXPECT_EQ(spy.count(), 1);
    AppSettings again(store());
    // The language is reset first, so an Italian interface after load can only come from the
    // stored locale.
    L10n::setLanguage("en");
    again.load();
    EXPECT_EQ(again.locale, "it");
    EXPECT_EQ(L10n::language(), "it") << "loading sets the interface language";
}

TEST_F(SettingsTest, TheLogoDecodesAndBadBase64Fails)
{
    AppSettings s(store());
    // The four bytes need not be an image; only the base64 decoding is checked.
    s.bizLogoBase64 = QString::fromLatin1(QByteArray("PNG!").toBase64());
    ASSERT_TRUE(s.bizLogoBytes().has_value());
    EXPECT_EQ(*s.bizLogoBytes(), QByteArray("PNG!"));
    // Spaces and asterisks are not base64, so bizLogoBytes throws instead of giving an empty
    // value.
    s.bizLogoBase64 = "not base64 ***";
    EXPECT_THROW(s.bizLogoBytes(), SettingsError);
}

TEST_F(SettingsTest, AStoreThatCannotBeWrittenFailsTheSaveWithoutNotifying)
{
    // A folder where the file should be: the store can't write it.
    QDir().mkpath(tmp.path("blocked.ini"));
    AppSettings s(tmp.path("blocked.ini"));
    QSignalSpy spy(&s, &AppSettings::saved);
    s.bizName = "kept in memory";
    // The failed save throws SettingsError, fires no saved signal and leaves the value in memory
    // as it was.
    EXPECT_THROW(s.save(), SettingsError);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(s.bizName, "kept in memory");
}

// The main window's place has a key of its own: every save (each sale takes a number) leaves it
// as it is, and it is no part of the settings that save writes.
TEST_F(SettingsTest, TheWindowPlaceOutlivesEverySave)
{
    // Any bytes will do here; the test only checks that they come back unchanged.
    const QByteArray geometry = QByteArray::fromHex("01d9d0cb000300000000ff");
    {
        AppDb db(tmp.path("korvanta.db"));
        AppSettings s(store());
        s.load();
        EXPECT_TRUE(s.windowGeometry().isEmpty());
        // One save before the place is stored and one inside consumeNumber after it show that
        // neither save drops the geometry key.
        s.save();
        QSignalSpy spy(&s, &AppSettings::saved);
        s.saveWindowGeometry(geometry);
        EXPECT_EQ(spy.count(), 0) << "storing the place rebuilds nothing";
        s.bizName = "Bar Sport";
        await(s.consumeNumber(db));
        EXPECT_EQ(s.windowGeometry(), geometry);
    }
    QSettings raw(store(), QSettings::IniFormat);
    // One key more than save writes: the window place.
    EXPECT_EQ(raw.allKeys().size(), AppSettings::kKeyCount + 1);
    AppSettings again(store());
    again.load();
    EXPECT_EQ(again.windowGeometry(), geometry);
    EXPECT_EQ(again.bizName, "Bar Sport");
    // The number taken inside the block was 1, so the reload sees 2 as the next one.
    EXPECT_EQ(again.nextNumber, 2);
}

