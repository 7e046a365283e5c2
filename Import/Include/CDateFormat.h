// CDateFormat: date-time values (uiuDateTime.h) as text for people and back,
// through ICU, in the styles of a locale or in the fixed universal pattern
// "yyyy-MM-dd HH:mm:ss" (24-hour clock, four-digit year). Both work in the
// process's default time zone.
//
// Reference counted (CObjectHeap, type name "DateFormat"). The ICU format it
// owns is not safe for concurrent use: one object serves one thread at a
// time.

#ifndef C_DATE_FORMAT_H
#define C_DATE_FORMAT_H

#include <unicode/uversion.h>

#include "CLocaleDescriptor.h"
#include "CObjectHeap.h"
#include "CXString.h"
#include "PtrReference.h"

U_NAMESPACE_BEGIN
class DateFormat;
U_NAMESPACE_END

class CDateFormat : public virtual CObjectHeap {
 public:
  // ICU's style numbers.
  enum tFormatStyle : int {
    kStyleNone = -1,
    kStyleFull = 0,
    kStyleLong = 1,
    kStyleMedium = 2,
    kStyleShort = 3,
  };

  // Each stores in *out an object holding one reference for the caller and
  // returns 1, or returns 0 and stores nothing (error 1000 when memory runs
  // out).
  //
  // ICU's date-time format of the two styles for the descriptor's locale (a
  // null descriptor: ICU's default locale). A locale ICU cannot serve fails
  // without an error.
  static int newObject(tFormatStyle dateStyle, tFormatStyle timeStyle, CLocaleDescriptor* locale, CDateFormat** out);
  // The universal pattern; error 2 when ICU refuses it.
  static int newObjectForUniversalFormat(CDateFormat** out);

  // Replaces *out by the text of the instant. Returns 1.
  int format(unsigned int seconds, CXString* out);
  // Replace *out by the instant's text through an ICU format the calling
  // thread keeps (made on its first call, and again after ICU's default
  // locale or time zone changed, which decide its calendar, digits, words
  // and hours), the same text a new object would give. Files' and archive
  // members' modification dates are written so for every record, and
  // making a format costs more than using it.
  //
  // In the universal pattern: 1, or 0 with error 2 when ICU refuses the
  // pattern (1000 when memory runs out).
  static int formatUniversal(unsigned int seconds, CXString* out);
  // In the two styles for ICU's default locale: 1, or 0 (error 2 when the
  // default locale is bogus; none when ICU cannot serve it).
  static int formatInDefaultLocale(tFormatStyle dateStyle, tFormatStyle timeStyle, unsigned int seconds, CXString* out);
  // Reads a date and time leniently from the start of the text (text after
  // it is ignored) and stores the seconds, truncated, wrapped into 32 bits.
  // Returns 1, or 0 with error 2 when nothing can be read.
  int parse(const CXString& text, unsigned int* seconds);

  void reset() override;
  ~CDateFormat() override;

 private:
  CDateFormat();

  PtrReference<CLocaleDescriptor> m_locale;
  icu::DateFormat* m_format = nullptr;
};

#endif  // C_DATE_FORMAT_H
