/*
 * Assembles list-screen bodies: a hidden, centred, muted empty label and a scroll area over a
 * zero-spacing column of rows, both added to the caller's layout with stretch 1, and for
 * ScrolledRows a floating add button as well. The caller switches between the label and the rows.
 */
#include "widgets/scrolled_rows.h"

#include "widgets/floating_add_button.h"
#include "widgets/list_rows.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

EmptyAndRows addEmptyAndRows(QWidget *screen, QVBoxLayout *layout, const QString &emptyText,
                             const QString &emptyName, const QString &scrollName, int bottomRoom)
{
    EmptyAndRows parts;
    parts.empty = plainLabel(emptyText, screen, emptyName);
    parts.empty->setAlignment(Qt::AlignCenter);
    parts.empty->setWordWrap(true);
    parts.empty->setStyleSheet(theme::textStyle(theme::muted));
    parts.empty->hide();
    layout->addWidget(parts.empty, 1);

    parts.rows = new QWidget;
    parts.rowsLayout = new QVBoxLayout(parts.rows);
    // The bottom margin of `bottomRoom` lets the last row scroll clear of anything floating over
    // the list.
    parts.rowsLayout->setContentsMargins(0, 0, 0, bottomRoom);
    parts.rowsLayout->setSpacing(0);
    parts.scroll = scrollOver(screen, parts.rows, scrollName);
    layout->addWidget(parts.scroll, 1);
    return parts;
}

ScrolledRows addScrolledRows(QWidget *screen, QVBoxLayout *layout, const QString &emptyText,
                             const QString &emptyName, const QString &scrollName, const QString &addName,
                             const QString &addText)
{
    // Room to scroll the last row above the button.
    const EmptyAndRows body =
        addEmptyAndRows(screen, layout, emptyText, emptyName, scrollName, FloatingAddButton::kRoom);
    // `add` is filled next; the button is created on the screen rather than added to `layout`.
    ScrolledRows parts{body.empty, body.rows, body.rowsLayout, body.scroll, nullptr};
    parts.add = new FloatingAddButton(screen, QStringLiteral("plus"), addName, addText);
    return parts;
}
