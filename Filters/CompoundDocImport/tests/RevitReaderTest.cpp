// The Revit preview reader over root streams "RevitPreview4.0" holding a
// PNG that the base library's encoder writes, behind its length field and
// other bytes: where the PNG is found, lengths and streams that cannot
// hold it, a first PNG that does not decode, and the sources asked for.

#include "RevitReader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "CInterfacePtr.h"
#include "CPixelMap.h"
#include "CompoundFileBuilder.h"
#include "CompoundFileInMemory.h"
#include "IPixmap.h"
#include "PropertySetBuilder.h"
#include "ommMemory.h"

namespace {

// A `width` x `height` RGB image encoded by the base library.
std::string revitPNG(u32 width, u32 height) {
  CPixelMap map;
  if (!map.newPixelMap(width, height, 24, upmOrderRGB, upmAlignByte, 1, 0)) throw std::runtime_error("pixel map");
  unsigned char** handle = nullptr;
  if (!ommNewHdl(0, 0, &handle) || !map.pixelMapToPNG(handle)) throw std::runtime_error("PNG encoding");
  std::string bytes(reinterpret_cast<const char*>(*handle), ommGetHdlSize(handle));
  ommDisposeHdl(handle);
  return bytes;
}

// The PNG behind its length field.
std::string framedPNG(const std::string& image) { return propertyset::le32(u32(image.size())) + image; }

CInterfacePtr<IStructStorage> revitRoot(const std::string& preview) {
  return compoundRootOf(CompoundFileBuilder().build(
      {compoundStream(u"Contents", std::string(700, 'c')), compoundStream(u"RevitPreview4.0", preview)}));
}

struct RevitPreview {
  bool given = false;
  unsigned width = 0, height = 0;
};

RevitPreview revitPreviewOf(IStructStorage* root, int source = 1) {
  IPixmap* pixmap = nullptr;
  RevitPreview preview;
  preview.given = CRevitReader::getPixmap(root, source, 128, &pixmap);
  if (!pixmap) return preview;
  unsigned bits = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &preview.width, &preview.height));
  pixmap->Release();
  return preview;
}

TEST(RevitReader, FindsThePNGBehindItsLengthField) {
  const std::string image = revitPNG(40, 30);
  std::string broken = image;
  broken.replace(16, 8, std::string(8, '\0'));  // a header of width and height 0
  const struct {
    const char* name;
    std::string stream;
    bool given;
  } rows[] = {
      {"after 37 bytes of other data", std::string(37, 'x') + framedPNG(image), true},
      {"at the stream's start", framedPNG(image), true},
      {"with bytes after it", framedPNG(image) + std::string(300, 'z'), true},
      {"a length claiming one byte more than remains", propertyset::le32(u32(image.size() + 1)) + image, false},
      {"a length of 0xFFFFFFFF", propertyset::le32(0xFFFFFFFF) + image, false},
      {"a stream of 8 bytes", propertyset::le32(4) + "\x89PNG", false},
      {"a stream of 9 bytes", propertyset::le32(5) + "\x89PNG\r", false},
      {"no signature", std::string(500, 'q'), false},
      {"an empty stream", "", false},
      {"a first PNG that does not decode before a good one", framedPNG(broken) + framedPNG(revitPNG(8, 8)), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const RevitPreview preview = revitPreviewOf(revitRoot(row.stream));
    EXPECT_EQ(row.given, preview.given);
    if (!row.given) continue;
    EXPECT_EQ(40u, preview.width);
    EXPECT_EQ(30u, preview.height);
  }
}

TEST(RevitReader, GivesAPixmapForSourceOneOnly) {
  const CInterfacePtr<IStructStorage> root = revitRoot(std::string(37, 'x') + framedPNG(revitPNG(12, 9)));
  for (const int source : {0, 2, -1}) EXPECT_FALSE(revitPreviewOf(root, source).given);
  EXPECT_TRUE(revitPreviewOf(root, 1).given);
  EXPECT_FALSE(revitPreviewOf(nullptr).given);
  EXPECT_FALSE(revitPreviewOf(compoundRootOf(CompoundFileBuilder().build({compoundStream(u"Contents", "c")}))).given);
}

}  // namespace
