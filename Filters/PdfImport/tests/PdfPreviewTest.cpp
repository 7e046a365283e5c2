// The PDF filter's previews: the first page fitted into the size asked
// for and drawn as pdftoppm draws it, the other pages through IMultiPage,
// the sizes a request and a page give, and the refusals.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "IPixmap.h"
#include "PdfTestSupport.h"

namespace {

using namespace pdf_test;

// Page `page` (from 1) as pdftoppm draws it at `width` x `height`;
// `turned` for a page shown turned sideways, whose sides pdftoppm takes
// the other way round.
tPicture pdftoppmOf(const std::string& path, int page, unsigned width, unsigned height, const std::string& out,
                    bool turned = false) {
  tPicture picture;
  if (turned) std::swap(width, height);
  if (!run(std::string(PDFTOPPM_PROGRAM) + " -f " + std::to_string(page) + " -l " + std::to_string(page) +
           " -singlefile -scale-to-x " + std::to_string(width) + " -scale-to-y " + std::to_string(height) + " " +
           quoted(path) + " " + quoted(out))) {
    return picture;
  }
  std::ifstream in(out + ".ppm", std::ios::binary);
  std::string magic;
  unsigned maximum = 0;
  in >> magic >> picture.width >> picture.height >> maximum;
  in.get();
  if (magic != "P6" || maximum != 255) return {};
  picture.rgb.resize(size_t(picture.width) * picture.height * 3);
  in.read(reinterpret_cast<char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
  return in ? picture : tPicture{};
}

// The mean difference of the two pictures' bytes; 255 for pictures of
// different sizes.
double meanDifference(const tPicture& a, const tPicture& b) {
  if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 255;
  double sum = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
  return sum / double(a.rgb.size());
}

class PdfPreview : public PdfFilterTest {
 protected:
  tResultCode preview(const std::string& path, unsigned width, unsigned height, CInterfacePtr<IPixmap>& out,
                      const _GUID& type = IID_IPixmap) {
    const CInterfacePtr<IAssetAccess> asset = fileAsset(path);
    void* made = nullptr;
    const tResultCode result = filter->getPreview(asset, 0, type, width, height, &made);
    out = static_cast<IPixmap*>(made);
    if (made) static_cast<IPixmap*>(made)->Release();
    return result;
  }
};

TEST_F(PdfPreview, PagesFitTheSizeAskedForAndLookAsPdftoppmDrawsThem) {
  ASSERT_EQ(0, access(kGnuplotManual, R_OK)) << "gnuplot-doc";
  const std::string written = makeDocument("pages", 3);
  const struct {
    std::string path;
    unsigned width, height;
    unsigned fittedWidth, fittedHeight;
    bool turned;
  } cases[] = {
      {kGnuplotManual, 200, 200, 155, 200, false},   // letter, 612 x 792 points
      {written, 300, 100, 71, 100, false},           // A4, 595 x 842
      {written, 0, 0, 595, 842, false},              // a pixel a point
      {written, 100000, 100000, 2894, 4096, false},  // the largest picture
      {qpdf(written, "--rotate=+90", "turned.pdf"), 200, 200, 200, 141, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    CInterfacePtr<IPixmap> pixmap;
    ASSERT_EQ(kcomSuccess, preview(c.path, c.width, c.height, pixmap));
    const tPicture ours = pictureOf(pixmap);
    EXPECT_EQ(c.fittedWidth, ours.width);
    EXPECT_EQ(c.fittedHeight, ours.height);
    if (ours.width > 1000) continue;
    const tPicture reference = pdftoppmOf(c.path, 1, ours.width, ours.height, folder.path("reference"), c.turned);
    EXPECT_LT(meanDifference(ours, reference), 4.0);
  }
}

TEST_F(PdfPreview, EveryPageTurnsUpThroughIMultiPageAfterTheFileHasGone) {
  const std::string path = makeDocument("turning", 3);
  const tPicture third = pdftoppmOf(path, 3, 71, 100, folder.path("third"));
  CInterfacePtr<IPixmap> pixmap;
  ASSERT_EQ(kcomSuccess, preview(path, 100, 100, pixmap));
  CInterfacePtr<IMultiPage> pages;
  ASSERT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)));
  unsigned count = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pages->getPageCount(&count));
  EXPECT_EQ(3u, count);
  ASSERT_EQ(kcomSuccess, pages->getMaxSizes(&width, &height));
  EXPECT_EQ(100u, width);
  EXPECT_EQ(100u, height);
  const tPicture first = pictureOf(pixmap);
  // The document stays open with the pixmap: a temporary copy it was read
  // from may go meanwhile.
  ASSERT_EQ(0, unlink(path.c_str()));
  ASSERT_EQ(kcomSuccess, pages->setPage(2));
  const tPicture turned = pictureOf(pixmap);
  EXPECT_LT(meanDifference(turned, third), 4.0);
  EXPECT_GT(meanDifference(turned, first), 0.0);
  // A page beyond the last leaves the picture as it was.
  EXPECT_NE(kcomSuccess, pages->setPage(3));
  EXPECT_EQ(0.0, meanDifference(pictureOf(pixmap), turned));
}

TEST_F(PdfPreview, WhatIsNoReadablePdfGetsNoPreview) {
  const std::string text = folder.writeFile("text.pdf", "Only a name.\n");
  const std::string locked = qpdf(makeDocument("plain", 1), "--encrypt user owner 256 --", "locked.pdf");
  const std::string pdf = makeDocument("fine", 1);
  CInterfacePtr<IPixmap> pixmap;
  EXPECT_EQ(kcomFailure, preview(text, 64, 64, pixmap));
  EXPECT_EQ(kcomFailure, preview(locked, 64, 64, pixmap));
  EXPECT_EQ(kcomNotImplemented, preview(pdf, 64, 64, pixmap, IID_IColorSyncPixmap));
  EXPECT_FALSE(pixmap);
}

}  // namespace
