#pragma once

#include "data/db.h"
#include "modal_helpers.h"
#include "access/pin_hash.h"
#include "access/staff_session.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace testsupport {

// A database of the test's own and a session of its own, with helpers to put members on file.
class StaffFixture : public ::testing::Test
{
public:
    TempDir tmp;
    QString dbPath() const { return tmp.path("korvanta.db"); }
    AppDb db{dbPath()};
    ActiveStaffSession session;

    Staff addMember(const QString &name, const QString &pin, const QStringList &permissions,
                    bool active = true)
    {
        Staff s;
        s.name = name;
        s.pinSalt = generateSalt();
        s.pinHash = hashPin(pin, s.pinSalt);
        s.permissions = permissions;
        s.active = active;
        s.id = await(db.insertStaff(s));
        return s;
    }

    QVariantMap row(qint64 id) const
    {
        const auto rows = sqlQuery(dbPath(), QStringLiteral("SELECT * FROM staff WHERE id=%1").arg(id));
        return rows.isEmpty() ? QVariantMap() : rows.first();
    }
};

} // namespace testsupport
