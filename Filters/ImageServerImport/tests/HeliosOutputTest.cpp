// The readers of the OPI-server tools' output (HELIOSUtils.h) over texts
// in memory streams, and the image-type table's lookups.

#include <gtest/gtest.h>

#include <string>

#include "HELIOSUtils.h"
#include "TestStreams.h"

namespace {

// Hands the reader's verdict back, for the tests that look at failures or at the document record.
bool imageInfo(const std::string& text, tImageInfo* info, CDocInfo* doc) {
  MemoryStream stream;
  stream.bytes = text;
  return parseImageInfo(&stream, info, doc);
}

// For texts that must parse: a failure is reported together with the text, and the test goes on
// with the record as it is.
tImageInfo imageInfo(const std::string& text) {
  tImageInfo info;
  CDocInfo doc;
  EXPECT_TRUE(imageInfo(text, &info, &doc)) << text;
  return info;
}

TEST(HeliosOutput, ImageInformationValues) {
  // The text mixes line ends, blank lines, indentation, a plus sign and a decimal comma; `300,5`
  // must be read as 300.5 and `+2000` as 2000.
  const tImageInfo info = imageInfo(
      "File type: TIFF\r\n  Columns: 4000\nRows:+2000\n\n\nX resolution: 300,5\nY resolution: 299.25\n"
      "Number of channels: 4\nBits per channel: 8\nColorspace:   cmyk  \nCompression: LZW\nImage type: TIFF\n"
      "Attribute `LastPage': 3\n");
  EXPECT_EQ(4000u, info.columns);
  EXPECT_EQ(2000u, info.rows);
  EXPECT_DOUBLE_EQ(300.5, info.xResolution);
  EXPECT_DOUBLE_EQ(299.25, info.yResolution);
  EXPECT_EQ(4u, info.channels);
  EXPECT_EQ(8u, info.bitsPerChannel);
  EXPECT_EQ(kheliosCMYK, info.colorSpace);
  // Names become table positions: LZW is 1 among the compressions and TIFF 0 among the image
  // types.
  EXPECT_EQ(1u, info.compression);
  EXPECT_EQ(0u, info.imageType);
  EXPECT_EQ(3u, info.lastPage);
}

TEST(HeliosOutput, NamesOfTheTables) {
  // The cases fix how names match: `ccittg4` in lower case is not found and gives 0, while `cmyk`
  // finds 9; text behind JPEG is ignored, but text behind CMYK spoils the match.
  const struct {
    const char* line;
    u32 tImageInfo::*field;
    u32 value;
  } kCases[] = {
      {"Compression: CCITTG4", &tImageInfo::compression, 4},
      {"Compression: JPEG (quality 80)", &tImageInfo::compression, 5},
      {"Compression: ccittg4", &tImageInfo::compression, 0},
      {"Colorspace: \t cmyk ", &tImageInfo::colorSpace, 9},
      {"Colorspace: CMYK plus", &tImageInfo::colorSpace, 0},
      {"Colorspace: YCC", &tImageInfo::colorSpace, 17},
      {"Image type: EPSF DCS2", &tImageInfo::imageType, 2},
      {"Image type: PDF 1.2", &tImageInfo::imageType, 24},
      {"Image type: UNKN", &tImageInfo::imageType, kheliosUnknownImageType},
      {"Image type: GIF", &tImageInfo::imageType, kheliosUnknownImageType},
  };
  // Each line is parsed alone into a new record, and the member pointer picks the one value to
  // compare.
  for (const auto& c : kCases) EXPECT_EQ(c.value, imageInfo(c.line).*c.field) << c.line;
}

TEST(HeliosOutput, TheFirstRasterImageObjectWins) {
  // Object 1 is a plate, object 2 an image with vector access, object 3 the first image with
  // raster access and object 4 a second one, so the values of object 3 are expected.
  const std::string objects =
      "File type: EPSF\nCreator: 8BIM\nObject 1:\nType: Plate\nColumns: 10\nRows: 10\n"
      "Object 2:\nType: Image\nColumns: 100\nRows: 50\nMain access method: Vector\n"
      "Object 3:\nType: Image\nType: JPEG\nColumns: 200\nRows: 80\nMain access method: raster\nFile type: JPEG\n"
      "Object 4:\nType: Image\nColumns: 300\nRows: 90\nMain access method: Raster\n";
  tImageInfo info;
  CDocInfo doc;
  ASSERT_TRUE(imageInfo(objects, &info, &doc));
  EXPECT_EQ(200u, info.columns);
  EXPECT_EQ(80u, info.rows);
  // Comes from the JPEG of object 3; the document's own EPSF would give 2.
  EXPECT_EQ(1u, info.imageType);
  ASSERT_EQ(4u, doc.countObjects());
  EXPECT_EQ("EPSF", doc.fileType.getUTF8String());
  EXPECT_EQ("8BIM", doc.creator.getUTF8String());
  CObjectInfo* third = nullptr;
  ASSERT_TRUE(doc.getIndObject(2, &third));
  EXPECT_EQ("JPEG", third->fileType.getUTF8String());
  // The second Type line, JPEG, does not replace Image.
  EXPECT_EQ(kheliosObjectImage, third->objectType);
  CObjectInfo* none = nullptr;
  // Indices start at 0, so 4 is one past the last object.
  EXPECT_FALSE(doc.getIndObject(4, &none));

  // Without a raster object, the last image object's values.
  const tImageInfo last = imageInfo(
      "Object 1:\nType: Image\nColumns: 100\nObject 2:\nType: Mask\nColumns: 7\nObject 3:\nType: Image\nColumns: "
      "300\n");
  // Object 3 replaces the 100 of object 1, and the mask's 7 between them does not count.
  EXPECT_EQ(300u, last.columns);
  // An object line needs its number; a text behind one is the object's.
  tImageInfo kept;
  CDocInfo late;
  ASSERT_TRUE(imageInfo("Object x:\nObject 1:\nFile type: TIFF\n", &kept, &late));
  ASSERT_EQ(1u, late.countObjects());
  EXPECT_EQ("", late.fileType.getUTF8String());
  CObjectInfo* object = nullptr;
  ASSERT_TRUE(late.getIndObject(0, &object));
  EXPECT_EQ("TIFF", object->fileType.getUTF8String());
}

TEST(HeliosOutput, ServerManagers) {
  MemoryStream stream;
  stream.bytes =
      "Scope : ignored before any manager\n"
      "Manager type : Image\n Scope : (3) HELIOS TIFF\nFiletype Extension : (12) tif\nFiletype: TIFF\n"
      "Filecreator : 8BIM\n\nManager type : Fspec\nManager type : Fs\nFilesystem: (1)\n"
      "Manager type : Itoc\nFiletype : XPPV\nManager type : Other\n";
  CHeliosInfo info;
  ASSERT_TRUE(parseHeliosInfo(&stream, &info));
  ASSERT_EQ(5u, info.countMgrs());
  // In the order of the text: Image 5, Fspec 7, Fs 6, Itoc 4, and 0 for the unknown name Other. Fs
  // must not be taken for Fspec, which starts the same way.
  const u32 kTypes[] = {5, 7, 6, 4, 0};
  for (unsigned i = 0; i < 5; ++i) {
    CMgr* manager = nullptr;
    ASSERT_TRUE(info.getIndMgr(i, &manager));
    EXPECT_EQ(kTypes[i], manager->mgrType) << i;
  }
  CMgr* image = nullptr;
  ASSERT_TRUE(info.getIndMgr(0, &image));
  // The number in brackets before the value, `(3)`, is dropped.
  EXPECT_EQ("HELIOS TIFF", image->scope.getUTF8String());
  EXPECT_EQ("tif", image->fileTypeExtension.getUTF8String());
  EXPECT_EQ("TIFF", image->fileType.getUTF8String());
  EXPECT_EQ("8BIM", image->fileCreator.getUTF8String());
  CMgr* fs = nullptr;
  ASSERT_TRUE(info.getIndMgr(2, &fs));
  // `(1)` with nothing behind it leaves an empty text.
  EXPECT_EQ("", fs->fileSystem.getUTF8String());
}

TEST(HeliosOutput, EmptyOrUnreadableOutput) {
  MemoryStream empty;
  CHeliosInfo server;
  EXPECT_FALSE(parseHeliosInfo(&empty, &server));
  tImageInfo info;
  // A stale value: the failed parse below must still have reset the record to 0.
  info.columns = 9;
  CDocInfo doc;
  EXPECT_FALSE(parseImageInfo(&empty, &info, &doc));
  EXPECT_EQ(0u, info.columns);
  MemoryStream broken;
  broken.bytes = "Columns: 5\n";
  // The stream fails part way, and the result must be false rather than a record of what was read
  // before.
  broken.failAt = 6;
  EXPECT_FALSE(parseImageInfo(&broken, &info, &doc));
  EXPECT_FALSE(parseHeliosInfo(nullptr, &server));
  // A line longer than 255 bytes goes on as the next line.
  EXPECT_EQ(12u, imageInfo(std::string(255, ' ') + "Columns: 12\n").columns);
}

TEST(HeliosOutput, ImageTypeRows) {
  const tImageTypeEntry* row = nullptr;
  ASSERT_TRUE(getImageTypeEntry("epsf", &row));
  EXPECT_EQ(2u, row->index);
  // Case is ignored, as `epsf` shows, but the trailing blank belongs to the name: `PDF` without it
  // is not found.
  ASSERT_TRUE(getImageTypeEntry("PDF ", &row));
  EXPECT_EQ(24u, row->index);
  EXPECT_FALSE(getImageTypeEntry("PDF", &row));
  EXPECT_FALSE(getImageTypeEntry("", &row));
  ASSERT_TRUE(getImageTypeEntry("UNKN", &row));
  EXPECT_EQ(kheliosUnknownImageType, row->index);
  // A row's index equals its position, which is checked for every row but the last.
  for (u32 i = 0; i + 1 < kheliosImageTypeCount; ++i) EXPECT_EQ(i, g_imageTypeMap[i].index);
  EXPECT_STREQ("Berthold Lineart", getComprString(9));
  EXPECT_STREQ("CIEYxy", getColorSpaceString(16));
}

}  // namespace
