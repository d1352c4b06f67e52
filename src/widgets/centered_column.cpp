#include "widgets/centered_column.h"
#include "widgets/app_icons.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Decides on its vertical bar once it is shown at its size. Before, it holds the size a new
// widget has, too small for any content, and would show the bar for the first frame and hide
// it on the next; that frame also costs the gradient of a bar as tall as the window.
class ColumnScrollArea : public QScrollArea
{
public:
    explicit ColumnScrollArea(QWidget *parent) : QScrollArea(parent)
    {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QScrollArea::showEvent(event);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
};

} // namespace

CenteredColumn::CenteredColumn(int maxWidth, QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new ColumnScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes round the fields and buttons only.
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);

    auto *page = new QWidget(scroll);
    page->setAutoFillBackground(false);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(24, 24, 24, 24);
    auto *holder = new QWidget(page);
    // Up to `maxWidth`, and narrower with the window; the side stretches centre it. (Aligning
    // it instead would size it by its hint and cut wrapped texts short.)
    holder->setMaximumWidth(maxWidth);
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _column = new QVBoxLayout(holder);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(12);
    auto *row = new QHBoxLayout();
    row->addStretch(0);
    row->addWidget(holder, 1);
    row->addStretch(0);
    pageLayout->addStretch();
    pageLayout->addLayout(row);
    pageLayout->addStretch();
    scroll->setWidget(page);
    scroll->viewport()->setAutoFillBackground(false);
}

QLabel *CenteredColumn::icon(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(appIconPixmap(name, 48));
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

QLabel *CenteredColumn::title(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(titleFont(label->font()));
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

QFont CenteredColumn::titleFont(QFont base)
{
    base.setPointSizeF(base.pointSizeF() * 1.5);
    base.setBold(true);
    return base;
}

QLabel *CenteredColumn::grey(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(theme::textStyle(theme::muted));
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

QLabel *CenteredColumn::error(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setStyleSheet(theme::textStyle(theme::error));
    label->setWordWrap(true);
    return label;
}
