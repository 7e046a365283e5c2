// The TIFF filter's previews over files ImageMagick and libtiff's tools
// write, compared with the pixels tiff2rgba renders of the same files, and
// over damaged files the tests lay byte by byte.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "CommandOutput.h"
#include "ExifFilterTestSupport.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "ITIFFFilter.h"
#include "SubFilterClassIDs.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"

namespace {

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A pixmap's size and 24-bit pixels.
struct tPicture {
  unsigned width = 0, height = 0;
  std::vector<u8> rgb;
};

tPicture pictureOf(void* preview) {
  CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(preview));
  static_cast<IPixmap*>(preview)->Release();
  tPicture picture;
  unsigned bits = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &picture.width, &picture.height));
  EXPECT_EQ(24u, bits);
  picture.rgb.resize(size_t(picture.width) * picture.height * 3);
  EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, picture.width, picture.height, unsigned(picture.rgb.size()),
                                                 picture.rgb.data()));
  return picture;
}

// What tiff2rgba renders of the file, its associated alpha put over white
// as the preview puts it.
tPicture tiff2rgbaPicture(const TestFolder& folder, const std::string& path) {
  const std::string rendered = folder.path("rendered.tif");
  EXPECT_EQ(0, std::system((std::string(TIFF2RGBA_PROGRAM) + " -c none '" + path + "' '" + rendered + "'").c_str()));
  tPicture picture;
  TIFF* tiff = TIFFOpen(rendered.c_str(), "r");
  if (!tiff) return picture;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &picture.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &picture.height);
  std::vector<u8> row(TIFFScanlineSize(tiff));
  for (unsigned y = 0; y < picture.height; ++y) {
    TIFFReadScanline(tiff, row.data(), y);
    for (unsigned x = 0; x < picture.width; ++x) {
      const u8* pixel = row.data() + 4 * x;
      for (int c = 0; c < 3; ++c) picture.rgb.push_back(u8(std::min(255, pixel[c] + 255 - pixel[3])));
    }
  }
  TIFFClose(tiff);
  return picture;
}

// ---- Hand-made files: a grey image in one strip, little-endian, its
// directory first and its pixels behind.

constexpr u32 kStripBehindDirectory = 0;

std::string le16(u16 v) { return {char(v), char(v >> 8)}; }
std::string le32(u32 v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

std::string greyTiff(u32 width = 8, u32 height = 4, u32 compression = 1, u32 stripOffset = kStripBehindDirectory,
                     bool loop = false) {
  struct tEntry {
    u16 tag, type;
    u32 value;
  };
  // Only small images carry their pixels.
  const std::string pixels(u64(width) * height <= 4096 ? width * height : 32, '\x80');
  const u32 kEntries = 8, directoryEnd = 8 + 2 + kEntries * 12 + 4;
  const tEntry entries[kEntries] = {
      {256, 4, width}, {257, 4, height}, {258, 3, 8}, {259, 3, compression}, {262, 3, 1},
      {273, 4, stripOffset == kStripBehindDirectory ? directoryEnd : stripOffset}, {278, 4, height},
      {279, 4, u32(pixels.size())},
  };
  std::string file = "II*" + std::string(1, '\0') + le32(8) + le16(u16(kEntries));
  for (const tEntry& e : entries) {
    file += le16(e.tag) + le16(e.type) + le32(1);
    file += e.type == 3 ? le16(u16(e.value)) + le16(0) : le32(e.value);
  }
  return file + le32(loop ? 8 : 0) + pixels;
}

class TiffPreview : public TiffImportPlugIn {
 protected:
  void SetUp() override {
    TiffImportPlugIn::SetUp();
    filter = createFilter<ITIFFFilter>(CLSID_TiffImport, IID_ITIFFFilter);
    ASSERT_TRUE(filter);
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter1, reinterpret_cast<void**>(&cataloging)));
    uerResetError();
  }

  // A TIFF of a small picture with noise, written by ImageMagick with
  // `options`.
  std::string imageMagickTiff(const std::string& name, const std::string& options) {
    const std::string path = folder.path(name);
    const std::string command = std::string(CONVERT_PROGRAM) +
                                " -size 37x23 gradient:orange-navy -attenuate 0.4 +noise Uniform " + options + " '" +
                                path + "'";
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    return path;
  }

  tResultCode preview(const std::string& bytes, void** out) {
    CStreamAsset asset(bytes);
    return filter->getPreview(&asset, 0, IID_IPixmap, 64, 64, 0, out);
  }

  CInterfacePtr<ITIFFFilter> filter;
  CInterfacePtr<IFilter1> cataloging;
  TestFolder folder;
};

TEST_F(TiffPreview, EachKindGivesThePixelsTiff2rgbaRenders) {
  const struct {
    const char* name;
    const char* options;
    int tolerance;
  } kKinds[] = {
      {"fax.tif", "-monochrome -compress Fax", 0},
      {"group4.tif", "-monochrome -compress Group4", 0},
      {"grey.tif", "-colorspace Gray -depth 8 -compress LZW", 0},
      {"palette.tif", "-colors 16 -type Palette -compress Zip", 0},
      {"rgb.tif", "-type TrueColor -depth 8 -compress None", 0},
      {"cmyk.tif", "-colorspace CMYK -depth 8 -compress LZW", 0},
      {"tiled.tif", "-depth 8 -define tiff:tile-geometry=16x16", 0},
      {"jpeg.tif", "-depth 8 -compress JPEG", 2},
      {"rgb16.tif", "-depth 16 -compress None", 0},
      {"halfalpha.tif", "-depth 8 -alpha set -channel A -evaluate set 50% +channel", 0},
  };
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const std::string path = imageMagickTiff(kind.name, kind.options);
    void* out = nullptr;
    ASSERT_EQ(kcomSuccess, preview(fileBytes(path), &out)) << pendingErrorParam();
    const tPicture picture = pictureOf(out);
    const tPicture expected = tiff2rgbaPicture(folder, path);
    ASSERT_EQ(37u, picture.width);
    ASSERT_EQ(23u, picture.height);
    ASSERT_EQ(expected.rgb.size(), picture.rgb.size());
    int worst = 0;
    for (size_t i = 0; i < picture.rgb.size(); ++i) worst = std::max(worst, std::abs(picture.rgb[i] - expected.rgb[i]));
    EXPECT_LE(worst, kind.tolerance);
  }
}

TEST_F(TiffPreview, HalfTransparentPixelsLieOverWhite) {
  const std::string path = folder.path("black-half.tif");
  ASSERT_EQ(0, std::system((std::string(CONVERT_PROGRAM) + " -size 4x4 xc:'rgba(0,0,0,0.5)' -depth 8 '" + path + "'")
                               .c_str()));
  void* out = nullptr;
  ASSERT_EQ(kcomSuccess, preview(fileBytes(path), &out));
  for (u8 value : pictureOf(out).rgb) EXPECT_NEAR(128, value, 1);
}

TEST_F(TiffPreview, TiledFilesOfLibtiffsCopyAndTheirStrips) {
  const std::string source = imageMagickTiff("source.tif", "-depth 8 -compress None");
  for (const char* options : {"-t -w 16 -l 16 -c none", "-t -w 16 -l 16 -c lzw", "-s -r 3 -c zip"}) {
    SCOPED_TRACE(options);
    const std::string copy = folder.path("copy.tif");
    ASSERT_EQ(0, std::system((std::string(TIFFCP_PROGRAM) + " " + options + " '" + source + "' '" + copy + "'").c_str()));
    void* out = nullptr;
    ASSERT_EQ(kcomSuccess, preview(fileBytes(copy), &out));
    EXPECT_EQ(tiff2rgbaPicture(folder, copy).rgb, pictureOf(out).rgb);
  }
}

TEST_F(TiffPreview, AFileCutInItsStripFailsQuietlyWithLibtiffsText) {
  const std::string whole = greyTiff(16, 8);
  testing::internal::CaptureStderr();
  void* out = nullptr;
  EXPECT_EQ(kcomFailure, preview(whole.substr(0, whole.size() - 64), &out));
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(nullptr, out);
  EXPECT_FALSE(pendingErrorParam().empty());
  EXPECT_EQ(8000u, takeError());
  EXPECT_EQ("", printed);
}

TEST_F(TiffPreview, DamagedFilesFailWithLibtiffsText) {
  std::string pastTheEnd = "II*" + std::string(1, '\0') + le32(100000) + std::string(8, '\0');
  const struct {
    const char* name;
    std::string bytes;
  } kFiles[] = {
      {"eight bytes", std::string("II*\0\x08\0\0\0", 8)},
      {"first directory past the end", pastTheEnd},
      {"strip past the end", greyTiff(8, 4, 1, 100000)},
      {"unknown compression", greyTiff(8, 4, 12345)},
  };
  testing::internal::CaptureStderr();
  for (const auto& file : kFiles) {
    SCOPED_TRACE(file.name);
    void* out = nullptr;
    EXPECT_EQ(kcomFailure, preview(file.bytes, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_FALSE(pendingErrorParam().empty());
    EXPECT_EQ(8000u, takeError());
  }
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST_F(TiffPreview, ADirectoryThatLinksToItselfStillRendersItsImage) {
  void* out = nullptr;
  ASSERT_EQ(kcomSuccess, preview(greyTiff(8, 4, 1, kStripBehindDirectory, true), &out));
  const tPicture picture = pictureOf(out);
  EXPECT_EQ(8u, picture.width);
  EXPECT_EQ(std::vector<u8>(8 * 4 * 3, 0x80), picture.rgb);
}

TEST_F(TiffPreview, AHugeImageIsRefusedBeforeAnyAllocation) {
  void* out = nullptr;
  EXPECT_EQ(kcomFailure, preview(greyTiff(100000, 100000), &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(1000u, takeError());
}

// The fuzz target's seeds and the inputs of its findings: each renders or
// fails cleanly; a directory declaring 9217 samples a pixel made libtiff
// ask for a 7 GB strip buffer before its blocks were bounded.
TEST_F(TiffPreview, TheFuzzTargetsKeptInputsRenderOrFailCleanly) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TIFF_FUZZ_INPUTS_DIR)) {
    void* out = nullptr;
    const tResultCode result = preview(fileBytes(entry.path().string()), &out);
    EXPECT_EQ(result == kcomSuccess, out != nullptr) << entry.path();
    if (out) pictureOf(out);
    if (entry.path().filename() == "samples-beyond-any-buffer") {
      EXPECT_EQ(kcomFailure, result);
    }
    uerResetError();
    ++inputs;
  }
  EXPECT_GE(inputs, 9);
}

TEST_F(TiffPreview, OnlyPixmapsAndBothInterfacesAlike) {
  const std::string bytes = fileBytes(imageMagickTiff("rgb.tif", "-depth 8"));
  CStreamAsset asset(bytes);
  void* out = nullptr;
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&asset, 0, IID_IColorSyncPixmap, 0, 0, 0, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(kcomIndexOutOfRange, cataloging->getPreview(&asset, 1, IID_IPixmap, 0, 0, &out));
  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IPixmap, 10, 10, 1, &out));
  const tPicture throughTiff = pictureOf(out);
  ASSERT_EQ(kcomSuccess, cataloging->getPreview(&asset, 0, IID_IPixmap, 500, 500, &out));
  EXPECT_EQ(throughTiff.rgb, pictureOf(out).rgb);
}

TEST_F(TiffPreview, ATiffInsideALargerStreamThroughASubStream) {
  const std::string tiff = fileBytes(imageMagickTiff("inner.tif", "-depth 8"));
  CInterfacePtr<IDataStream> whole, inner;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&whole));
  const std::string bytes = std::string(1000, 'x') + tiff + std::string(500, 'y');
  ASSERT_EQ(kcomSuccess, whole->write(bytes.data(), bytes.size()));
  ASSERT_EQ(kcomSuccess, createSubStreamInstance(whole, 1000, tiff.size(), &inner));
  CStreamAsset asset(inner);
  void* out = nullptr;
  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IPixmap, 0, 0, 0, &out));
  void* direct = nullptr;
  ASSERT_EQ(kcomSuccess, preview(tiff, &direct));
  EXPECT_EQ(pictureOf(direct).rgb, pictureOf(out).rgb);
}

TEST_F(TiffPreview, ThreadsRenderingAtOnceEachGetTheirOwnError) {
  const std::string damaged[2] = {greyTiff(8, 4, 1, 100000), greyTiff(8, 4, 12345)};
  std::string texts[2];
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        void* out = nullptr;
        CStreamAsset asset(damaged[t]);
        filter->getPreview(&asset, 0, IID_IPixmap, 0, 0, 0, &out);
        const std::string text = pendingErrorParam();
        uerResetError();
        if (i == 0) texts[t] = text;
        if (text != texts[t]) texts[t] = "changed: " + text;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(texts[0].empty());
  EXPECT_FALSE(texts[1].empty());
  EXPECT_NE(texts[0], texts[1]);
  EXPECT_EQ(std::string::npos, texts[0].find("changed"));
  EXPECT_EQ(std::string::npos, texts[1].find("changed"));
}

}  // namespace
