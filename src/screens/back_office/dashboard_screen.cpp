/*
 * Builds the dashboard: three running sales figures, a row of period chips, and a column of
 * statistic cards, all inside one scroll area with a progress bar and an error line above it. A
 * chip click or the custom-range dialog sets _period and _range and calls load, which reads the
 * data for that period asynchronously. store then writes the figures and calls rebuildCards, which
 * throws the whole card column away and builds it again from _data. fail only shows the error.
 * _loading remains true from a period change until a store succeeds, and refresh uses it to decide
 * whether the progress bar comes back.
 */
#include "screens/back_office/dashboard_screen.h"

#include "base/answer.h"
#include "data/db.h"
#include "text/format.h"
#include "text/l10n.h"
#include "screens/back_office/cash_reconciliation_screen.h"
#include "data/settings.h"
#include "widgets/app_icons.h"
#include "widgets/best_sellers_chart.h"
#include "widgets/date_range_dialog.h"
#include "widgets/dialog_answer.h"
#include "widgets/key_value_list.h"
#include "widgets/mnemonic_text.h"
#include "widgets/report_colours.h"
#include "widgets/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFrame *card(const QString &name, QWidget *parent)
{
    // The object name doubles as the style-sheet selector, so the border and background apply to
    // this frame only and not to the QFrame dividers placed inside it.
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setStyleSheet(
        theme::sheet(QStringLiteral("QFrame#%1 { background: @card; border: 1px solid @cardBorder; "
                                    "border-radius: %2px; }"))
            .arg(name, QString::number(theme::cardRadius)));
    auto *layout = new QVBoxLayout(f);
    // Each card's content sits in a vertical layout, which cardLayout depends on.
    layout->setContentsMargins(theme::cardPadding);
    layout->setSpacing(6);
    return f;
}

QVBoxLayout *cardLayout(QFrame *f)
{
    // The cast is valid only for frames made by card(), which always gives them a QVBoxLayout.
    return static_cast<QVBoxLayout *>(f->layout());
}

QLabel *cardTitle(const QString &key, QFrame *parent)
{
    auto *l = new QLabel(L10n::t(key), parent);
    QFont font = l->font();
    font.setBold(true);
    // The title is 10% larger than the card's body text.
    font.setPointSizeF(font.pointSizeF() * 1.1);
    l->setFont(font);
    cardLayout(parent)->addWidget(l);
    return l;
}

QLabel *greyText(const QString &text, QWidget *parent, const QString &name = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setStyleSheet(theme::textStyle(theme::muted));
    l->setWordWrap(true);
    // Plain text, so names taken from the data are never read as markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Grey and smaller than the text around it: the labels above the figures and the notes.
QLabel *smallGreyText(const QString &text, QWidget *parent, const QString &name)
{
    QLabel *l = greyText(text, parent, name);
    QFont f = l->font();
    // Each small label is 15% smaller than the surrounding text.
    f.setPointSizeF(f.pointSizeF() * 0.85);
    l->setFont(f);
    return l;
}

void divider(QFrame *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // The line is drawn through the style sheet's text colour, using the card-border colour.
    line->setStyleSheet(theme::textStyle(theme::cardBorder));
    cardLayout(parent)->addWidget(line);
}

// A label at the left and its value at the right, the value semi-bold and, when given, in the
// colour of `tone`. The value label is named `name`.
QLabel *kvRow(QFrame *parent, const QString &label, const QString &value, const QString &name,
              Tone tone = Tone::Normal, bool bold = false)
{
    // The left label takes the stretch (factor 1) and the value sits at its natural width, which
    // pushes the value to the right edge however long the label wraps.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto *left = new QLabel(label, row);
    left->setTextFormat(Qt::PlainText);
    left->setWordWrap(true);
    auto *right = new QLabel(value, row);
    right->setObjectName(name);
    right->setTextFormat(Qt::PlainText);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = right->font();
    // Values are demi-bold by default; the bold case (used for totals) makes the label bold as
    // well, so the whole row stands out.
    f.setWeight(bold ? QFont::Bold : QFont::DemiBold);
    right->setFont(f);
    if (bold) {
        QFont lf = left->font();
        lf.setBold(true);
        left->setFont(lf);
    }
    applyTone(right, tone);
    layout->addWidget(left, 1);
    layout->addWidget(right);
    cardLayout(parent)->addWidget(row);
    return right;
}

// Every row of a list on a card, in one view: a card of 1,500 customers makes no widget per row.
KeyValueList *listRows(QFrame *parent, QList<KeyValueRow> rows, const QString &name)
{
    // The rows are moved into the list, so building a long list copies none of them.
    auto *list = new KeyValueList(std::move(rows), parent);
    list->setObjectName(name);
    cardLayout(parent)->addWidget(list);
    return list;
}

// A figure card: its label small and grey, the amount large and bold.
QFrame *figureCard(const QString &key, const QString &name, QLabel **value, QWidget *parent)
{
    QFrame *f = card(name + QStringLiteral("Card"), parent);
    cardLayout(f)->addWidget(smallGreyText(L10n::t(key), f, name + QStringLiteral("Label")));
    // A zero placeholder stands until store writes the period's figure.
    auto *v = new QLabel(money(0), f);
    v->setObjectName(name);
    QFont font = v->font();
    font.setBold(true);
    // The figure is 1.8 times the body size, large enough to read from a distance.
    font.setPointSizeF(font.pointSizeF() * 1.8);
    v->setFont(font);
    cardLayout(f)->addWidget(v);
    *value = v;
    return f;
}

} // namespace

DashboardScreen::DashboardScreen(const ScreenContext &context, QWidget *parent)
    : ScreenBase(context, Placement::InSection, parent)
{
    setObjectName(QStringLiteral("dashboardScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(theme::screenMargins);

    // The title takes the stretch, which keeps Refresh at the right end of the header.
    auto *header = new QHBoxLayout();
    auto *title = new QLabel(L10n::t(QStringLiteral("dashboard")), this);
    title->setObjectName(QStringLiteral("dashboardTitle"));
    QFont tf = title->font();
    tf.setPointSizeF(tf.pointSizeF() * theme::titleScale);
    tf.setBold(true);
    title->setFont(tf);
    header->addWidget(title, 1);
    auto *refreshButton = new QToolButton(this);
    refreshButton->setObjectName(QStringLiteral("dashboardRefresh"));
    refreshButton->setText(mnemonicSafe(L10n::t(QStringLiteral("refresh"))));
    refreshButton->setToolTip(L10n::t(QStringLiteral("refresh")) + QStringLiteral(" (F5)"));
    refreshButton->setAutoRaise(true);
    header->addWidget(refreshButton);
    outer->addLayout(header);

    // The error line is hidden until fail shows it, and its text can be selected so a message can
    // be copied.
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("dashboardError"));
    _error->setWordWrap(true);
    _error->setTextFormat(Qt::PlainText);
    _error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _error->setStyleSheet(theme::sheet(QStringLiteral("color: @error; padding: 8px 0;")));
    _error->hide();
    outer->addWidget(_error);

    _progress = new QProgressBar(this);
    _progress->setObjectName(QStringLiteral("dashboardProgress"));
    // A range of 0 to 0 makes the bar run as a busy indicator without a percentage.
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setMaximumWidth(240);
    // Centred with a stretch of 1, so while it shows the bar sits in the middle of the space the
    // scroll area will fill.
    outer->addWidget(_progress, 1, Qt::AlignCenter);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("dashboardScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(_scroll);
    content->setObjectName(QStringLiteral("dashboardContent"));
    _body = new QVBoxLayout(content);
    _body->setContentsMargins(0, 4, 8, 16);
    _body->setSpacing(theme::cardSpacing);

    // Today and week share one row at equal width; the month figure gets its own full-width card
    // below.
    auto *pair = new QHBoxLayout();
    pair->setSpacing(theme::cardSpacing);
    pair->addWidget(figureCard(QStringLiteral("today"), QStringLiteral("figureToday"), &_today, content), 1);
    pair->addWidget(figureCard(QStringLiteral("thisWeek"), QStringLiteral("figureWeek"), &_week, content), 1);
    _body->addLayout(pair);
    _body->addWidget(
        figureCard(QStringLiteral("thisMonth"), QStringLiteral("figureMonth"), &_month, content));

    auto *periodHeading = new QLabel(L10n::t(QStringLiteral("reportPeriod")), content);
    QFont hf = periodHeading->font();
    hf.setBold(true);
    periodHeading->setFont(hf);
    _body->addWidget(periodHeading);

    // The chips scroll sideways when the window is too narrow; the vertical bar is turned off and
    // the height is fixed further down, so the area never scrolls up and down.
    auto *chipScroll = new QScrollArea(content);
    chipScroll->setObjectName(QStringLiteral("periodChips"));
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *chipRow = new QWidget(chipScroll);
    auto *chipLayout = new QHBoxLayout(chipRow);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    // The chip order follows DashboardPeriod, and _chips is indexed by the period's integer value,
    // which syncChips assumes when it loops over four entries.
    const struct
    {
        DashboardPeriod period;
        const char *name;
        const char *key;
    } chips[] = {{DashboardPeriod::Today, "periodToday", "today"},
                 {DashboardPeriod::Week, "periodWeek", "thisWeek"},
                 {DashboardPeriod::Month, "periodMonth", "thisMonth"},
                 {DashboardPeriod::Custom, "periodCustom", "custom"}};
    for (const auto &c : chips) {
        auto *b = new QPushButton(mnemonicSafe(L10n::t(QString::fromLatin1(c.key))), chipRow);
        b->setObjectName(QString::fromLatin1(c.name));
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setMinimumHeight(32);
        b->setStyleSheet(theme::sheet(QStringLiteral(
            "QPushButton { border: 1px solid @chipBorder; border-radius: 8px; padding: 4px 14px; background: "
            "@base; }"
            "QPushButton:checked { background: @selection; border-color: @primary; }"
            "QPushButton:focus { border: 2px solid @primary; }")));
        const DashboardPeriod period = c.period;
        // The period is copied into the lambda, so each chip reports its own period.
        connect(b, &QPushButton::clicked, this, [this, period] {
            // The click ticked or unticked the chip; the ticks follow the selected period only.
            syncChips();
            setPeriod(period);
        });
        chipLayout->addWidget(b);
        // Filled in enum order, so chip() and syncChips can index by period.
        _chips[int(c.period)] = b;
    }
    chipLayout->addStretch();
    chipScroll->setWidget(chipRow);
    // 4 pixels are added to the row's natural height as room for the 2-pixel focus border.
    chipScroll->setFixedHeight(chipRow->sizeHint().height() + 4);
    _body->addWidget(chipScroll);
    // This stretch stays last in the body; rebuildCards inserts the cards just above it.
    _body->addStretch();
    _scroll->setWidget(content);
    outer->addWidget(_scroll, 1);

    connect(refreshButton, &QToolButton::clicked, this, &DashboardScreen::refresh);
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // WindowShortcut makes F5 work from anywhere in the window, not only while the dashboard has
    // focus.
    f5->setContext(Qt::WindowShortcut);
    connect(f5, &QShortcut::activated, this, &DashboardScreen::refresh);

    // A lambda rather than a fixed widget, so focus returns to whichever chip matches the current
    // period.
    setFocusTarget([this]() -> QWidget * { return chip(_period); });
    syncChips();
    // The first load shows the progress bar, because no figures have been read yet.
    load(true);
}

QPushButton *DashboardScreen::chip(DashboardPeriod period) const
{
    return _chips[int(period)];
}

void DashboardScreen::syncChips()
{
    // Exactly one chip is ticked: the one for _period. For example, with Month selected, clicking
    // Custom first ticks Custom through Qt, and this loop unticks it again until a range is
    // actually chosen.
    for (int i = 0; i < 4; ++i)
        _chips[i]->setChecked(i == int(_period));
    // The Custom chip shows the chosen range only while Custom is the current period; otherwise it
    // goes back to its plain label.
    const bool ranged = _period == DashboardPeriod::Custom && _range;
    _chips[int(DashboardPeriod::Custom)]->setText(
        mnemonicSafe(ranged ? customRangeLabel(*_range) : L10n::t(QStringLiteral("custom"))));
}

void DashboardScreen::setPeriod(DashboardPeriod period)
{
    // Custom changes nothing until the dialog answers with a range, so cancelling it leaves the
    // current period loading as before.
    if (period == DashboardPeriod::Custom) {
        pickCustomRange();
        return;
    }
    _period = period;
    syncChips();
    // Set before load, so a Refresh pressed before the new figures arrive brings the indicator
    // back instead of showing the old period's cards.
    _loading = true;
    load(true);
}

void DashboardScreen::pickCustomRange()
{
    const QDate today = nowFrom(_clock).date();
    // With no earlier range, the dialog opens on the first of the current month through today;
    // afterwards it reopens on the last range picked.
    const QDate first = _range ? _range->first : QDate(today.year(), today.month(), 1);
    const QDate last = _range ? _range->last : today;
    const DateRangeDialog::Options options{.title = L10n::t(QStringLiteral("custom")),
                                           .acceptText = L10n::t(QStringLiteral("dateRangeOk")),
                                           .acceptName = QStringLiteral("rangeOk"),
                                           .names = QStringLiteral("range"),
                                           .minDay = QDate(today.year() - 5, 1, 1),
                                           .maxDay = today,
                                           .lastFollowsFirst = false};
    auto *dialog = new DateRangeDialog(first, last, options, this);
    settle(dialogs::answerOf<DayRange>(
               dialog,
               [dialog] {
                   return std::optional<DayRange>(DayRange{dialog->firstDay(), dialog->lastDay()});
               }),
           this, [this](std::optional<DayRange> range) {
               if (!range)
                   return; // the previous period stays
               // _period changes only here, after a range has been accepted, and syncChips then
               // ticks Custom and relabels it with the range.
               _period = DashboardPeriod::Custom;
               _range = range;
               syncChips();
               _loading = true;
               load(true);
           });
}

void DashboardScreen::refresh()
{
    // With nothing valid on show (the first load failed, or a new period did), the indicator
    // comes back; otherwise the old values stay until the new ones are stored.
    load(_scroll->isHidden() || _loading);
}

void DashboardScreen::load(bool withIndicator)
{
    // The cards disappear only when there is an indicator to show instead.
    if (withIndicator) {
        _scroll->hide();
        _progress->show();
    }
    // A stale error is cleared at the start of every load, including a refresh after a failure.
    _error->hide();
    loadFrom(
        loadDashboard(_db, _settings.businessType, _period, _range, _clock),
        [this](const DashboardData &data) { store(data); }, [this](const QString &text) { fail(text); });
}

void DashboardScreen::store(const DashboardData &data)
{
    // The data is copied into _data, which rebuildCards reads.
    _data = data;
    // Cleared only here, so a failed load leaves _loading as it was.
    _loading = false;
    _today->setText(money(data.figures.today, _settings.currency));
    _week->setText(money(data.figures.week, _settings.currency));
    _month->setText(money(data.figures.month, _settings.currency));
    rebuildCards();
    _progress->hide();
    _error->hide();
    _scroll->show();
    // Rebuilding deleted or hid the widget that may have held focus; when it has no visible focus
    // widget left, focus returns to the current period's chip.
    QWidget *focus = focusWidget();
    if (!focus || !focus->isVisible())
        restoreFocus();
}

void DashboardScreen::fail(const QString &message)
{
    // Nothing of the load is stored: cards on show stay, with the error above them.
    _progress->hide();
    _error->setText(message);
    _error->show();
    // A failed load has been shown too.
    markLoaded();
}

void DashboardScreen::rebuildCards()
{
    // The first rebuild has no old column to remove, because _cards starts as null.
    if (_cards) {
        // Out of the screen at once, so nothing finds the old cards while they wait for deletion.
        _body->removeWidget(_cards);
        _cards->hide();
        _cards->setParent(nullptr);
        _cards->deleteLater();
    }
    // The new column goes into the scroll area's content widget, beside the figures and the chips.
    auto *host = _scroll->widget();
    _cards = new QWidget(host);
    _cards->setObjectName(QStringLiteral("dashboardCards"));
    auto *layout = new QVBoxLayout(_cards);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::cardSpacing);
    const QString cur = _settings.currency;
    // A reference to the stored data, so building the cards copies none of its lists.
    const DashboardData &d = _data;

    // Cards with nothing to show are left out entirely; the revenue-by-customer card is the
    // exception and always appears.
    if (!d.topItems.isEmpty()) {
        QFrame *c = card(QStringLiteral("cardBestSellers"), _cards);
        cardTitle(QStringLiteral("bestSellers"), c);
        auto *chart = new BestSellersChart(d.topItems, c);
        chart->setObjectName(QStringLiteral("bestSellersChart"));
        cardLayout(c)->addWidget(chart);
        layout->addWidget(c);
    }

    {
        QFrame *c = card(QStringLiteral("cardRevenueByCustomer"), _cards);
        cardTitle(QStringLiteral("revenueByCustomer"), c);
        if (d.customers.isEmpty()) {
            cardLayout(c)->addWidget(
                greyText(L10n::t(QStringLiteral("noInvoices")), c, QStringLiteral("noCustomerRevenue")));
        } else {
            const QString walkIn = L10n::t(QStringLiteral("walkingCustomer"));
            QList<KeyValueRow> rows;
            rows.reserve(d.customers.size());
            for (const CustomerRevenueStat &r : d.customers)
                rows.append({r.name.isEmpty() ? walkIn : r.name, money(r.revenue, cur)});
            listRows(c, std::move(rows), QStringLiteral("customerRevenueList"));
        }
        layout->addWidget(c);
    }

    if (!d.staff.isEmpty()) {
        QFrame *c = card(QStringLiteral("cardSalesByStaff"), _cards);
        cardTitle(QStringLiteral("salesByStaff"), c);
        QList<KeyValueRow> rows;
        rows.reserve(d.staff.size());
        for (const StaffRevenueStat &r : d.staff)
            rows.append({r.name, money(r.revenue, cur)});
        listRows(c, std::move(rows), QStringLiteral("staffRevenueList"));
        layout->addWidget(c);
    }

    if (!d.vat.isEmpty()) {
        QFrame *c = card(QStringLiteral("cardVatCollected"), _cards);
        cardTitle(QStringLiteral("vatCollected"), c);
        cardLayout(c)->addWidget(smallGreyText(L10n::t(QStringLiteral("vatCollectedNote")), c,
                                               QStringLiteral("vatCollectedNote")));
        // The total is summed from the same rows as the list. For example, rows of 12.50 and 3.00
        // give a total row of 15.50.
        double total = 0;
        QList<KeyValueRow> rows;
        rows.reserve(d.vat.size());
        for (const VatByRateStat &r : d.vat) {
            rows.append({taxRateLabel(r.rate), money(r.vat, cur)});
            total += r.vat;
        }
        listRows(c, std::move(rows), QStringLiteral("vatRateList"));
        divider(c);
        kvRow(c, L10n::t(QStringLiteral("total")), money(total, cur), QStringLiteral("vatTotal"),
              Tone::Normal, true);
        layout->addWidget(c);
    }

    // Within the loyalty card, only non-zero measures get a row.
    if (showsLoyaltyCard(d)) {
        QFrame *c = card(QStringLiteral("cardLoyalty"), _cards);
        cardTitle(QStringLiteral("loyaltyAndPromotions"), c);
        const LoyaltySummaryStat &l = d.loyalty;
        if (l.pointsEarned != 0)
            kvRow(c, L10n::t(QStringLiteral("pointsEarned")), pointsText(l.pointsEarned),
                  QStringLiteral("kvPointsEarned"));
        if (l.pointsRedeemed != 0)
            kvRow(c, L10n::t(QStringLiteral("pointsRedeemed")), pointsText(l.pointsRedeemed),
                  QStringLiteral("kvPointsRedeemed"));
        if (l.punches != 0)
            kvRow(c, L10n::t(QStringLiteral("punchesEarned")), QString::number(l.punches),
                  QStringLiteral("kvPunches"));
        if (l.punchCardsRedeemed != 0)
            kvRow(c, L10n::t(QStringLiteral("punchCardRedemptions")), QString::number(l.punchCardsRedeemed),
                  QStringLiteral("kvPunchCards"));
        if (l.discountTotal != 0)
            kvRow(c, L10n::t(QStringLiteral("loyaltyDiscountGiven")), money(l.discountTotal, cur),
                  QStringLiteral("kvLoyaltyDiscount"));
        if (!d.promotions.isEmpty()) {
            divider(c);
            auto *heading = new QLabel(L10n::t(QStringLiteral("promotionsUsed")), c);
            QFont f = heading->font();
            f.setWeight(QFont::DemiBold);
            heading->setFont(f);
            cardLayout(c)->addWidget(heading);
            QList<KeyValueRow> rows;
            rows.reserve(d.promotions.size());
            for (const PromotionUsageStat &p : d.promotions)
                rows.append({p.name + QStringLiteral(" (") + QString::number(p.uses) + QStringLiteral("×)"),
                             money(p.discount, cur)});
            listRows(c, std::move(rows), QStringLiteral("promotionList"));
        }
        layout->addWidget(c);
    }

    if (showsReturnsAndCashCard(d)) {
        QFrame *c = card(QStringLiteral("cardReturnsAndCash"), _cards);
        cardTitle(QStringLiteral("returnsAndCash"), c);
        // The count and the refunded total appear together or not at all.
        if (d.returns.count != 0) {
            kvRow(c, L10n::t(QStringLiteral("returnsFiled")), QString::number(d.returns.count),
                  QStringLiteral("kvReturnsFiled"));
            kvRow(c, L10n::t(QStringLiteral("totalRefunded")), money(d.returns.total, cur),
                  QStringLiteral("kvTotalRefunded"));
        }
        if (d.cash.count != 0) {
            // The divider goes in only when both the returns part and the cash part are present.
            if (d.returns.count != 0)
                divider(c);
            kvRow(c, L10n::t(QStringLiteral("cashSessionsClosed")), QString::number(d.cash.count),
                  QStringLiteral("kvSessionsClosed"));
            kvRow(c, L10n::t(QStringLiteral("cashVariance")), money(d.cash.variance, cur),
                  QStringLiteral("kvCashVariance"), cashVarianceSumTone(d.cash.variance));
        }
        layout->addWidget(c);
    }

    // The low-stock card appears only for the "retail" business type, and only when some item is
    // low.
    if (_settings.businessType == QLatin1String("retail") && !d.lowStock.isEmpty()) {
        QFrame *c = card(QStringLiteral("cardLowStock"), _cards);
        cardTitle(QStringLiteral("lowStock"), c);
        QList<KeyValueRow> rows;
        rows.reserve(d.lowStock.size());
        for (const Item &item : d.lowStock)
            rows.append({item.name, lowStockText(item), Tone::Amber});
        listRows(c, std::move(rows), QStringLiteral("lowStockList"));
        layout->addWidget(c);
    }

    {
        QFrame *c = card(QStringLiteral("cardCashReconciliation"), _cards);
        // Small margins let the flat button fill almost the whole card as one touch target.
        cardLayout(c)->setContentsMargins(4, 4, 4, 4);
        auto *row = new QPushButton(c);
        row->setObjectName(QStringLiteral("openCashReconciliation"));
        row->setFlat(true);
        row->setAutoDefault(false);
        row->setMinimumHeight(theme::touchHeight);
        row->setAccessibleName(L10n::t(QStringLiteral("cashReconciliation")));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(12, 4, 12, 4);
        auto *icon = new QLabel(row);
        icon->setPixmap(appIcon(QStringLiteral("till")).pixmap(24, 24));
        rowLayout->addWidget(icon);
        rowLayout->addSpacing(8);
        rowLayout->addWidget(new QLabel(L10n::t(QStringLiteral("cashReconciliation")), row), 1);
        auto *chevron = new QLabel(QStringLiteral("›"), row);
        QFont cf = chevron->font();
        cf.setPointSizeF(cf.pointSizeF() * 1.6);
        chevron->setFont(cf);
        rowLayout->addWidget(chevron);
        // The icon, text and chevron let mouse events pass through, so a click anywhere on the row
        // reaches the button.
        for (QLabel *l : row->findChildren<QLabel *>())
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(row, &QPushButton::clicked, this, &DashboardScreen::openCashReconciliation);
        cardLayout(c)->addWidget(row);
        layout->addWidget(c);
    }

    // Above the stretch at the end of the list; shown now, not when the layout gets to it.
    _body->insertWidget(_body->count() - 1, _cards);
    // A child added to a widget that is already visible stays hidden until show() is called.
    _cards->show();
}

void DashboardScreen::openCashReconciliation()
{
    // Nothing reloads here when it closes.
    push(new CashReconciliationScreen(_db, _session, _settings, _clock));
}
