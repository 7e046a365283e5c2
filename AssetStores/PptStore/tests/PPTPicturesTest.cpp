// The pictures of binary presentations the test-only builder writes: the
// BLIP store, the picture entries of slides and masters, the picture
// streams of every BLIP kind by UID and by offset, the bitmaps served as
// BMP files that the bitmap pixmap and ImageMagick's convert decode, and
// damaged BLIPs.

#include "PPTPictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BMPUtils.h"
#include "ByteTestSupport.h"
#include "CBMPPixmap.h"
#include "CByteReader.h"
#include "CommandOutput.h"
#include "IPixmap.h"
#include "PresentationReading.h"
#include "TestFolder.h"

namespace {

using propertyset::le16;
using propertyset::le32;

// Gives the 16 bytes as a BLIP stores them: the first three members little-endian, the last eight
// as they are. serveByUID does the reverse.
std::string uidBytes(const _GUID& uid) {
  return le32(uid.Data1) + le16(uid.Data2) + le16(uid.Data3) + std::string(reinterpret_cast<const char*>(uid.Data4), 8);
}

// ---- Entries

TEST(PowerPointPictureEntries, ReadTheOffsetBeforeTheFirstColon) {
  // A fraction is rounded, so 12.5 gives 13 and 12.4 gives 12. A negative number becomes 0 and one
  // too large the greatest unsigned value. Text without a number also gives 0, which is the valid
  // offset of a first picture, so the result alone cannot tell the two apart.
  const struct {
    const char* entry;
    unsigned offset;
  } rows[] = {
      {"4096:3", 4096}, {"4096:3:logo.png", 4096},  {"4096", 4096}, {"12.5", 13}, {"12.4:1", 12}, {"abc", 0}, {"", 0},
      {"-3:1", 0},      {"99999999999", 0xFFFFFFFF}};
  for (const auto& row : rows) EXPECT_EQ(row.offset, getOffsetFromEntry(CXString(row.entry))) << row.entry;
}

// A picture that fills `size` bytes of "Pictures" as a BLIP record.
PptBlip blipOfSize(u8 seed, size_t size) { return taggedBlip(0x46A, pptUID(seed), std::string(size - 25, 'p')); }

// Two slides of two masters: slide 256 shows pictures 1 (with a Windows
// path) and 2, slide 257 picture 1 again under another name and picture 3
// with a name too short to read; the masters show 4 (as a fill) and 5.
PptPresentation picturedPresentation() {
  PptPresentation presentation;
  presentation.slides = {
      {256, slideContainer(kFirstMaster, {pictureShape(1, u"C:\\media\\a.jpg"), pictureShape(2)}), {}},
      {257,
       slideContainer(kFirstMaster + 1, {pictureShape(1, u"other.jpg"),
                                         shapeContainer({shapeProperties({{0x4104, 3}, {0xC105, 2}}, utf16(u"x"))})}),
       {}},
  };
  presentation.masters = {{kFirstMaster, mainMasterContainer({pictureShape(4, u"", true)}), {}},
                          {kFirstMaster + 1, mainMasterContainer({pictureShape(5, u"D:/art/logo.png")}), {}}};
  // With 8 bytes of record header, 16 of UID, one tag byte and 2023 of filling, each BLIP takes
  // 2048 bytes. Picture n, counted from 1, so starts at (n - 1) * 2048, which gives the offsets
  // the tests expect.
  for (u8 i = 1; i <= 5; ++i) presentation.blips.push_back(blipOfSize(i, 2048));
  return presentation;
}

TEST(PowerPointPictureEntries, ListTheBlipStore) {
  const PptPresentation presentation = picturedPresentation();
  OpenedPresentation opened = openPresentation(presentation);
  ASSERT_EQ(1, opened.initialized);
  CListOf<CXString> store;
  ASSERT_EQ(1, opened.reader->getBlibStoreEntries(&store));
  // The store's own entries are bare offsets, without the picture number and name that the entries
  // of slides carry.
  const std::vector<std::string> expected = {"0", "2048", "4096", "6144", "8192"};
  EXPECT_EQ(expected, textsOf(store));
}

TEST(PowerPointPictureEntries, ListEachPictureOfTheSlidesAndTheirMastersOnce) {
  // An entry is offset, picture number and, if there is one, the file name without its folders,
  // cut at either kind of slash. Picture 1 is shown under two names: over all slides (identifier
  // 0) the first, a.jpg, stays, while slide 257 alone gives other.jpg. A master's pictures count
  // for a slide only if the slide uses that master.
  const struct {
    long slideId;
    std::vector<std::string> entries;
  } rows[] = {
      {0, {"0:1:a.jpg", "2048:2", "4096:3", "6144:4", "8192:5:logo.png"}},
      {256, {"0:1:a.jpg", "2048:2", "6144:4"}},
      {257, {"0:1:other.jpg", "4096:3", "8192:5:logo.png"}},
      // A slide that is not there has no master either.
      {999, {}},
  };
  for (const auto& row : rows) {
    OpenedPresentation opened = openPresentation(picturedPresentation());
    ASSERT_EQ(1, opened.initialized);
    CListOf<CXString> entries;
    EXPECT_EQ(1, opened.reader->getEmbeddedImages(row.slideId, &entries)) << row.slideId;
    EXPECT_EQ(row.entries, textsOf(entries)) << row.slideId;
  }
}

TEST(PowerPointPictureEntries, FailAReferenceBeyondTheStore) {
  PptPresentation presentation = picturedPresentation();
  // The store holds five pictures, so 6 is the first number beyond it. One bad reference fails the
  // whole request, both for all slides and for its own slide.
  presentation.slides.push_back({258, slideContainer(kFirstMaster, {pictureShape(6)}), {}});
  OpenedPresentation opened = openPresentation(presentation);
  ASSERT_EQ(1, opened.initialized);
  CListOf<CXString> entries;
  EXPECT_EQ(0, opened.reader->getEmbeddedImages(0, &entries));
  EXPECT_EQ(0, opened.reader->getEmbeddedImages(258, &entries));
}

// ---- Streams

std::string pictureBytes(u8 seed, size_t size) {
  // Each byte is 7 more than the one before, modulo 256: seed 3 gives 3, 10, 17. Different seeds
  // give different pictures, and the pattern repeats after 256 bytes, so it compresses well.
  std::string bytes;
  for (size_t i = 0; i < size; ++i) bytes += char(u8(seed + i * 7));
  return bytes;
}

// The outcome of one request. The stream is kept beside its bytes so that a test can see that a
// failure handed out none, or try to write to it.
struct Served {
  int ok = 0;
  unsigned kind = 0;
  std::string bytes;
  CInterfacePtr<IDataStream> stream;
};

// Takes the 16 bytes as they stand in a BLIP and rebuilds the structure member by member, which
// makes the result independent of the machine's byte order.
Served serveByUID(CMSPowerPointReader& reader, const std::string& uid) {
  _GUID wanted{};
  CByteReader bytes(uid.data(), u64(uid.size()));
  wanted.Data1 = bytes.readLE32();
  wanted.Data2 = bytes.readLE16();
  wanted.Data3 = bytes.readLE16();
  bytes.copyBytes(wanted.Data4, 8);
  Served served;
  served.ok = reader.getPictureStream(wanted, &served.kind, &served.stream);
  if (served.stream) served.bytes = streamBytes(served.stream);
  return served;
}

// Finds the picture by its place in the Pictures stream; the UID is here an output, filled from
// the BLIP found there.
Served serveAt(CMSPowerPointReader& reader, u32 offset, _GUID* uid) {
  Served served;
  served.ok = reader.getPictureStream(offset, &served.kind, uid, &served.stream);
  if (served.stream) served.bytes = streamBytes(served.stream);
  return served;
}

// A PICT file starts with a 512-byte header that a BLIP does not hold, so zeros are served in its
// place.
const std::string kZeros512(512, '\0');

TEST(PowerPointPictureStreams, ServeEveryKindByUIDAndByOffset) {
  const std::string jpeg = "\xFF\xD8\xFF\xE0" + pictureBytes(1, 60), png = "\x89PNG" + pictureBytes(2, 40);
  const std::string emf = pictureBytes(3, 3000), wmf = pictureBytes(4, 500), pict = pictureBytes(5, 700);
  const std::string tiff = "II*\0" + pictureBytes(6, 30);
  // What is left out depends on the kind. A JPEG or PNG with one UID loses its tag byte. The JPEG
  // with two loses just the first UID, so 16 + 1 + 64 = 81 bytes are served, the second UID and
  // the tag among them. The TIFF keeps its tag too. Metafiles come out unpacked, whether or not
  // they were stored compressed.
  const struct {
    const char* name;
    PptBlip blip;
    std::string served;
  } rows[] = {
      {"JPEG after its tag byte", taggedBlip(0x46A, pptUID(1), jpeg), jpeg},
      {"PNG after its tag byte", taggedBlip(0x6E0, pptUID(2), png), png},
      {"JPEG of two UIDs, from after the first",
       {0xF01D, 0x46B, pptUID(3), pptUID(4) + "\xFF" + jpeg},
       pptUID(4) + "\xFF" + jpeg},
      {"TIFF, from after the UID", {0xF029, 0x6E4, pptUID(5), "\xFF" + tiff}, "\xFF" + tiff},
      {"compressed EMF", metafileBlip(0x3D4, pptUID(6), emf), emf},
      {"compressed WMF", metafileBlip(0x216, pptUID(7), wmf), wmf},
      {"compressed PICT after 512 zero bytes", metafileBlip(0x542, pptUID(8), pict), kZeros512 + pict},
      {"uncompressed EMF", metafileBlip(0x3D4, pptUID(9), emf, false), emf},
      {"uncompressed PICT after 512 zero bytes", metafileBlip(0x542, pptUID(10), pict, false), kZeros512 + pict},
  };
  PptPresentation presentation;
  // No slide shows a picture, so the streams must be reachable without any shape that refers to
  // them.
  presentation.slides = {{256, slideContainer(kFirstMaster, {}), {}}};
  presentation.masters = {{kFirstMaster, mainMasterContainer({}), {}}};
  for (const auto& row : rows) presentation.blips.push_back(row.blip);
  const PptStreams streams = presentationStreams(presentation);
  OpenedPresentation opened = openPresentation(presentationFile(streams));
  ASSERT_EQ(1, opened.initialized);
  for (size_t i = 0; i < std::size(rows); ++i) {
    // Both roads must give the same bytes; only the offset road also reports the UID, which is
    // compared with the stored one.
    const Served byUID = serveByUID(*opened.reader, rows[i].blip.uid);
    EXPECT_EQ(1, byUID.ok) << rows[i].name;
    EXPECT_EQ(rows[i].blip.kind, byUID.kind) << rows[i].name;
    EXPECT_EQ(rows[i].served, byUID.bytes) << rows[i].name;
    _GUID uid{};
    const Served atOffset = serveAt(*opened.reader, streams.blipOffsets[i], &uid);
    EXPECT_EQ(1, atOffset.ok) << rows[i].name;
    EXPECT_EQ(rows[i].served, atOffset.bytes) << rows[i].name;
    EXPECT_EQ(rows[i].blip.uid, uidBytes(uid)) << rows[i].name;
  }
}

TEST(PowerPointPictureStreams, ServeAJPEGAsAWindowOntoThePictures) {
  PptPresentation presentation;
  presentation.slides = {{256, slideContainer(kFirstMaster, {}), {}}};
  presentation.masters = {{kFirstMaster, mainMasterContainer({}), {}}};
  // A JPEG needs no unpacking and no added header, so its bytes can be served straight from the
  // stream that holds them.
  presentation.blips = {taggedBlip(0x46A, pptUID(1), pictureBytes(1, 100))};
  OpenedPresentation opened = openPresentation(presentation);
  ASSERT_EQ(1, opened.initialized);
  Served served = serveByUID(*opened.reader, pptUID(1));
  ASSERT_EQ(1, served.ok);
  // A window is read-only; a copy would take the byte.
  EXPECT_NE(kcomSuccess, served.stream->write("x", 1));
}

// ---- Bitmaps

// A device-independent bitmap of `width` x `height` pixels: an info header
// of `infoSize` bytes (12: the core header), `colours` entries of its
// colour table, masks when `compression` is 3 with a 40-byte header, then
// the rows (stored bottom-up, padded to 4 bytes) of `rows` (top first).
std::string dibOf(u32 infoSize, int32 width, int32 height, u16 bits, u32 compression, u32 used,
                  const std::vector<u32>& colours, const std::vector<std::string>& rows) {
  std::string dib;
  // The core header has 16-bit dimensions, no compression or colour count, and three bytes for
  // each colour where the later headers have four.
  if (infoSize == 12) {
    dib = le32(12) + le16(u16(width)) + le16(u16(height)) + le16(1) + le16(bits);
    for (const u32 colour : colours) dib += le32(colour).substr(0, 3);
  } else {
    dib = le32(infoSize) + le32(u32(width)) + le32(u32(height)) + le16(1) + le16(bits) + le32(compression) + le32(0) +
          le32(2835) + le32(2835) + le32(used) + le32(0);
    // The fields written above fill 40 bytes; a longer header, such as one of 124, is completed
    // with zeros.
    dib.resize(infoSize, '\0');
    // Only behind a 40-byte header do the masks stand as separate words; they take 12 bytes
    // between header and colour table and so move the pixels.
    if (compression == 3 && infoSize == 40) dib += le32(0xF800) + le32(0x07E0) + le32(0x001F);
    for (const u32 colour : colours) dib += le32(colour);
  }
  // The caller gives the top row first, but a bitmap of positive height stores the bottom row
  // first.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    std::string padded = *row;
    // Rounds up to a multiple of four: a row of 3 bytes takes 4, one of 6 takes 8.
    padded.resize((padded.size() + 3) / 4 * 4, '\0');
    dib += padded;
  }
  return dib;
}

// Blue, green, red, reserved, as a colour table stores them.
constexpr u32 kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

Served servedBitmap(const std::string& dib) {
  PptPresentation presentation;
  presentation.slides = {{256, slideContainer(kFirstMaster, {}), {}}};
  presentation.masters = {{kFirstMaster, mainMasterContainer({}), {}}};
  presentation.blips = {taggedBlip(0x7A8, pptUID(1), dib)};
  OpenedPresentation opened = openPresentation(presentation);
  // A fatal assertion cannot be used in a function that returns a value, so a failed opening is
  // only recorded here.
  EXPECT_EQ(1, opened.initialized);
  return serveByUID(*opened.reader, pptUID(1));
}

TEST(PowerPointBitmaps, StartThePixelsAfterTheColourTable) {
  const std::vector<u32> two = {kRed, kGreen}, sixteen(16, kBlue), full(256, kWhite);
  // The pixel offset is 14 bytes of file header, the info header, any masks and the colour table.
  // A colour count of 0 means the full table of the depth: 256 entries of four bytes, or 1024, for
  // 8 bits. With 2 used colours it is 8 bytes, and behind a core header 256 * 3 = 768.
  const struct {
    const char* name;
    std::string dib;
    u32 pixelOffset;
  } rows[] = {
      {"24 bits", dibOf(40, 1, 1, 24, 0, 0, {}, {"abc"}), 54},
      {"32 bits", dibOf(40, 1, 1, 32, 0, 0, {}, {"abcd"}), 54},
      {"1 bit", dibOf(40, 1, 1, 1, 0, 0, two, {"\x80"}), 54 + 8},
      {"4 bits", dibOf(40, 1, 1, 4, 0, 0, sixteen, {"\x10"}), 54 + 64},
      {"8 bits", dibOf(40, 1, 1, 8, 0, 0, full, {"\x01"}), 54 + 1024},
      {"8 bits of 2 used colours", dibOf(40, 1, 1, 8, 0, 2, two, {"\x01"}), 54 + 8},
      {"16 bits of bit-field masks", dibOf(40, 1, 1, 16, 3, 0, {}, {"ab"}), 54 + 12},
      {"a core header of 8 bits", dibOf(12, 1, 1, 8, 0, 0, full, {"\x01"}), 14 + 12 + 768},
      {"a 124-byte header of 24 bits", dibOf(124, 1, 1, 24, 0, 0, {}, {"abc"}), 14 + 124},
  };
  for (const auto& row : rows) {
    const Served served = servedBitmap(row.dib);
    ASSERT_EQ(1, served.ok) << row.name;
    // The served picture is the bitmap as stored with a 14-byte file header in front, nothing
    // more.
    ASSERT_EQ(row.dib.size() + 14, served.bytes.size()) << row.name;
    CByteReader header(served.bytes.data(), u64(14));
    EXPECT_EQ(0x4D42, header.readLE16()) << row.name;
    EXPECT_EQ(row.dib.size() + 14, header.readLE32()) << row.name;
    // The two reserved words between the file size and the pixel offset.
    header.skip(4);
    EXPECT_EQ(row.pixelOffset, header.readLE32()) << row.name;
    EXPECT_EQ(row.dib, served.bytes.substr(14)) << row.name;
  }
}

// The top-left, top-right, bottom-left and bottom-right pixels as RGB.
const std::string kFourPixels = std::string("\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\xFF", 12);

// Returns a short message in place of the pixels when a step fails, so the comparison in the test
// shows which step it was.
std::string pixmapRGB(const std::string& file) {
  const CInterfacePtr<IDataStream> stream = memoryStreamOf(file);
  tBitmapInfo info{};
  if (!getBitmapInformation(stream, 0, &info)) return "no bitmap information";
  CInterfacePtr<IPixmap> pixmap;
  if (CBMPPixmap::createPixmap(stream, &info, &pixmap) != kcomSuccess) return "no pixmap";
  unsigned bits = 0, width = 0, height = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  // The buffer below has room for exactly 2 * 2 pixels of three bytes, so another size or depth
  // must not get as far as the copy.
  if (bits != 24 || width != 2 || height != 2) return "another geometry";
  std::string rgb(12, '\0');
  EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, 2, 2, 0, rgb.data()));
  return rgb;
}

TEST(PowerPointBitmaps, DecodeToTheirPixelsInTheBitmapPixmapAndConvert) {
  const std::vector<u32> four = {kRed, kGreen, kBlue, kWhite};
  // The length is given because the text starts with NULs, at which a plain literal would end.
  const std::string blackAndWhite("\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 12);
  // The 1-bit rows read from the highest bit: 0x40 is 0, 1 (black, white) and 0xC0 is 1, 1. With 4
  // bits the high half comes first, so 0x01 and 0x23 are the entries 0 to 3: red, green, blue,
  // white. The 24-bit pixels are stored blue first.
  const struct {
    const char* name;
    std::string dib;
    std::string rgb;
  } rows[] = {
      {"1 bit", dibOf(40, 2, 2, 1, 0, 0, {0, kWhite}, {"\x40", "\xC0"}), blackAndWhite},
      {"4 bits of 4 used colours", dibOf(40, 2, 2, 4, 0, 4, four, {"\x01", "\x23"}), kFourPixels},
      {"8 bits of 4 used colours", dibOf(40, 2, 2, 8, 0, 4, four, {std::string("\0\x01", 2), "\x02\x03"}), kFourPixels},
      {"24 bits",
       dibOf(40, 2, 2, 24, 0, 0, {}, {std::string("\0\0\xFF\0\xFF\0", 6), std::string("\xFF\0\0\xFF\xFF\xFF", 6)}),
       kFourPixels},
  };
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  for (const auto& row : rows) {
    const Served served = servedBitmap(row.dib);
    ASSERT_EQ(1, served.ok) << row.name;
    EXPECT_EQ(row.rgb, pixmapRGB(served.bytes)) << row.name;
    // Each row overwrites the same file, which convert reads before the next row is written.
    const std::string path = folder.writeFile("picture.bmp", served.bytes);
    int status = 0;
    // Raw RGB output has three bytes for each pixel and no header, so it compares directly with
    // the expected text. Warnings are dropped to keep them out of the pixels; a failure still
    // shows in the status.
    EXPECT_EQ(row.rgb, commandOutput("convert '" + path + "' -depth 8 rgb:- 2>/dev/null", &status)) << row.name;
    EXPECT_EQ(0, status) << row.name;
  }
}

// ---- Damaged pictures

std::string incompressible(size_t size) {
  // A generator with a fixed start, so every run gets the same bytes. The top byte of the state is
  // taken because the low bits of such a generator repeat after short periods, which deflate could
  // exploit.
  std::string bytes;
  u32 state = 12345;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245 + 12345;
    bytes += char(state >> 24);
  }
  return bytes;
}

// Works on its own copy, so the picture passed in can serve several rows. The offset counts from
// the start of the data behind the UID, and the length of the data does not change as long as the
// bytes fit inside it.
PptBlip patched(PptBlip blip, size_t at, const std::string& bytes) {
  blip.data.replace(at, bytes.size(), bytes);
  return blip;
}

TEST(PowerPointPictureStreams, FailDamagedPictures) {
  const std::string picture = pictureBytes(3, 4000);
  const PptBlip emf = metafileBlip(0x3D4, pptUID(1), picture);
  // A metafile's data starts with a 34-byte header that holds the unpacked size at offset 0 and
  // the compressed size at offset 28; the deflate data follows.
  const u32 compressedSize = u32(emf.data.size() - 34);
  PptBlip damagedDeflate = emf;
  // Flips bits in the middle of the deflate data and leaves both sizes right, so the damage shows
  // only while unpacking.
  damagedDeflate.data[34 + compressedSize / 2] ^= 0x55;
  damagedDeflate.data[34 + compressedSize / 2 + 1] ^= 0x55;
  // The size limit can be tested only if the ratio limit does not strike first. Deflate expands at
  // most about 1032 times, so 256 MiB needs some 260,000 compressed bytes; 300,000 that do not
  // shrink are enough.
  const PptBlip large = metafileBlip(0x3D4, pptUID(1), incompressible(300000));
  // The row with 1033 times the compressed size stays far below 256 MiB, so the ratio alone must
  // refuse it. Sizes one byte too high and one too low are both failures: the unpacked length has
  // to match the declared one exactly. The table of 1000 colours would need 4000 bytes that the
  // bitmap does not have.
  const struct {
    const char* name;
    PptBlip blip;
  } rows[] = {
      {"a BLIP shorter than its UID", {0xF01D, 0x46A, pptUID(1).substr(0, 10), ""}},
      {"a JPEG without its tag byte", {0xF01D, 0x46A, pptUID(1), ""}},
      {"a PNG of its tag byte only", {0xF01E, 0x6E0, pptUID(1), "\xFF"}},
      {"a metafile shorter than its header", {0xF01A, 0x3D4, pptUID(1), std::string(33, '\0')}},
      {"a compressed size beyond the BLIP", patched(emf, 28, le32(compressedSize + 1))},
      {"a size deflate cannot reach", patched(emf, 0, le32(compressedSize * 1033))},
      {"a size above 256 MiB", patched(large, 0, le32((256u << 20) + 1))},
      {"a picture shorter than declared", patched(emf, 0, le32(u32(picture.size() + 1)))},
      {"a picture longer than declared", patched(emf, 0, le32(u32(picture.size() - 1)))},
      {"damaged deflate data", damagedDeflate},
      {"a DIB shorter than its info header", taggedBlip(0x7A8, pptUID(1), le32(40) + std::string(20, '\0'))},
      {"a DIB whose colour table runs past it",
       taggedBlip(0x7A8, pptUID(1), dibOf(40, 1, 1, 8, 0, 1000, {}, {"\x01"}))},
      {"a DIB of a header size below 12", taggedBlip(0x7A8, pptUID(1), le32(8) + std::string(20, '\0'))},
      {"kind 0",
       {0xF01D, 0, pptUID(1),
        "\xFF"
        "data"}},
  };
  for (const auto& row : rows) {
    PptPresentation presentation;
    presentation.slides = {{256, slideContainer(kFirstMaster, {}), {}}};
    presentation.masters = {{kFirstMaster, mainMasterContainer({}), {}}};
    presentation.blips = {row.blip};
    OpenedPresentation opened = openPresentation(presentation);
    // A damaged picture does not keep the presentation from opening; the error shows up when the
    // picture is asked for.
    ASSERT_EQ(1, opened.initialized) << row.name;
    _GUID uid{};
    // The single BLIP starts the stream, so its offset is 0.
    const Served atOffset = serveAt(*opened.reader, 0, &uid);
    EXPECT_EQ(0, atOffset.ok) << row.name;
    // A caller that gets 0 must not be left with a stream of half a picture.
    EXPECT_FALSE(atOffset.stream) << row.name;
    EXPECT_EQ(0, serveByUID(*opened.reader, pptUID(1)).ok) << row.name;
  }
}

TEST(PowerPointPictureStreams, FailPicturesThatAreNotThere) {
  PptPresentation presentation;
  presentation.slides = {{256, slideContainer(kFirstMaster, {}), {}}};
  presentation.masters = {{kFirstMaster, mainMasterContainer({}), {}}};
  presentation.blips = {taggedBlip(0x46A, pptUID(1), pictureBytes(1, 50)),
                        taggedBlip(0x46A, pptUID(2), pictureBytes(2, 50))};
  PptStreams streams = presentationStreams(presentation);
  {
    OpenedPresentation opened = openPresentation(presentationFile(streams));
    ASSERT_EQ(1, opened.initialized);
    _GUID uid{};
    EXPECT_EQ(0, serveByUID(*opened.reader, pptUID(3)).ok) << "an unknown UID";
    EXPECT_EQ(0, serveAt(*opened.reader, 1u << 30, &uid).ok) << "an offset past the stream";
    // Shows that the search goes on past a BLIP whose UID does not match.
    EXPECT_EQ(1, serveByUID(*opened.reader, pptUID(2)).ok) << "the second BLIP";
  }
  // The first BLIP claims more bytes than the stream holds.
  streams.pictures.replace(4, 4, le32(0x7FFFFFF0));
  streams.hasPictures = true;
  {
    OpenedPresentation opened = openPresentation(presentationFile(streams));
    ASSERT_EQ(1, opened.initialized);
    EXPECT_EQ(0, serveByUID(*opened.reader, pptUID(1)).ok) << "a JPEG past the stream";
    // The second BLIP's bytes are intact, yet it is not served when the record before it claims to
    // run past the end.
    EXPECT_EQ(0, serveByUID(*opened.reader, pptUID(2)).ok) << "a BLIP behind one past the stream";
  }
  // Without the stream the presentation still opens, and only the request for a picture fails.
  streams.hasPictures = false;
  OpenedPresentation opened = openPresentation(presentationFile(streams));
  ASSERT_EQ(1, opened.initialized);
  EXPECT_EQ(0, serveByUID(*opened.reader, pptUID(1)).ok) << "no Pictures stream";
}

}  // namespace
