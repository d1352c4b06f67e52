#pragma once

#include "models.h"

#include <QFuture>
#include <QHash>
#include <QString>
#include <QThreadPool>
#include <QVariantList>
#include <QPromise>
#include <memory>
#include <stdexcept>
#include <type_traits>

struct sqlite3;
struct sqlite3_stmt;

// An SQLite failure, with SQLite's own message.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const std::string &msg, int code = 0) : std::runtime_error(msg), _code(code) {}
    int code() const { return _code; }

private:
    int _code;
};

// The open connection, used only on the database worker. Every value is bound; statements
// are prepared once per SQL text and kept.
class SqlConn
{
public:
    explicit SqlConn(sqlite3 *db);
    ~SqlConn();
    SqlConn(const SqlConn &) = delete;
    SqlConn &operator=(const SqlConn &) = delete;

    // Rows as maps from column name to value (integer, real, text, bytes or null).
    QList<QVariantMap> query(const QString &sql, const QVariantList &args = {});
    std::optional<QVariantMap> queryOne(const QString &sql, const QVariantList &args = {});
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &args = {});
    // Runs one statement; returns the number of rows it changed.
    int execute(const QString &sql, const QVariantList &args = {});
    // Inserts a row; the column names come from the program's own records, never from input.
    qint64 insert(const QString &table, const QVariantMap &values);
    // Updates the rows matching `where`; returns the number changed.
    int update(const QString &table, const QVariantMap &values, const QString &where,
               const QVariantList &whereArgs);
    // Runs statements without arguments (schema steps).
    void exec(const QString &sql);
    qint64 lastInsertId() const;
    int changes() const;

    sqlite3 *handle() const { return _db; }

private:
    sqlite3_stmt *prepare(const QString &sql, const QVariantList &args);
    [[noreturn]] void fail(const QString &what, int rc) const;

    sqlite3 *_db;
    QHash<QString, sqlite3_stmt *> _cache;
};

// A transaction that rolls back unless commit() ran, so an error anywhere inside leaves
// nothing behind.
class Transaction
{
public:
    explicit Transaction(SqlConn &c, const char *begin = "BEGIN IMMEDIATE");
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    SqlConn &_c;
    bool _done = false;
};

// The one database object. It alone runs SQL, on a worker thread of its own, one operation
// (a statement or a whole transaction) at a time. The file is opened, created or upgraded by
// the first operation; when that fails, the next operation tries again.
class AppDb
{
public:
    static constexpr int kSchemaVersion = 19;

    // The database of the program: "korvanta.db" in the folder "databases" below the working
    // directory.
    static AppDb &instance();
    static QString defaultPath();

    explicit AppDb(const QString &path);
    ~AppDb();
    AppDb(const AppDb &) = delete;
    AppDb &operator=(const AppDb &) = delete;

    QString path() const { return _path; }

    // Runs `fn` with the open connection on the worker; its result or its exception arrives
    // through the future.
    // The exception keeps its own type (DbError, RecordError), so `.onFailed` handlers and
    // `result()` see the original error and its message.
    template <class Fn> auto run(Fn fn) -> QFuture<std::invoke_result_t<Fn, SqlConn &>>
    {
        using R = std::invoke_result_t<Fn, SqlConn &>;
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        _pool.start([this, promise, fn = std::move(fn)]() mutable {
            try {
                if constexpr (std::is_void_v<R>)
                    fn(connection());
                else
                    promise->addResult(fn(connection()));
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // ---- catalog, customers, promotions, quick-sale tiles

    // ---- documents and the sale-saving transaction

    // ---- tabs, tables, staff, cash sessions, gift cards, loyalty, purchase orders

    QFuture<QList<Staff>> staffList(bool activeOnly = false);

    // ---- report statistics

private:
    SqlConn &connection();
    void open();

    QString _path;
    QThreadPool _pool;
    std::unique_ptr<SqlConn> _conn; // touched only on the worker
};
