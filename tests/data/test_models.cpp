/*
 * Checks how each record type reads a row map, what it writes back, and the small computations it
 * offers: dates as text, tax sums, promotion dates, phone and display names, photos, permissions
 * and tab and order sums. The helpers I, R, T and Null build cell values of the kinds a row can
 * hold, and at builds local-time moments. The readers table lists every row-reading record with
 * its columns grouped by kind, plus a lambda that reads one row under a row::UnreadWatch and
 * reports whether any value was unreadable. The kind test swaps one column at a time into each
 * record's base row through with and expects the watch to fire only for the wrong kinds.
 */
#include "data/models.h"

#include <QSet>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Row values as our SQLite connection hands them over.
QVariant I(qlonglong v)
{
    // Forces the variant's type to qlonglong, the type integer cells arrive in, rather than the
    // int a plain literal would give.
    return QVariant::fromValue<qlonglong>(v);
}
// Serves both for whole reals such as 7.0 and fractional ones; the kind test shows that even a
// whole real is refused by an integer column.
QVariant R(double v)
{
    return QVariant(v);
}
// Builds a text cell from UTF-8, so T("") is an empty but valid text value, unlike Null.
QVariant T(const char *v)
{
    return QVariant(QString::fromUtf8(v));
}
// A default-constructed, invalid QVariant; the tests use it as SQL null, which every column
// accepts.
const QVariant Null;

// Local time matches the time spec that parsed dates carry, so values from at compare equal to
// values read from rows; ms defaults to 0.
QDateTime at(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

// The keys of a row map, compared against expected column lists after both are sorted.
QStringList keysOf(const QVariantMap &m)
{
    return m.keys();
}

// Takes the list by value, so the caller's list is left in its order; sorting lets column sets be
// compared regardless of order.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Every record that reads rows, with the columns it reads by kind.
struct Reader
{
    // Shown by SCOPED_TRACE so a failure names the record.
    const char *name;
    // Whether a value of the row could not be read.
    std::function<bool(const QVariantMap &)> read;
    // A column in none of the three lists is not tried by the kind test; an empty list means the
    // record has no column of that kind, as with the stat records' ints.
    QStringList ints, reals, texts;
    // Only GiftCardLedgerEntry needs a non-empty base, because an empty row already counts as
    // damaged for it without gift_card_id.
    QVariantMap base; // the smallest row the record accepts
};

// Inside this template the parameter R hides the helper function R above, so R::fromMap names the
// record type being read.
template <class R> std::function<bool(const QVariantMap &)> reader()
{
    return [](const QVariantMap &m) {
        // The watch lives only for this one fromMap call, so each row is judged on its own; the
        // record itself is thrown away.
        const row::UnreadWatch unread;
        (void)R::fromMap(m);
        return unread.any();
    };
}

// Latin-1 is enough because every column name here is plain ASCII.
QStringList L(std::initializer_list<const char *> l)
{
    QStringList out;
    for (const char *s : l)
        out << QString::fromLatin1(s);
    return out;
}

// The audit columns shared by Item, Customer, Promotion and Staff, appended to their own id and
// text lists with +.
const QStringList kAuditIds = L({"created_by_staff_id", "updated_by_staff_id"});
const QStringList kAuditNames = L({"created_by_staff_name", "updated_by_staff_name"});

// Builds a fresh table on each call; the trailing {} on most entries is an empty base row.
std::vector<Reader> readers()
{
    return {
        {"Invoice",
         reader<Invoice>(),
         L({"id", "customer_id", "related_invoice_id", "promotion_id", "staff_id", "updated_by_staff_id"}),
         L({"discount", "tax_percent", "subtotal", "total", "tip_amount", "promotion_discount",
            "loyalty_points_redeemed", "loyalty_discount_amount"}),
         L({"number", "doc_type", "customer_name", "return_reason", "staff_name", "updated_by_staff_name"}),
         {}},
        {"InvoiceLine",
         reader<InvoiceLine>(),
         L({"id", "invoice_id", "item_id"}),
         L({"qty", "price", "tax_percent"}),
         L({"name", "unit", "variant_label", "notes"}),
         {}},
        {"InvoicePayment",
         reader<InvoicePayment>(),
         L({"id", "invoice_id", "gift_card_id"}),
         L({"amount"}),
         L({"method"}),
         {}},
        {"Item",
         reader<Item>(),
         L({"id", "parent_item_id"}) + kAuditIds,
         L({"price", "inventory", "reorder_threshold", "tax_percent"}),
         L({"name", "barcode", "photo_base64", "unit", "variant_label"}) + kAuditNames,
         {}},
        {"Customer",
         reader<Customer>(),
         L({"id"}) + kAuditIds,
         {},
         L({"name", "dial_code", "phone", "email", "address", "vat_id", "notes"}) + kAuditNames,
         {}},
        {"Promotion",
         reader<Promotion>(),
         L({"id"}) + kAuditIds,
         L({"value"}),
         L({"name", "kind"}) + kAuditNames,
         {}},
        {"Staff",
         reader<Staff>(),
         L({"id"}) + kAuditIds,
         {},
         L({"name", "pin_hash", "pin_salt", "permissions"}) + kAuditNames,
         {}},
        {"SaleTabLine",
         reader<SaleTabLine>(),
         L({"id", "tab_id", "item_id", "seat"}),
         L({"qty", "price", "tax_percent"}),
         L({"name", "unit", "variant_label", "notes"}),
         {}},
        {"SaleTab",
         reader<SaleTab>(),
         L({"id", "customer_id", "table_id", "invoice_id"}),
         {},
         L({"name", "closed_at", "note"}),
         {}},
        {"RestaurantTable", reader<RestaurantTable>(), L({"id"}), L({"pos_x", "pos_y"}), L({"name"}), {}},
        {"CashSession",
         reader<CashSession>(),
         L({"id", "opened_by_staff_id", "closed_by_staff_id"}),
         L({"opening_amount", "expected_closing_amount", "actual_closing_amount"}),
         L({"opened_by_staff_name", "closed_by_staff_name", "closed_at", "note"}),
         {}},
        {"GiftCard",
         reader<GiftCard>(),
         L({"id", "customer_id", "created_by_staff_id"}),
         L({"balance"}),
         L({"code", "expires_at", "created_by_staff_name"}),
         {}},
        {"GiftCardLedgerEntry",
         reader<GiftCardLedgerEntry>(),
         L({"id", "invoice_id"}),
         L({"amount_delta"}),
         L({"kind"}),
         {{QStringLiteral("gift_card_id"), I(1)}}},
        {"LoyaltyAccount",
         reader<LoyaltyAccount>(),
         L({"id", "customer_id", "punch_count"}),
         L({"points_balance"}),
         {},
         {}},
        {"LoyaltyLedgerEntry",
         reader<LoyaltyLedgerEntry>(),
         L({"id", "loyalty_account_id", "invoice_id", "punch_delta"}),
         L({"points_delta"}),
         L({"kind", "created_at"}),
         {}},
        {"PurchaseOrderLine",
         reader<PurchaseOrderLine>(),
         L({"id", "purchase_order_id", "item_id"}),
         L({"qty_ordered", "qty_received", "unit_cost"}),
         L({"name"}),
         {}},
        {"PurchaseOrder",
         reader<PurchaseOrder>(),
         L({"id", "created_by_staff_id"}),
         {},
         L({"supplier_name", "status", "note", "created_by_staff_name"}),
         {}},
        {"TopItemStat", reader<TopItemStat>(), {}, L({"revenue"}), L({"name"}), {}},
        {"StaffRevenueStat", reader<StaffRevenueStat>(), {}, L({"revenue"}), L({"name"}), {}},
        {"CustomerRevenueStat", reader<CustomerRevenueStat>(), {}, L({"revenue"}), L({"name"}), {}},
        {"PromotionUsageStat", reader<PromotionUsageStat>(), {}, L({"discount"}), L({"name"}), {}},
        {"VatByRateStat", reader<VatByRateStat>(), {}, L({"rate", "vat"}), {}, {}},
    };
}

// The map is taken by value, so the base row is untouched and each trial sees exactly one column
// replaced; insert overwrites a key already in the base.
QVariantMap with(QVariantMap m, const QString &key, const QVariant &v)
{
    m.insert(key, v);
    return m;
}

} // namespace

// Each column takes null and a value of its own kind; any other kind is not converted, not even
// a real into an integer column: it reads as the field's fallback and counts as unreadable, and
// the rest of the row is read as ever.
TEST(RecordReading, KindsAreCheckedOnEveryColumn)
{
    // Each record in the table is tried with every column of each kind.
    for (const Reader &r : readers()) {
        SCOPED_TRACE(r.name);
        // The base row must read clean first, or a true result below could come from the base
        // rather than the swapped column.
        EXPECT_FALSE(r.read(r.base));
        // cols refers to the lists inside r, which outlives this table within the loop body.
        const struct
        {
            const QStringList &cols;
            QList<QVariant> good, bad;
        } kinds[] = {
            {r.ints, {Null, I(7)}, {T("7"), R(7.0), R(7.5)}},
            {r.reals, {Null, I(2), R(2.5)}, {T("2.5")}},
            {r.texts, {Null, T(""), T("x")}, {I(1), R(1.5)}},
        };
        // Integers take only null and qlonglong, so text "7" and real 7.0 both count as
        // unreadable; reals also take an integer such as 2; texts take an empty string but no
        // number.
        for (const auto &k : kinds) {
            for (const QString &col : k.cols) {
                SCOPED_TRACE(col.toStdString());
                for (const QVariant &v : k.good)
                    EXPECT_FALSE(r.read(with(r.base, col, v))) << v.typeName();
                for (const QVariant &v : k.bad)
                    EXPECT_TRUE(r.read(with(r.base, col, v))) << v.typeName();
            }
        }
    }
}

TEST(RecordReading, MissingAndNullGiveTheDefaults)
{
    // The same row once with no columns at all, once with every column null.
    QVariantMap nulls;
    // One map holds nulls for columns of many records; each record below is handed all of them and
    // must still give its defaults.
    for (const char *c : {"doc_type",
                          "date",
                          "number",
                          "customer_id",
                          "discount",
                          "reverse_charge",
                          "method",
                          "amount",
                          "unit",
                          "kind",
                          "start_date",
                          "end_date",
                          "permissions",
                          "seats",
                          "status",
                          "received_at",
                          "expected_closing_amount",
                          "punch_delta",
                          "inventory",
                          "tax_percent",
                          "opened_at",
                          "created_at"})
        nulls.insert(QString::fromLatin1(c), Null);
    // A map with no columns and a map of nulls must give identical defaults.
    for (const QVariantMap &m : {QVariantMap(), nulls}) {
        // Captured before reading, so a defaulted date must fall between this moment and the
        // check, that is, missing dates read as the current time.
        const QDateTime before = QDateTime::currentDateTime();
        const Invoice d = Invoice::fromMap(m);
        // A missing doc_type reads as an invoice, and an unset customer stays empty rather than id
        // 0.
        EXPECT_EQ(d.docType, QStringLiteral("invoice"));
        EXPECT_EQ(d.number, QString());
        EXPECT_FALSE(d.customerId.has_value());
        EXPECT_EQ(d.discount, 0.0);
        EXPECT_FALSE(d.reverseCharge);
        EXPECT_GE(d.date, before);
        EXPECT_LE(d.date, QDateTime::currentDateTime());
        EXPECT_TRUE(d.lines.isEmpty());
        EXPECT_TRUE(d.payments.isEmpty());

        // A payment without a method reads as cash with a zero amount.
        EXPECT_EQ(InvoicePayment::fromMap(m).method, QStringLiteral("cash"));
        EXPECT_EQ(InvoicePayment::fromMap(m).amount, 0.0);
        EXPECT_EQ(InvoiceLine::fromMap(m).unit, QString());
        // An item without a unit reads as "pc", while an invoice line without one stays blank;
        // missing inventory and tax stay unset rather than 0.
        const Item item = Item::fromMap(m);
        EXPECT_EQ(item.unit, QStringLiteral("pc"));
        EXPECT_FALSE(item.inventory.has_value());
        EXPECT_FALSE(item.taxPercent.has_value());
        const Promotion p = Promotion::fromMap(m);
        EXPECT_EQ(p.kind, QStringLiteral("percent_off"));
        EXPECT_FALSE(p.startDate.has_value());
        EXPECT_FALSE(p.endDate.has_value());
        EXPECT_TRUE(Staff::fromMap(m).permissions.isEmpty());
        // A table without seats reads as 4 seats.
        EXPECT_EQ(RestaurantTable::fromMap(m).seats, 4);
        const PurchaseOrder po = PurchaseOrder::fromMap(m);
        EXPECT_EQ(po.status, QStringLiteral("ordered"));
        EXPECT_FALSE(po.receivedAt.has_value());
        EXPECT_GE(po.createdAt, before);
        // A missing expected closing amount stays unset rather than 0.
        EXPECT_FALSE(CashSession::fromMap(m).expectedClosingAmount.has_value());
        EXPECT_EQ(LoyaltyLedgerEntry::fromMap(m).punchDelta, 0);
        EXPECT_GE(SaleTab::fromMap(m).openedAt, before);
    }
    // Missing, `active` means switched on.
    EXPECT_TRUE(Staff::fromMap({}).active);
    // The same rule of a missing active column meaning on holds for promotions, tables and gift
    // cards.
    EXPECT_TRUE(Promotion::fromMap({}).active);
    EXPECT_TRUE(RestaurantTable::fromMap({}).active);
    EXPECT_TRUE(GiftCard::fromMap({}).active);
}

TEST(RecordReading, BooleansAreTrueOnlyForTheIntegerOne)
{
    // col is the column to set, get reads a record and returns the flag, and whenMissing is the
    // value expected with the column absent.
    struct Flag
    {
        const char *col;
        std::function<bool(const QVariantMap &)> get;
        bool whenMissing;
    };
    // active appears four times because each of the four records reads it on its own.
    const Flag flags[] = {
        {"reverse_charge", [](const QVariantMap &m) { return Invoice::fromMap(m).reverseCharge; }, false},
        {"punch_card_redeemed", [](const QVariantMap &m) { return Invoice::fromMap(m).punchCardRedeemed; },
         false},
        {"is_default", [](const QVariantMap &m) { return Customer::fromMap(m).isDefault; }, false},
        {"active", [](const QVariantMap &m) { return Staff::fromMap(m).active; }, true},
        {"active", [](const QVariantMap &m) { return Promotion::fromMap(m).active; }, true},
        {"active", [](const QVariantMap &m) { return RestaurantTable::fromMap(m).active; }, true},
        {"active", [](const QVariantMap &m) { return GiftCard::fromMap(m).active; }, true},
    };
    for (const Flag &f : flags) {
        SCOPED_TRACE(f.col);
        const QString key = QString::fromLatin1(f.col);
        // With the column absent the flag takes its default: false for most, true for active.
        EXPECT_EQ(f.get({}), f.whenMissing);
        // Only integer 1 counts as true; 0, 2 and -1 all read false, so an explicit 2 switches
        // active off even though a missing value means on.
        EXPECT_TRUE(f.get({{key, I(1)}}));
        EXPECT_FALSE(f.get({{key, I(0)}}));
        EXPECT_FALSE(f.get({{key, I(2)}}));
        EXPECT_FALSE(f.get({{key, I(-1)}}));
    }
}

TEST(RecordReading, UnreadableDates)
{
    // Tried values: a word, text with month 13 and day 40, and an integer that is not text at all.
    for (const QVariant &v : {T("yesterday"), T("2025-13-40T10:00:00.000"), I(20250307)}) {
        SCOPED_TRACE(v.toString().toStdString());
        // An unreadable invoice date falls back to the current time, like a missing one, but also
        // marks the record partly read.
        const QDateTime before = QDateTime::currentDateTime();
        const Invoice doc = Invoice::fromMap({{QStringLiteral("date"), v}});
        const QDateTime d = doc.date;
        EXPECT_TRUE(d >= before && d <= QDateTime::currentDateTime()) << d.toString().toStdString();
        EXPECT_TRUE(doc.partlyRead);
        // A gift card's issue date falls back the same way.
        EXPECT_GE(GiftCard::fromMap({{QStringLiteral("issued_at"), v}}).issuedAt, before);
        // An optional date that cannot be read stays unset and still marks the record partly read.
        const Promotion p = Promotion::fromMap({{QStringLiteral("end_date"), v}});
        EXPECT_FALSE(p.endDate.has_value());
        EXPECT_TRUE(p.partlyRead);
    }
    // Missing dates are no damage: they read by the rule for missing values.
    EXPECT_FALSE(Invoice::fromMap({}).partlyRead);
    // A null end date is no damage either, unlike an unreadable one.
    EXPECT_FALSE(Promotion::fromMap({{QStringLiteral("end_date"), Null}}).partlyRead);
    // An unreadable receipt date means not received; the stored status stands.
    const PurchaseOrder po = PurchaseOrder::fromMap(
        {{QStringLiteral("status"), T("received")}, {QStringLiteral("received_at"), T("soon")}});
    // The unreadable receipt date leaves receivedAt unset while status keeps "received", so the
    // two can disagree after a damaged read.
    EXPECT_FALSE(po.receivedAt.has_value());
    EXPECT_EQ(po.status, QStringLiteral("received"));
    EXPECT_TRUE(po.partlyRead);
}

// The fallback of each kind: what a missing value reads as, while the row's other values are read.
TEST(RecordReading, AnUnreadableValueReadsAsItsFieldsFallback)
{
    // price and inventory hold text, unit holds bytes and parent_item_id a fractional real, while
    // name and barcode are proper text.
    const Item item = Item::fromMap({{QStringLiteral("name"), T("Tea")},
                                     {QStringLiteral("price"), T("cheap")},
                                     {QStringLiteral("inventory"), T("lots")},
                                     {QStringLiteral("unit"), QVariant(QByteArray("\x01\x02"))},
                                     {QStringLiteral("parent_item_id"), R(3.5)},
                                     {QStringLiteral("barcode"), T("123")}});
    // One unreadable value marks the whole record, yet the readable columns keep their values.
    EXPECT_TRUE(item.partlyRead);
    EXPECT_EQ(item.name, QStringLiteral("Tea"));
    EXPECT_EQ(item.price, 0.0);
    EXPECT_FALSE(item.inventory.has_value());
    // The unit falls back to "pc", the same value as a missing unit, not to an empty string.
    EXPECT_EQ(item.unit, QStringLiteral("pc"));
    EXPECT_FALSE(item.parentItemId.has_value());
    EXPECT_EQ(item.barcode, QStringLiteral("123"));

    // A byte array is not text, so the name reads as empty even though the bytes hold letters; an
    // integer phone is refused as well, while email is read.
    const Customer c = Customer::fromMap({{QStringLiteral("name"), QVariant(QByteArray("Ann"))},
                                          {QStringLiteral("phone"), I(333)},
                                          {QStringLiteral("email"), T("a@b.c")}});
    EXPECT_TRUE(c.partlyRead);
    EXPECT_EQ(c.name, QString());
    EXPECT_EQ(c.phone, QString());
    EXPECT_EQ(c.email, QStringLiteral("a@b.c"));

    // An integer method falls back to cash.
    const InvoicePayment p = InvoicePayment::fromMap({{QStringLiteral("method"), I(1)}});
    EXPECT_EQ(p.method, QStringLiteral("cash"));
    EXPECT_TRUE(p.partlyRead);
    // A row with only readable values does not count as partly read.
    EXPECT_FALSE(Item::fromMap({{QStringLiteral("name"), T("Tea")}}).partlyRead);

    // item appears twice and the empty-row item reads clean, so the count of 2 shows duplicates
    // are counted once per entry.
    QList<Item> list{item, Item::fromMap({}), item};
    EXPECT_EQ(partlyReadCount(list), 2);
}

TEST(RecordReading, WholeNumbersAndColumnsReadButNotKept)
{
    // seats is in no Reader list: a real is accepted and cut toward zero, so 6.9 gives 6, while
    // text is refused and gives the default 4.
    EXPECT_EQ(RestaurantTable::fromMap({{QStringLiteral("seats"), R(6.0)}}).seats, 6);
    EXPECT_EQ(RestaurantTable::fromMap({{QStringLiteral("seats"), R(6.9)}}).seats, 6);
    EXPECT_EQ(RestaurantTable::fromMap({{QStringLiteral("seats"), I(2)}}).seats, 2);
    const RestaurantTable textSeats = RestaurantTable::fromMap({{QStringLiteral("seats"), T("6")}});
    EXPECT_EQ(textSeats.seats, 4);
    EXPECT_TRUE(textSeats.partlyRead);
    // uses takes reals the same way, 3.9 giving 3.
    EXPECT_EQ(PromotionUsageStat::fromMap({{QStringLiteral("uses"), R(3.9)}}).uses, 3);
    // punch_count is an integer column, so even the whole real 2.0 is refused and reads as 0.
    const LoyaltyAccount realPunches = LoyaltyAccount::fromMap({{QStringLiteral("punch_count"), R(2.0)}});
    EXPECT_EQ(realPunches.punchCount, 0);
    EXPECT_TRUE(realPunches.partlyRead);
    EXPECT_EQ(SaleTabLine::fromMap({{QStringLiteral("seat"), I(3)}}).seat, 3);

    // A card movement without its card is a damaged row, still listed.
    EXPECT_TRUE(GiftCardLedgerEntry::fromMap({}).partlyRead);
    // A null or text card id counts as missing as well.
    EXPECT_TRUE(GiftCardLedgerEntry::fromMap({{QStringLiteral("gift_card_id"), Null}}).partlyRead);
    EXPECT_TRUE(GiftCardLedgerEntry::fromMap({{QStringLiteral("gift_card_id"), T("1")}}).partlyRead);
    // With an integer card id the row reads clean, and the integer -5 widens into the real
    // amountDelta.
    const GiftCardLedgerEntry e = GiftCardLedgerEntry::fromMap({{QStringLiteral("gift_card_id"), I(4)},
                                                                {QStringLiteral("kind"), T("redeem")},
                                                                {QStringLiteral("amount_delta"), I(-5)}});
    EXPECT_EQ(e.kind, QStringLiteral("redeem"));
    EXPECT_EQ(e.amountDelta, -5.0);
    EXPECT_FALSE(e.partlyRead);

    // A dropped date column may hold any text; it only has to be text.
    EXPECT_FALSE(SaleTab::fromMap({{QStringLiteral("closed_at"), T("garbage")}}).partlyRead);
    // closed_at here and expires_at below must be text, so an integer or a real marks the row
    // partly read.
    EXPECT_TRUE(CashSession::fromMap({{QStringLiteral("closed_at"), I(1)}}).partlyRead);
    EXPECT_TRUE(GiftCard::fromMap({{QStringLiteral("expires_at"), R(1.0)}}).partlyRead);
}

// ---------------------------------------------------------------- dates as text

TEST(DateText, MillisecondsWrittenMicrosecondsRead)
{
    // Writing always gives three fraction digits, even for a whole second.
    EXPECT_EQ(isoText(at(2025, 3, 7, 14, 5, 9, 120)), QStringLiteral("2025-03-07T14:05:09.120"));
    EXPECT_EQ(isoText(at(2025, 1, 2, 0, 0, 0)), QStringLiteral("2025-01-02T00:00:00.000"));

    EXPECT_EQ(parseIsoText(QStringLiteral("2025-03-07T14:05:09.120")), at(2025, 3, 7, 14, 5, 9, 120));
    // A six-digit fraction is cut to milliseconds: .120345 reads as 120 ms.
    EXPECT_EQ(parseIsoText(QStringLiteral("2025-03-07T14:05:09.120345")), at(2025, 3, 7, 14, 5, 9, 120));
    // The fraction is cut, never rounded into the next second.
    EXPECT_EQ(parseIsoText(QStringLiteral("2025-12-31T23:59:59.999999")), at(2025, 12, 31, 23, 59, 59, 999));
    // A time with no fraction reads as whole seconds.
    EXPECT_EQ(parseIsoText(QStringLiteral("2025-03-07T14:05:09")), at(2025, 3, 7, 14, 5, 9));
    // Text that does not parse, or empty text, gives an invalid QDateTime rather than the current
    // time.
    EXPECT_FALSE(parseIsoText(QStringLiteral("2025-03-07X14")).isValid());
    EXPECT_FALSE(parseIsoText(QString()).isValid());

    // Row reading uses the same parse: the microseconds are cut, the result is in local time, and
    // writing it back gives only the three-digit form.
    const Invoice d = Invoice::fromMap({{QStringLiteral("date"), T("2025-03-07T14:05:09.120345")}});
    EXPECT_EQ(d.date, at(2025, 3, 7, 14, 5, 9, 120));
    EXPECT_EQ(d.date.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(isoText(d.date), QStringLiteral("2025-03-07T14:05:09.120"));
}

// ---------------------------------------------------------------- tax

namespace {
// A line with only quantity, price and rate set.
InvoiceLine line(double qty, double price, double rate)
{
    InvoiceLine l;
    l.qty = qty;
    l.price = price;
    l.taxPercent = rate;
    return l;
}

// Subtotal, discount and rate default to 0, so doc(lines) has no document-rate tax base.
Invoice doc(QList<InvoiceLine> lines, double subtotal = 0, double discount = 0, double rate = 0)
{
    Invoice d;
    d.lines = std::move(lines);
    d.subtotal = subtotal;
    d.discount = discount;
    d.taxPercent = rate;
    return d;
}

using Rates = QList<QPair<double, double>>;
} // namespace

// Rates pairs each tax rate with the tax summed at it, in the order taxByRate returns them.
TEST(InvoiceTax, AmountAndPerRate)
{
    // Worked values: 22% of 100 minus 10 gives 19.8; a discount of 120 on 100 leaves a base of 0;
    // 10% of 50 with no lines gives 5.
    const struct
    {
        const char *what;
        Invoice d;
        double tax;
        Rates byRate;
    } cases[] = {
        {"document rate when no line has one", doc({line(1, 100, 0)}, 100, 10, 22), 19.8, {{22, 19.8}}},
        {"discount above the subtotal", doc({line(1, 100, 0)}, 100, 120, 22), 0, {}},
        {"no lines at all", doc({}, 50, 0, 10), 5, {{10, 5}}},
        {"highest rate first whatever the line order",
         doc({line(1, 50, 10), line(2, 50, 22)}, 150, 0, 5),
         27,
         {{22, 22}, {10, 5}}},
        {"22 and 22.0 meet, 21.99 stays apart",
         doc({line(1, 100, 22.0), line(1, 100, 21.99), line(1, 50, 22)}),
         22 + 21.99 + 11,
         {{22, 33}, {21.99, 21.99}}},
        {"a return keeps its negative tax", doc({line(-2, 10, 22)}, 20, 0, 22), -4.4, {{22, -4.4}}},
        {"a rated line at price 0 hides the document rate", doc({line(3, 0, 22)}, 100, 0, 10), 0, {{22, 0}}},
        {"rate-0 lines are left out of the split",
         doc({line(1, 100, 0), line(1, 10, 10)}, 110, 0, 22),
         1,
         {{10, 1}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The tax is compared within floating tolerance, since sums such as 22 + 21.99 + 11 need
        // not be exact.
        EXPECT_DOUBLE_EQ(c.d.taxAmount(), c.tax);
        const Rates got = c.d.taxByRate();
        // ASSERT stops the case before the index loop can run past the shorter list.
        ASSERT_EQ(got.size(), c.byRate.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            // Rates are compared exactly, which is why 22 and 22.0 form one group and 21.99
            // another.
            EXPECT_EQ(got[i].first, c.byRate[i].first);
            EXPECT_DOUBLE_EQ(got[i].second, c.byRate[i].second);
        }
    }

    // Only the manual discount lowers the base of the document rate.
    Invoice d = doc({}, 100, 0, 10);
    // With a base of 100 at 10%, tax stays 10: the promotion's 50 and the loyalty 20 do not lower
    // it.
    d.promotionDiscount = 50;
    d.loyaltyDiscountAmount = 20;
    EXPECT_DOUBLE_EQ(d.taxAmount(), 10);
}

// ---------------------------------------------------------------- master data

TEST(PromotionRecord, LiveFromTheStoredMomentToTheEndOfTheLastDay)
{
    // Live from 1 March at midnight through the last second of 31 March, whatever the stored end
    // time.
    Promotion p;
    p.startDate = at(2025, 3, 1, 0, 0, 0);
    p.endDate = at(2025, 3, 31, 9, 30, 0); // the time of the end date plays no part
    EXPECT_FALSE(p.isLiveAt(at(2025, 2, 28, 23, 59, 59)));
    EXPECT_TRUE(p.isLiveAt(at(2025, 3, 1, 0, 0, 0)));
    EXPECT_TRUE(p.isLiveAt(at(2025, 3, 31, 23, 59, 59)));
    // Half a second after 23:59:59 on the last day is already outside.
    EXPECT_FALSE(p.isLiveAt(at(2025, 3, 31, 23, 59, 59, 500)));
    EXPECT_FALSE(p.isLiveAt(at(2025, 4, 1, 0, 0, 0)));

    // With no dates an active promotion is live at any moment.
    Promotion open;
    EXPECT_TRUE(open.isLiveAt(at(1999, 1, 1, 0, 0, 0)));
    // Unlike the end date, the start's time counts: a millisecond before noon is not yet live.
    open.startDate = at(2025, 3, 1, 12, 0, 0);
    EXPECT_FALSE(open.isLiveAt(at(2025, 3, 1, 11, 59, 59, 999)));
    EXPECT_TRUE(open.isLiveAt(at(2030, 1, 1, 0, 0, 0)));

    // An inactive promotion is off even inside its dates.
    p.active = false;
    EXPECT_FALSE(p.isLiveAt(at(2025, 3, 15, 12, 0, 0)));
}

// Name, dial code and phone are trimmed; the full phone is the dial code, a space and the phone,
// but empty when the phone is blank, whatever the dial code.
TEST(CustomerRecord, PhoneAndDisplayName)
{
    const struct
    {
        const char *name, *dial, *phone, *full, *display;
    } cases[] = {
        {"  Ada  ", "+39", " 333 1234 ", "+39 333 1234", "Ada"},
        {"", "+39", "   ", "", "Walk-in"},
        {"", "", " 333 1234", "333 1234", "333 1234"},
        {"   ", " +39 ", "333", "+39 333", "+39 333"},
        {"", "+39", "", "", "Walk-in"},
    };
    for (const auto &c : cases) {
        Customer cu;
        cu.name = QString::fromUtf8(c.name);
        cu.dialCode = QString::fromUtf8(c.dial);
        cu.phone = QString::fromUtf8(c.phone);
        SCOPED_TRACE(cu.phone.toStdString());
        EXPECT_EQ(cu.fullPhone(), QString::fromUtf8(c.full));
        EXPECT_EQ(cu.displayName(QStringLiteral("Walk-in")), QString::fromUtf8(c.display));
    }
}

TEST(ItemRecord, PhotoBytes)
{
    // Without base64 text there are no photo bytes at all, rather than an empty array.
    Item i;
    EXPECT_FALSE(i.photoBytes().has_value());
    i.photoBase64 = QStringLiteral("aGVsbG8=");
    EXPECT_EQ(i.photoBytes(), QByteArray("hello"));
    // Stray characters, text after the padding, or a non-ASCII letter make photoBytes throw
    // RecordError instead of returning partial bytes.
    for (const char *bad : {"not base64!", "aGVsbG8=x", "aGVsbG\u00e98="}) {
        i.photoBase64 = QString::fromUtf8(bad);
        EXPECT_THROW((void)i.photoBytes(), RecordError) << bad;
    }
}

TEST(StaffRecord, PermissionsColumn)
{
    // Builds a Staff from a row holding only the given permissions cell.
    const auto perms = [](const QVariant &v) {
        return Staff::fromMap({{QStringLiteral("permissions"), v}});
    };
    // Empty entries between commas are dropped; repeats are dropped keeping the first position,
    // and case counts, so "Sell" stays beside "sell".
    EXPECT_EQ(perms(T(",,sell,,issueReturn,")).permissions, L({"sell", "issueReturn"}));
    EXPECT_EQ(perms(T("cancelTab,sell,cancelTab,Sell")).permissions, L({"cancelTab", "sell", "Sell"}));
    EXPECT_TRUE(perms(Null).permissions.isEmpty());
    // Entries are not trimmed, so " deleteItem" with its space grants no deleteItem permission.
    const Staff blank = perms(T("sell, deleteItem"));
    EXPECT_TRUE(blank.hasPermission(QStringLiteral("sell")));
    EXPECT_FALSE(blank.hasPermission(QStringLiteral("deleteItem")));
    // Writing joins the cleaned list, so "a,,b,a" is stored as "a,b".
    EXPECT_EQ(perms(T("a,,b,a")).toMap().value(QStringLiteral("permissions")), T("a,b"));

    // A fixed list of 15 distinct keys whose order is checked at its first, eighth and last
    // places.
    const QStringList &keys = permissionKeys();
    EXPECT_EQ(keys.size(), 15);
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 15);
    EXPECT_EQ(keys.first(), QStringLiteral("sell"));
    EXPECT_EQ(keys.at(7), QStringLiteral("viewDashboard"));
    EXPECT_EQ(keys.last(), QStringLiteral("managePurchaseOrders"));
}

// ---------------------------------------------------------------- writing rows

TEST(RecordWriting, RowsCarryEveryColumnAndReadBack)
{
    // A return with a date, flags and a related invoice set, the other fields left at their
    // defaults.
    Invoice d;
    d.id = 9;
    d.number = QStringLiteral("INV-7");
    d.docType = QStringLiteral("return");
    d.date = at(2025, 3, 7, 14, 5, 9, 120);
    d.subtotal = 10;
    d.total = 12.2;
    d.reverseCharge = true;
    d.relatedInvoiceId = 4;
    d.punchCardRedeemed = true;
    d.staffName = QStringLiteral("Bo");
    const QVariantMap dm = d.toMap();
    EXPECT_EQ(sorted(keysOf(dm)), sorted(L({"id",
                                            "number",
                                            "doc_type",
                                            "customer_id",
                                            "customer_name",
                                            "date",
                                            "discount",
                                            "tax_percent",
                                            "subtotal",
                                            "total",
                                            "reverse_charge",
                                            "tip_amount",
                                            "related_invoice_id",
                                            "return_reason",
                                            "promotion_id",
                                            "promotion_discount",
                                            "loyalty_points_redeemed",
                                            "loyalty_discount_amount",
                                            "punch_card_redeemed",
                                            "staff_id",
                                            "staff_name",
                                            "updated_by_staff_id",
                                            "updated_by_staff_name"})));
    // Dates are written as millisecond text, booleans as 1, and an unset optional id as an invalid
    // variant, i.e. null.
    EXPECT_EQ(dm.value(QStringLiteral("date")), T("2025-03-07T14:05:09.120"));
    EXPECT_EQ(dm.value(QStringLiteral("reverse_charge")).toInt(), 1);
    EXPECT_FALSE(dm.value(QStringLiteral("customer_id")).isValid());
    // Reading the written row and writing again gives the same map, so no column is lost or
    // changed on the way.
    EXPECT_EQ(Invoice::fromMap(dm).toMap(), dm);

    // An item with unset inventory and one with inventory 0 must stay apart through writing and
    // reading: null reads back unset, 0 reads back 0.
    Item untracked;
    untracked.name = QStringLiteral("Tea");
    Item empty = untracked;
    empty.inventory = 0;
    EXPECT_EQ(untracked.toMap().size(), 15);
    EXPECT_FALSE(untracked.toMap().value(QStringLiteral("inventory")).isValid());
    EXPECT_FALSE(Item::fromMap(untracked.toMap()).inventory.has_value());
    EXPECT_EQ(Item::fromMap(empty.toMap()).inventory, 0.0);
    empty.taxPercent = 10;
    empty.createdByStaffId = 2;
    EXPECT_EQ(Item::fromMap(empty.toMap()).toMap(), empty.toMap());

    Customer c;
    c.isDefault = true;
    c.vatId = QStringLiteral("IT123");
    // The column counts here and below pin the row width of each record, so a field added without
    // its column shows up as a changed count.
    EXPECT_EQ(c.toMap().size(), 13);
    EXPECT_EQ(Customer::fromMap(c.toMap()).toMap(), c.toMap());

    Promotion p;
    p.endDate = at(2025, 3, 31, 0, 0, 0);
    const QVariantMap pm = p.toMap();
    EXPECT_EQ(pm.size(), 11);
    // An unset start date is written as null, a set end date as millisecond text.
    EXPECT_FALSE(pm.value(QStringLiteral("start_date")).isValid());
    EXPECT_EQ(pm.value(QStringLiteral("end_date")), T("2025-03-31T00:00:00.000"));
    EXPECT_EQ(Promotion::fromMap(pm).toMap(), pm);

    Staff s;
    s.permissions = L({"sell", "manageStaff"});
    s.active = false;
    EXPECT_EQ(s.toMap().size(), 10);
    // The permission list and the inactive flag survive a round trip.
    const Staff back = Staff::fromMap(s.toMap());
    EXPECT_EQ(back.permissions, s.permissions);
    EXPECT_FALSE(back.active);

    RestaurantTable t;
    t.name = QStringLiteral("T1");
    t.seats = 6;
    t.posX = 0.25;
    t.active = false;
    EXPECT_EQ(sorted(keysOf(t.toMap())), sorted(L({"id", "name", "seats", "pos_x", "pos_y", "active"})));
    EXPECT_EQ(RestaurantTable::fromMap(t.toMap()).toMap(), t.toMap());

    PurchaseOrder o;
    o.supplierName = QStringLiteral("Acme");
    o.createdAt = at(2025, 5, 1, 8, 0, 0);
    // received_at is written as null until a receipt moment is set, and round-trips once set.
    EXPECT_EQ(sorted(keysOf(o.toMap())),
              sorted(L({"id", "supplier_name", "status", "created_at", "received_at", "note",
                        "created_by_staff_id", "created_by_staff_name"})));
    EXPECT_FALSE(o.toMap().value(QStringLiteral("received_at")).isValid());
    o.receivedAt = at(2025, 5, 2, 9, 0, 0);
    EXPECT_EQ(PurchaseOrder::fromMap(o.toMap()).toMap(), o.toMap());
}

// ---------------------------------------------------------------- small sums

TEST(Operations, TabTotalAndRemaining)
{
    // The tab total is quantity times price summed without tax: 2 × 3.5 + 1 × 4 = 11; an empty tab
    // totals 0.
    SaleTab tab;
    SaleTabLine a, b;
    a.qty = 2;
    a.price = 3.5;
    a.taxPercent = 22;
    b.qty = 1;
    b.price = 4;
    b.taxPercent = 10;
    tab.lines = {a, b};
    EXPECT_DOUBLE_EQ(tab.total(), 11);
    EXPECT_EQ(SaleTab{}.total(), 0.0);

    // Remaining is ordered minus received, never below 0: 10 - 12 gives 0, 10 - 2.5 gives 7.5.
    const auto remaining = [](double ordered, double received) {
        PurchaseOrderLine l;
        l.qtyOrdered = ordered;
        l.qtyReceived = received;
        return l.remaining();
    };
    EXPECT_EQ(remaining(10, 12), 0.0);
    EXPECT_DOUBLE_EQ(remaining(10, 2.5), 7.5);
    EXPECT_EQ(remaining(10, 0), 10.0);
}
