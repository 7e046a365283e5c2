// Pictures through the cataloger asset tag (CCatalogerAssetTag.h): the
// thumbnails processThumbnail makes of memory pixmaps of each depth, and
// what setFieldPixmapValue stores in the record of a real local catalog
// (AssetTagTestSupport.h) with the default asset-handling set's options
// (size 256, no optimising, high quality for every kind).

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "CCatalogerAssetTag.h"
#include "CItem.h"
#include "CPixmapFieldValue.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "IPixmap.h"
#include "TestErrors.h"
#include "cataloging/AssetTagTestSupport.h"
#include "comsComponentsFactory.h"

namespace {

struct tPictureInfo {
  unsigned depth = 0, width = 0, height = 0;
  bool operator==(const tPictureInfo&) const = default;
};

std::ostream& operator<<(std::ostream& out, const tPictureInfo& info) {
  return out << info.width << " x " << info.height << " at " << info.depth;
}

tPictureInfo infoOf(IPixmap* pixmap) {
  tPictureInfo info;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&info.depth, &info.width, &info.height));
  return info;
}

// A memory pixmap whose pixels run through every byte value, with quality
// flag 0 so that a flag set later shows.
CInterfacePtr<IPixmap> picture(unsigned depth, unsigned width, unsigned height) {
  CInterfacePtr<IPixmap> made;
  CInterfacePtr<IPixmapOperations> operations;
  EXPECT_EQ(kcomSuccess, createMemoryPixmapInstance(&made));
  EXPECT_EQ(kcomSuccess, made->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations)));
  EXPECT_EQ(kcomSuccess, operations->setInfo(depth, width, height));
  std::vector<unsigned char> pixels(pixmapRowBytes(width, depth) * height);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (unsigned char)(i * 37 + i / 7);
  EXPECT_EQ(kcomSuccess, operations->setPixelsInRect(depth, width, height, unsigned(pixels.size()), pixels.data(), 0,
                                                     0, width, height));
  EXPECT_EQ(kcomSuccess, made->setQuality(0));
  return made;
}

int qualityOf(IPixmap* pixmap) {
  int quality = -1;
  EXPECT_EQ(kcomSuccess, pixmap->getQuality(&quality));
  return quality;
}

std::set<unsigned char> greyLevelsOf(IPixmap* pixmap) {
  const tPictureInfo info = infoOf(pixmap);
  std::vector<unsigned char> pixels(pixmapRowBytes(info.width, info.depth) * info.height);
  EXPECT_EQ(kcomSuccess,
            pixmap->getPixelsInRect(0, 0, info.width, info.height, unsigned(pixels.size()), pixels.data()));
  return std::set<unsigned char>(pixels.begin(), pixels.end());
}

// The picture stored in the item's `field`, decoded; 0 x 0 when none.
tPictureInfo storedIn(CItem* item, const _GUID& field) {
  CInterfacePtr<CPixmapFieldValue> value;
  CInterfacePtr<IPixmap> decoded;
  int has = 0;
  if (!item->getPixmapValue(field, &value) || !value || !value->hasValue(&has) || !has) return {};
  EXPECT_EQ(1, value->getIPixmap(0, 0, 1, &decoded)) << takeError();
  return decoded ? infoOf(decoded) : tPictureInfo{};
}

std::vector<TestFieldSupport::tField> pictureSourceFields() {
  return {{g_fidThumbnail, 6, 0, {}}, {kWhen, 6, 0, {}}, {g_fidColorMode, 7, 0, {{1, "Grayscale"}}}};
}

}  // namespace

// Size and depth by colour kind; sides are scaled in 64 bits so that huge
// pictures still keep their proportions.
TEST(CatalogerAssetTagPictures, ThumbnailsTakeTheSizeAndDepthOfTheirKind) {
  struct tCase {
    unsigned depth, width, height;
    int maxSide, highQuality;
    unsigned kind;
    tPictureInfo expected;
  } const cases[] = {
      {24, 1000, 500, 256, 1, 2, {24, 256, 128}},
      {24, 500, 1000, 256, 1, 2, {24, 128, 256}},
      {24, 3, 1000, 256, 1, 2, {24, 1, 256}},
      {1, 300, 200, 256, 1, 0, {8, 256, 171}},
      {1, 300, 200, 256, 0, 0, {1, 256, 171}},
      {24, 40, 30, 256, 1, 1, {8, 40, 30}},
      {16, 40, 30, 256, 1, 1, {16, 40, 30}},
      {8, 40, 30, 256, 1, 1, {8, 40, 30}},
      {32, 40, 30, 16, 1, 7, {32, 16, 12}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.depth << ", kind " << c.kind);
    CInterfacePtr<IPixmap> source = picture(c.depth, c.width, c.height), thumbnail;
    ASSERT_EQ(1, processThumbnail(nullptr, source, c.maxSide, 0, c.highQuality, c.kind, &thumbnail)) << takeError();
    EXPECT_EQ(c.expected, infoOf(thumbnail));
    EXPECT_EQ(c.highQuality, qualityOf(thumbnail));
  }
}

TEST(CatalogerAssetTagPictures, HighQualityBitmapThumbnailsHoldFourGreyLevels) {
  CInterfacePtr<IPixmap> source = picture(1, 1000, 500), thumbnail;
  ASSERT_EQ(1, processThumbnail(nullptr, source, 256, 0, 1, 0, &thumbnail)) << takeError();
  const std::set<unsigned char> levels = greyLevelsOf(thumbnail);
  EXPECT_GT(levels.size(), 1u);
  for (unsigned char level : levels) EXPECT_EQ(0, level % 85) << int(level);
}

// A picture that needs no change is the thumbnail itself; optimising always
// makes a new one.
TEST(CatalogerAssetTagPictures, AnUnchangedPictureIsItsOwnThumbnail) {
  CInterfacePtr<IPixmap> source = picture(32, 200, 100), same, optimized;
  ASSERT_EQ(1, processThumbnail(nullptr, source, 256, 0, 1, 2, &same)) << takeError();
  EXPECT_EQ(static_cast<IPixmap*>(source), static_cast<IPixmap*>(same));
  EXPECT_EQ(1, qualityOf(source));
  ASSERT_EQ(1, processThumbnail(nullptr, source, 256, 1, 0, 2, &optimized)) << takeError();
  EXPECT_NE(static_cast<IPixmap*>(source), static_cast<IPixmap*>(optimized));
  EXPECT_EQ((tPictureInfo{32, 200, 100}), infoOf(optimized));
  EXPECT_EQ(0, qualityOf(optimized));
}

// The source's thumbnail field reaches the record's thumbnail and two other
// picture fields: the one written before the thumbnail gets the full
// picture, the one after it the thumbnail.
TEST(CatalogerAssetTagPictures, ThumbnailAndPictureFieldsStoreWhatTheirTurnMade) {
  inChildProcess([] {
    TagScope scope;
    ASSERT_TRUE(scope.item);
    TestFieldSupport source(pictureSourceFields());
    CInterfacePtr<IAssetInformation> tag = scope.tag(kCatalogerAssetTagAdding);
    ASSERT_TRUE(tag);
    TagScope::attach(tag, kModuleA, &source);
    CInterfacePtr<IPixmap> pixmap = picture(24, 1000, 500);
    ASSERT_EQ(kcomSuccess, tag->setFieldPixmapValue(g_fidThumbnail, pixmap)) << takeError();
    EXPECT_EQ((tPictureInfo{24, 256, 128}), storedIn(scope.item, g_fidThumbnail));
    EXPECT_EQ((tPictureInfo{24, 1000, 500}), storedIn(scope.item, kPictureFirst));
    EXPECT_EQ((tPictureInfo{24, 256, 128}), storedIn(scope.item, kPictureLast));
  });
}

// A colour mode written through the tag decides the kind: a colour picture
// of a greyscale asset gets a grey thumbnail.
TEST(CatalogerAssetTagPictures, AWrittenColourModeDecidesTheThumbnailDepth) {
  inChildProcess([] {
    TagScope scope;
    ASSERT_TRUE(scope.item);
    TestFieldSupport source(pictureSourceFields());
    CInterfacePtr<IAssetInformation> tag = scope.tag(kCatalogerAssetTagAdding);
    TagScope::attach(tag, kModuleA, &source);
    ASSERT_EQ(kcomSuccess, tag->setFieldEnumValue(g_fidColorMode, 1)) << takeError();
    CInterfacePtr<IPixmap> pixmap = picture(24, 100, 50);
    ASSERT_EQ(kcomSuccess, tag->setFieldPixmapValue(g_fidThumbnail, pixmap)) << takeError();
    EXPECT_EQ((tPictureInfo{8, 100, 50}), storedIn(scope.item, g_fidThumbnail));
  });
}

// Under the writing purposes the write reports success; the refused target
// leaves error 8001 behind.
TEST(CatalogerAssetTagPictures, APictureForAFieldOfAnotherTypeIsRefused) {
  inChildProcess([] {
    TagScope scope;
    ASSERT_TRUE(scope.item);
    TestFieldSupport source(pictureSourceFields());
    CInterfacePtr<IAssetInformation> tag = scope.tag(kCatalogerAssetTagAdding);
    TagScope::attach(tag, kModuleA, &source);
    CInterfacePtr<IPixmap> pixmap = picture(24, 10, 10);
    EXPECT_EQ(kcomSuccess, tag->setFieldPixmapValue(kWhen, pixmap));
    EXPECT_EQ(8001u, takeError());
    int has = -1;
    ASSERT_EQ(1, scope.item->hasValue(kWhen, &has));
    EXPECT_EQ(0, has);
  });
}
