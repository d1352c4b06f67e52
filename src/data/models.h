#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <algorithm>
#include <optional>
#include <stdexcept>

// The business records: plain values built from database rows with fromMap and, for the
// records written whole, turned back into rows with toMap. Keys are the snake_case column names.

// A damaged stored value that can't stand in for anything (an item photo that is not Base64).
class RecordError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

using OptId = std::optional<qint64>;

// Reading rules shared by every record. A value of the wrong kind (text in a number column, a
// real in an integer column, bytes in a text column) or an unreadable date is not converted: it
// reads as the field's fallback and is counted as unreadable, so one damaged value costs its
// field, not the row nor the list the row is in.
namespace row {
// An integer column: none when missing, null or unreadable.
OptId optInt(const QVariantMap &m, const char *key);
// A whole-number column with a default; a real is cut to its whole part when `cutReal`.
qint64 intOr(const QVariantMap &m, const char *key, qint64 fallback, bool cutReal = false);
// A real column: any number; `fallback` when missing, null or unreadable.
double real(const QVariantMap &m, const char *key, double fallback = 0);
std::optional<double> optReal(const QVariantMap &m, const char *key);
// A text column: `fallback` when missing, null or unreadable.
QString text(const QVariantMap &m, const char *key, const QString &fallback = {});
// A boolean column: true only for the integer 1; `missing` when the column is absent.
bool flag(const QVariantMap &m, const char *key, bool missing = false);
// A required date: the current local time when missing, null or unreadable.
QDateTime date(const QVariantMap &m, const char *key);
// An optional date: none when missing, null or unreadable.
std::optional<QDateTime> optDate(const QVariantMap &m, const char *key);
// A column that is read but not kept: it should be an integer or null.
void checkInt(const QVariantMap &m, const char *key);
// A text column that is read but not kept: it should be text or null.
void checkText(const QVariantMap &m, const char *key);
// Counts a value that could not be read, for readers of rows that are not maps.
void noteUnreadable();

// Tells whether a value read on this thread while it lives could not be read: a record's
// fromMap keeps one to mark the record as partly read.
class UnreadWatch
{
public:
    UnreadWatch();
    bool any() const;

private:
    quint64 _start;
};
// Writes an optional id as the value or null.
QVariant idValue(const OptId &id);
} // namespace row

// How many of `records` were read with at least one value replaced by its fallback.
template <class R> qsizetype partlyReadCount(const QList<R> &records)
{
    return std::count_if(records.begin(), records.end(), [](const R &r) { return r.partlyRead; });
}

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

    // A value of the stored row could not be read; its field holds the fallback.
    bool partlyRead = false;

    static InvoiceLine fromMap(const QVariantMap &m);
};

struct InvoicePayment
{
    QString method = QStringLiteral("cash");
    double amount = 0;
    OptId giftCardId;

    // A value of the stored row could not be read; its field holds the fallback.
    bool partlyRead = false;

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
    // A value of the stored row could not be read; its field holds the fallback.
    bool partlyRead = false;

    // Leaves lines and payments empty.
    static Invoice fromMap(const QVariantMap &m);
    // The 23 columns of the document row (no lines, no payments).
    QVariantMap toMap() const;

    double taxAmount() const;
    // Tax per rate, highest rate first.
    QList<QPair<double, double>> taxByRate() const;
};

// A stored moment as read for a long list: the day and time when it is in the form the program
// writes (no time zone is looked at until it is shown: doing so for every entry read took most
// of the reading of a page), else its text; all empty when missing or unreadable.
struct StoredMoment
{
    QDate day;
    QTime time;
    QString text;

    // The moment in local time; the current local time when missing or unreadable, as a
    // document's date reads.
    QDateTime toDateTime() const;
};

// An entry of the document list: the columns the list shows, no lines or payments. The entries
// of a page keep their number and customer name in one buffer of the stored bytes, which they
// share, and make a text of them only when asked, as when the entry is drawn: two texts made for
// every entry read took most of the reading of a page.
class DocumentEntry
{
public:
    OptId id;
    QString docType = QStringLiteral("invoice");
    StoredMoment date;
    double total = 0;
    // A value of the stored row could not be read; its field holds the fallback.
    bool partlyRead = false;

    QString number() const { return text(_at, _numberBytes); }
    QString customerName() const { return text(_at + _numberBytes, _customerBytes); }
    bool hasCustomerName() const { return _customerBytes > 0; }

    // For the reader of a page: appends the entry's two texts, as UTF-8, to the page's
    // `buffer`; once every entry is read, each is handed the finished buffer.
    void appendTexts(QByteArray &buffer, QByteArrayView number, QByteArrayView customerName);
    void shareTexts(const QByteArray &buffer) { _texts = buffer; }

private:
    QString text(qsizetype at, int bytes) const
    {
        return bytes > 0 ? QString::fromUtf8(_texts.constData() + at, bytes) : QString();
    }

    QByteArray _texts;
    qsizetype _at = 0;
    int _numberBytes = 0;
    int _customerBytes = 0;
};
Q_DECLARE_TYPEINFO(StoredMoment, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(DocumentEntry, Q_RELOCATABLE_TYPE);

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

    // A value of the stored row could not be read; its field holds the fallback.
    bool partlyRead = false;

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

    // A value of the stored row could not be read; its field holds the fallback.
    bool partlyRead = false;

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

    // A value of the stored row could not be read; its field holds the fallback.
    bool partlyRead = false;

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

    // A value of the stored row could not be read; its field holds the fallback.
    bool partlyRead = false;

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

    // A value of the stored row could not be read; its field holds the fallback.
    bool partlyRead = false;
    // The quantity or the price could not be read: the line can't be charged.
    bool figuresUnreadable = false;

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

    // A value of the stored row could not be read; its field holds the fallback.
    bool partlyRead = false;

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

    // A value of the stored row could not be read; its field holds the fallback.
    bool partlyRead = false;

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

    // A value of the stored row could not be read; its field holds the fallback.
    bool partlyRead = false;

    static CashSession fromMap(const QVariantMap &m);
};

struct GiftCard
{
    OptId id;
    QString code;
    double balance = 0;
    QDateTime issuedAt;
    bool active = true;

    // A value of the stored row could not be read; its field holds the fallback.
    bool partlyRead = false;

    static GiftCard fromMap(const QVariantMap &m);
};

struct GiftCardLedgerEntry
{
    QString kind;
    double amountDelta = 0;
    QDateTime createdAt;

    // A value of the stored row could not be read; its field holds the fallback.
    bool partlyRead = false;

    static GiftCardLedgerEntry fromMap(const QVariantMap &m);
};

struct LoyaltyAccount
{
    OptId id;
    double pointsBalance = 0;
    qint64 punchCount = 0;

    // A value of the stored row could not be read; its field holds the fallback.
    bool partlyRead = false;

    static LoyaltyAccount fromMap(const QVariantMap &m);
};

struct LoyaltyLedgerEntry
{
    QString kind;
    double pointsDelta = 0;
    qint64 punchDelta = 0;

    // A value of the stored row could not be read; its field holds the fallback.
    bool partlyRead = false;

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

    // A value of the stored row could not be read; its field holds the fallback.
    bool partlyRead = false;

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

    // A value of the stored row could not be read; its field holds the fallback.
    bool partlyRead = false;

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
