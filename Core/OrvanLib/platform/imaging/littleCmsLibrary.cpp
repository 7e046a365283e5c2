// Loading Little CMS 2 on first use (littleCmsLibrary.h).

#include "littleCmsLibrary.h"

const tLittleCmsCalls* littleCmsCalls(CXString* message) {
  static CLibraryCalls<tLittleCmsCalls> calls(
      LIBRARY_LOAD_ONE(tLittleCmsCalls, LITTLE_CMS_CALLS, lcms2, "colour management", "liblcms2.so.2"),
      "The colour management library could not be loaded");
  return calls.get(message);
}
