// The HEIF filter plug-in created through the component registry by class
// ID, over HEIC and AVIF pictures that heif-enc writes from pictures
// exiftool tags: each record set beside what heif-info and exiftool read
// of the same file, each thumbnail beside heif-convert's decode reduced to
// the same size, the Exif and XMP blocks handed to the sub-filters, and
// damaged copies reported.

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

// {A41F7D26-95C3-4E08-8B6D-0F3C27E9B514}
constexpr _GUID kHeifImportClass = {0xA41F7D26, 0x95C3, 0x4E08, {0x8B, 0x6D, 0x0F, 0x3C, 0x27, 0xE9, 0xB5, 0x14}};

enum : unsigned { kFormatHEIC = 0, kFormatHEIF = 1, kFormatAVIF = 2 };

// What heif-info reads of a file: the primary image's size and alpha, the
// top-level images, and the primary image's metadata blocks.
struct tHeifInfo {
  int width = 0, height = 0, images = 0;
  bool alpha = false, exif = false, xmp = false;
};

tHeifInfo heifInfo(const std::string& path) {
  tHeifInfo info;
  std::istringstream lines(output("heif-info '" + path + "'"));
  bool primary = false;
  for (std::string line; std::getline(lines, line);) {
    int width = 0, height = 0;
    if (std::sscanf(line.c_str(), "image: %dx%d", &width, &height) == 2) {
      ++info.images;
      primary = line.find("primary") != std::string::npos;
      if (primary) {
        info.width = width;
        info.height = height;
      }
    } else if (primary && line.find("alpha channel: yes") != std::string::npos) {
      info.alpha = true;
    } else if (primary && line.find("  Exif: ") == 0) {
      info.exif = true;
    } else if (primary && line.find("  XMP: ") == 0) {
      info.xmp = true;
    }
  }
  return info;
}

// heif-convert's decode of the primary image reduced by ffmpeg's area
// average to `width` x `height`, over white; packed RGB. Of a file of
// several images heif-convert writes one file each, the primary first.
std::string referenceDecode(const std::string& path, bool severalImages, unsigned width, unsigned height,
                            const std::string& scratch) {
  const std::string png = scratch + ".png";
  if (!run("heif-convert '" + path + "' '" + png + "'")) return std::string();
  return areaReduced(severalImages ? scratch + "-1.png" : png, width, height, scratch + ".rgb");
}

class HeifImportTest : public FilterPlugInTest {
 protected:
  HeifImportTest() : FilterPlugInTest(HEIF_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kHeifImportClass) {}

  void SetUp() override {
    FilterPlugInTest::SetUp();
    // Softened, so that the reductions compared differ only at few edges.
    photo = folder.path("photo.jpg");
    ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=s=320x240,gblur=sigma=1.5 -frames:v 1 -q:v 2 " + photo));
    ASSERT_TRUE(
        run("exiftool -q -overwrite_original -Make=Canon '-Model=EOS R5' "
            "'-DateTimeOriginal=2023:04:05 06:07:08' -XMP-dc:Title=Harbour " +
            photo));
  }

  CRecordingAssetInformation* freshWithProblems() {
    CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
    fields.add(g_fidReadProblems);
    m_owned.emplace_back(new CRecordingAssetInformation(fields));
    return m_owned.back().get();
  }

  tResultCode readAs(const std::string& path, unsigned format, CRecordingAssetInformation* info) {
    CTestFileAsset asset(path);
    return filter->readAssetInformation(&asset, format, info);
  }

  std::vector<unsigned> formatsTaking(const std::string& path) {
    std::vector<unsigned> taking;
    for (unsigned format = 0; format < 3; ++format) {
      if (readAs(path, format, fresh()) == kcomSuccess) taking.push_back(format);
    }
    return taking;
  }

  std::string photo;

 private:
  std::vector<std::unique_ptr<CRecordingAssetInformation>> m_owned;
};

TEST_F(HeifImportTest, PicturesGiveWhatHeifInfoReadsAndHeifConvertDecodes) {
  const std::string deep = folder.path("deep.png"), translucent = folder.path("translucent.png");
  ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=s=96x64 -frames:v 1 -pix_fmt rgb48be " + deep));
  ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=s=96x64,format=rgba,colorchannelmixer=aa=0.6 -frames:v 1 " + translucent));
  const struct {
    const char* file;
    std::string command;  // writes the file named last
    unsigned format;
    const char* formatName;
    const char* mimeType;
    const char* compression;
    int bits;
  } cases[] = {
      {"photo.heic", "heif-enc -q 60 " + photo + " -o", kFormatHEIC, "HEIC Image", "image/heic", "HEVC", 8},
      {"photo.avif", "heif-enc -A -q 60 " + photo + " -o", kFormatAVIF, "AVIF Image", "image/avif", "AV1", 8},
      {"deep.heic", "heif-enc -b 10 -q 60 " + deep + " -o", kFormatHEIC, "HEIC Image", "image/heic", "HEVC", 10},
      {"alpha.avif", "heif-enc -A -q 60 " + translucent + " -o", kFormatAVIF, "AVIF Image", "image/avif", "AV1", 8},
      {"burst.heic", "heif-enc -q 60 " + photo + " " + deep + " -o", kFormatHEIC, "HEIC Image", "image/heic", "HEVC",
       8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = folder.path(c.file);
    ASSERT_TRUE(run(c.command + " " + path));
    const tHeifInfo expected = heifInfo(path);
    ASSERT_GT(expected.width, 0);
    EXPECT_EQ(std::vector<unsigned>{c.format}, formatsTaking(path));
    CRecordingAssetInformation* info = freshWithProblems();
    ASSERT_EQ(kcomSuccess, readAs(path, c.format, info));
    EXPECT_EQ(c.formatName, info->text(g_fidFileFormat));
    EXPECT_EQ(c.mimeType, info->text(g_fidFormatIdentifier));
    EXPECT_EQ(c.compression, info->text(g_fidCompression));
    EXPECT_EQ("", info->text(g_fidReadProblems));
    EXPECT_NEAR(expected.width, info->real(g_fidWidth) * 72, 1e-6);
    EXPECT_NEAR(expected.height, info->real(g_fidHeight) * 72, 1e-6);
    EXPECT_EQ(expected.alpha ? 4 : 3, info->integer(g_fidColorChannels));
    if (expected.images == 1) {
      EXPECT_EQ(std::atoi(output("exiftool -s3 -ImagePixelDepth '" + path + "'").c_str()),
                info->integer(g_fidBitsPerChannel));
    }
    EXPECT_EQ(c.bits, info->integer(g_fidBitsPerChannel));
    if (expected.images > 1) {
      EXPECT_EQ(expected.images, info->integer(g_fidNumberOfPages)) << "the other images are pages";
    } else {
      EXPECT_FALSE(info->has(g_fidNumberOfPages));
    }
    CInterfacePtr<IPixmap> thumbnail = info->pixmap(g_fidThumbnail);
    ASSERT_TRUE(thumbnail);
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, thumbnail->getInfo(&bits, &width, &height));
    EXPECT_EQ(unsigned(std::min(expected.width, 256)), width);
    const std::string reference = referenceDecode(path, expected.images > 1, width, height, folder.path("reference"));
    ASSERT_FALSE(reference.empty());
    EXPECT_LE(differingPixels(thumbnail, reference), long(width * height / 50));
  }
}

// The Exif block goes to its sub-filter without the offset that begins it
// in HEIF, the XMP block whole: camera, date taken and title land as for
// JPEG.
TEST_F(HeifImportTest, MetadataBlocksReachTheSubFilters) {
  const std::string path = folder.path("tagged.heic");
  ASSERT_TRUE(run("heif-enc -q 60 " + photo + " -o " + path));
  ASSERT_TRUE(heifInfo(path).exif);
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, readAs(path, kFormatHEIC, info));
  const auto exif = host.exif().calls(), xmp = host.xmp().calls();
  ASSERT_EQ(1u, exif.size());
  ASSERT_EQ(1u, xmp.size());
  EXPECT_TRUE(exif[0].data.rfind("MM\0*", 0) == 0 || exif[0].data.rfind("II*\0", 0) == 0 ||
              exif[0].data.rfind(std::string("Exif\0\0", 6), 0) == 0)
      << "a TIFF structure, with or without its identifier";
  EXPECT_NE(std::string::npos, exif[0].data.find("EOS R5"));
  EXPECT_NE(std::string::npos, xmp[0].data.find("Harbour"));
  EXPECT_EQ(bytesOf(photo).find(exif[0].data.substr(0, 64)) != std::string::npos, true)
      << "the block the JPEG file held";
}

// A thumbnail item large enough for the thumbnail's size is decoded in
// place of the primary image.
TEST_F(HeifImportTest, AnEmbeddedThumbnailServesSmallThumbnails) {
  const std::string path = folder.path("thumbnailed.heic");
  ASSERT_TRUE(run("heif-enc -t 96 -q 60 " + photo + " -o " + path));
  for (const int side : {64, 256}) {
    SCOPED_TRACE(side);
    options.integers[CMemoryOptions::key(oidThumbnailSize)] = side;
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readAs(path, kFormatHEIC, info));
    CInterfacePtr<IPixmap> thumbnail = info->pixmap(g_fidThumbnail);
    ASSERT_TRUE(thumbnail);
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, thumbnail->getInfo(&bits, &width, &height));
    EXPECT_EQ(unsigned(side), width);
    EXPECT_EQ(unsigned(side * 3 / 4), height);
  }
}

TEST_F(HeifImportTest, DamagedFilesGetTheirFormatAndAReadProblem) {
  const std::string path = folder.path("photo.heic");
  ASSERT_TRUE(run("heif-enc -q 60 " + photo + " -o " + path));
  const std::string whole = bytesOf(path);
  const struct {
    const char* what;
    std::string bytes;
    const char* problem;  // the read problem's beginning
  } cases[] = {
      {"cut at half", whole.substr(0, whole.size() / 2), "HEIC Image: the "},
      {"a file-type box alone", whole.substr(0, 24), "HEIC Image: the file cannot be read ("},
      {"boxes of junk", whole.substr(0, 24) + std::string(200, 'x'), "HEIC Image: the file cannot be read ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingAssetInformation* info = freshWithProblems();
    ASSERT_EQ(kcomSuccess, readAs(folder.writeFile("damaged.heic", c.bytes), kFormatHEIC, info));
    EXPECT_EQ("HEIC Image", info->text(g_fidFileFormat));
    EXPECT_EQ(0u, info->text(g_fidReadProblems).rfind(c.problem, 0)) << info->text(g_fidReadProblems);
  }
  // libheif hands out a colour description whose matrix it does not know
  // with its error (a finding of the fuzz target): it is freed, which the
  // leak check of the sanitizer build sees.
  const std::string avif = folder.path("photo.avif");
  ASSERT_TRUE(run("heif-enc -A -q 60 " + photo + " -o " + avif));
  std::string unknownMatrix = bytesOf(avif);
  const size_t nclx = unknownMatrix.find("colrnclx");
  ASSERT_NE(std::string::npos, nclx);
  unknownMatrix[nclx + 12] = '\x7A';
  CRecordingAssetInformation* info = freshWithProblems();
  ASSERT_EQ(kcomSuccess, readAs(folder.writeFile("matrix.avif", unknownMatrix), kFormatAVIF, info));
  EXPECT_EQ("AVIF Image", info->text(g_fidFileFormat));
  // A damaged AV1 frame (a finding of the fuzz target) is refused by the
  // decoder, which must keep none of its data.
  info = freshWithProblems();
  ASSERT_EQ(kcomSuccess,
            readAs(std::string(VELMORA_SOURCE_DIR) + "/fuzz/heif_filter_fuzzer/av1_frame_the_decoder_refuses.avif",
                   kFormatAVIF, info));
  EXPECT_EQ(0u, info->text(g_fidReadProblems).rfind("AVIF Image: the picture cannot be decoded (", 0))
      << info->text(g_fidReadProblems);
  // Movies and sound of the same box format are the movie and sound
  // filters'.
  const std::string movie = folder.path("clip.mp4"), sound = folder.path("sound.m4a");
  ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=s=32x24:d=0.2 -c:v mpeg4 " + movie));
  ASSERT_TRUE(ffmpeg("-f lavfi -i sine=duration=0.2 -c:a aac " + sound));
  EXPECT_EQ(std::vector<unsigned>{}, formatsTaking(movie));
  EXPECT_EQ(std::vector<unsigned>{}, formatsTaking(sound));
}

}  // namespace
