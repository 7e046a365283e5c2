// Loading expat on first use (expatLibrary.h).

#include "expatLibrary.h"

const tExpatCalls* expatCalls(CXString* message) {
  static CLibraryCalls<tExpatCalls> calls(LIBRARY_LOAD_ONE(tExpatCalls, EXPAT_CALLS, expat, "XML", "libexpat.so.1"),
                                          "The XML library could not be loaded");
  return calls.get(message);
}
