// The query text language's exported functions. So far: the reader of date
// values, which the query conditions on date fields and the date values of
// preference field definitions share.
//
// Times are 32-bit unsigned seconds since 1970-01-01 UTC. Errors are
// recorded as errors of the class library; they carry the query module's
// source unit, which the Java bridge turns into its query-parser exception.

#ifndef QUERY_UTILS_H
#define QUERY_UTILS_H

#include "CDateFormat.h"
#include "CStdPtrMap.h"
#include "CXString.h"

// The (date style, time style) pair of a date formatter: the key of a cache
// of formatters kept for the length of one parse.
struct tDateTimeFormatStyleType {
  CDateFormat::tFormatStyle dateStyle;
  CDateFormat::tFormatStyle timeStyle;

  friend auto operator<=>(const tDateTimeFormatStyleType&, const tDateTimeFormatStyleType&) = default;
};

typedef CStdPtrMap<tDateTimeFormatStyleType, CDateFormat*> tDateFormatCache;

// Reads a date value (its first 255 bytes of UTF-8):
// - "$today" (any case) and a difference: the start of the local day, plus
//   the difference in days ("-7", "-7d"; "d" is the only unit allowed);
// - "$now" (any case) and a difference: now, plus the difference ("d" days,
//   "h" hours, "m" minutes, "s" seconds, unit-less digits seconds; "-2h30m");
// - an optional sign and digits only: that number of seconds;
// - a date, or a date and time, in the styles of `locale` (short or medium
//   date, with a short, medium or no time);
// - the universal form "yyyy-MM-dd HH:mm:ss", or "yyyy-MM-dd" (midnight).
// A difference is empty, or a sign followed by groups of digits, each
// closed by a unit letter but the last, which may take the default unit.
//
// `options` (may be null) gets the flag 1 for a value that carries a time
// of day ($now, seconds, the universal form with a time). `cache` (may be
// null) lends the formatters made earlier and keeps those made now. A value
// that none of these read is error 45253 with the text as parameter.
int quDateValueFromString(const CXString& text, const CXString& locale, unsigned* time, unsigned* options,
                          tDateFormatCache* cache);

#endif  // QUERY_UTILS_H
