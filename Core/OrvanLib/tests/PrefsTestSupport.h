// What the tests of the preferences and the configuration files share: a
// registry file of the test's own and a product information record, both
// given up again when the test ends.

#ifndef ORVANLIB_TESTS_PREFS_TEST_SUPPORT_H
#define ORVANLIB_TESTS_PREFS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CPrefs.h"
#include "ComponentTestSupport.h"
#include "TestStrings.h"
#include "configuration/regStore.h"
#include "runtime/updProductInfoInternal.h"
#include "updProductInfo.h"

// Records the product information of a product named `name`.
inline void setProduct(const char* name, bool server = false) {
  tProductInfo info = {};
  std::strncpy(info.productName, name, sizeof info.productName - 1);
  info.isServer = server ? 1 : 0;
  updSetInfo(&info);
}

// Forgets the product information, as at the start of a process.
inline void forgetProduct() {
  updForgetInfo();
  tProductInfo* record = nullptr;
  updGetInfo(&record, nullptr);
  *record = tProductInfo{};
}

class PrefsRegistry {
 public:
  PrefsRegistry() { regUsePath(folder.path("registry").c_str()); }
  ~PrefsRegistry() {
    regUsePath(nullptr);
    forgetProduct();
  }
  PrefsRegistry(const PrefsRegistry&) = delete;
  PrefsRegistry& operator=(const PrefsRegistry&) = delete;

  TestFolder folder;
};

#endif  // ORVANLIB_TESTS_PREFS_TEST_SUPPORT_H
