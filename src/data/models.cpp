/*
 * Turns database rows, given as QVariantMaps keyed by column name, into the business records, and
 * turns back into rows the records that are written whole. Each fromMap opens a row::UnreadWatch
 * and then reads every column through the row helpers. A value of the wrong type reads as the
 * field's fallback and bumps a thread-local counter, so the watch can set partlyRead when the
 * counter moved during that record. Moments are stored as local ISO text through isoText and
 * parsed back with parseIsoText. Invoice and tab totals build on lineAmount, so that sums and
 * per-rate taxes agree.
 */
#include "models.h"

#include "line_amount.h"

#include <cmath>
#include <cstring>

#include <QMetaType>
#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <map>

namespace {

// Only integer storage types count. A Double that holds 3.0 is not an integer here, and Bool and
// Char are not listed, so a QVariant(true) does not count either.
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

// Only Double and Float count; a string of digits is not a real.
bool isReal(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float;
}

// A real that stands for an amount: infinities and NaN (a damaged row, or one another program
// wrote) are no amount and read as unreadable, never as "€inf".
bool isNumber(const QVariant &v)
{
    return isInteger(v) || (isReal(v) && std::isfinite(v.toDouble()));
}

// Returns true for a missing key and for a null value alike, so callers give both the fallback
// without counting them as unreadable; *out is filled only when this returns false.
bool absent(const QVariantMap &m, const char *key, QVariant *out)
{
    auto it = m.constFind(QString::fromLatin1(key));
    if (it == m.constEnd() || it->isNull())
        return true;
    *out = *it;
    return false;
}

// Values that could not be read on this thread so far; records compare it before and after
// their reading. Rows are read on the database worker and, in tests, on the interface thread.
thread_local quint64 t_unreadValues = 0;

} // namespace

namespace row {

// Missing or null gives none silently, while a wrong type gives none and is counted, so the return
// value alone can't tell them apart; only an UnreadWatch can.
OptId optInt(const QVariantMap &m, const char *key)
{
    QVariant v;
    if (absent(m, key, &v))
        return std::nullopt;
    if (!isInteger(v)) {
        noteUnreadable();
        return std::nullopt;
    }
    return v.toLongLong();
}

qint64 intOr(const QVariantMap &m, const char *key, qint64 fallback, bool cutReal)
{
    QVariant v;
    if (absent(m, key, &v))
        return fallback;
    if (isInteger(v))
        return v.toLongLong();
    // Only a real that a whole number can hold is cut; any other is unreadable.
    if (cutReal && isReal(v) && std::isfinite(v.toDouble()) && std::abs(v.toDouble()) < 9.2e18)
        return static_cast<qint64>(v.toDouble());
    noteUnreadable();
    return fallback;
}

// Integer columns are accepted too, so a stored 5 reads 5.0.
double real(const QVariantMap &m, const char *key, double fallback)
{
    QVariant v;
    if (absent(m, key, &v))
        return fallback;
    if (isNumber(v))
        return v.toDouble();
    noteUnreadable();
    return fallback;
}

std::optional<double> optReal(const QVariantMap &m, const char *key)
{
    QVariant v;
    if (absent(m, key, &v))
        return std::nullopt;
    if (isNumber(v))
        return v.toDouble();
    noteUnreadable();
    return std::nullopt;
}

// Only a QString is taken: a number or a byte array in a text column is not turned into text but
// gives the fallback and is counted.
QString text(const QVariantMap &m, const char *key, const QString &fallback)
{
    QVariant v;
    if (absent(m, key, &v))
        return fallback;
    if (v.metaType().id() != QMetaType::QString) {
        noteUnreadable();
        return fallback;
    }
    return v.toString();
}

// Unlike the other readers this one does not use absent(). A null value is present, so it reads
// false rather than `missing`. Any value other than the integer 1 (2, 1.0, the text "1", a bool)
// reads false without being counted as unreadable.
bool flag(const QVariantMap &m, const char *key, bool missing)
{
    auto it = m.constFind(QString::fromLatin1(key));
    if (it == m.constEnd())
        return missing;
    return isInteger(*it) && it->toLongLong() == 1;
}

// Only text is parsed. A value stored as another type, or text that parseIsoText rejects, gives
// none and is counted.
std::optional<QDateTime> optDate(const QVariantMap &m, const char *key)
{
    QVariant v;
    if (absent(m, key, &v))
        return std::nullopt;
    QDateTime dt = v.metaType().id() == QMetaType::QString ? parseIsoText(v.toString()) : QDateTime();
    if (!dt.isValid()) {
        noteUnreadable();
        return std::nullopt;
    }
    return dt;
}

// Missing, null and unreadable all give the time of reading, so two reads of the same broken row
// give different moments.
QDateTime date(const QVariantMap &m, const char *key)
{
    return optDate(m, key).value_or(QDateTime::currentDateTime());
}

// Reads the value only for its side effect: a wrong type is counted into the caller's watch, and
// the value is thrown away. checkText below does the same for text.
void checkInt(const QVariantMap &m, const char *key)
{
    (void)optInt(m, key);
}

void checkText(const QVariantMap &m, const char *key)
{
    (void)text(m, key);
}

// None becomes an invalid QVariant rather than 0, so a missing id never turns into the id 0.
QVariant idValue(const OptId &id)
{
    return id ? QVariant(*id) : QVariant();
}

void noteUnreadable()
{
    ++t_unreadValues;
}

// Takes a snapshot of the thread's counter. any() compares against it, so nested watches each see
// only the failures since they started, and the outer watch sees them too.
UnreadWatch::UnreadWatch() : _start(t_unreadValues) {}

bool UnreadWatch::any() const
{
    return t_unreadValues != _start;
}

} // namespace row

// Converts to local time first, so a moment given in another zone is stored as its local
// wall-clock time with no zone suffix, the form parseIsoText reads back.
QString isoText(const QDateTime &dt)
{
    // Qt keeps milliseconds only, so the microsecond digits never appear when we write.
    return dt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

QDateTime parseIsoText(const QString &text)
{
    // Leading and trailing whitespace is ignored.
    QString s = text.trimmed();
    // Microseconds and beyond: Qt reads up to milliseconds, so cut the fraction to three digits.
    qsizetype dot = s.indexOf(QLatin1Char('.'));
    if (dot < 0)
        dot = s.indexOf(QLatin1Char(','));
    // Example: a fraction of ".123456" has six digits after the dot, so three characters are
    // removed from dot+4, leaving ".123". Digits are cut, not rounded. A separator at position 0
    // is left alone.
    if (dot > 0) {
        qsizetype end = dot + 1;
        while (end < s.size() && s.at(end).isDigit())
            ++end;
        if (end - dot - 1 > 3)
            s.remove(dot + 4, end - dot - 4);
    }
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        return {};
    // Text carrying "Z" or an offset parses in that zone; converting it keeps the same instant but
    // hands it back in local time, like every other stored moment.
    if (dt.timeSpec() != Qt::LocalTime)
        dt = dt.toLocalTime();
    return dt;
}

// Permissions are split on commas, with empty pieces and repeated keys dropped in favour of the
// first occurrence, so "sell,,sell,manageStaff" gives [sell, manageStaff]. Keys are not checked
// against permissionKeys, so unknown ones are kept.
Staff Staff::fromMap(const QVariantMap &m)
{
    const row::UnreadWatch unread;
    Staff s;
    s.id = row::optInt(m, "id");
    s.name = row::text(m, "name");
    s.pinHash = row::text(m, "pin_hash");
    s.pinSalt = row::text(m, "pin_salt");
    for (const QString &p : row::text(m, "permissions").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!s.permissions.contains(p))
            s.permissions << p;
    }
    // A row without an active column reads as active; a null one reads as inactive, following
    // flag().
    s.active = row::flag(m, "active", true);
    s.createdByStaffId = row::optInt(m, "created_by_staff_id");
    s.createdByStaffName = row::text(m, "created_by_staff_name");
    s.updatedByStaffId = row::optInt(m, "updated_by_staff_id");
    s.updatedByStaffName = row::text(m, "updated_by_staff_name");
    s.partlyRead = unread.any();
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
    // Joined with commas, so fromMap reads the list back unchanged as long as no key holds a
    // comma.
    m.insert(QStringLiteral("permissions"), permissions.join(QLatin1Char(',')));
    // Booleans are written as 1 or 0, the only integer flag() reads as true.
    m.insert(QStringLiteral("active"), active ? 1 : 0);
    m.insert(QStringLiteral("created_by_staff_id"), row::idValue(createdByStaffId));
    m.insert(QStringLiteral("created_by_staff_name"), createdByStaffName);
    m.insert(QStringLiteral("updated_by_staff_id"), row::idValue(updatedByStaffId));
    m.insert(QStringLiteral("updated_by_staff_name"), updatedByStaffName);
    return m;
}

// A function-local static, built once on the first call and returned by reference; C++ makes that
// first construction happen only once even across threads.
const QStringList &permissionKeys()
{
    static const QStringList keys{
        QStringLiteral("sell"),
        QStringLiteral("issueReturn"),
        QStringLiteral("deleteInvoice"),
        QStringLiteral("deleteCustomer"),
        QStringLiteral("deleteItem"),
        QStringLiteral("manageCashSession"),
        QStringLiteral("cancelTab"),
        QStringLiteral("viewDashboard"),
        QStringLiteral("manageBusinessSettings"),
        QStringLiteral("manageLoyaltySettings"),
        QStringLiteral("managePromotionSettings"),
        QStringLiteral("manageStaff"),
        QStringLiteral("manageTables"),
        QStringLiteral("manageGiftCards"),
        QStringLiteral("managePurchaseOrders"),
    };
    return keys;
}

namespace {

QVariant optRealValue(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// Dates go through isoText so that optDate reads them back; none becomes null.
QVariant optDateValue(const std::optional<QDateTime> &v)
{
    return v ? QVariant(isoText(*v)) : QVariant();
}

// qty × price × rate ÷ 100, multiplied left to right so that sums match the stored totals.
double lineTax(double qty, double price, double ratePercent)
{
    // Example: qty 3 at price 2.5 and rate 22 gives 7.5 × 22 ÷ 100 = 1.65.
    return lineAmount(qty, price) * ratePercent / 100;
}

} // namespace

// ---------------------------------------------------------------- documents

InvoiceLine InvoiceLine::fromMap(const QVariantMap &m)
{
    // The id and invoice_id are checked only so that a damaged one marks the line as partly read;
    // the line keeps neither.
    const row::UnreadWatch unread;
    row::checkInt(m, "id");
    row::checkInt(m, "invoice_id");
    InvoiceLine l;
    l.itemId = row::optInt(m, "item_id");
    l.name = row::text(m, "name");
    l.qty = row::real(m, "qty");
    l.price = row::real(m, "price");
    l.taxPercent = row::real(m, "tax_percent");
    l.unit = row::text(m, "unit");
    l.variantLabel = row::text(m, "variant_label");
    l.notes = row::text(m, "notes");
    l.partlyRead = unread.any();
    return l;
}

InvoicePayment InvoicePayment::fromMap(const QVariantMap &m)
{
    const row::UnreadWatch unread;
    row::checkInt(m, "id");
    row::checkInt(m, "invoice_id");
    InvoicePayment p;
    // A missing, null or unreadable method reads as "cash".
    p.method = row::text(m, "method", QStringLiteral("cash"));
    p.amount = row::real(m, "amount");
    p.giftCardId = row::optInt(m, "gift_card_id");
    p.partlyRead = unread.any();
    return p;
}

Invoice Invoice::fromMap(const QVariantMap &m)
{
    const row::UnreadWatch unread;
    Invoice d;
    d.id = row::optInt(m, "id");
    d.number = row::text(m, "number");
    d.docType = row::text(m, "doc_type", QStringLiteral("invoice"));
    d.customerId = row::optInt(m, "customer_id");
    d.customerName = row::text(m, "customer_name");
    // Falls back to the time of reading; see row::date.
    d.date = row::date(m, "date");
    d.discount = row::real(m, "discount");
    d.taxPercent = row::real(m, "tax_percent");
    d.subtotal = row::real(m, "subtotal");
    d.total = row::real(m, "total");
    // No column reads false here, unlike the flags that default to true.
    d.reverseCharge = row::flag(m, "reverse_charge");
    d.tipAmount = row::real(m, "tip_amount");
    d.relatedInvoiceId = row::optInt(m, "related_invoice_id");
    d.returnReason = row::text(m, "return_reason");
    d.promotionId = row::optInt(m, "promotion_id");
    d.promotionDiscount = row::real(m, "promotion_discount");
    d.loyaltyPointsRedeemed = row::real(m, "loyalty_points_redeemed");
    d.loyaltyDiscountAmount = row::real(m, "loyalty_discount_amount");
    d.punchCardRedeemed = row::flag(m, "punch_card_redeemed");
    d.staffId = row::optInt(m, "staff_id");
    d.staffName = row::text(m, "staff_name");
    d.updatedByStaffId = row::optInt(m, "updated_by_staff_id");
    d.updatedByStaffName = row::text(m, "updated_by_staff_name");
    d.partlyRead = unread.any();
    return d;
}

QDateTime StoredMoment::toDateTime() const
{
    // Three cases: a valid day is combined with its time as local time, without parsing; otherwise
    // non-empty text is parsed; otherwise, or when the result is invalid, it gives the current
    // local time.
    const QDateTime dt = day.isValid() ? QDateTime(day, time) : (text.isEmpty() ? QDateTime() : parseIsoText(text));
    return dt.isValid() ? dt : QDateTime::currentDateTime();
}

// Records where this entry's bytes begin and how long each text is, grows the buffer once, and
// copies the number followed by the customer name. Example: with a buffer of 10 bytes, an 8-byte
// number and a 5-byte name, _at is 10, the number fills 10..17, the name fills 18..22, and the
// buffer ends at 23 bytes. The offsets refer to this buffer, so shareTexts must later hand every
// entry this same buffer once it is finished.
void DocumentEntry::appendTexts(QByteArray &buffer, QByteArrayView number, QByteArrayView customerName)
{
    _at = buffer.size();
    _numberBytes = int(number.size());
    _customerBytes = int(customerName.size());
    buffer.resize(_at + _numberBytes + _customerBytes);
    char *to = buffer.data() + _at;
    // Skipping empty views keeps memcpy from being given a view's data pointer when the view may
    // be null, which memcpy must not receive even for zero bytes.
    if (_numberBytes > 0)
        std::memcpy(to, number.data(), size_t(_numberBytes));
    if (_customerBytes > 0)
        std::memcpy(to + _numberBytes, customerName.data(), size_t(_customerBytes));
}

QVariantMap Invoice::toMap() const
{
    QVariantMap m;
    m.insert(QStringLiteral("id"), row::idValue(id));
    m.insert(QStringLiteral("number"), number);
    m.insert(QStringLiteral("doc_type"), docType);
    m.insert(QStringLiteral("customer_id"), row::idValue(customerId));
    m.insert(QStringLiteral("customer_name"), customerName);
    m.insert(QStringLiteral("date"), isoText(date));
    m.insert(QStringLiteral("discount"), discount);
    m.insert(QStringLiteral("tax_percent"), taxPercent);
    m.insert(QStringLiteral("subtotal"), subtotal);
    m.insert(QStringLiteral("total"), total);
    m.insert(QStringLiteral("reverse_charge"), reverseCharge ? 1 : 0);
    m.insert(QStringLiteral("tip_amount"), tipAmount);
    m.insert(QStringLiteral("related_invoice_id"), row::idValue(relatedInvoiceId));
    m.insert(QStringLiteral("return_reason"), returnReason);
    m.insert(QStringLiteral("promotion_id"), row::idValue(promotionId));
    m.insert(QStringLiteral("promotion_discount"), promotionDiscount);
    m.insert(QStringLiteral("loyalty_points_redeemed"), loyaltyPointsRedeemed);
    m.insert(QStringLiteral("loyalty_discount_amount"), loyaltyDiscountAmount);
    m.insert(QStringLiteral("punch_card_redeemed"), punchCardRedeemed ? 1 : 0);
    m.insert(QStringLiteral("staff_id"), row::idValue(staffId));
    m.insert(QStringLiteral("staff_name"), staffName);
    m.insert(QStringLiteral("updated_by_staff_id"), row::idValue(updatedByStaffId));
    m.insert(QStringLiteral("updated_by_staff_name"), updatedByStaffName);
    return m;
}

// Adds up the per-line taxes and records whether any line has a positive rate of its own.
double Invoice::taxAmount() const
{
    double sum = 0;
    bool anyRate = false;
    for (const InvoiceLine &l : lines) {
        sum += lineTax(l.qty, l.price, l.taxPercent);
        if (l.taxPercent > 0)
            anyRate = true;
    }
    // A return's line tax is negative and must stay so; the document rate only stands in when
    // no line carries a rate of its own.
    if (sum > 0 || anyRate)
        return sum;
    // Example: every line at rate 0, subtotal 100, discount 10 and a document rate of 22 give 90 ×
    // 22 ÷ 100 = 19.8. A discount above the subtotal gives 0 rather than a negative tax.
    return std::max(0.0, subtotal - discount) * taxPercent / 100;
}

QList<QPair<double, double>> Invoice::taxByRate() const
{
    // Keyed on the exact double: 22 and 22.0 meet, 21.99 stays apart.
    std::map<double, double, std::greater<double>> byRate;
    for (const InvoiceLine &l : lines) {
        // Lines with a rate of 0 or below are left out of the breakdown.
        if (l.taxPercent > 0)
            byRate[l.taxPercent] += lineTax(l.qty, l.price, l.taxPercent);
    }
    // Only when no line carries a positive rate does the document rate stand in, and only for a
    // positive total. A return with no line rates therefore yields an empty list, while one with
    // line rates keeps its negative amounts. Example: lines at 22% (tax 1.65), 10% (0.5) and 22%
    // (2.2) give [(22, 3.85), (10, 0.5)].
    if (byRate.empty()) {
        const double tax = taxAmount();
        if (tax > 0)
            byRate[taxPercent] = tax;
    }
    QList<QPair<double, double>> out;
    out.reserve(qsizetype(byRate.size()));
    for (const auto &[rate, tax] : byRate)
        out.append({rate, tax});
    return out;
}

// ---------------------------------------------------------------- master data

Item Item::fromMap(const QVariantMap &m)
{
    const row::UnreadWatch unread;
    Item i;
    i.id = row::optInt(m, "id");
    i.name = row::text(m, "name");
    i.price = row::real(m, "price");
    // A null inventory, threshold or tax rate stays none and is not turned into 0; an unreadable
    // one becomes none too and is counted.
    i.inventory = row::optReal(m, "inventory");
    i.reorderThreshold = row::optReal(m, "reorder_threshold");
    i.barcode = row::text(m, "barcode");
    i.taxPercent = row::optReal(m, "tax_percent");
    i.photoBase64 = row::text(m, "photo_base64");
    // The unit defaults to "pc" when it is missing, null or unreadable.
    i.unit = row::text(m, "unit", QStringLiteral("pc"));
    i.parentItemId = row::optInt(m, "parent_item_id");
    i.variantLabel = row::text(m, "variant_label");
    i.createdByStaffId = row::optInt(m, "created_by_staff_id");
    i.createdByStaffName = row::text(m, "created_by_staff_name");
    i.updatedByStaffId = row::optInt(m, "updated_by_staff_id");
    i.updatedByStaffName = row::text(m, "updated_by_staff_name");
    i.partlyRead = unread.any();
    return i;
}

QVariantMap Item::toMap() const
{
    QVariantMap m;
    m.insert(QStringLiteral("id"), row::idValue(id));
    m.insert(QStringLiteral("name"), name);
    m.insert(QStringLiteral("price"), price);
    m.insert(QStringLiteral("inventory"), optRealValue(inventory));
    m.insert(QStringLiteral("reorder_threshold"), optRealValue(reorderThreshold));
    m.insert(QStringLiteral("barcode"), barcode);
    m.insert(QStringLiteral("tax_percent"), optRealValue(taxPercent));
    m.insert(QStringLiteral("photo_base64"), photoBase64);
    m.insert(QStringLiteral("unit"), unit);
    m.insert(QStringLiteral("parent_item_id"), row::idValue(parentItemId));
    m.insert(QStringLiteral("variant_label"), variantLabel);
    m.insert(QStringLiteral("created_by_staff_id"), row::idValue(createdByStaffId));
    m.insert(QStringLiteral("created_by_staff_name"), createdByStaffName);
    m.insert(QStringLiteral("updated_by_staff_id"), row::idValue(updatedByStaffId));
    m.insert(QStringLiteral("updated_by_staff_name"), updatedByStaffName);
    return m;
}

std::optional<QByteArray> Item::photoBytes() const
{
    // An empty photo is no photo, not an error.
    if (photoBase64.isEmpty())
        return std::nullopt;
    // A character outside Latin-1 becomes '?', which the decoder rejects like any other stray one.
    auto decoded =
        QByteArray::fromBase64Encoding(photoBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw RecordError("The item photo is not valid Base64");
    return *decoded;
}

Customer Customer::fromMap(const QVariantMap &m)
{
    const row::UnreadWatch unread;
    Customer c;
    c.id = row::optInt(m, "id");
    c.name = row::text(m, "name");
    c.dialCode = row::text(m, "dial_code");
    c.phone = row::text(m, "phone");
    c.email = row::text(m, "email");
    c.address = row::text(m, "address");
    // No column reads false.
    c.isDefault = row::flag(m, "is_default");
    c.vatId = row::text(m, "vat_id");
    c.notes = row::text(m, "notes");
    c.createdByStaffId = row::optInt(m, "created_by_staff_id");
    c.createdByStaffName = row::text(m, "created_by_staff_name");
    c.updatedByStaffId = row::optInt(m, "updated_by_staff_id");
    c.updatedByStaffName = row::text(m, "updated_by_staff_name");
    c.partlyRead = unread.any();
    return c;
}

QVariantMap Customer::toMap() const
{
    QVariantMap m;
    m.insert(QStringLiteral("id"), row::idValue(id));
    m.insert(QStringLiteral("name"), name);
    m.insert(QStringLiteral("dial_code"), dialCode);
    m.insert(QStringLiteral("phone"), phone);
    m.insert(QStringLiteral("email"), email);
    m.insert(QStringLiteral("address"), address);
    m.insert(QStringLiteral("is_default"), isDefault ? 1 : 0);
    m.insert(QStringLiteral("vat_id"), vatId);
    m.insert(QStringLiteral("notes"), notes);
    m.insert(QStringLiteral("created_by_staff_id"), row::idValue(createdByStaffId));
    m.insert(QStringLiteral("created_by_staff_name"), createdByStaffName);
    m.insert(QStringLiteral("updated_by_staff_id"), row::idValue(updatedByStaffId));
    m.insert(QStringLiteral("updated_by_staff_name"), updatedByStaffName);
    return m;
}

QString Customer::fullPhone() const
{
    const QString number = phone.trimmed();
    // A dialling code alone is no phone number.
    if (number.isEmpty())
        return {};
    // Example: a dialling code of " +39 " and a phone of "333" give "+39 333". An empty dialling
    // code leaves " 333", which the outer trim turns into "333".
    return QString(dialCode.trimmed() + QLatin1Char(' ') + number).trimmed();
}

// The trimmed name comes first, then the full phone number, then the caller's fallback.
QString Customer::displayName(const QString &fallback) const
{
    const QString n = name.trimmed();
    if (!n.isEmpty())
        return n;
    const QString p = fullPhone();
    return p.isEmpty() ? fallback : p;
}

Promotion Promotion::fromMap(const QVariantMap &m)
{
    const row::UnreadWatch unread;
    Promotion p;
    p.id = row::optInt(m, "id");
    p.name = row::text(m, "name");
    // The kind defaults to "percent_off".
    p.kind = row::text(m, "kind", QStringLiteral("percent_off"));
    p.value = row::real(m, "value");
    p.active = row::flag(m, "active", true);
    // An unreadable start or end date reads as none, which isLiveAt takes as no bound on that
    // side.
    p.startDate = row::optDate(m, "start_date");
    p.endDate = row::optDate(m, "end_date");
    p.createdByStaffId = row::optInt(m, "created_by_staff_id");
    p.createdByStaffName = row::text(m, "created_by_staff_name");
    p.updatedByStaffId = row::optInt(m, "updated_by_staff_id");
    p.updatedByStaffName = row::text(m, "updated_by_staff_name");
    p.partlyRead = unread.any();
    return p;
}

QVariantMap Promotion::toMap() const
{
    QVariantMap m;
    m.insert(QStringLiteral("id"), row::idValue(id));
    m.insert(QStringLiteral("name"), name);
    m.insert(QStringLiteral("kind"), kind);
    m.insert(QStringLiteral("value"), value);
    m.insert(QStringLiteral("active"), active ? 1 : 0);
    m.insert(QStringLiteral("start_date"), optDateValue(startDate));
    m.insert(QStringLiteral("end_date"), optDateValue(endDate));
    m.insert(QStringLiteral("created_by_staff_id"), row::idValue(createdByStaffId));
    m.insert(QStringLiteral("created_by_staff_name"), createdByStaffName);
    m.insert(QStringLiteral("updated_by_staff_id"), row::idValue(updatedByStaffId));
    m.insert(QStringLiteral("updated_by_staff_name"), updatedByStaffName);
    return m;
}

bool Promotion::isLiveAt(const QDateTime &moment) const
{
    if (!active)
        return false;
    // The start is inclusive: a moment equal to the start date is live.
    if (startDate && moment < *startDate)
        return false;
    if (!endDate)
        return true;
    // The last day counts whole, to its last full second.
    const QDateTime lastMoment(endDate->date(), QTime(23, 59, 59), Qt::LocalTime);
    return !(moment > lastMoment);
}

// ---------------------------------------------------------------- operations

SaleTabLine SaleTabLine::fromMap(const QVariantMap &m)
{
    const row::UnreadWatch unread;
    SaleTabLine l;
    l.id = row::optInt(m, "id");
    l.tabId = row::optInt(m, "tab_id");
    l.itemId = row::optInt(m, "item_id");
    l.name = row::text(m, "name");
    {
        // This inner watch sees only qty and price. The outer watch started earlier, so the same
        // failures also set partlyRead.
        const row::UnreadWatch figures;
        l.qty = row::real(m, "qty");
        l.price = row::real(m, "price");
        l.figuresUnreadable = figures.any();
    }
    l.taxPercent = row::real(m, "tax_percent");
    l.unit = row::text(m, "unit");
    l.variantLabel = row::text(m, "variant_label");
    l.notes = row::text(m, "notes");
    l.seat = row::optInt(m, "seat");
    l.partlyRead = unread.any();
    return l;
}

SaleTab SaleTab::fromMap(const QVariantMap &m)
{
    const row::UnreadWatch unread;
    // closed_at, invoice_id and note are checked only so that damage marks the tab; they are not
    // kept, and lines stay empty here.
    row::checkText(m, "closed_at");
    row::checkInt(m, "invoice_id");
    row::checkText(m, "note");
    SaleTab t;
    t.id = row::optInt(m, "id");
    t.name = row::text(m, "name");
    t.customerId = row::optInt(m, "customer_id");
    t.openedAt = row::date(m, "opened_at");
    t.tableId = row::optInt(m, "table_id");
    t.partlyRead = unread.any();
    return t;
}

// The plain sum of qty × price, with no tax and no discount. A line whose qty or price was
// unreadable holds 0 for that figure and so adds nothing.
double SaleTab::total() const
{
    double sum = 0;
    for (const SaleTabLine &l : lines)
        sum += lineAmount(l.qty, l.price);
    return sum;
}

RestaurantTable RestaurantTable::fromMap(const QVariantMap &m)
{
    const row::UnreadWatch unread;
    RestaurantTable t;
    t.id = row::optInt(m, "id");
    t.name = row::text(m, "name");
    // Example: a stored 6.0 reads 6, a text "six" reads 4 and is counted, and a missing or null
    // value reads 4 without being counted.
    t.seats = row::intOr(m, "seats", 4, true);
    t.posX = row::real(m, "pos_x");
    t.posY = row::real(m, "pos_y");
    t.active = row::flag(m, "active", true);
    t.partlyRead = unread.any();
    return t;
}

QVariantMap RestaurantTable::toMap() const
{
    QVariantMap m;
    m.insert(QStringLiteral("id"), row::idValue(id));
    m.insert(QStringLiteral("name"), name);
    m.insert(QStringLiteral("seats"), seats);
    m.insert(QStringLiteral("pos_x"), posX);
    m.insert(QStringLiteral("pos_y"), posY);
    m.insert(QStringLiteral("active"), active ? 1 : 0);
    return m;
}

CashSession CashSession::fromMap(const QVariantMap &m)
{
    const row::UnreadWatch unread;
    row::checkText(m, "closed_at");
    row::checkText(m, "note");
    row::checkInt(m, "opened_by_staff_id");
    row::checkInt(m, "closed_by_staff_id");
    CashSession s;
    s.id = row::optInt(m, "id");
    s.openedAt = row::date(m, "opened_at");
    s.openingAmount = row::real(m, "opening_amount");
    // The closing amounts stay none when null, as opposed to 0.
    s.expectedClosingAmount = row::optReal(m, "expected_closing_amount");
    s.actualClosingAmount = row::optReal(m, "actual_closing_amount");
    s.openedByStaffName = row::text(m, "opened_by_staff_name");
    s.closedByStaffName = row::text(m, "closed_by_staff_name");
    s.partlyRead = unread.any();
    return s;
}

GiftCard GiftCard::fromMap(const QVariantMap &m)
{
    const row::UnreadWatch unread;
    // These columns are checked but not kept, so damage in them marks the card without being
    // visible in its fields.
    row::checkInt(m, "customer_id");
    row::checkText(m, "expires_at");
    row::checkInt(m, "created_by_staff_id");
    row::checkText(m, "created_by_staff_name");
    GiftCard g;
    g.id = row::optInt(m, "id");
    g.code = row::text(m, "code");
    g.balance = row::real(m, "balance");
    g.issuedAt = row::date(m, "issued_at");
    g.active = row::flag(m, "active", true);
    g.partlyRead = unread.any();
    return g;
}

GiftCardLedgerEntry GiftCardLedgerEntry::fromMap(const QVariantMap &m)
{
    const row::UnreadWatch unread;
    row::checkInt(m, "id");
    // Every movement belongs to a card: a row without one is damaged.
    if (!row::optInt(m, "gift_card_id"))
        row::noteUnreadable();
    row::checkInt(m, "invoice_id");
    GiftCardLedgerEntry e;
    e.kind = row::text(m, "kind");
    e.amountDelta = row::real(m, "amount_delta");
    e.createdAt = row::date(m, "created_at");
    e.partlyRead = unread.any();
    return e;
}

LoyaltyAccount LoyaltyAccount::fromMap(const QVariantMap &m)
{
    const row::UnreadWatch unread;
    row::checkInt(m, "customer_id");
    LoyaltyAccount a;
    a.id = row::optInt(m, "id");
    a.pointsBalance = row::real(m, "points_balance");
    // cutReal is off, so a real punch count reads 0 and is counted, unlike the seat count of a
    // table.
    a.punchCount = row::intOr(m, "punch_count", 0);
    a.partlyRead = unread.any();
    return a;
}

LoyaltyLedgerEntry LoyaltyLedgerEntry::fromMap(const QVariantMap &m)
{
    const row::UnreadWatch unread;
    row::checkInt(m, "id");
    row::checkInt(m, "loyalty_account_id");
    row::checkInt(m, "invoice_id");
    // created_at is checked only as text, not parsed as a date, and it is not kept.
    row::checkText(m, "created_at");
    LoyaltyLedgerEntry e;
    e.kind = row::text(m, "kind");
    e.pointsDelta = row::real(m, "points_delta");
    e.punchDelta = row::intOr(m, "punch_delta", 0);
    e.partlyRead = unread.any();
    return e;
}

PurchaseOrderLine PurchaseOrderLine::fromMap(const QVariantMap &m)
{
    const row::UnreadWatch unread;
    PurchaseOrderLine l;
    l.id = row::optInt(m, "id");
    l.purchaseOrderId = row::optInt(m, "purchase_order_id");
    l.itemId = row::optInt(m, "item_id");
    l.name = row::text(m, "name");
    l.qtyOrdered = row::real(m, "qty_ordered");
    l.qtyReceived = row::real(m, "qty_received");
    l.unitCost = row::real(m, "unit_cost");
    l.partlyRead = unread.any();
    return l;
}

double PurchaseOrderLine::remaining() const
{
    // Receiving more than was ordered leaves nothing to come, not a debt.
    const double left = qtyOrdered - qtyReceived;
    // Example: 10 ordered with 4 received leaves 6; with 12 received it leaves 0.
    return left < 0 ? 0 : left;
}

PurchaseOrder PurchaseOrder::fromMap(const QVariantMap &m)
{
    const row::UnreadWatch unread;
    PurchaseOrder o;
    o.id = row::optInt(m, "id");
    o.supplierName = row::text(m, "supplier_name");
    // The status defaults to "ordered"; the created moment falls back to the time of reading, and
    // a received moment that is null or unreadable reads as none.
    o.status = row::text(m, "status", QStringLiteral("ordered"));
    o.createdAt = row::date(m, "created_at");
    o.receivedAt = row::optDate(m, "received_at");
    o.note = row::text(m, "note");
    o.createdByStaffId = row::optInt(m, "created_by_staff_id");
    o.createdByStaffName = row::text(m, "created_by_staff_name");
    o.partlyRead = unread.any();
    return o;
}

QVariantMap PurchaseOrder::toMap() const
{
    QVariantMap m;
    m.insert(QStringLiteral("id"), row::idValue(id));
    m.insert(QStringLiteral("supplier_name"), supplierName);
    m.insert(QStringLiteral("status"), status);
    m.insert(QStringLiteral("created_at"), isoText(createdAt));
    // None is written as null, so fromMap reads it back as none.
    m.insert(QStringLiteral("received_at"), optDateValue(receivedAt));
    m.insert(QStringLiteral("note"), note);
    m.insert(QStringLiteral("created_by_staff_id"), row::idValue(createdByStaffId));
    m.insert(QStringLiteral("created_by_staff_name"), createdByStaffName);
    return m;
}

// ---------------------------------------------------------------- report rows

TopItemStat TopItemStat::fromMap(const QVariantMap &m)
{
    // Report rows open no UnreadWatch and have no partlyRead: a damaged value still bumps the
    // thread's counter and reads its fallback, but nothing marks the row.
    return {row::text(m, "name"), row::real(m, "revenue")};
}

StaffRevenueStat StaffRevenueStat::fromMap(const QVariantMap &m)
{
    return {row::text(m, "name"), row::real(m, "revenue")};
}

CustomerRevenueStat CustomerRevenueStat::fromMap(const QVariantMap &m)
{
    return {row::text(m, "name"), row::real(m, "revenue")};
}

PromotionUsageStat PromotionUsageStat::fromMap(const QVariantMap &m)
{
    // uses accepts a real and truncates it; text or any other type gives 0 and is counted.
    return {row::text(m, "name"), row::intOr(m, "uses", 0, true), row::real(m, "discount")};
}

VatByRateStat VatByRateStat::fromMap(const QVariantMap &m)
{
    return {row::real(m, "rate"), row::real(m, "vat")};
}
