// Cleaning the layout tool's results (OutputCleanup.h). Each piece of the
// file is read into a buffer and parsed through the bounded reader.

#include "OutputCleanup.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CByteReader.h"
#include "IDataStream.h"
#include "IUnknown.h"
#include "OrvanTypes.h"
#include "IFileRef.h"
#include "StreamRanges.h"

namespace {

constexpr u16 kTagImageID = 32781;
constexpr u32 kEntrySize = 12;
constexpr u8 kMarkerAPP11 = 0xEB;
constexpr u8 kMarkerSOS = 0xDA;
constexpr u8 kMarkerEOI = 0xD9;
constexpr char kHeliosMark[] = "HELIOS";  // with its terminating zero: 7 bytes

bool sizeOf(IDataStream* stream, u64* size) { return stream && stream->getSize(size) == kcomSuccess; }

bool readAt(IDataStream* stream, u64 size, u64 position, u64 count, std::vector<u8>* bytes) {
  if (position > size || count > size - position) return false;
  bytes->resize(size_t(count));
  return stream->setPos(position) == kcomSuccess && (count == 0 || stream->read(bytes->data(), count) == kcomSuccess);
}

void put16(u8* at, u16 value, bool bigEndian) {
  at[bigEndian ? 0 : 1] = u8(value >> 8);
  at[bigEndian ? 1 : 0] = u8(value);
}

// Markers whose data begin with a length word that counts itself.
bool hasLength(u8 marker) {
  return (marker >= 0xC0 && marker <= 0xC7) || (marker >= 0xC9 && marker <= 0xCF) || marker == 0xDB ||
         marker == 0xDE || (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
}

}  // namespace

bool removeTiffImageID(IDataStream* stream) {
  u64 size = 0;
  std::vector<u8> bytes;
  if (!sizeOf(stream, &size) || size <= 8 || !readAt(stream, size, 0, 8, &bytes)) return false;
  CByteReader header(bytes.data(), bytes.size());
  const u16 order = header.readBE16();
  if (order != 0x4949 && order != 0x4D4D) return false;
  const bool bigEndian = order == 0x4D4D;
  if (header.read16(bigEndian) != 42) return false;
  const u64 directory = header.read32(bigEndian);
  // A directory inside the header is none: rewriting it would change the
  // header itself.
  if (directory < 8 || !readAt(stream, size, directory, 2, &bytes)) return false;
  const u16 count = CByteReader(bytes.data(), bytes.size()).read16(bigEndian);
  const u64 entriesSize = u64(count) * kEntrySize + 4;
  if (!readAt(stream, size, directory + 2, entriesSize, &bytes)) return false;
  CByteReader entries(bytes.data(), bytes.size());
  u32 found = count;
  for (u32 index = 0; index < count && found == count; ++index) {
    if (entries.read16(bigEndian) == kTagImageID) found = index;
    entries.skip(kEntrySize - 2);
  }
  if (entries.failed() || found == count) return false;
  // The directory shrinks by one entry; the next-directory offset follows
  // the remaining entries unchanged.
  bytes.erase(bytes.begin() + found * kEntrySize, bytes.begin() + (found + 1) * kEntrySize);
  u8 newCount[2];
  put16(newCount, u16(count - 1), bigEndian);
  return stream->setPos(directory) == kcomSuccess && stream->write(newCount, 2) == kcomSuccess &&
         stream->write(bytes.data(), bytes.size()) == kcomSuccess && stream->flush() == kcomSuccess;
}

bool removeHeliosJpegSegments(IDataStream* stream) {
  u64 size = 0;
  std::vector<u8> bytes;
  if (!sizeOf(stream, &size) || size <= 2 || !readAt(stream, size, 0, 2, &bytes) || bytes[0] != 0xFF ||
      bytes[1] != 0xD8) {
    return false;
  }
  bool removed = false;
  for (u64 position = 2;;) {
    if (!readAt(stream, size, position, 2, &bytes) || bytes[0] != 0xFF) break;
    const u8 marker = bytes[1];
    if (marker == kMarkerSOS || marker == kMarkerEOI) break;
    u64 data = 0;  // the bytes behind the marker
    if (hasLength(marker)) {
      if (!readAt(stream, size, position + 2, 2, &bytes)) break;
      const u16 length = CByteReader(bytes.data(), bytes.size()).readBE16();
      // A length below 2 cannot count itself: that many bytes are skipped
      // behind the length word.
      data = length < 2 ? 2 + u64(length) : length;
    } else if (marker == 0xDC || marker == 0xDD) {
      data = 4;
    } else if (marker == 0xDF) {
      data = 3;
    }
    if (marker == kMarkerAPP11 && data > 8 &&
        readAt(stream, size, position + 4, sizeof kHeliosMark, &bytes) &&
        std::memcmp(bytes.data(), kHeliosMark, sizeof kHeliosMark) == 0) {
      if (!streamDeleteBytes(stream, position, data + 2)) break;
      size -= std::min<u64>(data + 2, size - position);
      removed = true;
      continue;
    }
    position += 2 + data;
  }
  return removed;
}
