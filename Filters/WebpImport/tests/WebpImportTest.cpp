// The WebP filter plug-in created through the component registry by class
// ID, over pictures that cwebp and img2webp write and exiftool tags: each
// record set beside what webpinfo reads of the same file, each thumbnail
// beside dwebp's decode at the same size, the EXIF and XMP chunks handed to
// the sub-filters, and damaged copies reported.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CPixmapCompare.h"
#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "IPixmap.h"
#include "MemoryPixmaps.h"
#include "RecordingAssetInformation.h"
#include "PictureToolChecks.h"
#include "TestPaths.h"

namespace {

using namespace picturetools;

// {6E2A9C41-3D85-4F1B-B7A0-5C9E12D4F863}
constexpr _GUID kWebpImportClass = {0x6E2A9C41, 0x3D85, 0x4F1B, {0xB7, 0xA0, 0x5C, 0x9E, 0x12, 0xD4, 0xF8, 0x63}};

constexpr char kProfile[] = "/usr/share/color/icc/colord/sRGB.icc";  // colord-data

// What webpinfo reads of a file: the canvas, whether it has alpha and is
// animated, its frames and the first bitstream's kind.
struct tWebpInfo {
  int width = 0, height = 0, frames = 0;
  bool alpha = false, animated = false, lossless = false, profile = false;
};

tWebpInfo webpinfo(const std::string& path) {
  tWebpInfo info;
  std::istringstream lines(output("webpinfo '" + path + "'"));
  bool alphaSeen = false, animationSeen = false, formatSeen = false;
  for (std::string line; std::getline(lines, line);) {
    int a = 0, b = 0;
    if (std::sscanf(line.c_str(), "  Canvas size %d x %d", &a, &b) == 2) {
      info.width = a;
      info.height = b;
    } else if (!info.width && std::sscanf(line.c_str(), "  Width: %d", &a) == 1) {
      info.width = a;
    } else if (!info.height && std::sscanf(line.c_str(), "  Height: %d", &a) == 1) {
      info.height = a;
    } else if (!alphaSeen && std::sscanf(line.c_str(), "  Alpha: %d", &a) == 1) {
      alphaSeen = true;
      info.alpha = a;
    } else if (!animationSeen && std::sscanf(line.c_str(), "  Animation: %d", &a) == 1) {
      animationSeen = true;
      info.animated = a;
    } else if (std::sscanf(line.c_str(), "  ICCP: %d", &a) == 1) {
      info.profile = a;
    } else if (!formatSeen && line.find("  Format: ") == 0) {
      formatSeen = true;
      info.lossless = line.find("Lossless") != std::string::npos;
    }
    if (line.find("Chunk ANMF") == 0) ++info.frames;
  }
  if (!info.animated) info.frames = 1;
  return info;
}

// dwebp's decode of `path` at `width` x `height`, packed RGB; empty when it
// fails.
std::string dwebpDecode(const std::string& path, unsigned width, unsigned height, const std::string& ppm) {
  if (!run("dwebp '" + path + "' -scale " + std::to_string(width) + " " + std::to_string(height) + " -ppm -o '" + ppm +
           "'")) {
    return std::string();
  }
  const std::string bytes = bytesOf(ppm);
  const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  return bytes.rfind(header, 0) == 0 ? bytes.substr(header.size()) : std::string();
}

class WebpImportTest : public FilterPlugInTest {
 protected:
  WebpImportTest() : FilterPlugInTest(WEBP_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kWebpImportClass) {}

  void SetUp() override {
    FilterPlugInTest::SetUp();
    source = folder.path("source.png");
    ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=s=320x240 -frames:v 1 " + source));
  }

  // A new information taking the filter's fields and the read problems.
  CRecordingAssetInformation* freshWithProblems() {
    CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
    fields.add(g_fidReadProblems);
    m_owned.emplace_back(new CRecordingAssetInformation(fields));
    return m_owned.back().get();
  }

  std::string source;

 private:
  std::vector<std::unique_ptr<CRecordingAssetInformation>> m_owned;
};

TEST_F(WebpImportTest, PicturesGiveWhatWebpinfoReadsAndDwebpsDecode) {
  const std::string frames = folder.path("frame%d.png");
  ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=s=96x64:r=4 -frames:v 3 " + frames));
  const std::string translucent = folder.path("translucent.png");
  ASSERT_TRUE(ffmpeg("-f lavfi -i color=c=0x3060C0@0.5:s=80x60,format=rgba -frames:v 1 " + translucent));
  const struct {
    const char* file;
    std::string command;  // writes the file named last
    const char* compression;
  } cases[] = {
      {"lossy.webp", "cwebp -q 80 " + source + " -o", "Lossy"},
      {"lossless.webp", "cwebp -lossless " + source + " -o", "Lossless"},
      {"alpha.webp", "cwebp -q 90 " + translucent + " -o", "Lossy"},
      {"animated.webp",
       "img2webp -d 250 " + folder.path("frame1.png") + " " + folder.path("frame2.png") + " " +
           folder.path("frame3.png") + " -o",
       "Lossless"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = folder.path(c.file);
    ASSERT_TRUE(run(c.command + " " + path));
    const tWebpInfo expected = webpinfo(path);
    ASSERT_GT(expected.width, 0);
    CRecordingAssetInformation* info = freshWithProblems();
    ASSERT_EQ(kcomSuccess, readFile(path, info));
    EXPECT_EQ("WebP Image", info->text(g_fidFileFormat));
    EXPECT_EQ("image/webp", info->text(g_fidFormatIdentifier));
    EXPECT_EQ("", info->text(g_fidReadProblems));
    EXPECT_NEAR(expected.width, info->real(g_fidWidth) * 72, 1e-6);
    EXPECT_NEAR(expected.height, info->real(g_fidHeight) * 72, 1e-6);
    EXPECT_EQ(expected.alpha ? 4 : 3, info->integer(g_fidColorChannels));
    EXPECT_EQ(8, info->integer(g_fidBitsPerChannel));
    EXPECT_EQ(expected.lossless ? "Lossless" : "Lossy", info->text(g_fidCompression));
    EXPECT_EQ(c.compression, info->text(g_fidCompression));
    if (expected.animated) {
      EXPECT_EQ(expected.frames, info->integer(g_fidNumberOfPages));
    } else {
      EXPECT_FALSE(info->has(g_fidNumberOfPages));
    }
    CInterfacePtr<IPixmap> thumbnail = info->pixmap(g_fidThumbnail);
    ASSERT_TRUE(thumbnail);
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, thumbnail->getInfo(&bits, &width, &height));
    EXPECT_LE(std::max(width, height), 256u);
    EXPECT_EQ(unsigned(std::min(expected.width, 256)), width);
    if (expected.animated) {
      // dwebp decodes no animation: the first frame, lossless, is its source.
      const std::string raw = folder.path("frame1.rgb");
      ASSERT_TRUE(ffmpeg("-i " + folder.path("frame1.png") + " -f rawvideo -pix_fmt rgb24 " + raw));
      EXPECT_EQ(0, differingPixels(thumbnail, bytesOf(raw)));
    } else if (!expected.alpha) {
      // dwebp leaves alpha out, the thumbnail lays the picture over white.
      const std::string reference = dwebpDecode(path, width, height, folder.path("reference.ppm"));
      ASSERT_FALSE(reference.empty());
      EXPECT_LE(differingPixels(thumbnail, reference), long(width * height / 100));
    }
  }
}

TEST_F(WebpImportTest, TranslucentPixelsLieOverWhite) {
  const std::string translucent = folder.path("translucent.png"), path = folder.path("translucent.webp");
  ASSERT_TRUE(ffmpeg("-f lavfi -i color=c=0x000000@0.0:s=40x30,format=rgba -frames:v 1 " + translucent));
  ASSERT_TRUE(run("cwebp -lossless -exact " + translucent + " -o " + path));
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, readFile(path, info));
  CInterfacePtr<IPixmap> thumbnail = info->pixmap(g_fidThumbnail);
  ASSERT_TRUE(thumbnail);
  u8 pixel[3] = {};
  ASSERT_EQ(kcomSuccess, thumbnail->getPixelsInRect(10, 10, 11, 11, 3, pixel));
  EXPECT_EQ(255, pixel[0]);
  EXPECT_EQ(255, pixel[1]);
  EXPECT_EQ(255, pixel[2]);
}

// The EXIF and XMP chunks go whole to their sub-filters, which set the
// camera, date taken and descriptive fields as they do for JPEG; the ICC
// chunk names the profile.
TEST_F(WebpImportTest, MetadataChunksReachTheSubFilters) {
  const std::string path = folder.path("tagged.webp");
  ASSERT_TRUE(run("cwebp -q 70 " + source + " -o " + path));
  ASSERT_TRUE(
      run("exiftool -q -overwrite_original -Make=Canon '-Model=EOS R5' '-DateTimeOriginal=2023:04:05 06:07:08'"
          " -XMP-dc:Title=Harbour -XMP-dc:Creator=Anna '-ICC_Profile<=" +
          std::string(kProfile) + "' " + path));
  ASSERT_TRUE(webpinfo(path).profile);
  ASSERT_TRUE(run("webpmux -get exif " + path + " -o " + folder.path("exif.bin")));
  ASSERT_TRUE(run("webpmux -get xmp " + path + " -o " + folder.path("xmp.bin")));
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, readFile(path, info));
  const auto exif = host.exif().calls(), xmp = host.xmp().calls();
  ASSERT_EQ(1u, exif.size());
  ASSERT_EQ(1u, xmp.size());
  EXPECT_EQ(bytesOf(folder.path("exif.bin")), exif[0].data);
  EXPECT_EQ(bytesOf(folder.path("xmp.bin")), xmp[0].data);
  EXPECT_NE(std::string::npos, exif[0].data.find("EOS R5"));
  EXPECT_EQ(0, exif[0].write);
  EXPECT_EQ(output("exiftool -s3 -ICC_Profile:ProfileDescription " + path).substr(0, 4),
            info->text(g_fidICCProfileName).substr(0, 4));
  EXPECT_FALSE(info->text(g_fidICCProfileName).empty());
}

TEST_F(WebpImportTest, ThePreviewIsTheFirstFrameAtTheSizeAsked) {
  const std::string path = folder.path("photo.webp");
  ASSERT_TRUE(run("cwebp -q 80 " + source + " -o " + path));
  CTestFileAsset asset(path);
  CInterfacePtr<IPixmap> preview;
  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IPixmap, 100, 100, reinterpret_cast<void**>(&preview)));
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, preview->getInfo(&bits, &width, &height));
  EXPECT_EQ(100u, width);
  EXPECT_EQ(75u, height);
  CInterfacePtr<IPixmap> whole;
  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IPixmap, 0, 0, reinterpret_cast<void**>(&whole)));
  ASSERT_EQ(kcomSuccess, whole->getInfo(&bits, &width, &height));
  EXPECT_EQ(320u, width);
  EXPECT_EQ(240u, height);
  const std::string reference = dwebpDecode(path, 320, 240, folder.path("reference.ppm"));
  EXPECT_EQ(0, differingPixels(whole, reference));
}

TEST_F(WebpImportTest, DamagedFilesGetTheirFormatAndAReadProblem) {
  const std::string path = folder.path("photo.webp");
  ASSERT_TRUE(run("cwebp -q 80 " + source + " -o " + path));
  const std::string whole = bytesOf(path);
  const std::string size = std::to_string(whole.size());
  // A VP8X header of a canvas of 16384 x 16384 and nothing more.
  const std::string huge = std::string("RIFF\x16\0\0\0WEBPVP8X\x0A\0\0\0\0\0\0\0\xFF\x3F\0\xFF\x3F\0", 30);
  const struct {
    const char* what;
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"cut at half", whole.substr(0, whole.size() / 2),
       "WebP Image: the file is cut short; what it holds runs on to byte " +
           (whole.size() >= 1000 ? size.substr(0, size.size() - 3) + "," + size.substr(size.size() - 3) : size) + "."},
      {"chunks of junk", whole.substr(0, 12) + std::string(64, 'x'), "WebP Image: the file's chunks are damaged."},
      {"a header alone", whole.substr(0, 12), "WebP Image: the file's chunks are damaged."},
      {"a huge canvas without frames", huge, "WebP Image: the file's chunks are damaged."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingAssetInformation* info = freshWithProblems();
    ASSERT_EQ(kcomSuccess, read("damaged.webp", c.bytes, info));
    EXPECT_EQ("WebP Image", info->text(g_fidFileFormat));
    EXPECT_EQ(c.problem, info->text(g_fidReadProblems));
  }
  for (const std::string& other : {std::string("RIFF\x04\0\0\0WAVE", 12), std::string(), std::string("RIFF")}) {
    CRecordingAssetInformation* info = fresh();
    EXPECT_EQ(kcomFailure, read("other.webp", other, info));
    EXPECT_EQ(0u, info->count());
  }
}

}  // namespace
