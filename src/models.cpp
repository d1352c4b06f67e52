/*
 * Reads typed values from database rows held as QVariantMap, writes and reads the stored date
 * texts, and maps a Staff record to and from its row. Each row reader treats a missing column and
 * a null value alike and returns its fallback, while a value of the wrong kind throws a
 * RecordError naming the column; Staff::fromMap is built from these readers.
 */
#include "models.h"

#include <QMetaType>
#include <QTimeZone>

namespace {

// Gives for example "Column name holds int, not text", with the type name the QVariant reports.
std::string kindError(const char *key, const char *want, const QVariant &v)
{
    return std::string("Column ") + key + " holds " + v.typeName() + ", not " + want;
}

// Only whole-number types count; a double holding 3.0 is not an integer here, so intOr accepts it
// only with cutReal.
bool isInteger(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isReal(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float;
}

// Returns true, leaving out untouched, when the key is missing or its value is null, so callers
// return their fallback before any kind check.
bool absent(const QVariantMap &m, const char *key, QVariant *out)
{
    auto it = m.constFind(QString::fromLatin1(key));
    if (it == m.constEnd() || it->isNull())
        return true;
    *out = *it;
    return false;
}

} // namespace

namespace row {

OptId optInt(const QVariantMap &m, const char *key)
{
    QVariant v;
    if (absent(m, key, &v))
        return std::nullopt;
    if (!isInteger(v))
        throw RecordError(kindError(key, "an integer", v));
    return v.toLongLong();
}

// With cutReal a real is truncated toward zero: 2.9 gives 2 and -2.9 gives -2; without it a real
// throws.
qint64 intOr(const QVariantMap &m, const char *key, qint64 fallback, bool cutReal)
{
    QVariant v;
    if (absent(m, key, &v))
        return fallback;
    if (isInteger(v))
        return v.toLongLong();
    if (cutReal && isReal(v))
        return static_cast<qint64>(v.toDouble());
    throw RecordError(kindError(key, "an integer", v));
}

double real(const QVariantMap &m, const char *key, double fallback)
{
    QVariant v;
    if (absent(m, key, &v))
        return fallback;
    if (isInteger(v) || isReal(v))
        return v.toDouble();
    throw RecordError(kindError(key, "a number", v));
}

std::optional<double> optReal(const QVariantMap &m, const char *key)
{
    QVariant v;
    if (absent(m, key, &v))
        return std::nullopt;
    if (isInteger(v) || isReal(v))
        return v.toDouble();
    throw RecordError(kindError(key, "a number", v));
}

QString text(const QVariantMap &m, const char *key, const QString &fallback)
{
    QVariant v;
    if (absent(m, key, &v))
        return fallback;
    if (v.metaType().id() != QMetaType::QString)
        throw RecordError(kindError(key, "text", v));
    return v.toString();
}

// Unlike the other readers it does not use absent: only a missing column gives missing, and a
// present value counts as true only when it is an integer equal to 1, so 2, the text "1" or null
// all read as false.
bool flag(const QVariantMap &m, const char *key, bool missing)
{
    auto it = m.constFind(QString::fromLatin1(key));
    if (it == m.constEnd())
        return missing;
    return isInteger(*it) && it->toLongLong() == 1;
}

std::optional<QDateTime> optDate(const QVariantMap &m, const char *key)
{
    QVariant v;
    // A value that is not text, or a text that does not parse, gives no date rather than an error.
    if (absent(m, key, &v) || v.metaType().id() != QMetaType::QString)
        return std::nullopt;
    QDateTime dt = parseIsoText(v.toString());
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

QDateTime date(const QVariantMap &m, const char *key)
{
    // A missing or unreadable date becomes the current time.
    return optDate(m, key).value_or(QDateTime::currentDateTime());
}

void checkInt(const QVariantMap &m, const char *key) { (void)optInt(m, key); }

QVariant idValue(const OptId &id) { return id ? QVariant(*id) : QVariant(); }

} // namespace row

QString isoText(const QDateTime &dt)
{
    // Qt keeps milliseconds only, so the microsecond digits never appear when we write.
    return dt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QDateTime parseIsoText(const QString &text)
{
    QString s = text.trimmed();
    // Microseconds and beyond: Qt reads up to milliseconds, so cut the fraction to three digits.
    const int dot = s.indexOf(QLatin1Char('.'));
    // Only the first point is looked at; with ".123456" the digit run is six long, so "456" is
    // removed, leaving ".123", and any offset after the digits is kept.
    if (dot > 0) {
        int end = dot + 1;
        while (end < s.size() && s.at(end).isDigit())
            ++end;
        if (end - dot - 1 > 3)
            s.remove(dot + 4, end - dot - 4);
    }
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        return {};
    // Texts with an offset or in UTC are turned into local time, the same spec isoText writes in.
    if (dt.timeSpec() != Qt::LocalTime)
        dt = dt.toLocalTime();
    return dt;
}

Staff Staff::fromMap(const QVariantMap &m)
{
    Staff s;
    s.id = row::optInt(m, "id");
    s.name = row::text(m, "name");
    s.pinHash = row::text(m, "pin_hash");
    s.pinSalt = row::text(m, "pin_salt");
    // Permissions are stored comma-joined; empty parts and repeats are dropped, so "a,,b,a" gives
    // a and b.
    for (const QString &p : row::text(m, "permissions").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!s.permissions.contains(p))
            s.permissions << p;
    }
    // A row without the active column counts as active.
    s.active = row::flag(m, "active", true);
    s.createdByStaffId = row::optInt(m, "created_by_staff_id");
    s.createdByStaffName = row::text(m, "created_by_staff_name");
    s.updatedByStaffId = row::optInt(m, "updated_by_staff_id");
    s.updatedByStaffName = row::text(m, "updated_by_staff_name");
    return s;
}

QVariantMap Staff::toMap() const
{
    // QVariantMap sorts its keys; the column order of a row only matters for display.
    QVariantMap m;
    m.insert(QStringLiteral("id"), row::idValue(id));
    m.insert(QStringLiteral("name"), name);
    m.insert(QStringLiteral("pin_hash"), pinHash);
    m.insert(QStringLiteral("pin_salt"), pinSalt);
    m.insert(QStringLiteral("permissions"), permissions.join(QLatin1Char(',')));
    // Stored as 1 or 0, the integer that flag reads back as true or false.
    m.insert(QStringLiteral("active"), active ? 1 : 0);
    m.insert(QStringLiteral("created_by_staff_id"), row::idValue(createdByStaffId));
    m.insert(QStringLiteral("created_by_staff_name"), createdByStaffName);
    m.insert(QStringLiteral("updated_by_staff_id"), row::idValue(updatedByStaffId));
    m.insert(QStringLiteral("updated_by_staff_name"), updatedByStaffName);
    return m;
}
