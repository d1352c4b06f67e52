#pragma once

#include <QDialog>
#include <QFuture>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

// What the notes-and-seat dialog answers: the notes, trimmed, and the seat (none: no seat).
struct NotesAndSeat
{
    QString notes;
    std::optional<qint64> seat;
};

// The notes and the seat of one line of a loaded tab, titled with the item's name. The seat
// stepper works on a copy: plus gives 1 when there is no seat, else one more; minus is off
// without a seat and takes seat 1 away. Save answers; Cancel and Escape change nothing.
class NotesSeatDialog : public QDialog
{
    Q_OBJECT
public:
    NotesSeatDialog(const QString &itemName, const QString &notes, std::optional<qint64> seat,
                    QWidget *parent);

    NotesAndSeat value() const;
    std::optional<qint64> seat() const { return _seat; }
    void plus();
    void minus();

private:
    void showSeat();

    QLineEdit *_notes;
    QToolButton *_minus;
    QLabel *_seatLabel;
    std::optional<qint64> _seat;
};

QFuture<std::optional<NotesAndSeat>> showNotesAndSeat(QWidget *parent, const QString &itemName,
                                                      const QString &notes, std::optional<qint64> seat);
