#pragma once

#include <QDialogButtonBox>
#include <QList>
#include <QRect>
#include <QWidget>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// Every dialog fits the screen it opens on, however small (a 1024 × 600 netbook or tablet):
// fittedDialogBody lays the dialog out as a body that scrolls above a row for its buttons that
// never does, and keeps the whole dialog within the available geometry of its screen. What the
// dialog adds to the body later (an error under a field) makes the body scroll, never the
// dialog grow past the screen, so its buttons are always in reach.
//
// Returns the body's layout, where the dialog puts its content. Call it once, in place of
// giving the dialog a layout of its own. A dialog that places itself (a bottom sheet over its
// window) passes false for `keepOnScreen` and bounds its own geometry.
QVBoxLayout *fittedDialogBody(QDialog *dialog, bool keepOnScreen = true);

// Keeps `dialog` within the available geometry of its screen whenever it is shown, without
// touching its layout; for a dialog whose own content already scrolls. fittedDialogBody does it
// as well.
void keepDialogOnScreen(QDialog *dialog);

// Where a dialog over `parent` may stand: the available geometry of the screen of the window it
// opens over, less the window frame the window system draws around a dialog.
QRect dialogArea(const QWidget *parent, const QWidget *dialog = nullptr);

// The one row of a dialog's buttons. Whatever the platform, they stand in one order at the end
// of the row, as in the shared delete confirmation: the action that removes or gives something
// up (DestructiveRole: Delete, Deactivate) first, then Cancel (RejectRole or NoRole), then the
// action that goes ahead (every other role: Save, OK, Open, Receive). Within a place, in the
// order added. Made for a dialog laid out by fittedDialogBody, it stands below the scrolling
// body by itself; otherwise the caller puts it in a layout.
//
// Like QDialogButtonBox: accepted() for an AcceptRole or YesRole button, rejected() for
// RejectRole or NoRole, and when no push button of the dialog is the default one as it shows,
// the first AcceptRole button becomes it, so Enter goes ahead.
class DialogButtons : public QWidget
{
    Q_OBJECT
public:
    explicit DialogButtons(QWidget *dialog);

    QPushButton *addButton(const QString &text, QDialogButtonBox::ButtonRole role);
    // The buttons from left to right.
    QList<QPushButton *> buttons() const;

signals:
    void accepted();
    void rejected();

protected:
    bool event(QEvent *event) override;

private:
    struct Entry
    {
        QPushButton *button;
        QDialogButtonBox::ButtonRole role;
    };
    QHBoxLayout *_row;
    QList<Entry> _entries;
};
