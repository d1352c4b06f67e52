#pragma once

#include "base/clock.h"
#include "data/models.h"
#include "widgets/screen_base.h"

#include <QDialog>
#include <QWidget>
#include <optional>

class AppDb;
class AppSettings;
class ActiveStaffSession;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;

// The dialog of opening and of closing the till: one amount field, read with parseNum when
// confirmed by its button or by Enter in the field; a text that holds no number is named under
// the field and the dialog stays open. Amounts below 0 are taken as typed.
class TillAmountDialog : public QDialog
{
    Q_OBJECT
public:
    struct Texts
    {
        QString name;     // object name of the dialog; the parts are "<name>Field", "<name>Confirm", …
        QString titleKey; // also the confirm button's text
        QString infoLine; // shown above the field when not empty
        QString fieldKey;
        QString prefill;
    };
    TillAmountDialog(const Texts &texts, QWidget *parent);
    double amount() const;

private:
    void confirm();

    QLineEdit *_field;
    QLabel *_error;
};

// Opens and closes the till, shows the open session with its expected cash, the history of all
// sessions with their variances, and the switch of requireCashSessionForSales. Opening and
// closing ask for manageCashSession; the switch asks nothing.
class CashReconciliationScreen : public ScreenBase
{
    Q_OBJECT
public:
    CashReconciliationScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                             Clock clock = systemClock(), QWidget *parent = nullptr);

    bool loading() const { return _loading; }
    double expectedCash() const { return _expected; }

private:
    void load();
    void showLoaded(const std::optional<CashSession> &open, const QList<CashSession> &history,
                    double expected);
    void showError(const QString &message);
    void rebuild();
    QWidget *historyRow(const CashSession &s, QWidget *parent);
    void openTill();
    void closeTill();
    void afterWrite(const QString &error);
    void setRequireSession(bool on);

    // busy() from a click on open or close until the reload after the write.
    bool _loading = true;
    std::optional<CashSession> _open;
    QList<CashSession> _history;
    double _expected = 0;

    QProgressBar *_progress;
    QLabel *_error;
    QScrollArea *_scroll;
    QWidget *_content = nullptr;
    QPushButton *_action = nullptr; // open or close, whichever is shown
};
