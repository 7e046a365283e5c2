// CNumberFormat: numbers through ICU's NumberFormat of a locale.

#include "CNumberFormat.h"

#include <unicode/numfmt.h>

#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "icuSupport.h"
#include "runtime/ObjectHeapOwner.h"
#include "uerErrors.h"

namespace {

constexpr int32_t kMaximumFractionDigits = 2;

// A new number format of the locale. ICU makes one from the locale's
// resources, which took most of the time of formatting a data size (a
// ZIP member's compressed size is one for every member); a clone of one
// made before is a copy. The first format of each locale is kept for the
// process and only cloned, under the lock, so that no two callers share a
// format's state; kept as plain ICU objects, they are not on the class
// library's list of objects.
icu::NumberFormat* newNumberFormat(const icu::Locale& locale, UErrorCode& status) {
  static std::mutex lock;
  static auto* const kept = new std::map<std::string, std::unique_ptr<icu::NumberFormat>>;
  const std::lock_guard<std::mutex> guard(lock);
  std::unique_ptr<icu::NumberFormat>& first = (*kept)[locale.getName()];
  if (!first) first.reset(icu::NumberFormat::createInstance(locale, status));
  if (U_FAILURE(status) || !first) {
    first.reset();
    return nullptr;
  }
  return first->clone();
}

}  // namespace

CNumberFormat::CNumberFormat() : CObjectHeap("NumberFormat") {}

CNumberFormat::~CNumberFormat() { reset(); }

void CNumberFormat::reset() {
  delete m_format;
  m_format = nullptr;
  m_locale = nullptr;
}

int CNumberFormat::newObject(CLocaleDescriptor* locale, CNumberFormat** out) {
  CNumberFormat* const object = new (std::nothrow) CNumberFormat;
  if (!object) return uerNoError(1000);
  object->m_locale = locale;
  UErrorCode status = U_ZERO_ERROR;
  object->m_format = newNumberFormat(CLocaleDescriptor::icuLocaleOf(locale), status);
  const int initialised = icuCreationResult(object->m_format, status);
  if (initialised) object->m_format->setMaximumFractionDigits(kMaximumFractionDigits);
  return handOutNewObject(object, initialised, out);
}

CXString CNumberFormat::groupedText(long long value) {
  CNumberFormat* made = nullptr;
  CXString text;
  {
    const CuerSilentScope plainDigitsWithoutICU;
    if (!newObject(nullptr, &made)) return CXString(std::to_string(value).c_str());
  }
  made->format(value, &text);
  made->Release();
  return text;
}

CXString CNumberFormat::commaGroupedText(unsigned long long value) {
  std::string digits = std::to_string(value);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return CXString(digits.c_str());
}

int CNumberFormat::format(int value, CXString* out) {
  icu::UnicodeString text;
  m_format->format(int32_t(value), text);
  *out = fromICUString(text);
  return 1;
}

int CNumberFormat::format(long long value, CXString* out) {
  icu::UnicodeString text;
  m_format->format(int64_t(value), text);
  *out = fromICUString(text);
  return 1;
}

int CNumberFormat::format(double value, CXString* out) {
  icu::UnicodeString text;
  m_format->format(value, text);
  *out = fromICUString(text);
  return 1;
}

template <class Read>
int CNumberFormat::parseWith(const CXString& text, Read read) {
  icu::Formattable number;
  icu::ParsePosition position(0);
  m_format->parse(toICUString(text), number, position);
  if (position.getIndex() == 0) return uerNoError(2);
  // ICU clamps to the type's range and reports an error for what it clamped.
  UErrorCode status = U_ZERO_ERROR;
  read(number, status);
  return U_FAILURE(status) ? uerNoError(2) : 1;
}

int CNumberFormat::parse(const CXString& text, int* out) {
  return parseWith(text,
                   [out](const icu::Formattable& number, UErrorCode& status) { *out = int(number.getLong(status)); });
}

int CNumberFormat::parse(const CXString& text, long long* out) {
  return parseWith(
      text, [out](const icu::Formattable& number, UErrorCode& status) { *out = (long long)number.getInt64(status); });
}

int CNumberFormat::parse(const CXString& text, double* out) {
  return parseWith(text,
                   [out](const icu::Formattable& number, UErrorCode& status) { *out = number.getDouble(status); });
}
