// CDateFormat: date-time values through ICU's DateFormat, in a locale's
// styles or in the universal pattern.

#include "CDateFormat.h"

#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <array>
#include <cassert>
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

// A format a thread keeps, with the default locale and time zone it was
// made under, which decide its calendar, digits, words and hours.
struct tKeptFormat {
  std::unique_ptr<icu::DateFormat> format;
  std::string locale;
  icu::UnicodeString zone;
};

icu::UnicodeString defaultZoneID() {
  icu::UnicodeString id;
  const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
  if (zone) zone->getID(id);
  return id;
}

// The kept format, made anew by `make()` (a new ICU format or null) when
// there is none yet or the default locale or zone changed since; null when
// it cannot be made.
template <class Make>
icu::DateFormat* keptFormat(tKeptFormat& kept, Make make) {
  const char* const locale = icu::Locale::getDefault().getName();
  const icu::UnicodeString zone = defaultZoneID();
  if (!kept.format || kept.locale != locale || kept.zone != zone) {
    kept.format.reset(make());
    if (!kept.format) return nullptr;
    kept.locale = locale;
    kept.zone = zone;
  }
  return kept.format.get();
}

int formatWith(icu::DateFormat* format, unsigned int seconds, CXString* out) {
  if (!format) return 0;
  icu::UnicodeString text;
  format->format(UDate(seconds) * kMillisecondsPerSecond, text);
  *out = fromICUString(text);
  return 1;
}

// ICU's style numbers run from kStyleNone (-1) to kStyleShort (3).
constexpr int kStyleCount = 5;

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

int CDateFormat::format(unsigned int seconds, CXString* out) { return formatWith(m_format, seconds, out); }

int CDateFormat::formatUniversal(unsigned int seconds, CXString* out) {
  thread_local tKeptFormat kept;
  return formatWith(keptFormat(kept,
                               []() -> icu::DateFormat* {
                                 UErrorCode status = U_ZERO_ERROR;
                                 std::unique_ptr<icu::DateFormat> made(
                                     new icu::SimpleDateFormat(icu::UnicodeString(kUniversalPattern), status));
                                 return icuCreationResult(made.get(), status) ? made.release() : nullptr;
                               }),
                    seconds, out);
}

int CDateFormat::formatInDefaultLocale(tFormatStyle dateStyle, tFormatStyle timeStyle, unsigned int seconds,
                                       CXString* out) {
  assert(dateStyle >= kStyleNone && dateStyle <= kStyleShort && timeStyle >= kStyleNone && timeStyle <= kStyleShort);
  if (icu::Locale::getDefault().isBogus()) return uerNoError(2);
  thread_local std::array<tKeptFormat, kStyleCount * kStyleCount> kept;
  return formatWith(keptFormat(kept[(dateStyle + 1) * kStyleCount + timeStyle + 1],
                               [&] {
                                 return icu::DateFormat::createDateTimeInstance(icu::DateFormat::EStyle(dateStyle),
                                                                                icu::DateFormat::EStyle(timeStyle),
                                                                                icu::Locale::getDefault());
                               }),
                    seconds, out);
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
