// What the CAD filter's tests share: the fixture that creates the plug-in
// through the component registry by class ID and offers it the built GIF
// and TIFF filters through the host, little- and big-endian byte writers,
// and the preview images the formats carry (PNG, GIF and TIFF made by
// ImageMagick's convert, bare Windows bitmaps by the bitmap builder).

#ifndef CAD_IMPORT_TESTS_CAD_TEST_SUPPORT_H
#define CAD_IMPORT_TESTS_CAD_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "BitmapFileBuilder.h"
#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "HandedOutText.h"
#include "FilterPlugInTest.h"
#include "IPixmap.h"
#include "RecordingAssetInformation.h"
#include "SubFilterClassIDs.h"
#include "TestFileAsset.h"
#include "TestPaths.h"

namespace cad_test {

// {B809904A-B229-4F04-81EB-9E8A402E887D}
constexpr _GUID kCadImportClass = {0xB809904A, 0xB229, 0x4F04, {0x81, 0xEB, 0x9E, 0x8A, 0x40, 0x2E, 0x88, 0x7D}};
constexpr _GUID kGifImportClass = {0x2E15A8C1, 0x1AED, 0x11D6, {0xB6, 0x0B, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

enum tFormat : unsigned { kGSM, kDWF, kDWG, kISO, kSKP };

inline void put16(std::string& s, u32 v, bool big = false) {
  if (big) s += {char(v >> 8 & 0xFF), char(v & 0xFF)};
  else s += {char(v & 0xFF), char(v >> 8 & 0xFF)};
}
inline void put32(std::string& s, u32 v, bool big = false) {
  if (big) {
    put16(s, v >> 16, true);
    put16(s, v & 0xFFFF, true);
  } else {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
  }
}
// `s` padded with `fill` to `size` bytes.
inline void padTo(std::string& s, size_t size, char fill = '\0') {
  if (s.size() < size) s.append(size - s.size(), fill);
}

inline std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A bare Windows bitmap (40-byte information header, no file header) of
// 3 x 2 pixels, 24 bits.
inline std::string bareBitmap() {
  bitmap_test::tBitmapLayout layout;
  layout.width = 3, layout.height = 2, layout.bits = 24, layout.bare = true;
  layout.pixels = bitmap_test::storedRows({std::string(9, '\x40'), std::string(9, '\x80')});
  return bitmap_test::bitmapFile(layout);
}

inline unsigned widthOf(IPixmap* pixmap) {
  unsigned depth = 0, width = 0, height = 0;
  return pixmap && pixmap->getInfo(&depth, &width, &height) == kcomSuccess ? width : 0;
}
inline unsigned heightOf(IPixmap* pixmap) {
  unsigned depth = 0, width = 0, height = 0;
  return pixmap && pixmap->getInfo(&depth, &width, &height) == kcomSuccess ? height : 0;
}

class CadFilterTest : public FilterPlugInTest {
 protected:
  CadFilterTest() : FilterPlugInTest(CAD_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kCadImportClass) {}

  void SetUp() override {
    FilterPlugInTest::SetUp();
    offer(GIF_IMPORT_MODULE, kGifImportClass);
    offer(TIFF_IMPORT_MODULE, CLSID_TiffImport);
  }

  // An image of 5 x 4 pixels in the format of the extension ("png",
  // "gif", "tif"), TIFFs big-endian unless `littleEndian`.
  std::string image(const std::string& extension, bool littleEndian = false) {
    const std::string name = "image" + std::to_string(m_images++) + "." + extension;
    const std::string path = folder.root() + "/" + name;
    const std::string endian = extension == "tif" ? (littleEndian ? "-define tiff:endian=lsb " : "-define tiff:endian=msb ") : "";
    EXPECT_EQ(0, std::system(("convert -size 5x4 xc:blue " + endian + "'" + path + "'").c_str()));
    return readWhole(path);
  }

  std::string file(const std::string& bytes) { return folder.writeFile("drawing" + std::to_string(m_files++), bytes); }

  tResultCode readAs(const std::string& bytes, unsigned format, CRecordingAssetInformation* info) {
    CTestFileAsset asset(file(bytes));
    const tResultCode result = filter->readAssetInformation(&asset, format, info);
    EXPECT_EQ(0u, asset.held()) << "the filter gives the asset back";
    return result;
  }
  // The thumbnail read from the bytes (null when none was set).
  CInterfacePtr<IPixmap> thumbnailOf(const std::string& bytes, unsigned format) {
    CRecordingAssetInformation* info = fresh();
    EXPECT_EQ(kcomSuccess, readAs(bytes, format, info));
    return info->has(g_fidThumbnail) ? info->pixmap(g_fidThumbnail) : CInterfacePtr<IPixmap>();
  }
  tResultCode previewOf(const std::string& bytes, unsigned format, CInterfacePtr<IPixmap>& out,
                        const _GUID& type = IID_IPixmap, unsigned width = 0, unsigned height = 0) {
    CTestFileAsset asset(file(bytes));
    void* made = nullptr;
    const tResultCode result = filter->getPreview(&asset, format, type, width, height, &made);
    out = static_cast<IPixmap*>(made);
    if (made) static_cast<IPixmap*>(made)->Release();
    return result;
  }

 private:
  void offer(const char* path, const _GUID& classID) {
    const osFileSpec plugIn(path);
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    CInterfacePtr<IPlugInModule> module;
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(classID, IID_IPlugInModule, reinterpret_cast<void**>(&module)));
    host.offerModule(classID, module);
  }

  unsigned m_images = 0;
  unsigned m_files = 0;
};

}  // namespace cad_test

#endif  // CAD_IMPORT_TESTS_CAD_TEST_SUPPORT_H
