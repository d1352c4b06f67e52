#pragma once

#include <QFuture>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

// What choosing a picture file gave: its image text (image_text.h); none when the dialog was
// cancelled, or, with `unreadable` set, when the file can't be read, is empty or is not a
// readable picture, which the caller says with the text of "pictureUnreadable".
struct ChosenImage
{
    std::optional<QString> text;
    bool unreadable = false;
};

// Asks for one picture file with the open-file dialog over `parent` and gives what it held.
// The file is read and reduced off the interface thread. Used for item photos and the
// business logo.
QFuture<ChosenImage> pickAndEncodeImage(QWidget *parent, const QString &title = {});

// What opens the file dialog: answers the chosen file's path, or none. Tests put their own in
// place; an empty chooser brings the open-file dialog back.
using ImageFileChooser =
    std::function<QFuture<std::optional<QString>>(QWidget *parent, const QString &title)>;
void setImageFileChooser(ImageFileChooser chooser);

// The photo row of the item dialog: the picture (48 × 48, rounded corners) while there is one,
// "Choose photo", and a bin button that removes the picture. The row shows what the owner
// gives it; a new picture or its removal is only reported through imageChosen(), a chosen file
// that isn't a readable picture through unreadableChosen().
class ItemPhotoPicker : public QWidget
{
    Q_OBJECT
public:
    explicit ItemPhotoPicker(const QString &imageText, QWidget *parent = nullptr);

    // The owner's redraw with its current image text.
    void setImageText(const QString &imageText);
    QString imageText() const { return _text; }

signals:
    // A chosen picture's image text, or the empty text when the picture was removed.
    void imageChosen(const QString &imageText);
    // A file was chosen that can't be read or isn't a readable picture; nothing changed.
    void unreadableChosen();

private:
    void choose();

    QString _text;
    QLabel *_preview;
    QPushButton *_choose;
    QToolButton *_remove;
    bool _choosing = false;
};
