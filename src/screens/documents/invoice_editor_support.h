#pragma once

// Small pieces shared by the files of the invoice editor's screen.

#include "base/answer.h"
#include "text/l10n.h"
#include "widgets/editor_icons.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <QToolButton>

namespace editorui {

inline const QString kGiftCard = QStringLiteral("gift_card");

inline QString t(const char *key)
{
    return L10n::t(QString::fromLatin1(key));
}

inline QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.1);
    f.setBold(true);
    l->setFont(f);
    return l;
}

inline QToolButton *headerButton(const QString &name, EditorIcon icon, const QString &tip)
{
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setIcon(editorIcon(icon));
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    b->setToolTip(tip);
    return b;
}

inline QFrame *card(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

// Larger and bold: the total, the amount to collect, a change or remaining amount that matters.
inline void emphasise(QLabel *label, bool on)
{
    QFont f = label->font();
    f.setBold(on);
    f.setPointSizeF(QApplication::font().pointSizeF() * (on ? 1.25 : 1.0));
    label->setFont(f);
}

} // namespace editorui
