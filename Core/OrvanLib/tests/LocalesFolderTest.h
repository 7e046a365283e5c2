// A fixture whose cases each read the locale files of a locales folder of
// their own, which the case fills; the locale descriptors are forgotten
// after every case.

#ifndef ORVANLIB_TESTS_LOCALES_FOLDER_TEST_H
#define ORVANLIB_TESTS_LOCALES_FOLDER_TEST_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CLocaleDescriptor.h"
#include "TestFolder.h"
#include "runtime/locLocaleFiles.h"

class LocalesFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    locales = folder.path("locales");
    std::filesystem::create_directories(locales);
    locUseFolder(locales.c_str());
  }
  void TearDown() override {
    CLocaleDescriptor::exitModule();
    locUseFolder(nullptr);
  }

  TestFolder folder;
  std::string locales;
};

#endif  // ORVANLIB_TESTS_LOCALES_FOLDER_TEST_H
