/*
 * Edits the ordered list of quick-sale tiles. `_tiles` is the single source of truth: rebuild()
 * regenerates every list row from it after each load, add, remove and move. Each row carries its
 * item id, so a reorder done by the list's own drag can be read back into `_tiles` by
 * syncFromList. Loading runs asynchronously. `_loaded` gates adding and saving, `_saving` blocks a
 * second save or a back action while the write runs, and `_dirty` decides whether going back saves
 * first. finish emits closed and deletes the screen, and showQuickSaleEditor turns that into a
 * future.
 */
#include "widgets/quick_sale_editor.h"

#include "data/db.h"
#include "text/format.h"
#include "text/l10n.h"
#include "widgets/default_focus.h"
#include "widgets/editor_icons.h"
#include "widgets/item_picker.h"
#include "widgets/screen_header.h"
#include "widgets/screen_stack.h"
#include "widgets/settle.h"
#include "widgets/toast.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPromise>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

// Taking the entry out shifts every later position down by one. For example, from 1 to 4 gives 3,
// while from 3 to 0 gives 0.
int movedIndex(int from, int to)
{
    return to > from ? to - 1 : to;
}

QuickSaleEditorScreen::QuickSaleEditorScreen(AppDb &db, QWidget *parent) : QWidget(parent), _db(db)
{
    setObjectName(QStringLiteral("quickSaleEditor"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    // The header's back action goes through goBack(), so leaving the screen saves a changed list.
    _header =
        new ScreenHeader(L10n::t(QStringLiteral("editQuickSale")), this, QStringLiteral("quickSaleEditor"));
    auto *add = new QToolButton;
    add->setObjectName(QStringLiteral("quickSaleAdd"));
    add->setIcon(editorIcon(EditorIcon::Plus));
    add->setIconSize(QSize(24, 24));
    add->setAutoRaise(true);
    add->setToolTip(L10n::t(QStringLiteral("pickFromList")));
    _header->addAction(add);
    auto *saveButton = new QToolButton;
    saveButton->setObjectName(QStringLiteral("quickSaleSave"));
    saveButton->setIcon(editorIcon(EditorIcon::Check));
    saveButton->setIconSize(QSize(24, 24));
    saveButton->setAutoRaise(true);
    saveButton->setToolTip(L10n::t(QStringLiteral("save")));
    _header->addAction(saveButton);
    _header->setOnBack([this] { goBack(); });
    layout->addWidget(_header);

    _stack = new QStackedWidget(this);
    _empty = new QLabel(L10n::t(QStringLiteral("noQuickSaleItems")), _stack);
    _empty->setObjectName(QStringLiteral("quickSaleEmpty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    QPalette grey = _empty->palette();
    // The empty-list message takes the placeholder text colour, so it reads as a hint.
    grey.setColor(QPalette::WindowText, grey.color(QPalette::PlaceholderText));
    _empty->setPalette(grey);
    _list = new QListWidget(_stack);
    _list->setObjectName(QStringLiteral("quickSaleList"));
    // InternalMove lets the list reorder its own rows by drag; the new order reaches `_tiles` only
    // through the rowsMoved connection below.
    _list->setDragDropMode(QAbstractItemView::InternalMove);
    _list->setDefaultDropAction(Qt::MoveAction);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setSpacing(2);
    // The filter catches key presses on the list for keyboard reordering and deletion.
    _list->installEventFilter(this);
    _stack->addWidget(_empty);
    _stack->addWidget(_list);
    layout->addWidget(_stack, 1);

    _add = add;
    _saveButton = saveButton;
    connect(add, &QToolButton::clicked, this, &QuickSaleEditorScreen::addItem);
    connect(saveButton, &QToolButton::clicked, this, &QuickSaleEditorScreen::save);
    // A drag inside the list moves its rows; the list then tells the new order.
    connect(_list->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        // Moves made while rebuild runs are ignored. The queued call runs syncFromList after the
        // drop returns to the event loop, so the list is not cleared from inside its own move
        // notification.
        if (!_rebuilding)
            QMetaObject::invokeMethod(this, &QuickSaleEditorScreen::syncFromList, Qt::QueuedConnection);
    });
    // The list takes the default focus only when it has tiles; with none there is nothing to
    // focus.
    DefaultFocus::set(this, [this]() -> QWidget * { return _tiles.isEmpty() ? nullptr : _list; });
    // Until load answers, the screen shows the empty label and refreshActions leaves Add and Save
    // disabled.
    rebuild();
    refreshActions();
    load();
}

void QuickSaleEditorScreen::load()
{
    settle(
        _db.quickSaleItems(), this,
        [this](const QList<Item> &items) {
            _tiles = items;
            // Only a successful read sets `_loaded`; after a failure, adding and saving stay
            // disabled for the life of the screen.
            _loaded = true;
            rebuild();
            refreshActions();
        },
        [this](const QString &error) {
            // The stored tiles are unknown: saving now would replace them with an empty list.
            const QString message =
                L10n::t(QStringLiteral("quickSaleReadFailed")) + QStringLiteral(" ") + error;
            // The error replaces the empty-list text, which stays on show because `_tiles` is
            // still empty.
            _empty->setText(message);
            showToast(this, message);
        });
}

void QuickSaleEditorScreen::refreshActions()
{
    _add->setEnabled(_loaded && !_saving);
    _saveButton->setEnabled(_loaded && !_saving);
}

void QuickSaleEditorScreen::addItem()
{
    settle(
        showItemPicker(this, _db), this,
        [this](const std::optional<Item> &item) {
            if (item)
                addTile(*item);
        },
        [this](const QString &message) { showToast(this, message); });
}

void QuickSaleEditorScreen::addTile(const Item &item)
{
    // addTile is public, so it repeats the load check that the disabled Add button gives the
    // picker route.
    if (!_loaded)
        return;
    for (const Item &t : _tiles)
        if (t.id == item.id)
            return; // an item is never on two tiles
    _tiles << item;
    _dirty = true;
    rebuild();
    // Set after rebuild, since rebuild restores the previously selected row; this moves the
    // selection to the new last entry.
    _list->setCurrentRow(int(_tiles.size()) - 1);
}

void QuickSaleEditorScreen::removeTile(int index)
{
    // Out-of-range indexes are ignored, including -1 when nothing is selected.
    if (index < 0 || index >= _tiles.size())
        return;
    _tiles.removeAt(index);
    _dirty = true;
    rebuild();
}

void QuickSaleEditorScreen::moveTile(int from, int to)
{
    // `to` may equal the size, meaning the end.
    if (from < 0 || from >= _tiles.size() || to < 0 || to > _tiles.size())
        return;
    const Item moved = _tiles.takeAt(from);
    // With [A, B, C], from 0 to 2: taking A leaves [B, C], at becomes 1, and the result is [B, A,
    // C], so A now stands before C.
    const int at = movedIndex(from, to);
    _tiles.insert(at, moved);
    _dirty = true;
    rebuild();
    // The selection follows the moved entry.
    _list->setCurrentRow(at);
}

void QuickSaleEditorScreen::syncFromList()
{
    // The list's rows after the drag, by the item id each row carries.
    QList<Item> ordered;
    for (int i = 0; i < _list->count(); ++i) {
        // The id is the one rebuild stored in each row's UserRole.
        const qint64 id = _list->item(i)->data(Qt::UserRole).toLongLong();
        for (const Item &t : _tiles)
            if (t.id == OptId(id))
                ordered << t;
    }
    // The order is taken only when every row matched one tile; otherwise `_tiles` is kept as it
    // was.
    if (ordered.size() == _tiles.size()) {
        bool changed = false;
        for (int i = 0; i < ordered.size(); ++i)
            changed = changed || ordered[i].id != _tiles[i].id;
        if (changed) {
            _tiles = ordered;
            _dirty = true;
        }
    }
    // Rebuilt in both cases, so the rows always match `_tiles` again.
    rebuild();
}

void QuickSaleEditorScreen::rebuild()
{
    // Guards the rowsMoved handler against the list changes made here.
    _rebuilding = true;
    // The selected row is restored after the rebuild, clamped to the new size. Removing the last
    // of three entries while row 2 is selected leaves row 1 selected; with no selection (-1), the
    // first row is selected.
    const int current = _list->currentRow();
    _list->clear();
    for (int i = 0; i < _tiles.size(); ++i) {
        const Item &t = _tiles.at(i);
        auto *row = new QListWidgetItem(_list);
        // The id read back by syncFromList; an item without an id stores 0.
        row->setData(Qt::UserRole, t.id.value_or(0));
        // Rows can be dragged but carry no drop flag, so a drop lands between rows and never
        // replaces one.
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        auto *entry = new QWidget;
        entry->setObjectName(QStringLiteral("quickSaleEntry_%1").arg(t.id.value_or(0)));
        auto *h = new QHBoxLayout(entry);
        h->setContentsMargins(8, 4, 4, 4);
        auto *handle = new QLabel(entry);
        handle->setPixmap(editorIcon(EditorIcon::DragHandle).pixmap(20, 20));
        h->addWidget(handle);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new QLabel(t.name, entry);
        name->setObjectName(QStringLiteral("quickSaleEntryName"));
        // Names are shown literally, even when they look like markup.
        name->setTextFormat(Qt::PlainText);
        QFont semi = name->font();
        semi.setWeight(QFont::DemiBold);
        name->setFont(semi);
        auto *price = new QLabel(money(t.price), entry);
        price->setObjectName(QStringLiteral("quickSaleEntryPrice"));
        texts->addWidget(name);
        texts->addWidget(price);
        h->addLayout(texts, 1);
        auto *remove = new QToolButton(entry);
        remove->setObjectName(QStringLiteral("quickSaleRemove"));
        remove->setIcon(editorIcon(EditorIcon::Close));
        remove->setAutoRaise(true);
        remove->setToolTip(L10n::t(QStringLiteral("delete")));
        const qint64 id = t.id.value_or(0);
        // The tile is found by id when the button is clicked, not by the row index at build time,
        // so the right tile is removed even when rows moved after this row was built.
        connect(remove, &QToolButton::clicked, this, [this, id] {
            for (int k = 0; k < _tiles.size(); ++k)
                if (_tiles[k].id == OptId(id)) {
                    removeTile(k);
                    return;
                }
        });
        h->addWidget(remove);
        // The row takes the height its widget needs.
        row->setSizeHint(entry->sizeHint());
        _list->setItemWidget(row, entry);
    }
    // The empty label replaces the list whenever there are no tiles.
    _stack->setCurrentWidget(_tiles.isEmpty() ? static_cast<QWidget *>(_empty) : _list);
    if (!_tiles.isEmpty())
        _list->setCurrentRow(std::clamp(current, 0, int(_tiles.size()) - 1));
    _rebuilding = false;
}

bool QuickSaleEditorScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Reordering from the keyboard: Ctrl+Up and Ctrl+Down move the selected entry.
    if (watched == _list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int row = _list->currentRow();
        if (key->modifiers() & Qt::ControlModifier) {
            if (key->key() == Qt::Key_Up && row > 0) {
                moveTile(row, row - 1);
                return true;
            }
            if (key->key() == Qt::Key_Down && row >= 0 && row + 1 < _tiles.size()) {
                // moveTile puts the entry before the one that stood at `to`, so moving down one
                // place needs row + 2. For example, row 1 of [A, B, C] gives moveTile(1, 3): B is
                // taken out and inserted at 2, giving [A, C, B].
                moveTile(row, row + 2);
                return true;
            }
        }
        // Delete removes the selected entry with or without modifiers.
        if (key->key() == Qt::Key_Delete && row >= 0) {
            removeTile(row);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// While a write runs, back is ignored, so the screen cannot close before the answer comes.
void QuickSaleEditorScreen::goBack()
{
    if (_saving)
        return;
    // A changed list is saved, and save closes the screen only after the write succeeds; after a
    // failure the screen stays open with the message.
    if (_dirty && _loaded)
        save();
    else
        finish(false);
}

void QuickSaleEditorScreen::save()
{
    // Until the stored tiles are read, the list shown is not theirs: writing it would lose them.
    if (_saving || !_loaded)
        return;
    _saving = true;
    refreshActions();
    QList<qint64> ids;
    for (const Item &t : _tiles)
        if (t.id)
            ids << *t.id;
    settle(
        _db.setQuickSaleTiles(ids), this, [this] { finish(true); },
        [this](const QString &message) {
            // After a failed write, Add and Save are enabled again so the user can retry or keep
            // editing.
            _saving = false;
            refreshActions();
            showToast(this, message);
        });
}

void QuickSaleEditorScreen::finish(bool saved)
{
    // closed is emitted before the deferred deletion, so listeners get it while the screen still
    // exists.
    emit closed(saved);
    deleteLater();
}

// Answers the future once, from whichever comes first: closed or the screen's destruction.
QFuture<bool> showQuickSaleEditor(QWidget *from, AppDb &db)
{
    auto *screen = new QuickSaleEditorScreen(db);
    auto promise = std::make_shared<QPromise<bool>>();
    // finish emits closed and then deletes the screen, which fires destroyed too; the shared flag
    // keeps the second signal from adding a second result.
    auto done = std::make_shared<bool>(false);
    promise->start();
    QObject::connect(screen, &QuickSaleEditorScreen::closed, screen, [promise, done](bool saved) {
        if (*done)
            return;
        *done = true;
        promise->addResult(saved);
        promise->finish();
    });
    // Destroyed without closing (the shell went away): nothing was saved by it.
    QObject::connect(screen, &QObject::destroyed, qApp, [promise, done] {
        if (*done)
            return;
        *done = true;
        promise->addResult(false);
        promise->finish();
    });
    pushScreen(from, screen);
    return promise->future();
}
