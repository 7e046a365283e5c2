// CResolutionFieldValue: a resolution in dots per inch (value
// interpretation 2 of a real field), shown as the number rounded to six
// decimals followed by " dpi".
//
// Operations return 1 on success and 0 on failure; the display of an empty
// value is error 261.

#ifndef C_RESOLUTION_FIELD_VALUE_H
#define C_RESOLUTION_FIELD_VALUE_H

#include "CNumberFieldValue.h"

class CResolutionFieldValue : public CNumberFieldValue<double> {
 public:
  // Error 1000 when memory runs out.
  static int newObject(double resolution, CResolutionFieldValue** out);
  // No resolution.
  static int newObject(CResolutionFieldValue** out);

  // The text of any resolution ("300 dpi", "72.5 dpi" with the system's
  // decimal point); the cataloger shows resolutions the same way.
  static int getDisplayString(const double& dpi, CXString* out);

  using CFieldValue::getDisplayString;
  using CFieldValue::setFromDisplayString;
  // `locale` is not used.
  int getDisplayString(CLocaleDescriptor* locale, CXString* out) override;
  // The first 255 bytes of the text as a decimal number, "." or "," before
  // the fraction, other characters skipped ("300 dpi" is 300); the empty
  // text is error 28. `locale` is not used.
  int setFromDisplayString(CLocaleDescriptor* locale, const CXString& text) override;

 private:
  CResolutionFieldValue();
};

#endif  // C_RESOLUTION_FIELD_VALUE_H
