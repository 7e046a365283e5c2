// osFileSpec: a CXString that holds a POSIX path.

#ifndef OS_FILE_SPEC_H
#define OS_FILE_SPEC_H

#include "CXString.h"

class osFileSpec : public CXString {
 public:
  using CXString::CXString;
  using CXString::operator=;
  osFileSpec() = default;
  osFileSpec(const CXString& path) : CXString(path) {}
};

#endif  // OS_FILE_SPEC_H
