// The JPEG XL filter plug-in created through the component registry by
// class ID, over pictures that cjxl writes from PNG files and from a JPEG
// file exiftool tags: each record set beside what jxlinfo reads of the
// same file, each thumbnail beside djxl's decode reduced to the same size,
// the Exif and XMP boxes handed to the sub-filters, and damaged copies
// reported.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "IPixmap.h"
#include "PictureToolChecks.h"
#include "RecordingAssetInformation.h"
#include "TestPaths.h"

namespace {

using namespace picturetools;

// {C7D3E58A-1B64-4F92-A0E7-83B5D2916C4F}
constexpr _GUID kJxlImportClass = {0xC7D3E58A, 0x1B64, 0x4F92, {0xA0, 0xE7, 0x83, 0xB5, 0xD2, 0x91, 0x6C, 0x4F}};

// What jxlinfo reads of a file: "JPEG XL image, 320x240, lossy, 8-bit RGB"
// or "... animation, ...", "RGBA", "Grayscale", and its boxes.
struct tJxlInfo {
  int width = 0, height = 0, bits = 0, channels = 0;
  bool exif = false, xmp = false;
};

// Reads the tool's text line by line. Without a recognised picture line the width stays 0, which
// the picture test checks before it compares anything.
tJxlInfo jxlinfo(const std::string& path) {
  tJxlInfo info;
  std::istringstream lines(output("jxlinfo '" + path + "'"));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("JPEG XL image, ", 0) == 0 || line.rfind("JPEG XL animation, ", 0) == 0) {
      // The first comma ends the kind of picture, so the size starts right after it for both the
      // image and the animation line.
      const size_t size = line.find(", ") + 2;
      std::sscanf(line.c_str() + size, "%dx%d", &info.width, &info.height);
      const size_t bits = line.find("-bit ");
      if (bits != std::string::npos) {
        // Searching back from "-bit " for a space finds the start of the number: in "lossy, 8-bit
        // RGB" that is the 8, and the text 5 characters after the dash is "RGB".
        info.bits = std::atoi(line.c_str() + line.rfind(' ', bits) + 1);
        const std::string kind = line.substr(bits + 5);
        // "RGBA" also begins with "RGB", so it counts 3 and then 1 more, giving 4; "Grayscale"
        // counts 1. This matches the filter, which adds alpha to its colour channels.
        info.channels = (kind.rfind("RGB", 0) == 0 ? 3 : 1) +
                        (kind.rfind("RGBA", 0) == 0 || kind.find("Alpha") != std::string::npos ? 1 : 0);
      }
    }
    info.exif = info.exif || line.find("Exif metadata") != std::string::npos;
    // Two spaces, because the box type is the four characters "xml " and a separating space
    // follows it.
    info.xmp = info.xmp || line.find("xml  metadata") != std::string::npos;
  }
  return info;
}

class JxlImportTest : public FilterPlugInTest {
 protected:
  JxlImportTest() : FilterPlugInTest(JXL_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kJxlImportClass) {}

  // The base set-up has to run before folder is used. Each test gets a fresh 320x240 source, from
  // which all its pictures but the animation are made.
  void SetUp() override {
    FilterPlugInTest::SetUp();
    source = folder.path("source.png");
    ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=s=320x240,gblur=sigma=1.5 -frames:v 1 " + source));
  }

  // The filter does not list g_fidReadProblems among its own fields, so it is added here for the
  // record to take a problem text. The fixture owns the record; callers must not delete it.
  CRecordingAssetInformation* freshWithProblems() {
    CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
    fields.add(g_fidReadProblems);
    m_owned.emplace_back(new CRecordingAssetInformation(fields));
    return m_owned.back().get();
  }

  std::string source;

 private:
  // Holds pointers, so records already handed out stay where they are when the vector grows.
  std::vector<std::unique_ptr<CRecordingAssetInformation>> m_owned;
};

// Each case takes one path through the filter: lossy, lossless, more than 8 bits, alpha, a single
// colour channel, and several frames.
TEST_F(JxlImportTest, PicturesGiveWhatJxlinfoReadsAndDjxlDecodes) {
  const std::string deep = folder.path("deep.png"), translucent = folder.path("translucent.png"),
                    grey = folder.path("grey.png"), animation = folder.path("animation.png");
  // 16 bits per channel, so that the depth comes from the file and is not a constant 8.
  ASSERT_TRUE(ffmpeg("-i " + source + " -pix_fmt rgb48be " + deep));
  ASSERT_TRUE(ffmpeg("-i " + source + " -vf format=rgba,colorchannelmixer=aa=0.6 " + translucent));
  ASSERT_TRUE(ffmpeg("-i " + source + " -pix_fmt gray " + grey));
  ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=s=96x64:r=4 -frames:v 3 -plays 0 -f apng " + animation));
  const struct {
    const char* file;
    std::string input;
    const char* options;
  } cases[] = {
      {"lossy.jxl", source, "-d 1"},      {"lossless.jxl", source, "-d 0"}, {"deep.jxl", deep, "-d 0"},
      {"alpha.jxl", translucent, "-d 1"}, {"grey.jxl", grey, "-d 0"},       {"animation.jxl", animation, "-d 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = folder.path(c.file);
    ASSERT_TRUE(run("cjxl " + c.input + " " + path + " " + c.options));
    // The expected values come from a separate tool reading the same file, so a change in cjxl's
    // output moves both sides together.
    const tJxlInfo expected = jxlinfo(path);
    ASSERT_GT(expected.width, 0);
    CRecordingAssetInformation* info = freshWithProblems();
    ASSERT_EQ(kcomSuccess, readFile(path, info));
    EXPECT_EQ("JPEG XL Image", info->text(g_fidFileFormat));
    EXPECT_EQ("image/jxl", info->text(g_fidFormatIdentifier));
    EXPECT_EQ("", info->text(g_fidReadProblems));
    // The recorded size times 72 gives pixels: a width of 320 is held as about 4.444.
    EXPECT_NEAR(expected.width, info->real(g_fidWidth) * 72, 1e-6);
    EXPECT_NEAR(expected.height, info->real(g_fidHeight) * 72, 1e-6);
    EXPECT_EQ(expected.bits, info->integer(g_fidBitsPerChannel));
    EXPECT_EQ(expected.channels, info->integer(g_fidColorChannels));
    CInterfacePtr<IPixmap> thumbnail = info->pixmap(g_fidThumbnail);
    ASSERT_TRUE(thumbnail);
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, thumbnail->getInfo(&bits, &width, &height));
    // The larger sources shrink from 320 to 256, while the 96-pixel animation keeps its width,
    // since thumbnails are not enlarged.
    EXPECT_EQ(unsigned(std::min(expected.width, 256)), width);
    // djxl writes an animation's frames as one file; its first frame is
    // that of the source.
    const std::string decoded = folder.path("decoded.png");
    const bool animated = std::string(c.file) == "animation.jxl";
    // The animation is encoded without loss (-d 0), so the first frame of its source can stand as
    // the reference.
    ASSERT_TRUE(animated ? ffmpeg("-i " + animation + " -frames:v 1 " + decoded) : run("djxl " + path + " " + decoded));
    const std::string reference = areaReduced(decoded, width, height, folder.path("reference.rgb"));
    ASSERT_FALSE(reference.empty());
    // One pixel in 50 may differ: 983 of a 256x192 thumbnail, 122 of a 96x64 one.
    EXPECT_LE(differingPixels(thumbnail, reference), long(width * height / 50));
  }
}

// A JPEG file recompressed keeps its Exif and XMP as Brotli-compressed
// boxes: they reach the sub-filters decompressed, the Exif block without
// the offset that begins its box.
TEST_F(JxlImportTest, MetadataBoxesReachTheSubFilters) {
  const std::string photo = folder.path("photo.jpg"), path = folder.path("photo.jxl");
  ASSERT_TRUE(ffmpeg("-i " + source + " -q:v 3 " + photo));
  ASSERT_TRUE(
      run("exiftool -q -overwrite_original -Make=Canon '-Model=EOS R5' "
          "'-DateTimeOriginal=2023:04:05 06:07:08' -XMP-dc:Title=Harbour " +
          photo));
  ASSERT_TRUE(run("cjxl " + photo + " " + path));
  const tJxlInfo expected = jxlinfo(path);
  // Makes sure that the file really holds both boxes, so that a missing call below points to the
  // filter and not to cjxl.
  ASSERT_TRUE(expected.exif && expected.xmp);
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, readFile(path, info));
  // The test host records what the filter passes to each sub-filter; exactly one block is expected
  // for each.
  const auto exif = host.exif().calls(), xmp = host.xmp().calls();
  ASSERT_EQ(1u, exif.size());
  ASSERT_EQ(1u, xmp.size());
  // TIFF data begins with "MM" or "II" by byte order. A block that still had its 4-byte offset in
  // front would match neither.
  EXPECT_TRUE(exif[0].data.rfind("MM\0*", 0) == 0 || exif[0].data.rfind(std::string("II*\0", 4), 0) == 0)
      << "a TIFF structure";
  EXPECT_NE(std::string::npos, exif[0].data.find("EOS R5"));
  EXPECT_NE(std::string::npos, xmp[0].data.find("Harbour"));
  // Searching the JPEG file for the whole block shows that no byte was lost or added on the way
  // through compression and decompression.
  EXPECT_NE(std::string::npos, bytesOf(photo).find(exif[0].data)) << "the block the JPEG file held";
}

// Damage after a valid signature is still a successful read: the format is recorded along with a
// problem. Only a file that is not JPEG XL at all makes the read fail.
TEST_F(JxlImportTest, DamagedFilesGetTheirFormatAndAReadProblem) {
  const std::string path = folder.path("photo.jxl"), boxed = folder.path("boxed.jxl");
  ASSERT_TRUE(run("cjxl " + source + " " + path + " -d 1"));
  ASSERT_TRUE(run("cjxl " + source + " " + boxed + " -d 1 --container=1"));
  const std::string whole = bytesOf(path), container = bytesOf(boxed);
  // Two bytes are the whole signature of a bare codestream, so the last two cases pass the
  // filter's first test and fail in libjxl.
  const struct {
    const char* what;
    std::string bytes;
    const char* problem;
  } cases[] = {
      {"a codestream cut at half", whole.substr(0, whole.size() / 2), "JPEG XL Image: the file is cut short."},
      {"a container cut at half", container.substr(0, container.size() / 2), "JPEG XL Image: the file is cut short."},
      {"a signature alone", whole.substr(0, 2), "JPEG XL Image: the file is damaged."},
      {"a signature and junk", whole.substr(0, 2) + std::string(64, '\xFF'), "JPEG XL Image: the file is damaged."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingAssetInformation* info = freshWithProblems();
    ASSERT_EQ(kcomSuccess, read("damaged.jxl", c.bytes, info));
    EXPECT_EQ("JPEG XL Image", info->text(g_fidFileFormat));
    EXPECT_EQ(c.problem, info->text(g_fidReadProblems));
  }
  // An empty file, a single byte and the start of a JPEG file are refused before any field is set,
  // hence the count of 0.
  for (const std::string& other : {std::string(), std::string("\xFF"), std::string("\xFF\xD8\xFF\xE0")}) {
    CRecordingAssetInformation* info = fresh();
    EXPECT_EQ(kcomFailure, read("other.jxl", other, info));
    EXPECT_EQ(0u, info->count());
  }
}

}  // namespace
