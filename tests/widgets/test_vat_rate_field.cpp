/*
 * Tests VatRateField against Italian rates unless a test changes the country. The fixture puts the
 * field and a second line edit in one window and connects rateChanged to an owner that logs each
 * value in heard and copies it into rate. That lets the tests check what the owner hears, and
 * check that calling setValue with the owner's rate redraws the field. The cases cover the entry
 * chosen at the start, choosing with the mouse and the keyboard, the custom field's text and
 * focus, a disabled field, and rates that are read from the settings at every redraw.
 */
#include "data/settings.h"
#include "test_support.h"
#include "reference/vat_rate_choice.h"
#include "widgets/vat_rate_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testsupport::waitFor;

namespace {

// The field in a window with a second input, so the focus can leave it, and an owner that
// keeps the rate the way the item dialog and the editor rows do.
class VatRateFieldTest : public ::testing::Test
{
public:
    testsupport::TempDir tmp;
    // The settings file is placed in the fixture's temporary folder, so changes to
    // businessCountryCode stay within this test.
    AppSettings settings{tmp.path("settings.ini")};
    QWidget window;
    QLineEdit *other = nullptr;
    VatRateField *field = nullptr;
    std::optional<double> rate;
    QList<std::optional<double>> heard;

    // Italy gives the entries 22, 10, 5, 4 and 0, which the expected lists below spell out.
    void SetUp() override { settings.businessCountryCode = QStringLiteral("IT"); }

    void make(std::optional<double> value, bool allowInherit = false, bool showRateNames = false)
    {
        // The owner's copy starts equal to the field's value, so before any callback rate and the
        // field agree.
        rate = value;
        auto *layout = new QVBoxLayout(&window);
        field = new VatRateField(value, {allowInherit, showRateNames, QStringLiteral("VAT rate"), &settings},
                                 &window);
        layout->addWidget(field);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        // Using the field as the context object ties the connection's lifetime to the field; the
        // lambda records the values in the order they arrive.
        QObject::connect(field, &VatRateField::rateChanged, field, [this](std::optional<double> r) {
            heard << r;
            rate = r;
        });
        window.show();
        window.activateWindow();
        // An ASSERT inside this void helper returns only from make, so the test itself goes on
        // after a failure here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QComboBox *combo() const { return field->dropDown(); }
    QLineEdit *custom() const { return field->customField(); }
    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < combo()->count(); ++i)
            out << combo()->itemText(i);
        return out;
    }
    // What a click on an entry of the open drop-down does.
    void choose(const QString &key)
    {
        // Entries are found by their data key, for example "10" for 10% or kVatCustomKey for
        // Custom….
        const int i = combo()->findData(key);
        ASSERT_GE(i, 0) << key.toStdString();
        combo()->setCurrentIndex(i);
        // setCurrentIndex on its own does not emit activated, so the signal that a user's click
        // would raise is emitted by hand.
        emit combo()->activated(i);
    }
};

} // namespace

TEST_F(VatRateFieldTest, StartsAtTheEntryOfItsValue)
{
    struct Case
    {
        std::optional<double> value;
        QString shown;
        bool customShown;
        QString customText;
    };
    // A rate that is not in the country's list, such as 19, 5.5, -3 or 150, selects Custom… and
    // shows its number without trailing zeros.
    const Case cases[] = {
        {22.0, "22%", false, ""},      {0.0, "0%", false, ""},        {19.0, "Custom…", true, "19"},
        {5.5, "Custom…", true, "5.5"}, {-3.0, "Custom…", true, "-3"}, {150.0, "Custom…", true, "150"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.toStdString() + " " + std::to_string(c.value.value_or(-1)));
        // Built directly without make, so no callback is connected and the field has no default
        // entry.
        VatRateField f(c.value, {false, false, {}, &settings});
        f.show();
        EXPECT_EQ(f.dropDown()->currentText(), c.shown);
        EXPECT_EQ(f.customField()->isVisible(), c.customShown);
        EXPECT_EQ(f.customField()->text(), c.customText);
    }
}

TEST_F(VatRateFieldTest, DefaultEntryWithNamesAndChoosingIt)
{
    // With allowInherit, a missing value selects the default entry; with showRateNames, each rate
    // carries its name.
    make(std::nullopt, true, true);
    EXPECT_EQ(field->selectedKey(), kVatInheritKey);
    EXPECT_EQ(combo()->currentText(), QStringLiteral("Default (country standard rate)"));
    EXPECT_EQ(entries(), (QStringList{"Default (country standard rate)", "Standard 22%", "Reduced 10%",
                                      "Reduced 5%", "Super-reduced 4%", "Zero/exempt 0%", "Custom…"}));
    choose(QStringLiteral("10"));
    EXPECT_EQ(heard, (QList<std::optional<double>>{10.0}));
    choose(kVatInheritKey);
    EXPECT_EQ(heard, (QList<std::optional<double>>{10.0, std::nullopt}));
    EXPECT_FALSE(custom()->isVisible());
}

TEST_F(VatRateFieldTest, ChoosingWithTheKeyboardCallsBack)
{
    make(22.0);
    combo()->setFocus();
    // Down moves from 22% to the next entry, 10%, and the keyboard change reports 10 exactly once.
    QTest::keyClick(combo(), Qt::Key_Down);
    EXPECT_EQ(combo()->currentText(), QStringLiteral("10%"));
    EXPECT_EQ(heard, (QList<std::optional<double>>{10.0}));
}

TEST_F(VatRateFieldTest, CustomEntryTakesTheFocusAndTypedTextCallsBack)
{
    make(22.0);
    choose(kVatCustomKey);
    // Opening the custom field alone emits nothing, so heard stays empty until the user types.
    EXPECT_TRUE(heard.isEmpty()) << "choosing Custom… keeps the owner's rate";
    EXPECT_TRUE(custom()->isVisible());
    EXPECT_TRUE(waitFor([&] { return custom()->hasFocus(); }));
    // The comma is read as a decimal point, so "7,5" reports 7.5.
    QTest::keyClicks(custom(), QStringLiteral("7,5"));
    EXPECT_EQ(heard.last(), 7.5);
    custom()->selectAll();
    QTest::keyClick(custom(), Qt::Key_Delete);
    EXPECT_EQ(custom()->text(), QString());
    // Empty text reports 0.
    EXPECT_EQ(heard.last(), 0.0);
    QTest::keyClicks(custom(), QStringLiteral("abc"));
    // Letters bring no new value, so the last value heard is still 0.
    EXPECT_EQ(heard.last(), 0.0);
}

TEST_F(VatRateFieldTest, RedrawFollowsTheValueUnlessTheCustomFieldHasTheFocus)
{
    make(19.0);
    custom()->setFocus();
    ASSERT_TRUE(waitFor([&] { return custom()->hasFocus(); }));
    custom()->selectAll();
    QTest::keyClicks(custom(), QStringLiteral("22"));
    EXPECT_EQ(rate, 22.0);
    // The owner redraws while the user is still typing: the typed text stays in charge.
    field->setValue(rate);
    EXPECT_EQ(field->selectedKey(), kVatCustomKey);
    EXPECT_TRUE(custom()->isVisible());
    // Once the focus has left, the next redraw turns the custom 22 into the rate's entry.
    other->setFocus();
    ASSERT_TRUE(waitFor([&] { return other->hasFocus(); }));
    field->setValue(rate);
    EXPECT_EQ(field->selectedKey(), QStringLiteral("22"));
    EXPECT_EQ(combo()->currentText(), QStringLiteral("22%"));
    EXPECT_FALSE(custom()->isVisible());
    EXPECT_EQ(custom()->text(), QStringLiteral("22")) << "the custom text is not touched";
}

TEST_F(VatRateFieldTest, CustomWithoutTypingReturnsToTheUnchangedValue)
{
    make(10.0);
    choose(kVatCustomKey);
    ASSERT_TRUE(waitFor([&] { return custom()->hasFocus(); }));
    other->setFocus();
    ASSERT_TRUE(waitFor([&] { return other->hasFocus(); }));
    // Nothing was typed, so rate is still 10 and the redraw returns to the 10% entry.
    field->setValue(rate);
    EXPECT_EQ(combo()->currentText(), QStringLiteral("10%"));
    EXPECT_FALSE(custom()->isVisible());
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(VatRateFieldTest, DisabledFieldDoesNotReact)
{
    make(19.0);
    field->setEnabled(false);
    combo()->setFocus();
    QTest::keyClick(combo(), Qt::Key_Down);
    // Typing into the disabled field's custom input changes neither its text nor the value it
    // reports.
    QTest::keyClicks(custom(), QStringLiteral("5"));
    EXPECT_EQ(combo()->currentText(), QStringLiteral("Custom…")) << "the selection still shows";
    EXPECT_EQ(custom()->text(), QStringLiteral("19"));
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(VatRateFieldTest, RatesAreReadAtEveryRedraw)
{
    // For the US only 0% is listed, besides the default entry and Custom….
    settings.businessCountryCode = QStringLiteral("US");
    make(0.0, true);
    EXPECT_EQ(entries(), (QStringList{"Default (country standard rate)", "0%", "Custom…"}));
    EXPECT_EQ(combo()->currentText(), QStringLiteral("0%"));
    settings.businessCountryCode = QStringLiteral("DE");
    // The country is changed before this setValue, and the redraw picks up Germany's 19%, 7% and
    // 0%.
    field->setValue(7.0);
    EXPECT_EQ(entries(), (QStringList{"Default (country standard rate)", "19%", "7%", "0%", "Custom…"}));
    EXPECT_EQ(combo()->currentText(), QStringLiteral("7%"));
}

TEST_F(VatRateFieldTest, NoneWithoutTheDefaultEntrySelectsNothing)
{
    make(std::nullopt);
    // Index -1 means that nothing is selected: without a default entry, a missing value has no
    // entry of its own.
    EXPECT_EQ(combo()->currentIndex(), -1);
    EXPECT_FALSE(custom()->isVisible());
}
