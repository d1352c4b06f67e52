/*
 * Shows one stored document with its buyer, lines, totals and payments, plus header and bottom
 * actions. The constructor builds a stack with two pages: a loading page, holding a busy bar or an
 * error text, and a scrolling column. load() reads the invoice, then its customer if it has one,
 * then the returns made against it unless it is a return itself. Only once every part has arrived
 * does it commit them and call showDocument. showDocument rebuilds the information widget above
 * the buttons, refreshes which actions are shown, and starts fetching line photos one item at a
 * time. Each load raises _generation, and callbacks from an older load check it and stop.
 */
#include "screens/documents/invoice_detail.h"

#include "reference/business_country.h"
#include "data/db.h"
#include "documents/document_totals.h"
#include "text/format.h"
#include "text/l10n.h"
#include "reference/payment_method.h"
#include "documents/payment_qr_choice.h"
#include "reference/return_reasons.h"
#include "data/line_amount.h"
#include "screens/documents/document_list_model.h"
#include "data/settings.h"
#include "widgets/app_icons.h"
#include "widgets/default_focus.h"
#include "widgets/filled_button.h"
#include "widgets/mnemonic_text.h"
#include "widgets/screen_header.h"
#include "widgets/settle.h"
#include "widgets/theme.h"
#include "widgets/toast.h"
#include "widgets/write_actions.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Texts pass through shownText and are shown as plain text, so markup characters in stored names
// or addresses appear literally.
QLabel *label(const QString &text, QWidget *parent, const QString &name = {}, const QColor *colour = nullptr)
{
    auto *l = new QLabel(shownText(text), parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!name.isEmpty())
        l->setObjectName(name);
    if (colour)
        l->setStyleSheet(theme::textStyle(*colour));
    return l;
}

QFont sized(const QFont &base, double points, QFont::Weight weight = QFont::Normal)
{
    QFont f = base;
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

// The style uses the frame's own name as selector, so the border and rounding are not passed on to
// the labels inside. The body layout comes back through the out-parameter.
QFrame *card(QWidget *parent, const QString &name, QVBoxLayout **body)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(
        QStringLiteral("#%1 { background: palette(base); border: 1px solid palette(midlight); "
                       "border-radius: 12px; }")
            .arg(name));
    *body = new QVBoxLayout(frame);
    (*body)->setContentsMargins(16, 12, 16, 12);
    (*body)->setSpacing(6);
    return frame;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: palette(midlight);"));
    return line;
}

// A row of the totals: the label at the left and the value at the right, 14 pt regular or
// 18 pt bold when big. The value label is named "totalRow_<name>".
QWidget *totalRow(const QString &text, const QString &value, bool big, const QString &name, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The label and the value get separate names, so each row's parts can be found by the name the
    // caller passes.
    QLabel *l = label(text, row, QStringLiteral("totalLabel_") + name);
    QLabel *v = label(value, row, QStringLiteral("totalRow_") + name);
    // The value never wraps, and the label takes all spare width, pushing the value to the right
    // edge.
    v->setWordWrap(false);
    const QFont f = sized(row->font(), big ? 18 : 14, big ? QFont::Bold : QFont::Normal);
    l->setFont(f);
    v->setFont(f);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(l, 1);
    layout->addWidget(v);
    return row;
}

// A byte array that is not a readable image gives a null pixmap. Callers treat that as having no
// photo.
QPixmap roundPhoto(const QByteArray &bytes)
{
    QImage img;
    if (!img.loadFromData(bytes))
        return {};
    const int side = 32;
    // Scaling by expanding covers the whole 32x32 square, and the offset below centres the
    // overflow. A 64x32 image stays 64x32 and is drawn at x = -16, so its middle shows inside the
    // circle.
    img = img.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap out(side, side);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(0, 0, side, side);
    p.setClipPath(circle);
    p.drawImage(QPoint((side - img.width()) / 2, (side - img.height()) / 2), img);
    return out;
}

QToolButton *headerAction(const QString &name, const QString &icon, const QString &tipKey, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(appIcon(icon));
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    // The tooltip and the accessible name come from the same localized key.
    b->setToolTip(L10n::t(tipKey));
    b->setAccessibleName(L10n::t(tipKey));
    return b;
}

QPushButton *actionButton(const QString &name, const QString &key, QWidget *parent)
{
    auto *b = new QPushButton(mnemonicSafe(L10n::t(key)), parent);
    b->setObjectName(name);
    b->setMinimumHeight(44);
    // Their results (printed, failed, exported) show as short messages.
    keepClearOfToasts(b);
    return b;
}

} // namespace

InvoiceDetailScreen::InvoiceDetailScreen(AppDb &db, ActiveStaffSession &session, qint64 invoiceId,
                                         AppSettings &settings, QWidget *parent)
    : ScreenBase({db, session, settings}, Placement::OverShell, parent), _id(invoiceId)
{
    setObjectName(QStringLiteral("invoiceDetailScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->setSpacing(4);

    // The three header actions follow, each with a 24-pixel icon, in the order edit, return,
    // delete.
    _header = addHeader(layout, QString(), QStringLiteral("detail"));
    _editButton =
        headerAction(QStringLiteral("detailEdit"), QStringLiteral("edit"), QStringLiteral("edit"), this);
    _returnButton = headerAction(QStringLiteral("detailReturn"), QStringLiteral("undo"),
                                 QStringLiteral("returnRefund"), this);
    _deleteButton = headerAction(QStringLiteral("detailDelete"), QStringLiteral("delete"),
                                 QStringLiteral("delete"), this);
    _header->addAction(_editButton);
    _header->addAction(_returnButton);
    _header->addAction(_deleteButton);
    // Each of the three actions that write goes through offerOnlyWhenWritable with the database.
    for (QWidget *writes : {static_cast<QWidget *>(_editButton), static_cast<QWidget *>(_returnButton),
                            static_cast<QWidget *>(_deleteButton)})
        offerOnlyWhenWritable(writes, _db);
    connect(_editButton, &QToolButton::clicked, this, &InvoiceDetailScreen::edit);
    connect(_returnButton, &QToolButton::clicked, this, &InvoiceDetailScreen::startReturn);
    connect(_deleteButton, &QToolButton::clicked, this, &InvoiceDetailScreen::deleteDocument);

    // The stack holds the loading page first and the scrolling document second, and shows the
    // loading page until load completes.
    _stack = new QStackedWidget(this);
    _loadingPage = new QWidget(_stack);
    auto *loading = new QVBoxLayout(_loadingPage);
    loading->addStretch();
    auto *busy = new QProgressBar(_loadingPage);
    busy->setObjectName(QStringLiteral("detailLoading"));
    // A range of 0 to 0 makes QProgressBar show a busy indicator with no progress value.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(200);
    _loadingBar = busy;
    loading->addWidget(busy, 0, Qt::AlignHCenter);
    // The error label shares the loading page and stays hidden until showLoadError shows it in the
    // bar's place.
    _loadError = label(QString(), _loadingPage, QStringLiteral("detailLoadError"), &theme::error);
    _loadError->setAlignment(Qt::AlignCenter);
    _loadError->hide();
    loading->addWidget(_loadError);
    loading->addStretch();
    _stack->addWidget(_loadingPage);

    _scroll = new QScrollArea(_stack);
    _scroll->setObjectName(QStringLiteral("detailScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    // The document in a column of a readable width, centred on a wide window.
    auto *page = new QWidget(_scroll);
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(page);
    content->setObjectName(QStringLiteral("detailContent"));
    // The content is capped at 760 pixels wide, so lines and totals stay readable on wide windows.
    content->setMaximumWidth(760);
    centre->addWidget(content);
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(8, 8, 8, 16);
    _column->setSpacing(12);

    auto *buttons = new QWidget(content);
    auto *grid = new QVBoxLayout(buttons);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setSpacing(8);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(8);
    // Sharing is drawn as the filled button and sits beside printing, with the two splitting the
    // row evenly.
    _shareButton = actionButton(QStringLiteral("sharePdfButton"), QStringLiteral("sharePdf"), buttons);
    _shareButton->setStyleSheet(filledButtonStyle(8));
    _printButton = actionButton(QStringLiteral("printButton"), QStringLiteral("printDoc"), buttons);
    pair->addWidget(_shareButton, 1);
    pair->addWidget(_printButton, 1);
    grid->addLayout(pair);
    _receiptButton =
        actionButton(QStringLiteral("printReceiptButton"), QStringLiteral("printReceipt"), buttons);
    _qrButton = actionButton(QStringLiteral("paymentQrButton"), QStringLiteral("showPaymentQr"), buttons);
    _eInvoiceButton =
        actionButton(QStringLiteral("exportEInvoiceButton"), QStringLiteral("exportEInvoice"), buttons);
    _mushakButton =
        actionButton(QStringLiteral("exportMushakButton"), QStringLiteral("exportMushak"), buttons);
    for (QPushButton *b : {_receiptButton, _qrButton, _eInvoiceButton, _mushakButton})
        grid->addWidget(b);
    connect(_shareButton, &QPushButton::clicked, this, &InvoiceDetailScreen::sharePdf);
    connect(_printButton, &QPushButton::clicked, this, &InvoiceDetailScreen::print);
    connect(_receiptButton, &QPushButton::clicked, this, &InvoiceDetailScreen::printReceipt);
    connect(_qrButton, &QPushButton::clicked, this, &InvoiceDetailScreen::showPaymentQr);
    connect(_eInvoiceButton, &QPushButton::clicked, this, &InvoiceDetailScreen::exportEInvoice);
    connect(_mushakButton, &QPushButton::clicked, this, &InvoiceDetailScreen::exportMushak);
    _column->addWidget(buttons);
    // The stretch keeps the buttons at the top of the column; rebuildInfo later inserts the
    // document above them at index 0.
    _column->addStretch();
    _scroll->setWidget(page);
    _stack->addWidget(_scroll);
    layout->addWidget(_stack, 1);

    // The target is evaluated each time it is needed: the receipt button once a document is shown,
    // otherwise the header's back button.
    setFocusTarget([this]() -> QWidget * {
        return _doc ? static_cast<QWidget *>(_receiptButton) : _header->backButton();
    });
    // Run with no document yet, this disables edit and hides return until load finishes.
    updateActions();
    load();
}

bool InvoiceDetailScreen::canExportEInvoice() const
{
    // An e-invoice needs an invoice, not a receipt or return, with a customer that is not the
    // default. Its name and address must still contain text after trimming whitespace.
    return _doc && _doc->docType == QStringLiteral("invoice") && _customer && !_customer->isDefault &&
           !_customer->name.trimmed().isEmpty() && !_customer->address.trimmed().isEmpty();
}

void InvoiceDetailScreen::toast(const QString &text)
{
    // Results from a screen that is no longer visible are not shown as messages.
    if (isVisible())
        showToast(this, text);
}

void InvoiceDetailScreen::load()
{
    // This load's number. Any reply from an earlier load finds a newer value in _generation and is
    // dropped.
    const quint64 generation = ++_generation;
    // What this read has found so far; shown only once every part has arrived.
    struct Found
    {
        Invoice doc;
        std::optional<Customer> customer;
        QList<Invoice> returns;
    };
    // Failures from any of the three reads come here. A stale failure is ignored.
    auto fail = [this, generation](const QString &text) {
        if (generation == _generation)
            showLoadError(text);
    };
    // The three parts are stored together here, so the screen never shows a document with the
    // customer or returns of another load.
    auto finish = [this, generation](std::shared_ptr<Found> found) {
        if (generation != _generation)
            return;
        _doc = std::move(found->doc);
        _customer = std::move(found->customer);
        _returns = std::move(found->returns);
        showDocument();
    };
    // A return has no returns of its own, so that read is skipped and the document is finished
    // straight away.
    auto readReturns = [this, finish, fail](std::shared_ptr<Found> found) {
        if (found->doc.docType == QStringLiteral("return")) {
            finish(found);
            return;
        }
        // The generation is not checked in these callbacks; finish and fail check it before
        // changing anything.
        settle(
            _db.returnsFor(_id), this,
            [found, finish](const QList<Invoice> &returns) {
                found->returns = returns;
                finish(found);
            },
            fail);
    };
    settle(
        _db.invoice(_id), this,
        [this, generation, readReturns, fail](const std::optional<Invoice> &doc) {
            if (generation != _generation)
                return;
            // No invoice with this id: the screen shows it as gone rather than as an error.
            if (!doc) {
                showMissing();
                return;
            }
            auto found = std::make_shared<Found>();
            found->doc = *doc;
            // A document without a customer id leaves customer unset, and the bill-to card then
            // shows only the name.
            if (!doc->customerId) {
                readReturns(found);
                return;
            }
            settle(
                _db.customerById(*doc->customerId), this,
                [found, readReturns](const std::optional<Customer> &c) {
                    found->customer = c;
                    readReturns(found);
                },
                fail);
        },
        fail);
}

void InvoiceDetailScreen::showMissing()
{
    // A document that is gone keeps the indicator, an empty title and only the delete action.
    _doc.reset();
    _customer.reset();
    _returns.clear();
    _header->setTitle(QString());
    _loadingBar->show();
    _loadError->hide();
    _stack->setCurrentWidget(_loadingPage);
    updateActions();
    // A document that is missing still counts as a completed load for markLoaded.
    ++_loads;
    markLoaded();
}

void InvoiceDetailScreen::showLoadError(const QString &text)
{
    // A document already on screen stays; only the failure message is shown.
    if (_doc) {
        // The document shown stays; the failed reload only says why.
        toast(text);
        return;
    }
    // Without a document, the busy bar gives way to the error text on the loading page.
    _loadingBar->hide();
    _loadError->setText(text);
    _loadError->show();
    _stack->setCurrentWidget(_loadingPage);
}

void InvoiceDetailScreen::showDocument()
{
    _header->setTitle(_doc->number);
    // The info widget is built before the scroll page is shown. loadLinePhotos below depends on
    // the photo labels it registers.
    rebuildInfo();
    updateActions();
    _stack->setCurrentWidget(_scroll);
    // Focus moves only after switching pages, so the focus target chosen by the lambda is on
    // screen.
    restoreDefaultFocus(this);
    ++_loads;
    markLoaded();
    loadLinePhotos();
}

void InvoiceDetailScreen::updateActions()
{
    _editButton->setEnabled(_doc.has_value());
    // Return is offered only for a loaded document that is not itself a return.
    _returnButton->setVisible(_doc && _doc->docType != QStringLiteral("return"));
    // Read now, so the buttons follow the settings as they are when the document is drawn.
    const QString country = _settings.businessCountryCode;
    // A return, or a total no transfer can carry, asks nobody to pay.
    _qrButton->setVisible(offersPaymentQr(_settings) && (!_doc || payableByQr(*_doc)));
    // E-invoice and Mushak export depend only on the business country, whether or not a document
    // is loaded.
    _eInvoiceButton->setVisible(isEuCountry(country));
    _mushakButton->setVisible(country == QStringLiteral("BD"));
}

void InvoiceDetailScreen::rebuildInfo()
{
    // The old widget leaves the layout and is hidden at once, but deleted later, once control is
    // back in the event loop.
    if (_info) {
        _column->removeWidget(_info);
        _info->hide();
        _info->deleteLater();
    }
    // The labels registered for photos belonged to the old widget, so the map is emptied before
    // new ones are added.
    _photoLabels.clear();
    const Invoice &d = *_doc;
    const bool isReturn = d.docType == QStringLiteral("return");
    _info = new QWidget(_column->parentWidget());
    _info->setObjectName(QStringLiteral("detailInfo"));
    auto *col = new QVBoxLayout(_info);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    const QFont base = font();

    // 1. The kind of document with its number, and the date.
    auto *head = new QHBoxLayout;
    auto *kindBox = new QVBoxLayout;
    kindBox->setSpacing(2);
    // The large heading is the document's kind; the number sits below it in grey.
    QLabel *kind = label(documentTypeLabel(d.docType), _info, QStringLiteral("detailKind"));
    kind->setFont(sized(base, 22, QFont::Normal));
    kindBox->addWidget(kind);
    kindBox->addWidget(label(d.number, _info, QStringLiteral("detailNumber"), &theme::grey));
    head->addLayout(kindBox, 1);
    QLabel *date = label(dateStr(d.date), _info, QStringLiteral("detailDate"), &theme::grey);
    date->setWordWrap(false);
    head->addWidget(date, 0, Qt::AlignTop);
    col->addLayout(head);

    // 2 to 4. Reason, staff, and how often the document was returned.
    if (isReturn && !d.returnReason.isEmpty())
        col->addWidget(label(L10n::t(QStringLiteral("returnReason")) + QStringLiteral(": ") +
                                 returnReasonLabel(d.returnReason),
                             _info, QStringLiteral("detailReason"), &theme::grey));
    if (!d.staffName.isEmpty())
        col->addWidget(label(L10n::t(QStringLiteral("servedBy")) + QStringLiteral(": ") + d.staffName, _info,
                             QStringLiteral("detailServedBy"), &theme::grey));
    // The badge counts the returns found for this document; a return and a document never returned
    // show no badge.
    if (!_returns.isEmpty()) {
        QLabel *returned = label(L10n::t(QStringLiteral("returned")) + QStringLiteral(": ") +
                                     QString::number(_returns.size()),
                                 _info, QStringLiteral("detailReturned"));
        returned->setStyleSheet(
            theme::sheet(QStringLiteral("background: @errorContainer; color: @onErrorContainer; "
                                        "border-radius: 8px; padding: 8px 12px;")));
        col->addWidget(returned);
    }

    // 5. The buyer.
    QVBoxLayout *bill;
    col->addWidget(card(_info, QStringLiteral("detailBillTo"), &bill));
    QLabel *billTitle = label(L10n::t(QStringLiteral("billTo")), _info, {}, &theme::grey);
    bill->addWidget(billTitle);
    // A document with an empty customer name is billed to the localized walk-in customer.
    QLabel *buyer =
        label(d.customerName.isEmpty() ? L10n::t(QStringLiteral("walkingCustomer")) : d.customerName, _info,
              QStringLiteral("detailCustomerName"));
    buyer->setFont(sized(base, base.pointSizeF() * 1.1, QFont::DemiBold));
    bill->addWidget(buyer);
    // Phone, email and address appear only when a customer record was found, and each only if it
    // has text.
    if (_customer) {
        const QString phone = _customer->fullPhone();
        if (!phone.isEmpty())
            bill->addWidget(label(phone, _info, QStringLiteral("detailCustomerPhone")));
        if (!_customer->email.isEmpty())
            bill->addWidget(label(_customer->email, _info, QStringLiteral("detailCustomerEmail")));
        if (!_customer->address.isEmpty())
            bill->addWidget(label(_customer->address, _info, QStringLiteral("detailCustomerAddress")));
    }

    // 6. The lines.
    QVBoxLayout *lines;
    col->addWidget(card(_info, QStringLiteral("detailLines"), &lines));
    for (int i = 0; i < d.lines.size(); ++i) {
        const InvoiceLine &line = d.lines.at(i);
        auto *row = new QWidget(_info);
        row->setObjectName(QStringLiteral("detailLine_%1").arg(i));
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 2, 0, 2);
        rl->setSpacing(12);
        auto *photo = new QLabel(row);
        photo->setObjectName(QStringLiteral("linePhoto"));
        photo->setFixedSize(32, 32);
        // Labels are keyed by item id, so several lines of the same item all receive its photo. A
        // photo already loaded is reused without another read.
        if (line.itemId) {
            _photoLabels.insert(*line.itemId, photo);
            const QPixmap cached = _photos.value(*line.itemId);
            if (!cached.isNull())
                photo->setPixmap(cached);
        }
        // The slot stays hidden until a photo arrives; loadNextPhoto shows it then.
        photo->setVisible(!photo->pixmap().isNull());
        rl->addWidget(photo);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        QLabel *name = label(line.name, row, QStringLiteral("lineName"));
        name->setFont(sized(base, base.pointSizeF(), QFont::Medium));
        texts->addWidget(name);
        if (!line.variantLabel.isEmpty()) {
            QLabel *variant = label(line.variantLabel, row, QStringLiteral("lineVariant"), &theme::grey);
            variant->setFont(sized(base, base.pointSizeF() * 0.85));
            texts->addWidget(variant);
        }
        QString qty = qtyStr(line.qty);
        // The unit follows the quantity unless it is empty or "pc". Two and a half kilos at 4.00
        // reads "2.5 kg × 4.00", using the formats of qtyStr and money.
        if (!line.unit.isEmpty() && line.unit != QStringLiteral("pc"))
            qty += QLatin1Char(' ') + line.unit;
        QLabel *detail = label(qty + QStringLiteral(" × ") + money(line.price), row,
                               QStringLiteral("lineQty"), &theme::grey);
        detail->setFont(sized(base, base.pointSizeF() * 0.85));
        texts->addWidget(detail);
        rl->addLayout(texts, 1);
        // The amount on the right comes from lineAmount of quantity and price, not from a stored
        // line total.
        QLabel *amount =
            label(money(lineAmount(line.qty, line.price)), row, QStringLiteral("lineAmount"));
        amount->setWordWrap(false);
        amount->setFont(sized(base, base.pointSizeF(), QFont::DemiBold));
        rl->addWidget(amount, 0, Qt::AlignTop);
        lines->addWidget(row);
    }

    // 7. The totals.
    QVBoxLayout *totals;
    col->addWidget(card(_info, QStringLiteral("detailTotals"), &totals));
    auto t = [](const char *key) {
        return L10n::t(QString::fromLatin1(key));
    };
    totals->addWidget(totalRow(t("subtotal"), money(d.subtotal), false, QStringLiteral("subtotal"), _info));
    // Each deduction is a row named by its key, with its amount after a minus sign.
    for (const Deduction &l : deductionsOf(d))
        totals->addWidget(
            totalRow(L10n::t(l.key), QStringLiteral("- ") + money(l.amount), false, l.key, _info));
    // Under reverse charge a single tax row shows 0, in place of the amounts per rate.
    if (d.reverseCharge) {
        totals->addWidget(
            totalRow(t("reverseCharge"), money(0), false, QStringLiteral("reverseCharge"), _info));
    } else {
        const auto byRate = shownTaxByRate(d);
        // Rows are named tax_0, tax_1 and so on, in the order shownTaxByRate returns the rates.
        for (int i = 0; i < byRate.size(); ++i)
            totals->addWidget(
                totalRow(t("tax") + QLatin1Char(' ') + qtyStr(byRate[i].first) + QLatin1Char('%'),
                         money(byRate[i].second), false, QStringLiteral("tax_%1").arg(i), _info));
    }
    totals->addWidget(divider(_info));
    totals->addWidget(totalRow(t("total"), money(d.total), true, QStringLiteral("total"), _info));
    // With a tip, the amount to collect is the total plus the tip: a total of 100 with a tip of 10
    // gives 110.
    if (d.tipAmount > 0) {
        totals->addWidget(totalRow(t("tip"), money(d.tipAmount), false, QStringLiteral("tip"), _info));
        totals->addWidget(divider(_info));
        totals->addWidget(totalRow(t("amountToCollect"), money(d.total + d.tipAmount), true,
                                   QStringLiteral("amountToCollect"), _info));
    }
    // Each payment is a row with its method's label and amount, named payment_0, payment_1 and so
    // on.
    if (!d.payments.isEmpty()) {
        totals->addWidget(label(t("payment"), _info, QStringLiteral("detailPaymentTitle"), &theme::grey));
        for (int i = 0; i < d.payments.size(); ++i)
            totals->addWidget(totalRow(paymentMethodLabel(d.payments[i].method), money(d.payments[i].amount),
                                       false, QStringLiteral("payment_%1").arg(i), _info));
    }

    // Index 0 puts the document above the action buttons added in the constructor.
    _column->insertWidget(0, _info);
}

void InvoiceDetailScreen::loadLinePhotos()
{
    // Each item is read once, even when it appears on several lines. Items with a photo already
    // cached are skipped, since their labels were filled in rebuildInfo.
    QList<qint64> ids;
    for (const InvoiceLine &line : _doc->lines)
        if (line.itemId && !_photoTexts.contains(*line.itemId) && !ids.contains(*line.itemId))
            ids << *line.itemId;
    // The current generation is passed down, so a later load stops this chain at its next step.
    loadNextPhoto(ids, _generation);
}

void InvoiceDetailScreen::loadNextPhoto(QList<qint64> ids, quint64 generation)
{
    // The chain ends when the list is used up or a newer load has started.
    if (ids.isEmpty() || generation != _generation)
        return;
    // Items are read one at a time: the next read starts only after this one succeeds or fails.
    const qint64 id = ids.takeFirst();
    // A photo that can't be read is left out: the line shows without it.
    auto next = [this, ids, generation](const QString &) {
        loadNextPhoto(ids, generation);
    };
    settle(
        _db.itemById(id), this,
        [this, id, ids, generation](const std::optional<Item> &item) {
            if (item && !item->photoBase64.isEmpty()) {
                std::optional<QByteArray> bytes;
                // Photo text that photoBytes cannot decode counts as no photo, not as a failure of
                // the screen.
                try {
                    bytes = item->photoBytes();
                } catch (const std::exception &) {
                }
                const QPixmap photo = bytes ? roundPhoto(*bytes) : QPixmap();
                if (!photo.isNull()) {
                    // The base64 text marks the item as done for loadLinePhotos, and the pixmap
                    // serves later rebuilds of the lines.
                    _photoTexts.insert(id, item->photoBase64);
                    _photos.insert(id, photo);
                    // Every line of this item gets the photo and is shown.
                    for (QLabel *l : _photoLabels.values(id)) {
                        l->setPixmap(photo);
                        l->show();
                    }
                }
            }
            // The chain continues whether or not this item had a usable photo.
            loadNextPhoto(ids, generation);
        },
        next);
}
