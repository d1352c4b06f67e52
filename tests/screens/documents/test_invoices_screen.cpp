/*
 * Exercises the invoices list screen against a real database file: date-range and item filters
 * with their chips and filter sheet, the empty text, a failed read, returns from detail and editor
 * screens inside the home shell, and page-by-page reading of a long file. The fixture logs a
 * member in, creates three items and writes documents straight into the database. It then builds
 * the screen with a fixed clock. Every screen action that reads again is followed by waiting for
 * loadCount to rise, so each check sees that read's result. The paged fixture reuses all of this
 * and passes a page size to the screen.
 */
#include "db_support.h"
#include "text/format.h"
#include "text/l10n.h"
#include "screens/documents/document_list_model.h"
#include "screens/documents/invoice_detail.h"
#include "screens/documents/invoices_screen.h"
#include "screens/shell/document_routes.h"
#include "screens/shell/home_shell.h"
#include "screens/shell/sections.h"
#include "data/settings.h"
#include "staff_fixture.h"
#include "widgets/item_picker.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>

using namespace testsupport;

namespace {

// The fixed "now" handed to the screen as its clock, so "today" in the date picker and one-day
// ranges never depends on the real date; at(3, ...) falls on this day.
const QDate kToday(2025, 3, 3);

// Fixture for the unpaged screen; each test adds its documents before calling open, because open
// waits for the first read.
class InvoicesScreenTest : public StaffFixture
{
public:
    // Item ids filled by SetUp; zero until then.
    qint64 coffee = 0, shirt = 0, shirtRed = 0;
    // Settings file under the fixture's temporary path, so each test starts from its own settings.
    AppSettings settings{tmp.path("settings.ini")};
    // Built by open or openPaged and destroyed with the fixture.
    std::unique_ptr<InvoicesScreen> screen;

    void SetUp() override
    {
        // Logs in a member holding the keys permissionKeys returns, before any screen is built.
        session.set(addMember("Ada", "1234", permissionKeys()));
        coffee = addItem("Coffee");
        shirt = addItem("Shirt");
        // A variant of Shirt labelled "red"; the item picker must leave it out, and the Shirt
        // filter must not match a document holding only it.
        shirtRed = addItem("Shirt", shirt, "red");
    }

    // Every item gets price 2 and inventory 10; the id comes from awaiting insertItem, so the row
    // exists when this returns.
    qint64 addItem(const QString &name, OptId parent = {}, const QString &label = {})
    {
        Item i;
        i.name = name;
        i.price = 2;
        i.inventory = 10;
        i.parentItemId = parent;
        i.variantLabel = label;
        return await(db.insertItem(i));
    }

    // Adds one line of quantity 1 per item id; an empty list gives a document with no lines, which
    // no item filter matches. The customer is always "Rossi", which the subtitle checks rely on.
    qint64 addDoc(const QString &number, const QDateTime &date, const QList<qint64> &items = {},
                  const QString &type = QStringLiteral("invoice"), double total = 10)
    {
        Invoice d;
        d.number = number;
        d.docType = type;
        d.date = date;
        d.customerName = QStringLiteral("Rossi");
        for (qint64 id : items) {
            InvoiceLine l;
            l.itemId = id;
            l.name = QStringLiteral("line");
            l.qty = 1;
            l.price = total;
            d.lines << l;
        }
        d.subtotal = total;
        d.total = total;
        return await(dbsupport::insertInvoice(db, d));
    }

    // Stores a date text as an older file holds it (microseconds).
    void setDateText(qint64 id, const QString &text)
    {
        // Goes through sqlExec on the file rather than the database layer, so the date column
        // holds exactly the given text.
        sqlExec(dbPath(), QStringLiteral("UPDATE invoices SET date='%1' WHERE id=%2").arg(text).arg(id));
    }

    void open()
    {
        // The lambda is the screen's clock: always 14:10 on kToday.
        screen = std::make_unique<InvoicesScreen>(db, session, settings, nullptr,
                                                  [] { return QDateTime(kToday, QTime(14, 10)); });
        screen->resize(900, 700);
        screen->show();
        // The first read has finished once loadCount reaches 1; tests look at documents() only
        // after this.
        ASSERT_TRUE(waitFor([&] { return screen->loadCount() >= 1; }));
    }
    // Runs `change` and waits for the read it starts.
    void reloadAfter(const std::function<void()> &change)
    {
        // Taken before the change, so a read that finished earlier cannot satisfy the wait.
        const int before = screen->loadCount();
        change();
        // waitFor polls the predicate; a read that never finishes makes it return false and stops
        // the test.
        ASSERT_TRUE(waitFor([&] { return screen->loadCount() > before; }));
    }
    QStringList numbers() const
    {
        QStringList out;
        // Keeps the screen's order, which the tests compare as whole lists.
        for (const DocumentEntry &d : screen->documents())
            out << d.number();
        return out;
    }
    // Looked up by object name on every call, since the screen may replace its children.
    QWidget *emptyText() const { return screen->findChild<QWidget *>("invoicesEmpty"); }
    // Shows the shell at its invoices section and waits for the section's first read.
    static InvoicesScreen *showInvoicesSection(HomeShell &shell)
    {
        // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
        // returning void.
        shell.resize(1000, 700);
        shell.show();
        // The second entry of the navigation rail opens the invoices section.
        EXPECT_TRUE(clickChild(&shell, "navRail_1"));
        InvoicesScreen *list = nullptr;
        EXPECT_TRUE(waitFor([&] {
            list = qobject_cast<InvoicesScreen *>(shell.currentSection());
            // Exactly one read means the section's first read; later tests count further reads
            // from here.
            return list && list->loadCount() == 1;
        }));
        return list;
    }
};

// Dates in March 2025 only, with optional seconds and milliseconds for the end-of-day cases.
QDateTime at(int day, int h, int m, int s = 0, int ms = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(h, m, s, ms));
}

} // namespace

TEST_F(InvoicesScreenTest, ARangeOfDaysAdmitsEveryDateTextOfItsLastDay)
{
    // One millisecond before March 1 starts, so a range from March 1 must leave it out.
    addDoc("feb-last", QDateTime(QDate(2025, 2, 28), QTime(23, 59, 59, 999)));
    addDoc("mar-1-midnight", at(1, 0, 0));
    addDoc("mar-3-evening", at(3, 18, 45));
    // Half a second before midnight; a range ending on the 3rd must still list it.
    addDoc("mar-3-half-second", at(3, 23, 59, 59, 500));
    const qint64 micro = addDoc("mar-3-micro", at(3, 12, 0));
    // Rewritten after insertion because its date text must carry six fractional digits, beyond a
    // millisecond time.
    setDateText(micro, "2025-03-03T23:59:59.999999");
    // The midnight after the range; an end bound of "the next day" would wrongly take it in.
    addDoc("mar-4-midnight", at(4, 0, 0));
    open();
    // Order is by id, newest saved first, not by date: mar-4-midnight was saved last.
    EXPECT_EQ(numbers().size(), 6) << "newest first, everything without a filter";
    EXPECT_EQ(numbers().first(), "mar-4-midnight");

    // March 1 to 3 drops only feb-last and mar-4-midnight; mar-3-micro still sorts first because
    // it was saved after the other three.
    reloadAfter([&] { screen->setDateRange(DateRange{QDate(2025, 3, 1), QDate(2025, 3, 3)}); });
    EXPECT_EQ(numbers(),
              (QStringList{"mar-3-micro", "mar-3-half-second", "mar-3-evening", "mar-1-midnight"}));

    // One day: every document of that day and nothing of the next midnight.
    reloadAfter([&] { screen->setDateRange(DateRange{kToday, kToday}); });
    // A one-day range on kToday keeps the three March 3 documents and excludes mar-1-midnight and
    // mar-4-midnight.
    EXPECT_EQ(numbers(), (QStringList{"mar-3-micro", "mar-3-half-second", "mar-3-evening"}));

    // A date chosen in the editor's date picker is stored at 00:00 and is listed on its day.
    reloadAfter([&] { screen->setDateRange(DateRange{QDate(2025, 3, 1), QDate(2025, 3, 1)}); });
    // A document at exactly 00:00 on the range's single day is listed.
    EXPECT_EQ(numbers(), QStringList{"mar-1-midnight"});
}

TEST_F(InvoicesScreenTest, BothFiltersCombineAndDeletingTheDateChipKeepsTheItem)
{
    // Same item as coffee-in but dated March 10, so only the date filter separates them.
    addDoc("coffee-in", at(2, 10, 0), {coffee});
    addDoc("coffee-out", at(10, 10, 0), {coffee});
    addDoc("shirt-in", at(2, 11, 0), {shirt});
    // Holds the red Shirt variant and nothing else.
    addDoc("variant-only", at(2, 12, 0), {shirtRed});
    // Two lines; it must appear once under either item's filter.
    addDoc("both", at(3, 9, 0), {shirt, coffee});
    open();

    // Only id and name are set; the name appears on the chip.
    Item c;
    c.id = coffee;
    c.name = QStringLiteral("Coffee");
    reloadAfter([&] { screen->setItemFilter(c); });
    // Ids, not dates, give this order: coffee-out, dated the 10th, sits below "both", dated the
    // 3rd, because it was saved earlier.
    EXPECT_EQ(numbers(), (QStringList{"both", "coffee-out", "coffee-in"}));
    reloadAfter([&] { screen->setDateRange(DateRange{QDate(2025, 3, 1), QDate(2025, 3, 3)}); });
    // Both filters apply together: March 1 to 3 removes coffee-out and keeps the coffee documents
    // within those days.
    EXPECT_EQ(numbers(), (QStringList{"both", "coffee-in"}));

    // Two chips; the date chip is deleted with its button.
    auto *chips = screen->findChild<QWidget *>("filterChips");
    ASSERT_TRUE(chips->isVisible());
    // The chip shows the range as day/month/year with an en dash between the two days.
    EXPECT_EQ(screen->findChild<QLabel *>("dateChipDeleteText")->text(), "01/03/2025 – 03/03/2025");
    EXPECT_EQ(screen->findChild<QLabel *>("itemChipDeleteText")->text(), "Coffee");
    // Deleting the chip starts a read, so the click is wrapped in reloadAfter.
    reloadAfter([&] { ASSERT_TRUE(clickChild(screen.get(), "dateChipDelete")); });
    EXPECT_FALSE(screen->dateRange().has_value());
    EXPECT_EQ(screen->filterItemId(), coffee);
    EXPECT_EQ(numbers(), (QStringList{"both", "coffee-out", "coffee-in"}));
    // The chip's button leaves the widget tree some time after the click, so its absence is
    // polled.
    ASSERT_TRUE(waitFor([&] { return !screen->findChild<QWidget *>("dateChipDelete"); }));

    // The parent item's filter does not list the document that holds only its variant.
    Item s;
    s.id = shirt;
    s.name = QStringLiteral("Shirt");
    reloadAfter([&] { screen->setItemFilter(s); });
    // The parent item's filter matches its own lines only: variant-only is left out.
    EXPECT_EQ(numbers(), (QStringList{"both", "shirt-in"}));

    reloadAfter([&] { ASSERT_TRUE(clickChild(screen.get(), "itemChipDelete")); });
    EXPECT_FALSE(screen->hasFilter());
    EXPECT_FALSE(chips->isVisible());
    // With no filter left, all five documents are listed again.
    EXPECT_EQ(numbers().size(), 5);
}

TEST_F(InvoicesScreenTest, EntriesShowNumberCustomerDateTotalAndType)
{
    // Three document types with distinct totals; 12.5 and 4.2 also check the money formatting of
    // fractions.
    addDoc("INV-1", at(1, 9, 0), {}, "invoice", 12.5);
    addDoc("R-1", at(1, 10, 0), {}, "receipt", 3);
    addDoc("RET-1", at(2, 9, 0), {}, "return", 4.2);
    open();
    auto *list = screen->findChild<QListView *>("documentList");
    ASSERT_TRUE(list->isVisible());
    QAbstractItemModel *m = list->model();
    // No filters are set, so one row per document.
    ASSERT_EQ(m->rowCount(), 3);
    const struct
    {
        int row;
        const char *number, *type;
        double total;
        bool isReturn;
    } rows[] = {{0, "RET-1", "returnRefund", 4.2, true},
                {1, "R-1", "receipt", 3, false},
                {2, "INV-1", "invoice", 12.5, false}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.number);
        const QModelIndex i = m->index(r.row, 0);
        EXPECT_EQ(i.data().toString(), r.number);
        EXPECT_EQ(i.data(DocumentListModel::TypeRole).toString(), L10n::t(r.type));
        EXPECT_EQ(i.data(DocumentListModel::TotalRole).toString(), money(r.total));
        EXPECT_EQ(i.data(DocumentListModel::IsReturnRole).toBool(), r.isReturn);
        // Rows 1 and 2 share the March 1, 9:00 expectation although R-1 is at 10:00, so this
        // relies on dateStr giving the same text for both times.
        EXPECT_EQ(i.data(DocumentListModel::SubtitleRole).toString(),
                  "Rossi • " + dateStr(r.row == 0 ? at(2, 9, 0) : at(1, 9, 0)));
    }
    // An unknown document type is labelled as an invoice.
    EXPECT_EQ(documentTypeLabel("something else"), L10n::t("invoice"));

    // A walk-in sale has no customer name: the line shows the date alone, without a separator.
    DocumentEntry walkIn;
    // The entry's number and empty customer are written into this buffer first, then attached with
    // shareTexts, before the date is filled in.
    QByteArray texts;
    walkIn.appendTexts(texts, "R-2", {});
    walkIn.shareTexts(texts);
    walkIn.date.day = at(1, 9, 0).date();
    walkIn.date.time = at(1, 9, 0).time();
    DocumentListModel plain;
    plain.setDocuments({walkIn});
    // An empty customer name yields the date text alone.
    EXPECT_EQ(plain.index(0, 0).data(DocumentListModel::SubtitleRole).toString(), dateStr(at(1, 9, 0)));

    // The return is drawn with its total and type in red.
    const QImage img = list->viewport()->grab().toImage();
    const QRect first = list->visualRect(m->index(0, 0));
    int red = 0;
    // Scans the right half of the first row, where total and type sit, counting strongly red
    // pixels; more than 20 counts as drawn in red.
    for (int x = first.width() / 2; x < first.right(); ++x)
        for (int y = first.top(); y < first.bottom(); ++y) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 80 && c.blue() < 80)
                ++red;
        }
    EXPECT_GT(red, 20);
}

TEST_F(InvoicesScreenTest, NoDocumentsSaysSoAlsoWhenTheFiltersHideThemAll)
{
    open();
    EXPECT_TRUE(emptyText()->isVisible());
    // The empty text is a label showing the "noInvoices" text.
    EXPECT_EQ(static_cast<QLabel *>(emptyText())->text(), L10n::t("noInvoices"));
    addDoc("one", at(5, 9, 0));
    // The document was written behind the screen's back, so only an explicit load shows it.
    reloadAfter([&] { screen->load(); });
    EXPECT_FALSE(emptyText()->isVisible());
    // A range in 2024 hides the only document, and the same empty text returns.
    reloadAfter([&] { screen->setDateRange(DateRange{QDate(2024, 1, 1), QDate(2024, 1, 2)}); });
    EXPECT_TRUE(emptyText()->isVisible());
}

TEST_F(InvoicesScreenTest, AFailedReadSaysWhyAndKeepsTheList)
{
    addDoc("kept", at(5, 9, 0));
    open();
    ASSERT_EQ(numbers(), QStringList{"kept"});
    // Renaming the table makes the next read fail with SQLite's "no such table" error.
    sqlExec(dbPath(), "ALTER TABLE invoices RENAME TO invoices_gone");
    screen->load();
    // The toast label exists only once the failed read has reported.
    ASSERT_TRUE(waitFor([&] { return screen->findChild<QLabel *>("toast") != nullptr; }));
    EXPECT_TRUE(screen->findChild<QLabel *>("toast")->text().contains("no such table"));
    // The earlier result stays on screen after the failure.
    EXPECT_EQ(numbers(), QStringList{"kept"});
}

TEST_F(InvoicesScreenTest, TheFilterSheetSetsBothFiltersAndStaysOpen)
{
    addDoc("coffee-today", at(3, 9, 0), {coffee});
    addDoc("coffee-old", at(1, 9, 0), {coffee});
    addDoc("shirt-today", at(3, 10, 0), {shirt});
    open();
    ASSERT_TRUE(clickChild(screen.get(), "invoicesFilter"));
    QWidget *sheet = waitForWindow("filterSheet");
    ASSERT_NE(sheet, nullptr);
    // With no filter set, the sheet shows the all-dates and all-items texts, and "clear filters"
    // is hidden.
    EXPECT_EQ(sheet->findChild<QLabel *>("filterByDateValue")->text(), L10n::t("allDates"));
    EXPECT_EQ(sheet->findChild<QLabel *>("filterByItemValue")->text(), L10n::t("allItems"));
    EXPECT_FALSE(sheet->findChild<QPushButton *>("clearFilters")->isVisible());

    // The date picker starts on today, within 2020 to 2100.
    ASSERT_TRUE(clickChild(sheet, "filterByDate"));
    QWidget *picker = waitForWindow("dateRangeDialog");
    ASSERT_NE(picker, nullptr);
    auto *first = picker->findChild<QCalendarWidget *>("dateRangeFirst");
    auto *last = picker->findChild<QCalendarWidget *>("dateRangeLast");
    EXPECT_EQ(first->selectedDate(), kToday);
    EXPECT_EQ(last->selectedDate(), kToday);
    // The picker accepts days from 2020-01-01 to 2100-01-01.
    EXPECT_EQ(first->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(first->maximumDate(), QDate(2100, 1, 1));
    EXPECT_EQ(last->maximumDate(), QDate(2100, 1, 1));
    // A last day before the first is not offered.
    first->setSelectedDate(QDate(2025, 3, 2));
    last->setSelectedDate(QDate(2025, 3, 1));
    // Asking for March 1 after March 2 was chosen as first day leaves the last day on March 2, not
    // on the requested day.
    EXPECT_EQ(last->selectedDate(), QDate(2025, 3, 2));
    // Clamping the day shows no explanatory text.
    EXPECT_FALSE(picker->findChild<QLabel *>("dateRangeReason")->isVisible()) << "nothing to explain";
    last->setSelectedDate(kToday);
    // March 2 to 3 keeps shirt-today and coffee-today and drops coffee-old, dated March 1.
    reloadAfter([&] { ASSERT_TRUE(clickChild(picker, "dateRangeDone")); });
    EXPECT_EQ(numbers(), (QStringList{"shirt-today", "coffee-today"}));
    ASSERT_TRUE(sheet->isVisible()) << "the sheet stays open after a choice";
    // The sheet's value label takes the same range text as the chip.
    EXPECT_EQ(sheet->findChild<QLabel *>("filterByDateValue")->text(), "02/03/2025 – 03/03/2025");
    EXPECT_TRUE(sheet->findChild<QPushButton *>("clearFilters")->isVisible());

    // A dismissed picker changes nothing.
    ASSERT_TRUE(clickChild(sheet, "filterByDate"));
    picker = waitForWindow("dateRangeDialog");
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(clickChild(picker, "dateRangeCancel"));
    ASSERT_TRUE(windowGone("dateRangeDialog"));
    // Still the range chosen before the cancelled picker.
    EXPECT_EQ(screen->dateRange(), (DateRange{QDate(2025, 3, 2), kToday}));

    // The item picker offers no variants; the chosen item filters the list.
    ASSERT_TRUE(clickChild(sheet, "filterByItem"));
    QWidget *items = waitForWindow("pickerSheet");
    ASSERT_NE(items, nullptr);
    auto *list = items->findChild<QListWidget *>("pickerList");
    // Two rows, Coffee and Shirt, because the red variant is not offered; the rows arrive after an
    // asynchronous read.
    ASSERT_TRUE(waitFor([&] { return list->count() == 2; }));
    QListWidgetItem *coffeeRow = nullptr;
    // Matched by its leading text, since a row's text starts with the item name.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith("Coffee"))
            coffeeRow = list->item(i);
    ASSERT_NE(coffeeRow, nullptr);
    // Placed over the same window as the filter sheet, not squeezed into it.
    EXPECT_EQ(items->width(), sheet->width());
    // Emits the list's click signal directly rather than clicking a pixel of the row.
    reloadAfter([&] { emit list->itemClicked(coffeeRow); });
    // Both filters hold: only coffee-today is on March 2 or 3 and has a coffee line.
    EXPECT_EQ(numbers(), QStringList{"coffee-today"});
    EXPECT_EQ(sheet->findChild<QLabel *>("filterByItemValue")->text(), "Coffee");
    EXPECT_EQ(screen->filterItemName(), "Coffee");

    // "Clear filters" closes the sheet and lists everything again.
    reloadAfter([&] { ASSERT_TRUE(clickChild(sheet, "clearFilters")); });
    EXPECT_TRUE(windowGone("filterSheet"));
    EXPECT_FALSE(screen->hasFilter());
    EXPECT_EQ(numbers().size(), 3);
}

TEST_F(InvoicesScreenTest, TheListIsReadAgainWhenAScreenOverItCloses)
{
    addDoc("kept", at(1, 8, 0));
    const qint64 doomed = addDoc("doomed", at(1, 9, 0));
    // A full shell whose sections come from makeSection, so the invoices list runs as it does in
    // the app.
    HomeShell shell(db, session, nullptr, makeSection);
    InvoicesScreen *list = showInvoicesSection(shell);
    ASSERT_NE(list, nullptr);
    // Both documents are read before any tap.
    ASSERT_EQ(list->documents().size(), 2);

    // Tapping an entry opens its detail screen; deleting the document there closes it and
    // the list no longer shows it.
    auto *view = list->findChild<QListView *>("documentList");
    // Row 0 is always the highest id, so the first tap opens "doomed".
    auto tapFirst = [&] {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(0, 0)).center());
    };
    tapFirst();
    InvoiceDetailScreen *detail = nullptr;
    ASSERT_TRUE(waitFor([&] { return (detail = shell.findChild<InvoiceDetailScreen *>()) != nullptr; }));
    EXPECT_EQ(detail->invoiceId(), doomed);
    ASSERT_TRUE(waitFor([&] { return detail->document().has_value(); }));
    // The detail screen covers the list while it is open.
    EXPECT_FALSE(list->isVisible());
    // Becomes null once the detail screen is destroyed, which is how its closing is detected.
    QPointer<InvoiceDetailScreen> alive(detail);
    ASSERT_TRUE(clickChild(detail, "detailDelete"));
    ASSERT_TRUE(clickChild(waitForWindow("confirmDialog"), "confirmYes"));
    ASSERT_TRUE(waitFor([&] { return alive.isNull(); }));
    // Exactly one more read, finished by the time the list shows again.
    ASSERT_TRUE(waitFor([&] { return list->loadCount() == 2 && list->isVisible(); }));
    ASSERT_EQ(list->documents().size(), 1);
    EXPECT_EQ(list->documents().first().number(), "kept");

    // Going back from a detail screen reads the list again.
    tapFirst();
    ASSERT_TRUE(waitFor([&] {
        detail = shell.findChild<InvoiceDetailScreen *>();
        return detail && detail->document().has_value();
    }));
    // Renames the remaining document behind the screen's back while the detail is open, so only a
    // fresh read can show "kept-2".
    await(db.run([](SqlConn &c) { c.execute("UPDATE invoices SET number='kept-2'"); }));
    ASSERT_TRUE(clickChild(detail, "detailBack"));
    // Going back makes the third read.
    ASSERT_TRUE(waitFor([&] { return list->loadCount() == 3; }));
    EXPECT_EQ(list->documents().first().number(), "kept-2");

    // "New invoice" opens the editor; the editor replaces itself by the new document's detail
    // screen, and going back from that shows the new document on top.
    ASSERT_TRUE(clickChild(list, "newInvoiceButton"));
    QWidget *editor = nullptr;
    ASSERT_TRUE(waitFor([&] { return (editor = shell.findChild<QWidget *>("invoiceEditor")) != nullptr; }));
    // Saved directly, standing in for the editor's save, to give the replacement detail something
    // to show.
    const qint64 fresh = addDoc("fresh", at(9, 9, 0));
    // Opens the new document's detail from the editor; the editor is then deleted as it would
    // replace itself.
    QWidget *replacement = openDocumentDetail(editor, db, session, fresh);
    delete editor;
    // Lets the deletion and the new screen's events settle before checking visibility.
    QTest::qWait(50);
    ASSERT_TRUE(waitFor([&] { return replacement->isVisible(); }));
    // Counted after the editor is gone, so only closing the replacement may add a read.
    const int before = list->loadCount();
    // Closing the detail returns to the list, which must read again and show "fresh", the highest
    // id.
    replacement->deleteLater();
    ASSERT_TRUE(waitFor([&] { return list->loadCount() > before && list->isVisible(); }));
    EXPECT_EQ(list->documents().first().number(), "fresh");
    QTest::qWait(50);
    // After another pause no second read arrives, although two screens stood over the list in
    // turn.
    EXPECT_EQ(list->loadCount(), before + 1) << "one read per return to the list";
}

// ---------------------------------------------------------------- page by page

namespace {

// A file of a few thousand documents read a few entries a page.
class PagedListTest : public InvoicesScreenTest
{
public:
    // Enough documents for 96 pages of kPage.
    static constexpr int kDocs = 2400;
    // Passed to the screen as the number of entries a read fetches.
    static constexpr int kPage = 25;
    // Filled by fill: 800 ids, one for every third document.
    QList<qint64> coffeeDocs; // the documents with a coffee line, oldest first

    // Inserts all documents in one transaction through the database's own connection, returning
    // the ids that got a coffee line.
    void fill()
    {
        const qint64 item = coffee;
        coffeeDocs = await(db.run([item](SqlConn &c) {
            Transaction tx(c);
            QList<qint64> withItem;
            const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
            for (int n = 1; n <= kDocs; ++n) {
                // Dates do not follow the ids everywhere: a document may be dated back.
                const QDateTime when = start.addSecs(3600 * qint64(n % 7 == 0 ? n - 50 : n));
                const qint64 id = c.insert(
                    QStringLiteral("invoices"),
                    {{QStringLiteral("number"), QStringLiteral("D-%1").arg(n)},
                     {QStringLiteral("doc_type"), n % 9 == 0 ? QStringLiteral("return") : QStringLiteral("receipt")},
                     {QStringLiteral("customer_name"), QStringLiteral("Rossi")},
                     {QStringLiteral("date"), isoText(when)},
                     {QStringLiteral("total"), n}});
                // Every third document gets a coffee line, so the coffee filter matches a third of
                // the file.
                if (n % 3 == 0) {
                    c.insert(QStringLiteral("invoice_lines"),
                             {{QStringLiteral("invoice_id"), id}, {QStringLiteral("item_id"), item},
                              {QStringLiteral("name"), QStringLiteral("Coffee")}, {QStringLiteral("qty"), 1}});
                    withItem << id;
                }
            }
            // Nothing is written until the commit, so the screen never sees a half-filled file.
            tx.commit();
            return withItem;
        }));
    }

    void openPaged()
    {
        // Same fixed clock as open; the extra argument makes the screen read kPage entries at a
        // time.
        screen = std::make_unique<InvoicesScreen>(db, session, settings, nullptr,
                                                  [] { return QDateTime(kToday, QTime(14, 10)); },
                                                  kPage);
        screen->resize(900, 700);
        screen->show();
        ASSERT_TRUE(waitFor([&] { return screen->loadCount() >= 1; }));
    }
    QListView *view() const { return screen->findChild<QListView *>("documentList"); }
    QList<qint64> ids() const
    {
        QList<qint64> out;
        for (const DocumentEntry &d : screen->documents())
            out << d.id.value_or(0);
        return out;
    }
    // Puts the view at its end, as the wheel or the End key would, until the next page came
    // (false at the end of the list).
    bool scrollOnePage()
    {
        // Size before scrolling; a larger size means the next page arrived.
        const qsizetype had = screen->documents().size();
        return waitFor(
            [&] {
                if (screen->documents().size() > had)
                    return true;
                // Scrolls again on every poll, since the first scroll may come before the view has
                // laid out the last page.
                view()->scrollToBottom();
                return false;
            },
            1500);
    }
    void scrollToEnd()
    {
        // Pages until scrollOnePage times out at the end of the list.
        while (scrollOnePage()) {
        }
        // The model must agree that nothing is left to fetch, so a timeout mid-list would be
        // caught here.
        EXPECT_FALSE(view()->model()->canFetchMore({}));
    }
    // The ids the file holds for a filter, newest first, read straight from it.
    QList<qint64> storedIds(const QString &where = {}) const
    {
        QList<qint64> out;
        for (const QVariantMap &r :
             sqlQuery(dbPath(), QStringLiteral("SELECT id FROM invoices %1 ORDER BY id DESC").arg(where)))
            out << r.value("id").toLongLong();
        return out;
    }
    void makeCurrent(int row)
    {
        const QModelIndex i = view()->model()->index(row, 0);
        // Scrolled first so the row is laid out when it becomes current.
        view()->scrollTo(i);
        view()->setCurrentIndex(i);
    }
    // The current row's document id, 0 when nothing is current.
    qint64 currentId() const { return view()->currentIndex().data(DocumentListModel::IdRole).toLongLong(); }
};

} // namespace

TEST_F(PagedListTest, EveryDocumentAppearsOnceInOrderWhileScrolling)
{
    fill();
    openPaged();
    // The first read fetches one page, not all 2400 documents.
    EXPECT_EQ(screen->documents().size(), kPage) << "opening reads one page, not the file";
    EXPECT_TRUE(view()->model()->canFetchMore({}));
    scrollToEnd();
    // Every document once, in descending id order, despite the dates that fill pushed back.
    EXPECT_EQ(ids(), storedIds());
    EXPECT_EQ(ids().size(), kDocs);
    // D-2400 has the highest id and heads the list.
    EXPECT_EQ(numbers().first(), QStringLiteral("D-%1").arg(kDocs));
    EXPECT_EQ(numbers().last(), "D-1");

    // The filters page the same way, in the same order.
    Item c;
    c.id = coffee;
    c.name = QStringLiteral("Coffee");
    reloadAfter([&] { screen->setItemFilter(c); });
    scrollToEnd();
    // coffeeDocs is oldest first, so reversed it is the expected order.
    QList<qint64> coffeeNewestFirst(coffeeDocs.rbegin(), coffeeDocs.rend());
    EXPECT_EQ(ids(), coffeeNewestFirst);
    // A range in the middle of the file: from February 1 to March 15, 2025.
    const DateRange feb{QDate(2025, 2, 1), QDate(2025, 3, 15)};
    reloadAfter([&] { screen->setDateRange(feb); });
    scrollToEnd();
    // The day bounds come from dayStartText and dayEndText, compared as date texts just as the
    // file stores them.
    const QString inFeb = QStringLiteral("WHERE date >= '%1' AND date <= '%2'")
                              .arg(dayStartText(feb.first), dayEndText(feb.last));
    EXPECT_EQ(ids(), storedIds(inFeb + QStringLiteral(" AND id IN (SELECT invoice_id FROM invoice_lines "
                                                       "WHERE item_id = %1)")
                                          .arg(coffee)));
    // Removing the item chip keeps the date range alone.
    reloadAfter([&] { ASSERT_TRUE(clickChild(screen.get(), "itemChipDelete")); });
    scrollToEnd();
    EXPECT_EQ(ids(), storedIds(inFeb));
    // Over three pages, so paging under the date filter was really exercised.
    EXPECT_GT(ids().size(), 3 * kPage);
}

TEST_F(PagedListTest, ADocumentDeletedOrAddedBetweenTwoPagesIsNeitherLostNorDoubled)
{
    fill();
    openPaged();
    // Two pages, 50 entries, are shown before the file changes.
    ASSERT_TRUE(scrollOnePage());
    ASSERT_EQ(screen->documents().size(), 2 * kPage);
    const QList<qint64> all = storedIds();
    const qint64 lastShown = ids().last();
    // Index 47, already on screen.
    const qint64 shownThenDeleted = all.at(2 * kPage - 3);
    // Index 54, on the third page, not yet fetched.
    const qint64 deletedUnseen = all.at(2 * kPage + 4);
    // Between two pages: one shown document deleted, one not yet shown, and a new one saved.
    await(db.deleteInvoice(shownThenDeleted));
    await(db.deleteInvoice(deletedUnseen));
    Invoice fresh;
    fresh.number = QStringLiteral("fresh");
    // The new document gets the highest id, above everything already shown, so it may only appear
    // at the next full read.
    fresh.date = QDateTime(QDate(2025, 1, 2), QTime(9, 0));
    const qint64 freshId = await(dbsupport::insertInvoice(db, fresh));
    ASSERT_TRUE(scrollOnePage());
    // Paging continues below the last shown entry: counting by offset would start at original
    // index 51, since one of the first 50 was deleted, but index 50 is required.
    EXPECT_EQ(ids().at(2 * kPage), all.at(2 * kPage)) << "the next page starts right below " << lastShown;
    scrollToEnd();

    QList<qint64> expected = all;
    // The one already shown stays listed; only the unseen one is missing.
    expected.removeOne(deletedUnseen); // the one deleted before it was reached is not listed
    EXPECT_EQ(ids(), expected) << "nothing lost, nothing twice; the one already shown stays until the next read";
    const QList<qint64> seen = ids();
    // No id appears twice.
    EXPECT_EQ(QSet<qint64>(seen.begin(), seen.end()).size(), seen.size());

    // The next read shows the file as it is now, the new document on top.
    reloadAfter([&] { screen->load(); });
    // A full read puts the new document, the highest id, first.
    EXPECT_EQ(ids().first(), freshId);
    EXPECT_FALSE(ids().contains(shownThenDeleted));
}

TEST_F(PagedListTest, ReadingAgainKeepsTheOrderAndTheCurrentEntryInItsPlace)
{
    fill();
    openPaged();
    // Four more pages: 125 entries in the list.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(scrollOnePage());
    // An entry on the fourth page is current, as after a tap or the arrow keys.
    makeCurrent(3 * kPage + 5);
    const qint64 current = currentId();
    // The row's position in the viewport, to compare after the read.
    const int top = view()->visualRect(view()->currentIndex()).top();
    reloadAfter([&] { screen->load(); });
    EXPECT_EQ(currentId(), current);
    EXPECT_EQ(view()->visualRect(view()->currentIndex()).top(), top) << "it stays where it stood";
    EXPECT_EQ(ids(), storedIds().mid(0, ids().size())) << "the order of the file";
    // Row 80 needs four pages; the read may stop at five, 125 entries, but not read on past the
    // current entry.
    EXPECT_LE(ids().size(), 5 * kPage) << "read down to the current entry, not further";

    // Every filter change starts at the top with the newest match current, also when the
    // entry current before is among the matches.
    Item c;
    c.id = coffee;
    c.name = QStringLiteral("Coffee");
    const QList<qint64> coffeeNewestFirst(coffeeDocs.rbegin(), coffeeDocs.rend());
    // A filter change shows one page from the top, with the highest matching id current and the
    // view scrolled to 0.
    auto expectAtTop = [&](const QList<qint64> &expected) {
        ASSERT_FALSE(ids().isEmpty());
        EXPECT_EQ(ids(), expected.mid(0, ids().size()));
        EXPECT_EQ(currentId(), expected.first());
        EXPECT_EQ(view()->verticalScrollBar()->value(), 0);
        EXPECT_LE(ids().size(), kPage) << "one page, not down to the entry current before";
    };
    reloadAfter([&] { screen->setItemFilter(c); });
    expectAtTop(coffeeNewestFirst);
    makeCurrent(int(ids().size()) - 3);
    const qint64 kept = currentId();
    // Every coffee document from D-42 upwards falls in 2025, so the first page matches
    // coffeeNewestFirst; D-21, dated 2024-12-31 03:00, drops out but lies far below it.
    reloadAfter([&] { screen->setDateRange(DateRange{QDate(2025, 1, 1), QDate(2025, 12, 31)}); });
    expectAtTop(coffeeNewestFirst);
    makeCurrent(5);
    reloadAfter([&] { ASSERT_TRUE(clickChild(screen.get(), "dateChipDelete")); });
    expectAtTop(coffeeNewestFirst);
    // The entry current before the date change was a match, and the list still went back to the
    // top.
    ASSERT_TRUE(coffeeDocs.contains(kept));
    makeCurrent(int(ids().size()) - 3);
    reloadAfter([&] { ASSERT_TRUE(clickChild(screen.get(), "itemChipDelete")); });
    // With no filter the whole file's order applies again.
    expectAtTop(storedIds());
    // A plain read again keeps the current entry, as above.
    makeCurrent(7);
    const qint64 seventh = currentId();
    // A plain read, unlike a filter change, keeps the current entry.
    reloadAfter([&] { screen->load(); });
    EXPECT_EQ(currentId(), seventh);

    // The current entry deleted meanwhile: the list starts at the top again.
    await(db.deleteInvoice(seventh));
    reloadAfter([&] { screen->load(); });
    EXPECT_EQ(screen->documents().first().id, storedIds().first());
    EXPECT_EQ(view()->verticalScrollBar()->value(), 0);
}

// Far down a long list (End pressed again and again), a new filter opens at its newest match,
// not at its bottom with its last entry current.
TEST_F(PagedListTest, AFilterSetFarDownStartsAtTheNewestMatch)
{
    fill();
    openPaged();
    view()->setFocus();
    // Sixty End presses, each waiting up to 300 ms for a page; a press that brings none is not an
    // error.
    for (int i = 0; i < 60; ++i) {
        const qsizetype had = screen->documents().size();
        QTest::keyClick(view(), Qt::Key_End);
        waitFor([&] { return screen->documents().size() > had; }, 300);
    }
    // Far past the first pages and scrolled down, so a reset to the top can be seen.
    ASSERT_GT(screen->documents().size(), 4 * kPage);
    ASSERT_GT(view()->verticalScrollBar()->value(), 0);
    Item c;
    c.id = coffee;
    c.name = QStringLiteral("Coffee");
    // The filter sheet stays open while the filter is set, as in real use.
    ASSERT_TRUE(clickChild(screen.get(), "invoicesFilter"));
    QWidget *sheet = waitForWindow("filterSheet");
    ASSERT_NE(sheet, nullptr);
    reloadAfter([&] { screen->setItemFilter(c); });
    // The last coffee id is D-2400's, the newest match, now first.
    EXPECT_EQ(ids().first(), coffeeDocs.last());
    EXPECT_EQ(currentId(), coffeeDocs.last()) << "the newest match is current";
    EXPECT_EQ(view()->verticalScrollBar()->value(), 0);
    // Selected as well as current, on row 0.
    EXPECT_EQ(view()->selectionModel()->selectedIndexes().value(0).row(), 0);
    sheet->close();
    ASSERT_TRUE(windowGone("filterSheet"));
}

TEST_F(PagedListTest, GoingBackFromADetailScreenKeepsTheEntryThatWasOpened)
{
    fill();
    // Replaces only the invoices section with a paged list; every other section comes from
    // makeSection.
    HomeShell shell(db, session, nullptr, [](int index, HomeShell *s) -> QWidget * {
        if (index == HomeShell::Invoices)
            return new InvoicesScreen(s->db(), s->session(), s->settings(), nullptr, {}, kPage);
        return makeSection(index, s);
    });
    InvoicesScreen *list = showInvoicesSection(shell);
    ASSERT_NE(list, nullptr);
    auto *v = list->findChild<QListView *>("documentList");
    // Three further pages: 100 entries.
    for (int i = 0; i < 3; ++i) {
        const qsizetype had = list->documents().size();
        ASSERT_TRUE(waitFor([&] {
            if (list->documents().size() > had)
                return true;
            v->scrollToBottom();
            return false;
        }));
    }
    // Row 57, on the third page, not in view when the list opens.
    const QModelIndex deep = v->model()->index(2 * kPage + 7, 0);
    v->scrollTo(deep);
    v->setCurrentIndex(deep);
    const qint64 opened = deep.data(DocumentListModel::IdRole).toLongLong();
    v->setFocus();
    // Return opens the current entry, like a tap.
    QTest::keyClick(v, Qt::Key_Return);
    InvoiceDetailScreen *detail = nullptr;
    ASSERT_TRUE(waitFor([&] {
        detail = shell.findChild<InvoiceDetailScreen *>();
        return detail && detail->document().has_value();
    }));
    EXPECT_EQ(detail->invoiceId(), opened);
    ASSERT_TRUE(clickChild(detail, "detailBack"));
    // The second read happens on returning, and the list is shown again.
    ASSERT_TRUE(waitFor([&] { return list->loadCount() == 2 && list->isVisible(); }));
    // The read reaches far enough down to keep the opened entry current.
    EXPECT_EQ(v->currentIndex().data(DocumentListModel::IdRole).toLongLong(), opened);
    // The opened entry's row is scrolled into the viewport.
    EXPECT_TRUE(v->viewport()->rect().intersects(v->visualRect(v->currentIndex())));
}
