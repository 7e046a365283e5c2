// Reading the error a call left on the test's thread.

#ifndef ORVANLIB_TESTS_TEST_ERRORS_H
#define ORVANLIB_TESTS_TEST_ERRORS_H

#include <string>

#include "CXString.h"
#include "uerErrors.h"
#include "uisString.h"

// The pending error number of this thread (0 when none), which is then reset.
inline unsigned takeError() {
  unsigned number = 0;
  uerGetError(&number);
  uerResetError();
  return number;
}

// The pending error's message parameter in UTF-8 (empty when none); the
// error stays pending.
inline std::string pendingErrorParam() {
  uisString255 param = {};
  unsigned number = 0;
  uerGetError_func(&number, sizeof param, &param, __FILE__, __LINE__);
  const CXString text(&param);
  return text.getUTF8String();
}

#endif  // ORVANLIB_TESTS_TEST_ERRORS_H
