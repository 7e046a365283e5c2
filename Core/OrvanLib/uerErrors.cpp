// Error recording, interim form: a thread's pending error is its number
// alone, held in a thread-local slot. The first error of a thread stays until
// it is taken or reset; a silent thread drops everything but error 1 (user
// cancelled). The error objects, their texts and the collected lists replace
// this slot once the component framework carries them.

#include "uerErrors.h"

namespace {

thread_local unsigned tPendingNumber = 0;
thread_local int tMode = kuerModeRecord;

constexpr unsigned kUserCancelled = 1;

}  // namespace

int uerNoModuleErr_func(unsigned number, tRsrcFileRec*, int, int, CXString*, char*, const char*, unsigned) {
  if (number == 0) return 1;
  if (tMode == kuerModeSilent && number != kUserCancelled) return 0;
  if (tPendingNumber == 0) tPendingNumber = number;
  return 0;
}

int uerNoError_func(int number, int nativeNumber, int hasNative, CXString* param, const char* file, int line) {
  return uerNoModuleErr_func(unsigned(number), nullptr, nativeNumber, hasNative, param, nullptr, file, unsigned(line));
}

int uerGetMode() { return tMode; }

int uerSetMode_func(int mode, const char*, unsigned) {
  const int previous = tMode;
  tMode = mode;
  return previous;
}

int uerGetError_func(unsigned* number, unsigned, uisString255*, const char*, int) {
  if (number) *number = tPendingNumber;
  return 1;
}

int uerResetError_func(const char*, unsigned) {
  tPendingNumber = 0;
  return 1;
}
