#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <stdexcept>

// The business records: plain values built from database rows with fromMap and, for the
// records written whole, turned back into rows with toMap. Keys are the snake_case column names.

// A row value of the wrong kind (text in a number column, a real in an integer column).
class RecordError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

using OptId = std::optional<qint64>;

// Reading rules shared by every record.
namespace row {
// An integer column: none when missing or null; anything but an integer raises RecordError.
OptId optInt(const QVariantMap &m, const char *key);
// A whole-number column with a default; a real is cut to its whole part when `cutReal`.
qint64 intOr(const QVariantMap &m, const char *key, qint64 fallback, bool cutReal = false);
// A real column: any number; `fallback` when missing or null; text raises RecordError.
double real(const QVariantMap &m, const char *key, double fallback = 0);
std::optional<double> optReal(const QVariantMap &m, const char *key);
// A text column: `fallback` when missing or null; anything but text raises RecordError.
QString text(const QVariantMap &m, const char *key, const QString &fallback = {});
// A boolean column: true only for the integer 1; `missing` when the column is absent.
bool flag(const QVariantMap &m, const char *key, bool missing = false);
// A required date: the current local time when missing, null or unreadable.
QDateTime date(const QVariantMap &m, const char *key);
// An optional date: none when missing, null or unreadable.
std::optional<QDateTime> optDate(const QVariantMap &m, const char *key);
// A column that is read but not kept: it must be an integer or null.
void checkInt(const QVariantMap &m, const char *key);
// Writes an optional id as the value or null.
QVariant idValue(const OptId &id);
} // namespace row

// The stored form of a moment: local time, no zone, milliseconds, and microseconds when not 0.
QString isoText(const QDateTime &dt);
// Reads a stored moment; an invalid QDateTime when the text can't be read.
QDateTime parseIsoText(const QString &text);

struct Staff
{
    OptId id;
    QString name;
    QString pinHash;
    QString pinSalt;
    QStringList permissions; // a set kept in insertion order
    bool active = true;
    OptId createdByStaffId;
    QString createdByStaffName;
    OptId updatedByStaffId;
    QString updatedByStaffName;

    static Staff fromMap(const QVariantMap &m);
    QVariantMap toMap() const;
    bool hasPermission(const QString &key) const { return permissions.contains(key); }
};
