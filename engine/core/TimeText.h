#pragma once

#include "engine/core/String.h"

namespace ketra::core
{
// "MM:SS" of a millisecond count: minutes modulo 60 (whole hours dropped),
// two digits each.  425000 gives "07:05".
stringw formatMinutesSeconds(u32 milliseconds);

// "HH:MM:SS" with the hours not wrapped (and more than two digits when
// needed).  3723000 gives "01:02:03".
stringw formatTime(u32 milliseconds);

// Decimal text with the separator before each group of three digits counted
// from the right; plain decimal for -999..999 or a separator of 0.
stringw formatNumberWithSeparators(s32 value, c16 separator);
} // namespace ketra::core
