#pragma once

#include "reports/report_tone.h"

#include <QAbstractListModel>
#include <QListView>
#include <QString>

// One row of a report card: a label at the left and its value at the right, the value semi-bold
// and in the colour of its tone.
struct KeyValueRow
{
    QString label;
    QString value;
    Tone tone = Tone::Normal;
};

// The rows of a report card as a list model: the label as the display text, the value and the
// tone in roles of their own.
class KeyValueModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role
    {
        ValueRole = Qt::UserRole + 1,
        ToneRole
    };

    explicit KeyValueModel(QList<KeyValueRow> rows, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    const QList<KeyValueRow> &rows() const { return _rows; }

private:
    QList<KeyValueRow> _rows;
};

// Every row of a card, as tall as they take together so the page around it scrolls them: a card
// with 1,500 customers makes one view, not a row of widgets per customer, and only the rows in
// sight are drawn. A label too long for its place is cut with "…" and shows whole as the row's
// tooltip.
class KeyValueList : public QListView
{
    Q_OBJECT
public:
    explicit KeyValueList(QList<KeyValueRow> rows, QWidget *parent = nullptr);

    KeyValueModel *rows() const { return _model; }
    // The height of one row, the same for all.
    int rowHeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void fitHeight();

    KeyValueModel *_model;
};
