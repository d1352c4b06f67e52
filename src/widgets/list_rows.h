#pragma once

#include <QString>

class ElidedLabel;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The pieces of the back-office screens that list their records as a column of flat row buttons
// (an icon, a column of texts, whatever the row shows at its end) under a scroll area.

// A label whose text is shown as it is: what users type is never read as markup.
QLabel *plainLabel(const QString &text, QWidget *parent, const QString &name);

// The thin line between two rows.
QFrame *divider(QWidget *parent);

// A frameless scroll area named `name` that scrolls `content` at the width of the area.
QScrollArea *scrollOver(QWidget *parent, QWidget *content, const QString &name);

// Removes every row of `layout` and schedules its widgets for deletion.
void clearLayout(QVBoxLayout *layout);

// A row being built: its button, its own layout, and the column for its texts (already in the
// layout, taking the room the row's end leaves).
struct ListRow
{
    QPushButton *button;
    QHBoxLayout *layout;
    QVBoxLayout *texts;
};

// Starts a row button named `name` in `rows` with the icon `iconName` at its start (none when
// `iconName` is empty).
ListRow beginListRow(QWidget *rows, const QString &name, const QString &iconName);

// The title of a row whose record has a name of any length: elided in the texts column, while the
// row carries it whole as its tooltip and accessible name.
ElidedLabel *addRowTitle(const ListRow &row, const QString &title, const QString &name);

// The line under a row's title: grey and smaller.
QLabel *addRowSubtitle(const ListRow &row, const QString &text, const QString &name);

// Once every label of the row is in: clicks on the labels reach the row, and the row is shown at
// the end of `rowsLayout`.
void endListRow(QVBoxLayout *rowsLayout, QPushButton *row);
