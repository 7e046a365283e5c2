// Loading libpng on first use (libpngLibrary.h).

#include "libpngLibrary.h"

// Returns libpng's calls from one static holder; pngLoadedCalls dereferences the result, so it
// needs an earlier successful load.
const tPngCalls* pngCalls(CXString* message) {
  static CLibraryCalls<tPngCalls> calls(LIBRARY_LOAD_ONE(tPngCalls, PNG_CALLS, png, "PNG", "libpng16.so.16"),
                                        "The PNG library could not be loaded");
  return calls.get(message);
}
