// The sfnt font reader (CSfntReader.h): the table directory and the texts
// of the `name` table, decoded by platform and encoding.

#include "CSfntReader.h"

#include <cstdio>
#include <string>
#include <utility>

#include "CFontProperties.h"
#include "CXString.h"
#include "FontResources.h"
#include "FourCharCode.h"
#include "uerErrors.h"

namespace {

constexpr u64 kKindBytes = 5;
constexpr u16 kPlatformMacintosh = 1;
constexpr u16 kPlatformWindows = 3;

// Macintosh encoding IDs 0 to 31 by the name of their converter.
const char* const kMacEncodings[32] = {
    "mac",        "japanese", "big5",      "korean",  "arabic",   "hebrew",      "greek",   "cyrillic",
    "symbol",     "devanagari", "gurmukhi", "gujarati", "oriya",  "bengali",     "tamil",   "telugu",
    "kannada",    "malayalam", "sinhalese", "burmese", "khmer",   "thailaotian", "georgian", "armenian",
    "chinese",    "tibetan",  "mongolian", "geez",    "slavic",   "vietnamese",  "sindhi",  ""};

// Windows encoding IDs by the name of their converter; empty for the IDs
// without one.
const char* windowsEncoding(u16 encoding) {
  static const char* const kNames[] = {"Symbol", "UCS-2", "Shift-JIS", "PRC", "Big5", "Wansung", "Johab"};
  if (encoding < std::size(kNames)) return kNames[encoding];
  return encoding == 10 ? "UCS-4" : "";
}

// The member a name ID fills; null for the IDs not kept.
CXString* memberOf(CFontProperties* out, u16 nameID) {
  switch (nameID) {
    case 0: return &out->copyright;
    case 1: return &out->family;
    case 2: return &out->subfamily;
    case 3: return &out->uniqueIdentifier;
    case 4: return &out->fullName;
    case 5: return &out->version;
    case 6: return &out->postScriptName;
    case 8: return &out->manufacturer;
    case 9: return &out->designer;
    case 10: return &out->description;
    case 11: return &out->vendorURL;
    case 12: return &out->designerURL;
    case 13: return &out->licenceDescription;
    case 14: return &out->licenceURL;
    case 19: return &out->sampleText;
    default: return nullptr;
  }
}

// UTF-16 big-endian bytes, length / 2 units.
CXString fromUTF16BE(const u8* bytes, u32 length) {
  CByteReader in(bytes, length);
  std::u16string units;
  for (u32 i = 0; i < length / 2; ++i) units += char16_t(in.readBE16());
  CXString text;
  text.setUChars(reinterpret_cast<const unsigned short*>(units.data()), u32(units.size()), 0);
  return text;
}

// The bytes decoded by the converter `name`; empty when it has none or
// cannot decode them.
CXString fromNamedEncoding(const u8* bytes, u32 length, const std::string& name) {
  CXString text;
  if (name.empty() || length == 0) return text;
  // A converter ICU does not have is usual for the rarer encodings: the
  // record is then left out, not reported.
  CuerSilentScope silent;
  text.setChars(reinterpret_cast<const char*>(bytes), length, name.c_str());
  return text;
}

}  // namespace

tSfntType CSfntReader::kindOf(const u8* bytes, u64 size) {
  if (size < kKindBytes) return kSfntNone;
  const u32 tag = CByteReader(bytes, size).readBE32();
  if (tag == 0x00010000 || tag == "true"_4cc || tag == "ttcf"_4cc || tag == "typ1"_4cc || tag == 0x00020000)
    return kSfntTrueType;
  return tag == "OTTO"_4cc ? kSfntOpenType : kSfntNone;
}

int CSfntReader::isSfntOfKind(IAssetAccess* asset, tSfntType wanted, int* fromResources) {
  std::vector<u8> head;
  u64 size = 0;
  bool inResources = false;
  if (!readHead(asset, kKindBytes, &head, &size) || kindOf(head.data(), size) == kSfntNone) {
    if (!sfntResourceBytes(asset, kMaxFontBytes, &head)) return 0;
    size = head.size();
    inResources = true;
  }
  if (kindOf(head.data(), size) != wanted) return 0;
  if (fromResources) *fromResources = inResources;
  return 1;
}

int CSfntReader::isTrueTypeFont(IAssetAccess* asset, int* fromResources) {
  return isSfntOfKind(asset, kSfntTrueType, fromResources);
}

int CSfntReader::isOpenTypeFont(IAssetAccess* asset, int* fromResources) {
  return isSfntOfKind(asset, kSfntOpenType, fromResources);
}

int CSfntReader::initialize(IAssetAccess* asset) {
  m_kind = kSfntNone;
  m_tableCount = 0;
  m_nameOffset = 0;
  if (!loadBytes(asset) || kindOf(bytes().current(), bytes().size()) == kSfntNone) {
    std::vector<u8> font;
    if (!sfntResourceBytes(asset, kMaxFontBytes, &font) || !keepBytes(std::move(font))) return 0;
  }
  CByteReader in = bytes();
  m_kind = kindOf(in.current(), in.size());
  if (m_kind != kSfntNone && readDirectory(in)) return 1;
  m_kind = kSfntNone;
  close();
  return 0;
}

int CSfntReader::readDirectory(CByteReader in) {
  if (in.readBE32() == "ttcf"_4cc) {
    // Only the first font of a collection is read.
    in.skip(4 + 4);  // version, number of fonts
    in.seek(in.readBE32());
    in.skip(4);  // the font's own version
  }
  m_tableCount = in.readBE16();
  in.skip(6);  // search range, entry selector, range shift
  for (u32 i = 0; i < m_tableCount && in.ok(); ++i) {
    const u32 tag = in.readBE32();
    in.skip(4);  // checksum
    const u32 offset = in.readBE32();
    in.skip(4);  // length
    if (tag == "name"_4cc) m_nameOffset = offset;
  }
  return in.ok();
}

int CSfntReader::getFontProperties(CFontProperties* out) {
  if (!out || m_nameOffset == 0) return 0;
  CByteReader in = bytes();
  in.seek(m_nameOffset);
  in.skip(2);  // format
  const u16 count = in.readBE16();
  const u64 storage = u64(m_nameOffset) + in.readBE16();
  if (in.failed() || u64(count) * 12 > in.left()) return 0;
  std::vector<SfntNameRecord> records(count);
  for (SfntNameRecord& record : records) {
    record = {in.readBE16(), in.readBE16(), in.readBE16(), in.readBE16(), in.readBE16(), in.readBE16()};
  }
  for (const SfntNameRecord& record : records) {
    CByteReader text = bytes();
    text.seek(storage + record.offset);
    const u8* chars = text.readBytes(record.length);
    if (text.failed()) return 0;
    CXString* member = memberOf(out, record.nameID);
    if (!member) continue;
    // Every record, that of the PostScript name too, is decoded as its
    // platform says: the Windows one is UTF-16 even where its text is ASCII.
    convertString(chars, record.length, record.platformID, record.encodingID, record.languageID, member);
  }
  return 1;
}

void CSfntReader::convertString(const u8* bytes, u32 length, u16 platform, u16 encoding, u16 language,
                                CXString* target) {
  if (language != 0 && !target->isEmpty()) return;
  CXString text;
  if (platform == kPlatformMacintosh) {
    text = fromNamedEncoding(bytes, length, encoding < std::size(kMacEncodings) ? kMacEncodings[encoding] : "mac");
  } else if (platform == kPlatformWindows) {
    std::string name = windowsEncoding(encoding);
    if (language != 0) {
      char locale[32];
      std::snprintf(locale, sizeof locale, "locale=%04d", language);
      if (!name.empty()) name += ",";
      name += locale;
    }
    text = fromNamedEncoding(bytes, length, name);
  } else {
    text = fromUTF16BE(bytes, length);
  }
  if (!text.isEmpty()) *target = text;
}
