// A test fixture over the committed locale files, as an installation gets
// them (English is language 1, German 2, Swedish 7). The including test
// target compiles InstalledLocales.cpp and defines VELMORA_SOURCE_DIR in its
// TestPaths.h.

#ifndef ORVANLIB_TESTS_INSTALLED_LOCALES_H
#define ORVANLIB_TESTS_INSTALLED_LOCALES_H

#include <gtest/gtest.h>

class InstalledLocales : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

#endif  // ORVANLIB_TESTS_INSTALLED_LOCALES_H
