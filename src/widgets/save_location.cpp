/*
 * Builds a window-modal save dialog for a document and turns its answer into a future of the
 * chosen path. The dialog starts in the Documents folder, or the home folder when that is
 * unavailable, with one filter for the extension.
 */
#include "widgets/save_location.h"

#include "widgets/dialog_answer.h"
#include "widgets/dialog_frame.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

QFuture<std::optional<QString>> askSaveLocation(QWidget *screen, const QString &title,
                                                const QString &fileName, const QString &extension)
{
    auto *dialog = new QFileDialog(screen, title);
    dialog->setObjectName(QStringLiteral("saveFileDialog"));
    keepDialogOnScreen(dialog);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty or nonexistent Documents location falls back to the home folder, so the dialog does
    // not start in a missing folder.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    dialog->setDirectory(folder);
    // For extension "pdf" the filter reads "PDF (*.pdf)".
    dialog->setNameFilter(extension.toUpper() + QStringLiteral(" (*.") + extension + QLatin1Char(')'));
    dialog->setDefaultSuffix(extension);
    dialog->selectFile(fileName);
    return dialogs::answerOf<QString>(dialog, [dialog]() -> std::optional<QString> {
        const QStringList files = dialog->selectedFiles();
        // No selected file, or an empty first path, counts as no answer.
        if (files.isEmpty() || files.first().isEmpty())
            return std::nullopt;
        return files.first();
    });
}
