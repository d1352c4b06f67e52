#pragma once

#include "reports/dashboard_data.h"
#include "widgets/screen_base.h"

#include <QWidget>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The dashboard section: the three running sales figures, the choice of report period and the
// cards with that period's statistics, read through loadDashboard. It only reads. Results that
// arrive after the section is gone are dropped; a failed load stores nothing and shows its
// error, with Refresh (or F5) to try again. loaded() follows every load, stored or failed.
class DashboardScreen : public ScreenBase
{
    Q_OBJECT
public:
    explicit DashboardScreen(const ScreenContext &context, QWidget *parent = nullptr);

    DashboardPeriod period() const { return _period; }
    const std::optional<DayRange> &customRange() const { return _range; }
    // Until the figures of the chosen period have been stored.
    bool loading() const { return _loading; }
    // Loads again, keeping the values shown until the new ones are stored.
    void refresh();

private:
    void setPeriod(DashboardPeriod period);
    void pickCustomRange();
    void load(bool withIndicator);
    void store(const DashboardData &data);
    void fail(const QString &message);
    void syncChips();
    void rebuildCards();
    void openCashReconciliation();
    QPushButton *chip(DashboardPeriod period) const;

    bool _loading = true;
    DashboardPeriod _period = DashboardPeriod::Month;
    std::optional<DayRange> _range;
    DashboardData _data;

    QLabel *_error;
    QProgressBar *_progress;
    QScrollArea *_scroll;
    QLabel *_today;
    QLabel *_week;
    QLabel *_month;
    QPushButton *_chips[4];
    QWidget *_cards = nullptr;
    QVBoxLayout *_body;
};
