#pragma once

#include "data/models.h"
#include "widgets/screen_base.h"
#include "widgets/unread_rows.h"

#include <QDialog>
#include <QPointF>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace tables {

// Where a new table starts on the floor plan: the next slot of a 4 × 4 grid, row by row from
// the top-left corner, counted by the active tables; the seventeenth starts over.
QPointF nextGridSlot(int activeCount);
// The seats typed in the table dialog: a whole number of at least 1, 4 for an empty field, none
// for anything else (a table without a seat can't be sat at).
std::optional<qint64> seatsFromText(const QString &text);
// The second line of a table's row: "<seats> Seats", and " • Inactive" for an inactive table.
QString rowSubtitle(const RestaurantTable &table);

} // namespace tables

// Adds a table (none given) or edits one: name, seats and, when editing, the active switch.
// Save with a name of blanks only does nothing; seats that are not a whole number of at least 1
// are named under their field and keep the dialog open.
class TableEditDialog : public QDialog
{
    Q_OBJECT
public:
    TableEditDialog(const std::optional<RestaurantTable> &table, QWidget *parent);

    QString name() const;
    // Once Save has accepted the dialog.
    qint64 seats() const;
    bool active() const;

private:
    void save();

    QLineEdit *_name;
    QLineEdit *_seats;
    QLabel *_seatsError;
    QCheckBox *_active = nullptr;
};

// Every table, inactive ones greyed: adds, edits and deactivates them, each change asking
// "manageTables" at that moment. Tables are never deleted.
class ManageTablesScreen : public ScreenBase
{
    Q_OBJECT
public:
    ManageTablesScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                       QWidget *parent = nullptr);

    // Runs when the screen opens and after every change.
    void load();
    // Adds a table (none) or edits one.
    void edit(const std::optional<RestaurantTable> &table);
    void deactivate(const RestaurantTable &table);

private:
    void showTables(const QList<RestaurantTable> &tables);
    // A load or a change that failed: says so, and the next change may run.
    void actionFailed(const QString &text);

    QList<RestaurantTable> _tables;
    QWidget *_rows;
    QVBoxLayout *_rowsLayout;
    QLabel *_empty;
    QToolButton *_add;
    UnreadRowsNotice _unread;
};
