// CXString's date members: date-time values as text in the default locale,
// through the string utilities, with the thread silenced.

#include "CStringUtils.h"
#include "CXString.h"
#include "uerErrors.h"

CXString::CXString(unsigned int seconds) : CXString() { setDate(seconds, 0); }

CXString& CXString::operator=(unsigned int seconds) {
  setDate(seconds, 0);
  return *this;
}

int CXString::setDate(unsigned int seconds, int withoutTime) {
  CuerSilentScope silent;
  CXString text;
  const int formatted = withoutTime ? CStringUtils::formatDateWithoutTime(nullptr, seconds, &text)
                                    : CStringUtils::formatDateTime(nullptr, seconds, &text);
  if (formatted) *this = text;
  return formatted;
}
