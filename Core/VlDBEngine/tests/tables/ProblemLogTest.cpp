// Logs of operations that ran out of time (ProblemLog.h): a missing logs
// folder is made on the first line, and a log that cannot be written says
// so once in the system log.

#include "tables/ProblemLog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestFolder.h"
#include "oslSystemLog.h"

namespace {

std::vector<std::string> linesOf(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

class ProblemLogTest : public testing::Test {
 protected:
  void SetUp() override {
    const int fd = ::open(systemLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(1, oslLogToFileDes(unsigned(fd)));
  }
  void TearDown() override { oslLogToFileDes(0xFFFF); }  // not a descriptor: back to the system log

  TestFolder folder;
  const std::string systemLog = folder.path("system.log");
};

TEST_F(ProblemLogTest, TheFirstLineMakesTheMissingFolderForItsOwnerOnly) {
  const std::string logs = folder.path("logs");
  CProblemLog log("Queries.log", logs.c_str());
  log.append("first");
  log.append("second");
  EXPECT_EQ((std::vector<std::string>{"first", "second"}), linesOf(logs + "/Queries.log"));
  struct stat info = {};
  ASSERT_EQ(0, stat(logs.c_str(), &info));
  EXPECT_EQ(0700u, info.st_mode & 0777u);
  EXPECT_TRUE(linesOf(systemLog).empty());
}

TEST_F(ProblemLogTest, ALogThatCannotBeWrittenIsReportedOnce) {
  // A file where the folder's parent should be: the folder cannot be made.
  std::ofstream(folder.path("blocked")) << "a file";
  const std::string logs = folder.path("blocked") + "/logs";
  CProblemLog log("SortProblems.log", logs.c_str());
  log.append("lost");
  log.append("lost too");
  const std::vector<std::string> reported = linesOf(systemLog);
  ASSERT_EQ(1u, reported.size());
  EXPECT_NE(std::string::npos, reported[0].find("Cannot write the log " + logs + "/SortProblems.log")) << reported[0];
}

}  // namespace
