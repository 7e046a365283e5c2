// The test program's path, set before its first case to the program's place
// in the process's application folder (ProcessApplicationFolder.h), as the
// library's own programs set theirs at start.
//
// The base library works out the application folders from the program's
// path on first use and keeps them for the process. Most cases set this
// same path before they use the library, but a case that reads preferences
// without it would leave folders worked out from no path ("/conf",
// "/usr/lib") to every case after it in the process, and to the child
// processes those cases start: their resources would not be found.

#include <gtest/gtest.h>

#include "ofiFiles.h"
#include "support/ProcessApplicationFolder.h"

namespace {

class ProgramPath : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_EQ(1, ofiInit(testProgramPath())); }
};

const ::testing::Environment* const kProgramPath = ::testing::AddGlobalTestEnvironment(new ProgramPath);

}  // namespace
