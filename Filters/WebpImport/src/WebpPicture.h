// CWebpPicture: a WebP file held in memory and taken apart by libwebp's
// demultiplexer: its canvas, frames, bitstream kind, alpha, and the EXIF,
// XMP and ICC chunks; and its first frame decoded at a reduced size onto
// the canvas, so that no decode holds more pixels than the picture it
// gives. Files cut short are taken apart as far as they reach.

#ifndef WEBP_PICTURE_H
#define WEBP_PICTURE_H

#include <string>
#include <vector>

#include "OrvanTypes.h"

class IDataStream;
struct WebPDemuxer;

class CWebpPicture {
 public:
  // The largest file held: a picture's data beyond are not read.
  static constexpr u64 kMaxFileBytes = u64(1) << 28;
  // The most pixels a decoded picture holds; a larger size asked is
  // reduced to it.
  static constexpr u64 kMaxDecodedPixels = u64(1) << 26;

  enum class tState {
    kNone,      // no WebP file: RIFF and WEBP are missing
    kDamaged,   // a WebP file whose chunks cannot be taken apart
    kCutShort,  // ends before the size its RIFF header states
    kTooLarge,  // larger than kMaxFileBytes
    kWhole,
  };

  // Reads `stream` whole (up to kMaxFileBytes) and takes it apart.
  explicit CWebpPicture(IDataStream* stream);
  ~CWebpPicture();
  CWebpPicture(const CWebpPicture&) = delete;
  CWebpPicture& operator=(const CWebpPicture&) = delete;

  tState state() const { return m_state; }
  // Whether the canvas is known (the header chunks were read).
  bool described() const { return m_width > 0 && m_height > 0; }
  u32 width() const { return m_width; }
  u32 height() const { return m_height; }
  u32 frames() const { return m_frames; }
  bool animated() const { return m_animated; }
  bool hasAlpha() const { return m_alpha; }
  // Whether the first frame's bitstream is lossless (VP8L).
  bool lossless() const { return m_lossless; }
  // Where the RIFF header's stated size ends, for a file cut short.
  u64 statedEnd() const { return m_statedEnd; }
  // The bytes of the chunk of `fourCC` ("EXIF", "XMP ", "ICCP"); empty
  // when the file has none.
  std::string chunk(const char* fourCC) const;

  // The first frame on the canvas at `width` x `height` pixels (at most
  // kMaxDecodedPixels), packed RGB rows, transparent pixels over white;
  // false when it cannot be decoded. REQUIRES: described().
  bool decodeFirstFrame(u32 width, u32 height, std::vector<u8>* rgb) const;

 private:
  std::vector<u8> m_bytes;
  WebPDemuxer* m_demux = nullptr;
  tState m_state = tState::kNone;
  u32 m_width = 0, m_height = 0, m_frames = 0;
  bool m_animated = false, m_alpha = false, m_lossless = false;
  u64 m_statedEnd = 0;
};

#endif  // WEBP_PICTURE_H
