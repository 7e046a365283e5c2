// The pixmap of the layout tool's uncompressed Photoshop files over
// documents built byte by byte (PsdFileBuilder.h) in memory streams.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "IPixmap.h"
#include "PhotoshopPixmap.h"
#include "PsdFileBuilder.h"
#include "TestErrors.h"
#include "TestStreams.h"

namespace {

using psd_file::tDocument;

class PhotoshopPixmap : public ::testing::Test {
 protected:
  void TearDown() override {
    for (CPhotoshopPixmap* made : m_made) made->ExternalRelease();
  }

  // A pixmap over `bytes`, and the result of its initialize.
  CPhotoshopPixmap* open(const std::string& bytes, tResultCode* result) {
    m_streams.emplace_back(new MemoryStream);
    m_streams.back()->bytes = bytes;
    CPhotoshopPixmap* const made = new CPhotoshopPixmap;
    m_made.push_back(made);
    *result = made->initialize(m_streams.back().get());
    return made;
  }
  CPhotoshopPixmap* open(const std::string& bytes) {
    tResultCode result = kcomFailure;
    CPhotoshopPixmap* const made = open(bytes, &result);
    EXPECT_EQ(kcomSuccess, result);
    return made;
  }
  static std::string pixels(CPhotoshopPixmap* pixmap, unsigned left, unsigned top, unsigned right, unsigned bottom,
                            size_t size) {
    std::string out(size, '\x55');
    EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(left, top, right, bottom, 0, out.data()));
    return out;
  }

  std::vector<std::unique_ptr<MemoryStream>> m_streams;
  std::vector<CPhotoshopPixmap*> m_made;
};

TEST_F(PhotoshopPixmap, RgbPlanesInterleave) {
  tDocument rgb;
  rgb.width = 3;
  rgb.height = 2;
  rgb.resources = std::string(10, 'r');
  rgb.layers = std::string(6, 'l');
  rgb.image({"\x10\x11\x12\x13\x14\x15", "\x20\x21\x22\x23\x24\x25", "\x30\x31\x32\x33\x34\x35"});
  CPhotoshopPixmap* const pixmap = open(rgb.bytes());
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(24u, bits);
  EXPECT_EQ(3u, width);
  EXPECT_EQ(2u, height);
  EXPECT_EQ("\x11\x21\x31\x12\x22\x32\x14\x24\x34\x15\x25\x35", pixels(pixmap, 1, 0, 3, 2, 12));
  // Through the IPixmap face.
  CInterfacePtr<IPixmap> face;
  ASSERT_EQ(kcomSuccess, pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(&face)));
  std::string row(3, '\0');
  ASSERT_EQ(kcomSuccess, face->getPixelsInRect(0, 1, 1, 2, 0, row.data()));
  EXPECT_EQ("\x13\x23\x33", row);
  int quality = 0;
  EXPECT_EQ(kcomSuccess, face->getQuality(&quality));
  EXPECT_EQ(1, quality);
  EXPECT_EQ(kcomSuccess, face->setQuality(80));
  EXPECT_EQ(kcomSuccess, face->getQuality(&quality));
  EXPECT_EQ(80, quality);
}

TEST_F(PhotoshopPixmap, GrayBitmapAndIndexedRows) {
  tDocument gray;
  gray.channels = 1;
  gray.mode = 1;
  gray.width = 3;
  gray.image({std::string("\x00\x80\xFF", 3)});
  EXPECT_EQ(std::string("\xFF\x7F\x00", 3), pixels(open(gray.bytes()), 0, 0, 3, 1, 3));

  // 10 pixels a row: 1011 0011 01 and 0000 0000 11.
  tDocument bitmap;
  bitmap.channels = 1;
  bitmap.mode = 0;
  bitmap.depth = 1;
  bitmap.width = 10;
  bitmap.height = 2;
  bitmap.image({std::string("\xB3\x40\x00\xC0", 4)}, 0, 2);
  CPhotoshopPixmap* const bits = open(bitmap.bytes());
  unsigned depth = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, bits->getInfo(&depth, &width, &height));
  EXPECT_EQ(1u, depth);
  // From left 3: 1 0011 01 -> 1001 101(0), then 0 0000 11 -> 0000 011(0).
  EXPECT_EQ(std::string("\x9A\x06", 2), pixels(bits, 3, 0, 10, 2, 2));

  tDocument indexed;
  indexed.channels = 1;
  indexed.mode = 2;
  indexed.width = 2;
  std::string table(768, '\0');
  table[5] = 'r';
  table[256 + 5] = 'g';
  table[512 + 5] = 'b';
  table[255] = 'R';
  table[511] = 'G';
  table[767] = 'B';
  indexed.colorModeData = table;
  indexed.image({std::string("\x05\xFF", 2)});
  EXPECT_EQ("rgbRGB", pixels(open(indexed.bytes()), 0, 0, 2, 1, 6));
}

TEST_F(PhotoshopPixmap, RefusedDocuments) {
  auto with = [](auto change) {
    tDocument document;
    document.image({"a", "b", "c"});
    change(document);
    return document.bytes();
  };
  const struct {
    const char* what;
    std::string bytes;
  } kCases[] = {
      {"RLE data", with([](tDocument& d) {
         d.image({"a", "b", "c"}, 1);
       })},
      {"version 2", with([](tDocument& d) { d.version = 2; })},
      {"CMYK", with([](tDocument& d) { d.mode = 4; })},
      {"16 bits", with([](tDocument& d) { d.depth = 16; })},
      // Rows of 1 bit a sample hold too few bytes for the other modes.
      {"RGB of 1 bit", with([](tDocument& d) { d.depth = 1; })},
      {"grey of 1 bit", with([](tDocument& d) {
         d.mode = 1;
         d.channels = 1;
         d.depth = 1;
       })},
      {"bitmap of 8 bits", with([](tDocument& d) {
         d.mode = 0;
         d.channels = 1;
       })},
      {"indexed, short table", with([](tDocument& d) {
         d.mode = 2;
         d.channels = 1;
         d.colorModeData = std::string(767, '\0');
       })},
      {"indexed, no table", with([](tDocument& d) {
         d.mode = 2;
         d.channels = 1;
       })},
      {"resources past the end", with([](tDocument& d) { d.resources = std::string(4, 'x'); }).substr(0, 40)},
      {"signature", "8BPX" + with([](tDocument&) {}).substr(4)},
      {"header only", with([](tDocument&) {}).substr(0, 26)},
      {"empty", ""},
  };
  for (const auto& c : kCases) {
    tResultCode result = kcomSuccess;
    CPhotoshopPixmap* const pixmap = open(c.bytes, &result);
    EXPECT_EQ(kcomFailure, result) << c.what;
    unsigned bits = 0, width = 0, height = 0;
    EXPECT_EQ(kcomFailure, pixmap->getInfo(&bits, &width, &height)) << c.what;
    EXPECT_EQ(8000u, takeError()) << c.what;
  }
}

TEST_F(PhotoshopPixmap, RectanglesOutsideTheImageAndMissingRows) {
  tDocument gray;
  gray.channels = 1;
  gray.mode = 1;
  gray.width = 4;
  gray.height = 3;
  gray.image({std::string(12, '\x10')});
  CPhotoshopPixmap* const pixmap = open(gray.bytes());
  std::string out(64, '\0');
  for (const auto& rect : {std::vector<unsigned>{0, 0, 5, 1}, {0, 2, 4, 4}, {3, 0, 2, 1}, {0, 1, 4, 1}}) {
    EXPECT_EQ(kcomFailure, pixmap->getPixelsInRect(rect[0], rect[1], rect[2], rect[3], 0, out.data()));
    EXPECT_EQ(8000u, takeError());
  }
  // Rows the data do not reach fail to read.
  CPhotoshopPixmap* const cut = open(gray.bytes().substr(0, gray.bytes().size() - 4));
  EXPECT_EQ(kcomSuccess, cut->getPixelsInRect(0, 0, 4, 2, 0, out.data()));
  EXPECT_EQ(kcomFailure, cut->getPixelsInRect(0, 2, 4, 3, 0, out.data()));
}

}  // namespace
