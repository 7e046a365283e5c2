// The test program stands for the plug-in: its string resources (the
// default sub-folder name among them) are found beside it, in the locales
// an installation has.

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include "CLocaleDescriptor.h"
#include "CXString.h"
#include "OrvanModule.h"
#include "TestPaths.h"
#include "runtime/locLocaleFiles.h"

namespace vault_test_environment {

class ModuleResources : public ::testing::Environment {
 public:
  void SetUp() override {
    char self[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    ASSERT_EQ(1, DllInitModule(self));
    locUseFolder((std::string(VELMORA_SOURCE_DIR) + "/conf/locales").c_str());
    ASSERT_EQ(1, CLocaleDescriptor::initializeFromDisk());
    ASSERT_EQ(1, xStringInit());
  }
  void TearDown() override {
    xStringExit();
    locUseFolder(nullptr);
  }
};
const ::testing::Environment* const kResources = ::testing::AddGlobalTestEnvironment(new ModuleResources);

}  // namespace vault_test_environment
