#pragma once

#include "data/models.h"

#include <QString>

// The one-line description of what a promotion takes off: "10% off", "€5.00 off", or the
// text of the buy-two-get-one kind for any other kind.
QString promotionSummary(const Promotion &promotion);

// The name of a promotion kind: "Percent off", "Fixed amount off", or the buy-two-get-one text
// for any other kind.
QString promotionKindLabel(const QString &kind);
