// CTimeOnlyFormat: time-only values through an ICU message pattern, read
// back as plain numbers.

#include "CTimeOnlyFormat.h"

#include <unicode/msgfmt.h>

#include <cstdio>
#include <new>

#include "icuSupport.h"
#include "runtime/ObjectHeapOwner.h"
#include "uerErrors.h"
#include "uiuDateTime.h"

namespace {

// Hours, minutes, seconds and milliseconds; the milliseconds only when not 0.
constexpr char16_t kTimePattern[] = u"{0,number,00}:{1,number,00}:{2,number,00}{3,choice,0#| 0<.{3,number,000}}";

}  // namespace

CTimeOnlyFormat::CTimeOnlyFormat() : CObjectHeap("TimeOnlyFormat") {}

CTimeOnlyFormat::~CTimeOnlyFormat() { reset(); }

// Clearing the pointer lets a later call, such as the destructor's, delete nothing.
void CTimeOnlyFormat::reset() {
  delete m_format;
  m_format = nullptr;
}

int CTimeOnlyFormat::newObject(CTimeOnlyFormat** out) {
  CTimeOnlyFormat* const object = new (std::nothrow) CTimeOnlyFormat;
  if (!object) return uerNoError(1000);
  UErrorCode status = U_ZERO_ERROR;
  // ICU reports a bad pattern through `status` while still returning an object, so the pointer and
  // the status are both judged below.
  object->m_format = new icu::MessageFormat(icu::UnicodeString(kTimePattern), status);
  return handOutNewObject(object, icuCreationResult(object->m_format, status), out);
}

int CTimeOnlyFormat::format(unsigned int value, CXString* out) {
  out->setChars(nullptr);
  // The order must match the pattern's {0} to {3}. 8 hours, 5 minutes, 9 seconds and 40
  // milliseconds give "08:05:09.040"; with 0 milliseconds the text ends after "09".
  const icu::Formattable arguments[] = {
      icu::Formattable(int32_t(uiuGetTimeOnlyHour(value))),
      icu::Formattable(int32_t(uiuGetTimeOnlyMinute(value))),
      icu::Formattable(int32_t(uiuGetTimeOnlySecond(value))),
      icu::Formattable(int32_t(uiuGetTimeOnlyMillisecond(value))),
  };
  icu::UnicodeString text;
  icu::FieldPosition position;
  UErrorCode status = U_ZERO_ERROR;
  m_format->format(arguments, 4, text, position, status);
  if (U_FAILURE(status)) return uerNoError(2);
  *out = fromICUString(text);
  return 1;
}

int CTimeOnlyFormat::parse(const CXString& text, unsigned int* value) {
  const char* const utf8 = text.getCharBuf();
  if (!utf8) return 0;
  int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
  // Counts the numbers read: "8:30" gives 2 and leaves the rest 0, "8" gives 1 and is refused.
  // "%d" reads decimal, so the padded "08" and "040" become 8 and 40.
  if (std::sscanf(utf8, "%d:%d:%d.%d", &hours, &minutes, &seconds, &milliseconds) < 2) return 0;
  return uiuMakeTimeOnly(hours, minutes, seconds, milliseconds, value);
}
