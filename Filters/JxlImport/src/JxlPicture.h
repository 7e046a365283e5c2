// CJxlPicture: a JPEG XL file (a bare codestream or the box container) held
// in memory and read by libjxl: its size (upright, as libjxl turns it),
// samples, alpha, frames and colour profile, the Exif and XMP boxes
// (decompressed where Brotli-compressed), and its first frame decoded and
// reduced to the size asked. Files cut short or damaged are read as far as
// they reach, and say so.

#ifndef JXL_PICTURE_H
#define JXL_PICTURE_H

#include <string>
#include <vector>

#include "OrvanTypes.h"

class IDataStream;

class CJxlPicture {
 public:
  // The largest file held.
  static constexpr u64 kMaxFileBytes = u64(1) << 28;
  // The most pixels a picture may have to be decoded: the frame is
  // decoded whole before it is reduced.
  static constexpr u64 kMaxDecodedPixels = u64(1) << 25;

  enum class tState {
    kNone,      // no JPEG XL file
    kDamaged,   // libjxl refuses it
    kCutShort,  // it ends before the codestream or a box does
    kTooLarge,  // larger than kMaxFileBytes
    kWhole,
  };

  // Reads `stream` whole (up to kMaxFileBytes) and its header and boxes;
  // no frame is decoded.
  explicit CJxlPicture(IDataStream* stream);

  tState state() const { return m_state; }
  bool described() const { return m_width > 0 && m_height > 0; }
  u32 width() const { return m_width; }
  u32 height() const { return m_height; }
  u32 bitsPerSample() const { return m_bits; }
  u32 colorChannels() const { return m_colorChannels; }
  bool hasAlpha() const { return m_alpha; }
  bool animated() const { return m_animated; }
  // The ICC profile of the original colour space, where the file has one.
  const std::string& iccProfile() const { return m_iccProfile; }
  // The Exif boxes without the 4-byte offset before their TIFF header,
  // and the XMP ("xml ") boxes.
  const std::vector<std::string>& exifBlocks() const { return m_exif; }
  const std::vector<std::string>& xmpBlocks() const { return m_xmp; }

  // The first frame reduced to fit a square of `side`, packed RGB rows
  // over white; false when it cannot be decoded (too large, damaged, or
  // cut short: the state then says so). REQUIRES: described().
  bool decode(u32 side, u32* width, u32* height, std::vector<u8>* rgb);

 private:
  void readHeaderAndBoxes();
  // Whether a top-level box of the container runs past the end.
  bool boxCutShort() const;

  std::vector<u8> m_bytes;
  tState m_state = tState::kNone;
  u32 m_width = 0, m_height = 0, m_bits = 0, m_colorChannels = 0;
  bool m_alpha = false, m_animated = false;
  std::string m_iccProfile;
  std::vector<std::string> m_exif, m_xmp;
};

#endif  // JXL_PICTURE_H
