// ID3 text decoding (ID3Text.h).

#include "ID3Text.h"

#include <vector>

namespace {

// ISO 8859-1 maps each byte to the code point of the same number.
CXString latin1(const u8* data, u64 length) {
  std::vector<unsigned short> units;
  for (u64 i = 0; i < length && data[i]; ++i) units.push_back(data[i]);
  CXString text;
  text.append(units.data(), u32(units.size()));
  return text;
}

// Units of two bytes each, up to the first zero unit.
CXString utf16(const u8* data, u64 length, bool bigEndian) {
  std::vector<unsigned short> units;
  for (u64 i = 0; i + 1 < length; i += 2) {
    const unsigned short unit = bigEndian ? u16(data[i] << 8 | data[i + 1]) : u16(data[i + 1] << 8 | data[i]);
    if (!unit) break;
    units.push_back(unit);
  }
  CXString text;
  text.append(units.data(), u32(units.size()));
  return text;
}

// Text without a mark is taken in little-endian order, unless most of its
// first units, read so, are above 255 while their low bytes are zero: the
// writer then stored it big-endian.
bool looksSwapped(const u8* data, u64 length) {
  const u64 examined = length / 2 < 10 ? length / 2 : 10;
  u64 high = 0, lowSet = 0;
  for (u64 i = 0; i < examined; ++i) {
    const u16 unit = u16(data[2 * i + 1] << 8 | data[2 * i]);
    if (unit > 255) ++high;
    if (unit & 0xFF) ++lowSet;
  }
  return high > lowSet && high > examined / 2;
}

}  // namespace

int getUStringFromData(const u8* data, u64 length, u8 encoding, CXString* text) {
  switch (encoding) {
    case kID3Latin1:
      *text = latin1(data, length);
      return 1;
    case kID3UTF16WithMark:
      if (length % 2 || length <= 2) return 0;
      if (data[0] == 0xFF && data[1] == 0xFE) {
        *text = utf16(data + 2, length - 2, false);
      } else if (data[0] == 0xFE && data[1] == 0xFF) {
        *text = utf16(data + 2, length - 2, true);
      } else {
        return 0;
      }
      return 1;
    case kID3UTF16NoMark:
      if (length % 2 || length == 0) return 0;
      *text = utf16(data, length, looksSwapped(data, length));
      return 1;
    case kID3UTF8: {
      u64 end = 0;
      while (end < length && data[end]) ++end;
      text->setChars(reinterpret_cast<const char*>(data), u32(end), "UTF-8");
      return 1;
    }
    default:
      return 0;
  }
}

CXString id3Version1Text(const u8* data, u64 length) {
  u64 end = 0;
  while (end < length && data[end]) ++end;
  while (end > 0 && (data[end - 1] == ' ' || data[end - 1] == '\t' || data[end - 1] == '\n' || data[end - 1] == '\r')) {
    --end;
  }
  return latin1(data, end);
}
