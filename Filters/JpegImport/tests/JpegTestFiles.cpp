// The test files of the JPEG filter (JpegTestFiles.h).

#include "JpegTestFiles.h"

#include "JPEGTestImages.h"

namespace {

// The segments of an encoded image behind start-of-image, without APP0.
std::string withoutAPP0(const std::string& jpeg) {
  std::string rest;
  size_t at = 2;
  while (at + 4 <= jpeg.size() && u8(jpeg[at]) == 0xFF && u8(jpeg[at + 1]) >= 0xE0 && u8(jpeg[at + 1]) <= 0xEF) {
    const size_t length = size_t(u8(jpeg[at + 2])) << 8 | u8(jpeg[at + 3]);
    if (u8(jpeg[at + 1]) != 0xE0) rest += jpeg.substr(at, 2 + length);
    at += 2 + length;
  }
  return rest + jpeg.substr(at);
}

}  // namespace

std::string le16(u32 value) { return {char(value), char(value >> 8)}; }
std::string le32(u32 value) { return le16(value) + le16(value >> 16); }

JpegFile::JpegFile(u32 width, u32 height, u32 bits) : JpegFile(encodedImage(width, height, bits)) {}

JpegFile::JpegFile(const std::string& jpeg) : m_image(withoutAPP0(jpeg)) {}

JpegFile JpegFile::headerOnly(u8 frameMarker, u32 width, u32 height, u8 components) {
  JpegFile file;
  file.m_image = ::headerOnly(frameSegment(frameMarker, height, width, components)).substr(2);
  return file;
}

JpegFile& JpegFile::segment(u8 marker, const std::string& payload) {
  m_segments += writtenSegment(marker, payload);
  return *this;
}

JpegFile& JpegFile::jfif(u8 unit, u32 x, u32 y, u8 thumbnailWidth, u8 thumbnailHeight, const std::string& pixels) {
  return segment(0xE0, std::string("JFIF\0\x01\x02", 7) + char(unit) + be16(x) + be16(y) + char(thumbnailWidth) +
                           char(thumbnailHeight) + pixels);
}

JpegFile& JpegFile::jfxx(u8 code, const std::string& data) {
  return segment(0xE0, std::string("JFXX\0", 5) + char(code) + data);
}

JpegFile& JpegFile::exif(const std::string& tiff) { return segment(0xE1, std::string("Exif\0\0", 6) + tiff); }

JpegFile& JpegFile::xmp(const std::string& packet) {
  return segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) + packet);
}

JpegFile& JpegFile::icc(const std::string& profile) {
  return segment(0xE2, std::string("ICC_PROFILE\0\x01\x01", 14) + profile);
}

JpegFile& JpegFile::photoshop(const std::string& resources) {
  return segment(0xED, std::string("Photoshop 3.0\0", 14) + resources);
}

JpegFile& JpegFile::comment(const std::string& text) { return segment(0xFE, text); }

std::string JpegFile::bytes(const std::string& prefix, const std::string& suffix) const {
  return prefix + "\xFF\xD8" + m_segments + m_image + suffix;
}

std::string exifBlock(const std::vector<tExifEntry>& entries) {
  const u32 dataStart = u32(8 + 2 + 12 * entries.size() + 4);
  std::string ifd = "II" + le16(42) + le32(8) + le16(u32(entries.size()));
  std::string data;
  for (const tExifEntry& entry : entries) {
    ifd += le16(entry.tag) + le16(entry.type) + le32(entry.count);
    if (entry.value.size() <= 4) {
      ifd += entry.value + std::string(4 - entry.value.size(), '\0');
    } else {
      ifd += le32(dataStart + u32(data.size()));
      data += entry.value;
    }
  }
  return ifd + le32(0) + data;
}

tExifEntry exifShort(u16 tag, u16 value) { return {tag, 3, 1, le16(value)}; }

tExifEntry exifRational(u16 tag, u32 numerator, u32 denominator) {
  return {tag, 5, 1, le32(numerator) + le32(denominator)};
}

tExifEntry exifXPText(u16 tag, const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text + u'\0') bytes += le16(unit);
  return {tag, 1, u32(bytes.size()), bytes};
}

std::string iptcTrailer(const std::string& iptc, u32 dataOffset, bool littleEndian) {
  const auto n32 = [&](u32 value) { return littleEndian ? le32(value) : be16(value >> 16) + be16(value); };
  const auto n16 = [&](u32 value) { return littleEndian ? le16(value) : be16(value); };
  const std::string tag = littleEndian ? "AXS*" : "AXS!";
  const u32 directory = dataOffset + u32(iptc.size());
  const std::string entries = "CPTI" + n32(0) + n32(0) + n32(0x49505443) + n32(u32(iptc.size())) + n32(dataOffset);
  // 'CPTI' is not 'IPTC' in either order: the first entry is skipped.
  return iptc + tag + n16(0) + n16(2) + n32(0) + entries + tag + n32(directory) + n32(0);
}
