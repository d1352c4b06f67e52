#pragma once

#include "sales/checkout_math.h"
#include "widgets/screen_base.h"

#include <QFuture>
#include <QMap>
#include <QPointer>
#include <QPromise>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class ScreenHeader;

// The register's checkout, over the whole window: the grand total, a tip, the five payment
// methods, the payments entered, the change or what remains, and Confirm. For a loaded tab the
// bill can be split evenly or by seat. It records amounts only. Confirm answers the capped
// payments and the tip, once; back and Escape answer none.
QFuture<std::optional<sales::CheckoutResult>> openCheckout(QWidget *from, AppDb &db,
                                                           ActiveStaffSession &session, AppSettings &settings,
                                                           double total, bool isTab,
                                                           const QMap<qint64, double> &seatTotals);

class CheckoutScreen : public ScreenBase
{
    Q_OBJECT
public:
    CheckoutScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings, double total, bool isTab,
                   const QMap<qint64, double> &seatTotals, QWidget *parent = nullptr);
    ~CheckoutScreen() override;

    QFuture<std::optional<sales::CheckoutResult>> result() const { return _promise->future(); }

    double total() const { return _total; }
    double tip() const { return _tip; }
    const QList<sales::PendingPayment> &pending() const { return _pending; }

    // The actions of the screen's buttons.
    void addPayment(const QString &method);
    void pickTip();
    void splitBill();
    void confirm();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void addGiftCard();
    void splitEvenly();
    void splitBySeat();
    void removePending(int index);
    void redraw();

    const double _total;
    const bool _isTab;
    const QMap<qint64, double> _seatTotals;
    double _tip = 0;
    QList<sales::PendingPayment> _pending;
    std::shared_ptr<QPromise<std::optional<sales::CheckoutResult>>> _promise;
    bool _answered = false;

    ScreenHeader *_header;
    QLabel *_grand;
    QPushButton *_tipButton;
    QPushButton *_splitButton = nullptr;
    QWidget *_pendingBox;
    QVBoxLayout *_pendingLayout;
    QLabel *_noPayment;
    QLabel *_change;
    QLabel *_remaining;
    QPushButton *_confirm;
    // The control whose sheet was opened last: the keyboard goes back to it once that closes.
    QPointer<QWidget> _opener;
};
