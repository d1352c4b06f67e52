/*
 * Tests the item, multi-item, variant and promotion pickers, each shown as a sheet over a host
 * window and answered through a QFuture that holds the choice or nullopt. SetUp stores four
 * top-level items and two variants of "Shirt", some with stock and some without. The helpers find
 * the sheet and its widgets by object name, read the name line of each row and click rows at their
 * on-screen position. The tests also cover what happens when there are no rows, when no promotion
 * applies, when the host is deleted before the data arrives, and when the database cannot be read.
 */
#include "data/db.h"
#include "db_support.h"
#include "text/format.h"
#include "text/l10n.h"
#include "reports/promotion_summary.h"
#include "test_support.h"
#include "widgets/item_picker.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::await;
using testsupport::waitFor;

namespace {

class PickerTest : public ::testing::Test
{
public:
    testsupport::TempDir tmp;
    AppDb db{tmp.path("korvanta.db")};
    QWidget host;
    // Ids returned by add in SetUp; the tests compare chosen->id against them.
    qint64 shirt = 0, coffee = 0, tea = 0, bag = 0, shirtRed = 0, shirtBlue = 0;

    void SetUp() override
    {
        host.resize(1000, 800);
        host.show();
        // Stock 2.5 and 3.0 are shown as "2.5" and "3"; a nullopt stock is shown as not tracked.
        coffee = add(QStringLiteral("Espresso Coffee"), 1.5, 2.5);
        tea = add(QStringLiteral("green tea"), 2, 3.0);
        shirt = add(QStringLiteral("Shirt"), 20, std::nullopt);
        bag = add(QStringLiteral("Tote bag"), 8, std::nullopt);
        // A variant whose name equals its parent's; the variant picker shows its label "red"
        // instead of that name.
        shirtRed = add(QStringLiteral("Shirt"), 21, 4, shirt, QStringLiteral("red"));
        // A variant with an empty label; the variant picker falls back to its name, "Shirt blue".
        shirtBlue = add(QStringLiteral("Shirt blue"), 22, std::nullopt, shirt, QString());
    }

    // Builds an Item, waits for the insert and returns the new id; a default parent makes a
    // top-level item.
    qint64 add(const QString &name, double price, std::optional<double> stock, OptId parent = {},
               const QString &label = {})
    {
        Item i;
        i.name = name;
        i.price = price;
        i.inventory = stock;
        i.parentItemId = parent;
        i.variantLabel = label;
        return await(db.insertItem(i));
    }
    // Inserts the promotion, then links it to the given items; an empty item list makes a
    // promotion that the promotion picker offers for any cart, as
    // PromotionPickerOffersWhatIsLiveForTheCart shows.
    qint64 addPromotion(const QString &name, const QString &kind, double value,
                        const QList<qint64> &items = {}, bool active = true)
    {
        Promotion p;
        p.name = name;
        p.kind = kind;
        p.value = value;
        p.active = active;
        const qint64 id = await(dbsupport::insertPromotion(db, p));
        await(dbsupport::setPromotionItems(db, id, items));
        return id;
    }

    // findChild returns the first PickerSheet under host, or nullptr when none is found.
    PickerSheet *sheet() const { return host.findChild<PickerSheet *>(); }
    QListWidget *list() const { return sheet()->findChild<QListWidget *>(QStringLiteral("pickerList")); }
    QLineEdit *search() const { return sheet()->findChild<QLineEdit *>(QStringLiteral("pickerSearch")); }
    QLabel *empty() const { return sheet()->findChild<QLabel *>(QStringLiteral("pickerEmpty")); }
    // The pickers read the database before opening, so the sheet can appear only after the show
    // call returns; this polls until it exists and is shown.
    bool waitForSheet() const
    {
        return waitFor([this] { return sheet() != nullptr && sheet()->isVisible(); });
    }
    // section with indexes 0 to 0 keeps the text before the first newline, for example "Espresso
    // Coffee" out of "Espresso Coffee\n" followed by the price line.
    QStringList firstLines() const
    {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i)
            out << list()->item(i)->text().section(QLatin1Char('\n'), 0, 0);
        return out;
    }
    // Scrolling first keeps the row's rectangle inside the viewport; the click goes to the
    // viewport because the rows are painted there, not on the list itself.
    void clickRow(int row) const
    {
        list()->scrollToItem(list()->item(row));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualItemRect(list()->item(row)).center());
    }
};

} // namespace

TEST_F(PickerTest, ItemPickerListsSearchesAndChooses)
{
    auto answer = showItemPicker(&host, db);
    ASSERT_TRUE(waitForSheet());
    // Variants never appear; names are ordered without regard to case.
    EXPECT_EQ(firstLines(), (QStringList{QStringLiteral("Espresso Coffee"), QStringLiteral("green tea"),
                                         QStringLiteral("Shirt"), QStringLiteral("Tote bag")}));
    // A row reads: the name, a newline, the price from money, a bullet, then the localised stock
    // word and the amount.
    EXPECT_EQ(list()->item(0)->text(), QStringLiteral("Espresso Coffee\n") + money(1.5) +
                                           QStringLiteral(" • ") + L10n::t(QStringLiteral("stock")) +
                                           QStringLiteral(": 2.5"));
    EXPECT_EQ(list()->item(1)->text().section(QLatin1Char('\n'), 1),
              money(2) + QStringLiteral(" • ") + L10n::t(QStringLiteral("stock")) + QStringLiteral(": 3"));
    EXPECT_EQ(list()->item(2)->text().section(QLatin1Char('\n'), 1),
              money(20) + QStringLiteral(" • ") + L10n::t(QStringLiteral("notTracked")));
    EXPECT_EQ(sheet()->focusWidget(), search());
    // The sheet lies over the lower 72 % of the window.
    EXPECT_NEAR(sheet()->geometry().height(), 0.72 * host.geometry().height(), 2);
    EXPECT_EQ(sheet()->geometry().bottom(), host.geometry().bottom());

    // "TEA" matches "green tea", so the search ignores case.
    QTest::keyClicks(search(), QStringLiteral("TEA"));
    EXPECT_EQ(firstLines(), QStringList{QStringLiteral("green tea")});
    search()->clear();
    // "o C" is matched as one piece, spaces included, and only "Espresso Coffee" contains it.
    QTest::keyClicks(search(), QStringLiteral("o C"));
    EXPECT_EQ(firstLines(), QStringList{QStringLiteral("Espresso Coffee")});
    // No name contains "tea" followed by a blank, since "green tea" ends at "tea".
    search()->setText(QStringLiteral("tea "));
    EXPECT_EQ(list()->count(), 0); // the blank at the end is kept
    // keyClicks appends, so the search becomes "tea zzz".
    QTest::keyClicks(search(), QStringLiteral("zzz"));
    EXPECT_EQ(list()->count(), 0);
    EXPECT_TRUE(empty()->isVisible());
    EXPECT_FALSE(list()->isVisible());
    // "shi" lists only the parent "Shirt"; the variant "Shirt blue" would also match but is never
    // listed.
    search()->setText(QStringLiteral("shi"));
    EXPECT_FALSE(empty()->isVisible());
    // A single click on a row chooses that item and answers the future.
    clickRow(0);
    const std::optional<Item> chosen = await(answer);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->id, OptId(shirt));
}

TEST_F(PickerTest, ItemPickerWithTheKeyboardAndDismissed)
{
    {
        auto answer = showItemPicker(&host, db);
        ASSERT_TRUE(waitForSheet());
        // Only "Tote bag" contains "bag". After Return in the search field, Return on the list
        // chooses it.
        QTest::keyClicks(search(), QStringLiteral("bag"));
        QTest::keyClick(search(), Qt::Key_Return);
        QTest::keyClick(list(), Qt::Key_Return);
        const auto chosen = await(answer);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(chosen->id, OptId(bag));
    }
    {
        auto answer = showItemPicker(&host, db);
        ASSERT_TRUE(waitForSheet());
        // Escape on the sheet dismisses it, with no item chosen.
        QTest::keyClick(sheet(), Qt::Key_Escape);
        EXPECT_EQ(await(answer), std::nullopt);
    }
}

TEST_F(PickerTest, ItemRowsShowAPhotoOrALetter)
{
    Item withPhoto;
    withPhoto.name = QStringLiteral("apple");
    // An 8 by 8 red image stored as base64 PNG, so a red pixel in the icon can only come from the
    // photo.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    red.save(&png, "PNG");
    withPhoto.photoBase64 = QString::fromLatin1(png.data().toBase64());
    await(db.insertItem(withPhoto));
    // A default Item, stored with an empty name.
    Item nameless;
    await(db.insertItem(nameless));

    auto answer = showItemPicker(&host, db);
    ASSERT_TRUE(waitForSheet());
    // The empty name sorts before "apple".
    ASSERT_EQ(firstLines().first(), QString()); // the nameless item sorts first
    const QImage letter = list()->item(0)->icon().pixmap(40, 40).toImage();
    const QImage photo = list()->item(1)->icon().pixmap(40, 40).toImage();
    EXPECT_EQ(firstLines()[1], QStringLiteral("apple"));
    // The centre of the icon, scaled to 40 by 40, shows the photo's red.
    EXPECT_EQ(QColor(photo.pixel(20, 20)), QColor(Qt::red));
    // The letter icon has no red near its top, so it is not the photo.
    EXPECT_NE(QColor(letter.pixel(20, 5)), QColor(Qt::red));
    sheet()->reject();
    EXPECT_EQ(await(answer), std::nullopt);
}

TEST_F(PickerTest, MultiPickerTicksAndSaves)
{
    const QSet<qint64> given = {coffee, tea, shirt};
    auto answer = showItemMultiPicker(&host, db, given);
    ASSERT_TRUE(waitForSheet());
    // The save button counts the ticked items, starting from the three in given.
    auto *save = sheet()->findChild<QPushButton *>(QStringLiteral("pickerSave"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), L10n::t(QStringLiteral("save")) + QStringLiteral(" (3)"));
    ASSERT_EQ(list()->count(), 4);
    // Rows in the multi-picker show the name and price but no stock.
    EXPECT_EQ(list()->item(0)->text(), QStringLiteral("Espresso Coffee\n") + money(1.5));
    // Row 3 is "Tote bag", which is not in given.
    EXPECT_EQ(list()->item(3)->checkState(), Qt::Unchecked);
    // Untick the tea while the search hides the others: their ticks stay.
    QTest::keyClicks(search(), QStringLiteral("tea"));
    ASSERT_EQ(list()->count(), 1);
    EXPECT_EQ(list()->item(0)->checkState(), Qt::Checked);
    list()->setCurrentRow(0);
    list()->setFocus();
    // Space toggles the current row, so the list is given focus and a current row first.
    QTest::keyClick(list(), Qt::Key_Space);
    EXPECT_EQ(list()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(save->text(), L10n::t(QStringLiteral("save")) + QStringLiteral(" (2)"));
    search()->clear();
    // With the search cleared, coffee in row 0 is still ticked and tea in row 1 is not.
    EXPECT_EQ(list()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list()->item(1)->checkState(), Qt::Unchecked);
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(await(answer), std::optional<QSet<qint64>>(QSet<qint64>{coffee, shirt}));
    EXPECT_EQ(given.size(), 3);

    // Dismissed: nothing, and the caller's set is as it was.
    auto dismissed = showItemMultiPicker(&host, db, given);
    // The wait also requires all four rows, so the unticking below acts on a filled list.
    ASSERT_TRUE(waitFor([this] { return sheet() && sheet()->isVisible() && list()->count() == 4; }));
    // This untick is thrown away by the Escape, and the set passed in stays as given.
    list()->item(0)->setCheckState(Qt::Unchecked);
    QTest::keyClick(sheet(), Qt::Key_Escape);
    EXPECT_EQ(await(dismissed), std::nullopt);
    EXPECT_EQ(given, (QSet<qint64>{coffee, tea, shirt}));
}

TEST_F(PickerTest, VariantPickerListsTheParentsVariants)
{
    Item parent = *await(db.itemById(shirt));
    auto answer = showVariantPicker(&host, db, parent);
    ASSERT_TRUE(waitForSheet());
    // The title is the parent's name, and the variant picker has no search field.
    EXPECT_EQ(sheet()->findChild<QLabel *>(QStringLiteral("pickerTitle"))->text(), QStringLiteral("Shirt"));
    EXPECT_EQ(search(), nullptr);
    // The variant sheet is 0.60 of the host's height, against 0.72 for the item picker.
    EXPECT_NEAR(sheet()->geometry().height(), 0.60 * host.geometry().height(), 2);
    // An empty label shows the item's name; ordered by label without regard to case.
    EXPECT_EQ(firstLines(), (QStringList{QStringLiteral("Shirt blue"), QStringLiteral("red")}));
    // Row 1 is the red variant, with price 21 and stock 4.
    EXPECT_EQ(list()->item(1)->text().section(QLatin1Char('\n'), 1),
              money(21) + QStringLiteral(" • ") + L10n::t(QStringLiteral("stock")) + QStringLiteral(": 4"));
    clickRow(1);
    const auto chosen = await(answer);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->id, OptId(shirtRed));

    Item plain = *await(db.itemById(bag));
    auto none = showVariantPicker(&host, db, plain);
    ASSERT_TRUE(waitForSheet());
    // With no variants the list stays visible and empty; only the item picker's search shows the
    // empty label instead.
    EXPECT_EQ(list()->count(), 0);
    EXPECT_TRUE(list()->isVisible());
    sheet()->reject();
    EXPECT_EQ(await(none), std::nullopt);
}

TEST_F(PickerTest, PromotionPickerOffersWhatIsLiveForTheCart)
{
    const qint64 all = addPromotion(QStringLiteral("Everything"), QStringLiteral("percent_off"), 10);
    addPromotion(QStringLiteral("Coffee deal"), QStringLiteral("fixed_amount_off"), 0.5, {coffee});
    // An inactive promotion, expected never to be offered.
    addPromotion(QStringLiteral("Off"), QStringLiteral("buy2get1"), 0, {}, false);

    // A cart of tea alone gets only "Everything": "Coffee deal" is linked only to coffee.
    auto answer = showPromotionPicker(&host, db, {tea});
    ASSERT_TRUE(waitForSheet());
    ASSERT_EQ(list()->count(), 1);
    Promotion everything;
    everything.kind = QStringLiteral("percent_off");
    everything.value = 10;
    // The second line is promotionSummary of a promotion with the same kind and value.
    EXPECT_EQ(list()->item(0)->text(), QStringLiteral("Everything\n") + promotionSummary(everything));
    EXPECT_NEAR(sheet()->geometry().height(), 0.50 * host.geometry().height(), 2);
    clickRow(0);
    const auto chosen = await(answer);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->id, OptId(all));

    auto both = showPromotionPicker(&host, db, {coffee, tea});
    ASSERT_TRUE(waitForSheet());
    // With coffee in the cart, both promotions are listed, "Coffee deal" first.
    EXPECT_EQ(firstLines(), (QStringList{QStringLiteral("Coffee deal"), QStringLiteral("Everything")}));
    sheet()->reject();
    EXPECT_EQ(await(both), std::nullopt);
}

TEST_F(PickerTest, NoLivePromotionSaysSoWithoutASheet)
{
    addPromotion(QStringLiteral("Coffee deal"), QStringLiteral("percent_off"), 5, {coffee});
    auto answer = showPromotionPicker(&host, db, {tea});
    // With nothing to offer, the future answers nullopt, no sheet is opened, and a toast label
    // carries the noPromotions text.
    EXPECT_EQ(await(answer), std::nullopt);
    EXPECT_EQ(sheet(), nullptr);
    auto *toast = host.findChild<QLabel *>(QStringLiteral("toast"));
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), L10n::t(QStringLiteral("noPromotions")));
}

TEST_F(PickerTest, AScreenGoneBeforeTheDataAnswersNothing)
{
    auto *screen = new QWidget;
    screen->show();
    auto answer = showItemPicker(screen, db);
    // The host is deleted before the items are read, and the future still finishes, with nullopt.
    delete screen;
    EXPECT_EQ(await(answer), std::nullopt);
}

TEST_F(PickerTest, AFailedReadPassesItsErrorOnAndOpensNothing)
{
    // A plain file where the database folder should be: the file can't be opened.
    QFile blocker(tmp.path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path runs through the blocker file, so the database folder cannot exist there.
    AppDb broken(tmp.path("blocker/korvanta.db"));
    auto answer = showItemPicker(&host, broken);
    testsupport::waitFor([&] { return answer.isFinished(); });
    ASSERT_TRUE(answer.isFinished());
    // result() rethrows the exception that the future holds, so the read error reaches the caller.
    EXPECT_ANY_THROW(answer.result());
    EXPECT_EQ(sheet(), nullptr);
}
