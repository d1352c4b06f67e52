#pragma once

// The answer path lives in the core, beside the work it delivers.
#include "base/answer.h"
