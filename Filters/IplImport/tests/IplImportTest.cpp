// The IPLab filter plug-in created through the component registry by class
// ID: Macintosh files built from the format's layout (every data type,
// several frames), "iiii" files that ImageMagick writes, which are
// recognised only, and headers and frames the file cuts short.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "IPixmap.h"
#include "RecordingAssetInformation.h"
#include "TestFileAsset.h"
#include "TestPaths.h"

namespace {

// {89A2B19E-4F94-4915-A91C-7C590F6EAA78}
constexpr _GUID kIplImportClass = {0x89A2B19E, 0x4F94, 0x4915, {0xA9, 0x1C, 0x7C, 0x59, 0x0F, 0x6E, 0xAA, 0x78}};

// The high byte comes first, and be32 puts its upper half first: be32(65536) gives 00 01 00 00.
std::string be16(u32 v) { return {char(v >> 8 & 0xFF), char(v & 0xFF)}; }
std::string be32(u32 v) { return be16(v >> 16) + be16(v & 0xFFFF); }

// A Macintosh-variant header of `frames` frames, then `data`.
std::string iplabFile(u8 dataType, u32 width, u32 height, u16 frames, const std::string& data) {
  // The pieces add up to 22 bytes: 4 of signature, the zero at 4, the data type at 5, the width at
  // 6, the height at 10, six filler bytes at 14 and the frame count at 20.
  std::string file = std::string("i.xx", 4) + char(0) + char(dataType) + be32(width) + be32(height) +
                     std::string(6, '\x01') + be16(frames);
  // Padding to 72 and a table of 2048 bytes put the data at 2120. The fillers are not zero, so a
  // field read from a wrong offset shows up as a wrong value.
  file.resize(72, '\x02');
  file += std::string(2048, '\x03');
  return file + data;
}

// The helpers write the given bytes to a file in the test's folder and pass it to the filter, so
// each test describes an image by its bytes alone.
class IplImportTest : public FilterPlugInTest {
 protected:
  IplImportTest() : FilterPlugInTest(IPL_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kIplImportClass) {}

  // The information is returned after a failed read too, so that a test can check which fields
  // stayed unset.
  CRecordingAssetInformation* readImage(const std::string& bytes, tResultCode expected = kcomSuccess) {
    CRecordingAssetInformation* info = fresh();
    EXPECT_EQ(expected, read("image.ipl", bytes, info));
    return info;
  }
  CInterfacePtr<IPixmap> preview(const std::string& bytes, tResultCode expected = kcomSuccess) {
    // The asset is gone when this method returns, while the pixmap reads its rows later: it
    // depends on the stream that the reader keeps.
    CTestFileAsset asset(folder.writeFile("preview.ipl", bytes));
    void* out = nullptr;
    EXPECT_EQ(expected, filter->getPreview(&asset, 0, IID_IPixmap, 0, 0, &out));
    CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(out));
    // The smart pointer holds its own reference, so the one that getPreview handed out is given
    // back.
    if (out) static_cast<IPixmap*>(out)->Release();
    return pixmap;
  }
  static std::string pixelsOf(IPixmap* pixmap) {
    unsigned bits = 0, width = 0, height = 0;
    EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
    // Rows are taken as packed without padding: 2 x 1 pixels of 24 bits make 6 bytes.
    std::string out(size_t(width) * height * bits / 8, '\0');
    EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, width, height, unsigned(out.size()), out.data()));
    return out;
  }
};

TEST_F(IplImportTest, EachDataTypeWithPixelsGivesItsSamples) {
  // Type 0 is complemented, 00 to FF and F0 to 0F. Type 5 drops the first byte of each four. Type
  // 6 takes the middle eight bits of 0FF0, which are FF, and complements them to 00. Type 8 keeps
  // 12, 56 and 9A of 1234, 5678 and 9ABC.
  const struct {
    u8 type;
    std::string stored;  // two pixels
    unsigned bits;
    std::string pixels;
  } cases[] = {
      {0, std::string("\x00\xF0", 2), 8, std::string("\xFF\x0F", 2)},
      {5, std::string("\x00\x10\x20\x30\x99\x40\x50\x60", 8), 24, std::string("\x10\x20\x30\x40\x50\x60", 6)},
      {6, std::string("\x0F\xF0\x00\x00", 4), 8, std::string("\x00\xFF", 2)},
      {8, std::string("\x12\x34\x56\x78\x9A\xBC\xDE\xF0\x11\x22\x33\x44", 12), 24,
       std::string("\x12\x56\x9A\xDE\x11\x33", 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.type));
    const std::string file = iplabFile(c.type, 2, 1, 1, c.stored);
    CRecordingAssetInformation* info = readImage(file);
    EXPECT_EQ("IPLab Image", info->text(g_fidFileFormat));
    EXPECT_EQ("image/ipl", info->text(g_fidFormatIdentifier));
    // The width is in inches: 2 pixels at the default 72 per inch.
    EXPECT_DOUBLE_EQ(2 / 72.0, info->real(g_fidWidth));
    EXPECT_DOUBLE_EQ(72.0, info->real(g_fidHorizontalResolution));
    EXPECT_EQ(c.bits == 8 ? 1 : 2, info->integer(g_fidColorMode));
    EXPECT_EQ(1, info->integer(g_fidNumberOfPages));
    const CInterfacePtr<IPixmap> pixmap = preview(file);
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(c.pixels, pixelsOf(pixmap));
  }
}

TEST_F(IplImportTest, FramesArePagesInsideTheFile) {
  // Three frames of 2 x 2 bytes; frame f holds bytes 16 f + 1 to 16 f + 4.
  std::string frames;
  for (int f = 0; f < 3; ++f)
    for (int i = 1; i <= 4; ++i) frames += char(16 * f + i);
  const CInterfacePtr<IPixmap> pixmap = preview(iplabFile(0, 2, 2, 3, frames));
  CInterfacePtr<IMultiPage> pages;
  ASSERT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)));
  unsigned count = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pages->getPageCount(&count));
  EXPECT_EQ(3u, count);
  ASSERT_EQ(kcomSuccess, pages->getMaxSizes(&width, &height));
  EXPECT_EQ(2u, width);
  EXPECT_EQ(2u, height);
  // Pages count from 0, so 2 is the last of three.
  EXPECT_EQ(kcomFailure, pages->setPage(3));
  ASSERT_EQ(kcomSuccess, pages->setPage(2));
  // Frame 2 holds 21 22 23 24 in hexadecimal, and type 0 complements them: FF - 21 = DE.
  EXPECT_EQ(std::string("\xDE\xDD\xDC\xDB", 4), pixelsOf(pixmap));
  // A frame the file cuts short can be neither chosen nor read.
  const CInterfacePtr<IPixmap> cut = preview(iplabFile(0, 2, 2, 3, frames.substr(0, 11)));
  ASSERT_EQ(kcomSuccess, cut->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)));
  EXPECT_EQ(kcomSuccess, pages->setPage(1));
  // The 11 bytes of data hold frame 1 at 4 to 7, but frame 2 needs 8 to 11 and its last byte is
  // missing.
  EXPECT_EQ(kcomFailure, pages->setPage(2));
}

TEST_F(IplImportTest, DataTypesWithoutPixelsGiveTheirSizeOnly) {
  // Stored bytes per pixel, indexed by data type; the zeros belong to types that the loop leaves
  // out.
  const unsigned bytes[] = {0, 2, 4, 4, 2, 0, 0, 2};
  for (u8 type : {1, 2, 3, 4, 7}) {
    SCOPED_TRACE(int(type));
    // Both frames are complete, so the failures below come from the data type and not from a short
    // file.
    const std::string file = iplabFile(type, 3, 2, 2, std::string(3 * 2 * 2 * bytes[type], '\x10'));
    CRecordingAssetInformation* info = readImage(file);
    EXPECT_DOUBLE_EQ(3 / 72.0, info->real(g_fidWidth));
    EXPECT_EQ(type == 4 ? 2 : 1, info->integer(g_fidColorMode));
    EXPECT_EQ(2, info->integer(g_fidNumberOfPages));
    const CInterfacePtr<IPixmap> pixmap = preview(file);
    ASSERT_TRUE(pixmap);
    // Room for 3 x 2 pixels of three bytes.
    std::string out(18, '\0');
    EXPECT_EQ(kcomFailure, pixmap->getPixelsInRect(0, 0, 3, 2, 18, out.data()));
    CInterfacePtr<IMultiPage> pages;
    ASSERT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)));
    EXPECT_EQ(kcomFailure, pages->setPage(0));
  }
}

TEST_F(IplImportTest, TheThumbnailIsSetWithoutAskingTheInformation) {
  CRecordingAssetInformation* info = fresh();
  // The information is told to refuse the thumbnail field, yet the pixmap must arrive, as the
  // filter sets it without asking first.
  info->refuse(g_fidThumbnail);
  ASSERT_EQ(kcomSuccess, read("refused.ipl", iplabFile(0, 1, 1, 1, "\x01"), info));
  EXPECT_TRUE(info->pixmap(g_fidThumbnail));
}

TEST_F(IplImportTest, OtherVariantsAndShortHeadersGetTheFileFormatOnly) {
  const std::string png = folder.path("source.png"), ipl = folder.path("magick.ipl");
  // The shell makes a PNG and converts it to IPLab; the test stops here when either step fails.
  ASSERT_EQ(0, std::system((std::string(CONVERT_PROGRAM) + " -size 4x3 xc:gray50 " + png + " && " +
                            CONVERT_PROGRAM + " " + png + " " + ipl + " 2>/dev/null")
                               .c_str()));
  std::ifstream in(ipl, std::ios::binary);
  std::ostringstream magick;
  magick << in.rdbuf();
  // Makes sure that the converter wrote the variant this test is about.
  ASSERT_EQ("iiii", magick.str().substr(0, 4));
  const std::string good = iplabFile(0, 2, 2, 1, std::string(4, '\0'));
  // The column `read` is the expected result of reading the information. The header of 2119 bytes
  // is one short of 2120, so the file is recognised but gets no size. The last four break the
  // signature, the zero at 4, the range of data types or the minimum length, and are not
  // recognised at all.
  const struct {
    const char* name;
    std::string file;
    tResultCode read;
  } cases[] = {
      {"iiii of ImageMagick", magick.str(), kcomSuccess},
      {"mmmm", "mmmm" + std::string(100, '\0'), kcomSuccess},
      {"header of 2119 bytes", good.substr(0, 2119), kcomSuccess},
      {"no full stop", "ixxx" + good.substr(4), kcomFailure},
      {"byte 4 not 0", good.substr(0, 4) + '\x01' + good.substr(5), kcomFailure},
      {"data type 9", good.substr(0, 5) + '\x09' + good.substr(6), kcomFailure},
      {"three bytes", "i.x", kcomFailure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingAssetInformation* info = readImage(c.file, c.read);
    EXPECT_EQ(c.read == kcomSuccess, info->has(g_fidFileFormat));
    EXPECT_FALSE(info->has(g_fidWidth));
    EXPECT_FALSE(info->pixmap(g_fidThumbnail));
    // The preview fails for each case, even where reading the information succeeds.
    preview(c.file, kcomFailure);
  }
}

TEST_F(IplImportTest, FramePositionsOfHugeHeadersDoNotWrap) {
  // 65536 x 65536 pixels of 6 bytes and 65535 frames: the frames' end
  // lies far past 2^32 and past the file, which holds one row.
  const CInterfacePtr<IPixmap> pixmap = preview(iplabFile(8, 65536, 65536, 65535, std::string(65536 * 6, '\x7F')));
  ASSERT_TRUE(pixmap);
  CInterfacePtr<IMultiPage> pages;
  ASSERT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)));
  // In 32 bits the frame size, 2^32 x 6, would wrap to 0 and each frame would seem to start and
  // end at 2120, inside the file.
  EXPECT_EQ(kcomFailure, pages->setPage(65534));
  EXPECT_EQ(kcomFailure, pages->setPage(0));
  std::string pixel(3, '\0');
  // The first pixel's six bytes are in the file, but its frame is not wholly there, so the read is
  // refused.
  EXPECT_EQ(kcomFailure, pixmap->getPixelsInRect(0, 0, 1, 1, 3, pixel.data()));
  // A frame of no columns and 2^32 - 1 rows: its rectangles are empty and
  // read nothing, without a read per row.
  const CInterfacePtr<IPixmap> empty = preview(iplabFile(0, 0, 0xFFFFFFFF, 2, ""));
  ASSERT_TRUE(empty);
  EXPECT_EQ(kcomSuccess, empty->getPixelsInRect(0, 0, 0, 0xFFFFFFFF, 0, pixel.data()));
}

}  // namespace
