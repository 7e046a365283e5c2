// The Photoshop filter plug-in, built as every filter is and created through
// the component registry by class ID: its interfaces and tables, the field
// values it reads from documents the tests build, its thumbnails and its
// previews.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <list>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "ICCProfileBuilder.h"
#include "IFieldSupport.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "JPEGTestImages.h"
#include "JpegTestDoubles.h"
#include "OptionsDouble.h"
#include "PsdFileBuilder.h"
#include "PsdTestSupport.h"
#include "RasterFilterOptions.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

using psd_builder::record;
using psd_file::tDocument;
using psd_file::u16be;
using psd_file::u32be;

// {20E66B21-0617-11D4-9039-0080AD80C556}
constexpr _GUID kPsdImportClass = {0x20E66B21, 0x0617, 0x11D4, {0x90, 0x39, 0x00, 0x80, 0xAD, 0x80, 0xC5, 0x56}};

// Takes over `units`: the text is copied into the returned string before uStringDispose frees the
// original, so a caller can reuse its pointer for the next call but must not read the old text
// again. A null pointer gives an empty string.
std::u16string textOf(unsigned short* units) {
  std::u16string text = units ? std::u16string(reinterpret_cast<const char16_t*>(units)) : u"";
  uStringDispose(units);
  return text;
}

// Starts from 0, so a call that leaves `number` untouched reads as no error pending. The preview
// test uses it to check that falling back to the stored thumbnail leaves nothing behind.
unsigned pendingError() {
  unsigned number = 0;
  uerGetError(&number);
  return number;
}

// A 4 x 2 RGB document whose pixels are 10, 20, 30 everywhere.
tDocument rgbDocument(const std::string& resources = "") {
  // The width and height go in before image(), which works out the row length from the width and
  // depth: 4 x ((8 + 7) / 8) = 4 bytes. Each plane is therefore 8 bytes for its two rows.
  tDocument document;
  document.width = 4;
  document.height = 2;
  document.resources = resources;
  document.image({std::string(8, char(10)), std::string(8, char(20)), std::string(8, char(30))});
  return document;
}

// A thumbnail resource's data: its 28-byte header, then `data`.
std::string thumbnailData(u32 format, u32 width, u32 height, u16 bits, const std::string& data) {
  // Rows are padded to a multiple of four bytes. For 2 pixels of 24 bits, (48 + 31) / 32 = 2
  // words, so 8 bytes for 6 bytes of samples.
  const u32 widthBytes = (width * bits + 31) / 32 * 4;
  // Six u32 and two u16 make up the 28 bytes. The fifth value is the unpacked size, and the sixth
  // is the size of `data` as stored. They agree for a raw thumbnail (8 and 8) but usually differ
  // for a JPEG.
  return u32be(format) + u32be(width) + u32be(height) + u32be(widthBytes) + u32be(widthBytes * height) +
         u32be(u32(data.size())) + u16be(bits) + u16be(1) + data;
}

// A raw 24-bit thumbnail of 2 x 1 pixels, stored blue, green, red, with
// its row padded to 8 bytes.
const std::string kRawThumbnail = thumbnailData(0, 2, 1, 24, std::string("\x03\x02\x01\x06\x05\x04\0\0", 8));

class PsdImport : public FilterPlugInTest {
 protected:
  PsdImport() : FilterPlugInTest(PSD_IMPORT_MODULE, kPsdImportClass) {}

  // The asset stays as long as the test: the thumbnail holds on to it.
  tResultCode read(const std::string& file, u32 formatIndex, RecordingInformation* information) {
    // A std::list keeps its elements where they are as it grows, so the address given to the
    // filter for one read stays valid through later reads in the same test.
    return filter->readAssetInformation(&assets.emplace_back(file), formatIndex, information);
  }

  // Belongs to the fixture and so outlives the RecordingInformation objects local to each test,
  // which can hold a thumbnail that still refers to its asset.
  std::list<CPsdAsset> assets;
};

// ---- Interfaces and tables

TEST_F(PsdImport, OffersTheFilterInterfacesOnly) {
  const _GUID offered[] = {IID_IPlugInModule, IID_IFieldSupport, IID_IFieldSupport2, IID_IFieldSupport4,
                           IID_IFilter1,      IID_IFilter2,      IID_IFilter3,       IID_IFilter4};
  for (const _GUID& iid : offered) {
    CInterfacePtr<IUnknown> part;
    EXPECT_EQ(kcomSuccess, filter->QueryInterface(iid, reinterpret_cast<void**>(&part))) << CXString(iid).getCharBuf();
  }
  // These three must be refused. `part` is a raw pointer rather than a CInterfacePtr so that the
  // test can see that the refusal left it null.
  for (const _GUID& iid : {IID_ISubFilter, IID_IFieldSupport3, IID_ICategoryFieldSupport}) {
    void* part = nullptr;
    EXPECT_EQ(kcomNoInterface, filter->QueryInterface(iid, &part)) << CXString(iid).getCharBuf();
    EXPECT_EQ(nullptr, part);
  }
  // The lookup fills at most 64 class IDs, and the search covers only the first `returned` of
  // them, since the rest of the array is still zero.
  _GUID filters[64] = {};
  unsigned returned = 0, total = 0;
  ASSERT_EQ(1, comregGetComponentsOfCategory(&CATID_FilterModule, filters, 64, &returned, &total));
  EXPECT_NE(filters + returned, std::find(filters, filters + returned, kPsdImportClass));
}

TEST_F(PsdImport, DeclaresTwoFormatsWithTheirPrioritiesAndEighteenFields) {
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  EXPECT_EQ(2u, count);
  CInterfacePtr<IFilter2> priorities;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter2, reinterpret_cast<void**>(&priorities)));
  // The order of the rows is the format index used throughout these tests: 0 for PSD, 1 for PSB.
  // It is also what `formatIndex` means in read() and getPreview().
  const struct {
    const char16_t* extension;
    const char16_t* macType;
    int priority;
  } rows[] = {{u"psd", u"8BPS", 1}, {u"psb", u"8BPB", 0}};
  for (unsigned index = 0; index < 2; ++index) {
    unsigned short* text = nullptr;
    ASSERT_EQ(kcomSuccess, filter->getIndDefaultExtension(index, &text));
    EXPECT_EQ(rows[index].extension, textOf(text));
    ASSERT_EQ(kcomSuccess, filter->getIndDefaultMacType(index, &text));
    EXPECT_EQ(rows[index].macType, textOf(text));
    ASSERT_EQ(kcomSuccess, filter->getIndDefaultMacSignature(index, &text));
    EXPECT_EQ(u"8BIM", textOf(text));
    // Begins at -1, which neither row expects, so a priority that was not written cannot pass for
    // the 0 of PSB.
    int priority = -1;
    ASSERT_EQ(kcomSuccess, priorities->getIndSupportedFormatPriority(index, &priority));
    EXPECT_EQ(rows[index].priority, priority);
  }
  CInterfacePtr<IFieldSupport> fields;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&fields)));
  ASSERT_EQ(kcomSuccess, fields->countFields(&count));
  EXPECT_EQ(18u, count);
  _GUID last = {};
  // Indexes count from zero, so 17 is the last of the 18 fields.
  ASSERT_EQ(kcomSuccess, fields->getIndFieldID(17, &last));
  EXPECT_EQ(g_fidCreatingSoftware, last);
}

TEST_F(PsdImport, RefusesOtherFilesAndTheOtherVersion) {
  tDocument psb = rgbDocument();
  psb.version = 2;
  // Each case breaks one condition. The first has the right signature and version but ends after
  // six bytes, its length given explicitly because the string holds a zero byte. The next two are
  // well-formed documents asked for under the other format's index, and index 2 lies past the two
  // declared formats.
  const struct {
    const char* label;
    std::string file;
    u32 formatIndex;
  } cases[] = {
      {"six bytes", std::string("8BPS\0\1", 6), 0}, {"PSB as PSD", psb.bytes(), 0},
      {"PSD as PSB", rgbDocument().bytes(), 1},     {"another index", rgbDocument().bytes(), 2},
      {"not Photoshop", std::string(64, 'x'), 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    RecordingInformation information;
    EXPECT_EQ(kcomFailure, read(test.file, test.formatIndex, &information));
    // The refusal has to come before the first field is set, so that a failed read leaves no
    // partial description.
    EXPECT_EQ(0u, information.count());
  }
}

// ---- Field values

struct tExpected {
  _GUID field;
  char kind;  // 'r' real, 'i' integer or enumeration, 't' text, '-' unset
  std::string value;
};

// Turns a recorded field into text so that one table can hold reals, integers and strings. A
// missing field gives "unset" whatever its kind. A field marked '-' that was set after all falls
// to the default branch and shows its text, which then differs from "unset".
std::string valueOf(RecordingInformation& information, const tExpected& expected) {
  if (!information.has(expected.field)) return "unset";
  char real[32];
  switch (expected.kind) {
    case 'r':
      // %g keeps six significant digits, so the expected values are rounded the same way: 4 / 72
      // is written 0.0555556 and 2 / 72 is 0.0277778.
      std::snprintf(real, sizeof real, "%g", information.real(expected.field));
      return real;
    case 'i':
      return std::to_string(information.integer(expected.field));
    default:
      return information.text(expected.field);
  }
}

tDocument withMode(u16 mode, u16 channels, std::string colorModeData = "") {
  tDocument document = rgbDocument();
  document.mode = mode;
  document.channels = channels;
  document.colorModeData = std::move(colorModeData);
  // Replaces the three planes from rgbDocument() with one 8-byte plane per channel, so that the
  // image data matches the new channel count.
  document.image(std::vector<std::string>(channels, std::string(8, char(40))));
  return document;
}

// Writes a layer count with no layer records behind it, so the expected number can come only from
// the count itself. A negative count is legal in the format, and its absolute value is the number
// of layers.
tDocument withLayerCount(int16_t count, bool psb) {
  tDocument document = rgbDocument();
  // The version decides whether bytes() writes the section length in four or eight bytes, so it
  // has to agree with the `psb` passed to layerSection().
  document.version = psb ? 2 : 1;
  document.layers = psd_file::layerSection({}, psb, count);
  return document;
}

TEST_F(PsdImport, FillsTheFieldsFromTheHeaderAndTheImageResources) {
  // One 26-byte path record. The cases reuse it under several resource IDs because only the number
  // of path resources and their names matter to the fields.
  const std::string path = u16be(6) + std::string(24, '\0');
  const std::string profile = icc_builder::profile(4, {{"desc", icc_builder::descTag("Studio RGB", u"")}});
  // The same pixels with compression 1. Each row of four equal bytes packs to two, the count byte
  // 1 - 4 = -3 and then the value, after a table of six row sizes.
  tDocument packBits = rgbDocument();
  packBits.image({std::string(8, char(10)), std::string(8, char(20)), std::string(8, char(30))}, 1);
  // Each case lists only the fields it is about. Width and height are pixels divided by
  // resolution, with 72 used when the document has none. Resolutions are 16.16 fixed point, hence
  // 300 << 16. Multichannel documents follow their channel count: four give the same model as
  // CMYK, two the same as greyscale. Paths without a named clipping path give the fixed text
  // "Clipping path".
  const struct {
    const char* label;
    tDocument document;
    std::vector<tExpected> expected;
  } cases[] = {
      {"no resolution",
       rgbDocument(),
       {{g_fidHorizontalResolution, 'r', "72"},
        {g_fidVerticalResolution, 'r', "72"},
        {g_fidWidth, 'r', "0.0555556"},
        {g_fidHeight, 'r', "0.0277778"},
        {g_fidColorChannels, 'i', "3"},
        {g_fidBitsPerChannel, 'i', "8"},
        {g_fidColorMode, 'i', "2"},
        {g_fidColorModel, 'i', "1"},
        {g_fidCompression, 't', "None"},
        {g_fidNumberOfPaths, 'i', "0"},
        {g_fidClippingPath, '-', "unset"},
        {g_fidNumberOfLayers, '-', "unset"},
        {g_fidImageURL, '-', "unset"}}},
      {"resolution",
       rgbDocument(record(1005, psd_builder::resolution(300 << 16, 150 << 16))),
       {{g_fidHorizontalResolution, 'r', "300"}, {g_fidVerticalResolution, 'r', "150"}}},
      {"paths without clipping path",
       rgbDocument(record(2000, path) + record(2001, path)),
       {{g_fidClippingPath, 't', "Clipping path"}, {g_fidNumberOfPaths, 'i', "2"}}},
      {"named clipping path",
       rgbDocument(record(2000, path, "Edge") + record(2999, std::string("\x04"
                                                                         "Edge\0\1",
                                                                         7))),
       {{g_fidClippingPath, 't', "Edge"}, {g_fidNumberOfPaths, 'i', "1"}}},
      {"PackBits", packBits, {{g_fidCompression, 't', "PackBits"}}},
      {"indexed",
       withMode(kpsdModeIndexed, 1, std::string(768, '\0')),
       {{g_fidColorModel, '-', "unset"}, {g_fidColorMode, 'i', "2"}}},
      {"multichannel of 4",
       withMode(kpsdModeMultichannel, 4),
       {{g_fidColorModel, 'i', "3"}, {g_fidColorMode, 'i', "2"}, {g_fidColorChannels, 'i', "4"}}},
      {"multichannel of 2",
       withMode(kpsdModeMultichannel, 2),
       {{g_fidColorModel, 'i', "0"}, {g_fidColorMode, 'i', "1"}}},
      {"greyscale", withMode(kpsdModeGrayscale, 1), {{g_fidColorModel, 'i', "0"}, {g_fidColorMode, 'i', "1"}}},
      {"CMYK", withMode(kpsdModeCMYK, 4), {{g_fidColorModel, 'i', "3"}}},
      {"Lab", withMode(kpsdModeLab, 3), {{g_fidColorModel, 'i', "4"}}},
      {"HSL", withMode(kpsdModeHSL, 3), {{g_fidColorModel, 'i', "11"}}},
      {"HSB", withMode(kpsdModeHSB, 3), {{g_fidColorModel, 'i', "12"}}},
      {"duotone", withMode(kpsdModeDuotone, 1, std::string(16, '\0')), {{g_fidColorModel, 'i', "10"}}},
      {"layer count -3", withLayerCount(-3, false), {{g_fidNumberOfLayers, 'i', "3"}}},
      {"software",
       rgbDocument(record(1057, psd_builder::versionInfo(u"Painter", u"Painter 7.0"))),
       {{g_fidCreatingSoftware, 't', "Painter 7.0"}}},
      {"URL", rgbDocument(record(1035, "http://example.org/a")), {{g_fidImageURL, 't', "http://example.org/a"}}},
      {"ICC profile", rgbDocument(record(1039, profile)), {{g_fidICCProfileName, 't', "Studio RGB"}}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    // A new recorder for each case, so that a value set by one document cannot satisfy the next.
    RecordingInformation information;
    ASSERT_EQ(kcomSuccess, read(test.document.bytes(), 0, &information));
    EXPECT_EQ("Photoshop Document", information.text(g_fidFileFormat));
    for (const tExpected& expected : test.expected) {
      EXPECT_EQ(expected.value, valueOf(information, expected)) << RecordingInformation::key(expected.field);
    }
  }
}

TEST_F(PsdImport, ReadsThePsbLayerCountAfterItsEightByteLength) {
  RecordingInformation information;
  // In a PSB the layer info opens with 00 00 00 00 00 00 00 02, then the count FF FD. Reading the
  // length as four bytes would give 0 and lose the count.
  ASSERT_EQ(kcomSuccess, read(withLayerCount(-3, true).bytes(), 1, &information));
  EXPECT_EQ(3, information.integer(g_fidNumberOfLayers));
  EXPECT_EQ("Photoshop Large Document", information.text(g_fidFileFormat));
}

TEST_F(PsdImport, AColourModeAboveNineSetsOnlyTheFileFormat) {
  RecordingInformation information;
  // An unknown colour mode is not a failure: the read succeeds but stops at two fields, leaving
  // out the dimensions and the colour description.
  ASSERT_EQ(kcomSuccess, read(withMode(10, 3).bytes(), 0, &information));
  EXPECT_EQ(2u, information.count());
  EXPECT_EQ("application/x-photoshop", information.text(g_fidFormatIdentifier));
}

// ---- Thumbnails

struct tPicture {
  unsigned bits = 0, width = 0, height = 0;
  std::vector<u8> pixels;
  // Stays 0 when the pixmap does not offer IMultiPage, which tells such a pixmap apart from a
  // multi-page one holding a single page.
  unsigned pages = 0;
};

tPicture pictureOf(IPixmap* pixmap) {
  tPicture picture;
  // With no pixmap, or one that cannot describe itself, the result has no pixels and no pages, so
  // the caller's size checks fail instead of the helper crashing.
  if (!pixmap || pixmap->getInfo(&picture.bits, &picture.width, &picture.height) != kcomSuccess) return picture;
  picture.pixels = pixelsOf(pixmap, picture.bits, 0, 0, picture.width, picture.height);
  CInterfacePtr<IMultiPage> pages;
  if (pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)) == kcomSuccess) {
    pages->getPageCount(&picture.pages);
  }
  return picture;
}

TEST_F(PsdImport, ReadsTheFieldsOfADocumentImageMagickWrites) {
  const TestFolder folder;
  const std::string path = folder.path("fields.psd");
  const std::string command =
      std::string(CONVERT_PROGRAM) + " -size 5x3 xc:blue -depth 8 -units PixelsPerInch -density 300 '" + path + "'";
  // A nonzero status from the shell fails the test here, before an absent file could be read as an
  // empty document.
  ASSERT_EQ(0, std::system(command.c_str())) << command;
  std::ifstream file(path, std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  RecordingInformation information;
  ASSERT_EQ(kcomSuccess, read(bytes, 0, &information));
  // ImageMagick stores the resolution to the nearest 1/65536 above.
  EXPECT_NEAR(300.0, information.real(g_fidHorizontalResolution), 1e-4);
  EXPECT_NEAR(5.0 / 300.0, information.real(g_fidWidth), 1e-8);
  EXPECT_EQ(3, information.integer(g_fidColorChannels));
  EXPECT_EQ(8, information.integer(g_fidBitsPerChannel));
  EXPECT_EQ(1, information.integer(g_fidColorModel));
  const tPicture picture = pictureOf(information.pixmap(g_fidThumbnail));
  EXPECT_EQ(5u, picture.width);
  // The first pixel as red, green, blue: pure blue is 0, 0, 255.
  EXPECT_EQ((std::vector<u8>{0, 0, 255}), std::vector<u8>(picture.pixels.begin(), picture.pixels.begin() + 3));
}

TEST_F(PsdImport, ThumbnailsComeFromTheSourcesInTheOrderOfTheOption) {
  const std::string raw = record(1033, kRawThumbnail);
  const std::string jfif = record(1036, thumbnailData(1, 8, 4, 24, encodedImage(8, 4, 24)));
  // The header says 6 x 3 while the JPEG inside is 8 x 4. The header's size is the one the
  // thumbnail must have.
  const std::string jfifOtherSize = record(1036, thumbnailData(1, 6, 3, 24, encodedImage(8, 4, 24)));
  // Format 5 is neither the raw 0 nor the JPEG 1 of the records above, so this source fails and
  // the composite is rendered instead.
  const std::string otherFormat = record(1036, thumbnailData(5, 2, 1, 24, std::string(8, '\0')));
  psd_file::tLayer layer;
  layer.bottom = 1;
  layer.right = 1;
  layer.channels = {{0, "a"}, {1, "b"}, {2, "c"}};
  // Carries both a stored 2 x 1 thumbnail and a layer, so a 4 x 2 result with one page shows that
  // source 0 ignored both.
  tDocument layered = rgbDocument(raw);
  layered.layers = psd_file::layerSection({layer});
  // The stored raw thumbnail is 2 x 1 and the composite 4 x 2, so the size alone tells which
  // source was used. Under source 2 the stored one is passed over when 256 is asked for and taken
  // when 2 is. A render asked for at 256 stays 4 x 2: it is not enlarged.
  const struct {
    const char* label;
    int source, size;
    std::string file;
    unsigned width, height;
  } cases[] = {
      {"source 0: the composite at full size, without layers", 0, 2, layered.bytes(), 4, 2},
      {"source 1 without stored thumbnail renders", 1, 256, rgbDocument().bytes(), 4, 2},
      {"source 1 takes the stored one", 1, 256, rgbDocument(raw).bytes(), 2, 1},
      {"source 2 passes over a small stored one", 2, 256, rgbDocument(raw).bytes(), 4, 2},
      {"source 2 takes one large enough", 2, 2, rgbDocument(raw).bytes(), 2, 1},
      {"JFIF decoded", 1, 256, rgbDocument(jfif).bytes(), 8, 4},
      {"JFIF scaled to its header", 1, 256, rgbDocument(jfifOtherSize).bytes(), 6, 3},
      {"another format fails that source", 1, 256, rgbDocument(otherFormat).bytes(), 4, 2},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    // The options have to be in place before read(), since the thumbnail is made while the fields
    // are being filled.
    useThumbnails(test.source, test.size);
    RecordingInformation information;
    ASSERT_EQ(kcomSuccess, read(test.file, 0, &information));
    const tPicture picture = pictureOf(information.pixmap(g_fidThumbnail));
    EXPECT_EQ(test.width, picture.width);
    EXPECT_EQ(test.height, picture.height);
    if (test.source == 0) {
      EXPECT_EQ(1u, picture.pages);
    }
  }
}

TEST_F(PsdImport, ARawThumbnailComesOutRedGreenBlue) {
  useThumbnails(1, 256);
  RecordingInformation information;
  ASSERT_EQ(kcomSuccess, read(rgbDocument(record(1033, kRawThumbnail)).bytes(), 0, &information));
  const tPicture picture = pictureOf(information.pixmap(g_fidThumbnail));
  EXPECT_EQ(24u, picture.bits);
  // The stored row 03 02 01 06 05 04 00 00 has each pixel's bytes reversed and its two padding
  // bytes dropped.
  EXPECT_EQ((std::vector<u8>{1, 2, 3, 4, 5, 6}), picture.pixels);
}

TEST_F(PsdImport, AThumbnailFieldRefusedIsNotMade) {
  RecordingInformation information;
  // The recorder refuses fields by key. The refusal must cost only the thumbnail: the read still
  // succeeds and the width is still set.
  information.refused.insert(RecordingInformation::key(g_fidThumbnail));
  ASSERT_EQ(kcomSuccess, read(rgbDocument().bytes(), 0, &information));
  EXPECT_FALSE(information.has(g_fidThumbnail));
  EXPECT_TRUE(information.has(g_fidWidth));
}

// ---- Previews

// An asset that must not be opened.
class CUnopenedAsset final : public CTestCounted<CAssetAccessStub> {
 public:
  CUnopenedAsset() : CTestCounted(IID_IUnknown) {}
  // Claims to have data, so that a filter wanting to read it would go on to getDataStream() and be
  // caught there.
  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int, IDataStream** out) override {
    // ADD_FAILURE marks the test as failed without stopping it, so the method can still return a
    // null stream and an ordinary failure code.
    ADD_FAILURE() << "opened";
    *out = nullptr;
    return kcomFailure;
  }

 private:
  // Nothing to free, because the asset is a local variable of its test.
  void released(u32) override {}
};

TEST_F(PsdImport, PreviewsAreTheCompositeWithItsLayersOrTheStoredThumbnail) {
  psd_file::tLayer layer;
  layer.bottom = 1;
  layer.right = 1;
  layer.channels = {{0, "a"}, {1, "b"}, {2, "c"}};
  tDocument layered = rgbDocument();
  layered.layers = psd_file::layerSection({layer});
  // Compression 2 is not decoded: the composite fails.
  tDocument zipped = rgbDocument(record(1033, kRawThumbnail));
  // Set after image() has filled the data, so only the compression number changes. The stored
  // thumbnail is then the one picture left to show.
  zipped.compression = 2;
  // Two pages are the composite and its single layer, unlike the thumbnail of source 0, which has
  // one. The stored thumbnail is no multi-page pixmap, hence 0.
  const struct {
    const char* label;
    std::string file;
    unsigned width, pages;
  } cases[] = {{"composite with layer pages", layered.bytes(), 4, 2}, {"stored thumbnail", zipped.bytes(), 2, 0}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    CPsdAsset asset(test.file);
    void* preview = nullptr;
    ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IPixmap, 1, 1, &preview));
    // getPreview() hands over a reference through the void pointer. The smart pointer takes its
    // own first, and only then is the one handed over released; in the opposite order the pixmap
    // could be destroyed before it is examined.
    CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(preview));
    static_cast<IPixmap*>(preview)->Release();
    const tPicture picture = pictureOf(pixmap);
    EXPECT_EQ(test.width, picture.width);
    EXPECT_EQ(test.pages, picture.pages);
    // In the second case the composite has failed along the way, yet since a preview was found, no
    // error may stay pending.
    EXPECT_EQ(0u, pendingError());
  }
}

TEST_F(PsdImport, AColourManagedPreviewIsTheProfileCarryingForm) {
  CPsdAsset asset(rgbDocument().bytes());
  void* preview = nullptr;
  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IColorSyncPixmap, 0, 0, &preview));
  // The same hand-over of the reference as for a plain pixmap, with the cast matching the
  // interface that was requested.
  CInterfacePtr<IColorSyncPixmap> pixmap(static_cast<IColorSyncPixmap*>(preview));
  static_cast<IColorSyncPixmap*>(preview)->Release();
  CInterfacePtr<IICCPixmap> icc;
  // The colour space is read through IICCPixmap, whose getInfo() returns it along with the depth
  // and size.
  ASSERT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&icc)));
  unsigned bits = 0, width = 0, height = 0;
  tICCColorSpace space = 0;
  ASSERT_EQ(kcomSuccess, icc->getInfo(&bits, &width, &height, &space));
  EXPECT_EQ(4u, width);
  EXPECT_EQ(6u, space);  // RGB
}

TEST_F(PsdImport, AnotherPreviewInterfaceIsNotImplementedWithoutOpening) {
  CUnopenedAsset asset;
  void* preview = nullptr;
  // IID_IFilter1 is a real interface of the filter itself but not a kind of preview, so it has to
  // be turned down by its ID before the asset is touched.
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&asset, 0, IID_IFilter1, 0, 0, &preview));
}

TEST_F(PsdImport, APreviewOfAnotherFileFails) {
  CPsdAsset asset(std::string(64, 'x'));
  void* preview = nullptr;
  EXPECT_EQ(kcomFailure, filter->getPreview(&asset, 0, IID_IPixmap, 0, 0, &preview));
  // After a failure the pointer is still null, so the caller has no reference to release.
  EXPECT_EQ(nullptr, preview);
}

}  // namespace
