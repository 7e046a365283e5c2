// The natives of com/orvan/velmora/Pixmap called from Java: thumbnail
// packs the base library's writer makes of maps the cases draw, turned
// into JPEG and PNG files that the cases decode again; JPEG and PNG files
// the base library encodes, wrapped as packs; and JPEG assets of the file
// system's store measured and previewed through the real filters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AssetTestSupport.h"
#include "BridgeTestSupport.h"
#include "CAsset.h"
#include "CInterfacePtr.h"
#include "CPixelMap.h"
#include "CommHdlOwner.h"
#include "DrawnPictures.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IPixmap.h"
#include "VelmoraClasses/CDataStream.h"
#include "comsComponentsFactory.h"
#include "jniConversions.h"
#include "ommMemory.h"
#include "pngUtils.h"
#include "support/JPEGFiles.h"
#include "uthThumbnail.h"

namespace {

// A case runs inside a Java process, calls a static native by name and signature, and judges the
// object, stream or exception it gets back. Drawn maps become packs, files or assets, the native
// turns those into bytes or other packs, and the helpers decode the results to compare sizes,
// depths and pixels with what was drawn. The bridge, or an asset world with its session, has to be
// set up before the first pack is made. Helpers that return a value record a failure and hand back
// null, an empty string or -1, so a case needs its own assertion where it cannot go on.
constexpr char kPixmapClass[] = "com/orvan/velmora/Pixmap";
// The three ints are size, rotation and quality, in that order. These descriptors are matched at
// run time against the natives the Java class declares, so a changed Java signature fails here as
// a lookup and not as a compile error.
constexpr char kToJPEG[] = "(Lcom/orvan/velmora/VelmoraSession;Lcom/orvan/velmora/utils/JPack;III)[B";
constexpr char kToPNG[] = "(Lcom/orvan/velmora/utils/JPack;II)[B";
constexpr char kBytesToPack[] = "([B)Lcom/orvan/velmora/utils/JPack;";
constexpr char kAssetToPack[] = "(Lcom/orvan/velmora/Asset;)Lcom/orvan/velmora/utils/JPack;";
constexpr char kPreviewPack[] = "(Lcom/orvan/velmora/Asset;Ljava/lang/String;II)Lcom/orvan/velmora/utils/JPack;";

// The map's thumbnail as a Java JPack.
jobject thumbnailPack(JNIEnv* env, CPixelMap* map) {
  // The checks are EXPECT_ because gtest's ASSERT_ macros need a function that returns void. After
  // a failure the caller therefore gets a null jobject.
  CInterfacePtr<IPack> pack;
  jobject java = nullptr;
  EXPECT_EQ(1, uthCompressThumbnail(map, 1, &pack));
  EXPECT_EQ(1, pack && to_JPack(env, pack, &java));
  return java;
}

// A null jpack, as left by a native that threw, is recorded as a failure and gives an empty
// pointer, since the && keeps it from to_IPack.
CInterfacePtr<IPack> componentPackOf(JNIEnv* env, jobject jpack) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(1, jpack && to_IPack(env, jpack, &pack));
  return pack;
}

// A null array gives "", so a native that threw shows up as a failed decoding instead of a JNI
// call on null. The string is built by length, which keeps zero bytes in the file data.
std::string byteArrayText(JNIEnv* env, jobject array) {
  if (!array) return "";
  const auto bytes = static_cast<jbyteArray>(array);
  std::string out(size_t(env->GetArrayLength(bytes)), '\0');
  env->GetByteArrayRegion(bytes, 0, jsize(out.size()), reinterpret_cast<jbyte*>(out.data()));
  return out;
}

std::string handleText(unsigned char** handle) {
  // The lock lives until the returned string has been built, so the bytes are copied while the
  // handle is still locked.
  const CommHdlLock lock(handle);
  return std::string(reinterpret_cast<const char*>(lock.data()), ommGetHdlSize(handle));
}

std::string jpegFileOf(CPixelMap* map) {
  CommHdlOwner encoded;
  // The && leaves the encoder out when no handle could be made. The length is read from the handle
  // afterwards, in handleText, because the encoder determines it.
  EXPECT_EQ(1, ommNewHdl(0, 0, encoded.out()) && map->pixelMapToJPEG(90, encoded.get()));
  return handleText(encoded.get());
}

std::string pngFileOf(CPixelMap* map) {
  CommHdlOwner encoded;
  EXPECT_EQ(1, ommNewHdl(0, 0, encoded.out()) && map->pixelMapToPNG(encoded.get()));
  return handleText(encoded.get());
}

// The JPEG file decoded (rows byte-aligned); empty when it is none.
void decodeJPEGFile(const std::string& jpeg, CPixelMap* map) {
  // A failing ASSERT_ leaves this function only: the caller runs on with the map as it was and
  // needs checks of its own on size and depth.
  ASSERT_EQ(1, map->newPixelMapFromJPEG(jpeg.data(), u32(jpeg.size()), upmAlignByte, 0, 0)) << jpeg.size();
}

// The header is read first because the decoder writes into a map that must already have the file's
// size and depth. Depths up to 8 pass 0 and 1 as the last two flags whatever the file says about
// colour; a 24-bit colour file passes 1 and 0.
void decodePNGFile(const std::string& png, CPixelMap* map) {
  u32 width = 0, height = 0, bits = 0;
  int isColor = 0;
  ASSERT_EQ(1, pngGetInfoBuffer(png.data(), u32(png.size()), &width, &height, &bits, &isColor));
  ASSERT_EQ(1, map->newPixelMap(width, height, bits, upmOrderDefault, upmAlignByte, isColor && bits > 8, bits <= 8));
  ASSERT_EQ(1, pngDecodeIntoPixelMap(png.data(), u32(png.size()), map));
}

// A null session is allowed and means no grid. Size 0 keeps the thumbnail's own size, rotation
// counts clockwise quarter turns, and quality runs from 0 to 10. The result is null when the
// native throws, so callers look at the exception as well.
jobject thumbnailAsJPEG(JNIEnv* env, jobject session, jobject pack, jint size, jint rotation, jint quality) {
  return callStatic<jobject>(env, kPixmapClass, "getAsJPEG1", kToJPEG, session, pack, size, rotation, quality);
}

// Reads exactly four characters, so the key must have at least that many.
u32 packKey(const char* key) { return fourCharCode(u8(key[0]), u8(key[1]), u8(key[2]), u8(key[3])); }

// Takes the high byte first: 0x54576964 gives 54, 57, 69, 64, which is "TWid". It has to mirror
// packKey, since the cases compare key lists as text.
std::string packKeyText(u32 key) { return {char(key >> 24), char(key >> 16), char(key >> 8), char(key)}; }

// -1 stands for an item that is absent or cannot be read as a number. The expected values in the
// cases are zero or more, so the two cannot be confused.
int packLong(IPack* pack, const char* key) {
  int value = -1;
  return comFailed(pack->getLong(packKey(key), &value)) ? -1 : value;
}

// A query that fails counts as an absent item.
bool packHasItem(IPack* pack, const char* key) {
  int has = 0;
  return !comFailed(pack->hasKey(packKey(key), &has)) && has;
}

// The pack's keys in their order.
std::vector<std::string> packKeys(IPack* pack) {
  // The keys are fetched by index and not sorted, because the cases compare whole lists and so
  // check the order in which the native put the items.
  unsigned count = 0;
  EXPECT_FALSE(comFailed(pack->countItems(&count)));
  std::vector<std::string> keys;
  for (unsigned i = 0; i < count; ++i) {
    unsigned key = 0;
    EXPECT_FALSE(comFailed(pack->getIndKey(i, &key))) << i;
    keys.push_back(packKeyText(key));
  }
  return keys;
}

// The bound is inclusive. Lossy coding shifts pixel values a little, so decoded pixels are
// compared this way and not for equality.
bool withinTolerance(int expected, int actual, int tolerance) { return std::abs(expected - actual) <= tolerance; }

// The Java session of the world, through an asset of its folder.
jobject javaSessionOf(JNIEnv* env, const tAssetWorld& world) {
  // The session is reached through an asset, so a file has to be in the folder first; its picture
  // does not matter.
  writeJPEG(world.path("any.jpg"), 8, 8, 1);
  return callMethod<jobject>(env, world.asset(env, "any.jpg"), "getVelmoraSession1", kSessionResult);
}

// A 16 x 16 thumbnail of alpha 0 everywhere, coloured, so that it is no
// gray one.
jobject transparentThumbnail(JNIEnv* env) {
  // The colour bytes are 0x30, 0x60 and 0x90 with alpha 0. Flattening that ignored alpha would
  // show these values instead of the white or gray squares expected later.
  CPixelMap clear;
  drawPicture(&clear, 16, 16, 32, upmOrderRGBA, 1,
              [](u32, u32, u32 byte) { return u8(byte == 3 ? 0 : 0x30 * (byte + 1)); });
  return thumbnailPack(env, &clear);
}

// What transparency goes onto: squares of `size` (0: white everywhere),
// the light one at the top left.
struct tSquares {
  // Counted in pixels of the 16 x 16 thumbnail, so 8 gives two squares a side and 4 gives four.
  u32 size;
  // Gray levels, compared with a single channel of the result. A grid colour in a case therefore
  // has to be gray, as 0xF0F0F0 is for 0xF0.
  int light, dark;
};

// Expects the transparent thumbnail, made a JPEG through `session` (or
// without one), to show `squares`.
void expectFlattened(JNIEnv* env, jobject session, const tSquares& squares, const std::string& what) {
  CPixelMap out;
  // Quality 10 is the top of the scale, which keeps the JPEG's own losses within the tolerance
  // below, even at the edges of the squares.
  decodeJPEGFile(byteArrayText(env, thumbnailAsJPEG(env, session, transparentThumbnail(env), 0, 0, 10)), &out);
  ASSERT_EQ("", javaFailure(env)) << what;
  // Checked before the pixels, because the loop reads byte 1 of each pixel and an 8-bit gray
  // result has no such byte.
  ASSERT_EQ(24u, out.bitsPerPixel) << what;
  for (u32 y = 0; y < 16; ++y)
    for (u32 x = 0; x < 16; ++x) {
      int expected = 0xFF;
      // With size 8, pixel (0,0) gives 0 + 0, even and light; (8,0) gives 1 + 0, odd and dark;
      // (8,8) gives 2 and is light again. The test for size 0 also keeps the division from running
      // with 0.
      if (squares.size) expected = (x / squares.size + y / squares.size) % 2 == 0 ? squares.light : squares.dark;
      ASSERT_TRUE(withinTolerance(expected, pixelByte(&out, x, y, 1), 6))
          << what << " at " << x << "," << y << ": " << int(pixelByte(&out, x, y, 1));
    }
}

using PixmapNatives = JavaBridgeTest;

// Without a session transparency goes onto white; with the session's
// grid, on by the preferences' defaults, a transparent map shows 8 x 8
// squares of white and 0xCCCCCC. 1-bit thumbnails become 8-bit gray JPEGs,
// and so do 16-bit gray ones over the gray grid.
TEST_F(PixmapNatives, ThumbnailsBecomeJPEGsWithTransparencyFlattened) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    const jobject session = javaSessionOf(env, world);
    ASSERT_NE(nullptr, session) << javaFailure(env);
    // Size 0 in the expected squares means plain white, so the light and dark values beside it are
    // not looked at.
    expectFlattened(env, nullptr, {0, 0, 0}, "without a session");
    expectFlattened(env, session, {8, 0xFF, 0xCC}, "with the session");

    CPixelMap lineArt;
    drawPicture(&lineArt, 16, 8, 1, upmOrderBits, 0, [](u32 x, u32, u32) { return u8(x < 8 ? 0xFF : 0); });
    CPixelMap grayAlpha;
    // Byte 0 of a pixel is the gray and byte 1 the alpha, here 0xFF and so fully opaque. The case
    // is about the depth of the result and not its blending.
    drawPicture(&grayAlpha, 16, 8, 16, upmOrder16, 0, [](u32 x, u32, u32 byte) { return u8(byte == 0 ? 0x80 : 0xFF); });
    for (CPixelMap* gray : {&lineArt, &grayAlpha}) {
      CPixelMap out;
      // The session matters for the 16-bit map: the default squares, 0xFF and 0xCC, are gray, so
      // the flattened map stays gray with 8 bits. Over a coloured grid the same map would become
      // 24-bit RGB.
      decodeJPEGFile(byteArrayText(env, thumbnailAsJPEG(env, session, thumbnailPack(env, gray), 0, 0, 10)), &out);
      ASSERT_EQ("", javaFailure(env));
      EXPECT_EQ(8u, out.bitsPerPixel) << gray->bitsPerPixel;
      EXPECT_EQ(16u, out.width);
      EXPECT_EQ(8u, out.height);
    }
  });
}

// The grid as the user's application preferences store it: switched off,
// a transparent map goes onto white as without a session; switched on, the
// stored size and colours make the squares, and a stored size of 0 is
// taken as 8.
TEST_F(PixmapNatives, TheStoredGridDecidesWhatTransparencyGoesOnto) {
  const struct {
    const char* what;
    // Holds just the items a case stores; the rest come from the defaults. The last case stores a
    // size of 0 alone, so the grid is still on and its squares are 8 pixels of 0xFF and 0xCC.
    std::vector<std::pair<const char*, int>> display;
    tSquares squares;
  } cases[] = {
      {"switched off", {{"THUs", 0}}, {0, 0, 0}},
      {"size 4 in two grays", {{"THUs", 1}, {"THSz", 4}, {"TGCL", 0xF0F0F0}, {"TGCD", 0x606060}}, {4, 0xF0, 0x60}},
      {"size 0", {{"THSz", 0}}, {8, 0xFF, 0xCC}},
  };
  inJavaProcess([&](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    // One Java session serves all the cases, so each also shows that newly given preferences take
    // effect on the next conversion.
    const jobject session = javaSessionOf(env, world);
    ASSERT_NE(nullptr, session) << javaFailure(env);
    for (const auto& c : cases) {
      // A new pack for each case keeps the stored colours of one out of the next; the size 0 case
      // relies on finding none.
      CInterfacePtr<IPack> display;
      ASSERT_EQ(kcomSuccess, createRecPackInstance(&display));
      for (const auto& [key, value] : c.display) display->putLong(packKey(key), value);
      giveApplicationDisplay(world.session, display);
      expectFlattened(env, session, c.squares, c.what);
    }
  });
}

// Fitting into the size and turning by rotation AND 3; a pack missing one
// of the items the decoder needs, or with damaged pixels, throws.
TEST_F(PixmapNatives, ThumbnailsAreFittedTurnedAndChecked) {
  inJavaProcess([this](JNIEnv* env) {
    // Comes before the first thumbnail, because the thumbnail writer and decoder use packs that
    // the started bridge provides. No asset world is needed, as the conversions run without a
    // session.
    startBridge(env, root.path().c_str());
    CPixelMap wide;
    drawPicture(&wide, 200, 100, 24, upmOrderRGB, 1, [](u32 x, u32 y, u32 c) { return u8(x + y + c); });
    // The same pack is used for every case below, so the results also depend on the natives
    // leaving it unchanged.
    const jobject pack = thumbnailPack(env, &wide);
    const struct {
      // Fitting 200 x 100 into 50 gives 50 x 25, and an odd number of turns swaps the sides. 5 AND
      // 3 is 1, hence 25 x 50; -1 AND 3 is 3, hence 100 x 200 when size 0 leaves the map unfitted.
      jint size, rotation;
      u32 width, height;
    } cases[] = {{50, 0, 50, 25}, {0, 0, 200, 100}, {50, 1, 25, 50},
                 {50, 5, 25, 50}, {50, 2, 50, 25},  {0, -1, 100, 200}};
    for (const auto& c : cases) {
      CPixelMap jpeg;
      decodeJPEGFile(byteArrayText(env, thumbnailAsJPEG(env, nullptr, pack, c.size, c.rotation, 5)), &jpeg);
      EXPECT_EQ(c.width, jpeg.width) << c.size << " " << c.rotation;
      EXPECT_EQ(c.height, jpeg.height) << c.size << " " << c.rotation;
      CPixelMap png;
      // The PNG native takes neither session nor quality, but has to fit and turn exactly as the
      // JPEG one does.
      decodePNGFile(
          byteArrayText(env, callStatic<jobject>(env, kPixmapClass, "getAsPNG1", kToPNG, pack, c.size, c.rotation)),
          &png);
      EXPECT_EQ(c.width, png.width) << c.size << " " << c.rotation;
      EXPECT_EQ(c.height, png.height) << c.size << " " << c.rotation;
      ASSERT_EQ("", javaFailure(env));
    }

    // Each item the decoder needs missing, and pixel data that are none.
    unsigned char damaged[] = "not pixels";
    // TDat is overwritten and the other four are deleted, so both an absent item and unreadable
    // pixel data are covered.
    for (const char* key : {"TWid", "THei", "TBpp", "TCom", "TDat"}) {
      // Every round alters a fresh copy, so exactly one item is wrong at a time and the next round
      // starts from a whole pack.
      CInterfacePtr<IPack> whole = componentPackOf(env, pack);
      CInterfacePtr<IPack> copy;
      ASSERT_FALSE(comFailed(whole->createCopy(&copy)));
      if (std::string(key) == "TDat")
        ASSERT_FALSE(comFailed(copy->putByteArray(kuthKeyData, damaged, sizeof damaged)));
      else
        ASSERT_FALSE(comFailed(copy->deleteItem(packKey(key))));
      jobject java = nullptr;
      ASSERT_EQ(1, to_JPack(env, copy, &java));
      EXPECT_EQ(nullptr, thumbnailAsJPEG(env, nullptr, java, 0, 0, 5)) << key;
      // Fetched before the next native is called: JNI allows few calls while an exception is
      // pending, and a leftover one could pass for the PNG call's own.
      EXPECT_EQ(kGeneral, takeException(env).className) << key;
      EXPECT_EQ(nullptr, callStatic<jobject>(env, kPixmapClass, "getAsPNG1", kToPNG, java, 0, 0)) << key;
      EXPECT_EQ(kGeneral, takeException(env).className) << key;
    }
    // A null pack has to end in the same exception class as a damaged one.
    EXPECT_EQ(nullptr, thumbnailAsJPEG(env, nullptr, nullptr, 0, 0, 5));
    EXPECT_EQ(kGeneral, takeException(env).className);
  });
}

// PNG keeps the alpha; a 1-bit thumbnail that keeps its size stays 1 bit.
TEST_F(PixmapNatives, PNGsKeepAlphaAndDepth) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    CPixelMap translucent;
    drawPicture(&translucent, 24, 16, 32, upmOrderRGBA, 1,
                [](u32, u32, u32 byte) { return u8(byte == 3 ? 0x80 : 0x40 * (byte + 1)); });
    CPixelMap png;
    decodePNGFile(byteArrayText(env, callStatic<jobject>(env, kPixmapClass, "getAsPNG1", kToPNG,
                                                         thumbnailPack(env, &translucent), 0, 0)),
                  &png);
    // 32 bits show that the transparency was kept, where the JPEG route would have flattened the
    // map to 24.
    ASSERT_EQ(32u, png.bitsPerPixel);
    EXPECT_TRUE(withinTolerance(0x80, pixelByte(&png, 5, 5, 3), 4)) << int(pixelByte(&png, 5, 5, 3));

    CPixelMap lineArt;
    drawPicture(&lineArt, 16, 8, 1, upmOrderBits, 0, [](u32 x, u32, u32) { return u8(x < 8 ? 0xFF : 0); });
    const std::string bytes = byteArrayText(
        env, callStatic<jobject>(env, kPixmapClass, "getAsPNG1", kToPNG, thumbnailPack(env, &lineArt), 0, 0));
    // A PNG starts with 8 signature bytes, then the header chunk's length, type, width and height
    // at 4 bytes each: 8 + 16 = 24, the index of the bit depth. The size check keeps that index
    // inside the string.
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(1, bytes[24]);  // the header's bit depth
    EXPECT_EQ("", javaFailure(env));
  });
}

// JPEG and PNG files wrapped as packs, items in order, that read back as
// thumbnails; a PNG of an unknown colour type is refused with 2020.
TEST_F(PixmapNatives, FileBytesBecomePacks) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const auto fill = [](u32 x, u32 y, u32 c) { return u8(x * 9 + y * 3 + c * 50); };
    const struct {
      const char* method;
      u32 bits;
      upmSampleOrder order;
      // color is 1 for gray, with or without alpha, and 2 for colour. compression is 2 for JPEG
      // data and 3 for PNG data; the raw previews of another case have 0.
      int packBits, color, compression;
    } cases[] = {{"createPixmapPackFromJPEG1", 8, upmOrderByte, 8, 1, 2},
                 {"createPixmapPackFromJPEG1", 24, upmOrderRGB, 24, 2, 2},
                 {"createPixmapPackFromPNG1", 8, upmOrderByte, 8, 1, 3},
                 {"createPixmapPackFromPNG1", 16, upmOrder16, 16, 1, 3},
                 {"createPixmapPackFromPNG1", 24, upmOrderRGB, 24, 2, 3},
                 {"createPixmapPackFromPNG1", 32, upmOrderRGBA, 32, 2, 3}};
    for (const auto& c : cases) {
      CPixelMap picture;
      // The limit is 16 and not 8 because the 16-bit map is gray with alpha and must not be marked
      // as colour.
      drawPicture(&picture, 30, 20, c.bits, c.order, c.bits > 16, fill);
      const bool jpeg = c.compression == 2;
      const std::string file = jpeg ? jpegFileOf(&picture) : pngFileOf(&picture);
      const jobject java = callStatic<jobject>(env, kPixmapClass, c.method, kBytesToPack, javaByteArray(env, file));
      ASSERT_EQ("", javaFailure(env)) << c.method << " " << c.bits;
      CInterfacePtr<IPack> pack = componentPackOf(env, java);
      // The list is exact, so it also shows that no density items are put in when the file states
      // none in dots per inch.
      const std::vector<std::string> order = {"TWid", "THei", "TBpp", "TCol", "TCom", "TDat"};
      EXPECT_EQ(order, packKeys(pack)) << c.method << " " << c.bits;
      EXPECT_EQ(30, packLong(pack, "TWid"));
      EXPECT_EQ(20, packLong(pack, "THei"));
      EXPECT_EQ(c.packBits, packLong(pack, "TBpp")) << c.method << " " << c.bits;
      EXPECT_EQ(c.color, packLong(pack, "TCol")) << c.method << " " << c.bits;
      EXPECT_EQ(c.compression, packLong(pack, "TCom"));
      unsigned type = 0, size = 0;
      ASSERT_FALSE(comFailed(pack->getItemInfo(kuthKeyData, &type, &size)));
      // The data item is as long as the file itself, so the native wraps the file and does not
      // store decoded pixels.
      EXPECT_EQ(file.size(), size);
      CPixelMap back;
      // Sends the new pack back through the thumbnail decoder, which has to find every item it
      // needs there and pick the right format for the data.
      decodeJPEGFile(byteArrayText(env, thumbnailAsJPEG(env, nullptr, java, 0, 0, 8)), &back);
      EXPECT_EQ(30u, back.width) << c.method << " " << c.bits;
      EXPECT_EQ("", javaFailure(env)) << c.method << " " << c.bits;
    }

    // The header's colour type decides: 3 is a palette, 5 none.
    CPixelMap gray;
    drawPicture(&gray, 4, 4, 8, upmOrderByte, 0, fill);
    std::string png = pngFileOf(&gray);
    // Index 25 follows the bit depth and is the colour type. The edit adds no palette and leaves
    // the chunk's checksum as it was, so the case holds as long as the native reads the header
    // without decoding the file.
    png[25] = 3;
    CInterfacePtr<IPack> palette = componentPackOf(
        env, callStatic<jobject>(env, kPixmapClass, "createPixmapPackFromPNG1", kBytesToPack, javaByteArray(env, png)));
    ASSERT_EQ("", javaFailure(env));
    EXPECT_EQ(8, packLong(palette, "TBpp"));
    // A palette counts as colour although its pixels have 8 bits, the same depth as a gray file.
    EXPECT_EQ(2, packLong(palette, "TCol"));
    png[25] = 5;
    EXPECT_EQ(nullptr, callStatic<jobject>(env, kPixmapClass, "createPixmapPackFromPNG1", kBytesToPack,
                                           javaByteArray(env, png)));
    EXPECT_EQ(2020, takeException(env).number);
    EXPECT_EQ(nullptr, callStatic<jobject>(env, kPixmapClass, "createPixmapPackFromJPEG1", kBytesToPack,
                                           javaByteArray(env, "not a picture")));
    // Any exception will do here; its class is left open.
    EXPECT_NE("", takeException(env).className);
  });
}

// A JPEG asset measured by its header and by the filters, and previewed
// raw: fitted, turned, and with 8-bit bytes inverted.
TEST_F(PixmapNatives, JPEGAssetsGiveTheirFactsAndPreviews) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    writeJPEG(world.path("photo.jpg"), 40, 20, 3);
    const jobject asset = world.asset(env, "photo.jpg");

    CInterfacePtr<IPack> header =
        componentPackOf(env, callStatic<jobject>(env, kPixmapClass, "readJPEGInfoFromAsset1", kAssetToPack, asset));
    ASSERT_EQ("", javaFailure(env));
    // The header route gives no colour item, and no densities for this file.
    EXPECT_EQ((std::vector<std::string>{"TWid", "THei", "TBpp"}), packKeys(header));
    EXPECT_EQ(40, packLong(header, "TWid"));
    EXPECT_EQ(20, packLong(header, "THei"));
    EXPECT_EQ(24, packLong(header, "TBpp"));

    CInterfacePtr<IPack> facts =
        componentPackOf(env, callStatic<jobject>(env, kPixmapClass, "getAssetInfo1", kAssetToPack, asset));
    ASSERT_EQ("", javaFailure(env));
    EXPECT_EQ(40, packLong(facts, "TWid"));
    EXPECT_EQ(20, packLong(facts, "THei"));
    EXPECT_EQ(24, packLong(facts, "TBpp"));
    EXPECT_EQ(2, packLong(facts, "TCol"));
    // The filters give both resolutions even here, where the header route found none, so their
    // presence is checked and not their values.
    EXPECT_TRUE(packHasItem(facts, "THRs") && packHasItem(facts, "TVRs"));

    const struct {
      // 40 x 20 fitted into 10 is 10 x 5, and rotation 5 counts as 1, which makes it 5 x 10.
      jint size, rotation;
      int width, height;
    } previews[] = {{0, 0, 40, 20}, {10, 0, 10, 5}, {0, 1, 20, 40}, {10, 5, 5, 10}};
    for (const auto& c : previews) {
      CInterfacePtr<IPack> raw = componentPackOf(
          env,
          callStatic<jobject>(env, kPixmapClass, "createFromAsset1", kPreviewPack, asset, nullptr, c.size, c.rotation));
      ASSERT_EQ("", javaFailure(env)) << c.size << " " << c.rotation;
      EXPECT_EQ(c.width, packLong(raw, "TWid")) << c.size << " " << c.rotation;
      EXPECT_EQ(c.height, packLong(raw, "THei")) << c.size << " " << c.rotation;
      EXPECT_EQ(24, packLong(raw, "TBpp"));
      EXPECT_EQ(2, packLong(raw, "TCol"));
      EXPECT_EQ(0, packLong(raw, "TCom"));
      EXPECT_EQ(1, packLong(raw, "TQua"));
      unsigned type = 0, size = 0;
      ASSERT_FALSE(comFailed(raw->getItemInfo(kuthKeyData, &type, &size)));
      // The rows are stored without padding: a 5 x 10 preview has rows of 15 bytes and 150 bytes
      // in all, where rows padded to four bytes would take 160.
      EXPECT_EQ(unsigned(c.width * c.height * 3), size);
    }

    EXPECT_EQ(nullptr, callStatic<jobject>(env, kPixmapClass, "getAssetInfo1", kAssetToPack, nullptr));
    EXPECT_EQ(kGeneral, takeException(env).className);
    // Bytes of no format any filter knows (a text file would do only
    // while no text filter is installed: the text filter measures its page).
    writeFile(world.path("noise"), std::string("\x00\x9F\x13\xFE\x01\x00\xC7\x80", 8));
    EXPECT_EQ(nullptr,
              callStatic<jobject>(env, kPixmapClass, "getAssetInfo1", kAssetToPack, world.asset(env, "noise")));
    EXPECT_NE("", takeException(env).className);
  });
}

// A Java stream of `javaClass` over a session stream of the memory
// stream, owning one reference on it.
jobject javaStreamOverMemory(JNIEnv* env, const char* javaClass, IDataStream* memory) {
  CInterfacePtr<velmoraclasses::CDataStream> stream;
  EXPECT_EQ(1, velmoraclasses::CDataStream::newObject(nullptr, memory, &stream));
  if (!stream) return nullptr;
  // The Java object needs a reference of its own, as the smart pointer gives up its own on return.
  // The finalizeNative1 call in rotatedJPEGFile lets the Java side drop it.
  stream->AddRef();
  const jobject made =
      newObject(env, javaClass, "(J)V",
                jlong(reinterpret_cast<std::intptr_t>(static_cast<velmoraclasses::CDataStream*>(stream))));
  // No Java object exists to own the extra reference, so it is given back here.
  if (!made) stream->Release();
  return made;
}

CInterfacePtr<IDataStream> memoryStreamOf(const std::string& bytes) {
  CInterfacePtr<IDataStream> memory;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&memory));
  // An empty text makes an empty stream, as used for a destination. After a write the position is
  // left where it stands, at the end, which is how the rotation gets a source that is not at its
  // start.
  if (!bytes.empty()) {
    EXPECT_EQ(kcomSuccess, memory->write(bytes.data(), bytes.size()));
  }
  return memory;
}

std::string memoryStreamBytes(IDataStream* memory) {
  u64 size = 0;
  EXPECT_EQ(kcomSuccess, memory->getSize(&size));
  std::string bytes(size, '\0');
  // The writer leaves the position behind its last byte, so reading has to go back to the start
  // first.
  EXPECT_EQ(kcomSuccess, memory->setPos(0));
  if (size) {
    EXPECT_EQ(kcomSuccess, memory->read(bytes.data(), size));
  }
  return bytes;
}

// The JPEG of a stream, turned by the quarter turns, streamed into
// another; the source is read from its start wherever it stands.
std::string rotatedJPEGFile(JNIEnv* env, const std::string& jpeg, jint rotation) {
  CInterfacePtr<IDataStream> source = memoryStreamOf(jpeg);
  CInterfacePtr<IDataStream> destination = memoryStreamOf("");
  const jobject in = javaStreamOverMemory(env, "com/orvan/velmora/InputDataStream", source);
  const jobject out = javaStreamOverMemory(env, "com/orvan/velmora/OutputDataStream", destination);
  callStaticVoid(env, kPixmapClass, "rotateJPEG1",
                 "(Lcom/orvan/velmora/InputDataStream;Lcom/orvan/velmora/OutputDataStream;II)V", in, out, rotation,
                 jint(8));
  // Read before the streams are finalized, because a pending exception would get in the way of
  // those calls.
  const std::string failure = javaFailure(env);
  EXPECT_EQ("", failure) << rotation;
  // Gives back the references of both Java streams now instead of waiting for the garbage
  // collector. The destination's bytes can still be read, as the local pointer holds its own
  // reference.
  for (const jobject stream : {in, out}) callMethod<tVoid>(env, stream, "finalizeNative1", "()V");
  return memoryStreamBytes(destination);
}

TEST_F(PixmapNatives, JPEGsAreTurnedIntoStreamsAndLevelled) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    CPixelMap picture;
    // The left 8 columns are 250 and the rest lies between 20 and 20 + 15 + 2 = 37, a gap wide
    // enough to survive the JPEG coding twice.
    drawPicture(&picture, 32, 16, 24, upmOrderRGB, 1, [](u32 x, u32 y, u32 c) { return u8(x < 8 ? 250 : 20 + y + c); });
    const std::string jpeg = jpegFileOf(&picture);
    const struct {
      jint rotation;
      u32 width, height;
    } turns[] = {{0, 32, 16}, {1, 16, 32}, {2, 32, 16}, {3, 16, 32}};
    std::vector<std::string> turned;
    for (const auto& t : turns) {
      turned.push_back(rotatedJPEGFile(env, jpeg, t.rotation));
      CPixelMap back;
      decodeJPEGFile(turned.back(), &back);
      EXPECT_EQ(t.width, back.width) << t.rotation;
      EXPECT_EQ(t.height, back.height) << t.rotation;
    }
    // The bright left columns are the top rows after a clockwise turn.
    CPixelMap once;
    decodeJPEGFile(turned[1], &once);
    // Source column x becomes row x after the turn: row 2 comes from a bright column and row 29
    // from a dark one. A turn the other way would swap the two.
    EXPECT_GT(pixelByte(&once, 8, 2, 0), 200);
    EXPECT_LT(pixelByte(&once, 8, 29, 0), 100);
    // -1 counts as 3 and 5 as 1. The files are compared byte for byte, which works because the
    // same pixels and quality are encoded in the same way each time.
    EXPECT_EQ(turned[3], rotatedJPEGFile(env, jpeg, -1));
    EXPECT_EQ(turned[1], rotatedJPEGFile(env, jpeg, 5));

    callStaticVoid(env, kPixmapClass, "rotateJPEG1",
                   "(Lcom/orvan/velmora/InputDataStream;Lcom/orvan/velmora/OutputDataStream;II)V", nullptr, nullptr,
                   jint(1), jint(8));
    EXPECT_EQ(kGeneral, takeException(env).className);

    // Grays between 100 and 140 are stretched to the whole range.
    CPixelMap flat;
    // x * 40 / 31 runs from 0 at x = 0 to 40 at x = 31, so the grays span 100 to 140.
    drawPicture(&flat, 32, 32, 8, upmOrderByte, 0, [](u32 x, u32, u32) { return u8(100 + x * 40 / 31); });
    const std::string levelled = byteArrayText(env, callStatic<jobject>(env, kPixmapClass, "optimizeJPEG1", "([BI)[B",
                                                                        javaByteArray(env, jpegFileOf(&flat)), 9));
    ASSERT_EQ("", javaFailure(env));
    CPixelMap stretched;
    decodeJPEGFile(levelled, &stretched);
    int lowest = 255, highest = 0;
    // The picture varies along x alone, so one row holds its whole range. Without levelling the
    // extremes would stay near 100 and 140, far from the limits below.
    for (u32 x = 0; x < 32; ++x) {
      lowest = std::min<int>(lowest, pixelByte(&stretched, x, 16, 0));
      highest = std::max<int>(highest, pixelByte(&stretched, x, 16, 0));
    }
    EXPECT_LT(lowest, 15);
    EXPECT_GT(highest, 240);
    EXPECT_EQ(nullptr,
              callStatic<jobject>(env, kPixmapClass, "optimizeJPEG1", "([BI)[B", javaByteArray(env, "no picture"), 9));
    EXPECT_EQ(kGeneral, takeException(env).className);
  });
}

// The JPEG with a JFIF density of `horizontal` x `vertical` dots per inch.
std::string jpegWithDensity(std::string jpeg, int horizontal, int vertical) {
  // The fixed offsets below fit only when the JFIF segment comes first: 2 bytes of start marker, 2
  // of segment marker and 2 of length put its name at 6, the unit at 13 and the densities at 14
  // and 16.
  EXPECT_EQ("JFIF", jpeg.substr(6, 4)) << "the encoder writes a JFIF header for gray and RGB";
  jpeg[13] = 1;  // dots per inch
  // High byte first: 144 is stored as 0x00, 0x90. The string came in by value, so the caller's
  // copy stays as it was.
  jpeg[14] = char(horizontal >> 8);
  jpeg[15] = char(horizontal);
  jpeg[16] = char(vertical >> 8);
  jpeg[17] = char(vertical);
  return jpeg;
}

// -1 marks an absent density, and the cases without one expect exactly that value.
double packDouble(IPack* pack, const char* key) {
  double value = -1;
  return comFailed(pack->getDouble(packKey(key), &value)) ? -1 : value;
}

// Depth and colour by the filters' colour model and mode, for gray, RGB
// and CMYK JPEGs and an RGB PNG; densities only where the file has them.
TEST_F(PixmapNatives, AssetFactsFollowColourAndDensity) {
  const auto fill = [](u32 x, u32 y, u32 c) { return u8(x * 7 + y * 5 + c * 40); };
  const struct {
    const char* file;
    u32 bits;
    upmSampleOrder order;
    int depth, color;
    // Set for the gray and RGB JPEGs alone, as the density is patched into a JFIF header and the
    // encoder writes one for those two.
    bool dense;
  } cases[] = {{"gray.jpg", 8, upmOrderByte, 8, 1, true},
               {"rgb.jpg", 24, upmOrderRGB, 24, 2, true},
               {"cmyk.jpg", 32, upmOrderCMYK, 32, 2, false},
               {"rgb.png", 24, upmOrderRGB, 24, 2, false}};
  inJavaProcess([&](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    for (const auto& c : cases) {
      CPixelMap picture;
      drawPicture(&picture, 36, 18, c.bits, c.order, c.bits > 8, fill);
      const bool png = std::string(c.file).find(".png") != std::string::npos;
      writeFile(world.path(c.file), png       ? pngFileOf(&picture)
                                    : c.dense ? jpegWithDensity(jpegFileOf(&picture), 144, 72)
                                              : jpegFileOf(&picture));
      CInterfacePtr<IPack> facts = componentPackOf(
          env, callStatic<jobject>(env, kPixmapClass, "getAssetInfo1", kAssetToPack, world.asset(env, c.file)));
      ASSERT_EQ("", javaFailure(env)) << c.file;
      EXPECT_EQ(36, packLong(facts, "TWid")) << c.file;
      EXPECT_EQ(18, packLong(facts, "THei")) << c.file;
      EXPECT_EQ(c.depth, packLong(facts, "TBpp")) << c.file;
      EXPECT_EQ(c.color, packLong(facts, "TCol")) << c.file;
      // What follows reads JPEG headers, so the PNG is done after the filters' facts.
      if (png) continue;
      // Without a stated density the filters' resolutions are left unchecked; that the file has
      // none is checked on the header and on the wrapped pack.
      if (c.dense) {
        EXPECT_EQ(144.0, packDouble(facts, "THRs")) << c.file;
        EXPECT_EQ(72.0, packDouble(facts, "TVRs")) << c.file;
      }
      CInterfacePtr<IPack> header = componentPackOf(
          env,
          callStatic<jobject>(env, kPixmapClass, "readJPEGInfoFromAsset1", kAssetToPack, world.asset(env, c.file)));
      EXPECT_EQ(c.depth, packLong(header, "TBpp")) << c.file;
      EXPECT_EQ(c.dense ? 144.0 : -1, packDouble(header, "THRs")) << c.file;
      EXPECT_EQ(c.dense ? 72.0 : -1, packDouble(header, "TVRs")) << c.file;
      CInterfacePtr<IPack> wrapped =
          componentPackOf(env, callStatic<jobject>(env, kPixmapClass, "createPixmapPackFromJPEG1", kBytesToPack,
                                                   javaByteArray(env, fileBytes(world.path(c.file)))));
      // The densities go between the colour and the compression item, and both are left out, not
      // stored as 0, when the file has none.
      const std::vector<std::string> keys =
          c.dense ? std::vector<std::string>{"TWid", "THei", "TBpp", "TCol", "THRs", "TVRs", "TCom", "TDat"}
                  : std::vector<std::string>{"TWid", "THei", "TBpp", "TCol", "TCom", "TDat"};
      EXPECT_EQ(keys, packKeys(wrapped)) << c.file;
      EXPECT_EQ(c.dense ? 144.0 : -1, packDouble(wrapped, "THRs")) << c.file;
      EXPECT_EQ(c.color, packLong(wrapped, "TCol")) << c.file;
      EXPECT_EQ("", javaFailure(env)) << c.file;
    }
  });
}

// An 8-bit gray preview goes into the pack byte for byte inverted.
TEST_F(PixmapNatives, GrayPreviewsAreStoredInverted) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    CPixelMap gray;
    drawPicture(&gray, 24, 12, 8, upmOrderByte, 0, [](u32 x, u32 y, u32) { return u8(x * 10 + y); });
    writeFile(world.path("gray.jpg"), jpegFileOf(&gray));
    CInterfacePtr<IPixmap> preview;
    // The expected bytes come from the filter's own preview and not from the drawing, because the
    // JPEG coding has already changed the drawn values.
    ASSERT_EQ(1,
              world.native("gray.jpg")->getPreview(CXString(), IID_IPixmap, 0, 0, reinterpret_cast<void**>(&preview)));
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, preview->getInfo(&bits, &width, &height));
    ASSERT_EQ(8u, bits);
    // One byte a pixel and no row padding, which the check for 8 bits just above makes right.
    std::string pixels(size_t(width) * height, '\0');
    ASSERT_EQ(kcomSuccess, preview->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data()));

    CInterfacePtr<IPack> raw =
        componentPackOf(env, callStatic<jobject>(env, kPixmapClass, "createFromAsset1", kPreviewPack,
                                                 world.asset(env, "gray.jpg"), nullptr, 0, 0));
    ASSERT_EQ("", javaFailure(env));
    EXPECT_EQ(8, packLong(raw, "TBpp"));
    EXPECT_EQ(1, packLong(raw, "TCol"));
    unsigned type = 0, size = 0;
    ASSERT_FALSE(comFailed(raw->getItemInfo(kuthKeyData, &type, &size)));
    // Has to stop the case on a mismatch, as the loop below indexes both strings by the length of
    // the first.
    ASSERT_EQ(pixels.size(), size);
    std::string stored(size, '\0');
    ASSERT_FALSE(comFailed(raw->getByteArray(kuthKeyData, reinterpret_cast<unsigned char*>(stored.data()), &size)));
    // A pixel of 0 is stored as 255 and one of 200 as 55. The u8 casts matter because char may be
    // signed, and a byte above 127 would otherwise come out negative.
    for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(u8(255 - u8(pixels[i])), u8(stored[i])) << i;
  });
}

// The first value of the file's first quantisation table, of 8 or 16
// bits: 1 throughout at JPEG quality 100, 16 at 50 and 800 at 1.
int firstQuantiserOf(const std::string& jpeg) {
  const size_t table = jpeg.find("\xFF\xDB");
  // The marker takes 2 bytes, the length 2 and the precision 1, so a 16-bit first value ends at
  // offset 6, which must lie inside the file. -1 also comes back for the empty text of a failed
  // conversion.
  if (table == std::string::npos || table + 6 >= jpeg.size()) return -1;
  const bool wide = u8(jpeg[table + 4]) >> 4 == 1;
  // 16-bit values have the high byte first: 0x03, 0x20 is 3 * 256 + 32 = 800.
  return wide ? u8(jpeg[table + 5]) << 8 | u8(jpeg[table + 6]) : u8(jpeg[table + 5]);
}

TEST_F(PixmapNatives, QualitiesBecomeJPEGQualities) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    CPixelMap picture;
    drawPicture(&picture, 16, 16, 24, upmOrderRGB, 1, [](u32 x, u32 y, u32 c) { return u8(x * 16 + y + c); });
    const jobject pack = thumbnailPack(env, &picture);
    const struct {
      // Below JPEG quality 50 the tables scale by 5000 / quality percent. Quality 1 becomes JPEG
      // quality 10, so 500 percent of 16 is 80; 0 becomes 1, so 5000 percent gives 800, which
      // needs a 16-bit table. 12 and -1 lie outside the scale and are taken as the best quality.
      jint quality;
      int quantiser;
    } cases[] = {{0, 800}, {1, 80}, {5, 16}, {10, 1}, {12, 1}, {-1, 1}};
    for (const auto& c : cases) {
      EXPECT_EQ(c.quantiser, firstQuantiserOf(byteArrayText(env, thumbnailAsJPEG(env, nullptr, pack, 0, 0, c.quality))))
          << c.quality;
      EXPECT_EQ("", javaFailure(env)) << c.quality;
    }
  });
}

}  // namespace
