#include "osuSystem.h"

#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

TEST(SystemHelpers, ByteOrder) {
  EXPECT_EQ(0x3412u, osuShortHostToNet(0x1234));
  EXPECT_EQ(0x3412u, osuShortNetToHost(0x1234));
  EXPECT_EQ(0x78563412u, osuLongHostToNet(0x12345678));
  for (unsigned value : {0u, 1u, 0x12345678u, 0xFFFFFFFEu}) {
    EXPECT_EQ(value, osuLongNetToHost(osuLongHostToNet(value)));
  }
  EXPECT_EQ(0x3412u, osuShortHostToNet(0xABCD1234));  // only the low 16 bits
}

TEST(SystemHelpers, AnswersOfTheSystem) {
  EXPECT_GE(osuGetNumberOfProcessors(), 1);
  EXPECT_EQ(0u, osuGetSystemVersion());
  srand(7);
  const int first = osuRandom();
  srand(7);
  EXPECT_EQ(first, osuRandom());
  EXPECT_GE(first, 0);
  EXPECT_LE(first, RAND_MAX);

  struct passwd* entry = getpwuid(geteuid());
  const CXString name = osuGetUserName();
  EXPECT_EQ(std::string(entry ? entry->pw_name : ""), std::string(name.getCharBuf()));
}

}  // namespace
