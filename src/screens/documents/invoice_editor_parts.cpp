/*
 * Builds the widgets the invoice editor is made of: a clickable frame, one card per draft row, one
 * row per payment, a date picker and a customer choice sheet. The row and payment widgets hold no
 * draft of their own. They show the values they are given as text and pass each user edit on
 * through qtyEdited, priceEdited, rateChosen, methodChosen, amountEdited and removeRequested. The
 * screen then pushes results back through setAmountText, setRate and setBalance. The two pickers
 * return a QFuture from dialogs::answerOf, which is given the dialog and a function that reads the
 * chosen value from it. The customer sheet rebuilds its list on every change of the search text.
 */
#include "screens/documents/invoice_editor_parts.h"

#include "text/format.h"
#include "text/l10n.h"
#include "widgets/dialog_answer.h"
#include "widgets/dialog_frame.h"
#include "widgets/editor_icons.h"
#include "widgets/field_check.h"
#include "widgets/mnemonic_text.h"
#include "widgets/payment_method_field.h"
#include "widgets/quick_sale_tiles.h"
#include "widgets/theme.h"
#include "widgets/vat_rate_field.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *smallLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // Units, names and amounts come from data: never read as markup.
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    // The size is scaled from the label's own font, so these labels follow the theme's base size.
    f.setPointSizeF(f.pointSizeF() * 0.85);
    l->setFont(f);
    return l;
}

QLineEdit *numberField(const QString &name, const QString &text, QWidget *parent)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    // The hint only asks for a numeric on-screen keyboard and rejects nothing, so the text stays
    // as typed and is judged when a save checks it.
    e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return e;
}

// The red line under a number field that says what to type, hidden until a save finds fault.
QLabel *errorLine(const QString &name, QWidget *parent)
{
    auto *l = smallLabel(QString(), parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    QPalette warn = l->palette();
    // Only WindowText is recoloured, so the message is red whatever the rest of the theme uses.
    warn.setColor(QPalette::WindowText, theme::error);
    l->setPalette(warn);
    l->hide();
    return l;
}

QToolButton *closeButton(const QString &name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(editorIcon(EditorIcon::Close));
    b->setAutoRaise(true);
    // Both line cards and payment rows share this button, so they share the same icon and tooltip.
    b->setToolTip(L10n::t(QStringLiteral("delete")));
    return b;
}

} // namespace

// ---------------------------------------------------------------- card

ClickableCard::ClickableCard(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    // StrongFocus lets Tab reach the card, which keyPressEvent needs before Enter or Space can
    // open it.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void ClickableCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // The click fires only for a left-button release still inside the card, so pressing and
    // dragging off it cancels. The base handler runs first in every case.
    if (_onClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _onClick();
}

void ClickableCard::keyPressEvent(QKeyEvent *event)
{
    // Return, Enter and Space are consumed here and never reach QFrame; every other key, and every
    // key when no handler is set, goes to the base class.
    if (_onClick &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        _onClick();
        return;
    }
    QFrame::keyPressEvent(event);
}

// ---------------------------------------------------------------- line card

QPixmap EditorLineCard::avatar(const QString &name, const QString &photoBase64, int size,
                               const QPalette &palette)
{
    QPixmap pm(size, size);
    // The transparent fill keeps the corners outside the circle clear on any card colour.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, size, size));
    // An empty string skips decoding. Data that is not a readable image also gives a null QImage,
    // so both cases fall through to the letter.
    const QImage photo =
        photoBase64.isEmpty() ? QImage() : QImage::fromData(QByteArray::fromBase64(photoBase64.toLatin1()));
    if (!photo.isNull()) {
        // Clipping to the circle crops the photo to the round avatar.
        p.setClipPath(circle);
        p.drawImage(QRect(0, 0, size, size),
                    photo.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    } else {
        QColor container = palette.color(QPalette::Highlight);
        container.setAlphaF(0.18);
        // The opaque Base fill goes first, so the 18% highlight tint looks the same over any
        // background.
        p.fillPath(circle, palette.color(QPalette::Base));
        p.fillPath(circle, container);
        QFont f = p.font();
        // The letter is half the diameter, so it is 20 px at the 40 px used by line cards.
        f.setPixelSize(size / 2);
        f.setBold(true);
        p.setFont(f);
        p.setPen(palette.color(QPalette::WindowText));
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QuickSaleTile::letterOf(name));
    }
    return pm;
}

EditorLineCard::EditorLineCard(const sales::DraftRow &row, AppSettings &settings, QWidget *parent)
    : QFrame(parent), _name(row.name)
{
    setObjectName(QStringLiteral("editorLine"));
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);

    auto *first = new QHBoxLayout;
    // A typed-in row gets an editable name field and no picture. A row from the item list gets the
    // avatar, a fixed name and its variant, if any.
    if (row.isCustom) {
        _nameField = new QLineEdit(row.name, this);
        _nameField->setObjectName(QStringLiteral("lineNameField"));
        _nameField->setPlaceholderText(L10n::t(QStringLiteral("itemName")));
        first->addWidget(_nameField, 1);
        connect(_nameField, &QLineEdit::textEdited, this, &EditorLineCard::nameEdited);
    } else {
        _picture = new QLabel(this);
        _picture->setObjectName(QStringLiteral("linePicture"));
        // This matches the 40 px avatar, so setPhoto can redraw at the same size without a
        // relayout.
        _picture->setFixedSize(40, 40);
        _picture->setPixmap(avatar(row.name, row.photoBase64, 40, palette()));
        first->addWidget(_picture);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new QLabel(row.name, this);
        name->setObjectName(QStringLiteral("lineName"));
        name->setTextFormat(Qt::PlainText);
        QFont semi = name->font();
        semi.setWeight(QFont::DemiBold);
        name->setFont(semi);
        texts->addWidget(name);
        if (!row.variantLabel.isEmpty()) {
            auto *variant = smallLabel(row.variantLabel, this);
            variant->setObjectName(QStringLiteral("lineVariant"));
            variant->setTextFormat(Qt::PlainText);
            QPalette grey = variant->palette();
            grey.setColor(QPalette::WindowText, grey.color(QPalette::PlaceholderText));
            variant->setPalette(grey);
            texts->addWidget(variant);
        }
        first->addLayout(texts, 1);
    }
    _remove = closeButton(QStringLiteral("lineRemove"), this);
    first->addWidget(_remove);
    layout->addLayout(first);

    auto *second = new QHBoxLayout;
    QString qtyLabel = L10n::t(QStringLiteral("qty"));
    // The unit is shown only when it is neither empty nor "pc". For example, a unit of "kg" turns
    // the qty text into the qty text followed by " (kg)".
    if (!row.unit.isEmpty() && row.unit != QLatin1String("pc"))
        qtyLabel += QStringLiteral(" (") + row.unit + QStringLiteral(")");
    auto *qtyColumn = new QVBoxLayout;
    qtyColumn->setSpacing(2);
    qtyColumn->addWidget(smallLabel(qtyLabel, this));
    // The field starts from the row's stored text, not a reformatted number, so what was typed
    // comes back unchanged.
    _qty = numberField(QStringLiteral("lineQty"), row.qty.text, this);
    _qty->setMaximumWidth(90);
    qtyColumn->addWidget(_qty);
    _qtyError = errorLine(QStringLiteral("lineQtyError"), this);
    qtyColumn->addWidget(_qtyError);
    qtyColumn->addStretch();
    second->addLayout(qtyColumn, 2);
    auto *priceColumn = new QVBoxLayout;
    priceColumn->setSpacing(2);
    priceColumn->addWidget(smallLabel(L10n::t(QStringLiteral("price")), this));
    _price = numberField(QStringLiteral("linePrice"), row.price.text, this);
    priceColumn->addWidget(_price);
    _priceError = errorLine(QStringLiteral("linePriceError"), this);
    priceColumn->addWidget(_priceError);
    priceColumn->addStretch();
    // With the VAT field's 3 below, the qty, price and VAT columns share the width in the ratio
    // 2:4:3.
    second->addLayout(priceColumn, 4);
    VatRateFieldOptions vat;
    vat.label = L10n::t(QStringLiteral("vatRate"));
    vat.settings = &settings;
    _rate = new VatRateField(row.taxPercent, vat, this);
    _rate->setObjectName(QStringLiteral("lineVat"));
    second->addWidget(_rate, 3, Qt::AlignTop);
    layout->addLayout(second);

    _amount = new QLabel(this);
    _amount->setObjectName(QStringLiteral("lineAmount"));
    _amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont semi = _amount->font();
    semi.setWeight(QFont::DemiBold);
    _amount->setFont(semi);
    layout->addWidget(_amount);

    // textEdited fires only for user input, so text set from code does not report itself back as
    // an edit.
    connect(_qty, &QLineEdit::textEdited, this, &EditorLineCard::qtyEdited);
    connect(_price, &QLineEdit::textEdited, this, &EditorLineCard::priceEdited);
    connect(_rate, &VatRateField::rateChanged, this, &EditorLineCard::rateChosen);
    connect(_remove, &QToolButton::clicked, this, &EditorLineCard::removeRequested);
    hideErrorOnEdit(_qty, _qtyError);
    hideErrorOnEdit(_price, _priceError);
}

void EditorLineCard::showQtyError(const QString &message)
{
    showFieldError(_qtyError, message);
}

void EditorLineCard::showPriceError(const QString &message)
{
    showFieldError(_priceError, message);
}

void EditorLineCard::setAmountText(const QString &text)
{
    // Skipping an unchanged text avoids a repaint and relayout whenever the totals are redrawn
    // with the same amount.
    if (_amount->text() != text)
        _amount->setText(text);
}

void EditorLineCard::setRate(double rate, bool enabled)
{
    // The enabled state comes from the caller on each call, so it can differ from row to row.
    _rate->setValue(rate);
    // Within a disabled editor (a save running) the field stays disabled and comes back with it.
    _rate->setEnabled(enabled);
}

void EditorLineCard::setPhoto(const QString &base64)
{
    // Only rows from the item list have a picture; on a typed-in row the photo is ignored. The
    // letter comes from the name the card was built with.
    if (_picture)
        _picture->setPixmap(avatar(_name, base64, 40, palette()));
}

void EditorLineCard::setEditable(bool editable)
{
    // Null entries are skipped: a row from the item list has no name field.
    for (QWidget *w : {static_cast<QWidget *>(_nameField), static_cast<QWidget *>(_qty),
                       static_cast<QWidget *>(_price), static_cast<QWidget *>(_remove)})
        if (w)
            w->setEnabled(editable);
    // Enabling never touches the rate field here; it comes back only through setRate's flag.
    if (!editable)
        _rate->setEnabled(false);
}

// ---------------------------------------------------------------- payment row

EditorPaymentRow::EditorPaymentRow(const QStringList &methods, const sales::DraftPayment &payment,
                                   bool removable, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("paymentRow"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    auto *line = new QHBoxLayout;
    _method = new PaymentMethodField(methods, payment.method, this);
    line->addWidget(_method, 3);
    auto *amountColumn = new QVBoxLayout;
    amountColumn->setSpacing(2);
    amountColumn->addWidget(smallLabel(L10n::t(QStringLiteral("amount")), this));
    _amount = numberField(QStringLiteral("paymentAmount"), payment.amount.text, this);
    _amount->setAlignment(Qt::AlignRight);
    amountColumn->addWidget(_amount);
    line->addLayout(amountColumn, 2);
    // Without removable, _remove stays null, which setEditable checks for.
    if (removable) {
        _remove = closeButton(QStringLiteral("paymentRemove"), this);
        line->addWidget(_remove, 0, Qt::AlignBottom);
        connect(_remove, &QToolButton::clicked, this, &EditorPaymentRow::removeRequested);
    }
    outer->addLayout(line);
    _balance = smallLabel(QString(), this);
    _balance->setObjectName(QStringLiteral("paymentBalance"));
    QPalette grey = _balance->palette();
    grey.setColor(QPalette::WindowText, grey.color(QPalette::PlaceholderText));
    _balance->setPalette(grey);
    outer->addWidget(_balance);
    // A balance line appears only for a gift-card payment that carries a balance; every other
    // method hides it.
    setBalance(payment.method == QLatin1String("gift_card") ? payment.giftCardBalance : std::nullopt);

    connect(_method, &PaymentMethodField::changed, this, &EditorPaymentRow::methodChosen);
    connect(_amount, &QLineEdit::textEdited, this, &EditorPaymentRow::amountEdited);
}

void EditorPaymentRow::showMethod(const QString &method)
{
    _method->setValue(method);
}

void EditorPaymentRow::setAmountText(const QString &text)
{
    // setText does not emit textEdited, so this does not loop back into amountEdited.
    _amount->setText(text);
}

void EditorPaymentRow::setBalance(const std::optional<double> &balance)
{
    // On nullopt the line is only hidden; its old text stays until a balance is given again.
    _balance->setVisible(balance.has_value());
    if (balance)
        _balance->setText(L10n::t(QStringLiteral("balance")) + QStringLiteral(": ") + money(*balance));
}

void EditorPaymentRow::setEditable(bool editable)
{
    _method->setEnabled(editable);
    _amount->setEnabled(editable);
    if (_remove)
        _remove->setEnabled(editable);
}

// ---------------------------------------------------------------- date picker

QFuture<std::optional<QDate>> showDatePicker(QWidget *screen, const QDate &current)
{
    auto *dialog = new QDialog(screen);
    dialog->setObjectName(QStringLiteral("datePicker"));
    dialog->setWindowTitle(L10n::t(QStringLiteral("date")));
    // WindowModal blocks only the window behind the dialog while the editor waits on the returned
    // future.
    dialog->setWindowModality(Qt::WindowModal);
    QVBoxLayout *layout = fittedDialogBody(dialog);
    auto *calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar->setMinimumDate(QDate(2020, 1, 1));
    calendar->setMaximumDate(QDate(2100, 1, 1));
    // An invalid current date opens the calendar on today.
    calendar->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    calendar->setFirstDayOfWeek(Qt::Monday);
    layout->addWidget(calendar);
    auto *buttons = new DialogButtons(dialog);
    QPushButton *cancel =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("cancel"))), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("datePickerCancel"));
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("datePickerOk"));
    // As the default button, OK takes Enter when focus is on no other button.
    ok->setDefault(true);
    QObject::connect(buttons, &DialogButtons::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &DialogButtons::rejected, dialog, &QDialog::reject);
    // A double click or Enter on a day takes it.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    calendar->setFocus();
    // Every accepting path (OK, double click, Enter on a day) reads the calendar's selected date
    // at that moment.
    return dialogs::answerOf<QDate>(
        dialog, [calendar]() -> std::optional<QDate> { return calendar->selectedDate(); });
}

// ---------------------------------------------------------------- customer sheet

QFuture<std::optional<CustomerChoice>> showCustomerChoice(QWidget *screen, const QList<Customer> &customers)
{
    auto *sheet = new CustomerChoiceSheet(customers, screen);
    // The sheet's choice is read by the same function after any accepting path, whether a listed
    // customer or quick add.
    return dialogs::answerOf<CustomerChoice>(sheet, [sheet] { return sheet->choice(); });
}

bool CustomerChoiceSheet::matches(const Customer &c, const QString &search)
{
    // The default customer always passes, so the walk-in stays listed during a search. An empty
    // search lists everyone.
    if (c.isDefault || search.isEmpty())
        return true;
    // Names match case-insensitively, and the empty fallback means a customer without a name
    // matches only by phone. The phone is a plain substring test on the stored phone, not on
    // fullPhone. For example, "ann" matches "Anna Berg", and "555" matches a phone holding 555.
    return c.displayName(QString()).contains(search, Qt::CaseInsensitive) || c.phone.contains(search);
}

CustomerChoiceSheet::CustomerChoiceSheet(const QList<Customer> &customers, QWidget *parent)
    : BottomSheet(parent, 0.72), _customers(customers)
{
    setObjectName(QStringLiteral("customerSheet"));
    setWindowTitle(L10n::t(QStringLiteral("customer")));
    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("customerSearch"));
    _search->setPlaceholderText(L10n::t(QStringLiteral("search")));
    _search->addAction(editorIcon(EditorIcon::Search), QLineEdit::LeadingPosition);
    _search->setClearButtonEnabled(true);
    body()->addWidget(_search);
    auto *add = new QPushButton(editorIcon(EditorIcon::PersonAdd),
                                mnemonicSafe(L10n::t(QStringLiteral("quickAddCustomer"))), this);
    add->setObjectName(QStringLiteral("customerQuickAdd"));
    add->setFlat(true);
    add->setAutoDefault(false);
    add->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
    body()->addWidget(add);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    body()->addWidget(divider);
    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("customerList"));
    _list->setIconSize(QSize(24, 24));
    body()->addWidget(_list, 1);

    connect(_search, &QLineEdit::textChanged, this, &CustomerChoiceSheet::refill);
    connect(add, &QPushButton::clicked, this, [this] {
        // Quick add answers with no customer and the flag set, leaving the screen to decide what
        // comes next.
        _choice = CustomerChoice{std::nullopt, true};
        accept();
    });
    const auto choose = [this](QListWidgetItem *item) {
        if (!item)
            return;
        // UserRole holds the index into _customers, not the list row, since refill skips customers
        // who don't match. The range check drops anything else.
        const int index = item->data(Qt::UserRole).toInt();
        if (index < 0 || index >= _customers.size())
            return;
        _choice = CustomerChoice{_customers.at(index), false};
        accept();
    };
    // A single click already chooses; itemActivated adds Enter and double click on a focused
    // entry.
    connect(_list, &QListWidget::itemClicked, this, choose);
    connect(_list, &QListWidget::itemActivated, this, choose);
    // Enter in the search field takes the first entry listed.
    connect(_search, &QLineEdit::returnPressed, this, [this, choose] {
        if (_list->count() > 0)
            choose(_list->currentItem() ? _list->currentItem() : _list->item(0));
    });
    // The first fill runs once the connections exist, so the sheet opens listing every customer.
    refill();
    _search->setFocus();
}

void CustomerChoiceSheet::refill()
{
    // Every text change, clearing included, rebuilds the list from _customers, so the list holds
    // nothing from an earlier search.
    _list->clear();
    const QString search = _search->text();
    for (int i = 0; i < _customers.size(); ++i) {
        const Customer &c = _customers.at(i);
        if (!matches(c, search))
            continue;
        // The default customer is labelled as the walk-in. Others use displayName, with the word
        // for customer as the fallback when the name is empty.
        QString text = c.isDefault ? L10n::t(QStringLiteral("walkingCustomer"))
                                   : c.displayName(L10n::t(QStringLiteral("customer")));
        const QString phone = c.fullPhone();
        // The phone goes on a second line of the same entry, so it is shown but takes no separate
        // row.
        if (!phone.isEmpty())
            text += QStringLiteral("\n") + phone;
        auto *item =
            new QListWidgetItem(editorIcon(c.isDefault ? EditorIcon::Shop : EditorIcon::Person), text, _list);
        item->setData(Qt::UserRole, i);
    }
    // After a search, Enter takes the first customer found rather than the walk-in one, who is
    // always listed.
    int current = 0;
    // For example, a search listing three entries selects row 1. When only one entry is left, row
    // 0 stays selected, and nothing is selected when the list is empty.
    if (!search.isEmpty() && _list->count() > 1)
        current = 1;
    if (_list->count() > 0)
        _list->setCurrentRow(current);
}
