// The IPTC trailer reader (JpegIptcTrailer.h). Every number comes from the
// file, so each range is checked against the stream before it is read; the
// fields are read through the bounded reader (CByteReader.h).

#include "JpegIptcTrailer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CByteReader.h"
#include "IDataStream.h"
#include "OrvanTypes.h"
#include "ummHandles.h"

namespace {

constexpr u32 kTrailerTail = 12;
constexpr u32 kDirectoryHeader = 12;
constexpr u32 kEntrySize = 12;
constexpr u32 kIPTCKind = 0x49505443;  // 'IPTC'

// The byte order a tag names: 1 little-endian, 0 big-endian, -1 no tag.
int byteOrderOf(const u8* tag) {
  if (std::memcmp(tag, "AXS*", 4) == 0) return 1;
  if (std::memcmp(tag, "AXS!", 4) == 0) return 0;
  return -1;
}

bool readAt(IDataStream* stream, u64 offset, void* buffer, u64 length) {
  return stream->setPos(offset) == kcomSuccess && stream->read(buffer, length) == kcomSuccess;
}

}  // namespace

int jpegGetTrailerAnpaHdl(IDataStream* stream, unsigned char*** out) {
  *out = nullptr;
  u64 size = 0;
  u8 tail[kTrailerTail];
  if (!stream || stream->getSize(&size) != kcomSuccess || size < kTrailerTail ||
      !readAt(stream, size - kTrailerTail, tail, kTrailerTail)) {
    return 0;
  }
  const int order = byteOrderOf(tail);
  if (order < 0) return 0;
  const bool big = order == 0;
  CByteReader tailFields(tail + 4, kTrailerTail - 4);
  const u64 directory = tailFields.read32(big);
  if (directory > size || size - directory < kDirectoryHeader) return 0;
  u8 header[kDirectoryHeader];
  if (!readAt(stream, directory, header, kDirectoryHeader)) return 0;
  // Only the entries that the file holds behind the header are read.
  const u64 room = (size - directory - kDirectoryHeader) / kEntrySize;
  CByteReader headerFields(header, kDirectoryHeader);
  headerFields.skip(6);
  std::vector<u8> entries(std::min<u64>(headerFields.read16(big), room) * kEntrySize);
  if (!entries.empty() && !readAt(stream, directory + kDirectoryHeader, entries.data(), entries.size())) return 0;
  for (CByteReader reader(entries.data(), entries.size()); !reader.atEnd();) {
    CByteReader entry = reader.subReader(kEntrySize);
    if (entry.read32(big) != kIPTCKind) continue;
    const u64 length = entry.read32(big);
    const u64 offset = entry.read32(big);
    if (length == 0 || offset > directory || directory - offset < length) return 0;
    std::vector<u8> data(length);
    return readAt(stream, offset, data.data(), length) && ummNewHdlFromPtr(data.data(), u32(length), out);
  }
  return 0;
}
