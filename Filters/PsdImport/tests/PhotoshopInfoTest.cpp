// The description of Photoshop documents: which files the quick test
// takes, where the sections are found, the resolution, the colour mode
// category, and old documents described by their resource fork.

#include <gtest/gtest.h>

#include "PhotoshopInfo.h"
#include "PhotoshopResourcesBuilder.h"
#include "PsdComponents.h"
#include "PsdFileBuilder.h"
#include "PsdTestSupport.h"
#include "ResourceForkBuilder.h"
#include "ommMemory.h"

namespace {

using psd_file::u16be;
using psd_file::u32be;
using psd_file::tDocument;

// Builds Photoshop documents in memory, has tDescribed open them, and compares the description
// left in its info member with the builder's own fields. tDescribed takes the data bytes, optional
// resource-fork bytes and a format index, and reports two stages: quickTestResult and then
// informationResult. Index 0 takes version 1 documents and index 1 takes version 2. The fork tests
// hand over raw data with a fork beside it, so that the description has to come from the fork's
// resources. SetUp registers the components before each test.
class PhotoshopInfo : public ::testing::Test {
 protected:
  void SetUp() override { registerPsdTestComponents(); }
};

// Only the version differs from the default document; loops below pick format index 1 when
// document.psb() is true.
tDocument psb() {
  tDocument document;
  document.version = 2;
  return document;
}

TEST_F(PhotoshopInfo, TheQuickTestTakesEachVersionOnlyAtItsOwnIndex) {
  const struct {
    std::string bytes;
    u32 formatIndex;
    tResultCode expected;
  } cases[] = {
      {tDocument().bytes(), 0, kcomSuccess},
      {tDocument().bytes(), 1, kcomFailure},
      {psb().bytes(), 1, kcomSuccess},
      {psb().bytes(), 0, kcomFailure},
      {tDocument().bytes(), 2, kcomFailure},
      {tDocument().bytes().substr(0, 6), 0, kcomFailure},
      {"8BPX" + tDocument().bytes().substr(4), 0, kcomFailure},
  };
  // The six-byte case ends right after the signature (4 bytes) and the version (2), so a matching
  // start alone must not pass.
  for (const auto& c : cases) {
    tDescribed described(c.bytes, {}, c.formatIndex);
    EXPECT_EQ(c.expected, described.quickTestResult) << c.formatIndex << " " << c.bytes.size();
    EXPECT_FALSE(described.info.isResourceForkDocument);
  }
}

TEST_F(PhotoshopInfo, SectionsAreFoundThroughTheirLengthFields) {
  for (tDocument document : {tDocument(), psb()}) {
    // Height and width exceed 16 bits: a reader that kept only the low half would see 4464 and 3.
    document.channels = 4, document.height = 70000, document.width = 65539, document.depth = 16, document.mode = 4;
    document.colorModeData = std::string(5, 'c');
    document.resources = psd_builder::record(1057, "v");
    document.layers = std::string(9, 'l');
    document.compression = 1;
    document.imageData = "pixels";
    const std::string bytes = document.bytes();
    tDescribed described(bytes, {}, document.psb() ? 1 : 0);
    ASSERT_TRUE(described.ok());
    const tPhotoshopInfo& info = described.info;
    // In a PSB only this one of the three section lengths grows to 8 bytes, so the offsets before
    // it are the same in both versions.
    const u64 lengthField = document.psb() ? 8 : 4;
    EXPECT_EQ(document.version, info.version);
    // 26 header bytes and a 4-byte length field.
    EXPECT_EQ(30u, info.colorModeDataOffset);
    EXPECT_EQ(5u, info.colorModeDataLength);
    // 30 + 5 bytes of colour mode data + the next 4-byte length field.
    EXPECT_EQ(39u, info.imageResourcesOffset);
    EXPECT_EQ(document.resources.size(), info.imageResourcesLength);
    EXPECT_EQ(39 + document.resources.size() + lengthField, info.layerAndMaskOffset);
    EXPECT_EQ(9u, info.layerAndMaskLength);
    // The offset points past the compression code, at the six bytes of "pixels".
    EXPECT_EQ(bytes.size() - 6, info.imageDataOffset);
    EXPECT_EQ(1u, info.compression);
    EXPECT_EQ(4u, info.channels);
    EXPECT_EQ(70000u, info.height);
    EXPECT_EQ(65539u, info.width);
    EXPECT_EQ(16u, info.bitsPerChannel);
    EXPECT_EQ(4u, info.colorMode);
    ASSERT_NE(nullptr, info.imageResources);
    EXPECT_EQ(document.resources, std::string(reinterpret_cast<char*>(*info.imageResources), info.imageResourcesLength));
  }
}

TEST_F(PhotoshopInfo, ASectionRunningPastTheEndFailsTheDescription) {
  tDocument document;
  document.layers = "xx";
  std::string bytes = document.bytes();
  // The length fields are left as they were, so a section now claims bytes beyond the new end.
  bytes.resize(bytes.size() - 4);
  tDescribed described(bytes);
  // The quick test does not notice the cut: its success is no promise that the description will
  // succeed.
  EXPECT_EQ(kcomSuccess, described.quickTestResult);
  EXPECT_NE(kcomSuccess, described.informationResult);
}

TEST_F(PhotoshopInfo, TheResolutionIsSigned16Dot16OrElse72) {
  const struct {
    std::string resources;
    double horizontal, vertical;
  } cases[] = {
      {"", 72, 72},
      {psd_builder::record(1005, psd_builder::resolution(300u << 16 | 0x8000, 150u << 16)), 300.5, 150},
      {psd_builder::record(1005, psd_builder::resolution(0xFFFF0000u, 72u << 16)), -1, 72},
      {psd_builder::record(1005, psd_builder::resolution(300u << 16, 300u << 16) + "x"), 72, 72},
  };
  // 300 << 16 | 0x8000 is 300 + 32768/65536 = 300.5, and 0xFFFF0000 read as signed is -1. The
  // record with one byte too many is ignored as a whole, so both values fall back to 72.
  for (const auto& c : cases) {
    tDocument document;
    document.resources = c.resources;
    tDescribed described(document.bytes());
    ASSERT_TRUE(described.ok());
    EXPECT_DOUBLE_EQ(c.horizontal, described.info.horizontalResolution);
    EXPECT_DOUBLE_EQ(c.vertical, described.info.verticalResolution);
  }
}

TEST_F(PhotoshopInfo, TheColourModeCategoryFollowsModeAndChannels) {
  const struct {
    u16 mode, channels;
    u32 category;
  } cases[] = {
      {0, 1, 0}, {1, 1, 1}, {8, 1, 1}, {2, 1, 2}, {3, 3, 2}, {4, 4, 2}, {5, 3, 2},
      {6, 3, 2}, {9, 3, 2}, {7, 2, 1}, {7, 3, 2}, {7, 4, 2}, {7, 5, 1},
  };
  // Mode 7 (multichannel) depends on its channel count: 3 or 4 channels count as colour (2), while
  // 2 or 5 count as grey (1).
  for (const auto& c : cases) {
    tDocument document;
    document.mode = c.mode, document.channels = c.channels;
    tDescribed described(document.bytes());
    ASSERT_TRUE(described.ok()) << c.mode;
    EXPECT_EQ(c.category, described.info.colorModeCategory) << c.mode << " " << c.channels;
  }
  tDocument unknown;
  unknown.mode = 10;
  EXPECT_EQ(kcomFailure, tDescribed(unknown.bytes()).informationResult);
}

// Five 16-bit fields make the ten bytes. Rows come before columns, so 20, 30 means height 20 and
// width 30.
std::string forkImageInfo(u16 channels, u16 rows, u16 columns, u16 depth, u16 mode) {
  return u16be(channels) + u16be(rows) + u16be(columns) + u16be(depth) + u16be(mode);
}

TEST_F(PhotoshopInfo, OldDocumentsAreDescribedByTheirResourceFork) {
  const std::string fork = rsrc_builder::forkBytes({
      {"8BIM", 1000, "", forkImageInfo(3, 20, 30, 8, 3)},
      {"8BIM", 1005, "", psd_builder::resolution(0xFFFF0000u, 144u << 16)},
  });
  tDescribed described("raw pixels", fork);
  ASSERT_TRUE(described.ok());
  const tPhotoshopInfo& info = described.info;
  EXPECT_TRUE(info.isResourceForkDocument);
  // There is no file header to take a version from, so 0 marks the fork's description.
  EXPECT_EQ(0u, info.version);
  EXPECT_EQ(3u, info.channels);
  EXPECT_EQ(20u, info.height);
  EXPECT_EQ(30u, info.width);
  EXPECT_EQ(8u, info.bitsPerChannel);
  EXPECT_EQ(3u, info.colorMode);
  EXPECT_EQ(2u, info.colorModeCategory);
  // Unsigned in the fork.
  EXPECT_DOUBLE_EQ(65535, info.horizontalResolution);
  EXPECT_DOUBLE_EQ(144, info.verticalResolution);
  // The planes start at the first byte of the data fork.
  EXPECT_EQ(0u, info.imageDataOffset);
  EXPECT_EQ(0u, info.imageResourcesLength);
  EXPECT_EQ(0u, info.layerAndMaskLength);
}

TEST_F(PhotoshopInfo, AForkWithoutItsTenByteImageInformationIsNoDocument) {
  // Eleven bytes, then eight: the resource must be exactly ten bytes long.
  for (const std::string& imageInfo : {forkImageInfo(3, 1, 1, 8, 3) + "x", forkImageInfo(3, 1, 1, 8, 3).substr(2)}) {
    tDescribed described("raw", rsrc_builder::forkBytes({{"8BIM", 1000, "", imageInfo}}));
    EXPECT_EQ(kcomFailure, described.quickTestResult);
  }
  // Ten bytes under another resource ID do not count either.
  EXPECT_EQ(kcomFailure, tDescribed("raw", rsrc_builder::forkBytes({{"8BIM", 1001, "", "0123456789"}})).quickTestResult);
  // The PSB index never looks at the fork.
  tDescribed psbIndex("raw", rsrc_builder::forkBytes({{"8BIM", 1000, "", forkImageInfo(3, 1, 1, 8, 3)}}), 1);
  EXPECT_EQ(kcomFailure, psbIndex.quickTestResult);
}

}  // namespace
