// The portable-anymap pixmap's spool, with the pixmap's sources compiled
// in: an image larger than the spool memory may hold goes to a temporary
// file, with no error, reads the same, and the file goes with the pixmap.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PBMPixmap.h"
#include "RasterFilterTest.h"
#include "TestErrors.h"
#include "TestFileAsset.h"
#include "TestPaths.h"

namespace pnm_spool_test {

// {D2F17341-E7BD-11D5-B5E2-0050BAEBA6C7}
constexpr _GUID kPnmImportClass = {0xD2F17341, 0xE7BD, 0x11D5, {0xB5, 0xE2, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

class PnmSpool : public RasterFilterTest {
 protected:
  PnmSpool() : RasterFilterTest(PNM_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kPnmImportClass) {}
  void TearDown() override {
    CPBMPixmap::setLargestMemorySpool(~u64(0));
    RasterFilterTest::TearDown();
  }

  // The pixels of a pixmap made directly over `asset`, and the path of its
  // spool file while it lived.
  tRasterPicture pictureAndSpool(CTestFileAsset* asset, std::string* spool) {
    CPBMPixmap* pixmap = CPBMPixmap::newPixmap();
    EXPECT_EQ(kcomSuccess, pixmap->initialize(asset));
    *spool = pixmap->spoolPath();
    if (!spool->empty()) {
      EXPECT_TRUE(std::filesystem::exists(*spool));
    }
    IPixmap* asPixmap = nullptr;
    EXPECT_EQ(kcomSuccess, pixmap->ExternalQueryInterface(IID_IPixmap, reinterpret_cast<void**>(&asPixmap)));
    pixmap->ExternalRelease();
    const tRasterPicture got = picture(asPixmap);
    asPixmap->Release();
    return got;
  }
};

TEST_F(PnmSpool, AnImageTooLargeForMemoryGoesToATemporaryFileThatGoesWithThePixmap) {
  std::string file = "P6 3 2 255\n";
  for (int i = 0; i < 18; ++i) file += char(i * 13);
  CTestFileAsset asset(newFile(file));

  std::string spool;
  const tRasterPicture inMemory = pictureAndSpool(&asset, &spool);
  EXPECT_TRUE(spool.empty());
  ASSERT_EQ(18u, inMemory.pixels.size());

  CPBMPixmap::setLargestMemorySpool(17);
  const tRasterPicture inFile = pictureAndSpool(&asset, &spool);
  EXPECT_FALSE(spool.empty());
  EXPECT_EQ(inMemory.pixels, inFile.pixels);
  EXPECT_EQ(0u, takeError());
  EXPECT_FALSE(std::filesystem::exists(spool));
}

}  // namespace pnm_spool_test
