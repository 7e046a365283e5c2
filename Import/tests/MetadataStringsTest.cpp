// The video readers' text table and user data: rows by number, narrow and
// wide, reallocation (leaks show under the address sanitizer) and the
// growth of the user data in steps of 256 bytes.

#include <gtest/gtest.h>

#include <string>

#include "MetadataStrings.h"

namespace {

TEST(MetadataStrings, RowsAreAllocatedByNumberWithinTheCount) {
  CMetadataStrings table(3, 0);
  void* row = nullptr;
  // Rows count from 0, so 3 is the first number past a table of three.
  EXPECT_EQ(0, table.allocIndStringPtr(3, 4, &row));
  // A row inside the count is still refused until it has been allocated.
  EXPECT_EQ(0, table.getIndStringPtr(1, &row));
  void* first = nullptr;
  ASSERT_EQ(1, table.allocIndStringPtr(1, 4, &first));
  std::memcpy(first, "abcd", 4);
  void* second = nullptr;
  // Allocating row 1 again replaces it: the table then hands out the second pointer, and the row
  // reads as empty, without the "abcd" written before.
  ASSERT_EQ(1, table.allocIndStringPtr(1, 2, &second));
  ASSERT_EQ(1, table.getIndStringPtr(1, &row));
  EXPECT_EQ(second, row);
  EXPECT_EQ("", std::string(static_cast<char*>(row)));
  EXPECT_EQ(0, table.getIndStringPtr(0, &row));
  EXPECT_EQ(1u, table.getElementWidth());
}

TEST(MetadataStrings, AWideRowHasItsLengthAndATerminatorOfZeroElements) {
  CMetadataStrings table(2, 1);
  EXPECT_EQ(2u, table.getElementWidth());
  void* row = nullptr;
  ASSERT_EQ(1, table.allocIndStringPtr(0, 5, &row));
  const u16* const units = static_cast<const u16*>(row);
  // Index 5 is the terminator, which comes on top of the five elements asked for.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(0, units[i]) << i;
}

TEST(MetadataStrings, AnEmptyTableRefusesEveryRow) {
  CMetadataStrings table(0, 1);
  void* row = nullptr;
  EXPECT_EQ(0u, table.getCount());
  // With no rows the width is 1, although the same second argument gives 2 above.
  EXPECT_EQ(1u, table.getElementWidth());
  EXPECT_EQ(0, table.allocIndStringPtr(0, 1, &row));
  CContentDescription description(4, 0);
  CFileInfo info(2, 1);
  EXPECT_EQ(4u, description.strings.getCount());
  EXPECT_EQ(2u, info.strings.getElementWidth());
}

TEST(UserData, GrowsBy256BytesAndKeepsEveryCharacter) {
  CUserData data;
  std::string expected;
  const struct {
    // A running total, not the number added by the step: the second step appends 255 characters.
    unsigned appended;
    u32 capacity;
  } steps[] = {{1, 256}, {256, 256}, {257, 512}, {300, 512}};
  unsigned appended = 0;
  for (const auto& step : steps) {
    for (; appended < step.appended; ++appended) {
      const char c = char('a' + appended % 26);
      ASSERT_EQ(1, data.append(c));
      expected += c;
    }
    // 256 characters still fit a capacity of 256, so it leaves out the terminator; the 257th
    // raises it to 512.
    EXPECT_EQ(step.capacity, data.getCapacity()) << appended;
  }
  const char* text = nullptr;
  ASSERT_EQ(1, data.getStringPtr(&text));
  EXPECT_EQ(expected, std::string(text));
  EXPECT_EQ(300u, data.getLength());
  // A 0 terminates without counting.
  ASSERT_EQ(1, data.append(0));
  EXPECT_EQ(300u, data.getLength());
  data.reset();
  EXPECT_EQ(0u, data.getLength());
  EXPECT_EQ(0u, data.getCapacity());
  // Even with a capacity of 0 the call succeeds and gives a readable empty string.
  ASSERT_EQ(1, data.getStringPtr(&text));
  EXPECT_EQ("", std::string(text));
}

}  // namespace
