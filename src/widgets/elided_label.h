#pragma once

#include <QLabel>

class QAbstractButton;

// One line of text from the data (a staff name, a customer, an item) that never widens its
// window: it asks for no width of its own, takes what its layout gives, and shows as much as
// fits, ending in "…". The whole text is its tooltip and what text() answers. Set the text
// through ElidedLabel::setText, so the tooltip follows.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setText(const QString &text);
    // What the label shows at its present width.
    QString displayedText() const;
    bool isElided() const { return displayedText() != text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Labels `button` with `text` through an elided label that fills it; the button carries the
    // whole text as its tooltip and accessible name, and clicks anywhere on it still reach it.
    static ElidedLabel *fill(QAbstractButton *button, const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRect() const;
};
