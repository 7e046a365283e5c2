// CHeifPicture: a HEIF file (HEIC, AVIF, or HEIF of another codec) read by
// libheif through the asset's data stream: its primary image (size, bit
// depth, alpha, colour profile, thumbnails), the other top-level images
// (a burst's, a live photo's still), and the Exif and XMP blocks of the
// primary image; pictures decoded and reduced to the size asked, from the
// embedded thumbnail where it is large enough. What libheif refuses or
// cannot decode is kept as its message, so that the filter can report it.

#ifndef HEIF_PICTURE_H
#define HEIF_PICTURE_H

#include <string>
#include <vector>

#include "OrvanTypes.h"

class IDataStream;
struct heif_context;
struct heif_image_handle;

// In the order of the filter's format table.
enum class tHeifFormat : unsigned { kHEIC, kHEIF, kAVIF, kCount };

// The format of the file in `stream` by its file-type box's brands;
// kCount when it is no HEIF file.
tHeifFormat heifFormatOf(IDataStream* stream);

struct tHeifColor {
  std::string iccProfile;  // the profile's bytes; empty when none
  // The colour description of an nclx box, 0 when there is none: the
  // codes of ISO/IEC 23091-2 (1 BT.709, 9 BT.2020, 12 Display P3; transfer
  // 16 PQ and 18 HLG are HDR).
  int primaries = 0, transfer = 0;
};

class CHeifPicture {
 public:
  // The widest or tallest picture libheif is let read.
  static constexpr int kMaxSide = 16384;
  // The most pixels of a picture decoded whole before it is reduced.
  static constexpr u64 kMaxDecodedPixels = u64(1) << 27;

  // Reads the file's structure (no picture is decoded); `format` is the
  // file's, as heifFormatOf tells it. REQUIRES: `size` is the stream's
  // size; the stream outlives this.
  CHeifPicture(IDataStream* stream, u64 size, tHeifFormat format);
  ~CHeifPicture();
  CHeifPicture(const CHeifPicture&) = delete;
  CHeifPicture& operator=(const CHeifPicture&) = delete;

  // Whether the primary image was found; else problem() says why.
  bool opened() const { return m_primary != nullptr; }
  // libheif's message of the first failure; empty when none.
  const std::string& problem() const { return m_problem; }

  u32 width() const;
  u32 height() const;
  int bitsPerChannel() const;
  bool hasAlpha() const;
  tHeifColor color() const;
  unsigned topLevelImages() const;
  // The metadata blocks of the primary image of `type` ("Exif", or
  // "mime" of content type "application/rdf+xml" for XMP), each whole;
  // an Exif block without the 4-byte offset before its TIFF header.
  std::vector<std::string> exifBlocks() const;
  std::vector<std::string> xmpBlocks() const;

  // The primary image (its first thumbnail when that is at least `side`
  // pixels on its longer side), reduced to fit a square of `side`,
  // packed RGB rows over white; false, with problem() set, when it
  // cannot be decoded.
  bool decode(u32 side, u32* width, u32* height, std::vector<u8>* rgb);

 private:
  std::vector<std::string> metadata(const char* type, const char* contentType) const;
  bool decodeHandle(heif_image_handle* handle, u32 side, u32* width, u32* height, std::vector<u8>* rgb);

  IDataStream* const m_stream;
  const u64 m_size;
  const tHeifFormat m_format;
  u64 m_position = 0;
  heif_context* m_context = nullptr;
  heif_image_handle* m_primary = nullptr;
  std::string m_problem;

  friend struct tHeifStreamReader;
};

#endif  // HEIF_PICTURE_H
