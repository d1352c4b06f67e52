// Every dialog the screens open, on the smallest screen the program is used on (1024 × 600):
// no taller than the screen, its buttons inside the screen and in the one order Delete,
// Cancel, Save. The suite's offscreen screen is another size, so each test here runs again in a
// program of its own whose only screen is 1024 × 600.

#include "base/clock.h"
#include "data/db.h"
#include "text/l10n.h"
#include "modal_helpers.h"
#include "access/pin_hash.h"
#include "sales/checkout_math.h"
#include "screens/back_office/cash_reconciliation_screen.h"
#include "screens/back_office/customer_detail_screen.h"
#include "screens/back_office/gift_cards_screen.h"
#include "screens/back_office/item_dialog.h"
#include "screens/back_office/item_variants_screen.h"
#include "screens/back_office/items_screen.h"
#include "screens/back_office/purchase_orders_screen.h"
#include "screens/back_office/row_list.h"
#include "screens/documents/invoice_editor_parts.h"
#include "screens/documents/invoices_screen.h"
#include "screens/register/checkout_screen.h"
#include "screens/register/pos_customer_sheet.h"
#include "screens/register/pos_notes_dialog.h"
#include "screens/restaurant/manage_tables_screen.h"
#include "screens/settings/promotions_settings_screen.h"
#include "screens/settings/security_screen.h"
#include "screens/settings/staff_list_screen.h"
#include "screens/shell/home_shell.h"
#include "screens/shell/lock_screen.h"
#include "data/settings.h"
#include "access/staff_session.h"
#include "test_support.h"
#include "widgets/barcode_scanner_screen.h"
#include "widgets/confirm_dialog.h"
#include "widgets/customer_form.h"
#include "widgets/date_range_dialog.h"
#include "widgets/dialog_frame.h"
#include "widgets/gift_card_lookup.h"
#include "widgets/item_picker.h"
#include "widgets/numpad.h"
#include "widgets/payment_qr_dialog.h"
#include "widgets/permission_prompt.h"
#include "widgets/tab_name_dialog.h"

#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

const QSize kSmall(1024, 600);
const char *const kChildMark = "TILLORA_SMALL_SCREEN_RUN";

// True only when the primary screen exists and is exactly 1024 × 600. This is how a child program
// confirms that the configuration file written by ranOnSmallScreen took effect.
bool onSmallScreen()
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s && s->geometry().size() == kSmall;
}

// Runs the current test again in a program whose only screen is 1024 × 600 and expects it to
// pass there. False when this already is that program: the test then does its checks itself.
bool ranOnSmallScreen()
{
    // In the child program: check that the screen really is the small one, then return false so
    // the test body runs its own checks here.
    if (qEnvironmentVariableIsSet(kChildMark)) {
        EXPECT_TRUE(onSmallScreen()) << "the screen configuration was not taken";
        return false;
    }
    // The TempDir outlives the child, because waitForFinished blocks below. The configuration file
    // therefore exists for the child's whole run and is removed when this function returns.
    TempDir tmp;
    const QString config = tmp.path(QStringLiteral("screens.json"));
    QFile f(config);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // One screen at 96 dpi with a device pixel ratio of 1, so logical and device pixels agree and
    // onSmallScreen sees exactly kSmall.
    f.write(R"({"screens":[{"name":"small","x":0,"y":0,"width":1024,"height":600,)"
            R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    f.close();
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform plugin reads its screen layout from the file given as configfile,
    // replacing the suite's default offscreen screen.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    // The mark keeps the child from starting a child of its own, and makes the fixture's SetUp do
    // its work there.
    env.insert(QString::fromLatin1(kChildMark), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // Merged channels put stderr and stdout in one stream, so any failure message from the child
    // appears in the output attached to the expectations below.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The same test binary, filtered to just this suite and test name, so the child runs only the
    // current test.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()))});
    // Waits up to 240 s. If the child is still running at that point, the exit checks below fail.
    EXPECT_TRUE(child.waitForFinished(240000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << qPrintable(out);
    EXPECT_EQ(child.exitCode(), 0) << qPrintable(out);
    // A zero exit code alone would also come from a filter that matched nothing. Requiring the
    // summary line for exactly one passed test rules that out: "] 11 tests" or "] 0 tests" do not
    // contain it.
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << qPrintable(out);
    return true;
}

// Where a button stands in the one order: what removes, then Cancel, then what goes ahead.
int placeOf(const QString &text)
{
    // The '&' mnemonic markers are stripped first, so "&Cancel" compares as "Cancel" against the
    // current language's translation.
    const QString plain = QString(text).remove(QLatin1Char('&'));
    // Deactivating a member ranks with Delete as a removal. Any text that matches neither removal
    // nor Cancel gets 2, so the order among Save, OK and similar buttons is never checked.
    if (plain == L10n::t(QStringLiteral("delete")) || plain == L10n::t(QStringLiteral("deactivateStaff")))
        return 0;
    if (plain == L10n::t(QStringLiteral("cancel")))
        return 1;
    return 2;
}

bool insideBody(QWidget *w, QWidget *dialog)
{
    // Walks up from the button's parent and stops at the dialog itself, so a button placed
    // directly in the dialog is never counted as inside the body.
    for (QWidget *p = w->parentWidget(); p && p != dialog; p = p->parentWidget())
        if (p->objectName() == QStringLiteral("dialogBody"))
            return true;
    return false;
}

QDialog *openDialog()
{
    // The result of waitFor is not checked. The caller gets the last active modal widget seen,
    // which is null when none is a QDialog, and expectFits then reports that null.
    QDialog *found = nullptr;
    waitFor([&] {
        found = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        return found && found->isVisible();
    });
    return found;
}

// What must hold for every dialog on the small screen.
void expectFits(QDialog *dialog, const QString &what)
{
    // This ASSERT leaves only expectFits, not the calling test, so callers that go on to use the
    // dialog need their own null check.
    ASSERT_NE(dialog, nullptr) << qPrintable(what);
    // Lets pending show, layout and move events run before any geometry is read.
    QTest::qWait(0);
    const QRect area = dialog->screen()->availableGeometry();
    // Checks the frame height, so any window decoration counts against the screen's available
    // height.
    EXPECT_LE(dialog->frameGeometry().height(), area.height()) << qPrintable(what);
    const QRect inner = dialog->geometry();
    EXPECT_TRUE(area.contains(inner)) << qPrintable(what) << " at " << inner.x() << "," << inner.y() << " "
                                      << inner.width() << "×" << inner.height();
    // The buttons of the row below the body: all inside the dialog and the screen.
    QList<QPushButton *> row;
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        // Hidden buttons and buttons inside the scrolling body are skipped. Body buttons may
        // legitimately be scrolled out of view; only the fixed row below the body must always be
        // reachable.
        if (!b->isVisibleTo(dialog) || insideBody(b, dialog))
            continue;
        // Button positions are mapped to global coordinates, so they compare with the screen area
        // and the dialog's top-level geometry in the same space.
        const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
        EXPECT_TRUE(area.contains(r)) << qPrintable(what) << " " << qPrintable(b->objectName());
        EXPECT_TRUE(dialog->geometry().contains(r)) << qPrintable(what) << " " << qPrintable(b->objectName());
        row << b;
    }
    // Nothing of the body is squeezed away: what does not fit scrolls.
    if (auto *body = dialog->findChild<QScrollArea *>(QStringLiteral("dialogBody")); body && body->widget()) {
        // The content widget must be at least as tall as its minimum size hint. If it were
        // squeezed below that, fields would overlap instead of the body scrolling.
        EXPECT_GE(body->widget()->height(), body->widget()->minimumSizeHint().height()) << qPrintable(what);
    }
    // Sorted left to right by global x, so the order check below follows what the user sees rather
    // than creation order.
    std::sort(row.begin(), row.end(), [](QPushButton *a, QPushButton *b) {
        return a->mapToGlobal(QPoint(0, 0)).x() < b->mapToGlobal(QPoint(0, 0)).x();
    });
    // A question's yes stands where the shared confirmation has Delete, before Cancel.
    auto *box = qobject_cast<QMessageBox *>(dialog);
    // In a QMessageBox the roles decide the place: RejectRole gets 1 and every other role gets 0.
    // For example, Yes then Cancel gives 0, 1 and passes, while Cancel then Yes gives 1, 0 and
    // fails.
    auto place = [box](QPushButton *b) {
        if (box)
            return box->buttonRole(b) == QMessageBox::RejectRole ? 1 : 0;
        return placeOf(b->text());
    };
    // Places must never decrease from left to right. Equal places, such as two forward buttons,
    // are accepted in either order.
    for (int i = 1; i < row.size(); ++i)
        EXPECT_LE(place(row[i - 1]), place(row[i]))
            << qPrintable(what) << ": " << qPrintable(row[i - 1]->text()) << " before "
            << qPrintable(row[i]->text());
}

void closeDialog(QDialog *dialog)
{
    if (!dialog)
        return;
    // A QPointer is used because a dialog opened with WA_DeleteOnClose may be deleted by reject;
    // the wait then ends when the pointer becomes null.
    QPointer<QDialog> d(dialog);
    d->reject();
    waitFor([&] { return !d || !d->isVisible(); });
    testsupport::answersDelivered();
    // Flushes deferred deletions so that the dialog just closed is gone before the next one is
    // opened and looked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Members are constructed in declaration order, so tmp exists before settings and db open their
// files inside it, and is destroyed after them.
class DialogsFitTheScreen : public ::testing::Test
{
public:
    TempDir tmp;
    AppSettings settings{tmp.path(QStringLiteral("settings.ini"))};
    AppDb db{tmp.path(QStringLiteral("korvanta.db"))};
    ActiveStaffSession session;
    Staff admin;
    std::unique_ptr<HomeShell> shell;

    void SetUp() override
    {
        // In the parent program SetUp does nothing: that program only starts the child, so it
        // needs neither a database nor a shell.
        if (!qEnvironmentVariableIsSet(kChildMark))
            return;
        admin.name = QStringLiteral("Ada");
        admin.pinSalt = generateSalt();
        admin.pinHash = hashPin(QStringLiteral("1234"), admin.pinSalt);
        admin.permissions = permissionKeys();
        // The id returned by the insert is stored back, because the session and later look-ups
        // need the stored member.
        admin.id = await(db.insertStaff(admin));
        session.set(admin);
        // A business in the EU, so the customer form has its VAT-number row too.
        settings.businessCountryCode = QStringLiteral("IT");
        // The section factory builds only the Items section; every other index gets nullptr.
        shell = std::make_unique<HomeShell>(
            db, session, nullptr,
            [this](int index, HomeShell *) -> QWidget * {
                if (index == HomeShell::Items)
                    return new ItemsScreen(db, session, settings);
                return nullptr;
            },
            &settings);
        // As the program does on a screen too small for its default size.
        shell->showMaximized();
        ASSERT_TRUE(waitFor([&] { return shell->isVisible(); }));
    }
    void TearDown() override
    {
        // The shell is destroyed first, then pending deferred deletions run, so nothing the shell
        // scheduled for deletion outlives the test.
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QWidget *host() const { return shell.get(); }

    // Inserts an item priced 2.5 with 4 in stock, and returns it with the id given by the
    // database.
    Item item(const QString &name)
    {
        Item i;
        i.name = name;
        i.price = 2.5;
        i.inventory = 4;
        i.id = await(db.insertItem(i));
        return i;
    }
};

} // namespace

// The item dialog of 440 × 640 once put Save, Cancel and Delete below the edge of this screen.
TEST_F(DialogsFitTheScreen, TheItemDialogKeepsSaveCancelAndDeleteInView)
{
    // In the parent program the child's verdict is the whole test.
    if (ranOnSmallScreen())
        return;
    item(QStringLiteral("Espresso"));
    shell->selectSection(HomeShell::Items);
    auto *screen = host()->findChild<ItemsScreen *>();
    ASSERT_NE(screen, nullptr);
    auto *list = screen->findChild<RowList *>(QStringLiteral("itemsList"));
    // Waits until the list has loaded the one stored item, since the item is clicked by its row
    // below.
    ASSERT_TRUE(waitFor([&] { return list->count() == 1; }));

    ASSERT_TRUE(clickChild(screen, QStringLiteral("itemsAdd")));
    QDialog *added = openDialog();
    expectFits(added, QStringLiteral("new item"));
    closeDialog(added);

    // Clicking the centre of row 0 opens that stored item, whose dialog includes a Delete button
    // that a new item's dialog does not have.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->objectName(), QStringLiteral("itemDialog"));
    expectFits(dialog, QStringLiteral("stored item"));
    // The three buttons, in this order, can be reached with the mouse; the fields scroll.
    auto *del = dialog->findChild<QPushButton *>(QStringLiteral("itemDelete"));
    auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("itemCancel"));
    auto *save = dialog->findChild<QPushButton *>(QStringLiteral("itemSave"));
    ASSERT_TRUE(del && cancel && save);
    EXPECT_LT(del->x(), cancel->x());
    EXPECT_LT(cancel->x(), save->x());
    auto *body = dialog->findChild<QScrollArea *>(QStringLiteral("dialogBody"));
    ASSERT_NE(body, nullptr);
    // The fields may scroll downwards but never sideways.
    EXPECT_FALSE(body->horizontalScrollBar()->isVisible());
    ASSERT_TRUE(clickChild(dialog, QStringLiteral("itemCancel")));
    EXPECT_TRUE(waitFor([&] { return QApplication::activeModalWidget() == nullptr; }));
    ASSERT_TRUE(answersDelivered());

    // With larger text (a screen set to 150 %) the fields no longer fit: they scroll, and the
    // buttons stay where they can be reached.
    const QFont normal = QApplication::font();
    QFont large = normal;
    // Scales the application font so the fields exceed the small screen's height.
    large.setPointSizeF(normal.pointSizeF() * 1.6);
    QApplication::setFont(large);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    dialog = openDialog();
    expectFits(dialog, QStringLiteral("stored item in large text"));
    body = dialog->findChild<QScrollArea *>(QStringLiteral("dialogBody"));
    ASSERT_NE(body, nullptr);
    // A vertical maximum above 0 means the content is taller than the viewport, so the body
    // actually scrolls.
    EXPECT_GT(body->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(body->horizontalScrollBar()->isVisible());
    // Saves instead of cancelling this time, so the dialog also closes along its Save path.
    ASSERT_TRUE(clickChild(dialog, QStringLiteral("itemSave")));
    EXPECT_TRUE(waitFor([&] { return QApplication::activeModalWidget() == nullptr; }));
    // Restores the application font, since it is shared by every widget in the program.
    QApplication::setFont(normal);
}

// The promotion dialog fits, and its "Applies to" list opens over the window below it at a
// size where the items can be read and ticked, not squeezed into the small dialog.
TEST_F(DialogsFitTheScreen, ThePromotionDialogAndItsItemListFit)
{
    if (ranOnSmallScreen())
        return;
    // Twelve items with long names give the picker enough rows to need real height and enough
    // width to expose sideways scrolling.
    for (int i = 0; i < 12; ++i)
        item(QStringLiteral("Item number %1 with a name of some length").arg(i));
    shell->selectSection(HomeShell::Items);
    auto *screen = new PromotionsSettingsScreen(db, session, settings);
    HomeShell::pushScreen(shell->currentSection(), screen);
    // Waits until the promotions screen has loaded, because the add button is clicked next.
    ASSERT_TRUE(waitFor([&] { return screen->isVisible() && !screen->busy(); }));
    ASSERT_TRUE(clickChild(screen, QStringLiteral("promotionAdd")));
    QDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->objectName(), QStringLiteral("promotionDialog"));
    expectFits(dialog, QStringLiteral("promotion"));

    ASSERT_TRUE(clickChild(dialog, QStringLiteral("promoAppliesTo")));
    QDialog *picker = nullptr;
    ASSERT_TRUE(waitFor([&] {
        picker = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // The picker must be a second modal dialog, distinct from the promotion dialog still open
        // below it.
        return picker && picker != dialog && picker->isVisible();
    }));
    expectFits(picker, QStringLiteral("applies-to list"));
    // The picker matches the host's width and is about three quarters of its height; for example,
    // a host 600 high gives 450 ± 2.
    EXPECT_EQ(picker->width(), host()->width());
    EXPECT_NEAR(picker->height(), 0.75 * host()->height(), 2);
    auto *list = picker->findChild<QListWidget *>(QStringLiteral("pickerList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 12);
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << "no sideways scrolling";
    const int rowHeight = list->visualItemRect(list->item(0)).height();
    // At least five rows must be visible at once.
    EXPECT_GE(list->viewport()->height(), 5 * rowHeight) << "more than a few rows at once";
    ASSERT_TRUE(clickChild(picker, QStringLiteral("pickerSave")));
    // Saving the picker returns modality to the promotion dialog, which is then closed.
    ASSERT_TRUE(waitFor([&] { return QApplication::activeModalWidget() == dialog; }));
    closeDialog(dialog);
}

// The checkout's keypad with four quick amounts once cut its right column (the last quick
// amount, 9, 6, 3 and the backspace key) here: every key and both buttons show whole, with no
// scrolling, and each quick amount's label fits its button.
TEST_F(DialogsFitTheScreen, TheCheckoutKeypadShowsEveryKeyWithFourQuickAmounts)
{
    if (ranOnSmallScreen())
        return;
    QWidget *on = shell->currentSection();
    ASSERT_NE(on, nullptr);
    // Every language and three amounts, with 4, 6 and 7 digits before formatting, so the quick
    // amount labels range from short to wide.
    for (const QString &lang : L10n::languages()) {
        L10n::setLanguage(lang);
        for (double due : {23.40, 4321.09, 98761.23}) {
            const QList<double> quick = sales::quickAmounts(due);
            // The test relies on quickAmounts returning exactly four amounts for each of these
            // totals.
            ASSERT_EQ(quick.size(), 4);
            const QString what = lang + QStringLiteral(" ") + QString::number(due);
            showNumpad(on, L10n::t(QStringLiteral("paymentCash")), due, quick);
            QDialog *dialog = openDialog();
            expectFits(dialog, what);
            ASSERT_NE(dialog, nullptr);
            auto *body = dialog->findChild<QScrollArea *>(QStringLiteral("dialogBody"));
            ASSERT_NE(body, nullptr);
            EXPECT_FALSE(body->verticalScrollBar()->isVisible()) << qPrintable(what);
            // The body's visible viewport in global coordinates; a body button outside it would be
            // scrolled or clipped out of view.
            const QRect shown(body->viewport()->mapToGlobal(QPoint(0, 0)), body->viewport()->size());
            const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
            // At least 12 keypad keys, 4 quick amounts and 2 buttons, 18 in all.
            EXPECT_GE(buttons.size(), 12 + 4 + 2);
            for (QPushButton *b : buttons) {
                const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
                EXPECT_TRUE(dialog->geometry().contains(r)) << qPrintable(what + " " + b->objectName());
                if (insideBody(b, dialog)) {
                    EXPECT_TRUE(shown.contains(r)) << qPrintable(what + " " + b->objectName());
                }
                if (b->objectName().startsWith(QStringLiteral("numpadQuick_"))) {
                    // The label's width must leave 8 px of its button free.
                    EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width() - 8)
                        << qPrintable(what + " " + b->text());
                }
            }
            closeDialog(dialog);
        }
    }
    // Back to English for whatever runs after the test.
    L10n::setLanguage(QStringLiteral("en"));
}

// Every other dialog the screens open, over the shell on the small screen.
TEST_F(DialogsFitTheScreen, EveryDialogFitsWithItsButtonsInOneOrder)
{
    if (ranOnSmallScreen())
        return;
    const Item parent = item(QStringLiteral("Shirt"));
    Item variant = parent;
    variant.parentItemId = parent.id;
    variant.variantLabel = QStringLiteral("Red / L");
    RestaurantTable table;
    table.id = 1;
    table.name = QStringLiteral("Window");
    Staff member = admin;
    PurchaseOrderLine line;
    line.name = QStringLiteral("Beans");
    line.qtyOrdered = 6;
    GiftCard card;
    card.code = QStringLiteral("GIFT-1");
    card.active = true;
    Customer customer;
    customer.name = QStringLiteral("Munich AG");
    shell->selectSection(HomeShell::Items);
    QWidget *on = shell->currentSection();
    ASSERT_NE(on, nullptr);
    // Opened with open() and deleted on close, so the dialog becomes the active modal widget and
    // the reject in closeDialog also frees it.
    auto show = [](QDialog *d) {
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->open();
    };
    DateRangeDialog::Options range;
    range.title = QStringLiteral("Period");
    range.acceptText = QStringLiteral("OK");
    range.acceptName = QStringLiteral("rangeOk");
    range.names = QStringLiteral("range");
    range.minDay = QDate(2020, 1, 1);
    range.maxDay = QDate(2100, 1, 1);
    TillAmountDialog::Texts till{QStringLiteral("closeTillDialog"), QStringLiteral("closeTill"),
                                 QStringLiteral("Expected cash: 150"), QStringLiteral("actualCountedAmount"),
                                 QStringLiteral("150.00")};
    QImage code(240, 240, QImage::Format_RGB32);
    code.fill(Qt::white);

    // The checkout of a tab, opened from the shell once, for its tip and split-bill choices.
    auto checkout = [&]() -> QWidget * {
        auto *screen = shell->findChild<QWidget *>(QStringLiteral("checkoutScreen"));
        if (!screen) {
            openCheckout(on, db, session, settings, 20, true, {{1, 12.0}, {2, 8.0}});
            waitFor([&] {
                screen = shell->findChild<QWidget *>(QStringLiteral("checkoutScreen"));
                return screen && screen->isVisible();
            });
        }
        return screen;
    };
    auto switchStaffPrompt = [&] {
        Staff clerk;
        clerk.name = QStringLiteral("Carl");
        session.set(clerk);
        requirePermission(on, QStringLiteral("deleteItem"), db, session);
    };
    // Pushes a fresh invoices screen for each language round; it is deleted again at the end of
    // the round.
    auto documentFilter = [&] {
        auto *invoices = new InvoicesScreen(db, session, settings);
        HomeShell::pushScreen(on, invoices);
        show(new DocumentFilterSheet(invoices));
    };
    // Opens one dialog, checks it and closes it again.
    QString language;
    // The language is part of each label, so a failure names both the dialog and the language it
    // appeared in.
    auto check = [&](const QString &what, const std::function<void()> &open) {
        open();
        QDialog *dialog = openDialog();
        expectFits(dialog, what + QStringLiteral(" (") + language + QLatin1Char(')'));
        closeDialog(dialog);
    };
    // In every language: Italian and Bengali texts are longer or taller.
    for (const QString &lang : L10n::languages()) {
        language = lang;
        L10n::setLanguage(lang);
        check(QStringLiteral("item dialog"),
              [&] { show(new ItemDialog(db, session, settings, parent, on)); });
        check(QStringLiteral("variant"), [&] { show(new VariantDialog(db, parent, variant, on)); });
        check(QStringLiteral("till"), [&] { show(new TillAmountDialog(till, on)); });
        check(QStringLiteral("gift card issue"), [&] { show(new GiftCardIssueDialog(on)); });
        check(QStringLiteral("gift card movements"), [&] { show(new GiftCardLedgerSheet(card, {}, on)); });
        check(QStringLiteral("points"), [&] { show(new AdjustPointsDialog(db, 1, on)); });
        check(QStringLiteral("receive"), [&] { show(new ReceiveQtyDialog(line, on)); });
        check(QStringLiteral("table"), [&] { show(new TableEditDialog(table, on)); });
        check(QStringLiteral("notes and seat"),
              [&] { show(new NotesSeatDialog(QStringLiteral("Espresso"), {}, 2, on)); });
        check(QStringLiteral("change PIN"),
              [&] { show(new ChangePinDialog(admin.pinHash, admin.pinSalt, on)); });
        check(QStringLiteral("staff"), [&] { show(new StaffEditDialog(member, on)); });
        check(QStringLiteral("promotion day"),
              [&] { show(new PromotionDateDialog(QDate(2026, 12, 16), on)); });
        check(QStringLiteral("promotion"),
              [&] { show(new PromotionDialog(db, Promotion{}, {}, systemClock(), on)); });
        check(QStringLiteral("keypad"), [&] { showNumpad(on, QStringLiteral("Cash"), 12, {10, 20, 50}); });
        check(QStringLiteral("customer form"), [&] {
            showCustomerForm(on, db, customer, {&settings, &session});
        });
        check(QStringLiteral("date range"),
              [&] { show(new DateRangeDialog(QDate(2026, 1, 1), QDate(2026, 1, 31), range, on)); });
        check(QStringLiteral("gift card look-up"), [&] { showGiftCardLookup(on, db); });
        check(QStringLiteral("payment QR"), [&] { showPaymentQrDialog(on, code); });
        check(QStringLiteral("PIN prompt"), [&] { verifyStaffPin(on, admin); });
        check(QStringLiteral("who is working"), [&] { pickActiveStaff(on, db, session); });
        check(QStringLiteral("tab name"), [&] { promptTabName(on); });
        check(QStringLiteral("delete question"),
              [&] { confirmDelete(on, L10n::t(QStringLiteral("deleteItemQ"))); });
        check(QStringLiteral("log-out question"), [&] { confirmLogout(on); });
        check(QStringLiteral("switch-staff question"), switchStaffPrompt);
        check(QStringLiteral("item picker"), [&] { showItemPicker(on, db); });
        check(QStringLiteral("variant picker"), [&] { showVariantPicker(on, db, parent); });
        check(QStringLiteral("document day"), [&] { showDatePicker(on, QDate(2026, 12, 16)); });
        check(QStringLiteral("document customer"), [&] { showCustomerChoice(on, {customer}); });
        check(QStringLiteral("register customer"), [&] { show(new PosCustomerSheet({customer}, on)); });
        check(QStringLiteral("barcode scanner"), [&] { show(new BarcodeScannerScreen(on)); });
        check(QStringLiteral("tip"),
              [&] { ASSERT_TRUE(clickChild(checkout(), QStringLiteral("checkoutTip"))); });
        check(QStringLiteral("split bill"),
              [&] { ASSERT_TRUE(clickChild(checkout(), QStringLiteral("checkoutSplit"))); });
        check(QStringLiteral("document filter"), documentFilter);
        // The screens pushed over the shell go, so the next round starts from the section.
        delete shell->findChild<InvoicesScreen *>();
        // checkout() finds the screen opened this round; deleting it makes the next round open a
        // new one in the new language.
        delete checkout();
        // The switch-staff prompt left the session on the clerk, so the admin is restored for the
        // next round.
        session.set(admin);
    }
    // Back to English for whatever runs after the test.
    L10n::setLanguage(QStringLiteral("en"));
}
