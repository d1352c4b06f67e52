// The register's tabs of restaurant mode: saving the cart as a tab, the floor plan, loading a
// tab into the cart, the open-tab badge and the notes and seat of a line.
#include "base/answer.h"
#include "data/db.h"
#include "text/l10n.h"
#include "sales/tab_title.h"
#include "screens/register/pos_cart_view.h"
#include "screens/register/pos_notes_dialog.h"
#include "screens/register/pos_screen.h"
#include "widgets/confirm_dialog.h"
#include "widgets/settle.h"
#include "widgets/tab_name_dialog.h"
#include "widgets/toast.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

QList<SaleTabLine> tabLinesOf(const sales::Cart &cart)
{
    QList<SaleTabLine> lines;
    for (const sales::CartLine &l : cart.lines())
        lines << sales::tabLineFromCart(l);
    return lines;
}

} // namespace

void PosScreen::saveAsTab()
{
    // One save at a time: a second press while one runs would open a second tab.
    if (!_restaurant || _savingTab || _loadingTab)
        return;
    _savingTab = true;
    if (const auto &loaded = _cart.currentTab()) {
        writeTabLines(*loaded);
        return;
    }
    settle(promptTabName(this), this, [this](const std::optional<QString> &text) {
        if (!text) {
            _savingTab = false;
            emit tabSaveEnded();
            return;
        }
        const QString name = text->trimmed();
        const OptId customerId = _cart.isWalkIn() ? std::nullopt : _cart.customer()->id;
        // The tab and its lines in one write: leaving the register meanwhile, or a failure,
        // leaves no empty tab open.
        settle(
            _db.openTab(name, customerId, std::nullopt, tabLinesOf(_cart)), this,
            [this, name, customerId](qint64 id) {
                SaleTab opened;
                opened.id = id;
                opened.name = name;
                opened.customerId = customerId;
                tabSaved(opened);
            },
            [this](const std::exception &e) { tabSaveFailed(e); });
    });
}

void PosScreen::tabSaveFailed(const std::exception &e)
{
    // The cart stays as it is.
    _savingTab = false;
    showToast(this, withError(QStringLiteral("tabNotSaved"), errorText(e)));
    emit tabSaveEnded();
}

void PosScreen::tabSaved(const SaleTab &tab)
{
    _savingTab = false;
    if (isVisible()) {
        showToast(this, L10n::t(QStringLiteral("saveTab")) + QStringLiteral(": ") + sales::tabTitle(tab));
        resetSale();
    }
    emit tabSaveEnded();
}

void PosScreen::writeTabLines(const SaleTab &tab)
{
    const qint64 id = tab.id.value_or(0);
    const QList<SaleTabLine> lines = tabLinesOf(_cart);
    auto fail = [this](const std::exception &e) {
        tabSaveFailed(e);
    };
    settle(
        _db.saveTabLines(id, lines), this,
        [this, id, tab, fail] {
            // The customer chosen at the register goes with the tab; the walk-in is none.
            const OptId customerId = _cart.isWalkIn() ? std::nullopt : _cart.customer()->id;
            settle(
                _db.renameTab(id, tab.name, customerId), this, [this, tab] { tabSaved(tab); }, fail);
        },
        fail);
}

void PosScreen::openTabsPicker()
{
    if (!_restaurant || _pickingTab || _savingTab)
        return;
    _pickingTab = true;
    auto showPlan = [this] {
        if (!isVisible() || !_options.openFloorPlan) {
            _pickingTab = false;
            return;
        }
        settle(_options.openFloorPlan(this), this, [this](const std::optional<SaleTab> &tab) {
            if (tab) {
                loadTabIntoCart(*tab);
                return;
            }
            // Nothing chosen: the cart stays as it was, also after the confirmation.
            _pickingTab = false;
            countOpenTabs(true);
        });
    };
    if (_cart.isEmpty()) {
        showPlan();
        return;
    }
    settle(confirmQuestion(this, L10n::t(QStringLiteral("clearCartQ")), QStringLiteral("cancel"),
                           QStringLiteral("open")),
           this, [this, showPlan](bool yes) {
               if (!yes) {
                   _pickingTab = false;
                   return;
               }
               showPlan();
           });
}

void PosScreen::setLoadingTab(bool loading)
{
    _loadingTab = loading;
    refreshFooter();
}

void PosScreen::loadTabIntoCart(const SaleTab &tab)
{
    // A line whose quantity or price can't be read would be charged at 0.00: such a tab is not
    // offered for charging, and the cart stays as it was.
    for (const SaleTabLine &line : tab.lines) {
        if (line.itemId && line.figuresUnreadable) {
            _pickingTab = false;
            showToast(this, L10n::t(QStringLiteral("tabFiguresUnreadable")));
            countOpenTabs(true);
            emit tabLoadEnded();
            return;
        }
    }
    setLoadingTab(true);
    loadTabLines(tab, 0, std::make_shared<QList<sales::CartLine>>());
}

void PosScreen::loadTabLines(const SaleTab &tab, int next, std::shared_ptr<QList<sales::CartLine>> lines)
{
    auto fail = [this](const std::exception &e) {
        // The cart stays as it was.
        _pickingTab = false;
        setLoadingTab(false);
        showToast(this, withError(QStringLiteral("tabNotLoaded"), errorText(e)));
        countOpenTabs(true);
        emit tabLoadEnded();
    };
    // The lines in their order, each with its item's current record; a line without an item or
    // of an item deleted since is dropped.
    while (next < tab.lines.size() && !tab.lines[next].itemId)
        ++next;
    if (next < tab.lines.size()) {
        const SaleTabLine line = tab.lines[next];
        settle(
            _db.itemById(*line.itemId), this,
            [this, tab, next, lines, line](const std::optional<Item> &item) {
                if (item)
                    lines->append(sales::cartLineFromTab(line, *item));
                loadTabLines(tab, next + 1, lines);
            },
            fail);
        return;
    }
    auto withCustomer = [this, tab, lines](const std::optional<Customer> &customer) {
        if (customer) {
            finishTabLoad(tab, *lines, customer);
            return;
        }
        settle(
            _db.defaultCustomer(), this,
            [this, tab, lines](const Customer &walkIn) { finishTabLoad(tab, *lines, walkIn); },
            [this](const std::exception &e) {
                _pickingTab = false;
                setLoadingTab(false);
                showToast(this, withError(QStringLiteral("tabNotLoaded"), errorText(e)));
                countOpenTabs(true);
                emit tabLoadEnded();
            });
    };
    if (!tab.customerId) {
        withCustomer(std::nullopt);
        return;
    }
    settle(_db.customerById(*tab.customerId), this, withCustomer, fail);
}

void PosScreen::finishTabLoad(const SaleTab &tab, const QList<sales::CartLine> &lines,
                              const std::optional<Customer> &customer)
{
    _pickingTab = false;
    _cart.loadTab(tab, lines, customer);
    setLoadingTab(false);
    refreshLoyaltyAccount();
    // A tab cancelled in the open-tabs list may still have been clicked on the plan, which does
    // not read again: it is forgotten here.
    countOpenTabs(true);
    emit tabLoadEnded();
}

void PosScreen::refreshOpenTabCount()
{
    countOpenTabs(false);
}

void PosScreen::countOpenTabs(bool forgetGone)
{
    if (!_restaurant)
        return;
    const OptId asked = _cart.currentTab() ? _cart.currentTab()->id : std::nullopt;
    settle(
        _db.openTabs(), this,
        [this, forgetGone, asked](const QList<SaleTab> &tabs) {
            _openTabCount = int(tabs.size());
            showOpenTabCount();
            const auto &current = _cart.currentTab();
            if (forgetGone && asked && current && current->id == asked) {
                bool listed = false;
                for (const SaleTab &t : tabs)
                    listed = listed || t.id == asked;
                // Saving into it would write lines nobody sees again: the lines stay as
                // a cart of their own.
                if (!listed)
                    _cart.setCurrentTab(std::nullopt);
            }
            emit openTabsCounted();
        },
        [this](const std::exception &e) {
            showToast(this, withError(QStringLiteral("registerReadFailed"), errorText(e)));
        });
}

void PosScreen::showOpenTabCount()
{
    if (!_tabBadge)
        return;
    _tabBadge->setText(QString::number(_openTabCount));
    _tabBadge->adjustSize();
    const int w = std::max(16, _tabBadge->width());
    _tabBadge->setGeometry(_floorPlanButton->width() - w, 0, w, 16);
    _tabBadge->setVisible(_openTabCount > 0);
    _floorPlanButton->setAccessibleDescription(_openTabCount > 0 ? QString::number(_openTabCount)
                                                                 : QString());
}

void PosScreen::editNotesAndSeat(int line)
{
    if (!_cart.currentTab() || line < 0 || line >= _cart.lineCount())
        return;
    const sales::CartLine &l = _cart.line(line);
    const OptId itemId = l.item.id;
    settle(showNotesAndSeat(this, l.item.name, l.notes, l.seat), this,
           [this, line, itemId](const std::optional<NotesAndSeat> &answer) {
               if (answer && line < _cart.lineCount() && _cart.line(line).item.id == itemId)
                   _cart.setNotesAndSeat(line, answer->notes, answer->seat);
           });
}
