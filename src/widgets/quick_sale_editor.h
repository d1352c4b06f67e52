#pragma once

#include "data/models.h"

#include <QFuture>
#include <QList>
#include <QWidget>

class AppDb;
class QLabel;
class QListWidget;
class QStackedWidget;
class QToolButton;
class ScreenHeader;

// The editor of the quick-sale tiles: the ordered list of catalog items the invoice editor shows
// as tiles. Items are added with the item picker, reordered by dragging (or Ctrl+Up and
// Ctrl+Down) and removed with their close button. Save writes the list; going back after a
// change saves it too, so changes are never discarded. Nothing is written until the stored list
// has been read, so a failed or slow read never replaces it. Emits closed(true) when it closes after
// saving, closed(false) otherwise, then deletes itself.
class QuickSaleEditorScreen : public QWidget
{
    Q_OBJECT
public:
    explicit QuickSaleEditorScreen(AppDb &db, QWidget *parent = nullptr);

    const QList<Item> &tiles() const { return _tiles; }
    bool isDirty() const { return _dirty; }
    bool isLoaded() const { return _loaded; }

    // Adds an item at the end unless it already is a tile.
    void addTile(const Item &item);
    void removeTile(int index);
    // Takes the entry at `from` out and puts it back before the entry that stood at `to` (counted
    // before the move; the size of the list for the end).
    void moveTile(int from, int to);
    // The back action: closes at once while nothing changed, else saves first.
    void goBack();
    void save();

signals:
    void closed(bool saved);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void addItem();
    void rebuild();
    void syncFromList();
    void finish(bool saved);
    void refreshActions();

    AppDb &_db;
    ScreenHeader *_header;
    QStackedWidget *_stack;
    QLabel *_empty;
    QListWidget *_list;
    QToolButton *_add;
    QToolButton *_saveButton;
    QList<Item> _tiles;
    // The stored tiles have been read; until then nothing is added, saved or written.
    bool _loaded = false;
    bool _dirty = false;
    bool _saving = false;
    bool _rebuilding = false;
};

// Pushes the tile editor over the shell that holds `from`; answers true when it closed after
// saving, false otherwise.
QFuture<bool> showQuickSaleEditor(QWidget *from, AppDb &db);

// Where an entry taken out at `from` lands when dropped before position `to` (both counted
// before the move): `to`, less one when it was after `from`.
int movedIndex(int from, int to);
