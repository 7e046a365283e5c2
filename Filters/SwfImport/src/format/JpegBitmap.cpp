// JPEG bitmaps through libjpeg with a source of our own: it hands libjpeg
// up to two parts of the movie's bytes in turn (the movie's tables, then a
// tag's data) through a 1024-byte buffer, and an end-of-image marker once
// they are spent, so that data cut short end the decode instead of reading
// on. libjpeg's error exit jumps back (longjmp) into decodeGuarded, past
// libjpeg's frames and the source's callbacks only: those hold no object
// with a destructor, and all the state they touch lives in a JpegDecode
// record of the caller's frame.

#include "JpegBitmap.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "BitmapData.h"
#include "ReaderValues.h"

namespace {

constexpr size_t kBufferSize = 1024;
constexpr JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

struct JpegSource {
  jpeg_source_mgr pub;
  CByteReader parts[2];
  int part;
  bool filled;  // whether the first fill happened
  JOCTET buffer[kBufferSize];
};

struct JpegErrors {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

struct JpegDecode {
  jpeg_decompress_struct info;
  JpegErrors errors;
  JpegSource source;
  _MemoryIO* io;
  _ddImage* image;
};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info) {
  auto* source = reinterpret_cast<JpegSource*>(info->src);
  while (source->part < 2 && source->parts[source->part].atEnd()) ++source->part;
  if (source->part == 2) {
    // Spent: an end-of-image marker ends whatever libjpeg was reading.
    std::memcpy(source->buffer, kEndOfImage, sizeof kEndOfImage);
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
  }
  CByteReader& part = source->parts[source->part];
  const size_t n = part.left() < kBufferSize ? static_cast<size_t>(part.left()) : kBufferSize;
  part.copyBytes(source->buffer, n);
  // Data that begin with an end-of-image marker before the start of image
  // are read as an empty tables-only datastream first.
  if (!source->filled && n >= 4 && source->buffer[0] == 0xFF && source->buffer[1] == JPEG_EOI &&
      source->buffer[2] == 0xFF && source->buffer[3] == 0xD8) {
    source->buffer[1] = 0xD8;
    source->buffer[3] = JPEG_EOI;
  }
  source->filled = true;
  source->pub.next_input_byte = source->buffer;
  source->pub.bytes_in_buffer = n;
  return TRUE;
}

void skipInput(j_decompress_ptr info, long count) {
  jpeg_source_mgr* source = info->src;
  if (count <= 0) return;
  auto n = static_cast<size_t>(count);
  while (n > source->bytes_in_buffer) {
    n -= source->bytes_in_buffer;
    fillInput(info);
  }
  source->next_input_byte += n;
  source->bytes_in_buffer -= n;
}

[[noreturn]] void exitByJump(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }

// libjpeg's warnings and messages are dropped: a damaged bitmap is no
// reason to write to the process's error stream.
void dropMessage(j_common_ptr) {}

// 1 when one of the first two datastreams held an image header.
int readImageHeader(j_decompress_ptr info) {
  int result = jpeg_read_header(info, FALSE);
  if (result != JPEG_HEADER_OK) result = jpeg_read_header(info, TRUE);
  return result == JPEG_HEADER_OK ? 1 : 0;
}

// The decode proper. Runs under the jump of decodeGuarded; every value it
// leaves lives in the record.
void decodeSteps(JpegDecode* decode) {
  jpeg_decompress_struct* info = &decode->info;
  jpeg_create_decompress(info);
  info->src = &decode->source.pub;
  if (readImageHeader(info) != 1) return;
  info->out_color_space = JCS_RGB;
  // Made before libjpeg allocates for the image, so that a size the image
  // refuses costs nothing more.
  if (!isBitmapSizeAccepted(info->image_width, info->image_height)) return;
  decode->image =
      dd_newImage(static_cast<int>(info->image_width), static_cast<int>(info->image_height), decode->io->mallocFunc);
  if (decode->image == nullptr) return;
  jpeg_start_decompress(info);
  if (info->output_components != 3 || info->output_width != info->image_width ||
      info->output_height != info->image_height) {
    info->err->msg_code = JERR_BAD_IN_COLORSPACE;
    info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
  }
  JSAMPARRAY row =
      (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, info->output_width * 3, 1);
  while (info->output_scanline < info->output_height) {
    const int y = static_cast<int>(info->output_scanline);
    if (jpeg_read_scanlines(info, row, 1) != 1) break;
    for (JDIMENSION x = 0; x < info->output_width; ++x) {
      const JSAMPLE* rgb = row[0] + x * 3;
      ddImage_setPixel(decode->image, static_cast<int>(x), y,
                       uint32_t{rgb[0]} << 24 | uint32_t{rgb[1]} << 16 | uint32_t{rgb[2]} << 8 | 0xFF);
    }
  }
  jpeg_finish_decompress(info);
}

// 1 when the steps returned, 0 when libjpeg's error exit ended them.
int decodeGuarded(JpegDecode* decode) {
  if (setjmp(decode->errors.jump) != 0) return 0;
  decodeSteps(decode);
  return 1;
}

_ddImage* decodeParts(_MemoryIO* io, CByteReader first, CByteReader second) {
  // Large (the buffer and libjpeg's state), and so not on the stack.
  auto* decode = static_cast<JpegDecode*>(io->loggedMalloc(sizeof(JpegDecode), io));
  if (decode == nullptr) return nullptr;
  std::memset(static_cast<void*>(decode), 0, sizeof *decode);
  decode->io = io;
  decode->info.err = jpeg_std_error(&decode->errors.pub);
  decode->errors.pub.error_exit = exitByJump;
  decode->errors.pub.output_message = dropMessage;
  JpegSource& source = decode->source;
  source.pub.init_source = initSource;
  source.pub.fill_input_buffer = fillInput;
  source.pub.skip_input_data = skipInput;
  source.pub.resync_to_restart = jpeg_resync_to_restart;
  source.pub.term_source = termSource;
  source.parts[0] = first;
  source.parts[1] = second;
  const bool decoded = decodeGuarded(decode) == 1;
  jpeg_destroy_decompress(&decode->info);
  _ddImage* image = decode->image;
  if (!decoded && image != nullptr) {
    dd_destroyImage(image, io->freeFunc);
    image = nullptr;
  }
  io->loggedFree(decode, io);
  return image;
}

// The next length bytes of the reader, or what is left.
CByteReader takeBytes(_ddReader* reader, uint64_t length) {
  byteAlign(reader);
  const u64 left = reader->bytes.left();
  return reader->bytes.subReader(left < length ? left : length);
}

}  // namespace

_ddImage* readJpegImage(_ddReader* reader, uint32_t length) {
  return decodeParts(reader->memoryIO, takeBytes(reader, length), CByteReader());
}

void readJpegTables(_ddReader* reader, _ddJpegTables* tables) {
  byteAlign(reader);
  const u64 left = reader->bytes.left();
  tables->data = reader->bytes.readBytes(left);
  tables->length = static_cast<uint32_t>(left);
}

_ddImage* readBitsJpegImage(_ddReader* reader, const _ddJpegTables& tables, int* id) {
  *id = readUInt16(reader);
  const CByteReader tableBytes = tables.data != nullptr ? CByteReader(tables.data, u64(tables.length)) : CByteReader();
  return decodeParts(reader->memoryIO, tableBytes, takeBytes(reader, reader->bytes.left()));
}

void readDefineBitsJpeg(_ddReader* reader, const _ddJpegTables& tables) {
  int id = 0;
  _ddImage* image = readBitsJpegImage(reader, tables, &id);
  defineBitmap(reader, id, image);
}

_ddImage* readBitsJpeg2Image(_ddReader* reader, int* id) {
  *id = readUInt16(reader);
  return readJpegImage(reader, static_cast<uint32_t>(reader->bytes.left()));
}

void readDefineBitsJpeg2(_ddReader* reader) {
  int id = 0;
  _ddImage* image = readBitsJpeg2Image(reader, &id);
  defineBitmap(reader, id, image);
}

_ddImage* readBitsJpeg3Image(_ddReader* reader, int* id) {
  *id = readUInt16(reader);
  const uint32_t jpegLength = readUInt32(reader);
  _ddImage* image = readJpegImage(reader, jpegLength);
  if (image == nullptr) return nullptr;
  const int width = ddImage_getWidth(image);
  const int height = ddImage_getHeight(image);
  // Alpha the data do not deliver stays opaque, showing the colours as the
  // JPEG data gave them.
  unsigned char* alpha = inflateBitmapData(reader, uint64_t(width) * uint64_t(height) + 1272, 0xFF);
  _MemoryIO* io = reader->memoryIO;
  if (alpha == nullptr) {
    dd_destroyImage(image, io->freeFunc);
    return nullptr;
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t a = alpha[size_t(y) * size_t(width) + size_t(x)];
      if (a == 255) continue;
      const uint32_t c = ddImage_getPixel(image, x, y);
      const uint32_t r = (c >> 24) * a >> 8;
      const uint32_t g = (c >> 16 & 0xFF) * a >> 8;
      const uint32_t b = (c >> 8 & 0xFF) * a >> 8;
      ddImage_setPixel(image, x, y, r << 24 | g << 16 | b << 8 | (255 * a >> 8));
    }
  }
  io->freeFunc(alpha);
  return image;
}

void readDefineBitsJpeg3(_ddReader* reader) {
  int id = 0;
  _ddImage* image = readBitsJpeg3Image(reader, &id);
  defineBitmap(reader, id, image);
}
