#pragma once

#include "base/clock.h"
#include "data/models.h"
#include "widgets/screen_base.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QSet>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The row state of a promotion at `now`: "inactive", "scheduled", "expired", or empty while it
// is live.
QString promotionStateKey(const Promotion &p, const QDateTime &now);

// The day picker of the promotion dates: a calendar from 1 January 2020 to 1 January 2100.
class PromotionDateDialog : public QDialog
{
    Q_OBJECT
public:
    PromotionDateDialog(const QDate &start, QWidget *parent);
    QDate picked() const;

private:
    class QCalendarWidget *_calendar;
};

// What the promotion dialog closed with: "save", "delete" or empty (cancelled), and its values.
struct PromotionDraft
{
    QString answer;
    QString name;
    QString kind;
    QString valueText;
    bool active = true;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    QSet<qint64> items;
};

// Adds or edits one promotion: name, kind, value, dates, the items it applies to, active.
// Closes with "save", "delete" (existing promotions only) or nothing; a shown value that
// doesn't read keeps it open with the error under the field.
class PromotionDialog : public QDialog
{
    Q_OBJECT
public:
    PromotionDialog(AppDb &db, const std::optional<Promotion> &existing, const QSet<qint64> &items,
                    const Clock &clock, QWidget *parent);

    PromotionDraft draft() const;

private:
    void redraw();
    void pickDate(bool start);
    void pickItems();
    void finishWith(const QString &answer);

    AppDb &_db;
    Clock _clock;
    QLineEdit *_name;
    QComboBox *_kind;
    QLabel *_valueLabel;
    QLineEdit *_value;
    QLabel *_valueError;
    QPushButton *_from;
    QToolButton *_fromClear;
    QPushButton *_to;
    QToolButton *_toClear;
    QPushButton *_appliesTo;
    QCheckBox *_active;
    std::optional<QDateTime> _start;
    std::optional<QDateTime> _end;
    QSet<qint64> _items;
    QString _answer;
    bool _picking = false;
};

// Every promotion with its state, live, scheduled, expired or inactive, judged by the screen's
// clock; adding, editing and deleting ask managePromotionSettings first.
class PromotionsSettingsScreen : public ScreenBase
{
    Q_OBJECT
public:
    PromotionsSettingsScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                             Clock clock = systemClock(), QWidget *parent = nullptr);

    const QList<Promotion> &promotions() const { return _promotions; }

private:
    void load();
    void redraw();
    void edit(const std::optional<Promotion> &existing);
    void carryOut(const std::optional<Promotion> &existing, const PromotionDraft &draft);
    // An action that failed: the screen takes the next one, and says why.
    void actionFailed(const QString &text);

    QList<Promotion> _promotions;
    QVBoxLayout *_rows;
    QLabel *_empty;
    QWidget *_list;
    QPushButton *_add;
};
