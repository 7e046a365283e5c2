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


// A placeable metafile of 2 x 1 inches (2880 x 1440 at 1440 units per
// inch): a red rectangle framed black, a blue ellipse, a green triangle.
std::string handWrittenPlainMetafile() {
  std::string records;
  const auto record = [&records](u16 function, std::vector<u16> words) {
    put32(records, u32(3 + words.size()));
    put16(records, function);
    for (u16 w : words) put16(records, w);
  };
  record(0x020B, {0, 0});        // SetWindowOrg
  record(0x020C, {1440, 2880});  // SetWindowExt: height, width
  record(0x02FA, {0, 40, 0, 0x0000, 0x0000});    // CreatePenIndirect: solid, 40 wide, black
  record(0x02FC, {0, 0x20D0, 0x0020, 0});        // CreateBrushIndirect: solid red (D0 20 20)
  record(0x012D, {0});                           // SelectObject pen
  record(0x012D, {1});                           // SelectObject brush
  record(0x041B, {1000, 1200, 200, 200});        // Rectangle: bottom, right, top, left
  record(0x01F0, {1});                           // DeleteObject brush
  record(0x02FC, {0, 0x4020, 0x00C0, 0});        // solid blue (20 40 C0)
  record(0x012D, {1});
  record(0x0418, {1100, 2700, 300, 1500});       // Ellipse
  record(0x01F0, {1});
  record(0x02FC, {0, 0xA020, 0x0040, 0});        // solid green (20 A0 40)
  record(0x012D, {1});
  record(0x0324, {3, 300, 1400, 1440, 700, 2600, 1400});  // Polygon of 3 points
  record(0x0000, {});                                      // end
  std::string header;
  put16(header, 1);
  put16(header, 9);
  put16(header, 0x0300);
  put32(header, u32((18 + records.size()) / 2));
  put16(header, 2);
  put32(header, 10);
  put16(header, 0);
  std::string placeable;
  put32(placeable, 0x9AC6CDD7);
  for (u32 v : {0u, 0u, 0u, 2880u, 1440u, 1440u}) put16(placeable, v);
  put32(placeable, 0);
  put16(placeable, 0);
  return placeable + header + records;
}

// An enhanced metafile of 200 x 100 pixels (bounds and frame at 96 dpi):
// the same three shapes in device pixels.
std::string handWrittenEnhancedMetafile() {
  std::string records;
  unsigned count = 0;
  const auto record = [&](u32 type, std::vector<u32> values) {
    put32(records, type);
    put32(records, u32(8 + 4 * values.size()));
    for (u32 v : values) put32(records, v);
    ++count;
  };
  record(38, {1, 0, 3, 3, 0x000000});        // CreatePen 1: solid, 3 wide, black
  record(39, {2, 0, 0x2020D0, 0});           // CreateBrushIndirect 2: solid red (COLORREF 00BBGGRR)
  record(37, {1});                           // SelectObject
  record(37, {2});
  record(43, {14, 14, 83, 69});              // Rectangle: left, top, right, bottom
  record(39, {3, 0, 0xC04020, 0});           // blue
  record(37, {3});
  record(42, {104, 21, 187, 76});            // Ellipse
  record(39, {4, 0, 0x40A020, 0});           // green
  record(37, {4});
  record(3, {20, 49, 180, 97, 3, 20, 97, 100, 49, 180, 97});  // Polygon: bounds, 3 points
  record(14, {0, 16, 20});  // EOF
  std::string header;
  put32(header, 1);
  put32(header, 88);
  for (u32 v : {0u, 0u, 199u, 99u}) put32(header, v);
  for (u32 v : {0u, 0u, 5291u, 2645u}) put32(header, v);
  put32(header, 0x464D4520);
  put32(header, 0x10000);
  put32(header, u32(88 + records.size()));
  put32(header, count + 1);
  put16(header, 5);
  put16(header, 0);
  for (u32 v : {0u, 0u, 0u, 1024u, 768u, 270u, 203u}) put32(header, v);
  return header + records;
}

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
  for (size_t i = 0; i < rows.size(); i += 4) picture.rgb.insert(picture.rgb.end(), {rows[i], rows[i + 1], rows[i + 2]});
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
    EXPECT_TRUE(run("rsvg-convert -a -w " + std::to_string(kBox) + " -h " + std::to_string(kBox) + " -b white " +
                    name + ".svg -o " + name + ".png && pngtopnm " + name + ".png > " + name + ".ppm"));
    return readPpm(folder.path(name + ".ppm"));
  }
  tPicture preview(const std::string& name, unsigned format) {
    CTestFileAsset asset(folder.path(name));
    CInterfacePtr<IPixmap> pixmap;
    EXPECT_EQ(kcomSuccess, filter->getPreview(&asset, format, IID_IPixmap, kBox, kBox,
                                              reinterpret_cast<void**>(&pixmap)))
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
  folder.writeFile("shapes.wmf", handWrittenPlainMetafile());
  folder.writeFile("shapes.emf", handWrittenEnhancedMetafile());
  const tPicture plain = reference("wmf", "wmf2svg -o wmf.svg shapes.wmf");
  const tPicture enhanced = reference("emf", "emf2svg-conv -i shapes.emf -o emf.svg");
  expectLikeReference("shapes.wmf", kAPM, plain);
  expectLikeReference("shapes.emf", kEMF, enhanced);
  // Compressed, as .wmz and .emz: drawn alike.
  ASSERT_TRUE(run("gzip -c shapes.emf > shapes.emz && gzip -c shapes.wmf > shapes.wmz"));
  expectLikeReference("shapes.emz", kEMF, enhanced);
  // A placeable metafile compressed is no format of the filter's.
  CTestFileAsset wmz(folder.path("shapes.wmz"));
  CInterfacePtr<IPixmap> none;
  EXPECT_EQ(kcomFailure, filter->getPreview(&wmz, kAPM, IID_IPixmap, kBox, kBox, reinterpret_cast<void**>(&none)));
}

}  // namespace
