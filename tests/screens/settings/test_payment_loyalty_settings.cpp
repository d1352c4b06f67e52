/*
 * Covers the payment and loyalty settings screens, both of which write to an AppSettings backed by
 * an INI file under the test's temporary folder. SettingsScreenBase owns that file, shows one
 * screen at a time and reads values back with a separate QSettings, so the checks see only what
 * reached the disk. blockStore turns the file's path into a directory so that the next save fails,
 * which lets tests check that a failed save leaves both the in-memory settings and the typed
 * fields untouched. Loyalty saves run asynchronously, so every loyalty click is followed by
 * waiting on saving().
 */
#include "text/l10n.h"
#include "screens/settings/loyalty_settings_screen.h"
#include "screens/settings/payment_settings_screen.h"
#include "data/settings.h"
#include "staff_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>

using namespace testsupport;

namespace {
// Takes the newest toast label in the widget's window and returns empty text when no toast is
// present.
QString toastIn(QWidget *w)
{
    const QList<QLabel *> all = w->window()->findChildren<QLabel *>("toast");
    return all.isEmpty() ? QString() : all.last()->text();
}
} // namespace

class SettingsScreenBase : public StaffFixture
{
protected:
    // Declared before settings so it is already initialised when settings is constructed from it.
    QString storePath = tmp.path("settings.ini");
    AppSettings settings{storePath};
    QPointer<QWidget> screen;

    // The QPointer is null if the screen was already deleted, and deleting null does nothing.
    void TearDown() override { delete screen; }
    void show(QWidget *w)
    {
        // Deleting the previous screen first keeps exactly one screen alive between calls.
        delete screen;
        screen = w;
        screen->resize(800, 800);
        screen->show();
    }
    QLineEdit *field(const char *name) const { return screen->findChild<QLineEdit *>(name); }
    bool shown(const char *name) const
    {
        QLineEdit *f = field(name);
        return f && f->isVisible();
    }
    QVariant stored(const char *key) const
    {
        // A fresh QSettings on the same file reports what is on disk, independent of the
        // AppSettings object in memory.
        QSettings s(storePath, QSettings::IniFormat);
        return s.value(QString::fromLatin1(key));
    }
    void click(const char *name) const
    {
        auto *b = screen->findChild<QPushButton *>(name);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void blockStore() const
    {
        // Replaces the INI file with a directory of the same path, so any later write to it fails.
        QFile::remove(storePath);
        QDir().mkpath(storePath);
    }
};

// ---------------------------------------------------------------- payments

class PaymentSettingsTest : public SettingsScreenBase
{
protected:
    void open() { show(new PaymentSettingsScreen(db, session, settings)); }
};

// Each country reopens the screen and collects which of the eight fields are visible; the payment
// link shows for every country.
TEST_F(PaymentSettingsTest, TheFieldsFollowTheBusinessCountry)
{
    const QStringList all = {"iban",        "bic",         "sdiCode",     "pec",
                             "businessBin", "bkashNumber", "nagadNumber", "paymentLink"};
    struct Case
    {
        QString country;
        QStringList visible;
    };
    const QList<Case> cases = {
        {"IT", {"iban", "bic", "sdiCode", "pec", "paymentLink"}},
        {"DE", {"iban", "bic", "paymentLink"}},
        {"BD", {"businessBin", "bkashNumber", "nagadNumber", "paymentLink"}},
        {"US", {"paymentLink"}},
    };
    for (const Case &c : cases) {
        settings.businessCountryCode = c.country;
        open();
        QStringList visible;
        for (const QString &name : all)
            if (shown(name.toLatin1().constData()))
                visible << name;
        EXPECT_EQ(visible, c.visible) << c.country.toStdString();
    }
}

// Saving trims every field, including those hidden for the current country, so the blanks seeded
// into the IBAN and bKash values are gone from the file.
TEST_F(PaymentSettingsTest, SaveTrimsEveryValueShownOrNot)
{
    settings.businessCountryCode = QStringLiteral("IT");
    open();
    field("iban")->setText(QStringLiteral("  IT60 X054 2811 1010 0000 0123 456  "));
    click("paymentSave");
    EXPECT_EQ(stored("businessIban").toString(), "IT60 X054 2811 1010 0000 0123 456");

    // Later the country is "US": the IBAN is hidden and stays stored, trimmed.
    settings.businessCountryCode = QStringLiteral("US");
    settings.businessIban = QStringLiteral(" DE02 1203 0000 0000 2020 51 ");
    settings.bkashNumber = QStringLiteral(" 01700000000 ");
    open();
    EXPECT_FALSE(shown("iban"));
    field("paymentLink")->setText(QStringLiteral(" https://pay.example/x "));
    click("paymentSave");
    EXPECT_EQ(stored("businessIban").toString(), "DE02 1203 0000 0000 2020 51");
    EXPECT_EQ(stored("bkashNumber").toString(), "01700000000");
    EXPECT_EQ(stored("paymentLinkUrl").toString(), "https://pay.example/x");
    EXPECT_EQ(toastIn(screen), L10n::t("saved"));
}

// Clearing every field stores empty strings for all eight keys. Then, with the store blocked, the
// toast is not "saved", the in-memory value stays B1 and the field keeps the typed B2.
TEST_F(PaymentSettingsTest, AllEmptyStoresEmptyTextsAndAFailedSaveChangesNothing)
{
    settings.businessCountryCode = QStringLiteral("BD");
    settings.businessBin = QStringLiteral("B1");
    settings.paymentLinkUrl = QStringLiteral("L1");
    open();
    for (QLineEdit *f : screen->findChildren<QLineEdit *>())
        f->clear();
    click("paymentSave");
    EXPECT_EQ(toastIn(screen), L10n::t("saved"));
    for (const char *key : {"businessIban", "businessBic", "businessSdiCode", "businessPec", "businessBin",
                            "bkashNumber", "nagadNumber", "paymentLinkUrl"})
        EXPECT_EQ(stored(key).toString(), "") << key;

    settings.businessBin = QStringLiteral("B1");
    open();
    field("businessBin")->setText(QStringLiteral("B2"));
    blockStore();
    click("paymentSave");
    EXPECT_NE(toastIn(screen), L10n::t("saved"));
    EXPECT_EQ(settings.businessBin, "B1");
    EXPECT_EQ(field("businessBin")->text(), "B2");
}

// ---------------------------------------------------------------- loyalty

class LoyaltySettingsTest : public SettingsScreenBase
{
protected:
    // The default session member holds manageLoyaltySettings, so saves do not prompt unless a test
    // switches staff.
    void SetUp() override
    {
        session.set(addMember(QStringLiteral("Ada"), QStringLiteral("1111"),
                              {QStringLiteral("manageLoyaltySettings")}));
    }
    // Valid only while the current screen was created by open in this fixture.
    LoyaltySettingsScreen *loyalty() const { return static_cast<LoyaltySettingsScreen *>(screen.data()); }
    void open() { show(new LoyaltySettingsScreen(db, session, settings)); }
    void chooseMode(const char *mode) const
    {
        auto *combo = screen->findChild<QComboBox *>("loyaltyMode");
        // Modes are matched by the item data, not by the visible text, so this works in any
        // language.
        combo->setCurrentIndex(combo->findData(QString::fromLatin1(mode)));
    }
    bool saveDone() const
    {
        // Saving finishes asynchronously; this returns false if saving() is still true when
        // waitFor gives up.
        return waitFor([this] { return !loyalty()->saving(); });
    }
    QString error(const char *name) const
    {
        auto *l = screen->findChild<QLabel *>(name);
        // Text is returned only while the label is visible, so a hidden error reads as empty.
        return l && l->isVisible() ? l->text() : QString();
    }
};

// 0.005 must be shown exactly rather than rounded to two places, so saving it again writes back
// the same value.
TEST_F(LoyaltySettingsTest, AnExactPointValueIsResavedUnchanged)
{
    settings.loyaltyMode = QStringLiteral("points");
    settings.loyaltyPointValueInCurrency = 0.005;
    settings.save();
    open();
    EXPECT_EQ(field("loyaltyPointsPerCurrency")->text(), "1.00");
    EXPECT_EQ(field("loyaltyPointValueInCurrency")->text(), "0.005");
    EXPECT_FALSE(shown("punchCardTarget"));
    click("loyaltySave");
    ASSERT_TRUE(saveDone());
    EXPECT_EQ(toastIn(screen), L10n::t("saved"));
    EXPECT_DOUBLE_EQ(stored("loyaltyPointValueInCurrency").toDouble(), 0.005);
    EXPECT_DOUBLE_EQ(settings.loyaltyPointValueInCurrency, 0.005);
}

TEST_F(LoyaltySettingsTest, UnreadableNumbersStoreNothingAndSayWhy)
{
    settings.loyaltyMode = QStringLiteral("points");
    settings.save();
    open();
    field("loyaltyPointValueInCurrency")->setText(QStringLiteral("0,5"));
    click("loyaltySave");
    ASSERT_TRUE(saveDone());
    // A comma decimal is refused under its own field only; the untouched points-per-currency field
    // shows no error.
    EXPECT_EQ(error("loyaltyPointValueInCurrencyError"), L10n::t("loyaltyNumberInvalid"));
    EXPECT_EQ(error("loyaltyPointsPerCurrencyError"), "");
    EXPECT_NE(toastIn(screen), L10n::t("saved"));
    // Nothing was written, so the default 0.01 remains both on disk and in memory.
    EXPECT_DOUBLE_EQ(stored("loyaltyPointValueInCurrency").toDouble(), 0.01);
    EXPECT_DOUBLE_EQ(settings.loyaltyPointValueInCurrency, 0.01);

    // A readable one is stored, and the error goes.
    field("loyaltyPointValueInCurrency")->setText(QStringLiteral(" 0.5 "));
    click("loyaltySave");
    ASSERT_TRUE(saveDone());
    EXPECT_EQ(error("loyaltyPointValueInCurrencyError"), "");
    EXPECT_EQ(toastIn(screen), L10n::t("saved"));
    EXPECT_DOUBLE_EQ(stored("loyaltyPointValueInCurrency").toDouble(), 0.5);

    // Targets that are not whole numbers.
    chooseMode("punchcard");
    // 12.5, empty text and a word all fail the whole-number check, and the mode stays points on
    // disk because a refused save writes nothing.
    for (const QString &text : {QStringLiteral("12.5"), QString(), QStringLiteral("ten")}) {
        field("punchCardTarget")->setText(text);
        click("loyaltySave");
        ASSERT_TRUE(saveDone());
        EXPECT_EQ(error("punchCardTargetError"), L10n::t("loyaltyWholeNumberInvalid")) << text.toStdString();
        EXPECT_EQ(stored("punchCardTarget").toLongLong(), 10);
        EXPECT_EQ(stored("loyaltyMode").toString(), "points") << "nothing at all is stored";
    }

    // An unreadable number in a field the mode hides is named.
    field("punchCardTarget")->setText(QStringLiteral("12"));
    chooseMode("points");
    field("loyaltyPointsPerCurrency")->setText(QStringLiteral("x"));
    chooseMode("none");
    click("loyaltySave");
    ASSERT_TRUE(saveDone());
    // A hidden field's fault is reported in the general label as the field's name, a colon and the
    // message.
    EXPECT_EQ(error("loyaltyHiddenError"),
              L10n::t("loyaltyPointsPerCurrency") + ": " + L10n::t("loyaltyNumberInvalid"));
    EXPECT_EQ(stored("loyaltyMode").toString(), "points");
}

TEST_F(LoyaltySettingsTest, APunchTargetBelowOneIsRefusedUnderItsField)
{
    settings.save();
    open();
    chooseMode("punchcard");
    // With 0 every sale would offer a free item; a negative target would add punches.
    for (const QString &text : {QStringLiteral("0"), QStringLiteral("-3"), QStringLiteral(" -1 ")}) {
        field("punchCardTarget")->setText(text);
        click("loyaltySave");
        ASSERT_TRUE(saveDone());
        EXPECT_EQ(error("punchCardTargetError"), L10n::t("punchTargetTooSmall")) << text.toStdString();
        EXPECT_NE(toastIn(screen), L10n::t("saved"));
        EXPECT_EQ(stored("punchCardTarget").toLongLong(), 10);
        EXPECT_EQ(settings.punchCardTarget, 10);
        EXPECT_EQ(stored("loyaltyMode").toString(), "none") << "nothing at all is stored";
    }
    // 1 is the smallest accepted target and saves together with the punchcard mode.
    field("punchCardTarget")->setText(QStringLiteral("1"));
    click("loyaltySave");
    ASSERT_TRUE(saveDone());
    EXPECT_EQ(error("punchCardTargetError"), "");
    EXPECT_EQ(stored("punchCardTarget").toLongLong(), 1);
    EXPECT_EQ(stored("loyaltyMode").toString(), "punchcard");
}

// Switching the mode only changes which fields show; closing without saving keeps points stored.
// Saving none keeps the stored values of the hidden fields.
TEST_F(LoyaltySettingsTest, ModesStoreOnlyOnSave)
{
    settings.loyaltyMode = QStringLiteral("points");
    settings.loyaltyPointsPerCurrency = 2;
    settings.save();
    open();
    chooseMode("punchcard");
    EXPECT_TRUE(shown("punchCardTarget"));
    EXPECT_FALSE(shown("loyaltyPointValueInCurrency"));
    delete screen;
    EXPECT_EQ(stored("loyaltyMode").toString(), "points");
    EXPECT_EQ(settings.loyaltyMode, "points");

    open();
    chooseMode("none");
    EXPECT_FALSE(shown("punchCardTarget"));
    EXPECT_FALSE(shown("loyaltyPointsPerCurrency"));
    click("loyaltySave");
    ASSERT_TRUE(saveDone());
    EXPECT_EQ(stored("loyaltyMode").toString(), "none");
    EXPECT_DOUBLE_EQ(stored("loyaltyPointsPerCurrency").toDouble(), 2);
    EXPECT_DOUBLE_EQ(stored("loyaltyPointValueInCurrency").toDouble(), 0.01);
}

TEST_F(LoyaltySettingsTest, SaveAsksThePermissionAndAFailedStoreChangesNothing)
{
    // A member with only sell triggers the prompt. Cancelling it stores nothing, so the
    // never-written mode reads empty, and the typed target remains.
    session.set(addMember(QStringLiteral("Sam"), QStringLiteral("2222"), {QStringLiteral("sell")}));
    open();
    chooseMode("punchcard");
    field("punchCardTarget")->setText(QStringLiteral("8"));
    click("loyaltySave");
    QWidget *prompt = waitForWindow("noPermissionDialog");
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(clickChild(prompt, "noPermissionCancel"));
    ASSERT_TRUE(saveDone());
    EXPECT_EQ(stored("loyaltyMode").toString(), "");
    EXPECT_EQ(field("punchCardTarget")->text(), "8");

    // Eve holds the permission, so this save is not prompted and fails only on the blocked store.
    // The in-memory mode and target keep their defaults.
    session.set(
        addMember(QStringLiteral("Eve"), QStringLiteral("3333"), {QStringLiteral("manageLoyaltySettings")}));
    blockStore();
    click("loyaltySave");
    ASSERT_TRUE(saveDone());
    EXPECT_FALSE(toastIn(screen).isEmpty());
    EXPECT_NE(toastIn(screen), L10n::t("saved"));
    EXPECT_EQ(settings.loyaltyMode, "none");
    EXPECT_EQ(settings.punchCardTarget, 10);
    EXPECT_EQ(field("punchCardTarget")->text(), "8");
}
