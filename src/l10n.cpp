/*
 * Holds the interface texts in a table with one English, Italian and Bengali text per key, and
 * answers lookups by key for the current language, which setLanguage stores.
 */
#include "l10n.h"

#include <QHash>

namespace {

QString g_language = QStringLiteral("en");

struct Entry
{
    const char *key;
    const char *en;
    const char *it;
    const char *bn;
};

// The table, in table order.
const Entry kTable[] = {
    {"walkingCustomer", "Walking customer", "Cliente occasionale", "সাধারণ গ্রাহক"},
};

// Built once on first use; the pointers stay valid because they point into the static table.
const QHash<QString, const Entry *> &index()
{
    static const QHash<QString, const Entry *> idx = [] {
        QHash<QString, const Entry *> h;
        for (const Entry &e : kTable)
            h.insert(QString::fromUtf8(e.key), &e);
        return h;
    }();
    return idx;
}

} // namespace

namespace L10n {

QString language() { return g_language; }
void setLanguage(const QString &code) { g_language = code; }

QStringList languages() { return {QStringLiteral("en"), QStringLiteral("it"), QStringLiteral("bn")}; }

QStringList keys()
{
    QStringList out;
    for (const Entry &e : kTable)
        out << QString::fromUtf8(e.key);
    return out;
}

// An unknown key or a language other than the three gives a null string, which t reads as a miss.
QString lookup(const QString &lang, const QString &key)
{
    const Entry *e = index().value(key);
    if (!e)
        return {};
    if (lang == QLatin1String("en"))
        return QString::fromUtf8(e->en);
    if (lang == QLatin1String("it"))
        return QString::fromUtf8(e->it);
    if (lang == QLatin1String("bn"))
        return QString::fromUtf8(e->bn);
    return {};
}

// Falls back from the current language to English, then to the key itself, so an unknown key shows
// as its own name.
QString t(const QString &key)
{
    QString s = lookup(g_language, key);
    if (!s.isNull())
        return s;
    s = lookup(QStringLiteral("en"), key);
    if (!s.isNull())
        return s;
    return key;
}

} // namespace L10n
