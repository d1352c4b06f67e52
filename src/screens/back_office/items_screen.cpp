/*
 * Shows the catalog items that match the search text, one row each with name, price, a lazily
 * drawn picture and a stock label coloured by tone. load reads through the database and hands the
 * rows to present, which rebuilds the list and keeps cached pictures only for ids still shown;
 * pictureOf fills that cache when the list asks for a row's picture. edit runs the item dialog
 * while the screen is busy and acts on its answer: it reloads, deletes through remove, or pushes
 * the variants screen, whose destruction triggers a reload.
 */
#include "screens/back_office/items_screen.h"

#include "base/answer.h"
#include "data/db.h"
#include "text/format.h"
#include "text/l10n.h"
#include "screens/back_office/item_dialog.h"
#include "screens/back_office/item_variants_screen.h"
#include "screens/back_office/row_list.h"
#include "widgets/app_icons.h"
#include "widgets/dialog_future.h"
#include "widgets/floating_add_button.h"
#include "widgets/item_picker.h"
#include "widgets/item_picture.h"
#include "widgets/theme.h"
#include "widgets/toast.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The rules are tried in order, so an empty or negative stock is never called Low even when a
// threshold covers it. With threshold 5: stock 3 is Low, stock 5 is Low (the test is at or below),
// stock 0 is Zero and stock −2 is Negative.
ItemsScreen::StockTone ItemsScreen::stockTone(const Item &item)
{
    // An item with no inventory value has no stock tracked, whatever its threshold says.
    if (!item.inventory)
        return StockTone::NotTracked;
    const double stock = *item.inventory;
    if (stock < 0)
        return StockTone::Negative;
    if (stock == 0)
        return StockTone::Zero;
    if (item.reorderThreshold && stock <= *item.reorderThreshold)
        return StockTone::Low;
    return StockTone::Normal;
}

QColor ItemsScreen::toneColor(StockTone tone)
{
    switch (tone) {
    case StockTone::NotTracked:
        return theme::neutral;
    case StockTone::Negative:
        return theme::stockNegative;
    case StockTone::Zero:
        return theme::stockZero;
    case StockTone::Low:
        return theme::stockLow;
    case StockTone::Normal:
        // Normal falls through to the invalid colour, which the list reads as the ordinary text
        // colour.
        break;
    }
    return {};
}

ItemsScreen::ItemsScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings, QWidget *parent)
    : ScreenBase({db, session, settings}, Placement::InSection, parent)
{
    setObjectName(QStringLiteral("itemsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 0);
    layout->addWidget(sectionTitle(L10n::t(QStringLiteral("navItems")), QStringLiteral("itemsTitle"), this));

    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("itemsSearch"));
    _search->setPlaceholderText(L10n::t(QStringLiteral("search")));
    _search->setClearButtonEnabled(true);
    _search->addAction(appIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    _search->setMinimumHeight(36);
    layout->addWidget(_search);

    const RowListArea parts =
        addRowListArea(this, layout, QStringLiteral("itemsList"), L10n::t(QStringLiteral("noItems")),
                       QStringLiteral("itemsEmpty"), QStringLiteral("plus"), QStringLiteral("itemsAdd"),
                       L10n::t(QStringLiteral("addItem")));
    _stack = parts.stack;
    _list = parts.list;
    _empty = parts.empty;
    _failed = parts.failed;

    // The list asks for pictures by row index; QList::value gives a default Item for an index past
    // the end instead of failing.
    _list->setPictureSource([this](int row) { return pictureOf(_items.value(row)); });
    // Each change loads at once; loads complete in the order they were asked for.
    connect(_search, &QLineEdit::textChanged, this, &ItemsScreen::load);
    // Enter in the search moves into the list, where arrows pick a row and Enter opens it.
    connect(_search, &QLineEdit::returnPressed, this, [this] {
        // With no rows, Enter leaves focus in the search field.
        if (_list->count() > 0) {
            _list->setFocus();
            _list->setCurrentRow(0);
        }
    });
    connect(_list, &RowList::rowChosen, this, [this](int row) {
        // A row index outside the items last presented is ignored.
        if (row >= 0 && row < _items.size())
            edit(_items[row]);
    });
    connect(parts.add, &QToolButton::clicked, this, [this] { edit(std::nullopt); });
    offerRowWritesOnlyWhenWritable(parts, _db);
    setFocusTarget(_search);
    load();
}

void ItemsScreen::load()
{
    loadFrom(
        _db.items(_search->text()), [this](const QList<Item> &rows) { present(rows); },
        [this](const std::exception &e) {
            // A list that can't be read says so, never that there is nothing to list.
            showListReadFailure(this, _stack, _failed, !_items.isEmpty(), listReadFailureText(e));
        });
}

void ItemsScreen::present(const QList<Item> &items)
{
    _unread.note(this, items);
    _items = items;
    _list->beginRows();
    // Only pictures of items still listed carry over, so the cache never holds more than the rows
    // on screen.
    QHash<qint64, Picture> kept;
    for (const Item &item : items) {
        QListWidgetItem *row = _list->addRow(item.name, money(item.price));
        // An item without an id is stored under id 0 in the row data.
        row->setData(RowList::IdRole, QVariant::fromValue<qlonglong>(item.id.value_or(0)));
        const StockTone tone = stockTone(item);
        row->setData(RowList::TrailingRole, stockText(item));
        row->setData(RowList::TrailingColorRole, toneColor(tone));
        // Tracked stock is shown bold, and the untracked label is shown small and grey.
        row->setData(RowList::TrailingBoldRole, tone != StockTone::NotTracked);
        row->setData(RowList::TrailingSmallRole, tone == StockTone::NotTracked);
        if (item.id && _pictures.contains(*item.id))
            kept.insert(*item.id, _pictures.value(*item.id));
    }
    _pictures = kept;
    _list->endRows();
    // The cast gives both branches of the conditional the same type, QWidget pointer.
    _stack->setCurrentWidget(items.isEmpty() ? static_cast<QWidget *>(_empty) : _list);
}

QPixmap ItemsScreen::pictureOf(const Item &item)
{
    if (item.id) {
        auto it = _pictures.constFind(*item.id);
        // A cached picture is reused only while the photo text and the name both match what it was
        // drawn from; a change to either draws it again.
        if (it != _pictures.constEnd() && it->photo == item.photoBase64 && it->name == item.name)
            return it->pixmap;
    }
    const QPixmap pixmap = itemPicture(item, RowList::kPictureSize);
    // An item without an id is drawn on every request and never cached.
    if (item.id)
        _pictures.insert(*item.id, {item.photoBase64, item.name, pixmap});
    return pixmap;
}

void ItemsScreen::edit(const std::optional<Item> &item)
{
    // When beginBusy refuses, no dialog opens, so two dialogs can't run at once.
    if (!beginBusy())
        return;
    auto *dialog = new ItemDialog(_db, _session, _settings, item, this);
    settle(openForResult<ItemDialog::Outcome>(
               dialog, [](QDialog *d, int) { return static_cast<ItemDialog *>(d)->outcome(); },
               ItemDialog::Outcome::None),
           this, [this, item](ItemDialog::Outcome outcome) {
               // Busy ends before the outcome is acted on, because remove passes the same busy
               // flag on to deleteListed.
               endBusy();
               switch (outcome) {
               case ItemDialog::Outcome::Saved:
                   load();
                   break;
               case ItemDialog::Outcome::Delete:
                   // Delete and ManageVariants need an existing item; for a new item (nullopt)
                   // they do nothing.
                   if (item)
                       remove(*item);
                   break;
               case ItemDialog::Outcome::ManageVariants:
                   if (item)
                       openVariants(*item);
                   break;
               case ItemDialog::Outcome::None:
                   break;
               }
           });
}

void ItemsScreen::remove(const Item &item)
{
    // An item that was never stored has no id and nothing to delete.
    if (!item.id)
        return;
    const qint64 id = *item.id;
    deleteListed(
        this, _db, _session, QStringLiteral("deleteItem"), L10n::t(QStringLiteral("deleteItemQ")), busyFlag(),
        [this, id] { return _db.deleteItem(id); }, [this] { load(); });
}

void ItemsScreen::openVariants(const Item &item)
{
    auto *screen = new ItemVariantsScreen(_db, _session, _settings, item);
    push(screen);
    // Whatever changed among the variants, the list reloads once that screen is destroyed.
    connect(screen, &QObject::destroyed, this, &ItemsScreen::load);
}
