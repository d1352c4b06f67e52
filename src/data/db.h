#pragma once

#include "document_numbering.h"
#include "models.h"

#include <QFuture>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QVariantList>
#include <QPromise>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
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

// The file holds a schema version this program has no steps for (made by a newer Tillora, or
// not by Tillora at all); the file is left as it is.
class DbVersionError : public DbError
{
public:
    DbVersionError(const std::string &msg, int version) : DbError(msg), _version(version) {}
    int version() const { return _version; }

private:
    int _version;
};

// No document number is left: the counter has reached its largest value. Nothing was written.
class NumbersUsedUpError : public DbError
{
public:
    using DbError::DbError;
};

// A staff write refused because afterwards no active member would hold "manageStaff", so
// nobody could manage staff again. Nothing was written.
class StaffLockoutError : public DbError
{
public:
    StaffLockoutError() : DbError("At least one active staff member must keep the manageStaff permission") {}
};

// The obstacles that keep the database from opening, each with its own way out.
enum class DbProblem
{
    NewerFile,      // a newer Tillora's file: that Tillora opens it
    UnreadableFile, // damaged or not a database: move it away or restore a backup
    NotWritable,    // the folder (or the file) may not be written: its permissions
    Busy,           // another program held the file for longer than the wait: close it or wait
    Other
};
// The kind of obstacle that a failed operation reports.
DbProblem dbProblemOf(const std::exception &e);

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
    // Steps through the rows of a query, handing each to `row` as it comes, without building
    // maps: for the reads that fold many rows into a few figures.
    void forEach(const QString &sql, const QVariantList &args, const std::function<void(sqlite3_stmt *)> &row);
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

// The loyalty settings that a sale is booked under, copied from the settings when the sale is
// handed to the database: the settings object belongs to the interface thread.
struct LoyaltyRules
{
    QString mode = QStringLiteral("none"); // "none", "points" or "punchcard"
    double pointsPerCurrency = 1.0;
    qint64 punchCardTarget = 10;
};

// The one database object. It alone runs SQL, on a worker thread of its own, one operation
// (a statement or a whole transaction) at a time. The file is opened, created or upgraded by
// the first operation; when that fails, the next operation tries again.
class AppDb
{
public:
    static constexpr int kSchemaVersion = 19;
    // How long a statement waits for a lock that another program holds on the file (a backup
    // tool, an SQLite shell) before it fails with the dbBusy text.
    static constexpr int kBusyTimeoutMs = 5000;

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
        queued();
        _pool.start([this, promise, fn = std::move(fn)]() mutable {
            started();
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

    using OptDate = std::optional<QDateTime>;

    // Makes the indexes that only speed depends on where the file lacks them (a file written by
    // a version without them; a new file gets them with its tables), and drops the one they made
    // needless. Each index is built on its own, on the worker, only while no other operation
    // waits; one that an operation arrives during gives way at once, undone, and starts again
    // once the worker is free, so no operation waits long for a build.
    // A file that may only be read, or that can't be opened, is left as it is; one that another
    // program holds is left until the next start. The memory the builds touched is given back
    // afterwards. The future finishes when nothing is left to build or the build gave up; a
    // second call while one runs answers the same future.
    QFuture<void> buildSpeedIndexes();

    // ---- catalog, customers, promotions, quick-sale tiles
    // (db_catalog.cpp)
    QFuture<QList<Item>> items(const QString &q = {});
    // The register's catalog: what `items` answers, without the photo texts, so a search
    // reads no picture; the tiles fetch theirs with itemPhotos as they first show.
    // (db_catalog_tiles.cpp)
    QFuture<QList<Item>> catalogItems(const QString &q = {});
    // The photo texts of the given items by id; items without a photo are left out.
    QFuture<QHash<qint64, QString>> itemPhotos(const QList<qint64> &ids);
    QFuture<std::optional<Item>> itemById(qint64 id);
    QFuture<std::optional<Item>> itemByBarcode(const QString &code);
    QFuture<QList<Item>> itemVariants(qint64 parentId);
    QFuture<bool> hasVariants(qint64 itemId);
    QFuture<qint64> insertItem(const Item &item);
    QFuture<void> updateItem(const Item &item);
    QFuture<void> deleteItem(qint64 id);
    QFuture<QList<Item>> lowStockItems();
    QFuture<QList<Item>> quickSaleItems();
    QFuture<void> setQuickSaleTiles(const QList<qint64> &itemIds);

    QFuture<QList<Customer>> customers();
    QFuture<std::optional<Customer>> customerById(qint64 id);
    QFuture<Customer> defaultCustomer();
    QFuture<qint64> insertCustomer(const Customer &c);
    QFuture<void> updateCustomer(const Customer &c);
    QFuture<void> deleteCustomer(qint64 id);

    QFuture<QList<Promotion>> promotions(bool activeOnly = false);
    QFuture<QList<Promotion>> livePromotions(const QSet<qint64> &itemIds);
    QFuture<QList<qint64>> promotionItemIds(qint64 promotionId);
    QFuture<void> deletePromotion(qint64 id);
    // Inserts (no id) or rewrites the promotion and replaces its item list, in one transaction,
    // so a failure leaves neither half. Gives the promotion's id.
    QFuture<qint64> savePromotionWithItems(const Promotion &p, const QList<qint64> &itemIds);

    // ---- documents and the sale-saving transaction
    // (db_documents.cpp)
    // A new document that takes its number inside the write that stores it: after "BEGIN
    // IMMEDIATE", the larger of the counter and one above the highest number of the prefix on
    // file, so no other program writing the same file, and no document deleted since, can have
    // it. A write that fails uses no number. Fails with NumbersUsedUpError, writing nothing, when
    // the counter has no number left. The result's `nextCounter` is where the counter goes on
    // from afterwards; it stops at its largest value. The sale's loyalty follows `loyalty`, the
    // settings' rules as they stood when the sale was handed over. With `closeTab`, the tab is
    // closed by the new document in the same transaction, so a sale never stands while the tab
    // it paid stays open to be charged again.
    QFuture<NumberedDocument> insertNumbered(const Invoice &doc, const DocumentNumbering &numbering,
                                             const LoyaltyRules &loyalty, OptId closeTab = {});
    // An exchange: the return and its replacement receipt, each numbered as insertNumbered
    // numbers (the return's the lower number), written in one transaction, so a failure leaves
    // neither and uses neither number.
    QFuture<NumberedExchange> insertNumberedExchange(const Invoice &returned, const Invoice &replacement,
                                                     const DocumentNumbering &numbering,
                                                     const LoyaltyRules &loyalty);
    // Whether the file can't be written: opened for reading only, or refusing the write that
    // its open tried (a folder where SQLite can't make its journal, a full disk), so nothing
    // can be saved.
    QFuture<bool> isReadOnly();
    // The same, with what stands in the way.
    enum class WriteAccess
    {
        Writable,
        ReadOnlyFile, // the file may only be read
        Refused       // the file opens for writing, but a write fails
    };
    QFuture<WriteAccess> writeAccess();
    QFuture<void> updateInvoice(const Invoice &doc);
    QFuture<void> deleteInvoice(qint64 id);
    // The documents, newest first, with bounds given as date texts (dayStartText/dayEndText of
    // format.h, so a whole day admits every date text of it), and optionally only those holding
    // a line of an item or made out to a customer.
    struct InvoiceQuery
    {
        std::optional<QString> fromText;
        std::optional<QString> toText;
        std::optional<qint64> itemId;
        std::optional<qint64> customerId;
    };
    QFuture<QList<Invoice>> invoices(const InvoiceQuery &query);
    // A page of the document list: the entry's columns only (id, number, date, customer name,
    // total, type; no lines or payments), newest first, at most `limit` entries older than
    // `belowId` (none: from the newest). With `throughId` it reads on, page after page, until it
    // has passed that entry, so a list read again can reach the entry it was showing. `more`
    // tells whether older entries follow. Ids only grow, so a document added or deleted between
    // two pages neither shifts nor doubles the entries of the next one.
    struct DocumentPage
    {
        QList<DocumentEntry> documents;
        bool more = false;
    };
    QFuture<DocumentPage> documentPage(const InvoiceQuery &query, std::optional<qint64> belowId, int limit,
                                       std::optional<qint64> throughId = {});
    QFuture<std::optional<Invoice>> invoice(qint64 id);
    QFuture<QList<Invoice>> returnsFor(qint64 invoiceId);

    // ---- tabs, tables, staff, cash sessions, gift cards, loyalty, purchase orders
    // (db_operations.cpp; the staff writes in db_staff.cpp)
    QFuture<QList<SaleTab>> openTabs();
    QFuture<std::optional<SaleTab>> tab(qint64 id);
    QFuture<std::optional<SaleTab>> tabForInvoice(qint64 invoiceId);
    QFuture<qint64> openTab(const QString &name, OptId customerId = {}, OptId tableId = {});
    // A new tab with its lines, in one transaction: a failure leaves no tab behind.
    QFuture<qint64> openTab(const QString &name, OptId customerId, OptId tableId,
                            const QList<SaleTabLine> &lines);
    QFuture<void> renameTab(qint64 tabId, const QString &name, OptId customerId);
    QFuture<void> saveTabLines(qint64 tabId, const QList<SaleTabLine> &lines);
    QFuture<void> cancelTab(qint64 tabId);

    QFuture<QList<RestaurantTable>> restaurantTables(bool activeOnly = false);
    QFuture<qint64> insertTable(const RestaurantTable &t);
    QFuture<void> updateTable(const RestaurantTable &t);
    QFuture<void> deactivateTable(qint64 id);

    QFuture<QList<Staff>> staffList(bool activeOnly = false);
    QFuture<qint64> insertStaff(const Staff &s);
    // Both fail with StaffLockoutError, and write nothing, when the change would leave no
    // active member holding "manageStaff" while one held it before.
    QFuture<void> updateStaff(const Staff &s);
    QFuture<void> deactivateStaff(qint64 id);
    // Writes only the PIN digest, its salt and the updater of one member.
    QFuture<void> updateStaffPin(qint64 id, const QString &pinHash, const QString &pinSalt, OptId updatedById,
                                 const QString &updatedByName);

    QFuture<std::optional<CashSession>> openSession();
    // Fails with "A cash session is already open" when one is.
    QFuture<qint64> openCashSession(OptId staffId, const QString &staffName, double openingAmount);
    QFuture<void> closeCashSession(qint64 sessionId, OptId staffId, const QString &staffName, double countedAmount);
    QFuture<QList<CashSession>> cashSessionHistory();

    QFuture<QList<GiftCard>> giftCards();
    QFuture<std::optional<GiftCard>> giftCardByCode(const QString &code);
    QFuture<QList<GiftCardLedgerEntry>> giftCardLedger(qint64 cardId);
    QFuture<qint64> issueGiftCard(const QString &code, OptId staffId, const QString &staffName, double amount);
    QFuture<void> deactivateGiftCard(qint64 id);

    QFuture<std::optional<LoyaltyAccount>> loyaltyAccountFor(qint64 customerId);
    QFuture<QList<LoyaltyLedgerEntry>> loyaltyLedgerFor(qint64 accountId);
    QFuture<void> adjustLoyaltyPoints(qint64 customerId, double delta);

    QFuture<QList<PurchaseOrder>> purchaseOrders();
    QFuture<QList<PurchaseOrderLine>> purchaseOrderLines(qint64 orderId);
    QFuture<std::optional<PurchaseOrder>> purchaseOrder(qint64 id);
    QFuture<qint64> insertPurchaseOrder(const PurchaseOrder &po);
    QFuture<void> cancelPurchaseOrder(qint64 id);
    QFuture<void> receivePurchaseOrderLine(qint64 lineId, double qty);

    // ---- report statistics
    // (db_stats.cpp) Each compares its own date column with the bounds, both included; a bound
    // that is absent leaves that side open. The bounds are texts compared as they are with the
    // stored ones, so a range of whole days can end at dayEndText (format.h) of its last day.
    struct TextBounds
    {
        std::optional<QString> fromText;
        std::optional<QString> toText;
    };
    QFuture<QList<PromotionUsageStat>> promotionUsage(const TextBounds &bounds);
    QFuture<LoyaltySummaryStat> loyaltySummary(const TextBounds &bounds);
    QFuture<ReturnsSummaryStat> returnsSummary(const TextBounds &bounds);
    QFuture<CashVarianceSummaryStat> cashVarianceSummary(const TextBounds &bounds);
    // The five names that lines were sold under with the highest revenue (quantity by price),
    // and the VAT by rate above 0, highest rate first, for one period: from one pass over its
    // lines that groups them here, as GROUP BY l.name and GROUP BY l.tax_percent would. On a long
    // period SQLite's sorting of every line for each GROUP BY took most of the time.
    struct LineStatistics
    {
        QList<TopItemStat> topItems;
        QList<VatByRateStat> vat;
    };
    QFuture<LineStatistics> lineStatistics(const TextBounds &bounds);
    // The summed totals by customer (id and name) and by staff member (id and name; documents
    // without one count for nobody), highest first, for one period, from one pass over its
    // documents.
    struct RevenueStatistics
    {
        QList<CustomerRevenueStat> customers;
        QList<StaffRevenueStat> staff;
    };
    QFuture<RevenueStatistics> revenueStatistics(const TextBounds &bounds);
    // The summed stored totals (the tip is not part of a total) of the documents dated from each
    // start on, one figure per start in order; every kind counts, a return with its total as
    // stored. One statement over the documents from the earliest start.
    QFuture<QList<double>> totalsSince(const QStringList &startTexts);
    // Method key to summed amount over the documents dated from `from` to `to`.
    QFuture<QMap<QString, double>> paymentTotals(const QDateTime &from, const QDateTime &to);


private:
    struct IndexBuild;

    SqlConn &connection();
    void open();
    // Counts the operations queued and not yet started, which a build gives way to.
    void queued();
    void started();
    // One step of the index build, run on the worker behind every operation queued.
    void buildStep(const std::shared_ptr<IndexBuild> &build);
    void queueBuildStep(const std::shared_ptr<IndexBuild> &build);
    // Waits while the worker has nothing else to do, up to `ms`; false as soon as an operation
    // is queued (or the database is going away).
    bool stayedIdle(int ms);
    // Whether a build under way stops for the operations waiting: once the first of them has
    // waited its moment, or the database is going away.
    static int yieldToOperations(void *db);

    QString _path;
    WriteAccess _access = WriteAccess::Writable; // learnt at open; touched only on the worker
    QThreadPool _pool;
    std::unique_ptr<SqlConn> _conn; // touched only on the worker
    std::mutex _queueMutex;
    std::condition_variable _queueChanged;
    std::atomic<int> _waiting{0};
    // When the operations waiting now began to wait (the steady clock, in nanoseconds).
    std::atomic<qint64> _waitingSinceNs{0};
    std::atomic<bool> _closing{false};
    std::mutex _buildMutex;
    std::shared_ptr<IndexBuild> _build; // under _buildMutex
};
