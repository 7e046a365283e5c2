// The pieces of the local conversion that need no tool: the daily emptying
// of the log file and the profile path of the layout request.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstring>
#include <string>

#include "LocalConversion.h"
#include "TestFolder.h"

namespace local_conversion_test {

TEST(LocalConversion, TheLogIsEmptiedOnTheFirstConversionOfADay) {
  TestFolder folder;
  const time_t now = 20000 * 86400 + 3600;  // 01:00 UTC
  const struct {
    const char* what;
    time_t changed;
    const char* left;
  } cases[] = {
      {"changed yesterday", 20000 * 86400 - 60, ""},
      {"changed at midnight today", 20000 * 86400, "dump"},
      {"changed a moment ago", now - 1, "dump"},
      {"changed tomorrow", 20001 * 86400 + 1, ""},
  };
  for (const auto& c : cases) {
    // As the log opener makes a log: its user's alone.
    const std::string path = folder.writeFile("ImageServerProcessor.log", "dump", 0600);
    const utimbuf times{c.changed, c.changed};
    ASSERT_EQ(0, utime(path.c_str(), &times));
    upkeepLogFile(path, now);
    EXPECT_EQ(c.left, TestFolder::read(path)) << c.what;
  }
  upkeepLogFile(folder.path("missing.log"), now);
  struct stat status {};
  EXPECT_NE(0, stat(folder.path("missing.log").c_str(), &status));
}

TEST(LocalConversion, ALinkPlantedAtTheLogPathIsNotFollowed) {
  TestFolder folder;
  const time_t now = 20000 * 86400 + 3600;
  const std::string victim = folder.writeFile("victim.txt", "kept", 0600);
  const utimbuf yesterday{now - 86400, now - 86400};
  ASSERT_EQ(0, utime(victim.c_str(), &yesterday));
  const std::string log = folder.path("ImageServerProcessor.log");
  ASSERT_EQ(0, symlink(victim.c_str(), log.c_str()));
  upkeepLogFile(log, now);
  EXPECT_EQ("kept", TestFolder::read(victim));
  // Nor is a log that others may read.
  ASSERT_EQ(0, unlink(log.c_str()));
  const std::string shared = folder.writeFile("ImageServerProcessor.log", "dump", 0644);
  ASSERT_EQ(0, utime(shared.c_str(), &yesterday));
  upkeepLogFile(shared, now);
  EXPECT_EQ("dump", TestFolder::read(shared));
}

TEST(LocalConversion, TheProfilePathIsCutToTheRequestsRoom) {
  tParameters parameters;
  parameters.profilePath = std::string(600, 'p').c_str();
  parameters.width = 640;
  parameters.sizeGiven = 1;
  const tImageInfo request = layoutRequestOf(parameters);
  EXPECT_EQ(511u, std::strlen(request.profilePath));
  EXPECT_EQ(640u, request.columns);
  EXPECT_EQ(1, request.usePixelSize);
  EXPECT_EQ(0u, request.channels);
}

}  // namespace local_conversion_test
