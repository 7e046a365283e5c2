// The conversion pipeline over pixmaps the tests make, its files read back
// with libjpeg-turbo, libpng and libtiff: unit resolution, sizes, turns and
// fitting, target colour spaces and depths, CMYK complement, profiles,
// filters, the transparency grid, refused parameters and failing steps.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ConversionPipeline.h"
#include "ImageFileReaders.h"
#include "RasterFileReaders.h"
#include "Parameters.h"
#include "PixelRecastTestSupport.h"
#include "PixmapAccess.h"
#include "TestErrors.h"
#include "uerErrors.h"

namespace {

struct tShape {
  unsigned width, height, bitsPerPixel;
  bool operator==(const tShape&) const = default;
};

std::ostream& operator<<(std::ostream& out, const tShape& shape) {
  return out << shape.width << " x " << shape.height << " x " << shape.bitsPerPixel;
}

// The size and depth of a written file, as its library reads it.
tShape shapeOf(const std::string& bytes) {
  if (bytes.compare(0, 2, "\xFF\xD8") == 0) {
    const tJPEGFile file = readJPEG(bytes);
    EXPECT_TRUE(file.read);
    return {file.width, file.height, unsigned(file.components) * 8};
  }
  if (bytes.size() < 8) return {};
  if (bytes.compare(1, 3, "PNG") == 0) {
    const tPNGFile file = readPNG(bytes);
    EXPECT_TRUE(file.read);
    const unsigned channels[] = {1, 0, 3, 1, 2, 0, 4};
    return {file.width, file.height, channels[file.colorType] * unsigned(file.bitDepth)};
  }
  const tTIFFImage image = readTIFF(bytes);
  EXPECT_TRUE(image.read) << "neither JPEG nor PNG, nor a TIFF libtiff reads";
  return {image.width, image.length, unsigned(image.samples) * image.bitsPerSample};
}

std::string converted(IPixmap* pixmap, const CParameters& parameters, double resolution = 72,
                      unsigned char** iptc = nullptr) {
  const tStreamRef stream = memoryStream();
  EXPECT_EQ(1, bProcessPixmapToFormat(pixmap, parameters, iptc, nullptr, stream, resolution, resolution));
  return streamBytes(stream);
}

std::string converted(IPixmap* pixmap, const char* parameters) { return converted(pixmap, parametersOf(parameters)); }

// A CMYK or CMYK+alpha pixmap in its own colour space.
CTestICCPixmap cmykPixmap(unsigned bits, unsigned width, unsigned height, std::string profile = {}) {
  return CTestICCPixmap(bits, width, height, bits == 40 ? kColorSpaceCMYKAlpha : kColorSpaceCMYK,
                        gradientPixels(bits / 8, width, height), std::move(profile));
}

TEST(ConversionPipeline, UnitsResolveToPixels) {
  const tPixmapRef source = memoryPixmap(24, 400, 200, {});
  struct {
    const char* parameters;
    double resolution;
    double width, height, left, top, right, bottom, dpi;
  } cases[] = {
      {"Width=0 Height=300", 72, 600, 300, 0, 0, 0, 0, 72},
      {"Width=200 Height=0", 72, 200, 100, 0, 0, 0, 0, 72},
      {"CropLeft=10% CropTop=10% CropRight=25% CropBottom=50%", 72, 400, 200, 40, 20, 100, 100, 72},
      {"SourceDPI=200 CropLeft=0.5in CropTop=1in", 72, 400, 200, 100, 200, 0, 0, 200},
      {"CropLeft=2.54cm CropRight=1.27cm", 300, 400, 200, 300, 0, 150, 0, 300},
      {"CropTop=1pc CropBottom=0.5pc", 300, 400, 200, 0, 50, 0, 25, 300},
      {"CropLeft=7 CropRight=3", 72, 400, 200, 7, 0, 3, 0, 72},
      {"Resolution=50%", 150, 400, 200, 0, 0, 0, 0, 75},
      {"Width=1in Height=2.54cm Resolution=100", 72, 100, 100, 0, 0, 0, 0, 100},
      {"Width=50%in Height=6pc Resolution=144", 72, 400, 144, 0, 0, 0, 0, 144},
      {"Width=10", 0, 10, 200, 0, 0, 0, 0, 72},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters);
    CParameters parameters = parametersOf(c.parameters);
    ASSERT_EQ(1, resolveParameterUnits(source, c.resolution, c.resolution, &parameters));
    EXPECT_DOUBLE_EQ(c.width, parameters.m_width);
    EXPECT_DOUBLE_EQ(c.height, parameters.m_height);
    EXPECT_DOUBLE_EQ(c.left, parameters.m_cropLeft);
    EXPECT_DOUBLE_EQ(c.top, parameters.m_cropTop);
    EXPECT_DOUBLE_EQ(c.right, parameters.m_cropRight);
    EXPECT_DOUBLE_EQ(c.bottom, parameters.m_cropBottom);
    EXPECT_DOUBLE_EQ(c.dpi, parameters.m_resolution);
    EXPECT_EQ(kSizeUnitPixel, parameters.m_widthUnit);
    EXPECT_EQ(kSizeUnitPixel, parameters.m_cropUnit);
  }
  // Resolution 50% of a 300 by 150 dpi source: the larger one halved.
  CParameters half = parametersOf("Resolution=50%");
  ASSERT_EQ(1, resolveParameterUnits(source, 300, 150, &half));
  EXPECT_DOUBLE_EQ(150, half.m_resolution);
}

TEST(ConversionPipeline, SizesDepthsAndColourTypesFollowTheParameters) {
  const tPixmapRef rgb200 = memoryPixmap(24, 200, 100, gradientPixels(3, 200, 100));
  const tPixmapRef rgb300 = memoryPixmap(24, 300, 200, gradientPixels(3, 300, 200));
  const tPixmapRef rgba = memoryPixmap(32, 20, 10, gradientPixels(4, 20, 10));
  const tPixmapRef grayAlpha = memoryPixmap(16, 20, 10, gradientPixels(2, 20, 10));
  const tPixmapRef lineArt = memoryPixmap(1, 20, 10, gradientPixels(1, 3, 10));
  CTestICCPixmap cmyk = cmykPixmap(32, 20, 10);
  CTestICCPixmap cmykAlpha = cmykPixmap(40, 20, 10);
  struct {
    const char* parameters;
    IPixmap* source;
    tShape expected;
  } cases[] = {
      {"Format=PNG RotD=90 Width=100 Height=50", rgb200, {50, 100, 24}},
      {"Format=PNG RotD=45", rgb200, {200, 100, 24}},
      {"Format=PNG RotD=300", rgb200, {100, 200, 24}},
      {"Format=PNG RotD=-90", rgb200, {100, 200, 24}},
      {"Format=PNG MaxWidth=600 MaxHeight=600 EnlargeImage=0", rgb300, {300, 200, 24}},
      {"Format=PNG MaxWidth=600 MaxHeight=600 EnlargeImage=1", rgb300, {600, 400, 24}},
      {"Format=PNG MaxWidth=600 EnlargeImage=0", rgb300, {300, 200, 24}},
      {"Format=PNG MaxWidth=600 EnlargeImage=1", rgb300, {300, 200, 24}},
      {"Format=PNG Width=600 Height=100", rgb300, {600, 100, 24}},
      {"Format=TIFF CSExclude=8", &cmyk, {20, 10, 24}},
      {"Format=PNG CSExclude=4", rgba, {20, 10, 8}},
      {"Format=PNG", rgba, {20, 10, 32}},
      {"Format=JPEG", rgba, {20, 10, 24}},
      {"Format=TIFF", rgba, {20, 10, 32}},
      {"Format=TIFF", grayAlpha, {20, 10, 16}},
      {"Format=JPEG", grayAlpha, {20, 10, 8}},
      {"Format=PNG", &cmyk, {20, 10, 24}},
      {"Format=JPEG", &cmyk, {20, 10, 32}},
      {"Format=TIFF", &cmykAlpha, {20, 10, 40}},
      {"Format=PNG", &cmykAlpha, {20, 10, 32}},
      {"Format=JPEG", &cmykAlpha, {20, 10, 24}},
      {"Format=PNG", lineArt, {20, 10, 8}},
      {"Format=PNG ColorSpace=GRAY", rgb200, {200, 100, 8}},
      {"Format=TIFF ColorSpace=CMYK", rgb200, {200, 100, 32}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters);
    uerResetError();
    EXPECT_EQ(c.expected, shapeOf(converted(c.source, c.parameters))) << pendingErrorParam();
  }
}

TEST(ConversionPipeline, ColoursSurviveTheConversions) {
  // Luminance reaches the file for gray, line art and RGB sources alike.
  const tPixmapRef gray = memoryPixmap(8, 2, 1, {0, 200});
  const tPNGFile grayFile = readPNG(converted(gray, "Format=PNG"));
  EXPECT_EQ((std::vector<u8>{255, 55}), grayFile.rows[0]) << "ink 0 is white";
  const tPixmapRef lineArt = memoryPixmap(1, 2, 1, {0x40});
  EXPECT_EQ((std::vector<u8>{255, 0}), readPNG(converted(lineArt, "Format=PNG")).rows[0]) << "a set bit is black";
  const tPixmapRef red = memoryPixmap(24, 1, 1, {255, 0, 0});
  EXPECT_EQ(std::vector<u8>{76}, readPNG(converted(red, "Format=PNG ColorSpace=GRAY")).rows[0]);
  // RGB+alpha without alpha in the file lies over the background.
  const tPixmapRef halfRed = memoryPixmap(32, 1, 1, {255, 0, 0, 128});
  EXPECT_EQ(std::string("\xFF\x7F\x7F", 3), readTIFF(converted(halfRed, "Format=TIFF ColorSpace=RGB")).strip);
}

TEST(ConversionPipeline, CMYKIsComplementedForJPEGOnly) {
  CTestICCPixmap cmyk(32, 1, 1, kColorSpaceCMYK, {10, 20, 30, 40});
  const tJPEGFile jpeg = readJPEG(converted(&cmyk, "Format=JPEG"));
  ASSERT_TRUE(jpeg.read);
  ASSERT_EQ(4, jpeg.components);
  const u8 complement[4] = {245, 235, 225, 215};
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(complement[c], jpeg.pixels[c], 3) << c;
  EXPECT_EQ(std::string("\x0A\x14\x1E\x28", 4), readTIFF(converted(&cmyk, "Format=TIFF")).strip);
}

TEST(ConversionPipeline, TheProfileGoesAlongOnlyWithTheSourcesColours) {
  const std::string profile = sRGBProfile();
  CTestICCPixmap cmyk = cmykPixmap(32, 8, 8, profile);
  CTestICCPixmap cmykAlpha = cmykPixmap(40, 8, 8, profile);
  CTestICCPixmap rgbAlpha(32, 8, 8, kColorSpaceRGBAlpha, gradientPixels(4, 8, 8), profile);
  CTestICCPixmap lab(24, 8, 8, kColorSpaceLAB, gradientPixels(3, 8, 8), profile);
  auto profileIn = [&](IPixmap* source, const char* parameters) {
    const std::string bytes = converted(source, parameters);
    if (bytes.size() < 8) return false;
    if (bytes.compare(1, 3, "PNG") == 0) return readPNG(bytes).icc == profile;
    if (bytes.compare(0, 2, "\xFF\xD8") == 0) {
      for (const tMarker& marker : readJPEG(bytes).markers) {
        if (marker.code == JPEG_APP0 + 2) return marker.data.find(profile) != std::string::npos;
      }
      return false;
    }
    return bytes.find(profile) != std::string::npos;
  };
  struct {
    const char* parameters;
    IPixmap* source;
    bool kept;
  } cases[] = {
      {"Format=JPEG", &cmyk, true},
      {"Format=TIFF", &cmyk, true},
      {"Format=PNG", &cmyk, false},
      {"Format=TIFF CSExclude=8", &cmyk, false},
      {"Format=JPEG", &rgbAlpha, true},
      {"Format=PNG", &rgbAlpha, true},
      {"Format=PNG CSExclude=4", &rgbAlpha, false},
      {"Format=TIFF", &cmykAlpha, true},
      {"Format=JPEG", &cmykAlpha, false},
      {"Format=TIFF", &lab, true},
      {"Format=TIFF ColorSpace=RGB", &lab, false},
      {"Format=TIFF CSExclude=16", &lab, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.kept, profileIn(c.source, c.parameters)) << c.parameters;
}

// A memory pixmap that records what the pipeline asks of it; setInfo can
// be made to fail.
class CRecordingPixmap : public IPixmap, public IPixmapOperations {
 public:
  CRecordingPixmap() {
    EXPECT_EQ(kcomSuccess, createMemoryPixmapInstance(&m_pixmap));
    m_pixmap->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&m_operations));
  }

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IPixmapOperations) {
      *out = static_cast<IPixmapOperations*>(this);
    } else if (iid == IID_IPixmap || iid == IID_IUnknown) {
      *out = static_cast<IPixmap*>(this);
    } else {
      *out = nullptr;
      return kcomNoInterface;
    }
    return kcomSuccess;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode getInfo(unsigned* bits, unsigned* width, unsigned* height) override {
    return m_pixmap->getInfo(bits, width, height);
  }
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned size,
                              void* buffer) override {
    return m_pixmap->getPixelsInRect(left, top, right, bottom, size, buffer);
  }
  tResultCode getQuality(int* quality) override { return m_pixmap->getQuality(quality); }
  tResultCode setQuality(int quality) override { return m_pixmap->setQuality(quality); }

  tResultCode setInfo(unsigned bits, unsigned width, unsigned height) override {
    calls.push_back("setInfo " + std::to_string(bits) + " " + std::to_string(width) + " " + std::to_string(height));
    return failSetInfo ? kcomFailure : m_operations->setInfo(bits, width, height);
  }
  tResultCode setPixmapInRect(IPixmap* source, unsigned l, unsigned t, unsigned r, unsigned b) override {
    return m_operations->setPixmapInRect(source, l, t, r, b);
  }
  tResultCode optimize() override { return m_operations->optimize(); }
  tResultCode rotate(int quarterTurns) override {
    calls.push_back("rotate " + std::to_string(quarterTurns));
    return m_operations->rotate(quarterTurns);
  }
  tResultCode setPixelsInRect(unsigned bits, unsigned width, unsigned height, unsigned size, void* buffer, unsigned l,
                              unsigned t, unsigned r, unsigned b) override {
    return m_operations->setPixelsInRect(bits, width, height, size, buffer, l, t, r, b);
  }
  tResultCode convertToNativeBitmap(void** bitmap) override { return m_operations->convertToNativeBitmap(bitmap); }
  tResultCode compressToPack(IPack** pack) override { return m_operations->compressToPack(pack); }
  tResultCode compressToJPEG(double quality, IDataStream* stream) override {
    return m_operations->compressToJPEG(quality, stream);
  }
  tResultCode measurePixmap(int* mean, int* deviation) override { return m_operations->measurePixmap(mean, deviation); }
  tResultCode flip(int horizontal, int vertical) override {
    calls.push_back("flip " + std::to_string(horizontal) + " " + std::to_string(vertical));
    return m_operations->flip(horizontal, vertical);
  }
  tResultCode filter(const tIPixmapFilterParams& params) override {
    filters.push_back(params);
    return m_operations->filter(params);
  }

  std::vector<std::string> calls;
  std::vector<tIPixmapFilterParams> filters;
  bool failSetInfo = false;

 private:
  tPixmapRef m_pixmap;
  CInterfacePtr<IPixmapOperations> m_operations;
};

// Makes the pipeline's working pixmap a recording one for the test's
// length.
class CRecordedWorkingPixmap {
 public:
  CRecordedWorkingPixmap() {
    s_current = &pixmap;
    setWorkingPixmapMaker(make);
  }
  ~CRecordedWorkingPixmap() {
    setWorkingPixmapMaker(nullptr);
    s_current = nullptr;
  }
  CRecordingPixmap pixmap;

 private:
  static int32 make(IPixmap** out) {
    *out = s_current;
    return kcomSuccess;
  }
  static inline CRecordingPixmap* s_current = nullptr;
};

TEST(ConversionPipeline, WorkingPixmapOperationsFollowTheParameters) {
  const tPixmapRef source = memoryPixmap(24, 300, 200, gradientPixels(3, 300, 200));
  struct {
    const char* parameters;
    std::vector<std::string> calls;
  } cases[] = {
      {"Format=PNG", {"setInfo 24 300 200"}},
      // Growing width, shrinking height: height first.
      {"Format=PNG Width=400 Height=100", {"setInfo 24 300 200", "setInfo 24 300 100", "setInfo 24 400 100"}},
      {"Format=PNG Width=100 Height=400", {"setInfo 24 300 200", "setInfo 24 300 400", "setInfo 24 100 400"}},
      {"Format=PNG Width=150 Height=100", {"setInfo 24 300 200", "setInfo 24 150 100"}},
      // Percent sizes are of the whole source, not of the crop.
      {"Format=PNG CropLeft=100 CropTop=50 CropRight=50", {"setInfo 24 150 150", "setInfo 24 300 200"}},
      {"Format=PNG RotD=180 FlipH=1", {"setInfo 24 300 200", "rotate 2", "flip 1 0"}},
      {"Format=PNG RotD=270 FlipV=1 Width=300 Height=200", {"setInfo 24 300 200", "rotate 3", "flip 0 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters);
    CRecordedWorkingPixmap working;
    converted(source, c.parameters);
    EXPECT_EQ(c.calls, working.pixmap.calls);
  }
}

TEST(ConversionPipeline, FiltersTakeTheirStrengthAndRadiusFromSizeAndResolution) {
  const tPixmapRef source = memoryPixmap(24, 64, 64, gradientPixels(3, 64, 64));
  struct {
    const char* parameters;
    u32 code;
    double strength, radius;
  } cases[] = {
      {"Filter=Sharp FilterSize=l Resolution=300", 3, 0.5, 30},
      {"Filter=Blur FilterSize=s Resolution=300", 0, 0.1, 3},
      {"Filter=Median FilterSize=m Resolution=200", 1, 0.2, 4},
      {"Filter=Gauss FilterSize=s Resolution=300", 2, 0.1, 6},
      {"Filter=UnsharpM FilterSize=m Resolution=100", 4, 0.2, 4},
      {"Filter=Noise FilterSize=l Resolution=100", 5, 0.5, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters);
    CRecordedWorkingPixmap working;
    const tStreamRef stream = memoryStream();
    CParameters parameters = parametersOf(c.parameters);
    parameters.m_format = kFormatPNG;
    bProcessPixmapToFormat(source, parameters, nullptr, nullptr, stream, 72, 72);
    ASSERT_EQ(1u, working.pixmap.filters.size());
    EXPECT_EQ(c.code, working.pixmap.filters[0].type);
    EXPECT_DOUBLE_EQ(c.strength, working.pixmap.filters[0].amount);
    EXPECT_NEAR(c.radius, working.pixmap.filters[0].radius, 1e-9);
  }
}

// A source that records the rectangles read from it.
class CRecordingSource : public CTestCounted<IPixmap> {
 public:
  explicit CRecordingSource(IPixmap* pixmap) : CTestCounted(IID_IPixmap), m_pixmap(pixmap) {}
  tResultCode getInfo(unsigned* bits, unsigned* width, unsigned* height) override {
    return m_pixmap->getInfo(bits, width, height);
  }
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned size,
                              void* buffer) override {
    rows.push_back({left, top, right, bottom});
    return m_pixmap->getPixelsInRect(left, top, right, bottom, size, buffer);
  }
  tResultCode getQuality(int* quality) override { return m_pixmap->getQuality(quality); }
  tResultCode setQuality(int quality) override { return m_pixmap->setQuality(quality); }
  std::vector<std::vector<unsigned>> rows;

 private:
  void released(u32) override {}
  IPixmap* m_pixmap;
};

TEST(ConversionPipeline, TheSourceIsReadOneRowAtATime) {
  const tPixmapRef pixmap = memoryPixmap(24, 30, 20, gradientPixels(3, 30, 20));
  CRecordingSource source(pixmap);
  converted(&source, "Format=JPEG CropLeft=5 CropTop=2 CropRight=1 CropBottom=3");
  ASSERT_EQ(15u, source.rows.size());
  for (unsigned y = 0; y < 15; ++y) EXPECT_EQ((std::vector<unsigned>{5, 2 + y, 29, 3 + y}), source.rows[y]);
}

TEST(ConversionPipeline, TransparencyGridShowsUnderTransparentPixels) {
  const tPixmapRef transparent = memoryPixmap(32, 16, 16, repeatedPixel({10, 20, 30, 0}, 256));
  CParameters parameters = parametersOf("Format=PNG ShowTransparencyGrid=1");
  parameters.m_gridSize = 4;
  parameters.m_gridColor1 = 0x112233;
  parameters.m_gridColor2 = 0xDDEEFF;
  const tPNGFile file = readPNG(converted(transparent, parameters));
  ASSERT_TRUE(file.read);
  EXPECT_EQ(PNG_COLOR_TYPE_RGB, file.colorType);
  auto at = [&](unsigned x, unsigned y) { return std::vector<u8>(&file.rows[y][x * 3], &file.rows[y][x * 3 + 3]); };
  const std::vector<u8> one = {0x11, 0x22, 0x33}, two = {0xDD, 0xEE, 0xFF};
  EXPECT_EQ(one, at(0, 0));
  EXPECT_EQ(two, at(4, 0));
  EXPECT_EQ(two, at(0, 4));
  EXPECT_EQ(one, at(4, 4));

  const tPixmapRef half = memoryPixmap(32, 1, 1, {200, 100, 0, 128});
  const tPNGFile blended = readPNG(converted(half, parameters));
  const double a = 128 / 255.0;
  EXPECT_NEAR(200 * a + 0x11 * (1 - a), blended.rows[0][0], 1);
  EXPECT_NEAR(100 * a + 0x22 * (1 - a), blended.rows[0][1], 1);
  EXPECT_NEAR(0x33 * (1 - a), blended.rows[0][2], 1);

  CParameters grays = parameters;
  grays.m_gridColor1 = 0x606060;
  grays.m_gridColor2 = 0xA0A0A0;
  const tPixmapRef grayAlpha = memoryPixmap(16, 8, 8, repeatedPixel({0, 0}, 64));
  const tPNGFile gray = readPNG(converted(grayAlpha, grays));
  EXPECT_EQ(PNG_COLOR_TYPE_GRAY, gray.colorType);
  EXPECT_EQ(8, gray.bitDepth);
  EXPECT_EQ(0x60, gray.rows[0][0]);
  EXPECT_EQ(0xA0, gray.rows[0][4]);

  const tPixmapRef rgb = memoryPixmap(24, 4, 4, gradientPixels(3, 4, 4));
  EXPECT_EQ(PNG_COLOR_TYPE_RGB, readPNG(converted(rgb, parameters)).colorType) << "no alpha, no grid";
  CParameters noSquares = parameters;
  noSquares.m_gridSize = 0;
  EXPECT_EQ(PNG_COLOR_TYPE_RGB_ALPHA, readPNG(converted(transparent, noSquares)).colorType)
      << "a grid without squares is left out";
  noSquares.m_format = kFormatJPEG;
  const tJPEGFile jpeg = readJPEG(converted(half, noSquares));
  ASSERT_EQ(3, jpeg.components) << "alpha kept for a grid that is not laid is removed for JPEG";
  EXPECT_NEAR(255 * (1 - a) + 200 * a, jpeg.pixels[0], 4);
}

TEST(ConversionPipeline, AFailingStepWritesNothing) {
  CBrokenPixmap unreadable(0), wrongDepth(40), noPixels(24);
  const tPixmapRef good = memoryPixmap(24, 400, 20, gradientPixels(3, 400, 20));
  struct {
    const char* name;
    IPixmap* source;
    const char* parameters;
    bool failSetInfo;
    unsigned error;
  } cases[] = {
      {"unreadable source", &unreadable, "Format=PNG", false, 0},
      {"unsupported depth", &wrongDepth, "Format=PNG", false, 0},
      {"rows that fail", &noPixels, "Format=PNG", false, 0},
      {"failed setInfo", good, "Format=PNG", true, 0},
      {"crop wider than the image", good, "CropLeft=300 CropRight=300", false, kPixelRecastParameterError},
      {"crop of the whole height", good, "CropTop=100%", false, kPixelRecastParameterError},
      {"terabytes", good, "Width=1000000 Height=1000000", false, kPixelRecastParameterError},
      {"no width", good, "Width=0 Height=0", false, kPixelRecastParameterError},
      {"negative height", good, "Width=10 Height=-5", false, kPixelRecastParameterError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordedWorkingPixmap working;
    working.pixmap.failSetInfo = c.failSetInfo;
    uerResetError();
    const tStreamRef stream = memoryStream();
    EXPECT_EQ(0, bProcessPixmapToFormat(c.source, parametersOf(c.parameters), nullptr, nullptr, stream, 72, 72));
    EXPECT_EQ("", streamBytes(stream));
    if (c.error) {
      EXPECT_EQ(c.error, takeError());
      EXPECT_TRUE(working.pixmap.calls.empty()) << "refused before allocating";
    }
  }
}

TEST(ConversionPipeline, TheLoweredLimitRefusesLargerPictures) {
  setWorkingPixmapByteLimit(64 << 20);
  const tPixmapRef source = memoryPixmap(32, 16, 16, gradientPixels(4, 16, 16));
  const tStreamRef stream = memoryStream();
  uerResetError();
  EXPECT_EQ(0, bProcessPixmapToFormat(source, parametersOf("Format=PNG Width=5000 Height=5000"), nullptr, nullptr,
                                      stream, 72, 72));
  EXPECT_EQ(unsigned(kPixelRecastParameterError), takeError());
  EXPECT_EQ(1, bProcessPixmapToFormat(source, parametersOf("Format=PNG Width=4000 Height=4000"), nullptr, nullptr,
                                      stream, 72, 72));
  setWorkingPixmapByteLimit(0);
}

// A filter's kernel grows with the resolution; one that would take the
// converter hours is refused before it runs, and the same filter at a
// usual resolution still runs.
TEST(ConversionPipeline, AFilterTooLargeForThePictureIsRefused) {
  const tPixmapRef source = memoryPixmap(32, 16, 16, gradientPixels(4, 16, 16));
  const struct {
    const char* parameters;
    int converts;
  } cases[] = {
      {"Format=PNG Height=100000 Filter=Sharp FilterSize=l Resolution=1000000000", 0},
      {"Format=PNG Height=100000 Filter=Median Resolution=1000000000", 0},
      {"Format=PNG Height=100000 Filter=Noise Resolution=1000000000", 1},
      {"Format=PNG Height=2000 Filter=Sharp FilterSize=l Resolution=72", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters);
    const tStreamRef stream = memoryStream();
    uerResetError();
    EXPECT_EQ(c.converts, bProcessPixmapToFormat(source, parametersOf(c.parameters), nullptr, nullptr, stream, 72, 72));
    if (!c.converts) {
      EXPECT_EQ(unsigned(kPixelRecastParameterError), takeError());
    }
  }
}

// Parameter sets drawn at random from values that matter to the pipeline:
// each conversion writes a file its library reads, or fails with 51012.
TEST(ConversionPipeline, RandomParameterSetsWriteAReadableFileOrFailWith51012) {
  const std::vector<std::vector<const char*>> choices = {
      {"Format=JPEG", "Format=PNG", "Format=TIFF", "Format=GIF", "Format=SCT", "Format=BMP", "Format=PCX",
       "Format=PDF"},
      {"", "Width=0", "Width=1", "Width=37", "Width=300%", "Width=1in", "Width=-4", "Width=0.4", "Width=50%in"},
      {"", "Height=0", "Height=1", "Height=23", "Height=2cm", "Height=10pc", "Height=1e9"},
      {"", "MaxWidth=40", "MaxHeight=9", "BBox=1", "EnlargeImage=0"},
      {"", "CropLeft=3", "CropRight=50%", "CropTop=-5", "CropBottom=15", "CropLeft=0.1in"},
      {"", "RotD=90", "RotD=-270", "RotD=181", "RotD=45", "FlipH=1", "FlipV=1"},
      {"", "ColorSpace=GRAY", "ColorSpace=CMYK", "ColorSpace=LAB", "ColorSpace=LineArt", "ColorSpace=RGB"},
      {"", "CSExclude=4", "CSExclude=8", "CSExclude=28"},
      {"", "Filter=Blur", "Filter=Sharp FilterSize=l", "Filter=Median FilterSize=s", "Filter=Noise"},
      // Resolutions stay low: sizes in units and filter radii grow with
      // them, and a large filtered picture only makes the run slow.
      {"", "Resolution=1", "Resolution=96", "Resolution=50%", "SourceDPI=144"},
      {"", "ShowTransparencyGrid=1", "TransparencyBackgroundColor=0", "Compression=Flate", "UseInterlace=1"},
  };
  setWorkingPixmapByteLimit(64 << 20);
  const tPixmapRef source = memoryPixmap(32, 16, 16, gradientPixels(4, 16, 16));
  std::mt19937 random(234);
  for (int run = 0; run < 600; ++run) {
    std::string text;
    for (const auto& choice : choices) text += std::string(choice[random() % choice.size()]) + " ";
    SCOPED_TRACE(text);
    const CParameters parameters = parametersOf(text.c_str());
    const tStreamRef stream = memoryStream();
    uerResetError();
    if (!bProcessPixmapToFormat(source, parameters, nullptr, nullptr, stream, 72, 72)) {
      const unsigned error = takeError();
      EXPECT_TRUE(error == unsigned(kPixelRecastParameterError) || error == 1000) << error;
      continue;
    }
    const std::string bytes = streamBytes(stream);
    switch (parameters.m_format) {
      case kFormatJPEG:
        EXPECT_TRUE(readJPEG(bytes).read);
        break;
      case kFormatPNG:
        EXPECT_TRUE(readPNG(bytes).read);
        break;
      case kFormatTIFF:
        EXPECT_TRUE(readTIFF(bytes).read);
        break;
      case kFormatGIF:
        EXPECT_TRUE(readGIF(bytes).read);
        break;
      case kFormatBMP:
        EXPECT_EQ("BM", bytes.substr(0, 2));
        break;
      case kFormatPCX:
        EXPECT_EQ(10, bytes.at(0));
        break;
      case kFormatSCT:
        EXPECT_EQ("CT", bytes.substr(80, 2));
        break;
      default:
        EXPECT_EQ("%PDF-1.3", bytes.substr(0, 8));
    }
  }
  setWorkingPixmapByteLimit(0);
}

}  // namespace
