// The canvas pixmap: its canvas made, replaced and taken over, its drawing
// operations reaching the pixels it serves, and its life in the module's
// object count.

#include "flt_CCanvasPixmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "OrvanModule.h"
#include "TestErrors.h"

namespace {

// A renderer of its own, as the picture interpreters derive one.
class CSquareRenderer : public CCanvasPixmap {
 public:
  int drawSquare(int32 size) {
    futColor red;
    futSetColor(&red, 255, 0, 0);
    setFillColor(red);
    // The fill color stays set on the canvas after the call. The rectangle runs from (0, 0) to
    // (size, size), so a size of 2 paints four pixels, and the result is that of drawRect, 1 when
    // it succeeds.
    return drawRect(futSetRect(0, 0, size, size), kfutPaint);
  }
};

// The query gives the returned pointer a reference of its own, while the caller still holds the
// one from `new` and has to give it up with ExternalRelease. After that the raw pointer is good
// only as long as the pixmap pointer lives.
CInterfacePtr<IPixmap> pixmapOf(CCanvasPixmap* object) {
  CInterfacePtr<IPixmap> pixmap;
  EXPECT_EQ(kcomSuccess, object->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(&pixmap)));
  return pixmap;
}

// The order is bits, width, height; redOf relies on it when it takes width from index 1 and height
// from index 2.
std::vector<unsigned> infoOf(IPixmap* pixmap) {
  unsigned bits = 0, width = 0, height = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  return {bits, width, height};
}

// The pixmap's pixels row by row, 'r' for red ones and '.' for white.
std::string redOf(IPixmap* pixmap) {
  const std::vector<unsigned> info = infoOf(pixmap);
  std::vector<u8> bytes(size_t(info[1]) * info[2] * 4);
  EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, info[1], info[2], unsigned(bytes.size()), bytes.data()));
  std::string red;
  // Pure red (255, 0, 0) has 0 in the second of its four bytes and white does not. Any other color
  // with 0 there, black included, would also show as 'r', so the tests draw in red only.
  for (size_t at = 0; at < bytes.size(); at += 4) red += bytes[at + 1] == 0 ? 'r' : '.';
  return red;
}

TEST(CanvasPixmap, WithoutACanvasItServesNoPixels) {
  CCanvasPixmap* object = new CCanvasPixmap;
  CInterfacePtr<IPixmap> pixmap = pixmapOf(object);
  object->ExternalRelease();
  unsigned bits = 0, width = 0, height = 0;
  EXPECT_EQ(kcomFailure, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(unsigned(CCanvasPixmap::kErrorNoCanvas), takeError());
  u8 buffer[4];
  EXPECT_EQ(kcomFailure, pixmap->getPixelsInRect(0, 0, 1, 1, 4, buffer));
  EXPECT_EQ(unsigned(CCanvasPixmap::kErrorNoCanvas), takeError());
  int quality = 0;
  // The quality is held apart from the canvas, so it can be set and read back before there is one.
  EXPECT_EQ(kcomSuccess, pixmap->setQuality(3));
  EXPECT_EQ(kcomSuccess, pixmap->getQuality(&quality));
  EXPECT_EQ(3, quality);
}

TEST(CanvasPixmap, ASecondCanvasReplacesTheFirst) {
  CSquareRenderer* renderer = new CSquareRenderer;
  CInterfacePtr<IPixmap> pixmap = pixmapOf(renderer);
  renderer->ExternalRelease();
  ASSERT_EQ(kcomSuccess, renderer->initialize(4, 2, 32));
  EXPECT_EQ((std::vector<unsigned>{32, 4, 2}), infoOf(pixmap));
  EXPECT_EQ(1, renderer->drawSquare(2));
  // Two rows of four pixels, the first two of each painted: "rr.." twice.
  EXPECT_EQ("rr..rr..", redOf(pixmap));

  ASSERT_EQ(kcomSuccess, renderer->initialize(3, 3, 32));
  EXPECT_EQ((std::vector<unsigned>{32, 3, 3}), infoOf(pixmap));
  // The new canvas starts white, with nothing carried over from the square drawn before.
  EXPECT_EQ(".........", redOf(pixmap));
  renderer->drawSquare(1);
  EXPECT_EQ("r........", redOf(pixmap));

  // The buffer has room for 4 x 1 pixels of 4 bytes, so it is the rectangle, one pixel wider than
  // the canvas, that gets the read refused.
  u8 out[4 * 4];
  EXPECT_EQ(kcomFailure, pixmap->getPixelsInRect(0, 0, 4, 1, sizeof out, out));
  uerResetError();
  // A failed initialize does not keep the previous canvas: the 3 x 3 one is gone and getInfo fails
  // afterwards.
  EXPECT_EQ(kcomFailure, renderer->initialize(40000, 1, 32));
  unsigned bits = 0, width = 0, height = 0;
  EXPECT_EQ(kcomFailure, pixmap->getInfo(&bits, &width, &height));
  uerResetError();
}

TEST(CanvasPixmap, PatternsAndTextSettingsAreKeptApart) {
  CCanvasPixmap* object = new CCanvasPixmap;
  ASSERT_EQ(kcomSuccess, object->initialize(2, 2, 32));
  // The two patterns differ, so a setter that wrote into the other's field would show.
  const u8 pen[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const u8 background[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  EXPECT_EQ(1, object->setPenPat(pen));
  EXPECT_EQ(1, object->setBkPat(background));
  // This refers to the object's own canvas, so later setter calls show through it, and it must not
  // be used after the release at the end.
  const futCanvas& canvas = object->canvas();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(background), 8),
            std::string(reinterpret_cast<const char*>(canvas.backgroundPattern), 8));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pen), 8),
            std::string(reinterpret_cast<const char*>(canvas.penPattern), 8));
  // Neither setter touches the fill pattern, which is still all zeros.
  EXPECT_EQ(std::string(8, '\0'), std::string(reinterpret_cast<const char*>(canvas.fillPattern), 8));

  EXPECT_EQ(1, object->setTextSize(9));
  // Starting at 5 shows that getTextExtent really writes the zeros expected below.
  int32 width = 5, height = 5;
  EXPECT_EQ(1, object->getTextExtent(reinterpret_cast<const u8*>("\x02hi"), &width, &height));
  EXPECT_EQ((std::vector<int>{0, 0, 9}), (std::vector<int>{width, height, canvas.textSize}));
  object->ExternalRelease();
}

TEST(CanvasPixmap, ACanvasIsTakenOver) {
  CInterfacePtr<IPixmap> pixmap;
  EXPECT_EQ(kcomFailure, CCanvasPixmap::createPixmapFromCanvas(nullptr, &pixmap));
  futCanvas empty;
  EXPECT_EQ(kcomFailure, CCanvasPixmap::createPixmapFromCanvas(&empty, &pixmap));
  EXPECT_FALSE(pixmap);

  futCanvas canvas;
  ASSERT_EQ(kfutNoErr, futCreateCanvas(32, 3, 1, &canvas));
  futColor red;
  futSetColor(&red, 255, 0, 0);
  futSetFillColor(&canvas, red);
  // The rectangle covers x from 1 up to but not including 2, the middle one of three pixels, hence
  // ".r." below.
  futDrawRect(&canvas, futSetRect(1, 0, 2, 1), kfutPaint);
  ASSERT_EQ(kcomSuccess, CCanvasPixmap::createPixmapFromCanvas(&canvas, &pixmap));
  // Taking over clears the source's pixmap pointer, so disposing of the source leaves the pixels
  // to the new object, as the read after it shows.
  EXPECT_EQ(nullptr, canvas.pixmap);
  futDisposeCanvas(&canvas);
  EXPECT_EQ(".r.", redOf(pixmap));
}

TEST(CanvasPixmapLife, CountsOneLiveObjectUntilTheLastRelease) {
  // 0 means that no object is alive and 1 that some are; it is not a count. An object leaked
  // earlier in the same process would fail this first check.
  ASSERT_EQ(0, DllCanUnloadNow());
  CCanvasPixmap* object = new CCanvasPixmap;
  ASSERT_EQ(kcomSuccess, object->initialize(2, 2, 32));
  CInterfacePtr<IPixmap> pixmap = pixmapOf(object);
  // The pixmap pointer still holds a reference, so the object stays alive until that pointer is
  // cleared.
  object->ExternalRelease();
  EXPECT_EQ(1, DllCanUnloadNow());
  pixmap = nullptr;
  EXPECT_EQ(0, DllCanUnloadNow());

  futCanvas canvas;
  ASSERT_EQ(kfutNoErr, futCreateCanvas(32, 2, 2, &canvas));
  // Here the pixmap pointer holds the only reference, so clearing it ends the object without an
  // ExternalRelease.
  ASSERT_EQ(kcomSuccess, CCanvasPixmap::createPixmapFromCanvas(&canvas, &pixmap));
  EXPECT_EQ(1, DllCanUnloadNow());
  pixmap = nullptr;
  EXPECT_EQ(0, DllCanUnloadNow());
}

}  // namespace
