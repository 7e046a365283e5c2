// The watermark processor as other components reach it: the built module
// through the real asset-store and filter manager, stamping files of a
// private folder of the POSIX file store into a folder of it. Sources and
// watermark images are written by the built pixel converter, decoded by
// the built JPEG, PNG and TIFF filters; the stamped files are read back by
// libpng, libjpeg and libtiff.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetConvert.h"
#include "IAssetInformation.h"
#include "IAssetProcessor.h"
#include "IAssetStoreMgr.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "IParametersDialog.h"
#include "IPixelAssetConvert.h"
#include "ImageFileReaders.h"
#include "PixelRecastTestSupport.h"
#include "PixelRecastWorld.h"
#include "DisplayInformation.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "WatermarkParameters.h"
#include "WatermarkStamper.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// The refusals with an error of their own share this one number, so a test can tell that the
// processor refused but not which rule did.
constexpr unsigned kWatermarkErrorNumber = 51012;
// Modules the world has to load for these tests. JPEG and PNG are used as well but are not listed,
// so they have to come with the world itself.
const std::vector<std::string> kStamperModules = {TIFF_IMPORT_MODULE, BMP_IMPORT_MODULE, GIF_IMPORT_MODULE,
                                                   WATERMARK_STAMPER_MODULE};

// The length of a pixel sets its depth: solid() multiplies it by 8, so three bytes make a 24-bit
// picture.
typedef std::vector<u8> tPixel;
// Level 100 is the character 'd', which is why untouched pixels are compared with "ddd" in the
// TIFF and BMP checks.
const tPixel kGrey = {100, 100, 100};
const tPixel kRed = {255, 0, 0};
const tPixel kWhite = {255, 255, 255};

// The world is used only inside `body`. An ASSERT that fails in there leaves the lambda alone, not
// the whole test function.
void inStamperWorld(const std::function<void(PixelRecastWorld&)>& body) {
  inPixelRecastWorld(body, kStamperModules);
}

// Asks the manager for the module by its class and then for one of its interfaces. The result is
// empty when either step fails, so a caller that isn't sure of the interface has to test it before
// use.
template <class T>
CInterfacePtr<T> stamperAs(PixelRecastWorld& world, const _GUID& iid) {
  CInterfacePtr<IPlugInModule> module;
  EXPECT_EQ(kcomSuccess, world.env->assetStoreMgr->getModule(CLSID_WatermarkStamper, &module)) << takeError();
  CInterfacePtr<T> part;
  if (module) module->QueryInterface(iid, reinterpret_cast<void**>(&part));
  return part;
}

// `pixels` (rows of 3 or 4 bytes a pixel) written by the converter as
// `parameters` say.
std::string encoded(PixelRecastWorld& world, unsigned bits, unsigned width, unsigned height,
                    const std::vector<u8>& pixels, const char* parameters, IDataStream* xmp = nullptr) {
  const CInterfacePtr<IPixelAssetConvert> converter = world.as<IPixelAssetConvert>(IID_IPixelAssetConvert);
  // `pixels` must hold width x height x bits / 8 bytes. Pictures of 32 bits are given a different
  // colour space from the 24-bit ones.
  CTestICCPixmap picture(bits, width, height, bits == 32 ? tICCColorSpace(15) : tICCColorSpace(kColorSpaceRGB), pixels);
  const tStreamRef stream = memoryStream();
  EXPECT_EQ(kcomSuccess, converter->writePixmapToStream(&picture, nullptr, nullptr, xmp, CXString(parameters), stream))
      << takeError();
  return streamBytes(stream);
}

std::string solid(PixelRecastWorld& world, const tPixel& pixel, unsigned width, unsigned height,
                  const char* parameters) {
  return encoded(world, unsigned(pixel.size() * 8), width, height, repeatedPixel(pixel, size_t(width) * height),
                 parameters);
}

void writeFile(PixelRecastWorld& world, const std::string& name, const std::string& bytes) {
  // The stream is a temporary, so the file is flushed and closed by the end of this statement and
  // is complete before a run opens it. Binary mode keeps image bytes from being changed as line
  // ends.
  std::ofstream(world.path(name), std::ios::binary) << bytes;
}

// Takes over `text`: it is copied and then disposed of, so the caller must not use it again. Null
// gives an empty string, which means a comparison with "" accepts both.
std::string utf8(unsigned short* text) {
  const std::string converted = text ? CXString(text).getUTF8String() : std::string();
  uStringDispose(text);
  return converted;
}

// The folder "out" must exist, or the iterator throws; a call to stamp() or process() creates it.
// The order of the names is unspecified, so tests should not rely on it.
std::vector<std::string> outNames(PixelRecastWorld& world) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(world.path("out")))
    names.push_back(entry.path().filename().string());
  return names;
}

// A run of the processor over the folder's `source` into the folder "out".
struct tRun {
  tResultCode result;
  unsigned error;
  std::string name;   // of the asset handed out
  std::string bytes;  // of that file
};

// What a run that made `made` answered and left.
tRun runOf(PixelRecastWorld& world, tResultCode result, IAssetAccess* made) {
  // The error is taken first, before the calls on the asset can change it.
  const unsigned error = takeError();
  unsigned short* name = nullptr;
  if (made) made->getNameInContainer(&name);
  const std::string madeName = utf8(name);
  // The bytes are read from the folder on disk and not through the returned asset, so a run passes
  // only if the file is really there. Without an asset there is no name and nothing is read.
  return {result, error, madeName, madeName.empty() ? std::string() : world.read("out/" + madeName)};
}

tRun stamp(PixelRecastWorld& world, const std::string& source, const std::string& parameters,
           IAssetInformation* information = nullptr) {
  // Some tests delete the folder between runs and others stamp several sources into it, so this
  // has to work whether or not it exists.
  world.folder.makeFolder("out");
  const CInterfacePtr<IAssetConvert2> stamper = stamperAs<IAssetConvert2>(world, IID_IAssetConvert2);
  // `text` must live until the call returns, because the processor is handed a pointer into its
  // buffer.
  CXString text(parameters.c_str());
  CInterfacePtr<IAssetAccess> made;
  // Drops errors left by the setup, so that run.error belongs to this run.
  uerResetError();
  const tResultCode result = stamper->convertAssetInContainer(
      world.access(source), information, const_cast<unsigned short*>(text.getUCharPtrReadOnlyTerminated()),
      world.access("out"), &made);
  return runOf(world, result, made);
}

// The same through IAssetProcessor with the settings of `pack`; the done
// flag must be set exactly on success.
tRun process(PixelRecastWorld& world, const std::string& source, IPackSDK* pack) {
  world.folder.makeFolder("out");
  CInterfacePtr<IAssetAccess> made;
  int done = 0;
  uerResetError();
  const tResultCode result = stamperAs<IAssetProcessor>(world, IID_IAssetProcessor)
                                 ->processAsset(world.access(source), nullptr, pack, 0, world.access("out"), 0,
                                                &done, &made);
  // Checked on failure too: a run that fails must leave the flag at 0.
  EXPECT_EQ(result == kcomSuccess ? 1 : 0, done);
  return runOf(world, result, made);
}

// Works for 8-bit RGB and RGBA rows only. Alpha is stepped over but not returned, so the
// comparisons cover colour alone. A grey or palette picture would be indexed wrongly.
tPixel pixelOf(const tPNGFile& png, unsigned x, unsigned y) {
  const size_t bytes = png.colorType == PNG_COLOR_TYPE_RGBA ? 4 : 3;
  const std::vector<u8>& row = png.rows.at(y);
  return tPixel(row.begin() + x * bytes, row.begin() + x * bytes + 3);
}

// The pixels of `png` inside [left, right) x [top, bottom) are `inside`,
// all others `outside`.
void expectRectangle(const tPNGFile& png, unsigned left, unsigned top, unsigned right, unsigned bottom,
                     const tPixel& inside, const tPixel& outside) {
  // Visits the whole picture, so a stray pixel outside the rectangle fails as well as a missing
  // one inside. ASSERT stops at the first mismatch, which keeps a shifted stamp from printing a
  // message for each pixel.
  for (unsigned y = 0; y < png.height; ++y)
    for (unsigned x = 0; x < png.width; ++x) {
      // Right and bottom are exclusive: 0, 0, 4, 3 covers 4 x 3 = 12 pixels, and the width of a
      // stamp is simply right - left.
      const bool in = x >= left && x < right && y >= top && y < bottom;
      ASSERT_EQ(in ? inside : outside, pixelOf(png, x, y)) << x << "," << y;
    }
}

// A PNG chunk of `type` holding `data`, with its CRC.
std::string pngChunk(const char* type, const std::string& data) {
  std::string chunk;
  // The length is big-endian and counts the data only, without type or CRC: 15 bytes of text are
  // written as 00 00 00 0F.
  for (int shift = 24; shift >= 0; shift -= 8) chunk += char(data.size() >> shift);
  const std::string body = std::string(type, 4) + data;
  chunk += body;
  // The CRC covers the type and the data but not the length, which is why the two are joined
  // first.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
  for (int shift = 24; shift >= 0; shift -= 8) chunk += char(crc >> shift);
  return chunk;
}

// `chunks` put into `png` before its first IDAT chunk.
std::string withChunks(const std::string& png, const std::string& chunks) {
  const size_t idat = png.find("IDAT");
  EXPECT_NE(std::string::npos, idat);
  // The name found is preceded by the chunk's four length bytes, so the chunk itself starts at
  // idat - 4. Inserting at idat would split it.
  return png.substr(0, idat - 4) + chunks + png.substr(idat - 4);
}

// A JPEG segment of `marker` holding `data`.
std::string jpegSegment(u8 marker, const std::string& data) {
  // The length of a JPEG segment counts its own two bytes but not the marker: 16 bytes of data
  // give 18, written 00 12. With two bytes for it, data can't be longer than 65533 bytes.
  const size_t length = data.size() + 2;
  return std::string{char(0xFF), char(marker), char(length >> 8), char(length)} + data;
}

// The number of pixels of `png` in columns [left, right) that are not
// white.
unsigned markedIn(const tPNGFile& png, unsigned left, unsigned right, unsigned top, unsigned bottom) {
  unsigned marked = 0;
  for (unsigned y = top; y < bottom; ++y)
    for (unsigned x = left; x < right; ++x) marked += pixelOf(png, x, y) != kWhite;
  // A pixel counts as soon as one channel differs from white, so the soft edges of letters count
  // too. Rows run from `top` up to but not including `bottom`.
  return marked;
}

}  // namespace

TEST(WatermarkStamper, IsAProcessorModuleOfTheManager) {
  inStamperWorld([](PixelRecastWorld& world) {
    EXPECT_TRUE(stamperAs<IAssetProcessor>(world, IID_IAssetProcessor));
    const CInterfacePtr<IPlugInModule> module = stamperAs<IPlugInModule>(world, IID_IPlugInModule);
    ASSERT_TRUE(module);
    unsigned short* name = nullptr;
    EXPECT_EQ(kcomSuccess, module->getUIName(0, &name));
    EXPECT_EQ("Watermark", utf8(name));
    unsigned version = 0;
    EXPECT_EQ(kcomSuccess, module->getVersion(&version));
    EXPECT_EQ(1u, version);
    EXPECT_EQ(kcomNotImplemented, module->showSetupDialog(nullptr));
    int needs = 0;
    EXPECT_EQ(kcomSuccess, stamperAs<IAssetProcessor>(world, IID_IAssetProcessor)->needsAssetAccess(&needs));
    EXPECT_EQ(1, needs);
    // Starts at the opposite of the expected value, so the check fails if the call leaves it
    // unwritten. `needs` above starts at 0 for the same reason.
    int has = 1;
    const CInterfacePtr<IParametersDialog> dialog = stamperAs<IParametersDialog>(world, IID_IParametersDialog);
    EXPECT_EQ(kcomSuccess, dialog->hasParametersDialog(&has));
    EXPECT_EQ(0, has);
    EXPECT_EQ(kcomFailure, dialog->showParametersDialog(nullptr, nullptr));
    unsigned short* parameters = nullptr;
    // The call has to fail and leave the pointer null, so there is nothing to dispose of.
    EXPECT_EQ(kcomFailure, stamperAs<IAssetConvert3>(world, IID_IAssetConvert3)->getParameters(&parameters));
    EXPECT_EQ(nullptr, parameters);
  });
}

TEST(WatermarkStamper, ImageLandsWhereThePositionPutsIt) {
  inStamperWorld([](PixelRecastWorld& world) {
    writeFile(world, "photo.png", solid(world, kGrey, 12, 9, "Format=PNG"));
    writeFile(world, "mark.png", solid(world, kRed, 4, 3, "Format=PNG"));
    struct tCase {
      int hpos, vpos;
      unsigned left, top;
    };
    // The free space around the 4 x 3 mark on the 12 x 9 photo is 8 x 6. Position 0 uses none of
    // it, 1 uses half (4, 3) and 2 uses all (8, 6). The two mixed cases show that column and row
    // are not swapped.
    for (const tCase& c : {tCase{0, 0, 0, 0}, tCase{1, 1, 4, 3}, tCase{2, 2, 8, 6}, tCase{2, 0, 8, 0},
                           tCase{0, 2, 0, 6}}) {
      SCOPED_TRACE(std::to_string(c.hpos) + "," + std::to_string(c.vpos));
      // Empties the target, so the file read back can only come from this case.
      std::filesystem::remove_all(world.path("out"));
      const tRun run = stamp(world, "photo.png",
                             "VWMIenable=1 VWMIimgfile=\"" + world.path("mark.png") +
                                 "\" VWMIhpos=" + std::to_string(c.hpos) + " VWMIvpos=" + std::to_string(c.vpos));
      ASSERT_EQ(kcomSuccess, run.result) << run.error;
      EXPECT_EQ("photo.png", run.name);
      const tPNGFile png = readPNG(run.bytes);
      ASSERT_TRUE(png.read);
      expectRectangle(png, c.left, c.top, c.left + 4, c.top + 3, kRed, kGrey);
    }
  });
}

TEST(WatermarkStamper, OpacityBlendsAndZeroLeavesThePixels) {
  inStamperWorld([](PixelRecastWorld& world) {
    writeFile(world, "photo.png", solid(world, kGrey, 6, 4, "Format=PNG"));
    writeFile(world, "mark.png", solid(world, kRed, 6, 4, "Format=PNG"));
    struct tCase {
      const char* opacity;
      tPixel expected;
    };
    // Opacity 50 is the weight 127: (127 x source + 128 x target) / 255.
    for (const tCase& c : {tCase{"100", kRed}, tCase{"50", {177, 50, 50}}, tCase{"0", kGrey}}) {
      SCOPED_TRACE(c.opacity);
      std::filesystem::remove_all(world.path("out"));
      // The path is not quoted here, and an unquoted value ends at the first blank, so the world's
      // folder must have no blank in its path.
      const tRun run =
          stamp(world, "photo.png",
                std::string("VWMIenable=1 VWMIopacity=") + c.opacity + " VWMIimgfile=" + world.path("mark.png"));
      ASSERT_EQ(kcomSuccess, run.result) << run.error;
      const tPNGFile png = readPNG(run.bytes);
      ASSERT_TRUE(png.read);
      // For opacity 50, red is (127 x 255 + 128 x 100) / 255 = 177 and the other channels are 128
      // x 100 / 255 = 50, both cut to whole numbers. The mark is as large as the photo, so the
      // whole picture has one colour.
      expectRectangle(png, 0, 0, 6, 4, c.expected, c.expected);
    }
  });
}

TEST(WatermarkStamper, GreySourcesAreStampedInRGB) {
  inStamperWorld([](PixelRecastWorld& world) {
    // A grey picture (level 55) written as an 8-bit grey PNG, which the PNG
    // filter gives as ink values.
    const CInterfacePtr<IPixelAssetConvert> converter = world.as<IPixelAssetConvert>(IID_IPixelAssetConvert);
    CTestICCPixmap grey(8, 4, 2, 7, std::vector<u8>(8, 55));
    const tStreamRef stream = memoryStream();
    ASSERT_EQ(kcomSuccess, converter->writePixmapToStream(&grey, nullptr, nullptr, nullptr, CXString("Format=PNG"),
                                                          stream));
    writeFile(world, "grey.png", streamBytes(stream));
    const tPNGFile source = readPNG(world.read("grey.png"));
    // Makes sure the source file really is grey at level 55. Otherwise the test could pass on an
    // RGB source without touching the conversion.
    ASSERT_EQ(PNG_COLOR_TYPE_GRAY, source.colorType);
    ASSERT_EQ(55, source.rows.at(0).at(0));
    writeFile(world, "mark.png", solid(world, kRed, 2, 2, "Format=PNG"));
    const tRun run =
        stamp(world, "grey.png", "VWMIenable=1 VWMIhpos=0 VWMIvpos=0 VWMIimgfile=" + world.path("mark.png"));
    ASSERT_EQ(kcomSuccess, run.result) << run.error;
    const tPNGFile png = readPNG(run.bytes);
    ASSERT_TRUE(png.read);
    // The output changes from grey to RGB because a red stamp can't be held in a single grey
    // channel. An ink value runs the other way from a level, so the 55 expected below also shows
    // that the source was not left inverted.
    EXPECT_EQ(PNG_COLOR_TYPE_RGB, png.colorType);
    // The same level in all three channels.
    expectRectangle(png, 0, 0, 2, 2, kRed, {55, 55, 55});
  });
}

TEST(WatermarkStamper, TransparentWatermarkPixelsLeaveTheTarget) {
  inStamperWorld([](PixelRecastWorld& world) {
    writeFile(world, "photo.png", solid(world, kGrey, 4, 2, "Format=PNG"));
    // Left half transparent, right half opaque red.
    std::vector<u8> mark;
    // The transparent pixels are red too, so if alpha were ignored the left half would turn red
    // instead of staying grey.
    for (unsigned y = 0; y < 2; ++y)
      for (unsigned x = 0; x < 4; ++x) mark.insert(mark.end(), {255, 0, 0, u8(x < 2 ? 0 : 255)});
    writeFile(world, "mark.png", encoded(world, 32, 4, 2, mark, "Format=PNG"));
    const tRun run = stamp(world, "photo.png", "VWMIenable=1 VWMIimgfile=" + world.path("mark.png"));
    ASSERT_EQ(kcomSuccess, run.result) << run.error;
    const tPNGFile png = readPNG(run.bytes);
    ASSERT_TRUE(png.read);
    // The mark is exactly as large as the photo, so the default centre position adds no offset and
    // columns 2 and 3 are the opaque half.
    expectRectangle(png, 2, 0, 4, 2, kRed, kGrey);
  });
}

TEST(WatermarkStamper, ScalingFitsTheWatermarkAsTheFlagsSay) {
  inStamperWorld([](PixelRecastWorld& world) {
    writeFile(world, "photo.png", solid(world, kGrey, 12, 6, "Format=PNG"));
    writeFile(world, "small.png", solid(world, kRed, 4, 3, "Format=PNG"));
    writeFile(world, "wide.png", solid(world, kRed, 16, 3, "Format=PNG"));
    struct tCase {
      const char* name;
      const char* mark;
      const char* flags;
      unsigned left, top, right, bottom;  // of the stamp on the 12 x 6 target
    };
    // The 4 x 3 mark grows by 12 / 4 = 3 along the long edge and by 6 / 3 = 2 along the short one.
    // The 16 x 3 mark shrinks by 12 / 16 to 12 x 2, which centres at row (6 - 2) / 2 = 2. Left at
    // 16 x 3 it is cropped to 12 columns and starts at row 1, the whole part of (6 - 3) / 2.
    const tCase cases[] = {
        // Long edge (the width of a wide target): 12 x 9, cropped to the
        // target's height.
        {"long edge", "small.png", "VWMIscale=1", 0, 0, 12, 6},
        // Short edge: 8 x 6.
        {"short edge", "small.png", "VWMIscale=1 VWMIlongedge=0", 0, 0, 8, 6},
        // Shrunk to 12 x 2, centred.
        {"shrink", "wide.png", "VWMIscale=1", 0, 2, 12, 4},
        // Enlarging only: the wide watermark keeps its size and is cropped.
        {"enlarge only", "wide.png", "VWMIscale=1 VWMIupscaleonly=1", 0, 1, 12, 4},
        {"no scaling", "small.png", "VWMIscale=0", 0, 0, 4, 3},
    };
    for (const tCase& c : cases) {
      SCOPED_TRACE(c.name);
      std::filesystem::remove_all(world.path("out"));
      // The position depends on the case's name, so renaming "shrink" or "enlarge only" would move
      // their stamp to the top left. The others start at 0, 0, where right and bottom show the
      // scaled size directly.
      const std::string position = std::string(c.name) == "shrink" || std::string(c.name) == "enlarge only"
                                       ? " VWMIhpos=1 VWMIvpos=1"
                                       : " VWMIhpos=0 VWMIvpos=0";
      const tRun run = stamp(world, "photo.png",
                             std::string("VWMIenable=1 ") + c.flags + position + " VWMIimgfile=" + world.path(c.mark));
      ASSERT_EQ(kcomSuccess, run.result) << run.error;
      const tPNGFile png = readPNG(run.bytes);
      ASSERT_TRUE(png.read);
      expectRectangle(png, c.left, c.top, c.right, c.bottom, kRed, kGrey);
    }
  });
}

TEST(WatermarkStamper, OutputKeepsTheSourceFormatAndName) {
  inStamperWorld([](PixelRecastWorld& world) {
    writeFile(world, "mark.png", solid(world, kRed, 2, 2, "Format=PNG"));
    writeFile(world, "photo.jpg", solid(world, kGrey, 16, 16, "Format=JPEG"));
    writeFile(world, "scan.tif", solid(world, kGrey, 5, 3, "Format=TIFF"));
    writeFile(world, "paint.bmp", solid(world, kGrey, 4, 2, "Format=BMP"));
    writeFile(world, "anim.gif", solid(world, kGrey, 4, 2, "Format=GIF"));
    // The same settings serve all four formats. The source names differ, so the runs can share the
    // folder "out" without clearing it.
    const std::string parameters = "VWMIenable=1 VWMIhpos=0 VWMIvpos=0 VWMIimgfile=" + world.path("mark.png");

    const tRun jpeg = stamp(world, "photo.jpg", parameters);
    ASSERT_EQ(kcomSuccess, jpeg.result) << jpeg.error;
    EXPECT_EQ("photo.jpg", jpeg.name);
    const tJPEGFile decoded = readJPEG(jpeg.bytes);
    ASSERT_TRUE(decoded.read);
    EXPECT_EQ(16u, decoded.width);
    // Lossy, so only near: the stamped corner is red, the far one grey.
    EXPECT_GT(decoded.pixels[0], 200);
    EXPECT_LT(decoded.pixels[1], 60);
    // Index of the red byte of the last pixel, the corner farthest from the stamp.
    const size_t last = decoded.pixels.size() - 3;
    EXPECT_NEAR(100, decoded.pixels[last], 12);

    const tRun tiff = stamp(world, "scan.tif", parameters);
    ASSERT_EQ(kcomSuccess, tiff.result) << tiff.error;
    EXPECT_EQ("scan.tif", tiff.name);
    const tTIFFImage image = readTIFF(tiff.bytes);
    ASSERT_TRUE(image.read);
    ASSERT_EQ(5u, image.width);
    // 5 x 3 pixels x 3 bytes = 45, so the strip holds the whole picture and can be indexed by
    // pixel below.
    ASSERT_EQ(45u, image.strip.size());
    // The length is given because the bytes include zeros, at which a plain literal would end.
    // Offset 6 below is the third pixel, the first one right of the stamp, and offset 42 is the
    // last pixel of the picture.
    EXPECT_EQ(std::string("\xFF\0\0\xFF\0\0", 6), image.strip.substr(0, 6));
    EXPECT_EQ(std::string("ddd"), image.strip.substr(6, 3));
    EXPECT_EQ(std::string("ddd"), image.strip.substr(42, 3));

    // Rows of 4 pixels in blue, green, red order: two stamped, two not.
    const tRun bmp = stamp(world, "paint.bmp", parameters);
    ASSERT_EQ(kcomSuccess, bmp.result) << bmp.error;
    EXPECT_EQ("paint.bmp", bmp.name);
    ASSERT_EQ("BM", bmp.bytes.substr(0, 2));
    // A BMP header keeps the offset of its pixels as a little-endian number at byte 10. Its two
    // low bytes are enough for a file this small.
    const size_t pixels = u8(bmp.bytes[10]) | u8(bmp.bytes[11]) << 8;
    // A row is 4 x 3 = 12 bytes, already a multiple of 4, so no padding follows. The mark covers
    // both rows, which makes them equal, and it doesn't matter whether the file stores them
    // bottom-up.
    const std::string row = std::string("\0\0\xFF\0\0\xFF", 6) + "dddddd";
    EXPECT_EQ(row + row, bmp.bytes.substr(pixels, 24));

    const tRun gif = stamp(world, "anim.gif", parameters);
    ASSERT_EQ(kcomSuccess, gif.result) << gif.error;
    EXPECT_EQ("anim.gif", gif.name);
    EXPECT_EQ("GIF8", gif.bytes.substr(0, 4));
    // The GIF's pixels are not decoded here. That the bytes differ from the source is the only
    // sign that it was written anew.
    EXPECT_NE(world.read("anim.gif"), gif.bytes);
  });
}

TEST(WatermarkStamper, TextIsBuiltFromFieldValuesAndDrawnWhereThePositionSays) {
  inStamperWorld([](PixelRecastWorld& world) {
    writeFile(world, "page.png", solid(world, kWhite, 80, 40, "Format=PNG"));
    const std::string font =
        " VWMTfontface=\"DejaVu Sans\" VWMTfontheight=14 VWMTfontcolorred=255 VWMTfontcolorgreen=0 VWMTfontcolorblue=0";
    CDisplayInformation information({{CDisplayInformation::key(g_fidAuthor), "WM"}});

    // Bottom right (the default position): only the right half and the
    // lower rows are drawn on.
    tRun run = stamp(world, "page.png", "VWMTenable=1 VWMTcontent=[AUTHOR]" + font, &information);
    ASSERT_EQ(kcomSuccess, run.result) << run.error;
    tPNGFile png = readPNG(run.bytes);
    ASSERT_TRUE(png.read);
    // The page is 80 x 40, so this is its bottom right quarter. A count is used instead of exact
    // pixels because the shapes depend on the font renderer.
    EXPECT_GT(markedIn(png, 40, 80, 20, 40), 10u);
    EXPECT_EQ(0u, markedIn(png, 0, 40, 0, 40));
    EXPECT_EQ(0u, markedIn(png, 40, 80, 0, 10));
    // Drawn in the font's colour over white: red stays (all but rounding),
    // green and blue go alike, and the strokes' cores take out most of
    // them.
    bool red = false, redOnly = true;
    for (unsigned y = 20; y < 40; ++y)
      for (unsigned x = 40; x < 80; ++x) {
        const tPixel pixel = pixelOf(png, x, y);
        // Over white, red text changes only green and blue, and both by the same amount. Red may
        // fall to 250 through rounding.
        redOnly = redOnly && pixel[0] >= 250 && pixel[1] == pixel[2];
        // One pixel with green under 100 is enough to show that the text is drawn at strength and
        // not just as a faint tint.
        red = red || pixel[1] < 100;
      }
    EXPECT_TRUE(redOnly);
    EXPECT_TRUE(red);

    // Top left.
    std::filesystem::remove_all(world.path("out"));
    // The settings are the same apart from the position, so the marks must move to the opposite
    // quarter and leave the right half clean.
    run = stamp(world, "page.png", "VWMTenable=1 VWMThpos=0 VWMTvpos=0 VWMTcontent=[AUTHOR]" + font, &information);
    ASSERT_EQ(kcomSuccess, run.result) << run.error;
    png = readPNG(run.bytes);
    EXPECT_GT(markedIn(png, 0, 40, 0, 20), 10u);
    EXPECT_EQ(0u, markedIn(png, 40, 80, 0, 40));

    // A field that is not set expands to nothing: nothing is drawn, and
    // the page is still written.
    std::filesystem::remove_all(world.path("out"));
    // With no fields listed at all the author counts as not set. That differs from a field in the
    // second list, whose reading fails and stops the run.
    CDisplayInformation none({});
    run = stamp(world, "page.png", "VWMTenable=1 VWMTcontent=[AUTHOR]" + font, &none);
    ASSERT_EQ(kcomSuccess, run.result) << run.error;
    EXPECT_EQ(0u, markedIn(readPNG(run.bytes), 0, 80, 0, 40));

    // Opacity 0 draws nothing either.
    std::filesystem::remove_all(world.path("out"));
    // The content has no field in it, so the run needs no information object.
    run = stamp(world, "page.png", "VWMTenable=1 VWMTopacity=0 VWMTcontent=Visible" + font);
    ASSERT_EQ(kcomSuccess, run.result) << run.error;
    EXPECT_EQ(0u, markedIn(readPNG(run.bytes), 0, 80, 0, 40));
  });
}

TEST(WatermarkStamper, AFieldThatCannotBeReadFailsTheRunAndLeavesNoAsset) {
  inStamperWorld([](PixelRecastWorld& world) {
    writeFile(world, "page.png", solid(world, kWhite, 8, 8, "Format=PNG"));
    // {C0FFEE00-1111-2222-3333-444455556666} is no field the information
    // knows.
    const _GUID unknown = {0xC0FFEE00, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};
    CDisplayInformation information({}, {g_fidCopyright, unknown});
    for (const char* content : {"[COPYRIGHT]", "{C0FFEE00-1111-2222-3333-444455556666}"}) {
      SCOPED_TRACE(content);
      const tRun run = stamp(world, "page.png", std::string("VWMTenable=1 VWMTcontent=") + content, &information);
      EXPECT_EQ(kcomFailure, run.result);
      // stamp() has created the folder, so an empty listing means that the failed run left no
      // file, not even a partial one.
      EXPECT_TRUE(outNames(world).empty());
    }
    // Without any information no field can be read.
    EXPECT_EQ(kcomFailure, stamp(world, "page.png", "VWMTenable=1 VWMTcontent=[AUTHOR]").result);
    EXPECT_TRUE(outNames(world).empty());
  });
}

TEST(WatermarkStamper, MetadataOfTheSourceIsCarriedOver) {
  inStamperWorld([](PixelRecastWorld& world) {
    writeFile(world, "mark.png", solid(world, kRed, 2, 2, "Format=PNG"));
    const std::string parameters = "VWMIenable=1 VWMIimgfile=" + world.path("mark.png");
    const std::string packet =
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about=''"
        " xmlns:dc='http://purl.org/dc/elements/1.1/' dc:format='image/x'/></rdf:RDF></x:xmpmeta>"
        "<?xpacket end='w'?>";

    // JPEG: the EXIF segment, the XMP segment and the IPTC datasets of a
    // comment segment.
    const std::string jpeg = solid(world, kGrey, 8, 8, "Format=JPEG");
    // The last two of the five header bytes are the big-endian length: 00 0B is 11, the length of
    // "WM-Caption!". Changing the caption means changing this byte too.
    const std::string iptc = std::string("\x1C\x02\x78\x00\x0B", 5) + "WM-Caption!";
    // A big-endian TIFF structure with an empty first directory.
    const std::string exif =
        jpegSegment(0xE1, std::string("Exif\0\0MM\0*\0\0\0\x08\0\0\0\0\0\0", 20) + "camera");
    // The segments go in right after the two bytes of the start marker, so in the source the EXIF
    // segment stands before the JFIF one. The output is expected to have them the other way round.
    writeFile(world, "photo.jpg",
              jpeg.substr(0, 2) + exif +
                  jpegSegment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) + packet) +
                  jpegSegment(0xFE, iptc) + jpeg.substr(2));
    tRun run = stamp(world, "photo.jpg", parameters);
    ASSERT_EQ(kcomSuccess, run.result) << run.error;
    EXPECT_NE(std::string::npos, run.bytes.find(packet));
    EXPECT_NE(std::string::npos, run.bytes.find(iptc));
    // Whole, once, right after the JFIF segment.
    const size_t exifAt = run.bytes.find(exif);
    // The first and the last find agree only if the segment occurs once.
    EXPECT_EQ(exifAt, run.bytes.rfind(exif));
    EXPECT_EQ(std::string("\xFF\xE0", 2), run.bytes.substr(2, 2));
    // The JFIF segment starts at offset 2, with its marker in bytes 2 and 3 and its length in
    // bytes 4 and 5. The length counts itself, so the segment ends at 4 + length: with a length of
    // 16, EXIF must start at 20.
    EXPECT_EQ(4 + size_t(u8(run.bytes[4]) << 8 | u8(run.bytes[5])), exifAt);
    const tJPEGFile decoded = readJPEG(run.bytes);
    ASSERT_TRUE(decoded.read);
    EXPECT_EQ(8u, decoded.width);

    // PNG: text chunks before the first IDAT, unchanged; a second pHYs is
    // not written.
    const std::string text = pngChunk("tEXt", std::string("Comment\0stamped", 15)) +
                             pngChunk("iTXt", std::string("Title\0\0\0\0\0WM", 12));
    // The source is written with a resolution so that it has a pHYs chunk of its own, which the
    // checks below expect to find just once in the output.
    writeFile(world, "page.png", withChunks(solid(world, kGrey, 4, 4, "Format=PNG Resolution=96"),
                                            pngChunk("gAMA", "\0\0\xB1\x8F") + text));
    run = stamp(world, "page.png", parameters);
    ASSERT_EQ(kcomSuccess, run.result) << run.error;
    const size_t carried = run.bytes.find(text);
    ASSERT_NE(std::string::npos, carried);
    // The text ends where the IDAT chunk begins, and that chunk's name follows its four length
    // bytes. The equality therefore says that nothing stands between the two.
    EXPECT_EQ(carried + text.size() + 4, run.bytes.find("IDAT"));
    EXPECT_EQ(std::string::npos, run.bytes.find("gAMA"));
    EXPECT_EQ(run.bytes.find("pHYs"), run.bytes.rfind("pHYs"));
    const tPNGFile png = readPNG(run.bytes);
    ASSERT_TRUE(png.read);
    // 96 dots per inch divided by 0.0254 metres is 3779.5, rounded to 3780 per metre, so the
    // resolution came through the stamping.
    EXPECT_EQ(3780u, png.xPerMetre);

    // TIFF: the XMP packet of the first directory.
    const tStreamRef xmp = memoryStream();
    ASSERT_EQ(kcomSuccess, xmp->write(packet.data(), packet.size()));
    writeFile(world, "scan.tif",
              encoded(world, 24, 3, 3, repeatedPixel(kGrey, 9), "Format=TIFF Compression=None", xmp));
    // Makes sure the converter stored the packet in the source. Without this, a failure below
    // could be blamed on the wrong step.
    ASSERT_NE(std::string::npos, world.read("scan.tif").find(packet));
    run = stamp(world, "scan.tif", parameters);
    ASSERT_EQ(kcomSuccess, run.result) << run.error;
    EXPECT_NE(std::string::npos, run.bytes.find(packet));
  });
}

TEST(WatermarkStamper, BadParametersAndSourcesAreClearErrors) {
  inStamperWorld([](PixelRecastWorld& world) {
    writeFile(world, "page.png", solid(world, kGrey, 4, 4, "Format=PNG"));
    writeFile(world, "short.bin", "BMxyz!");
    writeFile(world, "text.txt", "plain text, no image");
    writeFile(world, "broken.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(40, '\x01'));
    // Kept for the comparison at the end of the test, after the failing runs.
    const std::string page = world.read("page.png");
    struct tCase {
      const char* name;
      const char* source;
      std::string parameters;
      unsigned error;
    };
    // An error of 0 means that the number is not checked; only the failure and the empty folder
    // are.
    const tCase cases[] = {
        {"no parameters", "page.png", "", kWatermarkErrorNumber},
        {"opacity above 100", "page.png", "VWMIenable=1 VWMIopacity=101", kWatermarkErrorNumber},
        {"position outside the grid", "page.png", "VWMTenable=1 VWMThpos=3", kWatermarkErrorNumber},
        {"bold is a number", "page.png", "VWMTenable=1 VWMTfontbold=TRUE", kWatermarkErrorNumber},
        {"font height of nothing", "page.png", "VWMTenable=1 VWMTfontheight=0", kWatermarkErrorNumber},
        {"unknown format", "text.txt", "VWMTenable=1 VWMTcontent=x", kWatermarkErrorNumber},
        // Too short to tell: refused without an error of its own.
        {"six bytes", "short.bin", "VWMTenable=1 VWMTcontent=x", 0},
        {"no such watermark", "page.png", "VWMIenable=1 VWMIimgfile=" + world.path("none.png"), 0},
        {"no watermark at all", "page.png", "VWMIenable=1", 0},
    };
    for (const tCase& c : cases) {
      SCOPED_TRACE(c.name);
      const tRun run = stamp(world, c.source, c.parameters);
      EXPECT_EQ(kcomFailure, run.result);
      if (c.error) {
        EXPECT_EQ(c.error, run.error);
      }
      // The runs share one folder, so a file left by a failing case would also fail the cases
      // after it.
      EXPECT_TRUE(outNames(world).empty());
    }
    // A source that no filter decodes fails and leaves nothing behind.
    EXPECT_EQ(kcomFailure, stamp(world, "broken.jpg", "VWMTenable=1 VWMTcontent=x").result);
    EXPECT_TRUE(outNames(world).empty());
    // The source is never touched.
    EXPECT_EQ(page, world.read("page.png"));
  });
}

TEST(WatermarkStamper, ProcessAssetTakesThePackForm) {
  inStamperWorld([](PixelRecastWorld& world) {
    writeFile(world, "photo.png", solid(world, kGrey, 6, 3, "Format=PNG"));
    writeFile(world, "mark.png", solid(world, kRed, 2, 3, "Format=PNG"));
    CInterfacePtr<IPack> pack;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&pack));
    ASSERT_EQ(kcomSuccess, pack->putBool("IImg"_4cc, 1));
    ASSERT_EQ(kcomSuccess, pack->putString("IPth"_4cc, CXString(world.path("mark.png").c_str())));
    // Position 5 is 1 x 3 + 2, the middle row and the right column. The 2 x 3 mark on the 6 x 3
    // photo therefore starts at column 6 - 2 = 4 and fills the full height. Settings without a key
    // in the pack, such as the opacity, keep their defaults.
    ASSERT_EQ(kcomSuccess, pack->putLong("IPos"_4cc, 5));  // middle right
    CInterfacePtr<IPackSDK> sdk;
    ASSERT_EQ(kcomSuccess, pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&sdk)));
    const tRun run = process(world, "photo.png", sdk);
    ASSERT_EQ(kcomSuccess, run.result) << run.error;
    EXPECT_EQ("photo.png", run.name);
    const tPNGFile png = readPNG(run.bytes);
    ASSERT_TRUE(png.read);
    expectRectangle(png, 4, 0, 6, 3, kRed, kGrey);
  });
}

TEST(WatermarkStamper, InterlacedPNGStaysInterlaced) {
  inStamperWorld([](PixelRecastWorld& world) {
    writeFile(world, "photo.png", solid(world, kGrey, 9, 9, "Format=PNG UseInterlace=1"));
    // Makes sure the source is interlaced to begin with, or the check at the end would prove
    // nothing.
    ASSERT_EQ(PNG_INTERLACE_ADAM7, readPNG(world.read("photo.png")).interlace);
    const tRun run = stamp(world, "photo.png", "VWMTenable=1 VWMTcontent=x VWMTfontface=\"DejaVu Sans\"");
    ASSERT_EQ(kcomSuccess, run.result) << run.error;
    EXPECT_EQ(PNG_INTERLACE_ADAM7, readPNG(run.bytes).interlace);
  });
}

TEST(WatermarkStamper, EmbeddedImageStampsWithoutItsFile) {
  inStamperWorld([](PixelRecastWorld& world) {
    writeFile(world, "photo.png", solid(world, kGrey, 4, 4, "Format=PNG"));
    writeFile(world, "mark.png", solid(world, kRed, 2, 2, "Format=PNG"));
    // Unlike the tests that only read a string, this object gets the real manager, since the
    // mark's file has to be opened and decoded to embed its pixels.
    watermark::CParameters parameters(world.env->assetStoreMgr);
    ASSERT_EQ(1, parameters.initFromString(CXString(
                     ("VWMIenable=1 VWMIhpos=2 VWMIvpos=2 VWMIimgfile=" + world.path("mark.png")).c_str())));
    CInterfacePtr<IPack> pack;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&pack));
    CInterfacePtr<IPackSDK> sdk;
    ASSERT_EQ(kcomSuccess, pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&sdk)));
    // With 1 as the first argument the pack takes the image's pixels instead of its path. This has
    // to run before the file is removed.
    ASSERT_EQ(1, parameters.saveToIPackSDK(1, sdk)) << takeError();
    int has = 1;
    ASSERT_EQ(kcomSuccess, pack->hasKey("IPth"_4cc, &has));
    // Without a stored path, the processor can't fall back on the file.
    EXPECT_EQ(0, has);
    // The file is gone; the pack still holds its pixels.
    std::filesystem::remove(world.path("mark.png"));
    const tRun run = process(world, "photo.png", sdk);
    ASSERT_EQ(kcomSuccess, run.result) << run.error;
    const tPNGFile png = readPNG(run.bytes);
    ASSERT_TRUE(png.read);
    // The 2 x 2 mark ends up at 4 - 2 = 2 in both directions, so the position went through the
    // pack along with the pixels.
    expectRectangle(png, 2, 2, 4, 4, kRed, kGrey);
  });
}

TEST(WatermarkStamper, DestinationIsNamedAfterTheSource) {
  inStamperWorld([](PixelRecastWorld& world) {
    const CInterfacePtr<IAssetConvert4> stamper = stamperAs<IAssetConvert4>(world, IID_IAssetConvert4);
    struct tCase {
      const char* name;
      const char* extension;
    };
    // The extension is what follows the last dot, so archive.tar.gz gives gz. A dot at the very
    // start or the very end gives none.
    for (const tCase& c : {tCase{"photo.jpg", "jpg"}, tCase{"archive.tar.gz", "gz"}, tCase{"noextension", ""},
                           tCase{".hidden", ""}, tCase{"trailing.", ""}}) {
      SCOPED_TRACE(c.name);
      CXString source(c.name);
      // The four texts start as null and belong to the caller after the call; utf8() disposes of
      // each one while comparing it.
      unsigned short* texts[4] = {};
      ASSERT_EQ(kcomSuccess,
                stamper->getDestinationInfoByName(const_cast<unsigned short*>(source.getUCharPtrReadOnlyTerminated()),
                                                  nullptr, &texts[0], &texts[1], &texts[2], &texts[3]));
      // The full name is expected here, with its extension still on it.
      EXPECT_EQ(c.name, utf8(texts[0]));
      EXPECT_EQ(c.extension, utf8(texts[1]));
      EXPECT_EQ("", utf8(texts[2]));
      EXPECT_EQ("", utf8(texts[3]));
    }
  });
}
