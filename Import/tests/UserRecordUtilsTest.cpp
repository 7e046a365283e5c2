// The quick test of user-record files: a stream is taken only when it
// begins with an XML declaration and holds more than its first 5 bytes.

#include <gtest/gtest.h>

#include <string>

#include "TestStreams.h"
#include "UserRecordUtils.h"

namespace {

TEST(UserRecordUtilsTest, QuickTestTakesOnlyADeclarationAtTheVeryStart) {
  const struct {
    std::string bytes;
    int taken;
  } cases[] = {
      {"<?xml version=\"1.0\"?><VelmoraUserRecord/>", 1},
      {"<?XmL ", 1},
      {"<?xml", 0},  // exactly 5 bytes
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?><r/>", 0},
      {" <?xml version=\"1.0\"?><r/>", 0},
      {"\n<?xml version=\"1.0\"?><r/>", 0},
      {"<?xsl version=\"1.0\"?>", 0},
      {"<r>not declared</r>", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    MemoryStream stream;
    stream.bytes = c.bytes;
    EXPECT_EQ(c.taken, xusrQuickTest(&stream));
  }
  EXPECT_EQ(0, xusrQuickTest(nullptr));
}

TEST(UserRecordUtilsTest, QuickTestFailsOnAStreamThatCannotBeRead) {
  MemoryStream stream;
  stream.bytes = "<?xml version=\"1.0\"?><r/>";
  stream.failAt = 6;  // read
  EXPECT_EQ(0, xusrQuickTest(&stream));
}

}  // namespace
