#pragma once

#include <QToolButton>

// The round add button of a list screen: a button in the theme colour that floats over the
// lower right corner of `over` (the screen or its list area), out of any layout, and stays there
// whatever its size.
class FloatingAddButton : public QToolButton
{
    Q_OBJECT
public:
    static constexpr int kSize = 56;
    static constexpr int kMargin = 24;
    // How far up from the lower edge of `over` the button reaches, with a little air above it:
    // the room a list under the button leaves after its last row.
    static constexpr int kRoom = kSize + kMargin + 8;

    FloatingAddButton(QWidget *over, const QString &iconName, const QString &objectName,
                      const QString &toolTip);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
};
