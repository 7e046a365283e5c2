// Loading libuuid on first use (uuidLibrary.h).

#include "uuidLibrary.h"

// Hands out libuuid's call table from one function-local static, which the first caller constructs
// and later callers share.
const tUuidCalls* uuidCalls(CXString* message) {
  static CLibraryCalls<tUuidCalls> calls(LIBRARY_LOAD_ONE(tUuidCalls, UUID_CALLS, uuid, "UUID", "libuuid.so.1"),
                                         "The UUID library could not be loaded");
  return calls.get(message);
}
