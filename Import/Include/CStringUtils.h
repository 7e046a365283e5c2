// CStringUtils: the system's values as localised text for people and back,
// one call each: integers and reals, date-time, date-only and time-only
// values, data sizes and lengths.
//
// Every function that takes a CLocaleDescriptor* works in that locale, or in
// the default locale when it is null; without a descriptor it fails (0)
// with its output untouched. Each call makes the descriptor and format
// objects it needs (CNumberFormat.h, CDateFormat.h, CDateOnlyFormat.h,
// CTimeOnlyFormat.h) and drops them again, so the functions keep no state
// and may run on any thread; code that formats many values keeps its own
// format objects instead.
//
// Unit words are string resources of the base library, loaded in the
// descriptor's language: lengths 100 (inch), 101 (centimetre), 102
// (millimetre), 104 (point), 103 (pixel), 105 (pica); data sizes 201
// (kilobytes), 202 (megabytes), 203 (gigabytes). A kilobyte is 1,024 bytes.
//
// All functions return 1 for success and 0 for failure.

#ifndef C_STRING_UTILS_H
#define C_STRING_UTILS_H

#include "CLocaleDescriptor.h"
#include "CXString.h"

// Length units; a stored length is always in inches.
enum : unsigned char {
  kLengthUnitInch = 0,
  kLengthUnitCentimetre = 1,
  kLengthUnitMillimetre = 2,
  kLengthUnitPoint = 3,
  kLengthUnitPixel = 4,  // resolution pixels per inch
  kLengthUnitPica = 5,   // 72 points an inch, 12 points a pica
};

class CStringUtils {
 public:
  CStringUtils() = delete;

  // ---- Numbers (CNumberFormat: locale grouping, at most two decimals)
  static int formatInt32(CLocaleDescriptor* locale, int value, CXString* out);
  static int formatInt64(CLocaleDescriptor* locale, long long value, CXString* out);
  static int formatFloat64(CLocaleDescriptor* locale, double value, CXString* out);
  // Out-of-range numbers store the nearest limit and fail with error 2.
  static int parseInt32(CLocaleDescriptor* locale, const CXString& text, int* out);
  static int parseInt64(CLocaleDescriptor* locale, const CXString& text, long long* out);
  static int parseFloat64(CLocaleDescriptor* locale, const CXString& text, double* out);

  // ---- Date-time values
  // Medium date style and medium time style.
  static int formatDateTime(CLocaleDescriptor* locale, unsigned int seconds, CXString* out);
  static int parseDateTime(CLocaleDescriptor* locale, const CXString& text, unsigned int* seconds);
  // Medium date style, no time.
  static int formatDateWithoutTime(CLocaleDescriptor* locale, unsigned int seconds, CXString* out);
  // "yyyy-MM-dd HH:mm:ss" in the default time zone; no locale.
  static int formatDateTimeUniversal(unsigned int seconds, CXString* out);
  static int parseDateTimeUniversal(const CXString& text, unsigned int* seconds);

  // ---- Date-only and time-only values
  static int formatDateOnly(CLocaleDescriptor* locale, unsigned int value, CXString* out);
  static int parseDateOnly(CLocaleDescriptor* locale, const CXString& text, unsigned int* value);
  static int formatTimeOnly(unsigned int value, CXString* out);
  static int parseTimeOnly(const CXString& text, unsigned int* value);

  // ---- Data sizes
  // The size in kilobytes, megabytes or gigabytes, a space and the unit
  // word. Not detailed: whole kilobytes, a partial one counted whole.
  // Detailed: kilobytes up to 9,999 of them, gigabytes above 9,999
  // megabytes, megabytes between, with two decimals. Any non-empty size
  // below one kilobyte shows as 1.
  static int formatDataSize(CLocaleDescriptor* locale, int detailed, unsigned long long bytes, CXString* out);
  static int formatDataSize(CLocaleDescriptor* locale, unsigned long long bytes, CXString* out);
  // The number at the start of the text, times the unit whose word ends the
  // text (ignoring letter case), else bytes. The product is truncated and
  // pinned to the unsigned 64-bit range.
  static int parseDataSize(CLocaleDescriptor* locale, const CXString& text, unsigned long long* bytes);

  // ---- Lengths
  // The length in the unit, a space and the unit word; picas as
  // "<picas><word><points, two digits>"; a pixel length at resolution 0 is
  // "-". A unit outside the list is taken as inches.
  static int formatLengthInInch(CLocaleDescriptor* locale, double inches, unsigned char unit, double resolution,
                                CXString* out);
  static int getLengthUnitString(CLocaleDescriptor* locale, unsigned char unit, CXString* out);
  // The unit is the first (inch, centimetre, millimetre, point, pixel, pica)
  // whose word occurs in the text, else `unit`. Pixels at resolution 0
  // count 72 an inch. A text that holds no number fails with error 51012.
  static int parseLengthInInch(CLocaleDescriptor* locale, const CXString& text, unsigned char unit, double resolution,
                               double* inches);
};

#endif  // C_STRING_UTILS_H
