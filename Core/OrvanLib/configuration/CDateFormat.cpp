// CDateFormat: date-time values through ICU's DateFormat, in a locale's
// styles or in the universal pattern.

#include "CDateFormat.h"

#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "icuSupport.h"
#include "runtime/ObjectHeapOwner.h"
#include "uerErrors.h"

namespace {

constexpr char16_t kUniversalPattern[] = u"yyyy-MM-dd HH:mm:ss";
constexpr double kMillisecondsPerSecond = 1000.0;

// The universal format a thread keeps, with the default locale and time
// zone it was made under.
struct tKeptUniversalFormat {
  std::unique_ptr<icu::SimpleDateFormat> format;
  std::string locale;
  icu::UnicodeString zone;
};

icu::UnicodeString defaultZoneID() {
  icu::UnicodeString id;
  const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
  if (zone) zone->getID(id);
  return id;
}

}  // namespace

CDateFormat::CDateFormat() : CObjectHeap("DateFormat") {}

CDateFormat::~CDateFormat() { reset(); }

void CDateFormat::reset() {
  delete m_format;
  m_format = nullptr;
  m_locale = nullptr;
}

int CDateFormat::newObject(tFormatStyle dateStyle, tFormatStyle timeStyle, CLocaleDescriptor* locale,
                           CDateFormat** out) {
  CDateFormat* const object = new (std::nothrow) CDateFormat;
  if (!object) return uerNoError(1000);
  object->m_locale = locale;
  object->m_format = icu::DateFormat::createDateTimeInstance(
      icu::DateFormat::EStyle(dateStyle), icu::DateFormat::EStyle(timeStyle), CLocaleDescriptor::icuLocaleOf(locale));
  return handOutNewObject(object, object->m_format != nullptr, out);
}

int CDateFormat::newObjectForUniversalFormat(CDateFormat** out) {
  CDateFormat* const object = new (std::nothrow) CDateFormat;
  if (!object) return uerNoError(1000);
  UErrorCode status = U_ZERO_ERROR;
  object->m_format = new icu::SimpleDateFormat(icu::UnicodeString(kUniversalPattern), status);
  return handOutNewObject(object, icuCreationResult(object->m_format, status), out);
}

int CDateFormat::format(unsigned int seconds, CXString* out) {
  icu::UnicodeString text;
  m_format->format(UDate(seconds) * kMillisecondsPerSecond, text);
  *out = fromICUString(text);
  return 1;
}

int CDateFormat::formatUniversal(unsigned int seconds, CXString* out) {
  thread_local tKeptUniversalFormat kept;
  const char* const locale = icu::Locale::getDefault().getName();
  const icu::UnicodeString zone = defaultZoneID();
  if (!kept.format || kept.locale != locale || kept.zone != zone) {
    UErrorCode status = U_ZERO_ERROR;
    kept.format.reset(new icu::SimpleDateFormat(icu::UnicodeString(kUniversalPattern), status));
    if (!icuCreationResult(kept.format.get(), status)) {
      kept.format.reset();
      return 0;
    }
    kept.locale = locale;
    kept.zone = zone;
  }
  icu::UnicodeString text;
  kept.format->format(UDate(seconds) * kMillisecondsPerSecond, text);
  *out = fromICUString(text);
  return 1;
}

int CDateFormat::parse(const CXString& text, unsigned int* seconds) {
  icu::ParsePosition position(0);
  const UDate instant = m_format->parse(toICUString(text), position);
  if (position.getIndex() == 0) return uerNoError(2);
  // Whole seconds toward zero; an instant beyond what 64 bits can count is
  // no date-time value at all.
  const double whole = std::trunc(instant / kMillisecondsPerSecond);
  if (!(std::fabs(whole) < 9.2e18)) return uerNoError(2);
  *seconds = static_cast<unsigned int>(static_cast<int64_t>(whole));
  return 1;
}
