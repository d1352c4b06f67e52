/*
 * Draws the back-office record lists as painted rows rather than one widget per record, and builds
 * the section pieces around them. The delegate reads each row's roles and asks the list for the
 * row's picture and bin rectangle, placing the parts from both edges toward the middle. RowList
 * keeps what a reload must bring back (scroll position and current record), caches pictures per
 * row until the next reload, and pairs each mouse press with its release to tell a row choice from
 * a bin choice. The free helpers lay out a section's list area, switch its write controls off for
 * a read-only database, and run a deletion as a chain of futures.
 */
#include "screens/back_office/row_list.h"
#include "base/answer.h"
#include "data/db.h"
#include "widgets/theme.h"
#include "widgets/unread_rows.h"
#include "widgets/write_actions.h"

#include "base/answer.h"
#include "text/format.h"
#include "widgets/app_icons.h"
#include "widgets/confirm_dialog.h"
#include "widgets/floating_add_button.h"
#include "widgets/permission_prompt.h"
#include "widgets/toast.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Gap at the row's left and right edges and between the parts laid out inside a row.
constexpr int kMargin = 16;
// Side of the square the bin icon is drawn in; its hit area is larger (see the mouse handlers).
constexpr int kBinSize = 24;

class RowDelegate : public QStyledItemDelegate
{
public:
    explicit RowDelegate(RowList *list) : QStyledItemDelegate(list), _list(list) {}

    // Height only: for example, with a 17-pixel font a two-line row is max(64, 34 + 24) = 64 and a
    // one-line row max(56, 17 + 24) = 56.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QFontMetrics fm(option.font);
        const bool two = !index.data(RowList::SubtitleRole).toString().isEmpty();
        // No width of its own: the list stretches every row to its viewport, and a row that
        // kept the width of a wider window would scroll sideways once the window shrinks.
        return {0, std::max(two ? 64 : 56, fm.height() * (two ? 2 : 1) + 24)};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        const QRect r = option.rect;
        const QPalette &pal = option.palette;
        // A light wash of the highlight, so the row's own colours (a red stock) stay readable.
        QColor wash = pal.color(QPalette::Highlight);
        if (option.state & QStyle::State_Selected) {
            wash.setAlpha(option.state & QStyle::State_HasFocus ? 56 : 36);
            p->fillRect(r, wash);
        } else if (option.state & QStyle::State_MouseOver) {
            wash.setAlpha(20);
            p->fillRect(r, wash);
        }

        // `left` and `right` close in as the picture, the bin and the trailing text are placed,
        // and the title gets whatever space is left between them.
        int left = r.left() + kMargin;
        int right = r.right() - kMargin;
        // The first paint of a row calls the picture source; later paints reuse the cached pixmap.
        const QPixmap picture = _list->pictureOf(index.row());
        if (!picture.isNull()) {
            // Logical size, so a high-DPI pixmap is drawn at its intended size rather than at its
            // pixel count.
            const QSize s = picture.deviceIndependentSize().toSize();
            p->drawPixmap(QRect(QPoint(left, r.center().y() - s.height() / 2), s), picture);
            left += s.width() + kMargin;
        }
        if (_list->hasBin(index.row())) {
            const QRect bin = _list->binRect(index.row());
            appIcon(QStringLiteral("trash")).paint(p, bin.adjusted(2, 2, -2, -2));
            // The bin takes the far right, so the trailing text lines up against the bin's left
            // side.
            right = bin.left() - kMargin;
        }
        const QString trailing = index.data(RowList::TrailingRole).toString();
        if (!trailing.isEmpty()) {
            QFont f = option.font;
            if (index.data(RowList::TrailingSmallRole).toBool())
                f.setPointSizeF(12);
            if (index.data(RowList::TrailingBoldRole).toBool())
                f.setWeight(QFont::DemiBold);
            p->setFont(f);
            const QColor c = index.data(RowList::TrailingColorRole).value<QColor>();
            p->setPen(c.isValid() ? c : pal.color(QPalette::Text));
            // Measured in the trailing text's own font (bold or small), so right alignment and the
            // space left over both match what is drawn.
            const int w = QFontMetrics(f).horizontalAdvance(trailing);
            p->drawText(QRect(right - w, r.top(), w, r.height()), Qt::AlignVCenter | Qt::AlignRight,
                        trailing);
            right -= w + kMargin;
        }

        const QString title = index.data(Qt::DisplayRole).toString();
        const QString subtitle = index.data(RowList::SubtitleRole).toString();
        QFont tf = option.font;
        tf.setPointSizeF(tf.pointSizeF() * 1.1);
        const QFontMetrics tfm(tf);
        QFont sf = option.font;
        const QFontMetrics sfm(sf);
        // Clamped so a row crowded by its other parts draws an empty title instead of getting a
        // negative width.
        const int width = std::max(0, right - left);
        p->setFont(tf);
        p->setPen(pal.color(QPalette::Text));
        if (subtitle.isEmpty()) {
            p->drawText(QRect(left, r.top(), width, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                        tfm.elidedText(title, Qt::ElideRight, width));
        } else {
            // The two lines are centred as one block with a 2-pixel gap: in a 64-pixel row with
            // line heights 19 and 17 the block is 38 high and starts 13 pixels down.
            const int total = tfm.height() + 2 + sfm.height();
            const int top = r.top() + (r.height() - total) / 2;
            p->drawText(QRect(left, top, width, tfm.height()), Qt::AlignLeft,
                        tfm.elidedText(title, Qt::ElideRight, width));
            p->setFont(sf);
            p->setPen(theme::muted);
            p->drawText(QRect(left, top + tfm.height() + 2, width, sfm.height()), Qt::AlignLeft,
                        sfm.elidedText(subtitle, Qt::ElideRight, width));
        }
        // The divider goes under every row except the last.
        if (index.row() < index.model()->rowCount() - 1) {
            p->setPen(theme::divider);
            p->drawLine(r.left() + kMargin, r.bottom(), r.right() - kMargin, r.bottom());
        }
        p->restore();
    }

private:
    RowList *_list;
};

} // namespace

RowList::RowList(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new RowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    // Rows with a subtitle are taller, so their heights must not be taken from the first row.
    setUniformItemSizes(false);
    // Mouse tracking together with WA_Hover lets the delegate see State_MouseOver and paint the
    // hover wash.
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows take the viewport's width and elide what doesn't fit: there is nothing to the side.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAttribute(Qt::WA_Hover);
}

void RowList::setBottomRoom(int pixels)
{
    _bottomRoom = std::max(0, pixels);
    updateGeometries();
}

void RowList::updateGeometries()
{
    QListWidget::updateGeometries();
    // With no room or no rows, the base class's range is left as it is.
    if (_bottomRoom <= 0 || count() == 0)
        return;
    // The rows scroll per pixel, so the range is the rows' height less the viewport's.
    const int end = contentsSize().height() + _bottomRoom - viewport()->height();
    // For example, rows 500 high, 80 pixels of room and a 400-pixel viewport give a range of 0 to
    // 180.
    verticalScrollBar()->setRange(0, std::max(0, end));
}

QListWidgetItem *RowList::addRow(const QString &title, const QString &subtitle)
{
    // Cut once here, so painting a row never measures a megabyte-long name.
    auto *row = new QListWidgetItem(shownText(title), this);
    if (!subtitle.isEmpty())
        row->setData(SubtitleRole, shownText(subtitle));
    return row;
}

void RowList::setPictureSource(std::function<QPixmap(int)> source)
{
    _pictureSource = std::move(source);
    // Pictures cached from the previous source would be wrong for the new one.
    _pictures.clear();
}

void RowList::beginRows()
{
    // Read before clear(), which resets both the scroll position and the current item.
    _keptScroll = verticalScrollBar()->value();
    _keptId = currentItem() ? currentItem()->data(IdRole) : QVariant();
    clear();
    _pictures.clear();
    // A release arriving after the reload must not choose a row of the new list.
    _pressedRow = -1;
}

void RowList::endRows()
{
    // Laid out now, so the old position is within the new range.
    doItemsLayout();
    verticalScrollBar()->setValue(_keptScroll);
    if (!_keptId.isValid())
        return;
    for (int i = 0; i < count(); ++i) {
        // Only the first row carrying the kept id is made current; if no row carries it, the row
        // stays unselected.
        if (item(i)->data(IdRole) == _keptId) {
            // Without scrolling: the position just restored stays.
            setCurrentItem(item(i), QItemSelectionModel::NoUpdate);
            selectionModel()->select(model()->index(i, 0), QItemSelectionModel::ClearAndSelect);
            break;
        }
    }
}

QPixmap RowList::pictureOf(int row)
{
    if (!_pictureSource)
        return {};
    auto it = _pictures.find(row);
    // A null pixmap is cached as well, so the source is asked for each row only once per reload.
    if (it == _pictures.end())
        it = _pictures.insert(row, _pictureSource(row));
    return *it;
}

bool RowList::hasBin(int row) const
{
    const QListWidgetItem *it = item(row);
    // An out-of-range row has no item and so has no bin.
    return _binsOffered && it && it->data(BinRole).toBool();
}

void RowList::offerBins(bool offered)
{
    _binsOffered = offered;
    // Repaints so the bins appear or disappear at once.
    viewport()->update();
}

QRect RowList::binRect(int row) const
{
    if (!hasBin(row))
        return {};
    const QListWidgetItem *it = item(row);
    const QRect r = visualItemRect(it);
    // Vertically centred and kMargin in from the row's right edge, the same place the delegate
    // uses.
    return {r.right() - kMargin - kBinSize, r.center().y() - kBinSize / 2, kBinSize, kBinSize};
}

void RowList::mousePressEvent(QMouseEvent *event)
{
    QListWidget::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only a left-button press on a row is recorded; any other press clears it.
    _pressedRow = event->button() == Qt::LeftButton && index.isValid() ? index.row() : -1;
    _pressedOnBin =
        _pressedRow >= 0 && binRect(_pressedRow).adjusted(-8, -8, 8, 8).contains(event->position().toPoint());
}

void RowList::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    const int pressed = _pressedRow;
    _pressedRow = -1;
    // The release must fall on the row that was pressed, so dragging from one row to another
    // chooses nothing.
    if (event->button() != Qt::LeftButton || !index.isValid() || index.row() != pressed)
        return;
    const bool onBin = binRect(pressed).adjusted(-8, -8, 8, 8).contains(event->position().toPoint());
    // Press and release must both be on the bin, or both off it; a press on one and a release on
    // the other does nothing.
    if (onBin && _pressedOnBin)
        emit binChosen(pressed);
    else if (!onBin && !_pressedOnBin)
        emit rowChosen(pressed);
}

void RowList::keyPressEvent(QKeyEvent *event)
{
    // Read before the base class handles the key, so the code below can tell whether the key moved
    // the current row.
    const int row = currentRow();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With no current row the key falls through to the base class.
        if (row >= 0) {
            emit rowChosen(row);
            return;
        }
        break;
    case Qt::Key_Delete:
        if (row >= 0 && hasBin(row)) {
            emit binChosen(row);
            return;
        }
        break;
    default:
        break;
    }
    QListWidget::keyPressEvent(event);
    // The row the arrows (or End) moved to is scrolled into view above the room at the bottom,
    // not under the button standing there.
    const QModelIndex current = currentIndex();
    if (_bottomRoom > 0 && current.isValid() && current.row() != row) {
        const QRect r = visualRect(current);
        // How far the row's bottom reaches into the bottom room: with a 400-pixel viewport, 80
        // pixels of room and a row ending at 359, that is 40, so the list scrolls by 40 pixels; a
        // row whose top would then leave the view is not scrolled.
        const int under = r.bottom() + 1 - (viewport()->height() - _bottomRoom);
        if (under > 0 && r.top() - under >= 0)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + under);
    }
}

RowListArea addRowListArea(QWidget *screen, QVBoxLayout *layout, const QString &listName,
                           const QString &emptyText, const QString &emptyName, const QString &addIcon,
                           const QString &addName, const QString &addText)
{
    RowListArea parts;
    parts.area = new QWidget(screen);
    auto *areaLayout = new QVBoxLayout(parts.area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    // Page order: the list first, then the empty label, then the read-failure page.
    parts.stack = new QStackedWidget(parts.area);
    parts.list = new RowList(parts.stack);
    parts.list->setObjectName(listName);
    parts.empty = new QLabel(emptyText, parts.stack);
    parts.empty->setObjectName(emptyName);
    parts.empty->setAlignment(Qt::AlignCenter);
    parts.empty->setStyleSheet(theme::textStyle(theme::grey));
    parts.stack->addWidget(parts.list);
    parts.stack->addWidget(parts.empty);
    parts.failed = addListReadFailurePage(parts.stack, listName + QStringLiteral("ReadFailed"));
    areaLayout->addWidget(parts.stack);
    layout->addWidget(parts.area, 1);
    // Parented to the area rather than placed in its layout, so the button floats over the list;
    // the bottom room below matches the button's size.
    parts.add = new FloatingAddButton(parts.area, addIcon, addName, addText);
    parts.list->setBottomRoom(FloatingAddButton::kRoom);
    return parts;
}

void offerRowWritesOnlyWhenWritable(const RowListArea &parts, AppDb &db)
{
    offerOnlyWhenWritable(parts.add, db);
    RowList *list = parts.list;
    // This only ever turns bins off; a writable database leaves them as they were.
    settle(db.isReadOnly(), list, [list](bool readOnly) {
        if (readOnly)
            list->offerBins(false);
    });
}

QLabel *sectionTitle(const QString &text, const QString &name, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setObjectName(name);
    QFont f = title->font();
    // 1.4 times the label's default size.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    title->setFont(f);
    return title;
}

void deleteListed(QWidget *screen, AppDb &db, ActiveStaffSession &session, const QString &permission,
                  const QString &question, bool &busy, std::function<QFuture<void>()> remove,
                  std::function<void()> reload)
{
    // A second request while one is running is ignored without any message.
    if (busy)
        return;
    busy = true;
    // The screen owns the flag; nothing below runs once the screen is gone.
    bool *flag = &busy;
    // Shared by the permission step and the removal step: either failure clears the flag and shows
    // the error text as a toast.
    auto failed = [screen, flag](const std::exception &e) {
        *flag = false;
        showToast(screen, errorText(e));
    };
    auto run = [screen, flag, remove, reload, failed] {
        settle(
            remove(), screen,
            [flag, reload] {
                *flag = false;
                reload();
            },
            failed);
    };
    settle(
        requirePermission(screen, permission, db, session), screen,
        [screen, flag, question, run](bool ok) {
            if (!ok) {
                *flag = false;
                return;
            }
            // An empty question skips the confirmation dialog and removes at once.
            if (question.isEmpty()) {
                run();
                return;
            }
            settle(confirmDelete(screen, question), screen, [flag, run](bool yes) {
                if (!yes) {
                    *flag = false;
                    return;
                }
                run();
            });
        },
        failed);
}
