// The few tags of the first EXIF IFD that the JPEG reader core reads itself
// (JPEGReader.h): orientation, resolution and the Windows XP texts. The
// EXIF sub-IFD and the GPS IFD belong to the EXIF filter.
//
// Every offset and count comes from the file and is tested against the
// block in 64 bits before anything is read.

#include <memory>
#include <new>

#include "JPEGReader.h"
#include "uerErrors.h"
#include "ummBytes.h"

namespace {

constexpr u16 kTagOrientation = 0x0112;
constexpr u16 kTagXResolution = 0x011A;
constexpr u16 kTagYResolution = 0x011B;
constexpr u16 kTagResolutionUnit = 0x0128;
constexpr u16 kTypeByte = 1;
constexpr u16 kTypeShort = 3;
constexpr u16 kTypeRational = 5;
constexpr u32 kEntrySize = 12;

// Reads the block's integers in its byte order.
class tTIFFOrder {
 public:
  explicit tTIFFOrder(bool bigEndian) : m_bigEndian(bigEndian) {}
  u16 u16At(const u8* bytes) const { return m_bigEndian ? ummReadBE16(bytes) : ummReadLE16(bytes); }
  u32 u32At(const u8* bytes) const { return m_bigEndian ? ummReadBE32(bytes) : ummReadLE32(bytes); }
  bool bigEndian() const { return m_bigEndian; }

 private:
  bool m_bigEndian;
};

// A rational resolution, rounded; false for a value outside the block, a
// zero denominator or a negative value, which no resolution has.
bool readResolution(const u8* block, u32 size, u32 valueOffset, const tTIFFOrder& order, u32* out) {
  if (valueOffset + 8ull > size) return false;
  const int32 numerator = int32(order.u32At(block + valueOffset));
  const int32 denominator = int32(order.u32At(block + valueOffset + 4));
  if (denominator == 0) return false;
  const double value = double(numerator) / denominator + 0.5;
  if (value < 0) return false;
  *out = u32(value);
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

void readEntry(const u8* block, u32 size, const u8* entry, const tTIFFOrder& order, CJPEGinfo* info) {
  const u16 tag = order.u16At(entry);
  const u16 type = order.u16At(entry + 2);
  const u32 count = order.u32At(entry + 4);
  const u8* value = entry + 8;
  if (CXString* text = xpText(tag, info)) {
    getStringFromIFD(block, size, entry, int(order.u32At(value)), order.bigEndian(), text);
    return;
  }
  if (count != 1) return;
  if (tag == kTagOrientation && type == kTypeShort) {
    info->m_orientation = order.u16At(value);
  } else if ((tag == kTagXResolution || tag == kTagYResolution) && type == kTypeRational) {
    u32* resolution = tag == kTagXResolution ? &info->m_exifXResolution : &info->m_exifYResolution;
    if (readResolution(block, size, order.u32At(value), order, resolution)) info->m_exifUnit = 0;
  } else if (tag == kTagResolutionUnit && type == kTypeShort && info->m_exifUnit == 0) {
    const u16 unit = order.u16At(value);
    if (unit == 2 || unit == 3) info->m_exifUnit = unit - 1;
  }
}

}  // namespace

int readExifInformation(const u8* block, u32 size, CJPEGinfo* info) {
  info->m_orientation = 1;
  if (!block || size <= 8) return 1;
  const bool little = block[0] == 'I' && block[1] == 'I';
  const bool big = block[0] == 'M' && block[1] == 'M';
  if (!little && !big) return 1;
  const tTIFFOrder order(big);
  const u64 ifd = order.u32At(block + 4);
  if (ifd + 2 > size) return 1;
  const u32 entries = order.u16At(block + ifd);
  for (u32 i = 0; i < entries; ++i) {
    const u64 entry = ifd + 2 + u64(i) * kEntrySize;
    if (entry + kEntrySize >= size) break;
    readEntry(block, size, block + entry, order, info);
  }
  return 1;
}

int getStringFromIFD(const u8* block, u32 size, const u8* entry, int valueOffset, int bigEndian, CXString* out) {
  out->setChars(nullptr);
  const tTIFFOrder order(bigEndian != 0);
  const u16 type = order.u16At(entry + 2);
  const u32 count = order.u32At(entry + 4);
  if (type != kTypeByte || count <= 4 || count % 2 != 0) return 1;
  if (valueOffset < 0 || u64(valueOffset) + count > size) return 1;
  u32 units = count / 2;
  std::unique_ptr<unsigned short[]> text(new (std::nothrow) unsigned short[units]);
  if (!text) return uerNoError(1000);
  // The XP tags hold UTF-16 little-endian whatever the block's byte order,
  // which governs only the entry's own fields.
  const u8* const bytes = block + valueOffset;
  for (u32 i = 0; i < units; ++i) text[i] = u16(bytes[2 * i] | bytes[2 * i + 1] << 8);
  if (text[units - 1] == 0) --units;
  out->setUChars(text.get(), units, 0);
  return 1;
}
