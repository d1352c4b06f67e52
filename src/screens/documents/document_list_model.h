#pragma once

#include "data/db.h"
#include "data/models.h"

#include <QAbstractListModel>
#include <QFuture>
#include <QList>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

// The entries of the document list, in the order read. Either a
// whole list is given, or the list is read page by page: the first page when it is read, the
// next ones as the view scrolls to the end (canFetchMore/fetchMore), so a long list holds only
// what was scrolled through.
class DocumentListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // Reads the entries older than `belowId` (none: from the newest), at most `limit` of them,
    // and on to `throughId` when given (AppDb::documentPage).
    using PageReader = std::function<QFuture<AppDb::DocumentPage>(std::optional<qint64> belowId, int limit,
                                                                  std::optional<qint64> throughId)>;

    enum Role
    {
        IdRole = Qt::UserRole + 1,
        IsReturnRole,
        SubtitleRole, // customer name, " • " and the date
        TotalRole,    // the stored total as money
        TypeRole      // the label of the document's type
    };

    explicit DocumentListModel(QObject *parent = nullptr);

    // A whole list: nothing more to fetch. A read under way is dropped.
    void setDocuments(QList<DocumentEntry> documents);
    const QList<DocumentEntry> &documents() const { return _documents; }
    // How many of the entries read so far had a value that could not be read.
    qsizetype partlyReadCount() const { return _partlyRead; }

    // Reads the list afresh through `reader`, `pageSize` entries a page, down to the entry
    // `throughId` at least (the one the view shows as current, so a list read again keeps it).
    // The entries shown stay until the first page arrives (`pageRead` with `first` set); a read
    // under way is dropped. A failure keeps what is shown and ends the fetching until the next read.
    void read(PageReader reader, int pageSize, std::optional<qint64> throughId = {});
    // The row of a document, or -1 when it is not among the entries read.
    int rowOf(qint64 id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // A page has been read and shown; `first` for the page that replaced the list.
    void pageRead(bool first);
    // A page could not be read: why, in the interface language; `first` for the page that was
    // to replace the list.
    void readFailed(const QString &message, bool first);

private:
    void replace(QList<DocumentEntry> documents);
    void request(std::optional<qint64> belowId, std::optional<qint64> throughId, bool first);
    void takePage(const AppDb::DocumentPage &page, bool first);

    QList<DocumentEntry> _documents;
    qsizetype _partlyRead = 0;
    PageReader _reader;
    int _pageSize = 0;
    quint64 _generation = 0;
    bool _more = false;
    bool _fetching = false;
};

// The label of a document type: "Return / Refund", "Receipt", or "Invoice" for any other.
QString documentTypeLabel(const QString &docType);

// Draws one entry: for a return a red return mark in front; the number in semi-bold over the
// customer and the date; at the end the total in bold over the type in small type (both red for
// a return); a divider under every entry but the last.
class DocumentListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
