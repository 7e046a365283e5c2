#include "InstalledLocales.h"

#include "CLocaleDescriptor.h"
#include "TestPaths.h"
#include "runtime/locLocaleFiles.h"

void InstalledLocales::SetUp() {
  locUseFolder((std::string(VELMORA_SOURCE_DIR) + "/conf/locales").c_str());
  ASSERT_EQ(1, CLocaleDescriptor::initializeFromDisk());
}

// Back to the application's own locales, read when next asked for, as the
// library's start leaves them for the cases that run after this one.
void InstalledLocales::TearDown() {
  locUseFolder(nullptr);
  ASSERT_EQ(1, CLocaleDescriptor::initializeFromDisk());
}
