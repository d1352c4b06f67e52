// Report statistics for the dashboard and the cash reconciliation. Each is a plain read.
//
// Signs: sale documents have positive quantities, payments and totals; a return has negative
// line quantities and payments but a positive total. So figures over lines and payments net
// returns out, while figures over document totals count a return's total as a positive amount.

#include "db.h"
#include "db_rows.h"

#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// The conditions of one statement, joined with " AND ", and the values they bind in order.
struct Conditions
{
    QStringList terms;
    QVariantList args;

    Conditions &add(const QString &term)
    {
        terms << term;
        return *this;
    }

    // Both bounds are inclusive and compare the stored text with the bound's text, so a `to`
    // at midnight leaves out the rest of that day.
    Conditions &period(const QString &column, const AppDb::TextBounds &b)
    {
        if (b.fromText) {
            terms << column + QStringLiteral(" >= ?");
            args << *b.fromText;
        }
        if (b.toText) {
            terms << column + QStringLiteral(" <= ?");
            args << *b.toText;
        }
        return *this;
    }

    QString where() const
    {
        return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    }
};

// A number as SQLite compares it: an integer exactly, so 2^53 and 2^53 + 1 stay two values, and
// a real that holds a whole number within the integers' range as that integer (22 and 22.0,
// 0 and -0.0 are one value); any other real as itself.
struct NumberKey
{
    qint64 bits = 0; // the integer, or the bits of the real
    bool real = false;
    bool operator==(const NumberKey &) const = default;
};

size_t qHash(const NumberKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.bits, k.real);
}

// Of an integer or real value.
NumberKey numberKey(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return {sqlite3_value_int64(v), false};
    const double d = sqlite3_value_double(v);
    // The bounds are -2^63, which converts exactly, and 2^63, which no integer reaches.
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && std::trunc(d) == d)
        return {qint64(d), false};
    return {std::bit_cast<qint64>(d), true};
}

// Groups looked up by the bytes of a text: an open table of hashes and places in one buffer
// of the texts, probed in a line. A year's 500,000 lines look up their names here, and with
// 20,000 names the look-ups through a hash of byte arrays (a strong hash of each name, a node
// followed for each) were a fifth of the pass. The table is kept small, 16 bytes a slot and
// filled up to three quarters, as the wait for its slot from memory was most of a look-up.
class ByteIndex
{
public:
    // The group of the bytes, or -1.
    qsizetype find(const char *p, int n, quint64 h) const
    {
        if (_slots.empty())
            return -1;
        const quint32 tag = tagOf(h);
        for (size_t i = size_t(h) & _mask;; i = (i + 1) & _mask) {
            const Slot &s = _slots[i];
            if (s.group < 0)
                return -1;
            if (s.tag == tag && s.size == quint32(n) &&
                std::memcmp(_bytes.data() + s.offset, p, size_t(n)) == 0)
                return s.group;
        }
    }
    void insert(const char *p, int n, quint64 h, qsizetype group)
    {
        if ((_used + 1) * 4 > _slots.size() * 3)
            grow();
        const size_t offset = _bytes.size();
        // Offsets and groups past 32 bits would need another four billion names.
        if (offset + size_t(n) > std::numeric_limits<quint32>::max() ||
            group > std::numeric_limits<qint32>::max())
            throw std::length_error("too many names to group");
        _bytes.append(p, size_t(n));
        const Slot slot{tagOf(h), quint32(offset), quint32(n), qint32(group)};
        place(slot, h);
        _entries.push_back({slot, h});
        ++_used;
    }
    // A hash of short texts: a few multiplications per eight bytes, well spread over the low
    // bits the table uses.
    static quint64 hash(const char *p, int n)
    {
        quint64 h = quint64(n) * 0x9E3779B97F4A7C15ull;
        while (n >= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            h = mixIn(h, w);
            p += 8;
            n -= 8;
        }
        if (n > 0) {
            quint64 w = 0;
            std::memcpy(&w, p, size_t(n));
            h = mixIn(h, w);
        }
        h ^= h >> 29;
        h *= 0x94D049BB133111EBull;
        return h ^ (h >> 32);
    }

private:
    struct Slot
    {
        quint32 tag; // the high bits of the hash; the low ones choose the slot
        quint32 offset;
        quint32 size;
        qint32 group;
    };
    static quint32 tagOf(quint64 h) { return quint32(h >> 32); }
    static quint64 mixIn(quint64 h, quint64 w)
    {
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        return h ^ (h >> 31);
    }
    void place(const Slot &slot, quint64 h)
    {
        size_t i = size_t(h) & _mask;
        while (_slots[i].group >= 0)
            i = (i + 1) & _mask;
        _slots[i] = slot;
    }
    void grow()
    {
        const size_t size = _slots.empty() ? 64 : _slots.size() * 2;
        _slots.assign(size, Slot{0, 0, 0, -1});
        _mask = size - 1;
        // A slot holds the hash's high bits only: each is placed again by its whole hash.
        for (const Entry &e : _entries)
            place(e.slot, e.hash);
    }

    struct Entry
    {
        Slot slot;
        quint64 hash;
    };

    std::vector<Slot> _slots;
    std::vector<Entry> _entries; // in the order of insertion, for growing
    size_t _mask = 0;
    size_t _used = 0;
    std::string _bytes;
};

// Groups of rows as SQLite's GROUP BY forms them, summed as its SUM does: values of a group key
// compare as SQLite compares them (numbers by value, integers exactly, text and bytes as they
// are, nulls together), a null term is left out, a group of null terms sums to null, and so does
// a group whose sum is not a number (+inf and -inf), as SQLite stores no NaN. Groups keep the
// order of their first row. Rows are added first, then the groups read.
class GroupSums
{
public:
    struct Group
    {
        QVariantList key; // the key's values as read, for the answer's columns
        std::optional<double> sum;
        qint64 rows = 0;
    };

    // Adds the term in `termColumn` to the group of the key columns of the current row.
    void add(sqlite3_stmt *st, std::initializer_list<int> keyColumns, int termColumn)
    {
        addTerm(groupOf(st, keyColumns), sqlite3_column_value(st, termColumn));
    }

    // The same for a key of one column, without building a key per row: a year's lines pass
    // through it twice, and the key of every row cost as much as SQLite's reading of it.
    // Columns are read through their values, each looked up once (see dbrows::StatementRow).
    // Answers the group's index, for figures of the group kept beside it.
    qsizetype add(sqlite3_stmt *st, int keyColumn, int termColumn)
    {
        return add(st, keyColumn, sqlite3_column_value(st, termColumn));
    }
    // The same with the term given as a value.
    qsizetype add(sqlite3_stmt *st, int keyColumn, sqlite3_value *term)
    {
        const qsizetype at = groupOfColumn(st, keyColumn);
        addTerm(at, term);
        return at;
    }
    // The same with a term worked out here; NaN is SQLite's null result.
    void addWorkedOut(sqlite3_stmt *st, int keyColumn, double term)
    {
        addWorkedOut(st, keyColumn, sqlite3_column_value(st, keyColumn), term);
    }
    // The same with the key's value read already.
    void addWorkedOut(sqlite3_stmt *st, int keyColumn, sqlite3_value *key, double term)
    {
        Tally &t = _tallies[size_t(groupOfValue(st, keyColumn, key))];
        ++t.rows;
        if (!std::isnan(term)) {
            t.sum += term;
            t.summed = true;
        }
    }

    // The same for a key of a number and a text, such as a customer's id and name: the group the
    // number last went to is taken when the text is that group's too, and any other row is
    // grouped by its whole key. A year's documents pass through here twice, and the look-up of
    // the number's last group and of its text in hashes was half the cost of their reading: the
    // small whole numbers that ids are find theirs in a list, and so does the missing number.
    void add(sqlite3_stmt *st, int numberColumn, int textColumn, int termColumn)
    {
        sqlite3_value *n = sqlite3_column_value(st, numberColumn);
        sqlite3_value *t = sqlite3_column_value(st, textColumn);
        const int nt = sqlite3_value_type(n);
        if ((nt != SQLITE_INTEGER && nt != SQLITE_FLOAT && nt != SQLITE_NULL) ||
            sqlite3_value_type(t) != SQLITE_TEXT) {
            add(st, {numberColumn, textColumn}, termColumn);
            return;
        }
        qint32 *last = &_lastOfNull;
        if (nt != SQLITE_NULL) {
            const NumberKey number = numberKey(n);
            if (!number.real && number.bits >= 0 && number.bits < kSmallNumbers) {
                if (size_t(number.bits) >= _lastOfSmall.size())
                    _lastOfSmall.resize(size_t(number.bits) + 1, -1);
                last = &_lastOfSmall[size_t(number.bits)];
            } else {
                last = &_lastOfNumber[number].group; // -1 when new
            }
        }
        qsizetype at = *last;
        if (at < 0 || !textIs(at, t)) {
            at = groupOf(st, {numberColumn, textColumn});
            rememberText(at, t);
            *last = qint32(at);
        }
        addTerm(at, sqlite3_column_value(st, termColumn));
    }

    QList<Group> &groups()
    {
        // The figures go into the groups once all rows are in.
        if (_talliesMoved < _tallies.size()) {
            for (size_t i = _talliesMoved; i < _tallies.size(); ++i) {
                Group &g = _groups[qsizetype(i)];
                g.rows = _tallies[i].rows;
                g.sum = _tallies[i].summed ? std::optional<double>(_tallies[i].sum) : std::nullopt;
            }
            _talliesMoved = _tallies.size();
        }
        return _groups;
    }

    // Adds a value to a sum as SUM does: a null is left out, and a sum of nulls stays null.
    static void addToSum(std::optional<double> &sum, sqlite3_value *term)
    {
        if (sqlite3_value_type(term) != SQLITE_NULL)
            sum = sum.value_or(0) + sqlite3_value_double(term);
    }

    // SQLite's order of values: null, then numbers (integers exactly), then text, then bytes.
    static int compare(const QVariant &a, const QVariant &b)
    {
        const int ra = rank(a), rb = rank(b);
        if (ra != rb)
            return ra < rb ? -1 : 1;
        if (ra == 1)
            return compareNumbers(a, b);
        if (ra >= 2) {
            const QByteArray x = ra == 2 ? a.toString().toUtf8() : a.toByteArray();
            const QByteArray y = rb == 2 ? b.toString().toUtf8() : b.toByteArray();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        return 0;
    }
    // The group's sum as SQLite's SUM answers it: none for a group of null terms or for one whose
    // sum is not a number.
    static std::optional<double> sumOf(const Group &g)
    {
        if (g.sum && std::isnan(*g.sum))
            return std::nullopt;
        return g.sum;
    }

    // Groups by their sums, highest first, null sums last (as "ORDER BY sum DESC"), groups of
    // equal sums in the order of their first rows; with a `limit`, only the first that many
    // are put in order and kept (the best sellers of 20,000 names are five).
    void sortBySumDescending(qsizetype limit = -1)
    {
        QList<Group> &all = groups();
        for (Group &g : all)
            g.sum = sumOf(g);
        const auto before = [&all](qsizetype a, qsizetype b) {
            const std::optional<double> &x = all[a].sum, &y = all[b].sum;
            if (x.has_value() != y.has_value())
                return x.has_value();
            if (x && *x != *y)
                return *x > *y;
            return a < b;
        };
        std::vector<qsizetype> order(size_t(all.size()));
        std::iota(order.begin(), order.end(), 0);
        const size_t kept = limit < 0 ? order.size() : std::min(order.size(), size_t(limit));
        std::partial_sort(order.begin(), order.begin() + qsizetype(kept), order.end(), before);
        QList<Group> sorted;
        sorted.reserve(qsizetype(kept));
        for (size_t i = 0; i < kept; ++i)
            sorted << std::move(all[order[i]]);
        all = std::move(sorted);
    }

private:
    // The group of the key in `keyColumn` of the current row, made when it is new.
    qsizetype groupOfColumn(sqlite3_stmt *st, int keyColumn)
    {
        return groupOfValue(st, keyColumn, sqlite3_column_value(st, keyColumn));
    }
    // The same with the key's value `k` read already.
    qsizetype groupOfValue(sqlite3_stmt *st, int keyColumn, sqlite3_value *k)
    {
        switch (sqlite3_value_type(k)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            const NumberKey number = numberKey(k);
            // Few numbers key most groupings (the rates): those are found without a hash.
            for (const auto &[key, group] : _fewNumbers)
                if (key == number)
                    return group;
            qsizetype at = _numbers.value(number, -1);
            if (at < 0) {
                at = newGroup(st, {keyColumn});
                if (_fewNumbers.size() < 8)
                    _fewNumbers.append({number, at});
                else
                    _numbers.insert(number, at);
            }
            return at;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            ByteIndex &index = sqlite3_value_type(k) == SQLITE_TEXT ? _texts : _blobs;
            // Looked up over SQLite's own bytes; copied only for a new group.
            const char *p = static_cast<const char *>(sqlite3_value_blob(k));
            const int n = sqlite3_value_bytes(k);
            if (!p)
                p = "";
            const quint64 h = ByteIndex::hash(p, n);
            qsizetype at = index.find(p, n, h);
            if (at < 0) {
                at = newGroup(st, {keyColumn});
                // SQLite's bytes are valid while the row is current; `newGroup` read the value.
                p = static_cast<const char *>(sqlite3_value_blob(k));
                index.insert(p ? p : "", n, h, at);
            }
            return at;
        }
        default:
            return groupOf(st, {keyColumn});
        }
    }

    // The group of the key columns of the current row, made when it is new.
    qsizetype groupOf(sqlite3_stmt *st, std::initializer_list<int> keyColumns)
    {
        // One buffer for every row's key: most rows join a group that exists.
        QByteArray &id = _key;
        id.resize(0);
        for (int c : keyColumns)
            appendKey(id, sqlite3_column_value(st, c));
        const auto it = _index.constFind(id);
        if (it != _index.constEnd())
            return *it;
        const qsizetype at = newGroup(st, keyColumns);
        _index.insert(QByteArray(id.constData(), id.size()), at);
        return at;
    }

    qsizetype newGroup(sqlite3_stmt *st, std::initializer_list<int> keyColumns)
    {
        Group g;
        for (int c : keyColumns)
            g.key << dbrows::columnValue(st, c);
        _groups << g;
        _tallies.push_back({});
        return _groups.size() - 1;
    }

    // Whether the text of a number and text group is the text value's.
    bool textIs(qsizetype group, sqlite3_value *text) const
    {
        const auto [offset, size] = _textOfGroup[size_t(group)];
        return size == sqlite3_value_bytes(text) &&
               (size == 0 ||
                std::memcmp(_groupTexts.data() + offset, sqlite3_value_blob(text), size_t(size)) == 0);
    }
    void rememberText(qsizetype group, sqlite3_value *text)
    {
        if (size_t(group) >= _textOfGroup.size())
            _textOfGroup.resize(size_t(group) + 1, {0, -1});
        if (_textOfGroup[size_t(group)].second >= 0)
            return;
        // Read again: reading the group's key may have moved SQLite's bytes.
        const QByteArray bytes = bytesOf(text);
        if (_groupTexts.size() + size_t(bytes.size()) > std::numeric_limits<quint32>::max() ||
            group > std::numeric_limits<qint32>::max())
            throw std::length_error("too many names to group");
        _textOfGroup[size_t(group)] = {quint32(_groupTexts.size()), qint32(bytes.size())};
        _groupTexts.append(bytes.constData(), size_t(bytes.size()));
    }

    // The bytes of a text or bytes value, without a copy: valid while the row is current.
    static QByteArray bytesOf(sqlite3_value *v)
    {
        const char *bytes = static_cast<const char *>(sqlite3_value_blob(v));
        return QByteArray::fromRawData(bytes ? bytes : "", sqlite3_value_bytes(v));
    }

    void addTerm(qsizetype group, sqlite3_value *term)
    {
        Tally &t = _tallies[size_t(group)];
        ++t.rows;
        if (sqlite3_value_type(term) != SQLITE_NULL) {
            t.sum += sqlite3_value_double(term);
            t.summed = true;
        }
    }

    // Two numbers as read (integers or reals), as SQLite orders them: an integer and a real by
    // their exact values, not by the integer's nearest real.
    static int compareNumbers(const QVariant &a, const QVariant &b)
    {
        const bool ia = a.metaType().id() == QMetaType::LongLong,
                   ib = b.metaType().id() == QMetaType::LongLong;
        if (ia && ib) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        if (ia != ib) {
            const int c = compareIntegerWithReal(ia ? a.toLongLong() : b.toLongLong(),
                                                 ia ? b.toDouble() : a.toDouble());
            return ia ? c : -c;
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }

    static int compareIntegerWithReal(qint64 i, double r)
    {
        if (r < -9223372036854775808.0)
            return 1;
        if (r >= 9223372036854775808.0)
            return -1;
        const qint64 y = qint64(r);
        if (i != y)
            return i < y ? -1 : 1;
        const double s = double(i);
        return s < r ? -1 : (s > r ? 1 : 0);
    }

    static int rank(const QVariant &v)
    {
        if (v.isNull())
            return 0;
        switch (v.metaType().id()) {
        case QMetaType::QString:
            return 2;
        case QMetaType::QByteArray:
            return 3;
        default:
            return 1;
        }
    }

    static void appendKey(QByteArray &id, sqlite3_value *v)
    {
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            id += 'n';
            break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            const NumberKey number = numberKey(v);
            id += number.real ? 'r' : 'i';
            id.append(reinterpret_cast<const char *>(&number.bits), sizeof number.bits);
            break;
        }
        default: {
            id += sqlite3_value_type(v) == SQLITE_TEXT ? 't' : 'b';
            const QByteArray bytes = bytesOf(v);
            const int n = int(bytes.size());
            id.append(reinterpret_cast<const char *>(&n), sizeof n);
            id.append(bytes);
            break;
        }
        }
    }

    QHash<QByteArray, qsizetype> _index;
    QHash<NumberKey, qsizetype> _numbers;
    QList<std::pair<NumberKey, qsizetype>> _fewNumbers;
    ByteIndex _texts, _blobs;
    // Of keys of a number and a text: the group each number last went to (-1 for none), by the
    // number's value or in a list for the small whole numbers, and the text of each such group.
    struct LastGroup
    {
        qint32 group = -1;
    };
    static constexpr qint64 kSmallNumbers = 1 << 16;
    std::vector<qint32> _lastOfSmall;
    QHash<NumberKey, LastGroup> _lastOfNumber;
    qint32 _lastOfNull = -1;
    std::vector<std::pair<quint32, qint32>> _textOfGroup; // offset and size in _groupTexts, or -1
    std::string _groupTexts;
    QList<Group> _groups;
    // The figures of the groups while rows come in, apart from their keys: a year's lines
    // reach 20,000 of them in no order, and each look-up waited for its group from memory.
    struct Tally
    {
        double sum = 0;
        qint64 rows = 0;
        bool summed = false; // a term that is not null came
    };
    std::vector<Tally> _tallies;
    size_t _talliesMoved = 0;
    QByteArray _key;
};

// The documents of a period by id, as a set of bits over the ids from the lowest to the highest.
class PeriodDocuments
{
public:
    void add(qint64 id) { _ids.push_back(id); }
    // Once every id is in.
    void seal()
    {
        if (_ids.empty())
            return;
        const auto [lo, hi] = std::minmax_element(_ids.begin(), _ids.end());
        _lowest = *lo;
        _highest = *hi;
        if (dense()) {
            _bits.assign(size_t(quint64(_highest) - quint64(_lowest)) + 1, false);
            for (qint64 id : _ids)
                _bits[size_t(quint64(id) - quint64(_lowest))] = true;
        }
    }
    bool empty() const { return _ids.empty(); }
    // Whether the period holds at least a quarter of the ids between its lowest and highest:
    // reading the lines of every id there costs no more than finding each document's own.
    bool dense() const
    {
        return !_ids.empty() && quint64(_highest) - quint64(_lowest) < 4 * quint64(_ids.size());
    }
    qint64 lowest() const { return _lowest; }
    qint64 highest() const { return _highest; }
    // Whether a line's document is one of them: its document id as stored, which joins a
    // document only as an integer.
    bool holds(sqlite3_value *documentId) const
    {
        if (sqlite3_value_type(documentId) != SQLITE_INTEGER)
            return false;
        const qint64 id = sqlite3_value_int64(documentId);
        return id >= _lowest && id <= _highest && _bits[size_t(quint64(id) - quint64(_lowest))];
    }

private:
    std::vector<qint64> _ids;
    std::vector<bool> _bits;
    qint64 _lowest = 0, _highest = 0;
};

QVariant sumValue(const GroupSums::Group &g)
{
    const std::optional<double> sum = GroupSums::sumOf(g);
    return sum ? QVariant(*sum) : QVariant();
}

template <class Stat> QList<Stat> revenueRows(GroupSums &sums, int nameKey, qsizetype limit = -1)
{
    sums.sortBySumDescending(limit);
    QList<Stat> out;
    for (const GroupSums::Group &g : sums.groups())
        out << Stat::fromMap(
            {{QStringLiteral("name"), g.key.value(nameKey)}, {QStringLiteral("revenue"), sumValue(g)}});
    return out;
}

template <class Stat> QList<Stat> readAll(SqlConn &c, const QString &sql, const QVariantList &args)
{
    QList<Stat> out;
    for (const QVariantMap &r : c.query(sql, args))
        out << Stat::fromMap(r);
    return out;
}

} // namespace

QFuture<QList<PromotionUsageStat>> AppDb::promotionUsage(const TextBounds &bounds)
{
    Conditions w;
    w.add(QStringLiteral("i.promotion_id IS NOT NULL"))
        .add(QStringLiteral("i.doc_type != 'return'"))
        .period(QStringLiteral("i.date"), bounds);
    const QString sql =
        QStringLiteral("SELECT p.name AS name, COUNT(*) AS uses, SUM(i.promotion_discount) AS discount "
                       "FROM invoices i JOIN promotions p ON p.id = i.promotion_id") +
        w.where() + QStringLiteral(" GROUP BY p.id ORDER BY discount DESC");
    return run([sql, args = w.args](SqlConn &c) { return readAll<PromotionUsageStat>(c, sql, args); });
}

QFuture<LoyaltySummaryStat> AppDb::loyaltySummary(const TextBounds &bounds)
{
    // Movements count by when they were booked, not by their document's date. They are grouped by
    // kind here, as GROUP BY kind would: SQLite sorted a year's movements to group them.
    Conditions ledger;
    ledger.period(QStringLiteral("created_at"), bounds);
    const QString ledgerSql =
        QStringLiteral("SELECT kind, points_delta, punch_delta FROM loyalty_ledger") + ledger.where();
    Conditions docs;
    docs.add(QStringLiteral("loyalty_discount_amount > 0")).period(QStringLiteral("date"), bounds);
    const QString docsSql =
        QStringLiteral("SELECT SUM(loyalty_discount_amount) FROM invoices") + docs.where();

    return run([ledgerSql, ledgerArgs = ledger.args, docsSql, docsArgs = docs.args](SqlConn &c) {
        GroupSums points;
        QList<std::optional<double>> punches; // the punches of each group of `points`
        c.forEach(ledgerSql, ledgerArgs, [&](sqlite3_stmt *st) {
            const qsizetype at = points.add(st, 0, 1);
            if (at >= punches.size())
                punches.resize(at + 1);
            GroupSums::addToSum(punches[at], sqlite3_column_value(st, 2));
        });
        // In the kinds' order, so that of two groups read as one kind (a text and the same bytes),
        // the last wins as it did over GROUP BY's rows.
        const QList<GroupSums::Group> &kinds = points.groups();
        QList<qsizetype> order(kinds.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&kinds](qsizetype a, qsizetype b) {
            return GroupSums::compare(kinds[a].key.value(0), kinds[b].key.value(0)) < 0;
        });
        LoyaltySummaryStat s;
        for (qsizetype i : order) {
            const GroupSums::Group &g = kinds[i];
            const QString kind = g.key.value(0).toString();
            if (kind == QLatin1String("earn_points"))
                s.pointsEarned = sumValue(g).toDouble();
            else if (kind == QLatin1String("redeem_points"))
                s.pointsRedeemed = 0.0 - sumValue(g).toDouble();
            else if (kind == QLatin1String("punch"))
                s.punches = punches[i] && !std::isnan(*punches[i]) ? QVariant(*punches[i]).toLongLong() : 0;
            else if (kind == QLatin1String("redeem_punch_card"))
                s.punchCardsRedeemed = g.rows;
        }
        s.discountTotal = c.scalar(docsSql, docsArgs).toDouble();
        return s;
    });
}

QFuture<ReturnsSummaryStat> AppDb::returnsSummary(const TextBounds &bounds)
{
    Conditions w;
    w.add(QStringLiteral("doc_type = 'return'")).period(QStringLiteral("date"), bounds);
    const QString sql = QStringLiteral("SELECT COUNT(*) AS n, SUM(total) AS total FROM invoices") + w.where();
    return run([sql, args = w.args](SqlConn &c) {
        ReturnsSummaryStat s;
        if (const std::optional<QVariantMap> r = c.queryOne(sql, args)) {
            s.count = r->value(QStringLiteral("n")).toLongLong();
            // Return totals are stored positive; the figure is the money that went back out.
            s.total = 0.0 - r->value(QStringLiteral("total")).toDouble();
        }
        return s;
    });
}

QFuture<CashVarianceSummaryStat> AppDb::cashVarianceSummary(const TextBounds &bounds)
{
    Conditions w;
    w.add(QStringLiteral("closed_at IS NOT NULL"))
        .add(QStringLiteral("actual_closing_amount IS NOT NULL"))
        .add(QStringLiteral("expected_closing_amount IS NOT NULL"))
        .period(QStringLiteral("closed_at"), bounds);
    const QString sql =
        QStringLiteral("SELECT COUNT(*) AS n, SUM(actual_closing_amount - expected_closing_amount) "
                       "AS variance FROM cash_sessions") +
        w.where();
    return run([sql, args = w.args](SqlConn &c) {
        CashVarianceSummaryStat s;
        if (const std::optional<QVariantMap> r = c.queryOne(sql, args)) {
            s.count = r->value(QStringLiteral("n")).toLongLong();
            s.variance = r->value(QStringLiteral("variance")).toDouble();
        }
        return s;
    });
}

QFuture<AppDb::LineStatistics> AppDb::lineStatistics(const TextBounds &bounds)
{
    Conditions w;
    w.period(QStringLiteral("date"), bounds);
    const QString documentsSql = QStringLiteral("SELECT id FROM invoices") + w.where();
    Conditions joined;
    joined.period(QStringLiteral("i.date"), bounds);
    const QString joinSql = QStringLiteral("SELECT l.name, l.qty, l.price, l.tax_percent FROM "
                                           "invoice_lines l JOIN invoices i ON i.id = l.invoice_id") +
                            joined.where();
    return run([documentsSql, joinSql, args = w.args](SqlConn &c) {
        // The period's documents by id, from the date index. Their lines are then read in one run
        // through the lines from the lowest id to the highest, in the figures index's order, and
        // those of other documents passed over: finding each document's lines on its own took
        // as long again for a year. Documents far apart in their ids (a few in a long run of
        // others) have their lines found one document at a time, as the join finds them.
        PeriodDocuments docs;
        c.forEach(documentsSql, args, [&docs](sqlite3_stmt *st) { docs.add(sqlite3_column_int64(st, 0)); });
        docs.seal();
        const bool inOneRun = docs.dense();
        const QString sql = inOneRun ? QStringLiteral("SELECT name, qty, price, tax_percent, invoice_id FROM "
                                                      "invoice_lines WHERE invoice_id BETWEEN ? AND ?")
                                     : joinSql;
        const QVariantList lineArgs = inOneRun ? QVariantList{docs.lowest(), docs.highest()} : args;
        GroupSums byName, byRate;
        // The terms follow SQLite's arithmetic: three reals are multiplied and divided here as SQLite
        // does it (a NaN is its null), and a line holding anything else is worked out by SQLite
        // itself. Working out every line's terms in the statement was a sixth of a year's pass.
        sqlite3_stmt *odd = nullptr;
        auto finalizeOdd = qScopeGuard([&odd] { sqlite3_finalize(odd); });
        if (!docs.empty())
            c.forEach(sql, lineArgs, [&](sqlite3_stmt *st) {
                if (inOneRun && !docs.holds(sqlite3_column_value(st, 4)))
                    return;
                sqlite3_value *qty = sqlite3_column_value(st, 1), *price = sqlite3_column_value(st, 2),
                              *rate = sqlite3_column_value(st, 3);
                if (sqlite3_value_type(qty) == SQLITE_FLOAT && sqlite3_value_type(price) == SQLITE_FLOAT &&
                    sqlite3_value_type(rate) == SQLITE_FLOAT) {
                    const double revenue = sqlite3_value_double(qty) * sqlite3_value_double(price);
                    const double r = sqlite3_value_double(rate);
                    byName.addWorkedOut(st, 0, revenue);
                    if (r > 0)
                        byRate.addWorkedOut(st, 3, rate, revenue * r / 100);
                    return;
                }
                if (!odd) {
                    const int rc = sqlite3_prepare_v2(
                        c.handle(), "SELECT ?1 * ?2, ?3 > 0, ?1 * ?2 * ?3 / 100", -1, &odd, nullptr);
                    if (rc != SQLITE_OK)
                        throw DbError(sqlite3_errmsg(c.handle()));
                }
                sqlite3_reset(odd);
                sqlite3_bind_value(odd, 1, qty);
                sqlite3_bind_value(odd, 2, price);
                sqlite3_bind_value(odd, 3, rate);
                if (sqlite3_step(odd) != SQLITE_ROW)
                    throw DbError(sqlite3_errmsg(c.handle()));
                byName.add(st, 0, sqlite3_column_value(odd, 0));
                sqlite3_value *taxed = sqlite3_column_value(odd, 1);
                if (sqlite3_value_type(taxed) != SQLITE_NULL && sqlite3_value_int64(taxed) != 0)
                    byRate.add(st, 3, sqlite3_column_value(odd, 2));
            });
        LineStatistics out;
        out.topItems = revenueRows<TopItemStat>(byName, 0, 5);
        QList<GroupSums::Group> &rates = byRate.groups();
        std::stable_sort(rates.begin(), rates.end(),
                         [](const GroupSums::Group &a, const GroupSums::Group &b) {
                             return GroupSums::compare(a.key.value(0), b.key.value(0)) > 0;
                         });
        for (const GroupSums::Group &g : rates)
            out.vat << VatByRateStat::fromMap(
                {{QStringLiteral("rate"), g.key.value(0)}, {QStringLiteral("vat"), sumValue(g)}});
        return out;
    });
}

QFuture<AppDb::RevenueStatistics> AppDb::revenueStatistics(const TextBounds &bounds)
{
    Conditions w;
    w.period(QStringLiteral("date"), bounds);
    const QString sql =
        QStringLiteral("SELECT customer_id, customer_name, total, staff_id, staff_name FROM invoices") +
        w.where();
    return run([sql, args = w.args](SqlConn &c) {
        GroupSums customers, staff;
        c.forEach(sql, args, [&](sqlite3_stmt *st) {
            customers.add(st, 0, 1, 2);
            // Documents saved without a staff member, every return among them, count for nobody.
            if (sqlite3_column_type(st, 3) != SQLITE_NULL)
                staff.add(st, 3, 4, 2);
        });
        RevenueStatistics out;
        out.customers = revenueRows<CustomerRevenueStat>(customers, 1);
        out.staff = revenueRows<StaffRevenueStat>(staff, 1);
        return out;
    });
}

QFuture<QList<double>> AppDb::totalsSince(const QStringList &startTexts)
{
    const qsizetype n = startTexts.size();
    QStringList sums;
    QVariantList args;
    for (qsizetype i = 0; i < n; ++i) {
        sums << QStringLiteral("SUM(CASE WHEN date >= ? THEN total ELSE 0 END) AS t%1").arg(i);
        args << startTexts[i];
    }
    QString sql;
    if (n > 0) {
        args << *std::min_element(startTexts.begin(), startTexts.end());
        sql = QStringLiteral("SELECT ") + sums.join(QStringLiteral(", ")) +
              QStringLiteral(" FROM invoices WHERE date >= ?");
    }
    return run([sql, args, n](SqlConn &c) {
        QList<double> out(n, 0.0);
        if (n == 0)
            return out;
        if (const std::optional<QVariantMap> r = c.queryOne(sql, args)) {
            for (qsizetype i = 0; i < n; ++i)
                out[i] = r->value(QStringLiteral("t%1").arg(i)).toDouble(); // none: 0
        }
        return out;
    });
}

QFuture<QMap<QString, double>> AppDb::paymentTotals(const QDateTime &from, const QDateTime &to)
{
    const QVariantList args{isoText(from), isoText(to)};
    return run([args](SqlConn &c) {
        return dbrows::paymentTotalsTx(c, args.at(0).toString(), args.at(1).toString());
    });
}
