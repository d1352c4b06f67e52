#pragma once

#include "models.h"

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>

// The documents of the list, in the order read (documents without lines and payments).
class DocumentListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role
    {
        IdRole = Qt::UserRole + 1,
        IsReturnRole,
        SubtitleRole, // customer name, " • " and the date
        TotalRole,    // the stored total as money
        TypeRole      // the label of the document's type
    };

    explicit DocumentListModel(QObject *parent = nullptr);

    void setDocuments(QList<Invoice> documents);
    const QList<Invoice> &documents() const { return _documents; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<Invoice> _documents;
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
