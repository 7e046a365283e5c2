// Reading the error a call left on the test's thread.

#ifndef ORVANLIB_TESTS_TEST_ERRORS_H
#define ORVANLIB_TESTS_TEST_ERRORS_H

#include "uerErrors.h"

// The pending error number of this thread (0 when none), which is then reset.
inline unsigned takeError() {
  unsigned number = 0;
  uerGetError(&number);
  uerResetError();
  return number;
}

#endif  // ORVANLIB_TESTS_TEST_ERRORS_H
