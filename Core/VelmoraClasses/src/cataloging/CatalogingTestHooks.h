// The test hooks of a cataloging run (dbgTestHooks.h), passed with the name
// of the asset at hand: "cataloging.read" before the filters and stores
// read an asset into its new record, "cataloging.save" before a record of
// the run is stored.

#ifndef CATALOGING_TEST_HOOKS_H
#define CATALOGING_TEST_HOOKS_H

#include "CAssetHelper.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "dbgTestHooks.h"
#include "uerErrors.h"

inline constexpr char kCatalogingReadHook[] = "cataloging.read";
inline constexpr char kCatalogingSaveHook[] = "cataloging.save";

inline void passCatalogingTestHook(const char* point, IAssetAccess* access) {
  if (!dbgTestHooksOn()) return;
  CXString name;
  {
    CuerSilentScope silent;
    if (access) CAssetHelper::getIAssetAccessName(access, &name);
  }
  dbgTestHook(point, name.getUTF8String().c_str());
}

#endif  // CATALOGING_TEST_HOOKS_H
