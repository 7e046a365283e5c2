// The JPEG writer (JPEGWriter.h) over libjpeg-turbo. Relies on the
// Photoshop image resources of Import/src for the APP13 block.
//
// libjpeg reports an error by calling the error exit, which must not
// return: it jumps (longjmp) back to the setjmp in encode, past libjpeg's
// own frames and the destination manager's callbacks. Those, and encode
// itself, hold no object with a destructor and throw nothing, so the jump
// skips nothing that needs cleaning up; the row buffer, the resource block
// and the compressor's owner live in writePixmapToJPEG's frame, above
// encode, which the jump never leaves.

#include "JPEGWriter.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <jpeglib.h>

#include "IDataStream.h"
#include "Parameters.h"
#include "PhotoshopResources.h"
#include "PixmapAccess.h"
#include "ScopedHandle.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kLargestSide = 65535;
constexpr unsigned kDestinationBufferSize = 2048;
// Data bytes per marker: markers hold at most 65533, and 32000 is what
// readers of all three kinds expect.
constexpr u32 kMarkerDataSize = 32000;
constexpr u32 kLargestICCChunkCount = 255;

constexpr char kPhotoshopPrefix[] = "Photoshop 3.0";           // with its NUL, 14 bytes
constexpr char kICCPrefix[] = "ICC_PROFILE";                   // with its NUL, 12 bytes
constexpr char kXMPPrefix[] = "http://ns.adobe.com/xap/1.0/";  // with its NUL, 29 bytes

struct tErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

void errorExit(j_common_ptr compressor) { std::longjmp(reinterpret_cast<tErrorManager*>(compressor->err)->jump, 1); }
void ignoreMessage(j_common_ptr, int) {}

struct tDestination {
  jpeg_destination_mgr pub;
  IDataStream* stream;
  JOCTET buffer[kDestinationBufferSize];
};

void initDestination(j_compress_ptr compressor) {
  auto* destination = reinterpret_cast<tDestination*>(compressor->dest);
  destination->pub.next_output_byte = destination->buffer;
  destination->pub.free_in_buffer = kDestinationBufferSize;
}

boolean emptyOutputBuffer(j_compress_ptr compressor) {
  auto* destination = reinterpret_cast<tDestination*>(compressor->dest);
  if (destination->stream->write(destination->buffer, kDestinationBufferSize) != 0) {
    errorExit(reinterpret_cast<j_common_ptr>(compressor));
  }
  initDestination(compressor);
  return TRUE;
}

void termDestination(j_compress_ptr compressor) {
  auto* destination = reinterpret_cast<tDestination*>(compressor->dest);
  const size_t rest = kDestinationBufferSize - destination->pub.free_in_buffer;
  if (rest && destination->stream->write(destination->buffer, rest) != 0) {
    errorExit(reinterpret_cast<j_common_ptr>(compressor));
  }
}

struct tJPEGWrite {
  jpeg_compress_struct compressor;
  tErrorManager errors;
  tDestination destination;
  IPixmap* pixmap;
  unsigned width;
  unsigned height;
  int components;
  J_COLOR_SPACE colorSpace;
  int quality;
  u16 density;
  unsigned char** resources;  // the APP13 block
  unsigned char** xmp;
  unsigned char** icc;
  u8* row;
  u8* marker;  // room for a prefix and kMarkerDataSize bytes
};

// `data` in markers of `prefix` (with its NUL) and at most kMarkerDataSize
// bytes each.
void writeCutMarkers(tJPEGWrite* write, int code, const char* prefix, const u8* data, u32 size) {
  const size_t prefixSize = std::strlen(prefix) + 1;
  for (u32 at = 0; at < size; at += kMarkerDataSize) {
    const u32 piece = std::min(kMarkerDataSize, size - at);
    std::memcpy(write->marker, prefix, prefixSize);
    std::memcpy(write->marker + prefixSize, data + at, piece);
    jpeg_write_marker(&write->compressor, code, write->marker, unsigned(prefixSize + piece));
  }
}

void writeICCMarkers(tJPEGWrite* write) {
  const u32 size = handleBytes(write->icc);
  const u32 count = (size + kMarkerDataSize - 1) / kMarkerDataSize;
  // Sequence numbers and the count are single bytes.
  if (size == 0 || count > kLargestICCChunkCount) return;
  constexpr size_t kPrefixSize = sizeof kICCPrefix;
  for (u32 index = 0; index < count; ++index) {
    const u32 at = index * kMarkerDataSize;
    const u32 piece = std::min(kMarkerDataSize, size - at);
    std::memcpy(write->marker, kICCPrefix, kPrefixSize);
    write->marker[kPrefixSize] = u8(index + 1);
    write->marker[kPrefixSize + 1] = u8(count);
    std::memcpy(write->marker + kPrefixSize + 2, *write->icc + at, piece);
    jpeg_write_marker(&write->compressor, JPEG_APP0 + 2, write->marker, unsigned(kPrefixSize + 2 + piece));
  }
}

bool writeRows(tJPEGWrite* write) {
  const unsigned rowBytes = write->width * unsigned(write->components);
  for (unsigned y = 0; y < write->height; ++y) {
    if (!getPixmapPixelsInRect(write->pixmap, 0, y, write->width, y + 1, rowBytes, write->row)) return false;
    JSAMPROW rows[1] = {write->row};
    jpeg_write_scanlines(&write->compressor, rows, 1);
  }
  return true;
}

// REQUIRES: holds no object with a destructor (see the file's comment).
int encode(tJPEGWrite* write) {
  jpeg_compress_struct* compressor = &write->compressor;
  compressor->err = jpeg_std_error(&write->errors.pub);
  write->errors.pub.error_exit = errorExit;
  write->errors.pub.emit_message = ignoreMessage;
  if (setjmp(write->errors.jump)) return 0;
  jpeg_create_compress(compressor);
  write->destination.pub.init_destination = initDestination;
  write->destination.pub.empty_output_buffer = emptyOutputBuffer;
  write->destination.pub.term_destination = termDestination;
  compressor->dest = &write->destination.pub;
  compressor->image_width = write->width;
  compressor->image_height = write->height;
  compressor->input_components = write->components;
  compressor->in_color_space = write->colorSpace;
  jpeg_set_defaults(compressor);
  if (write->colorSpace == JCS_CMYK) jpeg_set_colorspace(compressor, JCS_YCCK);
  jpeg_set_quality(compressor, std::max(write->quality, 1), TRUE);
  compressor->write_JFIF_header = TRUE;
  compressor->density_unit = 1;
  compressor->X_density = compressor->Y_density = write->density;
  jpeg_start_compress(compressor, TRUE);
  writeCutMarkers(write, JPEG_APP0 + 13, kPhotoshopPrefix, *write->resources, handleBytes(write->resources));
  writeICCMarkers(write);
  if (const u32 size = handleBytes(write->xmp)) writeCutMarkers(write, JPEG_APP0 + 1, kXMPPrefix, *write->xmp, size);
  if (!writeRows(write)) return 0;
  jpeg_finish_compress(compressor);
  return write->destination.stream->flush() == 0 ? 1 : 0;
}

// Owns the compressor object once encode has made it.
class CCompressorOwner {
 public:
  explicit CCompressorOwner(jpeg_compress_struct* compressor) : m_compressor(compressor) {}
  ~CCompressorOwner() {
    if (m_compressor->mem) jpeg_destroy_compress(m_compressor);
  }
  CCompressorOwner(const CCompressorOwner&) = delete;
  CCompressorOwner& operator=(const CCompressorOwner&) = delete;

 private:
  jpeg_compress_struct* m_compressor;
};

// The image-resource block of APP13: the resolution and, when given, the
// IPTC block.
bool makeResources(double resolution, unsigned char** iptc, CScopedHandle* resources) {
  const auto fixed = u32(std::clamp(std::round(resolution * 65536), 0.0, 4294967295.0));
  const tPhotoshopResolution record = {fixed, 1, 5, fixed, 1, 5};
  return ommNewHdl(0, 0, resources->out()) && photoshopSetResInfo(record, resources->get()) &&
         (handleBytes(iptc) == 0 || photoshopSetAnpaHdl(iptc, resources->get()));
}

}  // namespace

int writePixmapToJPEG(IPixmap* pixmap, const CParameters& parameters, unsigned char** iptc, unsigned char** xmp,
                      unsigned char** icc, IDataStream* stream) {
  if (!pixmap || !stream) return 0;
  unsigned bitsPerPixel = 0, width = 0, height = 0;
  tICCColorSpace colorSpace = 0;
  if (!getPixmapInfo(pixmap, 1, &bitsPerPixel, &width, &height, &colorSpace)) return 0;
  const unsigned delivered = deliveredBitsPerPixel(bitsPerPixel, colorSpace);
  if (width < 1 || width > kLargestSide || height < 1 || height > kLargestSide ||
      (delivered != 8 && delivered != 24 && delivered != 32)) {
    return uerNoError(kPixelRecastParameterError);
  }
  auto write = std::unique_ptr<tJPEGWrite>(new (std::nothrow) tJPEGWrite());
  const std::unique_ptr<u8[]> row(new (std::nothrow) u8[size_t(width) * (delivered / 8)]);
  const std::unique_ptr<u8[]> marker(new (std::nothrow) u8[64 + kMarkerDataSize]);
  CScopedHandle resources;
  if (!write || !row || !marker) return uerNoError(1000);
  if (!makeResources(parameters.m_resolution, iptc, &resources)) return 0;
  write->pixmap = pixmap;
  write->width = width;
  write->height = height;
  write->components = int(delivered / 8);
  write->colorSpace = delivered == 8 ? JCS_GRAYSCALE : delivered == 24 ? JCS_RGB : JCS_CMYK;
  write->quality = int(parameters.m_jpegQuality) * 10;
  write->density = u16(std::clamp(std::lround(parameters.m_resolution), 0L, 65535L));
  write->resources = resources.get();
  write->xmp = xmp;
  write->icc = icc;
  write->row = row.get();
  write->marker = marker.get();
  write->destination.stream = stream;
  CCompressorOwner owner(&write->compressor);
  return encode(write.get());
}
