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

// Making a number format from the locale's resources took most of the
// time of formatting a data size (a ZIP member's compressed size is one
// for every member), and so did cloning one made before. Each locale's
// format is made once and kept for the process; every CNumberFormat of the
// locale formats and parses with it under this lock. Kept as plain ICU
// objects, they are not on the class library's list of objects.
std::mutex& sharedFormatsLock() {
  static std::mutex lock;
  return lock;
}

const icu::NumberFormat* sharedNumberFormat(const icu::Locale& locale, UErrorCode& status) {
  static auto* const kept = new std::map<std::string, std::unique_ptr<icu::NumberFormat>>;
  const std::lock_guard<std::mutex> guard(sharedFormatsLock());
  std::unique_ptr<icu::NumberFormat>& format = (*kept)[locale.getName()];
  if (!format) {
    format.reset(icu::NumberFormat::createInstance(locale, status));
    if (U_FAILURE(status) || !format) {
      format.reset();
      return nullptr;
    }
    format->setMaximumFractionDigits(kMaximumFractionDigits);
  }
  return format.get();
}

template <class Value>
CXString formattedUnderLock(const icu::NumberFormat& format, Value value) {
  icu::UnicodeString text;
  {
    const std::lock_guard<std::mutex> guard(sharedFormatsLock());
    format.format(value, text);
  }
  return fromICUString(text);
}

}  // namespace

CNumberFormat::CNumberFormat() : CObjectHeap("NumberFormat") {}

CNumberFormat::~CNumberFormat() { reset(); }

void CNumberFormat::reset() {
  m_format = nullptr;
  m_locale = nullptr;
}

int CNumberFormat::newObject(CLocaleDescriptor* locale, CNumberFormat** out) {
  CNumberFormat* const object = new (std::nothrow) CNumberFormat;
  if (!object) return uerNoError(1000);
  object->m_locale = locale;
  UErrorCode status = U_ZERO_ERROR;
  object->m_format = sharedNumberFormat(CLocaleDescriptor::icuLocaleOf(locale), status);
  const int initialised = icuCreationResult(object->m_format, status);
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
  *out = formattedUnderLock(*m_format, int32_t(value));
  return 1;
}

int CNumberFormat::format(long long value, CXString* out) {
  *out = formattedUnderLock(*m_format, int64_t(value));
  return 1;
}

int CNumberFormat::format(double value, CXString* out) {
  *out = formattedUnderLock(*m_format, value);
  return 1;
}

template <class Read>
int CNumberFormat::parseWith(const CXString& text, Read read) {
  icu::Formattable number;
  icu::ParsePosition position(0);
  const icu::UnicodeString units = toICUString(text);
  {
    const std::lock_guard<std::mutex> guard(sharedFormatsLock());
    m_format->parse(units, number, position);
  }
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
