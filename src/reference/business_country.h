#pragma once

#include <QString>
#include <QStringList>

// The 27 member states of the European Union (ISO 3166 alpha-2; Greece is "GR").
const QStringList &euCountryCodes();

// Whether the code, in any case, is a member state of the European Union.
bool isEuCountry(const QString &code);

// The flag of a two-letter country code, in any case, as regional indicator symbols.
QString flagEmoji(const QString &isoCode);
