// The few tags of the first EXIF IFD that the JPEG reader core reads itself
// (JPEGReader.h): orientation, resolution and the Windows XP texts. The
// EXIF sub-IFD and the GPS IFD belong to the EXIF filter.
//
// Every offset and count comes from the file and is tested against the
// block in 64 bits before anything is read; the fields are read through the
// bounded reader (CByteReader.h) in the block's byte order.

#include <memory>
#include <new>

#include "CByteReader.h"
#include "JPEGReader.h"
#include "uerErrors.h"

namespace {

constexpr u16 kTagOrientation = 0x0112;
constexpr u16 kTagXResolution = 0x011A;
constexpr u16 kTagYResolution = 0x011B;
constexpr u16 kTagResolutionUnit = 0x0128;
constexpr u16 kTypeByte = 1;
constexpr u16 kTypeShort = 3;
constexpr u16 kTypeRational = 5;
constexpr u32 kEntrySize = 12;

// A rational resolution, rounded; false for a value outside the block, a
// zero denominator or a negative value, which no resolution has.
bool readResolution(const u8* block, u32 size, u32 valueOffset, bool bigEndian, u32* out) {
  CByteReader value(block, size);
  value.seek(valueOffset);
  const auto numerator = int32(value.read32(bigEndian));
  const auto denominator = int32(value.read32(bigEndian));
  if (value.failed() || denominator == 0) return false;
  const double rounded = double(numerator) / denominator + 0.5;
  if (rounded < 0) return false;
  *out = u32(rounded);
  return true;
}

CXString* xpText(u16 tag, CJPEGinfo* info) {
  switch (tag) {
    case 0x9C9B:
      return &info->m_xpTitle;
    case 0x9C9C:
      return &info->m_xpComment;
    case 0x9C9D:
      return &info->m_xpAuthor;
    case 0x9C9E:
      return &info->m_xpKeywords;
    case 0x9C9F:
      return &info->m_xpSubject;
    default:
      return nullptr;
  }
}

// One entry of 12 bytes: tag, type, count, then the value or its offset.
void readEntry(const u8* block, u32 size, const u8* entry, bool bigEndian, CJPEGinfo* info) {
  CByteReader fields(entry, kEntrySize);
  const u16 tag = fields.read16(bigEndian);
  const u16 type = fields.read16(bigEndian);
  const u32 count = fields.read32(bigEndian);
  const CByteReader value = fields;
  if (CXString* text = xpText(tag, info)) {
    getStringFromIFD(block, size, entry, int(CByteReader(value).read32(bigEndian)), bigEndian, text);
    return;
  }
  if (count != 1) return;
  if (tag == kTagOrientation && type == kTypeShort) {
    info->m_orientation = CByteReader(value).read16(bigEndian);
  } else if ((tag == kTagXResolution || tag == kTagYResolution) && type == kTypeRational) {
    u32* resolution = tag == kTagXResolution ? &info->m_exifXResolution : &info->m_exifYResolution;
    if (readResolution(block, size, CByteReader(value).read32(bigEndian), bigEndian, resolution)) info->m_exifUnit = 0;
  } else if (tag == kTagResolutionUnit && type == kTypeShort && info->m_exifUnit == 0) {
    const u16 unit = CByteReader(value).read16(bigEndian);
    if (unit == 2 || unit == 3) info->m_exifUnit = unit - 1;
  }
}

}  // namespace

int readExifInformation(const u8* block, u32 size, CJPEGinfo* info) {
  info->m_orientation = 1;
  if (!block || size <= 8) return 1;
  CByteReader reader(block, size);
  const bool little = reader.startsWith("II", 2);
  const bool big = reader.startsWith("MM", 2);
  if (!little && !big) return 1;
  reader.seek(4);
  const u64 ifd = reader.read32(big);
  if (ifd + 2 > size) return 1;
  reader.seek(ifd);
  const u32 entries = reader.read16(big);
  for (u32 i = 0; i < entries; ++i) {
    const u64 entry = ifd + 2 + u64(i) * kEntrySize;
    if (entry + kEntrySize >= size) break;
    readEntry(block, size, block + entry, big, info);
  }
  return 1;
}

int getStringFromIFD(const u8* block, u32 size, const u8* entry, int valueOffset, int bigEndian, CXString* out) {
  out->setChars(nullptr);
  CByteReader fields(entry, kEntrySize);
  fields.skip(2);
  const u16 type = fields.read16(bigEndian != 0);
  const u32 count = fields.read32(bigEndian != 0);
  if (type != kTypeByte || count <= 4 || count % 2 != 0) return 1;
  if (valueOffset < 0 || u64(valueOffset) + count > size) return 1;
  u32 units = count / 2;
  std::unique_ptr<unsigned short[]> text(new (std::nothrow) unsigned short[units]);
  if (!text) return uerNoError(1000);
  // The XP tags hold UTF-16 little-endian whatever the block's byte order,
  // which governs only the entry's own fields.
  CByteReader bytes(block + valueOffset, count);
  for (u32 i = 0; i < units; ++i) text[i] = bytes.readLE16();
  if (text[units - 1] == 0) --units;
  out->setUChars(text.get(), units, 0);
  return 1;
}
