/*
 * Implements the amount keypad. The dialog holds the typed text in _buf, always with a point as
 * separator, and shows it in _display with the interface's separator. Keypad buttons, quick
 * amounts and the keyboard all feed tap, backspace or setBuffer. setBuffer is the one place that
 * updates the display. showNumpad opens the dialog and answers through value(), which reads the
 * buffer as a number.
 */
#include "numpad.h"

#include "dialog_answer.h"
#include "text/l10n.h"
#include "widgets/dialog_frame.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

// 0 becomes an empty buffer, so the display shows "0" and the first digit replaces it. 2.5 gives
// "2.50" and 3 gives "3".
QString numpadText(double value)
{
    if (value == 0)
        return {};
    if (value != std::trunc(value))
        return QString::number(value, 'f', 2);
    return QString::number(value, 'f', 0);
}

QFuture<std::optional<double>> showNumpad(QWidget *screen, const QString &title, double initial,
                                          const QList<double> &quickAmounts)
{
    auto *dialog = new NumpadDialog(title, initial, quickAmounts, screen);
    // The answer's number is read from value() of the same dialog.
    return dialogs::answerOf<double>(dialog, [dialog]() -> std::optional<double> { return dialog->value(); });
}

namespace {

// The decimal separator of the interface, as money() writes amounts: the keypad shows it, and
// reads "," and "." alike.
QChar separator()
{
    // Italian writes ","; every other language writes ".".
    return L10n::language() == QLatin1String("it") ? QLatin1Char(',') : QLatin1Char('.');
}

// A buffer (always with a point) as the keypad shows it.
QString withSeparator(QString buffer)
{
    // Only the shown text changes; the buffer keeps its point.
    return buffer.replace(QLatin1Char('.'), separator());
}

QPushButton *keyButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setFixedHeight(60);
    b->setFocusPolicy(Qt::NoFocus); // typed keys go to the dialog, not to a focused button
    b->setAutoDefault(false);
    QFont f = b->font();
    f.setPointSize(18);
    b->setFont(f);
    return b;
}

} // namespace

NumpadDialog::NumpadDialog(const QString &title, double initial, const QList<double> &quickAmounts,
                           QWidget *parent)
    : QDialog(parent), _buf(numpadText(initial))
{
    setObjectName(QStringLiteral("numpadDialog"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(340);

    QVBoxLayout *layout = fittedDialogBody(this);
    auto *titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("numpadTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    // At most two lines: the rest is cut with an ellipsis.
    QFontMetrics fm(titleLabel->font());
    QString shown = title;
    // The width a title line can take: the fixed 340 less the layout's left margin on both sides.
    const int lineWidth = 340 - 2 * QWidget::layout()->contentsMargins().left();
    if (fm.boundingRect(QRect(0, 0, lineWidth, 10000), Qt::TextWordWrap, title).height() >
        2 * fm.lineSpacing()) {
        // A title taller than two lines is cut to two lines' width of text less four average
        // characters. The tooltip keeps it whole.
        shown = fm.elidedText(title, Qt::ElideRight, 2 * lineWidth - fm.averageCharWidth() * 4);
    }
    titleLabel->setText(shown);
    // Never taller than two lines, plus a little room.
    titleLabel->setMaximumHeight(2 * fm.lineSpacing() + 4);
    titleLabel->setToolTip(title);
    layout->addWidget(titleLabel);

    _display = new QLabel(this);
    _display->setObjectName(QStringLiteral("numpadDisplay"));
    _display->setAlignment(Qt::AlignCenter);
    QFont big = _display->font();
    big.setPointSize(34);
    big.setBold(true);
    _display->setFont(big);
    layout->addWidget(_display);

    if (!quickAmounts.isEmpty()) {
        auto *quick = new QHBoxLayout;
        for (int i = 0; i < quickAmounts.size(); ++i) {
            // A quick amount goes in as its buffer text: 5 as "5", 2.5 as "2.50". Clicking it
            // replaces whatever was typed.
            const QString label = numpadText(quickAmounts[i]);
            auto *b = new QPushButton(withSeparator(label), this);
            b->setObjectName(QStringLiteral("numpadQuick_%1").arg(i));
            // The row shares the keypad's width: four buttons of the style's least width would
            // push the keys' right column out of the dialog.
            b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, [this, label] { setBuffer(label); });
            quick->addWidget(b);
        }
        layout->addLayout(quick);
    }

    auto *grid = new QGridLayout;
    const QStringList keys = {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                              QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                              QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                              QStringLiteral("."), QStringLiteral("0")};
    for (int i = 0; i < keys.size(); ++i) {
        const QString key = keys[i];
        const QString name =
            key == QStringLiteral(".") ? QStringLiteral("numpadKey_dot") : QStringLiteral("numpadKey_") + key;
        auto *b = keyButton(withSeparator(key), name, this);
        connect(b, &QPushButton::clicked, this, [this, key] { tap(key); });
        // Three keys to a row: 7 8 9, then 4 5 6, then 1 2 3. The fourth row holds "." and 0, and
        // backspace takes its third cell.
        grid->addWidget(b, i / 3, i % 3);
    }
    auto *back = keyButton(QStringLiteral("⌫"), QStringLiteral("numpadBackspace"), this);
    const QIcon icon = QIcon::fromTheme(QStringLiteral("edit-clear"));
    // Where the platform theme has this icon, it replaces the "⌫" text.
    if (!icon.isNull()) {
        back->setIcon(icon);
        back->setText({});
    }
    connect(back, &QPushButton::clicked, this, &NumpadDialog::backspace);
    grid->addWidget(back, 3, 2);
    layout->addLayout(grid);

    auto *actions = new DialogButtons(this);
    auto *cancel = actions->addButton(L10n::t(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("numpadCancel"));
    cancel->setAutoDefault(false);
    // Neither button is auto-default; Enter is handled by keyPressEvent, which accepts.
    auto *save = actions->addButton(L10n::t(QStringLiteral("save")), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("numpadSave"));
    save->setAutoDefault(false);
    // Save has an action role, so both buttons are connected to their outcome by hand.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);

    // The first display update, now that _display exists; the initializer only filled the buffer.
    setBuffer(_buf);
}

void NumpadDialog::setBuffer(const QString &text)
{
    _buf = text;
    // An empty buffer shows as "0".
    _display->setText(_buf.isEmpty() ? QStringLiteral("0") : withSeparator(_buf));
}

void NumpadDialog::tap(const QString &key)
{
    // Refuses a second point, and any key once two decimals are typed. "12.5" then "0" gives
    // "12.50", after which "7" and even "." are ignored. A lone "0" is replaced by the next digit:
    // "0" then "5" gives "5", while "0" then "." gives "0.".
    const qsizetype dot = _buf.indexOf(QLatin1Char('.'));
    if (key == QStringLiteral(".") && dot >= 0)
        return;
    if (dot >= 0 && _buf.size() - dot - 1 >= 2)
        return;
    if (_buf == QStringLiteral("0") && key != QStringLiteral("."))
        setBuffer(key);
    else
        setBuffer(_buf + key);
}

void NumpadDialog::backspace()
{
    // Removes the last character; on an empty buffer nothing happens.
    if (!_buf.isEmpty())
        setBuffer(_buf.left(_buf.size() - 1));
}

double NumpadDialog::value() const
{
    bool ok = false;
    // A buffer that is empty or just "." can't be read and gives 0.
    const double v = _buf.toDouble(&ok);
    return ok ? v : 0;
}

void NumpadDialog::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // Both separators type the point, whatever the interface shows.
    if (text == QStringLiteral(".") || text == QStringLiteral(",")) {
        tap(QStringLiteral("."));
        return;
    }
    // Only ASCII digits are typed; digits of other scripts fall through to the key switch.
    if (text.size() == 1 && text[0].isDigit() && text[0].unicode() < 128) {
        tap(text);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        backspace();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return;
    default:
        // Other keys get QDialog's handling, which rejects the dialog on Escape.
        QDialog::keyPressEvent(event);
    }
}
