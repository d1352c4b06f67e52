/*
 * Tests the settings hub as the shell's Settings section: which cards and profile fields show for
 * each set of permissions and business type, how profile edits save or are refused, and how
 * immediate choices, language, logo, messages and the mouse wheel behave. The fixture builds a
 * HomeShell whose section factory creates a SettingsScreen with a scripted logo chooser and bare
 * widgets for the sub-screens it opens, then clicks the rail entry to reach it. A redraw of the
 * hub replaces its widgets, so the helpers look up the visible widget by object name each time
 * instead of holding pointers. Stored values are read back from the ini file itself, separate from
 * the AppSettings object the hub and shell share.
 */
#include "reference/business_country.h"
#include "text/l10n.h"
#include "screens/shell/home_shell.h"
#include "screens/settings/security_screen.h"
#include "screens/settings/settings_screen.h"
#include "data/settings.h"
#include "staff_fixture.h"
#include "widgets/toast.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

using namespace testsupport;

namespace {

// Object names of the hub's cards. cards() reports them in this order, so each expected list in
// the tests follows this order rather than the on-screen one.
const QStringList kCards = {"settingsPrinter",   "settingsPayments",      "settingsSecurity",
                            "settingsLoyalty",   "settingsPromotions",    "settingsManageTables",
                            "settingsGiftCards", "settingsPurchaseOrders"};

// Builds a w×h PNG filled with one colour and returns it as base64 text, the form the tests expect
// under bizLogoBase64.
QString pngText(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

// Fixture for the hub. Each open() builds a new shell for one staff member, and the chooser fields
// below script what the next logo pick answers.
class SettingsHubTest : public StaffFixture
{
protected:
    // The ini file inside the fixture's temporary directory. Both AppSettings and stored() use
    // this path, and one test puts a directory here so that writing fails.
    QString storePath = tmp.path("settings.ini");
    AppSettings settings{storePath};
    std::unique_ptr<HomeShell> shell;
    // The stand-in file chooser: what it answers next.
    std::optional<QString> nextLogo;
    // When true, the answer reports a file that could not be read, and the hub is expected to show
    // pictureUnreadable.
    bool nextUnreadable = false;
    // Counts calls to the chooser, which lets a test tell a cancel from no call at all.
    int picks = 0;
    // When false, no manageTables factory is passed to the hub.
    bool withTables = true;

    // The shell is destroyed before the next test. L10n's language is set through a static call
    // and would otherwise carry over, for example "it" from the language test.
    void TearDown() override
    {
        shell.reset();
        L10n::setLanguage(QStringLiteral("en"));
    }
    // Makes member the session's staff and builds a shell that only knows how to create the
    // Settings section. It then clicks navRail_5, the Settings entry of the rail, so every test
    // starts on the hub.
    void open(const Staff &member)
    {
        session.set(member);
        shell = std::make_unique<HomeShell>(
            db, session, nullptr,
            [this](int index, HomeShell *s) -> QWidget * {
                // Other sections answer nullptr, so a test that strays from Settings finds nothing
                // there.
                if (index != HomeShell::Settings)
                    return nullptr;
                SettingsScreen::Options options;
                // The chooser returns a future that already holds its one result, so the hub's
                // continuation runs without a real file dialog. nextLogo and nextUnreadable are
                // read at the moment of the call, so a test sets them before clicking.
                options.pickLogo = [this](QWidget *) {
                    ++picks;
                    QPromise<ChosenImage> p;
                    p.start();
                    p.addResult(ChosenImage{nextLogo, nextUnreadable});
                    p.finish();
                    return p.future();
                };
                // Stand-ins for the screens of the other parts the hub opens.
                auto standIn = [](const char *name) {
                    // Each factory makes an empty widget with the given object name, so a test can
                    // see that the hub opened it and can close it by deleting it.
                    return [name](const ScreenContext &) -> QWidget * {
                        auto *w = new QWidget;
                        w->setObjectName(name);
                        return w;
                    };
                };
                if (withTables)
                    options.manageTables = standIn("tablesStandIn");
                options.giftCards = standIn("giftCardsStandIn");
                options.purchaseOrders = standIn("purchaseOrdersStandIn");
                // The hub gets the shell's database and session and the fixture's settings object,
                // so a change saved by the hub is visible through settings.
                return new SettingsScreen(s->db(), s->session(), settings, options);
            },
            &settings);
        // 1000×800 leaves the hub room to show its cards. Tests that need scrolling resize the
        // shell again.
        shell->resize(1000, 800);
        shell->show();
        ASSERT_TRUE(clickChild(shell.get(), "navRail_5"));
    }
    SettingsScreen *hub() const { return shell->findChild<SettingsScreen *>(); }
    // After a redraw the old widgets may still exist, hidden, until they are deleted. Returning
    // only a visible match picks the live one. The result is nullptr when none is visible.
    template <class W = QWidget> W *get(const char *name) const
    {
        // The redraw replaces the widgets: the visible one is the current one.
        for (W *w : hub()->findChildren<W *>(QString::fromLatin1(name)))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // Visibility stands in for presence: a hidden or missing widget both count as not shown.
    bool shown(const QString &name) const { return get(name.toLatin1().constData()) != nullptr; }
    QStringList cards() const
    {
        QStringList out;
        for (const QString &c : kCards)
            if (shown(c))
                out << c;
        return out;
    }
    // A fresh QSettings on the file shows what actually reached disk, not the in-memory fields. A
    // missing key gives an invalid QVariant, which toString() turns into an empty string.
    QVariant stored(const char *key) const
    {
        QSettings s(storePath, QSettings::IniFormat);
        return s.value(QString::fromLatin1(key));
    }
    // Clears the field with Select All and Delete, then types key by key, so the field sees the
    // same key events a user produces. An empty text leaves the field blank.
    void type(const char *name, const QString &text) const
    {
        QLineEdit *f = get<QLineEdit>(name);
        ASSERT_NE(f, nullptr) << name;
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Delete);
        if (!text.isEmpty())
            QTest::keyClicks(f, text);
    }
    // Selects by item data rather than by text. setCurrentIndex does not emit activated, so the
    // signal is emitted by hand to stand for a user's pick, which is what the hub reacts to.
    void choose(const char *comboName, const QVariant &value) const
    {
        auto *c = get<QComboBox>(comboName);
        ASSERT_NE(c, nullptr);
        const int i = c->findData(value);
        ASSERT_GE(i, 0);
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    // Several toast labels may exist at once. The last one found is read, and the result is an
    // empty string when there is none.
    QString toast() const
    {
        const QList<QLabel *> all = shell->findChildren<QLabel *>("toast");
        return all.isEmpty() ? QString() : all.last()->text();
    }
};

// Each case gives a business type, a set of permissions, the cards expected in kCards order, and
// whether the business profile shows. For example, a restaurant with every permission shows Manage
// Tables but not Gift Cards or Purchase Orders, and retail shows the reverse. Security, language
// and dial code show in every case.
TEST_F(SettingsHubTest, WhatShowsFollowsPermissionsAndBusinessType)
{
    const QStringList all = {"manageBusinessSettings", "manageLoyaltySettings", "managePromotionSettings",
                             "manageTables",           "manageGiftCards",       "managePurchaseOrders"};
    struct Case
    {
        const char *type;
        QStringList permissions;
        QStringList cards;
        bool business;
    };
    const QList<Case> cases = {
        {"retail",
         all,
         {"settingsPrinter", "settingsPayments", "settingsSecurity", "settingsLoyalty", "settingsPromotions",
          "settingsGiftCards", "settingsPurchaseOrders"},
         true},
        {"restaurant",
         all,
         {"settingsPrinter", "settingsPayments", "settingsSecurity", "settingsLoyalty", "settingsPromotions",
          "settingsManageTables"},
         true},
        {"retail", {"sell"}, {"settingsSecurity"}, false},
        {"restaurant", {"sell"}, {"settingsSecurity"}, false},
        {"retail", {"manageLoyaltySettings", "manageTables"}, {"settingsSecurity", "settingsLoyalty"}, false},
        {"restaurant",
         {"manageTables", "manageGiftCards"},
         {"settingsSecurity", "settingsManageTables"},
         false},
        {"retail",
         {"managePromotionSettings", "managePurchaseOrders"},
         {"settingsSecurity", "settingsPromotions", "settingsPurchaseOrders"},
         false},
        {"retail",
         {"manageBusinessSettings"},
         {"settingsPrinter", "settingsPayments", "settingsSecurity"},
         true},
    };
    // Numbers the members M1, M2 and so on, so each case adds a distinct member.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.permissions.join(',').toStdString());
        // Set on the shared settings before open(), so the new hub reads this type when it is
        // built.
        settings.businessType = QString::fromLatin1(c.type);
        // open() replaces the previous shell, so each case starts from a fresh hub.
        open(addMember(QStringLiteral("M%1").arg(++n), QStringLiteral("1111"), c.permissions));
        EXPECT_EQ(cards(), c.cards);
        EXPECT_TRUE(shown("settingsLanguage"));
        EXPECT_TRUE(shown("settingsDialCode"));
        for (const char *part : {"settingsCurrency", "settingsPrefix", "settingsCountry", "settingsBizName",
                                 "settingsSave", "settingsCustomerDisplay", "settingsType_retail"})
            EXPECT_EQ(shown(QString::fromLatin1(part)), c.business) << part;
    }
}

TEST_F(SettingsHubTest, TheHubFollowsAStaffSwitchAndTheSecurityScreen)
{
    const Staff boss = addMember("Ada", "1111", {"manageBusinessSettings", "manageGiftCards"});
    const Staff clerk = addMember("Sam", "2222", {"managePromotionSettings"});
    open(boss);
    EXPECT_TRUE(shown("settingsGiftCards"));
    // The hub redraws on the session change alone: the clerk's cards replace the boss's without
    // reopening Settings.
    session.set(clerk);
    EXPECT_EQ(cards(), (QStringList{"settingsSecurity", "settingsPromotions"}));
    EXPECT_FALSE(shown("settingsCurrency"));

    // Security changes the member's permissions: the hub redraws when it closes.
    QTest::mouseClick(get<QPushButton>("settingsSecurity"), Qt::LeftButton);
    SecuritySettingsScreen *security = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return (security = shell->findChild<SecuritySettingsScreen *>()) != nullptr; }));
    Staff changed = clerk;
    changed.permissions = {"manageLoyaltySettings"};
    {
        // With the session's signals blocked, the hub is not told of this change. Only the closing
        // of Security can make it redraw, which is what the test proves.
        QSignalBlocker quiet(&session);
        session.set(changed);
    }
    // Deleting the screen stands for closing it.
    delete security;
    ASSERT_TRUE(waitFor([&] { return shown("settingsLoyalty"); }));
    EXPECT_FALSE(shown("settingsPromotions"));
}

TEST_F(SettingsHubTest, SavingTheProfile)
{
    open(addMember("Ada", "1111", {"manageBusinessSettings"}));
    // With nothing saved, the prefix is INV, so the next number reads INV-0001.
    EXPECT_EQ(get<QLabel>("settingsNextNumber")->text(), L10n::t("nextNumber") + ": INV-0001");
    // Currency made only of blanks, and prefix and name with blanks around them, to check what
    // Save stores.
    type("settingsCurrency", "   ");
    type("settingsPrefix", "  SHOP ");
    type("settingsBizName", "  Cafe Aurora ");
    EXPECT_EQ(get<QLabel>("settingsNextNumber")->text(), L10n::t("nextNumber") + ": INV-0001")
        << "the note follows the saved prefix";
    // Typing alone writes nothing to the file.
    EXPECT_EQ(stored("prefix").toString(), "");
    QTest::mouseClick(get<QPushButton>("settingsSave"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return stored("prefix").toString() == "SHOP"; }));
    // The blank currency is stored as €, and the blanks around the name and prefix are removed.
    EXPECT_EQ(stored("currency").toString(), "€");
    EXPECT_EQ(stored("bizName").toString(), "Cafe Aurora");
    EXPECT_EQ(toast(), L10n::t("saved"));
    EXPECT_EQ(get<QLabel>("settingsNextNumber")->text(), L10n::t("nextNumber") + ": SHOP-0001");
    // The fields keep what was typed.
    EXPECT_EQ(get<QLineEdit>("settingsCurrency")->text(), "   ");
    EXPECT_EQ(get<QLineEdit>("settingsPrefix")->text(), "  SHOP ");

    // An empty prefix is stored as INV.
    type("settingsPrefix", "");
    QTest::mouseClick(get<QPushButton>("settingsSave"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return stored("prefix").toString() == "INV"; }));

    // A store that can't be written: the message, the texts kept, the values put back.
    type("settingsBizName", "Elsewhere");
    // With a directory at the file's path, QSettings cannot write. The hub shows a message that
    // mentions settings, puts the in-memory name back to the last saved value, and leaves the
    // field showing what was typed.
    QFile::remove(storePath);
    QDir().mkpath(storePath);
    QTest::mouseClick(get<QPushButton>("settingsSave"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return toast().contains("settings"); })) << toast().toStdString();
    EXPECT_EQ(settings.bizName, "Cafe Aurora");
    EXPECT_EQ(get<QLineEdit>("settingsBizName")->text(), "Elsewhere");
}

// Each pasted prefix contains one control character. Save must refuse it with
// prefixControlCharacter and write nothing, including the otherwise valid name.
TEST_F(SettingsHubTest, APrefixWithAControlCharacterIsRefused)
{
    open(addMember("Ada", "1111", {"manageBusinessSettings"}));
    type("settingsBizName", "Cafe Aurora");
    // Pasted, as such a character comes: an escape, a delete and a C1 control that no key types.
    for (const QString &pasted :
         {QStringLiteral("SH\x1bOP"), QStringLiteral("SHOP\x7f"), QStringLiteral("SHOP\u0090")}) {
        SCOPED_TRACE(pasted.toStdString());
        QLineEdit *prefix = get<QLineEdit>("settingsPrefix");
        prefix->setFocus();
        prefix->selectAll();
        // Pasted through the clipboard with Ctrl+V, because keyClicks cannot type these characters
        // into the field.
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(prefix, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(prefix->text(), pasted);
        // A placeholder message before each Save. Otherwise the wait below could be satisfied by
        // the refusal left over from the previous round, since toast() reads the last label.
        showToast(hub(), QStringLiteral("-"));
        QTest::mouseClick(get<QPushButton>("settingsSave"), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return toast() == L10n::t("prefixControlCharacter"); }))
            << toast().toStdString();
        // Nothing saved, and the text stays as typed.
        EXPECT_EQ(settings.prefix, "INV");
        EXPECT_EQ(stored("prefix").toString(), "");
        EXPECT_EQ(stored("bizName").toString(), "");
        EXPECT_EQ(get<QLineEdit>("settingsPrefix")->text(), pasted);
        EXPECT_EQ(get<QLabel>("settingsNextNumber")->text(), L10n::t("nextNumber") + ": INV-0001");
    }
    // Once the prefix is clean, one Save stores it together with the name typed before the refused
    // attempts.
    type("settingsPrefix", "SHOP");
    QTest::mouseClick(get<QPushButton>("settingsSave"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return stored("prefix").toString() == "SHOP"; }));
    EXPECT_EQ(stored("bizName").toString(), "Cafe Aurora");
}

TEST_F(SettingsHubTest, AnUnknownDialCodeOrCountryShowsTheFallbacksAndStaysStored)
{
    // Values the hub's lists don't contain, written to the file before the hub is built.
    settings.dialCode = "+999";
    settings.businessCountryCode = "XX";
    settings.save();
    open(addMember("Ada", "1111", {"manageBusinessSettings"}));
    auto *dial = get<QComboBox>("settingsDialCode");
    // The dial list falls back to its first entry, +39 with the IT flag, and the country list to
    // IT. The stored values stay as they were until the user picks something.
    EXPECT_EQ(dial->currentIndex(), 0);
    EXPECT_EQ(dial->currentData().toString(), "+39");
    EXPECT_TRUE(dial->currentText().endsWith("(+39)")) << dial->currentText().toStdString();
    EXPECT_TRUE(dial->currentText().startsWith(flagEmoji("IT")));
    EXPECT_EQ(get<QComboBox>("settingsCountry")->currentData().toString(), "IT");
    EXPECT_EQ(stored("dialCode").toString(), "+999");
    EXPECT_EQ(stored("businessCountryCode").toString(), "XX");

    // Each pick is written at once, with no Save.
    choose("settingsDialCode", "+880");
    EXPECT_EQ(stored("dialCode").toString(), "+880");
    choose("settingsCountry", "BD");
    EXPECT_EQ(stored("businessCountryCode").toString(), "BD");
    EXPECT_EQ(get<QComboBox>("settingsCountry")->currentData().toString(), "BD");
}

TEST_F(SettingsHubTest, ALanguageChangeShowsAtOnceAndKeepsWhatIsTyped)
{
    open(addMember("Ada", "1111", {"manageBusinessSettings"}));
    type("settingsBizName", "Not yet saved");
    // Choosing a language stores locale and switches L10n at once. The unsaved name is neither
    // saved nor lost.
    choose("settingsLanguage", "it");
    EXPECT_EQ(stored("locale").toString(), "it");
    EXPECT_EQ(L10n::language(), "it");
    EXPECT_EQ(stored("bizName").toString(), "");
    EXPECT_EQ(get<QLineEdit>("settingsBizName")->text(), "Not yet saved");
    // lookup reads the Italian text directly, so the checks don't depend on the current language.
    // They cover the hub, the rail, the bottom bar and the banner, and show that the shell stays
    // on Settings.
    EXPECT_EQ(get<QPushButton>("settingsSave")->text(), L10n::lookup("it", "save"));
    EXPECT_EQ(shell->findChild<QToolButton *>("navRail_5")->text(), L10n::lookup("it", "navSettings"));
    EXPECT_EQ(shell->findChild<QToolButton *>("navBar_1")->text(), L10n::lookup("it", "navInvoices"));
    EXPECT_TRUE(
        shell->findChild<QLabel *>("bannerName")->text().startsWith(L10n::lookup("it", "activeStaffLabel")));
    EXPECT_EQ(shell->selectedIndex(), HomeShell::Settings);
}

TEST_F(SettingsHubTest, ImmediateChoicesSaveAtOnce)
{
    open(addMember("Ada", "1111", {"manageBusinessSettings", "manageGiftCards", "manageTables"}));
    EXPECT_TRUE(shown("settingsGiftCards"));
    // Switching to restaurant stores the type at once and swaps the Gift Cards card for Manage
    // Tables.
    QTest::mouseClick(get<QPushButton>("settingsType_restaurant"), Qt::LeftButton);
    EXPECT_EQ(stored("businessType").toString(), "restaurant");
    EXPECT_FALSE(shown("settingsGiftCards"));
    EXPECT_TRUE(shown("settingsManageTables"));
    QTest::mouseClick(get<QPushButton>("settingsManageTables"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        auto *w = shell->findChild<QWidget *>("tablesStandIn");
        return w && w->isVisible();
    }));
    delete shell->findChild<QWidget *>("tablesStandIn");

    auto *display = get<QCheckBox>("settingsCustomerDisplay");
    display->click();
    EXPECT_TRUE(stored("customerDisplayEnabled").toBool());
    // Looked up again after the click, since the hub may have redrawn and replaced the checkbox.
    EXPECT_TRUE(get<QCheckBox>("settingsCustomerDisplay")->isChecked());
}

TEST_F(SettingsHubTest, TheLogoFromTheFileChooserAndItsRemoval)
{
    open(addMember("Ada", "1111", {"manageBusinessSettings"}));
    EXPECT_FALSE(shown("settingsLogo"));
    EXPECT_FALSE(shown("settingsRemoveLogo"));
    // Cancelled: nothing changes.
    QTest::mouseClick(get<QPushButton>("settingsChooseLogo"), Qt::LeftButton);
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(stored("bizLogoBase64").toString(), "");
    EXPECT_FALSE(shown("settingsLogo"));

    // A 120×60 picture. The test expects it shown in a 56×56 label with a pixmap, along with a
    // Remove button.
    const QString logo = pngText(120, 60);
    nextLogo = logo;
    ASSERT_TRUE(testsupport::answersDelivered());
    QTest::mouseClick(get<QPushButton>("settingsChooseLogo"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shown("settingsLogo"); }));
    EXPECT_EQ(stored("bizLogoBase64").toString(), logo);
    EXPECT_EQ(get<QLabel>("settingsLogo")->size(), QSize(56, 56));
    EXPECT_FALSE(get<QLabel>("settingsLogo")->pixmap().isNull());
    ASSERT_TRUE(shown("settingsRemoveLogo"));
    EXPECT_EQ(get<QToolButton>("settingsRemoveLogo")->toolTip(), L10n::t("removeLogo"));
    // Removing stores an empty string and hides the picture.
    QTest::mouseClick(get<QToolButton>("settingsRemoveLogo"), Qt::LeftButton);
    EXPECT_EQ(stored("bizLogoBase64").toString(), "");
    EXPECT_FALSE(shown("settingsLogo"));
}

TEST_F(SettingsHubTest, AnUnreadableLogoFileSaysSoAndKeepsTheLogo)
{
    const QString logo = pngText(40, 40);
    // An existing logo saved before the hub opens, so the failed pick has something it must keep.
    settings.bizLogoBase64 = logo;
    settings.save();
    open(addMember("Ada", "1111", {"manageBusinessSettings"}));
    ASSERT_TRUE(shown("settingsLogo"));
    // An unreadable answer shows pictureUnreadable and changes neither the file nor the in-memory
    // logo.
    nextUnreadable = true;
    QTest::mouseClick(get<QPushButton>("settingsChooseLogo"), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return toast() == L10n::t("pictureUnreadable"); })) << toast().toStdString();
    EXPECT_EQ(stored("bizLogoBase64").toString(), logo);
    EXPECT_EQ(settings.bizLogoBase64, logo);
    EXPECT_TRUE(shown("settingsLogo"));

    // A cancel after it says nothing more.
    nextUnreadable = false;
    // After that, a cancelled pick must add no message. The waits give any message time to appear,
    // and the list of toast labels must stay the same.
    const QList<QLabel *> before = shell->findChildren<QLabel *>("toast");
    QTest::mouseClick(get<QPushButton>("settingsChooseLogo"), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(picks, 2);
    EXPECT_EQ(shell->findChildren<QLabel *>("toast"), before) << "no new message replaced it";
    EXPECT_EQ(stored("bizLogoBase64").toString(), logo);
}

// The message of an unreadable logo file stands clear of the profile's Save, wherever the page
// has scrolled Save to, at the small and the common window size.
TEST_F(SettingsHubTest, TheLogoMessageKeepsClearOfSave)
{
    open(addMember("Ada", "1111", {"manageBusinessSettings"}));
    // Two window sizes times three distances from the viewport's lower edge make six runs.
    for (const QSize size : {QSize(1024, 600), QSize(1366, 768)}) {
        for (int fromBottom : {4, 24, 60}) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) + ", " +
                         std::to_string(fromBottom));
            shell->resize(size);
            auto *scroll = hub()->findChild<QScrollArea *>("settingsScroll");
            ASSERT_NE(scroll, nullptr);
            // Lets the resize and layout finish before positions are measured.
            QTest::qWait(0);
            QPushButton *save = get<QPushButton>("settingsSave");
            ASSERT_NE(save, nullptr);
            // Save just above the window's lower edge.
            const int bottom = save->mapTo(scroll->widget(), QPoint(0, save->height())).y();
            // Scrolls so that Save's lower edge sits fromBottom pixels above the viewport's lower
            // edge. For example, with bottom 900, a viewport of 500 and fromBottom 24, the value
            // is 424, the viewport shows 424 to 924, and Save ends at 900.
            scroll->verticalScrollBar()->setValue(bottom - scroll->viewport()->height() + fromBottom);
            QTest::qWait(0);
            const QRect saveRect(save->mapTo(shell.get(), QPoint(0, 0)), save->size());
            ASSERT_TRUE(shell->rect().contains(saveRect)) << "Save is in view";
            nextUnreadable = true;
            get<QPushButton>("settingsChooseLogo")->click();
            QLabel *toastLabel = nullptr;
            ASSERT_TRUE(waitFor([&] {
                const QList<QLabel *> all = shell->findChildren<QLabel *>("toast");
                toastLabel = all.isEmpty() ? nullptr : all.last();
                return toastLabel && toastLabel->isVisible() &&
                       toastLabel->text() == L10n::t("pictureUnreadable");
            }));
            const QRect toastRect(toastLabel->mapTo(shell.get(), QPoint(0, 0)), toastLabel->size());
            EXPECT_FALSE(toastRect.intersects(saveRect));
            EXPECT_TRUE(shell->rect().contains(toastRect));
            // Deleted so the next run waits for a new message, not this one.
            delete toastLabel;
        }
    }
}

// Scrolling the hub with the wheel over its drop-downs scrolls the page and changes nothing: not
// the language the hub focuses by itself, nor the country on the way past. A drop-down the user
// has put the keyboard on takes the wheel.
TEST_F(SettingsHubTest, TheWheelScrollsTheHubPastItsDropDowns)
{
    // A stored country that the wheel must not change.
    settings.businessCountryCode = "DE";
    settings.save();
    open(addMember("Ada", "1111", {"manageBusinessSettings"}));
    // Short enough that the page has a scroll range. The wait below ensures the range exists.
    shell->resize(1000, 420);
    auto *scroll = hub()->findChild<QScrollArea *>("settingsScroll");
    ASSERT_TRUE(waitFor([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
    // Sends one wheel notch downwards (−120) at the widget's centre, with no buttons or modifiers.
    auto turnWheel = [](QWidget *w) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    };

    // The window must be active for the hub to put focus on the language list by itself.
    shell->activateWindow();
    auto *language = get<QComboBox>("settingsLanguage");
    ASSERT_TRUE(waitFor([&] { return language->hasFocus(); }));
    turnWheel(language);
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    EXPECT_EQ(L10n::language(), "en");
    // The locale key is either absent or still en.
    EXPECT_FALSE(stored("locale").isValid() && stored("locale").toString() != "en");
    EXPECT_EQ(get<QComboBox>("settingsLanguage")->currentData().toString(), "en");

    auto *country = get<QComboBox>("settingsCountry");
    const int before = scroll->verticalScrollBar()->value();
    turnWheel(country);
    EXPECT_GT(scroll->verticalScrollBar()->value(), before);
    EXPECT_EQ(stored("businessCountryCode").toString(), "DE");
    EXPECT_EQ(get<QComboBox>("settingsCountry")->currentData().toString(), "DE");

    // Focus by Tab counts as the user choosing the list, so from now on the wheel changes the
    // country.
    country->setFocus(Qt::TabFocusReason);
    turnWheel(country);
    EXPECT_NE(stored("businessCountryCode").toString(), "DE");
}
