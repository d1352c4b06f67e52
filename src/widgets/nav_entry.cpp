/*
 * Builds a navigation entry as one push button. The button draws the icon and the text, with any
 * "&" doubled. A layout of its own places an enlarged, muted "›" label at the right edge.
 */
#include "widgets/nav_entry.h"

#include "widgets/mnemonic_text.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>

NavEntry::NavEntry(const QIcon &icon, const QString &text, QWidget *parent) : QPushButton(parent)
{
    setIcon(icon);
    setIconSize(QSize(20, 20));
    setText(mnemonicSafe(text));
    setMinimumHeight(48);
    setAutoDefault(true);
    setStyleSheet(QStringLiteral("text-align: left; padding-left: 12px;"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 16, 0);
    // The stretch pushes the arrow to the right, 16 pixels from the edge.
    layout->addStretch(1);
    _arrow = new QLabel(QStringLiteral("›"), this);
    _arrow->setObjectName(QStringLiteral("navEntryArrow"));
    QFont f = _arrow->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    _arrow->setFont(f);
    _arrow->setStyleSheet(theme::textStyle(theme::muted));
    // Clicks on the arrow reach the button.
    _arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(_arrow);
}
