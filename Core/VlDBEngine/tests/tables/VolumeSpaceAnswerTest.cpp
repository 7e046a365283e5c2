// When a kept answer of the volume's free space serves a check, by case.

#include "tables/VolumeSpaceAnswer.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned long long kMiB = 1ull << 20;

struct tCoverCase {
  const char* name;
  unsigned long long needed;
  unsigned long long fileSize;
  double now;
  bool covers;
};

// The answer: 10 MiB free when the file had 100 MiB, at time 50.
TEST(VolumeSpaceAnswer, ServesWithinASecondAnd4MiBOfGrowthWhileItShowsRoom) {
  CVolumeSpaceAnswer answer;
  EXPECT_FALSE(answer.covers(0, 100 * kMiB, 50)) << "nothing asked yet";
  answer.remember(10 * kMiB, 100 * kMiB, 50);
  const tCoverCase cases[] = {
      {"at once", 10 * kMiB, 100 * kMiB, 50, true},
      {"more than the answer", 10 * kMiB + 1, 100 * kMiB, 50, false},
      {"just within a second", 1, 100 * kMiB, 50.999, true},
      {"a second later", 1, 100 * kMiB, 51, false},
      {"a clock gone back", 1, 100 * kMiB, 49.5, false},
      {"less the growth", 7 * kMiB, 103 * kMiB, 50.5, true},
      {"growth and need beyond the answer", 7 * kMiB + 1, 103 * kMiB, 50.5, false},
      {"4 MiB grown", 1, 104 * kMiB, 50.5, false},
      {"a file that shrank", 1, 99 * kMiB, 50.5, false},
  };
  for (const tCoverCase& c : cases) EXPECT_EQ(c.covers, answer.covers(c.needed, c.fileSize, c.now)) << c.name;
  answer.remember(2 * kMiB, 100 * kMiB, 50);
  EXPECT_FALSE(answer.covers(1, 102 * kMiB + 1, 50)) << "growth beyond the answer";
}

}  // namespace
