// PNG: recognising PNG data, reading its header (pngUtils.h) and encoding
// pixel maps (CPixelMap::pixelMapToPNG) through libpng, which is loaded
// when the first image is encoded or decoded
// (platform/imaging/libpngLibrary.h).
//
// libpng is created with the version string of the installed library. Its
// error function jumps (longjmp) back into runGuarded, past the write step,
// libpng's own frames and the write callback: plain functions that hold no
// object with a destructor and throw nothing (noexcept). Objects that need
// one (the scratch row, the locked pixels) live above runGuarded.

#include <cstdio>
#include <cstring>

#include "CBaseDL.h"
#include "CPixelMap.h"
#include "CXString.h"
#include "IDataStream.h"
#include "platform/imaging/libpngLibrary.h"
#include "pngUtils.h"
#include "uerErrors.h"
#include "ummBytes.h"
#include "ummHandles.h"
#include "upmHelpers.h"

namespace {

const u8 kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Chunk length and type in front of the data, the CRC behind it.
constexpr u32 kChunkHeader = 8;
constexpr u32 kChunkCRC = 4;
constexpr u32 kHeaderChunkLength = 13;
// 72 dots per inch.
constexpr png_uint_32 kPixelsPerMetre = 2835;

bool isChunk(const u8* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Bits per pixel and colour flag of a colour type; false for unknown types.
bool describeColorType(u8 colorType, u32* bits, int* isColor) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
      *bits = 8, *isColor = 0;
      return true;
    case PNG_COLOR_TYPE_RGB:
      *bits = 24, *isColor = 1;
      return true;
    case PNG_COLOR_TYPE_PALETTE:
      *bits = 8, *isColor = 1;
      return true;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      *bits = 16, *isColor = 0;
      return true;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      *bits = 32, *isColor = 1;
      return true;
    default:
      return false;
  }
}

// ---- Writing

// The file's colour type and bit depth for a map; false for maps that
// cannot be written.
bool fileFormatOf(const CPixelMap* map, int* colorType, int* depth) {
  if (map->alignment != upmAlignByte) return false;
  *depth = 8;
  switch (map->bitsPerPixel) {
    case 1:
      *depth = 1;
      *colorType = PNG_COLOR_TYPE_GRAY;
      return true;
    case 8:
      *colorType = PNG_COLOR_TYPE_GRAY;
      return !map->isColor;
    case 16:
      *colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
      return true;
    case 24:
      *colorType = PNG_COLOR_TYPE_RGB;
      return true;
    case 32:
      *colorType = PNG_COLOR_TYPE_RGB_ALPHA;
      return true;
    default:
      return false;
  }
}

// The state of one encoding.
struct tWriter {
  const tPngCalls* libpng;
  png_structp png;
  png_infop info;
  unsigned char** handle;
  const CPixelMap* map;
  const u8* base;
  u8* scratch;  // a row as the file holds it
  int colorType;
  int depth;
};

void failToGuard(png_structp png, png_const_charp) { pngLoadedCalls().png_longjmp(png, 1); }
void dropWarning(png_structp, png_const_charp) {}

void appendToHandle(png_structp png, png_bytep data, size_t size) noexcept {
  const tPngCalls& libpng = pngLoadedCalls();
  auto* writer = static_cast<tWriter*>(libpng.png_get_io_ptr(png));
  if (size > kommMaxHandleSize || !ummAppendPtrToHdl(data, u32(size), writer->handle)) {
    libpng.png_error(png, "the handle cannot take the data");
  }
}

void flushNothing(png_structp) {}

// Row y as the file holds it: gray is brightness there (black is 0), the
// inverse of the map's gray index.
const u8* fileRow(const tWriter* writer, u32 y) {
  const CPixelMap* map = writer->map;
  const u8* row = writer->base + u64(y) * map->rowBytes;
  u8* out = writer->scratch;
  switch (map->bitsPerPixel) {
    case 1:
    case 8: {
      const u32 bytes = u32(CPixelMap::calculateRowBytes(map->width, map->bitsPerPixel, upmAlignByte));
      for (u32 i = 0; i < bytes; ++i) out[i] = u8(~row[i]);
      return out;
    }
    case 16:
      for (u64 i = 0; i < u64(map->width) * 2; i += 2) out[i] = u8(~row[i]), out[i + 1] = row[i + 1];
      return out;
    default:
      return row;
  }
}

void writeStep(void* argument) noexcept {
  auto* writer = static_cast<tWriter*>(argument);
  const tPngCalls* libpng = writer->libpng;
  const CPixelMap* map = writer->map;
  libpng->png_set_write_fn(writer->png, writer, appendToHandle, flushNothing);
  libpng->png_set_IHDR(writer->png, writer->info, map->width, map->height, writer->depth, writer->colorType,
                       PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  libpng->png_set_pHYs(writer->png, writer->info, kPixelsPerMetre, kPixelsPerMetre, PNG_RESOLUTION_METER);
  libpng->png_write_info(writer->png, writer->info);
  for (u32 y = 0; y < map->height; ++y) libpng->png_write_row(writer->png, fileRow(writer, y));
  libpng->png_write_end(writer->png, writer->info);
}

// ---- Reading

// The state of one decoding. The data are read as if the missing bytes of
// the final CRC followed them (`supplied`).
struct tReader {
  const tPngCalls* libpng;
  png_structp png;
  png_infop info;
  const u8* data;
  u32 size;
  u32 position;
  u32 supplied;  // bytes of kpngEndChunkCRC after the data
  CPixelMap* map;
  u8* base;
  bool palette;
  bool gray;
  char message[160];
};

// How many bytes of the CRC of an empty "IEND" chunk are missing at the end
// of the data: 0 unless the data end with that chunk and part of its CRC.
u32 missingEndCRC(const u8* data, u32 size) {
  static const u8 kEndChunk[kChunkHeader] = {0, 0, 0, 0, 'I', 'E', 'N', 'D'};
  for (u32 present = 0; present < kChunkCRC; ++present) {
    if (size >= kChunkHeader + present &&
        std::memcmp(data + size - present - kChunkHeader, kEndChunk, kChunkHeader) == 0 &&
        std::memcmp(data + size - present, kpngEndChunkCRC, present) == 0) {
      return kChunkCRC - present;
    }
  }
  return 0;
}

void failWithMessage(png_structp png, png_const_charp message) {
  const tPngCalls& libpng = pngLoadedCalls();
  auto* reader = static_cast<tReader*>(libpng.png_get_error_ptr(png));
  std::snprintf(reader->message, sizeof(reader->message), "%s", message ? message : "");
  libpng.png_longjmp(png, 1);
}

void readFromData(png_structp png, png_bytep out, size_t count) noexcept {
  const tPngCalls& libpng = pngLoadedCalls();
  auto* reader = static_cast<tReader*>(libpng.png_get_io_ptr(png));
  const u64 end = u64(reader->size) + reader->supplied;
  if (count > end - reader->position) libpng.png_error(png, "the PNG data end early");
  for (; count > 0; --count, ++reader->position) {
    const u32 at = reader->position;
    *out++ = at < reader->size ? reader->data[at] : kpngEndChunkCRC[kChunkCRC - reader->supplied + (at - reader->size)];
  }
}

// Asks libpng for 8-bit samples: 16-bit samples scaled down, gray below 8
// bits expanded, transparency turned into alpha. Palette images give their
// indices, a byte each, which expandPalette turns into colours. Returns the
// bits per pixel of the rows then read.
u32 requestRows(tReader* reader) noexcept {
  const tPngCalls* libpng = reader->libpng;
  png_structp png = reader->png;
  const int colorType = libpng->png_get_color_type(png, reader->info);
  const int depth = libpng->png_get_bit_depth(png, reader->info);
  if (depth == 16) libpng->png_set_scale_16(png);
  reader->palette = colorType == PNG_COLOR_TYPE_PALETTE;
  reader->gray = colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
  if (reader->palette) {
    libpng->png_set_packing(png);
    return libpng->png_get_valid(png, reader->info, PNG_INFO_tRNS) ? 32 : 24;
  }
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) libpng->png_set_expand_gray_1_2_4_to_8(png);
  const bool alpha = libpng->png_get_valid(png, reader->info, PNG_INFO_tRNS);
  if (alpha) libpng->png_set_tRNS_to_alpha(png);
  return 8 * (libpng->png_get_channels(png, reader->info) + (alpha ? 1 : 0));
}

void readStep(void* argument) noexcept {
  auto* reader = static_cast<tReader*>(argument);
  const tPngCalls* libpng = reader->libpng;
  png_structp png = reader->png;
  const CPixelMap* map = reader->map;
  libpng->png_set_read_fn(png, reader, readFromData);
  libpng->png_read_info(png, reader->info);
  const u32 bits = requestRows(reader);
  const int passes = libpng->png_set_interlace_handling(png);
  libpng->png_read_update_info(png, reader->info);
  if (libpng->png_get_image_width(png, reader->info) != map->width ||
      libpng->png_get_image_height(png, reader->info) != map->height || bits != map->bitsPerPixel ||
      libpng->png_get_rowbytes(png, reader->info) > map->rowBytes) {
    libpng->png_error(png, "the PNG image does not have the size and depth of the thumbnail");
  }
  for (int pass = 0; pass < passes; ++pass) {
    for (u32 y = 0; y < map->height; ++y) libpng->png_read_row(png, reader->base + u64(y) * map->rowBytes, nullptr);
  }
  libpng->png_read_end(png, nullptr);
}

// Replaces the palette indices at the start of each row by their colours
// (and alpha), from the last pixel back, so that no index is overwritten
// before it is read. 0 for an index beyond the palette.
int expandPalette(const tReader* reader) {
  png_colorp colors = nullptr;
  int count = 0;
  png_bytep alpha = nullptr;
  int alphaCount = 0;
  reader->libpng->png_get_PLTE(reader->png, reader->info, &colors, &count);
  reader->libpng->png_get_tRNS(reader->png, reader->info, &alpha, &alphaCount, nullptr);
  const CPixelMap* map = reader->map;
  const u32 step = map->bitsPerPixel / 8;
  for (u32 y = 0; y < map->height; ++y) {
    u8* row = reader->base + u64(y) * map->rowBytes;
    for (u32 x = map->width; x-- > 0;) {
      const u8 index = row[x];
      if (index >= count) return 0;
      u8* pixel = row + u64(x) * step;
      pixel[0] = colors[index].red, pixel[1] = colors[index].green, pixel[2] = colors[index].blue;
      if (step == 4) pixel[3] = index < alphaCount ? alpha[index] : 255;
    }
  }
  return 1;
}

// Turns gray brightness (black 0) into the map's gray indices.
void invertGray(const CPixelMap* map, u8* base) {
  const u32 step = map->bitsPerPixel / 8;
  for (u32 y = 0; y < map->height; ++y) {
    u8* pixel = base + u64(y) * map->rowBytes;
    for (u32 x = 0; x < map->width; ++x, pixel += step) *pixel = u8(~*pixel);
  }
}

// Runs step(argument): 1 when it returned, 0 when libpng's error function
// ended it.
int runGuarded(const tPngCalls* libpng, png_structp png, void (*step)(void*), void* argument) {
  if (setjmp(*libpng->png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) return 0;
  step(argument);
  return 1;
}

// ---- Reading the header

// Random access to the bytes of PNG data, for the chunk walk.
class CPNGSource {
 public:
  virtual ~CPNGSource() = default;
  virtual u64 size() const = 0;
  // Copies `length` bytes at `offset`; false when they are not all there.
  virtual bool read(u64 offset, void* out, u32 length) = 0;
};

class CPNGBufferSource final : public CPNGSource {
 public:
  CPNGBufferSource(const void* data, u32 size) : m_bytes(static_cast<const u8*>(data)), m_size(size) {}
  u64 size() const override { return m_size; }
  bool read(u64 offset, void* out, u32 length) override {
    if (offset > m_size || length > m_size - offset) return false;
    std::memcpy(out, m_bytes + offset, length);
    return true;
  }

 private:
  const u8* m_bytes;
  u64 m_size;
};

// Reads through the buffered data loader, so that a large file is walked
// without being read whole. Its own errors are silenced: any failure is a
// damaged PNG.
class CPNGStreamSource final : public CPNGSource {
 public:
  bool open(IDataStream* stream) {
    CuerSilentScope silent;
    return m_loader.setStream(stream, 0, kStreamBufferSize) && m_loader.getSize(&m_size);
  }
  u64 size() const override { return m_size; }
  bool read(u64 offset, void* out, u32 length) override {
    CuerSilentScope silent;
    return m_loader.setPos(offset) && m_loader.read(out, length);
  }

 private:
  static constexpr unsigned kStreamBufferSize = 32768;
  CBaseDL m_loader;
  unsigned long long m_size = 0;
};

// Walks the chunks up to "IEND" and reports the header chunk's facts.
int readPNGInfo(CPNGSource& source, u32* width, u32* height, u32* bits, int* isColor) {
  u8 signature[sizeof(kSignature)];
  if (!source.read(0, signature, sizeof(signature)) || !pngIsPNGBuffer(signature, sizeof(signature))) {
    return uerNoError(2020);
  }
  u8 header[kHeaderChunkLength];
  bool haveHeader = false;
  for (u64 chunk = sizeof(kSignature);;) {
    u8 chunkHeader[kChunkHeader];
    if (!source.read(chunk, chunkHeader, kChunkHeader)) return uerNoError(2020);
    const u32 length = ummReadBE32(chunkHeader);
    const u8* type = chunkHeader + 4;
    if (isChunk(type, "IEND")) break;
    const u64 next = chunk + kChunkHeader + length + kChunkCRC;
    if (next > source.size()) return uerNoError(2020);
    if (!haveHeader && isChunk(type, "IHDR")) {
      if (length < kHeaderChunkLength || !source.read(chunk + kChunkHeader, header, kHeaderChunkLength)) {
        return uerNoError(2020);
      }
      haveHeader = true;
    }
    chunk = next;
  }
  u32 depth;
  int color;
  if (!haveHeader || !describeColorType(header[9], &depth, &color)) return uerNoError(2020);
  if (width) *width = ummReadBE32(header);
  if (height) *height = ummReadBE32(header + 4);
  if (bits) *bits = depth;
  if (isColor) *isColor = color;
  return 1;
}

}  // namespace

const u8 kpngEndChunkCRC[4] = {0xAE, 0x42, 0x60, 0x82};

int pngIsPNGBuffer(const void* data, u32 size) {
  return size >= sizeof(kSignature) && std::memcmp(data, kSignature, sizeof(kSignature)) == 0;
}

int pngIsPNGStream(IDataStream* stream) {
  CuerSilentScope silent;
  u8 start[sizeof(kSignature)];
  return stream->setPos(0) == 0 && stream->read(start, sizeof(start)) == 0 && pngIsPNGBuffer(start, sizeof(start));
}

int pngGetInfoBuffer(const void* data, u32 size, u32* width, u32* height, u32* bits, int* isColor) {
  CPNGBufferSource source(data, size);
  return readPNGInfo(source, width, height, bits, isColor);
}

int pngGetInfoStream(IDataStream* stream, u32* width, u32* height, u32* bits, int* isColor) {
  CPNGStreamSource source;
  if (!source.open(stream)) return uerNoError(2020);
  return readPNGInfo(source, width, height, bits, isColor);
}

int CPixelMap::pixelMapToPNG(unsigned char** handle) {
  int colorType, depth;
  if (!fileFormatOf(this, &colorType, &depth)) return uerNoError(1003);
  upmScratch scratch;
  if (!pixels || !scratch.allocate(calculateRowBytes(width, bitsPerPixel, upmAlignByte))) return 0;
  CXString message;
  const tPngCalls* const libpng = pngCalls(&message);
  if (!libpng) return uerNoErrorParam(2000, &message);
  png_structp png = libpng->png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failToGuard, dropWarning);
  if (!png) return uerNoError(1000);
  png_infop info = libpng->png_create_info_struct(png);
  int written = 0;
  if (info) {
    upmPixelsLocked px(this);
    tWriter writer = {libpng, png, info, handle, this, px.base(), scratch.as<u8>(), colorType, depth};
    written = runGuarded(libpng, png, writeStep, &writer);
  }
  libpng->png_destroy_write_struct(&png, &info);
  return written;
}

int pngDecodeIntoPixelMap(const void* data, u32 size, CPixelMap* map) {
  tReader reader{};
  reader.data = static_cast<const u8*>(data);
  reader.size = size;
  reader.supplied = missingEndCRC(reader.data, size);
  reader.map = map;
  if (!map->pixels) return 0;
  CXString missing;
  reader.libpng = pngCalls(&missing);
  if (!reader.libpng) return uerNoErrorParam(2000, &missing);
  reader.png = reader.libpng->png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, failWithMessage, dropWarning);
  if (!reader.png) return uerNoError(1000);
  reader.info = reader.libpng->png_create_info_struct(reader.png);
  int decoded = 0;
  if (reader.info) {
    upmPixelsLocked px(map);
    reader.base = px.base();
    decoded = runGuarded(reader.libpng, reader.png, readStep, &reader);
    if (decoded && reader.palette && !expandPalette(&reader)) {
      std::snprintf(reader.message, sizeof(reader.message), "a palette index beyond the palette");
      decoded = 0;
    }
    if (decoded && reader.gray) invertGray(map, reader.base);
  }
  reader.libpng->png_destroy_read_struct(&reader.png, &reader.info, nullptr);
  if (decoded) return 1;
  CXString message(reader.message);
  return uerNoErrorParam(2020, &message);
}
