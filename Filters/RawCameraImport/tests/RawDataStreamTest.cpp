// The data stream LibRaw reads an asset through, beside LibRaw's own
// stream over the same bytes in memory: the same bytes for every read,
// across the cached blocks and for long runs that bypass them, the same
// lines and numbers, and the same answers at the end.

#include <gtest/gtest.h>

#include <libraw/libraw_datastream.h>

#include <string>

#include "CInterfacePtr.h"
#include "RawFilterTestSupport.h"
#include "comsComponentsFactory.h"
#include "raw/RawDataStream.h"
#include "raw/RawProblems.h"

namespace {

class RawDataStream : public RawFilterTest {
 protected:
  void SetUp() override {
    RawFilterTest::SetUp();
    // Text with numbers and lines at the start, then bytes of every value
    // over more than three cached blocks.
    bytes = "12 -7.25e1 x\nsecond line\n" + std::string(300, ' ') + "\n";
    while (bytes.size() < 3 * CRawDataStream::kBlockBytes + 12345) bytes += char(bytes.size() * 131 % 251);
    ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&memory));
    ASSERT_EQ(kcomSuccess, memory->write(bytes.data(), bytes.size()));
  }

  std::string bytes;
  CInterfacePtr<IDataStream> memory;
  CRawProblems problems{"stream test"};
};

TEST_F(RawDataStream, ReadsWhatLibRawsOwnStreamReads) {
  CRawDataStream ours(memory, &problems);
  LibRaw_buffer_datastream theirs(bytes.data(), bytes.size());
  ASSERT_EQ(1, ours.valid());
  EXPECT_EQ(theirs.size(), ours.size());
  // Numbers and lines as LibRaw's parsers of text headers read them.
  int number = 0, expectedNumber = 0;
  float real = 0, expectedReal = 0;
  EXPECT_EQ(theirs.scanf_one("%d", &expectedNumber), ours.scanf_one("%d", &number));
  EXPECT_EQ(expectedNumber, number);
  EXPECT_EQ(theirs.scanf_one("%f", &expectedReal), ours.scanf_one("%f", &real));
  EXPECT_FLOAT_EQ(expectedReal, real);
  EXPECT_EQ(0, ours.scanf_one("%d", &number)) << "no number at \" x\"";
  ours.seek(theirs.tell(), SEEK_SET);
  char line[64] = {}, expectedLine[64] = {};
  theirs.gets(expectedLine, sizeof expectedLine);
  ASSERT_NE(nullptr, ours.gets(line, sizeof line));
  EXPECT_STREQ(expectedLine, line);
  EXPECT_EQ(theirs.get_char(), ours.get_char());

  // Reads of every length from positions on both sides of the blocks'
  // bounds, and from the end.
  const INT64 block = INT64(CRawDataStream::kBlockBytes);
  const INT64 starts[] = {0, 1, block - 3, block, 2 * block + 7, theirs.size() - 5};
  const size_t lengths[] = {1, 2, 7, 4096, size_t(block), size_t(block) + 9, 5 * size_t(block)};
  for (const INT64 start : starts) {
    for (const size_t length : lengths) {
      SCOPED_TRACE(std::to_string(start) + "+" + std::to_string(length));
      std::string got(length, '\0'), expected(length, '\0');
      ASSERT_EQ(0, ours.seek(start, SEEK_SET));
      theirs.seek(start, SEEK_SET);
      EXPECT_EQ(theirs.read(expected.data(), 1, length), ours.read(got.data(), 1, length));
      EXPECT_EQ(expected, got);
      EXPECT_EQ(theirs.tell(), ours.tell());
      EXPECT_EQ(theirs.eof(), ours.eof());
    }
  }
  // Whole items only, as fread counts them.
  ASSERT_EQ(0, ours.seek(-10, SEEK_END));
  u32 words[4] = {};
  EXPECT_EQ(2, ours.read(words, sizeof words[0], 4));
  EXPECT_EQ(-1, ours.get_char());
  EXPECT_EQ(nullptr, ours.gets(line, sizeof line));
  EXPECT_EQ(-1, ours.seek(-1, SEEK_SET));
  EXPECT_EQ(0, ours.read(words, sizeof words[0], 4)) << "past the end, nothing";
}

}  // namespace
