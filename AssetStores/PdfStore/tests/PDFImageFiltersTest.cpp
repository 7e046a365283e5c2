// The image filters against real encoders: CCITT strips written by libtiff
// for bilevel images whose pixels the test knows (and hand-made Group 4
// bits for EOL and end of block), JPEGs made and decoded by libjpeg, and
// JPEG 2000 images made by OpenJPEG's encoder; each through applyFilter
// with the image record that it reads and updates.

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <openjpeg.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "DecodeParams.h"
#include "FilterTestSupport.h"
#include "PDFImage.h"
#include "PDFJPX.h"
#include "PDFStream.h"

namespace {

using std::string;

// A stream's data after one filter with `image` and `params`.
std::optional<string> imageFilter(const char* name, const string& data, CPDFImage* image, const CDecodeParams& params) {
  // Appends the bytes to a fresh stream, lets applyFilter decode them there and copies the result
  // out. A refused filter becomes std::nullopt, so a test compares a failure with the same
  // EXPECT_EQ that it uses for pixels.
  CPDFStream stream;
  EXPECT_TRUE(stream.appendPtr(data.data(), u32(data.size())));
  if (!stream.applyFilter(CPDFText(name), image, &params)) return std::nullopt;
  const unsigned char* bytes = stream.getDataPtr();
  // Copied while the pointer from getDataPtr is still held; once releaseDataPtr has run, the bytes
  // must not be read through it.
  string decoded(reinterpret_cast<const char*>(bytes), stream.getSize());
  stream.releaseDataPtr();
  return decoded;
}

// Releases the record's creator reference.
struct tImageRecord {
  CPDFImage* image = new CPDFImage;
  ~tImageRecord() { image->ExternalRelease(); }
};

// Takes its argument by value, so the expected pixels a test passes in stay as they were. Every
// bit flips, row padding included: 0x0F becomes 0xF0.
string inverted(string bytes) {
  for (char& c : bytes) c = char(~c);
  return bytes;
}

// ---- CCITT

// A bilevel image, 1 bits black, rows padded to whole bytes.
struct tBilevel {
  u32 width, height;
  string bits;
  // Rounds up to whole bytes: 2700 pixels give 2707 / 8 = 338 bytes, whose last 4 bits are
  // padding.
  u32 rowBytes() const { return (width + 7) / 8; }
};

// Runs of every length class: short ones, make-up lengths, lengths past
// 1728 that need the shared make-up codes; white rows, a black row.
tBilevel testImage() {
  // The width is more than 2560, the longest make-up length, so the black row 7 has to be coded as
  // 2560 + 128 + 12.
  tBilevel image{2700, 24, {}};
  // All zeros is an all-white image of 338 * 24 = 8112 bytes. The loop sets black bits and nothing
  // else, so the skipped row 3 and the padding stay white.
  image.bits.assign(u64(image.rowBytes()) * image.height, '\0');
  u32 seed = 5;
  for (u32 y = 0; y < image.height; ++y) {
    if (y == 3) continue;
    u32 x = 0;
    bool black = y == 7;
    while (x < image.width) {
      // A fixed seed and wrapping 32-bit arithmetic give the same picture on every run. The first
      // step yields 1222621274, whose upper half is 18655, so row 0 opens with 1 + 18655 % 90 = 26
      // white pixels.
      seed = seed * 1103515245u + 12345u;
      // Rows 1, 5, 9 and so on draw runs of up to 2600 pixels, the others up to 90. The 1 added
      // keeps a run from being empty, without which x might not advance.
      u32 run = 1 + (seed >> 16) % (y % 4 == 1 ? 2600 : 90);
      if (y == 7) run = image.width;
      // A run may reach past the right edge, so it is clipped here; otherwise its bits would spill
      // into the padding and the next row.
      for (u32 i = x; i < std::min(x + run, image.width); ++i) {
        // The leftmost pixel is the highest bit: pixel 10 sets 0x20 in byte 1.
        if (black) image.bits[y * image.rowBytes() + i / 8] |= char(0x80 >> (i % 8));
      }
      x += run;
      black = !black;
    }
  }
  return image;
}

// The single strip libtiff writes for the image.
string libtiffStrip(const tBilevel& image, uint16_t compression, uint32_t group3Options) {
  // An array and not a literal, because mkstemp writes the chosen name over the X characters. The
  // descriptor is closed at once: libtiff opens the file again by its name.
  char path[] = "/tmp/pdf-ccitt-XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  close(fd);
  TIFF* out = TIFFOpen(path, "w");
  EXPECT_NE(nullptr, out);
  TIFFSetField(out, TIFFTAG_IMAGEWIDTH, image.width);
  TIFFSetField(out, TIFFTAG_IMAGELENGTH, image.height);
  TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
  // Zero bits mean white, which is how tBilevel stores them, so libtiff codes the runs in the same
  // colours that the test expects back.
  TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(out, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  // With as many rows to a strip as the image has, strip 0 holds the complete coded data, and
  // reading that one strip back is enough.
  TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, image.height);
  TIFFSetField(out, TIFFTAG_COMPRESSION, compression);
  // This tag belongs to the Group 3 codec, so it can be set only after the compression has
  // selected that codec.
  if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(out, TIFFTAG_GROUP3OPTIONS, group3Options);
  string row;
  for (u32 y = 0; y < image.height; ++y) {
    // TIFFWriteScanline takes a writable buffer, so it gets a copy of the row and the constant
    // image stays out of its reach.
    row = image.bits.substr(u64(y) * image.rowBytes(), image.rowBytes());
    EXPECT_EQ(1, TIFFWriteScanline(out, row.data(), y, 0));
  }
  // Closing writes the strip and the directory, so the file can be opened for reading only after
  // this.
  TIFFClose(out);
  TIFF* in = TIFFOpen(path, "r");
  EXPECT_NE(nullptr, in);
  // TIFFGetField stores a pointer to an array that the open TIFF owns; it is read before TIFFClose
  // and never freed here.
  uint64_t* sizes = nullptr;
  TIFFGetField(in, TIFFTAG_STRIPBYTECOUNTS, &sizes);
  string strip(sizes[0], '\0');
  // The raw read skips libtiff's decoder, so the strip keeps its CCITT coding.
  EXPECT_EQ(tmsize_t(sizes[0]), TIFFReadRawStrip(in, 0, strip.data(), tmsize_t(sizes[0])));
  TIFFClose(in);
  std::remove(path);
  return strip;
}

// A negative k selects Group 4 and 0 one-dimensional Group 3. Callers dereference the temporary
// pointer inside the call, where it lives until the end of the full expression.
std::unique_ptr<CDecodeParams> ccittParams(int k, int columns, int rows, bool blackIs1) {
  auto params = std::make_unique<CDecodeParams>();
  params->m_ccittFax.m_k = k;
  params->m_ccittFax.m_columns = columns;
  params->m_ccittFax.m_rows = rows;
  params->m_ccittFax.m_blackIs1 = blackIs1;
  return params;
}

TEST(PDFImageFiltersTest, CCITTStripsOfLibtiffDecodeToTheImagesPixels) {
  const tBilevel image = testImage();
  const struct {
    const char* name;
    int k;
    string strip;
  } cases[] = {
      {"group 4", -1, libtiffStrip(image, COMPRESSION_CCITTFAX4, 0)},
      {"group 3 one-dimensional, byte-aligned", 0, libtiffStrip(image, COMPRESSION_CCITTFAX3, GROUP3OPT_FILLBITS)},
      // An EOL's eleven zeros cover the bits skipped to the next byte.
      {"group 3 one-dimensional, not aligned", 0, libtiffStrip(image, COMPRESSION_CCITTFAX3, 0)},
  };
  for (const auto& c : cases) {
    tImageRecord record;
    EXPECT_EQ(image.bits, imageFilter("CCITTFaxDecode", c.strip, record.image,
                                      *ccittParams(c.k, int(image.width), int(image.height), true)))
        << c.name;
    // The expected bytes are inverted whole, so the 4 padding bits of each row must come out as
    // white too, here as ones.
    EXPECT_EQ(inverted(image.bits),
              imageFilter("CCF", c.strip, record.image, *ccittParams(c.k, int(image.width), int(image.height), false)))
        << c.name << ", black 0";
    // Columns and rows smaller than the record's size are raised to it.
    record.image->m_width = image.width;
    record.image->m_height = image.height;
    // Taken alone, 8 columns would mean one byte a row and 0 rows no known height; 8112 bytes can
    // come out only if the record's 2700 x 24 takes over.
    EXPECT_EQ(image.bits, imageFilter("CCF", c.strip, record.image, *ccittParams(c.k, 8, 0, true))) << c.name;
  }
}

TEST(PDFImageFiltersTest, CCITTRowsEndAtAnEOLAndDecodingAtTheEndOfBlock) {
  tImageRecord record;
  // Row 0: horizontal, 4 white, 4 black; vertical 0 to the end.
  // Row 1: vertical 0 (black from 4), then an EOL: the rest stays white.
  // Row 2: vertical 0 twice, on a reference row that turned black at 4.
  // End of block: row 3 stays white.
  const string g4 = packedBits("001 1011 011 1   1 000000000001   1 1   000000000001 000000000001");
  // The length is given because the string holds zero bytes. Row 1 comes out all white, yet row 2
  // turns black at 4: the changing element coded before the EOL still serves as its reference.
  EXPECT_EQ(string("\x0F\x00\x00\x00\x0F\xFF\x00\x00", 8),
            imageFilter("CCF", g4, record.image, *ccittParams(-1, 16, 4, true)));
  // The same bits with black as 0: rows cut short and the row that was never coded must be filled
  // with ones, not left at zero.
  EXPECT_EQ(string("\xF0\xFF\xFF\xFF\xF0\x00\xFF\xFF", 8),
            imageFilter("CCF", g4, record.image, *ccittParams(-1, 16, 4, false)));
  // One vertical 0 code against the imaginary white line above the first row carries white through
  // to column 16.
  EXPECT_EQ(string("\xFF\xFF", 2), imageFilter("CCF", packedBits("1"), record.image, *ccittParams(-1, 16, 1, false)))
      << "an all-white row";
  EXPECT_EQ(std::nullopt, imageFilter("CCF", g4, record.image, *ccittParams(1, 16, 4, true))) << "K = 1";
  EXPECT_EQ(std::nullopt, imageFilter("CCF", g4, nullptr, *ccittParams(-1, 16, 4, true))) << "no image record";
  // The limit of 65536 bytes holds for the two checks below. The first asks for 8192 bytes a row
  // times 65535 rows, over 536 million.
  CScopedOutputLimit limit(1 << 16);
  EXPECT_EQ(std::nullopt, imageFilter("CCF", g4, record.image, *ccittParams(-1, 65535, 65535, true)))
      << "past the output limit";
  // The pixels would take just 4096 bytes, well under the limit, so this refusal has to come from
  // the size of the decoder's working rows.
  EXPECT_EQ(std::nullopt, imageFilter("CCF", g4, record.image, *ccittParams(-1, 1 << 15, 1, true)))
      << "rows of changing elements past the output limit";
}

// ---- DCT

struct tJPEG {
  string data;
  string decoded;  // libjpeg's own full-size decode
  u32 width, height, components;
};

// Encodes a generated pattern in memory, then decodes the result again with libjpeg. JPEG is
// lossy, so the expected pixels are that second pass and not the pattern.
tJPEG makeJPEG(u32 width, u32 height, u32 components) {
  jpeg_compress_struct compressor{};
  jpeg_error_mgr errors{};
  // The standard handler exits the process on a libjpeg error, so no call below checks for
  // failure. It has to be installed before jpeg_create_compress.
  compressor.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compressor);
  // A null buffer makes jpeg_mem_dest allocate one with malloc. It belongs to this function, which
  // frees it after copying, and the size is final only after jpeg_finish_compress.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&compressor, &buffer, &size);
  compressor.image_width = width;
  compressor.image_height = height;
  compressor.input_components = int(components);
  compressor.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&compressor);
  if (components == 4) jpeg_set_colorspace(&compressor, JCS_CMYK);
  // Equal sampling factors switch off chroma subsampling, so decoders have no upsampling step in
  // which to differ.
  for (int c = 0; c < compressor.num_components; ++c) {
    compressor.comp_info[c].h_samp_factor = 1;
    compressor.comp_info[c].v_samp_factor = 1;
  }
  jpeg_set_quality(&compressor, 90, TRUE);
  jpeg_start_compress(&compressor, TRUE);
  std::vector<u8> row(width * components);
  for (u32 y = 0; y < height; ++y) {
    // Each channel is shifted by 60 so that swapped channels show: the first RGB pixel is 0, 67,
    // 134. Larger sums wrap at 256 and give hard edges.
    for (u32 x = 0; x < width * components; ++x) row[x] = u8(x * 7 + y * 3 + (x % components) * 60);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&compressor, rows, 1);
  }
  jpeg_finish_compress(&compressor);
  jpeg_destroy_compress(&compressor);
  tJPEG jpeg{string(reinterpret_cast<char*>(buffer), size), {}, width, height, components};
  std::free(buffer);

  jpeg_decompress_struct decompressor{};
  decompressor.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&decompressor);
  jpeg_mem_src(&decompressor, reinterpret_cast<const unsigned char*>(jpeg.data.data()), jpeg.data.size());
  jpeg_read_header(&decompressor, TRUE);
  // jpeg_read_header sets the defaults, so the method is chosen after it and before
  // jpeg_start_decompress, which also fixes the output size used next.
  decompressor.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&decompressor);
  row.resize(u64(decompressor.output_width) * decompressor.output_components);
  while (decompressor.output_scanline < decompressor.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&decompressor, rows, 1);
    jpeg.decoded.append(reinterpret_cast<char*>(row.data()), row.size());
  }
  jpeg_finish_decompress(&decompressor);
  jpeg_destroy_decompress(&decompressor);
  return jpeg;
}

TEST(PDFImageFiltersTest, DCTGivesLibjpegsPixelsInvertedWhereTheColourSpaceSays) {
  // Sizes such as 37 x 21 and 19 x 33 are no multiples of 8, so cropped edge blocks are covered as
  // well.
  const tJPEG gray = makeJPEG(37, 21, 1), rgb = makeJPEG(40, 16, 3), cmyk = makeJPEG(19, 33, 4);
  // The system's JPEG decoder hands CMYK on as ink (inverted stored values).
  const struct {
    // colorKind is what the record claims beforehand, kindAfter what the JPEG's own component
    // count makes of it. Gray and CMYK data come out inverted when the record says RGB; RGB data
    // never does.
    const char* name;
    const tJPEG& jpeg;
    u32 colorKind;
    string expected;
    u32 kindAfter;
  } cases[] = {
      {"gray in a gray image", gray, kPDFColorGray, gray.decoded, kPDFColorGray},
      {"gray in an RGB image", gray, kPDFColorRGB, inverted(gray.decoded), kPDFColorGray},
      {"RGB", rgb, kPDFColorRGB, rgb.decoded, kPDFColorRGB},
      {"RGB in a gray image", rgb, kPDFColorGray, rgb.decoded, kPDFColorRGB},
      {"CMYK in a CMYK image", cmyk, kPDFColorCMYK, cmyk.decoded, kPDFColorCMYK},
      {"CMYK in an RGB image", cmyk, kPDFColorRGB, inverted(cmyk.decoded), kPDFColorCMYK},
  };
  for (const auto& c : cases) {
    tImageRecord record;
    record.image->m_colorKind = c.colorKind;
    // Wrong on purpose: the width check below passes only if the filter replaces it with the
    // JPEG's own.
    record.image->m_width = 1;
    EXPECT_EQ(c.expected, imageFilter("DCTDecode", c.jpeg.data, record.image, CDecodeParams())) << c.name;
    EXPECT_EQ(c.jpeg.width, record.image->m_width) << c.name;
    EXPECT_EQ(c.jpeg.height, record.image->m_height) << c.name;
    EXPECT_EQ(c.kindAfter, record.image->m_colorKind) << c.name;
  }
  // Without a record there is no colour space to consult, so decodeDCT gives the inverted CMYK
  // values, the opposite of what the filter delivers for a CMYK image.
  CTestHandle out;
  u32 width = 0, height = 0, components = 0;
  ASSERT_TRUE(decodeDCT(reinterpret_cast<const u8*>(cmyk.data.data()), u32(cmyk.data.size()), out.get(), &width,
                        &height, &components));
  EXPECT_EQ(inverted(cmyk.decoded), out.bytes()) << "ink values";
  EXPECT_EQ(4u, components);
}

TEST(PDFImageFiltersTest, DCTFailsOnDamagedDataAndPastTheOutputLimit) {
  const tJPEG rgb = makeJPEG(64, 64, 3);
  tImageRecord record;
  // Forty bytes end inside the first quantization table, before any frame header.
  EXPECT_EQ(std::nullopt, imageFilter("DCT", rgb.data.substr(0, 40), record.image, CDecodeParams())) << "cut";
  EXPECT_EQ(std::nullopt, imageFilter("DCT", "not a JPEG at all", record.image, CDecodeParams()));
  EXPECT_EQ(std::nullopt, imageFilter("DCT", rgb.data, nullptr, CDecodeParams())) << "no image record";
  // The pixels need 64 * 64 * 3 = 12288 bytes, one more than the limit.
  CScopedOutputLimit limit(64 * 64 * 3 - 1);
  EXPECT_EQ(std::nullopt, imageFilter("DCT", rgb.data, record.image, CDecodeParams()));
}

// ---- JPX

// The encoder's output: JP2 boxes are written, then their lengths
// patched by seeking back.
struct tJPXOutput {
  string bytes;
  // Kept apart from the length of bytes, since a seek back must overwrite and not append.
  size_t position = 0;
};

OPJ_SIZE_T writeToOutput(void* buffer, OPJ_SIZE_T count, void* data) {
  tJPXOutput* output = static_cast<tJPXOutput*>(data);
  // Grows only when the write passes the end. With 100 bytes present, 12 written at position 0
  // leave the length at 100 and the position at 12.
  if (output->bytes.size() < output->position + count) output->bytes.resize(output->position + count);
  std::memcpy(output->bytes.data() + output->position, buffer, count);
  output->position += count;
  return count;
}
// The offset counts from the start of the output; skipInOutput moves relative to the current
// position.
OPJ_BOOL seekInOutput(OPJ_OFF_T offset, void* data) {
  static_cast<tJPXOutput*>(data)->position = size_t(offset);
  return OPJ_TRUE;
}
OPJ_OFF_T skipInOutput(OPJ_OFF_T count, void* data) {
  static_cast<tJPXOutput*>(data)->position += size_t(count);
  return count;
}

void printMessage(const char* message, void*) { std::fprintf(stderr, "OpenJPEG: %s", message); }

struct tJPXImage {
  string data;
  std::vector<std::vector<int>> samples;  // per component
  u32 width, height, precision;
};

// Encodes a pattern with OpenJPEG and keeps the source samples beside the data for
// largestDifference. With jp2 false the result is a bare codestream, which names no colour space.
tJPXImage makeJPX(u32 width, u32 height, u32 components, u32 precision, bool irreversible, bool jp2) {
  tJPXImage jpx{{}, {}, width, height, precision};
  std::vector<opj_image_cmptparm_t> parameters(components);
  for (opj_image_cmptparm_t& p : parameters) {
    p = {};
    p.dx = p.dy = 1;
    p.w = width;
    p.h = height;
    p.prec = precision;
    p.sgnd = 0;
  }
  opj_image_t* image =
      opj_image_create(components, parameters.data(), components >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
  // opj_image_create leaves the image's extent on the reference grid at zero; the encoder takes
  // the size from here.
  image->x1 = width;
  image->y1 = height;
  const int top = (1 << precision) - 1;
  for (u32 c = 0; c < components; ++c) {
    std::vector<int> plane(width * height);
    for (u32 y = 0; y < height; ++y) {
      // For 16 bits the factor is 65535 / 255 = 257, which spreads the 8-bit pattern over the full
      // range: 45 becomes 11565, whose top byte is 45 again.
      for (u32 x = 0; x < width; ++x) plane[y * width + x] = int((x * 5 + y * 3 + c * 40) * (top / 255) % (top + 1));
    }
    std::memcpy(image->comps[c].data, plane.data(), plane.size() * sizeof(int));
    jpx.samples.push_back(plane);
  }
  opj_cparameters_t settings;
  opj_set_default_encoder_parameters(&settings);
  settings.tcp_numlayers = 1;
  // A rate of 0 in the single layer asks for no size limit, so nothing is dropped and the
  // reversible transform can be exact.
  settings.tcp_rates[0] = 0;
  settings.cp_disto_alloc = 1;
  settings.irreversible = irreversible ? 1 : 0;
  // The colour transform mixes the first three components; a fourth is coded on its own.
  settings.tcp_mct = components >= 3 ? 1 : 0;
  opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  EXPECT_TRUE(opj_setup_encoder(codec, &settings, image));
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
  tJPXOutput output;
  opj_set_error_handler(codec, printMessage, nullptr);
  opj_stream_set_user_data(stream, &output, nullptr);
  opj_stream_set_write_function(stream, writeToOutput);
  opj_stream_set_seek_function(stream, seekInOutput);
  opj_stream_set_skip_function(stream, skipInOutput);
  // The calls must run in this order, and the output is complete only after opj_end_compress. The
  // stream just borrows output, whose lifetime is managed here.
  EXPECT_TRUE(opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream));
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  jpx.data = output.bytes;
  return jpx;
}

// The largest difference between the decoded bytes and the source samples
// in 8 bits.
int largestDifference(const tJPXImage& jpx, const string& decoded) {
  const u32 count = u32(jpx.samples.size());
  int largest = 0;
  for (u32 i = 0; i < jpx.width * jpx.height; ++i) {
    for (u32 c = 0; c < count; ++c) {
      // Samples deeper than 8 bits are compared by their top byte, cut and not rounded. The
      // precision must be at least 8, and the caller checks the decoded size before the indexing
      // below.
      const int expected = jpx.samples[c][i] >> (jpx.precision - 8);
      largest = std::max(largest, std::abs(expected - int(u8(decoded[i * count + c]))));
    }
  }
  return largest;
}

TEST(PDFImageFiltersTest, JPXDecodesOpenJPEGImagesExactlyOrWithinTheCodecsTolerance) {
  const struct {
    const char* name;
    u32 components, precision;
    bool irreversible, jp2;
    int tolerance;
    u32 kind;
  } cases[] = {
      {"gray 8 bits reversible", 1, 8, false, false, 0, kPDFColorGray},
      {"RGB 8 bits reversible JP2", 3, 8, false, true, 0, kPDFColorRGB},
      {"CMYK 8 bits reversible", 4, 8, false, false, 0, kPDFColorCMYK},
      {"RGB 8 bits irreversible", 3, 8, true, false, 3, kPDFColorRGB},
      {"gray 16 bits reversible", 1, 16, false, false, 0, kPDFColorGray},
      {"RGB 16 bits irreversible", 3, 16, true, true, 1, kPDFColorRGB},
  };
  for (const auto& c : cases) {
    const tJPXImage jpx = makeJPX(48, 40, c.components, c.precision, c.irreversible, c.jp2);
    tImageRecord record;
    const std::optional<string> decoded = imageFilter("JPXDecode", jpx.data, record.image, CDecodeParams());
    ASSERT_TRUE(decoded) << c.name;
    // One byte a sample at either precision: 16-bit gray also gives 1920 bytes.
    ASSERT_EQ(48u * 40 * c.components, decoded->size()) << c.name;
    const int difference = largestDifference(jpx, *decoded);
    RecordProperty(string("largest difference, ") + c.name, difference);
    EXPECT_LE(difference, c.tolerance) << c.name;
    EXPECT_EQ(48u, record.image->m_width);
    EXPECT_EQ(40u, record.image->m_height);
    EXPECT_EQ(c.kind, record.image->m_colorKind) << c.name;
  }
}

TEST(PDFImageFiltersTest, JPXFailsOnTwoComponentsDamageAndPastTheOutputLimit) {
  tImageRecord record;
  const tJPXImage two = makeJPX(48, 40, 2, 8, false, false);
  EXPECT_EQ(std::nullopt, imageFilter("JPXDecode", two.data, record.image, CDecodeParams())) << "two components";
  CTestHandle out;
  u32 width = 0, height = 0, components = 0;
  // The decoder itself accepts two components, so the refusal above is the filter's, which has no
  // colour kind for them.
  EXPECT_TRUE(decodeJPX(reinterpret_cast<const u8*>(two.data.data()), u32(two.data.size()), out.get(), &width, &height,
                        &components));
  EXPECT_EQ(2u, components);
  const tJPXImage rgb = makeJPX(64, 64, 3, 8, false, false);
  // Thirty bytes end inside the SIZ segment, before the component sizes.
  EXPECT_EQ(std::nullopt, imageFilter("JPXDecode", rgb.data.substr(0, 30), record.image, CDecodeParams())) << "cut";
  // The first four bytes are valid SOC and SIZ markers, so the failure comes from the header's
  // contents and not from an unknown signature.
  EXPECT_EQ(std::nullopt, imageFilter("JPXDecode", "\xFF\x4F\xFF\x51 garbage", record.image, CDecodeParams()));
  CScopedOutputLimit limit(64 * 64 * 3 - 1);
  EXPECT_EQ(std::nullopt, imageFilter("JPXDecode", rgb.data, record.image, CDecodeParams())) << "past the limit";
}

}  // namespace
