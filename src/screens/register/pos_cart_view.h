#pragma once

#include <QList>
#include <QPushButton>
#include <QScrollArea>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
namespace sales {
class Cart;
class CatalogModel;
} // namespace sales

// A flat button whose text ends in "…" where its width can't hold it (a quantity of a dozen
// digits in the cart's narrow column); text() keeps the whole text.
class ElidingButton : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;
    // What the button shows at its present width.
    QString displayedText() const;
    bool isElided() const { return displayedText() != text(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One row of the register's cart: thumbnail, name and unit price (a tap edits it), minus, the
// quantity (a tap edits it), plus and the line amount. Its buttons take no focus.
class CartRow : public QWidget
{
    Q_OBJECT
public:
    explicit CartRow(QWidget *parent);
    void display(const QString &name, const QImage &thumbnail, const QString &initial, const QString &price,
                 const QString &qty, const QString &amount);
    // The notes button, shown only while a tab is loaded; filled when the line has notes or a seat.
    void showNotes(bool shown, bool filled);

signals:
    void priceTapped();
    void qtyTapped();
    void minusTapped();
    void plusTapped();
    void notesTapped();

private:
    QLabel *_thumb;
    QLabel *_name;
    QPushButton *_price;
    QToolButton *_notes;
    QToolButton *_minus;
    ElidingButton *_qty;
    QToolButton *_plus;
    QLabel *_amount;
};

// The lines of the cart, one CartRow each between thin dividers, or the empty-cart text. It
// follows the cart's signals and redraws only the row that changed.
class CartLinesView : public QScrollArea
{
    Q_OBJECT
public:
    CartLinesView(sales::Cart &cart, sales::CatalogModel &photos, QWidget *parent);

    int rowCount() const { return int(_rows.size()); }
    CartRow *row(int index) const { return _rows.value(index); }
    // How many times a row was drawn since the view was built (tests check that one change
    // redraws one row).
    int drawCount() const { return _draws; }
    // Scrolls the row of line `index` into view (a line just added or grown).
    void showLine(int index);

signals:
    void priceTapped(int index);
    void qtyTapped(int index);
    void notesTapped(int index);

private:
    void insertRow(int index);
    void removeRow(int index);
    void rebuild();
    void draw(int index);
    void renameRows();
    void photoArrived(qint64 itemId);
    void updateEmpty();

    sales::Cart &_cart;
    sales::CatalogModel &_photos;
    QWidget *_body;
    QVBoxLayout *_layout;
    QLabel *_empty;
    QList<CartRow *> _rows;
    QList<QWidget *> _dividers;
    int _draws = 0;
    bool _tabLoaded = false;
};
