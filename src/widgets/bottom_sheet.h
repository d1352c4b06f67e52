#pragma once

#include <QDialog>

class QVBoxLayout;

// The desktop form of a bottom sheet: a window-modal dialog laid over the lower part of the
// calling window, as wide as that window, with a grab bar at its top. `heightShare` is the
// part of the window's height it takes; 0 lets it take the height its content needs.
// Its body scrolls when the window is too low for it, and it never reaches past the screen.
// Every picker and the customer form use it, so they look and close alike (Escape or the
// window's close button dismisses).
class BottomSheet : public QDialog
{
    Q_OBJECT
public:
    BottomSheet(QWidget *parent, double heightShare);

    // Where the sheet's own content goes, below the grab bar.
    QVBoxLayout *body() const { return _body; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void placeOverParent();

    double _heightShare;
    QVBoxLayout *_body;
};
