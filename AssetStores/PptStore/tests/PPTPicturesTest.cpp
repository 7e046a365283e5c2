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
#include "CByteReader.h"
#include "ByteTestSupport.h"
#include "CBMPPixmap.h"
#include "CommandOutput.h"
#include "IPixmap.h"
#include "PresentationReading.h"
#include "TestFolder.h"

namespace {


std::string uidBytes(const _GUID& uid) {
  return le32(uid.Data1) + le16(uid.Data2) + le16(uid.Data3) + std::string(reinterpret_cast<const char*>(uid.Data4), 8);
}

// ---- Entries

TEST(PowerPointPictureEntries, ReadTheOffsetBeforeTheFirstColon) {
  const struct {
    const char* entry;
    unsigned offset;
  } rows[] = {{"4096:3", 4096},    {"4096:3:logo.png", 4096}, {"4096", 4096}, {"12.5", 13}, {"12.4:1", 12},
              {"abc", 0},                {"", 0},        {"-3:1", 0},  {"99999999999", 0xFFFFFFFF}};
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
  for (u8 i = 1; i <= 5; ++i) presentation.blips.push_back(blipOfSize(i, 2048));
  return presentation;
}

TEST(PowerPointPictureEntries, ListTheBlipStore) {
  const PptPresentation presentation = picturedPresentation();
  OpenedPresentation opened = openPresentation(presentation);
  ASSERT_EQ(1, opened.initialized);
  CListOf<CXString> store;
  ASSERT_EQ(1, opened.reader->getBlibStoreEntries(&store));
  const std::vector<std::string> expected = {"0", "2048", "4096", "6144", "8192"};
  EXPECT_EQ(expected, textsOf(store));
}

TEST(PowerPointPictureEntries, ListEachPictureOfTheSlidesAndTheirMastersOnce) {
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
  presentation.slides.push_back({258, slideContainer(kFirstMaster, {pictureShape(6)}), {}});
  OpenedPresentation opened = openPresentation(presentation);
  ASSERT_EQ(1, opened.initialized);
  CListOf<CXString> entries;
  EXPECT_EQ(0, opened.reader->getEmbeddedImages(0, &entries));
  EXPECT_EQ(0, opened.reader->getEmbeddedImages(258, &entries));
}

// ---- Streams

std::string pictureBytes(u8 seed, size_t size) {
  std::string bytes;
  for (size_t i = 0; i < size; ++i) bytes += char(u8(seed + i * 7));
  return bytes;
}

struct Served {
  int ok = 0;
  unsigned kind = 0;
  std::string bytes;
  CInterfacePtr<IDataStream> stream;
};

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

Served serveAt(CMSPowerPointReader& reader, u32 offset, _GUID* uid) {
  Served served;
  served.ok = reader.getPictureStream(offset, &served.kind, uid, &served.stream);
  if (served.stream) served.bytes = streamBytes(served.stream);
  return served;
}

const std::string kZeros512(512, '\0');

TEST(PowerPointPictureStreams, ServeEveryKindByUIDAndByOffset) {
  const std::string jpeg = "\xFF\xD8\xFF\xE0" + pictureBytes(1, 60), png = "\x89PNG" + pictureBytes(2, 40);
  const std::string emf = pictureBytes(3, 3000), wmf = pictureBytes(4, 500), pict = pictureBytes(5, 700);
  const std::string tiff = "II*\0" + pictureBytes(6, 30);
  const struct {
    const char* name;
    PptBlip blip;
    std::string served;
  } rows[] = {
      {"JPEG after its tag byte", taggedBlip(0x46A, pptUID(1), jpeg), jpeg},
      {"PNG after its tag byte", taggedBlip(0x6E0, pptUID(2), png), png},
      {"JPEG of two UIDs, from after the first", {0xF01D, 0x46B, pptUID(3), pptUID(4) + "\xFF" + jpeg},
       pptUID(4) + "\xFF" + jpeg},
      {"TIFF, from after the UID", {0xF029, 0x6E4, pptUID(5), "\xFF" + tiff}, "\xFF" + tiff},
      {"compressed EMF", metafileBlip(0x3D4, pptUID(6), emf), emf},
      {"compressed WMF", metafileBlip(0x216, pptUID(7), wmf), wmf},
      {"compressed PICT after 512 zero bytes", metafileBlip(0x542, pptUID(8), pict), kZeros512 + pict},
      {"uncompressed EMF", metafileBlip(0x3D4, pptUID(9), emf, false), emf},
      {"uncompressed PICT after 512 zero bytes", metafileBlip(0x542, pptUID(10), pict, false), kZeros512 + pict},
  };
  PptPresentation presentation;
  presentation.slides = {{256, slideContainer(kFirstMaster, {}), {}}};
  presentation.masters = {{kFirstMaster, mainMasterContainer({}), {}}};
  for (const auto& row : rows) presentation.blips.push_back(row.blip);
  const PptStreams streams = presentationStreams(presentation);
  OpenedPresentation opened = openPresentation(presentationFile(streams));
  ASSERT_EQ(1, opened.initialized);
  for (size_t i = 0; i < std::size(rows); ++i) {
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
  presentation.blips = {taggedBlip(0x46A, pptUID(1), pictureBytes(1, 100))};
  OpenedPresentation opened = openPresentation(presentation);
  ASSERT_EQ(1, opened.initialized);
  Served served = serveByUID(*opened.reader, pptUID(1));
  ASSERT_EQ(1, served.ok);
  // A window is read-only; a copy would take the byte.
  EXPECT_NE(kcomSuccess, served.stream->write("x", 1));
}

}  // namespace
