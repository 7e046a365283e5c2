// The record readers of binary presentations over memory streams of the
// built OrvanComponents: the record header's fields, UTF-16 strings of a
// byte count, and fixed atoms that the stream cuts short.

#include "PPTRecords.h"

#include <gtest/gtest.h>

#include <string>

#include "PresentationReading.h"

namespace {

// A failing getPos marks the test as failed but does not stop it, and the answer is then 0.
u64 streamPosition(IDataStream* stream) {
  u64 position = 0;
  EXPECT_EQ(kcomSuccess, stream->getPos(&position));
  return position;
}

TEST(PowerPointRecords, AHeaderSplitsVersionAndInstance) {
  // The fields are little-endian: 2F 0A is 0x0A2F, whose low four bits give version 0xF and whose
  // upper twelve give instance 0x0A2. The length has its top bit set, so it must stay unsigned.
  // The explicit 8 keeps the bytes after the first NUL.
  const CInterfacePtr<IDataStream> stream = memoryStreamOf(std::string("\x2F\x0A\xE8\x03\x10\x00\x00\x80", 8));
  tPPT_RecordHeader header;
  ASSERT_EQ(1, readRecordHeader(stream, &header));
  EXPECT_EQ(0xFu, header.version());
  EXPECT_TRUE(header.isContainer());
  EXPECT_EQ(0xA2, header.instance());
  EXPECT_EQ(0x03E8, header.type);
  EXPECT_EQ(0x80000010u, header.length);
  EXPECT_EQ(0, readRecordHeader(stream, &header)) << "past the end";
}

TEST(PowerPointRecords, UnicodeStringsEndAtTheirFirstNulOrTheirCount) {
  // Six bytes of "abc", a two-byte NUL and four bytes of "de" make 12, so a count of 12 takes in
  // the whole stream and 13 is one too many.
  const std::string text = utf16(u"abc") + std::string(2, '\0') + utf16(u"de");
  const struct {
    const char* name;
    unsigned count;
    int ok;
    std::string read;
    u64 after;
  } rows[] = {
      {"count 0", 0, 1, "", 0},
      {"count 1 skips the byte", 1, 1, "", 1},
      {"an odd count drops the last byte", 5, 1, "ab", 5},
      {"up to the first NUL", 12, 1, "abc", 12},
      {"a count beyond the stream", 13, 0, "", 0},
  };
  for (const auto& row : rows) {
    const CInterfacePtr<IDataStream> stream = memoryStreamOf(text);
    // Starting from "stale" shows that a successful read replaces the text even when it reads
    // nothing.
    CXString out("stale");
    EXPECT_EQ(row.ok, readUnicodeStringFromStream(stream, row.count, &out)) << row.name;
    if (row.ok) {
      EXPECT_EQ(row.read, out.getUTF8String()) << row.name;
      EXPECT_EQ(row.after, streamPosition(stream)) << row.name;
    }
  }
}

TEST(PowerPointRecords, FixedAtomsFailWhenTheStreamCutsThemShort) {
  // substr(8) drops the record header, because these two readers start at the atom's body.
  const std::string persist = slidePersistAtom(2, 256).substr(8), slide = slideAtom(0x80000000).substr(8);
  tPPT_SlidePersistAtom persistAtom;
  tPPT_SlideAtom slideBody;
  EXPECT_EQ(1, readSlidePersistAtom(memoryStreamOf(persist), &persistAtom));
  EXPECT_EQ(256u, persistAtom.slideId);
  EXPECT_EQ(0, readSlidePersistAtom(memoryStreamOf(persist.substr(0, 19)), &persistAtom));
  EXPECT_EQ(1, readSlideAtom(memoryStreamOf(slide), &slideBody));
  EXPECT_EQ(0x80000000u, slideBody.masterIdRef);
  EXPECT_EQ(0, readSlideAtom(memoryStreamOf(slide.substr(0, 23)), &slideBody));
  // The block starts filled, so the failing read has to empty it. This reader gets the header too:
  // 15 bytes leave only 7 after it, too few for the two entries.
  std::vector<unsigned char> block = {1, 2, 3};
  EXPECT_EQ(0, readDirectoryBlock(memoryStreamOf(persistDirectoryAtom({1, 2}).substr(0, 15)), &block));
  EXPECT_TRUE(block.empty());
}

}  // namespace
