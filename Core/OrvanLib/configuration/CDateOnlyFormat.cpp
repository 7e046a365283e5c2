// CDateOnlyFormat: date-only values, partial dates and years before the
// common era, with full dates through ICU's medium (and, when reading, short)
// date style of a locale.

#include "CDateOnlyFormat.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "icuSupport.h"
#include "runtime/ObjectHeapOwner.h"
#include "uerErrors.h"
#include "uiuDateTime.h"

namespace {

constexpr char kBeforeCommonEra[] = "B.C.";

// Reads the whole text as a decimal year; 0 when it does not fit an int.
int readYear(const CXString& digits, int* year) {
  const char* const utf8 = digits.getCharBuf();
  if (!utf8) return 0;
  errno = 0;
  const long long value = std::strtoll(utf8, nullptr, 10);
  if (errno == ERANGE || value > INT_MAX) return 0;
  *year = int(value);
  return 1;
}

}  // namespace

CDateOnlyFormat::CDateOnlyFormat() : CObjectHeap("DateOnlyFormat") {}

CDateOnlyFormat::~CDateOnlyFormat() { reset(); }

void CDateOnlyFormat::reset() {
  delete m_format;
  m_format = nullptr;
  m_locale = nullptr;
}

int CDateOnlyFormat::newObject(CLocaleDescriptor* locale, CDateOnlyFormat** out) {
  CDateOnlyFormat* const object = new (std::nothrow) CDateOnlyFormat;
  if (!object) return uerNoError(1000);
  object->m_locale = locale;
  object->m_format =
      icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, CLocaleDescriptor::icuLocaleOf(locale));
  return handOutNewObject(object, object->m_format != nullptr, out);
}

int CDateOnlyFormat::format(unsigned int value, CXString* out) {
  const int year = uiuGetDateOnlyYear(value);
  const unsigned month = uiuGetDateOnlyMonth(value);
  const unsigned day = uiuGetDateOnlyDay(value);
  // Years before 1 are written as the year of their era, the year that
  // parse reads back (year 0 is 1 B.C., year -43 is 44 B.C.), as ICU writes
  // full dates.
  const bool beforeCommonEra = year < 1;
  const int eraYear = beforeCommonEra ? 1 - year : year;
  CXString text;
  if (month == 0 || day == 0) {
    char partial[32];
    if (month == 0) {
      std::snprintf(partial, sizeof partial, "%04d", eraYear);
    } else {
      std::snprintf(partial, sizeof partial, "%02u/%04d", month, eraYear);
    }
    text = CXString(partial);
  } else if (!formatFullDate(year, month, day, &text)) {
    return 0;
  }
  if (beforeCommonEra) text += CXString(" B.C.");
  *out = text;
  return 1;
}

std::unique_ptr<icu::Calendar> CDateOnlyFormat::newCalendar() const {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(
      icu::Calendar::createInstance(CLocaleDescriptor::icuLocaleOf(m_locale), status));
  if (U_FAILURE(status)) return nullptr;
  if (calendar) calendar->clear();
  return calendar;
}

int CDateOnlyFormat::formatFullDate(int year, unsigned month, unsigned day, CXString* out) {
  const std::unique_ptr<icu::Calendar> calendar = newCalendar();
  if (!calendar) return uerNoError(2);
  UErrorCode status = U_ZERO_ERROR;
  calendar->set(int32_t(year), int32_t(month) - 1, int32_t(day));
  const UDate instant = calendar->getTime(status);
  if (U_FAILURE(status)) return uerNoError(2);
  icu::UnicodeString text;
  m_format->format(instant, text);
  *out = fromICUString(text);
  return 1;
}

int CDateOnlyFormat::parseFullDate(icu::DateFormat& format, const CXString& text, int* year, unsigned* month,
                                   unsigned* day) {
  const std::unique_ptr<icu::Calendar> calendar = newCalendar();
  if (!calendar) return uerNoError(2);
  UErrorCode status = U_ZERO_ERROR;
  icu::ParsePosition position(0);
  format.parse(toICUString(text), *calendar, position);
  if (position.getErrorIndex() >= 0 || position.getIndex() == 0) return 0;
  *year = calendar->get(UCAL_YEAR, status);
  *month = unsigned(calendar->get(UCAL_MONTH, status) + 1);
  *day = unsigned(calendar->get(UCAL_DATE, status));
  return U_FAILURE(status) ? uerNoError(2) : 1;
}

int CDateOnlyFormat::parse(const CXString& text, unsigned int* value) {
  CXString rest = text;
  const int32 era = rest.indexOf(CXString(kBeforeCommonEra));
  if (era >= 0) rest = rest.substring(0, u32(era));
  rest.trim();

  int year = 0;
  unsigned month = 0, day = 0;
  if (rest.isNumber()) {
    if (!readYear(rest, &year)) return 0;
  } else if (rest.countUChar(u'/') == 1) {
    const char* const utf8 = rest.getCharBuf();
    if (!utf8 || std::sscanf(utf8, "%u/%d", &month, &year) != 2) return 0;
  } else if (!parseFullDate(*m_format, rest, &year, &month, &day)) {
    const std::unique_ptr<icu::DateFormat> shortFormat(
        icu::DateFormat::createDateInstance(icu::DateFormat::kShort, CLocaleDescriptor::icuLocaleOf(m_locale)));
    if (!shortFormat || !parseFullDate(*shortFormat, rest, &year, &month, &day)) return 0;
    // The medium style's failure is not the caller's concern.
    uerResetError();
  }
  // Out of range either way; checked first so that 1 - year cannot overflow.
  if (year < kuiuDateOnlyMinYear || year > kuiuDateOnlyMaxYear) return 0;
  if (era >= 0) year = 1 - year;
  return uiuMakeDateOnly(year, month, day, value);
}
