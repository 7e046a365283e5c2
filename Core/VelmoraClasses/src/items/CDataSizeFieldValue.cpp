// Data-size field values (CDataSizeFieldValue.h).

#include "CDataSizeFieldValue.h"

#include <new>

#include "CStringUtils.h"
#include "session/ClassLibraryErrors.h"

CDataSizeFieldValue::CDataSizeFieldValue() : CNumberFieldValue("DataSizeFieldValue") {}

int CDataSizeFieldValue::newObject(CDataSizeFieldValue** out) { return handOutValue(new (std::nothrow) CDataSizeFieldValue, out); }

int CDataSizeFieldValue::newObject(unsigned int bytes, CDataSizeFieldValue** out) {
  return newObject((unsigned long long)bytes, out);
}

int CDataSizeFieldValue::newObject(unsigned long long bytes, CDataSizeFieldValue** out) {
  return handOutValue(
      new (std::nothrow) CDataSizeFieldValue, [bytes](CDataSizeFieldValue* made) { return made->setNumber(bytes); }, out);
}

int CDataSizeFieldValue::getCoreValue(int* has, unsigned int* bytes) {
  unsigned long long wide = 0;
  if (!getCoreValue(has, &wide)) return 0;
  if (bytes) *bytes = unsigned(wide);
  return 1;
}

int CDataSizeFieldValue::setCoreValue(unsigned long long bytes) { return setNumber(bytes); }

int CDataSizeFieldValue::getDisplayString(CLocaleDescriptor*, CXString* out) { return getDisplayString(nullptr, 0, out); }

int CDataSizeFieldValue::getDisplayString(CLocaleDescriptor* locale, int style, CXString* out) {
  Guard guard(m_lock);
  unsigned long long bytes = 0;
  return guard.locked() && getNumber(&bytes) && CStringUtils::formatDataSize(locale, style, bytes, out);
}

int CDataSizeFieldValue::setFromDisplayString(CLocaleDescriptor* locale, const CXString& text) {
  if (text.isEmpty()) return uerNoError(kNotAllowed);
  Guard guard(m_lock);
  unsigned long long bytes = 0;
  return guard.locked() && CStringUtils::parseDataSize(locale, text, &bytes) && setNumber(bytes);
}
