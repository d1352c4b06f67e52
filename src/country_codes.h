#pragma once

#include "models.h"

#include <QList>

// The countries offered by the business-country drop-down, with their telephone codes, in
// the order they are offered (64 entries).
const QList<CountryCode> &countryCodes();

// `countryCodes` in order, keeping only the first country of each telephone code (Canada
// shares "+1" with the United States and is left out).
QList<CountryCode> uniqueDialCodes();
