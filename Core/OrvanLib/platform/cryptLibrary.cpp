// Loading libxcrypt on first use (cryptLibrary.h).

#include "cryptLibrary.h"

const tCryptCalls* cryptCalls(CXString* message) {
  static CLibraryCalls<tCryptCalls> calls(LIBRARY_LOAD_ONE(tCryptCalls, CRYPT_CALLS, crypt, "password", "libcrypt.so.1"),
                                          "The password library could not be loaded");
  return calls.get(message);
}
