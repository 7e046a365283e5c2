// Loading FreeType on first use (freetypeLibrary.h).

#include "freetypeLibrary.h"

// Keeps FreeType's calls in a function-local static, which C++ constructs once even when threads
// race here.
const tFreeTypeCalls* freetypeCalls(CXString* message) {
  static CLibraryCalls<tFreeTypeCalls> calls(
      LIBRARY_LOAD_ONE(tFreeTypeCalls, FREETYPE_CALLS, freetype, "font", "libfreetype.so.6"),
      "The font library could not be loaded");
  return calls.get(message);
}
