// The document reader's image dictionaries and colour spaces: one table of
// every colour-space form the reader knows (direct, by reference at each
// level, in Indexed spaces over each base, with palettes as streams and
// strings), the image fields, soft masks and decode arrays; and images
// that img2pdf embeds, checked against pdfimages -list.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "CommandOutput.h"
#include "PdfFileWriter.h"
#include "TestFolder.h"
#include "TestPaths.h"

namespace {

// A one-page file whose object 4 is an image with `entries` and objects 5
// and up `objects`.
std::string imageFile(const std::string& entries, const std::vector<std::string>& objects) {
  // The order of the add calls fixes the object numbers, which the bodies spell out by hand:
  // catalog 1, page tree 2, page 3, image 4. An object added ahead of the image would shift every
  // "5 0 R" in the tables below.
  PdfFileWriter writer;
  writer.add("<< /Type /Catalog /Pages 2 0 R >>");
  writer.add("<< /Type /Pages /Kids [3 0 R] /MediaBox [0 0 10 10] >>");
  writer.add("<< /Type /Page /Parent 2 0 R /Resources << /XObject << /Im0 4 0 R >> >> >>");
  // The data is the same four bytes whatever the entries claim. The tests read only the
  // dictionary, so a 4 by 3 or 16-bit image needs no matching amount of data here.
  writer.add(PdfFileWriter::stream("/Type /XObject /Subtype /Image " + entries, "\x01\x02\x03\x04"));
  // The first extra body becomes object 5 and the second object 6, so a row that refers to "6 0 R"
  // must supply two bodies.
  for (const std::string& body : objects) writer.add(body);
  return writer.bytes(1);
}

// One row of the colour-space table. The name is also the suffix of the generated test's name, so
// it must be unique and made of characters googletest accepts there.
struct tColorSpaceCase {
  const char* name;
  const char* colorSpace;  // the ColorSpace value
  std::vector<std::string> objects;
  // When this is false the test stops after checking the result and the position, and the values
  // after it in the row are fillers that are not compared.
  bool reads;
  // The family the samples end up in, not the form that was written: ICCBased, Separation and
  // DeviceN rows expect gray, RGB or CMYK here.
  u32 family;
  // The highest palette index of an Indexed space. It is 0 for other spaces, but also for an
  // Indexed space of a single entry, so only paletteSize tells those two apart.
  int hival;
  // Counted in bytes as stored in the file, not derived from hival. An RGB palette with hival 1
  // has 2 entries of 3 bytes, so 6; the row with hival 255 and a 3-byte string still expects 3,
  // not 768.
  u32 paletteSize;
  // True for the CalGray and CalRGB rows. Lab also has a white point, yet its row expects false.
  bool calibrated;
  // 16, the length of the test profile, where ICCBased is the image's own space. Where it is only
  // the base of an Indexed space or the alternate of a Separation, the rows expect 0.
  u32 profileSize;
};

// A profile stream: its dictionary entries and 16 bytes.
std::string profile(const std::string& entries) { return PdfFileWriter::stream(entries, "0123456789abcdef"); }

// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it, a failure would show the row's raw bytes instead of its name.
void PrintTo(const tColorSpaceCase& c, std::ostream* out) { *out << c.name; }

class PDFColorSpace : public ::testing::TestWithParam<tColorSpaceCase> {};

// Runs once per row: the row's colour space is put into an otherwise valid 2 by 2 image, so a
// failed read can only come from the colour space.
TEST_P(PDFColorSpace, GivesTheFamilyAndWhatItCarries) {
  const tColorSpaceCase& c = GetParam();
  TestFolder folder;
  OpenedPdf doc(folder.writeFile("image.pdf", imageFile(std::string("/Width 2 /Height 2 /BitsPerComponent 8 "
                                                                    "/ColorSpace ") + c.colorSpace,
                                                        c.objects)));
  ASSERT_TRUE(doc.opened());
  CPDFImageRef image;
  // Taken before the read, since the read has to go to object 4 and perhaps on to others. The
  // comparison below covers failed reads too, because it comes before the early return.
  const CPDFPos before = doc->getPos();
  // The result is compared with 1 exactly, so any other value counts as a failed read.
  ASSERT_EQ(c.reads, doc->readImageDict(pdfMakeObjID(4, 0), 0, image.get()) == 1);
  // The position and current object are those from before the read.
  EXPECT_EQ(before, doc->getPos());
  if (!c.reads) return;
  EXPECT_EQ(c.family, image->m_colorKind);
  EXPECT_EQ(c.hival, image->m_hival);
  EXPECT_EQ(c.paletteSize, image->m_palette.getSize());
  EXPECT_EQ(c.calibrated, image->m_calibrationGiven);
  EXPECT_EQ(c.profileSize, image->m_iccProfile.getSize());
}

// Six bytes are two RGB entries, which is what hival 1 in the row using this stream calls for.
const std::string kPaletteStream = PdfFileWriter::stream("", std::string(6, '\x7F'));
// A function with one input and one output. It also stands behind alternates of three and four
// components, so those rows expect the family to come from the alternate's name and not from the
// function.
const std::string kTint = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";

// For ICCBased, N 1, 3 and 4 give gray, RGB and CMYK and N 2 alone fails; an Alternate outranks N,
// so N 3 with DeviceCMYK gives CMYK and N 2 with DeviceGray gives gray. A Separation takes the
// family of a device name, becomes gray over an array and fails over /Lab, while DeviceN over the
// name /CalRGB becomes gray. Inside Indexed, a Separation over CMYK counts as gray, one byte per
// entry. The self-naming profile and the loop between objects 5 and 6 must end in failure rather
// than recurse forever.
INSTANTIATE_TEST_SUITE_P(
    Forms, PDFColorSpace,
    ::testing::Values(
        tColorSpaceCase{"DeviceGray", "/DeviceGray", {}, true, kPDFColorGray, 0, 0, false, 0},
        tColorSpaceCase{"DeviceRGB", "/DeviceRGB", {}, true, kPDFColorRGB, 0, 0, false, 0},
        tColorSpaceCase{"DeviceCMYK", "/DeviceCMYK", {}, true, kPDFColorCMYK, 0, 0, false, 0},
        tColorSpaceCase{"ByReference", "5 0 R", {"/DeviceCMYK"}, true, kPDFColorCMYK, 0, 0, false, 0},
        tColorSpaceCase{"ReferenceToAReference", "5 0 R", {"6 0 R", "/DeviceRGB"}, true, kPDFColorRGB, 0, 0, false,
                        0},
        tColorSpaceCase{"UnknownName", "/Pattern", {}, false, 0, 0, 0, false, 0},
        tColorSpaceCase{"CalGray", "[/CalGray << /WhitePoint [0.95 1 1.09] /Gamma 2.2 >>]", {}, true, kPDFColorGray,
                        0, 0, true, 0},
        tColorSpaceCase{"CalRGB",
                        "[/CalRGB << /WhitePoint [0.95 1 1.09] /Gamma [1.8 1.8 1.8] /Matrix [0.4 0.2 0 0.3 0.7 0.1 "
                        "0.2 0.1 0.9] >>]",
                        {},
                        true,
                        kPDFColorRGB,
                        0,
                        0,
                        true,
                        0},
        tColorSpaceCase{"CalRGBDictionaryByReference", "[/CalRGB 5 0 R]", {"<< /WhitePoint [1 1 1] >>"}, true,
                        kPDFColorRGB, 0, 0, true, 0},
        tColorSpaceCase{"Lab", "[/Lab << /WhitePoint [0.95 1 1.09] /Range [-50 50 -60 60] >>]", {}, true,
                        kPDFColorLab, 0, 0, false, 0},
        tColorSpaceCase{"ICCBasedN1", "[/ICCBased 5 0 R]", {profile("/N 1")}, true, kPDFColorGray, 0, 0, false, 16},
        tColorSpaceCase{"ICCBasedN3", "[/ICCBased 5 0 R]", {profile("/N 3")}, true, kPDFColorRGB, 0, 0, false, 16},
        tColorSpaceCase{"ICCBasedN4", "[/ICCBased 5 0 R]", {profile("/N 4")}, true, kPDFColorCMYK, 0, 0, false, 16},
        tColorSpaceCase{"ICCBasedN2", "[/ICCBased 5 0 R]", {profile("/N 2")}, false, 0, 0, 0, false, 0},
        tColorSpaceCase{"ICCBasedAlternateDecides", "[/ICCBased 5 0 R]", {profile("/N 3 /Alternate /DeviceCMYK")},
                        true, kPDFColorCMYK, 0, 0, false, 16},
        tColorSpaceCase{"ICCBasedAlternateByReference", "[/ICCBased 5 0 R]", {profile("/N 2 /Alternate 6 0 R"),
                        "/DeviceGray"}, true, kPDFColorGray, 0, 0, false, 16},
        tColorSpaceCase{"ICCBasedNamingItself", "[/ICCBased 5 0 R]", {profile("/Alternate [/ICCBased 5 0 R]")}, false,
                        0, 0, 0, false, 0},
        tColorSpaceCase{"IndexedRGBPaletteStream", "[/Indexed /DeviceRGB 1 5 0 R]", {kPaletteStream}, true,
                        kPDFColorRGB, 1, 6, false, 0},
        tColorSpaceCase{"IndexedCMYKPaletteString", "[/Indexed /DeviceCMYK 1 <0011223344556677>]", {}, true,
                        kPDFColorCMYK, 1, 8, false, 0},
        tColorSpaceCase{"IndexedPaletteLiteral", "[/Indexed /DeviceRGB 0 (abc)]", {}, true, kPDFColorRGB, 0, 3, false,
                        0},
        tColorSpaceCase{"IndexedPaletteStringObject", "[/Indexed /DeviceRGB 0 5 0 R]", {"(xyz)"}, true, kPDFColorRGB,
                        0, 3, false, 0},
        tColorSpaceCase{"IndexedShortPaletteKept", "[/Indexed /DeviceRGB 255 <010203>]", {}, true, kPDFColorRGB, 255,
                        3, false, 0},
        tColorSpaceCase{"IndexedGrayCarriesItsPalette", "[/Indexed /DeviceGray 3 <00406080>]", {}, true,
                        kPDFColorGray, 3, 4, false, 0},
        tColorSpaceCase{"IndexedOverICCBased", "[/Indexed [/ICCBased 5 0 R] 1 <000000FFFFFF>]", {profile("/N 3")}, true,
                        kPDFColorRGB, 1, 6, false, 0},
        tColorSpaceCase{"IndexedBaseByReference", "[/Indexed 5 0 R 0 <FFFFFFFF>]", {"/DeviceCMYK"}, true,
                        kPDFColorCMYK, 0, 4, false, 0},
        tColorSpaceCase{"IndexedOverSeparationIsGray", "[/Indexed [/Separation /Spot /DeviceCMYK 5 0 R] 1 <00FF>]",
                        {kTint}, true, kPDFColorGray, 1, 2, false, 0},
        tColorSpaceCase{"IndexedOverIndexedFails", "[/Indexed [/Indexed /DeviceRGB 0 <000000>] 0 <00>]", {}, false, 0,
                        0, 0, false, 0},
        tColorSpaceCase{"SeparationRGB", "[/Separation /Spot /DeviceRGB 5 0 R]", {kTint}, true, kPDFColorRGB, 0, 0,
                        false, 0},
        tColorSpaceCase{"SeparationCMYK", "[/Separation /Spot /DeviceCMYK 5 0 R]", {kTint}, true, kPDFColorCMYK, 0, 0,
                        false, 0},
        tColorSpaceCase{"SeparationArrayAlternateIsGray", "[/Separation /Spot [/ICCBased 5 0 R] 6 0 R]",
                        {profile("/N 3"), kTint}, true, kPDFColorGray, 0, 0, false, 0},
        tColorSpaceCase{"SeparationUnknownAlternateFails", "[/Separation /Spot /Lab 5 0 R]", {kTint}, false, 0, 0, 0,
                        false, 0},
        tColorSpaceCase{"DeviceNCMYK", "[/DeviceN [/Cyan /Spot] /DeviceCMYK 5 0 R]", {kTint}, true, kPDFColorCMYK, 0,
                        0, false, 0},
        tColorSpaceCase{"DeviceNWithAttributes", "[/DeviceN [/A] /DeviceRGB 5 0 R << /Subtype /NChannel >>]", {kTint},
                        true, kPDFColorRGB, 0, 0, false, 0},
        tColorSpaceCase{"DeviceNUnknownAlternateIsGray", "[/DeviceN [/A /B] /CalRGB 5 0 R]", {kTint}, true,
                        kPDFColorGray, 0, 0, false, 0},
        tColorSpaceCase{"BrokenArray", "[/CalRGB (x)]", {}, false, 0, 0, 0, false, 0},
        tColorSpaceCase{"ReferenceLoop", "5 0 R", {"6 0 R", "5 0 R"}, false, 0, 0, 0, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The table above checks only that calibration was given; this test checks the numbers themselves,
// and the decode range that a Lab space brings with it.
TEST(PDFColorSpaceValues, CalibrationAndLabDefaults) {
  TestFolder folder;
  OpenedPdf doc(folder.writeFile(
      "cal.pdf", imageFile("/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace [/CalRGB << /WhitePoint [0.9505 1 "
                           "1.089] /BlackPoint [0.1 0.2 0.3] /Gamma 2.2 /Matrix [1 2 3 4 5 6 7 8 9] >>]",
                           {})));
  ASSERT_TRUE(doc.opened());
  CPDFImageRef image;
  ASSERT_TRUE(doc->readImageDict(pdfMakeObjID(4, 0), 0, image.get()));
  EXPECT_DOUBLE_EQ(0.9505, image->m_whitePoint[0]);
  EXPECT_DOUBLE_EQ(1.089, image->m_whitePoint[2]);
  EXPECT_DOUBLE_EQ(0.3, image->m_blackPoint[2]);
  // The file gives a single Gamma number, and the reader is expected to spread it over all the
  // components.
  for (double gamma : image->m_gamma) EXPECT_DOUBLE_EQ(2.2, gamma);
  // The matrix is written as 1 to 9, so element i must be i + 1. Nine different values would
  // expose a transposed or shifted read.
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(i + 1, image->m_matrix[i]);

  OpenedPdf lab(folder.writeFile(
      "lab.pdf", imageFile("/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace [/Lab << /WhitePoint [1 1 1] /Range "
                           "[-50 50 -60 60] >>]",
                           {})));
  ASSERT_TRUE(lab.opened());
  CPDFImageRef labImage;
  ASSERT_TRUE(lab->readImageDict(pdfMakeObjID(4, 0), 0, labImage.get()));
  // Lightness runs from 0 to 100, and the other two pairs are the Range values in file order.
  const double expected[6] = {0, 100, -50, 50, -60, 60};
  // The dictionary has no Decode entry; the six values come from the Lab space alone and still
  // count as given.
  EXPECT_EQ(6, labImage->m_decodeGiven);
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(expected[i], labImage->m_decode[i]);
}

// One row of the image field table. Unlike the colour-space rows, it supplies all the image's
// entries, so a row can leave out a required one.
struct tImageFieldsCase {
  const char* name;
  std::string entries;
  std::vector<std::string> objects;
  bool reads;
  // Checks of the fields read.
  void (*check)(const CPDFImage& image);
};

void PrintTo(const tImageFieldsCase& c, std::ostream* out) { *out << c.name; }

class PDFImageFields : public ::testing::TestWithParam<tImageFieldsCase> {};

// Runs once per row; the row's own function does the comparing, since each row looks at different
// fields.
TEST_P(PDFImageFields, ReadsTheDictionary) {
  const tImageFieldsCase& c = GetParam();
  TestFolder folder;
  OpenedPdf doc(folder.writeFile("fields.pdf", imageFile(c.entries, c.objects)));
  ASSERT_TRUE(doc.opened());
  CPDFImageRef image;
  ASSERT_EQ(c.reads, doc->readImageDict(pdfMakeObjID(4, 0), 0, image.get()) == 1);
  // Rows that expect failure pass a null check, and a row may also expect success without checking
  // any field.
  if (c.reads && c.check) c.check(*image.get());
}

// The 4 by 3 size matters: the soft mask rows keep or drop object 5 according to how its size,
// depth and colour space compare with it.
const std::string kRGB8SoftMask = "/Width 4 /Height 3 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask 5 0 R";
// Builds the body of a second image, to be passed as object 5 or 6 of a row. The result differs
// from the main image only in its entries.
std::string softMask(const std::string& entries) {
  return PdfFileWriter::stream("/Type /XObject /Subtype /Image " + entries, "\x00\x00");
}

// An image mask reads without depth or colour space, while other images fail without either. A
// soft mask that does not qualify is treated differently: the image itself still reads and just
// has no mask. The dropped masks each differ from the kept one in one respect (16 bits, height 4
// instead of 3, RGB instead of gray), except the broken one, which lacks its height and colour
// space.
INSTANTIATE_TEST_SUITE_P(
    Dictionaries, PDFImageFields,
    ::testing::Values(
        tImageFieldsCase{"Geometry", "/Width 4 /Height 3 /BitsPerComponent 16 /ColorSpace /DeviceGray /Interpolate "
                         "true /Intent /Perceptual /SMaskInData 1",
                         {}, true,
                         [](const CPDFImage& image) {
                           EXPECT_EQ(pdfMakeObjID(4, 0), image.m_objectID);
                           EXPECT_EQ(4u, image.m_width);
                           EXPECT_EQ(3u, image.m_height);
                           EXPECT_EQ(16u, image.m_bitsPerComponent);
                           EXPECT_TRUE(image.m_interpolate);
                           EXPECT_FALSE(image.m_imageMask);
                           // The name is compared without its leading slash.
                           EXPECT_TRUE(image.m_intent.equals("Perceptual"));
                           EXPECT_EQ(1, image.m_softMaskInData);
                         }},
        tImageFieldsCase{"ImageMaskNeedsNoDepthOrSpace", "/Width 4 /Height 3 /ImageMask true", {}, true,
                         [](const CPDFImage& image) { EXPECT_TRUE(image.m_imageMask); }},
        tImageFieldsCase{"NoWidth", "/Height 3 /BitsPerComponent 8 /ColorSpace /DeviceRGB", {}, false, nullptr},
        tImageFieldsCase{"NoHeight", "/Width 3 /BitsPerComponent 8 /ColorSpace /DeviceRGB", {}, false, nullptr},
        tImageFieldsCase{"NoDepth", "/Width 3 /Height 3 /ColorSpace /DeviceRGB", {}, false, nullptr},
        tImageFieldsCase{"NoColorSpace", "/Width 3 /Height 3 /BitsPerComponent 8", {}, false, nullptr},
        tImageFieldsCase{"BrokenWidth", "/Width (x) /Height 3 /BitsPerComponent 8 /ColorSpace /DeviceRGB", {}, false,
                         nullptr},
        tImageFieldsCase{"Decode", "/Width 4 /Height 3 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Decode [1 0 1 0 "
                         "0.5 1]",
                         {}, true,
                         [](const CPDFImage& image) {
                           // Three components with a low and a high value each give six numbers,
                           // which fill elements 0 to 5.
                           EXPECT_EQ(6, image.m_decodeGiven);
                           EXPECT_DOUBLE_EQ(1, image.m_decode[0]);
                           EXPECT_DOUBLE_EQ(0.5, image.m_decode[4]);
                           EXPECT_DOUBLE_EQ(1, image.m_decode[7]);  // the default stays beyond
                         }},
        tImageFieldsCase{"DecodeOfMoreThanEightNumbers", "/Width 4 /Height 3 /BitsPerComponent 8 /ColorSpace "
                         "/DeviceCMYK /Decode [1 0 1 0 1 0 1 0 9 9] /Interpolate true",
                         {}, true,
                         [](const CPDFImage& image) {
                           // The array holds ten numbers; the first eight, four CMYK pairs, are
                           // kept and the two nines are dropped.
                           EXPECT_EQ(8, image.m_decodeGiven);
                           EXPECT_DOUBLE_EQ(0, image.m_decode[7]);
                           EXPECT_TRUE(image.m_interpolate);  // read on after the skipped numbers
                         }},
        tImageFieldsCase{"DecodeByReference", "/Width 4 /Height 3 /BitsPerComponent 8 /ColorSpace /DeviceGray /Decode "
                         "5 0 R",
                         {"[1 0]"}, true,
                         [](const CPDFImage& image) {
                           EXPECT_EQ(2, image.m_decodeGiven);
                           EXPECT_DOUBLE_EQ(1, image.m_decode[0]);
                         }},
        tImageFieldsCase{"SoftMaskKept", kRGB8SoftMask,
                         {softMask("/Width 4 /Height 3 /BitsPerComponent 8 /ColorSpace /DeviceGray /Matte [0 0 0]")},
                         true,
                         [](const CPDFImage& image) {
                           // The assertion returns from this function when there is no mask, so
                           // the lines after it never dereference a null pointer.
                           ASSERT_NE(nullptr, image.getSoftMask());
                           EXPECT_EQ(pdfMakeObjID(5, 0), image.getSoftMask()->m_objectID);
                           EXPECT_TRUE(image.getSoftMask()->m_matte);
                         }},
        tImageFieldsCase{"SixteenBitSoftMaskDropped", kRGB8SoftMask,
                         {softMask("/Width 4 /Height 3 /BitsPerComponent 16 /ColorSpace /DeviceGray")}, true,
                         [](const CPDFImage& image) { EXPECT_EQ(nullptr, image.getSoftMask()); }},
        tImageFieldsCase{"SoftMaskOfAnotherSizeDropped", kRGB8SoftMask,
                         {softMask("/Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray")}, true,
                         [](const CPDFImage& image) { EXPECT_EQ(nullptr, image.getSoftMask()); }},
        tImageFieldsCase{"RGBSoftMaskDropped", kRGB8SoftMask,
                         {softMask("/Width 4 /Height 3 /BitsPerComponent 8 /ColorSpace /DeviceRGB")}, true,
                         [](const CPDFImage& image) { EXPECT_EQ(nullptr, image.getSoftMask()); }},
        tImageFieldsCase{"BrokenSoftMaskDropped", kRGB8SoftMask,
                         {softMask("/Width 4 /BitsPerComponent 8")}, true,
                         [](const CPDFImage& image) { EXPECT_EQ(nullptr, image.getSoftMask()); }},
        tImageFieldsCase{"SoftMaskOfASoftMaskIgnored", kRGB8SoftMask,
                         {softMask("/Width 4 /Height 3 /BitsPerComponent 8 /ColorSpace /DeviceGray /SMask 6 0 R"),
                          softMask("/Width 4 /Height 3 /BitsPerComponent 8 /ColorSpace /DeviceGray")},
                         true,
                         [](const CPDFImage& image) {
                           ASSERT_NE(nullptr, image.getSoftMask());
                           // Object 6 would pass as a mask by its size, depth and colour space, so
                           // null here shows that nesting ends after one level and not that object
                           // 6 was rejected.
                           EXPECT_EQ(nullptr, image.getSoftMask()->getSoftMask());
                         }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Images of img2pdf, against pdfimages -list

// One row of pdfimages -list: width, height, colour and bits.
struct tListedImage {
  u32 width;
  u32 height;
  std::string color;
  u32 bits;
};

// Runs pdfimages and parses its table. The path is wrapped in single quotes for the shell, so it
// must not contain one itself.
std::vector<tListedImage> pdfimagesList(const std::string& path) {
  std::istringstream lines(commandOutput(std::string("'") + PDFIMAGES_PROGRAM + "' -list '" + path + "'"));
  std::vector<tListedImage> images;
  std::string line;
  // The first two lines are the column titles and the rule below them.
  std::getline(lines, line);
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string page, num, type, interpolate, compression;
    tListedImage image;
    unsigned components = 0;
    // Extraction goes strictly by column order, so the unused columns have to be read to reach the
    // later ones. A line that does not fit the pattern is skipped.
    if (fields >> page >> num >> type >> image.width >> image.height >> image.color >> components >> image.bits)
      images.push_back(image);
  }
  return images;
}

// The words have to be spelled as pdfimages prints them, because the test compares them as
// strings. An unknown family gives "?", which makes the comparison fail instead of passing
// unnoticed.
const char* familyName(u32 family) {
  switch (family) {
    case kPDFColorGray: return "gray";
    case kPDFColorRGB: return "rgb";
    case kPDFColorCMYK: return "cmyk";
    case kPDFColorLab: return "lab";
    default: return "?";
  }
}

// Every object of the document whose Subtype is Image, read as an image.
std::vector<tListedImage> readerImages(CPDFDoc* doc) {
  std::vector<tListedImage> images;
  u32 count = 0;
  doc->m_xrefList.countEntries(&count);
  // Object 0 is the head of the free list in a PDF and never a real object, so the walk starts at
  // 1.
  for (u32 number = 1; number < count; ++number) {
    const CXRefEntry& entry = doc->m_xrefList[number];
    // Entries of other types are free or lie in object streams. An image is itself a stream, which
    // cannot be stored inside an object stream, so no image is passed over.
    if (entry.m_type != 'n') continue;
    const tPDFObjID id = pdfMakeObjID(number, entry.m_generation);
    int found = 0;
    CPDFText subtype;
    // The order of the conditions matters: gotoObject sets the position that the dictionary search
    // starts from, and a successful search leaves the reader at the value for readName.
    if (!doc->gotoObject(id) || !doc->findDictEntry(doc->getPos(), "Subtype", &found) || !found ||
        !doc->readName(&subtype) || !subtype.equals("Image"))
      continue;
    CPDFImageRef image;
    // A failed read is reported with its object number, but the walk goes on and still adds a row,
    // so one bad image does not hide the results of the others.
    EXPECT_TRUE(doc->readImageDict(id, 0, image.get())) << "object " << number;
    images.push_back({image->m_width, image->m_height, familyName(image->m_colorKind), image->m_bitsPerComponent});
  }
  return images;
}

TEST(PDFImagesOfImg2pdf, EveryImageHasTheSizeAndFamilyPdfimagesLists) {
  // The program paths are C strings, and an empty one means the tool was not found. All three are
  // needed, so the test is skipped if one is absent.
  if (!*IMG2PDF_PROGRAM || !*CONVERT_PROGRAM || !*PDFIMAGES_PROGRAM)
    GTEST_SKIP() << "img2pdf, ImageMagick or pdfimages is not installed";
  TestFolder folder;
  // The widths 33, 40, 19 and 24 must stay different, because the two lists are matched up by
  // width. The sources cover gray, RGB and CMYK, and both JPEG and JPEG 2000 files.
  const struct {
    const char* file;
    const char* make;
  } sources[] = {
      {"gray.jpg", "-size 33x17 gradient:white-black -colorspace Gray"},
      {"rgb.jpg", "-size 40x21 gradient:red-blue"},
      {"cmyk.jpg", "-size 19x23 gradient:red-blue -colorspace CMYK"},
      {"rgb.jp2", "-size 24x12 gradient:green-yellow"},
  };
  std::string inputs;
  for (const auto& source : sources) {
    const std::string path = folder.path(source.file);
    commandOutput(std::string("'") + CONVERT_PROGRAM + "' " + source.make + " '" + path + "'");
    inputs += " '" + path + "'";
  }
  const std::string pdf = folder.path("images.pdf");
  // Starts at a failing value, so the assertion below cannot pass unless the call stores a status
  // of 0.
  int status = -1;
  commandOutput(std::string("'") + IMG2PDF_PROGRAM + "'" + inputs + " -o '" + pdf + "' 2>&1", &status);
  ASSERT_EQ(0, status);

  OpenedPdf doc(pdf);
  ASSERT_TRUE(doc.opened());
  // pdfimages lists in page order, the reader's walk goes by object
  // number; each image has a width of its own.
  std::vector<tListedImage> expected = pdfimagesList(pdf);
  std::vector<tListedImage> read = readerImages(doc.get());
  const auto byWidth = [](const tListedImage& a, const tListedImage& b) { return a.width < b.width; };
  // With distinct widths the order is unambiguous: 19 (cmyk.jpg), 24 (rgb.jp2), 33 (gray.jpg), 40
  // (rgb.jpg). The index printed on a failure refers to this order, not to the order of the
  // sources.
  std::sort(expected.begin(), expected.end(), byWidth);
  std::sort(read.begin(), read.end(), byWidth);
  // The fixed count is needed besides the comparison of sizes, since two empty lists would also be
  // equal and the loop would then check nothing.
  ASSERT_EQ(4u, expected.size());
  // Must be an assertion that stops the test, because the loop indexes both lists by the size of
  // the first.
  ASSERT_EQ(expected.size(), read.size());
  unsigned pages = 0;
  EXPECT_TRUE(doc->getNumPages(&pages));
  // Each of the four source images is expected on a page of its own.
  EXPECT_EQ(4u, pages);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].width, read[i].width) << i;
    EXPECT_EQ(expected[i].height, read[i].height) << i;
    EXPECT_EQ(expected[i].color, read[i].color) << i;
    EXPECT_EQ(expected[i].bits, read[i].bits) << i;
  }
}

}  // namespace
