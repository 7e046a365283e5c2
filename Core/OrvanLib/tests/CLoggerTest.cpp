#include "CLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "CShowDuration.h"
#include "TestFolder.h"

namespace {

TEST(TraceLogger, WritesOnlyTheEnabledCategories) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  // As the logger made it before: its user's alone.
  const std::string file = folder.writeFile("trace.log", "old content", 0600);
  CLogger logger;
  logger.initialize(0x5, file.c_str());
  EXPECT_EQ("", TestFolder::read(file));  // emptied
  EXPECT_GT(logger.startTime(), 0);

  logger.trace(0x1, "a=%d ", 1);
  logger.trace(0x2, "hidden");
  logger.trace(0x6, "b=%s", "x");
  logger.dump(0x4, "\0raw", 4);
  logger.dump(0x8, "hidden", 6);
  logger.dump(0x1, "ignored", 0);
  EXPECT_EQ(std::string("a=1 b=x\0raw", 11), TestFolder::read(file));

  logger.trace(0x1, "%s", std::string(300, 'z').c_str());
  EXPECT_EQ(11u + 255u, TestFolder::read(file).size());
}

TEST(Stopwatch, PrintsStartLapsAndTotal) {
  testing::internal::CaptureStdout();
  {
    CShowDuration watch(CXString("job"), 1, 1, 0);
    watch.showDuration("step", 1);
    watch.showDuration(nullptr, 0);
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, testing::MatchesRegex("job::Start\njob step: [0-9]+\\.[0-9]{4} sec\njob: [0-9]+\\.[0-9]{4} sec\n"
                                         "job TOTAL: [0-9]+\\.[0-9]{4} sec\n"));
}

}  // namespace
