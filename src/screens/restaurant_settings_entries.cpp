/*
 * Builds two settings-page widgets that keep themselves in step with the saved settings and the
 * signed-in member: a business-type selector and a Manage tables entry. Each has a sync lambda
 * that runs once when built and again on AppSettings::saved and ActiveStaffSession::changed. Those
 * connections use the widget as their context, so they end when the widget is destroyed. holds
 * reports false when no member is signed in.
 */
#include "screens/restaurant_settings_entries.h"

#include "l10n.h"
#include "screens/home_shell.h"
#include "screens/manage_tables_screen.h"
#include "settings.h"
#include "staff_session.h"
#include "widgets/app_icons.h"
#include "widgets/mnemonic_text.h"
#include "widgets/nav_entry.h"
#include "widgets/toast.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool holds(HomeShell *shell, const char *permission)
{
    // The current member is optional. With none, holds reports false for any permission.
    const auto &member = shell->session().current();
    return member && member->hasPermission(QString::fromLatin1(permission));
}

} // namespace

QWidget *businessTypeEntry(HomeShell *shell, QWidget *page)
{
    auto *block = new QWidget(page);
    block->setObjectName(QStringLiteral("settingsBusinessType"));
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 8, 0, 8);
    auto *heading = new QLabel(L10n::t(QStringLiteral("businessType")), block);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    layout->addWidget(heading);
    auto *row = new QHBoxLayout();
    row->setSpacing(0);
    auto *group = new QButtonGroup(block);
    group->setExclusive(true);
    // Each part gives the stored value, the translation key, the icon and the object name. Both
    // parts use the same key for the label and the name.
    const struct
    {
        const char *value, *labelKey, *icon, *name;
    } parts[] = {
        {"retail", "businessTypeRetail", "shop", "businessTypeRetail"},
        {"restaurant", "businessTypeRestaurant", "restaurant", "businessTypeRestaurant"},
    };
    for (const auto &p : parts) {
        auto *b = new QPushButton(appIcon(QString::fromLatin1(p.icon)),
                                  mnemonicSafe(L10n::t(QString::fromLatin1(p.labelKey))), block);
        b->setObjectName(QString::fromLatin1(p.name));
        b->setCheckable(true);
        b->setMinimumHeight(40);
        // The stored value rides on the button, and both the click handler and sync compare it
        // with the settings.
        b->setProperty("businessType", QString::fromLatin1(p.value));
        b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #6f7977; padding: 0 16px; }"
                                        "QPushButton:checked { background: #cce8e4; font-weight: 600; }"
                                        "QPushButton:focus { border: 2px solid #0f766e; }"));
        group->addButton(b);
        row->addWidget(b);
    }
    row->addStretch();
    layout->addLayout(row);

    auto sync = [shell, block, group] {
        block->setVisible(holds(shell, "manageBusinessSettings"));
        const QString type = AppSettings::instance().businessType;
        for (QAbstractButton *b : group->buttons())
            b->setChecked(b->property("businessType").toString() ==
                          (type == QLatin1String("restaurant") ? type : QStringLiteral("retail")));
    };
    QObject::connect(group, &QButtonGroup::buttonClicked, block, [block, sync](QAbstractButton *b) {
        AppSettings &settings = AppSettings::instance();
        const QString chosen = b->property("businessType").toString();
        // Clicking the already-stored type saves nothing.
        if (chosen == settings.businessType)
            return;
        const QString before = settings.businessType;
        settings.businessType = chosen;
        try {
            // A save that throws is rolled back below and the error is shown in a toast. A
            // successful save emits saved, which resyncs both entries.
            settings.save();
        } catch (const std::exception &e) {
            // Not stored: the selector and the mode stay as they were.
            settings.businessType = before;
            sync();
            showToast(block, QString::fromUtf8(e.what()));
        }
    });
    QObject::connect(&AppSettings::instance(), &AppSettings::saved, block, sync);
    QObject::connect(&shell->session(), &ActiveStaffSession::changed, block, sync);
    sync();
    return block;
}

QWidget *manageTablesEntry(HomeShell *shell, QWidget *page)
{
    auto *entry =
        new NavEntry(appIcon(QStringLiteral("table")), L10n::t(QStringLiteral("manageTables")), page);
    entry->setObjectName(QStringLiteral("settingsManageTables"));
    QObject::connect(entry, &QPushButton::clicked, page, [shell, page] {
        // Each click pushes a new screen onto the page.
        HomeShell::pushScreen(page, new ManageTablesScreen(shell->db(), shell->session()));
    });
    auto sync = [shell, entry] {
        // Both conditions are needed: restaurant mode and a member holding "manageTables".
        // Otherwise the entry is hidden.
        entry->setVisible(AppSettings::instance().businessType == QLatin1String("restaurant") &&
                          holds(shell, "manageTables"));
    };
    QObject::connect(&AppSettings::instance(), &AppSettings::saved, entry, sync);
    QObject::connect(&shell->session(), &ActiveStaffSession::changed, entry, sync);
    sync();
    return entry;
}
