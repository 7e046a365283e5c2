// The TIFF filter's field values of files that ImageMagick, libtiff's
// tools, exiftool and geotiff-bin write, compared with what tiffinfo,
// exiftool and listgeo read of the same files.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "TestPaths.h"
#include "TiffTestSupport.h"

namespace {

// What tiffinfo prints of a file's first directory, and how many it lists.
struct tTiffinfo {
  u32 width = 0, height = 0, bits = 0, samples = 0, directories = 0;
};

tTiffinfo tiffinfoOf(const std::string& path) {
  const std::string text = outputOf(std::string(TIFFINFO_PROGRAM) + " '" + path + "'");
  tTiffinfo info;
  std::smatch match;
  if (std::regex_search(text, match, std::regex("Image Width: (\\d+) Image Length: (\\d+)"))) {
    info.width = u32(std::stoul(match[1])), info.height = u32(std::stoul(match[2]));
  }
  if (std::regex_search(text, match, std::regex("Bits/Sample: (\\d+)"))) info.bits = u32(std::stoul(match[1]));
  if (std::regex_search(text, match, std::regex("Samples/Pixel: (\\d+)"))) info.samples = u32(std::stoul(match[1]));
  for (size_t at = text.find("=== TIFF directory"); at != std::string::npos; at = text.find("=== TIFF directory", at + 1)) {
    ++info.directories;
  }
  return info;
}

// The pixels of a length field of `info` at its resolution.
double pixels(CRecordingAssetInformation* info, const _GUID& length, const _GUID& resolution) {
  return info->real(length) * info->real(resolution);
}

class TiffFields : public TiffFilterPlugIn {};

TEST_F(TiffFields, EachKindOfImageAgreesWithTiffinfo) {
  const struct {
    const char* name;
    const char* options;
    int colorMode;
    const char* compression;
    const char* photometric;
    const char* layout;
  } kKinds[] = {
      {"fax.tif", "-monochrome -compress Fax", 0, "CCITT Group 3 fax", "Grey, white is zero", "Interleaved"},
      {"group4.tif", "-monochrome -compress Group4", 0, "CCITT Group 4 fax", "Grey, white is zero", "Interleaved"},
      {"grey.tif", "-colorspace Gray -depth 8 -compress LZW", 1, "LZW", "Grey, black is zero", "Interleaved"},
      {"palette.tif", "-colors 16 -type Palette -compress Zip", 2, "Deflate", "Palette", "Interleaved"},
      {"rgb16.tif", "-depth 16 -compress None", 2, "None", "RGB", "Interleaved"},
      {"cmyk.tif", "-colorspace CMYK -depth 8 -compress LZW", 2, "LZW", "Separated (CMYK)", "Interleaved"},
      {"planar.tif", "-depth 8 -interlace Plane -compress RLE", 2, "PackBits", "RGB", "Separate planes"},
      {"jpeg.tif", "-depth 8 -compress JPEG", 2, "JPEG", nullptr, "Interleaved"},
  };
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const std::string path = folder.path(kind.name);
    ASSERT_TRUE(makePicture(path, kind.options));
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readFile(path, info));
    const tTiffinfo expected = tiffinfoOf(path);
    EXPECT_EQ("TIFF Image", info->text(g_fidFileFormat));
    EXPECT_EQ("image/tiff", info->text(g_fidFormatIdentifier));
    EXPECT_NEAR(expected.width, pixels(info, g_fidWidth, g_fidHorizontalResolution), 1e-6);
    EXPECT_NEAR(expected.height, pixels(info, g_fidHeight, g_fidVerticalResolution), 1e-6);
    EXPECT_EQ(int(expected.bits), info->integer(g_fidBitsPerChannel));
    EXPECT_EQ(int(expected.samples), info->integer(g_fidColorChannels));
    EXPECT_EQ(int(expected.directories), info->integer(g_fidNumberOfPages));
    EXPECT_EQ(kind.colorMode, info->integer(g_fidColorMode));
    EXPECT_EQ(kind.compression, info->text(g_fidCompression));
    if (kind.photometric) {
      EXPECT_EQ(kind.photometric, info->text(g_fidColorSpace));
    }
    EXPECT_EQ(kind.layout, info->text(g_fidColorLayout));
    EXPECT_TRUE(info->has(g_fidThumbnail));
  }
}

TEST_F(TiffFields, ColourModelsChannelsAndAlpha) {
  const struct {
    const char* options;
    int model;  // -1: none
    const char* pixelFormat;
  } kCases[] = {
      {"-colorspace Gray -depth 8", 0, "1 × 8 bits"},
      {"-depth 8", 1, "3 × 8 bits"},
      {"-colorspace CMYK -depth 16", 3, "4 × 16 bits"},
      {"-depth 8 -alpha set", 1, "4 × 8 bits, with unassociated alpha"},
      {"-colors 4 -type Palette", -1, "1 × 2 bits"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.options);
    const std::string path = folder.path("kind.tif");
    ASSERT_TRUE(makePicture(path, c.options));
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readFile(path, info));
    EXPECT_EQ(c.model >= 0, info->has(g_fidColorModel));
    if (c.model >= 0) {
      EXPECT_EQ(c.model, info->integer(g_fidColorModel));
    }
    EXPECT_EQ(c.pixelFormat, info->text(g_fidPixelFormat));
  }
}

TEST_F(TiffFields, TheTextTagsAsExiftoolReadsThem) {
  // Cameras pad the model to a width: the padding is not its text.
  const std::string path = folder.path("texts.tif");
  ASSERT_TRUE(makePicture(path, "-depth 8"));
  ASSERT_TRUE(runQuietly(std::string(EXIFTOOL_PROGRAM) +
                         " -q -overwrite_original '-ImageDescription=A harbour at dawn' '-Artist=Ana Lima'"
                         " '-Copyright=© 2020 Ana Lima' '-Software=Scan Pro 2' -Make=Lumen '-Model=VX-2    '"
                         " -DocumentName=Atlas -PageName=Plate-7 -HostComputer=Darkroom '" +
                         path + "'"));
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, readFile(path, info));
  const struct {
    const _GUID* field;
    const char* tag;
  } kTexts[] = {
      {&g_fidCaption, "IFD0:ImageDescription"},  {&g_fidDescription, "IFD0:ImageDescription"},
      {&g_fidByline, "IFD0:Artist"},              {&g_fidAuthor, "IFD0:Artist"},
      {&g_fidCopyright, "IFD0:Copyright"},        {&g_fidCreatingSoftware, "IFD0:Software"},
      {&g_fidCameraManufacturer, "IFD0:Make"},    {&g_fidCameraModel, "IFD0:Model"},
      {&g_fidDocumentName, "IFD0:DocumentName"}, {&g_fidPageName, "IFD0:PageName"},
      {&g_fidPlatform, "IFD0:HostComputer"},
  };
  std::vector<std::string> tags;
  for (const auto& text : kTexts) tags.push_back(text.tag);
  const std::vector<std::string> expected = exiftoolValues(path, tags);
  for (size_t i = 0; i < tags.size(); ++i) {
    SCOPED_TRACE(tags[i]);
    ASSERT_NE("-", expected[i]);
    EXPECT_EQ(expected[i], info->text(*kTexts[i].field));
  }
}

TEST_F(TiffFields, ResolutionsInTheirUnitsAndTheDefault) {
  const struct {
    const char* options;
    double pixelsPerInch;
  } kCases[] = {
      {"-units PixelsPerInch -density 150", 150},
      {"-units PixelsPerCentimeter -density 40", 40 * 2.54},
      {"-units Undefined -density 300", 72},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.options);
    const std::string path = folder.path("dense.tif");
    ASSERT_TRUE(makePicture(path, c.options));
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readFile(path, info));
    EXPECT_NEAR(c.pixelsPerInch, info->real(g_fidHorizontalResolution), 1e-3);
    EXPECT_NEAR(c.pixelsPerInch, info->real(g_fidVerticalResolution), 1e-3);
    EXPECT_NEAR(37 / c.pixelsPerInch, info->real(g_fidWidth), 1e-6);
  }
}

TEST_F(TiffFields, TheFieldsDescribeTheUprightPicture) {
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const std::string path = folder.path("turned.tif");
    ASSERT_TRUE(makePicture(path, "-depth 8"));
    ASSERT_TRUE(tiffset(path, 274, std::to_string(orientation)));
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readFile(path, info));
    const bool turned = orientation >= 5;
    EXPECT_NEAR((turned ? 23 : 37) / 72.0, info->real(g_fidWidth), 1e-6);
    EXPECT_NEAR((turned ? 37 : 23) / 72.0, info->real(g_fidHeight), 1e-6);
    EXPECT_EQ(orientation, info->real(g_fidImageOrientation));
  }
}

// Pages in every form and byte order: the images of the chain, reduced
// copies (in the chain or as SubIFDs) not counted.
TEST_F(TiffFields, PagesOfEveryFormAndByteOrder) {
  const std::string pages = folder.path("pages.tif");
  ASSERT_TRUE(runQuietly(std::string(CONVERT_PROGRAM) + " -size 30x20 xc:red xc:green -size 10x40 xc:blue -depth 8 '" +
                         pages + "'"));
  const struct {
    const char* name;
    std::string command;  // makes the file from pages.tif
    u32 width;
    int pages;
  } kForms[] = {
      {"little-endian", "", 30, 3},
      {"big-endian", std::string(TIFFCP_PROGRAM) + " -B", 30, 3},
      {"BigTIFF", std::string(TIFFCP_PROGRAM) + " -8", 30, 3},
      {"BigTIFF big-endian", std::string(TIFFCP_PROGRAM) + " -8 -B", 30, 3},
  };
  for (const auto& form : kForms) {
    SCOPED_TRACE(form.name);
    std::string path = pages;
    if (!form.command.empty()) {
      path = folder.path("form.tif");
      ASSERT_TRUE(runQuietly(form.command + " '" + pages + "' '" + path + "'"));
    }
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readFile(path, info));
    EXPECT_EQ(form.pages, info->integer(g_fidNumberOfPages));
    EXPECT_EQ(int(tiffinfoOf(path).directories), info->integer(g_fidNumberOfPages));
    EXPECT_NEAR(form.width / 72.0, info->real(g_fidWidth), 1e-6);
  }
  const std::string reduced = folder.path("reduced.tif");
  const tSyntheticImage page{64, 48, 10, false, {{16, 12, 200, true, {}}}};
  ASSERT_TRUE(writeSyntheticTiff(reduced, {page, {32, 24, 20, true, {}}, {64, 48, 30, false, {}}}));
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, readFile(reduced, info));
  EXPECT_EQ(2, info->integer(g_fidNumberOfPages));
}

TEST_F(TiffFields, TheProfileNameAsExiftoolReadsIt) {
  const std::string path = folder.path("profiled.tif");
  ASSERT_TRUE(makePicture(path, "-depth 8 -profile /usr/share/color/icc/compatibleWithAdobeRGB1998.icc"));
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, readFile(path, info));
  const std::string expected = exiftoolValues(path, {"ICC_Profile:ProfileDescription"})[0];
  ASSERT_NE("-", expected);
  EXPECT_EQ(expected, info->text(g_fidICCProfileName));
}

// The corners listgeo gives (-d: decimal degrees), by label.
std::vector<std::string> listgeoCorners(const std::string& path) {
  std::vector<std::string> corners;
  std::istringstream lines(outputOf(std::string(LISTGEO_PROGRAM) + " -d '" + path + "'"));
  const std::regex corner("^(Upper Left|Lower Left|Upper Right|Lower Right|Center)\\s*\\(\\s*([-0-9.]+),\\s*([-0-9.]+)\\)"
                          "(\\s*\\(\\s*([-0-9.]+),\\s*([-0-9.]+)\\))?");
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (!std::regex_search(line, match, corner)) continue;
    std::string numbers = match[2].str() + " " + match[3].str();
    if (match[5].matched) numbers += " " + match[5].str() + " " + match[6].str();
    corners.push_back(numbers);
  }
  return corners;
}

// The corners of the information text, as numbers in listgeo's order.
std::vector<std::string> informationCorners(const std::string& text) {
  std::vector<std::string> corners;
  const std::regex corner("(Upper left|Lower left|Upper right|Lower right|Centre): ([-0-9.]+), ([-0-9.]+)"
                          "( \\(([-0-9.]+), ([-0-9.]+)\\))?");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), corner); it != std::sregex_iterator(); ++it) {
    std::string numbers = (*it)[2].str() + " " + (*it)[3].str();
    if ((*it)[5].matched) numbers += " " + (*it)[5].str() + " " + (*it)[6].str();
    corners.push_back(numbers);
  }
  return corners;
}

// Numbers of two corner lists, each within `tolerance`.
void expectSameCorners(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    std::istringstream left(expected[i]), right(actual[i]);
    for (double a = 0, b = 0; left >> a;) {
      ASSERT_TRUE(right >> b) << actual[i];
      EXPECT_NEAR(a, b, 1e-3) << expected[i] << " / " << actual[i];
    }
  }
}

// Two maps as geotifcp writes their keys: a projected one (UTM) and a
// geographic one, with the names their codes have in PROJ's tables.
const struct {
  const char* name;
  const char* keys;
  const char* projection;
  const char* datum;
} kGeoMaps[] = {
    {"utm.tif",
     "      ModelTiepointTag (2,3):\n         0 0 0\n         500000 4649776 0\n"
     "      ModelPixelScaleTag (1,3):\n         30 30 0\n      End_Of_Tags.\n   Keyed_Information:\n"
     "      GTModelTypeGeoKey (Short,1): ModelTypeProjected\n"
     "      GTRasterTypeGeoKey (Short,1): RasterPixelIsArea\n"
     "      ProjectedCSTypeGeoKey (Short,1): Code-32633 (WGS 84 / UTM zone 33N)\n"
     "      ProjLinearUnitsGeoKey (Short,1): Linear_Meter\n",
     "WGS 84 / UTM zone 33N", "World Geodetic System 1984"},
    {"geographic.tif",
     "      ModelTiepointTag (2,3):\n         0 0 0\n         12.5 47.25 0\n"
     "      ModelPixelScaleTag (1,3):\n         0.01 0.01 0\n      End_Of_Tags.\n   Keyed_Information:\n"
     "      GTModelTypeGeoKey (Short,1): ModelTypeGeographic\n"
     "      GTRasterTypeGeoKey (Short,1): RasterPixelIsArea\n"
     "      GeographicTypeGeoKey (Short,1): Code-4326 (WGS 84)\n",
     "WGS 84", "World Geodetic System 1984"},
};

// Whether the process has a library whose path holds `name` mapped.
bool mapsLibrary(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(name) != std::string::npos) return true;
  }
  return false;
}

class TiffGeoFields : public TiffFields {
 protected:
  // A plain picture, and the path of a copy of it with the map's keys.
  std::string plainPicture() {
    const std::string plain = folder.path("plain.tif");
    EXPECT_TRUE(makePicture(plain, "-depth 8", "64x48"));
    return plain;
  }
  std::string withKeys(const std::string& plain, const char* name, const char* keys) {
    const std::string written = folder.path("keys.txt"), path = folder.path(name);
    writeBytes(written, std::string("Geotiff_Information:\n   Version: 1\n   Key_Revision: 1.0\n   Tagged_Information:\n") +
                            keys + "      End_Of_Keys.\n   End_Of_Geotiff.\n");
    EXPECT_TRUE(runQuietly(std::string(GEOTIFCP_PROGRAM) + " -g '" + written + "' '" + plain + "' '" + path + "'"));
    return path;
  }
};

// libgeotiff, and PROJ with its database and network libraries behind it,
// come with the first page that holds GeoKeys, not with the plug-in. It
// comes before the other GeoTIFF test, so that no test before it in the
// process has read such a page.
TEST_F(TiffGeoFields, TheGeoTiffLibraryIsLoadedByTheFirstPageWithGeoKeys) {
  const std::string plain = plainPicture();
  const std::string mapped = withKeys(plain, kGeoMaps[1].name, kGeoMaps[1].keys);
  inChildProcess([&] {
    ASSERT_EQ(kcomSuccess, readFile(plain, fresh()));
    EXPECT_FALSE(mapsLibrary("/libgeotiff.so"));
    EXPECT_FALSE(mapsLibrary("/libproj.so"));
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readFile(mapped, info));
    EXPECT_EQ(kGeoMaps[1].projection, info->text(g_fidGeographicProjection));
    EXPECT_TRUE(mapsLibrary("/libgeotiff.so"));
  });
}

TEST_F(TiffGeoFields, GeoTiffTablesAsListgeoReadsThem) {
  const std::string plain = plainPicture();
  for (const auto& map : kGeoMaps) {
    SCOPED_TRACE(map.name);
    const std::string path = withKeys(plain, map.name, map.keys);
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readFile(path, info));
    EXPECT_EQ(map.projection, info->text(g_fidGeographicProjection));
    EXPECT_EQ(map.datum, info->text(g_fidGeographicDatum));
    const std::string information = info->text(g_fidGeoTiffInformation);
    const std::vector<std::string> expected = listgeoCorners(path);
    ASSERT_EQ(5u, expected.size()) << outputOf(std::string(LISTGEO_PROGRAM) + " -d '" + path + "'");
    expectSameCorners(expected, informationCorners(information));
  }
}

}  // namespace
