// Photoshop image resources (PhotoshopResources.h) over blocks built byte by
// byte from the record layout (PhotoshopResourcesBuilder.h), with the spot
// colours, HDR toning, PackBits and stream helpers that go with them.

#include "PhotoshopResources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CHDRTransform.h"
#include "CInterfacePtr.h"
#include "CSpotColor.h"
#include "CStdMap.h"
#include "IDataStream.h"
#include "PackBits.h"
#include "PhotoshopResourcesBuilder.h"
#include "StreamDataHandles.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "ummHandles.h"

namespace {

using psd_builder::record;
using psd_builder::u16be;
using psd_builder::u32be;

const u8* bytesOf(const std::string& block) { return reinterpret_cast<const u8*>(block.data()); }

// The data of record `id` of `block`, or "<absent>".
std::string dataOf(const std::string& block, u16 id) {
  const u8* name = nullptr;
  const u8* data = nullptr;
  u32 size = 0;
  if (!getPhotoshopRsrc(bytesOf(block), u32(block.size()), id, &name, &data, &size)) return "<absent>";
  return std::string(reinterpret_cast<const char*>(data), size);
}

// A handle over a copy of some bytes, disposed of at the end.
class CBlockHandle {
 public:
  explicit CBlockHandle(const std::string& bytes) { ummNewHdlFromPtr(bytes.data(), u32(bytes.size()), &m_handle); }
  ~CBlockHandle() { ommDisposeHdl(m_handle); }
  // A copy would dispose of the same handle a second time.
  CBlockHandle(const CBlockHandle&) = delete;
  CBlockHandle& operator=(const CBlockHandle&) = delete;

  unsigned char** get() const { return m_handle; }
  // Pointer and size are fetched anew at each call, because a setter that resizes the block may
  // move it.
  std::string bytes() const { return std::string(reinterpret_cast<const char*>(*m_handle), ommGetHdlSize(m_handle)); }

 private:
  unsigned char** m_handle = nullptr;
};

// ---- Finding records

TEST(PhotoshopResources, RecordsAreFoundWhereTheWalkReachesThem) {
  const std::string exif = record(kPhotoshopEXIFID, "exif data");
  // A record is accepted when fewer than four bytes follow it or when the next four are a known
  // signature, so "abc" passes and "abcd" hides the record before it. The nine-byte cut holds
  // signature, ID and padded empty name (8 bytes) and one byte of the size. In the seven-byte
  // block the name claims 255 characters and has none. In the last row the size is 0xFFFFFFFE:
  // added to the 12-byte header in 32 bits it gives 10, an offset inside the block, so testing the
  // sum alone would not stop the walk.
  const struct {
    const char* what;
    std::string block;
    const char* data;
  } cases[] = {
      {"empty block", "", "<absent>"},
      {"the record alone", exif, "exif data"},
      {"behind another", record(1000, "x") + exif, "exif data"},
      {"read as PHUT", record(kPhotoshopEXIFID, "phut", "", "PHUT"), "phut"},
      {"followed by a record", exif + record(1000, "y"), "exif data"},
      {"followed by four other bytes", exif + "abcd", "<absent>"},
      {"followed by three bytes", exif + "abc", "exif data"},
      {"behind an unknown signature", record(1000, "x", "", "8BPS") + exif, "<absent>"},
      {"its data past the end", record(kPhotoshopEXIFID, "exif data", "", "8BIM", 40), "<absent>"},
      {"its size field past the end", exif.substr(0, 9), "<absent>"},
      {"its name past the end", std::string("8BIM\x04\x22\xff", 7), "<absent>"},
      {"behind a record whose size wraps", record(1000, "x", "", "8BIM", 0xFFFFFFFE) + exif, "<absent>"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.data, dataOf(c.block, kPhotoshopEXIFID)) << c.what;
}

TEST(PhotoshopResources, InsertedRecordsFollowTheLayout) {
  const struct {
    const char* what;
    std::string name;
    std::string data;
  } cases[] = {
      {"empty name, even data", "", "data"},
      {"three-character name", "abc", "data"},
      {"four-character name", "abcd", "data"},
      {"odd data", "", "odd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CBlockHandle handle("");
    // The name goes in as a Pascal string without its pad: "abcd" becomes 04 61 62 63 64, five
    // bytes, and the function has to add the sixth.
    std::string pascal = char(c.name.size()) + c.name;
    ASSERT_TRUE(insertPhotoshopRsrc(c.data.data(), u32(c.data.size()), 1234, 0, bytesOf(pascal), handle.get()));
    // The expected bytes come from the test's own builder, whose padding is checked by the sums
    // after the loop.
    EXPECT_EQ(record(1234, c.data, c.name), handle.bytes());
  }
  // Three characters take four bytes with the length byte, four take six,
  // and odd data get a pad byte.
  EXPECT_EQ(4u + 2 + 4 + 4 + 4, record(1, "data", "abc").size());
  EXPECT_EQ(4u + 2 + 6 + 4 + 4, record(1, "data", "abcd").size());
  EXPECT_EQ(4u + 2 + 2 + 4 + 4, record(1, "odd").size());
}

TEST(PhotoshopResources, SettersReplaceInPlaceAndWriteTheirSignature) {
  const std::string before = record(1000, "first");
  const std::string after = record(1005, psd_builder::resolution(72 << 16, 72 << 16));
  // The old record stands between two others and differs from the new one in signature and length:
  // "old" takes 4 bytes with its pad and "new exif" 8, so the record behind must move by 4.
  CBlockHandle handle(before + record(kPhotoshopEXIFID, "old", "Exif", "PHUT") + after);
  CBlockHandle exif("new exif");
  ASSERT_TRUE(photoshopSetExifHdl(exif.get(), handle.get()));
  EXPECT_EQ(before + record(kPhotoshopEXIFID, "new exif", "Exif") + after, handle.bytes());

  // IPTC where there was none goes first, named "Caption".
  CBlockHandle iptc("iptc");
  ASSERT_TRUE(photoshopSetAnpaHdl(iptc.get(), handle.get()));
  EXPECT_EQ(record(kPhotoshopIPTCID, "iptc", "Caption") + before + record(kPhotoshopEXIFID, "new exif", "Exif") + after,
            handle.bytes());

  // Empty content deletes.
  CBlockHandle empty("");
  ASSERT_TRUE(photoshopSetExifHdl(empty.get(), handle.get()));
  ASSERT_TRUE(photoshopSetAnpaHdl(nullptr, handle.get()));
  EXPECT_EQ(before + after, handle.bytes());

  // An empty handle gets the record at its start.
  CBlockHandle fresh("");
  CBlockHandle xmp("<x/>");
  ASSERT_TRUE(photoshopSetXMPMetadata(xmp.get(), fresh.get()));
  EXPECT_EQ(record(kPhotoshopXMPID, "<x/>"), fresh.bytes());
}

TEST(PhotoshopResources, AMalformedRecordStopsTheDeleteBeforeItRemovesAnything) {
  // Record 1001 claims 500 bytes, far more than the block has, and stands before the EXIF record,
  // so the walk can't get to the one it is asked for.
  const std::string block =
      record(1000, "first") + record(1001, "bad", "", "8BIM", 500) + record(kPhotoshopEXIFID, "x");
  CBlockHandle handle(block);
  u32 offset = 99;
  u8 name[256] = {5};
  EXPECT_FALSE(deletePhotoshopRsrc(kPhotoshopEXIFID, &offset, name, handle.get()));
  EXPECT_EQ(block, handle.bytes());
  EXPECT_EQ(0u, offset);
  CBlockHandle exif("new");
  // Replacing fails as a whole: with the old record out of reach, adding the new one would leave
  // two of the same ID.
  EXPECT_FALSE(photoshopSetExifHdl(exif.get(), handle.get()));
  EXPECT_EQ(block, handle.bytes());
  // A record before the damage is still deleted.
  EXPECT_TRUE(deletePhotoshopRsrc(1000, &offset, name, handle.get()));
  // The deleted record is 12 bytes of header, 5 of data and a pad, so the first 18 bytes go and
  // the rest, damage included, stays byte for byte.
  EXPECT_EQ(block.substr(record(1000, "first").size()), handle.bytes());
}

// ---- Getters

TEST(PhotoshopResources, OnlyASixteenByteResolutionIsRead) {
  const std::string good = psd_builder::resolution(300 << 16, 150 << 16);
  const struct {
    const char* what;
    std::string data;
    bool read;
  } cases[] = {
      {"16 bytes", good, true},
      {"15 bytes", good.substr(0, 15), false},
      {"17 bytes", good + 'x', false},
  };
  for (const auto& c : cases) {
    const std::string block = record(kPhotoshopResolutionID, c.data);
    tPhotoshopResolution resolution{};
    EXPECT_EQ(c.read, photoshopGetResInfo(bytesOf(block), u32(block.size()), &resolution)) << c.what;
  }
  // Written big-endian and read back in host order.
  CBlockHandle handle("");
  ASSERT_TRUE(photoshopSetResInfo({300u << 16, 1, 2, 150u << 16, 1, 2}, handle.get()));
  // Comparing with the builder's bytes catches a swap missing from both setter and getter, which
  // the round trip below would not show.
  EXPECT_EQ(record(kPhotoshopResolutionID, good), handle.bytes());
  tPhotoshopResolution resolution{};
  ASSERT_TRUE(photoshopGetResInfo(*handle.get(), ommGetHdlSize(handle.get()), &resolution));
  EXPECT_EQ(300u << 16, resolution.horizontal);
  EXPECT_EQ(150u << 16, resolution.vertical);
  EXPECT_EQ(2u, resolution.heightUnit);
}

TEST(PhotoshopResources, PathsCountUpToTheFirstGap) {
  // Path n has the ID 2000 + n. The gap at 2002 ends the count at 2, yet index 3 still finds 2003,
  // because a lookup goes by ID and not by the count.
  const std::string block = record(2000, "path one", "One") + record(2001, "path two") + record(2003, "path four");
  u32 count = 99;
  EXPECT_TRUE(photoshopCountPaths(bytesOf(block), u32(block.size()), &count));
  EXPECT_EQ(2u, count);
  const struct {
    u32 index;
    const char* data;
  } cases[] = {{0, "path one"}, {1, "path two"}, {2, nullptr}, {3, "path four"}, {999, nullptr}};
  for (const auto& c : cases) {
    const u8* name = nullptr;
    void* data = nullptr;
    u32 size = 0;
    const bool found = photoshopGetPath(bytesOf(block), u32(block.size()), c.index, &name, &data, &size);
    EXPECT_EQ(c.data != nullptr, found) << c.index;
    if (!found) continue;
    EXPECT_EQ(c.data, std::string(static_cast<const char*>(data), size));
    ommDisposePtr(data);
  }
}

TEST(PhotoshopResources, VersionTextsThatOverrunTheDataStayEmpty) {
  tVersionInfo info;
  std::string block = record(kPhotoshopVersionInfoID, psd_builder::versionInfo(u"Writer", u"Reader"));
  ASSERT_TRUE(photoshopGetVersionInfo(bytesOf(block), u32(block.size()), &info));
  EXPECT_EQ(1u, info.version);
  EXPECT_EQ(1, info.hasRealMergedData);
  EXPECT_EQ("Writer", utf8Of(info.writer));
  EXPECT_EQ("Reader", utf8Of(info.reader));
  EXPECT_EQ(1u, info.fileVersion);

  // 0x7FFFFFFF characters are 0xFFFFFFFE bytes; added in 32 bits to the 9 bytes of version, flag
  // and count they wrap to 7, which looks in range. The call still succeeds and keeps the version,
  // but without a usable length for the writer the fields behind it can't be located.
  block = record(kPhotoshopVersionInfoID, psd_builder::versionInfo(u"Writer", u"Reader", 0x7FFFFFFF));
  ASSERT_TRUE(photoshopGetVersionInfo(bytesOf(block), u32(block.size()), &info));
  EXPECT_EQ(1u, info.version);
  // info still held the first block's texts and file version, so these checks also show that the
  // call clears old values.
  EXPECT_TRUE(info.writer.isEmpty());
  EXPECT_TRUE(info.reader.isEmpty());
  EXPECT_EQ(0u, info.fileVersion);
}

TEST(PhotoshopResources, TextsAndCopiesComeFromTheirRecords) {
  // Six 32-bit and two 16-bit fields make 28 bytes. 160 pixels of 24 bits give 480 bytes a row,
  // and 120 rows give 57600. The field holding 9 differs from the eight bytes of "JFIFDATA" on
  // purpose of no check here except one: the getter must return eight, going by the record's size.
  const std::string thumbnailHeader =
      u32be(1) + u32be(160) + u32be(120) + u32be(480) + u32be(57600) + u32be(9) + u16be(24) + u16be(1);
  const std::string block = record(kPhotoshopURLID, "http://example.org/a") +
                            record(kPhotoshopClippingPathID, std::string("\x04") + "Clip") +
                            record(kPhotoshopThumbnailID, thumbnailHeader + "JFIFDATA") +
                            record(kPhotoshopICCProfileID, "profile") + record(kPhotoshopXMPID, "<xmp/>");
  const u8* const bytes = bytesOf(block);
  const u32 size = u32(block.size());
  CXString url;
  ASSERT_TRUE(photoshopGetURLString(bytes, size, &url));
  EXPECT_EQ("http://example.org/a", utf8Of(url));
  u8 clip[256] = {};
  ASSERT_TRUE(photoshopGetClippingPath(bytes, size, clip));
  EXPECT_EQ("Clip", std::string(reinterpret_cast<const char*>(clip + 1), clip[0]));

  CBlockHandle thumbnail("old");
  bool oldForm = true;
  tPhotoshopThumbnailHeader header{};
  ASSERT_TRUE(photoshopGetJPEGThumbnail(bytes, size, &oldForm, thumbnail.get(), &header));
  EXPECT_FALSE(oldForm);
  EXPECT_EQ(160u, header.width);
  EXPECT_EQ(24u, header.bitsPerPixel);
  EXPECT_EQ("JFIFDATA", thumbnail.bytes());

  unsigned char** profile = nullptr;
  ASSERT_TRUE(photoshopGetICCProfile(bytes, size, &profile));
  EXPECT_EQ(7u, ommGetHdlSize(profile));
  ommDisposeHdl(profile);
  u32 offset = 0, length = 0;
  ASSERT_TRUE(photoshopGetXMPInfo(bytes, size, &offset, &length));
  EXPECT_EQ("<xmp/>", block.substr(offset, length));
  EXPECT_FALSE(photoshopGetExifInfo(bytes, size, &offset, &length));

  // A thumbnail shorter than its header is absent.
  const std::string cut = record(kPhotoshopThumbnailID, thumbnailHeader.substr(0, 27));
  EXPECT_FALSE(photoshopGetJPEGThumbnail(bytesOf(cut), u32(cut.size()), &oldForm, thumbnail.get(), &header));
  EXPECT_EQ("", thumbnail.bytes());
}

// ---- Spot colours

TEST(PhotoshopResources, SpotColoursConvertToRGB) {
  // RGB keeps the high byte of each component: 0xFF00 gives 255, where dividing by 257 would give
  // 254. Hue 21845 is a third of 65535, or 120 degrees, and 65535 is a full turn back to red. In
  // CMYK 0 is no ink and 65535 full ink. Grey and Lab L end at 10000, Lab a and b run from -12800
  // to 12700, so the refused rows of these spaces lie one step outside. A refused colour must
  // leave the 7, 7, 7 set before the call.
  const struct {
    const char* what;
    CSpotColor color;
    bool converted;
    u8 rgb[3];
  } cases[] = {
      {"RGB", {CSpotColor::kRGB, 0xFF00, 0x8000, 0x01FF, 0}, true, {255, 128, 1}},
      {"HSB red", {CSpotColor::kHSB, 0, 65535, 65535, 0}, true, {255, 0, 0}},
      {"HSB hue 65535 is 0", {CSpotColor::kHSB, 65535, 65535, 65535, 0}, true, {255, 0, 0}},
      {"HSB green", {CSpotColor::kHSB, 21845, 65535, 65535, 0}, true, {0, 255, 0}},
      {"HSB grey", {CSpotColor::kHSB, 100, 0, 0x8000, 0}, true, {128, 128, 128}},
      {"HSB black", {CSpotColor::kHSB, 100, 65535, 0, 0}, true, {0, 0, 0}},
      {"CMYK no ink", {CSpotColor::kCMYK, 0, 0, 0, 0}, true, {255, 255, 255}},
      {"CMYK cyan", {CSpotColor::kCMYK, 65535, 0, 0, 0}, true, {0, 255, 255}},
      {"CMYK black", {CSpotColor::kCMYK, 0, 0, 0, 65535}, true, {0, 0, 0}},
      {"grey full", {CSpotColor::kGray, 10000, 0, 0, 0}, true, {255, 255, 255}},
      {"grey 10001", {CSpotColor::kGray, 10001, 0, 0, 0}, false, {7, 7, 7}},
      {"Lab a out of range", {CSpotColor::kLab, 5000, 12701, 0, 0}, false, {7, 7, 7}},
      {"Lab b out of range", {CSpotColor::kLab, 5000, 0, u16(-12801), 0}, false, {7, 7, 7}},
      {"Lab L out of range", {CSpotColor::kLab, 10001, 0, 0, 0}, false, {7, 7, 7}},
      {"another space", {3, 0, 0, 0, 0}, false, {7, 7, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    u8 rgb[3] = {7, 7, 7};
    EXPECT_EQ(c.converted, c.color.getRGB(rgb));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.rgb), 3), std::string(reinterpret_cast<char*>(rgb), 3));
  }
  // Lab in range converts through the base library's tables.
  u8 rgb[3] = {};
  EXPECT_TRUE(CSpotColor(CSpotColor::kLab, 10000, 0, 0, 0).getRGB(rgb));
  EXPECT_GT(rgb[0], 240);
}

TEST(PhotoshopResources, AlternateSpotColoursMapChannelsToColours) {
  const std::string entries = u32be(3) + u16be(CSpotColor::kRGB) + u16be(1) + u16be(2) + u16be(3) + u16be(0) +
                              u32be(9) + u16be(CSpotColor::kGray) + u16be(500) + u16be(0) + u16be(0) + u16be(0);
  CStdMap<int, CSpotColor> colors;
  // Channel 77 is in no entry, so a size of 2 after the call shows that the map is emptied before
  // it is filled.
  ASSERT_EQ(1, colors.put(77, CSpotColor()));
  std::string block = record(kPhotoshopSpotColorsID, u16be(1) + u16be(2) + entries);
  ASSERT_TRUE(photoshopGetAlternateSpotColors(bytesOf(block), u32(block.size()), &colors));
  EXPECT_EQ(2u, colors.size());
  CSpotColor color;
  ASSERT_EQ(1, colors.get(9, &color));
  EXPECT_TRUE(color == CSpotColor(CSpotColor::kGray, 500, 0, 0, 0));

  // Too short for its count: true, the map untouched.
  block = record(kPhotoshopSpotColorsID, u16be(1) + u16be(3) + entries);
  // An entry takes 14 bytes: a 32-bit channel number, a 16-bit colour space and four 16-bit
  // components. Three need 42 bytes, and 28 are there.
  EXPECT_TRUE(photoshopGetAlternateSpotColors(bytesOf(block), u32(block.size()), &colors));
  EXPECT_EQ(2u, colors.size());
  block = record(kPhotoshopSpotColorsID, u16be(1) + u16be(0));
  EXPECT_FALSE(photoshopGetAlternateSpotColors(bytesOf(block), u32(block.size()), &colors));
}

// ---- HDR toning

TEST(PhotoshopResources, HDRToningTakesOnlyWholeBlocksAndSaneValues) {
  const std::string good = psd_builder::hdrToning(1, 2.5f, 2.0f);
  // A wrong length or tag refuses the block and leaves exposure 0 and gamma 1. In a whole block
  // each value is judged by itself: gamma 12 falls back to 1 while exposure 2.5 stays, and the
  // call still succeeds.
  const struct {
    const char* what;
    std::string block;
    bool taken;
    float exposure, gamma;
  } cases[] = {
      {"74 bytes", good, true, 2.5f, 2.0f},
      {"73 bytes", good.substr(0, 73), false, 0.0f, 1.0f},
      {"75 bytes", good + 'x', false, 0.0f, 1.0f},
      {"another tag", "hdrx" + good.substr(4), false, 0.0f, 1.0f},
      {"gamma 12", psd_builder::hdrToning(1, 2.5f, 12.0f), true, 2.5f, 1.0f},
      {"exposure 30", psd_builder::hdrToning(1, 30.0f, 2.0f), true, 0.0f, 2.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CHDRTransform transform;
    const std::string block = record(kPhotoshopHDRToningID, c.block);
    EXPECT_EQ(c.taken, photoshopGetHDRTransform(bytesOf(block), u32(block.size()), &transform));
    EXPECT_EQ(1, transform.method());
    EXPECT_FLOAT_EQ(c.exposure, transform.exposure());
    EXPECT_FLOAT_EQ(c.gamma, transform.gamma());
  }
  CHDRTransform identity;
  EXPECT_EQ(0, identity.calcPixelValue(-1.0f));
  EXPECT_EQ(255, identity.calcPixelValue(2.0f));
  // 0.5 * 255 is 127.5, which rounds up; the two inputs above, outside 0 to 1, are clamped.
  EXPECT_EQ(128, identity.calcPixelValue(0.5f));
  CHDRTransform squared;
  ASSERT_TRUE(squared.initFromPtr(bytesOf(good), u32(good.size())));
  // 0.5 to the power 2.0 is 0.25, and 0.25 * 255 = 63.75 rounds to 64. The block's exposure of 2.5
  // does not enter into this result.
  EXPECT_EQ(64, squared.calcPixelValue(0.5f));
}

// ---- PackBits

TEST(PhotoshopResources, PackBitsExpandsRunsAndLiterals) {
  // The control byte is signed: -n repeats the next byte n + 1 times, so 0xFE (-2) gives three and
  // 0xFD (-3) four; n from 0 up copies n + 1 bytes, and 0x80 does nothing. In the cut rows the
  // count stops the run, in the last two the end of the source does.
  const struct {
    const char* what;
    std::string packed;
    u32 count;
    std::string expanded;
  } cases[] = {
      {"repeat", "\xFE\xAA", 3, "\xAA\xAA\xAA"},
      {"no-op skipped", "\x80\xFE\xAA", 3, "\xAA\xAA\xAA"},
      {"literal", std::string("\x02\x01\x02\x03", 4), 3, "\x01\x02\x03"},
      {"repeat cut at the count", "\xFD\x55", 2, "\x55\x55--"},
      {"literal cut at the count", std::string("\x03\x01\x02\x03\x04", 5), 2, "\x01\x02--"},
      {"source ends in a literal", std::string("\x05\x01\x02", 3), 4, "\x01\x02--"},
      {"source ends before a repeated byte", "\xFE", 2, "----"},
  };
  for (const auto& c : cases) {
    // In the rows with a count of 2 the buffer is two bytes longer than the count, and those
    // dashes must survive, which shows that nothing is written there.
    std::string output(std::max<size_t>(c.expanded.size(), c.count), '-');
    decodePackBits(bytesOf(c.packed), u32(c.packed.size()), reinterpret_cast<u8*>(output.data()), c.count);
    EXPECT_EQ(c.expanded, output) << c.what;
  }
}

// ---- Streams in handles

TEST(PhotoshopResources, StreamsAreReadWholeIntoHandles) {
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  // Its own address serves as a value that is neither null nor a real handle, so the null check
  // shows that a failed call resets the variable.
  unsigned char** handle = reinterpret_cast<unsigned char**>(&handle);
  EXPECT_FALSE(getStreamDataHdl(stream, &handle));
  EXPECT_EQ(nullptr, handle);
  ASSERT_EQ(kcomSuccess, stream->write("stream bytes", 12));
  // The write leaves the stream at its end, yet all 12 bytes are expected, so the helper can't
  // depend on the current position.
  ASSERT_TRUE(getStreamDataHdl(stream, &handle));
  EXPECT_EQ("stream bytes", std::string(reinterpret_cast<const char*>(*handle), ommGetHdlSize(handle)));
  ommDisposeHdl(handle);
  // The handle dangles after the disposal above; the failing call must set it to null.
  EXPECT_FALSE(getAssetDataHdl(nullptr, &handle));
  EXPECT_EQ(nullptr, handle);
}

TEST(PhotoshopResources, TheFileHeaderSwapsAsWords) {
  const std::string bytes =
      "8BPS" + u16be(1) + std::string(6, '\0') + u16be(3) + u32be(70000) + u32be(5) + u16be(8) + u16be(3);
  tPhotoshopHeader header;
  // 4 + 2 + 6 + 2 + 4 + 4 + 2 + 2 = 26 bytes. Rows and columns are pairs of 16-bit words in the
  // structure, since a 32-bit member at offset 14 would bring padding and break the plain copy.
  ASSERT_EQ(sizeof header, bytes.size());
  std::memcpy(&header, bytes.data(), sizeof header);
  swapPhotoshopHeader(&header);
  EXPECT_EQ(0x38425053u, header.signature);
  EXPECT_EQ(1, header.version);
  EXPECT_EQ(3, header.channels);
  // 70000 is 1 * 65536 + 4464: the high word stays first, because the swap turns the bytes within
  // each word and not the two words.
  EXPECT_EQ(70000u, header.rows[0] * 65536u + header.rows[1]);
  EXPECT_EQ(5u, header.columns[0] * 65536u + header.columns[1]);
  EXPECT_EQ(8, header.depth);
  EXPECT_EQ(3, header.mode);
}

}  // namespace
