// What the metafile filter draws, set beside what the converters' own
// programs draw of the same files: wmf2svg (libwmf-bin) and emf2svg-conv
// (emf2svg), rasterised by rsvg-convert (librsvg2-bin) over white. The
// files are a drawing exported by LibreOffice Draw to WMF (with its
// placeable header) and EMF, and record sequences written here: a plain
// metafile of pens, brushes and shapes, an enhanced one of the same, and
// both gzip-compressed. Each preview must have the reference's size and
// differ from it by at most the mean channel difference that the served
// photo thumbnails are held to.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FilterPlugInTest.h"
#include "IPixmap.h"
#include "MetafileTestSupport.h"
#include "TestPaths.h"

namespace {

constexpr unsigned kBox = 200;
// The mean channel difference the served photo thumbnails are held to.
constexpr double kMeanError = 8;

// A drawing for LibreOffice to export: shapes, a stroke and a line of text.
constexpr char kDrawing[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300" viewBox="0 0 400 300">
<rect x="0" y="0" width="400" height="300" fill="#ffffff"/>
<rect x="20" y="20" width="160" height="110" fill="#d02020" stroke="#000000" stroke-width="4"/>
<ellipse cx="290" cy="80" rx="80" ry="55" fill="#2040c0"/>
<polygon points="40,280 200,160 360,280" fill="#20a040" stroke="#104010" stroke-width="3"/>
<path d="M 20 150 C 120 100, 280 220, 380 150" fill="none" stroke="#e0a000" stroke-width="6"/>
</svg>)";

struct tPicture {
  unsigned width = 0, height = 0;
  std::vector<u8> rgb;
};

// A binary PPM (P6) file of 8-bit samples, as pngtopnm writes it.
tPicture readPpm(const std::string& path) {
  tPicture picture;
  FILE* file = std::fopen(path.c_str(), "rb");
  unsigned most = 0;
  if (!file) return picture;
  if (std::fscanf(file, "P6 %u %u %u", &picture.width, &picture.height, &most) == 3 && most == 255 &&
      std::fgetc(file) != EOF) {
    picture.rgb.resize(size_t(picture.width) * picture.height * 3);
    if (std::fread(picture.rgb.data(), 1, picture.rgb.size(), file) != picture.rgb.size()) picture = {};
  }
  std::fclose(file);
  return picture;
}

tPicture pixelsOf(IPixmap* pixmap) {
  tPicture picture;
  unsigned depth = 0;
  if (!pixmap || pixmap->getInfo(&depth, &picture.width, &picture.height) != kcomSuccess || depth != 32) return {};
  std::vector<u8> rows(size_t(picture.width) * picture.height * 4);
  if (pixmap->getPixelsInRect(0, 0, picture.width, picture.height, unsigned(rows.size()), rows.data()) != kcomSuccess)
    return {};
  for (size_t i = 0; i < rows.size(); i += 4)
    picture.rgb.insert(picture.rgb.end(), {rows[i], rows[i + 1], rows[i + 2]});
  return picture;
}

// The mean channel difference over the area both cover, from the top left.
double meanDifference(const tPicture& a, const tPicture& b) {
  const unsigned width = std::min(a.width, b.width), height = std::min(a.height, b.height);
  double sum = 0;
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width * 3; ++x)
      sum += std::abs(int(a.rgb[(size_t(y) * a.width * 3) + x]) - int(b.rgb[(size_t(y) * b.width * 3) + x]));
  return width && height ? sum / (double(width) * height * 3) : 255;
}

class MetafileRendering : public FilterPlugInTest {
 protected:
  MetafileRendering() : FilterPlugInTest(METAFILE_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kMetafileImportClass) {}

  bool run(const std::string& command) {
    return std::system(("cd '" + folder.root() + "' && ( " + command + " ) >/dev/null 2>&1").c_str()) == 0;
  }
  // The converter's own drawing of `name` within kBox x kBox over white.
  tPicture reference(const std::string& name, const std::string& toSvg) {
    EXPECT_TRUE(run(toSvg)) << toSvg;
    EXPECT_TRUE(run("rsvg-convert -a -w " + std::to_string(kBox) + " -h " + std::to_string(kBox) + " -b white " + name +
                    ".svg -o " + name + ".png && pngtopnm " + name + ".png > " + name + ".ppm"));
    return readPpm(folder.path(name + ".ppm"));
  }
  tPicture preview(const std::string& name, unsigned format) {
    CTestFileAsset asset(folder.path(name));
    CInterfacePtr<IPixmap> pixmap;
    EXPECT_EQ(kcomSuccess,
              filter->getPreview(&asset, format, IID_IPixmap, kBox, kBox, reinterpret_cast<void**>(&pixmap)))
        << name;
    return pixelsOf(pixmap);
  }
  void expectLikeReference(const std::string& name, unsigned format, const tPicture& want) {
    SCOPED_TRACE(name);
    const tPicture ours = preview(name, format);
    ASSERT_GT(want.width, 0u);
    EXPECT_LE(std::abs(int(ours.width) - int(want.width)), 1) << ours.width << " x " << ours.height;
    EXPECT_LE(std::abs(int(ours.height) - int(want.height)), 1) << ours.width << " x " << ours.height;
    EXPECT_LE(meanDifference(ours, want), kMeanError);
  }
};

TEST_F(MetafileRendering, LibreOfficeExportsDrawAsTheConvertersDrawThem) {
  folder.writeFile("drawing.svg", kDrawing);
  const std::string profile = "-env:UserInstallation=file://" + folder.path("office");
  for (const char* kind : {"wmf", "emf"}) {
    if (!run("soffice --headless " + profile + " --convert-to " + kind + " drawing.svg"))
      GTEST_SKIP() << "LibreOffice Draw (libreoffice-draw-nogui) cannot export " << kind;
  }
  expectLikeReference("drawing.wmf", kAPM, reference("wmf", "wmf2svg -o wmf.svg drawing.wmf"));
  expectLikeReference("drawing.emf", kEMF, reference("emf", "emf2svg-conv -i drawing.emf -o emf.svg"));
}

TEST_F(MetafileRendering, HandWrittenRecordsDrawAsTheConvertersDrawThem) {
  folder.writeFile("shapes.wmf", handWrittenPlaceableMetafile());
  folder.writeFile("shapes.emf", handWrittenEnhancedMetafile());
  const tPicture plain = reference("wmf", "wmf2svg -o wmf.svg shapes.wmf");
  const tPicture enhanced = reference("emf", "emf2svg-conv -i shapes.emf -o emf.svg");
  expectLikeReference("shapes.wmf", kAPM, plain);
  expectLikeReference("shapes.emf", kEMF, enhanced);
  // Compressed, as .wmz and .emz: drawn alike.
  ASSERT_TRUE(run("gzip -c shapes.emf > shapes.emz && gzip -c shapes.wmf > shapes.wmz"));
  expectLikeReference("shapes.emz", kEMF, enhanced);
  // Without its placeable header, and so compressed as a .wmz: its size
  // from its own window extent.
  folder.writeFile("bare.wmf", handWrittenPlainMetafile());
  const tPicture bare = reference("bare", "wmf2svg -o bare.svg bare.wmf");
  expectLikeReference("bare.wmf", kWMF, bare);
  ASSERT_TRUE(run("gzip -c bare.wmf > bare.wmz"));
  expectLikeReference("bare.wmz", kWMF, bare);
  // A placeable metafile compressed is no format of the filter's.
  CTestFileAsset wmz(folder.path("shapes.wmz"));
  CInterfacePtr<IPixmap> none;
  EXPECT_EQ(kcomFailure, filter->getPreview(&wmz, kAPM, IID_IPixmap, kBox, kBox, reinterpret_cast<void**>(&none)));
}

}  // namespace
