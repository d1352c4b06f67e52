/*
 * Holds the document list's entries and paints each one as a row. Entries either arrive whole
 * through setDocuments, or page by page through a PageReader: read asks for the first page, and
 * the view's fetchMore asks for each next page below the last id held. A generation counter marks
 * every new list, and a page or failure is taken only if it still carries the current generation,
 * so replies from an abandoned read are ignored. _more and _fetching together decide whether the
 * view may ask for another page. The delegate reads the model's roles to draw the number, the
 * subtitle, the total and the type.
 */
#include "screens/documents/document_list_model.h"

#include "text/format.h"
#include "text/l10n.h"
#include "widgets/app_icons.h"
#include "widgets/settle.h"
#include "widgets/theme.h"
#include "widgets/unread_rows.h"

#include <QApplication>
#include <QPainter>
#include <QThreadPool>
#include <algorithm>
#include <utility>

namespace {

bool isReturn(const DocumentEntry &d)
{
    // Only the exact type text "return" counts; every other value, including empty, is drawn as a
    // non-return.
    return d.docType == QStringLiteral("return");
}

} // namespace

QString documentTypeLabel(const QString &docType)
{
    // Exact matches only: "Return" or an empty type falls through to the invoice label.
    if (docType == QStringLiteral("return"))
        return L10n::t(QStringLiteral("returnRefund"));
    if (docType == QStringLiteral("receipt"))
        return L10n::t(QStringLiteral("receipt"));
    return L10n::t(QStringLiteral("invoice"));
}

DocumentListModel::DocumentListModel(QObject *parent) : QAbstractListModel(parent) {}

void DocumentListModel::setDocuments(QList<DocumentEntry> documents)
{
    // A new generation makes the callbacks of a read still in flight drop their page. With _more
    // false the view asks for nothing more.
    ++_generation;
    _reader = nullptr;
    _more = false;
    _fetching = false;
    replace(std::move(documents));
}

void DocumentListModel::replace(QList<DocumentEntry> documents)
{
    beginResetModel();
    // The old list is held until after endResetModel, so the views never see a list that is half
    // freed.
    QList<DocumentEntry> old = std::exchange(_documents, std::move(documents));
    // The count is recomputed from scratch, because a reset discards every entry the earlier count
    // covered.
    _partlyRead = ::partlyReadCount(_documents);
    endResetModel();
    // Freeing a long list holds the thread for a while: the list read before goes away on a
    // worker.
    if (old.size() > 1000)
        QThreadPool::globalInstance()->start([old = std::move(old)]() mutable { old.clear(); });
}

void DocumentListModel::read(PageReader reader, int pageSize, std::optional<qint64> throughId)
{
    // A read started before this one now fails the generation check and cannot overwrite the new
    // list.
    ++_generation;
    _reader = std::move(reader);
    // A page size of zero or less becomes 1, so a reader is never asked for an empty page.
    _pageSize = std::max(pageSize, 1);
    request(std::nullopt, throughId, true);
}

void DocumentListModel::request(std::optional<qint64> belowId, std::optional<qint64> throughId, bool first)
{
    // Captured by value: the callbacks compare it with _generation when the page arrives, after
    // any later read has raised it.
    const quint64 generation = _generation;
    // No fetching meanwhile, from this list or (for a new read) the old one.
    _fetching = true;
    // With _fetching true and _more false, canFetchMore returns false until this page or its
    // failure comes back.
    _more = false;
    settle(
        _reader(belowId, _pageSize, throughId), this,
        [this, generation, first](const AppDb::DocumentPage &page) {
            // A stale page leaves _fetching alone, because the newer read has already set it for
            // its own request.
            if (generation == _generation)
                takePage(page, first);
        },
        [this, generation, first](const std::exception &e) {
            // Fetching ends, so a failing page is not asked for again at every turn of the
            // wheel; the next read of the list tries again.
            if (generation == _generation) {
                _fetching = false;
                emit readFailed(listReadFailureText(e), first);
            }
        });
}

void DocumentListModel::takePage(const AppDb::DocumentPage &page, bool first)
{
    // Set before the rows change, so a view that calls canFetchMore during the insert sees the
    // state after the page.
    _fetching = false;
    _more = page.more;
    // The first page replaces the list in a reset, even when empty. A later empty page inserts
    // nothing but still reports pageRead.
    if (first) {
        replace(page.documents);
    } else if (!page.documents.isEmpty()) {
        const int at = int(_documents.size());
        // Row numbers run from the old size on. With 50 entries held and a page of 20, rows 50 to
        // 69 are inserted.
        beginInsertRows({}, at, at + int(page.documents.size()) - 1);
        // Entries move as plain memory when the list grows, so a page appended to a hundred
        // thousand entries costs no more than the first.
        _documents += page.documents;
        // Only the new page is counted and added, so the total stays equal to a count over the
        // whole list.
        _partlyRead += ::partlyReadCount(page.documents);
        endInsertRows();
    }
    emit pageRead(first);
}

bool DocumentListModel::canFetchMore(const QModelIndex &parent) const
{
    // A list has no children, so any valid parent gets false. Otherwise more must remain and no
    // request may be pending.
    return !parent.isValid() && _more && !_fetching;
}

void DocumentListModel::fetchMore(const QModelIndex &parent)
{
    // The next page starts below the id of the last entry held, so a list with no entries never
    // asks.
    if (canFetchMore(parent) && !_documents.isEmpty())
        request(_documents.last().id, std::nullopt, false);
}

int DocumentListModel::rowOf(qint64 id) const
{
    // The search scans the list in order, so with duplicate ids it reports the first row. It costs
    // one comparison per entry read.
    for (qsizetype i = 0; i < _documents.size(); ++i)
        if (_documents.at(i).id == id)
            return int(i);
    return -1;
}

int DocumentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_documents.size());
}

QVariant DocumentListModel::data(const QModelIndex &index, int role) const
{
    // A row past the end, as after a reset a view has not yet caught up with, yields an empty
    // QVariant.
    if (!index.isValid() || index.row() >= _documents.size())
        return {};
    const DocumentEntry &d = _documents.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return d.number();
    case Qt::AccessibleTextRole:
        // Screen readers get the number, the type label and the total in a single string,
        // separated by commas.
        return QString(d.number() + QStringLiteral(", ") + documentTypeLabel(d.docType) +
                       QStringLiteral(", ") + money(d.total));
    case IdRole:
        // An entry without an id reports 0.
        return QVariant::fromValue<qint64>(d.id.value_or(0));
    case IsReturnRole:
        return isReturn(d);
    case SubtitleRole:
        // A sale to the walk-in customer has no name; a lone separator would lead the line.
        if (!d.hasCustomerName())
            return dateStr(d.date.toDateTime());
        return QString(d.customerName() + QStringLiteral(" • ") + dateStr(d.date.toDateTime()));
    case TotalRole:
        return money(d.total);
    case TypeRole:
        return documentTypeLabel(d.docType);
    default:
        return {};
    }
}

QSize DocumentListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height fits two text lines plus 24 pixels, but never less than 64. A 20-pixel font gives
    // 2*20+24 = 64; a 24-pixel font gives 72.
    const QFontMetrics fm(option.font);
    return QSize(200, qMax(64, 2 * fm.height() + 24));
}

void DocumentListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The text is cleared here because the code below draws the row's texts itself.
    opt.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The selection and hover background of the style, without its text.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    const bool ret = index.data(DocumentListModel::IsReturnRole).toBool();
    const QColor text = option.palette.color(QPalette::Text);
    QColor grey = text;
    grey.setAlphaF(0.6);
    // Content sits 16 pixels in from each side and 8 from the top and bottom of the row.
    QRect r = option.rect.adjusted(16, 8, -16, -8);

    painter->save();
    if (ret) {
        // The 24-pixel mark is centred vertically at the left. The texts then begin 16 pixels to
        // its right.
        const QRect icon(r.left(), r.center().y() - 12, 24, 24);
        appIcon(QStringLiteral("return")).paint(painter, icon);
        r.setLeft(icon.right() + 16);
    }

    QFont base = option.font;
    QFont title = base;
    title.setWeight(QFont::DemiBold);
    QFont bold = base;
    bold.setBold(true);
    QFont small = base;
    small.setPointSizeF(base.pointSizeF() * 0.85);

    // The end column first, so the texts in front know how much room is left.
    const QString total = index.data(DocumentListModel::TotalRole).toString();
    const QString type = index.data(DocumentListModel::TypeRole).toString();
    // The end column is as wide as the wider of the bold total and the small type label, measured
    // in the fonts they are drawn in.
    const int endWidth =
        qMax(QFontMetrics(bold).horizontalAdvance(total), QFontMetrics(small).horizontalAdvance(type));
    const QRect endRect(r.right() - endWidth, r.top(), endWidth, r.height());
    // The top half is bottom-aligned and the lower half top-aligned, so the two lines meet at the
    // row's middle.
    const int half = r.height() / 2;
    painter->setFont(bold);
    painter->setPen(ret ? theme::error : text);
    painter->drawText(QRect(endRect.left(), endRect.top(), endWidth, half), Qt::AlignRight | Qt::AlignBottom,
                      total);
    painter->setFont(small);
    painter->setPen(ret ? theme::error : grey);
    painter->drawText(QRect(endRect.left(), endRect.top() + half, endWidth, r.height() - half),
                      Qt::AlignRight | Qt::AlignTop, type);

    // The front texts end 16 pixels before the end column. On a row too narrow for that, the width
    // is 0 and elidedText shortens the texts to nothing.
    const QRect front(r.left(), r.top(), qMax(0, endRect.left() - 16 - r.left()), r.height());
    painter->setFont(title);
    painter->setPen(text);
    painter->drawText(QRect(front.left(), front.top(), front.width(), half), Qt::AlignLeft | Qt::AlignBottom,
                      QFontMetrics(title).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                     front.width()));
    painter->setFont(base);
    painter->setPen(grey);
    painter->drawText(QRect(front.left(), front.top() + half, front.width(), r.height() - half),
                      Qt::AlignLeft | Qt::AlignTop,
                      QFontMetrics(base).elidedText(index.data(DocumentListModel::SubtitleRole).toString(),
                                                    Qt::ElideRight, front.width()));

    // The last row has no divider beneath it.
    if (index.row() < index.model()->rowCount() - 1) {
        QColor line = text;
        line.setAlphaF(0.12);
        painter->setPen(line);
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    }
    painter->restore();
}
