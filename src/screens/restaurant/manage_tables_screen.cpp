/*
 * Lists the restaurant tables and adds, edits or deactivates them, each change checked against the
 * "manageTables" permission when it starts. load reads the tables, and showTables rebuilds the
 * rows and keeps the list in _tables, which edit uses to count the active tables when placing a
 * new one. Each action takes the busy guard with beginBusy and releases it with endBusy on every
 * path: refusal, hidden screen, cancelled dialog, failure, or success, which also reloads.
 * TableEditDialog checks the seats itself and accepts only with a non-blank name, and the screen
 * reads its fields after it closes.
 */
#include "screens/restaurant/manage_tables_screen.h"

#include "base/answer.h"
#include "data/db.h"
#include "text/l10n.h"
#include "widgets/app_icons.h"
#include "widgets/default_focus.h"
#include "widgets/dialog_frame.h"
#include "widgets/dialog_future.h"
#include "widgets/elided_label.h"
#include "widgets/field_check.h"
#include "widgets/list_rows.h"
#include "widgets/mnemonic_text.h"
#include "widgets/number_fields.h"
#include "widgets/screen_header.h"
#include "widgets/scrolled_rows.h"
#include "widgets/settings_form.h"
#include "widgets/settle.h"
#include "widgets/theme.h"
#include "widgets/toast.h"
#include "widgets/write_actions.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tables {

QPointF nextGridSlot(int activeCount)
{
    // Clamping keeps the modulo and division below non-negative, so a negative count lands on the
    // first slot.
    const int n = std::max(0, activeCount);
    // Columns fill first, as quarters of the plan: 5 active tables give n % 4 = 1 and n / 4 = 1,
    // so (0.25, 0.25). 16 give (0, 0) again, and the farthest slot is (0.75, 0.75).
    return {(n % 4) / 4.0, ((n / 4) % 4) / 4.0};
}

std::optional<qint64> seatsFromText(const QString &text)
{
    // Surrounding blanks are dropped, so " 7 " reads as 7.
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return 4;
    bool ok = false;
    const qint64 n = typed.toLongLong(&ok);
    // Text with other characters, such as "12a", fails the conversion. "0" and "-3" convert but
    // fall below the minimum, so both are refused.
    if (!ok || n < 1)
        return std::nullopt;
    return n;
}

QString rowSubtitle(const RestaurantTable &table)
{
    // For example, 6 seats gives "6 " followed by the translated "seats" word.
    QString s = QString::number(table.seats) + QLatin1Char(' ') + L10n::t(QStringLiteral("seats"));
    if (!table.active)
        s += QStringLiteral(" • ") + L10n::t(QStringLiteral("inactive"));
    return s;
}

} // namespace tables

TableEditDialog::TableEditDialog(const std::optional<RestaurantTable> &table, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("tableDialog"));
    // An existing table means editing; no table means adding. The same choice decides whether the
    // active box exists.
    setWindowTitle(L10n::t(table ? QStringLiteral("editTable") : QStringLiteral("addTable")));
    setMinimumWidth(340);
    QVBoxLayout *layout = fittedDialogBody(this);
    auto *title = new QLabel(windowTitle(), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    title->setFont(f);
    layout->addWidget(title);

    auto *nameLabel = new QLabel(L10n::t(QStringLiteral("tableName")), this);
    layout->addWidget(nameLabel);
    // Kept as typed: a desktop keyboard has no word-capitalising hint to pass on.
    _name = new QLineEdit(table ? table->name : QString(), this);
    _name->setObjectName(QStringLiteral("tableName"));
    nameLabel->setBuddy(_name);
    layout->addWidget(_name);

    auto *seatsLabel = new QLabel(L10n::t(QStringLiteral("seats")), this);
    layout->addWidget(seatsLabel);
    // Editing shows the stored count. Adding shows 4, the default seatsFromText also uses for an
    // empty field.
    _seats = new QLineEdit(QString::number(table ? table->seats : 4), this);
    _seats->setObjectName(QStringLiteral("tableSeats"));
    // This is only a hint to the input method. Any text can still be typed, and save does the real
    // check.
    _seats->setInputMethodHints(Qt::ImhDigitsOnly);
    seatsLabel->setBuddy(_seats);
    layout->addWidget(_seats);
    _seatsError = settingsform::errorLine(QStringLiteral("tableSeatsError"), this);
    layout->addWidget(_seatsError);

    // Only editing gets the box. Without it, active() reports true.
    if (table) {
        _active = new QCheckBox(mnemonicSafe(L10n::t(QStringLiteral("active"))), this);
        _active->setObjectName(QStringLiteral("tableActive"));
        _active->setChecked(table->active);
        layout->addWidget(_active);
    }

    auto *buttons = new DialogButtons(this);
    QPushButton *cancel =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("cancel"))), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("tableCancel"));
    // With Cancel off the auto-default list, Enter in a field reaches Save.
    cancel->setAutoDefault(false);
    QPushButton *save =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("save"))), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("tableSave"));
    save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Save goes through save() rather than straight to accept, so bad seats keep the dialog open.
    connect(save, &QPushButton::clicked, this, &TableEditDialog::save);
    // Adding starts with the name; editing leaves the focus where the dialog puts it.
    if (!table)
        setDefaultFocus(this, _name);
}

void TableEditDialog::save()
{
    // The text is parsed once here to decide. seats() parses it again after acceptance and gets
    // the same answer.
    const bool seatsRead = tables::seatsFromText(_seats->text()).has_value();
    // The words of the loyalty settings' punch-card target, which follows the same rule.
    showFieldError(_seatsError, seatsRead ? QString() : L10n::t(QStringLiteral("punchTargetTooSmall")));
    if (!seatsRead) {
        _seats->setFocus();
        return;
    }
    if (!name().isEmpty()) // a name of blanks only saves nothing, without a word
        accept();
}

QString TableEditDialog::name() const
{
    // Trimming turns a name of blanks into an empty string, which both save() and
    // ManageTablesScreen::edit treat as nothing to store.
    return _name->text().trimmed();
}
qint64 TableEditDialog::seats() const
{
    // The fallback is never used after a Save, because save() only accepts once the seats parse.
    return tables::seatsFromText(_seats->text()).value_or(4);
}
bool TableEditDialog::active() const
{
    // When adding, _active stays null.
    return _active ? _active->isChecked() : true;
}

ManageTablesScreen::ManageTablesScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                                       QWidget *parent)
    : ScreenBase({db, session, settings}, Placement::OverShell, parent)
{
    setObjectName(QStringLiteral("manageTablesScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    ScreenHeader *header =
        addHeader(layout, L10n::t(QStringLiteral("manageTables")), QStringLiteral("manageTables"));
    _add = header->addRoundAddButton(QStringLiteral("manageTablesAdd"), L10n::t(QStringLiteral("addTable")));
    offerOnlyWhenWritable(_add, _db);

    const EmptyAndRows body =
        addEmptyAndRows(this, layout, L10n::t(QStringLiteral("noTablesYet")),
                        QStringLiteral("manageTablesEmpty"), QStringLiteral("manageTablesScroll"));
    _empty = body.empty;
    _rows = body.rows;
    _rowsLayout = body.rowsLayout;
    // The scroll area takes no focus, so Tab moves between the rows themselves.
    body.scroll->setFocusPolicy(Qt::NoFocus);

    connect(_add, &QToolButton::clicked, this, [this] { edit(std::nullopt); });
    setFocusTarget([this]() -> QWidget * {
        // Dividers are QFrames and the closing stretch has no widget, so the cast yields null for
        // both. Only list-row buttons are returned. With no rows, focus goes to the add button.
        for (int i = 0; i < _rowsLayout->count(); ++i)
            if (auto *row = qobject_cast<QPushButton *>(_rowsLayout->itemAt(i)->widget()))
                return row;
        return _add;
    });
    load();
}

void ManageTablesScreen::actionFailed(const QString &text)
{
    // The busy guard is released before the error is shown, so the next action can start.
    endBusy();
    failed(text);
}

void ManageTablesScreen::load()
{
    loadFrom(
        _db.restaurantTables(false), [this](const QList<RestaurantTable> &list) { showTables(list); },
        [this](const QString &text) { actionFailed(text); });
}

void ManageTablesScreen::showTables(const QList<RestaurantTable> &list)
{
    _unread.note(this, list);
    // Kept for edit, which counts the active tables here when placing a new one.
    _tables = list;
    clearLayout(_rowsLayout);
    _empty->setVisible(list.isEmpty());
    for (int i = 0; i < list.size(); ++i) {
        const RestaurantTable &t = list[i];
        // Dividers go between rows only, so n tables get n − 1 lines.
        if (i > 0) {
            QFrame *line = divider(_rows);
            _rowsLayout->addWidget(line);
            line->show();
        }
        const ListRow listRow =
            beginListRow(_rows, QStringLiteral("tableRow_%1").arg(t.id.value_or(0)), QStringLiteral("table"));
        QPushButton *row = listRow.button;
        row->setAutoDefault(true); // Enter edits the focused table
        ElidedLabel *name = addRowTitle(listRow, t.name, QStringLiteral("tableRowName"));
        if (!t.active)
            name->setStyleSheet(theme::textStyle(theme::muted));
        addRowSubtitle(listRow, tables::rowSubtitle(t), QStringLiteral("tableRowSubtitle"));
        QHBoxLayout *rowLayout = listRow.layout;
        // Only active tables get the deactivate button. An inactive one comes back through the
        // active box of the edit dialog.
        if (t.active) {
            auto *off = new QToolButton(row);
            off->setObjectName(QStringLiteral("tableRowDeactivate"));
            off->setIcon(appIcon(QStringLiteral("block")));
            off->setAutoRaise(true);
            off->setToolTip(L10n::t(QStringLiteral("deactivateStaff")));
            rowLayout->addWidget(off);
            // The table is captured by value, so the button acts on this loaded copy even after
            // _tables is replaced.
            connect(off, &QToolButton::clicked, this, [this, t] { deactivate(t); });
            offerOnlyWhenWritable(off, _db);
        }
        connect(row, &QPushButton::clicked, this, [this, t] { edit(t); });
        endListRow(_rowsLayout, row);
    }
    // The stretch keeps the rows packed at the top.
    _rowsLayout->addStretch();
    restoreDefaultFocus(this);
}

void ManageTablesScreen::edit(const std::optional<RestaurantTable> &table)
{
    // A false return means another action still holds the guard, so the click is ignored.
    if (!beginBusy())
        return;
    whenPermitted(
        QStringLiteral("manageTables"),
        [this, table] {
            // The screen may have been hidden while the permission was being asked.
            if (!isVisible()) {
                endBusy();
                return;
            }
            struct Answer
            {
                // Defaults to false, so a cancelled or closed dialog maps to an answer that saves
                // nothing.
                bool save = false;
                QString name;
                qint64 seats = 4;
                bool active = true;
            };
            auto *dialog = new TableEditDialog(table, this);
            // The Save button is found by the object name the dialog gives it.
            offerOnlyWhenWritable(dialog->findChild<QPushButton *>(QStringLiteral("tableSave")), _db);
            const auto edited = openForResult<Answer>(dialog, [](QDialog *d, int r) {
                auto *dlg = static_cast<TableEditDialog *>(d);
                if (r != QDialog::Accepted)
                    return Answer{};
                return Answer{true, dlg->name(), dlg->seats(), dlg->active()};
            });
            settle(edited, this, [this, table](const Answer &a) {
                if (!a.save || a.name.isEmpty()) {
                    endBusy();
                    return;
                }
                // Editing starts from the loaded table, so its id and floor-plan position carry
                // over. Adding starts from a default table.
                RestaurantTable t = table.value_or(RestaurantTable{});
                t.name = a.name;
                t.seats = a.seats;
                auto done = [this] {
                    endBusy();
                    load();
                };
                // A new table goes to the grid slot after the active ones. With 5 active tables,
                // it lands at (0.25, 0.25). The new id from the insert is not used, because the
                // reload brings the row.
                if (!table) {
                    int active = 0;
                    for (const RestaurantTable &x : _tables)
                        active += x.active ? 1 : 0;
                    const QPointF slot = tables::nextGridSlot(active);
                    t.posX = slot.x();
                    t.posY = slot.y();
                    t.active = true;
                    settle(
                        _db.insertTable(t), this, [done](qint64) { done(); },
                        [this](const QString &text) { actionFailed(text); });
                } else {
                    // The position stays as loaded: the floor plan keeps where it was dragged.
                    t.active = a.active;
                    settle(_db.updateTable(t), this, done,
                           [this](const QString &text) { actionFailed(text); });
                }
            });
        },
        [this] { endBusy(); });
}

void ManageTablesScreen::deactivate(const RestaurantTable &table)
{
    // Without an id there is no row to deactivate. The check comes before beginBusy, so no guard
    // is taken.
    if (!table.id || !beginBusy())
        return;
    // Only the id is captured, so the permission callback does not hold the table.
    const qint64 id = *table.id;
    whenPermitted(
        QStringLiteral("manageTables"),
        [this, id] {
            // The permission wait may outlast the screen's visibility.
            if (!isVisible()) {
                endBusy();
                return;
            }
            settle(
                _db.deactivateTable(id), this,
                [this] {
                    endBusy();
                    load();
                },
                [this](const QString &text) { actionFailed(text); });
        },
        [this] { endBusy(); });
}
