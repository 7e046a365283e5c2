// The test process's application folder (ProcessApplicationFolder.h).

#include "support/ProcessApplicationFolder.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "ApplicationFolderCopy.h"
#include "TestPaths.h"

namespace fs = std::filesystem;

namespace {

// The process's copy of the build's application folder. It lies beside
// the build's, on the same file system, so that its libraries are links and
// not copies. Child processes forked by cases share it: only the process
// that made it removes it.
class CProcessApplicationFolder {
 public:
  CProcessApplicationFolder() {
    const fs::path parent = fs::path(VELMORA_APP_DIR).parent_path() / "test-apps";
    std::error_code error;
    fs::create_directories(parent, error);
    std::string pattern = (parent / (std::string(program_invocation_short_name) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
      ADD_FAILURE() << "no folder for the application under " << parent;
      return;
    }
    m_root = pattern;
    error = copyApplicationFolder(VELMORA_APP_DIR, m_root);
    if (error) ADD_FAILURE() << "the application folder was not copied: " << error.message();
    m_program = m_root + "/bin/VelmoraClassesTests";
    setenv(kTestProgramVariable, m_program.c_str(), 1);
  }
  ~CProcessApplicationFolder() {
    if (m_root.empty() || getpid() != m_maker) return;
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
  }
  CProcessApplicationFolder(const CProcessApplicationFolder&) = delete;
  CProcessApplicationFolder& operator=(const CProcessApplicationFolder&) = delete;

  const std::string& root() const { return m_root; }
  const std::string& program() const { return m_program; }

 private:
  const pid_t m_maker = getpid();
  std::string m_root;
  std::string m_program;
};

const CProcessApplicationFolder& processApplicationFolder() {
  static const CProcessApplicationFolder folder;
  return folder;
}

// The folder is laid out before the first case, in the test process:
// cases that run the library in a child process of their own then share
// it rather than each lay out one that the child, ending at once, leaves.
class tLaidOutFirst : public ::testing::Environment {
 public:
  void SetUp() override { processApplicationFolder(); }
};

const ::testing::Environment* const kLaidOutFirst = ::testing::AddGlobalTestEnvironment(new tLaidOutFirst);

}  // namespace

const char* testProgramPath() { return processApplicationFolder().program().c_str(); }

std::string testApplicationFolder() {
  const std::string& root = processApplicationFolder().root();
  char resolved[PATH_MAX];
  return realpath(root.c_str(), resolved) ? resolved : root;
}
