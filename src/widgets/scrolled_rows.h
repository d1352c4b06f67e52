#pragma once

#include <QString>

class FloatingAddButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The grey line shown while nothing is listed, then the rows in a scroll area: the body every
// list of row widgets starts with (staff, tables, open tabs, and the screens below). The empty
// line starts hidden; `bottomRoom` leaves space under the last row.
struct EmptyAndRows
{
    QLabel *empty;
    QWidget *rows;
    QVBoxLayout *rowsLayout;
    QScrollArea *scroll;
};
EmptyAndRows addEmptyAndRows(QWidget *screen, QVBoxLayout *layout, const QString &emptyText,
                             const QString &emptyName, const QString &scrollName, int bottomRoom = 0);

// The body of a screen listing its records as row widgets in a scroll area (gift cards,
// purchase orders): a grey line in their place while nothing is listed, the rows, and the
// floating add button over them. The empty line starts hidden; the caller shows one or the other.
struct ScrolledRows
{
    QLabel *empty;
    QWidget *rows;
    QVBoxLayout *rowsLayout;
    QScrollArea *scroll;
    FloatingAddButton *add;
};
ScrolledRows addScrolledRows(QWidget *screen, QVBoxLayout *layout, const QString &emptyText,
                             const QString &emptyName, const QString &scrollName, const QString &addName,
                             const QString &addText);
