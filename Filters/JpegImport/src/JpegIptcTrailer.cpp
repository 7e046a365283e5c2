// The IPTC trailer reader (JpegIptcTrailer.h). Every number comes from the
// file, so each range is checked against the stream before it is read.

#include "JpegIptcTrailer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "IDataStream.h"
#include "OrvanTypes.h"
#include "ummBytes.h"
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

u32 read32(const u8* bytes, bool littleEndian) { return littleEndian ? ummReadLE32(bytes) : ummReadBE32(bytes); }

u32 read16(const u8* bytes, bool littleEndian) { return littleEndian ? ummReadLE16(bytes) : ummReadBE16(bytes); }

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
  const bool little = order == 1;
  const u64 directory = read32(tail + 4, little);
  if (directory > size || size - directory < kDirectoryHeader) return 0;
  u8 header[kDirectoryHeader];
  if (!readAt(stream, directory, header, kDirectoryHeader)) return 0;
  // Only the entries that the file holds behind the header are read.
  const u64 room = (size - directory - kDirectoryHeader) / kEntrySize;
  std::vector<u8> entries(std::min<u64>(read16(header + 6, little), room) * kEntrySize);
  if (!entries.empty() && !readAt(stream, directory + kDirectoryHeader, entries.data(), entries.size())) return 0;
  for (size_t at = 0; at < entries.size(); at += kEntrySize) {
    const u8* entry = entries.data() + at;
    if (read32(entry, little) != kIPTCKind) continue;
    const u64 length = read32(entry + 4, little);
    const u64 offset = read32(entry + 8, little);
    if (length == 0 || offset > directory || directory - offset < length) return 0;
    std::vector<u8> data(length);
    return readAt(stream, offset, data.data(), length) && ummNewHdlFromPtr(data.data(), u32(length), out);
  }
  return 0;
}
