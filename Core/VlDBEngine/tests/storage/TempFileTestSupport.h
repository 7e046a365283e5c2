// The engine's temporary file as the table tests use it: a fixed clock and
// 1 GB free on its volume, so that no test depends on the machine's disk.

#ifndef VLDBENGINE_TESTS_TEMP_FILE_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_TEMP_FILE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <memory>

#include "storage/CTempFile.h"
#include "TestErrors.h"

struct TempFileRelease {
  void operator()(CTempFile* file) const { file->ExternalRelease(); }
};
typedef std::unique_ptr<CTempFile, TempFileRelease> tTestTempFile;

// A new temporary file, initialized (a test fails when it cannot be).
inline tTestTempFile newTestTempFile() {
  tTempFileEnvironment environment;
  environment.now = [] { return 1000.0; };
  environment.diskSpace = [](IFileRef*, unsigned* bytes) {
    *bytes = 0x40000000;
    return 1;
  };
  tTestTempFile made(new CTempFile(environment));
  EXPECT_EQ(1, made->initialize()) << takeError();
  return made;
}

#endif  // VLDBENGINE_TESTS_TEMP_FILE_TEST_SUPPORT_H
