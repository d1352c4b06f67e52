#pragma once

#include "data/models.h"
#include "widgets/bottom_sheet.h"
#include "widgets/screen_base.h"
#include "widgets/unread_rows.h"

#include <QDialog>
#include <QList>

class FloatingAddButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The label of a gift-card ledger kind; kinds this version does not know read "Adjustment".
QString giftCardLedgerKindLabel(const QString &kind);

// "Issue gift card": the code exactly as typed (letter case included) and the amount. Save
// closes it only once the amount is a number above 0; until then the reason shows under it.
class GiftCardIssueDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GiftCardIssueDialog(QWidget *parent);

    QString code() const;
    QString amountText() const;

private:
    void save();

    QLineEdit *_code;
    QLineEdit *_amount;
    QLabel *_amountError;
};

// The movements of one card's balance, oldest first, as they were when the sheet opened;
// ends with Deactivate for an active card.
class GiftCardLedgerSheet : public BottomSheet
{
    Q_OBJECT
public:
    GiftCardLedgerSheet(const GiftCard &card, const QList<GiftCardLedgerEntry> &entries, QWidget *parent);

    // Null for an inactive card.
    QPushButton *deactivateButton() const { return _deactivate; }

private:
    QPushButton *_deactivate = nullptr;
};

// Every gift card, newest first: issuing a card, a card's movements and deactivating it.
// Looking asks nothing; issuing and deactivating ask for "manageGiftCards" when they run.
class GiftCardsScreen : public ScreenBase
{
    Q_OBJECT
public:
    GiftCardsScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings, QWidget *parent = nullptr);

    const QList<GiftCard> &cards() const { return _cards; }

private:
    void load();
    void showCards(const QList<GiftCard> &cards);
    void issue();
    void store(const QString &code, double amount);
    void codeRefused(const QString &code, const QString &error);
    void viewLedger(const GiftCard &card);
    void deactivate(const GiftCard &card, GiftCardLedgerSheet *sheet);

    QList<GiftCard> _cards;
    QScrollArea *_scroll;
    QWidget *_rows;
    QVBoxLayout *_rowsLayout;
    QLabel *_empty;
    FloatingAddButton *_add;
    UnreadRowsNotice _unread;
};
