#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class AppSettings;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The pieces the settings screens share: a scrolling column, headings and grey notes,
// segmented choices, and a save that never leaves the settings object half-changed.
namespace settingsform {

// A scroll area holding one column; the column is returned through `column`.
QScrollArea *scrollColumn(QWidget *parent, QVBoxLayout *&column);
QLabel *heading(const QString &text, QWidget *parent);
QLabel *note(const QString &text, QWidget *parent);
// The red line under a field.
QLabel *errorLine(const QString &name, QWidget *parent);

// Checkable buttons side by side, exactly one checked: `values` become the buttons' ids by
// position; each button is named `namePrefix` + its value.
struct Segmented
{
    QWidget *row = nullptr;
    QButtonGroup *group = nullptr;
    QStringList values;
    void select(const QString &value) const;
    QString selected() const;
};
Segmented segmented(const QStringList &values, const QStringList &labels, const QString &namePrefix,
                    QWidget *parent);

// `apply` copies the screen's values into `settings`, then everything is saved. When the store
// fails, `undo` puts the values it changed back (so no later save writes them unseen) and the
// error shows over `screen`; otherwise "Saved". True when saved.
bool saveSettings(QWidget *screen, AppSettings &settings, const std::function<void()> &apply,
                  const std::function<void()> &undo, bool toastOnSuccess = true);

} // namespace settingsform
