// CTimeOnlyFormat: time-only values (uiuDateTime.h) as text and back.
//
// The text is hours, minutes and seconds with at least two digits each,
// separated by ":", followed by "." and three digits of milliseconds only
// when these are not 0 (01:02:03.004, 01:02:03). No locale is involved.
//
// Reference counted (CObjectHeap, type name "TimeOnlyFormat"). One object
// serves one thread at a time.

#ifndef C_TIME_ONLY_FORMAT_H
#define C_TIME_ONLY_FORMAT_H

#include <unicode/uversion.h>

#include "CObjectHeap.h"
#include "CXString.h"

U_NAMESPACE_BEGIN
class MessageFormat;
U_NAMESPACE_END

class CTimeOnlyFormat : public virtual CObjectHeap {
 public:
  // Stores in *out an object holding one reference for the caller and
  // returns 1, or returns 0 and stores nothing: error 1000 when memory runs
  // out, 2 when ICU refuses the pattern.
  static int newObject(CTimeOnlyFormat** out);

  // Replaces *out by the text of the value. Returns 1, or 0 with error 2.
  int format(unsigned int value, CXString* out);
  // Reads hours:minutes[:seconds[.milliseconds]] as whole numbers (missing
  // parts count 0, ranges are not checked). Returns 1, or 0, recording
  // nothing, when not even hours and minutes are there.
  int parse(const CXString& text, unsigned int* value);

  void reset() override;
  ~CTimeOnlyFormat() override;

 private:
  CTimeOnlyFormat();

  icu::MessageFormat* m_format = nullptr;
};

#endif  // C_TIME_ONLY_FORMAT_H
