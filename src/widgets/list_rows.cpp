/*
 * Builds the rows of the back-office list screens out of plain Qt widgets. A row is made in order.
 * beginListRow creates the flat button with its optional icon and a stretching texts column.
 * addRowTitle and addRowSubtitle fill that column, and the caller may add its own widgets at the
 * row's end through ListRow::layout. endListRow then puts the finished row in the list.
 * clearLayout empties the list before it is filled again.
 */
#include "widgets/list_rows.h"

#include "widgets/app_icons.h"
#include "widgets/elided_label.h"
#include "widgets/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

QLabel *plainLabel(const QString &text, QWidget *parent, const QString &name)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(theme::textStyle(theme::divider));
    return line;
}

QScrollArea *scrollOver(QWidget *parent, QWidget *content, const QString &name)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    // Resizable, so the content is resized to the area and takes its width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    content->setParent(scroll);
    scroll->setWidget(content);
    return scroll;
}

void clearLayout(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Out of the list at once: what is left for deletion must not be found as a row.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // Deletes only the layout item; the widget itself goes through deleteLater above.
        delete item;
    }
}

ListRow beginListRow(QWidget *rows, const QString &name, const QString &iconName)
{
    auto *row = new QPushButton(rows);
    row->setObjectName(name);
    row->setFlat(true);
    row->setMinimumHeight(60);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(8, 6, 8, 6);
    // Without an icon name, the texts column starts at the row's left margin.
    if (!iconName.isEmpty()) {
        auto *icon = new QLabel(row);
        icon->setPixmap(appIcon(iconName).pixmap(28, 28));
        rowLayout->addWidget(icon);
        rowLayout->addSpacing(8);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Stretch 1 gives the texts column the width left over, so anything added after it to the
    // row's layout sits at the right end.
    rowLayout->addLayout(texts, 1);
    return {row, rowLayout, texts};
}

ElidedLabel *addRowTitle(const ListRow &row, const QString &title, const QString &name)
{
    row.button->setToolTip(title);
    row.button->setAccessibleName(title);
    auto *label = new ElidedLabel(title, row.button);
    label->setObjectName(name);
    label->setToolTip(QString()); // the row carries it
    row.texts->addWidget(label);
    return label;
}

QLabel *addRowSubtitle(const ListRow &row, const QString &text, const QString &name)
{
    auto *label = new QLabel(text, row.button);
    label->setObjectName(name);
    QFont small = label->font();
    // 85% of the label's size: 10 pt becomes 8.5 pt.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label->setFont(small);
    label->setStyleSheet(theme::textStyle(theme::muted));
    row.texts->addWidget(label);
    return label;
}

void endListRow(QVBoxLayout *rowsLayout, QPushButton *row)
{
    // This runs once the labels are added, because only labels that exist now pass clicks through
    // to the button.
    for (QLabel *l : row->findChildren<QLabel *>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    rowsLayout->addWidget(row);
    // Shown explicitly, since a child added to a list that is already visible stays hidden until
    // shown.
    row->show();
}
