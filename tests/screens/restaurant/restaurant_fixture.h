#pragma once

#include "screens/shell/home_shell.h"
#include "data/settings.h"
#include "staff_fixture.h"

#include <QMouseEvent>

namespace testsupport {

// A shell to push the restaurant screens over, a manager who holds every permission and a
// cashier who may only sell, plus helpers to put tables and tabs on file.
class RestaurantFixture : public StaffFixture
{
public:
    Staff manager, cashier;
    AppSettings settings{tmp.path("settings.ini")};
    std::unique_ptr<HomeShell> shell;

    void SetUp() override
    {
        manager = addMember("Max", "2222", permissionKeys());
        cashier = addMember("Cara", "1111", {"sell"});
    }

    void openShell(const Staff &who, QSize size = {1000, 700})
    {
        session.set(who);
        // A blank section: the restaurant screens are pushed over it.
        shell = std::make_unique<HomeShell>(db, session, nullptr,
                                            [](int, HomeShell *s) { return new QWidget(s); });
        shell->resize(size);
        shell->show();
    }

    qint64 addTable(const QString &name, double x = 0, double y = 0, bool active = true, qint64 seats = 4)
    {
        RestaurantTable t;
        t.name = name;
        t.posX = x;
        t.posY = y;
        t.active = active;
        t.seats = seats;
        return await(db.insertTable(t));
    }

    // A tab with one line per (quantity, price).
    qint64 addTab(const QString &name, OptId tableId, const QList<QPair<double, double>> &lines = {})
    {
        const qint64 id = await(db.openTab(name, std::nullopt, tableId));
        QList<SaleTabLine> out;
        for (const auto &[qty, price] : lines) {
            SaleTabLine l;
            l.name = QStringLiteral("Coffee");
            l.qty = qty;
            l.price = price;
            out << l;
        }
        if (!out.isEmpty())
            await(db.saveTabLines(id, out));
        return id;
    }

    int count(const QString &sql) const { return sqlQuery(dbPath(), sql).first().first().toInt(); }

    // The switch-staff prompt: refused (`to` none) or answered with that member's PIN.
    static bool answerPrompt(const std::optional<Staff> &to, const QString &pin = {})
    {
        QWidget *box = waitForWindow("noPermissionDialog");
        if (!box)
            return false;
        if (!to)
            return clickChild(box, "noPermissionCancel");
        if (!clickChild(box, "noPermissionSwitch"))
            return false;
        QWidget *list = waitForWindow("whosWorkingDialog");
        if (!clickChild(list, QString("staffOption_%1").arg(*to->id)))
            return false;
        QWidget *pinDialog = waitForWindow("staffPinDialog");
        return typeInto(pinDialog, "pinDialogField", pin, true);
    }

    // A drag of `w` with the left button, through the given pointer steps (window coordinates
    // are not needed: the tiles follow the pointer's movement).
    static void press(QWidget *w, QPoint global)
    {
        QMouseEvent e(QEvent::MouseButtonPress, w->mapFromGlobal(global).toPointF(), global.toPointF(),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static void moveTo(QWidget *w, QPoint global)
    {
        QMouseEvent e(QEvent::MouseMove, w->mapFromGlobal(global).toPointF(), global.toPointF(), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static void release(QWidget *w, QPoint global)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, w->mapFromGlobal(global).toPointF(), global.toPointF(),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

} // namespace testsupport
