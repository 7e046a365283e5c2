// The pages of an XPV preview as one pixmap (CXPVPagePixmap.h), as
// CXPVReader::getPixmap hands it out, over previews built block by block
// with JPEG pictures the base library encodes.

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "IPixmap.h"
#include "JPEGTestImages.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "UnixFileAssetAccess.h"
#include "XPVFileBuilder.h"
#include "XPVReader.h"

namespace xpv_page_pixmap_test {

using namespace xpv_file;

unsigned widthOf(IPixmap* pixmap) {
  unsigned depth = 0, width = 0, height = 0;
  return pixmap && pixmap->getInfo(&depth, &width, &height) == kcomSuccess ? width : 0;
}

std::string pictured(u32 pixels) { return nested("PAGE", {block("JPEG", encodedImage(pixels, 3, 24))}); }

TEST(XPVPagePixmap, ShowsOnePageAfterTheOther) {
  TestFolder folder;
  const std::string path = folder.writeFile(
      "doc.xpv", file({pictured(7), pictured(9), nested("PAGE", {block("PGSZ", be32(100) + be32(100))})}));
  CInterfacePtr<IAssetAccess> xpv;
  ASSERT_EQ(kcomSuccess, createAssetAccessFromPathname(nullptr, path.c_str(), nullptr, &xpv));
  CInterfacePtr<IPixmap> pixmap;
  ASSERT_EQ(kcomSuccess, CXPVReader::getPixmap(xpv, &pixmap));
  EXPECT_EQ(7u, widthOf(pixmap));
  CInterfacePtr<IMultiPage> pages;
  ASSERT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)));
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, pages->getPageCount(&count));
  EXPECT_EQ(3u, count);
  EXPECT_EQ(kcomSuccess, pages->setPage(1));
  EXPECT_EQ(9u, widthOf(pixmap));
  // A page without a picture, or past the last, leaves the current one.
  uerResetError();
  EXPECT_EQ(kcomFailure, pages->setPage(2));
  EXPECT_EQ(kcomFailure, pages->setPage(3));
  EXPECT_EQ(8000u, takeError());
  EXPECT_EQ(9u, widthOf(pixmap));
  EXPECT_EQ(kcomSuccess, pages->setPage(0));
  EXPECT_EQ(7u, widthOf(pixmap));
  unsigned width = 0, height = 0;
  EXPECT_EQ(kcomFailure, pages->getMaxSizes(&width, &height));
  // The reader lives as long as the pixmap.
  xpv = nullptr;
  pages = nullptr;
  EXPECT_EQ(7u, widthOf(pixmap));
}

TEST(XPVPagePixmap, APreviewWithoutAPictureOnItsFirstPageHasNoPixmap) {
  TestFolder folder;
  const std::string path = folder.writeFile("doc.xpv", file({nested("PAGE", {}), pictured(5)}));
  CInterfacePtr<IAssetAccess> xpv;
  ASSERT_EQ(kcomSuccess, createAssetAccessFromPathname(nullptr, path.c_str(), nullptr, &xpv));
  CInterfacePtr<IPixmap> pixmap;
  EXPECT_EQ(kcomFailure, CXPVReader::getPixmap(xpv, &pixmap));
  EXPECT_FALSE(pixmap);
}

}  // namespace xpv_page_pixmap_test
