#include "screens/documents/invoices_screen.h"

#include "data/db.h"
#include "text/format.h"
#include "text/l10n.h"
#include "screens/documents/document_list_model.h"
#include "screens/documents/invoice_editor.h"
#include "screens/shell/document_routes.h"
#include "widgets/app_icons.h"
#include "widgets/default_focus.h"
#include "widgets/dialog_future.h"
#include "widgets/filled_button.h"
#include "widgets/flow_layout.h"
#include "widgets/item_picker.h"
#include "widgets/mnemonic_text.h"
#include "widgets/settle.h"
#include "widgets/theme.h"
#include "widgets/toast.h"
#include "widgets/write_actions.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString dayText(const QDate &d)
{
    return dateStr(QDateTime(d, QTime(0, 0)));
}

QString rangeText(const DateRange &r)
{
    return dayText(r.first) + QStringLiteral(" – ") + dayText(r.last);
}

// The list itself: Enter opens the current entry, and room is kept under the last entry so
// the floating button never hides it.
class DocumentListView : public QListView
{
public:
    DocumentListView(std::function<void(const QModelIndex &)> open, QWidget *parent)
        : QListView(parent), _open(std::move(open))
    {
        setViewportMargins(0, 0, 0, 72);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid()) {
            _open(currentIndex());
            return;
        }
        QListView::keyPressEvent(e);
    }

private:
    std::function<void(const QModelIndex &)> _open;
};

// A deletable chip: its text and a small delete button named `deleteName`.
QWidget *chip(const QString &text, const QString &deleteName, QWidget *parent, std::function<void()> onDelete)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(deleteName + QStringLiteral("Chip"));
    frame->setStyleSheet(QStringLiteral("#%1 { border: 1px solid palette(mid); border-radius: 8px; }")
                             .arg(frame->objectName()));
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(12, 2, 4, 2);
    layout->setSpacing(4);
    auto *label = new QLabel(text, frame);
    label->setObjectName(deleteName + QStringLiteral("Text"));
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto *del = new QToolButton(frame);
    del->setObjectName(deleteName);
    del->setIcon(appIcon(QStringLiteral("clear")));
    del->setIconSize(QSize(14, 14));
    del->setAutoRaise(true);
    del->setToolTip(L10n::t(QStringLiteral("delete")));
    QObject::connect(del, &QToolButton::clicked, frame, [onDelete] { onDelete(); });
    layout->addWidget(del);
    return frame;
}

} // namespace

InvoicesScreen::InvoicesScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings, QWidget *parent,
                               Clock clock, int pageSize)
    : ScreenBase({db, session, settings, std::move(clock)}, Placement::InSection, parent), _pageSize(pageSize)
{
    setObjectName(QStringLiteral("invoicesScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(4);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(16, 0, 8, 0);
    auto *title = new QLabel(L10n::t(QStringLiteral("navInvoices")), this);
    title->setObjectName(QStringLiteral("invoicesTitle"));
    QFont tf = title->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.4);
    tf.setBold(true);
    title->setFont(tf);
    bar->addWidget(title, 1);
    _filterButton = new QToolButton(this);
    _filterButton->setObjectName(QStringLiteral("invoicesFilter"));
    _filterButton->setIconSize(QSize(24, 24));
    _filterButton->setAutoRaise(true);
    _filterButton->setToolTip(L10n::t(QStringLiteral("filter")));
    connect(_filterButton, &QToolButton::clicked, this, &InvoicesScreen::openFilterSheet);
    bar->addWidget(_filterButton);
    layout->addLayout(bar);

    _chips = new QWidget(this);
    _chips->setObjectName(QStringLiteral("filterChips"));
    auto *chipLayout = new FlowLayout(_chips, 8);
    chipLayout->setContentsMargins(16, 0, 16, 4);
    _chips->hide();
    layout->addWidget(_chips);

    _stack = new QStackedWidget(this);
    _empty = new QLabel(L10n::t(QStringLiteral("noInvoices")), this);
    _empty->setObjectName(QStringLiteral("invoicesEmpty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    _empty->setStyleSheet(theme::textStyle(theme::grey));
    _stack->addWidget(_empty);
    _list = new DocumentListView([this](const QModelIndex &i) { openDocument(i); }, this);
    _list->setObjectName(QStringLiteral("documentList"));
    _model = new DocumentListModel(this);
    _list->setModel(_model);
    connect(_model, &DocumentListModel::pageRead, this, [this](bool first) {
        _unread.note(this, _model->partlyReadCount());
        if (first)
            showDocuments();
    });
    connect(_model, &DocumentListModel::readFailed, this, [this](const QString &message, bool first) {
        // A list that can't be read says so, never that there are no documents.
        if (first && _model->rowCount() == 0) {
            showListReadFailure(this, _stack, _failed, false, message);
            ++_loads;
            markLoaded();
            return;
        }
        failed(message);
    });
    _list->setItemDelegate(new DocumentListDelegate(_list));
    // Every entry has the same height, so the view never measures a long list row by row.
    _list->setUniformItemSizes(true);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setMouseTracking(true);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(_list, &QListView::clicked, this, &InvoicesScreen::openDocument);
    _stack->addWidget(_list);
    _failed = addListReadFailurePage(_stack, QStringLiteral("invoicesReadFailed"));
    layout->addWidget(_stack, 1);

    _newButton = new QPushButton(appIcon(QStringLiteral("plus")),
                                 mnemonicSafe(L10n::t(QStringLiteral("newInvoice"))), this);
    _newButton->setObjectName(QStringLiteral("newInvoiceButton"));
    _newButton->setMinimumHeight(48);
    _newButton->setIconSize(QSize(20, 20));
    _newButton->setStyleSheet(filledButtonStyle(16));
    connect(_newButton, &QPushButton::clicked, this, &InvoicesScreen::newDocument);
    offerOnlyWhenWritable(_newButton, _db);

    setFocusTarget(_list);
    rebuildChips();
    load();
}

const QList<DocumentEntry> &InvoicesScreen::documents() const
{
    return _model->documents();
}

void InvoicesScreen::load()
{
    read(false);
}

void InvoicesScreen::loadFromTop()
{
    read(true);
}

void InvoicesScreen::read(bool fromTop)
{
    AppDb::InvoiceQuery query;
    if (_dateRange) {
        query.fromText = dayStartText(_dateRange->first);
        query.toText = dayEndText(_dateRange->last);
    }
    query.itemId = _filterItemId;
    // A read asked for from the top wins over a later plain one before it has answered.
    _fromTop = _fromTop || fromTop;
    const QModelIndex current = _list->currentIndex();
    _keepId.reset();
    if (current.isValid() && !_fromTop) {
        _keepId = current.data(DocumentListModel::IdRole).toLongLong();
        _keepOffset = _list->visualRect(current).top();
    }
    AppDb *db = &_db;
    _model->read(
        [db, query](std::optional<qint64> below, int limit, std::optional<qint64> through) {
            return db->documentPage(query, below, limit, through);
        },
        _pageSize, _keepId);
}

void InvoicesScreen::showDocuments()
{
    _stack->setCurrentWidget(_model->rowCount() ? static_cast<QWidget *>(_list) : _empty);
    // The entry that was current stays so, where it stood, when it is still listed.
    const int row = _keepId ? _model->rowOf(*_keepId) : -1;
    if (row >= 0) {
        const QModelIndex index = _model->index(row, 0);
        _list->setCurrentIndex(index);
        _list->doItemsLayout();
        QScrollBar *bar = _list->verticalScrollBar();
        bar->setValue(bar->value() + _list->visualRect(index).top() - _keepOffset);
        _list->scrollTo(index);
    } else {
        // The newest entry is the one to start from (a new filter's newest match, a document
        // just saved), not wherever the list happened to be. The view goes to the top first:
        // making an entry current lays the shorter list out at once, and a scroll position left
        // far down would land on its end and read the next page.
        _list->scrollToTop();
        if (_fromTop && _model->rowCount())
            _list->setCurrentIndex(_model->index(0, 0));
    }
    _fromTop = false;
    ++_loads;
    markLoaded();
}

void InvoicesScreen::setDateRange(const std::optional<DateRange> &range)
{
    _dateRange = range;
    rebuildChips();
    emit filtersChanged();
    loadFromTop();
}

void InvoicesScreen::setItemFilter(const std::optional<Item> &item)
{
    _filterItemId = item ? item->id : std::nullopt;
    _filterItemName = item && item->id ? std::optional<QString>(item->name) : std::nullopt;
    rebuildChips();
    emit filtersChanged();
    loadFromTop();
}

void InvoicesScreen::clearFilters()
{
    _dateRange.reset();
    _filterItemId.reset();
    _filterItemName.reset();
    rebuildChips();
    emit filtersChanged();
    loadFromTop();
}

void InvoicesScreen::rebuildChips()
{
    _filterButton->setIcon(appIcon(hasFilter() ? QStringLiteral("filter_filled") : QStringLiteral("filter")));
    QLayout *flow = _chips->layout();
    while (QLayoutItem *item = flow->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Out of the screen at once, deleted later: its own button may be what ran this.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    if (_dateRange)
        flow->addWidget(chip(rangeText(*_dateRange), QStringLiteral("dateChipDelete"), _chips,
                             [this] { setDateRange(std::nullopt); }));
    if (_filterItemId)
        flow->addWidget(chip(_filterItemName.value_or(QString()), QStringLiteral("itemChipDelete"), _chips,
                             [this] { setItemFilter(std::nullopt); }));
    // Shown now rather than on the layout's later turn, so a chip can be used at once.
    for (QWidget *w : _chips->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->show();
    _chips->setVisible(hasFilter());
    // A chip deleted with the keyboard takes the focus with it.
    restoreDefaultFocus(this);
}

void InvoicesScreen::openFilterSheet()
{
    openForResult<bool>(
        new DocumentFilterSheet(this), [](QDialog *, int) { return true; }, true);
}

void InvoicesScreen::openDocument(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const qint64 id = index.data(DocumentListModel::IdRole).toLongLong();
    watch(openDocumentDetail(this, _db, _session, id));
}

void InvoicesScreen::newDocument()
{
    QWidget *screen = openInvoiceEditor(this, _db, _session);
    watch(screen);
    // The new document is what the user looks for when the list shows again, wherever they
    // went meanwhile: the list is read from the top as soon as it shows, or at once when it does.
    if (auto *editor = qobject_cast<InvoiceEditorScreen *>(screen))
        connect(editor, &InvoiceEditorScreen::saved, this, [this] {
            _fromTop = true;
            if (isVisible())
                loadFromTop();
        });
}

void InvoicesScreen::watch(QWidget *screen)
{
    if (!screen)
        return;
    // Over the shell this screen is hidden while the other one covers it, and showing it again
    // reads the list (showEvent), also when the screen closed was one that replaced the screen
    // opened from here. A screen opened as a window of its own leaves this one shown.
    connect(screen, &QObject::destroyed, this, [this] {
        if (isVisible())
            load();
    });
}

void InvoicesScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeNewButton();
    if (!event->spontaneous() && _covered) {
        _covered = false;
        load();
    }
}

void InvoicesScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        _covered = true;
}

void InvoicesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeNewButton();
}

void InvoicesScreen::placeNewButton()
{
    _newButton->adjustSize();
    // Clear of the list's scroll bar.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, _list);
    _newButton->move(width() - _newButton->width() - 16 - bar, height() - _newButton->height() - 16);
    _newButton->raise();
}

// ---------------------------------------------------------------- the filter sheet

namespace {

// An entry of the sheet: an icon, a title and the value under it.
QPushButton *sheetEntry(const QString &name, const QString &icon, const QString &titleKey, QLabel **value,
                        QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setFlat(true);
    b->setMinimumHeight(56);
    b->setAccessibleName(L10n::t(titleKey));
    auto *row = new QHBoxLayout(b);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(16);
    auto *iconLabel = new QLabel(b);
    iconLabel->setPixmap(appIcon(icon).pixmap(24, 24));
    row->addWidget(iconLabel);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(L10n::t(titleKey), b);
    texts->addWidget(title);
    *value = new QLabel(b);
    (*value)->setObjectName(name + QStringLiteral("Value"));
    (*value)->setTextFormat(Qt::PlainText);
    (*value)->setStyleSheet(theme::textStyle(theme::grey));
    texts->addWidget(*value);
    row->addLayout(texts, 1);
    for (QLabel *l : {iconLabel, title, *value})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; }"));
    return b;
}

} // namespace

DocumentFilterSheet::DocumentFilterSheet(InvoicesScreen *screen) : BottomSheet(screen, 0), _screen(screen)
{
    setObjectName(QStringLiteral("filterSheet"));
    setWindowTitle(L10n::t(QStringLiteral("filter")));
    auto *title = new QLabel(L10n::t(QStringLiteral("filter")), this);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    title->setFont(f);
    body()->addWidget(title);
    QPushButton *dates = sheetEntry(QStringLiteral("filterByDate"), QStringLiteral("calendar"),
                                    QStringLiteral("filterByDate"), &_dateValue, this);
    connect(dates, &QPushButton::clicked, this, &DocumentFilterSheet::chooseDates);
    body()->addWidget(dates);
    QPushButton *item = sheetEntry(QStringLiteral("filterByItem"), QStringLiteral("box"),
                                   QStringLiteral("filterByItem"), &_itemValue, this);
    connect(item, &QPushButton::clicked, this, &DocumentFilterSheet::chooseItem);
    body()->addWidget(item);
    _clear = new QPushButton(appIcon(QStringLiteral("clear")),
                             mnemonicSafe(L10n::t(QStringLiteral("clearFilters"))), this);
    _clear->setObjectName(QStringLiteral("clearFilters"));
    _clear->setMinimumHeight(40);
    // The sheet keeps its height when the button comes and goes.
    QSizePolicy keep = _clear->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    _clear->setSizePolicy(keep);
    connect(_clear, &QPushButton::clicked, this, [this] {
        InvoicesScreen *s = _screen;
        close();
        s->clearFilters();
    });
    body()->addWidget(_clear);
    body()->addStretch();
    connect(screen, &InvoicesScreen::filtersChanged, this, &DocumentFilterSheet::refresh);
    setDefaultFocus(this, dates);
    refresh();
}

void DocumentFilterSheet::refresh()
{
    const auto &range = _screen->dateRange();
    _dateValue->setText(range ? rangeText(*range) : L10n::t(QStringLiteral("allDates")));
    _itemValue->setText(_screen->filterItemId() ? _screen->filterItemName().value_or(QString())
                                                : L10n::t(QStringLiteral("allItems")));
    _clear->setVisible(_screen->hasFilter());
}

void DocumentFilterSheet::chooseDates()
{
    const QDate today = _screen->today();
    const DateRange start = _screen->dateRange().value_or(DateRange{today, today});
    settle(showDateRangePicker(this, start, InvoicesScreen::firstSelectableDay(),
                               InvoicesScreen::lastSelectableDay()),
           _screen, [screen = _screen](const std::optional<DateRange> &range) {
               if (range)
                   screen->setDateRange(range);
           });
}

void DocumentFilterSheet::chooseItem()
{
    settle(
        showItemPicker(this, _screen->db()), _screen,
        [screen = _screen](const std::optional<Item> &item) {
            if (item)
                screen->setItemFilter(item);
        },
        [screen = _screen](const QString &message) { showToast(screen, message); });
}
