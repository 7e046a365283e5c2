// A test fixture over the committed locale files, as an installation gets
// them (English is language 1, German 2, Swedish 7). The including test
// target defines VELMORA_SOURCE_DIR in its TestPaths.h.

#ifndef ORVANLIB_TESTS_INSTALLED_LOCALES_H
#define ORVANLIB_TESTS_INSTALLED_LOCALES_H

#include <gtest/gtest.h>

#include "CLocaleDescriptor.h"
#include "TestPaths.h"
#include "locLocaleFiles.h"

class InstalledLocales : public ::testing::Test {
 protected:
  void SetUp() override {
    locUseFolder(VELMORA_SOURCE_DIR "/conf/locales");
    ASSERT_EQ(1, CLocaleDescriptor::initializeFromDisk());
  }
  void TearDown() override {
    CLocaleDescriptor::exitModule();
    locUseFolder(nullptr);
  }
};

#endif  // ORVANLIB_TESTS_INSTALLED_LOCALES_H
