#include "db.h"
#include "db_rows.h"
#include "text/l10n.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <cmath>
#include <cstring>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sqlite3.h>

// ---------------------------------------------------------------- connection

QVariant dbrows::columnValue(sqlite3_stmt *st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qlonglong>(sqlite3_column_int64(st, c));
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, c);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                 sqlite3_column_bytes(st, c));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c));
    default:
        return {};
    }
}

// Each reads its column through the column's value: every sqlite3_column_ call checks the
// statement and the column again, and a page of the document list makes about seventeen of them
// an entry. The value is read only here, on the worker that alone uses the connection.
OptId dbrows::StatementRow::optInt(int c) const
{
    sqlite3_value *v = sqlite3_column_value(_st, c);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v);
    default:
        row::noteUnreadable();
        return std::nullopt;
    }
}

std::optional<double> dbrows::StatementRow::optReal(int c) const
{
    sqlite3_value *v = sqlite3_column_value(_st, c);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        // An infinity is no amount, as the records read it.
        const double d = sqlite3_value_double(v);
        if (std::isfinite(d))
            return d;
        row::noteUnreadable();
        return std::nullopt;
    }
    default:
        row::noteUnreadable();
        return std::nullopt;
    }
}

QString dbrows::StatementRow::text(int c, const QString &fallback) const
{
    sqlite3_value *v = sqlite3_column_value(_st, c);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return fallback;
    case SQLITE_TEXT: {
        const char *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
        return QString::fromUtf8(p, sqlite3_value_bytes(v));
    }
    default:
        row::noteUnreadable();
        return fallback;
    }
}

QByteArrayView dbrows::StatementRow::utf8(int c) const
{
    sqlite3_value *v = sqlite3_column_value(_st, c);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_TEXT: {
        const char *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
        return QByteArrayView(p, sqlite3_value_bytes(v));
    }
    default:
        row::noteUnreadable();
        return {};
    }
}

QString dbrows::StatementRow::text(int c, const QString &fallback, std::initializer_list<QString> common) const
{
    sqlite3_value *v = sqlite3_column_value(_st, c);
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        // Read as Latin-1, a UTF-8 text equals a plain ASCII one only when it is that text.
        const char *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
        const QLatin1StringView value(p, sqlite3_value_bytes(v));
        for (const QString &t : common)
            if (t.size() == value.size() && t == value)
                return t;
    }
    return text(c, fallback);
}

namespace {

// The digits of `p` from `at` on, `n` of them, as a number; -1 when one is not a digit.
int digitsAt(const char *p, int at, int n)
{
    int v = 0;
    for (int i = at; i < at + n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// The form the program writes, "yyyy-MM-ddTHH:mm:ss.zzz", as a day and a time; false for any
// other text. A day that `memo` holds is taken from it, and a day read is left in it.
bool plainStoredMoment(const char *p, int n, QDate &day, QTime &time, dbrows::DayMemo *memo)
{
    if (n != 23 || p[4] != '-' || p[7] != '-' || p[10] != 'T' || p[13] != ':' || p[16] != ':' || p[19] != '.')
        return false;
    if (memo && memo->day.isValid() && std::memcmp(p, memo->text, sizeof memo->text) == 0) {
        day = memo->day;
    } else {
        const int y = digitsAt(p, 0, 4), mo = digitsAt(p, 5, 2), d = digitsAt(p, 8, 2);
        // A digit missing reads as -1, which no part of a date takes but the year.
        if (y < 0)
            return false;
        day = QDate(y, mo, d);
        if (!day.isValid())
            return false;
        if (memo) {
            std::memcpy(memo->text, p, sizeof memo->text);
            memo->day = day;
        }
    }
    const int h = digitsAt(p, 11, 2), mi = digitsAt(p, 14, 2), sec = digitsAt(p, 17, 2), ms = digitsAt(p, 20, 3);
    if (!QTime::isValid(h, mi, sec, ms))
        return false;
    time = QTime::fromMSecsSinceStartOfDay(((h * 60 + mi) * 60 + sec) * 1000 + ms);
    return true;
}

} // namespace

StoredMoment dbrows::StatementRow::moment(int c, DayMemo *memo) const
{
    StoredMoment m;
    sqlite3_value *v = sqlite3_column_value(_st, c);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return m;
    case SQLITE_TEXT: {
        const char *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
        const int n = sqlite3_value_bytes(v);
        if (plainStoredMoment(p, n, m.day, m.time, memo))
            return m;
        m.day = QDate();
        m.time = QTime();
        // Any other form is read as a document's date is.
        m.text = QString::fromUtf8(p, n);
        if (parseIsoText(m.text).isValid())
            return m;
        m.text.clear();
        break;
    }
    default:
        break;
    }
    row::noteUnreadable();
    return m;
}

SqlConn::SqlConn(sqlite3 *db) : _db(db) {}

SqlConn::~SqlConn()
{
    for (sqlite3_stmt *st : std::as_const(_cache))
        sqlite3_finalize(st);
    sqlite3_close(_db);
}

namespace {

// A lock that another program kept past the wait: said in the user's words, since SQLite's
// "database is locked" tells a cashier nothing.
bool isBusy(int rc)
{
    return (rc & 0xff) == SQLITE_BUSY;
}

[[noreturn]] void throwBusy(int rc)
{
    throw DbError(L10n::t(QStringLiteral("dbBusy")).toStdString(), rc);
}

} // namespace

void SqlConn::fail(const QString &what, int rc) const
{
    if (isBusy(rc))
        throwBusy(rc);
    throw DbError(QString(what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(_db))).toStdString(), rc);
}

sqlite3_stmt *SqlConn::prepare(const QString &sql, const QVariantList &args)
{
    sqlite3_stmt *st = _cache.value(sql);
    if (!st) {
        const QByteArray utf8 = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(_db, utf8.constData(), int(utf8.size()), &st, nullptr);
        if (rc != SQLITE_OK)
            fail(QStringLiteral("Could not prepare \"%1\"").arg(sql), rc);
        _cache.insert(sql, st);
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (args.size() != sqlite3_bind_parameter_count(st))
        throw DbError(QStringLiteral("\"%1\" takes %2 values, %3 given")
                          .arg(sql)
                          .arg(sqlite3_bind_parameter_count(st))
                          .arg(args.size())
                          .toStdString());
    for (int i = 0; i < args.size(); ++i) {
        const QVariant &v = args.at(i);
        int rc = SQLITE_OK;
        const int n = i + 1;
        if (v.isNull()) {
            rc = sqlite3_bind_null(st, n);
        } else {
            switch (v.metaType().id()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(st, n, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::ULong:
                rc = sqlite3_bind_int64(st, n, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(st, n, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(st, n, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDateTime:
                rc = sqlite3_bind_text(st, n, isoText(v.toDateTime()).toUtf8().constData(), -1, SQLITE_TRANSIENT);
                break;
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(st, n, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fail(QStringLiteral("Could not bind value %1").arg(n), rc);
    }
    return st;
}

QList<QVariantMap> SqlConn::query(const QString &sql, const QVariantList &args)
{
    sqlite3_stmt *st = prepare(sql, args);
    QList<QVariantMap> rows;
    const int cols = sqlite3_column_count(st);
    QStringList names;
    for (int c = 0; c < cols; ++c)
        names << QString::fromUtf8(sqlite3_column_name(st, c));
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            sqlite3_reset(st);
            fail(QStringLiteral("Query failed"), rc);
        }
        QVariantMap row;
        for (int c = 0; c < cols; ++c)
            row.insert(names.at(c), dbrows::columnValue(st, c));
        rows.append(row);
    }
    sqlite3_reset(st);
    return rows;
}

std::optional<QVariantMap> SqlConn::queryOne(const QString &sql, const QVariantList &args)
{
    const QList<QVariantMap> rows = query(sql, args);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QVariant SqlConn::scalar(const QString &sql, const QVariantList &args)
{
    sqlite3_stmt *st = prepare(sql, args);
    const int rc = sqlite3_step(st);
    QVariant v;
    if (rc == SQLITE_ROW) {
        switch (sqlite3_column_type(st, 0)) {
        case SQLITE_INTEGER:
            v = QVariant::fromValue<qlonglong>(sqlite3_column_int64(st, 0));
            break;
        case SQLITE_FLOAT:
            v = sqlite3_column_double(st, 0);
            break;
        case SQLITE_TEXT:
            v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            break;
        default:
            break;
        }
    } else if (rc != SQLITE_DONE) {
        sqlite3_reset(st);
        fail(QStringLiteral("Query failed"), rc);
    }
    sqlite3_reset(st);
    return v;
}

void SqlConn::forEach(const QString &sql, const QVariantList &args, const std::function<void(sqlite3_stmt *)> &row)
{
    sqlite3_stmt *st = prepare(sql, args);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        try {
            row(st);
        } catch (...) {
            sqlite3_reset(st);
            throw;
        }
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Query failed"), rc);
}

int SqlConn::execute(const QString &sql, const QVariantList &args)
{
    sqlite3_stmt *st = prepare(sql, args);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Statement failed"), rc);
    return sqlite3_changes(_db);
}

qint64 SqlConn::insert(const QString &table, const QVariantMap &values)
{
    QStringList cols, marks;
    QVariantList args;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        cols << it.key();
        marks << QStringLiteral("?");
        args << it.value();
    }
    const QString sql = cols.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    execute(sql, args);
    return lastInsertId();
}

int SqlConn::update(const QString &table, const QVariantMap &values, const QString &where,
                    const QVariantList &whereArgs)
{
    QStringList sets;
    QVariantList args;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        sets << it.key() + QStringLiteral("=?");
        args << it.value();
    }
    args << whereArgs;
    return execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QLatin1Char(',')), where),
                   args);
}

void SqlConn::exec(const QString &sql)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        if (isBusy(rc))
            throwBusy(rc);
        throw DbError(msg.toStdString(), rc);
    }
}

qint64 SqlConn::lastInsertId() const { return sqlite3_last_insert_rowid(_db); }
int SqlConn::changes() const { return sqlite3_changes(_db); }

Transaction::Transaction(SqlConn &c, const char *begin) : _c(c) { _c.exec(QString::fromLatin1(begin)); }

Transaction::~Transaction()
{
    if (!_done)
        sqlite3_exec(_c.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    _c.exec(QStringLiteral("COMMIT"));
    _done = true;
}

// ---------------------------------------------------------------- schema

namespace {

struct Column
{
    const char *name;
    const char *decl;
};
struct Table
{
    const char *name;
    std::vector<Column> columns;
};

const char *const kAttrId = "INTEGER";
const char *const kAttrName = "TEXT DEFAULT ''";

// The tables of a current database, in the order a new database creates them. Upgrade steps
// take the declaration of each column they add from here, so an upgraded database and a new
// one end up alike.
const std::vector<Table> &tables()
{
    static const std::vector<Table> t = {
        {"items",
         {{"name", "TEXT NOT NULL"},
          {"price", "REAL NOT NULL DEFAULT 0"},
          {"inventory", "REAL"},
          {"reorder_threshold", "REAL"},
          {"barcode", "TEXT"},
          {"tax_percent", "REAL"},
          {"photo_base64", "TEXT DEFAULT ''"},
          {"unit", "TEXT DEFAULT 'pc'"},
          {"parent_item_id", "INTEGER"},
          {"variant_label", "TEXT DEFAULT ''"},
          {"created_by_staff_id", kAttrId},
          {"created_by_staff_name", kAttrName},
          {"updated_by_staff_id", kAttrId},
          {"updated_by_staff_name", kAttrName}}},
        {"customers",
         {{"name", "TEXT DEFAULT ''"},
          {"dial_code", "TEXT DEFAULT ''"},
          {"phone", "TEXT DEFAULT ''"},
          {"email", "TEXT DEFAULT ''"},
          {"address", "TEXT DEFAULT ''"},
          {"is_default", "INTEGER DEFAULT 0"},
          {"vat_id", "TEXT DEFAULT ''"},
          {"notes", "TEXT DEFAULT ''"},
          {"created_by_staff_id", kAttrId},
          {"created_by_staff_name", kAttrName},
          {"updated_by_staff_id", kAttrId},
          {"updated_by_staff_name", kAttrName}}},
        {"invoices",
         {{"number", "TEXT"},
          {"doc_type", "TEXT"},
          {"customer_id", "INTEGER"},
          {"customer_name", "TEXT"},
          {"date", "TEXT"},
          {"discount", "REAL"},
          {"tax_percent", "REAL"},
          {"subtotal", "REAL"},
          {"total", "REAL"},
          {"reverse_charge", "INTEGER DEFAULT 0"},
          {"tip_amount", "REAL DEFAULT 0"},
          {"related_invoice_id", "INTEGER"},
          {"return_reason", "TEXT DEFAULT ''"},
          {"promotion_id", "INTEGER"},
          {"promotion_discount", "REAL DEFAULT 0"},
          {"loyalty_points_redeemed", "REAL DEFAULT 0"},
          {"loyalty_discount_amount", "REAL DEFAULT 0"},
          {"punch_card_redeemed", "INTEGER DEFAULT 0"},
          {"staff_id", "INTEGER"},
          {"staff_name", "TEXT DEFAULT ''"},
          {"updated_by_staff_id", "INTEGER"},
          {"updated_by_staff_name", "TEXT DEFAULT ''"}}},
        {"invoice_lines",
         {{"invoice_id", "INTEGER"},
          {"item_id", "INTEGER"},
          {"name", "TEXT"},
          {"qty", "REAL"},
          {"price", "REAL"},
          {"tax_percent", "REAL DEFAULT 0"},
          {"unit", "TEXT DEFAULT ''"},
          {"variant_label", "TEXT DEFAULT ''"},
          {"notes", "TEXT DEFAULT ''"}}},
        {"quick_sale_tiles", {{"item_id", "INTEGER NOT NULL"}, {"sort_order", "INTEGER NOT NULL DEFAULT 0"}}},
        {"invoice_payments",
         {{"invoice_id", "INTEGER NOT NULL"},
          {"method", "TEXT NOT NULL"},
          {"amount", "REAL NOT NULL DEFAULT 0"},
          {"gift_card_id", "INTEGER"}}},
        {"cash_sessions",
         {{"opened_at", "TEXT NOT NULL"},
          {"closed_at", "TEXT"},
          {"opening_amount", "REAL NOT NULL DEFAULT 0"},
          {"expected_closing_amount", "REAL"},
          {"actual_closing_amount", "REAL"},
          {"note", "TEXT DEFAULT ''"},
          {"opened_by_staff_id", "INTEGER"},
          {"opened_by_staff_name", "TEXT DEFAULT ''"},
          {"closed_by_staff_id", "INTEGER"},
          {"closed_by_staff_name", "TEXT DEFAULT ''"}}},
        {"loyalty_accounts",
         {{"customer_id", "INTEGER NOT NULL"},
          {"points_balance", "REAL NOT NULL DEFAULT 0"},
          {"punch_count", "INTEGER NOT NULL DEFAULT 0"}}},
        {"loyalty_ledger",
         {{"loyalty_account_id", "INTEGER NOT NULL"},
          {"invoice_id", "INTEGER"},
          {"kind", "TEXT NOT NULL"},
          {"points_delta", "REAL NOT NULL DEFAULT 0"},
          {"punch_delta", "INTEGER NOT NULL DEFAULT 0"},
          {"created_at", "TEXT NOT NULL"}}},
        {"promotions",
         {{"name", "TEXT NOT NULL"},
          {"kind", "TEXT NOT NULL"},
          {"value", "REAL NOT NULL DEFAULT 0"},
          {"active", "INTEGER NOT NULL DEFAULT 1"},
          {"start_date", "TEXT"},
          {"end_date", "TEXT"},
          {"created_by_staff_id", kAttrId},
          {"created_by_staff_name", kAttrName},
          {"updated_by_staff_id", kAttrId},
          {"updated_by_staff_name", kAttrName}}},
        {"promotion_items", {{"promotion_id", "INTEGER NOT NULL"}, {"item_id", "INTEGER NOT NULL"}}},
        {"tabs",
         {{"name", "TEXT NOT NULL DEFAULT ''"},
          {"customer_id", "INTEGER"},
          {"opened_at", "TEXT NOT NULL"},
          {"closed_at", "TEXT"},
          {"invoice_id", "INTEGER"},
          {"note", "TEXT DEFAULT ''"},
          {"table_id", "INTEGER"}}},
        {"tab_lines",
         {{"tab_id", "INTEGER NOT NULL"},
          {"item_id", "INTEGER"},
          {"name", "TEXT"},
          {"qty", "REAL"},
          {"price", "REAL"},
          {"tax_percent", "REAL DEFAULT 0"},
          {"unit", "TEXT DEFAULT ''"},
          {"variant_label", "TEXT DEFAULT ''"},
          {"notes", "TEXT DEFAULT ''"},
          {"seat", "INTEGER"}}},
        {"staff",
         {{"name", "TEXT NOT NULL"},
          {"pin_hash", "TEXT NOT NULL"},
          {"pin_salt", "TEXT NOT NULL"},
          {"permissions", "TEXT NOT NULL DEFAULT ''"},
          {"active", "INTEGER NOT NULL DEFAULT 1"},
          {"created_by_staff_id", kAttrId},
          {"created_by_staff_name", kAttrName},
          {"updated_by_staff_id", kAttrId},
          {"updated_by_staff_name", kAttrName}}},
        {"restaurant_tables",
         {{"name", "TEXT NOT NULL"},
          {"seats", "INTEGER DEFAULT 4"},
          {"pos_x", "REAL DEFAULT 0"},
          {"pos_y", "REAL DEFAULT 0"},
          {"active", "INTEGER NOT NULL DEFAULT 1"}}},
        {"gift_cards",
         {{"code", "TEXT NOT NULL"},
          {"customer_id", "INTEGER"},
          {"balance", "REAL NOT NULL DEFAULT 0"},
          {"issued_at", "TEXT NOT NULL"},
          {"expires_at", "TEXT"},
          {"active", "INTEGER NOT NULL DEFAULT 1"},
          {"created_by_staff_id", "INTEGER"},
          {"created_by_staff_name", "TEXT DEFAULT ''"}}},
        {"gift_card_ledger",
         {{"gift_card_id", "INTEGER NOT NULL"},
          {"invoice_id", "INTEGER"},
          {"kind", "TEXT NOT NULL"},
          {"amount_delta", "REAL NOT NULL DEFAULT 0"},
          {"created_at", "TEXT NOT NULL"}}},
        {"purchase_orders",
         {{"supplier_name", "TEXT DEFAULT ''"},
          {"status", "TEXT NOT NULL DEFAULT 'ordered'"},
          {"created_at", "TEXT NOT NULL"},
          {"received_at", "TEXT"},
          {"note", "TEXT DEFAULT ''"},
          {"created_by_staff_id", "INTEGER"},
          {"created_by_staff_name", "TEXT DEFAULT ''"}}},
        {"purchase_order_lines",
         {{"purchase_order_id", "INTEGER NOT NULL"},
          {"item_id", "INTEGER"},
          {"name", "TEXT"},
          {"qty_ordered", "REAL NOT NULL DEFAULT 0"},
          {"qty_received", "REAL NOT NULL DEFAULT 0"},
          {"unit_cost", "REAL NOT NULL DEFAULT 0"}}},
    };
    return t;
}

const Table &table(const char *name)
{
    for (const Table &t : tables()) {
        if (qstrcmp(t.name, name) == 0)
            return t;
    }
    throw DbError(std::string("No such table in the schema: ") + name);
}

const char *decl(const char *tableName, const char *column)
{
    for (const Column &c : table(tableName).columns) {
        if (qstrcmp(c.name, column) == 0)
            return c.decl;
    }
    throw DbError(std::string("No such column in the schema: ") + tableName + "." + column);
}

// CREATE TABLE with the given columns (all of them when `only` is empty).
QString createSql(const char *tableName, std::initializer_list<const char *> only = {})
{
    QStringList parts{QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")};
    if (only.size() == 0) {
        for (const Column &c : table(tableName).columns)
            parts << QString::fromLatin1(c.name) + QLatin1Char(' ') + QString::fromLatin1(c.decl);
    } else {
        for (const char *col : only) {
            if (qstrcmp(col, "id") == 0)
                continue;
            parts << QString::fromLatin1(col) + QLatin1Char(' ') + QString::fromLatin1(decl(tableName, col));
        }
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(QString::fromLatin1(tableName), parts.join(QStringLiteral(", ")));
}

QString addSql(const char *tableName, const char *column)
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
        .arg(QString::fromLatin1(tableName), QString::fromLatin1(column), QString::fromLatin1(decl(tableName, column)));
}

const char *const kLoyaltyIndex = "CREATE UNIQUE INDEX idx_loyalty_customer ON loyalty_accounts(customer_id)";
const char *const kGiftCardIndex = "CREATE UNIQUE INDEX idx_gift_card_code ON gift_cards(code)";

void createSpeedIndexes(SqlConn &c);

void createSchema(SqlConn &c)
{
    for (const Table &t : tables()) {
        c.exec(createSql(t.name));
        if (qstrcmp(t.name, "loyalty_accounts") == 0)
            c.exec(QString::fromLatin1(kLoyaltyIndex));
        if (qstrcmp(t.name, "gift_cards") == 0)
            c.exec(QString::fromLatin1(kGiftCardIndex));
    }
    // The walk-in customer: every other column takes its default.
    c.execute(QStringLiteral("INSERT INTO customers (is_default) VALUES (1)"));
    // On empty tables they cost nothing.
    createSpeedIndexes(c);
}

void add(SqlConn &c, const char *t, std::initializer_list<const char *> cols)
{
    for (const char *col : cols)
        c.exec(addSql(t, col));
}

void upgradeSchema(SqlConn &c, int old)
{
    if (old < 2)
        add(c, "items", {"barcode"});
    if (old < 3) {
        add(c, "customers", {"vat_id"});
        add(c, "invoice_lines", {"tax_percent"});
        add(c, "invoices", {"reverse_charge"});
        // Lines written before they had a rate of their own take their document's rate.
        c.exec(QStringLiteral("UPDATE invoice_lines SET tax_percent = (SELECT invoices.tax_percent FROM invoices "
                              "WHERE invoices.id = invoice_lines.invoice_id) "
                              "WHERE tax_percent IS 0 OR tax_percent IS NULL"));
    }
    if (old < 4)
        add(c, "items", {"tax_percent"});
    if (old < 5) {
        add(c, "items", {"photo_base64", "unit", "parent_item_id", "variant_label"});
        add(c, "customers", {"notes"});
        add(c, "invoice_lines", {"unit", "variant_label"});
    }
    if (old < 6)
        c.exec(createSql("quick_sale_tiles"));
    if (old < 7) {
        add(c, "invoices", {"tip_amount"});
        c.exec(createSql("invoice_payments", {"id", "invoice_id", "method", "amount"}));
    }
    if (old < 8)
        add(c, "invoices", {"related_invoice_id", "return_reason"});
    if (old < 9)
        c.exec(createSql("cash_sessions", {"id", "opened_at", "closed_at", "opening_amount",
                                           "expected_closing_amount", "actual_closing_amount", "note"}));
    if (old < 10) {
        add(c, "invoices", {"promotion_id", "promotion_discount", "loyalty_points_redeemed",
                            "loyalty_discount_amount", "punch_card_redeemed"});
        c.exec(createSql("loyalty_accounts"));
        c.exec(QString::fromLatin1(kLoyaltyIndex));
        c.exec(createSql("loyalty_ledger"));
        c.exec(createSql("promotions", {"id", "name", "kind", "value", "active"}));
    }
    if (old < 11) {
        add(c, "promotions", {"start_date", "end_date"});
        c.exec(createSql("promotion_items"));
    }
    if (old < 12) {
        c.exec(createSql("tabs", {"id", "name", "customer_id", "opened_at", "closed_at", "invoice_id", "note"}));
        c.exec(createSql("tab_lines", {"id", "tab_id", "item_id", "name", "qty", "price", "tax_percent", "unit",
                                       "variant_label"}));
    }
    if (old < 13) {
        c.exec(createSql("staff", {"id", "name", "pin_hash", "pin_salt", "permissions", "active"}));
        add(c, "invoices", {"staff_id", "staff_name"});
        add(c, "cash_sessions",
            {"opened_by_staff_id", "opened_by_staff_name", "closed_by_staff_id", "closed_by_staff_name"});
    }
    if (old < 14) {
        for (const char *t : {"items", "customers", "promotions", "staff"})
            add(c, t, {"created_by_staff_id", "created_by_staff_name", "updated_by_staff_id", "updated_by_staff_name"});
        add(c, "invoices", {"updated_by_staff_id", "updated_by_staff_name"});
    }
    if (old < 15) {
        c.exec(createSql("restaurant_tables"));
        add(c, "tabs", {"table_id"});
    }
    if (old < 16) {
        add(c, "tab_lines", {"notes", "seat"});
        add(c, "invoice_lines", {"notes"});
    }
    if (old < 17) {
        c.exec(createSql("gift_cards"));
        c.exec(QString::fromLatin1(kGiftCardIndex));
        c.exec(createSql("gift_card_ledger"));
        add(c, "invoice_payments", {"gift_card_id"});
    }
    if (old < 18)
        add(c, "items", {"reorder_threshold"});
    if (old < 19) {
        c.exec(createSql("purchase_orders"));
        c.exec(createSql("purchase_order_lines"));
    }
}

int userVersion(SqlConn &c) { return int(c.scalar(QStringLiteral("PRAGMA user_version")).toLongLong()); }

// Indexes for speed alone: reading a document's lines, payments and loyalty movements, the
// period reports over the documents' dates, and the document list's item filter (which would
// otherwise read every line on file for each page). They change nothing an older version of the
// program reads, so the schema version stays. A new file gets them with its tables; a file
// written by a version without them gets them from buildSpeedIndexes, after the first screen.
struct SpeedIndex
{
    const char *name;
    const char *sql;
};
const SpeedIndex kSpeedIndexes[] = {
    // The dashboard's pass over a period's lines finds them, and all it reads of them, in here,
    // without a look into the table for every line. It also finds a document's lines, for reading
    // and deleting them, as it begins with the document.
    {"idx_invoice_lines_figures",
     "CREATE INDEX IF NOT EXISTS idx_invoice_lines_figures ON invoice_lines(invoice_id, name, qty, price, "
     "tax_percent)"},
    {"idx_invoice_payments_invoice",
     "CREATE INDEX IF NOT EXISTS idx_invoice_payments_invoice ON invoice_payments(invoice_id)"},
    {"idx_loyalty_ledger_invoice",
     "CREATE INDEX IF NOT EXISTS idx_loyalty_ledger_invoice ON loyalty_ledger(invoice_id)"},
    {"idx_invoices_date", "CREATE INDEX IF NOT EXISTS idx_invoices_date ON invoices(date)"},
    {"idx_invoice_lines_item", "CREATE INDEX IF NOT EXISTS idx_invoice_lines_item ON invoice_lines(item_id)"},
    // The dashboard's smaller figures over a long period: each holds only the documents its
    // figure counts, so a year's returns, promotions or loyalty discounts are found without
    // passing every document of the year.
    {"idx_invoices_returns",
     "CREATE INDEX IF NOT EXISTS idx_invoices_returns ON invoices(date) WHERE doc_type = 'return'"},
    {"idx_invoices_promotions",
     "CREATE INDEX IF NOT EXISTS idx_invoices_promotions ON invoices(date) WHERE promotion_id IS NOT NULL"},
    {"idx_invoices_loyalty_discounts",
     "CREATE INDEX IF NOT EXISTS idx_invoices_loyalty_discounts ON invoices(date) WHERE loyalty_discount_amount > 0"},
    // The highest document number of a prefix, read inside every numbered write, found by length
    // and text rather than by passing every document.
    {"idx_invoices_number_length",
     "CREATE INDEX IF NOT EXISTS idx_invoices_number_length ON invoices(length(number), number)"},
    {"idx_loyalty_ledger_created",
     "CREATE INDEX IF NOT EXISTS idx_loyalty_ledger_created ON loyalty_ledger(created_at, kind, points_delta, "
     "punch_delta)"},
};
constexpr int kSpeedIndexCount = int(std::size(kSpeedIndexes));

// Made by earlier versions: the figures index, which begins with the same column, serves every
// read and delete it served, and each sale line paid an insert into it as well.
const char *const kNeedlessIndex = "idx_invoice_lines_invoice";

// Room for a year of a busy till's documents and lines (64 MB), so the dashboard read again over
// a long period, or the document list scrolled back, finds its pages in memory rather than
// reading them from the file once more.
constexpr qint64 kMmapBytes = 268435456;

// How long the worker must have had nothing to do before a build starts: operations that follow
// one another closely (the reads of a screen as it opens, each answer drawn before the next is
// asked) then find no build started in the gaps between them.
constexpr int kBuildQuietMs = 100;
// How often, in SQLite's steps, a build looks whether an operation waits (some microseconds).
constexpr int kBuildCheckSteps = 1000;
// How long an operation that arrives lets the build under way go on before it stops: long
// enough for the larger indexes of a busy till, which take longer than a user at work pauses,
// to be built between two actions, and short enough that the action hardly waits.
constexpr qint64 kBuildGraceNs = 150'000'000;
// How long a build waits for another program to let go of the file: a reader's moment, in
// waits of 2 ms.
constexpr int kBuildBusyTries = 100;

// SQLite's busy handler during a build: waits the moment, unless an operation waits.
struct BuildBusyWait
{
    int (*yield)(void *);
    void *db;
};

int waitForOtherProgram(void *wait, int tries)
{
    const auto *w = static_cast<const BuildBusyWait *>(wait);
    if (tries >= kBuildBusyTries || w->yield(w->db))
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return 1;
}

bool hasIndex(SqlConn &c, const char *name)
{
    return c
        .scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='index' AND name=?"),
                {QString::fromLatin1(name)})
        .isValid();
}

void createSpeedIndexes(SqlConn &c)
{
    for (const SpeedIndex &i : kSpeedIndexes)
        c.exec(QString::fromLatin1(i.sql));
}

// Hands back the memory a build touched: SQLite's cache, the file's pages that the build read
// through the mapping (counted as the program's own while they stay mapped; mapped afresh, the
// file holds only what later reads touch), and the heap the sorting freed.
void releaseBuildMemory(SqlConn &c)
{
    sqlite3_db_release_memory(c.handle());
    c.exec(QStringLiteral("PRAGMA mmap_size = 0"));
    c.exec(QStringLiteral("PRAGMA mmap_size = %1").arg(kMmapBytes));
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Whether the file takes a write. SQLite opens a file it may not write for reading only; a
// writable file in a folder it may not write opens for writing all the same and fails at its
// first write, when SQLite can't make its journal beside it. A write begun and rolled back finds
// that out at open, before a sale does.
AppDb::WriteAccess probeWriteAccess(SqlConn &c)
{
    if (sqlite3_db_readonly(c.handle(), "main") == 1)
        return AppDb::WriteAccess::ReadOnlyFile;
    // Another program holding the file shows that it takes writes: no need for the whole wait.
    sqlite3_busy_timeout(c.handle(), 250);
    struct RestoreWait
    {
        sqlite3 *db;
        ~RestoreWait() { sqlite3_busy_timeout(db, AppDb::kBusyTimeoutMs); }
    } restore{c.handle()};
    try {
        Transaction tx(c);
        // The header rewritten with the value it holds: the journal is made, nothing changes, and
        // the transaction rolls back.
        c.exec(QStringLiteral("PRAGMA user_version = %1").arg(userVersion(c)));
    } catch (const DbError &e) {
        // Another program writing the file just now: the file takes writes, only not this moment.
        if (isBusy(e.code()))
            return AppDb::WriteAccess::Writable;
        qWarning("The database takes no write: %s", e.what());
        return AppDb::WriteAccess::Refused;
    }
    return AppDb::WriteAccess::Writable;
}

// A version the program has no steps for: it would run nothing and then stamp the file as
// current, so the file is refused and left as it is.
void checkKnownVersion(int v, const QString &path)
{
    if (v > AppDb::kSchemaVersion || v < 0)
        throw DbVersionError(QStringLiteral("The database %1 has schema version %2, which this version of "
                                            "Tillora can't open (it knows versions 0 to %3)")
                                 .arg(path)
                                 .arg(v)
                                 .arg(AppDb::kSchemaVersion)
                                 .toStdString(),
                             v);
}

} // namespace

// ---------------------------------------------------------------- AppDb

DbProblem dbProblemOf(const std::exception &e)
{
    if (const auto *v = dynamic_cast<const DbVersionError *>(&e))
        return v->version() > AppDb::kSchemaVersion ? DbProblem::NewerFile : DbProblem::UnreadableFile;
    const auto *db = dynamic_cast<const DbError *>(&e);
    if (!db)
        return DbProblem::Other;
    switch (db->code() & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return DbProblem::UnreadableFile;
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return DbProblem::NotWritable;
    case SQLITE_BUSY:
        return DbProblem::Busy;
    default:
        return DbProblem::Other;
    }
}

QString AppDb::defaultPath()
{
    return QDir::current().filePath(QStringLiteral("databases/korvanta.db"));
}

AppDb &AppDb::instance()
{
    static AppDb *db = new AppDb(defaultPath());
    return *db;
}

AppDb::AppDb(const QString &path) : _path(path)
{
    _pool.setMaxThreadCount(1);
    _pool.setExpiryTimeout(-1);
}

AppDb::~AppDb()
{
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _closing = true;
    }
    _queueChanged.notify_all();
    _pool.waitForDone();
    // The connection belongs to the worker; with the pool idle it is safe to close it here.
    _conn.reset();
}

SqlConn &AppDb::connection()
{
    if (!_conn)
        open();
    return *_conn;
}

void AppDb::open()
{
    const QFileInfo info(_path);
    if (!QDir().mkpath(info.absolutePath()))
        throw DbError(QStringLiteral("Could not create the folder %1").arg(info.absolutePath()).toStdString(),
                      SQLITE_CANTOPEN);

    sqlite3 *raw = nullptr;
    // The connection lives on the one worker thread and serves one operation at a time, so it
    // needs no lock of its own: with one, every column read of a long list took and released it.
    const int rc = sqlite3_open_v2(_path.toUtf8().constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(raw);
        throw DbError(QStringLiteral("Could not open %1: %2").arg(_path, msg).toStdString(), rc);
    }
    // Writes wait a moment for a file that another program holds, instead of failing at once.
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    auto conn = std::make_unique<SqlConn>(raw);
    conn->exec(QStringLiteral("PRAGMA mmap_size = %1").arg(kMmapBytes));
    // A failure below drops `conn`, which closes the file: the next operation opens it again.
    checkKnownVersion(userVersion(*conn), _path);
    if (userVersion(*conn) < kSchemaVersion) {
        Transaction tx(*conn, "BEGIN EXCLUSIVE");
        const int old = userVersion(*conn);
        checkKnownVersion(old, _path);
        if (old == 0)
            createSchema(*conn);
        else
            upgradeSchema(*conn, old);
        conn->exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
        tx.commit();
    }
    _access = probeWriteAccess(*conn);
    // A file without the speed indexes opens as fast as any other: they are built later, by
    // buildSpeedIndexes, between other operations.
    _conn = std::move(conn);
}

QFuture<AppDb::WriteAccess> AppDb::writeAccess()
{
    return run([this](SqlConn &) { return _access; });
}

// ---------------------------------------------------------------- speed indexes

struct AppDb::IndexBuild
{
    QPromise<void> promise;
    bool examined = false;
    bool dropNeedless = false;
    QList<int> missing; // into kSpeedIndexes
    bool touched = false;
};

namespace {

qint64 steadyNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

void AppDb::queued()
{
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        if (_waiting.fetch_add(1) == 0)
            _waitingSinceNs.store(steadyNs());
    }
    _queueChanged.notify_all();
}

void AppDb::started()
{
    --_waiting;
}

bool AppDb::stayedIdle(int ms)
{
    std::unique_lock<std::mutex> lock(_queueMutex);
    return !_queueChanged.wait_for(lock, std::chrono::milliseconds(ms),
                                   [this] { return _waiting.load() > 0 || _closing.load(); });
}

int AppDb::yieldToOperations(void *db)
{
    const auto *self = static_cast<const AppDb *>(db);
    if (self->_closing.load(std::memory_order_relaxed))
        return 1;
    return self->_waiting.load() > 0 && steadyNs() - self->_waitingSinceNs.load() >= kBuildGraceNs;
}

QFuture<void> AppDb::buildSpeedIndexes()
{
    std::lock_guard<std::mutex> lock(_buildMutex);
    if (_build && !_build->promise.future().isFinished())
        return _build->promise.future();
    _build = std::make_shared<IndexBuild>();
    _build->promise.start();
    QFuture<void> future = _build->promise.future();
    queueBuildStep(_build);
    return future;
}

void AppDb::queueBuildStep(const std::shared_ptr<IndexBuild> &build)
{
    if (_closing) {
        build->promise.finish();
        return;
    }
    // Below every operation: the pool starts the higher priority first.
    _pool.start([this, build] { buildStep(build); }, -1);
}

void AppDb::buildStep(const std::shared_ptr<IndexBuild> &b)
{
    if (!stayedIdle(kBuildQuietMs)) {
        queueBuildStep(b);
        return;
    }
    try {
        SqlConn &c = connection();
        sqlite3 *h = c.handle();
        if (!b->examined) {
            b->examined = true;
            // A file that takes no write works as before, only slower, and stays as it is.
            if (_access != WriteAccess::Writable) {
                b->promise.finish();
                return;
            }
            b->dropNeedless = hasIndex(c, kNeedlessIndex);
            for (int i = 0; i < kSpeedIndexCount; ++i)
                if (!hasIndex(c, kSpeedIndexes[i].name))
                    b->missing << i;
        }
        if (b->dropNeedless || !b->missing.isEmpty()) {
            // The needless index goes last: until the figures index stands, it finds a document's lines.
            const bool dropping = b->missing.isEmpty();
            const QString sql =
                dropping ? QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(kNeedlessIndex))
                         : QString::fromLatin1(kSpeedIndexes[b->missing.first()].sql);
            b->touched = true;
            // Another program that holds the file is waited for a moment only, and not at all
            // once an operation waits: the next start tries again.
            BuildBusyWait wait{&AppDb::yieldToOperations, this};
            sqlite3_busy_handler(h, &waitForOtherProgram, &wait);
            auto restore = qScopeGuard([h] {
                sqlite3_progress_handler(h, 0, nullptr, nullptr);
                sqlite3_busy_timeout(h, kBusyTimeoutMs);
            });
            c.exec(QStringLiteral("BEGIN IMMEDIATE"));
            try {
                // Gives way to any operation that arrives: the statement stops, and all of it is undone.
                sqlite3_progress_handler(h, kBuildCheckSteps, &AppDb::yieldToOperations, this);
                c.exec(sql);
                // A finished build is kept, whatever arrives now.
                sqlite3_progress_handler(h, 0, nullptr, nullptr);
                c.exec(QStringLiteral("COMMIT"));
            } catch (...) {
                sqlite3_progress_handler(h, 0, nullptr, nullptr);
                sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
            if (dropping)
                b->dropNeedless = false;
            else
                b->missing.removeFirst();
        }
    } catch (const DbError &e) {
        const int code = e.code() & 0xff;
        const bool gaveWay = code == SQLITE_INTERRUPT || (code == SQLITE_BUSY && _waiting.load() > 0);
        if (gaveWay && !_closing) {
            queueBuildStep(b);
            return;
        }
        if (!_closing)
            qWarning("Indexes not created: %s", e.what());
        b->missing.clear();
        b->dropNeedless = false;
    } catch (const std::exception &e) {
        qWarning("Indexes not created: %s", e.what());
        b->missing.clear();
        b->dropNeedless = false;
    }
    if ((b->dropNeedless || !b->missing.isEmpty()) && !_closing) {
        queueBuildStep(b);
        return;
    }
    if (b->touched && _conn) {
        try {
            releaseBuildMemory(*_conn);
        } catch (const std::exception &e) {
            qWarning("Memory of the index build not released: %s", e.what());
        }
    }
    b->promise.finish();
}

QFuture<bool> AppDb::isReadOnly()
{
    return run([this](SqlConn &) { return _access != WriteAccess::Writable; });
}

// ---------------------------------------------------------------- staff

QFuture<QList<Staff>> AppDb::staffList(bool activeOnly)
{
    return run([activeOnly](SqlConn &c) {
        const QString sql = activeOnly ? QStringLiteral("SELECT * FROM staff WHERE active=1 ORDER BY name COLLATE NOCASE")
                                       : QStringLiteral("SELECT * FROM staff ORDER BY name COLLATE NOCASE");
        QList<Staff> out;
        for (const QVariantMap &r : c.query(sql))
            out << Staff::fromMap(r);
        return out;
    });
}

// ---------------------------------------------------------------- shared steps

qint64 dbrows::ensureLoyaltyAccountTx(SqlConn &c, qint64 customerId)
{
    const QVariant id =
        c.scalar(QStringLiteral("SELECT id FROM loyalty_accounts WHERE customer_id=? LIMIT 1"), {customerId});
    if (id.isValid())
        return id.toLongLong();
    return c.insert(QStringLiteral("loyalty_accounts"), {{QStringLiteral("customer_id"), customerId}});
}

QMap<QString, double> dbrows::paymentTotalsTx(SqlConn &c, const QString &from, const QString &to)
{
    QMap<QString, double> totals;
    for (const QVariantMap &r : c.query(QStringLiteral("SELECT p.method AS method, SUM(p.amount) AS total FROM "
                                                       "invoice_payments p JOIN invoices i ON i.id = p.invoice_id "
                                                       "WHERE i.date >= ? AND i.date <= ? GROUP BY p.method"),
                                        {from, to}))
        totals.insert(r.value(QStringLiteral("method")).toString(), r.value(QStringLiteral("total")).toDouble());
    return totals;
}
