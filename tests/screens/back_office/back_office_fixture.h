/*
 * A shared gtest fixture for the back-office screen cases. Each case gets its own temporary
 * database, settings file and staff session, plus a HomeShell whose section factory builds the
 * items and customers screens over them. SetUp stores two members with hashed PINs, an admin
 * holding every permission key and a clerk holding only "sell", and logs in the admin. Static
 * helpers click painted RowList rows, answer the permission prompt and the delete confirmation,
 * and read the toast.
 */
#pragma once

#include "data/db.h"
#include "modal_helpers.h"
#include "access/pin_hash.h"
#include "screens/back_office/customers_screen.h"
#include "screens/back_office/items_screen.h"
#include "screens/back_office/row_list.h"
#include "screens/shell/home_shell.h"
#include "data/settings.h"
#include "access/staff_session.h"
#include "test_support.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace testsupport {

// A file, settings and a session of the test's own, with the shell showing the items and
// customers sections built over them.
class BackOfficeFixture : public ::testing::Test
{
public:
    // First member, so the folder exists before settings and db open their files in it.
    TempDir tmp;
    QString dbPath() const { return tmp.path("korvanta.db"); }
    AppSettings settings{tmp.path("settings.ini")};
    AppDb db{dbPath()};
    ActiveStaffSession session;
    Staff admin, clerk;
    // Declared last, so of all the members it is destroyed first.
    std::unique_ptr<HomeShell> shell;

    void SetUp() override
    {
        admin = addMember("Ada", "1234", permissionKeys());
        clerk = addMember("Carl", "1111", {"sell"});
        session.set(admin);
        // The factory returns a new screen only for the items and customers indexes; every other
        // section gets nullptr.
        shell =
            std::make_unique<HomeShell>(db, session, nullptr, [this](int index, HomeShell *) -> QWidget * {
                if (index == HomeShell::Items)
                    return new ItemsScreen(db, session, settings);
                if (index == HomeShell::Customers)
                    return new CustomersScreen(db, session, settings);
                return nullptr;
            });
        shell->resize(1100, 760);
        shell->show();
    }
    void TearDown() override
    {
        // The shell goes first, then queued deleteLater deletions are delivered, so widgets it
        // scheduled for deletion are gone before db, session and settings are destroyed.
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Staff addMember(const char *name, const char *pin, const QStringList &permissions)
    {
        Staff s;
        s.name = QString::fromUtf8(name);
        // Each member gets a fresh salt, and only the hash of the PIN with that salt is stored.
        s.pinSalt = generateSalt();
        s.pinHash = hashPin(QString::fromUtf8(pin), s.pinSalt);
        s.permissions = permissions;
        s.id = await(db.insertStaff(s));
        return s;
    }
    // First column of the first row, or an invalid QVariant when the query returns no rows.
    QVariant one(const QString &sql) const
    {
        const auto rows = sqlQuery(dbPath(), sql);
        return rows.isEmpty() ? QVariant() : rows.first().first();
    }
    int count(const QString &table) const
    {
        return one(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }

    // Clicks row `row` of a painted list, or its bin.
    static void clickRow(RowList *list, int row, bool bin = false)
    {
        // Scrolling first puts the row in the viewport, so the click point lands on it.
        ASSERT_LT(row, list->count());
        list->scrollToItem(list->item(row));
        // Either the centre of the row's bin or the centre of the row itself.
        const QPoint at = bin ? list->binRect(row).center() : list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    static QStringList titles(RowList *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Refuses the switch-staff prompt that a missing permission opens.
    static void refusePrompt()
    {
        QWidget *box = waitForWindow("noPermissionDialog");
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(clickChild(box, "noPermissionCancel"));
        ASSERT_TRUE(answersDelivered());
    }
    // Answers the one delete confirmation.
    static void answerConfirm(bool yes)
    {
        QWidget *box = waitForWindow("confirmDialog");
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(clickChild(box, yes ? "confirmYes" : "confirmNo"));
    }
    // The text of the short message on screen, empty when none is shown.
    static QString toastText()
    {
        // Looks through every top-level window and returns the text of the first visible label
        // named toast.
        for (QWidget *w : QApplication::topLevelWidgets())
            for (QLabel *l : w->findChildren<QLabel *>(QStringLiteral("toast")))
                if (l->isVisible())
                    return l->text();
        return {};
    }
};

} // namespace testsupport
