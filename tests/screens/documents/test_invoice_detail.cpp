/*
 * Tests the invoice detail screen on its own against a real database file. The fixture stores
 * invoices with known lines and totals, then `open` builds a fresh screen for each document and
 * waits for its first read. Each test then checks labels and buttons by objectName, or drives the
 * real save, print, confirm and permission dialogs and reads what they produced. Outputs are
 * checked through a local TCP sink, `pdfinfo` and ZXing QR decoding. The settings object is shared
 * with every screen, so most cases set it first and then call `open` again.
 */
#include "byte_sink.h"
#include "db_support.h"
#include "einvoice/fatturapa_generator.h"
#include "einvoice/peppol_ubl_generator.h"
#include "text/format.h"
#include "text/l10n.h"
#include "on_screen.h"
#include "documents/payment_qr.h"
#include "pos/receipt_builder.h"
#include "reference/return_reasons.h"
#include "screens/documents/invoice_detail.h"
#include "data/settings.h"
#include "staff_fixture.h"
#include "widgets/toast.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolButton>
#include <ZXing/ReadBarcode.h>

using namespace testsupport;

namespace {

// Fixture: two staff members with different rights, Italian business settings, and at most one
// screen at a time, replaced by each `open`.
class DetailTest : public StaffFixture
{
public:
    // Backed by an ini file in the test's temporary folder. The export tests clear the tax id
    // after opening and see the refusal, so the screen reads this object at export time.
    AppSettings settings{tmp.path("settings.ini")};
    Staff boss, cashier;
    std::unique_ptr<InvoiceDetailScreen> screen;

    void SetUp() override
    {
        // The boss has every permission key. The cashier lacks `deleteInvoice` and `issueReturn`,
        // so both buttons raise the no-permission dialog for that member.
        boss = addMember("Bea", "1111", permissionKeys());
        QStringList limited = permissionKeys();
        limited.removeAll("deleteInvoice");
        limited.removeAll("issueReturn");
        cashier = addMember("Carl", "2222", limited);
        session.set(boss);
        settings.bizName = QStringLiteral("Bottega Rossi S.r.l.");
        settings.bizAddress = QStringLiteral("Via Roma 1, 00184 Roma RM");
        settings.taxId = QStringLiteral("12345678903");
        // IT as the country makes the e-invoice button visible by default and offers both formats.
        settings.businessCountryCode = QStringLiteral("IT");
    }
    // The screen goes first, while the database and session it uses still exist.
    void TearDown() override { screen.reset(); }

    // Dial code, phone and email are fixed, so ShowsTheWholeDocument can expect "+39 3331234567"
    // and the email verbatim. An empty `vatId` stays empty.
    qint64 addCustomer(const QString &name, const QString &address, const QString &vatId = {})
    {
        Customer c;
        c.name = name;
        c.address = address;
        c.vatId = vatId;
        c.dialCode = QStringLiteral("+39");
        c.phone = QStringLiteral("3331234567");
        c.email = QStringLiteral("buyer@example.com");
        return await(db.insertCustomer(c));
    }

    // `rate` goes into `taxPercent` as a percentage, e.g. 22 for 22 %. `item` stays empty unless a
    // line must point at a stored item.
    static InvoiceLine line(const QString &name, double qty, double price, double rate, OptId item = {})
    {
        InvoiceLine l;
        l.itemId = item;
        l.name = name;
        l.qty = qty;
        l.price = price;
        l.taxPercent = rate;
        l.unit = QStringLiteral("pc");
        return l;
    }

    // An invoice of two lines at 22 % for `customerId`, totals as the editor computes them.
    Invoice invoice(const QString &number, OptId customerId, const QString &customerName,
                    const QString &type = QStringLiteral("invoice"))
    {
        Invoice d;
        d.number = number;
        d.docType = type;
        d.date = QDateTime(QDate(2025, 3, 5), QTime(14, 10));
        d.customerId = customerId;
        d.customerName = customerName;
        d.lines = {line("Espresso", 2, 1.5, 22), line("Cornetto", 1, 1.2, 22)};
        // 2 × 1.5 + 1 × 1.2 = 4.2. The total adds whatever `taxAmount()` gives for these lines, so
        // it follows the model's own tax rule.
        d.subtotal = 4.2;
        d.total = 4.2 + d.taxAmount();
        d.staffName = QStringLiteral("Bea");
        return d;
    }
    // `await` blocks until the insert is done and yields the new row id.
    qint64 store(const Invoice &d) { return await(dbsupport::insertInvoice(db, d)); }

    // Assigning a new screen destroys the previous one first. Waiting on `loadCount() >= 1` means
    // the first read has finished, whether or not it found a document.
    void open(qint64 id)
    {
        screen = std::make_unique<InvoiceDetailScreen>(db, session, id, settings);
        screen->resize(800, 900);
        screen->show();
        ASSERT_TRUE(waitFor([&] { return screen->loadCount() >= 1; }));
    }
    // The "(none)" marker lets an expectation tell a missing label from an empty one.
    QString text(const QString &name) const
    {
        auto *l = screen->findChild<QLabel *>(name);
        return l ? l->text() : QStringLiteral("(none)");
    }
    // `isVisible` is false when any ancestor is hidden, so this checks what a user could actually
    // see.
    bool shown(const QString &name) const
    {
        auto *w = screen->findChild<QWidget *>(name);
        return w && w->isVisible();
    }
    QString toastText() const
    {
        auto *t = screen->findChild<QLabel *>("toast");
        return t ? t->text() : QString();
    }
    // Waits up to 10 s for the exact text, since toasts appear after asynchronous work ends.
    bool waitForToast(const QString &expected)
    {
        return waitFor([&] { return toastText() == expected; }, 10000);
    }
    bool click(const QString &name) { return clickChild(screen.get(), name); }
    // Null if no dialog with that objectName appears within 10 s, which the callers' ASSERT_NE
    // catches.
    QFileDialog *saveDialog() { return qobject_cast<QFileDialog *>(waitForWindow("saveFileDialog", 10000)); }
};

// Converts to 8-bit grey so the rows can be handed to ZXing as luminance. `bytesPerLine` is passed
// as the stride because Qt pads image rows. Only QR codes are looked for. "(unreadable)" marks a
// failed decode, so a comparison with any real payload fails.
QString decodeQr(const QImage &picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result r =
        ZXing::ReadBarcode(ZXing::ImageView(grey.constBits(), grey.width(), grey.height(),
                                            ZXing::ImageFormat::Lum, int(grey.bytesPerLine())),
                           hints);
    if (!r.isValid())
        return QStringLiteral("(unreadable)");
    // The raw bytes are taken as UTF-8, so non-ASCII characters in the payload compare exactly
    // with the expected QString.
    const ZXing::ByteArray &raw = r.bytes();
    return QString::fromUtf8(reinterpret_cast<const char *>(raw.data()), qsizetype(raw.size()));
}

// Types `path` into the save dialog's name field, as a user would, and saves.
void choose(QFileDialog *dialog, const QString &path)
{
    // Sets the dialog's own name field rather than calling `selectFile`, so the path goes through
    // the same route as typing.
    dialog->findChild<QLineEdit *>("fileNameEdit")->setText(path);
    // Queued, so `accept` runs later from the event loop, which is serving the dialog, rather than
    // inside this call.
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
}

// Runs the external `pdfinfo` and returns its standard output, waiting up to 20 s. If the program
// is absent or fails, the result is empty and the callers' `contains` checks fail.
QString pdfInfo(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An 8×8 red PNG as base64, the form `Item::photoBase64` holds. It gives a line a photo without a
// file on disk.
QString tinyPngBase64()
{
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return QString::fromLatin1(png.toBase64());
}

} // namespace

TEST_F(DetailTest, ShowsTheWholeDocument)
{
    const qint64 cust = addCustomer("Bianchi S.p.A.", "Corso Venezia 10, 20121 Milano MI");
    Item cheese;
    cheese.name = QStringLiteral("Cheese");
    cheese.photoBase64 = tinyPngBase64();
    const qint64 cheeseId = await(db.insertItem(cheese));
    Invoice d = invoice("INV-7", cust, "Bianchi S.p.A.");
    // Half a kilo at 20 and 10 % tax makes a line amount of 10 and a second tax rate. The label
    // "aged" tests the variant row.
    InvoiceLine kg = line("Cheese", 0.5, 20, 10, cheeseId);
    kg.unit = QStringLiteral("kg");
    kg.variantLabel = QStringLiteral("aged");
    d.lines << kg;
    // 4.2 from the two fixture lines + 10 from the cheese = 14.2.
    d.subtotal = 14.2;
    d.discount = 1;
    d.promotionDiscount = 0.5;
    d.loyaltyDiscountAmount = 0.25;
    d.punchCardRedeemed = true;
    // The stored total is 14 and the screen shows 14, so the screen displays the stored figure and
    // does not sum the rows it lists.
    d.total = 14.0;
    d.tipAmount = 2;
    // 10 + 6 = 16 = total 14 + tip 2, the `amountToCollect` row below.
    d.payments = {InvoicePayment{"cash", 10, {}}, InvoicePayment{"card", 6, {}}};
    const qint64 id = store(d);
    open(id);

    EXPECT_EQ(screen->findChild<QLabel *>("detailTitle")->text(), "INV-7");
    EXPECT_EQ(text("detailKind"), L10n::t("invoice"));
    EXPECT_EQ(text("detailNumber"), "INV-7");
    // Day first: 5 March shows as 05/03/2025.
    EXPECT_EQ(text("detailDate"), "05/03/2025");
    EXPECT_EQ(text("detailServedBy"), L10n::t("servedBy") + ": Bea");
    EXPECT_FALSE(shown("detailReason"));
    EXPECT_FALSE(shown("detailReturned"));
    EXPECT_EQ(text("detailCustomerName"), "Bianchi S.p.A.");
    EXPECT_EQ(text("detailCustomerPhone"), "+39 3331234567");
    EXPECT_EQ(text("detailCustomerEmail"), "buyer@example.com");
    EXPECT_EQ(text("detailCustomerAddress"), "Corso Venezia 10, 20121 Milano MI");

    auto lineText = [&](int row, const QString &part) {
        auto *w = screen->findChild<QWidget *>(QString("detailLine_%1").arg(row));
        auto *l = w ? w->findChild<QLabel *>(part) : nullptr;
        return l ? l->text() : QStringLiteral("(none)");
    };
    EXPECT_EQ(lineText(0, "lineName"), "Espresso");
    // The unit "pc" is left out of the quantity, while "kg" appears in the cheese line's quantity
    // below.
    EXPECT_EQ(lineText(0, "lineQty"), "2 × " + money(1.5));
    EXPECT_EQ(lineText(0, "lineAmount"), money(3));
    EXPECT_EQ(lineText(0, "lineVariant"), "(none)");
    EXPECT_EQ(lineText(2, "lineQty"), "0.5 kg × " + money(20));
    EXPECT_EQ(lineText(2, "lineVariant"), "aged");
    EXPECT_EQ(lineText(2, "lineAmount"), money(10));
    // The photo of the line's item arrives after the document, as a round picture.
    auto *photo = screen->findChild<QWidget *>("detailLine_2")->findChild<QLabel *>("linePhoto");
    // The photo is checked only after waiting, since it arrives after the document has been read.
    ASSERT_TRUE(waitFor([&] { return photo->isVisible() && !photo->pixmap().isNull(); }));
    EXPECT_EQ(photo->pixmap().size(), QSize(32, 32));
    // A transparent top-left pixel shows the square picture was cut to a round one.
    EXPECT_EQ(photo->pixmap().toImage().pixelColor(0, 0).alpha(), 0) << "the corners are cut off";
    EXPECT_FALSE(screen->findChild<QWidget *>("detailLine_0")->findChild<QLabel *>("linePhoto")->isVisible());

    // Each entry names the suffix of a `totalLabel_`/`totalRow_` pair. Taxes are per rate in line
    // order: 22 % of 4.2 = 0.924 first, then 10 % of 10 = 1. Discounts show with a leading "- ".
    const struct
    {
        const char *row;
        QString label, value;
    } totals[] = {
        {"subtotal", L10n::t("subtotal"), money(14.2)},
        {"discount", L10n::t("discount"), "- " + money(1)},
        {"promotion", L10n::t("promotion"), "- " + money(0.5)},
        {"loyaltyDiscount", L10n::t("loyaltyDiscount"), "- " + money(0.25)},
        // The free item is one unit of the cheapest line, as the total counted it.
        {"punchCardReward", L10n::t("punchCardReward"), "- " + money(1.2)},
        {"tax_0", L10n::t("tax") + " 22%", money(0.924)},
        {"tax_1", L10n::t("tax") + " 10%", money(1)},
        {"total", L10n::t("total"), money(14)},
        {"tip", L10n::t("tip"), money(2)},
        {"amountToCollect", L10n::t("amountToCollect"), money(16)},
        {"payment_0", L10n::t("paymentCash"), money(10)},
        {"payment_1", L10n::t("paymentCard"), money(6)},
    };
    for (const auto &t : totals) {
        // Tags any failure inside the loop with the row being checked.
        SCOPED_TRACE(t.row);
        EXPECT_EQ(text(QStringLiteral("totalLabel_") + t.row), t.label);
        EXPECT_EQ(text(QStringLiteral("totalRow_") + t.row), t.value);
    }
    EXPECT_EQ(text("detailPaymentTitle"), L10n::t("payment"));
    EXPECT_FALSE(shown("totalRow_reverseCharge"));
    // The total is set apart at 18 pt bold, against 14 pt for the subtotal.
    EXPECT_EQ(screen->findChild<QLabel *>("totalRow_total")->font().pointSizeF(), 18);
    EXPECT_TRUE(screen->findChild<QLabel *>("totalRow_total")->font().bold());
    EXPECT_EQ(screen->findChild<QLabel *>("totalRow_subtotal")->font().pointSizeF(), 14);
}

TEST_F(DetailTest, AReturnShowsItsReasonAndTheOriginalCountsItsReturns)
{
    // Empty customer id and name: the original should show the walk-in label.
    const qint64 original = store(invoice("INV-8", {}, {}));
    Invoice ret = invoice("RET-1", {}, {}, "return");
    // `relatedInvoiceId` ties both returns to INV-8. Each return holds three units (2 + 1), yet
    // the original reads "returned: 2", so it counts return documents, not units.
    ret.relatedInvoiceId = original;
    ret.returnReason = ReturnReason::Defective;
    const qint64 retId = store(ret);
    Invoice ret2 = ret;
    ret2.number = "RET-2";
    // The copy keeps the link but has no reason, to test that the reason row is hidden.
    ret2.returnReason.clear();
    const qint64 ret2Id = store(ret2);

    open(original);
    EXPECT_EQ(text("detailReturned"), L10n::t("returned") + ": 2");
    EXPECT_EQ(text("detailCustomerName"), L10n::t("walkingCustomer"));
    EXPECT_TRUE(shown("detailReturn"));
    EXPECT_EQ(screen->findChild<QToolButton *>("detailReturn")->toolTip(), L10n::t("returnRefund"));

    open(retId);
    EXPECT_EQ(text("detailKind"), L10n::t("returnRefund"));
    EXPECT_EQ(text("detailReason"), L10n::t("returnReason") + ": " + returnReasonLabel("defective"));
    EXPECT_FALSE(shown("detailReturn"));
    EXPECT_FALSE(shown("detailReturned"));
    // A return can still be edited, though it offers no further return.
    EXPECT_TRUE(screen->findChild<QToolButton *>("detailEdit")->isEnabled());

    open(ret2Id);
    EXPECT_FALSE(shown("detailReason")) << "no reason line without a reason";

    // Reverse charge: one row at 0 instead of the taxes.
    Invoice rc = invoice("INV-RC", {}, {});
    // With reverse charge set, a single 0 row replaces the per-rate tax rows.
    rc.reverseCharge = true;
    open(store(rc));
    EXPECT_EQ(text("totalRow_reverseCharge"), money(0));
    EXPECT_FALSE(shown("totalRow_tax_0"));
}

TEST_F(DetailTest, AReturnReadsWithOneSignAndOffersNoPaymentQr)
{
    // An IBAN is set so the only thing keeping the QR button hidden for the return is the document
    // itself.
    settings.businessIban = QStringLiteral("IT60X0542811101000000123456");
    Invoice ret = invoice("RET-9", {}, {}, "return");
    // Quantity −2 at 8 and 22 %: subtotal 16, tax 3.52, total 19.52. These are stored and shown
    // without the minus sign, while the refund payment keeps −19.52.
    ret.lines = {line("Tazza", -2, 8, 22)};
    ret.subtotal = 16;
    ret.total = 19.52;
    ret.payments = {InvoicePayment{"cash", -19.52, {}}};
    open(store(ret));
    EXPECT_EQ(text("totalRow_subtotal"), money(16));
    EXPECT_EQ(text("totalLabel_tax_0"), L10n::t("tax") + " 22%");
    EXPECT_EQ(text("totalRow_tax_0"), money(3.52));
    EXPECT_EQ(text("totalRow_total"), money(19.52));
    // Refunds keep their stored sign, as do the lines.
    EXPECT_EQ(text("totalRow_payment_0"), money(-19.52));
    // The customer is owed the money: no code asks them to pay it.
    EXPECT_FALSE(shown("paymentQrButton"));

    // A sale of nothing to pay offers none either; an ordinary one does.
    Invoice free = invoice("INV-0", {}, {});
    // A total of 0 hides the QR button even though the IBAN is still set.
    free.total = 0;
    open(store(free));
    EXPECT_FALSE(shown("paymentQrButton"));
    open(store(invoice("INV-1", {}, {})));
    EXPECT_TRUE(shown("paymentQrButton"));
}

TEST_F(DetailTest, AMissingDocumentKeepsTheIndicatorAndAFailedReadSaysWhy)
{
    // No invoice has id 999. The loading indicator stays, the title stays empty, delete stays
    // offered, and return, edit and receipt printing are withheld.
    open(999);
    EXPECT_TRUE(shown("detailLoading"));
    EXPECT_EQ(screen->findChild<QLabel *>("detailTitle")->text(), "");
    EXPECT_TRUE(shown("detailDelete"));
    EXPECT_FALSE(shown("detailReturn"));
    EXPECT_FALSE(screen->findChild<QToolButton *>("detailEdit")->isEnabled());
    EXPECT_FALSE(shown("printReceiptButton"));

    const qint64 id = store(invoice("INV-9", {}, {}));
    // Renaming the lines table makes the read fail with SQLite's "no such table" message, which
    // the screen must show in place of the indicator.
    sqlExec(dbPath(), "ALTER TABLE invoice_lines RENAME TO lines_gone");
    // Built directly and waited on through the error label, not through `open`'s wait on
    // `loadCount`.
    screen = std::make_unique<InvoiceDetailScreen>(db, session, id, settings);
    screen->show();
    ASSERT_TRUE(waitFor([&] { return shown("detailLoadError"); }));
    EXPECT_TRUE(text("detailLoadError").contains("no such table")) << text("detailLoadError").toStdString();
    EXPECT_FALSE(shown("detailLoading"));
}

TEST_F(DetailTest, TheButtonsFollowTheBusinessCountryAndThePaymentSettings)
{
    const qint64 id = store(invoice("INV-10", {}, {}));
    const struct
    {
        const char *country;
        bool eInvoice, mushak;
    } cases[] = {{"IT", true, false},
                 {"DE", true, false},
                 {"BD", false, true},
                 {"US", false, false},
                 {"bd", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.country);
        settings.businessCountryCode = c.country;
        open(id);
        EXPECT_TRUE(shown("sharePdfButton"));
        EXPECT_TRUE(shown("printButton"));
        EXPECT_TRUE(shown("printReceiptButton"));
        EXPECT_EQ(shown("exportEInvoiceButton"), c.eInvoice);
        EXPECT_EQ(shown("exportMushakButton"), c.mushak);
        // No payment way is set in SetUp, so no QR button for any country.
        EXPECT_FALSE(shown("paymentQrButton"));
    }
    // Each round sets exactly one way and clears the others: any one of the four alone makes the
    // QR button show.
    const char *ways[] = {"iban", "link", "bkash", "nagad"};
    for (const char *way : ways) {
        SCOPED_TRACE(way);
        settings.businessIban = QString(way) == "iban" ? "IT60X0542811101000000123456" : "";
        settings.paymentLinkUrl = QString(way) == "link" ? "https://pay.example" : "";
        settings.bkashNumber = QString(way) == "bkash" ? "017" : "";
        settings.nagadNumber = QString(way) == "nagad" ? "018" : "";
        open(id);
        EXPECT_TRUE(shown("paymentQrButton"));
    }
}

TEST_F(DetailTest, EInvoicesOnlyForANamedCustomerWithAnAddress)
{
    // The default customer's id. `value()` needs the stored row to carry one.
    const qint64 walkIn = await(db.defaultCustomer()).id.value();
    // An address of only spaces counts as no address.
    const qint64 noAddress = addCustomer("Verdi", "   ");
    const qint64 buyer = addCustomer("Bianchi S.p.A.", "Corso Venezia 10, 20121 Milano MI", "IT01234567897");
    // A receipt or a return is refused for what it is, also when its customer has a name and an
    // address, and also for the walk-in customer.
    const struct
    {
        const char *what;
        qint64 id;
        const char *reason;
    } refused[] = {
        {"receipt", store(invoice("R-1", buyer, "Bianchi S.p.A.", "receipt")), "eInvoiceReceipt"},
        {"walk-in receipt", store(invoice("R-2", walkIn, "", "receipt")), "eInvoiceReceipt"},
        {"return", store(invoice("RET-1", buyer, "Bianchi S.p.A.", "return")), "eInvoiceReturn"},
        {"walk-in", store(invoice("INV-1", walkIn, "")), "eInvoiceNeedsRealCustomer"},
        {"no customer", store(invoice("INV-2", {}, "")), "eInvoiceNeedsRealCustomer"},
        {"no address", store(invoice("INV-3", noAddress, "Verdi")), "eInvoiceNeedsRealCustomer"},
        {"customer gone", store(invoice("INV-4", 4242, "Ghost")), "eInvoiceNeedsRealCustomer"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.what);
        open(r.id);
        // The button stays clickable while export is refused, so a tap can explain why in a toast.
        EXPECT_FALSE(screen->canExportEInvoice());
        ASSERT_TRUE(click("exportEInvoiceButton"));
        EXPECT_TRUE(waitForToast(L10n::t(r.reason))) << toastText().toStdString();
        // 100 ms is enough to show no format dialog opened after the refusal.
        EXPECT_FALSE(waitForWindow("eInvoiceFormatDialog", 100));
    }
}

TEST_F(DetailTest, EInvoiceExportOffersTheFormatsRefusesWithReasonsAndSavesTheGeneratorsText)
{
    const qint64 buyer = addCustomer("Bianchi S.p.A.", "Corso Venezia 10, 20121 Milano MI", "IT01234567897");
    const qint64 id = store(invoice("FT/7", buyer, "Bianchi S.p.A."));
    open(id);
    ASSERT_TRUE(screen->canExportEInvoice());

    // Italy: both formats. Dismissing the choice ends without a message.
    ASSERT_TRUE(click("exportEInvoiceButton"));
    QWidget *choice = waitForWindow("eInvoiceFormatDialog");
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->windowTitle(), L10n::t("exportEInvoice"));
    EXPECT_TRUE(choice->findChild<QPushButton *>("eInvoiceFormat_peppol"));
    EXPECT_EQ(choice->findChild<QPushButton *>("eInvoiceFormat_fatturapa")->text(), L10n::t("fatturaPa"));
    // Rejecting the choice must end the export silently: no toast is expected after it.
    static_cast<QDialog *>(choice)->reject();
    ASSERT_TRUE(windowGone("eInvoiceFormatDialog"));
    QTest::qWait(50);
    EXPECT_EQ(toastText(), "");

    // A refused document: the generator's reasons as texts, and no save dialog.
    settings.taxId.clear();
    ASSERT_TRUE(click("exportEInvoiceButton"));
    ASSERT_TRUE(clickChild(waitForWindow("eInvoiceFormatDialog"), "eInvoiceFormat_fatturapa"));
    auto *refusal = qobject_cast<QMessageBox *>(waitForWindow("eInvoiceRefusedDialog"));
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->windowTitle(), L10n::t("exportEInvoice"));
    // The informative text holds one refusal reason per line, so the test looks for the tax-id
    // reason among the lines.
    EXPECT_TRUE(refusal->informativeText().split('\n').contains(L10n::t("eInvoiceNeedsTaxId")))
        << refusal->informativeText().toStdString();
    EXPECT_FALSE(waitForWindow("saveFileDialog", 100));
    refusal->accept();
    ASSERT_TRUE(windowGone("eInvoiceRefusedDialog"));
    ASSERT_TRUE(answersDelivered());
    // Restored so the next export passes the generator's checks.
    settings.taxId = QStringLiteral("12345678903");

    // Written: the save dialog proposes a plain name; the file holds the generator's text.
    ASSERT_TRUE(click("exportEInvoiceButton"));
    ASSERT_TRUE(clickChild(waitForWindow("eInvoiceFormatDialog"), "eInvoiceFormat_fatturapa"));
    QFileDialog *save = saveDialog();
    ASSERT_NE(save, nullptr);
    // "FT/7" is proposed as "FT_7-fatturapa.xml": the slash becomes an underscore and the format
    // is added to the name.
    EXPECT_EQ(QFileInfo(save->selectedFiles().value(0)).fileName(), "FT_7-fatturapa.xml");
    EXPECT_EQ(save->defaultSuffix(), "xml");
    EXPECT_EQ(save->nameFilters(), QStringList{"XML (*.xml)"});
    EXPECT_EQ(save->windowTitle(), L10n::t("exportEInvoice"));
    const QString path = tmp.path("out-fatturapa.xml");
    choose(save, path);
    ASSERT_TRUE(waitForToast(L10n::t("eInvoiceSaved")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const Customer c = *await(db.customerById(buyer));
    // The expected file is built by the same generator from the screen's loaded document and the
    // stored customer. The saved bytes must equal its XML as UTF-8.
    const EInvoiceOutcome expected = buildFatturaPaXml(*screen->document(), c, settings);
    ASSERT_TRUE(expected.written());
    EXPECT_EQ(f.readAll(), expected.xml.toUtf8());

    // A cancelled save dialog shows nothing.
    showToast(screen.get(), "-");
    ASSERT_TRUE(click("exportEInvoiceButton"));
    ASSERT_TRUE(clickChild(waitForWindow("eInvoiceFormatDialog"), "eInvoiceFormat_peppol"));
    save = saveDialog();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(QFileInfo(save->selectedFiles().value(0)).fileName(), "FT_7-peppol-ubl.xml");
    save->reject();
    ASSERT_TRUE(windowGone("saveFileDialog"));
    QTest::qWait(50);
    EXPECT_EQ(toastText(), "-");

    // Elsewhere in the EU only PEPPOL is offered.
    settings.businessCountryCode = QStringLiteral("DE");
    open(id);
    ASSERT_TRUE(click("exportEInvoiceButton"));
    choice = waitForWindow("eInvoiceFormatDialog");
    ASSERT_NE(choice, nullptr);
    EXPECT_TRUE(choice->findChild<QPushButton *>("eInvoiceFormat_peppol"));
    EXPECT_FALSE(choice->findChild<QPushButton *>("eInvoiceFormat_fatturapa"));
    static_cast<QDialog *>(choice)->reject();
}

TEST_F(DetailTest, SharePdfAndMushakSaveWholeFilesUnderPlainNames)
{
    settings.businessCountryCode = QStringLiteral("BD");
    // The number holds a slash, parent-folder dots and a colon. The proposed name "A_.._b_c.pdf"
    // shows the slash and colon replaced and the dots kept.
    const qint64 id = store(invoice("A/../b:c", {}, {}));
    open(id);

    // A second press while the first run is busy is ignored.
    ASSERT_TRUE(click("sharePdfButton"));
    // Called directly while the first run still waits at its dialog. Only one save dialog may
    // appear (checked below).
    screen->sharePdf();
    QFileDialog *save = saveDialog();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(QFileInfo(save->selectedFiles().value(0)).fileName(), "A_.._b_c.pdf");
    // Proposed in the Documents folder (the home folder on a machine without one).
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Follows the same fallback the proposed folder is expected to use when the Documents folder
    // does not exist.
    if (!QDir(documents).exists())
        documents = QDir::homePath();
    EXPECT_EQ(QFileInfo(save->selectedFiles().value(0)).absolutePath(), QDir(documents).absolutePath());
    EXPECT_EQ(save->nameFilters(), QStringList{"PDF (*.pdf)"});
    const QString pdf = tmp.path("share.pdf");
    choose(save, pdf);
    // Over 1000 bytes means the write has got beyond a stub. The short wait after it lets any
    // second dialog surface before checking none did.
    ASSERT_TRUE(waitFor([&] { return QFileInfo(pdf).size() > 1000; }, 10000));
    QTest::qWait(100);
    EXPECT_FALSE(waitForWindow("saveFileDialog", 200)) << "the second press opened nothing";
    EXPECT_TRUE(pdfInfo(pdf).contains("Pages:"));

    // Cancel writes nothing and says nothing; a new press works again.
    ASSERT_TRUE(click("exportMushakButton"));
    save = saveDialog();
    ASSERT_NE(save, nullptr);
    // The mushak file gets the document's cleaned name with "-mushak6.3" before the extension.
    EXPECT_EQ(QFileInfo(save->selectedFiles().value(0)).fileName(), "A_.._b_c-mushak6.3.pdf");
    save->reject();
    ASSERT_TRUE(windowGone("saveFileDialog"));
    QTest::qWait(50);
    EXPECT_EQ(toastText(), "");
    ASSERT_TRUE(click("exportMushakButton"));
    save = saveDialog();
    ASSERT_NE(save, nullptr);
    const QString mushak = tmp.path("mushak.pdf");
    choose(save, mushak);
    ASSERT_TRUE(waitFor([&] { return QFileInfo(mushak).size() > 1000; }, 10000));
    QFile f(mushak);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file starts with the "%PDF" signature.
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));

    // A file that can't be written says why.
    ASSERT_TRUE(click("sharePdfButton"));
    save = saveDialog();
    ASSERT_NE(save, nullptr);
    // A folder where a file stands: the dialog takes the path, the write fails.
    QFile blocker(tmp.path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    choose(save, tmp.path("blocker/x.pdf"));
    // Any non-empty toast counts: the wording of the write error is not fixed here.
    ASSERT_TRUE(waitFor([&] { return !toastText().isEmpty(); }, 10000));
    EXPECT_FALSE(QFile::exists(tmp.path("blocker/x.pdf")));
}

TEST_F(DetailTest, PrintRendersTheInvoicePdfOntoThePrinterChosen)
{
    const qint64 id = store(invoice("INV-P", {}, {}));
    open(id);
    ASSERT_TRUE(click("printButton"));
    auto *dialog = qobject_cast<QPrintDialog *>(waitForWindow("printDialog"));
    ASSERT_NE(dialog, nullptr);
    // The test redirects the dialog's printer to a PDF file. Letter is set here, yet the check
    // below expects A4, so the screen sets the page size itself.
    QPrinter *printer = dialog->printer();
    EXPECT_EQ(printer->docName(), "Document");
    const QString out = tmp.path("printed.pdf");
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(out);
    printer->setPageSize(QPageSize(QPageSize::Letter));
    // Accepted as the dialog would, without its own widgets overriding the file set here.
    dialog->done(QDialog::Accepted);
    ASSERT_TRUE(waitFor([&] { return QFileInfo(out).size() > 1000; }, 20000));
    QTest::qWait(200);
    const QString info = pdfInfo(out);
    // The two-line invoice fits on exactly one page, and the title matches the printer's docName
    // "Document".
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains("(A4)")) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Document"))) << info.toStdString();
}

TEST_F(DetailTest, PrintReceiptSaysWhatHappened)
{
    // A local TCP server that records every byte it receives and counts connections. Pointing
    // `posHost`/`posPort` at it stands in for a receipt printer.
    ByteSink sink;
    settings.posHost = QStringLiteral("127.0.0.1");
    settings.posPort = sink.serverPort();
    // With the drawer opened automatically, each print sends the receipt bytes followed by the
    // drawer kick bytes.
    settings.autoOpenDrawer = true;
    const qint64 id = store(invoice("R-9", {}, {}, "receipt"));
    open(id);
    ASSERT_TRUE(click("printReceiptButton"));
    ASSERT_TRUE(waitForToast(L10n::t("printSucceeded")));
    // The expected bytes come from the same builders for 80 mm paper, so the test pins the
    // sending, not the receipt layout.
    const QByteArray once = buildReceiptBytes(*screen->document(), std::nullopt, PaperWidth::Mm80, settings) +
                            buildDrawerKickBytes();
    ASSERT_TRUE(waitFor([&] { return sink.received.size() >= once.size(); }));
    EXPECT_EQ(sink.received, once);

    // Two presses print twice, each on a connection of its own; the button is never disabled.
    sink.received.clear();
    ASSERT_TRUE(click("printReceiptButton"));
    EXPECT_TRUE(screen->findChild<QPushButton *>("printReceiptButton")->isEnabled());
    ASSERT_TRUE(click("printReceiptButton"));
    ASSERT_TRUE(waitFor([&] { return sink.received.size() >= 2 * once.size(); }));
    QTest::qWait(50);
    EXPECT_EQ(sink.received.size(), 2 * once.size());
    // Three connections: one from the first print plus one for each of the two presses.
    EXPECT_EQ(sink.connections, 3);

    // The printer is off: the reason; in restaurant mode the kitchen ticket is still tried.
    QTcpServer off;
    // Listening on port 0 takes a free port. Closing it right away leaves a port on which
    // connections are refused.
    off.listen(QHostAddress::LocalHost, 0);
    const quint16 port = off.serverPort();
    off.close();
    settings.posPort = port;
    settings.businessType = QStringLiteral("restaurant");
    settings.kotEnabled = true;
    settings.kotHost = QStringLiteral("127.0.0.1");
    settings.kotPort = port;
    // The invoice is closed into a tab, which together with restaurant mode and `kotEnabled` gives
    // the print a kitchen ticket to try.
    const qint64 tab = await(db.openTab(QStringLiteral("T1")));
    await(dbsupport::closeTab(db, tab, id));
    // On a short window scrolled to its end the buttons stand at the bottom, where the message goes.
    screen->resize(800, 520);
    auto *scroll = screen->findChild<QScrollArea *>("detailScroll");
    ASSERT_TRUE(waitFor([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    screen->setFocus();
    screen->findChild<QPushButton *>("printReceiptButton")->click();
    // Both failures stay readable: the kitchen's under the receipt's.
    EXPECT_TRUE(waitForToast(L10n::t("printFailed") + ": Connection refused\n" + L10n::t("kotPrintFailed") +
                             ": Connection refused"))
        << toastText().toStdString();
    // The message leaves the buttons it reports on to be pressed again: none of them, where it
    // shows in the scrolled page, lies under the message.
    auto *toast = screen->findChild<QLabel *>("toast");
    ASSERT_NE(toast, nullptr);
    QWidget *window = screen.get();
    // Maps a widget's own rectangle into the screen's coordinates so rectangles from different
    // parents can be compared.
    auto rectIn = [window](const QWidget *w) {
        return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    };
    for (QPushButton *b : screen->findChildren<QPushButton *>(QRegularExpression("Button$"))) {
        if (!b->isVisible())
            continue;
        QRect shown = rectIn(b);
        // Cuts the button's rectangle by each ancestor's, leaving only the part visible inside the
        // scrolled page.
        for (const QWidget *p = b->parentWidget(); p && p != window; p = p->parentWidget())
            shown &= rectIn(p);
        EXPECT_FALSE(rectIn(toast).intersects(shown)) << b->objectName().toStdString();
    }
}

TEST_F(DetailTest, ThePaymentQrHoldsThePayloadOfTheFirstWaySet)
{
    // Non-ASCII characters in the business name check that the payload's text survives encoding
    // and decoding.
    settings.bizName = QStringLiteral("Caffè Ñandú");
    const qint64 id = store(invoice("INV-QR", {}, {}));
    open(id);
    // The total is read from the loaded document, so expected payloads use the same figure the
    // screen used.
    const double total = screen->document()->total;
    const struct
    {
        const char *what;
        QString iban, bic, link, bkash, nagad, expected;
    } cases[] = {
        {"sepa", "IT60 X054 2811 1010 0000 0123 456", "BPMOIT22XXX", "https://pay.example", "017", "018",
         buildSepaQrPayload(settings.bizName, "BPMOIT22XXX", "IT60 X054 2811 1010 0000 0123 456", "INV-QR",
                            total)},
        {"sepa with line breaks", "IT60X054\n2811101000000123456\r", "BPMO\nIT22", "", "", "",
         buildSepaQrPayload(settings.bizName, "BPMO\nIT22", "IT60X054\n2811101000000123456\r", "INV-QR",
                            total)},
        {"link", "", "", "https://pay.example/p?a=1&b=2", "017", "018", "https://pay.example/p?a=1&b=2"},
        {"bkash", "", "", "", "01711111111", "018",
         "bKash: 01711111111 — " + money(total, settings.currency)},
        {"nagad", "", "", "", "", "01822222222", "Nagad: 01822222222 — " + money(total, settings.currency)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        settings.businessIban = c.iban;
        settings.businessBic = c.bic;
        settings.paymentLinkUrl = c.link;
        settings.bkashNumber = c.bkash;
        settings.nagadNumber = c.nagad;
        open(id);
        ASSERT_TRUE(click("paymentQrButton"));
        QWidget *dialog = waitForWindow("paymentQrDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), L10n::t("showPaymentQr"));
        auto *code = dialog->findChild<QLabel *>("paymentQrCode");
        EXPECT_EQ(code->size(), QSize(240, 240));
        const QImage picture = code->pixmap().toImage();
        EXPECT_EQ(picture.size(), QSize(240, 240));
        // Pixel (5,5) lies in the quiet zone around the modules and must be transparent.
        EXPECT_EQ(picture.pixelColor(5, 5).alpha(), 0) << "transparent around the modules";
        // Decodes a grab of the label as drawn, not the pixmap it holds.
        EXPECT_EQ(decodeQr(code->grab().toImage()), c.expected);
        ASSERT_TRUE(clickChild(dialog, "paymentQrClose"));
        ASSERT_TRUE(windowGone("paymentQrDialog"));
    }
    // Nothing set: nothing is shown.
    settings.businessIban = settings.paymentLinkUrl = settings.bkashNumber = settings.nagadNumber = QString();
    // Called directly because the button would be hidden with no way set. No dialog may open.
    screen->showPaymentQr();
    EXPECT_FALSE(waitForWindow("paymentQrDialog", 100));
}

TEST_F(DetailTest, WithoutTheQrModuleThePaymentQrSaysWhyAndShowsNothing)
{
    const testsupport::NoModules none;
    // The test needs the QR module absent, so it is skipped when the module was already loaded.
    if (!none.missing("qr"))
        GTEST_SKIP() << "the QR code module was loaded before this test";
    settings.paymentLinkUrl = QStringLiteral("https://pay.example");
    open(store(invoice("INV-QRM", {}, {})));
    ASSERT_TRUE(click("paymentQrButton"));
    const auto says = [&] { return toastText().contains(QLatin1String("The module qr could not be loaded")); };
    EXPECT_TRUE(waitFor(says, 10000)) << toastText().toStdString();
    EXPECT_FALSE(waitForWindow("paymentQrDialog", 100));
}

TEST_F(DetailTest, DeleteAsksForThePermissionThenConfirmsAndPutsTheStockBack)
{
    Item tracked;
    tracked.name = QStringLiteral("Mug");
    tracked.inventory = 10;
    const qint64 mug = await(db.insertItem(tracked));
    Invoice d = invoice("INV-D", {}, {});
    d.lines = {line("Mug", 3, 5, 22, mug)};
    const qint64 id = store(d);
    // Storing the document already took the 3 mugs out of stock: 10 − 3 = 7.
    ASSERT_EQ(await(db.itemById(mug))->inventory, 7);

    // Refused: nothing happens.
    session.set(cashier);
    open(id);
    ASSERT_TRUE(click("detailDelete"));
    QWidget *box = waitForWindow("noPermissionDialog");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(clickChild(box, "noPermissionCancel"));
    ASSERT_TRUE(windowGone("noPermissionDialog"));
    QTest::qWait(50);
    EXPECT_FALSE(waitForWindow("confirmDialog", 100));
    EXPECT_EQ(sqlQuery(dbPath(), "SELECT id FROM invoices").size(), 1);

    // Granted, then cancelled at the question: still nothing.
    session.set(boss);
    ASSERT_TRUE(click("detailDelete"));
    auto *confirm = qobject_cast<QMessageBox *>(waitForWindow("confirmDialog"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), L10n::t("deleteInvoiceQ"));
    ASSERT_TRUE(clickChild(confirm, "confirmNo"));
    ASSERT_TRUE(windowGone("confirmDialog"));
    ASSERT_TRUE(answersDelivered());
    EXPECT_EQ(sqlQuery(dbPath(), "SELECT id FROM invoices").size(), 1);

    // Confirmed: the row goes, the stock comes back and the screen closes.
    QPointer<InvoiceDetailScreen> alive(screen.release());
    ASSERT_TRUE(clickChild(alive, "detailDelete"));
    ASSERT_TRUE(clickChild(waitForWindow("confirmDialog"), "confirmYes"));
    ASSERT_TRUE(waitFor([&] { return alive.isNull(); }));
    EXPECT_TRUE(sqlQuery(dbPath(), "SELECT id FROM invoices").isEmpty());
    EXPECT_TRUE(sqlQuery(dbPath(), "SELECT * FROM invoice_lines").isEmpty());
    // Deleting the document puts the 3 mugs back: 7 + 3 = 10.
    EXPECT_EQ(await(db.itemById(mug))->inventory, 10);
}

TEST_F(DetailTest, EditAndReturnOpenTheirEditorsAndTheScreenReloads)
{
    const qint64 id = store(invoice("INV-E", {}, {}));
    Invoice ret = invoice("RET-E", {}, {}, "return");
    ret.relatedInvoiceId = id;
    const qint64 retId = store(ret);
    open(id);

    // Edit asks for nothing; the screen reads the document again when the editor closes.
    ASSERT_TRUE(click("detailEdit"));
    QWidget *editor = waitForWindow("invoiceEditor");
    ASSERT_NE(editor, nullptr);
    const int before = screen->loadCount();
    // The number changes in the database while the editor is open, so the later title shows that
    // the screen read the document again.
    await(db.run([id](SqlConn &c) { c.execute("UPDATE invoices SET number='INV-E2' WHERE id=?", {id}); }));
    // Deleting the editor counts as it closing and must start a reload.
    delete editor;
    ASSERT_TRUE(waitFor([&] { return screen->loadCount() > before; }));
    EXPECT_EQ(screen->findChild<QLabel *>("detailTitle")->text(), "INV-E2");

    // Return without the permission: nothing opens.
    session.set(cashier);
    ASSERT_TRUE(click("detailReturn"));
    ASSERT_TRUE(clickChild(waitForWindow("noPermissionDialog"), "noPermissionCancel"));
    ASSERT_TRUE(windowGone("noPermissionDialog"));
    EXPECT_FALSE(waitForWindow("returnEditorScreen", 100));

    // With it, the return editor opens with the document; closed without a return, no reload.
    session.set(boss);
    ASSERT_TRUE(click("detailReturn"));
    QWidget *returns = waitForWindow("returnEditorScreen");
    ASSERT_NE(returns, nullptr);
    const int loads = screen->loadCount();
    // Closing the return editor without saving must not reread the document: `loadCount` stays
    // where it was.
    delete returns;
    QTest::qWait(100);
    EXPECT_EQ(screen->loadCount(), loads);

    // A return offers no return, but its edit still opens the editor.
    open(retId);
    EXPECT_FALSE(shown("detailReturn"));
    ASSERT_TRUE(click("detailEdit"));
    editor = waitForWindow("invoiceEditor");
    ASSERT_NE(editor, nullptr);
    delete editor;
}

TEST_F(DetailTest, AMegabyteNameIsShownCut)
{
    // 1 << 20 = 1,048,576 characters, far beyond what a label should render.
    const QString huge = QString(1 << 20, QLatin1Char('n'));
    const qint64 cust = addCustomer(huge, huge);
    Invoice d = invoice("INV-9", cust, huge);
    d.lines[0].name = huge;
    const qint64 id = store(d);
    open(id);
    // Name, address and line name show as `shownText` cuts them.
    EXPECT_EQ(text("detailCustomerName"), shownText(huge));
    EXPECT_EQ(text("detailCustomerAddress"), shownText(huge));
    auto *row = screen->findChild<QWidget *>("detailLine_0");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->findChild<QLabel *>("lineName")->text(), shownText(huge));
    // The stored document keeps the whole name.
    EXPECT_EQ(await(db.invoice(id))->lines[0].name.size(), huge.size());
}

// A long document on a short window: the part of the scroll bar that reads as its thumb stands
// where the page does, at the top when the screen opens on the document's head and at the
// bottom once its buttons show.
TEST_F(DetailTest, TheScrollBarShowsWhereThePageStands)
{
    Invoice d = invoice(QStringLiteral("INV-0042"), {}, QString());
    // 30 extra lines make 32 in all, more than the 520 px window can show.
    for (int i = 0; i < 30; ++i)
        d.lines << line(QStringLiteral("Line %1").arg(i), 1, 1, 22);
    open(store(d));
    screen->resize(800, 520);
    auto *scroll = screen->findChild<QScrollArea *>("detailScroll");
    ASSERT_NE(scroll, nullptr);
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_TRUE(waitFor([&] { return bar->isVisible() && bar->maximum() > 0; }));
    EXPECT_EQ(bar->value(), 0) << "the screen opens on the document's head";
    // `shownThumbCentre` measures where the thumb reads on the bar. Below 0.4 at the top, and
    // above 0.6 once scrolled to the end.
    const double top = shownThumbCentre(bar);
    EXPECT_GE(top, 0);
    EXPECT_LT(top, 0.4);
    scrollToEnd(scroll);
    EXPECT_GT(shownThumbCentre(bar), 0.6);
}
