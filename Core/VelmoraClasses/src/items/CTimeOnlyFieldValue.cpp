// Time-only field values (CTimeOnlyFieldValue.h).

#include "CTimeOnlyFieldValue.h"

#include <new>

#include "CInterfacePtr.h"
#include "CTimeOnlyFormat.h"
#include "session/ClassLibraryErrors.h"

namespace {

constexpr unsigned kMillisecondsPerSecond = 1000;
constexpr unsigned kMillisecondsPerMinute = 60 * kMillisecondsPerSecond;
constexpr unsigned kMillisecondsPerHour = 60 * kMillisecondsPerMinute;

}  // namespace

CTimeOnlyFieldValue::CTimeOnlyFieldValue() : CNumberFieldValue("TimeOnlyFieldValue") {}

int CTimeOnlyFieldValue::newObject(CTimeOnlyFieldValue** out) {
  return handOutValue(new (std::nothrow) CTimeOnlyFieldValue, out);
}

int CTimeOnlyFieldValue::newObject(unsigned int time, CTimeOnlyFieldValue** out) {
  return handOutValue(
      new (std::nothrow) CTimeOnlyFieldValue, [time](CTimeOnlyFieldValue* made) { return made->setNumber(time); }, out);
}

int CTimeOnlyFieldValue::getTime(unsigned* hour, unsigned* minute, unsigned* second, unsigned* millisecond) {
  unsigned time = 0;
  if (!getNumber(&time)) return 0;
  if (hour) *hour = time / kMillisecondsPerHour;
  if (minute) *minute = time % kMillisecondsPerHour / kMillisecondsPerMinute;
  if (second) *second = time % kMillisecondsPerMinute / kMillisecondsPerSecond;
  if (millisecond) *millisecond = time % kMillisecondsPerSecond;
  return 1;
}

int CTimeOnlyFieldValue::getDisplayString(CLocaleDescriptor*, CXString* out) {
  Guard guard(m_lock);
  CInterfacePtr<CTimeOnlyFormat> format;
  unsigned time = 0;
  return guard.locked() && getNumber(&time) && CTimeOnlyFormat::newObject(&format) && format->format(time, out);
}

int CTimeOnlyFieldValue::setFromDisplayString(CLocaleDescriptor*, const CXString& text) {
  Guard guard(m_lock);
  CInterfacePtr<CTimeOnlyFormat> format;
  unsigned time = 0;
  if (!guard.locked() || !CTimeOnlyFormat::newObject(&format)) return 0;
  int parsed = 0;
  {
    CuerSilentScope silent;
    parsed = format->parse(text, &time);
  }
  return parsed ? setNumber(time) : uerNoError(kNotAllowed);
}
