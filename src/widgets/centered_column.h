#pragma once

#include <QFont>
#include <QWidget>

class QVBoxLayout;
class QLabel;

// The frame of the full-window staff screens: their content centred in the window with a
// margin of 24, in a column no wider than `maxWidth`. Add the content to column().
class CenteredColumn : public QWidget
{
    Q_OBJECT
public:
    explicit CenteredColumn(int maxWidth, QWidget *parent = nullptr);
    QVBoxLayout *column() const { return _column; }

    // Helpers shared by the staff screens.
    static QLabel *icon(const QString &name, QWidget *parent);
    static QLabel *title(const QString &text, QWidget *parent);
    // The font of title(), made from `base`.
    static QFont titleFont(QFont base);
    static QLabel *grey(const QString &text, QWidget *parent);
    static QLabel *error(QWidget *parent);

private:
    QVBoxLayout *_column;
};
