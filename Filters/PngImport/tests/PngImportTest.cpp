// The PNG filter plug-in, built as every filter is and created through the
// component registry by class ID: its tables, which data it takes for each
// of its formats, the field values it reads from files made by the tests,
// its thumbnails and its previews.

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "BytesAsset.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FieldIdentifiers.h"
#include "ICCProfileBuilder.h"
#include "IFieldSupport.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "FilterPlugInTest.h"
#include "InstalledLocales.h"
#include "JpegTestDoubles.h"
#include "PngTestFiles.h"
#include "ResourceForkBuilder.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

using namespace png_files;

// {FF23B391-3671-11D6-B624-0050BAEBA6C7}
constexpr _GUID kPngImportClass = {0xFF23B391, 0x3671, 0x11D6, {0xB6, 0x24, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

// Takes over `units`: the text is copied up to its terminating zero, then the string is disposed,
// so a caller must not use the pointer again. Null reads as empty text and still goes to
// uStringDispose.
std::u16string textOf(unsigned short* units) {
  std::u16string text = units ? std::u16string(reinterpret_cast<const char16_t*>(units)) : u"";
  uStringDispose(units);
  return text;
}

// `number` starts at 0, so 0 stands for no pending error on this thread. The tests use it to check
// that a read which succeeds leaves nothing behind.
unsigned pendingError() {
  unsigned number = 0;
  uerGetError(&number);
  return number;
}

// libpng's own decode of a PNG as 8-bit RGB rows.
std::string libpngRGB(const std::string& png, u32* width, u32* height) {
  // libpng's simplified API wants the structure zeroed and its version set before the first call.
  // A PNG that does not decode gives an empty string and leaves `width` and `height` as the caller
  // set them.
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return "";
  image.format = PNG_FORMAT_RGB;
  std::string pixels(PNG_IMAGE_SIZE(image), '\0');
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return "";
  *width = image.width;
  *height = image.height;
  return pixels;
}

// The pixels of the whole pixmap, rows packed without padding: 37 by 9 at 24 bits asks for 37 * 9
// * 3 = 999 bytes. A failure comes back as a marker text instead of pixels, so that a comparison
// fails with its cause in the message.
std::string pixelsOf(IPixmap* pixmap, unsigned* bits, unsigned* width, unsigned* height) {
  if (pixmap->getInfo(bits, width, height) != kcomSuccess) return "<no info>";
  std::string pixels(size_t(*width) * *height * (*bits / 8), '\0');
  if (pixmap->getPixelsInRect(0, 0, *width, *height, unsigned(pixels.size()), pixels.data()) != kcomSuccess) {
    return "<no pixels>";
  }
  return pixels;
}

// The base class is given the plug-in's module and class ID, and the tests reach the plug-in
// through its `filter`.
class PngImport : public FilterPlugInTest {
 protected:
  PngImport() : FilterPlugInTest(PNG_IMPORT_MODULE, kPngImportClass) {}

  // Reads `file` as the format of `index`: 0 is PNG, 1 JNG and 2 MNG. The asset lives only for
  // this call, so what the tests look at afterwards must be held by `information`. `fork` stands
  // for the file's resource fork and is empty unless a test gives one.
  tResultCode read(const std::string& file, RecordingInformation* information, unsigned index = 0,
                   const std::string& fork = "") {
    JpegAsset asset(file, fork);
    return filter->readAssetInformation(&asset, index, information);
  }
};

// ---- Tables

TEST_F(PngImport, DeclaresThreeFormatsAndFifteenFields) {
  // The position in this table is the format index that the other tests hand to the filter, so the
  // order of the rows is part of what is checked.
  const struct {
    const char16_t *extension, *type, *name, *identifier;
  } formats[] = {
      {u"png", u"PNGf", u"PNG Image", u"image/png"},
      {u"jng", u"JNGf", u"JNG Image", u"image/x-jng"},
      {u"mng", u"MNGf", u"MNG Animation", u"video/mng"},
  };
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  ASSERT_EQ(std::size(formats), count);
  // The identifiers and priorities are asked for through further interfaces of the same filter
  // object. Each query hands out a counted reference, which its pointer releases at the end of the
  // test.
  CInterfacePtr<IFilter4> identifiers;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter4, reinterpret_cast<void**>(&identifiers)));
  CInterfacePtr<IFilter2> priorities;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter2, reinterpret_cast<void**>(&priorities)));
  for (unsigned index = 0; index < count; ++index) {
    SCOPED_TRACE(index);
    // One variable serves every getter of a turn. That works because textOf disposes each string
    // before the next getter overwrites the pointer; a getter added without textOf would leak.
    unsigned short* text = nullptr;
    ASSERT_EQ(kcomSuccess, filter->getIndDefaultExtension(index, &text));
    EXPECT_EQ(formats[index].extension, textOf(text));
    ASSERT_EQ(kcomSuccess, filter->getIndDefaultMacType(index, &text));
    EXPECT_EQ(formats[index].type, textOf(text));
    ASSERT_EQ(kcomSuccess, filter->getIndDefaultMacSignature(index, &text));
    EXPECT_EQ(u"8BIM", textOf(text));
    ASSERT_EQ(kcomSuccess, filter->getIndSupportedFormat(index, 0, &text));
    EXPECT_EQ(formats[index].name, textOf(text));
    ASSERT_EQ(kcomSuccess, identifiers->getIndSupportedFormatIdentifier(index, &text));
    EXPECT_EQ(formats[index].identifier, textOf(text));
    int priority = 0;
    ASSERT_EQ(kcomSuccess, priorities->getIndSupportedFormatPriority(index, &priority));
    EXPECT_EQ(1, priority);
  }

  const tExpectedField rows[] = {
      {&g_fidFileFormat, 0, 0x2A, 0},      {&g_fidFormatIdentifier, 0, 0x2A, 0},
      {&g_fidThumbnail, 6, 0x29, 0},       {&g_fidWidth, 3, 0x28, 0},
      {&g_fidHeight, 3, 0x28, 0},          {&g_fidHorizontalResolution, 3, 0x28, 0},
      {&g_fidVerticalResolution, 3, 0x28, 0}, {&g_fidColorMode, 7, 0x2A, 3},
      {&g_fidICCProfileName, 0, 0x28, 0},  {&g_fidCopyright, 0, 0x29, 0},
      {&g_fidCreatingSoftware, 0, 0x29, 0}, {&g_fidAuthor, 0, 0x29, 0},
      {&g_fidDescription, 0, 0x50, 0},     {&g_fidComments, 0, 0x2F, 0},
      {&g_fidTitle, 0, 0x29, 0},
  };
  expectFieldTable(filter, rows);
}

// ---- Recognition

TEST_F(PngImport, EachFormatIsRecognisedByItsIndexOnly) {
  const std::string png = image(2, 2);
  // The JNG and the MNG hold only a header and an end chunk, with no picture to decode. Reading
  // them still has to succeed, since a missing thumbnail does not fail a read.
  const std::string jng = file(kJNGSignature, {JHDR(3, 3), chunk("IEND", "")});
  const std::string mng = file(kMNGSignature, {MHDR(3, 3), chunk("MEND", "")});
  const struct {
    const char* name;
    std::string bytes;
    unsigned index;
    tResultCode expected;
  } cases[] = {
      {"PNG", png, 0, kcomSuccess},
      {"PNG as JNG", png, 1, kcomFailure},
      {"PNG as MNG", png, 2, kcomFailure},
      {"PNG of 8 bytes", kPNGSignature, 0, kcomFailure},
      {"PNG as index 3", png, 3, kcomFailure},
      {"JNG", jng, 1, kcomSuccess},
      {"JNG as PNG", jng, 0, kcomFailure},
      {"MNG", mng, 2, kcomSuccess},
      {"MNG as JNG", mng, 1, kcomFailure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingInformation information;
    ASSERT_EQ(c.expected, read(c.bytes, &information, c.index));
    // A refused file must not have set a single field, so the index is tested before anything is
    // reported.
    if (c.expected != kcomSuccess) {
      EXPECT_EQ(0u, information.count());
    }
  }
}

// ---- Reading

TEST_F(PngImport, ReadsTheFieldsOfTheChunks) {
  // The profile's own description differs from the chunk's name "own", so the expected "Studio
  // RGB" shows that the profile wins over the chunk.
  const std::string profile = icc_builder::profile(4, {{"desc", icc_builder::descTag("Studio RGB", u"")}});
  const std::string png =
      image(30, 20, {pHYs(2835, 5670, 1), iCCP("own", profile), tEXt("Title", "Harbour"), tEXt("Copyright", "(c) Me"),
                     tEXt("Software", "Painter"), iTXt("Author", "Zo\xC3\xAB"), zTXt("Description", "A\nB"),
                     tEXt("Comment", "note"), tEXt("Disclaimer", "not a field")});
  // 2835 pixels per metre times 0.0254 is 72.009 per inch, and 5670 gives 144.018. Width and
  // height are reported in inches, each with the resolution of its own axis: 30 / 72.009 is about
  // 0.417 and 20 / 144.018 about 0.139.
  RecordingInformation information;
  ASSERT_EQ(kcomSuccess, read(png, &information));
  EXPECT_NEAR(72.009, information.real(g_fidHorizontalResolution), 0.001);
  EXPECT_NEAR(144.018, information.real(g_fidVerticalResolution), 0.001);
  EXPECT_NEAR(30 / 72.009, information.real(g_fidWidth), 1e-4);
  EXPECT_NEAR(20 / 144.018, information.real(g_fidHeight), 1e-4);
  EXPECT_EQ(2, information.integer(g_fidColorMode));
  EXPECT_EQ("Studio RGB", information.text(g_fidICCProfileName));
  EXPECT_EQ("Harbour", information.text(g_fidTitle));
  EXPECT_EQ("(c) Me", information.text(g_fidCopyright));
  EXPECT_EQ("Painter", information.text(g_fidCreatingSoftware));
  EXPECT_EQ("Zo\xC3\xAB", information.text(g_fidAuthor));
  // Line feeds in the chunk arrive as carriage returns.
  EXPECT_EQ("A\rB", information.text(g_fidDescription));
  EXPECT_EQ("note", information.text(g_fidComments));
  EXPECT_EQ("PNG Image", information.text(g_fidFileFormat));
  EXPECT_EQ("image/png", information.text(g_fidFormatIdentifier));
}

TEST_F(PngImport, TheForksStringReplacesTheChunksSoftware) {
  using rsrc_builder::forkBytes;
  const std::string png = image(4, 4, {tEXt("Software", "Painter")});
  // A 'STR ' resource starts with a length byte: 7 for "Scanner". The string counts whatever its
  // resource ID, here 5 or 0. A length of 0, or of 9 with only four characters behind it, leaves
  // the chunk's "Painter" in place.
  const struct {
    const char* name;
    std::string fork;
    std::vector<std::string> refused;
    std::string expected;
  } cases[] = {
      {"no fork", "", {}, "Painter"},
      {"a string", forkBytes({{"STR ", 5, "", "\x07" "Scanner"}}), {}, "Scanner"},
      {"an empty string", forkBytes({{"STR ", 0, "", std::string(1, '\0')}}), {}, "Painter"},
      {"a string past its data", forkBytes({{"STR ", 0, "", "\x09" "Scan"}}), {}, "Painter"},
      {"a refused field", forkBytes({{"STR ", 0, "", "\x07" "Scanner"}}),
       {RecordingInformation::key(g_fidCreatingSoftware)}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingInformation information;
    // The refusals must be in place before the read. With the field refused, neither the fork's
    // text nor the chunk's gets in, and text() gives an empty string.
    information.refused.insert(c.refused.begin(), c.refused.end());
    ASSERT_EQ(kcomSuccess, read(png, &information, 0, c.fork));
    EXPECT_EQ(c.expected, information.text(g_fidCreatingSoftware));
  }
}

TEST_F(PngImport, ADamagedChunkSequenceStillGivesTheThumbnail) {
  // A chunk behind IEND that claims more bytes than the file holds.
  const std::string png = image(5, 3, {tEXt("Title", "lost")}) + u32be(4096) + "tEXt";
  RecordingInformation information;
  ASSERT_EQ(kcomSuccess, read(png, &information));
  // The title and the size stand in front of the damage, yet both are missing: a scan that fails
  // gives no fields at all, not the ones found so far. The thumbnail does not depend on the scan's
  // result.
  EXPECT_FALSE(information.has(g_fidTitle));
  EXPECT_FALSE(information.has(g_fidWidth));
  EXPECT_EQ("PNG Image", information.text(g_fidFileFormat));
  ASSERT_TRUE(information.pixmap(g_fidThumbnail));
  EXPECT_EQ(0u, pendingError());
}

// ---- Thumbnails and previews

TEST_F(PngImport, PNGThumbnailAndPreviewAreTheFullImage) {
  const std::string png = image(37, 9);
  u32 width = 0, height = 0;
  const std::string expected = libpngRGB(png, &width, &height);
  // Stops the test if libpng failed, because an empty `expected` would say nothing about the
  // filter. A row is 37 * 3 = 111 bytes, no multiple of 4, so padded rows would show up in the
  // comparison.
  ASSERT_EQ(37u * 9 * 3, expected.size());

  RecordingInformation information;
  ASSERT_EQ(kcomSuccess, read(png, &information));
  const CInterfacePtr<IPixmap> thumbnail = information.pixmap(g_fidThumbnail);
  ASSERT_TRUE(thumbnail);
  unsigned bits = 0, w = 0, h = 0;
  EXPECT_EQ(expected, pixelsOf(thumbnail, &bits, &w, &h));
  EXPECT_EQ(24u, bits);

  JpegAsset asset(png);
  CInterfacePtr<IPixmap> preview;
  // The 8 by 8 asked for does not shrink the preview: it comes back at 37 by 9, with the same
  // pixels as the thumbnail.
  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IPixmap, 8, 8, reinterpret_cast<void**>(&preview)));
  EXPECT_EQ(expected, pixelsOf(preview, &bits, &w, &h));
  EXPECT_EQ(37u, w);
  EXPECT_EQ(9u, h);
}

TEST_F(PngImport, MNGThumbnailAndPreviewAre32BitRGBA) {
  const std::string first = image(6, 4);
  const std::string animation = mng(6, 4, {embedded(first), embedded(image(6, 4, {tEXt("Title", "two")}))});
  RecordingInformation information;
  ASSERT_EQ(kcomSuccess, read(animation, &information, 2));
  // The embedded PNG carries the encoder's 2835 pixels per metre.
  EXPECT_NEAR(6 / 72.009, information.real(g_fidWidth), 1e-4);
  EXPECT_EQ("MNG Animation", information.text(g_fidFileFormat));
  const CInterfacePtr<IPixmap> thumbnail = information.pixmap(g_fidThumbnail);
  ASSERT_TRUE(thumbnail);
  unsigned bits = 0, width = 0, height = 0;
  const std::string pixels = pixelsOf(thumbnail, &bits, &width, &height);
  EXPECT_EQ(32u, bits);
  ASSERT_EQ(6u * 4 * 4, pixels.size());
  // The last four bytes are the pixel in column 5 of row 3, in the order red, green, blue, alpha.
  // The image is opaque, so alpha is FF.
  EXPECT_EQ(std::string("\x05\x03\x40\xFF", 4), pixels.substr(pixels.size() - 4));

  JpegAsset asset(animation);
  CInterfacePtr<IPixmap> preview;
  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 2, IID_IPixmap, 2, 2, reinterpret_cast<void**>(&preview)));
  // The preview was asked for at 2 by 2, but equal pixels mean all 6 * 4 * 4 = 96 bytes of the
  // thumbnail.
  EXPECT_EQ(pixels, pixelsOf(preview, &bits, &width, &height));
}

TEST_F(PngImport, PreviewsOfOtherInterfacesOrBadDataFail) {
  CBytesAsset asset(image(3, 3));
  // The pointer starts out as something other than null, so that the null expected after a failed
  // preview further down must come from the filter. The loop sets it again for each file.
  void* preview = &asset;
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&asset, 0, IID_IColorSyncPixmap, 0, 0, &preview));
  EXPECT_EQ(0, asset.opens) << "the file is not opened for an interface not served";

  std::string damaged = image(3, 3);
  // Behind the offset of the IDAT chunk lie 4 bytes of length and 4 of type, so + 8 reaches the
  // first data bytes. FF FF is no valid zlib header and the decode fails. Four bytes replace four,
  // which keeps all later chunks where they were.
  damaged.replace(firstIDAT(damaged) + 8, 4, "\xFF\xFF\xFF\xFF");
  for (const std::string& bytes : {damaged, kPNGSignature + "x"}) {
    JpegAsset bad(bytes);
    preview = &bad;
    EXPECT_EQ(kcomFailure, filter->getPreview(&bad, 0, IID_IPixmap, 0, 0, &preview));
    EXPECT_EQ(nullptr, preview);
    // Clears whatever error the failed preview left on the thread, so that it does not reach the
    // next file or test.
    uerResetError();
  }
}

TEST_F(PngImport, AThumbnailThatFailsLeavesNoErrorOnTheThread) {
  std::string damaged = image(6, 6, {tEXt("Title", "kept")});
  // Only image data is damaged. The chunk lengths still fit, so the scan reads the title while the
  // decode of the thumbnail fails.
  damaged.replace(firstIDAT(damaged) + 8, 4, "\xFF\xFF\xFF\xFF");
  RecordingInformation information;
  ASSERT_EQ(kcomSuccess, read(damaged, &information));
  EXPECT_EQ("kept", information.text(g_fidTitle));
  EXPECT_FALSE(information.pixmap(g_fidThumbnail));
  // The read as a whole succeeded, so the error of the failed decode must not stay pending for the
  // caller to find later.
  EXPECT_EQ(0u, pendingError());
}

}  // namespace
