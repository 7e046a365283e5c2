// Font streams decoded once a document: the pages' text and pictures read
// over them are those of the document read as it is, every font stream of
// a page is decoded, and a damaged stream is left for each reading to
// report as before.

#include <gtest/gtest.h>
#include <poppler/PDFDoc.h>
#include <poppler/SplashOutputDev.h>
#include <poppler/TextOutputDev.h>
#include <poppler/XRef.h>
#include <poppler/goo/GooString.h>
#include <poppler/splash/SplashBitmap.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "PdfDecodedFonts.h"
#include "PdfTestSupport.h"
#include "PopplerMessages.h"
#include "TestFolder.h"

namespace {

using pdf_test::kGnuplotManual;

void appendText(void* text, const char* bytes, int length) { static_cast<GooString*>(text)->append(bytes, length); }

std::unique_ptr<PDFDoc> opened(const std::string& path) {
  return std::make_unique<PDFDoc>(std::make_unique<GooString>(path));
}

// Poppler's global parameters, held as the filter holds them.
class PdfDecodedFonts : public ::testing::Test {
 protected:
  PdfDecodedFonts() { CPopplerMessages::hearPoppler(); }
};

std::string textOf(PDFDoc& document, int page) {
  GooString text;
  TextOutputDev device(&appendText, &text, false, 0, false, false);
  document.displayPage(&device, page, 72, 72, 0, false, true, false);
  return text.toStr();
}

// The page drawn at 40 dots per inch, as RGB rows.
std::string pictureOf(PDFDoc& document, int page) {
  static SplashColor white = {0xFF, 0xFF, 0xFF};
  SplashOutputDev device(splashModeRGB8, 4, false, white, true, splashThinLineDefault);
  device.startDoc(&document);
  document.displayPage(&device, page, 40, 40, 0, false, true, false);
  const SplashBitmap* bitmap = device.getBitmap();
  return std::string(reinterpret_cast<const char*>(bitmap->getDataPtr()),
                     size_t(bitmap->getRowSize()) * size_t(bitmap->getHeight()));
}

// The stream of page `page`'s first embedded font file.
Ref firstFontFile(PDFDoc& document, int page) {
  Dict* resources = document.getCatalog()->getPage(page)->getResourceDict();
  const Object fonts = resources->lookup("Font");
  for (int i = 0; fonts.isDict() && i < fonts.dictGetLength(); ++i) {
    const Object descriptor = fonts.dictGetVal(i).dictLookup("FontDescriptor");
    if (!descriptor.isDict()) continue;
    for (const char* key : {"FontFile", "FontFile2", "FontFile3"}) {
      const Object& file = descriptor.dictLookupNF(key);
      if (file.isRef()) return file.getRef();
    }
  }
  return Ref::INVALID();
}

bool decoded(PDFDoc& document, Ref stream) {
  return document.getXRef()->getEntry(stream.num)->getFlag(XRefEntry::Updated);
}

TEST_F(PdfDecodedFonts, PagesReadOverDecodedFontsAreThePagesAsTheyAre) {
  ASSERT_EQ(0, access(kGnuplotManual, R_OK)) << "gnuplot-doc";
  CPopplerMessages messages;
  const u64 heldBefore = CPdfDecodedFonts::heldBytes();
  auto fonts = std::make_unique<CPdfDecodedFonts>();
  std::unique_ptr<PDFDoc> document = opened(kGnuplotManual);
  const std::unique_ptr<PDFDoc> plain = opened(kGnuplotManual);
  ASSERT_TRUE(document->isOk());
  // The title page, the contents, body text with its several faces.
  for (int page : {1, 2, 7, 8}) {
    SCOPED_TRACE(page);
    fonts->decodePage(*document, page);
    const Ref file = firstFontFile(*document, page);
    ASSERT_NE(Ref::INVALID(), file);
    EXPECT_TRUE(decoded(*document, file));
    // Twice: the second reading is over the bytes the first left.
    for (int reading = 0; reading < 2; ++reading) {
      EXPECT_EQ(textOf(*plain, page), textOf(*document, page));
      EXPECT_EQ(pictureOf(*plain, page), pictureOf(*document, page));
    }
  }
  EXPECT_GT(fonts->bytes(), 0u);
  EXPECT_LE(fonts->bytes(), kPdfMostDecodedFontBytes);
  EXPECT_EQ(heldBefore + fonts->bytes(), CPdfDecodedFonts::heldBytes());
  document.reset();
  fonts.reset();
  EXPECT_EQ(heldBefore, CPdfDecodedFonts::heldBytes()) << "the bytes go back with the document";
}

TEST_F(PdfDecodedFonts, ADamagedFontStreamIsLeftForEachReadingToReport) {
  ASSERT_EQ(0, access(kGnuplotManual, R_OK)) << "gnuplot-doc";
  CPopplerMessages messages;
  Ref damagedStream = Ref::INVALID();
  std::string bytes;
  {
    const std::unique_ptr<PDFDoc> document = opened(kGnuplotManual);
    damagedStream = firstFontFile(*document, 1);
    ASSERT_NE(Ref::INVALID(), damagedStream);
    std::ifstream in(kGnuplotManual, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    // The stream's data begin after its keyword's line end: its zlib
    // header spoilt, it cannot be inflated.
    const size_t start = bytes.find("stream", size_t(document->getXRef()->getEntry(damagedStream.num)->offset));
    ASSERT_NE(std::string::npos, start);
    const size_t data = bytes.find('\n', start) + 1;
    bytes[data] = bytes[data + 1] = '\xFF';
  }
  TestFolder folder;
  const std::string copy = folder.writeFile("damaged-font.pdf", bytes);
  CPdfDecodedFonts fonts;
  const std::unique_ptr<PDFDoc> document = opened(copy);
  ASSERT_TRUE(document->isOk());
  fonts.decodePage(*document, 1);
  EXPECT_FALSE(decoded(*document, damagedStream));
  EXPECT_EQ(0u, messages.count()) << "what decoding said is not the page's";
  textOf(*document, 1);
  EXPECT_NE(0u, messages.count()) << "the page's reading reports the damage as before";
}

}  // namespace
