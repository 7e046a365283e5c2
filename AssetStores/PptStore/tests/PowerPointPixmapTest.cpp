// The slide pixmap over presentations of the test builder as files of the
// built POSIX store, and the JPEG decoding of the built components' memory
// pixmap. Without an application binding no page can be rendered: the
// page logic is unreachable and only its failure is tested.

#include <gtest/gtest.h>

#include <string>

#include "PowerPointPixmap.h"
#include "PptStoreTestAssets.h"
#include "SlideReferences.h"

namespace {

class PowerPointPixmapTest : public PptFilesTest {};

// A JPEG stream of an 8 x 4 picture compressed by the memory pixmap.
CInterfacePtr<IDataStream> jpegStream() {
  CInterfacePtr<IPixmap> picture;
  EXPECT_EQ(kcomSuccess, createMemoryPixmapInstance(&picture));
  CInterfacePtr<IPixmapOperations> operations;
  EXPECT_EQ(kcomSuccess, picture->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations)));
  EXPECT_EQ(kcomSuccess, operations->setInfo(24, 8, 4));
  CInterfacePtr<IDataStream> stream = memoryStreamOf("");
  EXPECT_EQ(kcomSuccess, operations->compressToJPEG(0.8, stream));
  return stream;
}

TEST_F(PowerPointPixmapTest, WithoutABindingNoPageIsRenderedAndNoPixmapHandedOut) {
  tAssetRef deck = file("deck.ppt", presentation);
  CPowerPointDocument* document = nullptr;
  ASSERT_EQ(1, CPowerPointDocument::newObject(deck, nullptr, nullptr, &document));
  for (const CSlide& slide : {CSlide(257, 3), CSlide(-1, -1)}) {
    SCOPED_TRACE(slide.slideID);
    IPixmap* pixmap = nullptr;
    EXPECT_EQ(0, CPowerPointPixmap::newObject(document, slide, &pixmap));
    EXPECT_EQ(nullptr, pixmap);
  }
  document->Release();
  IPixmap* pixmap = nullptr;
  EXPECT_EQ(0, CPowerPointPixmap::newObject(nullptr, CSlide(-1, -1), &pixmap));
  EXPECT_EQ(nullptr, pixmap);
  EXPECT_EQ(presentation, TestFolder::read(folder.path("deck.ppt")));
}

TEST_F(PowerPointPixmapTest, AJPEGStreamIsDecodedWholeAndAnythingElseGivesNoPixmap) {
  CInterfacePtr<IPixmap> decoded;
  CInterfacePtr<IDataStream> jpeg = jpegStream();
  ASSERT_EQ(kcomSuccess, jpeg->setPos(5));
  ASSERT_EQ(1, CPowerPointPixmap::getPixmapFromJPEGStream(jpeg, &decoded));
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, decoded->getInfo(&bits, &width, &height));
  EXPECT_EQ(8u, width);
  EXPECT_EQ(4u, height);

  const std::string bytes = streamBytes(jpeg);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"an empty stream", ""},
      {"the start of a JPEG stream", bytes.substr(0, 20)},
      {"text", "not a picture at all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CInterfacePtr<IPixmap> none;
    EXPECT_EQ(0, CPowerPointPixmap::getPixmapFromJPEGStream(memoryStreamOf(c.bytes), &none));
    EXPECT_EQ(nullptr, static_cast<IPixmap*>(none));
  }
  CInterfacePtr<IPixmap> none;
  EXPECT_EQ(0, CPowerPointPixmap::getPixmapFromJPEGStream(nullptr, &none));
}

}  // namespace
