// The IsoDraw drawing reader (ISODrawReader.h).

#include "ISODrawReader.h"

#include "CByteReader.h"

namespace {

// Tries the header's pointer slots in turn until one leads to a TIFF mark, then hands that range
// out as a sub-stream. recognise must run first, because the version it reads decides which slots
// are tried and how the length is found. The range is kept, so later calls skip the search.
constexpr u64 kShortestFile = 9;
constexpr u32 kSignature = 0x49534F46;  // 'ISOF'
constexpr u32 kSlotVersion = 1024;
constexpr u32 kFirstSizedVersion = 1025;
constexpr u64 kFurtherSlots = 18;
constexpr u16 kTiffMark = 0x4D4D;  // "MM"

u32 wordOf(const std::string& bytes) { return CByteReader(bytes.data(), bytes.size()).readBE32(); }

}  // namespace

int CISODrawReader::recognise() {
  std::string head;
  if (fileSize() < kShortestFile || !readAt(0, 8, &head)) return 0;
  CByteReader bytes(head.data(), head.size());
  if (bytes.readBE32() != kSignature) return 0;
  m_version = bytes.readBE32();
  return 1;
}

bool CISODrawReader::tryPreviewSlot(u64 slot, u64 after) {
  std::string bytes;
  if (!readAt(slot, 4, &bytes)) return false;
  u64 offset = wordOf(bytes);
  // Rules out empty slots and pointers back into the header.
  if (offset <= after) return false;
  u64 length = 0;
  if (m_version >= kFirstSizedVersion) {
    // With 500 in the slot, the length is read at 500 and the preview starts at 504.
    if (!readAt(offset, 4, &bytes)) return false;
    length = wordOf(bytes);
    offset += 4;
  } else {
    // Checked before the subtraction, which would otherwise wrap.
    if (offset > fileSize()) return false;
    length = fileSize() - offset;
  }
  if (offset > fileSize() || length > fileSize() - offset || !readAt(offset, 2, &bytes) ||
      CByteReader(bytes.data(), bytes.size()).readBE16() != kTiffMark)
    return false;
  // Stored only after every check has passed. The offset is above 0 here, so 0 can go on meaning
  // not located.
  m_previewOffset = offset;
  m_previewLength = length;
  return true;
}

int CISODrawReader::locatePreviewStream() {
  const bool slotVersion = m_version == kSlotVersion;
  const u64 slot = slotVersion ? 312 : 108;
  if (tryPreviewSlot(slot, slot)) return 1;
  const u64 first = slotVersion ? 256 : 76;
  for (u64 index = 0; index < kFurtherSlots; ++index) {
    // The slots run from 256 to 324, or from 76 to 144. The preferred slot is among them and fails
    // again, as the bound is now stricter.
    const u64 further = first + 4 * index;
    if (tryPreviewSlot(further, further + 4)) return 1;
  }
  return 0;
}

int CISODrawReader::getImageDataStream(IDataStream** out) {
  *out = nullptr;
  if (m_previewOffset == 0 && !locatePreviewStream()) return 0;
  return subStream(m_previewOffset, m_previewLength, out);
}
