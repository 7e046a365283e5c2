// Cleaning the layout tool's results: the ImageID tag of a TIFF file's
// first directory and the marked APP11 segments of a JPEG file, over files
// built byte by byte in memory streams.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "OutputCleanup.h"
#include "comsComponentsFactory.h"

namespace output_cleanup_test {

CInterfacePtr<IDataStream> streamOf(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  if (!bytes.empty()) {
    EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  }
  return stream;
}

std::string bytesOf(IDataStream* stream) {
  u64 size = 0;
  EXPECT_EQ(kcomSuccess, stream->getSize(&size));
  std::string bytes(size, '\0');
  EXPECT_EQ(kcomSuccess, stream->setPos(0));
  if (size) {
    EXPECT_EQ(kcomSuccess, stream->read(bytes.data(), size));
  }
  return bytes;
}

std::string be16(unsigned v) { return {char(v >> 8), char(v)}; }
std::string le16(unsigned v) { return {char(v), char(v >> 8)}; }
std::string be32(unsigned v) { return be16(v >> 16) + be16(v & 0xFFFF); }
std::string le32(unsigned v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// A TIFF file: header, pixel bytes, then the first directory with one
// entry per tag (type SHORT, count 1, value = the tag's low byte) and the
// next-directory offset 0x11223344.
std::string tiff(bool bigEndian, const std::vector<unsigned>& tags) {
  const auto u16 = bigEndian ? be16 : le16;
  const auto u32 = bigEndian ? be32 : le32;
  const std::string pixels = "PIXELDATA";
  std::string file = std::string(bigEndian ? "MM" : "II") + u16(42) + u32(8 + unsigned(pixels.size())) + pixels;
  file += u16(unsigned(tags.size()));
  for (const unsigned tag : tags) file += u16(tag) + u16(3) + u32(1) + u16(tag & 0xFF) + u16(0);
  return file + u32(0x11223344);
}

TEST(OutputCleanup, TiffLosesExactlyTheImageIDEntryInEitherByteOrder) {
  for (const bool bigEndian : {false, true}) {
    const std::string before = tiff(bigEndian, {256, 257, 32781, 258});
    CInterfacePtr<IDataStream> stream = streamOf(before);
    EXPECT_TRUE(removeTiffImageID(stream)) << bigEndian;
    const std::string expected = tiff(bigEndian, {256, 257, 258});
    const std::string after = bytesOf(stream);
    // The directory is rewritten 12 bytes shorter in place; the old last
    // 12 bytes stay behind it.
    ASSERT_EQ(before.size(), after.size());
    EXPECT_EQ(expected, after.substr(0, expected.size())) << bigEndian;
    EXPECT_EQ(before.substr(expected.size()), after.substr(expected.size())) << bigEndian;
  }
}

TEST(OutputCleanup, TiffWithoutTheTagOrDamagedIsNotWritten) {
  const std::string whole = tiff(false, {256, 257});
  std::string pastEnd = tiff(false, {256, 32781});
  pastEnd[8 + 9] = char(0xFF);  // an entry count far past the end
  std::string badOffset = whole;
  badOffset.replace(4, 4, le32(0x7FFFFFF0));
  // A directory at offset 4 overlaps the header: its count is the
  // offset's low word (4 entries from byte 6), its second entry's tag at
  // byte 18 the ImageID.
  std::string inHeader = std::string("II*\0", 4) + le32(4) + std::string(50, '\0');
  inHeader.replace(18, 2, le16(32781));
  const std::string cases[] = {whole, pastEnd, badOffset, inHeader, "II*\0", std::string("MM\0+\0\0\0\x08", 8) + "abcd",
                               std::string("XX*\0\x08\0\0\0", 8) + whole.substr(8)};
  for (const std::string& bytes : cases) {
    CInterfacePtr<IDataStream> stream = streamOf(bytes);
    EXPECT_FALSE(removeTiffImageID(stream));
    EXPECT_EQ(bytes, bytesOf(stream));
  }
}

std::string segment(unsigned marker, const std::string& data) {
  return std::string("\xFF") + char(marker) + be16(unsigned(data.size()) + 2) + data;
}

TEST(OutputCleanup, JpegLosesMarkedApp11SegmentsOnly) {
  const std::string heliosMark("HELIOS\0", 7);
  const std::string head = "\xFF\xD8" + segment(0xE0, std::string("JFIF\0\x01\x02", 7));
  const std::string marked = segment(0xEB, heliosMark + "private");
  const std::string other = segment(0xEB, std::string("OTHER\0\0data", 11));
  const std::string shortMark = segment(0xEB, "HELIO");
  const std::string rest = segment(0xDB, std::string(65, '\x01')) + "\xFF\xDA" + be16(8) + "scan" + "\xFF\xD9";
  const std::string before = head + marked + other + shortMark + marked + rest;
  CInterfacePtr<IDataStream> stream = streamOf(before);
  EXPECT_TRUE(removeHeliosJpegSegments(stream));
  EXPECT_EQ(head + other + shortMark + rest, bytesOf(stream));

  // Behind the start of scan nothing is looked at.
  const std::string afterScan = "\xFF\xD8\xFF\xDA" + be16(2) + marked;
  CInterfacePtr<IDataStream> scanned = streamOf(afterScan);
  EXPECT_FALSE(removeHeliosJpegSegments(scanned));
  EXPECT_EQ(afterScan, bytesOf(scanned));
}

TEST(OutputCleanup, JpegWalkStopsAtDamage) {
  const std::string heliosMark("HELIOS\0", 7);
  const std::string soi = "\xFF\xD8";
  const std::string nul(1, '\0');
  const struct {
    const char* what;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"nothing behind the start", soi, soi},
      {"no JPEG", "PNGdata" + segment(0xEB, heliosMark + "x"), "PNGdata" + segment(0xEB, heliosMark + "x")},
      {"no marker byte", soi + nul + nul + segment(0xEB, heliosMark + "x"), soi + nul + nul + segment(0xEB, heliosMark + "x")},
      {"a length below 2 skips that many bytes behind it", soi + "\xFF\xE1" + be16(1) + nul + segment(0xEB, heliosMark + "x"),
       soi + "\xFF\xE1" + be16(1) + nul},
      {"a length word cut short", soi + "\xFF\xEB" + nul, soi + "\xFF\xEB" + nul},
      // The marked segment claims more than is left: the stream is cut
      // where it began, as much of it as there is.
      {"a marked segment past the end", soi + "\xFF\xEB" + be16(400) + heliosMark, soi},
  };
  for (const auto& c : cases) {
    CInterfacePtr<IDataStream> stream = streamOf(c.bytes);
    removeHeliosJpegSegments(stream);
    EXPECT_EQ(c.expected, bytesOf(stream)) << c.what;
  }
}

}  // namespace output_cleanup_test
