#include "settings.h"

#include "text/format.h"
#include "text/l10n.h"

#include <QSettings>
#include <algorithm>

namespace {

// Every key in the order save() writes it. Keeping the list in one place lets load and save
// walk the same order and keeps the count honest.
enum class Kind { Text, Int, Real, Bool };
struct Key
{
    const char *name;
    Kind kind;
    void *(*field)(AppSettings &);
};

#define TEXT(f) {#f, Kind::Text, [](AppSettings &s) -> void * { return &s.f; }}
#define INT(f) {#f, Kind::Int, [](AppSettings &s) -> void * { return &s.f; }}
#define REAL(f) {#f, Kind::Real, [](AppSettings &s) -> void * { return &s.f; }}
#define BOOL(f) {#f, Kind::Bool, [](AppSettings &s) -> void * { return &s.f; }}

const Key kKeys[] = {
    TEXT(locale),
    TEXT(dialCode),
    TEXT(currency),
    TEXT(bizName),
    TEXT(bizAddress),
    TEXT(bizPhone),
    TEXT(bizEmail),
    TEXT(taxId),
    TEXT(prefix),
    INT(nextNumber),
    TEXT(bizLogoBase64),
    TEXT(posConnType),
    TEXT(posHost),
    INT(posPort),
    TEXT(posWindowsPrinterName),
    TEXT(posComPort),
    TEXT(posPaperWidth),
    BOOL(autoOpenDrawer),
    BOOL(kotEnabled),
    TEXT(kotConnType),
    TEXT(kotHost),
    INT(kotPort),
    TEXT(kotWindowsPrinterName),
    TEXT(kotComPort),
    TEXT(kotPaperWidth),
    TEXT(loyaltyMode),
    REAL(loyaltyPointsPerCurrency),
    REAL(loyaltyPointValueInCurrency),
    INT(punchCardTarget),
    BOOL(customerDisplayEnabled),
    BOOL(requireCashSessionForSales),
    TEXT(businessType),
    TEXT(businessIban),
    TEXT(businessBic),
    TEXT(businessSdiCode),
    TEXT(businessPec),
    TEXT(businessCountryCode),
    TEXT(businessBin),
    TEXT(bkashNumber),
    TEXT(nagadNumber),
    TEXT(paymentLinkUrl),
};
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == AppSettings::kKeyCount);

#undef TEXT
#undef INT
#undef REAL
#undef BOOL

QVariant valueOf(AppSettings &s, const Key &k)
{
    void *p = k.field(s);
    switch (k.kind) {
    case Kind::Text:
        return *static_cast<QString *>(p);
    case Kind::Int:
        return *static_cast<qint64 *>(p);
    case Kind::Real:
        return *static_cast<double *>(p);
    case Kind::Bool:
        return *static_cast<bool *>(p);
    }
    return {};
}

// The store may hold a value of another type (an older program, a hand edit). A value that
// does not convert keeps the default rather than becoming 0 or false by accident.
void assign(AppSettings &s, const Key &k, const QVariant &v)
{
    void *p = k.field(s);
    switch (k.kind) {
    case Kind::Text:
        *static_cast<QString *>(p) = v.toString();
        break;
    case Kind::Int: {
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        if (ok)
            *static_cast<qint64 *>(p) = n;
        break;
    }
    case Kind::Real: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok)
            *static_cast<double *>(p) = d;
        break;
    }
    case Kind::Bool:
        *static_cast<bool *>(p) = v.toBool();
        break;
    }
}

void writeOut(QSettings &store)
{
    store.sync();
    if (store.status() != QSettings::NoError)
        throw SettingsError("Could not write the settings store: " + store.fileName().toStdString());
}

QString shopCurrency()
{
    return AppSettings::instance().currency;
}

// Amounts written without a symbol take the shop's, wherever the program formats them.
[[maybe_unused]] const bool currencyNamed = (setCurrencySource(&shopCurrency), true);

} // namespace

AppSettings &AppSettings::instance()
{
    static AppSettings *s = new AppSettings();
    return *s;
}

AppSettings::AppSettings(const QString &storePath, QObject *parent)
    : QObject(parent),
      _store(storePath.isEmpty() ? new QSettings(QStringLiteral("Tillora"), QStringLiteral("Tillora"))
                                 : new QSettings(storePath, QSettings::IniFormat))
{
}

AppSettings::~AppSettings() { delete _store; }

void AppSettings::load()
{
    _store->sync();
    for (const Key &k : kKeys) {
        const QString name = QString::fromLatin1(k.name);
        if (name == QLatin1String("businessType") && !_store->contains(name)) {
            // The older switch chose restaurant mode before there was a business type.
            const QVariant legacy = _store->value(QStringLiteral("tabsEnabled"));
            businessType = legacy.isValid() && legacy.toBool() ? QStringLiteral("restaurant")
                                                               : QStringLiteral("retail");
            continue;
        }
        if (_store->contains(name))
            assign(*this, k, _store->value(name));
    }
    L10n::setLanguage(locale);
}

std::optional<qint64> AppSettings::storedCounter()
{
    // Reads what another settings object on the same store may have written since.
    _store->sync();
    bool ok = false;
    const qint64 n = _store->value(QStringLiteral("nextNumber")).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

void AppSettings::save()
{
    // The counter never goes back: a save from values loaded earlier must not undo a number
    // that another settings object on the same store has given since.
    if (const std::optional<qint64> stored = storedCounter(); stored && *stored > nextNumber)
        nextNumber = *stored;
    for (const Key &k : kKeys)
        _store->setValue(QString::fromLatin1(k.name), valueOf(*this, k));
    // One write of the store for all keys: a sale takes a number, and 41 file writes each
    // time would be felt at the till.
    writeOut(*_store);
    emit saved();
}

QString AppSettings::formatNumber(qint64 n) const
{
    return documentNumber(prefix, n);
}

DocumentNumbering AppSettings::numbering()
{
    return DocumentNumbering{prefix, counterToGoOnFrom(nextNumber, storedCounter())};
}

void AppSettings::numbersGiven(qint64 next)
{
    nextNumber = std::max(nextNumber, next);
    save();
}

void AppSettings::setLocale(const QString &code)
{
    locale = code;
    L10n::setLanguage(code);
    save();
}

std::optional<QByteArray> AppSettings::bizLogoBytes() const
{
    if (bizLogoBase64.isEmpty())
        return std::nullopt;
    auto r = QByteArray::fromBase64Encoding(bizLogoBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        throw SettingsError("The business logo is not valid Base64");
    return *r;
}

namespace {
const QString kWindowGeometryKey = QStringLiteral("mainWindowGeometry");
}

QByteArray AppSettings::windowGeometry() const
{
    return _store->value(kWindowGeometryKey).toByteArray();
}

void AppSettings::saveWindowGeometry(const QByteArray &geometry)
{
    _store->setValue(kWindowGeometryKey, geometry);
    writeOut(*_store);
}
