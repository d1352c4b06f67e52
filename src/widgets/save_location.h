#pragma once

#include <QFuture>
#include <QString>
#include <optional>

class QWidget;

// The desktop form of sharing a document: a save dialog over `screen`, titled `title`, that
// proposes `fileName` in the user's Documents folder and lists only files with the extension
// `extension` (without the dot), which a name typed without one receives. Answers the chosen
// path, or none when cancelled or dismissed.
QFuture<std::optional<QString>> askSaveLocation(QWidget *screen, const QString &title,
                                                const QString &fileName, const QString &extension);
