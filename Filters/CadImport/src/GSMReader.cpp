// The ArchiCAD library part reader (GSMReader.h).

#include "GSMReader.h"

#include "CByteReader.h"

namespace {

constexpr u64 kShortestFile = 49;
constexpr u64 kSignatureOffset = 40;
constexpr u64 kHeadOffset = 48;
constexpr u32 kSignature = 0x4753594D;  // 'GSYM'
constexpr u32 kHeadTag = 0x48454144;    // 'HEAD'
constexpr u32 kPreviewTag = 0x47494646;  // 'GIFF'
constexpr u16 kLittleEndianMark = 0x5757;  // "WW"
constexpr u16 kBigEndianMark = 0x4D4D;     // "MM"
constexpr u32 kEntrySize = 16;
// Section header: tag, byte-order mark, version, length, two bytes, flag.
constexpr u64 kSectionHeaderSize = 16;
// From this section version on, a name follows the header.
constexpr u16 kNamedSectionVersion = 19;

// The byte order a mark names: 1 big-endian, 0 little-endian, -1 none.
int byteOrderOf(u16 mark) { return mark == kBigEndianMark ? 1 : mark == kLittleEndianMark ? 0 : -1; }

}  // namespace

int CGSMReader::recognise() {
  std::string head;
  if (fileSize() < kShortestFile || !readAt(0, kSignatureOffset + 4, &head)) return 0;
  CByteReader bytes(head.data(), head.size());
  const int order = byteOrderOf(bytes.readLE16());
  if (order < 0) return 0;
  m_bigEndian = order == 1;
  bytes.seek(kSignatureOffset);
  return bytes.read32(m_bigEndian) == kSignature && bytes.ok();
}

bool CGSMReader::findPreviewSection(u64* offset, u64* length) const {
  std::string head, directory;
  if (!readAt(kHeadOffset, 12, &head)) return false;
  CByteReader record(head.data(), head.size());
  if (record.read32(m_bigEndian) != kHeadTag) return false;
  const u64 directoryOffset = record.read32(m_bigEndian);
  const u64 entryCount = record.read32(m_bigEndian) >> 4;
  // A directory that runs past the end is read as far as the file goes.
  if (!readUpTo(directoryOffset, entryCount * kEntrySize, &directory)) return false;
  CByteReader entries(directory.data(), directory.size());
  for (u64 index = 0; index < entryCount && entries.left() >= kEntrySize; ++index) {
    const u32 tag = entries.read32(m_bigEndian);
    *offset = entries.read32(m_bigEndian);
    *length = entries.read32(m_bigEndian);
    entries.skip(4);
    if (tag == kPreviewTag) return true;
  }
  return false;
}

int CGSMReader::getImageDataStream(IDataStream** out) {
  *out = nullptr;
  u64 section = 0, length = 0;
  std::string header;
  if (!findPreviewSection(&section, &length) || !readAt(section, kSectionHeaderSize, &header)) return 0;
  CByteReader bytes(header.data(), header.size());
  if (bytes.read32(m_bigEndian) != kPreviewTag) return 0;
  const int order = byteOrderOf(bytes.readLE16());
  if (order < 0) return 0;
  const bool bigEndian = order == 1;
  const u16 version = bytes.read16(bigEndian);
  length = bytes.read32(bigEndian);
  bytes.skip(2);
  const u16 named = bytes.readLE16();
  if (bytes.failed()) return 0;
  u64 image = section + kSectionHeaderSize;
  if (named != 0 || version >= kNamedSectionVersion) {
    u64 zero = 0;
    if (!find(image, fileSize(), 1, [](const u8* byte) { return *byte == 0; }, &zero)) return 0;
    image = zero + 1;
  }
  const u64 used = image - section;
  if (used >= length) return 0;
  return subStream(image, length - used, out);
}
