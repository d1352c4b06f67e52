#include "widgets/dialog_frame.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace {

const char *const kFooter = "_tilloraDialogFooter";

// The body of a fitted dialog. Unlike a plain scroll area it asks for the whole height of its
// content, so a dialog that fits the screen doesn't scroll, and for as much width as its content
// needs beside a scroll bar, so it never scrolls sideways.
class BodyArea : public QScrollArea
{
public:
    explicit BodyArea(QWidget *parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("dialogBody"));
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    QSize sizeHint() const override
    {
        if (!widget())
            return QScrollArea::sizeHint();
        QSize s = widget()->sizeHint();
        // Wrapped labels take more lines at the width the dialog gives them.
        if (widget()->hasHeightForWidth())
            s.setHeight(
                std::max(s.height(), widget()->heightForWidth(std::max(s.width(), viewport()->width()))));
        return s + QSize(2 * frameWidth(), 2 * frameWidth());
    }

    QSize minimumSizeHint() const override
    {
        if (!widget())
            return QScrollArea::minimumSizeHint();
        const QSize content = widget()->minimumSizeHint();
        const int lines = fontMetrics().height() * 3;
        return QSize(content.width() + verticalScrollBar()->sizeHint().width(),
                     std::min(content.height(), lines)) +
               QSize(2 * frameWidth(), 2 * frameWidth());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Content that grew or shrank changes what the dialog around it asks for.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

// Bounds its dialog to the screen each time the dialog is shown.
class ScreenFit : public QObject
{
public:
    explicit ScreenFit(QDialog *dialog) : QObject(dialog), _dialog(dialog)
    {
        setObjectName(QStringLiteral("dialogScreenFit"));
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Before the dialog's own show handling, which centres it by the size given here.
        if (watched == _dialog && event->type() == QEvent::Show &&
            !static_cast<QShowEvent *>(event)->spontaneous())
            fit();
        // Content that grew while the dialog is open (an error under a field) is given room
        // while the screen has some, once its layout has settled.
        if (watched == _dialog && event->type() == QEvent::LayoutRequest && _dialog->isVisible() &&
            !_growPending) {
            _growPending = true;
            QMetaObject::invokeMethod(this, &ScreenFit::grow, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void fit()
    {
        const QRect area = dialogArea(_dialog->parentWidget(), _dialog);
        _dialog->setMaximumHeight(std::max(area.height(), _dialog->minimumHeight()));
        // A size given by the dialog itself is kept where the screen has room for it; otherwise
        // the dialog takes what its content asks for.
        QSize want = _dialog->size();
        if (!_dialog->testAttribute(Qt::WA_Resized))
            want = want.expandedTo(_dialog->sizeHint());
        want.setWidth(std::max(_dialog->minimumWidth(), std::min(want.width(), area.width())));
        want.setHeight(std::max(_dialog->minimumHeight(), std::min(want.height(), area.height())));
        if (want != _dialog->size())
            _dialog->resize(want);
        if (_dialog->testAttribute(Qt::WA_Moved)) {
            QRect g(_dialog->pos(), want);
            g.moveRight(std::min(g.right(), area.right()));
            g.moveBottom(std::min(g.bottom(), area.bottom()));
            g.moveLeft(std::max(g.left(), area.left()));
            g.moveTop(std::max(g.top(), area.top()));
            _dialog->move(g.topLeft());
        }
    }

    void grow()
    {
        _growPending = false;
        if (!_dialog->isVisible())
            return;
        const QRect area = dialogArea(_dialog->parentWidget(), _dialog);
        const int want = std::min(_dialog->sizeHint().height(), area.height());
        if (want <= _dialog->height())
            return;
        QRect g = _dialog->geometry();
        g.setHeight(want);
        if (g.bottom() > area.bottom())
            g.moveBottom(area.bottom());
        if (g.top() < area.top())
            g.moveTop(area.top());
        _dialog->setGeometry(g);
    }

    QDialog *_dialog;
    bool _growPending = false;
};

QMargins frameOf(const QWidget *w)
{
    if (!w || !w->isVisible() || !w->windowHandle())
        return {};
    return w->windowHandle()->frameMargins();
}

int placeOf(QDialogButtonBox::ButtonRole role)
{
    switch (role) {
    case QDialogButtonBox::DestructiveRole:
        return 0;
    case QDialogButtonBox::RejectRole:
    case QDialogButtonBox::NoRole:
        return 1;
    default:
        return 2;
    }
}

} // namespace

QRect dialogArea(const QWidget *parent, const QWidget *dialog)
{
    const QWidget *host = parent ? parent->window() : dialog;
    QScreen *screen = host ? host->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // Before its first showing a dialog's frame is not known yet: the window below has the same.
    QMargins frame = frameOf(dialog);
    if (frame.isNull())
        frame = frameOf(host);
    return area.marginsRemoved(frame);
}

void keepDialogOnScreen(QDialog *dialog)
{
    if (!dialog->findChild<ScreenFit *>(QStringLiteral("dialogScreenFit"), Qt::FindDirectChildrenOnly))
        new ScreenFit(dialog);
}

QVBoxLayout *fittedDialogBody(QDialog *dialog, bool keepOnScreen)
{
    auto *outer = new QVBoxLayout(dialog);
    auto *area = new BodyArea(dialog);
    auto *content = new QWidget(area);
    content->setObjectName(QStringLiteral("dialogContent"));
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    area->setWidget(content);
    outer->addWidget(area, 1);
    auto *footer = new QVBoxLayout;
    footer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(footer);
    dialog->setProperty(kFooter, QVariant::fromValue<QObject *>(footer));
    if (keepOnScreen)
        keepDialogOnScreen(dialog);
    return body;
}

DialogButtons::DialogButtons(QWidget *dialog) : QWidget(dialog)
{
    setObjectName(QStringLiteral("dialogButtons"));
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(0, 0, 0, 0);
    _row->addStretch();
    if (auto *footer = qobject_cast<QVBoxLayout *>(dialog->property(kFooter).value<QObject *>()))
        footer->addWidget(this);
}

QPushButton *DialogButtons::addButton(const QString &text, QDialogButtonBox::ButtonRole role)
{
    auto *button = new QPushButton(text, this);
    const int place = placeOf(role);
    int index = 1; // after the stretch
    for (const Entry &e : _entries)
        if (placeOf(e.role) <= place)
            ++index;
    _row->insertWidget(index, button);
    _entries.append({button, role});
    connect(button, &QPushButton::clicked, this, [this, role] {
        if (role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole)
            emit accepted();
        else if (role == QDialogButtonBox::RejectRole || role == QDialogButtonBox::NoRole)
            emit rejected();
    });
    return button;
}

QList<QPushButton *> DialogButtons::buttons() const
{
    QList<QPushButton *> out;
    for (int i = 0; i < _row->count(); ++i)
        if (auto *b = qobject_cast<QPushButton *>(_row->itemAt(i)->widget()))
            out << b;
    return out;
}

bool DialogButtons::event(QEvent *event)
{
    if (event->type() == QEvent::Show) {
        const QList<QPushButton *> all = window()->findChildren<QPushButton *>();
        const bool hasDefault =
            std::any_of(all.cbegin(), all.cend(), [](QPushButton *b) { return b->isDefault(); });
        if (!hasDefault) {
            for (const Entry &e : _entries) {
                if (e.role == QDialogButtonBox::AcceptRole) {
                    e.button->setDefault(true);
                    break;
                }
            }
        }
    }
    return QWidget::event(event);
}
