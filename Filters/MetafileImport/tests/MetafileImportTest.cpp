// The metafile filter plug-in as the filter manager drives it, over plain,
// enhanced and placeable metafiles the tests write from the published
// header layouts, and their gzip forms made by gzip: what it recognises
// under which format, the sizes and resolutions it computes, the
// temporary assets compressed files are read through, the sizes of the
// previews and thumbnails it draws, and the metafiles whose records it
// refuses to draw. The header readers, compiled in, are tried on their own
// for what the plug-in's fields do not show. MetafileRenderingTest.cpp
// compares what it draws with the converters' own programs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "HandedOutText.h"
#include "FilterPlugInTest.h"
#include "IPixmap.h"
#include "MetafileTestSupport.h"
#include "MetafileHeaders.h"
#include "RasterFilterOptions.h"
#include "RecordingAssetInformation.h"
#include "TestFileAsset.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"

namespace {



// {4A8C51E2-7D3B-4C59-9E0A-6F1B2D8C3E47}: the most records drawn.
constexpr _GUID kMostRecords = {0x4A8C51E2, 0x7D3B, 0x4C59, {0x9E, 0x0A, 0x6F, 0x1B, 0x2D, 0x8C, 0x3E, 0x47}};


// A plain metafile of its header and an end record; `sizeDelta` words
// added to the stated file size.
std::string plainMetafile(u16 type = 1, u16 headerWords = 9, int sizeDelta = 0) {
  std::string file;
  put16(file, type);
  put16(file, headerWords);
  put16(file, 0x0300);
  put32(file, u32(12 + sizeDelta));  // 18 header bytes and a 6-byte end record, in words
  put16(file, 0);
  put32(file, 3);
  put16(file, 0);
  put32(file, 3);  // the end record: 3 words, function 0
  put16(file, 0);
  return file;
}

std::string placeableMetafile(int16_t right, int16_t bottom, u16 unitsPerInch) {
  std::string file;
  put32(file, 0x9AC6CDD7);
  put16(file, 0);
  put16(file, 0);
  put16(file, 0);
  put16(file, u16(right));
  put16(file, u16(bottom));
  put16(file, unitsPerInch);
  put32(file, 0);
  put16(file, 0x1234);  // a checksum that is not tested
  return file + plainMetafile();
}

struct tEnhanced {
  u32 headerSize = 108;
  int32 frame[4] = {0, 0, 2540, 2540};
  int32 device[2] = {1024, 768};
  int32 millimetres[2] = {320, 240};
  u32 signature = 0x464D4520;
  int32 micrometres[2] = {320000, 240000};
  size_t fileSize = 0;  // the header size when 0
};

std::string enhancedMetafile(const tEnhanced& e) {
  std::string file;
  put32(file, 1);
  put32(file, e.headerSize);
  for (int32 v : {0, 0, 100, 100}) put32(file, u32(v));
  for (int32 v : e.frame) put32(file, u32(v));
  put32(file, e.signature);
  put32(file, 0x10000);
  put32(file, e.headerSize);
  put32(file, 1);
  put16(file, 1);
  put16(file, 0);
  for (int i = 0; i < 3; ++i) put32(file, 0);
  for (int32 v : e.device) put32(file, u32(v));
  for (int32 v : e.millimetres) put32(file, u32(v));
  put32(file, 7);  // pixel format size
  put32(file, 8);  // pixel format offset
  put32(file, 1);  // OpenGL
  for (int32 v : e.micrometres) put32(file, u32(v));
  file.resize(e.fileSize ? e.fileSize : e.headerSize, '\0');
  if (e.fileSize) return file;
  // The end record: no palette, its size repeated last.
  for (u32 v : {14u, 20u, 0u, 16u, 20u}) put32(file, v);
  for (int i = 0; i < 4; ++i) file[48 + i] = char((file.size() >> (8 * i)) & 0xFF);
  file[52] = 2;
  return file;
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MetafileImport : public FilterPlugInTest {
 protected:
  MetafileImport() : FilterPlugInTest(METAFILE_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kMetafileImportClass) {}

  std::string file(const std::string& bytes, const std::string& name = "") {
    return folder.writeFile(name.empty() ? "picture" + std::to_string(m_files++) : name, bytes);
  }
  // The bytes compressed by gzip (with the name of the file it compressed).
  std::string gzipped(const std::string& bytes) {
    const std::string path = file(bytes, "picture.emf");
    EXPECT_EQ(0, std::system(("gzip -f '" + path + "'").c_str()));
    return readWhole(path + ".gz");
  }
  // The read into an information of the filter's fields and the read
  // problems.
  CRecordingAssetInformation* read(const std::string& bytes, unsigned format, tResultCode expected,
                                   const std::string& name = "") {
    CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
    fields.add(g_fidReadProblems);
    m_infos.emplace_back(new CRecordingAssetInformation(fields));
    CRecordingAssetInformation* info = m_infos.back().get();
    CTestFileAsset asset(file(bytes, name));
    EXPECT_EQ(expected, filter->readAssetInformation(&asset, format, info));
    EXPECT_EQ(0u, asset.held()) << "the filter gives the asset back";
    return info;
  }
  tResultCode previewOf(const std::string& bytes, unsigned format, const _GUID& type = IID_IPixmap) {
    CTestFileAsset asset(file(bytes));
    void* out = reinterpret_cast<void*>(1);
    const tResultCode result = filter->getPreview(&asset, format, type, 100, 100, &out);
    if (type == IID_IPixmap) {
      EXPECT_EQ(nullptr, out);
    }
    return result;
  }

 private:
  unsigned m_files = 0;
  std::vector<std::unique_ptr<CRecordingAssetInformation>> m_infos;
};

TEST_F(MetafileImport, DeclaresItsThreeFormats) {
  struct tCase {
    const char* extension;
    const char* type;
    const char* identifier;
  };
  const tCase cases[] = {{"wmf", "WMF ", "image/x-wmf"}, {"emf", "EMF ", "image/x-emf"}, {"apm", "APM ", "image/x-apm"}};
  CInterfacePtr<IFilter4> identifiers;
  CInterfacePtr<IFilter2> priorities;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter4, reinterpret_cast<void**>(&identifiers)));
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter2, reinterpret_cast<void**>(&priorities)));
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  ASSERT_EQ(std::size(cases), count);
  for (unsigned index = 0; index < count; ++index) {
    EXPECT_EQ(cases[index].extension, handedOut([&](unsigned short** t) { return filter->getIndDefaultExtension(index, t); }));
    EXPECT_EQ(cases[index].type, handedOut([&](unsigned short** t) { return filter->getIndDefaultMacType(index, t); }));
    EXPECT_EQ("ogle", handedOut([&](unsigned short** t) { return filter->getIndDefaultMacSignature(index, t); }));
    EXPECT_EQ(cases[index].identifier,
              handedOut([&](unsigned short** t) { return identifiers->getIndSupportedFormatIdentifier(index, t); }));
    int priority = -1;
    ASSERT_EQ(kcomSuccess, priorities->getIndSupportedFormatPriority(index, &priority));
    EXPECT_EQ(0, priority);
  }
  CInterfacePtr<IFieldSupport> fields;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&fields)));
  ASSERT_EQ(kcomSuccess, fields->countFields(&count));
  EXPECT_EQ(8u, count);
}

TEST_F(MetafileImport, RecognisesEachFormByItsHeaderUnderItsOwnIndexOnly) {
  struct tCase {
    const char* what;
    std::string bytes;
    bool taken[3];
  };
  tEnhanced notEnhanced;
  notEnhanced.signature = 0x464D4521;
  const tCase cases[] = {
      {"plain metafile", plainMetafile(), {true, false, false}},
      {"plain metafile of type 0", plainMetafile(0), {true, false, false}},
      {"plain metafile of type 2", plainMetafile(2), {false, false, false}},
      {"plain metafile with a 10-word header", plainMetafile(1, 10), {false, false, false}},
      {"plain metafile one word longer than its file", plainMetafile(1, 9, 1), {false, false, false}},
      {"plain metafile one word shorter than its file", plainMetafile(1, 9, -1), {false, false, false}},
      {"placeable metafile", placeableMetafile(1440, 720, 1440), {false, false, true}},
      {"enhanced metafile", enhancedMetafile({}), {false, true, false}},
      {"enhanced metafile without its signature", enhancedMetafile(notEnhanced), {false, false, false}},
      {"enhanced metafile of 87 bytes", enhancedMetafile({}).substr(0, 87), {false, false, false}},
      {"17 bytes", plainMetafile().substr(0, 17), {false, false, false}},
      {"nothing", "", {false, false, false}},
  };
  for (const tCase& c : cases) {
    for (unsigned format : {kWMF, kEMF, kAPM}) {
      CRecordingAssetInformation* info = read(c.bytes, format, c.taken[format] ? kcomSuccess : kcomFailure);
      EXPECT_EQ(c.taken[format], info->has(g_fidFileFormat)) << c.what << " as " << format;
    }
  }
  read(plainMetafile(), 3, kcomFailure);
}

TEST_F(MetafileImport, ComputesSizeAndResolutionFromTheHeader) {
  struct tCase {
    const char* what;
    std::string bytes;
    unsigned format;
    double width, height, horizontal, vertical;
  };
  tEnhanced noMillimetres;
  noMillimetres.millimetres[0] = 0;
  tEnhanced wide;
  wide.frame[0] = -1270, wide.frame[2] = 3810, wide.frame[3] = 1270;
  wide.device[0] = 1920, wide.millimetres[0] = 508;
  const tCase cases[] = {
      {"plain: the defaults", plainMetafile(), kWMF, 640 / 96.0, 5, 96, 96},
      {"placeable 1440 x 720 at 1440 per inch", placeableMetafile(1440, 720, 1440), kAPM, 1, 0.5, 96, 96},
      {"placeable 576 x 288 at 576 per inch", placeableMetafile(576, 288, 576), kAPM, 1, 0.5, 96, 96},
      {"enhanced 1 inch at 81.28 dpi", enhancedMetafile({}), kEMF, 1, 1, 81.28, 81.28},
      {"enhanced without a millimetre width", enhancedMetafile(noMillimetres), kEMF, 1, 1, 96, 96},
      {"enhanced 2 x 0.5 inches at 96 and 81.28 dpi", enhancedMetafile(wide), kEMF, 2, 0.5, 96, 81.28},
  };
  for (const tCase& c : cases) {
    CRecordingAssetInformation* info = read(c.bytes, c.format, kcomSuccess);
    EXPECT_DOUBLE_EQ(c.width, info->real(g_fidWidth)) << c.what;
    EXPECT_DOUBLE_EQ(c.height, info->real(g_fidHeight)) << c.what;
    EXPECT_DOUBLE_EQ(c.horizontal, info->real(g_fidHorizontalResolution)) << c.what;
    EXPECT_DOUBLE_EQ(c.vertical, info->real(g_fidVerticalResolution)) << c.what;
    EXPECT_EQ(2, info->integer(g_fidColorMode)) << c.what;
    EXPECT_TRUE(info->has(g_fidThumbnail)) << c.what;
    EXPECT_EQ("", info->text(g_fidReadProblems)) << c.what;
  }
}

TEST_F(MetafileImport, APlaceableHeaderOfNoUnitsKeepsOnlyTheFileFormat) {
  CRecordingAssetInformation* info = read(placeableMetafile(1440, 720, 0), kAPM, kcomSuccess);
  EXPECT_TRUE(info->has(g_fidFileFormat));
  EXPECT_FALSE(info->has(g_fidWidth));
  EXPECT_FALSE(info->has(g_fidColorMode));
}

TEST_F(MetafileImport, ReadsCompressedMetafilesThroughATemporaryAssetOfTheirName) {
  const std::string emz = gzipped(enhancedMetafile({}));
  const unsigned held = host.held();
  CRecordingAssetInformation* info = read(emz, kEMF, kcomSuccess, "drawing.emz");
  EXPECT_DOUBLE_EQ(81.28, info->real(g_fidHorizontalResolution));
  EXPECT_DOUBLE_EQ(1, info->real(g_fidWidth));
  EXPECT_EQ(std::vector<std::string>{"drawing.emz"}, host.temporaryAssetNames());
  EXPECT_EQ(held, host.held()) << "the manager is let go";

  read(emz, kAPM, kcomFailure);
  read(emz, kWMF, kcomFailure);
  CRecordingAssetInformation* plain = read(gzipped(plainMetafile()), kWMF, kcomSuccess, "drawing.wmz");
  EXPECT_DOUBLE_EQ(5, plain->real(g_fidHeight));
  read(gzipped(placeableMetafile(1440, 720, 1440)), kAPM, kcomFailure);
  read(gzipped("not a metafile at all, but long enough to be one"), kWMF, kcomFailure);
}

TEST_F(MetafileImport, ACompressedMetafileCutShortIsRefused) {
  const std::string emz = gzipped(enhancedMetafile({}));
  for (size_t cut : {size_t(4), size_t(12), emz.size() / 2, emz.size() - 8}) {
    read(emz.substr(0, cut), kEMF, kcomFailure);
  }
}

// The pixmap's width and height, 0 x 0 for none.
std::pair<unsigned, unsigned> sizeOf(IPixmap* pixmap) {
  unsigned depth = 0, width = 0, height = 0;
  if (pixmap) {
    EXPECT_EQ(kcomSuccess, pixmap->getInfo(&depth, &width, &height));
  }
  return {width, height};
}

TEST_F(MetafileImport, DrawsPreviewsAtTheAspectOfTheHeaderWithinTheSizeAsked) {
  struct tCase {
    const char* what;
    std::string bytes;
    unsigned format, width, height;
    std::pair<unsigned, unsigned> drawn;
  };
  tEnhanced wide;
  wide.frame[2] = 5080;
  const tCase cases[] = {
      {"placeable 2:1 in 100 x 100", placeableMetafile(1440, 720, 1440), kAPM, 100, 100, {100, 50}},
      {"placeable 2:1 in 40 x 100", placeableMetafile(1440, 720, 1440), kAPM, 40, 100, {40, 20}},
      {"placeable at its own size", placeableMetafile(1440, 720, 1440), kAPM, 0, 0, {96, 48}},
      {"enhanced 2:1 in 300 x 100", enhancedMetafile(wide), kEMF, 300, 100, {200, 100}},
      {"enhanced 1:1 at its own size", enhancedMetafile({}), kEMF, 0, 0, {81, 81}},
      {"gzip-compressed enhanced 1:1", gzipped(enhancedMetafile({})), kEMF, 64, 32, {32, 32}},
      {"plain, of no stated size", plainMetafile(), kWMF, 50, 60, {50, 60}},
  };
  for (const tCase& c : cases) {
    CTestFileAsset asset(file(c.bytes));
    CInterfacePtr<IPixmap> preview;
    ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, c.format, IID_IPixmap, c.width, c.height,
                                              reinterpret_cast<void**>(&preview)))
        << c.what;
    EXPECT_EQ(c.drawn, sizeOf(preview)) << c.what;
  }
  EXPECT_EQ(kcomFailure, previewOf(plainMetafile(), kEMF));
  EXPECT_EQ(kcomFailure, previewOf("not a metafile, though long enough to look like one", kWMF));
  EXPECT_EQ(kcomNotImplemented, previewOf(plainMetafile(), kWMF, IID_IDataStream));
}

TEST_F(MetafileImport, ThumbnailsFitTheThumbnailSize) {
  for (const int side : {256, 64}) {
    options.setOptionIntegerValue(thSizeOptionID, side);
    CRecordingAssetInformation* info = read(placeableMetafile(1440, 720, 1440), kAPM, kcomSuccess);
    EXPECT_EQ(std::make_pair(unsigned(side), unsigned(side / 2)), sizeOf(info->pixmap(g_fidThumbnail))) << side;
  }
}

// A plain metafile of its header and the records given, each a function
// and its parameter words, then the end record; the header's largest
// record is the largest given.
std::string plainRecords(const std::vector<std::pair<u16, std::vector<u16>>>& records, u32 statedSize = 0) {
  std::string body;
  u32 largest = 3;
  for (const auto& [function, parameters] : records) {
    const u32 words = statedSize ? statedSize : u32(3 + parameters.size());
    largest = std::max(largest, u32(3 + parameters.size()));
    put32(body, words);
    put16(body, function);
    for (u16 word : parameters) put16(body, word);
  }
  put32(body, 3);
  put16(body, 0);
  std::string file;
  put16(file, 1);
  put16(file, 9);
  put16(file, 0x0300);
  put32(file, u32((18 + body.size()) / 2));
  put16(file, 0);
  put32(file, largest);
  put16(file, 0);
  return file + body;
}

TEST_F(MetafileImport, RecordsThatCannotBeDrawnLeaveTheSizeAndAReadProblem) {
  constexpr u16 kRectangle = 0x041B, kSetWindowExt = 0x020C;
  const std::string rectangle = plainRecords({{kRectangle, {10, 10, 0, 0}}});
  // A record of 40 words where 7 stand.
  std::string lying = plainRecords({{kRectangle, {10, 10, 0, 0}}});
  lying[18] = 40;
  std::string placeable = placeableMetafile(1440, 720, 1440);
  const std::string nested = placeable.substr(0, 22) + placeable;
  tEnhanced huge;
  huge.frame[2] = 0x7FFFFFFF;
  const std::string secondHeader = enhancedMetafile({}).substr(0, 108) + enhancedMetafile({});
  std::string unaligned = enhancedMetafile({});
  unaligned[4] = 106;
  struct tCase {
    const char* what;
    std::string bytes;
    unsigned format;
  };
  const tCase cases[] = {
      {"a record size that lies", placeable.substr(0, 22) + lying, kAPM},
      {"a placeable header in a placeable header", nested, kAPM},
      {"a frame 2^31 units wide", enhancedMetafile(huge), kEMF},
      {"a second enhanced header", secondHeader, kEMF},
      {"an enhanced record size not of whole words", unaligned, kEMF},
      {"a window extent of 0", placeable.substr(0, 22) + plainRecords({{kSetWindowExt, {0, 100}}}), kAPM},
  };
  for (const tCase& c : cases) {
    CRecordingAssetInformation* info = read(c.bytes, c.format, kcomSuccess);
    EXPECT_TRUE(info->has(g_fidWidth)) << c.what;
    EXPECT_FALSE(info->has(g_fidThumbnail)) << c.what;
    EXPECT_EQ(0u, info->text(g_fidReadProblems).find("Metafile: ")) << c.what << ": " << info->text(g_fidReadProblems);
  }
  // Past the most records the setting allows, and within it.
  options.setOptionIntegerValue(kMostRecords, 1);
  const std::string two = placeable.substr(0, 22) + rectangle;
  EXPECT_FALSE(read(two, kAPM, kcomSuccess)->has(g_fidThumbnail));
  options.setOptionIntegerValue(kMostRecords, 2);
  CRecordingAssetInformation* drawn = read(two, kAPM, kcomSuccess);
  EXPECT_TRUE(drawn->has(g_fidThumbnail));
  EXPECT_EQ("", drawn->text(g_fidReadProblems));
  // The catalog's options answer 0 for a setting never made.
  options.setOptionIntegerValue(kMostRecords, 0);
  EXPECT_TRUE(read(two, kAPM, kcomSuccess)->has(g_fidThumbnail)) << "a count of 0 leaves the default";
}

// ---- The enhanced header as read

CInterfacePtr<IDataStream> memoryStream(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  return stream;
}

TEST_F(MetafileImport, TheEnhancedHeaderReadsItsLaterFieldsOnlyWhenBothSizesReachThem) {
  struct tCase {
    u32 headerSize;
    size_t fileSize;
    u32 pixelFormatSize;
    int32 micrometreWidth;
  };
  const tCase cases[] = {
      {88, 0, 0, 320000}, {99, 0, 0, 320000},   {100, 0, 7, 320000}, {107, 0, 7, 320000},
      {108, 0, 7, 321},   {88, 108, 0, 320000}, {108, 100, 7, 320000},
  };
  for (const tCase& c : cases) {
    tEnhanced layout;
    layout.headerSize = c.headerSize;
    layout.fileSize = c.fileSize;
    layout.micrometres[0] = 321;
    tEnhMetaHeader header;
    ASSERT_EQ(1, readEnhMetafileHeader(memoryStream(enhancedMetafile(layout)), &header)) << c.headerSize;
    EXPECT_EQ(c.pixelFormatSize, header.pixelFormatSize) << c.headerSize << "/" << c.fileSize;
    EXPECT_EQ(c.pixelFormatSize ? 1u : 0u, header.openGL) << c.headerSize << "/" << c.fileSize;
    EXPECT_EQ(c.micrometreWidth, header.micrometres.width) << c.headerSize << "/" << c.fileSize;
    EXPECT_EQ(2540, header.frame.right);
    EXPECT_EQ(240, header.millimetres.height);
  }
}

TEST_F(MetafileImport, TheFuzzSeedsReadCleanly) {
  unsigned seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(METAFILE_FUZZ_INPUTS_DIR)) {
    const std::string bytes = readWhole(entry.path().string());
    unsigned taken = 0;
    bool drawn = false;
    for (unsigned format : {kWMF, kEMF, kAPM}) {
      CRecordingAssetInformation* info = fresh();
      CTestFileAsset asset(file(bytes));
      if (filter->readAssetInformation(&asset, format, info) == kcomSuccess) ++taken, drawn = info->has(g_fidThumbnail);
    }
    EXPECT_EQ(1u, taken) << entry.path();
    // The seeds of whole drawings (shapes, an office suite's export) are
    // drawn, so that the fuzzer starts inside the renderer.
    const std::string name = entry.path().filename().string();
    if (name.find("shapes") != std::string::npos || name.find("drawing") != std::string::npos) {
      EXPECT_TRUE(drawn) << name;
    }
    ++seeds;
  }
  EXPECT_GE(seeds, 4u);
}

}  // namespace
