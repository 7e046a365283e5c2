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
  // Words enough for many lines: wrapped, they ink rows well below the
  // first line and leave the right edge blank; unwrapped, the first line
  // would run off the edge and nothing would stand below it.
  std::string words;
  for (int i = 0; i < 200; ++i) words += "word ";
  CTextAsset asset("{\\rtf1 " + words + "}", "rtf");
  IPixmap* pixmap = nullptr;
  constexpr unsigned kWidth = 200, kHeight = 300;
  ASSERT_EQ(1, CRTFParser::getRTFPreview(&asset, &pixmap, kWidth, kHeight));
  const CInterfacePtr<IPixmap> held(pixmap);
  pixmap->Release();
  std::vector<u8> pixels(size_t(3) * kWidth * kHeight);
  ASSERT_EQ(kcomSuccess, held->getPixelsInRect(0, 0, kWidth, kHeight, unsigned(pixels.size()), pixels.data()));
  bool inkedBelow = false, inkedAtEdge = false;
  for (unsigned y = 0; y < kHeight; ++y) {
    for (unsigned x = 0; x < kWidth; ++x) {
      const bool inked = pixels[(size_t(y) * kWidth + x) * 3] != 0xFF;
      inkedBelow = inkedBelow || (inked && y >= 100);
      inkedAtEdge = inkedAtEdge || (inked && x >= kWidth - 2);
    }
  }
  EXPECT_TRUE(inkedBelow);
  EXPECT_FALSE(inkedAtEdge);
}

TEST(RTFPreview, AClaimedGiantPageOfTextIsDrawnBounded) {
  std::string words;
  for (int i = 0; i < 12000; ++i) words += "word ";
  const tDrawn drawn = draw("{\\rtf1\\paperw999999999\\paperh999999999 " + words + "}", 0, 0);
  ASSERT_EQ(1, drawn.result);
  EXPECT_EQ(CRTFParser::kMaxPreviewSide, drawn.width);
  EXPECT_TRUE(drawn.inked);
}

}  // namespace rtf_preview_test
