#pragma once

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

// The title bar of a screen pushed over the shell: the back button with the program's own
// arrow, the title, and room for the screen's actions at the right. The back button, Escape
// and Alt+Left all do the same: close the screen (it is deleted, which the shell takes as
// closed), unless the screen gives its own back handler (a screen that answers a result, or
// one that must not close while it saves).
class ScreenHeader : public QWidget
{
    Q_OBJECT
public:
    // `namePrefix` names the parts: "<prefix>Back", "<prefix>Title".
    ScreenHeader(const QString &title, QWidget *screen, const QString &namePrefix);

    void setTitle(const QString &title);
    // Puts `action` at the right end, after the actions added before.
    void addAction(QWidget *action);
    // Adds the round "+" of a list screen, filled in the theme's primary colour, and answers it.
    QToolButton *addRoundAddButton(const QString &objectName, const QString &toolTip);
    void setOnBack(std::function<void()> onBack);
    QToolButton *backButton() const { return _back; }
    QLabel *titleLabel() const { return _title; }
    // What back does now: the handler, else closing the screen.
    void goBack();

private:
    QWidget *_screen;
    QToolButton *_back;
    QLabel *_title;
    QHBoxLayout *_layout;
    std::function<void()> _onBack;
};
