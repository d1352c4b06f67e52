#include "widgets/single_line_fields.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <algorithm>

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case u'\t':
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

// Gives each QLineEdit without a validator the single-line one, once.
class SingleLineInstaller : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Before anything can arrive: polished before it is first shown, or at the first focus,
        // key, input-method text or drop (a field just added may get them before it is shown).
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::FocusIn:
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::Drop:
            break;
        default:
            return false;
        }
        {
            if (auto *edit = qobject_cast<QLineEdit *>(watched);
                edit && !edit->validator() && edit->inputMask().isEmpty())
                edit->setValidator(new SingleLineValidator(edit));
        }
        return false;
    }
};

} // namespace

void flattenLineBreaks(QString &text, int &pos)
{
    if (std::none_of(text.cbegin(), text.cend(), isLineBreak))
        return;
    QString out;
    out.reserve(text.size());
    int newPos = pos;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            // One blank for the pair: the cursor after it moves back by the one dropped.
            if (i < pos)
                --newPos;
            continue;
        }
        out.append(isLineBreak(c) ? QChar(u' ') : c);
    }
    text = out;
    pos = std::clamp(newPos, 0, int(text.size()));
}

QValidator::State SingleLineValidator::validate(QString &input, int &pos) const
{
    const auto *edit = qobject_cast<const QLineEdit *>(parent());
    if (!edit || edit->echoMode() == QLineEdit::Normal)
        flattenLineBreaks(input, pos);
    return Acceptable;
}

void installSingleLineFields(QCoreApplication &app)
{
    app.installEventFilter(new SingleLineInstaller(&app));
}
