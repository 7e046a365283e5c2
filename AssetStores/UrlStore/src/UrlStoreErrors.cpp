// Recording the module errors of the URL store's units (UrlStoreErrors.h).

#include "UrlStoreErrors.h"

#include "uerErrors.h"

tResultCode urlStoreErrorAt(int number, const CXString* param, const char* file, int line) {
  CXString text = param ? *param : CXString();
  uerNoError_func(number, 0, 0, param ? &text : nullptr, file, line);
  return kcomFailure;
}
