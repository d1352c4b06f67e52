/*
 * Shows a report card's label and value rows as one list view. KeyValueModel holds the rows and
 * answers the label as display text, accessible text and part of the tooltip, with the value and
 * the tone in roles of their own. KeyValueDelegate draws each row from those roles. The delegate's
 * size hint reuses KeyValueList::rowHeight, and the view fixes its own height at that times the
 * row count, so it never scrolls by itself. A font or style change refits that height, because
 * both fonts feed into it.
 */
#include "widgets/key_value_list.h"

#include "widgets/report_colours.h"

#include <QEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Space above and below a row's text, and between the label and the value.
constexpr int kRowPadding = 5;
constexpr int kGap = 12;

// The value's font is the row's font made semi-bold. rowHeight and paint both derive it from here,
// so the measured height fits the text as drawn.
QFont valueFont(const QFont &base)
{
    QFont f = base;
    f.setWeight(QFont::DemiBold);
    return f;
}

class KeyValueDelegate : public QStyledItemDelegate
{
public:
    explicit KeyValueDelegate(KeyValueList *list) : QStyledItemDelegate(list), _list(list) {}

    // Every row answers the same height, whatever its index. setUniformItemSizes in the
    // constructor relies on that.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), _list->rowHeight()};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect r = option.rect;
        const QString label = index.data(Qt::DisplayRole).toString();
        const QString value = index.data(KeyValueModel::ValueRole).toString();
        // The tone travels through the model as an int and is cast back here.
        const auto tone = Tone(index.data(KeyValueModel::ToneRole).toInt());

        const QFont vf = valueFont(option.font);
        const QFontMetrics vm(vf);
        // The value is measured first and keeps its whole width, capped at the row's width. The
        // label gets what is left less kGap, never below 0. For a 300-pixel row and an 80-pixel
        // value, the value takes the rightmost 80 pixels and the label the first 208.
        const int valueWidth = std::min(vm.horizontalAdvance(value), r.width());
        const QRect valueRect(r.right() - valueWidth + 1, r.top(), valueWidth, r.height());
        const QRect labelRect(r.left(), r.top(), std::max(0, r.width() - valueWidth - kGap), r.height());

        painter->save();
        painter->setFont(option.font);
        painter->setPen(_list->palette().color(QPalette::WindowText));
        painter->drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(label, Qt::ElideRight, labelRect.width()));
        painter->setFont(vf);
        painter->setPen(toneColour(tone, _list));
        // The value is cut at its start, so its end stays in sight. The label above is cut at its
        // end.
        painter->drawText(valueRect, Qt::AlignRight | Qt::AlignVCenter,
                          vm.elidedText(value, Qt::ElideLeft, valueWidth));
        painter->restore();
    }

private:
    KeyValueList *_list;
};

} // namespace

KeyValueModel::KeyValueModel(QList<KeyValueRow> rows, QObject *parent)
    : QAbstractListModel(parent), _rows(std::move(rows))
{
}

int KeyValueModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant KeyValueModel::data(const QModelIndex &index, int role) const
{
    // An index past the rows gives an empty value for every role.
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const KeyValueRow &r = _rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return r.label;
    case Qt::ToolTipRole:
        // The whole label and value, such as "Customers: 1,500", for when the drawn label is cut.
        return QString(r.label + QStringLiteral(": ") + r.value);
    case ValueRole:
        return r.value;
    case ToneRole:
        return int(r.tone);
    default:
        return {};
    }
}

KeyValueList::KeyValueList(QList<KeyValueRow> rows, QWidget *parent)
    : QListView(parent), _model(new KeyValueModel(std::move(rows), this))
{
    setModel(_model);
    setItemDelegate(new KeyValueDelegate(this));
    // Every row is as tall as the next, so the view places them without asking each one.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(false);
    // On the card's own background.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is fixed at the rows' total. With both scroll bars off, the page around the card
    // does the scrolling.
    fitHeight();
}

int KeyValueList::rowHeight() const
{
    // The taller of the two fonts, plus padding above and below. Fonts 17 and 18 pixels high give
    // 18 + 2 × 5 = 28.
    const int text = std::max(fontMetrics().height(), QFontMetrics(valueFont(font())).height());
    return text + 2 * kRowPadding;
}

QSize KeyValueList::sizeHint() const
{
    return {QListView::sizeHint().width(), rowHeight() * _model->rowCount()};
}

QSize KeyValueList::minimumSizeHint() const
{
    // Width 0 lets layouts narrow the card, while the height stays what every row needs.
    return {0, sizeHint().height()};
}

void KeyValueList::fitHeight()
{
    setFixedHeight(rowHeight() * _model->rowCount());
}

void KeyValueList::changeEvent(QEvent *event)
{
    QListView::changeEvent(event);
    // Both fonts, and so rowHeight, follow the widget's font and style, so the fixed height is
    // measured again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitHeight();
}
