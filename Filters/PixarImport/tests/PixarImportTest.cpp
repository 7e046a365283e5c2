// The Pixar picture filter plug-in created through the component registry
// by class ID, over files built from the format's layout (no program
// writes the format): the interfaces it answers, the fields, the pixels of
// grey and RGB pictures, and files cut short or larger than their data.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "IFieldSupport.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "RecordingAssetInformation.h"
#include "TestFileAsset.h"
#include "TestPaths.h"

namespace {

// {51F55368-3749-418E-A56F-D514D01EFA1C}
constexpr _GUID kPixarImportClass = {0x51F55368, 0x3749, 0x418E, {0xA5, 0x6F, 0xD5, 0x14, 0xD0, 0x1E, 0xFA, 0x1C}};

std::string le16(u32 v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }

// A picture of `width` x `height` with the storage code, its rows `rows`
// after the 1024-byte header.
std::string pixarFile(u16 width, u16 height, u16 storage, const std::string& rows) {
  std::string file = std::string("\x80\xE8\x00\x00", 4);
  file.resize(416, '\x5A');
  file += le16(height) + le16(width) + std::string(4, '\x11') + le16(storage) + le16(0x2222);
  file.resize(1024, '\0');
  return file + rows;
}

class PixarImportTest : public FilterPlugInTest {
 protected:
  PixarImportTest() : FilterPlugInTest(PIXAR_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kPixarImportClass) {}

  CRecordingAssetInformation* readPicture(const std::string& bytes, tResultCode expected = kcomSuccess) {
    CRecordingAssetInformation* info = fresh();
    EXPECT_EQ(expected, read("picture.pxr", bytes, info));
    return info;
  }
  // The preview keeps the file's stream open, not the asset.
  CInterfacePtr<IPixmap> preview(const std::string& bytes, tResultCode expected = kcomSuccess) {
    CTestFileAsset asset(folder.writeFile("preview.pxr", bytes));
    void* out = nullptr;
    EXPECT_EQ(expected, filter->getPreview(&asset, 0, IID_IPixmap, 0, 0, &out));
    CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(out));
    if (out) static_cast<IPixmap*>(out)->Release();
    return pixmap;
  }
};

TEST_F(PixarImportTest, ItAnswersTheInterfacesOfReadingOnly) {
  const struct {
    const _GUID* iid;
    bool answered;
  } cases[] = {
      {&IID_IPlugInModule, true},    {&IID_IFieldSupport, true}, {&IID_IFieldSupport2, true},
      {&IID_IFieldSupport4, true},   {&IID_IFilter1, true},      {&IID_IFilter4, true},
      {&IID_IFieldSupport3, false},  {&IID_IFilter2, false},     {&IID_IFilter3, false},
      {&IID_ISubFilter, false},      {&IID_ICategoryFieldSupport, false},
  };
  for (const auto& c : cases) {
    void* out = nullptr;
    const tResultCode result = filter->QueryInterface(*c.iid, &out);
    EXPECT_EQ(c.answered ? kcomSuccess : kcomNoInterface, result);
    if (out) static_cast<IUnknown*>(out)->Release();
  }
}

TEST_F(PixarImportTest, TheStorageCodeChoosesGreyOrRgb) {
  const std::string grey = pixarFile(3, 2, 8, std::string("\x00\x10\xFF\x20\x30\x40", 6));
  CRecordingAssetInformation* info = readPicture(grey);
  EXPECT_EQ("Pixar Picture", info->text(g_fidFileFormat));
  EXPECT_EQ("image/pxr", info->text(g_fidFormatIdentifier));
  EXPECT_DOUBLE_EQ(3 / 72.0, info->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(2 / 72.0, info->real(g_fidHeight));
  EXPECT_DOUBLE_EQ(72.0, info->real(g_fidHorizontalResolution));
  EXPECT_EQ(1, info->integer(g_fidColorMode));
  EXPECT_EQ(0, info->integer(g_fidColorModel));
  const CInterfacePtr<IPixmap> thumbnail = info->pixmap(g_fidThumbnail);
  ASSERT_TRUE(thumbnail);
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, thumbnail->getInfo(&bits, &width, &height));
  EXPECT_EQ(8u, bits);
  EXPECT_EQ(kcomSuccess, thumbnail->getInfo(nullptr, nullptr, &height));
  std::string pixels(6, '\0');
  ASSERT_EQ(kcomSuccess, thumbnail->getPixelsInRect(0, 0, 3, 2, 6, pixels.data()));
  EXPECT_EQ(std::string("\xFF\xEF\x00\xDF\xCF\xBF", 6), pixels);

  for (u16 storage : {0, 24, 7, 9}) {
    SCOPED_TRACE(storage);
    const std::string rgb = pixarFile(2, 2, storage, "abcdefghijkl");
    CRecordingAssetInformation* colour = readPicture(rgb);
    EXPECT_EQ(2, colour->integer(g_fidColorMode));
    EXPECT_EQ(1, colour->integer(g_fidColorModel));
    const CInterfacePtr<IPixmap> pixmap = preview(rgb);
    ASSERT_TRUE(pixmap);
    ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
    EXPECT_EQ(24u, bits);
    std::string corner(3, '\0');
    ASSERT_EQ(kcomSuccess, pixmap->getPixelsInRect(1, 1, 2, 2, 3, corner.data()));
    EXPECT_EQ("jkl", corner);
  }
}

TEST_F(PixarImportTest, ShortFilesAndRowsPastTheDataFailCleanly) {
  const std::string header = pixarFile(2, 2, 8, "");
  for (size_t size : {size_t(4), size_t(100), size_t(427)}) {
    SCOPED_TRACE(size);
    CRecordingAssetInformation* info = readPicture(header.substr(0, size));
    EXPECT_EQ("Pixar Picture", info->text(g_fidFileFormat));
    EXPECT_FALSE(info->has(g_fidWidth));
    EXPECT_FALSE(info->pixmap(g_fidThumbnail));
    preview(header.substr(0, size), kcomFailure);
  }
  readPicture("\x80\xE8\x00", kcomFailure);
  readPicture(std::string("\x80\xE8\x00\x01", 4) + header.substr(4), kcomFailure);
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(nullptr, 0, IID_IUnknown, 0, 0, nullptr));

  // A header of 65535 x 65535 over one row of data: the far corner is
  // positioned past 12 GB without wrapping and its read fails; the first
  // row is there.
  const CInterfacePtr<IPixmap> huge = preview(pixarFile(65535, 65535, 0, std::string(65535 * 3, '\x42')));
  ASSERT_TRUE(huge);
  std::string pixel(3, '\0');
  EXPECT_EQ(kcomSuccess, huge->getPixelsInRect(65534, 0, 65535, 1, 3, pixel.data()));
  EXPECT_EQ(std::string(3, '\x42'), pixel);
  EXPECT_EQ(kcomFailure, huge->getPixelsInRect(65534, 65534, 65535, 65535, 3, pixel.data()));
  // Rows delivered before the first missing one stay in the buffer.
  std::string rows(2 * 3, '\0');
  EXPECT_EQ(kcomFailure, huge->getPixelsInRect(0, 0, 1, 2, 6, rows.data()));
  EXPECT_EQ(std::string("\x42\x42\x42\x00\x00\x00", 6), rows);
  EXPECT_EQ(kcomFailure, huge->getPixelsInRect(0, 0, 65536, 1, 0, rows.data()));
}

}  // namespace
