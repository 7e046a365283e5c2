// The errors the URL store's client stack records: its own module's
// numbers (raised with uerNoError, in the module that compiles the stack
// in) and those of the base library, whose texts are the base library's.

#ifndef URL_STACK_ERRORS_H
#define URL_STACK_ERRORS_H

#include "uerErrors.h"

// Base library: an allocation failed.
constexpr unsigned kurlBaseErrOutOfMemory = 1000;

// Records the base library's error `number`; 0, for the caller to return.
#define urlBaseError(number) uerNoModuleErr_func((number), nullptr, 0, 0, nullptr, nullptr, __FILE__, __LINE__)

#endif  // URL_STACK_ERRORS_H
