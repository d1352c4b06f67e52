#pragma once

#include <QToolButton>

// The round add button of a list screen: a button in the theme colour that floats over the
// lower right corner of `over` (the screen or its list area), out of any layout, and stays there
// whatever its size.
class FloatingAddButton : public QToolButton
{
    Q_OBJECT
public:
    FloatingAddButton(QWidget *over, const QString &iconName, const QString &objectName,
                      const QString &toolTip);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
};
