// The FlashPix reader over files whose Global Info and Image Contents
// property sets the property-set tests' writer lays down, in image object
// storages the compound-file tests' writer places: which object gives the
// size for which maximum image index, files that cannot be read, and the
// pixmaps it never gives.

#include "FlashPixReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompoundFileBuilder.h"
#include "CompoundFileInMemory.h"
#include "FlashPixFiles.h"
#include "IPixmap.h"
#include "PropertySetBuilder.h"
#include "PropertySets.h"

namespace {

struct FpxImageSize {
  bool read = false;
  unsigned width = 0, height = 0;
  double resolution = 0;
};

FpxImageSize fpxSizeOf(const std::vector<CompoundNode>& children, bool* initialized = nullptr) {
  CFlashPixReader reader;
  const bool opened = reader.initialize(compoundRootOf(CompoundFileBuilder().build(children)));
  if (initialized) *initialized = opened;
  FpxImageSize size;
  size.read = reader.getImageSize(&size.width, &size.height, &size.resolution);
  return size;
}

TEST(FlashPixReader, FindsTheImageObjectTheMaximumIndexAllows) {
  const struct {
    const char* name;
    std::vector<CompoundNode> children;
    bool read;
    unsigned width, height;
  } rows[] = {
      {"object 000001", {fpxMaxImageIndex(1), fpxImageObject(u"Data Object Store 000001", 640, 480)}, true, 640, 480},
      {"object 000001 before the maximum's",
       {fpxMaxImageIndex(3), fpxImageObject(u"Data Object Store 000001", 10, 20),
        fpxImageObject(u"Data Object Store 000003", 30, 40)},
       true,
       10,
       20},
      {"only object 000003, maximum 3",
       {fpxMaxImageIndex(3), fpxImageObject(u"Data Object Store 000003", 1024, 768)},
       true,
       1024,
       768},
      {"only object 000003, maximum 2",
       {fpxMaxImageIndex(2), fpxImageObject(u"Data Object Store 000003", 1024, 768)},
       false,
       0,
       0},
      {"only object 000002, maximum 3",
       {fpxMaxImageIndex(3), fpxImageObject(u"Data Object Store 000002", 5, 5)},
       false,
       0,
       0},
      {"only object 000000, the largest maximum",
       {fpxMaxImageIndex(0xFFFFFFFF), fpxImageObject(u"Data Object Store 000000", 5, 5)},
       false,
       0,
       0},
      {"an object without Image Contents",
       {fpxMaxImageIndex(1), compoundStorage(u"Data Object Store 000001", {compoundStream(u"other", "x")})},
       false,
       0,
       0},
      {"a width that is text",
       {fpxMaxImageIndex(1),
        compoundStorage(u"Data Object Store 000001",
                        {fpxPropertySet(u"\x0005Image Contents", SST_FMTID_ImageContentsProperties,
                                        {{0x01000002, propertyset::string8(std::string("wide\0", 5))},
                                         {0x01000003, fpxUnsigned(10)}})})},
       false,
       0,
       0},
      {"no height",
       {fpxMaxImageIndex(1), compoundStorage(u"Data Object Store 000001",
                                             {fpxPropertySet(u"\x0005Image Contents", SST_FMTID_ImageContentsProperties,
                                                             {{0x01000002, fpxUnsigned(10)}})})},
       false,
       0,
       0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const FpxImageSize size = fpxSizeOf(row.children);
    EXPECT_EQ(row.read, size.read);
    if (!row.read) continue;
    EXPECT_EQ(row.width, size.width);
    EXPECT_EQ(row.height, size.height);
    EXPECT_EQ(72.0, size.resolution);
  }
}

TEST(FlashPixReader, CannotReadAFileWithoutAMaximumImageIndex) {
  const CompoundNode object = fpxImageObject(u"Data Object Store 000001", 640, 480);
  const struct {
    const char* name;
    std::vector<CompoundNode> children;
  } rows[] = {
      {"no Global Info", {object}},
      {"no maximum image index", {fpxGlobalInfo({{0x00010102, fpxUnsigned(1)}}), object}},
      {"a maximum image index of 0", {fpxMaxImageIndex(0), object}},
      {"a maximum image index that is text",
       {fpxGlobalInfo({{0x00010101, propertyset::string8(std::string("1\0", 2))}}), object}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    bool initialized = true;
    EXPECT_FALSE(fpxSizeOf(row.children, &initialized).read);
    EXPECT_FALSE(initialized);
  }
  CFlashPixReader reader;
  EXPECT_FALSE(reader.initialize(nullptr));
  EXPECT_FALSE(reader.getImageSize(nullptr, nullptr, nullptr));
}

TEST(FlashPixReader, TakesNullOutputs) {
  CFlashPixReader reader;
  ASSERT_TRUE(reader.initialize(compoundRootOf(
      CompoundFileBuilder().build({fpxMaxImageIndex(1), fpxImageObject(u"Data Object Store 000001", 3, 4)}))));
  unsigned height = 0;
  EXPECT_TRUE(reader.getImageSize(nullptr, &height, nullptr));
  EXPECT_EQ(4u, height);
}

TEST(FlashPixReader, GivesNoPixmap) {
  const std::vector<std::vector<CompoundNode>> files = {
      {fpxMaxImageIndex(1), fpxImageObject(u"Data Object Store 000001", 64, 64, 3)},
      {fpxMaxImageIndex(4), fpxImageObject(u"Data Object Store 000004", 64, 64, 1)},
      {fpxMaxImageIndex(1), fpxImageObject(u"Data Object Store 000001", 64, 64, 0)},
      // The search for an object runs out at the last six-digit number
      // instead of wrapping round past the largest index.
      {fpxMaxImageIndex(0xFFFFFFFF), fpxImageObject(u"Data Object Store 000000", 64, 64, 1)},
  };
  for (const auto& children : files) {
    CFlashPixReader reader;
    ASSERT_TRUE(reader.initialize(compoundRootOf(CompoundFileBuilder().build(children))));
    for (const int source : {0, 1, 2}) {
      IPixmap* pixmap = nullptr;
      EXPECT_FALSE(reader.getPixmap(source, 256, &pixmap));
      EXPECT_EQ(nullptr, pixmap);
    }
    IPixmap* pixmap = nullptr;
    EXPECT_FALSE(reader.getQTPixmap(&pixmap));
    EXPECT_EQ(nullptr, pixmap);
  }
}

}  // namespace
