/*
 * A label that draws its own single elided line instead of letting QLabel lay the text out.
 * setText keeps the full text and puts its shownText form in the tooltip; paintEvent draws
 * displayedText, which elides that form at the width of textRect, the contents rect less margin
 * and indent. The size hints give the full text's width and a one-line height, while the Ignored
 * horizontal policy lets the layout give less.
 */
#include "widgets/elided_label.h"

#include "text/format.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    // Plain text, so the width the font metrics measure is the width that is drawn.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Horizontally the layout decides alone: a long text must not make the window wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setText(text);
}

void ElidedLabel::setText(const QString &text)
{
    QLabel::setText(text);
    setToolTip(shownText(text));
}

QRect ElidedLabel::textRect() const
{
    QRect r = contentsRect();
    const int m = margin();
    r.adjust(m, m, -m, -m);
    // QLabel's negative indent, which means automatic, counts as 0 here.
    const int ind = indent() < 0 ? 0 : indent();
    if (alignment() & Qt::AlignLeft)
        r.setLeft(r.left() + ind);
    if (alignment() & Qt::AlignRight)
        r.setRight(r.right() - ind);
    return r;
}

QString ElidedLabel::displayedText() const
{
    // One line: line breaks in the data show as blanks.
    QString line = shownText(text());
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // At very small sizes the rect's width can go negative, so it is clamped to 0 and the text
    // elides to nothing.
    return fontMetrics().elidedText(line, Qt::ElideRight, qMax(0, textRect().width()));
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const QMargins cm = contentsMargins();
    return {fm.horizontalAdvance(shownText(text())) + cm.left() + cm.right() + 2 * margin(),
            fm.height() + cm.top() + cm.bottom() + 2 * margin()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const QMargins cm = contentsMargins();
    // Narrowest is a lone ellipsis plus margins, so the label never vanishes from its layout.
    return {fm.horizontalAdvance(QStringLiteral("…")) + cm.left() + cm.right() + 2 * margin(),
            fm.height() + cm.top() + cm.bottom() + 2 * margin()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    drawFrame(&p);
    // Mirrors left and right alignment when the layout runs right to left.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&p, textRect(), int(align), palette(), isEnabled(), displayedText(),
                          foregroundRole());
}

ElidedLabel *ElidedLabel::fill(QAbstractButton *button, const QString &text)
{
    // The button's own text is cleared so it doesn't draw beneath the label.
    button->setText(QString());
    button->setToolTip(shownText(text));
    button->setAccessibleName(shownText(text));
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(12, 0, 12, 0);
    auto *label = new ElidedLabel(text, button);
    label->setAlignment(Qt::AlignCenter);
    // Presses and hovers pass through the label to the button below it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setForegroundRole(QPalette::ButtonText);
    // The button's own tooltip shows; the label lets the mouse through.
    label->setToolTip(QString());
    layout->addWidget(label, 1);
    return label;
}
