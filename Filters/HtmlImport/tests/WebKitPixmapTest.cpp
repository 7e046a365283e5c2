// The picture of a rendered page: the browser's URL of a location, the
// pixmap of a page the test writes, and the preview of a page asset.

#include "WebKitPixmap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "HTML_Parser.h"
#include "MemoryPageAsset.h"
#include "OrvanModule.h"
#include "TestFolder.h"
#include "comsComponentsFactory.h"

namespace {

TEST(WebKitPixmap, LocationsBecomeTheRenderersURL) {
  const struct {
    const char* location;
    const char* url;
  } cases[] = {
      {"/a b/\xC3\xBC.html", "file:///a%20b/%C3%BC.html"},
      {"/x/-._:?~.html", "file:///x/-._:?~.html"},
      {"/a+b#c&d.html", "file:///a%2Bb%23c%26d.html"},
      {"http://x/y", "http://x/y"},
      {"file:/z", "file:/z"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.url, webKitURLOf(CXString(c.location)).getUTF8String()) << c.location;
}

// The test program stands for the plug-in; its pages are drawn by the
// process's browser.
class WebKitPixmapOfPages : public ::testing::Test {
 protected:
  void SetUp() override {
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    ASSERT_EQ(1, DllInitModule(self));
    ASSERT_TRUE(folder.ok());
    folder.writeFile("a b.html", "<html><body style=\"margin:0;background:#00ff00\"></body></html>");
  }

  TestFolder folder;
};

TEST_F(WebKitPixmapOfPages, TheDrawnPageBecomesThePixmap) {
  CInterfacePtr<IPixmap> pixmap;
  ASSERT_EQ(1, CWebKitPixmap::createInstance(CXString(folder.path("a b.html").c_str()), &pixmap));
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(24u, bits);
  EXPECT_EQ(1024u, width);
  EXPECT_EQ(768u, height);
  std::vector<unsigned char> row(1024 * 3);
  ASSERT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 10, 1024, 11, unsigned(row.size()), row.data()));
  EXPECT_LT(row[0], 40);
  EXPECT_GT(row[1], 200);
  int quality = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getQuality(&quality));
  EXPECT_EQ(1, quality);
}

TEST_F(WebKitPixmapOfPages, APageThatCannotBeDrawnGivesNoPixmap) {
  CInterfacePtr<IPixmap> pixmap;
  EXPECT_EQ(0, CWebKitPixmap::createInstance(CXString(folder.path("missing.html").c_str()), &pixmap));
  EXPECT_FALSE(pixmap);
  EXPECT_EQ(kcomSuccess, DllCanUnloadNow()) << "the failed object is gone";
}

TEST_F(WebKitPixmapOfPages, APageAssetsPreviewIsItsRenderedPicture) {
  CMemoryPageAsset page("<html></html>", folder.path("a b.html").c_str());
  CInterfacePtr<IPixmap> pixmap;
  CHTML_Parser parser;
  ASSERT_EQ(1, parser.getHTMLPreview(&page, nullptr, &pixmap, 0));
  unsigned bits = 0, width = 0, height = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(1024u, width);
  CMemoryPageAsset nowhere("<html></html>");
  CInterfacePtr<IPixmap> none;
  EXPECT_EQ(0, parser.getHTMLPreview(&nowhere, nullptr, &none, 0));
  EXPECT_FALSE(none);
}

}  // namespace
