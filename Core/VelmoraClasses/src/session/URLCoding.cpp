// Percent coding of the texts in item URIs (CUtils.h): every byte of the
// UTF-8 form but the unreserved ones becomes "%XX"; decoding also reads the
// "%uXXXX" form of single UTF-16 units.

#include <string>
#include <vector>

#include "CUtils.h"

namespace {

// Bytes of the UTF-8 form that stay as they are.
bool isUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' ||
         byte == '.' || byte == '_' || byte == '~';
}

bool isHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendUTF8(unsigned codePoint, std::string* bytes) {
  if (codePoint < 0x80) {
    bytes->push_back(char(codePoint));
    return;
  }
  const int trailing = codePoint < 0x800 ? 1 : codePoint < 0x10000 ? 2 : 3;
  static const unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
  bytes->push_back(char(kLead[trailing] | (codePoint >> (6 * trailing))));
  for (int shift = 6 * (trailing - 1); shift >= 0; shift -= 6)
    bytes->push_back(char(0x80 | ((codePoint >> shift) & 0x3F)));
}

// The UTF-8 form of the units; false for a lone surrogate, which has none.
bool utf8Of(const unsigned short* units, u32 count, std::string* bytes) {
  for (u32 i = 0; i < count; ++i) {
    unsigned codePoint = units[i];
    if (isHighSurrogate(codePoint) && i + 1 < count && isLowSurrogate(units[i + 1])) {
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (isHighSurrogate(codePoint) || isLowSurrogate(codePoint)) {
      return false;
    }
    appendUTF8(codePoint, bytes);
  }
  return true;
}

// The value of `count` hexadecimal digits (either case) at `text`, or -1.
int hexValue(const unsigned short* text, unsigned count) {
  int value = 0;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned short c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

bool isUnitMarker(unsigned short c) { return c == 'u' || c == 'U'; }

// Whether the text holds a "%u" escape, stepping over each "%XX" whole.
// A '%' that ends the text fails (`valid`).
bool usesUnitEscapes(const unsigned short* text, unsigned length, bool* valid) {
  bool units = false;
  for (unsigned i = 0; i < length;) {
    if (text[i] != '%') {
      ++i;
      continue;
    }
    if (i + 1 == length) {
      *valid = false;
      return false;
    }
    if (isUnitMarker(text[i + 1])) {
      units = true;
      i += 6;
    } else {
      i += 3;
    }
  }
  *valid = true;
  return units;
}

// Each "%XX" one byte, every other character its low 8 bits; the bytes are
// UTF-8. Short texts decode without allocating.
int decodeBytes(const unsigned short* text, unsigned length, CXString* decoded) {
  constexpr unsigned kFixedBytes = 255;
  char fixed[kFixedBytes];
  std::vector<char> grown;
  char* bytes = fixed;
  if (length > kFixedBytes) {
    grown.resize(length);
    bytes = grown.data();
  }
  unsigned count = 0;
  for (unsigned i = 0; i < length; ++i) {
    if (text[i] != '%') {
      bytes[count++] = char(text[i] & 0xFF);
      continue;
    }
    const int value = i + 2 < length ? hexValue(text + i + 1, 2) : -1;
    if (value < 0) return 0;
    bytes[count++] = char(value);
    i += 2;
  }
  decoded->setChars(bytes, count, "UTF-8");
  return 1;
}

// "%uXXXX" and "%XX" each one unit; what was decoded before a failure stays.
int decodeUnits(const unsigned short* text, unsigned length, CXString* decoded) {
  *decoded = CXString();
  unsigned runStart = 0;
  for (unsigned i = 0; i < length;) {
    if (text[i] != '%') {
      ++i;
      continue;
    }
    decoded->append(text + runStart, i - runStart);
    const bool unit = i + 1 < length && isUnitMarker(text[i + 1]);
    const unsigned digits = unit ? 4 : 2;
    const unsigned first = i + (unit ? 2 : 1);
    const int value = first + digits <= length ? hexValue(text + first, digits) : -1;
    if (value < 0) return 0;
    const unsigned short decodedUnit = static_cast<unsigned short>(value);
    decoded->append(&decodedUnit, 1);
    i = runStart = first + digits;
  }
  decoded->append(text + runStart, length - runStart);
  return 1;
}

}  // namespace

int encodeURLString(const CXString& text, CXString* encoded) {
  u32 count = 0;
  const unsigned short* const units = text.getUCharPtrReadOnly(&count);
  std::string bytes;
  if (units && !utf8Of(units, count, &bytes)) return 0;
  static const char kHex[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (isUnreserved(byte)) {
      result.push_back(c);
    } else {
      result += {'%', kHex[byte >> 4], kHex[byte & 0x0F]};
    }
  }
  *encoded = CXString(result.c_str());
  return 1;
}

int decodeURLString(const unsigned short* text, unsigned int length, CXString* decoded) {
  bool valid = false;
  const bool units = usesUnitEscapes(text, length, &valid);
  if (!valid) return 0;
  return units ? decodeUnits(text, length, decoded) : decodeBytes(text, length, decoded);
}
