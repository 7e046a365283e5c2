// Loading liblzma on first use (xzLibrary.h).

#include "transport/xzLibrary.h"

const tXzCalls* xzCalls(CXString* message) {
  static CLibraryCalls<tXzCalls> calls(LIBRARY_LOAD_ONE(tXzCalls, XZ_CALLS, xz, "xz", "liblzma.so.5"),
                                       "The xz library could not be loaded");
  return calls.get(message);
}
