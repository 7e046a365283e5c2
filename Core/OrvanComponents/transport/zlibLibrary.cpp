// Loading zlib on first use (zlibLibrary.h).

#include "transport/zlibLibrary.h"

const tZlibCalls* zlibCalls(CXString* message) {
  static CLibraryCalls<tZlibCalls> calls(LIBRARY_LOAD_ONE(tZlibCalls, ZLIB_CALLS, zlib, "zlib", "libz.so.1"),
                                         "The zlib library could not be loaded");
  return calls.get(message);
}
