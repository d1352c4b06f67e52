#pragma once

#include "base/clock.h"
#include "data/models.h"
#include "widgets/bottom_sheet.h"
#include "widgets/date_range_picker.h"
#include "widgets/screen_base.h"
#include "widgets/unread_rows.h"

#include <optional>

class DocumentListModel;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;

// The invoices section of the shell: every stored document, newest first, with a filter by a
// range of days and a filter by item. Its filters start empty each time the section is shown.
// The list is read when the screen opens, after every filter change and whenever a screen
// opened over it closes (a document may have been saved, edited, returned or deleted there).
// It is read a page at a time, the next page when the view scrolls to the end; a list read
// again reaches at least the current entry, which stays current and in its place. After a
// filter change, or once a new document from the editor opened here is saved, it starts at the
// top with the newest entry current instead.
class InvoicesScreen : public ScreenBase
{
    Q_OBJECT
public:
    // The first and last days the date filter offers.
    static QDate firstSelectableDay() { return QDate(2020, 1, 1); }
    static QDate lastSelectableDay() { return QDate(2100, 1, 1); }

    // Entries a page: enough to fill a tall window and a few turns of the wheel, few enough to
    // read in a blink from a file of any size.
    static constexpr int kPageSize = 400;

    InvoicesScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings, QWidget *parent = nullptr,
                   Clock clock = {}, int pageSize = kPageSize);

    // The entries read so far, in the order shown.
    const QList<DocumentEntry> &documents() const;
    const std::optional<DateRange> &dateRange() const { return _dateRange; }
    std::optional<qint64> filterItemId() const { return _filterItemId; }
    const std::optional<QString> &filterItemName() const { return _filterItemName; }
    bool hasFilter() const { return _dateRange || _filterItemId; }
    // How many reads have answered since the screen was built (later pages not counted).
    int loadCount() const { return _loads; }

    void setDateRange(const std::optional<DateRange> &range);
    void setItemFilter(const std::optional<Item> &item);
    void clearFilters();
    void openFilterSheet();
    // Reads the list with the filters as they are now; an older read still under way is dropped.
    // The current entry stays current and in its place when the list still holds it.
    void load();
    // The same, starting at the top with the newest entry current (after a filter change).
    void loadFromTop();

    AppDb &db() const { return _db; }
    QDate today() const { return nowFrom(_clock).date(); }

    // loaded(): a read has answered and the list shows it, or shows that it could not be read.

signals:
    // A filter was set or cleared.
    void filtersChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void read(bool fromTop);
    void showDocuments();
    void rebuildChips();
    void openDocument(const QModelIndex &index);
    void newDocument();
    // A screen opened from here: the list is read again once it closes.
    void watch(QWidget *screen);
    void placeNewButton();

    std::optional<DateRange> _dateRange;
    std::optional<qint64> _filterItemId;
    std::optional<QString> _filterItemName;
    int _pageSize;
    // The entry current when the list was read again, and how far below the view's top it stood.
    std::optional<qint64> _keepId;
    int _keepOffset = 0;
    // The read under way (or the next one) starts at the top.
    bool _fromTop = false;
    UnreadRowsNotice _unread;
    int _loads = 0;
    bool _covered = false;

    QToolButton *_filterButton;
    QWidget *_chips;
    QStackedWidget *_stack;
    QLabel *_empty;
    QLabel *_failed;
    QListView *_list;
    DocumentListModel *_model;
    QPushButton *_newButton;
};

// The filter sheet of the list: the date filter, the item filter and, while a filter is set,
// "Clear filters". It stays open after a choice and shows the filters as they are.
class DocumentFilterSheet : public BottomSheet
{
    Q_OBJECT
public:
    explicit DocumentFilterSheet(InvoicesScreen *screen);

private:
    void refresh();
    void chooseDates();
    void chooseItem();

    InvoicesScreen *_screen;
    QLabel *_dateValue;
    QLabel *_itemValue;
    QPushButton *_clear;
};
