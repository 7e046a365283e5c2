// Date-only field values (CDateOnlyFieldValue.h).

#include "CDateOnlyFieldValue.h"

#include <new>

#include "CDateOnlyFormat.h"
#include "CInterfacePtr.h"
#include "session/ClassLibraryErrors.h"
#include "uiuDateTime.h"

CDateOnlyFieldValue::CDateOnlyFieldValue() : CNumberFieldValue("DateOnlyFieldValue") {}

int CDateOnlyFieldValue::newObject(CDateOnlyFieldValue** out) {
  return handOutValue(new (std::nothrow) CDateOnlyFieldValue, out);
}

int CDateOnlyFieldValue::newObject(unsigned int date, CDateOnlyFieldValue** out) {
  return handOutValue(
      new (std::nothrow) CDateOnlyFieldValue, [date](CDateOnlyFieldValue* made) { return made->setNumber(date); }, out);
}

int CDateOnlyFieldValue::getDate(int* year, unsigned* month, unsigned* day) {
  unsigned date = 0;
  if (!getNumber(&date)) return 0;
  if (year) *year = uiuGetDateOnlyYear(date);
  if (month) *month = uiuGetDateOnlyMonth(date);
  if (day) *day = uiuGetDateOnlyDay(date);
  return 1;
}

int CDateOnlyFieldValue::getDisplayString(CLocaleDescriptor* locale, CXString* out) {
  Guard guard(m_lock);
  CInterfacePtr<CDateOnlyFormat> format;
  unsigned date = 0;
  return guard.locked() && getNumber(&date) && CDateOnlyFormat::newObject(locale, &format) &&
         format->format(date, out);
}

int CDateOnlyFieldValue::setFromDisplayString(CLocaleDescriptor* locale, const CXString& text) {
  Guard guard(m_lock);
  CInterfacePtr<CDateOnlyFormat> format;
  unsigned date = 0;
  if (!guard.locked() || !CDateOnlyFormat::newObject(locale, &format)) return 0;
  int parsed = 0;
  {
    CuerSilentScope silent;
    parsed = format->parse(text, &date);
  }
  return parsed ? setNumber(date) : uerNoError(kNotAllowed);
}
