#pragma once

#include "data/models.h"

#include <QString>

namespace sales {

// The title of a tab in lists and the register: its name without blanks around it, or
// "Tab #<id>" when that is empty.
QString tabTitle(const SaleTab &tab);

} // namespace sales
