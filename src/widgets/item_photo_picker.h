#pragma once

#include <QFuture>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

// Asks for one picture file with the open-file dialog over `parent` and gives its image text
// (image_text.h); none when the dialog is cancelled or the file is empty or not a readable
// picture. The file is read and reduced off the interface thread. Used for item photos and the
// business logo.
QFuture<std::optional<QString>> pickAndEncodeImage(QWidget *parent, const QString &title = {});

// What opens the file dialog: answers the chosen file's path, or none. Tests put their own in
// place; an empty chooser brings the open-file dialog back.
using ImageFileChooser =
    std::function<QFuture<std::optional<QString>>(QWidget *parent, const QString &title)>;
void setImageFileChooser(ImageFileChooser chooser);

// The photo row of the item dialog: the picture (48 × 48, rounded corners) while there is one,
// "Choose photo", and a bin button that removes the picture. The row shows what the owner
// gives it; a new picture or its removal is only reported through imageChosen().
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

private:
    void choose();

    QString _text;
    QLabel *_preview;
    QPushButton *_choose;
    QToolButton *_remove;
    bool _choosing = false;
};
