/*
 * Drives the back-office items section and its variants screen through real widgets over a test
 * database, checking how rows are listed and coloured, search, the add and edit dialog, photos,
 * number checks, deletion, reload behaviour and layout. ItemsScreenTest opens the section through
 * the shell and counts the screen's loaded signals, so each action can wait for the reload it
 * causes. Its helpers find widgets by object name, type into them and save. VariantsTest builds on
 * it with a parent item made in SetUp and a second load counter for the variants screen. Data is
 * seeded and read back with awaited db calls and raw SQL, so each check compares what the screen
 * shows with what was stored.
 */
#include "back_office_fixture.h"
#include "text/format.h"
#include "base/image_text.h"
#include "text/l10n.h"
#include "on_screen.h"
#include "screens/back_office/item_variants_screen.h"
#include "reference/vat_rate_choice.h"
#include "widgets/item_photo_picker.h"
#include "widgets/item_picture.h"
#include "widgets/vat_rate_field.h"

#include <QBuffer>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

using namespace testsupport;

namespace {

// Fixture for the items section. Most helpers go through screen or list(), so openItems must run
// first in every test that uses them.
class ItemsScreenTest : public BackOfficeFixture
{
public:
    // Stays null until openItems sets it. A section switch destroys the screen, which leaves this
    // pointer dangling.
    ItemsScreen *screen = nullptr;
    // Counts loaded signals from the moment openItems connects. Helpers copy the count before an
    // action and wait for it to grow, so they do not depend on how many loads came before.
    int loads = 0;

    void TearDown() override
    {
        // Passes an empty chooser before the base teardown, so a chooser set by one test is not in
        // place for the next. A test that sets none gets the real file dialog.
        setImageFileChooser({});
        BackOfficeFixture::TearDown();
    }

    void openItems()
    {
        // ASSERT macros in a void helper only return from the helper, so callers go on with a null
        // screen if the cast fails.
        shell->selectSection(HomeShell::Items);
        screen = qobject_cast<ItemsScreen *>(shell->currentSection());
        ASSERT_NE(screen, nullptr);
        // The screen is the connection's context object, so the counting lambda is dropped when
        // the screen is destroyed.
        QObject::connect(screen, &ItemsScreen::loaded, screen, [this] { ++loads; });
        // The first load may be shown before anyone listens.
        ASSERT_TRUE(waitFor([&] { return screen->isLoaded(); })) << toastText().toStdString();
    }
    // Looked up by object name on every call, so it always returns the list inside the current
    // screen.
    RowList *list() const { return screen->findChild<RowList *>("itemsList"); }
    bool reloadedSince(int before)
    {
        // Returns false when waitFor gives up before a new load arrives.
        return waitFor([&] { return loads > before; });
    }

    // Writes straight to the database and bypasses the dialog. Leaving stock unset gives an
    // untracked item, and leaving threshold unset gives no reorder threshold. All other fields
    // keep Item's defaults.
    qint64 addItem(const QString &name, double price, std::optional<double> stock = std::nullopt,
                   std::optional<double> threshold = std::nullopt)
    {
        Item i;
        i.name = name;
        i.price = price;
        i.inventory = stock;
        i.reorderThreshold = threshold;
        return await(db.insertItem(i));
    }
    Item stored(qint64 id)
    {
        const std::optional<Item> i = await(db.itemById(id));
        // This uses EXPECT and not ASSERT because the helper returns a value. A missing row
        // records a failure and gives back a default Item, so the caller's checks fail instead of
        // crashing.
        EXPECT_TRUE(i.has_value());
        return i.value_or(Item{});
    }
    // Returns -1 when no row has that title.
    int rowOf(const QString &name) const { return titles(list()).indexOf(name); }

    QWidget *openRow(const QString &name)
    {
        // A name that is not listed records a failure and returns null. Callers guard against that
        // with ASSERT_NE.
        const int row = rowOf(name);
        EXPECT_GE(row, 0) << name.toStdString();
        if (row < 0)
            return nullptr;
        clickRow(list(), row);
        return waitForWindow("itemDialog");
    }
    QWidget *openNew()
    {
        // The add button creates a new-item dialog. The returned pointer is null if no dialog with
        // that name appears.
        EXPECT_TRUE(clickChild(screen, "itemsAdd"));
        return waitForWindow("itemDialog");
    }
    static QLineEdit *line(QWidget *dialog, const char *name) { return dialog->findChild<QLineEdit *>(name); }
    // Select-all and Delete clear the old text through key events, so the field's edit handlers
    // run as they would for a user. Passing empty text leaves the field empty.
    static void retype(QWidget *dialog, const char *name, const QString &text)
    {
        QLineEdit *e = line(dialog, name);
        ASSERT_NE(e, nullptr) << name;
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    // After a refused Save: the message under `field`, which keeps the typed text and the focus.
    static void expectNumberRefused(QWidget *dialog, const char *field, const QString &typed)
    {
        EXPECT_TRUE(dialog->isVisible());
        // The message label's name is the field's name with "Error" added, for example itemPrice
        // becomes itemPriceError.
        auto *error = dialog->findChild<QLabel *>(QString::fromLatin1(field) + "Error");
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(error->isVisible());
        EXPECT_EQ(error->text(), L10n::t("fieldNotANumber"));
        EXPECT_EQ(line(dialog, field)->text(), typed) << "the typed text stays";
        EXPECT_EQ(dialog->focusWidget(), line(dialog, field)) << "the focus goes where the fault is";
    }
    static void pick(QComboBox *box, const QString &textOrKey)
    {
        // Item data is tried before display text, so a rate key such as "10" and a shown text such
        // as "kg" both work.
        int i = box->findData(textOrKey);
        if (i < 0)
            i = box->findText(textOrKey);
        ASSERT_GE(i, 0) << textOrKey.toStdString();
        box->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt keeps for user choices. It is emitted
        // by hand so handlers that listen only to activated react as they would to a real pick.
        emit box->activated(i);
    }
    // Saves and waits for the dialog to close and the list to reload.
    void save(QWidget *dialog)
    {
        // The load count is copied before the click, so a reload that finishes before the wait
        // starts still counts.
        const int before = loads;
        ASSERT_TRUE(clickChild(dialog, "itemSave"));
        // windowGone comes before the reload check because the list reloads only after the dialog
        // has saved and closed.
        ASSERT_TRUE(windowGone("itemDialog"));
        ASSERT_TRUE(reloadedSince(before));
    }
    QString photoFile(int w, int h, const QColor &colour)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        // The file name is built from the size, so a second call with the same size overwrites the
        // first file.
        const QString path = tmp.path(QStringLiteral("photo_%1x%2.jpg").arg(w).arg(h));
        EXPECT_TRUE(image.save(path, "JPEG"));
        return path;
    }
    void chooseFilesFrom(const QString &path)
    {
        // The chooser hands back a ready future holding the path, so choosePhoto reads that file
        // at once and shows no dialog. The file does not have to be a picture.
        setImageFileChooser([path](QWidget *, const QString &) {
            return QtFuture::makeReadyFuture(std::optional<QString>(path));
        });
    }
};

// Makes an 8 by 8 solid PNG encoded as base64, the form photoBase64 takes. Latin-1 conversion is
// enough because base64 output is ASCII.
QString pngText(const QColor &colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return QString::fromLatin1(png.toBase64());
}

} // namespace

// The order of checks shows through the cases. -1 with a threshold of 10 is Negative, not Low. 0
// with a threshold of 5 is Zero, not Low. Stock equal to the threshold (3 and 3) is already Low,
// while 3.5 over 3 is Normal. A threshold with no stock is NotTracked.
TEST(ItemsStock, ToneByTheFirstRuleThatMatches)
{
    struct Case
    {
        std::optional<double> stock, threshold;
        ItemsScreen::StockTone tone;
    };
    using T = ItemsScreen::StockTone;
    // -0.0 compares equal to 0.0 in floating point, so it counts as Zero and not as Negative.
    const Case cases[] = {
        {0.0, 5.0, T::Zero},
        {3.0, 3.0, T::Low},
        {3.0, std::nullopt, T::Normal},
        {-1.0, 10.0, T::Negative},
        {-1.0, std::nullopt, T::Negative},
        {2.5, 3.0, T::Low},
        {3.5, 3.0, T::Normal},
        {std::nullopt, 3.0, T::NotTracked},
        {0.0, std::nullopt, T::Zero},
        {-0.0, std::nullopt, T::Zero},
    };
    for (const Case &c : cases) {
        Item i;
        i.inventory = c.stock;
        i.reorderThreshold = c.threshold;
        EXPECT_EQ(ItemsScreen::stockTone(i), c.tone)
            << c.stock.value_or(999) << " / " << c.threshold.value_or(999);
    }
    EXPECT_EQ(ItemsScreen::toneColor(T::Low), QColor(0xFF, 0x8F, 0x00));
    // An invalid QColor marks "no colour of its own", so the row keeps the list's normal text
    // colour.
    EXPECT_FALSE(ItemsScreen::toneColor(T::Normal).isValid()) << "the ordinary text colour";
    // Only Low has a fixed colour here. The others are checked only to differ, which keeps each
    // tone distinct.
    EXPECT_NE(ItemsScreen::toneColor(T::Zero), ItemsScreen::toneColor(T::Low));
    EXPECT_NE(ItemsScreen::toneColor(T::Negative), ItemsScreen::toneColor(T::Zero));
}

TEST(ItemsPicture, PhotoElseInitialElseQuestionMark)
{
    Item coffee;
    coffee.name = QStringLiteral("coffee");
    // The letter is the name's first character in upper case, so "coffee" gives "C". An empty name
    // gives "?".
    EXPECT_EQ(itemPictureLetter(coffee), QStringLiteral("C"));
    Item unnamed;
    EXPECT_EQ(itemPictureLetter(unnamed), QStringLiteral("?"));
    Item withPhoto = coffee;
    withPhoto.photoBase64 = pngText(Qt::red);
    // An empty letter means the picture draws the photo and no letter.
    EXPECT_EQ(itemPictureLetter(withPhoto), QString());
    // A 40-pixel picture: the centre pixel comes from the photo, and the corner is transparent
    // once the picture is cut to a circle.
    const QImage shown = itemPicture(withPhoto, 40).toImage();
    EXPECT_EQ(shown.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(0, 0).alpha(), 0) << "cut to a circle";
    // A photo that does not decode shows the initial, like none at all.
    for (const char *bad : {"not base64 at all!", "aGVsbG8="}) {
        Item broken = coffee;
        broken.photoBase64 = QString::fromLatin1(bad);
        EXPECT_EQ(itemPictureLetter(broken), QStringLiteral("C")) << bad;
        // The broken photo must not be drawn at all, so the centre pixel is anything but the
        // photo's red.
        EXPECT_NE(itemPicture(broken, 40).toImage().pixelColor(20, 20), QColor(Qt::red));
    }
}

TEST_F(ItemsScreenTest, RowsShowPriceAndStockInTheirColours)
{
    addItem("A zero", 1, 0.0, 5.0);
    addItem("B at threshold", 2.5, 3.0, 3.0);
    addItem("C plain", 3, 3.0);
    addItem("D negative", 4, -1.0, 10.0);
    addItem("E untracked", 5);
    Item variant;
    variant.name = QStringLiteral("Z variant");
    // The variant gets its parent's id as parentItemId. That link is what keeps it out of the
    // expected titles.
    variant.parentItemId = addItem("Y parent", 6);
    await(db.insertItem(variant));
    openItems();
    EXPECT_EQ(titles(list()),
              (QStringList{"A zero", "B at threshold", "C plain", "D negative", "E untracked", "Y parent"}))
        << "variants are never listed";
    struct Want
    {
        QString stock;
        QColor colour;
        bool bold;
    };
    // One entry per row, in list order. Tracked rows are bold, and the row at its threshold takes
    // the Low orange. The plain tracked row has an invalid colour, so it keeps the normal text
    // colour. The untracked row is neither bold nor coloured like the tracked ones.
    const Want want[] = {
        {"Stock: 0", ItemsScreen::toneColor(ItemsScreen::StockTone::Zero), true},
        {"Stock: 3", QColor(0xFF, 0x8F, 0x00), true},
        {"Stock: 3", QColor(), true},
        {"Stock: -1", ItemsScreen::toneColor(ItemsScreen::StockTone::Negative), true},
        {"Not tracked", ItemsScreen::toneColor(ItemsScreen::StockTone::NotTracked), false},
    };
    // Only the first five rows are checked. The parent row, like E, has no stock.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        QListWidgetItem *row = list()->item(i);
        // The stock text is a label, a colon and the number. For example -1 shows as "Stock: -1",
        // with no decimals for whole numbers.
        EXPECT_EQ(row->data(RowList::TrailingRole).toString(), want[i].stock);
        EXPECT_EQ(row->data(RowList::TrailingColorRole).value<QColor>(), want[i].colour);
        EXPECT_EQ(row->data(RowList::TrailingBoldRole).toBool(), want[i].bold);
        // No row on this screen is marked for the bin.
        EXPECT_FALSE(row->data(RowList::BinRole).toBool());
    }
    // The subtitle is the price as money() formats it, so 2.5 is checked through that same
    // function and not through a fixed string.
    EXPECT_EQ(list()->item(1)->data(RowList::SubtitleRole).toString(), money(2.5));
    // Only the untracked label asks for the small trailing text, and the next test measures how
    // big that text is drawn.
    EXPECT_TRUE(list()->item(4)->data(RowList::TrailingSmallRole).toBool());
}

// "Not tracked" is drawn at 12 points, not 12 pixels: its letters cover what the text covers at
// 12 points.
TEST_F(ItemsScreenTest, NotTrackedIsDrawnAtTwelvePoints)
{
    addItem("Untracked", 5);
    openItems();
    RowList *l = list();
    ASSERT_EQ(l->count(), 1);
    const QRect r = l->visualItemRect(l->item(0));
    // Drawn for a screen of 96 dots per inch, where a point is larger than a pixel (the test
    // screen has 72, where the two are the same).
    QImage shot(l->viewport()->size(), QImage::Format_ARGB32);
    // 3780 dots per metre gives the image the resolution the comment above describes. A font's
    // point size is turned into pixels at that resolution when the font is drawn.
    shot.setDotsPerMeterX(3780);
    shot.setDotsPerMeterY(3780);
    shot.fill(Qt::white);
    l->viewport()->render(&shot);
    QFont f = l->font();
    f.setPointSizeF(12);
    // The metrics are taken on the image, so the 12-point font is measured at the image's
    // resolution and not the screen's.
    const QFontMetrics fm(f, &shot);
    const QString text = L10n::t("notTracked");
    // The sample is taken just inside the row's top right corner, which is the row background with
    // no text on it.
    const QColor background = shot.pixelColor(r.right() - 2, r.top() + 2);
    QRect ink;
    // The scan runs from a little right of the row's end back past the text's width plus a margin.
    // Each pixel that differs from the background grows the ink rectangle, which ends up framing
    // the drawn label.
    for (int y = r.top() + 1; y < r.bottom() - 1; ++y)
        for (int x = r.right() - 16 - fm.horizontalAdvance(text) - 20; x < r.right() - 8; ++x)
            if (shot.pixelColor(x, y) != background)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty()) << "the label is drawn";
    const QRect want = fm.tightBoundingRect(text);
    // The small allowances cover antialiased edges. Text drawn at 12 pixels on this 96-dpi image
    // would be clearly smaller than these metrics, so the check still tells the two apart.
    EXPECT_NEAR(ink.width(), want.width(), 3);
    EXPECT_NEAR(ink.height(), want.height(), 2);
}

TEST_F(ItemsScreenTest, SearchReloadsOnEveryChange)
{
    addItem("Cappuccino", 3);
    addItem("Espresso", 2);
    addItem("Cake", 4);
    openItems();
    auto *search = screen->findChild<QLineEdit *>("itemsSearch");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->placeholderText(), L10n::t("search"));
    // Focus is set after the screen opens, so the wait is needed before typing.
    EXPECT_TRUE(waitFor([&] { return search->hasFocus(); })) << "the search has the focus";
    QTest::keyClicks(search, "ca");
    // Lowercase "ca" matches "Cake" and "Cappuccino", so the match ignores case. "Espresso" drops
    // out. The expected order is not the order the items were inserted.
    EXPECT_TRUE(waitFor([&] { return titles(list()) == QStringList{"Cake", "Cappuccino"}; }));
    QTest::keyClick(search, Qt::Key_P);
    EXPECT_TRUE(waitFor([&] { return titles(list()) == QStringList{"Cappuccino"}; }));
    // The field now holds "capzzz", which matches nothing. The list makes way for the empty label.
    QTest::keyClicks(search, "zzz");
    auto *empty = screen->findChild<QLabel *>("itemsEmpty");
    EXPECT_TRUE(waitFor([&] { return empty->isVisible(); }));
    EXPECT_EQ(empty->text(), L10n::t("noItems"));
    // A text of only blanks counts as no search: every item comes back and the list is shown
    // again.
    search->setText("   ");
    EXPECT_TRUE(waitFor([&] { return list()->count() == 3 && list()->isVisible(); }))
        << "blanks list every item";
}

TEST_F(ItemsScreenTest, AddAnItemWithPhotoRateAndTrackedStock)
{
    openItems();
    // With no items at all, the empty label shows when the section opens.
    EXPECT_TRUE(screen->findChild<QLabel *>("itemsEmpty")->isVisible());
    QWidget *dialog = openNew();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), L10n::t("addItem"));
    // A new item has no variants to manage and nothing to delete, so both buttons are missing, not
    // just hidden.
    EXPECT_EQ(dialog->findChild<QPushButton *>("itemManageVariants"), nullptr);
    EXPECT_EQ(dialog->findChild<QPushButton *>("itemDelete"), nullptr);
    EXPECT_TRUE(waitFor([&] { return line(dialog, "itemName")->hasFocus(); }));
    auto *unit = dialog->findChild<QComboBox *>("itemUnit");
    EXPECT_EQ(unit->currentText(), "pc");
    QStringList units;
    for (int i = 0; i < unit->count(); ++i)
        units << unit->itemText(i);
    EXPECT_EQ(units, (QStringList{"pc", "kg", "g", "l", "ml"}));
    auto *vat = dialog->findChild<VatRateField *>("itemVat");
    // A new item starts on the inherit choice, not on a fixed rate.
    EXPECT_EQ(vat->selectedKey(), kVatInheritKey);
    // Entry 1 is the first real rate after the inherit entry. It is shown by its name with the
    // percent.
    EXPECT_EQ(vat->dropDown()->itemText(1), "Standard 22%") << "the rates' names are shown";

    // A 1200 by 800 photo is stored as 400 by 267: scaled to 400 wide with its shape kept, 800 ×
    // 400 / 1200 = 266.7, which rounds to 267.
    chooseFilesFrom(photoFile(1200, 800, Qt::blue));
    ASSERT_TRUE(clickChild(dialog, "choosePhoto"));
    auto *remove = dialog->findChild<QToolButton *>("removePhoto");
    ASSERT_TRUE(waitFor([&] { return remove->isVisible(); }));
    EXPECT_TRUE(dialog->findChild<QLabel *>("photoPreview")->isVisible());

    // The name is typed with blanks on both sides and stored as "Latte", so the name is trimmed.
    QTest::keyClicks(line(dialog, "itemName"), "  Latte ");
    // A comma works as the decimal mark: "2,5" is stored as 2.5.
    QTest::keyClicks(line(dialog, "itemPrice"), "2,5");
    pick(unit, "kg");
    QWidget *reorderField = line(dialog, "itemReorder");
    // The reorder field shows only while the stock field holds a number.
    EXPECT_FALSE(reorderField->isVisible());
    QTest::keyClicks(line(dialog, "itemInventory"), "   ");
    EXPECT_FALSE(reorderField->isVisible()) << "blanks are no stock";
    // This is typed after the blanks, so the field holds "   10". It reads as 10 and shows the
    // reorder field, so leading blanks are allowed.
    QTest::keyClicks(line(dialog, "itemInventory"), "10");
    EXPECT_TRUE(reorderField->isVisible());
    QTest::keyClicks(line(dialog, "itemReorder"), "3");
    // The barcode is trimmed in the same way as the name.
    QTest::keyClicks(line(dialog, "itemBarcode"), " 8001 ");
    // Picked by data, so "10" is the rate key for a 10 percent rate, and 10 is what is stored.
    pick(vat->dropDown(), "10");
    save(dialog);

    ASSERT_EQ(count("items"), 1);
    const Item i = stored(one("SELECT id FROM items").toLongLong());
    EXPECT_EQ(i.name, "Latte");
    EXPECT_EQ(i.price, 2.5);
    EXPECT_EQ(i.unit, "kg");
    EXPECT_EQ(i.inventory, 10.0);
    EXPECT_EQ(i.reorderThreshold, 3.0);
    EXPECT_EQ(i.barcode, "8001");
    EXPECT_EQ(i.taxPercent, 10.0);
    EXPECT_EQ(imageOfText(i.photoBase64).size(), QSize(400, 267));
    EXPECT_FALSE(i.parentItemId.has_value());
    // The creator and last editor both come from the session's staff member, here the admin.
    EXPECT_EQ(i.createdByStaffId, admin.id);
    EXPECT_EQ(i.createdByStaffName, "Ada");
    EXPECT_EQ(i.updatedByStaffId, admin.id);
    EXPECT_EQ(i.updatedByStaffName, "Ada");
    EXPECT_EQ(titles(list()), QStringList{"Latte"});
}

TEST_F(ItemsScreenTest, ThePhotoComesThroughTheOpenFileDialog)
{
    const QString path = photoFile(300, 200, Qt::green);
    openItems();
    QWidget *dialog = openNew();
    ASSERT_TRUE(clickChild(dialog, "choosePhoto"));
    // No chooser was set, so the real QFileDialog opens under this object name.
    auto *files = qobject_cast<QFileDialog *>(waitForWindow("imageFileDialog"));
    ASSERT_NE(files, nullptr);
    files->selectFile(path);
    // accept is a slot, so it can be invoked by name to close the dialog as if the user had
    // confirmed the file.
    QMetaObject::invokeMethod(files, "accept");
    ASSERT_TRUE(waitFor([&] { return dialog->findChild<QToolButton *>("removePhoto")->isVisible(); }));
    QTest::keyClicks(line(dialog, "itemName"), "Mint");
    save(dialog);
    const Item i = stored(one("SELECT id FROM items").toLongLong());
    // A 300 by 200 photo is stored at its own size. Only larger photos are scaled down, as with
    // the 1200 by 800 one above.
    EXPECT_EQ(imageOfText(i.photoBase64).size(), QSize(300, 200));
}

TEST_F(ItemsScreenTest, CancelledOrUnreadablePictureKeepsThePhoto)
{
    const QString text = tmp.path("notes.txt");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    openItems();
    QWidget *dialog = openNew();
    auto *error = dialog->findChild<QLabel *>("itemPhotoError");
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(error->isVisible());
    // The file exists but holds text, so reading it as a picture fails.
    chooseFilesFrom(text);
    ASSERT_TRUE(clickChild(dialog, "choosePhoto"));
    ASSERT_TRUE(waitFor([&] { return error->isVisible(); })) << "an unreadable file says so";
    EXPECT_EQ(error->text(), L10n::t("pictureUnreadable"));
    EXPECT_FALSE(dialog->findChild<QToolButton *>("removePhoto")->isVisible());
    setImageFileChooser(
        [](QWidget *, const QString &) { return QtFuture::makeReadyFuture(std::optional<QString>()); });
    ASSERT_TRUE(clickChild(dialog, "choosePhoto"));
    // A cancel changes nothing that can be seen, so a fixed wait stands in for a condition to wait
    // on.
    QTest::qWait(100);
    EXPECT_FALSE(dialog->findChild<QToolButton *>("removePhoto")->isVisible());
    // A picture that reads takes the message away.
    chooseFilesFrom(photoFile(300, 200, Qt::green));
    ASSERT_TRUE(clickChild(dialog, "choosePhoto"));
    ASSERT_TRUE(waitFor([&] { return dialog->findChild<QToolButton *>("removePhoto")->isVisible(); }));
    EXPECT_FALSE(error->isVisible());
    // Cancelling a new item stores nothing, photo included.
    ASSERT_TRUE(clickChild(dialog, "itemCancel"));
    EXPECT_TRUE(windowGone("itemDialog"));
    EXPECT_EQ(count("items"), 0);
}

TEST_F(ItemsScreenTest, AnUnreadableFileLeavesAStoredPhotoAsItWas)
{
    Item tea;
    tea.name = QStringLiteral("Tea");
    tea.photoBase64 = pngText(Qt::red);
    const qint64 id = await(db.insertItem(tea));
    openItems();
    QWidget *dialog = openRow("Tea");
    // This path is never created, so reading it fails the same way a non-picture file does.
    chooseFilesFrom(tmp.path("missing.jpg"));
    ASSERT_TRUE(clickChild(dialog, "choosePhoto"));
    auto *error = dialog->findChild<QLabel *>("itemPhotoError");
    ASSERT_TRUE(waitFor([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), L10n::t("pictureUnreadable"));
    // The failed read leaves the photo loaded from the database in the preview, and saving writes
    // it back unchanged.
    EXPECT_TRUE(dialog->findChild<QLabel *>("photoPreview")->isVisible());
    save(dialog);
    EXPECT_EQ(stored(id).photoBase64, tea.photoBase64);
}

TEST_F(ItemsScreenTest, UnchangedSaveKeepsPriceUnitAndCreator)
{
    Item espresso;
    espresso.name = QStringLiteral("Espresso");
    espresso.price = 3.125;
    espresso.unit = QStringLiteral("cup");
    espresso.inventory = 7;
    espresso.taxPercent = 4;
    espresso.photoBase64 = pngText(Qt::red);
    espresso.createdByStaffId = 99;
    espresso.createdByStaffName = QStringLiteral("Founder");
    const qint64 id = await(db.insertItem(espresso));
    // The edit is saved as a different staff member than the creator, so creator and editor can be
    // told apart.
    session.set(clerk);
    openItems();
    QWidget *dialog = openRow("Espresso");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), L10n::t("editItem"));
    // Three decimals are kept in the price field. Later, 12.5 shows as "12.50", so prices show at
    // least two decimals.
    EXPECT_EQ(line(dialog, "itemPrice")->text(), "3.125");
    EXPECT_EQ(line(dialog, "itemInventory")->text(), "7");
    // "cup" is not among the dialog's units, so the box falls back to its first entry. The stored
    // unit stays "cup" because the box was not touched.
    EXPECT_EQ(dialog->findChild<QComboBox *>("itemUnit")->currentText(), "pc")
        << "an unknown unit shows as pc";
    // A stored rate of 4 is matched to the named entry and does not show as a custom figure.
    EXPECT_EQ(dialog->findChild<VatRateField *>("itemVat")->dropDown()->currentText(), "Super-reduced 4%");
    save(dialog);
    const Item i = stored(id);
    EXPECT_EQ(i.price, 3.125);
    EXPECT_EQ(i.unit, "cup");
    EXPECT_EQ(i.inventory, 7.0);
    EXPECT_EQ(i.taxPercent, 4.0);
    EXPECT_EQ(i.photoBase64, espresso.photoBase64);
    // The creator fields keep their stored values, and only the updater fields take the clerk.
    EXPECT_EQ(i.createdByStaffId, OptId(99));
    EXPECT_EQ(i.createdByStaffName, "Founder");
    EXPECT_EQ(i.updatedByStaffId, clerk.id);
    EXPECT_EQ(i.updatedByStaffName, "Carl");
}

TEST_F(ItemsScreenTest, StockShowsWithoutFloatNoiseAndAnUnchangedSaveKeepsTheStoredNumber)
{
    // The sum is slightly above 0.3 in binary floating point, so an exact compare against the
    // stored value proves nothing was rounded.
    const double noisy = 0.1 + 0.2; // 0.30000000000000004
    const qint64 id = addItem("Flour", 2, noisy, 15.149999999999999);
    openItems();
    // Both the row label and the dialog show 0.3, not the long binary expansion.
    EXPECT_EQ(list()->item(0)->data(RowList::TrailingRole).toString(), L10n::t("stock") + ": 0.3");
    QWidget *dialog = openRow("Flour");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(line(dialog, "itemInventory")->text(), "0.3");
    // 15.149999999999999 shows as 15.15, rounded to a short form.
    EXPECT_EQ(line(dialog, "itemReorder")->text(), "15.15");
    save(dialog);
    // A field that was not edited stores the exact number read from the database. The shortened
    // text it shows is not read back on save.
    EXPECT_EQ(stored(id).inventory, noisy);
    EXPECT_EQ(stored(id).reorderThreshold, 15.149999999999999);

    // What is typed is stored as typed, the same digits retyped included.
    dialog = openRow("Flour");
    ASSERT_NE(dialog, nullptr);
    retype(dialog, "itemInventory", "0.35");
    save(dialog);
    EXPECT_EQ(stored(id).inventory, 0.35);
}

// Clearing the stock hides the reorder field but keeps its stored value. The threshold is still
// there if stock is tracked again later.
TEST_F(ItemsScreenTest, ClearingStockKeepsTheThresholdAndRemovingThePhotoStoresNone)
{
    Item tea;
    tea.name = QStringLiteral("Tea");
    tea.price = 12.5;
    tea.inventory = 8;
    tea.reorderThreshold = 3;
    tea.photoBase64 = pngText(Qt::red);
    const qint64 id = await(db.insertItem(tea));
    openItems();
    QWidget *dialog = openRow("Tea");
    EXPECT_EQ(line(dialog, "itemPrice")->text(), "12.50");
    EXPECT_TRUE(line(dialog, "itemReorder")->isVisible());
    EXPECT_EQ(line(dialog, "itemReorder")->text(), "3");
    retype(dialog, "itemInventory", "");
    // The reorder field hides as soon as the stock field is emptied, before any save.
    EXPECT_FALSE(line(dialog, "itemReorder")->isVisible());
    ASSERT_TRUE(clickChild(dialog, "removePhoto"));
    EXPECT_FALSE(dialog->findChild<QToolButton *>("removePhoto")->isVisible());
    EXPECT_FALSE(dialog->findChild<QLabel *>("photoPreview")->isVisible());
    save(dialog);
    const Item i = stored(id);
    EXPECT_FALSE(i.inventory.has_value());
    EXPECT_EQ(i.reorderThreshold, 3.0);
    EXPECT_EQ(i.photoBase64, QString());
    // The raw column is read too, so the removed photo is stored as an empty text, as the Item
    // check above also expects.
    EXPECT_EQ(one(QStringLiteral("SELECT photo_base64 FROM items WHERE id=%1").arg(id)).toString(),
              QString());
    // The list shows the untracked label once the reload that save waited for is done.
    EXPECT_EQ(list()->item(0)->data(RowList::TrailingRole).toString(), L10n::t("notTracked"));
}

TEST_F(ItemsScreenTest, BlankNameKeepsTheDialogWithEverythingTyped)
{
    openItems();
    QWidget *dialog = openNew();
    chooseFilesFrom(photoFile(300, 200, Qt::blue));
    ASSERT_TRUE(clickChild(dialog, "choosePhoto"));
    ASSERT_TRUE(waitFor([&] { return dialog->findChild<QToolButton *>("removePhoto")->isVisible(); }));
    // The name holds only blanks, which counts as no name once trimmed.
    QTest::keyClicks(line(dialog, "itemName"), "   ");
    QTest::keyClicks(line(dialog, "itemPrice"), "4");
    QTest::keyClicks(line(dialog, "itemInventory"), "7");
    QTest::keyClicks(line(dialog, "itemBarcode"), "8001");
    // Focus is put on the barcode so the next checks can show that a refused save moves it to the
    // name field.
    line(dialog, "itemBarcode")->setFocus();
    ASSERT_TRUE(clickChild(dialog, "itemSave"));
    // A refused save closes nothing and loads nothing, so a short fixed wait is used instead.
    QTest::qWait(50);
    EXPECT_TRUE(dialog->isVisible());
    auto *error = dialog->findChild<QLabel *>("itemNameError");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), L10n::t("itemNameRequired"));
    EXPECT_EQ(dialog->focusWidget(), line(dialog, "itemName")) << "the focus goes where the fault is";
    EXPECT_EQ(line(dialog, "itemName")->text(), "   ");
    EXPECT_EQ(line(dialog, "itemPrice")->text(), "4");
    EXPECT_EQ(line(dialog, "itemInventory")->text(), "7");
    EXPECT_EQ(line(dialog, "itemBarcode")->text(), "8001");
    EXPECT_TRUE(dialog->findChild<QToolButton *>("removePhoto")->isVisible()) << "the photo stays";
    EXPECT_EQ(count("items"), 0);
    // A refused name shows only under the field. No toast appears and nothing reaches the
    // database.
    EXPECT_EQ(toastText(), QString());

    // Typing hides the message; the name then saves with all the rest.
    QTest::keyClicks(line(dialog, "itemName"), "Scone");
    EXPECT_FALSE(error->isVisible());
    save(dialog);
    const Item i = stored(one("SELECT id FROM items").toLongLong());
    EXPECT_EQ(i.name, "Scone");
    EXPECT_EQ(i.price, 4.0);
    EXPECT_EQ(i.inventory, 7.0);
    EXPECT_EQ(i.barcode, "8001");
    EXPECT_EQ(imageOfText(i.photoBase64).size(), QSize(300, 200));
}

TEST_F(ItemsScreenTest, ANumberThatDoesNotReadIsShownUnderItsFieldAndNothingIsStored)
{
    const qint64 tea = [&] {
        Item i;
        i.name = QStringLiteral("Tea");
        i.price = 12.5;
        i.inventory = 8;
        i.reorderThreshold = 3;
        return await(db.insertItem(i));
    }();
    openItems();
    struct Case
    {
        const char *field;
        const char *text;
    };
    // Each text fails to read as a number. It may have too many points, a currency sign, a
    // thousands separator next to a decimal point, infinity, a doubled sign or a trailing word.
    // "1,000.50" fails even though a lone comma works as the decimal mark.
    const Case cases[] = {
        {"itemPrice", "abc"},      {"itemPrice", "1.2.3"}, {"itemPrice", "12€"},
        {"itemPrice", "1,000.50"}, {"itemPrice", "inf"},   {"itemInventory", "five"},
        {"itemInventory", "--1"},  {"itemReorder", "x"},   {"itemReorder", "3 pcs"},
    };
    // Each case runs on a new item and on the stored Tea. Both paths must refuse before anything
    // is written.
    for (bool existing : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.field) + " = " + c.text + (existing ? " (Tea)" : " (new)"));
            QWidget *dialog = existing ? openRow("Tea") : openNew();
            ASSERT_NE(dialog, nullptr);
            // A new item is given a valid name, price and stock, so the case's field is the only
            // one at fault. Stock also makes the reorder field shown.
            if (!existing) {
                QTest::keyClicks(line(dialog, "itemName"), "Scone");
                QTest::keyClicks(line(dialog, "itemPrice"), "2");
                QTest::keyClicks(line(dialog, "itemInventory"), "5");
            }
            line(dialog, c.field)->setText(QString::fromUtf8(c.text)); // "€" can't be key-clicked
            ASSERT_TRUE(clickChild(dialog, "itemSave"));
            QTest::qWait(50);
            expectNumberRefused(dialog, c.field, QString::fromUtf8(c.text));
            // Every visible label whose name ends in "Error" is counted. Exactly one means a bad
            // number does not set off messages on other fields.
            int shownErrors = 0;
            for (QLabel *l : dialog->findChildren<QLabel *>())
                if (l->objectName().endsWith("Error") && l->isVisible())
                    ++shownErrors;
            EXPECT_EQ(shownErrors, 1) << "only the field at fault";
            ASSERT_TRUE(clickChild(dialog, "itemCancel"));
            ASSERT_TRUE(windowGone("itemDialog"));
            // One row, Tea, means no refused new item was ever written.
            EXPECT_EQ(count("items"), 1);
            const Item t = stored(tea);
            EXPECT_EQ(t.price, 12.5);
            EXPECT_EQ(t.inventory, 8.0);
            EXPECT_EQ(t.reorderThreshold, 3.0);
        }
    }
}

TEST_F(ItemsScreenTest, EmptyOptionalNumbersKeepTheirDefaultsAndACorrectedNumberSaves)
{
    openItems();
    QWidget *dialog = openNew();
    QTest::keyClicks(line(dialog, "itemName"), "Water");
    // A price of only blanks is no price. It is stored as 0 and not refused.
    QTest::keyClicks(line(dialog, "itemPrice"), "   ");
    save(dialog);
    Item i = stored(one("SELECT id FROM items").toLongLong());
    EXPECT_EQ(i.price, 0.0) << "an empty price is 0";
    EXPECT_FALSE(i.inventory.has_value()) << "an empty stock is not tracked";
    EXPECT_FALSE(i.reorderThreshold.has_value());

    // Corrected after the message, the number saves as typed, a comma included.
    dialog = openRow("Water");
    retype(dialog, "itemPrice", "one");
    ASSERT_TRUE(clickChild(dialog, "itemSave"));
    auto *error = dialog->findChild<QLabel *>("itemPriceError");
    ASSERT_TRUE(waitFor([&] { return error->isVisible(); }));
    // Retyping clears the field and types again, which hides the message before save is pressed.
    retype(dialog, "itemPrice", "1,5");
    EXPECT_FALSE(error->isVisible());
    save(dialog);
    EXPECT_EQ(stored(*i.id).price, 1.5);
}

TEST_F(ItemsScreenTest, ACustomRateThatDoesNotReadStaysInSightAndTheStoredRateStays)
{
    Item soda;
    soda.name = QStringLiteral("Soda");
    soda.taxPercent = 10;
    const qint64 id = await(db.insertItem(soda));
    openItems();
    QWidget *dialog = openRow("Soda");
    auto *vat = dialog->findChild<VatRateField *>("itemVat");
    // Picking the custom key shows a free-entry field and focuses it.
    pick(vat->dropDown(), kVatCustomKey);
    ASSERT_TRUE(waitFor([&] { return vat->customField()->hasFocus(); }));
    QTest::keyClicks(vat->customField(), "abc");
    // Another field redraws the dialog: the typed rate isn't replaced by the stored one.
    line(dialog, "itemInventory")->setFocus();
    QTest::keyClicks(line(dialog, "itemInventory"), "5");
    EXPECT_EQ(vat->selectedKey(), kVatCustomKey);
    EXPECT_TRUE(vat->customField()->isVisible());
    ASSERT_TRUE(clickChild(dialog, "itemSave"));
    QTest::qWait(50);
    EXPECT_TRUE(dialog->isVisible());
    auto *error = dialog->findChild<QLabel *>("itemVatError");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), L10n::t("fieldNotANumber"));
    EXPECT_EQ(vat->customField()->text(), "abc");
    EXPECT_EQ(dialog->focusWidget(), vat->customField());
    // Nothing is written: the stored rate stays 10 and the stock typed before the refusal is not
    // stored.
    EXPECT_EQ(stored(id).taxPercent, 10.0);
    EXPECT_FALSE(stored(id).inventory.has_value());

    // "vatRateCustom" is the object name of the rate field's free-entry box, so the shared retype
    // helper can reach it inside the dialog.
    retype(dialog, "vatRateCustom", "7,5");
    EXPECT_FALSE(error->isVisible());
    save(dialog);
    EXPECT_EQ(stored(id).taxPercent, 7.5);
    EXPECT_EQ(stored(id).inventory, 5.0);
}

TEST_F(ItemsScreenTest, AThresholdThatDoesNotReadStaysInSightOnceStockIsCleared)
{
    openItems();
    QWidget *dialog = openNew();
    QTest::keyClicks(line(dialog, "itemName"), "Flour");
    QTest::keyClicks(line(dialog, "itemInventory"), "5");
    // The threshold is typed while stock shows the field, and clearing the stock then hides it
    // with "low" still inside.
    QTest::keyClicks(line(dialog, "itemReorder"), "low");
    retype(dialog, "itemInventory", "");
    EXPECT_FALSE(line(dialog, "itemReorder")->isVisible());
    ASSERT_TRUE(clickChild(dialog, "itemSave"));
    QTest::qWait(50);
    EXPECT_TRUE(dialog->isVisible());
    // A refused save shows the hidden field again, so the message and the focus have somewhere
    // visible to go.
    EXPECT_TRUE(line(dialog, "itemReorder")->isVisible()) << "the field the message is about shows";
    EXPECT_EQ(dialog->focusWidget(), line(dialog, "itemReorder"));
    EXPECT_TRUE(dialog->findChild<QLabel *>("itemReorderError")->isVisible());
    EXPECT_EQ(line(dialog, "itemReorder")->text(), "low");
    EXPECT_EQ(count("items"), 0);
    // Cleared, the threshold means none, and the field hides again with the stock untracked.
    retype(dialog, "itemReorder", "");
    save(dialog);
    const Item i = stored(one("SELECT id FROM items").toLongLong());
    EXPECT_FALSE(i.inventory.has_value());
    EXPECT_FALSE(i.reorderThreshold.has_value());
}

TEST_F(ItemsScreenTest, FailedSaveKeepsTheDialogAndSaveRunsOnce)
{
    openItems();
    // The trigger makes every insert into items fail with the given message. That message must
    // reach the toast.
    sqlExec(dbPath(),
            "CREATE TRIGGER refuse BEFORE INSERT ON items BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    QWidget *dialog = openNew();
    QTest::keyClicks(line(dialog, "itemName"), "Scone");
    QTest::keyClicks(line(dialog, "itemPrice"), "2");
    ASSERT_TRUE(clickChild(dialog, "itemSave"));
    EXPECT_TRUE(waitFor([&] { return toastText().contains("disk says no"); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(line(dialog, "itemName")->text(), "Scone");
    // The button is enabled again after the failure, so the user can retry without reopening the
    // dialog.
    EXPECT_TRUE(dialog->findChild<QPushButton *>("itemSave")->isEnabled());

    sqlExec(dbPath(), "DROP TRIGGER refuse");
    auto *saveButton = dialog->findChild<QPushButton *>("itemSave");
    const int before = loads;
    // Two clicks and a Return in the name field all reach the dialog before it closes. Return also
    // triggers save.
    QTest::mouseClick(saveButton, Qt::LeftButton);
    QTest::mouseClick(saveButton, Qt::LeftButton);
    QTest::keyClick(line(dialog, "itemName"), Qt::Key_Return);
    EXPECT_TRUE(windowGone("itemDialog"));
    EXPECT_TRUE(reloadedSince(before));
    // The wait gives any second save time to land before the rows are counted. One row means the
    // save ran once.
    QTest::qWait(50);
    EXPECT_EQ(count("items"), 1);
}

TEST_F(ItemsScreenTest, ManageVariantsLeavesTheEditUnsavedAndReloadsOnReturn)
{
    const qint64 id = addItem("T-shirt", 15);
    openItems();
    QWidget *dialog = openRow("T-shirt");
    // The rename is typed but never saved. Leaving for the variants screen drops it.
    retype(dialog, "itemName", "Polo");
    ASSERT_TRUE(clickChild(dialog, "itemManageVariants"));
    EXPECT_TRUE(windowGone("itemDialog"));
    auto *variants = shell->findChild<ItemVariantsScreen *>();
    ASSERT_NE(variants, nullptr);
    EXPECT_TRUE(waitFor([&] { return variants->isVisible(); }));
    // The variants title uses the stored name, not the unsaved "Polo".
    EXPECT_EQ(variants->findChild<QLabel *>("variantsTitle")->text(), L10n::t("variants") + ": T-shirt");
    EXPECT_EQ(stored(id).name, "T-shirt") << "nothing typed is saved";
    // The item changes meanwhile; leaving the variants shows it.
    await(db.updateItem([&] {
        Item i = stored(id);
        i.price = 18;
        return i;
    }()));
    const int before = loads;
    ASSERT_TRUE(clickChild(variants, "variantsBack"));
    // Coming back triggers a reload, so the list shows the new price of 18 and not the one loaded
    // before.
    EXPECT_TRUE(reloadedSince(before));
    EXPECT_EQ(list()->item(0)->data(RowList::SubtitleRole).toString(), money(18));
    EXPECT_TRUE(waitFor([&] { return screen->isVisible(); }));
}

TEST_F(ItemsScreenTest, DeleteRefusedDeclinedAndDone)
{
    const qint64 id = addItem("Bagel", 2);
    openItems();
    // Refused: a member without the permission turns the switch-staff prompt down.
    session.set(clerk);
    QWidget *dialog = openRow("Bagel");
    ASSERT_TRUE(clickChild(dialog, "itemDelete"));
    refusePrompt();
    QTest::qWait(50);
    EXPECT_EQ(count("items"), 1);
    EXPECT_TRUE(windowGone("confirmDialog"));

    // Declined.
    session.set(admin);
    dialog = openRow("Bagel");
    ASSERT_TRUE(clickChild(dialog, "itemDelete"));
    QWidget *confirm = waitForWindow("confirmDialog");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), L10n::t("deleteItemQ"));
    // Saying no in the confirm dialog leaves the item in place.
    answerConfirm(false);
    QTest::qWait(50);
    EXPECT_EQ(count("items"), 1);

    // Done: its variant stays as an ordinary item.
    Item v;
    v.name = QStringLiteral("Bagel (Sesame)");
    v.parentItemId = id;
    v.variantLabel = QStringLiteral("Sesame");
    await(db.insertItem(v));
    dialog = openRow("Bagel");
    ASSERT_TRUE(clickChild(dialog, "itemDelete"));
    const int before = loads;
    answerConfirm(true);
    EXPECT_TRUE(reloadedSince(before));
    // The items list shows no variants. The former variant now appears in it, so after the
    // parent's delete it is no longer linked as one.
    EXPECT_EQ(titles(list()), QStringList{"Bagel (Sesame)"});
}

TEST_F(ItemsScreenTest, FailedDeleteShowsItsError)
{
    addItem("Muffin", 2);
    openItems();
    // The trigger makes every delete from items fail, so the confirmed delete must surface the
    // database's message.
    sqlExec(dbPath(),
            "CREATE TRIGGER keep BEFORE DELETE ON items BEGIN SELECT RAISE(ABORT, 'item is locked'); END");
    QWidget *dialog = openRow("Muffin");
    ASSERT_TRUE(clickChild(dialog, "itemDelete"));
    answerConfirm(true);
    EXPECT_TRUE(waitFor([&] { return toastText().contains("item is locked"); }));
    EXPECT_EQ(count("items"), 1);
    // The row stays listed after the failed delete.
    EXPECT_EQ(titles(list()), QStringList{"Muffin"});
}

TEST_F(ItemsScreenTest, KeyboardOpensTheRowAndTheVatChoiceFollowsRedraws)
{
    addItem("Soda", 1.2);
    openItems();
    auto *search = screen->findChild<QLineEdit *>("itemsSearch");
    ASSERT_TRUE(waitFor([&] { return search->hasFocus(); }));
    // Return in the search moves the focus to the list.
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(list()->hasFocus());
    // Return on the current row opens its dialog, as a click would.
    QTest::keyClick(list(), Qt::Key_Return);
    QWidget *dialog = waitForWindow("itemDialog");
    ASSERT_NE(dialog, nullptr);
    // "Custom…" without typing: the next redraw once the focus has gone returns to the unchanged rate.
    auto *vat = dialog->findChild<VatRateField *>("itemVat");
    // Custom is chosen, but nothing is typed in it.
    pick(vat->dropDown(), kVatCustomKey);
    ASSERT_TRUE(waitFor([&] { return vat->customField()->hasFocus(); }));
    line(dialog, "itemInventory")->setFocus();
    QTest::keyClicks(line(dialog, "itemInventory"), "5");
    // With the custom field left empty and the focus gone, the redraw returns to the inherit
    // choice the item had.
    EXPECT_EQ(vat->selectedKey(), kVatInheritKey);
    save(dialog);
    // The inherit choice stores no rate at all, so the item takes the rate from elsewhere.
    EXPECT_FALSE(stored(one("SELECT id FROM items").toLongLong()).taxPercent.has_value());
}

TEST_F(ItemsScreenTest, AReloadKeepsTheScrollPositionAndTheCurrentItem)
{
    for (int i = 0; i < 40; ++i)
        addItem(QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')), i);
    openItems();
    QScrollBar *bar = list()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // The middle of the scroll range keeps the clicked row away from both ends, so a reset to the
    // top would show.
    const int middle = bar->maximum() / 2;
    bar->setValue(middle);
    // The row in the middle of the view, opened with a click where it stands.
    const QModelIndex shown = list()->indexAt(list()->viewport()->rect().center());
    ASSERT_TRUE(shown.isValid());
    const QString name = list()->item(shown.row())->text();
    // The row is clicked where it is drawn in the viewport, which needs the scrolled position to
    // be right.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(shown).center());
    QWidget *dialog = waitForWindow("itemDialog");
    ASSERT_NE(dialog, nullptr);
    retype(dialog, "itemPrice", "99");
    save(dialog);
    // After save and reload, the scroll value and the current row are what they were. The row
    // shows its new price of 99.
    EXPECT_EQ(bar->value(), middle);
    ASSERT_NE(list()->currentItem(), nullptr);
    EXPECT_EQ(list()->currentItem()->text(), name);
    EXPECT_EQ(list()->currentItem()->data(RowList::SubtitleRole).toString(), money(99));
    // A search that drops the current item leaves no row current.
    screen->findChild<QLineEdit *>("itemsSearch")->setText("Item 0");
    EXPECT_TRUE(waitFor([&] { return list()->count() == 10; }));
    EXPECT_EQ(list()->currentItem(), nullptr);
}

TEST_F(ItemsScreenTest, ALoadAfterTheSectionIsGoneChangesNothing)
{
    addItem("Juice", 3);
    openItems();
    // The QPointer becomes null when the screen is destroyed, which is how the test sees that
    // leaving the section destroyed it.
    QPointer<ItemsScreen> gone(screen);
    auto *search = screen->findChild<QLineEdit *>("itemsSearch");
    // Changing the search starts a load that is still running when the section is switched.
    search->setText("J"); // a load under way
    shell->selectSection(HomeShell::Customers);
    EXPECT_TRUE(waitFor([&] { return gone.isNull(); }));
    QTest::qWait(100); // the load completes with nobody to show it
    shell->selectSection(HomeShell::Items);
    auto *again = qobject_cast<ItemsScreen *>(shell->currentSection());
    ASSERT_NE(again, nullptr);
    // A new screen is built on return, with an empty search and no state from the load that ended
    // after the old one was gone.
    EXPECT_EQ(again->findChild<QLineEdit *>("itemsSearch")->text(), QString()) << "a new visit starts afresh";
}

// ---------------------------------------------------------------- variants

namespace {

// Fixture for the variants screen. SetUp adds a parent with its own price, unit, rate, photo and
// threshold, so each test can see which of these a variant takes.
class VariantsTest : public ItemsScreenTest
{
public:
    // Set only by openVariants, once the variants screen exists.
    ItemVariantsScreen *variants = nullptr;
    // Works like loads but counts the variants screen's own reloads. It starts after openVariants
    // connects.
    int variantLoads = 0;
    // Id of the parent added in SetUp.
    qint64 parentId = 0;

    void SetUp() override
    {
        ItemsScreenTest::SetUp();
        Item shirt;
        shirt.name = QStringLiteral("T-shirt");
        shirt.price = 15;
        shirt.unit = QStringLiteral("kg");
        shirt.taxPercent = 22;
        shirt.photoBase64 = pngText(Qt::red);
        shirt.reorderThreshold = 2;
        parentId = await(db.insertItem(shirt));
    }
    qint64 addVariant(const QString &label, double price, std::optional<double> rate = std::nullopt)
    {
        Item v;
        // The name is composed as the dialog composes it, "T-shirt (label)", so stored rows look
        // like ones saved through the UI.
        v.name = QStringLiteral("T-shirt (") + label + QLatin1Char(')');
        v.variantLabel = label;
        v.price = price;
        v.parentItemId = parentId;
        v.taxPercent = rate;
        // Creator fields are set here so a later save can show that variants are stored without
        // staff.
        v.createdByStaffId = admin.id;
        v.createdByStaffName = QStringLiteral("Ada");
        return await(db.insertItem(v));
    }
    void openVariants()
    {
        openItems();
        QWidget *dialog = openRow("T-shirt");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(clickChild(dialog, "itemManageVariants"));
        // The variants screen is created after the click, so the lambda stores it as soon as it
        // exists and the wait ends then.
        ASSERT_TRUE(
            waitFor([&] { return (variants = shell->findChild<ItemVariantsScreen *>()) != nullptr; }));
        QObject::connect(variants, &ItemVariantsScreen::loaded, variants, [this] { ++variantLoads; });
        // The first load may finish before the counter is connected, so readiness is checked
        // through isLoaded.
        ASSERT_TRUE(waitFor([&] { return variants->isLoaded(); }));
    }
    RowList *variantList() const { return variants->findChild<RowList *>("variantsList"); }
    QWidget *openVariantRow(int row)
    {
        clickRow(variantList(), row);
        return waitForWindow("variantDialog");
    }
    void saveVariant(QWidget *dialog)
    {
        const int before = variantLoads;
        ASSERT_TRUE(clickChild(dialog, "variantSave"));
        ASSERT_TRUE(windowGone("variantDialog"));
        // The variants screen reloads after a save, so the wait ends only once the new row can be
        // shown.
        ASSERT_TRUE(waitFor([&] { return variantLoads > before; }));
    }
};

} // namespace

TEST_F(VariantsTest, ANewVariantIsComposedFromItsParent)
{
    openVariants();
    auto *empty = variants->findChild<QLabel *>("variantsEmpty");
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), L10n::t("noVariants"));
    ASSERT_TRUE(clickChild(variants, "variantsAdd"));
    QWidget *dialog = waitForWindow("variantDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), L10n::t("addVariant"));
    EXPECT_EQ(dialog->findChild<QPushButton *>("variantDelete"), nullptr);
    EXPECT_TRUE(waitFor([&] { return line(dialog, "variantLabel")->hasFocus(); }));
    // The label field's hint shows an example label.
    EXPECT_EQ(line(dialog, "variantLabel")->placeholderText(), "Red / L");
    // A new variant's price field starts with the parent's price, with two decimals.
    EXPECT_EQ(line(dialog, "variantPrice")->text(), "15.00") << "the parent's price";
    EXPECT_EQ(line(dialog, "variantInventory")->text(), QString());
    // The label and barcode are typed with blanks on both sides and stored trimmed.
    QTest::keyClicks(line(dialog, "variantLabel"), " Red / L ");
    QTest::keyClicks(line(dialog, "variantInventory"), "4");
    QTest::keyClicks(line(dialog, "variantBarcode"), " 99 ");
    saveVariant(dialog);

    // Raw columns are read so that null and empty values show as stored, not as Item defaults.
    const auto rows = sqlQuery(dbPath(), "SELECT * FROM items WHERE parent_item_id IS NOT NULL");
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap &r = rows.first();
    // The name is composed as parent name, a space and the label in parentheses.
    EXPECT_EQ(r.value("name").toString(), "T-shirt (Red / L)");
    EXPECT_EQ(r.value("price").toDouble(), 15.0);
    EXPECT_EQ(r.value("inventory").toDouble(), 4.0);
    // The variant takes the parent's rate and unit, but not its threshold or its photo.
    EXPECT_TRUE(r.value("reorder_threshold").isNull());
    EXPECT_EQ(r.value("barcode").toString(), "99");
    EXPECT_EQ(r.value("tax_percent").toDouble(), 22.0);
    EXPECT_EQ(r.value("photo_base64").toString(), QString());
    EXPECT_EQ(r.value("unit").toString(), "kg");
    EXPECT_EQ(r.value("parent_item_id").toLongLong(), parentId);
    EXPECT_EQ(r.value("variant_label").toString(), "Red / L");
    // Every staff column is left empty or null for variants, even when an admin is signed in.
    EXPECT_TRUE(r.value("created_by_staff_id").isNull());
    EXPECT_EQ(r.value("created_by_staff_name").toString(), QString());
    EXPECT_TRUE(r.value("updated_by_staff_id").isNull());
    EXPECT_EQ(r.value("updated_by_staff_name").toString(), QString());

    // The variants list shows only the label as the row title, with the price as subtitle.
    EXPECT_EQ(titles(variantList()), QStringList{"Red / L"});
    EXPECT_EQ(variantList()->item(0)->data(RowList::SubtitleRole).toString(), money(15));
    // The parent stays the only row in the items list.
    EXPECT_EQ(titles(list()), QStringList{"T-shirt"}) << "variants stay out of the items list";
}

TEST_F(VariantsTest, EditingKeepsAnOwnRateAndComposesFromTheParentAsOpened)
{
    const qint64 blue = addVariant("Blue", 12.345, 5);
    const qint64 plain = addVariant("Plain", 10);
    openVariants();
    EXPECT_EQ(titles(variantList()), (QStringList{"Blue", "Plain"}));
    // The parent is renamed elsewhere: its variants keep their names until saved again, and the
    // screen composes from the parent it was opened with.
    Item parent = stored(parentId);
    parent.name = QStringLiteral("Tee");
    await(db.updateItem(parent));
    EXPECT_EQ(stored(blue).name, "T-shirt (Blue)");

    QWidget *dialog = openVariantRow(0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), L10n::t("editVariant"));
    EXPECT_EQ(line(dialog, "variantPrice")->text(), "12.345");
    // Saving Blue unchanged keeps "T-shirt (Blue)". The screen composes from the parent it loaded,
    // not from the renamed one.
    saveVariant(dialog);
    Item b = stored(blue);
    EXPECT_EQ(b.name, "T-shirt (Blue)");
    EXPECT_EQ(b.price, 12.345);
    EXPECT_EQ(b.taxPercent, 5.0) << "its own rate";
    // The creator fields set by addVariant are cleared by the save.
    EXPECT_FALSE(b.createdByStaffId.has_value()) << "variants are saved without staff";
    EXPECT_EQ(b.createdByStaffName, QString());

    dialog = openVariantRow(1);
    saveVariant(dialog);
    // Plain had no rate of its own. Saving it writes the parent's 22 into its row.
    EXPECT_EQ(stored(plain).taxPercent, 22.0) << "the parent's rate";
}

TEST_F(VariantsTest, BlankLabelSavesNothing)
{
    openVariants();
    ASSERT_TRUE(clickChild(variants, "variantsAdd"));
    QWidget *dialog = waitForWindow("variantDialog");
    QTest::keyClicks(line(dialog, "variantLabel"), "   ");
    ASSERT_TRUE(clickChild(dialog, "variantSave"));
    // A blank label closes the dialog without saving or showing a message, unlike a blank item
    // name, which keeps the dialog open.
    EXPECT_TRUE(windowGone("variantDialog"));
    QTest::qWait(50);
    // Only the parent remains in items.
    EXPECT_EQ(count("items"), 1);
    EXPECT_EQ(toastText(), QString());
}

TEST_F(VariantsTest, ANumberThatDoesNotReadKeepsTheVariantDialogOpen)
{
    const qint64 blue = addVariant("Blue", 12);
    openVariants();
    struct Case
    {
        const char *field;
        const char *text;
    };
    // Each text fails to read: plain letters, or a number followed by a currency word.
    const Case cases[] = {{"variantPrice", "abc"}, {"variantPrice", "12.00 EUR"}, {"variantInventory", "x"}};
    for (bool existing : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.field) + " = " + c.text + (existing ? " (Blue)" : " (new)"));
            QWidget *dialog = nullptr;
            if (existing) {
                dialog = openVariantRow(0);
            } else {
                ASSERT_TRUE(clickChild(variants, "variantsAdd"));
                dialog = waitForWindow("variantDialog");
                ASSERT_NE(dialog, nullptr);
                // A new variant needs a label so that the bad number is the only fault.
                QTest::keyClicks(line(dialog, "variantLabel"), "Red");
            }
            ASSERT_NE(dialog, nullptr);
            retype(dialog, c.field, QString::fromUtf8(c.text));
            ASSERT_TRUE(clickChild(dialog, "variantSave"));
            QTest::qWait(50);
            expectNumberRefused(dialog, c.field, QString::fromUtf8(c.text));
            ASSERT_TRUE(clickChild(dialog, "variantCancel"));
            ASSERT_TRUE(windowGone("variantDialog"));
            // Two rows, parent and Blue, mean nothing refused was written, either as a new row or
            // over Blue.
            EXPECT_EQ(count("items"), 2);
            EXPECT_EQ(stored(blue).price, 12.0);
            EXPECT_FALSE(stored(blue).inventory.has_value());
        }
    }
}

TEST_F(VariantsTest, DeletingAsksThePermissionButNoConfirmation)
{
    addVariant("Blue", 12);
    addVariant("Red", 12);
    openVariants();
    // The clerk lacks the permission, so deleting a variant first asks for a staff switch.
    // Refusing it deletes nothing.
    session.set(clerk);
    QWidget *dialog = openVariantRow(0);
    ASSERT_TRUE(clickChild(dialog, "variantDelete"));
    refusePrompt();
    QTest::qWait(50);
    EXPECT_EQ(count("items"), 3);

    session.set(admin);
    dialog = openVariantRow(0);
    const int before = variantLoads;
    // With the permission, the delete runs at once and the list reloads.
    ASSERT_TRUE(clickChild(dialog, "variantDelete"));
    EXPECT_TRUE(waitFor([&] { return variantLoads > before; }));
    // No confirm dialog appears within 100 milliseconds. Variants are deleted without being asked.
    EXPECT_TRUE(windowGone("confirmDialog", 100));
    EXPECT_EQ(titles(variantList()), QStringList{"Red"});
    EXPECT_EQ(count("items"), 2);
}

TEST_F(VariantsTest, FailedVariantSaveKeepsWhatWasTyped)
{
    openVariants();
    // The trigger makes every insert fail with a message that must reach the toast.
    sqlExec(dbPath(),
            "CREATE TRIGGER refuse BEFORE INSERT ON items BEGIN SELECT RAISE(ABORT, 'no room'); END");
    ASSERT_TRUE(clickChild(variants, "variantsAdd"));
    QWidget *dialog = waitForWindow("variantDialog");
    QTest::keyClicks(line(dialog, "variantLabel"), "Green");
    ASSERT_TRUE(clickChild(dialog, "variantSave"));
    EXPECT_TRUE(waitFor([&] { return toastText().contains("no room"); }));
    EXPECT_TRUE(dialog->isVisible());
    // The dialog stays open with the label as typed, so dropping the trigger and pressing save
    // again stores it.
    EXPECT_EQ(line(dialog, "variantLabel")->text(), "Green");
    sqlExec(dbPath(), "DROP TRIGGER refuse");
    saveVariant(dialog);
    EXPECT_EQ(titles(variantList()), QStringList{"Green"});
}

TEST_F(ItemsScreenTest, TheListFitsEveryWidthAndTheAddButtonNeverCoversTheLastRow)
{
    // Long names, one word and many, and a wide stock label on tracked rows.
    for (int i = 0; i < 30; ++i) {
        // Every third name is a single 120-letter word that cannot wrap. The next group is a long
        // phrase of many words, and the rest are short.
        const QString name = i % 3 == 0   ? QString(120, QChar('W'))
                             : i % 3 == 1 ? QString("Caffè macchiato doppio ").repeated(8)
                                          : QStringLiteral("Tea %1").arg(i);
        // A two-digit prefix keeps the names apart. Odd rows get a wide stock figure, so the
        // trailing label takes room on every other row.
        addItem(QStringLiteral("%1 ").arg(i, 2, 10, QLatin1Char('0')) + name, i,
                i % 2 ? std::optional<double>(123456.75) : std::nullopt);
    }
    openItems();
    auto *add = screen->findChild<QToolButton *>("itemsAdd");
    ASSERT_NE(add, nullptr);
    // Narrowing after a wider window too: rows must not keep an old width.
    for (const QSize size : {QSize(1920, 1080), QSize(1366, 768), QSize(1024, 600), QSize(700, 600),
                             QSize(1366, 768), QSize(560, 480)}) {
        shell->resize(size);
        // Zero-length waits and processEvents let the resize and the layout it sets off finish
        // before anything is measured.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        RowList *rows = list();
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        EXPECT_FALSE(rows->horizontalScrollBar()->isVisible());
        EXPECT_EQ(rows->horizontalScrollBar()->maximum(), 0);
        // The first row is exactly as wide as the viewport, and no horizontal scrolling is
        // possible, whatever the name's length.
        EXPECT_EQ(rows->visualItemRect(rows->item(0)).width(), rows->viewport()->width());

        scrollToEnd(rows);
        const QRect last = globalRect(rows->viewport(), rows->visualItemRect(rows->item(rows->count() - 1)));
        // After scrolling to the end, the last row lies fully inside the viewport and above the
        // add button, so the button covers none of it.
        EXPECT_TRUE(globalRect(rows->viewport()).contains(last)) << "the last row is in full view";
        EXPECT_LE(last.bottom(), globalRect(add).top()) << "and above the add button";
    }
    // So does the keyboard: End, then up and down again.
    RowList *rows = list();
    rows->verticalScrollBar()->setValue(0);
    rows->setFocus();
    rows->setCurrentRow(0);
    // End jumps to the last row, then Up and Down move one row each. After every key the current
    // row must be in full view and clear of the button.
    for (const Qt::Key key : {Qt::Key_End, Qt::Key_Up, Qt::Key_Down}) {
        QTest::keyClick(rows, key);
        const QRect current = globalRect(rows->viewport(), rows->visualRect(rows->currentIndex()));
        EXPECT_TRUE(globalRect(rows->viewport()).contains(current)) << key;
        EXPECT_LE(current.bottom(), globalRect(add).top()) << key;
    }
    // End, Up, Down ends back on the last row.
    EXPECT_EQ(rows->currentRow(), rows->count() - 1);

    // A short list needs no scrolling to stay clear of the button.
    screen->findChild<QLineEdit *>("itemsSearch")->setText("Tea 5");
    ASSERT_TRUE(waitFor([&] { return list()->count() == 1; }));
    EXPECT_FALSE(list()->verticalScrollBar()->isVisible());
}
