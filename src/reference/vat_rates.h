#pragma once

#include "data/models.h"

#include <QList>
#include <QString>

// The preset VAT rates of a country (ISO 3166 alpha-2, any case), in the order they are
// offered; the first is the country's standard rate. A country without presets gets the
// single rate "Standard" 0.
QList<VatRate> ratesFor(const QString &countryCode);
