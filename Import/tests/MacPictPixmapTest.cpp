// The picture renderer: headers, the vector opcodes checked on pixels, the
// opcodes passed over by their data sizes, pixel maps of every depth
// against the pixels they were written from, QuickTime JPEG images, and
// broken pictures that must fail without reading past their data. Every
// picture is written by the tests' PictBuilder.

#include "MacPictPixmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "JPEGPixmap.h"
#include "JPEGReader.h"
#include "JPEGTestImages.h"
#include "PictBuilder.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "TestUnknown.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "ummHandles.h"

namespace {

using namespace pict_builder;

// ---- Rendering and reading back

struct Rendered {
  // A picture that did not render keeps sizes of 0 and no pixels, so count answers 0 for it, while
  // rgb and code must not be called on it.
  tResultCode result = kcomFailure;
  u32 width = 0;
  u32 height = 0;
  std::vector<u8> pixels;  // red, green, blue and an unused byte

  std::vector<u32> rgb(u32 x, u32 y) const {
    // Rows follow each other without padding, 4 bytes a pixel: (2, 1) in a picture 64 wide starts
    // at byte (64 + 2) * 4 = 264. Nothing checks the range, so tests assert the result before they
    // look at pixels.
    const u8* pixel = &pixels[(size_t(y) * width + x) * 4];
    return {pixel[0], pixel[1], pixel[2]};
  }
  // 'r' red, 'w' white, 'k' black, '?' any other colour.
  char code(u32 x, u32 y) const {
    const std::vector<u32> c = rgb(x, y);
    if (c == std::vector<u32>{255, 0, 0}) return 'r';
    if (c == std::vector<u32>{255, 255, 255}) return 'w';
    if (c == std::vector<u32>{0, 0, 0}) return 'k';
    return '?';
  }
  // The codes of the rectangle's pixels, row by row, rows joined by '|'.
  std::string codes(tTestRect r) const {
    // The rectangle is top, left, bottom, right, with bottom and right exclusive, while rgb and
    // code take x first. {10, 8, 11, 12} reads row 10, columns 8 to 11, and gives four letters.
    std::string text;
    for (int y = r.top; y < r.bottom; ++y) {
      if (y > r.top) text += '|';
      for (int x = r.left; x < r.right; ++x) text += code(u32(x), u32(y));
    }
    return text;
  }
  // How many pixels of the whole picture have `wanted`'s code.
  size_t count(char wanted) const {
    size_t found = 0;
    for (u32 y = 0; y < height; ++y) {
      for (u32 x = 0; x < width; ++x) found += code(x, y) == wanted;
    }
    return found;
  }
};

// Takes the result along with the pixmap so that a failure and a success come back in one value.
// The pixels are fetched through IPixmap, the way a client of the renderer gets them.
Rendered pixelsOf(tResultCode result, IPixmap* pixmap) {
  Rendered rendered;
  rendered.result = result;
  if (result != kcomSuccess || !pixmap) return rendered;
  unsigned bits = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &rendered.width, &rendered.height));
  // Sized from what getInfo answered, and the size is handed over with the buffer below; the bit
  // depth is fetched but not compared with anything.
  rendered.pixels.resize(size_t(rendered.width) * rendered.height * 4);
  EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, rendered.width, rendered.height,
                                                 unsigned(rendered.pixels.size()), rendered.pixels.data()));
  return rendered;
}

// The caller owns the handle and disposes of it with ommDisposeHdl.
unsigned char** pictHandleOf(const std::string& bytes) {
  unsigned char** handle = nullptr;
  EXPECT_EQ(1, ummNewHdlFromPtr(bytes.data(), u32(bytes.size()), &handle));
  return handle;
}

// The limit is a parameter so that tests can reach it with small pictures: 64 * 63 is already too
// little for the 64 x 64 frame.
Rendered render(const std::string& picture, u64 maxPixels = kpictMaxCanvasPixels) {
  unsigned char** handle = pictHandleOf(picture);
  CInterfacePtr<IPixmap> pixmap;
  const tResultCode result = CMacPictPixmap::createPixmap(handle, &pixmap, maxPixels);
  // Disposed of before the pixels are read, so a pixmap that still pointed into the picture's data
  // would be caught here.
  ommDisposeHdl(handle);
  return pixelsOf(result, pixmap);
}

// The position is not set back after the write, unlike in memoryStream of JPEGTestData.cpp, so
// whoever reads the stream cannot count on finding it at the first byte.
CInterfacePtr<IDataStream> streamOf(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  if (stream && !bytes.empty()) {
    EXPECT_EQ(0, stream->write(bytes.data(), bytes.size()));
  }
  return stream;
}

// Whether the picture decoded a QuickTime image, and whether it rendered.
std::pair<int, int> decodedFlagOf(const std::string& picture) {
  // Works on the class itself because createPixmap hands out an IPixmap, while initialize and
  // imageDecoded are called on the object.
  CMacPictPixmap* object = new CMacPictPixmap;
  unsigned char** handle = pictHandleOf(picture);
  const int rendered = object->initialize(handle);
  const int decoded = object->imageDecoded();
  ommDisposeHdl(handle);
  object->ExternalRelease();
  // The result of initialize comes first, the decoded flag second: {1, 0} is a picture that
  // rendered without decoding an image.
  return {rendered, decoded};
}

// Takes 8-bit levels and writes the 16-bit components of the opcode. Multiplying by 257 repeats
// the byte, so 255 becomes 65535 and full red stays full red. It answers the builder, so that the
// shape's opcode can be chained behind it.
PictBuilder& foreground(PictBuilder& pict, u32 red, u32 green, u32 blue) {
  return pict.op(0x1A).color(red * 257, green * 257, blue * 257);
}

// ---- Headers

TEST(MacPictHeader, RecognisesBothVersionsWithAndWithoutTheFileHeader) {
  struct Case {
    const char* name;
    std::string bytes;
    tResultCode result;
    int version;
  };
  const std::string version2 = PictBuilder(2).finish();
  // More than 14 bytes: a picture of nothing but its header is refused.
  const std::string version1 = PictBuilder(1).op(0).op(0).op(0).finish();
  // The 600 bytes of 'x' are long enough to be looked at both from the start and behind 512 bytes,
  // so that case is refused for its content and not for its length.
  const Case cases[] = {
      {"version 2", version2, kcomSuccess, 2},
      {"version 2 behind 512 bytes", std::string(512, '\0') + version2, kcomSuccess, 2},
      {"version 1", version1, kcomSuccess, 1},
      {"version 1 behind 512 bytes", std::string(512, '\0') + version1, kcomSuccess, 1},
      {"14 bytes", version2.substr(0, 14), kcomFailure, 0},
      {"no picture", std::string(600, 'x'), kcomFailure, 0},
  };
  for (const Case& c : cases) {
    unsigned char** handle = pictHandleOf(c.bytes);
    // Starts at 0, the value the refused cases expect to find afterwards.
    int version = 0;
    EXPECT_EQ(c.result, getPictVersion(handle, &version)) << c.name;
    EXPECT_EQ(c.version, version) << c.name;
    ommDisposeHdl(handle);
    const Rendered rendered = render(c.bytes);
    EXPECT_EQ(c.result, rendered.result) << c.name;
    if (c.result == kcomSuccess) {
      // No opcode paints anything, so all 4096 pixels must show the white the canvas starts with.
      EXPECT_EQ(64u * 64, rendered.count('w')) << c.name;
    }
  }
}

TEST(MacPictHeader, FramesDecideTheCanvas) {
  // Both frames have a height of 0: bottom equals top, once at the origin and once at 5.
  EXPECT_EQ(kcomFailure, render(PictBuilder(2, {0, 0, 0, 100}).finish()).result);
  EXPECT_EQ(kcomFailure, render(PictBuilder(1, {5, 5, 5, 9}).finish()).result);

  // The frame of the extended header, 20 high and 30 wide, wins over the 10 x 10 frame in front of
  // it.
  const Rendered extended = render(PictBuilder(2, {0, 0, 10, 10}, true, {0, 0, 20, 30}).finish());
  ASSERT_EQ(kcomSuccess, extended.result);
  EXPECT_EQ(30u, extended.width);
  EXPECT_EQ(20u, extended.height);

  // A frame away from the origin: picture coordinates are moved to it.
  PictBuilder offset(2, {100, 200, 110, 210});
  // Less the frame's corner (100, 200) this is {2, 4, 4, 6}: rows 2 and 3, columns 4 and 5, which
  // is 4 red pixels with white on both sides.
  foreground(offset, 255, 0, 0).op(0x31).rect({102, 204, 104, 206});
  const Rendered moved = render(offset.finish());
  ASSERT_EQ(kcomSuccess, moved.result);
  EXPECT_EQ("wrrw|wrrw", moved.codes({2, 3, 4, 7}));
  EXPECT_EQ(4u, moved.count('r'));
}

TEST(MacPictHeader, FramesBeyondTheLimitAreRefusedWithError1000) {
  // Clears an error left by an earlier test, so that the checks below see the one this picture
  // raised.
  takeError();
  EXPECT_EQ(kcomFailure, render(PictBuilder(2, {0, 0, 5000, 5000}).finish()).result);
  EXPECT_EQ(unsigned(CMacPictPixmap::kErrorOutOfMemory), takeError());
  // 64 x 64 is 4096 pixels: a limit of 4032 refuses the frame, and a limit of exactly 4096,
  // further down, lets it through.
  EXPECT_EQ(kcomFailure, render(PictBuilder(2, {0, 0, 64, 64}).finish(), 64 * 63).result);
  EXPECT_EQ(unsigned(CMacPictPixmap::kErrorOutOfMemory), takeError());
  EXPECT_EQ(kcomSuccess, render(PictBuilder(2, {0, 0, 64, 64}).finish(), 64 * 64).result);
}

// ---- Vector opcodes

TEST(MacPictVector, RectanglesPaintFrameEraseAndInvert) {
  PictBuilder paint(2);
  foreground(paint, 255, 0, 0).op(0x31).rect({10, 10, 20, 30});
  const Rendered painted = render(paint.finish());
  ASSERT_EQ(kcomSuccess, painted.result);
  // 10 rows of 20 columns. The four checks that follow straddle the left, right, top and bottom
  // edges and show that the bottom and right coordinates are not painted.
  EXPECT_EQ(200u, painted.count('r'));
  EXPECT_EQ("wwrr", painted.codes({10, 8, 11, 12}));
  EXPECT_EQ("rrww", painted.codes({19, 28, 20, 32}));
  EXPECT_EQ("w|r", painted.codes({9, 10, 11, 11}));
  EXPECT_EQ("r|w", painted.codes({19, 29, 21, 30}));

  PictBuilder frame(2);
  // No colour is set, so the outline is the default black. It lies inside the rectangle: 4 x 4
  // pixels with a white 2 x 2 middle.
  frame.op(0x30).rect({10, 10, 14, 14});
  EXPECT_EQ("kkkk|kwwk|kwwk|kkkk", render(frame.finish()).codes({10, 10, 14, 14}));

  PictBuilder erase(2);
  // The whole canvas is painted red, then 0x32 clears a 2 x 2 square to white. For 0x33 the test
  // expects its square to stay red, which is why the count below lacks the 4 erased pixels alone.
  foreground(erase, 255, 0, 0).op(0x31).rect({0, 0, 64, 64}).op(0x32).rect({2, 2, 4, 4}).op(0x33).rect({5, 5, 7, 7});
  const Rendered erased = render(erase.finish());
  EXPECT_EQ("rrrr|rwwr|rwwr|rrrr", erased.codes({1, 1, 5, 5}));
  EXPECT_EQ("rr|rr", erased.codes({5, 5, 7, 7}));
  EXPECT_EQ(64u * 64 - 4, erased.count('r'));
}

TEST(MacPictVector, OvalsAndRoundRectanglesStayInsideTheirRectangles) {
  for (const u32 opcode : {0x41u, 0x51u}) {
    PictBuilder pict(2);
    foreground(pict, 255, 0, 0).op(opcode).rect({10, 20, 30, 50});
    const Rendered shape = render(pict.finish());
    ASSERT_EQ(kcomSuccess, shape.result) << opcode;
    // The rectangle has 20 x 30 = 600 pixels and an ellipse in it covers about 471, so 300 is a
    // loose floor that does not depend on how edge pixels are decided.
    EXPECT_GT(shape.count('r'), 300u) << opcode;
    // The centre of the rectangle, x first.
    EXPECT_EQ('r', shape.code(35, 20)) << opcode;
    size_t inside = 0;
    for (u32 y = 10; y < 30; ++y) {
      for (u32 x = 20; x < 50; ++x) inside += shape.code(x, y) == 'r';
    }
    // Equal counts mean that no red pixel lies outside the rectangle.
    EXPECT_EQ(shape.count('r'), inside) << opcode;
  }
}

TEST(MacPictVector, PolygonsFillInTheForegroundColour) {
  PictBuilder pict(2);
  foreground(pict, 255, 0, 0).polygon(0x71, {10, 10, 40, 40}, {{10, 10}, {10, 40}, {40, 10}, {10, 10}});
  const Rendered triangle = render(pict.finish());
  ASSERT_EQ(kcomSuccess, triangle.result);
  // The slanted side runs where x + y is 50: (15, 15) lies on the corner's side of it and (35, 35)
  // beyond it, though both are inside the bounding rectangle.
  EXPECT_EQ('r', triangle.code(15, 15));
  EXPECT_EQ('w', triangle.code(35, 35));
  EXPECT_EQ('w', triangle.code(5, 5));
  // Two sides of 30 enclose 450 pixels; the range leaves room for the edge pixels to fall either
  // way.
  EXPECT_GT(triangle.count('r'), 400u);
  EXPECT_LT(triangle.count('r'), 500u);
}

TEST(MacPictVector, LinesStartWhereTheirOpcodesSay) {
  struct Case {
    const char* name;
    std::vector<u32> data;  // 16-bit words or bytes, as the opcode has them
    u32 opcode;
    tTestRect line;  // the black pixels, as a rectangle
  };
  // Each picture first places the pen at (v 20, h 4) with a line of no
  // length.
  const Case cases[] = {
      {"line", {30, 10, 30, 40}, 0x20, {30, 10, 31, 41}},
      {"line from", {20, 30}, 0x21, {20, 4, 21, 31}},
      {"short line", {40, 8, 0x0A, 0x00}, 0x22, {40, 8, 41, 19}},
      {"short line from", {0x00, 0x05}, 0x23, {20, 4, 26, 5}},
  };
  for (const Case& c : cases) {
    PictBuilder pict(2);
    pict.op(0x20).point(20, 4).point(20, 4).op(c.opcode);
    // 0x23 has two bytes of distance and nothing else; 0x22 has a 16-bit point in front of its two
    // bytes; the other two opcodes hold 16-bit words throughout.
    const bool shortFrom = c.opcode == 0x23, shortLine = c.opcode == 0x22;
    for (size_t i = 0; i < c.data.size(); ++i) {
      if (shortFrom || (shortLine && i >= 2)) {
        pict.u8(c.data[i]);
      } else {
        pict.be16(c.data[i]);
      }
    }
    const Rendered drawn = render(pict.finish());
    ASSERT_EQ(kcomSuccess, drawn.result) << c.name;
    // The line, and the pixel of the pen's first placing.
    const size_t length = size_t(c.line.bottom - c.line.top) * size_t(c.line.right - c.line.left);
    // An upper bound, since the pen's pixel at (v 20, h 4) lies on the line in the two cases that
    // start from the pen and apart from it in the other two.
    EXPECT_LE(drawn.count('k'), length + 1) << c.name;
    for (int y = c.line.top; y < c.line.bottom; ++y) {
      for (int x = c.line.left; x < c.line.right; ++x) EXPECT_EQ('k', drawn.code(u32(x), u32(y))) << c.name;
    }
  }
}

TEST(MacPictVector, SameOpcodesRepeatTheLastShape) {
  struct Case {
    u32 first, same;
  };
  // The first opcode gives the rectangle and draws its outline, leaving the middle white. The
  // second has no data of its own, so red at (20, 20) can come only from the remembered rectangle
  // filled in the new colour.
  for (const Case c : {Case{0x30, 0x39}, Case{0x50, 0x59}, Case{0x40, 0x49}}) {
    PictBuilder pict(2);
    pict.op(c.first).rect({10, 10, 30, 30});
    foreground(pict, 255, 0, 0).op(c.same);
    const Rendered shape = render(pict.finish());
    ASSERT_EQ(kcomSuccess, shape.result) << c.same;
    EXPECT_EQ('r', shape.code(20, 20)) << c.same;
    EXPECT_EQ('w', shape.code(40, 40)) << c.same;
  }
  PictBuilder poly(2);
  // The same check for a polygon: 0x70 brings the points, and 0x79 has to find them again without
  // any data.
  poly.polygon(0x70, {10, 10, 30, 30}, {{10, 10}, {10, 30}, {30, 30}, {30, 10}, {10, 10}});
  foreground(poly, 255, 0, 0).op(0x79);
  const Rendered polygon = render(poly.finish());
  ASSERT_EQ(kcomSuccess, polygon.result);
  EXPECT_EQ('r', polygon.code(20, 20));
  EXPECT_EQ('w', polygon.code(40, 40));
}

// ---- Opcodes passed over

TEST(MacPictSkipping, OpcodesConsumeTheirDataSizes) {
  struct Case {
    const char* name;
    u32 opcode;
    std::string data;
  };
  // The data are 7F bytes: read as opcodes they would pass over hundreds of
  // bytes and run off the picture.
  const std::string fill(64, '\x7F');
  // What a length counts differs. Polygon and region sizes include their own two bytes: 000E is 2
  // + 12 and 000C is 2 + 10. The lengths of 00A1, 8100, 0024 and 00D0 count just what follows
  // them. The font name's 7 is a 2-byte number, a count byte and 4 letters.
  const Case cases[] = {
      {"0200 skips 4", 0x0200, fill.substr(0, 4)},
      {"0012 of type 2", 0x0012, std::string("\x00\x02", 2) + fill.substr(0, 8 + 6)},
      {"00A1 its length", 0x00A1, std::string("\x00\x05\x00\x05", 4) + fill.substr(0, 5)},
      {"8100 its 32-bit length", 0x8100, std::string("\x00\x00\x00\x07", 4) + fill.substr(0, 7)},
      {"0024 odd length and a pad byte", 0x0024, std::string("\x00\x03", 2) + fill.substr(0, 3)},
      {"00D0 32-bit length", 0x00D0, std::string("\x00\x00\x00\x02", 4) + fill.substr(0, 2)},
      {"0C00 header", 0x0C00, fill.substr(0, 24)},
      {"00A0 short comment", 0x00A0, fill.substr(0, 2)},
      {"001D highlight colour", 0x001D, fill.substr(0, 6)},
      {"8000 no data", 0x8000, ""},
      {"0075 polygon passed over", 0x0075, std::string("\x00\x0E", 2) + std::string(12, '\0')},
      {"0080 region", 0x0080, std::string("\x00\x0C", 2) + std::string(8, '\0') + fill.substr(0, 2)},
      {"002C font name", 0x002C, std::string("\x00\x07\x00\x10\x04Zapf", 9)},
  };
  for (const Case& c : cases) {
    PictBuilder pict(2);
    pict.op(c.opcode).bytes(c.data);
    // Drawn behind the opcode under test as a probe: if too many or too few bytes were consumed,
    // this rectangle would not be read as one and the 4 red pixels would be missing.
    foreground(pict, 255, 0, 0).op(0x31).rect({0, 0, 2, 2});
    const Rendered rendered = render(pict.finish());
    ASSERT_EQ(kcomSuccess, rendered.result) << c.name;
    EXPECT_EQ(4u, rendered.count('r')) << c.name;
  }
}

TEST(MacPictSkipping, BrokenShapesStopThePicture) {
  struct Case {
    const char* name;
    std::string opcodeAndData;
  };
  // A polygon or region starts with 10 bytes, its size and a rectangle, so 6, 8 and 2 are too
  // small. Size 13 leaves 3 bytes, which is no whole 4-byte point. A font name needs at least 3
  // bytes, its number and the count.
  const Case cases[] = {
      {"polygon of size 13", std::string("\x00\x71\x00\x0D", 4) + std::string(11, '\0')},
      {"polygon below its header", std::string("\x00\x71\x00\x06", 4) + std::string(8, '\0')},
      {"region below its header", std::string("\x00\x81\x00\x08", 4) + std::string(8, '\0')},
      {"clip below its header", std::string("\x00\x01\x00\x02", 4) + std::string(8, '\0')},
      {"font name of 2 bytes", std::string("\x00\x2C\x00\x02\x00\x00", 6)},
  };
  for (const Case& c : cases) {
    PictBuilder pict(2);
    pict.bytes(c.opcodeAndData);
    EXPECT_EQ(kcomFailure, render(pict.finish()).result) << c.name;
  }
  // Version 1 knows no colour opcodes, so their data size is unknown.
  PictBuilder version1(1);
  version1.op(0x1A).color(0xFFFF, 0, 0);
  EXPECT_EQ(kcomFailure, render(version1.finish()).result);
}

TEST(MacPictSkipping, ACutPictureFailsAtEveryLength) {
  PictBuilder pict(2);
  // Mixes opcodes of fixed size, a comment with its length, a polygon and counted text, so that
  // the cuts below fall inside each kind of data.
  foreground(pict, 255, 0, 0).op(0x31).rect({0, 0, 2, 2}).op(0x00A1).be16(1).be16(3).bytes("abc");
  pict.polygon(0x71, {0, 0, 9, 9}, {{0, 0}, {0, 9}, {9, 0}}).op(0x28).point(5, 5).u8(2).bytes("hi");
  const std::string whole = pict.finish();
  ASSERT_EQ(kcomSuccess, render(whole).result);
  // Starts at 15 because 14 bytes are already refused as a bare header. The last length lacks a
  // single byte, part of what finish wrote, so even a picture with all its shapes fails without
  // its proper end.
  for (size_t length = 15; length < whole.size(); ++length) {
    EXPECT_EQ(kcomFailure, render(whole.substr(0, length)).result) << length;
  }
}

// ---- Pixel data

// The 97 x 61 test image: every pixel a different colour.
std::vector<u32> testColor(u32 x, u32 y) { return {(x * 5 + y) & 0xFF, (y * 4) & 0xFF, (x * 3 + y * 7) & 0xFF}; }

// An odd width, so that rows of 8-bit pixels need a pad byte and a mix-up of width and row bytes
// shifts the image.
constexpr u32 kTestWidth = 97;
constexpr u32 kTestHeight = 61;
constexpr tTestRect kTestBounds = {0, 0, int(kTestHeight), int(kTestWidth)};

// Without `index` the colours of testColor are expected. With it, the colour is worked out from
// the palette entry, by the same formula the palettes are built with: entry i is {i, 255 - i, i /
// 2}, and the two must change together.
void expectTestImage(const Rendered& rendered, u32 (*index)(u32, u32) = nullptr) {
  ASSERT_EQ(kcomSuccess, rendered.result);
  ASSERT_EQ(kTestWidth, rendered.width);
  for (u32 y = 0; y < kTestHeight; ++y) {
    for (u32 x = 0; x < kTestWidth; ++x) {
      const std::vector<u32> expected =
          index ? std::vector<u32>{index(x, y), 255 - index(x, y), index(x, y) / 2} : testColor(x, y);
      ASSERT_EQ(expected, rendered.rgb(x, y)) << x << ", " << y;
    }
  }
}

// The test image as a 32-bit direct pixel map of pack type 4 (planes of
// red, green and blue, each row PackBits) or 2 (RGB without pad bytes).
std::string directTestImage(u32 packType) {
  PictBuilder pict(2, kTestBounds);
  // Declared as 4 bytes a pixel, 388, although both pack types store just 3 * 97 = 291 bytes for a
  // row.
  const u32 rowBytes = kTestWidth * 4;
  pict.op(0x9A).be32(0xFF).bytes(pixMapRecord(rowBytes, kTestBounds, packType, 32, 3, 8));
  pict.bytes(copyRects(kTestBounds, kTestBounds));
  for (u32 y = 0; y < kTestHeight; ++y) {
    std::string planes[3];
    for (u32 x = 0; x < kTestWidth; ++x) {
      const std::vector<u32> c = testColor(x, y);
      for (int plane = 0; plane < 3; ++plane) planes[plane] += char(c[plane]);
    }
    // Type 2 rows are written pixel by pixel and without a byte count, since their size follows
    // from the row bytes. Type 4 rows hold the three planes one after the other, packed, with the
    // count in front.
    if (packType == 2) {
      for (u32 x = 0; x < kTestWidth; ++x) pict.bytes({planes[0][x], planes[1][x], planes[2][x]});
    } else {
      // In the PICT format a row's byte count takes one byte up to 250 row bytes and two above, so
      // the count's form depends on the unpacked 388 and not on the packed size.
      pict.bytes(countedRow(packBitsLiterals(planes[0] + planes[1] + planes[2]), rowBytes));
    }
  }
  return pict.finish();
}

// Wraps at 256: the last pixel, (96, 60), gives 276 and so entry 20.
u32 paletteIndex(u32 x, u32 y) { return (x + y * 3) & 0xFF; }

TEST(MacPictPixels, DirectAndIndexedMapsGiveThePixelsTheyWereWrittenFrom) {
  expectTestImage(render(directTestImage(4)));
  expectTestImage(render(directTestImage(2)));

  std::vector<std::vector<u32>> palette;
  // All 256 entries follow the formula expectTestImage uses, so a wrong index shows as a wrong
  // colour.
  for (u32 index = 0; index < 256; ++index) palette.push_back({index, 255 - index, index / 2});
  PictBuilder indexed(2, kTestBounds);
  // 98, one pad byte more than the width. The loop below fills it with an index like any other,
  // and it must not turn up as a pixel.
  const u32 rowBytes = kTestWidth + 1;
  indexed.op(0x98).bytes(pixMapRecord(rowBytes, kTestBounds, 0, 8, 1, 8)).bytes(colorTable(palette));
  indexed.bytes(copyRects(kTestBounds, kTestBounds));
  for (u32 y = 0; y < kTestHeight; ++y) {
    std::string row;
    for (u32 x = 0; x < rowBytes; ++x) row += char(paletteIndex(x, y));
    indexed.bytes(countedRow(packBitsLiterals(row), rowBytes));
  }
  expectTestImage(render(indexed.finish()), paletteIndex);
}

// ---- Pictures ImageMagick writes

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The RGB bytes of a binary PPM of 8-bit samples; empty for another file.
std::string ppmPixels(const std::string& ppm, u32 width, u32 height) {
  std::istringstream in(ppm);
  std::string magic;
  u32 fileWidth = 0, fileHeight = 0, maximum = 0;
  in >> magic >> fileWidth >> fileHeight >> maximum;
  // Reading the maximum stops in front of the single white-space byte that ends the header; taking
  // it puts tellg on the first sample. A pixel byte that looks like a space is left alone.
  in.get();
  // A header with a comment line fails here as well, since the sizes then do not read as numbers.
  if (magic != "P6" || fileWidth != width || fileHeight != height || maximum != 255) return std::string();
  return ppm.substr(size_t(in.tellg()), size_t(width) * height * 3);
}

// ImageMagick's picture of the test image (24-bit, or with `options` such
// as a palette) and ImageMagick's own decode of that picture.
struct ImageMagickPicture {
  std::string picture;
  std::string decoded;
};

// Writes the image as PPM, has it converted to PICT and that PICT back to PPM. Both files are read
// into strings before the folder goes out of scope.
ImageMagickPicture imageMagickPicture(u32 (*index)(u32, u32), const std::string& options) {
  TestFolder folder;
  const std::string in = folder.root() + "/in.ppm", pict = folder.root() + "/out.pict",
                    out = folder.root() + "/out.ppm";
  std::string ppm = "P6\n" + std::to_string(kTestWidth) + " " + std::to_string(kTestHeight) + "\n255\n";
  for (u32 y = 0; y < kTestHeight; ++y) {
    for (u32 x = 0; x < kTestWidth; ++x) {
      const std::vector<u32> c =
          index ? std::vector<u32>{index(x, y), 255 - index(x, y), index(x, y) / 2} : testColor(x, y);
      for (const u32 sample : c) ppm += char(sample);
    }
  }
  std::ofstream(in, std::ios::binary) << ppm;
  const std::string convert(CONVERT_IM6_PROGRAM);
  const std::string write = convert + " " + in + " " + options + " PICT:" + pict;
  // The depth is fixed because ppmPixels accepts samples with a maximum of 255 and nothing else.
  const std::string read = convert + " " + pict + " -depth 8 " + out;
  // A failed conversion leaves `decoded` empty, and the test stops on that before it compares
  // pixels.
  EXPECT_EQ(0, std::system(write.c_str())) << write;
  EXPECT_EQ(0, std::system(read.c_str())) << read;
  return {fileBytes(pict), ppmPixels(fileBytes(out), kTestWidth, kTestHeight)};
}

TEST(MacPictPixels, ImageMagicksPicturesGiveImageMagicksPixels) {
  struct Case {
    const char* name;
    u32 (*index)(u32, u32);
    std::string options;
  };
  const Case cases[] = {
      {"24-bit", nullptr, ""},
      {"8-bit palette", paletteIndex, "-type Palette"},
  };
  for (const Case& c : cases) {
    // The rendering is compared with ImageMagick's own decode and not with testColor, so colours
    // changed by the conversion to a palette do not count against the renderer.
    const ImageMagickPicture made = imageMagickPicture(c.index, c.options);
    ASSERT_FALSE(made.decoded.empty()) << c.name;
    const Rendered rendered = render(made.picture);
    ASSERT_EQ(kcomSuccess, rendered.result) << c.name;
    ASSERT_EQ(kTestWidth, rendered.width) << c.name;
    ASSERT_EQ(kTestHeight, rendered.height) << c.name;
    for (u32 y = 0; y < kTestHeight; ++y) {
      for (u32 x = 0; x < kTestWidth; ++x) {
        const u8* expected = reinterpret_cast<const u8*>(&made.decoded[(size_t(y) * kTestWidth + x) * 3]);
        ASSERT_EQ((std::vector<u32>{expected[0], expected[1], expected[2]}), rendered.rgb(x, y))
            << c.name << " " << x << ", " << y;
      }
    }
  }
}

// A one-row 8-bit pixel map of `width` pixels whose only row is `counted`
// (its byte count included), with the colour table `table`.
std::string oneRowMap(u32 width, u32 rowBytes, const std::string& table, const std::string& counted) {
  // The map's bounds, the picture's frame and both copy rectangles are the same single row, so
  // pixel x of the result is byte x of the unpacked row.
  const tTestRect bounds = {0, 0, 1, int(width)};
  PictBuilder pict(2, {0, 0, 1, int(width)});
  pict.op(0x98).bytes(pixMapRecord(rowBytes, bounds, 0, 8, 1, 8)).bytes(table).bytes(copyRects(bounds, bounds));
  return pict.bytes(counted).finish();
}

// The last two bytes are the number of entries less one: FFFF is -1, a table with no entries. The
// length is given because the text starts with zero bytes.
const std::string kNoColors = std::string("\0\0\0\0\0\0\xFF\xFF", 8);

TEST(MacPictPixels, ATableWithoutEntriesGivesGreys) {
  // The explicit length keeps the leading zero byte, which would otherwise end the string at once.
  const std::string levels("\x00\x20\x40\x60\x80\xA0\xC0\xFF", 8);
  const Rendered greys = render(oneRowMap(8, 8, kNoColors, countedRow(packBitsLiterals(levels), 8)));
  ASSERT_EQ(kcomSuccess, greys.result);
  const u32 expected[8] = {0x00, 0x20, 0x40, 0x60, 0x80, 0xA0, 0xC0, 0xFF};
  for (u32 x = 0; x < 8; ++x) EXPECT_EQ((std::vector<u32>{expected[x], expected[x], expected[x]}), greys.rgb(x, 0));
}

TEST(MacPictPixels, PackBitsRuns) {
  struct Case {
    const char* name;
    std::string packed;
    std::vector<u32> greys;  // empty: the picture fails
  };
  // A count byte n from 0 to 127 copies n + 1 bytes, a negative one repeats the next byte 1 - n
  // times, and -128 does nothing. So 07 copies 8 bytes, F9 (-7) repeats 8 times, and 08 and F8
  // give 9, one more than the row holds. 05 asks for 6 bytes where 2 follow.
  const Case cases[] = {
      {"-128 then a literal run",
       std::string("\x80\x07\x01\x02\x03\x04\x05\x06\x07\x08", 10),
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"a repeat run", std::string("\xF9\x33\x80", 3), {0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33}},
      {"a short row is black", std::string("\x01\x09\x09", 3), {9, 9, 0, 0, 0, 0, 0, 0}},
      {"a literal run past the row", std::string("\x08", 1) + std::string(9, '\x01'), {}},
      {"a repeat run past the row", std::string("\xF8\x01", 2), {}},
      {"a literal run past the data", std::string("\x05\x01\x02", 3), {}},
  };
  for (const Case& c : cases) {
    const Rendered rendered = render(oneRowMap(8, 8, kNoColors, countedRow(c.packed, 8)));
    if (c.greys.empty()) {
      EXPECT_EQ(kcomFailure, rendered.result) << c.name;
      continue;
    }
    ASSERT_EQ(kcomSuccess, rendered.result) << c.name;
    // The pixels are greys, so the red sample is enough to compare.
    for (u32 x = 0; x < 8; ++x) EXPECT_EQ(c.greys[x], rendered.rgb(x, 0)[0]) << c.name << " " << x;
  }
}

TEST(MacPictPixels, AShortRowAfterAFullOneIsBlackBeyondItsData) {
  const tTestRect bounds = {0, 0, 2, 8};
  PictBuilder pict(2, bounds);
  pict.op(0x98).bytes(pixMapRecord(8, bounds, 0, 8, 1, 8)).bytes(kNoColors).bytes(copyRects(bounds, bounds));
  // The first row fills 8 bytes with 77, the second has two bytes of 22. A row buffer kept from
  // the row before would show 77 in the last six pixels, where black is expected.
  pict.bytes(countedRow(std::string("\xF9\x77", 2), 8)).bytes(countedRow(std::string("\x01\x22\x22", 3), 8));
  const Rendered rendered = render(pict.finish());
  ASSERT_EQ(kcomSuccess, rendered.result);
  const u32 expected[2][8] = {{0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77}, {0x22, 0x22, 0, 0, 0, 0, 0, 0}};
  for (u32 y = 0; y < 2; ++y) {
    for (u32 x = 0; x < 8; ++x) EXPECT_EQ(expected[y][x], rendered.rgb(x, y)[1]) << x << ", " << y;
  }
}

TEST(MacPictPixels, RowsMappedOffTheCanvasAreReadButNotDrawn) {
  const tTestRect bounds = {0, 0, 4, 8};
  PictBuilder pict(2, {0, 0, 8, 8});
  // The target starts at row 100 of a canvas 8 high, so no pixel lands on it. With row bytes of 1
  // the four rows are stored plain, one byte each and without counts.
  pict.op(0x90).be16(1).rect(bounds).bytes(copyRects(bounds, {100, 0, 104, 8})).bytes(std::string(4, '\xFF'));
  foreground(pict, 255, 0, 0).op(0x31).rect({0, 0, 1, 1});
  const Rendered rendered = render(pict.finish());
  ASSERT_EQ(kcomSuccess, rendered.result);
  EXPECT_EQ(0u, rendered.count('k'));
  // The red pixel proves that the four bytes were consumed: the opcodes behind them were read from
  // the right place.
  EXPECT_EQ(1u, rendered.count('r'));
}

TEST(MacPictPixels, BitsWidenTo8Bits) {
  struct Case {
    u32 value, bits;
    u32 widened;
  };
  // The value's bits are repeated until 8 are filled: 01 becomes 01010101, 85, and 10000 becomes
  // 10000100, 132. This way 0 stays 0 and the largest value of each width gives 255.
  const Case cases[] = {{3, 2, 255}, {1, 2, 85},  {2, 2, 170},  {31, 5, 255}, {16, 5, 132},     {1, 1, 255},
                        {0, 1, 0},   {7, 3, 255}, {15, 4, 255}, {5, 4, 85},   {0x1FF, 9, 0xFF}, {0xAB, 8, 0xAB}};
  for (const Case& c : cases) EXPECT_EQ(c.widened, expBits(c.value, c.bits)) << c.value << "/" << c.bits;
}

TEST(MacPictPixels, ConversionByPixelSize) {
  struct Case {
    const char* name;
    u16 pixelSize;
    std::string row;
    std::vector<u32> rgb;  // of the first two pixels
  };
  // 16-bit pixels hold 5 bits each of red, green and blue below an unused top bit, so 7C00 is red
  // and 001F blue. Without a table 1-bit pixels are black when set, while deeper ones are greys
  // with 0 as black: D0 starts with 11 and 01, which give 255 and 85.
  const Case cases[] = {
      {"16-bit white and black", 16, std::string("\x7F\xFF\x00\x00", 4), {255, 255, 255, 0, 0, 0}},
      {"16-bit red and blue", 16, std::string("\x7C\x00\x00\x1F", 4), {255, 0, 0, 0, 0, 255}},
      {"1-bit: 1 black, 0 white", 1, std::string("\x80", 1), {0, 0, 0, 255, 255, 255}},
      {"2-bit greys", 2, std::string("\xD0", 1), {255, 255, 255, 85, 85, 85}},
      {"4-bit greys", 4, std::string("\xF5", 1), {255, 255, 255, 85, 85, 85}},
      {"8-bit greys", 8, std::string("\x10\xEE", 2), {0x10, 0x10, 0x10, 0xEE, 0xEE, 0xEE}},
  };
  for (const Case& c : cases) {
    tPictPixMap map;
    map.pixelSize = c.pixelSize;
    // Three components of 5 bits for 16-bit pixels; for the smaller sizes the one component is the
    // whole pixel.
    map.cmpSize = c.pixelSize == 16 ? 5 : c.pixelSize;
    std::vector<u8> row(16, 0);
    std::copy(c.row.begin(), c.row.end(), row.begin());
    // Filled with a value none of the cases expects, so a sample the conversion leaves unwritten
    // fails the comparison.
    std::vector<u8> rgb(6, 0x5A);
    EXPECT_EQ(1, colorConvert(row.data(), rgb.data(), map, CPictColorTable(), 2));
    EXPECT_EQ(c.rgb, std::vector<u32>(rgb.begin(), rgb.end())) << c.name;
  }
}

TEST(MacPictPixels, RowsOutsideTheSourceRectangleAreSkipped) {
  // An 8 x 4 bitmap of black rows; only its rows 1 and 2 are copied, into
  // the picture's rows 5 and 6.
  const tTestRect bounds = {0, 0, 4, 8};
  PictBuilder pict(2, {0, 0, 8, 8});
  // All four rows are in the data, and the two outside the source rectangle still have to be read
  // to reach the next opcode.
  pict.op(0x90).be16(1).rect(bounds).bytes(copyRects({1, 0, 3, 8}, {5, 0, 7, 8})).bytes(std::string(4, '\xFF'));
  const Rendered rendered = render(pict.finish());
  ASSERT_EQ(kcomSuccess, rendered.result);
  // Two rows of 8 pixels: neither skipped row was drawn anywhere else.
  EXPECT_EQ(16u, rendered.count('k'));
  EXPECT_EQ("kkkkkkkk|kkkkkkkk", rendered.codes({5, 0, 7, 8}));
}

TEST(MacPictPixels, MapsWhoseSizesContradictEachOtherAreRefused) {
  const tTestRect bounds = {0, 0, 2, 8};
  struct Case {
    const char* name;
    std::string map;  // behind the opcode 0098
    bool renders;
  };
  const std::string two = colorTable({{0, 0, 0}, {255, 255, 255}});
  // Entry 0 of the table is black and entry 1 white, so the row of ones comes out white and the
  // row of zeros black.
  const std::string rows =
      countedRow(packBitsLiterals(std::string(8, '\1')), 8) + countedRow(packBitsLiterals(std::string(8, '\0')), 8);
  const std::string rects = copyRects(bounds, bounds);
  std::vector<std::vector<u32>> many(300, std::vector<u32>{1, 2, 3});
  // Apart from the first, each case breaks one rule: 4 row bytes cannot hold 8 pixels, 300 entries
  // exceed the 256 that 8 bits reach, and 3 exceed the 2 of a single bit. The cut table keeps its
  // 8-byte header and half an entry.
  const Case cases[] = {
      {"consistent", pixMapRecord(8, bounds, 0, 8, 1, 8) + two + rects + rows, true},
      {"empty bounds", pixMapRecord(8, {0, 0, 0, 8}, 0, 8, 1, 8) + two + rects + rows, false},
      {"row bytes below the width", pixMapRecord(4, bounds, 1, 8, 1, 8) + two + rects + rows, false},
      {"a table larger than 8 bits reach", pixMapRecord(8, bounds, 0, 8, 1, 8) + colorTable(many) + rects + rows,
       false},
      {"a table larger than 1 bit reaches",
       pixMapRecord(8, bounds, 0, 1, 1, 1) + colorTable({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}) + rects + rows, false},
      {"a pixel size of 3", pixMapRecord(8, bounds, 0, 3, 1, 3) + two + rects + rows, false},
      {"a cut colour table", pixMapRecord(8, bounds, 0, 8, 1, 8) + two.substr(0, 12), false},
  };
  for (const Case& c : cases) {
    PictBuilder pict(2, {0, 0, 2, 8});
    pict.op(0x98).bytes(c.map);
    const Rendered rendered = render(pict.finish());
    EXPECT_EQ(c.renders ? kcomSuccess : kcomFailure, rendered.result) << c.name;
    if (c.renders) {
      EXPECT_EQ("wwwwwwww|kkkkkkkk", rendered.codes({0, 0, 2, 8})) << c.name;
    }
  }
}

TEST(MacPictPixels, ShortDirectRowsGiveBlackPixels) {
  // Row bytes of 8 for a width of 4: pack type 2 reads 6 bytes, 2 pixels.
  const tTestRect bounds = {0, 0, 1, 4};
  PictBuilder pict(2, bounds);
  // The frame is as wide as the map, so the two pixels without data lie on the canvas. They are
  // expected black, not the white of an untouched canvas.
  pict.op(0x9A).be32(0).bytes(pixMapRecord(8, bounds, 2, 32, 3, 8)).bytes(copyRects(bounds, bounds));
  pict.bytes(std::string("\xFF\x00\x00\xFF\x00\x00", 6));
  const Rendered rendered = render(pict.finish());
  ASSERT_EQ(kcomSuccess, rendered.result);
  EXPECT_EQ("rrkk", rendered.codes(bounds));
}

// ---- QuickTime JPEG images

// The core's decode of `jpeg` as RGB rows.
struct ReferenceRows {
  // Must stay the first member: keepRow gets a pointer to it from the core and casts it back to
  // the whole struct.
  JPEGParam param;
  std::vector<std::string>* rows;
  u32 rowBytes;
};

// Copies the row, since `data` belongs to the core, and answers 1 to go on; the row number is not
// needed because the rows are simply appended.
int keepRow(u8* data, u32, JPEGParam* param) {
  ReferenceRows* reference = reinterpret_cast<ReferenceRows*>(param);
  reference->rows->emplace_back(reinterpret_cast<const char*>(data), reference->rowBytes);
  return 1;
}

// For images the core delivers as RGB, 3 bytes a pixel. The test with a grey image builds its own
// ReferenceRows with one byte a pixel.
std::vector<std::string> referenceOf(const std::string& jpeg, u32 width) {
  std::vector<std::string> rows;
  ReferenceRows reference = {JPEGParam(), &rows, width * 3};
  EXPECT_EQ(0, jpegDecompressFromPtr(reinterpret_cast<const u8*>(jpeg.data()), u32(jpeg.size()), 0, keepRow,
                                     &reference.param, 0, 0));
  return rows;
}

void expectJPEG(const Rendered& rendered, const std::vector<std::string>& rows, u32 left, u32 top) {
  // Without this an image the core failed to decode would compare nothing and pass.
  ASSERT_FALSE(rows.empty());
  for (size_t y = 0; y < rows.size(); ++y) {
    for (u32 x = 0; x < rows[y].size() / 3; ++x) {
      // The casts matter where char is signed: a sample of FF would otherwise widen to 4294967295
      // and never match.
      const std::vector<u32> expected = {u8(rows[y][x * 3]), u8(rows[y][x * 3 + 1]), u8(rows[y][x * 3 + 2])};
      ASSERT_EQ(expected, rendered.rgb(left + x, top + u32(y))) << x << ", " << y;
    }
  }
}

// `bytes` with the 32-bit field at `offset` set to `value`.
std::string withBE32At(std::string bytes, size_t offset, u32 value) {
  // Highest byte first: a value of 0x01020304 is stored as 01 02 03 04. The string is a copy, so
  // the caller's bytes stay as they were.
  for (int i = 0; i < 4; ++i) bytes[offset + i] = char(value >> (24 - 8 * i));
  return bytes;
}

PictBuilder& jpegOpcode(PictBuilder& pict, const std::string& data) {
  // The 32-bit length in front of the data lets a reader pass over the image when it does not
  // decode it.
  return pict.op(0x8200).be32(u32(data.size())).bytes(data);
}

// A red 32-bit fallback map of the whole 64 x 64 frame, pack type 1.
PictBuilder& redFallback(PictBuilder& pict) {
  const tTestRect frame = {0, 0, 64, 64};
  pict.op(0x9A).be32(0).bytes(pixMapRecord(256, frame, 1, 32, 3, 8)).bytes(copyRects(frame, frame));
  // The row is laid out as planes: 64 bytes of red at FF, 128 of green and blue at 0, and 64 more
  // zero bytes that fill up the 256 row bytes.
  for (int y = 0; y < 64; ++y) pict.bytes(std::string(64, '\xFF') + std::string(128, '\0') + std::string(64, '\0'));
  return pict;
}

TEST(MacPictQuickTime, AJPEGImageIsDrawnAndTheFallbackMapIsNot) {
  const std::string jpeg = encodedImage(16, 8, 24);
  ASSERT_FALSE(jpeg.empty());
  PictBuilder pict(2);
  // Rows 8 to 15 and columns 8 to 23, the same 16 x 8 as the JPEG, so it is compared pixel for
  // pixel without scaling.
  jpegOpcode(pict, quickTimeImage({8, 8, 16, 24}, "jpeg", jpeg));
  redFallback(pict);
  const std::string picture = pict.finish();
  const Rendered rendered = render(picture);
  ASSERT_EQ(kcomSuccess, rendered.result);
  expectJPEG(rendered, referenceOf(jpeg, 16), 8, 8);
  // The fallback would cover the whole canvas in red, so a single red pixel would show that it was
  // drawn over the image.
  EXPECT_EQ(0u, rendered.count('r'));
  EXPECT_EQ((std::pair<int, int>{1, 1}), decodedFlagOf(picture));
}

TEST(MacPictQuickTime, ASecondPictureOnTheSameObjectStartsAfresh) {
  PictBuilder withImage(2);
  jpegOpcode(withImage, quickTimeImage({8, 8, 16, 24}, "jpeg", encodedImage(16, 8, 24)));
  PictBuilder shapes(2);
  foreground(shapes, 255, 0, 0).op(0x31).rect({0, 0, 2, 2});
  CMacPictPixmap* object = new CMacPictPixmap;
  // The same object renders both pictures, the one with an image first, so a flag or canvas that
  // was not reset would carry over into the second.
  for (const std::string& picture : {withImage.finish(), shapes.finish()}) {
    unsigned char** handle = pictHandleOf(picture);
    EXPECT_EQ(1, object->initialize(handle));
    ommDisposeHdl(handle);
  }
  EXPECT_EQ(0, object->imageDecoded());
  CInterfacePtr<IPixmap> pixmap;
  // The interface is fetched before the object's own reference is released, so that the pixmap
  // keeps the object alive for the pixel check.
  ASSERT_EQ(kcomSuccess, object->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(&pixmap)));
  object->ExternalRelease();
  EXPECT_EQ(4u, pixelsOf(kcomSuccess, pixmap).count('r'));
}

TEST(MacPictQuickTime, ASecondImageIsPlacedBelowTheFirst) {
  const std::string first = encodedImage(16, 8, 24);
  const std::string second = encodedImage(16, 4, 8);
  PictBuilder pict(2);
  jpegOpcode(pict, quickTimeImage({8, 8, 16, 24}, "jpeg", first));
  // This frame has the same corner as the first, yet its rows are expected from row 16 on: the
  // first image's top of 8 plus its height of 8.
  jpegOpcode(pict, quickTimeImage({8, 8, 12, 24}, "jpeg", second));
  const Rendered rendered = render(pict.finish());
  ASSERT_EQ(kcomSuccess, rendered.result);
  expectJPEG(rendered, referenceOf(first, 16), 8, 8);
  // The grey image's rows: 1 byte a pixel from the core.
  std::vector<std::string> rows;
  // 16 bytes a row, one for each pixel, where referenceOf would take 48.
  ReferenceRows reference = {JPEGParam(), &rows, 16};
  ASSERT_EQ(0, jpegDecompressFromPtr(reinterpret_cast<const u8*>(second.data()), u32(second.size()), 0, keepRow,
                                     &reference.param, 0, 0));
  for (u32 y = 0; y < 4; ++y) {
    for (u32 x = 0; x < 16; ++x) {
      const u32 level = u8(rows[y][x]);
      ASSERT_EQ((std::vector<u32>{level, level, level}), rendered.rgb(8 + x, 16 + y)) << x << ", " << y;
    }
  }
}

TEST(MacPictQuickTime, ImagesThatAreNotDecodedAreSkipped) {
  const std::string jpeg = encodedImage(16, 8, 24);
  struct Case {
    const char* name;
    std::string image;
  };
  // Each case spoils one thing: the codec, the description's size (80 instead of 86), or the data.
  // The field at offset 68 is the description's size, set one byte beyond what follows it; the
  // next case does the same with the size of the JPEG data.
  const Case cases[] = {
      {"codec rle", quickTimeImage({8, 8, 16, 24}, "rle ", jpeg)},
      {"description of 80 bytes", quickTimeImage({8, 8, 16, 24}, "jpeg", jpeg, 80)},
      {"description past the data",
       withBE32At(quickTimeImage({8, 8, 16, 24}, "jpeg", jpeg), 68, 86 + u32(jpeg.size()) + 1)},
      {"data size past the data", quickTimeImage({8, 8, 16, 24}, "jpeg", jpeg, 86, u32(jpeg.size()) + 1)},
      {"not JPEG data", quickTimeImage({8, 8, 16, 24}, "jpeg", std::string(200, '\x42'))},
  };
  for (const Case& c : cases) {
    PictBuilder pict(2);
    jpegOpcode(pict, c.image);
    redFallback(pict);
    const std::string picture = pict.finish();
    const Rendered rendered = render(picture);
    ASSERT_EQ(kcomSuccess, rendered.result) << c.name;
    // With no image decoded the fallback map has to be drawn over the whole frame, and the flag
    // checked below stays 0.
    EXPECT_EQ(64u * 64, rendered.count('r')) << c.name;
    EXPECT_EQ((std::pair<int, int>{1, 0}), decodedFlagOf(picture)) << c.name;
  }
}

TEST(MacPictQuickTime, AnImageOfMorePixelsThanTheCanvasMayHaveIsNotDecoded) {
  PictBuilder pict(2);
  // The canvas itself is within the limit with 64 x 64 = 4096 pixels. It is the JPEG's own 128 x
  // 64 = 8192 that exceed it, even though the image's frame is small enough.
  jpegOpcode(pict, quickTimeImage({0, 0, 64, 64}, "jpeg", encodedImage(128, 64, 24)));
  redFallback(pict);
  const Rendered rendered = render(pict.finish(), 64 * 64);
  ASSERT_EQ(kcomSuccess, rendered.result);
  EXPECT_EQ(64u * 64, rendered.count('r'));
}

TEST(MacPictQuickTime, CutJPEGDataFailWithoutALeak) {
  const std::string jpeg = encodedImage(64, 64, 24);
  PictBuilder pict(2);
  jpegOpcode(pict, quickTimeImage({0, 0, 64, 64}, "jpeg", jpeg));
  const std::string picture = pict.finish();
  ASSERT_EQ(kcomSuccess, render(picture).result);
  // Counted back from the end: 2 bytes close the picture and the JPEG lies in front of them.
  // Cutting in the middle of it leaves the opcode's length pointing past the data, so the whole
  // picture fails.
  const size_t jpegStart = picture.size() - 2 - jpeg.size();
  EXPECT_EQ(kcomFailure, render(picture.substr(0, jpegStart + jpeg.size() / 2)).result);

  // The JPEG cut inside an opcode that is whole: the core decodes what it
  // can, and nothing is read past the opcode.
  PictBuilder cut(2);
  jpegOpcode(cut, quickTimeImage({0, 0, 64, 64}, "jpeg", jpeg.substr(0, jpeg.size() / 2)));
  EXPECT_EQ(kcomSuccess, render(cut.finish()).result);
}

// ---- Sources

class CModeAsset final : public CTestCounted<CAssetAccessStub> {
 public:
  explicit CModeAsset(std::string bytes) : CTestCounted(IID_IUnknown), m_bytes(std::move(bytes)) {}

  // The mode of each request in order, so that the test can tell how often and how the asset was
  // opened.
  std::vector<int> modes;

  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int mode, IDataStream** out) override {
    modes.push_back(mode);
    *out = streamOf(m_bytes).detach();
    return *out ? kcomSuccess : kcomFailure;
  }

 private:
  // Does nothing, because the test keeps the asset as a local variable.
  void released(u32) override {}

  std::string m_bytes;
};

TEST(MacPictSources, HandlesStreamsAndAssetsGiveTheSamePixels) {
  // The 512 zero bytes in front put the file header on all three ways into the renderer.
  const std::string picture = std::string(512, '\0') + directTestImage(4);
  const Rendered fromHandle = render(picture);
  expectTestImage(fromHandle);

  CInterfacePtr<IDataStream> stream = streamOf(picture);
  CInterfacePtr<IPixmap> pixmap;
  // The cast picks the overload for streams; createPixmap also takes handles and assets.
  const tResultCode streamResult = CMacPictPixmap::createPixmap(static_cast<IDataStream*>(stream), &pixmap);
  const Rendered fromStream = pixelsOf(streamResult, pixmap);
  EXPECT_EQ(fromHandle.pixels, fromStream.pixels);

  CModeAsset asset(picture);
  CInterfacePtr<IPixmap> assetPixmap;
  const tResultCode assetResult = CMacPictPixmap::createPixmap(&asset, &assetPixmap);
  const Rendered fromAsset = pixelsOf(assetResult, assetPixmap);
  EXPECT_EQ(fromHandle.pixels, fromAsset.pixels);
  // The stream was asked for exactly once, with mode 0.
  EXPECT_EQ(std::vector<int>{0}, asset.modes);

  CInterfacePtr<IPixmap> none;
  EXPECT_EQ(kcomFailure,
            CMacPictPixmap::createPixmap(static_cast<IDataStream*>(streamOf(picture.substr(0, 600))), &none));
  EXPECT_FALSE(none);
}

TEST(MacPictSources, TheMemoryInputNeverMovesPastItsBlock) {
  const u8 bytes[4] = {1, 2, 3, 4};
  tPictMemoryInput memory;
  memory.data = bytes;
  memory.size = 4;
  const tInputMgr input = pictMemoryInputMgr(&memory);
  u8 buffer[8] = {};
  u32 position = 0;
  // A refused call must not move the position, and the calls build on each other: 0 after this
  // read, 3 after the skip, 2 after the step back, 4 after reading two bytes.
  EXPECT_EQ(0, input.read(input.userData, buffer, 5));
  EXPECT_EQ(1, input.getPos(input.userData, &position));
  EXPECT_EQ(0u, position);
  EXPECT_EQ(1, input.skip(input.userData, 3));
  EXPECT_EQ(0, input.skip(input.userData, 2));
  EXPECT_EQ(0, input.movePos(input.userData, -4));
  EXPECT_EQ(1, input.movePos(input.userData, -1));
  EXPECT_EQ(1, input.read(input.userData, buffer, 2));
  // The read began at position 2, whose byte is 3.
  EXPECT_EQ(3, buffer[0]);
  EXPECT_EQ(0, input.setPos(input.userData, 5));
  // The end itself is a valid position, although reading even one byte from it fails.
  EXPECT_EQ(1, input.setPos(input.userData, 4));
  EXPECT_EQ(0, input.read(input.userData, buffer, 1));
}

TEST(MacPictSources, PolygonsKeepTheirPointsAndBounds) {
  CPolygon polygon;
  // There is no first point to return to yet, so closing an empty polygon is refused.
  EXPECT_EQ(0, polygon.closePolygon());
  polygon.setBounds({1, 2, 3, 4});
  EXPECT_EQ(1, polygon.appendPoint({1, 2}));
  EXPECT_EQ(1, polygon.appendPoint({3, 4}));
  EXPECT_EQ(1, polygon.closePolygon());
  // Closing added the first point again, so two points became three; the point at index 2 is (1,
  // 2) once more, and index 3 is out of range.
  ASSERT_EQ(3u, polygon.countPoints());
  tPictPoint point = {};
  EXPECT_EQ(1, polygon.getIndPoint(2, &point));
  EXPECT_EQ(1, point.v);
  EXPECT_EQ(2, point.h);
  EXPECT_EQ(0, polygon.getIndPoint(3, &point));
  CPolygon copy = polygon;
  // Clears the points and the bounds of this polygon; the copy made before has to keep its own.
  polygon.reset();
  EXPECT_EQ(0u, polygon.countPoints());
  EXPECT_EQ(0, polygon.bounds().bottom);
  EXPECT_EQ(3u, copy.countPoints());
  EXPECT_EQ(3, copy.bounds().bottom);
}

}  // namespace
