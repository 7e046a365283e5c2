// Splitting and writing category tree paths (CategoryPath.h).

#include "items/CategoryPath.h"

CXString takeCategoryNamePart(CXString* rest) {
  CXString part;
  for (;;) {
    const int32 colon = rest->indexOf(':');
    if (colon < 0) {
      part += *rest;
      *rest = CXString();
      return part;
    }
    part += rest->substring(0, u32(colon));
    *rest = rest->substring(u32(colon) + 1, rest->length());
    // A second colon means an escaped one, so the name goes on. With "a:::b" the first pass makes
    // "a:" and leaves ":b"; the next finds a lone separator, returns "a:" and leaves "b".
    if (!rest->startsWith(CXString(":"), kStringCompareExact)) return part;
    part += CXString(":");
    *rest = rest->substring(1, rest->length());
  }
}

CXString topmostCategoryName(const CXString& path) {
  CXString rest = path;
  return takeCategoryNamePart(&rest);
}

CXString categoryPathPart(const CXString& name) {
  CXString part = name;
  // For example, "a:b" becomes "a::b".
  part.replaceAllSubstrings(CXString(":"), CXString("::"));
  return part;
}
