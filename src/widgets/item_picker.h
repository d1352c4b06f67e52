#pragma once

#include "data/models.h"

#include <QFuture>
#include <QHash>
#include <QIcon>
#include <QSet>
#include <optional>

#include "bottom_sheet.h"

class AppDb;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

// The catalog and promotion pickers. Each reads its list first, then opens a sheet over the
// calling screen and answers what was chosen, or none when dismissed.

// One item (variants are never listed): tapping a row answers it.
QFuture<std::optional<Item>> showItemPicker(QWidget *screen, AppDb &db);
// A set of items: answers the ticked ids when Save is pressed. `ticked` itself is not changed.
QFuture<std::optional<QSet<qint64>>> showItemMultiPicker(QWidget *screen, AppDb &db,
                                                         const QSet<qint64> &ticked);
// One variant of `parent` (which has an id).
QFuture<std::optional<Item>> showVariantPicker(QWidget *screen, AppDb &db, const Item &parent);
// One promotion live now for the items in the cart. With none, says so briefly and answers
// none without opening a sheet.
QFuture<std::optional<Promotion>> showPromotionPicker(QWidget *screen, AppDb &db,
                                                      const QSet<qint64> &cartItemIds);

// The stock of an item as the pickers show it.
QString stockText(const Item &item);

// The one sheet behind the four pickers.
class PickerSheet : public BottomSheet
{
    Q_OBJECT
public:
    enum class Kind
    {
        Item,
        MultiItem,
        Variant,
        Promotion
    };

    PickerSheet(Kind kind, double heightShare, const QString &title, QWidget *parent);

    void setItems(const QList<Item> &items);
    void setPromotions(const QList<Promotion> &promotions);
    void setTicked(const QSet<qint64> &ids);

    const std::optional<Item> &chosenItem() const { return _chosenItem; }
    const std::optional<Promotion> &chosenPromotion() const { return _chosenPromotion; }
    const QSet<qint64> &ticked() const { return _ticked; }

private:
    void rebuild();
    void rowChosen(QListWidgetItem *row);
    void rowChanged(QListWidgetItem *row);
    void updateSaveText();

    Kind _kind;
    QLineEdit *_search = nullptr;
    QStackedWidget *_stack;
    QListWidget *_list;
    QLabel *_empty;
    QPushButton *_save = nullptr;
    QList<Item> _items;
    // Each photo is decoded once, not again on every keystroke of the search.
    QHash<int, QIcon> _pictures;
    QList<Promotion> _promotions;
    QSet<qint64> _ticked;
    bool _building = false;
    std::optional<Item> _chosenItem;
    std::optional<Promotion> _chosenPromotion;
};
