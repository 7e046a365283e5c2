// EXIF blocks for the tests (ExifTestBlocks.h).

#include "ExifTestBlocks.h"

namespace {

template <class Value, class Element>
void setValues(Exiv2::ExifData& tags, const char* key, std::initializer_list<Element> elements) {
  Value value;
  for (const Element& element : elements) value.value_.push_back(element);
  tags[key].setValue(&value);
}

void setBytes(Exiv2::ExifData& tags, const char* key, Exiv2::TypeId type, const std::string& bytes) {
  Exiv2::DataValue value(type);
  value.read(reinterpret_cast<const Exiv2::byte*>(bytes.data()), long(bytes.size()), Exiv2::invalidByteOrder);
  tags[key].setValue(&value);
}

std::string le16(u32 value) { return {char(value), char(value >> 8)}; }
std::string le32(u32 value) { return le16(value & 0xFFFF) + le16(value >> 16); }

}  // namespace

std::string encodedBlock(const Exiv2::ExifData& tags, Exiv2::ByteOrder order) {
  Exiv2::Blob blob;
  Exiv2::ExifParser::encode(blob, order, tags);
  return std::string(blob.begin(), blob.end());
}

Exiv2::ExifData decodedTags(const std::string& block) {
  Exiv2::ExifData tags;
  Exiv2::ExifParser::decode(tags, reinterpret_cast<const Exiv2::byte*>(block.data()), u32(block.size()));
  return tags;
}

Exiv2::ExifData cameraTags() {
  Exiv2::ExifData tags;
  tags["Exif.Image.Make"] = "Velmora Optics";
  tags["Exif.Image.Model"] = "VX-1";
  tags["Exif.Image.DateTime"] = "2024:02:29 13:05:00";
  tags["Exif.Photo.DateTimeOriginal"] = "2024:02:29 13:06:00";
  tags["Exif.Photo.DateTimeDigitized"] = "2024:02:29 13:07:00";
  tags["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
  tags["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
  tags["Exif.Photo.ExposureBiasValue"] = Exiv2::Rational(-2, 3);
  tags["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
  setValues<Exiv2::UShortValue, u16>(tags, "Exif.Photo.FocalLengthIn35mmFilm", {75});
  setValues<Exiv2::UShortValue, u16>(tags, "Exif.Photo.ISOSpeedRatings", {400, 800});
  setBytes(tags, "Exif.Photo.UserComment", Exiv2::undefined, std::string("ASCII\0\0\0Harbour at dawn", 23));
  setValues<Exiv2::URationalValue, Exiv2::URational>(tags, "Exif.GPSInfo.GPSLatitude", {{48, 1}, {51, 1}, {2400, 100}});
  tags["Exif.GPSInfo.GPSLatitudeRef"] = "S";
  setValues<Exiv2::URationalValue, Exiv2::URational>(tags, "Exif.GPSInfo.GPSLongitude", {{2, 1}, {21, 1}, {700, 100}});
  tags["Exif.GPSInfo.GPSLongitudeRef"] = "W";
  setValues<Exiv2::URationalValue, Exiv2::URational>(tags, "Exif.GPSInfo.GPSAltitude", {{35, 1}});
  setBytes(tags, "Exif.GPSInfo.GPSAltitudeRef", Exiv2::unsignedByte, std::string(1, '\1'));
  return tags;
}

Exiv2::ExifData cameraTagsWithExtras() {
  Exiv2::ExifData tags = cameraTags();
  tags["Exif.Image.Make"] = "Velmora Test Works";
  setBytes(tags, "Exif.Photo.MakerNote", Exiv2::undefined, std::string("VLMR\0\x01\x02\x03 maker bytes\xFE\xFF", 22));
  // 0xC7F1 is a private tag that no table of Exiv2 names.
  Exiv2::ExifKey privateTag(0xC7F1, "Photo");
  Exiv2::ULongValue privateValue;
  privateValue.value_ = {7, 11, 13};
  tags.add(privateTag, &privateValue);
  Exiv2::ExifThumb thumbnail(tags);
  const std::string jpeg = "\xFF\xD8\xFF\xD9 small thumbnail";
  thumbnail.setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(jpeg.data()), long(jpeg.size()));
  return tags;
}

std::string emptyStructure() { return std::string("II*\0\x08\0\0\0\0\0\0\0\0\0", 14); }

std::string laidStructure(const std::vector<tLaidEntry>& entries, u32 nextIFD) {
  std::string bytes = std::string("II*\0", 4) + le32(8) + le16(u32(entries.size()));
  for (const tLaidEntry& entry : entries) bytes += le16(entry.tag) + le16(entry.type) + le32(entry.count) + le32(entry.value);
  return bytes + le32(nextIFD);
}
