#pragma once

#include <QFuture>
#include <QString>
#include <optional>

class QWidget;

// The "New tab" dialog of the register and the open-tabs list: one name field, focused at once,
// with Cancel and Open. Open and Enter answer the text as typed (it may be empty); Cancel,
// Escape and closing the window answer none.
QFuture<std::optional<QString>> promptTabName(QWidget *parent);
