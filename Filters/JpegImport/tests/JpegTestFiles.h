// JPEG files for the tests of the JPEG filter, all made by the tests: the
// base library's encoder gives the image, its marker writer the metadata
// segments (JPEGTestImages.h), jpegtran the progressive and
// arithmetic-coded forms (JPEGTestData.h); EXIF blocks, JFIF thumbnails,
// Photoshop resources and IPTC trailers are laid byte by byte.

#ifndef JPEG_IMPORT_TESTS_JPEG_TEST_FILES_H
#define JPEG_IMPORT_TESTS_JPEG_TEST_FILES_H

#include <string>
#include <vector>

#include "OrvanTypes.h"

// Little-endian bytes.
std::string le16(u32 value);
std::string le32(u32 value);

// A JPEG file: the encoded image without the encoder's APP0 segment, and
// the segments added in front of its other segments, in call order.
class JpegFile {
 public:
  // `bits` as encodedImage takes them: 8 grey, 24 RGB, 32 CMYK.
  JpegFile(u32 width, u32 height, u32 bits = 24);
  // Over an encoded image (the metadata segments are added to it).
  explicit JpegFile(const std::string& jpeg);
  // A file of start-of-image, the segments and a scan header only: for
  // frame kinds the encoder does not make.
  static JpegFile headerOnly(u8 frameMarker, u32 width, u32 height, u8 components);

  JpegFile& segment(u8 marker, const std::string& payload);
  // APP0 "JFIF": version 1.02, the unit and densities, and a thumbnail of
  // `thumbnailWidth` x `thumbnailHeight` with the RGB bytes `pixels`.
  JpegFile& jfif(u8 unit, u32 x, u32 y, u8 thumbnailWidth = 0, u8 thumbnailHeight = 0,
                 const std::string& pixels = "");
  // APP0 "JFXX" with the extension code (0x10 JPEG, 0x11 palette, 0x13 RGB)
  // and its data (the size bytes in front for 0x11 and 0x13).
  JpegFile& jfxx(u8 code, const std::string& data);
  JpegFile& exif(const std::string& tiff);
  JpegFile& xmp(const std::string& packet);
  JpegFile& icc(const std::string& profile);
  JpegFile& photoshop(const std::string& resources);
  JpegFile& comment(const std::string& text);

  // The file, with `prefix` in front and `suffix` behind.
  std::string bytes(const std::string& prefix = "", const std::string& suffix = "") const;

 private:
  JpegFile() = default;

  std::string m_segments;
  std::string m_image;  // from the byte behind start-of-image
};

// One entry of the first IFD of a little-endian EXIF block: its value is
// placed behind the IFD unless it fits in the entry's 4 bytes.
struct tExifEntry {
  u16 tag;
  u16 type;  // 1 BYTE, 3 SHORT, 5 RATIONAL
  u32 count;
  std::string value;
};

// A little-endian TIFF block with the entries in its first IFD.
std::string exifBlock(const std::vector<tExifEntry>& entries);
tExifEntry exifShort(u16 tag, u16 value);
tExifEntry exifRational(u16 tag, u32 numerator, u32 denominator);
// An XP text tag (UTF-16 little-endian with its zero, as BYTE).
tExifEntry exifXPText(u16 tag, const std::u16string& text);

// The IPTC trailer appended behind a file: `iptc` placed first, then the
// directory with one 'IPTC' entry, then the 12-byte tail. `dataOffset` is
// where the data lie in the whole file (the file's size); `littleEndian`
// picks "AXS*" or "AXS!".
std::string iptcTrailer(const std::string& iptc, u32 dataOffset, bool littleEndian);

#endif  // JPEG_IMPORT_TESTS_JPEG_TEST_FILES_H
