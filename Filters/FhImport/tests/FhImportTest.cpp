// The FreeHand filter plug-in as the filter manager drives it: created by
// class ID through the component registry, initialised with the filter
// tests' host, whose format list leads its IPTC calls to a recording
// double, reading documents the tests write, with resource forks in side
// files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "FreeHandFileBuilder.h"
#include "IPixmap.h"
#include "PictBuilder.h"
#include "RasterFilterOptions.h"
#include "RecordingAssetInformation.h"
#include "ResourceForkBuilder.h"
#include "TestErrors.h"
#include "TestFileAsset.h"
#include "TestPaths.h"

namespace {

using namespace fh_builder;

// {EF7C8398-F781-11D4-AE93-0050E4203624}
constexpr _GUID kFhImportClass = {0xEF7C8398, 0xF781, 0x11D4, {0xAE, 0x93, 0x00, 0x50, 0xE4, 0x20, 0x36, 0x24}};
// {22951351-E54D-11D4-B4EA-0050BAEBA6C7}
constexpr _GUID kRefusePreviewOption = {
    0x22951351, 0xE54D, 0x11D4, {0xB4, 0xEA, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// No picture written by these tests is 64 pixels wide, so this width shows that the thumbnail fell
// back to the default icon.
constexpr unsigned kDefaultIconSide = 64;
constexpr unsigned kNoPreviewError = 5;

// The values are the format indices handed to the filter, so their order must be that of the
// plug-in's format table, where version 3 comes after version 10.
enum tFormat : unsigned { kFH5, kFH7, kFH8, kFH9, kFH10, kFH3, kFH11, kFormatCount };

typedef std::vector<u8> tPixels;

// A 4-entry palette: red, green, blue, white.
const std::string kPalette("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);

// A block of `width` x `height` whose pixel (x, y) has index (x + y) % 4,
// rows padded to `rowBytes` with index 3.
tPreviewBlock indexedBlock(u32 width, u32 height, u32 rowBytes) {
  tPreviewBlock block;
  block.width = width, block.height = height, block.rowBytes = rowBytes, block.palette = kPalette;
  for (u32 y = 0; y < height; ++y) {
    // Padding gets index 3, which is white, so a reader that takes the width for the row length
    // picks up shifted colours from the second row on.
    for (u32 x = 0; x < rowBytes; ++x) block.rows += char(x < width ? (x + y) % 4 : 3);
  }
  return block;
}

// The index is reduced modulo 4 as in indexedBlock, so a test can pass x + y directly.
const tPixels& paletteColour(u32 index) {
  static const tPixels kColours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  return kColours[index % 4];
}

// The side doubles as a label: the tests recognise which picture was chosen by the width of the
// resulting pixmap.
std::string pictOfSide(int side) {
  return pict_builder::PictBuilder(2, {0, 0, side, side})
      .op(0x1A)
      .color(0, 0xFFFF, 0)
      .op(0x31)
      .rect({0, 0, side, side})
      .finish();
}

// An envelope of the service text, the preview datasets, the document
// of `document` signature and a caption.
std::string envelope(const std::string& service, const std::vector<std::string>& previews,
                     const std::string& document, const std::string& caption = "A caption") {
  // An empty service or document leaves its dataset out, so recognition can be tested by either
  // one alone. The keyword is placed after the document, and a reader reaches it only by stepping
  // over the document's data correctly.
  std::string file = envelopeStart();
  if (!service.empty()) file += dataset(1, 30, service);
  file += dataset(2, 120, caption);
  for (const std::string& preview : previews) file += dataset(2, 202, preview);
  if (!document.empty()) file += dataset(8, 10, document + std::string(64, '\x22'));
  return file + dataset(2, 25, "keyword");
}

// A 24-bit BMP of 3 x 2 pixels: bottom row blue, green, red; top row
// white, black, grey (each row padded to 12 bytes).
std::string bitmap24() {
  const std::string bottom("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00", 12);
  const std::string top("\xFF\xFF\xFF\x00\x00\x00\x80\x80\x80\x00\x00\x00", 12);
  return bitmap(3, 2, 24, bottom + top);
}

// An 8-bit BMP of 2 x 1 pixels of entries 1 and 0 of a two-entry table.
std::string bitmap8() {
  // Table entries are stored blue, green, red and an unused byte, so entry 0 is the RGB colour 30
  // 20 10.
  const std::string colors("\x10\x20\x30\x00\x40\x50\x60\x00", 8);
  return bitmap(2, 1, 8, std::string("\x01\x00\x00\x00", 4), colors);
}

// A missing pixmap gives 0, which lets one comparison cover both the absence of a picture and its
// width.
unsigned widthOf(IPixmap* pixmap) {
  unsigned depth = 0, width = 0, height = 0;
  return pixmap && pixmap->getInfo(&depth, &width, &height) == kcomSuccess ? width : 0;
}

// The buffer has exactly three bytes per pixel with no row padding, and its size is passed along:
// a 4 x 2 rectangle takes 24 bytes.
tPixels pixelsOf(IPixmap* pixmap, unsigned left, unsigned top, unsigned right, unsigned bottom) {
  tPixels pixels(size_t(right - left) * (bottom - top) * 3);
  EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(left, top, right, bottom, unsigned(pixels.size()), pixels.data()));
  return pixels;
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes each document to a folder and drives the filter through its interface. The helpers build
// on one another: file gives a path, readAs and previewOf open it as a new asset, and thumbnailOf
// picks the thumbnail out of what readAs recorded.
class FhImport : public FilterPlugInTest {
 protected:
  FhImport() : FilterPlugInTest(FH_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kFhImportClass) {}

  std::string file(const std::string& bytes, const std::string& fork = "") {
    // The counter gives each document of a test its own name, so a later file cannot overwrite an
    // earlier one or pair up with its resource fork.
    const std::string name = "document" + std::to_string(m_files++) + ".fh";
    const std::string path = folder.writeFile(name, bytes);
    if (!fork.empty()) folder.writeFile(name + ".rsrc", fork);
    return path;
  }
  tResultCode readAs(const std::string& path, unsigned format, CRecordingAssetInformation* info) {
    CTestFileAsset asset(path);
    const tResultCode result = filter->readAssetInformation(&asset, format, info);
    // Checked after each read, refused or accepted, so a reference leaked on an early return is
    // found too.
    EXPECT_EQ(0u, asset.held()) << "the filter gives the asset back";
    return result;
  }
  CInterfacePtr<IPixmap> thumbnailOf(const std::string& path, unsigned format) {
    CRecordingAssetInformation* info = fresh();
    EXPECT_EQ(kcomSuccess, readAs(path, format, info));
    return info->pixmap(g_fidThumbnail);
  }
  // The preview, and the error the call left.
  CInterfacePtr<IPixmap> previewOf(const std::string& path, unsigned format, tResultCode expected,
                                   unsigned* error = nullptr) {
    CTestFileAsset asset(path);
    void* out = nullptr;
    // The error is cleared first, so the number taken below stems from this call and not from an
    // earlier one.
    uerResetError();
    EXPECT_EQ(expected, filter->getPreview(&asset, format, IID_IPixmap, 0, 0, &out));
    const unsigned number = takeError();
    if (error) *error = number;
    CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(out));
    // The smart pointer holds a reference of its own; this gives back the one that getPreview
    // handed out.
    if (out) static_cast<IPixmap*>(out)->Release();
    return pixmap;
  }
  // A JPEG of `width` x `height` grey pixels made by cjpeg.
  std::string jpeg(unsigned width, unsigned height) {
    const std::string base = folder.path("preview");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before cjpeg opens it.
    std::ofstream(base + ".pgm", std::ios::binary)
        << "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" + std::string(width * height, '\x80');
    const std::string command = std::string(CJPEG_PROGRAM) + " -outfile " + base + ".jpg " + base + ".pgm";
    // A failed run gives an empty string, which the calling test must check before it uses the
    // picture.
    return std::system(command.c_str()) == 0 ? readWhole(base + ".jpg") : std::string();
  }

 private:
  unsigned m_files = 0;
};

// Versions 10 and 11 begin with the same four bytes, so the datasets alone tell them apart. One
// case has text after "FreeHand10", since the service name is compared as a prefix; in another the
// service is "Other" and the document's signature has to decide.
TEST_F(FhImport, EachVersionIsAcceptedUnderItsOwnFormatOnly) {
  const tPreviewBlock block = indexedBlock(2, 2, 2);
  const struct {
    const char* name;
    std::string bytes;
    tFormat format;
    const char* formatName;
    const char* identifier;
  } kCases[] = {
      {"version 5", documentWithPreview("AGD1", block), kFH5, "FreeHand 5 Document", "image/fh5"},
      {"version 7", documentWithPreview("AGD2", block), kFH7, "FreeHand 7 Document", "image/fh7"},
      {"version 8", documentWithPreview("AGD3", block), kFH8, "FreeHand 8 Document", "image/fh8"},
      {"version 9", documentWithPreview("AGD4", block), kFH9, "FreeHand 9 Document", "image/fh9"},
      {"version 3", documentWithPreview("FH31", block), kFH3, "FreeHand 3 Document", "image/fh3"},
      {"version 10 by its service", envelope("FreeHand10 Macintosh", {}, ""), kFH10, "FreeHand 10 Document",
       "image/fh10"},
      {"version 10 by its document", envelope("", {}, "AGD5"), kFH10, "FreeHand 10 Document", "image/fh10"},
      {"version 11 by its service", envelope("FreeHand11", {}, ""), kFH11, "FreeHand 11 Document", "image/fh11"},
      {"version 11 by its document", envelope("Other", {}, "AGD6"), kFH11, "FreeHand 11 Document", "image/fh11"},
  };
  for (const auto& c : kCases) {
    const std::string path = file(c.bytes);
    // Each document is offered under the seven formats in turn, so acceptance under a neighbouring
    // version fails the test as surely as refusal under its own.
    for (unsigned format = 0; format < kFormatCount; ++format) {
      SCOPED_TRACE(std::string(c.name) + " as format " + std::to_string(format));
      CRecordingAssetInformation* info = fresh();
      const bool expected = format == c.format;
      ASSERT_EQ(expected ? kcomSuccess : kcomFailure, readAs(path, format, info));
      if (!expected) {
        EXPECT_EQ(0u, info->count()) << "a refusal writes nothing";
        continue;
      }
      EXPECT_EQ(c.formatName, info->text(g_fidFileFormat));
      EXPECT_EQ(c.identifier, info->text(g_fidFormatIdentifier));
      // The envelopes here carry no preview, so their thumbnail is the default image; the other
      // cases take theirs from the block.
      EXPECT_TRUE(info->pixmap(g_fidThumbnail));
    }
  }
}

TEST_F(FhImport, TheIndexedPreviewDeliversItsPaletteColoursFromAnyColumn) {
  // Rows of 16 bytes for 14 pixels keep the width and the row length apart.
  const std::string path = file(documentWithPreview("AGD3", indexedBlock(14, 3, 16)));
  const CInterfacePtr<IPixmap> preview = previewOf(path, kFH8, kcomSuccess);
  ASSERT_TRUE(preview);
  unsigned depth = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, preview->getInfo(&depth, &width, &height));
  EXPECT_EQ(24u, depth);
  EXPECT_EQ(14u, width);
  EXPECT_EQ(3u, height);
  // The rectangle starts away from column 0 and row 0, so an error in either offset changes the
  // colours.
  const tPixels pixels = pixelsOf(preview, 10, 1, 14, 3);
  for (u32 y = 1; y < 3; ++y) {
    for (u32 x = 10; x < 14; ++x) {
      // The position is relative to the rectangle: pixel (12, 2) lies at ((2 - 1) * 4 + 2) * 3 =
      // 18, and its colour is index 14 % 4 = 2, blue.
      const size_t at = ((y - 1) * 4 + (x - 10)) * 3;
      EXPECT_EQ(paletteColour(x + y), tPixels(pixels.begin() + at, pixels.begin() + at + 3)) << x << "," << y;
    }
  }
  // The rectangle must be refused before anything is written, which is why a null buffer will do.
  EXPECT_EQ(kcomFailure, preview->getPixelsInRect(0, 0, 15, 1, 0, nullptr)) << "past the width";
  EXPECT_EQ(14u, widthOf(thumbnailOf(path, kFH8)));
}

TEST_F(FhImport, AnIndexPastThePaletteIsBlack) {
  tPreviewBlock block = indexedBlock(2, 1, 2);
  block.palette = kPalette.substr(0, 3);  // red only
  // Index 0 is the one entry left, red; index 7 lies past it and must give three zero bytes
  // instead of reading beyond the palette.
  block.rows = std::string("\x00\x07", 2);
  const CInterfacePtr<IPixmap> preview = previewOf(file(documentWithPreview("AGD1", block)), kFH5, kcomSuccess);
  ASSERT_TRUE(preview);
  EXPECT_EQ((tPixels{255, 0, 0, 0, 0, 0}), pixelsOf(preview, 0, 0, 2, 1));
}

TEST_F(FhImport, BrokenPreviewBlocksGiveNoPreviewAndTheDefaultThumbnail) {
  // Changes one field before the document is built, so each case differs from a good block in a
  // single respect.
  const auto damaged = [](auto change) {
    tPreviewBlock block = indexedBlock(4, 4, 4);
    change(&block);
    return documentWithPreview("AGD2", block);
  };
  // An intact document, whose trailer is patched for one case: the second word, eight bytes from
  // the end, says what kind of trailer it is.
  const std::string good = documentWithPreview("AGD2", indexedBlock(4, 4, 4));
  const struct {
    const char* name;
    std::string bytes;
  } kCases[] = {
      {"no trailer", "AGD2" + std::string(100, '\x11')},
      {"a trailer of another kind", std::string(good).replace(good.size() - 8, 4, "AGD9")},
      {"a block offset past the end", documentWithPreview("AGD2", indexedBlock(4, 4, 4), 1 << 20)},
      {"a block offset inside the trailer", documentWithPreview("AGD2", indexedBlock(4, 4, 4), 46)},
      {"4 bits per pixel", damaged([](tPreviewBlock* b) { b->depth = 4; })},
      {"a non-zero reserved value", damaged([](tPreviewBlock* b) { b->zero = 1; })},
      {"no palette", damaged([](tPreviewBlock* b) { b->palette.clear(); })},
      {"rows past the end", damaged([](tPreviewBlock* b) { b->height = 4000; })},
      {"rows shorter than the width", damaged([](tPreviewBlock* b) { b->rowBytes = 2; })},
      {"no width", damaged([](tPreviewBlock* b) { b->width = 0; })},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = file(c.bytes);
    // A broken block does not fail the reading of the document: the thumbnail falls back to the
    // default icon, while a request for the preview fails with its error number.
    EXPECT_EQ(kDefaultIconSide, widthOf(thumbnailOf(path, kFH7)));
    unsigned error = 0;
    EXPECT_FALSE(previewOf(path, kFH7, kcomFailure, &error));
    EXPECT_EQ(kNoPreviewError, error);
  }
}

TEST_F(FhImport, TooShortOrForeignFilesAreRefusedSilently) {
  // The two four-byte files carry a known start but are below the five-byte minimum, and the empty
  // one has nothing to compare. The last is long enough and matches no signature.
  for (const std::string& bytes : {std::string("AGD1"), std::string(""), std::string("\x1C\x01\x00\x00", 4),
                                   std::string("%!PS-Adobe-3.0\n")}) {
    const std::string path = file(bytes);
    for (unsigned format = 0; format < kFormatCount; ++format) {
      CRecordingAssetInformation* info = fresh();
      uerResetError();
      EXPECT_EQ(kcomFailure, readAs(path, format, info)) << format;
      EXPECT_EQ(0u, info->count());
      unsigned error = 0;
      EXPECT_FALSE(previewOf(path, format, kcomFailure, &error));
      // Refusal by signature stays silent, unlike a recognised document without a preview, which
      // reports error 5.
      EXPECT_EQ(0u, error) << "the quick test refuses without an error";
    }
  }
}

TEST_F(FhImport, TheEnvelopesBitmapPreviewsBecomeRgb) {
  const CInterfacePtr<IPixmap> wide = previewOf(file(envelope("FreeHand10", {bitmap24()}, "AGD5")), kFH10, kcomSuccess);
  ASSERT_TRUE(wide);
  // The first three pixels are the white, black and grey row that the file stores second; the rest
  // is its first row, where the stored bytes FF 00 00 are blue and come out as 0, 0, 255.
  EXPECT_EQ((tPixels{255, 255, 255, 0, 0, 0, 128, 128, 128, 0, 0, 255, 0, 255, 0, 255, 0, 0}),
            pixelsOf(wide, 0, 0, 3, 2))
      << "the top row is stored last, in blue, green, red";
  // One column over two rows: the read must skip two pixels, six bytes, in each stored row and
  // deliver three bytes per row without a gap.
  EXPECT_EQ((tPixels{128, 128, 128, 255, 0, 0}), pixelsOf(wide, 2, 0, 3, 2)) << "from column 2";

  const CInterfacePtr<IPixmap> indexed = previewOf(file(envelope("FreeHand11", {bitmap8()}, "AGD6")), kFH11, kcomSuccess);
  ASSERT_TRUE(indexed);
  // The first pixel has index 1, whose stored bytes 40 50 60 come out reversed; the second has
  // index 0.
  EXPECT_EQ((tPixels{0x60, 0x50, 0x40, 0x30, 0x20, 0x10}), pixelsOf(indexed, 0, 0, 2, 1));
}

TEST_F(FhImport, UnacceptedBitmapsArePassedOverAndOtherPreviewsEndTheSearch) {
  const std::string fourBits = bitmap(2, 1, 4, std::string(4, '\x00'), std::string(64, '\x00'));
  std::string compressed = bitmap24();
  // Byte 30 holds the compression, byte 26 the planes and byte 22 the height, each little-endian.
  // The patches leave the rest of the bitmap valid, so the refusal comes from the changed field.
  compressed.replace(30, 4, le32(1));
  std::string twoPlanes = bitmap24();
  twoPlanes.replace(26, 2, le16(2));
  const std::string noTable = bitmap(2, 1, 8, std::string(4, '\x00'));
  std::string rowsPastTheEnd = bitmap24();
  // 200 rows of 12 bytes would need 2400 bytes of pixels, where the dataset holds 24.
  rowsPastTheEnd.replace(22, 4, le32(200));
  // The PNG is long enough but has neither known start, so it ends the search, and the good bitmap
  // behind it must not be found.
  const std::string png = "\x89PNG\r\n\x1A\n" + std::string(60, '\x00');
  const struct {
    const char* name;
    std::vector<std::string> previews;
    unsigned width;  // 0: no stored preview
  } kCases[] = {
      {"4 bits, then a 24-bit one", {fourBits, bitmap24()}, 3},
      {"compressed", {compressed}, 0},
      {"two planes, then an 8-bit one", {twoPlanes, bitmap8()}, 2},
      {"8 bits without a table", {noTable}, 0},
      {"rows past the dataset", {rowsPastTheEnd}, 0},
      {"a bitmap shorter than its headers", {bitmap24().substr(0, 54)}, 0},
      {"a PNG before a good one", {png, bitmap24()}, 0},
      {"none", {}, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = file(envelope("FreeHand10", c.previews, "AGD5"));
    EXPECT_EQ(c.width, widthOf(previewOf(path, kFH10, c.width ? kcomSuccess : kcomFailure)));
    // Without a stored preview the thumbnail becomes the default icon, so the two widths differ in
    // just those cases.
    EXPECT_EQ(c.width ? c.width : kDefaultIconSide, widthOf(thumbnailOf(path, kFH10)));
  }
}

TEST_F(FhImport, AJpegPreviewDecodesAndALargeEnvelopeIsWalkedInTheLongForm) {
  const std::string picture = jpeg(20, 10);
  // Stops here when cjpeg could not make the picture; an empty dataset would otherwise look like a
  // fault of the filter.
  ASSERT_FALSE(picture.empty());
  // The document's data come to 4 + 70000 + 64 = 70068 bytes, more than a 16-bit length can state,
  // so its header needs the extended form.
  const std::string path = file(envelope("FreeHand10", {picture}, "AGD5" + std::string(70000, '\x33')));
  EXPECT_EQ(20u, widthOf(thumbnailOf(path, kFH10)));
  EXPECT_EQ(20u, widthOf(previewOf(path, kFH10, kcomSuccess)));
}

TEST_F(FhImport, TheIptcSubFilterGetsTheMetadataWithoutPreviewAndDocument) {
  // Above 0x7FFF bytes, so the caption is written in the long form when the filter encodes the
  // record again.
  const std::string longCaption(40000, 'c');
  const std::string path = file(envelope("FreeHand11", {bitmap24()}, "AGD6", longCaption));
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, readAs(path, kFH11, info));
  const std::vector<CRecordingSubFilter::tCall> calls = host.iptc().calls();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(0, calls[0].write);
  // The record starts with the framework's header, then keeps the envelope's first dataset and the
  // others in file order. The comparison is byte for byte, so a wrong length form or a leftover
  // preview shows.
  const std::string expected = std::string("\x1C\x01\x3C\x00", 4) + envelopeStart() + dataset(1, 30, "FreeHand11") +
                               dataset(2, 120, longCaption) + dataset(2, 25, "keyword");
  EXPECT_EQ(expected, calls[0].data);

  ASSERT_EQ(kcomSuccess, readAs(file(documentWithPreview("AGD4", indexedBlock(2, 2, 2))), kFH9, fresh()));
  // The count is still the one from the envelope: reading a version 9 document must not call the
  // sub-filter.
  EXPECT_EQ(1u, host.iptc().calls().size()) << "older versions carry no envelope";
}

TEST_F(FhImport, TheThumbnailSourceOptionChoosesBetweenPictureAndPreviewBlock) {
  // The picture is 8 pixels wide and the preview block 4, so the width tells which source won.
  const std::string fork = rsrc_builder::forkBytes({{"PICT", 129, "", pictOfSide(8)}});
  const std::string path = file(documentWithPreview("AGD1", indexedBlock(4, 3, 4)), fork);
  const struct {
    int source, size;
    unsigned width;
  } kCases[] = {{0, 256, 4}, {1, 256, 8}, {2, 256, 4}, {2, 8, 8}, {2, 9, 4}, {3, 256, 0}};
  // Source 2 keeps the picture when its larger side reaches the size: 8 is enough for size 8 but
  // not for 9, where the block's 4 appears. Source 3 is out of range, so no thumbnail is set and
  // the width is 0.
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.source) + " at " + std::to_string(c.size));
    // Option values outlast a pass of the loop, so both are set anew each time.
    options.setOptionIntegerValue(thSrcOptionID, c.source);
    options.setOptionIntegerValue(thSizeOptionID, c.size);
    EXPECT_EQ(c.width, widthOf(thumbnailOf(path, kFH5)));
  }
}

TEST_F(FhImport, PicturesAreTakenByNumberAndAnEmptyOneCountsAsMissing) {
  // The wanted picture is not listed first in the cases with two, so taking the first in the fork
  // would fail. Number 4000 is none of the preferred ones and is found by the search for any
  // picture.
  const struct {
    const char* name;
    std::vector<rsrc_builder::tResource> resources;
    unsigned width;
  } kCases[] = {
      {"256 before 128", {{"PICT", 128, "", pictOfSide(5)}, {"PICT", 256, "", pictOfSide(6)}}, 6},
      {"129 before 128", {{"PICT", 128, "", pictOfSide(5)}, {"PICT", 129, "", pictOfSide(7)}}, 7},
      {"an empty 256", {{"PICT", 256, "", ""}, {"PICT", 128, "", pictOfSide(5)}}, 5},
      {"any number", {{"PICT", 4000, "", pictOfSide(9)}}, 9},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The filler has no preview trailer, so a picture of the expected width can come from the
    // resource fork alone.
    const std::string path = file("FH31" + std::string(20, '\x11'), rsrc_builder::forkBytes(c.resources));
    EXPECT_EQ(c.width, widthOf(previewOf(path, kFH3, kcomSuccess))) << "the picture before the preview block";
    EXPECT_EQ(c.width, widthOf(thumbnailOf(path, kFH3)));
  }
}

TEST_F(FhImport, PreviewsAreRefusedByTypeAndByTheOption) {
  const std::string path = file(documentWithPreview("AGD1", indexedBlock(4, 3, 4)));
  CTestFileAsset asset(path);
  void* out = nullptr;
  // The type is checked before the document is opened, so a wrong one gives "not implemented" even
  // for a file that has a preview.
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&asset, kFH5, IID_IFilter1, 0, 0, &out));
  // The same document would give a preview without this option, so the refusal below is due to the
  // option.
  options.setOptionIntegerValue(kRefusePreviewOption, 1);
  unsigned error = 0;
  EXPECT_FALSE(previewOf(path, kFH5, kcomFailure, &error));
  EXPECT_EQ(kNoPreviewError, error);
  EXPECT_EQ(4u, widthOf(thumbnailOf(path, kFH5))) << "the option leaves thumbnails alone";
}

TEST_F(FhImport, TheFuzzSeedsReadCleanly) {
  unsigned seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FH_FUZZ_INPUTS_DIR)) {
    const std::string path = file(readWhole(entry.path().string()));
    for (unsigned format = 0; format < kFormatCount; ++format) {
      // The result is ignored, since a seed may be refused under most formats; readAs still checks
      // that the asset was given back.
      readAs(path, format, fresh());
      CTestFileAsset asset(path);
      void* out = nullptr;
      if (filter->getPreview(&asset, format, IID_IPixmap, 0, 0, &out) == kcomSuccess) {
        IPixmap* preview = static_cast<IPixmap*>(out);
        unsigned depth = 0, width = 0, height = 0;
        ASSERT_EQ(kcomSuccess, preview->getInfo(&depth, &width, &height));
        // Reading the full area makes the filter touch each row and column it claimed to have. An
        // empty pixmap is left out, as there would be no buffer to fill.
        if (width && height) pixelsOf(preview, 0, 0, width, height);
        // getPreview hands over one reference and no smart pointer holds it here, so it is
        // released by hand.
        preview->Release();
      }
    }
    ++seeds;
  }
  // Guards against an empty folder, with which the loop would pass without testing anything.
  EXPECT_GE(seeds, 3u);
}

}  // namespace
