// Rectangles, positions, the image and filter-parameter records, file
// specifications and the inherited page attributes.

#include <gtest/gtest.h>

#include "DecodeParams.h"
#include "FileSpec.h"
#include "InheritableInfo.h"
#include "OrvanModule.h"
#include "PDFImage.h"
#include "PDFPos.h"
#include "PDFRect.h"
#include "PdfTestSupport.h"

namespace {

// Checks the starting values, derived sizes and ownership of the plain records used while reading
// and writing PDF. Rectangles are compared through the bytes they write, the other records through
// their fields and getters. Images are made with new and given up with ExternalRelease, whose
// result 0 tells that the last reference is gone. The tests share one piece of state, the module's
// count of live objects, so an image left alive by one test would upset the test of
// DllCanUnloadNow.
TEST(PDFRecordsTest, ARectangleWritesItsCornersAndRoundsItsSize) {
  CPDFRect page(0, 0, 612, 792);
  EXPECT_EQ("[ 0 0 612 792 ]", writtenBytes([&](IDataStream* s) { return page.writeObjectData(s); }));
  // The width 20.75 - 10.25 = 10.5 rounds up to 11, and the height 99.999999 + 0.5 = 100.499999
  // rounds down to 100. The writer rounds too, so the last corner is written as 100.
  CPDFRect odd(10.25, -0.5, 20.75, 99.999999);
  EXPECT_EQ("[ 10.25 -0.5 20.75 100 ]", writtenBytes([&](IDataStream* s) { return odd.writeObjectData(s); }));
  EXPECT_DOUBLE_EQ(10.5, odd.getWidthF());
  EXPECT_EQ(11u, odd.getWidth());
  EXPECT_EQ(100u, odd.getHeight());
  // The right edge lies left of the left one; the unsigned width must be 0, not -1 wrapped to a
  // huge number.
  EXPECT_EQ(0u, CPDFRect(5, 5, 4, 4).getWidth());
  odd.setEmpty();
  EXPECT_EQ("[ 0 0 0 0 ]", writtenBytes([&](IDataStream* s) { return odd.writeObjectData(s); }));
}

TEST(PDFRecordsTest, PositionsAreEqualWhenAllFieldsAre) {
  const CPDFPos a(pdfMakeObjID(3, 0), 2, 100, pdfMakeObjID(7, 0));
  EXPECT_EQ(a, CPDFPos(pdfMakeObjID(3, 0), 2, 100, pdfMakeObjID(7, 0)));
  EXPECT_NE(a, CPDFPos(pdfMakeObjID(3, 0), 2, 101, pdfMakeObjID(7, 0)));
  EXPECT_NE(a, CPDFPos(pdfMakeObjID(3, 0), 1, 100, pdfMakeObjID(7, 0)));
  EXPECT_EQ(0u, CPDFPos().getObjStreamObjID());
}

TEST(PDFRecordsTest, AnImageStartsWithTheDefaults) {
  CPDFImage* image = new CPDFImage;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(i % 2, image->m_decode[i]);
  // Indices 0, 4 and 8 are the diagonal, so the default is the 3 by 3 identity matrix.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(i % 4 == 0 ? 1 : 0, image->m_matrix[i]);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(1, image->m_gamma[i]);
    EXPECT_EQ(1, image->m_whitePoint[i]);
    EXPECT_EQ(0, image->m_blackPoint[i]);
  }
  const double range[4] = {-100, 100, -100, 100};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(range[i], image->m_range[i]);
  EXPECT_EQ(nullptr, image->getSoftMask());
  EXPECT_EQ(0u, image->ExternalRelease());
}

// The module counts its live objects: DllCanUnloadNow answers 1 while any
// lives.
TEST(PDFRecordsTest, TheLastReleaseFreesTheSoftMaskAndGivesTheModuleCountBack) {
  ASSERT_EQ(0, DllCanUnloadNow());
  CPDFImage* image = new CPDFImage;
  CPDFImage* mask = new CPDFImage;
  EXPECT_EQ(1, DllCanUnloadNow());
  // The image takes over the caller's reference to the mask: the mask is not released here, yet
  // the count returns to 0.
  image->setSoftMask(mask);
  EXPECT_EQ(0u, image->ExternalRelease());
  EXPECT_EQ(0, DllCanUnloadNow());

  image = new CPDFImage;
  mask = new CPDFImage;
  // With a second reference the mask outlives its image, whose release drops just one of the two;
  // the test's own release then ends it.
  mask->ExternalAddRef();
  image->setSoftMask(mask);
  EXPECT_EQ(0u, image->ExternalRelease());
  EXPECT_EQ(1, DllCanUnloadNow());
  EXPECT_EQ(0u, mask->ExternalRelease());
  EXPECT_EQ(0, DllCanUnloadNow());
}

TEST(PDFRecordsTest, FilterParametersStartWithTheirDefaults) {
  CDecodeParams params;
  params.m_flateLZW.m_predictor = 12;
  // One call sets the columns of both the CCITT and the Flate/LZW parameters: the row size below
  // relies on it, 5 columns * 3 colors * 8 bits = 15 bytes.
  params.setColumns(5);
  EXPECT_EQ(5, params.m_ccittFax.m_columns);
  params.m_flateLZW.m_colors = 3;
  EXPECT_EQ(15, params.m_flateLZW.getRowBytes());
  EXPECT_EQ(3, params.m_flateLZW.getPixelBytes());
  params.m_flateLZW.m_bitsPerComponent = 1;
  params.m_flateLZW.m_colors = 1;
  // 5 columns of a single bit make 5 bits, and a partly used byte counts as a whole one.
  EXPECT_EQ(1, params.m_flateLZW.getRowBytes());
  params.m_crypt.setChars("StdCF");
  params.init();
  EXPECT_EQ(1, params.m_flateLZW.m_predictor);
  EXPECT_EQ(1, params.m_flateLZW.m_columns);
  EXPECT_EQ(8, params.m_flateLZW.m_bitsPerComponent);
  EXPECT_EQ(1, params.m_flateLZW.m_earlyChange);
  EXPECT_EQ(1728, params.m_ccittFax.m_columns);
  EXPECT_TRUE(params.m_ccittFax.m_endOfBlock);
  EXPECT_FALSE(params.m_ccittFax.m_blackIs1);
  EXPECT_EQ(0, params.m_dct.m_colorTransform);
  EXPECT_TRUE(params.m_crypt.equals("Identity"));
  EXPECT_EQ(nullptr, params.m_jbig2.m_data);
}

TEST(PDFRecordsTest, AStreamFreesItsParameters) {
  CPDFStream stream;
  stream.m_filters.emplace_back("FlateDecode");
  stream.m_decodeParams.push_back(new CDecodeParams);
  // A null entry may stand in the list beside an owned one, and disposeData must cope with both.
  stream.m_decodeParams.push_back(nullptr);
  stream.disposeData();
  EXPECT_TRUE(stream.m_filters.empty());
  EXPECT_TRUE(stream.m_decodeParams.empty());
}

TEST(PDFRecordsTest, AMemberNameLosesItsNumberPrefixWhenStripped) {
  struct Case {
    const char* name;
    const char* stripped;
  };
  // The prefix is "<", digits or nothing, then ">". A letter inside or a missing ">" leaves the
  // name whole, and a name that is all prefix becomes empty.
  const Case cases[] = {{"<12>Report.pdf", "Report.pdf"}, {"<>x", "x"},   {"<A>x.pdf", "<A>x.pdf"},
                        {"Report.pdf", "Report.pdf"},     {"<12", "<12"}, {"<1>", ""}};
  for (const Case& c : cases) {
    CPDFDocEntry entry;
    entry.m_name = c.name;
    EXPECT_EQ(CXString(c.stripped), entry.getName(true)) << c.name;
    // Asked after the stripped form, this also shows that stripping leaves the stored name alone.
    EXPECT_EQ(CXString(c.name), entry.getName(false)) << c.name;
  }
}

TEST(PDFRecordsTest, InheritedAttributesStartClear) {
  CPDFInheritableInfo info;
  // Each field gets a value other than its default, so that a field init() forgot would show.
  info.m_mediaBoxGiven = true;
  info.m_mediaBox = CPDFRect(0, 0, 10, 10);
  info.m_rotate = 3;
  info.m_userUnit = 2;
  info.init();
  EXPECT_FALSE(info.m_mediaBoxGiven);
  EXPECT_EQ(0u, info.m_mediaBox.getWidth());
  EXPECT_EQ(0, info.m_rotate);
  EXPECT_EQ(1.0, info.m_userUnit);
}

}  // namespace
