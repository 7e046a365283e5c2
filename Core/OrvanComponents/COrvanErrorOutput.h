// COrvanErrorOutput: how errors reach the user of a process without a
// window system: one line on the standard error stream per error shown.

#ifndef CORVAN_ERROR_OUTPUT_H
#define CORVAN_ERROR_OUTPUT_H

#include "IUnknown.h"

class CXString;
class IOrvanErrorInfo;
class IOrvanErrorList;

class COrvanErrorOutput {
 public:
  virtual ~COrvanErrorOutput() = default;

  // Writes the error's message string (with `prefix`, may be null) and a
  // newline to the standard error stream, as one line among those of other
  // threads. Returns 0, also when the output's lock cannot be taken (then
  // nothing is written).
  tResultCode showError(IOrvanErrorInfo* error, const CXString* prefix);
  // Shows nothing; returns 0.
  tResultCode showErrorList(IOrvanErrorList* list);
};

#endif  // CORVAN_ERROR_OUTPUT_H
