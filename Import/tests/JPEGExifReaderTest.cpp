// The tags of the first EXIF IFD that the JPEG reader core reads itself,
// from hand-built TIFF blocks in both byte orders.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "JPEGReader.h"

namespace {

// One IFD entry; `value` is the value field as a number (a SHORT sits in
// its first two bytes) unless `at` names an offset into the data behind
// the IFD.
struct ExifEntry {
  u16 tag;
  u16 type;
  u32 count;
  u32 value = 0;
  // An offset of 0 is valid, the first byte of the data, so -1 marks an inline value. Entries
  // written with four numbers are inline; a fifth number is the offset.
  long at = -1;
};

class TIFFWriter {
 public:
  explicit TIFFWriter(bool bigEndian) : m_bigEndian(bigEndian) {}

  std::string u16Bytes(u32 value) const {
    // Only the low 16 bits are used. 0x0112 becomes 12 01 in an II block and 01 12 in an MM block.
    const std::string little{char(value & 0xFF), char(value >> 8 & 0xFF)};
    return m_bigEndian ? std::string{little[1], little[0]} : little;
  }
  std::string u32Bytes(u32 value) const {
    return m_bigEndian ? u16Bytes(value >> 16) + u16Bytes(value & 0xFFFF)
                       : u16Bytes(value & 0xFFFF) + u16Bytes(value >> 16);
  }
  // A block with its IFD at offset 8, then `data`.
  std::string block(const std::vector<ExifEntry>& entries, const std::string& data) const {
    // Header 8, entry count 2, each entry 12 and the offset of the next IFD 4: the data begin at
    // 26 behind one entry and at 50 behind three.
    const u32 dataStart = u32(8 + 2 + 12 * entries.size() + 4);
    std::string bytes =
        std::string(m_bigEndian ? "MM" : "II") + u16Bytes(42) + u32Bytes(8) + u16Bytes(u32(entries.size()));
    for (const ExifEntry& entry : entries) {
      bytes += u16Bytes(entry.tag) + u16Bytes(entry.type) + u32Bytes(entry.count);
      if (entry.at >= 0) {
        bytes += u32Bytes(dataStart + u32(entry.at));
      } else if (entry.type == 3) {
        // A SHORT fills the first two bytes of the four-byte field in either order. Written as a
        // 32-bit number, it would land in the last two bytes of an MM block and read as 0.
        bytes += u16Bytes(entry.value) + u16Bytes(0);
      } else {
        bytes += u32Bytes(entry.value);
      }
    }
    return bytes + u32Bytes(0) + data;
  }
  // UTF-16 little-endian, as the XP tags hold it in blocks of either order.
  static std::string utf16(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) bytes += {char(unit & 0xFF), char(unit >> 8)};
    return bytes;
  }

 private:
  bool m_bigEndian;
};

std::u16string textOf(const CXString& text) {
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  // The pointer may be null for an empty text, and a string must not be built from it.
  return units ? std::u16string(units, units + count) : std::u16string();
}

CJPEGinfo* readBlock(const std::string& block, CJPEGinfo* info) {
  // The reader returns 1 for blocks it ignores as well, so the cases judge by the fields of info.
  // Returning info lets the caller check it in the same expression.
  EXPECT_EQ(1, readExifInformation(reinterpret_cast<const u8*>(block.data()), u32(block.size()), info));
  return info;
}

struct ExifCase {
  const char* name;
  // The block is built by a function of the writer, so one description yields both the II and the
  // MM form.
  std::function<std::string(const TIFFWriter&)> block;
  std::function<void(const CJPEGinfo&)> check;
};

std::vector<ExifCase> exifCases() {
  return {
      {"Orientation",
       [](const TIFFWriter& w) {
         return w.block({{0x0112, 3, 1, 6}}, "");
       },
       [](const CJPEGinfo& info) { EXPECT_EQ(6u, info.m_orientation); }},
      {"Resolution",
       [](const TIFFWriter& w) {
         // The two rationals lie at data offsets 0 and 8. 300 / 1 is exact, while 7199 / 24 is
         // 299.96 and must round to 300, not be cut to 299. Unit 2 in the file, the inch, is
         // reported as 1.
         return w.block({{0x011A, 5, 1, 0, 0}, {0x011B, 5, 1, 0, 8}, {0x0128, 3, 1, 2}},
                        w.u32Bytes(300) + w.u32Bytes(1) + w.u32Bytes(7199) + w.u32Bytes(24));
       },
       [](const CJPEGinfo& info) {
         EXPECT_EQ(300u, info.m_exifXResolution);
         EXPECT_EQ(300u, info.m_exifYResolution);
         EXPECT_EQ(1u, info.m_exifUnit);
       }},
      {"ZeroDenominatorIsNotUsed",
       [](const TIFFWriter& w) {
         return w.block({{0x011A, 5, 1, 0, 0}}, w.u32Bytes(300) + w.u32Bytes(0));
       },
       [](const CJPEGinfo& info) { EXPECT_EQ(0u, info.m_exifXResolution); }},
      {"NegativeResolutionIsNotUsed",
       [](const TIFFWriter& w) {
         // The numerator's bits are 0xFFFFFED4, which read as unsigned would give 4294966996. The
         // expected result is 0, as if the tag were absent.
         return w.block({{0x011A, 5, 1, 0, 0}}, w.u32Bytes(u32(-300)) + w.u32Bytes(1));
       },
       [](const CJPEGinfo& info) { EXPECT_EQ(0u, info.m_exifXResolution); }},
      {"ResolutionPastTheEndIsNotUsed",
       [](const TIFFWriter& w) {
         // A rational takes 8 bytes, but from offset 4 only 4 of the 8 data bytes remain. The
         // denominator would be read behind the block.
         return w.block({{0x011A, 5, 1, 0, 4}}, w.u32Bytes(300) + w.u32Bytes(1));
       },
       [](const CJPEGinfo& info) { EXPECT_EQ(0u, info.m_exifXResolution); }},
      {"ResolutionUnitCentimetre",
       [](const TIFFWriter& w) {
         return w.block({{0x0128, 3, 1, 3}}, "");
       },
       [](const CJPEGinfo& info) { EXPECT_EQ(2u, info.m_exifUnit); }},
      {"ResolutionUnitNone",
       [](const TIFFWriter& w) {
         return w.block({{0x0128, 3, 1, 1}}, "");
       },
       [](const CJPEGinfo& info) { EXPECT_EQ(0u, info.m_exifUnit); }},
      {"IFDOffsetWithoutRoomForTheCount",
       [](const TIFFWriter& w) {
         std::string block = w.block({{0x0112, 3, 1, 6}}, "");
         // Bytes 4 to 7 hold the offset of the IFD. Pointing them at the last byte leaves one byte
         // for a count of two, so no entry is read and the orientation is 1.
         return block.replace(4, 4, w.u32Bytes(u32(block.size() - 1)));
       },
       [](const CJPEGinfo& info) { EXPECT_EQ(1u, info.m_orientation); }},
      {"BlockOf8BytesIsIgnored", [](const TIFFWriter& w) { return w.block({}, "").substr(0, 8); },
       [](const CJPEGinfo& info) { EXPECT_EQ(1u, info.m_orientation); }},
      {"EntryPastTheEndIsNotRead",
       [](const TIFFWriter& w) {
         // The entry occupies bytes 10 to 21, so 21 bytes leave it one short. Its value at bytes
         // 18 and 19 is still there, yet an incomplete entry must not count.
         return w.block({{0x0112, 3, 1, 6}}, "").substr(0, 21);
       },
       [](const CJPEGinfo& info) { EXPECT_EQ(1u, info.m_orientation); }},
      {"XPTextDropsOneTerminator",
       [](const TIFFWriter& w) {
         // The explicit length keeps the two terminators, which a plain literal would lose. One of
         // them is dropped on reading and the other stays in the text.
         const std::string title = w.utf16(u"Title"), subject = w.utf16(std::u16string(u"Sub\0\0", 5));
         // The title's 10 bytes, 2 of terminator and 8 of filler put the subject at offset 20. The
         // counts are in bytes and include the terminators: 12 and 10.
         return w.block({{0x9C9B, 1, u32(title.size() + 2), 0, 0}, {0x9C9F, 1, u32(subject.size()), 0, 20}},
                        title + w.u16Bytes(0) + std::string(8, 'x') + subject);
       },
       [](const CJPEGinfo& info) {
         EXPECT_EQ(u"Title", textOf(info.m_xpTitle));
         EXPECT_EQ(std::u16string(u"Sub\0", 4), textOf(info.m_xpSubject));
       }},
      {"XPTextsThatAreNotRead",
       [](const TIFFWriter& w) {
         const std::string text = w.utf16(u"Keywords");
         // Four ways to be passed over: a count of only 4 bytes, an odd count of 7, type 3 in
         // place of bytes, and 18 bytes from offset 2 where only 14 are left.
         return w.block({{0x9C9C, 1, 4, 0, 0},
                         {0x9C9D, 1, 7, 0, 0},
                         {0x9C9E, 3, 8, 0, 0},
                         {0x9C9F, 1, u32(text.size() + 2), 0, 2}},
                        text);
       },
       [](const CJPEGinfo& info) {
         EXPECT_EQ(u"", textOf(info.m_xpComment));
         EXPECT_EQ(u"", textOf(info.m_xpAuthor));
         EXPECT_EQ(u"", textOf(info.m_xpKeywords));
         EXPECT_EQ(u"", textOf(info.m_xpSubject));
       }},
  };
}

TEST(JPEGExifReader, TagsOfTheFirstIFDInBothByteOrders) {
  for (const ExifCase& c : exifCases()) {
    for (const bool bigEndian : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (bigEndian ? " MM" : " II"));
      CJPEGinfo info;
      // Preset to 0 so that the cases expecting 1 show that the reader itself sets the default,
      // even for a block it then ignores.
      info.m_orientation = 0;
      c.check(*readBlock(c.block(TIFFWriter(bigEndian)), &info));
    }
  }
}

TEST(JPEGExifReader, BlockOfNeitherOrderIsIgnored) {
  std::string block = TIFFWriter(false).block({{0x0112, 3, 1, 6}}, "");
  block[0] = block[1] = 'X';
  CJPEGinfo info;
  EXPECT_EQ(1u, readBlock(block, &info)->m_orientation);
}

TEST(JPEGExifReader, StringFromIFDEntry) {
  const TIFFWriter writer(true);
  // Read in the block's own order, 'a' would be U+6100.
  const std::string block = writer.block({{0x9C9B, 1, 6, 0, 0}}, writer.utf16(u"ab") + writer.u16Bytes(0));
  const u8* bytes = reinterpret_cast<const u8*>(block.data());
  CXString text("previous");
  // The entry starts at byte 10, behind the header and the count, and its text at 8 + 2 + 12 + 4 =
  // 26. The previous text is replaced.
  EXPECT_EQ(1, getStringFromIFD(bytes, u32(block.size()), bytes + 10, 26, 1, &text));
  EXPECT_EQ(u"ab", textOf(text));
  // A negative offset still returns 1, but the text is emptied and does not keep "ab".
  EXPECT_EQ(1, getStringFromIFD(bytes, u32(block.size()), bytes + 10, -2, 1, &text));
  EXPECT_EQ(u"", textOf(text));
}

}  // namespace
