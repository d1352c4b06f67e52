#pragma once

#include "data/models.h"

#include <QDialog>
#include <QFuture>
#include <optional>

class AppDb;
class QLabel;
class QLineEdit;
class QPushButton;

// Finds an active gift card by its exact code (letter case included) and answers it, or none
// when cancelled. Neither the balance nor any expiry is checked here: the caller limits the
// amount to the balance.
QFuture<std::optional<GiftCard>> showGiftCardLookup(QWidget *screen, AppDb &db);

class GiftCardLookupDialog : public QDialog
{
    Q_OBJECT
public:
    GiftCardLookupDialog(AppDb &db, QWidget *parent);

    const std::optional<GiftCard> &found() const { return _found; }

private:
    void lookUp();
    void act();
    void textEdited();
    void showState();

    AppDb &_db;
    QLineEdit *_code;
    QLabel *_error;
    QLabel *_balance;
    QPushButton *_action;
    std::optional<GiftCard> _found;
    QString _errorText;
    // Changes with every edit, so an answer for an older text is dropped.
    quint64 _generation = 0;
    bool _busy = false;
};
