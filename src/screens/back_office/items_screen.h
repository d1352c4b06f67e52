#pragma once

#include "data/models.h"
#include "widgets/screen_base.h"
#include "widgets/unread_rows.h"

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QWidget>
#include <optional>

class AppDb;
class AppSettings;
class ActiveStaffSession;
class QLabel;
class QLineEdit;
class QStackedWidget;
class RowList;

// The items section: the catalog's parent items with a search, each with its picture, price
// and stock state; adds, edits and deletes them through the item dialog, and leads from a
// stored item to its variants.
class ItemsScreen : public ScreenBase
{
    Q_OBJECT
public:
    // How the stock label of a row reads, by the first rule that matches.
    enum class StockTone
    {
        NotTracked, // grey, small
        Negative,   // red
        Zero,       // orange
        Low,        // at or below the reorder threshold: amber
        Normal
    };
    static StockTone stockTone(const Item &item);
    // The colour of a tone; invalid for the ordinary text colour.
    static QColor toneColor(StockTone tone);

    ItemsScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings, QWidget *parent = nullptr);

    // Reads the parent items matching the search text and shows them.
    void load();
    // Runs the item dialog for `item`, or for a new item, and carries out what it answers.
    void edit(const std::optional<Item> &item);
    const QList<Item> &shownItems() const { return _items; }

private:
    void present(const QList<Item> &items);
    QPixmap pictureOf(const Item &item);
    void remove(const Item &item);
    void openVariants(const Item &item);

    QLineEdit *_search;
    QStackedWidget *_stack;
    RowList *_list;
    QLabel *_empty;
    QLabel *_failed;
    QList<Item> _items;
    // Pictures of the last rows shown, by item id, with the photo text and name they were made of.
    struct Picture
    {
        QString photo;
        QString name;
        QPixmap pixmap;
    };
    QHash<qint64, Picture> _pictures;
    UnreadRowsNotice _unread;
};
