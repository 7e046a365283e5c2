// Loading the UTF-16 build of expat on first use (expatwLibrary.h).

#include "expatwLibrary.h"

namespace {

// Whether the loaded build's characters are 16-bit units, as the calls'
// types here assume.
bool reportsUTF16(const tExpatwCalls* calls) {
  for (const XML_Feature* feature = calls->XML_GetFeatureList(); feature && feature->feature != XML_FEATURE_END;
       ++feature) {
    if (feature->feature == XML_FEATURE_SIZEOF_XML_CHAR) return feature->value == 2;
  }
  return false;
}

}  // namespace

const tExpatwCalls* expatwCalls(CXString* message) {
  static CLibraryCalls<tExpatwCalls> calls(
      LIBRARY_LOAD_ONE(tExpatwCalls, EXPATW_CALLS, expatw, "UTF-16 XML", "libexpatw.so.1"),
      "The UTF-16 XML library could not be loaded");
  const tExpatwCalls* const loaded = calls.get(message);
  static const bool utf16 = loaded && reportsUTF16(loaded);
  if (loaded && !utf16) {
    if (message) *message = CXString("The UTF-16 XML library libexpatw.so.1 does not report 16-bit characters");
    return nullptr;
  }
  return loaded;
}
