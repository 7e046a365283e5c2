// CDataSizeFieldValue: a data size in bytes (value interpretation 4 of a
// 32-bit or 64-bit integer field), shown in kilobytes, megabytes or
// gigabytes by the base library's data-size form (CStringUtils.h).
//
// Operations return 1 on success and 0 on failure; the display of an empty
// value is error 261, a failed parse leaves the value as it was.

#ifndef C_DATA_SIZE_FIELD_VALUE_H
#define C_DATA_SIZE_FIELD_VALUE_H

#include "CNumberFieldValue.h"

class CDataSizeFieldValue : public CNumberFieldValue<unsigned long long> {
 public:
  // Error 1000 when memory runs out.
  static int newObject(unsigned int bytes, CDataSizeFieldValue** out);
  static int newObject(unsigned long long bytes, CDataSizeFieldValue** out);
  // No size.
  static int newObject(CDataSizeFieldValue** out);

  using CNumberFieldValue::getCoreValue;
  // The size cut to its low 32 bits, for a 32-bit field.
  int getCoreValue(int* has, unsigned int* bytes);
  int setCoreValue(unsigned long long bytes);

  using CFieldValue::getDisplayString;
  using CFieldValue::setFromDisplayString;
  // Style 0 without a locale; `locale` is not passed on.
  int getDisplayString(CLocaleDescriptor* locale, CXString* out) override;
  // CStringUtils::formatDataSize with the style (0 whole kilobytes, else
  // the unit that suits the size).
  virtual int getDisplayString(CLocaleDescriptor* locale, int style, CXString* out);
  // CStringUtils::parseDataSize; the empty text is error 28.
  int setFromDisplayString(CLocaleDescriptor* locale, const CXString& text) override;

 private:
  CDataSizeFieldValue();
};

#endif  // C_DATA_SIZE_FIELD_VALUE_H
