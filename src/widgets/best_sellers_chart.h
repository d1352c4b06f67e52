#pragma once

#include "data/models.h"

#include <QWidget>

// The dashboard's bar chart of the best-selling items: one bar per row in the theme's primary
// colour, the names below, cut short; the full name shows as the tooltip of each bar. What it
// draws where comes from barchart::layout.
class BestSellersChart : public QWidget
{
    Q_OBJECT
public:
    explicit BestSellersChart(const QList<TopItemStat> &rows, QWidget *parent = nullptr);

    const QList<TopItemStat> &rows() const { return _rows; }
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<TopItemStat> _rows;
};
