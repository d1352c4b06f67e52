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
// A text column that is read but not kept: it must be text or null.
void checkText(const QVariantMap &m, const char *key);
// Writes an optional id as the value or null.
QVariant idValue(const OptId &id);
} // namespace row

// The stored form of a moment: local time, no zone, milliseconds, and microseconds when not 0.
QString isoText(const QDateTime &dt);
// Reads a stored moment; an invalid QDateTime when the text can't be read.
QDateTime parseIsoText(const QString &text);

// ---------------------------------------------------------------- documents

struct InvoiceLine
{
    OptId itemId;
    QString name;
    double qty = 0;
    double price = 0;
    double taxPercent = 0;
    QString unit;
    QString variantLabel;
    QString notes;

    static InvoiceLine fromMap(const QVariantMap &m);
};

struct InvoicePayment
{
    QString method = QStringLiteral("cash");
    double amount = 0;
    OptId giftCardId;

    static InvoicePayment fromMap(const QVariantMap &m);
};

// One document of any kind: an invoice, a till receipt or a return.
struct Invoice
{
    OptId id;
    QString number;
    QString docType = QStringLiteral("invoice");
    OptId customerId;
    QString customerName;
    QDateTime date;
    double discount = 0;
    double taxPercent = 0;
    double subtotal = 0;
    double total = 0;
    QList<InvoiceLine> lines;
    bool reverseCharge = false;
    QList<InvoicePayment> payments;
    double tipAmount = 0;
    OptId relatedInvoiceId;
    QString returnReason;
    OptId promotionId;
    double promotionDiscount = 0;
    double loyaltyPointsRedeemed = 0;
    double loyaltyDiscountAmount = 0;
    bool punchCardRedeemed = false;
    OptId staffId;
    QString staffName;
    OptId updatedByStaffId;
    QString updatedByStaffName;

    // Leaves lines and payments empty.
    static Invoice fromMap(const QVariantMap &m);
    // The 23 columns of the document row (no lines, no payments).
    QVariantMap toMap() const;

    double taxAmount() const;
    // Tax per rate, highest rate first.
    QList<QPair<double, double>> taxByRate() const;
};

// ---------------------------------------------------------------- master data

struct Item
{
    OptId id;
    QString name;
    double price = 0;
    std::optional<double> inventory;        // none: stock not tracked
    std::optional<double> reorderThreshold; // none: no alert
    QString barcode;
    std::optional<double> taxPercent; // none: the business country's first rate
    QString photoBase64;
    QString unit = QStringLiteral("pc");
    OptId parentItemId;
    QString variantLabel;
    OptId createdByStaffId;
    QString createdByStaffName;
    OptId updatedByStaffId;
    QString updatedByStaffName;

    static Item fromMap(const QVariantMap &m);
    QVariantMap toMap() const;
    // None when there is no photo; throws RecordError when the text is not Base64.
    std::optional<QByteArray> photoBytes() const;
};

struct Customer
{
    OptId id;
    QString name;
    QString dialCode;
    QString phone;
    QString email;
    QString address;
    bool isDefault = false;
    QString vatId;
    QString notes;
    OptId createdByStaffId;
    QString createdByStaffName;
    OptId updatedByStaffId;
    QString updatedByStaffName;

    static Customer fromMap(const QVariantMap &m);
    QVariantMap toMap() const;
    QString fullPhone() const;
    QString displayName(const QString &fallback) const;
};

struct Promotion
{
    OptId id;
    QString name;
    QString kind = QStringLiteral("percent_off");
    double value = 0;
    bool active = true;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    OptId createdByStaffId;
    QString createdByStaffName;
    OptId updatedByStaffId;
    QString updatedByStaffName;

    static Promotion fromMap(const QVariantMap &m);
    QVariantMap toMap() const;
    bool isLiveAt(const QDateTime &moment) const;
};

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

// The fifteen permission keys, in the order they are listed and granted.
const QStringList &permissionKeys();

// ---------------------------------------------------------------- operations

struct SaleTabLine
{
    OptId id;
    OptId tabId;
    OptId itemId;
    QString name;
    double qty = 0;
    double price = 0;
    double taxPercent = 0;
    QString unit;
    QString variantLabel;
    QString notes;
    std::optional<qint64> seat;

    static SaleTabLine fromMap(const QVariantMap &m);
};

struct SaleTab
{
    OptId id;
    QString name;
    OptId customerId;
    QDateTime openedAt;
    OptId tableId;
    QList<SaleTabLine> lines;

    static SaleTab fromMap(const QVariantMap &m);
    double total() const;
};

struct RestaurantTable
{
    OptId id;
    QString name;
    qint64 seats = 4;
    double posX = 0;
    double posY = 0;
    bool active = true;

    static RestaurantTable fromMap(const QVariantMap &m);
    QVariantMap toMap() const;
};

struct CashSession
{
    OptId id;
    QDateTime openedAt;
    double openingAmount = 0;
    std::optional<double> expectedClosingAmount;
    std::optional<double> actualClosingAmount;
    QString openedByStaffName;
    QString closedByStaffName;

    static CashSession fromMap(const QVariantMap &m);
};

struct GiftCard
{
    OptId id;
    QString code;
    double balance = 0;
    QDateTime issuedAt;
    bool active = true;

    static GiftCard fromMap(const QVariantMap &m);
};

struct GiftCardLedgerEntry
{
    QString kind;
    double amountDelta = 0;
    QDateTime createdAt;

    static GiftCardLedgerEntry fromMap(const QVariantMap &m);
};

struct LoyaltyAccount
{
    OptId id;
    double pointsBalance = 0;
    qint64 punchCount = 0;

    static LoyaltyAccount fromMap(const QVariantMap &m);
};

struct LoyaltyLedgerEntry
{
    QString kind;
    double pointsDelta = 0;
    qint64 punchDelta = 0;

    static LoyaltyLedgerEntry fromMap(const QVariantMap &m);
};

struct PurchaseOrderLine
{
    OptId id;
    OptId purchaseOrderId;
    OptId itemId;
    QString name;
    double qtyOrdered = 0;
    double qtyReceived = 0;
    double unitCost = 0;

    static PurchaseOrderLine fromMap(const QVariantMap &m);
    // What is still to come; never below 0.
    double remaining() const;
};

struct PurchaseOrder
{
    OptId id;
    QString supplierName;
    QString status = QStringLiteral("ordered");
    QDateTime createdAt = QDateTime::currentDateTime();
    std::optional<QDateTime> receivedAt;
    QString note;
    OptId createdByStaffId;
    QString createdByStaffName;
    QList<PurchaseOrderLine> lines;

    static PurchaseOrder fromMap(const QVariantMap &m);
    QVariantMap toMap() const;
};

// ---------------------------------------------------------------- report rows

struct TopItemStat
{
    QString name;
    double revenue = 0;
    static TopItemStat fromMap(const QVariantMap &m);
};

struct StaffRevenueStat
{
    QString name;
    double revenue = 0;
    static StaffRevenueStat fromMap(const QVariantMap &m);
};

struct CustomerRevenueStat
{
    QString name;
    double revenue = 0;
    static CustomerRevenueStat fromMap(const QVariantMap &m);
};

struct PromotionUsageStat
{
    QString name;
    qint64 uses = 0;
    double discount = 0;
    static PromotionUsageStat fromMap(const QVariantMap &m);
};

struct VatByRateStat
{
    double rate = 0;
    double vat = 0;
    static VatByRateStat fromMap(const QVariantMap &m);
};

struct CashVarianceSummaryStat
{
    qint64 count = 0;
    double variance = 0;
};

struct ReturnsSummaryStat
{
    qint64 count = 0;
    double total = 0;
};

struct LoyaltySummaryStat
{
    double pointsEarned = 0;
    double pointsRedeemed = 0;
    qint64 punches = 0;
    qint64 punchCardsRedeemed = 0;
    double discountTotal = 0;
};

// ---------------------------------------------------------------- reference entries

struct VatRate
{
    QString label;
    double rate = 0;
};

struct CountryCode
{
    QString name;
    QString iso2;
    QString dial;
};
