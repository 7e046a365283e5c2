// A case run again in a new process of this program (CaseInNewProcess.h).

#include "support/CaseInNewProcess.h"

#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "TestFolder.h"

extern char** environ;

namespace {

// Names the file the new process's case writes once it has passed.
constexpr char kPassedMarkVariable[] = "VELMORA_CASE_PASSED_MARK";

}  // namespace

void runCaseInNewProcess(const char* fullName, const char* variable, const std::string& value) {
  const TestFolder marks;
  const std::string mark = marks.path("passed");
  const std::string assignments[] = {std::string(variable) + "=" + value,
                                     std::string(kPassedMarkVariable) + "=" + mark};
  // This run's sharding and report file are not the new process's.
  std::vector<char*> environment;
  for (char** entry = environ; *entry; ++entry)
    if (std::strncmp(*entry, "GTEST_", 6) != 0) environment.push_back(*entry);
  for (const std::string& assignment : assignments) environment.push_back(const_cast<char*>(assignment.c_str()));
  environment.push_back(nullptr);
  std::string program = "VelmoraClassesTests";
  std::string filter = std::string("--gtest_filter=") + fullName;
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* arguments[] = {program.data(), filter.data(), disabled.data(), nullptr};
  pid_t child = -1;
  ASSERT_EQ(0, posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, arguments, environment.data()));
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << fullName << " in its own process ended with status " << status;
  EXPECT_TRUE(std::filesystem::exists(mark)) << fullName << " ran and passed in its own process";
}

void caseInNewProcessPassed() {
  const char* mark = std::getenv(kPassedMarkVariable);
  if (mark && !::testing::Test::HasFailure()) std::ofstream(mark) << "";
}
