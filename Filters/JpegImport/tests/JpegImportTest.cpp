// The JPEG filter plug-in, built as every filter is and created through the
// component registry by class ID: its tables, which data it takes for a
// JPEG file, the field values it reads from files made by the tests, its
// thumbnails and its previews.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FieldIdentifiers.h"
#include "ICCProfileBuilder.h"
#include "IFieldSupport.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "FilterPlugInTest.h"
#include "InstalledLocales.h"
#include "JPEGTestData.h"
#include "JpegTestDoubles.h"
#include "JpegTestFiles.h"
#include "OptionsDouble.h"
#include "PhotoshopResourcesBuilder.h"
#include "RasterFilterOptions.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// {2B2F4C50-C28B-11D3-8FE3-0080AD80C556}
constexpr _GUID kJpegImportClass = {0x2B2F4C50, 0xC28B, 0x11D3, {0x8F, 0xE3, 0x00, 0x80, 0xAD, 0x80, 0xC5, 0x56}};

// Copies the text up to its zero unit before the units are disposed of, so the caller's pointer is
// dead afterwards. Null gives an empty text, so a getter that succeeds without a string shows up
// as a mismatch.
std::u16string textOf(unsigned short* units) {
  std::u16string text = units ? std::u16string(reinterpret_cast<const char16_t*>(units)) : u"";
  uStringDispose(units);
  return text;
}

// Two such profiles differ by name alone, so the profile name a test reads back tells which of two
// embedded profiles was taken.
std::string profileNamed(const std::string& name) {
  return icc_builder::profile(4, {{"desc", icc_builder::descTag(name, u"")}});
}

// The number starts at 0, which the tests take as no error. They call uerResetError first, so that
// a number found here stems from the filter call in between.
unsigned pendingError() {
  unsigned number = 0;
  uerGetError(&number);
  return number;
}

// The filter arrives created but not initialised: a test that depends on the thumbnail source or
// size calls useThumbnails before its first read.
class JpegImport : public FilterPlugInTest {
 protected:
  JpegImport() : FilterPlugInTest(JPEG_IMPORT_MODULE, kJpegImportClass) {}

  // The asset lives for this one call, so what the tests check in `information` later must not
  // depend on it. No member of the fixture is changed, which lets several threads call this at
  // once.
  tResultCode read(const std::string& file, RecordingInformation* information) {
    JpegAsset asset(file);
    return filter->readAssetInformation(&asset, 0, information);
  }

  // The thumbnail read from `file` and its size.
  CInterfacePtr<IPixmap> thumbnailOf(const std::string& file, unsigned* width, unsigned* height) {
    // The information ends with this function, and the returned pointer keeps the pixmap alive
    // beyond it. The checks are EXPECTs because an ASSERT cannot be used in a function that
    // returns a value.
    RecordingInformation information;
    EXPECT_EQ(kcomSuccess, read(file, &information));
    CInterfacePtr<IPixmap> thumbnail = information.pixmap(g_fidThumbnail);
    unsigned bits = 0;
    *width = *height = 0;
    // Without a thumbnail both sizes stay 0, so a caller never compares sizes left over from an
    // earlier call.
    if (thumbnail) {
      EXPECT_EQ(kcomSuccess, thumbnail->getInfo(&bits, width, height));
    }
    return thumbnail;
  }
};

// ---- Tables

TEST_F(JpegImport, DeclaresOneFormatAndItsEighteenFields) {
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  EXPECT_EQ(1u, count);
  // One variable serves every getter: textOf disposes of each string before the next call
  // overwrites the pointer.
  unsigned short* text = nullptr;
  ASSERT_EQ(kcomSuccess, filter->getIndDefaultExtension(0, &text));
  EXPECT_EQ(u"jpg", textOf(text));
  ASSERT_EQ(kcomSuccess, filter->getIndDefaultMacType(0, &text));
  EXPECT_EQ(u"JPEG", textOf(text));
  ASSERT_EQ(kcomSuccess, filter->getIndDefaultMacSignature(0, &text));
  EXPECT_EQ(u"8BIM", textOf(text));
  ASSERT_EQ(kcomSuccess, filter->getIndSupportedFormat(0, 0, &text));
  EXPECT_EQ(u"JPEG Image", textOf(text));
  CInterfacePtr<IFilter4> identifiers;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter4, reinterpret_cast<void**>(&identifiers)));
  ASSERT_EQ(kcomSuccess, identifiers->getIndSupportedFormatIdentifier(0, &text));
  EXPECT_EQ(u"image/jpeg", textOf(text));
  CInterfacePtr<IFilter2> priorities;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter2, reinterpret_cast<void**>(&priorities)));
  int priority = 0;
  ASSERT_EQ(kcomSuccess, priorities->getIndSupportedFormatPriority(0, &priority));
  EXPECT_EQ(1, priority);

  // The last number is non-zero only in the two rows whose second number is 7, colour mode and
  // colour model; the field value test reads these two back as integers.
  const tExpectedField rows[] = {
      {&g_fidHorizontalResolution, 3, 0x28, 0}, {&g_fidVerticalResolution, 3, 0x28, 0},
      {&g_fidWidth, 3, 0x28, 0},                {&g_fidHeight, 3, 0x28, 0},
      {&g_fidColorMode, 7, 0x2A, 3},            {&g_fidColorModel, 7, 0x28, 13},
      {&g_fidCompression, 0, 0x28, 0},          {&g_fidImageURL, 0, 0x29, 0},
      {&g_fidThumbnail, 6, 0x29, 0},            {&g_fidFileFormat, 0, 0x2A, 0},
      {&g_fidFormatIdentifier, 0, 0x2A, 0},     {&g_fidICCProfileName, 0, 0x28, 0},
      {&g_fidCreatingSoftware, 0, 0x29, 0},     {&g_fidAuthor, 0, 0x29, 0},
      {&g_fidKeywords, 0, 0x51, 0},             {&g_fidTitle, 0, 0x29, 0},
      {&g_fidSubject, 0, 0x29, 0},              {&g_fidUserComment, 0, 0x28, 0},
  };
  expectFieldTable(filter, rows);
}

// ---- Recognition

TEST_F(JpegImport, RefusesWhatIsNoJPEGAndSetsNothing) {
  // Inputs of 2, 208 and 130 bytes: a start marker with nothing behind it, another format's
  // signature with filler also at offset 128, and a start marker at offset 128 that again ends the
  // data. The size in the failure message tells which one failed.
  for (const std::string& bytes : {std::string("\xFF\xD8", 2), std::string("\x89PNG\r\n\x1A\n" + std::string(200, 'x')),
                                   std::string(128, '\0') + "\xFF\xD8"}) {
    RecordingInformation information;
    EXPECT_EQ(kcomFailure, read(bytes, &information)) << bytes.size();
    // Not even the file format may be set here, unlike for a file that starts as a JPEG and breaks
    // later.
    EXPECT_EQ(0u, information.count());
  }
}

TEST_F(JpegImport, ReadsAFileBehind128BytesAsOneWithout) {
  const JpegFile file = JpegFile(40, 20).jfif(1, 200, 200).xmp("<x/>");
  RecordingInformation plain, prefixed;
  ASSERT_EQ(kcomSuccess, read(file.bytes(), &plain));
  ASSERT_EQ(kcomSuccess, read(file.bytes(std::string(128, 'M')), &prefixed));
  // Exact comparison is right here: both reads do the same arithmetic on the same numbers.
  for (const _GUID* field : {&g_fidHorizontalResolution, &g_fidWidth, &g_fidHeight}) {
    EXPECT_EQ(plain.real(*field), prefixed.real(*field));
  }
  // 40 pixels at 200 per inch are 0.2 inches. The fixed number catches the case where both reads
  // are wrong in the same way.
  EXPECT_DOUBLE_EQ(0.2, prefixed.real(g_fidWidth));
  EXPECT_EQ(plain.integer(g_fidColorModel), prefixed.integer(g_fidColorModel));
}

TEST_F(JpegImport, AFileWhoseMarkersBreakGetsTheFileFormatOnly) {
  RecordingInformation information;
  // The start marker is followed by 0x12 where the 0xFF of the next marker belongs. The read still
  // succeeds.
  ASSERT_EQ(kcomSuccess, read(std::string("\xFF\xD8\x12\x34\x56\x78", 6), &information));
  EXPECT_EQ("JPEG Image", information.text(g_fidFileFormat));
  EXPECT_EQ("image/jpeg", information.text(g_fidFormatIdentifier));
  // The count proves that no default resolution or size is set when no frame header was found.
  EXPECT_EQ(2u, information.count());
}

// ---- Field values

struct tFieldCase {
  // One generated file and the fields to check in it. A field missing from the three lists is not
  // checked, so an empty list claims nothing about the file.
  const char* name;
  // A function, so that the file is built only when its case runs, inside that case's trace.
  std::function<std::string()> file;
  std::vector<std::pair<const _GUID*, double>> reals;
  std::vector<std::pair<const _GUID*, int>> enums;
  std::vector<std::pair<const _GUID*, std::string>> texts;
};

// The resource holds 16.16 fixed-point numbers: 240 becomes 240 * 65536 = 15728640. The shift
// leaves room for values up to 65535.
std::string withResolutionResource(u32 pixelsPerInch) {
  return psd_builder::record(1005, psd_builder::resolution(pixelsPerInch << 16, pixelsPerInch << 16));
}

TEST_F(JpegImport, ReadsTheFieldValuesOfGeneratedFiles) {
  using psd_builder::record;
  // Encoded once and captured by reference, so the baseline, progressive and arithmetic cases hold
  // the same picture and differ in their coding only.
  const std::string baseline = encodedImage(60, 40, 24);
  // Sizes are in inches. With no resolution 72 is assumed: 144 x 72 pixels give 2 x 1. Per
  // centimetre, 118 * 2.54 = 299.72 per inch. Orientation 6 turns the picture by a quarter: 300
  // pixels at 100 and 200 at 50 are 3 x 4 inches, so width and height become 4 and 3, and the two
  // resolutions change places as well.
  const tFieldCase cases[] = {
      {"grey", [] { return JpegFile(30, 20, 8).bytes(); }, {}, {{&g_fidColorModel, 0}, {&g_fidColorMode, 1}}, {}},
      {"RGB", [] { return JpegFile(30, 20, 24).bytes(); }, {}, {{&g_fidColorModel, 1}, {&g_fidColorMode, 2}}, {}},
      {"CMYK", [] { return JpegFile(30, 20, 32).bytes(); }, {}, {{&g_fidColorModel, 3}, {&g_fidColorMode, 2}}, {}},
      {"baseline", [&] { return JpegFile(baseline).bytes(); }, {}, {}, {{&g_fidCompression, "JPEG baseline"}}},
      {"progressive",
       [&] { return JpegFile(transformed(baseline, "-progressive")).bytes(); },
       {},
       {},
       {{&g_fidCompression, "JPEG progressive"}}},
      {"arithmetic",
       [&] { return JpegFile(transformed(baseline, "-arithmetic")).bytes(); },
       {},
       {},
       {{&g_fidCompression, "JPEG extended sequential"}}},
      {"JPEG-LS",
       [] { return JpegFile::headerOnly(0xF7, 30, 20, 3).bytes(); },
       {},
       {},
       {{&g_fidCompression, "JPEG"}}},
      {"no resolution",
       [] { return JpegFile(144, 72).bytes(); },
       {{&g_fidHorizontalResolution, 72}, {&g_fidVerticalResolution, 72}, {&g_fidWidth, 2}, {&g_fidHeight, 1}},
       {},
       {}},
      {"JFIF per inch",
       [] { return JpegFile(600, 300).jfif(1, 300, 150).bytes(); },
       {{&g_fidHorizontalResolution, 300}, {&g_fidVerticalResolution, 150}, {&g_fidWidth, 2}, {&g_fidHeight, 2}},
       {},
       {}},
      {"JFIF per centimetre",
       [] { return JpegFile(60, 40).jfif(2, 118, 118).bytes(); },
       {{&g_fidHorizontalResolution, 299.72}, {&g_fidVerticalResolution, 299.72}},
       {},
       {}},
      {"JFIF densities of 1 leave it to EXIF",
       [] {
         // A density of 1 per inch would make this picture 60 inches wide, so it counts as no
         // resolution. EXIF unit 3 is the centimetre, hence 299.72 again.
         return JpegFile(60, 40)
             .jfif(1, 1, 1)
             .exif(exifBlock({exifRational(0x011A, 118, 1), exifRational(0x011B, 118, 1), exifShort(0x0128, 3)}))
             .bytes();
       },
       {{&g_fidHorizontalResolution, 299.72}, {&g_fidVerticalResolution, 299.72}},
       {},
       {}},
      {"Photoshop over EXIF",
       [] {
         // Each source has its own number, so the result names the winner: 240 here means
         // Photoshop before EXIF, and 300 in the next case means JFIF before Photoshop.
         return JpegFile(60, 40)
             .exif(exifBlock({exifRational(0x011A, 300, 1), exifRational(0x011B, 300, 1), exifShort(0x0128, 2)}))
             .photoshop(withResolutionResource(240))
             .bytes();
       },
       {{&g_fidHorizontalResolution, 240}, {&g_fidVerticalResolution, 240}},
       {},
       {}},
      {"JFIF over Photoshop",
       [] { return JpegFile(60, 40).jfif(1, 300, 300).photoshop(withResolutionResource(240)).bytes(); },
       {{&g_fidHorizontalResolution, 300}, {&g_fidVerticalResolution, 300}},
       {},
       {}},
      {"orientation 6",
       [] { return JpegFile(300, 200).jfif(1, 100, 50).exif(exifBlock({exifShort(0x0112, 6)})).bytes(); },
       {{&g_fidHorizontalResolution, 50}, {&g_fidVerticalResolution, 100}, {&g_fidWidth, 4}, {&g_fidHeight, 3}},
       {},
       {}},
      {"URL and creating software",
       [] {
         // The URL is stored with a line end, which must not reach the field.
         return JpegFile(30, 20)
             .photoshop(record(1035, "http://example.test/a\r\n") +
                        record(1057, psd_builder::versionInfo(u"Writer", u"Reader")))
             .bytes();
       },
       {},
       {},
       // The reader's name, not the APP13 segment's identifier, which
       // names the form of the resources whatever program wrote them.
       {{&g_fidImageURL, "http://example.test/a"}, {&g_fidCreatingSoftware, "Reader"}}},
      {"no creating software from the APP13 identifier alone",
       [] { return JpegFile(30, 20).photoshop(record(1035, "http://example.test/b")).bytes(); },
       {},
       {},
       {{&g_fidImageURL, "http://example.test/b"}, {&g_fidCreatingSoftware, ""}}},
      {"ICC profile of the APP2 chunks",
       [] {
         // Both places hold a profile, and the APP2 one must win. The next case leaves APP2 out
         // and so shows that the resource is used as a fallback.
         return JpegFile(30, 20)
             .icc(profileNamed("Chunks"))
             .photoshop(record(1039, profileNamed("Resources")))
             .bytes();
       },
       {},
       {},
       {{&g_fidICCProfileName, "Chunks"}}},
      {"ICC profile of the Photoshop resources",
       [] { return JpegFile(30, 20).photoshop(record(1039, profileNamed("Resources"))).bytes(); },
       {},
       {},
       {{&g_fidICCProfileName, "Resources"}}},
      {"XP texts",
       [] {
         // Semicolon and comma both separate keywords, and the space after the semicolon is
         // dropped. The next case fixes the limits of this: the empty keyword between two commas
         // is kept, and so is a space at the end.
         return JpegFile(30, 20)
             .exif(exifBlock({exifXPText(0x9C9B, u"Title"), exifXPText(0x9C9C, u"Comment"),
                              exifXPText(0x9C9D, u"Author"), exifXPText(0x9C9E, u"alpha; beta,gamma"),
                              exifXPText(0x9C9F, u"Subject")}))
             .bytes();
       },
       {},
       {},
       {{&g_fidTitle, "Title"},
        {&g_fidUserComment, "Comment"},
        {&g_fidAuthor, "Author"},
        {&g_fidSubject, "Subject"},
        {&g_fidKeywords, "alpha\rbeta\rgamma"}}},
      {"an empty keyword",
       [] { return JpegFile(30, 20).exif(exifBlock({exifXPText(0x9C9E, u"a,,b ")})).bytes(); },
       {},
       {},
       {{&g_fidKeywords, "a\r\rb "}}},
  };
  for (const tFieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new information for each case, so that no field of an earlier file can satisfy a check.
    RecordingInformation information;
    // A failed read ends the whole test, while a wrong value below lets the other fields and cases
    // run on.
    ASSERT_EQ(kcomSuccess, read(c.file(), &information));
    // The tolerance absorbs the rounding of products such as 118 * 2.54.
    for (const auto& [field, value] : c.reals) EXPECT_NEAR(value, information.real(*field), 1e-9);
    for (const auto& [field, value] : c.enums) EXPECT_EQ(value, information.integer(*field));
    for (const auto& [field, value] : c.texts) EXPECT_EQ(value, information.text(*field));
  }
}

// ---- Thumbnails

TEST_F(JpegImport, DecodesTheThumbnailAtAReducedScale) {
  // The wanted size picks a decoding scale and is not met exactly: 6000 x 4000 at one eighth is
  // 750 x 500, still larger than 256.
  useThumbnails(0, 256);
  unsigned width = 0, height = 0;
  ASSERT_TRUE(thumbnailOf(JpegFile(6000, 4000, 8).bytes(), &width, &height));
  EXPECT_EQ(750u, width);
  EXPECT_EQ(500u, height);
}

TEST_F(JpegImport, TakesTheEmbeddedThumbnailsInTheirOrder) {
  // Source 1 prefers an embedded thumbnail. The image itself, 64 x 48, is the fallback, so that
  // size in a result means the embedded one was turned down.
  useThumbnails(1, 256);
  std::string rgb;
  // Twelve bytes 0, 20, ... 220 are the 2 x 2 pixels of three bytes; the first pixel is therefore
  // 0, 20, 40.
  for (int i = 0; i < 4 * 3; ++i) rgb += char(i * 20);
  // 256 entries of three bytes. The six indices below fill 3 x 2 pixels, all with entry 7.
  std::string palette(768, '\0');
  palette[3 * 7] = char(200);  // index 7: red 200
  const std::string indices(6, char(7));
  // The header in front of the JPEG data: 8 x 6 pixels, 8 * 3 = 24 bytes a row and 24 * 6 = 144 in
  // all, then 24 bits and one plane.
  std::string oldThumbnail = psd_builder::u32be(1) + psd_builder::u32be(8) + psd_builder::u32be(6) +
                             psd_builder::u32be(24) + psd_builder::u32be(144) + psd_builder::u32be(0) +
                             psd_builder::u16be(24) + psd_builder::u16be(1);
  // A red thumbnail stored blue-green-red: its pixels read back red.
  CInterfacePtr<IPixmap> red;
  {
    CPixelMap map;
    ASSERT_TRUE(map.newPixelMap(8, 6, 24, upmOrderRGB, upmAlignByte, true, false));
    u8* pixels = map.lockPixels();
    // Sets the third byte, blue in this RGB map, which is where the older form keeps red. The
    // plain index i works because rows of 24 bytes have no padding under byte alignment.
    for (u32 i = 0; i < 8 * 6; ++i) pixels[3 * i + 2] = 250;
    map.unlockPixels();
    unsigned char** jpeg = nullptr;
    ASSERT_TRUE(ommNewHdl(0, 0, &jpeg) && map.pixelMapToJPEG(95, jpeg));
    // The JPEG must follow the header, and must be appended before the table below is built, since
    // the table's files copy this string.
    oldThumbnail += takeHandle(jpeg);
  }
  // An empty firstPixel skips the pixel check: JPEG coding does not keep exact values, and for the
  // fallbacks the size is proof enough. The two short thumbnails lack just one byte, 11 of 12 and
  // 5 of 6, and must be refused whole.
  const struct {
    const char* name;
    std::string file;
    unsigned width, height;
    std::vector<u8> firstPixel;
  } cases[] = {
      {"JFIF RGB", JpegFile(64, 48).jfif(1, 72, 72, 2, 2, rgb).bytes(), 2, 2, {0, 20, 40}},
      {"JFXX JPEG", JpegFile(64, 48).jfxx(0x10, encodedImage(16, 12, 24)).bytes(), 16, 12, {}},
      {"JFXX palette", JpegFile(64, 48).jfxx(0x11, std::string("\x03\x02", 2) + palette + indices).bytes(), 3, 2,
       {200, 0, 0}},
      {"Photoshop, older form", JpegFile(64, 48).photoshop(psd_builder::record(1033, oldThumbnail)).bytes(), 8, 6,
       {}},
      {"a JFIF thumbnail short of its pixels", JpegFile(64, 48).jfif(1, 72, 72, 2, 2, rgb.substr(0, 11)).bytes(), 64,
       48, {}},
      {"a palette thumbnail short of its pixels",
       JpegFile(64, 48).jfxx(0x11, std::string("\x03\x02", 2) + palette + indices.substr(0, 5)).bytes(), 64, 48, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned width = 0, height = 0;
    const CInterfacePtr<IPixmap> thumbnail = thumbnailOf(c.file, &width, &height);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(c.width, width);
    EXPECT_EQ(c.height, height);
    if (!c.firstPixel.empty()) {
      std::vector<u8> pixel(3);
      // The rectangle's end is exclusive, so 0, 0, 1, 1 is a single pixel of three bytes.
      ASSERT_EQ(kcomSuccess, thumbnail->getPixelsInRect(0, 0, 1, 1, 3, pixel.data()));
      EXPECT_EQ(c.firstPixel, pixel);
    }
  }
  unsigned width = 0, height = 0;
  // Read again for its colour, which the table leaves out for this case.
  const CInterfacePtr<IPixmap> swapped =
      thumbnailOf(JpegFile(64, 48).photoshop(psd_builder::record(1033, oldThumbnail)).bytes(), &width, &height);
  ASSERT_TRUE(swapped);
  std::vector<u8> pixel(3);
  ASSERT_EQ(kcomSuccess, swapped->getPixelsInRect(4, 3, 5, 4, 3, pixel.data()));
  // Limits instead of exact values, since the stored 250 went through lossy coding.
  EXPECT_GT(pixel[0], 200) << "red, where the resource holds blue";
  EXPECT_LT(pixel[2], 50);
}

TEST_F(JpegImport, ASmallEmbeddedThumbnailGivesWayToTheImageUnderSourceTwo) {
  // Source 2 takes the embedded thumbnail only if it is large enough. 160 x 120 is short of 256,
  // so the image is decoded at a quarter: 1024 x 768 becomes 256 x 192.
  useThumbnails(2, 256);
  const std::string file = JpegFile(1024, 768).jfxx(0x10, encodedImage(160, 120, 24)).bytes();
  unsigned width = 0, height = 0;
  ASSERT_TRUE(thumbnailOf(file, &width, &height));
  EXPECT_EQ(256u, width);
  EXPECT_EQ(192u, height);
  // Initialising the same filter again replaces the wanted size. Now 160 suffices and the embedded
  // thumbnail comes back unscaled; the width tells it from the image, which is 128 wide at an
  // eighth.
  useThumbnails(2, 100);
  ASSERT_TRUE(thumbnailOf(file, &width, &height));
  EXPECT_EQ(160u, width);
}

TEST_F(JpegImport, MakesNoThumbnailForAnInformationThatRefusesIt) {
  RecordingInformation information;
  // The refusal must be in place before the read, as the filter meets it while it sets the fields.
  information.refused.insert(RecordingInformation::key(g_fidThumbnail));
  ASSERT_EQ(kcomSuccess, read(JpegFile(64, 48).bytes(), &information));
  EXPECT_FALSE(information.has(g_fidThumbnail));
  // A refused thumbnail must not stop the other fields.
  EXPECT_TRUE(information.has(g_fidWidth));
}

TEST_F(JpegImport, LeavesNoErrorOfAFailedThumbnailOnTheThread) {
  // An embedded JPEG thumbnail that does not decode, then an image whose
  // scan data are missing: every attempt fails.
  useThumbnails(1, 256);
  std::string file = JpegFile(64, 48).jfxx(0x10, "\xFF\xD8\xFF\xC0 damaged").bytes();
  // The last FF DA is the image's own scan header: the embedded data lie in front of it, and coded
  // scan data never hold that pair. The file ends 20 bytes from there.
  file.resize(file.rfind("\xFF\xDA") + 20);
  RecordingInformation information;
  uerResetError();
  // A thumbnail that cannot be made does not fail the read; it is simply missing.
  ASSERT_EQ(kcomSuccess, read(file, &information));
  EXPECT_FALSE(information.pixmap(g_fidThumbnail));
  EXPECT_EQ(0u, pendingError());
}

// ---- Previews

TEST_F(JpegImport, ServesBothPixmapsAtTheWantedSize) {
  JpegAsset asset(JpegFile(400, 300, 32).bytes());
  void* out = nullptr;
  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IPixmap, 100, 0, &out));
  CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(out));
  // getPreview hands over a reference and the smart pointer holds one of its own, so the first is
  // given back at once.
  static_cast<IPixmap*>(out)->Release();
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  // The file is CMYK with 32 bits, but this interface delivers 24-bit pixels.
  EXPECT_EQ(24u, bits);
  // A quarter of 400 x 300 is 100 x 75; an eighth would be only 50 wide. The height was passed as
  // 0 and sets no limit.
  EXPECT_EQ(100u, width) << "the smallest reduction still 100 wide";
  EXPECT_EQ(75u, height);

  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IColorSyncPixmap, 0, 0, &out));
  CInterfacePtr<IColorSyncPixmap> colorSync(static_cast<IColorSyncPixmap*>(out));
  static_cast<IColorSyncPixmap*>(out)->Release();
  // Four bytes, since this pixmap keeps the CMYK channels that the other one converts.
  std::vector<u8> pixel(4);
  EXPECT_EQ(kcomSuccess, colorSync->getPixelsInRect(0, 0, 1, 1, 4, pixel.data())) << "CMYK, 32 bits";
}

TEST_F(JpegImport, RefusesOtherPreviewsWithoutOpeningTheFile) {
  JpegAsset asset(JpegFile(40, 30).bytes());
  void* out = nullptr;
  // The null asset shows the order of the checks: an interface the filter does not serve is
  // refused before the asset matters, while the same null with a served interface is a plain
  // failure.
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(nullptr, 0, IID_IPixmapOperations, 0, 0, &out));
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&asset, 0, IID_IColorSyncPixmap, 0, 0, &out))
      << "RGB without profile";
  EXPECT_EQ(kcomFailure, filter->getPreview(nullptr, 0, IID_IPixmap, 0, 0, &out));
}

TEST_F(JpegImport, APreviewOfDamagedDataLeavesNoError) {
  // Data cut short in the scan: the decoder's tolerant pass takes the rows
  // it can, after the first pass failed.
  std::string file = JpegFile(256, 256).bytes();
  // Headers and tables stay whole at two thirds of the length; only the scan loses its end.
  file.resize(file.size() * 2 / 3);
  JpegAsset asset(file);
  uerResetError();
  // 0 asks for the full size, 16 allows a reduced scale, so both ways of decoding meet the damaged
  // data.
  for (const unsigned size : {0u, 16u}) {
    void* out = nullptr;
    ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IPixmap, size, size, &out)) << size;
    static_cast<IPixmap*>(out)->Release();
    // The preview succeeded, so the error of the failed first pass must be gone from this thread.
    EXPECT_EQ(0u, pendingError()) << size;
  }
}

// ---- Threads

TEST_F(JpegImport, ThreadsReadDifferentFilesThroughOneFilter) {
  // Initialised once, before any thread starts; the threads then share the filter and only read
  // through it.
  useThumbnails(0, 64);
  std::vector<std::string> files;
  // Every file has its own width, 64 to 120, and resolution, 100 to 107, so a value that strays
  // between threads shows up as a wrong number.
  for (u32 i = 0; i < 8; ++i) files.push_back(JpegFile(64 + 8 * i, 48).jfif(1, 100 + i, 100 + i).bytes());
  std::vector<std::unique_ptr<RecordingInformation>> informations;
  // Every thread gets its own information, made before the threads start, so the vector does not
  // change while they use it.
  for (size_t i = 0; i < files.size(); ++i) informations.push_back(std::make_unique<RecordingInformation>());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < files.size(); ++i) {
    // The index is captured by value because the loop goes on changing it; the vectors are
    // captured by reference and outlive the threads, which are joined below.
    threads.emplace_back([&, i] {
      for (int round = 0; round < 3; ++round) read(files[i], informations[i].get());
    });
  }
  // Joining comes before the checks: the informations are written without a lock, and destroying a
  // thread that was not joined ends the program.
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_DOUBLE_EQ(100.0 + double(i), informations[i]->real(g_fidHorizontalResolution)) << i;
    EXPECT_TRUE(informations[i]->pixmap(g_fidThumbnail)) << i;
  }
}

}  // namespace
