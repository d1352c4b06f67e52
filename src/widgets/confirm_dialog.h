#pragma once

#include <QFuture>
#include <QString>

class QWidget;

// The one delete confirmation: `question` with Cancel (answers false, also when dismissed or
// when `parent` goes away) and Delete (true). Cancel is the default button, so a stray Enter
// deletes nothing.
QFuture<bool> confirmDelete(QWidget *parent, const QString &question);

// The same with the texts of a confirmation that is not a deletion: `noKey` and `yesKey` are
// text-table keys for the two buttons (for example "cancel" and "open").
QFuture<bool> confirmQuestion(QWidget *parent, const QString &question, const QString &noKey, const QString &yesKey);
