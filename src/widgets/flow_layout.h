#pragma once

#include <QLayout>
#include <QList>

// Lays its widgets out in rows from the left, starting a new row when the next one does not fit
// the width (the filter chips above a list).
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in `rect` (only measuring unless `apply`); answers the height used.
    int place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> _items;
    int _gap;
};
