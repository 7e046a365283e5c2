// CPBMUtils: the header parser and row decoder of the portable-anymap
// family: bitmaps (P1 ASCII, P4 binary), grey maps (P2, P5), pixel maps
// (P3, P6) and the float maps (Pf grey, PF colour). It reads the asset's
// data stream through a window of 8192 bytes and the bounded reader.
//
// Rows come out in the system's formats, one call per row in file order:
//   bitmaps      1 bit, most significant bit first, 1 black
//   grey, Pf     8 bits, complemented (0 white)
//   pixel, PF    24-bit RGB
// Samples are never stretched to 0-255: a maximum of 15 leaves samples
// between 0 and 15; with a maximum of 256 or more a sample's high byte is
// kept. A float f gives the integer part of 255 f + 0.5, 255 above that
// and 0 for negative values and NaN; float maps store little-endian floats
// when their scale is negative.
//
// A parser lives on the stack of one call; one thread uses it.

#ifndef PNM_IMPORT_PBM_UTILS_H
#define PNM_IMPORT_PBM_UTILS_H

#include <memory>

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"

// The variant character minus '0'.
enum tPBMType : int {
  kPBMAsciiBitmap = 1,
  kPBMAsciiGrey = 2,
  kPBMAsciiPixel = 3,
  kPBMBitmap = 4,
  kPBMGrey = 5,
  kPBMPixel = 6,
  kPBMFloatPixel = 'F' - '0',
  kPBMFloatGrey = 'f' - '0',
};

// Whether `stream` is longer than 3 bytes and begins with P, a variant
// character that `formatIndex` takes (0: 1 and 4; 1: 2, 5 and f; 2: 3, 6
// and F) and a blank.
bool isPBMOfFormat(IDataStream* stream, unsigned formatIndex);

class CPBMUtils {
 public:
  CPBMUtils() = default;
  CPBMUtils(const CPBMUtils&) = delete;
  CPBMUtils& operator=(const CPBMUtils&) = delete;

  // Takes the asset's data stream and parses the header; whether it holds
  // a known variant, sizes not 0, a maximum of at most 65535 and, for a
  // binary raster, all of its bytes (an ASCII raster: the fewest bytes
  // its samples can take). Nothing is sized before that test.
  bool initialize(IAssetAccess* access);

  tPBMType type() const { return m_type; }
  u32 width() const { return m_width; }
  u32 height() const { return m_height; }
  // 1, 8 or 24.
  unsigned outputBits() const;
  u64 outputRowBytes() const { return (u64(outputBits()) * m_width + 7) / 8; }
  // Whether the rows are stored bottom row first (the float maps).
  bool bottomRowFirst() const { return m_type == kPBMFloatPixel || m_type == kPBMFloatGrey; }

  // Positions at the raster's first row. REQUIRES: a successful
  // initialize.
  void gotoImageData();
  // Decodes the next row into `row`, outputRowBytes() long; false when the
  // raster ends or holds a value the variant does not allow (a P1 digit
  // other than 0 or 1).
  bool readImageRow(u8* row);

 private:
  // The byte at the position, loading the next window when needed; false
  // at the end of the data.
  bool peek(u8* byte);
  void advance() { m_window.skip(1); }
  void skipNonReadables();
  // A decimal number after blanks and comment lines; false when no digit
  // follows or it passes 32 bits.
  bool readAsciiULong(u32* value);
  bool readAsciiFloat64(double* value);
  // `count` raw bytes of the raster.
  bool readBytes(u8* out, u64 count);
  u64 storedRowBytes() const;
  u64 sampleCount() const;
  u8 reduce(u32 value) const;

  CInterfacePtr<IDataStream> m_stream;
  u64 m_size = 0;
  u8 m_buffer[8192] = {};
  u64 m_windowStart = 0;
  CByteReader m_window;
  tPBMType m_type = kPBMBitmap;
  u32 m_width = 0, m_height = 0;
  u32 m_maximum = 1;
  double m_scale = 1.0;
  u64 m_rasterOffset = 0;
  std::unique_ptr<u8[]> m_stored;  // one stored row of a binary raster
};

#endif  // PNM_IMPORT_PBM_UTILS_H
