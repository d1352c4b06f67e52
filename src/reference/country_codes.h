#pragma once

#include "data/models.h"

#include <QList>

// The countries offered by the business-country drop-down, with their telephone codes, in
// the order they are offered (64 entries).
const QList<CountryCode> &countryCodes();

// `countryCodes` in order, keeping only the first country of each telephone code (Canada
// shares "+1" with the United States and is left out).
QList<CountryCode> uniqueDialCodes();

// True for a country code that ISO 3166-1 assigns ("NO", "IS", "US"; any case), false for the
// codes it only reserves or leaves to users ("EU", "XK", "ZZ") and for anything else.
bool isIsoCountryCode(const QString &code);
