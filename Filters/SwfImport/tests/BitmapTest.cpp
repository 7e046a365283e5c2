// The bitmap tags: lossless bitmaps of each format and version, JPEG data
// with its own tables, after the movie's tables and with an alpha plane,
// decoded pixel by pixel; and damaged data, which decode to nothing or to
// the pixels that survive, never past their bytes.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>
#include <zlib.h>

#include "ReaderFixture.h"
#include "format/JpegBitmap.h"
#include "format/LosslessBitmap.h"
#include "format/Movie.h"
#include "movie/MovieClip.h"

namespace {

// A lossless tag body: ID 7, format, size, the colour table size for
// format 3, then the pixel data compressed.
Bytes losslessBody(int format, int width, int height, int tableSize, const Bytes& pixels) {
  Bytes body;
  appendU16(body, 7);
  body.push_back(static_cast<uint8_t>(format));
  appendU16(body, static_cast<uint32_t>(width));
  appendU16(body, static_cast<uint32_t>(height));
  if (format == 3) body.push_back(static_cast<uint8_t>(tableSize - 1));
  appendBytes(body, zlibCompress(pixels));
  return body;
}

// Encodes width x height pixels of `components` samples (1 grey, 3 RGB)
// without chroma subsampling, at quality 100.
Bytes encodeJpeg(int width, int height, int components, const Bytes& samples) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPLE*>(samples.data() + info.next_scanline * width * components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes jpeg(out, out + size);
  std::free(out);
  return jpeg;
}

// A 16 x 8 image: its left block one colour, its right block another.
constexpr uint8_t kLeft[3] = {200, 40, 30};
constexpr uint8_t kRight[3] = {30, 90, 220};

Bytes twoBlocks() {
  Bytes samples;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      const uint8_t* c = x < 8 ? kLeft : kRight;
      samples.insert(samples.end(), c, c + 3);
    }
  }
  return encodeJpeg(16, 8, 3, samples);
}

// A JPEG datastream split as a movie splits it: the quantisation and
// Huffman tables in a tables-only datastream, the rest in an abbreviated
// image datastream.
struct SplitJpeg {
  Bytes tables;
  Bytes image;
};

SplitJpeg splitTables(const Bytes& jpeg) {
  SplitJpeg split{{0xFF, 0xD8}, {0xFF, 0xD8}};
  size_t at = 2;
  while (at + 4 <= jpeg.size()) {
    const uint8_t marker = jpeg[at + 1];
    const size_t length = size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
    if (marker == 0xDA) break;
    Bytes& into = marker == 0xDB || marker == 0xC4 ? split.tables : split.image;
    into.insert(into.end(), jpeg.begin() + static_cast<long>(at), jpeg.begin() + static_cast<long>(at + 2 + length));
    at += 2 + length;
  }
  split.image.insert(split.image.end(), jpeg.begin() + static_cast<long>(at), jpeg.end());
  split.tables.insert(split.tables.end(), {0xFF, 0xD9});
  return split;
}

// Channel by channel within `tolerance` (JPEG is lossy).
::testing::AssertionResult near(uint32_t got, uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>(got >> shift & 0xFF);
    const int b = static_cast<int>(expected >> shift & 0xFF);
    if (std::abs(a - b) > tolerance) {
      char text[64];
      std::snprintf(text, sizeof text, "%08X is not near %08X", got, expected);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

uint32_t opaque(const uint8_t* c) { return uint32_t{c[0]} << 24 | uint32_t{c[1]} << 16 | uint32_t{c[2]} << 8 | 0xFF; }

class SwfBitmapTest : public SwfReaderFixture {
 protected:
  // Every pixel of image, row by row.
  static std::vector<uint32_t> pixels(const _ddImage* image) {
    std::vector<uint32_t> out;
    for (int y = 0; y < ddImage_getHeight(image); ++y) {
      for (int x = 0; x < ddImage_getWidth(image); ++x) out.push_back(ddImage_getPixel(image, x, y));
    }
    return out;
  }
  void destroy(_ddImage* image) { dd_destroyImage(image, io_->freeFunc); }
};

TEST_F(SwfBitmapTest, LosslessFormatsDecodePixelByPixel) {
  struct Case {
    const char* name;
    int version, format, width, height, tableSize;
    Bytes data;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {"colour-mapped rows of width 5 hold 8 indices, an index past the table takes entry 0",
       1,
       3,
       5,
       2,
       3,
       {10, 20, 30, 40, 50,  60, 70, 80, 90,  //
        0,  1,  2,  3,  200, 9,  9,  9,       //
        2,  2,  1,  1,  0,   9,  9,  9},
       {0x0A141EFF, 0x28323CFF, 0x46505AFF, 0x0A141EFF, 0x0A141EFF,  //
        0x46505AFF, 0x46505AFF, 0x28323CFF, 0x28323CFF, 0x0A141EFF}},
      {"colour-mapped with alpha premultiplies its table",
       2,
       3,
       3,
       1,
       3,
       {200, 100, 50, 128, 1, 2, 3, 255, 200, 200, 200, 0,  //
        0, 1, 2, 0},
       {0x6432197F, 0x010203FF, 0x00000000}},
      {"32-bit pixels without alpha skip their first byte",
       1,
       5,
       2,
       1,
       0,
       {0, 1, 2, 3, 77, 250, 251, 252},
       {0x010203FF, 0xFAFBFCFF}},
      {"32-bit pixels with alpha first",
       2,
       5,
       3,
       1,
       0,
       {255, 1, 2, 3, 128, 200, 100, 50, 0, 9, 9, 9},
       {0x010203FF, 0x6432197F, 0x00000000}},
      {"15-bit pixels in rows of whole words",
       1,
       4,
       3,
       2,
       0,
       {0x7C, 0x00, 0x03, 0xE0, 0x00, 0x1F, 0, 0,  //
        0x7F, 0xFF, 0x00, 0x00, 0x42, 0x10, 0, 0},
       {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF, 0x000000FF, 0x848484FF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int id = 0;
    _ddImage* image =
        readLosslessImage(over(losslessBody(c.format, c.width, c.height, c.tableSize, c.data)), c.version, &id);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(ddImage_getWidth(image), c.width);
    EXPECT_EQ(ddImage_getHeight(image), c.height);
    EXPECT_EQ(pixels(image), c.expected);
    destroy(image);
  }
  EXPECT_TRUE(playerMemoryLedger().errors.empty());
}

TEST_F(SwfBitmapTest, DamagedLosslessDataReportTheirZlibError) {
  struct Case {
    const char* name;
    Bytes tail;  // in place of the compressed data
    bool nothingDelivered;
  };
  const Bytes good = zlibCompress(Bytes(16, 0xFF));
  const Case cases[] = {
      {"no data", {}, true},
      {"not zlib data", {1, 2, 3, 4, 5, 6}, true},
      {"data cut short", Bytes(good.begin(), good.begin() + 4), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    playerMemoryLedger().errors.clear();
    Bytes body;
    appendU16(body, 7);
    appendBytes(body, {5, 2, 0, 2, 0});
    appendBytes(body, c.tail);
    int id = 0;
    _ddImage* image = readLosslessImage(over(body), 2, &id);
    ASSERT_NE(image, nullptr);
    // What the data did not deliver is transparent black.
    const std::vector<uint32_t> got = pixels(image);
    EXPECT_EQ(got.back(), 0u);
    if (c.nothingDelivered) {
      EXPECT_EQ(got, std::vector<uint32_t>(4, 0));
    }
    EXPECT_EQ(playerMemoryLedger().errors,
              std::vector<std::string>{"Couldn't uncompress bits! (err: " + std::to_string(Z_DATA_ERROR) + ")\n"});
    destroy(image);
  }
}

TEST_F(SwfBitmapTest, LosslessBitmapsThatCannotBeMadeDecodeToNothing) {
  struct Case {
    const char* name;
    int version, format, width, height;
  };
  const Case cases[] = {
      {"an unknown format", 1, 6, 2, 2}, {"15-bit pixels with alpha", 2, 4, 2, 2},      {"no width", 1, 5, 0, 2},
      {"no height", 2, 3, 2, 0},         {"a width the image refuses", 1, 5, 20000, 1},
      {"more pixels than a movie may hold", 1, 5, 16383, 1025},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int id = 0;
    EXPECT_EQ(readLosslessImage(over(losslessBody(c.format, c.width, c.height, 1, Bytes(64, 0))), c.version, &id),
              nullptr);
  }
  // Cut in its header.
  int id = 0;
  EXPECT_EQ(readLosslessImage(over({7, 0, 5, 2}), 1, &id), nullptr);
}

TEST_F(SwfBitmapTest, JpegDataDecodeWithTheirOwnTables) {
  const Bytes jpeg = twoBlocks();
  // Data that begin FF D9 FF D8 decode as if an empty tables-only
  // datastream came first; so do data with their tables in a datastream of
  // their own.
  Bytes marked = {0xFF, 0xD9, 0xFF, 0xD8};
  appendBytes(marked, jpeg);
  const SplitJpeg split = splitTables(jpeg);
  Bytes tablesFirst = split.tables;
  appendBytes(tablesFirst, split.image);
  struct Case {
    const char* name;
    Bytes data;
  };
  const Case cases[] = {{"one datastream", jpeg}, {"behind FF D9 FF D8", marked}, {"tables first", tablesFirst}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes body;
    appendU16(body, 9);
    appendBytes(body, c.data);
    int id = 0;
    _ddImage* image = readBitsJpeg2Image(over(body), &id);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(id, 9);
    ASSERT_EQ(ddImage_getWidth(image), 16);
    ASSERT_EQ(ddImage_getHeight(image), 8);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 16; ++x) {
        EXPECT_TRUE(near(ddImage_getPixel(image, x, y), opaque(x < 8 ? kLeft : kRight), 3)) << x << "," << y;
      }
    }
    destroy(image);
  }
}

TEST_F(SwfBitmapTest, DefineBitsDecodesAfterTheMoviesTables) {
  const SplitJpeg split = splitTables(twoBlocks());
  _ddJpegTables tables{};
  readJpegTables(over(split.tables), &tables);
  ASSERT_EQ(tables.length, split.tables.size());

  Bytes body;
  appendU16(body, 3);
  appendBytes(body, split.image);
  // The tables point into the first reader's bytes, which this test keeps.
  const Bytes tableBytes = data_;
  tables.data = tableBytes.data();
  int id = 0;
  _ddImage* image = readBitsJpegImage(over(body), tables, &id);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(id, 3);
  EXPECT_TRUE(near(ddImage_getPixel(image, 0, 0), opaque(kLeft), 3));
  EXPECT_TRUE(near(ddImage_getPixel(image, 15, 7), opaque(kRight), 3));
  destroy(image);

  // Without the movie's tables the abbreviated data decode to nothing.
  EXPECT_EQ(readBitsJpegImage(over(body), _ddJpegTables{}, &id), nullptr);
}

TEST_F(SwfBitmapTest, AlphaPlanesPremultiplyJpegColours) {
  const Bytes jpeg = twoBlocks();
  struct Case {
    const char* name;
    Bytes alpha;  // compressed, after the JPEG data
    int alphaAt;  // the alpha of every pixel
  };
  const Case cases[] = {
      {"all opaque", zlibCompress(Bytes(16 * 8, 255)), 255},
      {"half transparent", zlibCompress(Bytes(16 * 8, 128)), 128},
      {"clear", zlibCompress(Bytes(16 * 8, 0)), 0},
      {"no alpha data", {}, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes body;
    appendU16(body, 4);
    appendU32(body, static_cast<uint32_t>(jpeg.size()));
    appendBytes(body, jpeg);
    appendBytes(body, c.alpha);
    int id = 0;
    _ddImage* image = readBitsJpeg3Image(over(body), &id);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(id, 4);
    const uint32_t a = static_cast<uint32_t>(c.alphaAt);
    const auto premultiplied = [a](const uint8_t* k) {
      if (a == 255) return opaque(k);
      return (k[0] * a >> 8) << 24 | (k[1] * a >> 8) << 16 | (k[2] * a >> 8) << 8 | (255 * a >> 8);
    };
    EXPECT_TRUE(near(ddImage_getPixel(image, 2, 3), premultiplied(kLeft), 3));
    EXPECT_TRUE(near(ddImage_getPixel(image, 12, 5), premultiplied(kRight), 3));
    destroy(image);
  }
}

TEST_F(SwfBitmapTest, GreyJpegDataDecodeToGreyPixels) {
  Bytes samples;
  for (int i = 0; i < 64; ++i) samples.push_back(i < 32 ? 60 : 180);
  Bytes body = {1, 0};
  appendBytes(body, encodeJpeg(8, 8, 1, samples));
  int id = 0;
  _ddImage* image = readBitsJpeg2Image(over(body), &id);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(near(ddImage_getPixel(image, 1, 1), 0x3C3C3CFF, 3));
  EXPECT_TRUE(near(ddImage_getPixel(image, 6, 6), 0xB4B4B4FF, 3));
  destroy(image);
}

TEST_F(SwfBitmapTest, BrokenJpegDataDecodeToNothingOrWhatSurvives) {
  const Bytes jpeg = twoBlocks();
  const SplitJpeg split = splitTables(jpeg);
  Bytes wide = jpeg;
  // The frame header's width (SOF0: FF C0, length, precision, height,
  // width) set to 20000, which the image refuses.
  for (size_t i = 2; i + 9 < wide.size(); ++i) {
    if (wide[i] == 0xFF && wide[i + 1] == 0xC0) {
      wide[i + 7] = 20000 >> 8;
      wide[i + 8] = 20000 & 0xFF;
      break;
    }
  }
  struct Case {
    const char* name;
    Bytes data;
  };
  const Case none[] = {
      {"no data", {}},
      {"not JPEG data", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"tables only", split.tables},
      {"the header cut short", Bytes(jpeg.begin(), jpeg.begin() + 30)},
      {"a width the image refuses", wide},
  };
  for (const Case& c : none) {
    SCOPED_TRACE(c.name);
    Bytes body = {1, 0};
    appendBytes(body, c.data);
    int id = 0;
    EXPECT_EQ(readBitsJpeg2Image(over(body), &id), nullptr);
  }
  // Data cut anywhere in the scan end in an end-of-image marker: a short
  // image or none, and no read past the data.
  const size_t scan = jpeg.size() - 40;
  for (size_t size = scan; size < jpeg.size(); size += 7) {
    SCOPED_TRACE(size);
    Bytes body = {1, 0};
    body.insert(body.end(), jpeg.begin(), jpeg.begin() + static_cast<long>(size));
    int id = 0;
    _ddImage* image = readBitsJpeg2Image(over(body), &id);
    if (image != nullptr) {
      EXPECT_EQ(ddImage_getWidth(image), 16);
    }
    destroy(image);
  }
}

TEST_F(SwfBitmapTest, TheTagLoopStoresEveryBitmapTagUnderItsId) {
  const Bytes jpeg = twoBlocks();
  const SplitJpeg split = splitTables(jpeg);
  Bytes bits = {1, 0};
  appendBytes(bits, split.image);
  Bytes jpeg2 = {2, 0};
  appendBytes(jpeg2, jpeg);
  Bytes jpeg3 = {3, 0};
  appendU32(jpeg3, static_cast<uint32_t>(jpeg.size()));
  appendBytes(jpeg3, jpeg);
  appendBytes(jpeg3, zlibCompress(Bytes(128, 100)));
  const std::vector<Bytes> tags = {swfTag(8, split.tables),
                                   swfTag(6, bits),
                                   swfTag(21, jpeg2),
                                   swfTag(35, jpeg3),
                                   swfTag(20, losslessBody(5, 2, 2, 0, Bytes(16, 1))),
                                   swfTag(36, losslessBody(3, 2, 2, 2, Bytes(16, 1))),
                                   swfTag(9, {1, 2, 3})};
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    _ddReader* reader = over(swfMovie(SwfHeader(), tags, compressed));
    ASSERT_EQ(readMovie(reader), 0);
    EXPECT_EQ(ddReader_getBackgroundColor(reader), 0x010203FFu);
    for (const int id : {1, 2, 3, 7}) EXPECT_NE(ddMovieClip_getBitmap(reader->playclip, id), nullptr) << id;
  }
  // Nothing is reported, and every image goes with the reader's root clip,
  // the one the second lossless tag replaced under ID 7 too (the fixture
  // and the leak checks would show one left).
  EXPECT_TRUE(playerMemoryLedger().errors.empty());
}

}  // namespace
