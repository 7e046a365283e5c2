// The PNG writer, its files read back with libpng: colour types and bit
// depths, resolution, profile, XMP, interlace, compression level, gray of
// gray+alpha, and a failing stream.

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include <lcms2.h>
#include <png.h>

#include "PNGWriter.h"
#include "Parameters.h"
#include "PixelRecastTestSupport.h"

namespace {

// What libpng reads from a file.
struct tPNGFile {
  bool read = false;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int colorType = -1;
  int bitDepth = 0;
  int interlace = -1;
  png_uint_32 xPerMetre = 0;
  png_uint_32 yPerMetre = 0;
  int physUnit = -1;
  std::string iccName;
  std::string icc;
  std::string xmpKey;
  std::string xmp;
  int xmpCompression = 99;
  std::vector<std::vector<u8>> rows;
};

struct tReadSource {
  const std::string* bytes;
  size_t position;
};

void readData(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<tReadSource*>(png_get_io_ptr(png));
  if (source->position + length > source->bytes->size()) png_error(png, "cut");
  std::memcpy(data, source->bytes->data() + source->position, length);
  source->position += length;
}

void readInto(png_structp png, png_infop info, tPNGFile* file) {
  png_read_info(png, info);
  png_get_IHDR(png, info, &file->width, &file->height, &file->bitDepth, &file->colorType, &file->interlace, nullptr,
               nullptr);
  png_get_pHYs(png, info, &file->xPerMetre, &file->yPerMetre, &file->physUnit);
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profileSize = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &profileSize)) {
    file->iccName = name;
    file->icc.assign(reinterpret_cast<const char*>(profile), profileSize);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  file->rows.assign(file->height, std::vector<u8>(rowBytes));
  std::vector<png_bytep> pointers;
  for (auto& row : file->rows) pointers.push_back(row.data());
  png_read_image(png, pointers.data());
  png_read_end(png, info);
  png_textp texts = nullptr;
  const int count = png_get_text(png, info, &texts, nullptr);
  for (int i = 0; i < count; ++i) {
    file->xmpKey = texts[i].key;
    file->xmp.assign(texts[i].text, texts[i].compression >= 1 ? texts[i].itxt_length : texts[i].text_length);
    file->xmpCompression = texts[i].compression;
  }
  file->read = true;
}

tPNGFile readPNG(const std::string& bytes) {
  tPNGFile file;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  tReadSource source{&bytes, 0};
  if (!setjmp(png_jmpbuf(png))) {
    png_set_read_fn(png, &source, readData);
    readInto(png, info, &file);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return file;
}

std::string sRGBProfile() {
  cmsHPROFILE profile = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::string bytes(size, '\0');
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

std::string writtenPNG(IPixmap* pixmap, const char* parameters, unsigned char** xmp = nullptr,
                       unsigned char** icc = nullptr) {
  const tStreamRef stream = memoryStream();
  EXPECT_EQ(1, writePixmapToPNG(pixmap, parametersOf(parameters), xmp, icc, stream));
  return streamBytes(stream);
}

TEST(PNGWriter, ColourTypeAndBitDepthFollowTheDepth) {
  const struct {
    unsigned bits;
    int colorType;
    int bitDepth;
  } cases[] = {{24, PNG_COLOR_TYPE_RGB, 8},
               {32, PNG_COLOR_TYPE_RGB_ALPHA, 8},
               {16, PNG_COLOR_TYPE_GRAY_ALPHA, 8},
               {8, PNG_COLOR_TYPE_GRAY, 8},
               {1, PNG_COLOR_TYPE_GRAY, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    constexpr unsigned kWidth = 13, kHeight = 5;
    std::vector<u8> pixels = gradientPixels(1, unsigned(pixmapRowBytes(kWidth, c.bits)), kHeight);
    if (c.bits == 16) {
      for (size_t i = 0; i < pixels.size(); i += 2) pixels[i + 1] = 255;  // opaque: gray alone
    }
    if (c.bits == 1) {
      for (size_t i = 0; i < pixels.size(); ++i) pixels[i] &= 0xF8;  // padding bits stay 0
    }
    const tPixmapRef pixmap = memoryPixmap(c.bits, kWidth, kHeight, pixels);
    const tPNGFile file = readPNG(writtenPNG(pixmap, ""));
    ASSERT_TRUE(file.read);
    EXPECT_EQ(kWidth, file.width);
    EXPECT_EQ(kHeight, file.height);
    EXPECT_EQ(c.colorType, file.colorType);
    EXPECT_EQ(c.bitDepth, file.bitDepth);
    EXPECT_EQ(PNG_INTERLACE_NONE, file.interlace);
    const size_t rowBytes = pixmapRowBytes(kWidth, c.bits);
    for (unsigned y = 0; y < kHeight; ++y) {
      std::vector<u8> expected(pixels.begin() + y * rowBytes, pixels.begin() + (y + 1) * rowBytes);
      if (c.bits == 16) {
        for (size_t i = 0; i < expected.size(); i += 2) expected[i] = u8(~expected[i]);
      }
      EXPECT_EQ(expected, file.rows[y]) << "row " << y;
    }
  }
}

TEST(PNGWriter, GrayAlphaGrayIsComplementedAndAlphaKept) {
  const tPixmapRef pixmap = memoryPixmap(16, 2, 1, {200, 128, 0, 7});
  const tPNGFile file = readPNG(writtenPNG(pixmap, ""));
  ASSERT_EQ(1u, file.rows.size());
  EXPECT_EQ((std::vector<u8>{55, 128, 255, 7}), file.rows[0]);
}

TEST(PNGWriter, ResolutionProfileAndXMPAreEmbedded) {
  const tPixmapRef pixmap = memoryPixmap(24, 4, 4, gradientPixels(3, 4, 4));
  const std::string profile = sRGBProfile();
  const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF/></x:xmpmeta>";
  const CTestHandle xmp(packet), icc(profile);
  const tPNGFile file = readPNG(writtenPNG(pixmap, "Resolution=254", xmp.get(), icc.get()));
  ASSERT_TRUE(file.read);
  EXPECT_EQ(10000u, file.xPerMetre);
  EXPECT_EQ(10000u, file.yPerMetre);
  EXPECT_EQ(PNG_RESOLUTION_METER, file.physUnit);
  EXPECT_EQ("ICCProfile", file.iccName);
  EXPECT_EQ(profile, file.icc);
  EXPECT_EQ("XML:com.adobe.xmp", file.xmpKey);
  EXPECT_EQ(PNG_ITXT_COMPRESSION_NONE, file.xmpCompression);
  EXPECT_EQ(packet, file.xmp);
}

TEST(PNGWriter, EmptyHandlesEmbedNothing) {
  const tPixmapRef pixmap = memoryPixmap(8, 2, 2, {1, 2, 3, 4});
  const CTestHandle xmp(""), icc("");
  const tPNGFile file = readPNG(writtenPNG(pixmap, "", xmp.get(), icc.get()));
  ASSERT_TRUE(file.read);
  EXPECT_EQ("", file.iccName);
  EXPECT_EQ("", file.xmpKey);
}

TEST(PNGWriter, AnUnsoundProfileIsLeftOut) {
  const tPixmapRef pixmap = memoryPixmap(24, 2, 2, gradientPixels(3, 2, 2));
  const CTestHandle icc(std::string(3000, '\x5A'));
  const tPNGFile file = readPNG(writtenPNG(pixmap, "", nullptr, icc.get()));
  ASSERT_TRUE(file.read);
  EXPECT_EQ("", file.iccName);
  EXPECT_EQ(2u, file.rows.size());
}

TEST(PNGWriter, InterlaceGivesAdam7WithTheSameRows) {
  const std::vector<u8> pixels = gradientPixels(4, 17, 9);
  const tPixmapRef pixmap = memoryPixmap(32, 17, 9, pixels);
  const tPNGFile plain = readPNG(writtenPNG(pixmap, ""));
  const tPNGFile interlaced = readPNG(writtenPNG(pixmap, "UseInterlace=1"));
  ASSERT_TRUE(interlaced.read);
  EXPECT_EQ(PNG_INTERLACE_ADAM7, interlaced.interlace);
  EXPECT_EQ(plain.rows, interlaced.rows);
}

TEST(PNGWriter, CompressionRateSetsTheLevel) {
  const tPixmapRef pixmap = memoryPixmap(24, 64, 64, repeatedPixel({10, 20, 30}, 64 * 64));
  const std::string library = writtenPNG(pixmap, "CompressionRate=-1");
  // libpng's own default is zlib's, level 6.
  EXPECT_EQ(writtenPNG(pixmap, "CompressionRate=6"), library);
  EXPECT_EQ(library, writtenPNG(pixmap, "CompressionRate=10"));
  const std::string stored = writtenPNG(pixmap, "CompressionRate=0");
  EXPECT_GT(stored.size(), 64u * (64 * 3 + 1));
  EXPECT_LT(library.size(), 1000u);
  EXPECT_EQ(readPNG(stored).rows, readPNG(library).rows);
}

TEST(PNGWriter, AStreamThatFailsEndsTheWriteKeepingWhatWasWritten) {
  const tPixmapRef pixmap = memoryPixmap(24, 40, 40, gradientPixels(3, 40, 40));
  CFailingStream stream(3);
  EXPECT_EQ(0, writePixmapToPNG(pixmap, parametersOf(""), nullptr, nullptr, &stream));
  const std::string bytes = stream.bytes();
  EXPECT_GE(bytes.size(), 8u);
  EXPECT_EQ(0, bytes.compare(0, 4, "\x89PNG"));
}

TEST(PNGWriter, PixmapsWithoutPixelsFail) {
  const tPixmapRef pixmap = memoryPixmap(40, 2, 2, {});
  const tStreamRef stream = memoryStream();
  EXPECT_EQ(0, writePixmapToPNG(pixmap, parametersOf(""), nullptr, nullptr, stream));
}

}  // namespace
