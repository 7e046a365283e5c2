// Loading libbz2 on first use (bzip2Library.h).

#include "transport/bzip2Library.h"

const tBzip2Calls* bzip2Calls(CXString* message) {
  static CLibraryCalls<tBzip2Calls> calls(LIBRARY_LOAD_ONE(tBzip2Calls, BZIP2_CALLS, bzip2, "bzip2", "libbz2.so.1.0"),
                                          "The bzip2 library could not be loaded");
  return calls.get(message);
}
