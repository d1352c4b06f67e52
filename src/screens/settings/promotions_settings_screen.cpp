/*
 * Holds a date picker dialog, a promotion edit dialog and the promotions list screen. The screen
 * loads promotions from the database and draws one clickable row per promotion with its summary,
 * period and a state tag. Clicking a row or "+" asks for the managePromotionSettings permission,
 * loads the promotion's item ids, opens PromotionDialog, and carryOut deletes or saves according
 * to the dialog's draft before reloading. The dialog gathers name, kind, value text, optional
 * start and end dates, item set and active flag into a PromotionDraft, and its _picking flag keeps
 * a second picker from opening. The screen stays busy from edit until carryOut, a failure or a
 * permission denial ends it.
 */
#include "screens/settings/promotions_settings_screen.h"

#include "base/answer.h"
#include "data/db.h"
#include "text/format.h"
#include "text/l10n.h"
#include "reports/promotion_summary.h"
#include "access/staff_session.h"
#include "widgets/default_focus.h"
#include "widgets/dialog_frame.h"
#include "widgets/dialog_future.h"
#include "widgets/field_check.h"
#include "widgets/item_picker.h"
#include "widgets/mnemonic_text.h"
#include "widgets/settings_form.h"
#include "widgets/theme.h"
#include "widgets/toast.h"
#include "widgets/write_actions.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString t(const char *key)
{
    return L10n::t(QString::fromLatin1(key));
}

// Combo order; the fallback index 2 in PromotionDialog relies on buy2get1 staying third.
const QStringList kKinds = {QStringLiteral("percent_off"), QStringLiteral("fixed_amount_off"),
                            QStringLiteral("buy2get1")};

// A missing date shows as "…", e.g. a promotion with only an end date reads "… – " followed by
// that date.
QString periodText(const Promotion &p)
{
    const QString from = p.startDate ? dateStr(*p.startDate) : QStringLiteral("…");
    const QString to = p.endDate ? dateStr(*p.endDate) : QStringLiteral("…");
    return from + QStringLiteral(" – ") + to;
}

// The value a saved promotion stores: its text read with parseNum, blank giving 0. The hidden
// value of a buy-two-get-one promotion that doesn't read keeps the number it had (0 when new).
double promotionValue(const std::optional<Promotion> &existing, const PromotionDraft &draft)
{
    // E.g. buy2get1 with hidden text "x" on a promotion stored with 2 keeps 2; any other text goes
    // through parseNum.
    if (draft.kind == QStringLiteral("buy2get1") && !draft.valueText.trimmed().isEmpty() &&
        !typedNumber(draft.valueText))
        return existing ? existing->value : 0;
    return parseNum(draft.valueText);
}

} // namespace

// Checks run in order: inactive first, then not yet started, then any other time isLiveAt rejects
// counts as expired. The empty key means live, and the list then shows no tag and a normal title.
QString promotionStateKey(const Promotion &p, const QDateTime &now)
{
    if (!p.active)
        return QStringLiteral("inactive");
    if (p.startDate && now < *p.startDate)
        return QStringLiteral("scheduled");
    if (!p.isLiveAt(now))
        return QStringLiteral("expired");
    return {};
}

// ---------------------------------------------------------------- date picker

PromotionDateDialog::PromotionDateDialog(const QDate &start, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("promotionDateDialog"));
    QVBoxLayout *layout = fittedDialogBody(this);
    _calendar = new QCalendarWidget(this);
    _calendar->setObjectName(QStringLiteral("promotionCalendar"));
    // Limits the calendar to 1 January 2020 through 1 January 2100.
    _calendar->setDateRange(QDate(2020, 1, 1), QDate(2100, 1, 1));
    _calendar->setSelectedDate(start);
    layout->addWidget(_calendar);
    auto *buttons = new DialogButtons(this);
    QPushButton *cancel = buttons->addButton(mnemonicSafe(t("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("promotionDateCancel"));
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("promotionDateOk"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Activating a day (double-click or Enter) accepts at once, without OK.
    connect(_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    setDefaultFocus(this, _calendar);
}

QDate PromotionDateDialog::picked() const
{
    return _calendar->selectedDate();
}

// ---------------------------------------------------------------- dialog

PromotionDialog::PromotionDialog(AppDb &db, const std::optional<Promotion> &existing,
                                 const QSet<qint64> &items, const Clock &clock, QWidget *parent)
    : QDialog(parent), _db(db), _clock(clock), _items(items)
{
    setObjectName(QStringLiteral("promotionDialog"));
    // The title tells adding from editing by whether an existing promotion was passed.
    setWindowTitle(existing ? t("editPromotion") : t("addPromotion"));
    setMinimumWidth(380);
    QVBoxLayout *layout = fittedDialogBody(this);

    layout->addWidget(new QLabel(t("name"), this));
    _name = new QLineEdit(existing ? existing->name : QString(), this);
    _name->setObjectName(QStringLiteral("promoName"));
    layout->addWidget(_name);

    layout->addWidget(new QLabel(t("promoKind"), this));
    _kind = new QComboBox(this);
    _kind->setObjectName(QStringLiteral("promoKind"));
    for (const QString &k : kKinds)
        _kind->addItem(promotionKindLabel(k), k);
    // A new promotion starts with the first kind, percent_off.
    const int kindIndex = kKinds.indexOf(existing ? existing->kind : kKinds.first());
    // A kind the list lacks shows as the buy-two-get-one kind, as it prices.
    _kind->setCurrentIndex(kindIndex < 0 ? 2 : kindIndex);
    layout->addWidget(_kind);

    _valueLabel = new QLabel(this);
    layout->addWidget(_valueLabel);
    // Filled so that saving unchanged stores the number as it was (12.345 stays 12.345).
    _value = new QLineEdit(existing ? prefillStr(existing->value) : QString(), this);
    _value->setObjectName(QStringLiteral("promoValue"));
    _value->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(_value);
    _valueError = settingsform::errorLine(QStringLiteral("promoValueError"), this);
    layout->addWidget(_valueError);
    hideErrorOnEdit(_value, _valueError);

    // Adds a left-aligned date button with a ✕ clear button beside it, both returned through the
    // references.
    auto dateRow = [&](QPushButton *&button, QToolButton *&clear, const QString &name) {
        auto *row = new QHBoxLayout();
        button = new QPushButton(this);
        button->setObjectName(name);
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 10px;"));
        clear = new QToolButton(this);
        clear->setObjectName(name + QStringLiteral("Clear"));
        clear->setText(QStringLiteral("✕"));
        clear->setAutoRaise(true);
        row->addWidget(button, 1);
        row->addWidget(clear);
        layout->addLayout(row);
    };
    dateRow(_from, _fromClear, QStringLiteral("promoFrom"));
    dateRow(_to, _toClear, QStringLiteral("promoTo"));
    // A new promotion starts with no dates.
    if (existing) {
        _start = existing->startDate;
        _end = existing->endDate;
    }

    _appliesTo = new QPushButton(this);
    _appliesTo->setObjectName(QStringLiteral("promoAppliesTo"));
    _appliesTo->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 10px;"));
    layout->addWidget(_appliesTo);

    _active = new QCheckBox(mnemonicSafe(t("active")), this);
    _active->setObjectName(QStringLiteral("promoActive"));
    _active->setChecked(existing ? existing->active : true);
    layout->addWidget(_active);

    auto *buttons = new DialogButtons(this);
    // Delete is offered only when editing an existing promotion.
    if (existing) {
        auto *del = buttons->addButton(mnemonicSafe(t("delete")), QDialogButtonBox::DestructiveRole);
        del->setObjectName(QStringLiteral("promoDelete"));
        del->setStyleSheet(theme::textStyle(theme::error));
        connect(del, &QPushButton::clicked, this, [this] { finishWith(QStringLiteral("delete")); });
        offerOnlyWhenWritable(del, _db);
    }
    auto *cancel = buttons->addButton(mnemonicSafe(t("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("promoCancel"));
    // Save goes through finishWith, not accept, so the value is checked before the dialog closes.
    auto *save = buttons->addButton(mnemonicSafe(t("save")), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("promoSave"));
    save->setDefault(true);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, [this] { finishWith(QStringLiteral("save")); });
    offerOnlyWhenWritable(save, _db);
    connect(_kind, &QComboBox::currentIndexChanged, this, &PromotionDialog::redraw);
    connect(_from, &QPushButton::clicked, this, [this] { pickDate(true); });
    connect(_to, &QPushButton::clicked, this, [this] { pickDate(false); });
    connect(_fromClear, &QToolButton::clicked, this, [this] {
        _start.reset();
        redraw();
    });
    connect(_toClear, &QToolButton::clicked, this, [this] {
        _end.reset();
        redraw();
    });
    connect(_appliesTo, &QPushButton::clicked, this, &PromotionDialog::pickItems);
    // Editing focuses Save, adding focuses the name.
    setDefaultFocus(this, existing ? static_cast<QWidget *>(save) : _name);
    redraw();
}

void PromotionDialog::redraw()
{
    const QString kind = _kind->currentData().toString();
    // buy2get1 hides the value field and its label.
    const bool hasValue = kind != QStringLiteral("buy2get1");
    _valueLabel->setVisible(hasValue);
    _value->setVisible(hasValue);
    // An earlier error comes back when switching from buy2get1 to a kind with a value, because its
    // text is kept.
    _valueError->setVisible(hasValue && !_valueError->text().isEmpty());
    // Every kind but percent_off gets the fixed-amount label, including the hidden buy2get1 one.
    _valueLabel->setText(kind == QStringLiteral("percent_off") ? t("promoPercentOff")
                                                               : t("promoFixedAmountOff"));
    _from->setText(
        mnemonicSafe(_start ? t("dateFrom") + QStringLiteral(": ") + dateStr(*_start) : t("dateFrom")));
    _fromClear->setVisible(_start.has_value());
    _to->setText(mnemonicSafe(_end ? t("dateTo") + QStringLiteral(": ") + dateStr(*_end) : t("dateTo")));
    _toClear->setVisible(_end.has_value());
    // An empty set means every item; e.g. 3 ids read "3 " plus the translated items word.
    const QString applies =
        _items.isEmpty() ? t("allItems") : QString::number(_items.size()) + QLatin1Char(' ') + t("navItems");
    _appliesTo->setText(
        mnemonicSafe(t("appliesTo") + QStringLiteral(": ") + applies + QStringLiteral("  ›")));
    // Shrinks or grows the dialog to fit the rows just shown or hidden.
    adjustSize();
}

void PromotionDialog::pickDate(bool start)
{
    // Only one picker at a time; the flag is cleared when the picker answers.
    if (_picking)
        return;
    _picking = true;
    const QDate today = nowFrom(_clock).date();
    // Opens on the date being edited if set; an unset end falls back to the start, otherwise
    // today. E.g. picking the end with start 5 March and no end opens on 5 March.
    QDate from = today;
    if (start && _start)
        from = _start->date();
    else if (!start && _end)
        from = _end->date();
    else if (!start && _start)
        from = _start->date();
    auto *picker = new PromotionDateDialog(from, this);
    // Anything but Accepted maps to no date, so cancelling keeps the current one.
    settle(openForResult<std::optional<QDate>>(picker,
                                               [](QDialog *d, int r) -> std::optional<QDate> {
                                                   if (r != QDialog::Accepted)
                                                       return std::nullopt;
                                                   return static_cast<PromotionDateDialog *>(d)->picked();
                                               }),
           this, [this, start](const std::optional<QDate> &day) {
               _picking = false;
               if (!day)
                   return;
               // Both start and end are stored as local midnight of the picked day, e.g. 10 May
               // gives 10 May 00:00.
               const QDateTime moment(*day, QTime(0, 0), Qt::LocalTime);
               (start ? _start : _end) = moment;
               redraw();
           });
}

void PromotionDialog::pickItems()
{
    if (_picking)
        return;
    _picking = true;
    // The picker starts from the current set; a cancel (no set) keeps it, and a failure shows a
    // toast.
    settle(
        showItemMultiPicker(this, _db, _items), this,
        [this](const std::optional<QSet<qint64>> &chosen) {
            _picking = false;
            if (chosen)
                _items = *chosen;
            redraw();
        },
        [this](const QString &text) {
            _picking = false;
            showToast(this, text);
        });
}

void PromotionDialog::finishWith(const QString &answer)
{
    // Ignored while a date or item picker is open.
    if (_picking)
        return;
    // A buy-two-get-one kind shows no value and uses none: its hidden text is not checked.
    if (answer == QStringLiteral("save") && _value->isVisibleTo(this) &&
        !checkNumberField(_value, _valueError)) {
        // Focus goes to the value so it can be corrected.
        _value->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Read back through draft(); the screen tells delete from save by this text.
    _answer = answer;
    accept();
}

// The name and value are copied untrimmed; carryOut trims the name and parses the value.
PromotionDraft PromotionDialog::draft() const
{
    PromotionDraft d;
    d.answer = _answer;
    d.name = _name->text();
    d.kind = _kind->currentData().toString();
    d.valueText = _value->text();
    d.active = _active->isChecked();
    d.startDate = _start;
    d.endDate = _end;
    d.items = _items;
    return d;
}

// ---------------------------------------------------------------- screen

PromotionsSettingsScreen::PromotionsSettingsScreen(AppDb &db, ActiveStaffSession &session,
                                                   AppSettings &settings, Clock clock, QWidget *parent)
    : ScreenBase({db, session, settings, std::move(clock)}, Placement::OverShell, parent)
{
    setObjectName(QStringLiteral("promotionsSettingsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    addHeader(layout, t("promotions"), QStringLiteral("promotions"));

    _empty = new QLabel(t("noPromotions"), this);
    _empty->setObjectName(QStringLiteral("noPromotions"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setStyleSheet(theme::textStyle(theme::muted));
    _empty->hide();
    // Shares the space with the list; redraw shows exactly one of the two.
    layout->addWidget(_empty, 1);

    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = settingsform::scrollColumn(this, column);
    // _list is the scroll area, hidden when empty; _rows is the column it scrolls.
    _list = scroll;
    _rows = column;
    _rows->setSpacing(0);
    layout->addWidget(scroll, 1);

    auto *bottom = new QHBoxLayout();
    bottom->addStretch();
    _add = new QPushButton(QStringLiteral("+"), this);
    _add->setObjectName(QStringLiteral("promotionAdd"));
    _add->setToolTip(t("addPromotion"));
    _add->setFixedSize(56, 56);
    QFont f = _add->font();
    f.setPointSizeF(f.pointSizeF() * 1.8);
    _add->setFont(f);
    _add->setStyleSheet(QStringLiteral("QPushButton { border-radius: 16px; background: palette(highlight); "
                                       "color: palette(highlighted-text); }"));
    bottom->addWidget(_add);
    layout->addLayout(bottom);
    // No promotion passed means a new one.
    connect(_add, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
    offerOnlyWhenWritable(_add, _db);
    setFocusTarget(_add);
    // The list is filled asynchronously; until then neither the empty label nor any row shows
    // content.
    load();
}

void PromotionsSettingsScreen::load()
{
    // The loaded list replaces the held one, and the rows are rebuilt.
    loadFrom(_db.promotions(false), [this](const QList<Promotion> &list) {
        _promotions = list;
        redraw();
    });
}

// Busy ends before the failure is reported, so the screen accepts clicks again.
void PromotionsSettingsScreen::actionFailed(const QString &text)
{
    endBusy();
    failed(text);
}

void PromotionsSettingsScreen::redraw()
{
    // Takes out every item of the previous draw, the closing stretch included; row widgets are
    // deleted later and layout items at once.
    while (QLayoutItem *item = _rows->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    _empty->setVisible(_promotions.isEmpty());
    _list->setVisible(!_promotions.isEmpty());
    const QDateTime now = nowFrom(_clock);
    QWidget *content = _rows->parentWidget();
    for (int i = 0; i < _promotions.size(); ++i) {
        const Promotion &p = _promotions.at(i);
        if (i > 0) {
            auto *line = new QFrame(content);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Plain);
            line->setStyleSheet(theme::textStyle(theme::dividerLight));
            _rows->addWidget(line);
        }
        const QString state = promotionStateKey(p, now);
        auto *row = new QPushButton(content);
        // Named by id, or 0 when the promotion has none.
        row->setObjectName(QStringLiteral("promotionRow_%1").arg(p.id.value_or(0)));
        row->setFlat(true);
        row->setMinimumHeight(56);
        row->setCursor(Qt::PointingHandCursor);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(12, 6, 12, 6);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto *title = new QLabel(p.name, row);
        title->setObjectName(QStringLiteral("promotionName"));
        // Plain text, so a name is never read as rich text.
        title->setTextFormat(Qt::PlainText);
        // Any state but live mutes the title.
        if (!state.isEmpty())
            title->setStyleSheet(theme::textStyle(theme::muted));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        QString summary = promotionSummary(p);
        // The period is added only when at least one date is set.
        if (p.startDate || p.endDate)
            summary += QStringLiteral(" • ") + periodText(p);
        auto *sub = new QLabel(summary, row);
        sub->setObjectName(QStringLiteral("promotionSummary"));
        sub->setTextFormat(Qt::PlainText);
        sub->setStyleSheet(theme::textStyle(theme::muted));
        texts->addWidget(title);
        texts->addWidget(sub);
        h->addLayout(texts, 1);
        // The state key is also the translation key; live promotions get an empty label.
        auto *stateLabel = new QLabel(state.isEmpty() ? QString() : L10n::t(state), row);
        stateLabel->setObjectName(QStringLiteral("promotionState"));
        stateLabel->setStyleSheet(theme::textStyle(theme::muted));
        h->addWidget(stateLabel);
        // The labels let clicks through to the row button underneath.
        for (QLabel *l : {title, sub, stateLabel})
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        _rows->addWidget(row);
        // Captures a copy of the promotion, so a later reload doesn't change what the click opens.
        connect(row, &QPushButton::clicked, this, [this, p] { edit(p); });
    }
    _rows->addStretch();
}

void PromotionsSettingsScreen::edit(const std::optional<Promotion> &existing)
{
    // Busy from here until carryOut, actionFailed or a denied permission ends it, which blocks a
    // second edit meanwhile.
    if (!beginBusy())
        return;
    whenPermitted(
        QStringLiteral("managePromotionSettings"),
        [this, existing] {
            auto open = [this, existing](const QList<qint64> &ids) {
                // The stored ids become the dialog's starting set.
                const QSet<qint64> items(ids.cbegin(), ids.cend());
                auto *dialog = new PromotionDialog(_db, existing, items, _clock, this);
                settle(openForResult<PromotionDraft>(dialog,
                                                     [](QDialog *d, int r) {
                                                         PromotionDraft draft =
                                                             static_cast<PromotionDialog *>(d)->draft();
                                                         // The draft is read even on cancel, but its answer
                                                         // is cleared so carryOut only ends busy.
                                                         if (r != QDialog::Accepted)
                                                             draft.answer.clear();
                                                         return draft;
                                                     }),
                       this, [this, existing](const PromotionDraft &draft) { carryOut(existing, draft); });
            };
            // A new promotion, or one without an id, opens with no items, which reads as all
            // items.
            if (!existing || !existing->id) {
                open({});
                return;
            }
            // The item ids are loaded before the dialog opens; a failure ends busy and reports it.
            settle(_db.promotionItemIds(*existing->id), this, open,
                   [this](const QString &text) { actionFailed(text); });
        },
        [this] { endBusy(); });
}

void PromotionsSettingsScreen::carryOut(const std::optional<Promotion> &existing, const PromotionDraft &draft)
{
    // Deleting needs a stored id; otherwise the answer falls through to the next check and busy
    // just ends.
    if (draft.answer == QStringLiteral("delete") && existing && existing->id) {
        settle(
            _db.deletePromotion(*existing->id), this,
            [this] {
                endBusy();
                load();
            },
            [this](const QString &text) { actionFailed(text); });
        return;
    }
    // Cancel, or a name of spaces only, closes without saving or any message.
    if (draft.answer != QStringLiteral("save") || draft.name.trimmed().isEmpty()) {
        endBusy();
        return;
    }
    // Starts from the existing promotion so fields the draft doesn't carry, such as id and
    // creator, are kept.
    Promotion p = existing.value_or(Promotion{});
    p.name = draft.name.trimmed();
    p.kind = draft.kind;
    p.value = promotionValue(existing, draft);
    p.active = draft.active;
    p.startDate = draft.startDate;
    p.endDate = draft.endDate;
    const std::optional<Staff> &member = _session.current();
    const OptId memberId = member ? member->id : OptId();
    const QString memberName = member ? member->name : QString();
    // Creator fields are set for a new promotion; an existing one without a creator id gets only
    // the id, its name unchanged.
    if (!existing) {
        p.createdByStaffId = memberId;
        p.createdByStaffName = memberName;
    } else if (!p.createdByStaffId) {
        p.createdByStaffId = memberId;
    }
    // The updater is always the current staff member; with no session both id and name are empty.
    p.updatedByStaffId = memberId;
    p.updatedByStaffName = memberName;
    // The set's ids in ascending order.
    QList<qint64> items(draft.items.cbegin(), draft.items.cend());
    std::sort(items.begin(), items.end());
    // The promotion and its item list in one transaction: a promotion meant for some items
    // can never be left applying to all of them.
    settle(
        _db.savePromotionWithItems(p, items), this,
        [this](qint64) {
            endBusy();
            load();
        },
        [this](const QString &text) { actionFailed(text); });
}
