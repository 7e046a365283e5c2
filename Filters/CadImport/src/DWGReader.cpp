// The AutoCAD drawing reader (DWGReader.h).

#include "DWGReader.h"

#include <cstring>

#include "CByteReader.h"

namespace {

// Finds the preview in one of two ways: through the address that recognise took from the header,
// or by searching the start of the file for the sentinel. Both lead to imageFromEntries, which
// walks the entry list to the first image, and the range found is handed out as a sub-stream.
// recognise must run first, since it sets the version and the address that choose the way.
constexpr u64 kAddressOffset = 13;
constexpr int kFirstAddressedVersion = 12;
constexpr u64 kSearchedBytes = 1024;
// The sentinel is looked for at offsets 0 to this one.
constexpr u64 kLastSentinelOffset = 1007;
constexpr u64 kSentinelSize = sizeof DWG_PREVIEW_START_SENTINEL;
// One type byte, then a 32-bit start and a 32-bit size: 1 + 4 + 4.
constexpr u64 kEntrySize = 9;
constexpr u8 kFirstImageType = 2;

struct tRelease {
  int version;
  const char* name;
};
const tRelease kReleases[] = {
    {12, "R13"},          {14, "R14"},          {15, "R15/2000"}, {16, "R15.1/2000i"},
    {17, "R15.6/2002"},   {18, "R16/2004"},     {19, "R16.1/2005"}, {20, "R16.2/2006"},
    {21, "R17/2007"},     {22, "R17.1/2008"},   {23, "R17.2/2009"},
};

}  // namespace

int CDWGReader::recognise() {
  std::string head;
  if (!readAt(0, 6, &head) || head.compare(0, 4, "AC10") != 0) return 0;
  // "AC1015" gives 10 * 1 + 5 = 15.
  m_version = 10 * (head[4] - '0') + (head[5] - '0');
  m_imageAddress = 0;
  if (m_version < kFirstAddressedVersion) return 1;
  std::string address;
  if (!readAt(kAddressOffset, 4, &address)) return 0;
  const u64 value = CByteReader(address.data(), address.size()).readLE32();
  // An address at or past the end is dropped, and the 0 left in its place sends getImageDataStream
  // to the search.
  if (value < fileSize()) m_imageAddress = value;
  return 1;
}

int CDWGReader::getVersionString(CXString* out) const {
  if (!out) return 0;
  *out = "";
  for (const tRelease& release : kReleases) {
    if (release.version == m_version) *out = release.name;
  }
  return 1;
}

bool CDWGReader::imageFromEntries(u64 entries, bool computed, u64* start, u64* size) const {
  std::string head, table;
  if (!readAt(entries, 1, &head)) return false;
  const u32 count = u8(head[0]);
  // A list cut off by the end of the file is still read as far as it goes, since the image entry
  // may come before the cut.
  if (!readUpTo(entries + 1, count * kEntrySize, &table)) return false;
  CByteReader bytes(table.data(), table.size());
  // Follows the position just past the entries read so far and the data of those skipped. With
  // entries at 100, a count of 2 and a first entry of type 1 and size 80, it goes 101, 110, 190,
  // 199, and the image starts at 199.
  u64 next = entries + 1;
  for (u32 index = 0; index < count; ++index) {
    const u8 type = bytes.readU8();
    const u32 stored = bytes.readLE32();
    *size = bytes.readLE32();
    // Tested after all three fields, so an entry cut short is never used.
    if (bytes.failed()) return false;
    next += kEntrySize;
    if (type >= kFirstImageType) {
      *start = computed ? next : stored;
      return true;
    }
    // Header data lie between the entries and the image.
    if (computed) next += *size;
  }
  return false;
}

bool CDWGReader::searchSentinel(u64* start, u64* size) const {
  std::string first;
  // All 1024 bytes must be there; a shorter file has no preview by this way.
  if (!readAt(0, kSearchedBytes, &first)) return false;
  // The searched length is 1007 + 16 = 1023 bytes, so a match at offset 1007 still fits.
  const void* found = memmem(first.data(), kLastSentinelOffset + kSentinelSize, DWG_PREVIEW_START_SENTINEL, kSentinelSize);
  if (!found) return false;
  const u64 at = u64(static_cast<const char*>(found) - first.data());
  std::string overall;
  if (!readAt(at + kSentinelSize, 4, &overall)) return false;
  // The sentinel is followed by the 32-bit size of the block. The sum is made in 64 bits and
  // cannot wrap.
  const u64 blockEnd = at + kSentinelSize + CByteReader(overall.data(), overall.size()).readLE32();
  if (blockEnd >= fileSize()) return false;
  // The start is checked before the size, because the subtraction would wrap for a start past the
  // end.
  return imageFromEntries(at + kSentinelSize + 4, true, start, size) && *start <= fileSize() &&
         *size <= fileSize() - *start;
}

int CDWGReader::getImageDataStream(IDataStream** out) {
  *out = nullptr;
  u64 start = 0, size = 0;
  if (m_imageAddress != 0) {
    // Steps over the 16 sentinel bytes and the 4-byte block size to the count byte. If no image is
    // found there, the answer is 0 and the sentinel search is not tried.
    if (!imageFromEntries(m_imageAddress + kSentinelSize + 4, false, &start, &size)) return 0;
  } else if (!searchSentinel(&start, &size)) {
    return 0;
  }
  return subStream(start, size, out);
}
