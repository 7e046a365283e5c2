// Test-only writer of the streams of Zeiss microscope images: typed values
// (a 16-bit type, then the payload), tags (a value, its id and attribute),
// tag streams, stored pictures of the picture class around a bitmap, and
// the "Image" storage of image items (header, pixel data and tags).

#ifndef COMPOUND_DOC_TESTS_ZEISS_FILE_BUILDER_H
#define COMPOUND_DOC_TESTS_ZEISS_FILE_BUILDER_H

#include <cstring>
#include <string>
#include <vector>

#include "CompoundFileBuilder.h"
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

// The header of an item's "Contents" as its fields say.
struct tItemHeader {
  u32 width = 0;
  u32 height = 0;
  u32 pixelFormat = 3;
  u32 bitsPerPixel = 8;
  u32 pageKey = 0;
  u32 channelKey = 0;
  u32 depth = 1;
  // What the raw words repeat of the width; the width unless set.
  u32 rawWidth = 0xFFFFFFFF;
};

inline std::string itemHeader(const tItemHeader& h) {
  using propertyset::le32;
  std::string bytes = int32Value(0x1000) + int32Value(2) + int32Value(0) + int32Value(0);
  for (u32 field : {h.width, h.height, h.depth, h.pixelFormat, u32(1), h.bitsPerPixel}) bytes += int32Value(field);
  bytes += int32Value(0) + value(65, counted(std::string(8, '\0') + le32(h.pageKey) + le32(h.channelKey)));
  for (int i = 0; i < 5; ++i) bytes += int32Value(0);
  const u32 rawWidth = h.rawWidth == 0xFFFFFFFF ? h.width : h.rawWidth;
  for (u32 word : {u32(0x10002000), rawWidth, h.height, h.depth, u32(0), h.pixelFormat, u32(0)}) bytes += le32(word);
  return bytes;
}

// Zlib-compressed pixel data after its marker and compressed size.
inline std::string zlibPixels(const std::string& compressed) {
  return std::string("\0WZL", 4) + propertyset::le32(u32(compressed.size())) + compressed;
}

struct tImageItem {
  std::string contents;
  // The channel colour tag of the item, when above 0 (0x00BBGGRR).
  u32 channelColor = 0;
};

// The root's "Image" storage: the image's tag data (valid bits, tag 531,
// when above 0) and the items "Item(0)", "Item(1)", ...
inline CompoundNode imageStorage(const std::vector<tImageItem>& items, u32 validBits = 0) {
  std::vector<CompoundNode> children;
  if (validBits > 0) {
    children.push_back(compoundStorage(
        u"Tags", {compoundStream(u"Contents", tagStream({tag(int32Value(validBits), 531)}, 0x20001000, false))}));
  }
  for (size_t n = 0; n < items.size(); ++n) {
    const std::string number = std::to_string(n);
    std::vector<CompoundNode> item = {compoundStream(u"Contents", items[n].contents)};
    if (items[n].channelColor > 0) {
      item.push_back(compoundStorage(
          u"Tags",
          {compoundStream(u"Contents", tagStream({tag(int32Value(items[n].channelColor), 1282)}, 0x20001000, false))}));
    }
    children.push_back(compoundStorage(u"Item(" + std::u16string(number.begin(), number.end()) + u")", item));
  }
  return compoundStorage(u"Image", children);
}

}  // namespace zeiss_test

#endif  // COMPOUND_DOC_TESTS_ZEISS_FILE_BUILDER_H
