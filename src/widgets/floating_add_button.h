#pragma once

#include <QToolButton>

// The round "+" button that floats over the lower right corner of a list screen, above the
// list and out of any layout, and stays there while the screen changes size.
class FloatingAddButton : public QToolButton
{
    Q_OBJECT
public:
    FloatingAddButton(QWidget *screen, const QString &objectName, const QString &toolTip);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
};
