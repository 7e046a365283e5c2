// The SketchUp model reader (SKPReader.h).

#include "SKPReader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "CByteReader.h"

namespace {

constexpr u64 kShortestFile = 65;
constexpr char kModelText[] = "SketchUp Model";
constexpr u64 kModelLength = sizeof kModelText - 1;
constexpr u64 kLongestVersion = 15;
constexpr u16 kMark = 0xFEFF;
constexpr u16 kSwappedMark = 0xFFFE;
constexpr char kVersionMapClass[] = "CVersionMap";
constexpr u32 kVersionMapWindow = sizeof kVersionMapClass - 1;
constexpr u64 kVersionMapSearchEnd = 1000;
constexpr char kVersionMapEnd[] = "End-Of-Version-Map";
constexpr u64 kVersionMapEndLength = sizeof kVersionMapEnd - 1;
// New-class tag 0xFFFF, schema, name length, "CDib".
constexpr u32 kDibWindow = 10;
constexpr u64 kDibSizeSkip = 4;
constexpr u64 kFailedParse = 1;

bool isMark(u16 value) { return value == kMark || value == kSwappedMark; }

}  // namespace

u16 CSKPReader::unicodeUnit(const std::string& bytes, u64 at) const {
  CByteReader reader(bytes.data(), bytes.size());
  reader.seek(at);
  return reader.read16(m_bigEndian);
}

bool CSKPReader::recogniseUnicode() {
  std::string head;
  if (!readAt(0, 4 + 2 * kModelLength + 4, &head)) return false;
  const u16 mark = CByteReader(head.data(), head.size()).readLE16();
  if (!isMark(mark)) return false;
  m_bigEndian = mark == kSwappedMark;
  if (unicodeUnit(head, 2) >> 8 != kModelLength) return false;
  for (u64 index = 0; index < kModelLength; ++index) {
    if (unicodeUnit(head, 4 + 2 * index) != u16(u8(kModelText[index]))) return false;
  }
  const u64 versionMark = 4 + 2 * kModelLength;
  const u64 length = unicodeUnit(head, versionMark + 2) >> 8;
  std::string version;
  if (!isMark(unicodeUnit(head, versionMark)) || length > kLongestVersion ||
      !readAt(versionMark + 4, 2 * length, &version))
    return false;
  std::u16string units;
  for (u64 index = 0; index < length; ++index) units += char16_t(unicodeUnit(version, 2 * index));
  m_version = CXString(reinterpret_cast<const unsigned short*>(units.c_str()));
  // Counted in characters, as the archive's writer did; the searches that
  // follow slide over the difference.
  m_bodyStart = versionMark + 4 + length;
  m_unicode = true;
  return true;
}

bool CSKPReader::recognisePlain() {
  std::string head, version;
  if (!readAt(0, 2 + kModelLength, &head) || u8(head[0]) != kModelLength ||
      head.compare(1, kModelLength, kModelText) != 0)
    return false;
  const u64 length = u8(head[1 + kModelLength]);
  if (length > kLongestVersion || !readAt(2 + kModelLength, length, &version)) return false;
  m_version = version.c_str();
  m_bodyStart = 2 + kModelLength + length;
  m_unicode = false;
  m_bigEndian = false;
  return true;
}

int CSKPReader::recognise() {
  if (fileSize() < kShortestFile || !(recogniseUnicode() || recognisePlain())) return 0;
  const u32 length = m_version.length();
  if (length >= 2 && m_version.charAt(0) == '{' && m_version.charAt(length - 1) == '}') {
    m_version = m_version.substring(1, length - 2);
  }
  return 1;
}

bool CSKPReader::skipToVersionMap(u64* at) const {
  u64 found = 0;
  if (m_bodyStart + kVersionMapWindow < kVersionMapSearchEnd &&
      find(m_bodyStart, kVersionMapSearchEnd - kVersionMapWindow + 1, kVersionMapWindow,
           [](const u8* window) { return std::memcmp(window, kVersionMapClass, kVersionMapWindow) == 0; },
           &found)) {
    *at = found + kVersionMapWindow;
    return true;
  }
  // Not found: the parse goes on behind the last window searched, which
  // must lie in the file.
  *at = std::max<u64>(m_bodyStart + kVersionMapWindow, kVersionMapSearchEnd);
  return *at <= fileSize();
}

bool CSKPReader::findBitmap(u64 from) {
  u64 tag = 0;
  if (!find(from, fileSize(), kDibWindow,
            [](const u8* window) {
              return window[0] == 0xFF && window[1] == 0xFF && std::memcmp(window + 6, "CDib", 4) == 0;
            },
            &tag))
    return false;
  std::string size;
  if (!readAt(tag + kDibWindow + kDibSizeSkip, 4, &size)) return false;
  const u64 offset = tag + kDibWindow + kDibSizeSkip + 4;
  const u64 length = CByteReader(size.data(), size.size()).readLE32();
  if (length <= kFailedParse || length > fileSize() - offset) return false;
  m_dibOffset = offset;
  m_dibSize = length;
  return true;
}

int CSKPReader::parseNonUnicode() {
  u64 at = 0;
  if (!skipToVersionMap(&at)) return 0;
  std::string name;
  for (;;) {
    if (!readAt(at, 1, &name)) return 0;
    const u64 length = u8(name[0]);
    if (!readAt(at + 1, length, &name)) return 0;
    at += 1 + length + 4;
    if (at > fileSize()) return 0;
    if (length == kVersionMapEndLength && name == kVersionMapEnd) break;
  }
  return findBitmap(at);
}

int CSKPReader::skipUnicodeMarkerDefinition(u64 at, u64* consumed) {
  *consumed = 0;
  std::string unit;
  if (!readAt(at, 2, &unit)) return 0;
  *consumed = 2;
  if (!isMark(unicodeUnit(unit, 0)) || !readAt(at + 2, 2, &unit)) return 0;
  const u64 entry = 4 + 2 * u64(unicodeUnit(unit, 0) >> 8) + 4;
  if (entry > fileSize() - at) return 0;
  *consumed = entry;
  return 1;
}

int CSKPReader::parseUnicode() {
  u64 at = 0, consumed = 0;
  if (!skipToVersionMap(&at)) return 0;
  while (skipUnicodeMarkerDefinition(at, &consumed)) at += consumed;
  return findBitmap(at + consumed);
}

int CSKPReader::getImageDataStream(IDataStream** out) {
  *out = nullptr;
  if (m_dibSize == 0 && !(m_unicode ? parseUnicode() : parseNonUnicode())) m_dibSize = kFailedParse;
  if (m_dibSize == kFailedParse) return 0;
  return subStream(m_dibOffset, m_dibSize, out);
}
