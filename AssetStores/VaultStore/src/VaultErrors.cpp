// Recording the vault server's errors (VaultErrors.h).

#include "VaultErrors.h"

#include "CXString.h"
#include "uerErrors.h"

int vaultError(int number, const CXString* param) {
  // The local copy provides the non-const string whose address is passed on. A null `param` stays
  // a null pointer and does not become an empty text.
  CXString text = param ? *param : CXString();
  uerNoError_func(number, 0, 0, param ? &text : nullptr, __FILE__, __LINE__);
  return 0;
}

int vaultSystemError(int number, const CXString* param, int systemError) {
  CXString text = param ? *param : CXString();
  // errno comes in as an argument, so nothing done here can change it before it is recorded.
  uerNoError_func(number, systemError, 1, param ? &text : nullptr, __FILE__, __LINE__);
  return 0;
}

int vaultLibraryError(int number) {
  uerNoModuleErr_func(unsigned(number), nullptr, 0, 0, nullptr, nullptr, __FILE__, __LINE__);
  return 0;
}
