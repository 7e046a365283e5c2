// The Windows bitmap font reader (CCoffReader.h): the NE header, the
// resource table and the 16-bit version resource, whose blocks each hold
// a length, a value length, a zero-terminated key aligned to 4 bytes and
// the value, also aligned to 4.

#include "CCoffReader.h"

#include <cstring>
#include <string>

#include "CFontProperties.h"
#include "CXString.h"
#include "IAssetAccess.h"

namespace {

constexpr u64 kHeaderOffsetAt = 60;
constexpr u64 kResourceTableOffsetAt = 36;  // in the NE header
constexpr u16 kFontResource = 0x8008;
constexpr u16 kVersionResource = 0x8010;
constexpr u16 kLongestShift = 31;
constexpr size_t kLongestKey = 511;
constexpr u16 kLongestValue = 511;
constexpr u64 kLanguageKeyBytes = 9;  // "040904E4" and its zero

// The signature at the NE header's offset, "MZ" having been seen.
u16 signatureOf(CByteReader in) {
  in.seek(kHeaderOffsetAt);
  in.seek(in.readLE16());
  return in.readBE16();
}

bool startsWithMZ(CByteReader in) { return in.size() > 2 && in.readBE16() == 0x4D5A; }

void alignTo4(CByteReader* in) {
  if (in->offset() % 4) in->skip(4 - in->offset() % 4);
}

// A zero-terminated key of at most kLongestKey characters; fails the
// reader for a longer one.
std::string readKey(CByteReader* in) {
  std::string key;
  for (u8 c = in->readU8(); c && in->ok(); c = in->readU8()) {
    if (key.size() == kLongestKey) {
      in->fail();
      break;
    }
    key += char(c);
  }
  return key;
}

bool hasKey(const std::string& key, const char* name) { return key.compare(0, std::strlen(name), name) == 0; }

// A text value: UTF-8 up to its first zero byte.
CXString readValue(CByteReader* in, u16 length) {
  const u8* bytes = in->readBytes(length);
  CXString text;
  if (bytes) text.setChars(reinterpret_cast<const char*>(bytes), u32(strnlen(reinterpret_cast<const char*>(bytes), length)), "UTF-8");
  return text;
}

}  // namespace

int CCoffReader::isCoffBytes(const u8* bytes, u64 size) {
  const CByteReader in(bytes, size);
  if (!startsWithMZ(in)) return 0;
  const u16 signature = signatureOf(in);
  return signature == 0x4E45 || signature == 0x5045;
}

int CCoffReader::isCoff(IAssetAccess* asset) {
  // The NE header's offset is 16 bits: the signature lies in the first
  // 64 KiB and 2 bytes.
  std::vector<u8> head;
  u64 size = 0;
  return readHead(asset, 0x10002, &head, &size) && isCoffBytes(head.data(), head.size());
}

int CCoffReader::initialize(IAssetAccess* asset) {
  m_kind = kNone;
  m_fontOffset = m_versionOffset = m_versionLength = 0;
  if (!loadBytes(asset)) return 0;
  CByteReader in = bytes();
  if (startsWithMZ(in)) {
    const u16 signature = signatureOf(in);
    if (signature == 0x5045) m_kind = kPE;
    if (signature == 0x4E45) {
      m_kind = kNE;
      in.seek(kHeaderOffsetAt);
      const u64 header = in.readLE16();
      in.seek(header + kResourceTableOffsetAt);
      in.seek(header + in.readLE16());
      if (in.ok() && readResourceTable(in) && m_fontOffset) return 1;
    }
  }
  close();
  return 0;
}

int CCoffReader::readResourceTable(CByteReader in) {
  const u16 shift = in.readLE16();
  if (shift > kLongestShift) return 0;
  for (u16 type = in.readLE16(); type && in.ok(); type = in.readLE16()) {
    const u16 count = in.readLE16();
    in.skip(4);  // reserved
    for (u16 i = 0; i < count && in.ok(); ++i) {
      const u64 offset = u64(in.readLE16()) << shift;
      const u64 length = u64(in.readLE16()) << shift;
      in.skip(8);  // flags, ID, handle, usage
      if (type == kFontResource) m_fontOffset = offset;
      if (type == kVersionResource) {
        m_versionOffset = offset;
        m_versionLength = length;
      }
    }
  }
  // The resource names, each a length byte and its characters.
  for (u8 length = in.readU8(); length && in.ok(); length = in.readU8()) in.skip(length);
  return in.ok();
}

int CCoffReader::getFontProperties(CFontProperties* out) {
  if (!out || !m_versionOffset) return 0;
  CByteReader file = bytes();
  file.seek(m_versionOffset);
  CByteReader in = file.subReader(std::min(m_versionLength, file.left()));
  const u16 rootLength = in.readLE16();
  bool first = true;
  while (in.ok() && (first || in.offset() < rootLength)) {
    if (!first) in.skip(2);  // the block's length
    first = false;
    const u16 valueLength = in.readLE16();
    const std::string key = readKey(&in);
    alignTo4(&in);
    if (hasKey(key, "VS_VERSION_INFO")) {
      in.skip(valueLength);
    } else if (hasKey(key, "StringFileInfo")) {
      in.skip(4 + kLanguageKeyBytes);  // the string table's lengths and its language key
    } else if (valueLength > kLongestValue) {
      in.skip(valueLength);
    } else if (hasKey(key, "Comments")) {
      out->copyright = readValue(&in, valueLength);
    } else if (hasKey(key, "FileDescription")) {
      out->fullName = readValue(&in, valueLength);
    } else if (hasKey(key, "FileVersion")) {
      out->version = readValue(&in, valueLength);
    } else if (hasKey(key, "InternalName")) {
      out->fontName = readValue(&in, valueLength);
    } else if (hasKey(key, "LegalCopyright")) {
      const CXString value = readValue(&in, valueLength);
      if (out->copyright.isEmpty()) out->copyright = value;
    } else {
      in.skip(valueLength);
    }
    alignTo4(&in);
  }
  if (in.failed()) return 0;
  out->formatName = CXString("Windows Font");
  return 1;
}
