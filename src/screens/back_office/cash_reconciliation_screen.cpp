/*
 * A back-office screen that opens and closes the till's cash session and lists earlier sessions.
 * load chains three reads: the open session, the history, and, only while a session is open, the
 * payment totals since it opened. showLoaded then stores the results and rebuilds the scrolled
 * content. openTill and closeTill each check the permission, ask for an amount in a
 * TillAmountDialog, and write through the database. Either way, afterWrite reloads, so the screen
 * always ends up showing what is stored. A checkbox saves the rule that sales need an open
 * session, and undoes the change if the save fails.
 */
#include "screens/back_office/cash_reconciliation_screen.h"

#include "base/answer.h"
#include "reports/cash_reconciliation.h"
#include "data/db.h"
#include "text/format.h"
#include "text/l10n.h"
#include "data/settings.h"
#include "access/staff_session.h"
#include "widgets/app_icons.h"
#include "widgets/default_focus.h"
#include "widgets/dialog_answer.h"
#include "widgets/dialog_frame.h"
#include "widgets/mnemonic_text.h"
#include "widgets/number_fields.h"
#include "widgets/report_colours.h"
#include "widgets/settings_form.h"
#include "widgets/theme.h"
#include "widgets/toast.h"
#include "widgets/write_actions.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Plain text keeps translated and stored strings from being read as rich-text markup.
QLabel *greyText(const QString &text, QWidget *parent, const QString &name)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setStyleSheet(theme::textStyle(theme::muted));
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Works on a copy of the font; factor 1.6 turns a 10 pt font into 16 pt.
QFont scaled(QFont f, double factor, QFont::Weight weight)
{
    f.setPointSizeF(f.pointSizeF() * factor);
    f.setWeight(weight);
    return f;
}

} // namespace

// ---------------------------------------------------------------- the amount dialog

TillAmountDialog::TillAmountDialog(const Texts &texts, QWidget *parent) : QDialog(parent)
{
    // Every child's object name is built from texts.name, so the open and close dialogs get
    // distinct names such as "openTillDialogField".
    setObjectName(texts.name);
    setWindowTitle(L10n::t(texts.titleKey));
    setMinimumWidth(340);
    QVBoxLayout *layout = fittedDialogBody(this);
    // The close dialog uses the info line to show the expected cash; the open dialog leaves it
    // empty and gets no label.
    if (!texts.infoLine.isEmpty()) {
        auto *info = new QLabel(texts.infoLine, this);
        info->setObjectName(texts.name + QStringLiteral("Info"));
        info->setTextFormat(Qt::PlainText);
        layout->addWidget(info);
    }
    auto *label = new QLabel(L10n::t(texts.fieldKey), this);
    layout->addWidget(label);
    _field = new QLineEdit(texts.prefill, this);
    _field->setObjectName(texts.name + QStringLiteral("Field"));
    _field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Lets the label's mnemonic move focus into the field.
    label->setBuddy(_field);
    layout->addWidget(_field);
    // Empty until readSignedNumber reports why the text was refused.
    _error = settingsform::errorLine(texts.name + QStringLiteral("Error"), this);
    layout->addWidget(_error);

    auto *buttons = new DialogButtons(this);
    QPushButton *cancel =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("cancel"))), QDialogButtonBox::RejectRole);
    cancel->setObjectName(texts.name + QStringLiteral("Cancel"));
    // Not the accept role: a button box makes its first accept button the default one on show.
    QPushButton *confirm =
        buttons->addButton(mnemonicSafe(L10n::t(texts.titleKey)), QDialogButtonBox::ActionRole);
    confirm->setObjectName(texts.name + QStringLiteral("Confirm"));
    // No button is a default one: Enter confirms from the field, through the same check as the
    // button.
    for (QPushButton *b : {cancel, confirm}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &TillAmountDialog::confirm);
    connect(_field, &QLineEdit::returnPressed, this, &TillAmountDialog::confirm);
    // The prefill is selected, so the first keystroke replaces it instead of adding to it.
    _field->selectAll();
    _field->setFocus();
}

double TillAmountDialog::amount() const
{
    // accept() is reached only after readSignedNumber has taken the text in confirm, so an
    // accepted dialog never holds unreadable text here.
    return parseNum(_field->text());
}

void TillAmountDialog::confirm()
{
    // Taken as 0, such a text would open the till without a float or book the whole count
    // as missing; it stays here to be mended instead.
    if (numberfields::readSignedNumber(_field, _error))
        accept();
    else
        _field->setFocus();
}

// ---------------------------------------------------------------- the screen

CashReconciliationScreen::CashReconciliationScreen(AppDb &db, ActiveStaffSession &session,
                                                   AppSettings &settings, Clock clock, QWidget *parent)
    : ScreenBase({db, session, settings, std::move(clock)}, Placement::OverShell, parent)
{
    setObjectName(QStringLiteral("cashReconciliationScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 0);
    addHeader(layout, L10n::t(QStringLiteral("cashReconciliation")), QStringLiteral("cash"));

    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("cashError"));
    _error->setWordWrap(true);
    _error->setTextFormat(Qt::PlainText);
    _error->setStyleSheet(theme::sheet(QStringLiteral("color: @error; padding: 8px 0;")));
    _error->hide();
    layout->addWidget(_error);

    _progress = new QProgressBar(this);
    _progress->setObjectName(QStringLiteral("cashProgress"));
    // A range of 0..0 makes the bar an indeterminate busy indicator.
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setMaximumWidth(240);
    layout->addWidget(_progress, 1, Qt::AlignCenter);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("cashScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    // The content stays hidden until the first successful load; errors appear above it instead.
    _scroll->hide();
    layout->addWidget(_scroll, 1);

    // The lambda reads _action when focus is given, because rebuild replaces the button on every
    // load.
    DefaultFocus::set(this, DefaultFocus::Target([this]() -> QWidget * { return _action; }));
    load();
}

void CashReconciliationScreen::load()
{
    // Taken once at the start, so the expected cash covers payments up to the moment this load
    // began.
    const QDateTime now = nowFrom(_clock);
    auto failed = [this](const QString &text) {
        showError(text);
    };
    // Each read starts only after the previous one succeeds, and any failure ends the chain in
    // showError.
    settle(
        _db.openSession(), this,
        [this, now, failed](std::optional<CashSession> open) {
            settle(
                _db.cashSessionHistory(), this,
                [this, open, now, failed](QList<CashSession> history) {
                    // With no open session there is nothing to reconcile: expected cash is 0 and
                    // the totals are not queried.
                    if (!open) {
                        showLoaded(open, history, 0);
                        return;
                    }
                    settle(
                        _db.paymentTotals(open->openedAt, now), this,
                        [this, open, history](const QMap<QString, double> &totals) {
                            // The expected cash comes from the open session and the payment totals
                            // per method.
                            showLoaded(open, history, ::expectedCash(*open, totals));
                        },
                        failed);
                },
                failed);
        },
        failed);
}

void CashReconciliationScreen::showLoaded(const std::optional<CashSession> &open,
                                          const QList<CashSession> &history, double expected)
{
    // Stored before rebuild, which reads all three.
    _open = open;
    _history = history;
    _expected = expected;
    _loading = false;
    endBusy();
    rebuild();
    _progress->hide();
    _error->hide();
    _scroll->show();
    // The old content was just replaced, so focus may sit on a widget that is gone or hidden; in
    // that case it moves back to the default target.
    QWidget *focus = focusWidget();
    if (!focus || !focus->isVisible())
        restoreDefaultFocus(this);
    markLoaded();
}

void CashReconciliationScreen::showError(const QString &message)
{
    // Re-enables the action because after a write the button stays disabled until a load ends; a
    // failed reload would otherwise leave it dead. Content shown earlier stays visible.
    endBusy();
    if (_action)
        _action->setEnabled(true);
    _progress->hide();
    _error->setText(message);
    _error->show();
    markLoaded();
}

void CashReconciliationScreen::rebuild()
{
    // The old content is deleted when control returns to the event loop, not at once.
    if (QWidget *old = _scroll->takeWidget())
        old->deleteLater();
    // Cleared so nothing points at a button of the old content before the new one is made.
    _action = nullptr;
    _content = new QWidget(_scroll);
    _content->setObjectName(QStringLiteral("cashContent"));
    auto *layout = new QVBoxLayout(_content);
    layout->setContentsMargins(0, 4, 8, 16);
    layout->setSpacing(12);
    const QString cur = _settings.currency;

    // Without an open session only the open button is offered; with one, a card shows since when
    // the till is open, the expected cash and the close button.
    if (!_open) {
        auto *open = new QPushButton(appIcon(QStringLiteral("till")),
                                     mnemonicSafe(L10n::t(QStringLiteral("openTill"))), _content);
        open->setObjectName(QStringLiteral("openTillButton"));
        open->setIconSize(QSize(24, 24));
        open->setMinimumHeight(48);
        open->setAutoDefault(false);
        connect(open, &QPushButton::clicked, this, &CashReconciliationScreen::openTill);
        offerOnlyWhenWritable(open, _db);
        layout->addWidget(open);
        // The button that default focus, busy handling and showError act on.
        _action = open;
    } else {
        auto *card = new QFrame(_content);
        card->setObjectName(QStringLiteral("openSessionCard"));
        card->setStyleSheet(theme::sheet(
            QStringLiteral("QFrame#openSessionCard { background: @card; border: 1px solid @cardBorder; "
                           "border-radius: 12px; }")));
        auto *c = new QVBoxLayout(card);
        c->setContentsMargins(16, 12, 16, 12);
        c->addWidget(
            greyText(L10n::t(QStringLiteral("tillOpenSince")), card, QStringLiteral("tillOpenSinceLabel")));
        auto *since = new QLabel(dateStr(_open->openedAt), card);
        since->setObjectName(QStringLiteral("cashOpenDate"));
        since->setFont(scaled(since->font(), 1.0, QFont::DemiBold));
        c->addWidget(since);
        auto *row = new QHBoxLayout();
        row->addWidget(new QLabel(L10n::t(QStringLiteral("expectedCash")), card), 1);
        auto *expected = new QLabel(money(_expected, cur), card);
        expected->setObjectName(QStringLiteral("cashExpected"));
        expected->setFont(scaled(expected->font(), 1.6, QFont::Bold));
        row->addWidget(expected);
        c->addLayout(row);
        auto *close = new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("closeTill"))), card);
        close->setObjectName(QStringLiteral("closeTillButton"));
        close->setMinimumHeight(44);
        close->setAutoDefault(false);
        connect(close, &QPushButton::clicked, this, &CashReconciliationScreen::closeTill);
        offerOnlyWhenWritable(close, _db);
        c->addWidget(close);
        layout->addWidget(card);
        _action = close;
    }

    layout->addWidget(
        greyText(L10n::t(QStringLiteral("cashReconciliationNote")), _content, QStringLiteral("cashNote")));

    auto *require =
        new QCheckBox(mnemonicSafe(L10n::t(QStringLiteral("requireCashSessionForSales"))), _content);
    require->setObjectName(QStringLiteral("requireCashSwitch"));
    require->setChecked(_settings.requireCashSessionForSales);
    // clicked fires only on user interaction, not on setChecked, so putting the box back after a
    // failed save does not call this again.
    connect(require, &QCheckBox::clicked, this, &CashReconciliationScreen::setRequireSession);
    layout->addWidget(require);

    auto *line = new QFrame(_content);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(theme::textStyle(theme::cardBorder));
    layout->addWidget(line);
    auto *heading = new QLabel(L10n::t(QStringLiteral("history")), _content);
    heading->setFont(scaled(heading->font(), 1.1, QFont::Bold));
    layout->addWidget(heading);
    // An empty history shows a note instead of rows.
    if (_history.isEmpty())
        layout->addWidget(
            greyText(L10n::t(QStringLiteral("noSessionsYet")), _content, QStringLiteral("noSessionsYet")));
    for (const CashSession &s : std::as_const(_history))
        layout->addWidget(historyRow(s, _content));
    layout->addStretch();
    _scroll->setWidget(_content);
    _content->show();
}

QWidget *CashReconciliationScreen::historyRow(const CashSession &s, QWidget *parent)
{
    auto *row = new QFrame(parent);
    // The session id, or 0 when it has none, keeps each row's object name apart.
    row->setObjectName(QStringLiteral("historyRow_%1").arg(s.id.value_or(0)));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 6, 4, 6);
    auto *texts = new QVBoxLayout();
    auto *title = new QLabel(sessionTitle(s), row);
    title->setObjectName(QStringLiteral("historyTitle"));
    texts->addWidget(title);
    auto *subtitle = greyText(sessionSubtitle(s, _settings.currency), row, QStringLiteral("historySubtitle"));
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    auto *right = new QLabel(row);
    right->setObjectName(QStringLiteral("historyRight"));
    right->setTextFormat(Qt::PlainText);
    // When sessionVariance gives no value, the row shows the "open" text instead of an amount.
    if (const std::optional<double> v = sessionVariance(s)) {
        right->setText(varianceText(*v, _settings.currency));
        right->setFont(scaled(right->font(), 1.0, QFont::Bold));
        applyTone(right, varianceTone(*v));
    } else {
        right->setText(L10n::t(QStringLiteral("open")));
    }
    layout->addWidget(right);
    return row;
}

void CashReconciliationScreen::openTill()
{
    // Ignored while another action runs, or when a session is already open.
    if (busy() || _open)
        return;
    beginBusy();
    if (_action)
        _action->setEnabled(false);
    // Undoes the busy state and the disabled button on every path that ends without a write.
    auto stop = [this] {
        endBusy();
        if (_action)
            _action->setEnabled(true);
    };
    whenPermitted(
        QStringLiteral("manageCashSession"),
        [this, stop] {
            // The permission answer may arrive after the screen has been left; then no dialog is
            // opened.
            if (!isVisible()) {
                stop();
                return;
            }
            TillAmountDialog::Texts texts;
            texts.name = QStringLiteral("openTillDialog");
            texts.titleKey = QStringLiteral("openTill");
            texts.fieldKey = QStringLiteral("openingAmount");
            texts.prefill = QStringLiteral("0");
            auto *dialog = new TillAmountDialog(texts, this);
            settle(dialogs::answerOf<double>(dialog,
                                             [dialog] { return std::optional<double>(dialog->amount()); }),
                   this, [this, stop](std::optional<double> amount) {
                       // No amount means the dialog was cancelled.
                       if (!amount) {
                           stop();
                           return;
                       }
                       // The session is opened in the name of the current member, or of no one
                       // when none is active.
                       const std::optional<Staff> &member = _session.current();
                       settle(
                           _db.openCashSession(member ? member->id : std::nullopt,
                                               member ? member->name : QString(), *amount),
                           this, [this](qint64) { afterWrite({}); },
                           [this](const QString &text) { afterWrite(text); });
                   });
        },
        stop);
}

void CashReconciliationScreen::closeTill()
{
    // Closing needs an open session that has a stored id.
    if (busy() || !_open || !_open->id)
        return;
    beginBusy();
    if (_action)
        _action->setEnabled(false);
    auto stop = [this] {
        endBusy();
        if (_action)
            _action->setEnabled(true);
    };
    // Captured now, so the dialog and the write use the session and expected cash shown when Close
    // was pressed.
    const qint64 sessionId = *_open->id;
    const double expected = _expected;
    whenPermitted(
        QStringLiteral("manageCashSession"),
        [this, stop, sessionId, expected] {
            // _open is checked again because a reload may have run while the permission was being
            // asked.
            if (!isVisible() || !_open) {
                stop();
                return;
            }
            TillAmountDialog::Texts texts;
            texts.name = QStringLiteral("closeTillDialog");
            texts.titleKey = QStringLiteral("closeTill");
            texts.infoLine = L10n::t(QStringLiteral("expectedCash")) + QStringLiteral(": ") +
                             money(expected, _settings.currency);
            texts.fieldKey = QStringLiteral("actualCountedAmount");
            // The counted field starts from a prefill derived from the expected cash.
            texts.prefill = countedAmountPrefill(expected);
            auto *dialog = new TillAmountDialog(texts, this);
            settle(dialogs::answerOf<double>(dialog,
                                             [dialog] { return std::optional<double>(dialog->amount()); }),
                   this, [this, stop, sessionId](std::optional<double> counted) {
                       if (!counted) {
                           stop();
                           return;
                       }
                       const std::optional<Staff> &member = _session.current();
                       settle(
                           _db.closeCashSession(sessionId, member ? member->id : std::nullopt,
                                                member ? member->name : QString(), *counted),
                           this, [this] { afterWrite({}); },
                           [this](const QString &text) { afterWrite(text); });
                   });
        },
        stop);
}

void CashReconciliationScreen::afterWrite(const QString &error)
{
    // A failed write is shown as a toast, and the screen reloads in either case, so it shows the
    // stored state.
    if (!error.isEmpty())
        showToast(this, error);
    // The action stays disabled until this load has shown what is stored now.
    load();
}

void CashReconciliationScreen::setRequireSession(bool on)
{
    const bool before = _settings.requireCashSessionForSales;
    // Set before saving because save() writes the settings as they are in memory.
    _settings.requireCashSessionForSales = on;
    try {
        _settings.save();
    } catch (const SettingsError &e) {
        // On failure, both the setting in memory and the box go back to the earlier value.
        _settings.requireCashSessionForSales = before;
        // Found by object name because rebuild creates a new box on each load.
        if (auto *box = findChild<QCheckBox *>(QStringLiteral("requireCashSwitch"))) {
            // Keeps the box's signals quiet while it is put back.
            const QSignalBlocker block(box);
            box->setChecked(before);
        }
        showToast(this, errorText(e));
    }
}
