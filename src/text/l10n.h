#pragma once

#include <QString>
#include <QStringList>

// The interface texts in English, Italian and Bengali, looked up by key in the current
// language. The current language is set only by the settings (load and setLocale).
namespace L10n {

// The text of `key` in the current language, else in English, else the key itself.
QString t(const QString &key);

// The current language code: "en" until the settings are loaded.
QString language();
void setLanguage(const QString &code);

// The language codes of the table, in table order: "en", "it", "bn".
QStringList languages();
// Every key of the table, in table order.
QStringList keys();
// The text of `key` in `language` exactly as the table holds it, or a null string.
QString lookup(const QString &language, const QString &key);
// Makes the table ready for lookups, as the first lookup would otherwise; from any thread.
void prepare();

} // namespace L10n
