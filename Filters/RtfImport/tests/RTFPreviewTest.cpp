// The picture of an RTF document: its size from the document's view or the
// caller, the bound on claimed sizes, text drawn or a blank page, and no
// picture for a document that does not parse.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CRTFParser.h"
#include "IPixmap.h"
#include "TextAssets.h"

namespace rtf_preview_test {

struct tDrawn {
  int result = -1;
  unsigned width = 0, height = 0;
  bool inked = false;
};

tDrawn draw(const std::string& rtf, u32 width, u32 height) {
  CTextAsset asset(rtf, "rtf");
  IPixmap* pixmap = nullptr;
  tDrawn drawn;
  drawn.result = CRTFParser::getRTFPreview(&asset, &pixmap, width, height);
  if (!drawn.result) {
    EXPECT_EQ(nullptr, pixmap);
    return drawn;
  }
  const CInterfacePtr<IPixmap> held(pixmap);
  pixmap->Release();
  unsigned bits = 0;
  EXPECT_EQ(kcomSuccess, held->getInfo(&bits, &drawn.width, &drawn.height));
  std::vector<u8> pixels(size_t(bits / 8) * drawn.width * drawn.height);
  EXPECT_EQ(kcomSuccess,
            held->getPixelsInRect(0, 0, drawn.width, drawn.height, unsigned(pixels.size()), pixels.data()));
  for (const u8 byte : pixels) drawn.inked = drawn.inked || byte != 0xFF;
  return drawn;
}

TEST(RTFPreview, SizeAndInk) {
  struct tCase {
    const char* name;
    std::string rtf;
    u32 width, height;
    int result;
    unsigned drawnWidth, drawnHeight;
    bool inked;
  };
  const std::string longParagraph(5000, 'w');
  const tCase cases[] = {
      {"default view", "{\\rtf1 text}", 0, 0, 1, 432, 648, true},
      {"width given", "{\\rtf1 text}", 100, 0, 1, 100, 648, true},
      {"both given", "{\\rtf1 text}", 60, 40, 1, 60, 40, true},
      {"no text is a blank page", "{\\rtf1 {\\info{\\title only}}}", 0, 0, 1, 432, 648, false},
      {"claimed page bounded", "{\\rtf1\\paperw9999999999\\paperh9999999999 text}", 0, 0, 1,
       CRTFParser::kMaxPreviewSide, CRTFParser::kMaxPreviewSide, true},
      {"one long word", "{\\rtf1 " + longParagraph + "}", 0, 0, 1, 432, 648, true},
      {"too small for text", "{\\rtf1 text}", 5, 5, 0, 0, 0, false},
      {"does not parse", "{\\rtf1 text", 0, 0, 0, 0, 0, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const tDrawn drawn = draw(c.rtf, c.width, c.height);
    EXPECT_EQ(c.result, drawn.result);
    EXPECT_EQ(c.drawnWidth, drawn.width);
    EXPECT_EQ(c.drawnHeight, drawn.height);
    EXPECT_EQ(c.inked, drawn.inked);
  }
}

TEST(RTFPreview, LongParagraphsWrapIntoTheWidth) {
  // Words enough for many lines: a wrapped paragraph inks rows well below
  // the first line, an unwrapped one only the first line's.
  std::string words;
  for (int i = 0; i < 200; ++i) words += "word ";
  CTextAsset asset("{\\rtf1 " + words + "}", "rtf");
  IPixmap* pixmap = nullptr;
  ASSERT_EQ(1, CRTFParser::getRTFPreview(&asset, &pixmap, 200, 300));
  const CInterfacePtr<IPixmap> held(pixmap);
  pixmap->Release();
  std::vector<u8> rows(size_t(3) * 200 * 100);
  ASSERT_EQ(kcomSuccess, held->getPixelsInRect(0, 100, 200, 200, unsigned(rows.size()), rows.data()));
  bool inked = false;
  for (const u8 byte : rows) inked = inked || byte != 0xFF;
  EXPECT_TRUE(inked);
}

}  // namespace rtf_preview_test
