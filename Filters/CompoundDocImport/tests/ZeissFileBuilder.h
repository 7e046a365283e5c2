// Test-only writer of the streams of Zeiss microscope images: typed values
// (a 16-bit type, then the payload), tags (a value, its id and attribute),
// tag streams, and stored pictures of the picture class around a bitmap.

#ifndef COMPOUND_DOC_TESTS_ZEISS_FILE_BUILDER_H
#define COMPOUND_DOC_TESTS_ZEISS_FILE_BUILDER_H

#include <cstring>
#include <string>
#include <vector>

#include "PropertySetBuilder.h"

namespace zeiss_test {

// {0BE35204-8F91-11CE-9DE3-00AA004BB851} as stored.
inline const std::string kPictureClass("\x04\x52\xE3\x0B\x91\x8F\xCE\x11\x9D\xE3\x00\xAA\x00\x4B\xB8\x51", 16);

inline std::string value(u16 type, const std::string& payload) { return propertyset::le16(type) + payload; }
inline std::string int32Value(u32 number) { return value(3, propertyset::le32(number)); }
inline std::string counted(const std::string& bytes) { return propertyset::le32(u32(bytes.size())) + bytes; }
inline std::string real64(double number) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &number, 8);
  return bytes;
}
inline std::string utf16(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) bytes += propertyset::le16(unit);
  return bytes;
}
// A UTF-16 text value with its terminating zero.
inline std::string textValue(const std::u16string& text) {
  return value(8, counted(utf16(text) + std::string(2, '\0')));
}
inline std::string realValue(double number) { return value(5, real64(number)); }
inline std::string tag(const std::string& valueBytes, u32 tagId, u32 attribute = 0) {
  return valueBytes + int32Value(tagId) + int32Value(attribute);
}
// A tag stream: (for "Tags" 16 bytes first) the version value, the count
// of `tags`, the tags.
inline std::string tagStream(const std::vector<std::string>& tags, u32 version = 0x20001000, bool prefix = true) {
  std::string bytes = (prefix ? std::string(16, '\0') : "") + int32Value(version) + int32Value(u32(tags.size()));
  for (const std::string& one : tags) bytes += one;
  return bytes;
}

}  // namespace zeiss_test

#endif  // COMPOUND_DOC_TESTS_ZEISS_FILE_BUILDER_H
