/*
 * Supplies the building blocks of settings screens and the save routine they share. Widgets come
 * back parented but unplaced, and the caller adds them to its layout. A Segmented keeps its values
 * beside an exclusive button group whose ids are the values' positions, and saveSettings runs
 * apply, then save, then undo on failure, in that order.
 */
#include "widgets/settings_form.h"

#include "base/answer.h"
#include "text/l10n.h"
#include "data/settings.h"
#include "widgets/mnemonic_text.h"
#include "widgets/theme.h"
#include "widgets/toast.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace settingsform {

QScrollArea *scrollColumn(QWidget *parent, QVBoxLayout *&column)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    // The content is capped at 720 pixels wide, so on a wide window the column does not stretch
    // across it; AlignTop keeps short content at the top.
    content->setMaximumWidth(720);
    auto *outer = new QWidget(scroll);
    auto *centre = new QHBoxLayout(outer);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(content, 1, Qt::AlignTop);
    column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);
    scroll->setWidget(outer);
    return scroll;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.1);
    l->setFont(f);
    l->setContentsMargins(0, 8, 0, 0);
    return l;
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(theme::textStyle(theme::muted));
    return l;
}

QLabel *errorLine(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setStyleSheet(theme::textStyle(theme::error));
    l->hide();
    return l;
}

void Segmented::select(const QString &value) const
{
    // An unknown value gives index -1, for which the group has no button, so the selection stays
    // as it was.
    const int i = values.indexOf(value);
    if (QAbstractButton *b = group->button(i))
        b->setChecked(true);
}

QString Segmented::selected() const
{
    const int id = group->checkedId();
    // With no button checked the id is -1, which answers an empty string.
    return id >= 0 && id < values.size() ? values.at(id) : QString();
}

Segmented segmented(const QStringList &values, const QStringList &labels, const QString &namePrefix,
                    QWidget *parent)
{
    Segmented s;
    s.values = values;
    s.row = new QWidget(parent);
    auto *layout = new QHBoxLayout(s.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    s.group = new QButtonGroup(s.row);
    s.group->setExclusive(true);
    for (int i = 0; i < values.size(); ++i) {
        // A missing label, when there are fewer labels than values, becomes empty button text.
        auto *b = new QPushButton(mnemonicSafe(labels.value(i)), s.row);
        b->setObjectName(namePrefix + values.at(i));
        b->setCheckable(true);
        b->setMinimumHeight(36);
        s.group->addButton(b, i);
        layout->addWidget(b, 1);
    }
    return s;
}

bool saveSettings(QWidget *screen, AppSettings &settings, const std::function<void()> &apply,
                  const std::function<void()> &undo, bool toastOnSuccess)
{
    // apply runs before the save, so the store writes the new values; undo runs only when the save
    // throws a std::exception.
    apply();
    try {
        settings.save();
    } catch (const std::exception &e) {
        undo();
        showToast(screen, errorText(e));
        return false;
    }
    if (toastOnSuccess)
        showToast(screen, L10n::t(QStringLiteral("saved")));
    return true;
}

} // namespace settingsform
