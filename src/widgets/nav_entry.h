#pragma once

#include <QPushButton>

class QLabel;

// A full-width entry that leads to another screen ("Security", "Manage staff"): an icon, the
// text, and "›" at the right edge. Enter or Space opens it when it has the focus.
class NavEntry : public QPushButton
{
    Q_OBJECT
public:
    NavEntry(const QIcon &icon, const QString &text, QWidget *parent = nullptr);

    QLabel *arrow() const { return _arrow; }

private:
    QLabel *_arrow;
};
