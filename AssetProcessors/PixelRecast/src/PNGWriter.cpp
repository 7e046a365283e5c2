// The PNG writer (PNGWriter.h) over libpng.
//
// libpng reports an error by calling the error function, which must not
// return: it jumps (longjmp) back to the setjmp in encode, past libpng's
// own frames and the stream callbacks. Those, and encode itself, hold no
// object with a destructor and throw nothing, so the jump skips nothing
// that needs cleaning up; the row buffer and the library objects are owned
// by writePixmapToPNG's frame, above encode, which the jump never leaves.

#include "PNGWriter.h"

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

#include <png.h>

#include "IDataStream.h"
#include "IPixmap.h"
#include "Parameters.h"
#include "PixmapAccess.h"
#include "ScopedHandle.h"
#include "uerErrors.h"

namespace {

struct tPNGWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  IPixmap* pixmap = nullptr;
  const CParameters* parameters = nullptr;
  unsigned char** xmp = nullptr;
  unsigned char** icc = nullptr;
  IDataStream* stream = nullptr;
  unsigned width = 0;
  unsigned height = 0;
  unsigned bitsPerPixel = 0;  // of the delivered rows
  u8* row = nullptr;
  u64 rowBytes = 0;
  // The XMP packet with a NUL behind it, as libpng takes text.
  char* xmpText = nullptr;
};

void failWithError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

void writeData(png_structp png, png_bytep data, png_size_t length) {
  auto* write = static_cast<tPNGWrite*>(png_get_io_ptr(png));
  if (write->stream->write(data, length) != 0) png_error(png, "stream write failed");
}

void flushData(png_structp png) {
  auto* write = static_cast<tPNGWrite*>(png_get_io_ptr(png));
  if (write->stream->flush() != 0) png_error(png, "stream flush failed");
}

int colorTypeOf(unsigned bitsPerPixel) {
  switch (bitsPerPixel) {
    case 24:
      return PNG_COLOR_TYPE_RGB;
    case 32:
      return PNG_COLOR_TYPE_RGB_ALPHA;
    case 16:
      return PNG_COLOR_TYPE_GRAY_ALPHA;
    default:
      return PNG_COLOR_TYPE_GRAY;
  }
}

void setMetadata(tPNGWrite* write) {
  const CParameters& parameters = *write->parameters;
  // Dots per inch to pixels per metre.
  const auto perMetre = png_uint_32(std::lround(parameters.m_resolution / 2.54 * 100));
  png_set_pHYs(write->png, write->info, perMetre, perMetre, PNG_RESOLUTION_METER);
  if (const u32 size = handleBytes(write->icc)) {
    png_set_iCCP(write->png, write->info, "ICCProfile", PNG_COMPRESSION_TYPE_BASE, *write->icc, size);
  }
  if (write->xmpText) {
    png_text text = {};
    text.compression = PNG_ITXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("XML:com.adobe.xmp");
    text.text = write->xmpText;
    text.itxt_length = std::strlen(write->xmpText);
    png_set_text(write->png, write->info, &text, 1);
  }
  const int rate = parameters.m_compressionRate;
  if (rate >= 0 && rate <= 9) png_set_compression_level(write->png, rate);
}

// The rows of every pass; gray+alpha rows get their ink amounts turned into
// the luminance PNG stores.
bool writeRows(tPNGWrite* write, int passes) {
  for (int pass = 0; pass < passes; ++pass) {
    for (unsigned y = 0; y < write->height; ++y) {
      if (!getPixmapPixelsInRect(write->pixmap, 0, y, write->width, y + 1, unsigned(write->rowBytes), write->row)) {
        return false;
      }
      if (write->bitsPerPixel == 16) {
        for (u64 i = 0; i < write->rowBytes; i += 2) write->row[i] = u8(~write->row[i]);
      }
      png_write_row(write->png, write->row);
    }
  }
  return true;
}

// REQUIRES: holds no object with a destructor (see the file's comment).
int encode(tPNGWrite* write) {
  if (setjmp(png_jmpbuf(write->png))) return 0;
  png_set_write_fn(write->png, write, writeData, flushData);
  // A profile that libpng finds unsound is left out with a warning rather
  // than ending the whole image: a source's broken profile must not make
  // its conversion fail.
  png_set_benign_errors(write->png, 1);
  png_set_IHDR(write->png, write->info, write->width, write->height, write->bitsPerPixel == 1 ? 1 : 8,
               colorTypeOf(write->bitsPerPixel),
               write->parameters->m_interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  setMetadata(write);
  png_write_info(write->png, write->info);
  const int passes = png_set_interlace_handling(write->png);
  if (!writeRows(write, passes)) return 0;
  png_write_end(write->png, write->info);
  return 1;
}

// Owns the library objects for the length of one write.
class CPNGWriteStruct {
 public:
  explicit CPNGWriteStruct(tPNGWrite* write) : m_write(write) {
    write->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failWithError, ignoreWarning);
    if (write->png) write->info = png_create_info_struct(write->png);
  }
  ~CPNGWriteStruct() {
    if (m_write->png) png_destroy_write_struct(&m_write->png, m_write->info ? &m_write->info : nullptr);
  }
  CPNGWriteStruct(const CPNGWriteStruct&) = delete;
  CPNGWriteStruct& operator=(const CPNGWriteStruct&) = delete;

  bool made() const { return m_write->png && m_write->info; }

 private:
  tPNGWrite* m_write;
};

}  // namespace

int writePixmapToPNG(IPixmap* pixmap, const CParameters& parameters, unsigned char** xmp, unsigned char** icc,
                     IDataStream* stream) {
  tPNGWrite write;
  write.pixmap = pixmap;
  write.parameters = &parameters;
  write.icc = icc;
  write.stream = stream;
  unsigned bitsPerPixel = 0;
  tICCColorSpace colorSpace = 0;
  if (!pixmap || !stream || !getPixmapInfo(pixmap, 0, &bitsPerPixel, &write.width, &write.height, &colorSpace)) {
    return 0;
  }
  if (write.width == 0 || write.height == 0 || stream->setSize(0) != 0) return 0;
  write.bitsPerPixel = deliveredBitsPerPixel(bitsPerPixel, colorSpace);
  write.rowBytes = pixmapRowBytes(write.width, write.bitsPerPixel);
  if (write.rowBytes > 0xFFFFFFFFu) return 0;
  const std::unique_ptr<u8[]> row(new (std::nothrow) u8[write.rowBytes]);
  std::unique_ptr<char[]> xmpText;
  if (const u32 size = handleBytes(xmp)) {
    xmpText.reset(new (std::nothrow) char[size + 1]);
    if (xmpText) {
      std::memcpy(xmpText.get(), *xmp, size);
      xmpText[size] = 0;
    }
  }
  if (!row || (handleBytes(xmp) && !xmpText)) {
    uerNoError(1000);
    return 0;
  }
  write.row = row.get();
  write.xmpText = xmpText.get();
  CPNGWriteStruct library(&write);
  if (!library.made()) return 0;
  return encode(&write);
}
