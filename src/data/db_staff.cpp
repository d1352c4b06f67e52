#include "db.h"

// The staff writes. A member is deactivated, never deleted: documents and other rows keep
// their id and name.

namespace {

// Active members whose stored set holds "manageStaff" (a whole item of the comma list).
qint64 activeStaffManagers(SqlConn &c)
{
    return c
        .scalar(QStringLiteral("SELECT COUNT(*) FROM staff WHERE active=1 AND "
                               "instr(',' || COALESCE(permissions, '') || ',', ?) > 0"),
                {QStringLiteral(",manageStaff,")})
        .toLongLong();
}

// Runs `write` in one transaction with the check that keeps the shop able to manage its staff:
// a change that takes the last active "manageStaff" away is rolled back. A shop that had no
// such member before (older data) is not held to it.
template <class Write> void keepingAStaffManager(SqlConn &c, Write write)
{
    Transaction tx(c);
    const bool hadManager = activeStaffManagers(c) > 0;
    write();
    if (hadManager && activeStaffManagers(c) == 0)
        throw StaffLockoutError();
    tx.commit();
}

} // namespace

QFuture<qint64> AppDb::insertStaff(const Staff &s)
{
    return run([s](SqlConn &c) {
        QVariantMap row = s.toMap();
        row.remove(QStringLiteral("id"));
        return c.insert(QStringLiteral("staff"), row);
    });
}

QFuture<void> AppDb::updateStaff(const Staff &s)
{
    return run([s](SqlConn &c) {
        if (!s.id)
            throw DbError("updateStaff needs a member with an id");
        QVariantMap row = s.toMap();
        row.remove(QStringLiteral("id"));
        keepingAStaffManager(
            c, [&] { c.update(QStringLiteral("staff"), row, QStringLiteral("id=?"), {*s.id}); });
    });
}

QFuture<void> AppDb::deactivateStaff(qint64 id)
{
    return run([id](SqlConn &c) {
        keepingAStaffManager(
            c, [&] { c.execute(QStringLiteral("UPDATE staff SET active=0 WHERE id=?"), {id}); });
    });
}

QFuture<void> AppDb::updateStaffPin(qint64 id, const QString &pinHash, const QString &pinSalt,
                                    OptId updatedById, const QString &updatedByName)
{
    // Only these columns: the caller's copy of the member may be older than the row (a member
    // who deactivated themself stays signed in), and must not write the rest back.
    return run([=](SqlConn &c) {
        c.execute(QStringLiteral("UPDATE staff SET pin_hash=?, pin_salt=?, updated_by_staff_id=?, "
                                 "updated_by_staff_name=? WHERE id=?"),
                  {pinHash, pinSalt, row::idValue(updatedById), updatedByName, id});
    });
}
