// CStringUtils: numbers, date-time, date-only and time-only values as
// localised text, each call with format objects of its own (but for the
// universal date-time text and the date-time text of the default locale,
// whose formats each thread keeps).

#include "CStringUtils.h"

#include "CDateFormat.h"
#include "CDateOnlyFormat.h"
#include "CNumberFormat.h"
#include "CStringUtilsInternal.h"
#include "CTimeOnlyFormat.h"

namespace {

// Runs each conversion as a small function on a format object that lives only for that call. The
// helpers here nest cstWithLocale, which supplies the caller's locale or a new default one, around
// cstWithNewObject, which makes the format and drops it afterwards. A result of 0 can therefore
// mean that no locale or format could be made; otherwise it is what the format's own call
// returned. Formatting a date-time in the universal form, or with a null locale, bypasses the
// helpers and goes to static functions of CDateFormat.
template <class Value>
int formatNumber(CLocaleDescriptor* locale, Value value, CXString* out) {
  return cstWithNumberFormat(locale, [&](CNumberFormat& format, unsigned) { return format.format(value, out); });
}

template <class Value>
int parseNumber(CLocaleDescriptor* locale, const CXString& text, Value* out) {
  // The type behind `out` decides which kind of number is parsed. The unnamed argument is the
  // language ID, which is needed only by callers that add unit words.
  return cstWithNumberFormat(locale, [&](CNumberFormat& format, unsigned) { return format.parse(text, out); });
}

// Runs `use(CDateFormat&)` with a date-time format of the two styles.
template <class Use>
int withDateFormat(CLocaleDescriptor* locale, CDateFormat::tFormatStyle dateStyle, CDateFormat::tFormatStyle timeStyle,
                   Use use) {
  // The descriptor stays held until the inner call has returned, so the lambdas may capture it by
  // reference; they must not be stored for later.
  return cstWithLocale(locale, [&](CLocaleDescriptor& descriptor) {
    return cstWithNewObject<CDateFormat>(
        [&](CDateFormat** out) { return CDateFormat::newObject(dateStyle, timeStyle, &descriptor, out); }, use);
  });
}

template <class Use>
int withUniversalFormat(Use use) {
  return cstWithNewObject<CDateFormat>([](CDateFormat** out) { return CDateFormat::newObjectForUniversalFormat(out); },
                                       use);
}

template <class Use>
int withDateOnlyFormat(CLocaleDescriptor* locale, Use use) {
  return cstWithLocale(locale, [&](CLocaleDescriptor& descriptor) {
    return cstWithNewObject<CDateOnlyFormat>(
        [&](CDateOnlyFormat** out) { return CDateOnlyFormat::newObject(&descriptor, out); }, use);
  });
}

// Takes no locale, because the time-only pattern is the same for every language.
template <class Use>
int withTimeOnlyFormat(Use use) {
  return cstWithNewObject<CTimeOnlyFormat>([](CTimeOnlyFormat** out) { return CTimeOnlyFormat::newObject(out); }, use);
}

}  // namespace

int CStringUtils::formatInt32(CLocaleDescriptor* locale, int value, CXString* out) {
  return formatNumber(locale, value, out);
}

int CStringUtils::formatInt64(CLocaleDescriptor* locale, long long value, CXString* out) {
  return formatNumber(locale, value, out);
}

int CStringUtils::formatFloat64(CLocaleDescriptor* locale, double value, CXString* out) {
  return formatNumber(locale, value, out);
}

int CStringUtils::parseInt32(CLocaleDescriptor* locale, const CXString& text, int* out) {
  return parseNumber(locale, text, out);
}

int CStringUtils::parseInt64(CLocaleDescriptor* locale, const CXString& text, long long* out) {
  return parseNumber(locale, text, out);
}

int CStringUtils::parseFloat64(CLocaleDescriptor* locale, const CXString& text, double* out) {
  return parseNumber(locale, text, out);
}

// Only a null locale takes the shortcut; a descriptor of the default locale passed explicitly
// still gets a new format object.
int CStringUtils::formatDateTime(CLocaleDescriptor* locale, unsigned int seconds, CXString* out) {
  if (!locale)
    return CDateFormat::formatInDefaultLocale(CDateFormat::kStyleMedium, CDateFormat::kStyleMedium, seconds, out);
  return withDateFormat(locale, CDateFormat::kStyleMedium, CDateFormat::kStyleMedium,
                        [&](CDateFormat& format) { return format.format(seconds, out); });
}

// Uses the same two styles as formatDateTime, so that its text can be read back; change them
// together. A null locale means the default one here too, but through a new format object.
int CStringUtils::parseDateTime(CLocaleDescriptor* locale, const CXString& text, unsigned int* seconds) {
  return withDateFormat(locale, CDateFormat::kStyleMedium, CDateFormat::kStyleMedium,
                        [&](CDateFormat& format) { return format.parse(text, seconds); });
}

// Takes the same seconds value as formatDateTime and leaves out the time; formatDateOnly takes a
// date-only value instead.
int CStringUtils::formatDateWithoutTime(CLocaleDescriptor* locale, unsigned int seconds, CXString* out) {
  if (!locale)
    return CDateFormat::formatInDefaultLocale(CDateFormat::kStyleMedium, CDateFormat::kStyleNone, seconds, out);
  return withDateFormat(locale, CDateFormat::kStyleMedium, CDateFormat::kStyleNone,
                        [&](CDateFormat& format) { return format.format(seconds, out); });
}

int CStringUtils::formatDateTimeUniversal(unsigned int seconds, CXString* out) {
  return CDateFormat::formatUniversal(seconds, out);
}

// Makes a new format object for each call, unlike formatDateTimeUniversal.
int CStringUtils::parseDateTimeUniversal(const CXString& text, unsigned int* seconds) {
  return withUniversalFormat([&](CDateFormat& format) { return format.parse(text, seconds); });
}

int CStringUtils::formatDateOnly(CLocaleDescriptor* locale, unsigned int value, CXString* out) {
  return withDateOnlyFormat(locale, [&](CDateOnlyFormat& format) { return format.format(value, out); });
}

int CStringUtils::parseDateOnly(CLocaleDescriptor* locale, const CXString& text, unsigned int* value) {
  return withDateOnlyFormat(locale, [&](CDateOnlyFormat& format) { return format.parse(text, value); });
}

int CStringUtils::formatTimeOnly(unsigned int value, CXString* out) {
  return withTimeOnlyFormat([&](CTimeOnlyFormat& format) { return format.format(value, out); });
}

// Hours and minutes are required: "8:30" is read with 0 seconds, while "8" alone gives 0 as the
// result.
int CStringUtils::parseTimeOnly(const CXString& text, unsigned int* value) {
  return withTimeOnlyFormat([&](CTimeOnlyFormat& format) { return format.parse(text, value); });
}
