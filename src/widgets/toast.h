#pragma once

#include <QString>

class QWidget;

// A short message at the bottom of the window of `anyWidget`, gone after a few seconds.
// Its label is named "toast".
void showToast(QWidget *anyWidget, const QString &text);
