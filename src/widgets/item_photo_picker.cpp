/*
 * Lets the user pick a picture file, turns it into image text, and shows such text as a small
 * rounded preview in a photo row. pickAndEncodeImage() asks a chooser for a path: the one set
 * through setImageFileChooser(), or an open-file dialog when that chooser is empty. It then reads
 * and encodes the file on a worker thread. ItemPhotoPicker runs this from its button and reports
 * the outcome by signal. Its preview changes only when the owner calls setImageText().
 */
#include "widgets/item_photo_picker.h"

#include "base/image_text.h"
#include "text/l10n.h"
#include "widgets/app_icons.h"
#include "widgets/dialog_frame.h"
#include "widgets/dialog_future.h"
#include "widgets/mnemonic_text.h"
#include "widgets/settle.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QtConcurrent>

namespace {

constexpr int kPreviewSize = 48;

ImageFileChooser &chooserSlot()
{
    // A function-local static that starts empty, so the file dialog is used until a chooser is
    // set; setting an empty one later brings the dialog back.
    static ImageFileChooser chooser;
    return chooser;
}

QFuture<std::optional<QString>> openFileDialog(QWidget *parent, const QString &title)
{
    auto *dialog = new QFileDialog(parent, title);
    dialog->setObjectName(QStringLiteral("imageFileDialog"));
    keepDialogOnScreen(dialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The format is recognised from the content; the filter only helps finding pictures. Bare
    // patterns, so no untranslated word shows.
    dialog->setNameFilters({QStringLiteral("*.png *.jpg *.jpeg *.gif *.bmp *.webp"), QStringLiteral("*")});
    return openForResult<std::optional<QString>>(
        dialog,
        [](QDialog *d, int result) -> std::optional<QString> {
            const QStringList files = static_cast<QFileDialog *>(d)->selectedFiles();
            // Both a cancel and an accept with nothing selected answer none.
            if (result != QDialog::Accepted || files.isEmpty())
                return std::nullopt;
            return files.first();
        },
        std::nullopt);
}

ChosenImage encodeFile(const std::optional<QString> &path)
{
    // With no path (the dialog was cancelled) the result has no text and `unreadable` is false, so
    // the caller reports nothing.
    if (!path)
        return {};
    QFile file(*path);
    // A file chosen but empty is no picture either: the user meant one.
    std::optional<QString> text =
        file.open(QIODevice::ReadOnly) ? imageTextFromBytes(file.readAll()) : std::nullopt;
    const bool unreadable = !text.has_value();
    return {std::move(text), unreadable};
}

QPixmap roundedPreview(const QImage &photo)
{
    const int s = kPreviewSize;
    QPixmap out(s, s);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(0, 0, s, s, 8, 8);
    p.setClipPath(frame);
    const QImage scaled = photo.scaled(s, s, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // The photo is scaled to cover the square and its centre is cut out. Example: a 200 × 100
    // photo scales to 96 × 48, and the source rectangle starts at x = (96 − 48) / 2 = 24, y = 0.
    p.drawImage(QPoint(0, 0), scaled, QRect((scaled.width() - s) / 2, (scaled.height() - s) / 2, s, s));
    return out;
}

} // namespace

void setImageFileChooser(ImageFileChooser chooser)
{
    chooserSlot() = std::move(chooser);
}

QFuture<ChosenImage> pickAndEncodeImage(QWidget *parent, const QString &title)
{
    const ImageFileChooser &chooser = chooserSlot();
    // The chooser is read on every call, so one set by a test applies from the next pick on.
    QFuture<std::optional<QString>> path = chooser ? chooser(parent, title) : openFileDialog(parent, title);
    // Reading and decoding a camera photo takes a while: not on the interface thread. The
    // application as receiver: the file chosen is read whatever becomes of `parent`.
    return answerThen(path, qApp,
                      [](const std::optional<QString> &p) { return QtConcurrent::run(encodeFile, p); });
}

ItemPhotoPicker::ItemPhotoPicker(const QString &imageText, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _preview = new QLabel(this);
    _preview->setObjectName(QStringLiteral("photoPreview"));
    _preview->setFixedSize(kPreviewSize, kPreviewSize);
    layout->addWidget(_preview);
    _choose = new QPushButton(appIcon(QStringLiteral("image")),
                              mnemonicSafe(L10n::t(QStringLiteral("choosePhoto"))), this);
    _choose->setObjectName(QStringLiteral("choosePhoto"));
    _choose->setAutoDefault(false);
    _choose->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(_choose, 1);
    _remove = new QToolButton(this);
    _remove->setObjectName(QStringLiteral("removePhoto"));
    _remove->setIcon(appIcon(QStringLiteral("trash")));
    _remove->setToolTip(L10n::t(QStringLiteral("removePhoto")));
    _remove->setAutoRaise(true);
    layout->addWidget(_remove);
    connect(_choose, &QPushButton::clicked, this, &ItemPhotoPicker::choose);
    // Removal only reports the empty text; the preview and the bin button stay until the owner
    // calls setImageText().
    connect(_remove, &QToolButton::clicked, this, [this] { emit imageChosen(QString()); });
    setImageText(imageText);
}

void ItemPhotoPicker::setImageText(const QString &imageText)
{
    _text = imageText;
    // Visibility follows whether the text is empty, not whether it decodes, so the bin button also
    // stays for text that shows nothing.
    const bool has = !imageText.isEmpty();
    // A text that does not decode keeps its place but shows nothing.
    const QImage photo = has ? imageOfText(imageText) : QImage();
    _preview->setPixmap(photo.isNull() ? QPixmap() : roundedPreview(photo));
    _preview->setVisible(has);
    _remove->setVisible(has);
}

void ItemPhotoPicker::choose()
{
    // Only one pick runs at a time; clicks while one is pending are ignored.
    if (_choosing)
        return;
    _choosing = true;
    settle(
        pickAndEncodeImage(this, L10n::t(QStringLiteral("choosePhoto"))), this,
        [this](const ChosenImage &chosen) {
            _choosing = false;
            // A cancelled dialog gives neither text nor `unreadable`, so no signal is emitted.
            if (chosen.text)
                emit imageChosen(*chosen.text);
            else if (chosen.unreadable)
                emit unreadableChosen();
        },
        [this](const QString &) { _choosing = false; });
}
