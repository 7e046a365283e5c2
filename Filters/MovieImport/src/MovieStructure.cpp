// The top-level structure checks of movie files (MovieStructure.h).

#include "MovieStructure.h"

#include <algorithm>
#include <vector>

#include "CByteReader.h"
#include "DataReading.h"
#include "IDataStream.h"
#include "uerErrors.h"

namespace {

// Walks of chained headers stop after this many steps: a longer chain (a
// fragmented movie of hours) is taken as whole from there on.
constexpr unsigned kMaxSteps = 100000;
// What a program stream's check reads of its end.
constexpr u64 kProgramStreamTail = 64 * 1024;

// The `count` bytes at `offset`, or as many as the file holds there; empty
// when the read fails.
std::vector<u8> bytesAt(IDataStream* stream, u64 size, u64 offset, u64 count) {
  std::vector<u8> bytes(offset < size ? std::min(count, size - offset) : 0);
  CuerSilentScope silent;
  if (!bytes.empty() &&
      (stream->setPos(offset) != kcomSuccess || stream->read(bytes.data(), bytes.size()) != kcomSuccess))
    bytes.clear();
  return bytes;
}

tMovieDamage cutShort(u64 size, u64 expectedEnd) { return {tMovieDamage::kCutShort, size, expectedEnd}; }
tMovieDamage broken(u64 at) { return {tMovieDamage::kBroken, at, 0}; }

// Boxes (atoms) of a 32-bit size and a type, the size 1 followed by a
// 64-bit size, the size 0 running to the end of the file.
tMovieDamage checkBoxes(IDataStream* stream, u64 size) {
  u64 at = 0;
  for (unsigned step = 0; step < kMaxSteps && at < size; ++step) {
    const std::vector<u8> header = bytesAt(stream, size, at, 16);
    CByteReader reader(header.data(), header.size());
    u64 boxSize = reader.readBE32();
    reader.skip(4);
    if (boxSize == 1) boxSize = reader.readBE64();
    if (reader.failed()) return header.empty() ? tMovieDamage{} : cutShort(size, at + (header.size() < 8 ? 8 : 16));
    if (boxSize == 0) return {};
    if (boxSize < reader.offset()) return broken(at);
    if (boxSize > size - at) return cutShort(size, at + boxSize);
    at += boxSize;
  }
  return {};
}

// One EBML element's header: its ID (marker removed), the size of its
// data, where the data start, and whether the size is the "unknown" one.
struct tElement {
  u64 id = 0;
  u64 size = 0;
  u64 dataStart = 0;
  bool unknownSize = false;
};

// The element header at `at`; false when its bytes do not make one.
bool elementAt(IDataStream* stream, u64 size, u64 at, tElement* element) {
  std::vector<u8> header = bytesAt(stream, size, at, 16);
  u8* cursor = header.data();
  u64 position = 0;
  if (!CDataReading::getVINTBuffered(&cursor, header.size(), &position, &element->id)) return false;
  const u64 sizeStart = position;
  if (!CDataReading::getVINTBuffered(&cursor, header.size(), &position, &element->size)) return false;
  element->unknownSize = element->size == (u64(1) << (7 * (position - sizeStart))) - 1;
  element->dataStart = at + position;
  return true;
}

// The EBML header and the segment after it; a segment of unknown size (a
// live recording) has no end to check.
tMovieDamage checkEBML(IDataStream* stream, u64 size) {
  constexpr u64 kSegment = 0x08538067;
  tElement header, segment;
  if (!elementAt(stream, size, 0, &header)) return broken(0);
  if (header.size > size - std::min(size, header.dataStart)) return cutShort(size, header.dataStart + header.size);
  const u64 at = header.dataStart + header.size;
  if (at == size) return cutShort(size, at + 1);
  if (!elementAt(stream, size, at, &segment)) return size - at < 16 ? cutShort(size, at + 16) : broken(at);
  if (segment.id != kSegment) return broken(at);
  if (segment.unknownSize || segment.dataStart > size) return {};
  if (segment.size > size - segment.dataStart) return cutShort(size, segment.dataStart + segment.size);
  return {};
}

// RIFF chunks of a four-character ID and a little-endian size, padded to
// an even length; the first is the RIFF chunk of form "AVI ", files over a
// gigabyte add RIFF chunks of form "AVIX".
tMovieDamage checkRIFF(IDataStream* stream, u64 size) {
  u64 at = 0;
  for (unsigned step = 0; step < kMaxSteps && at < size; ++step) {
    const std::vector<u8> header = bytesAt(stream, size, at, 8);
    CByteReader reader(header.data(), header.size());
    reader.skip(4);
    const u64 chunkSize = reader.readLE32();
    if (reader.failed()) return cutShort(size, at + 8);
    const u64 end = at + 8 + chunkSize;
    // A missing pad byte after the last chunk is common and harmless.
    if (end > size) return cutShort(size, end);
    at = end + (chunkSize & 1);
  }
  return {};
}

// The FLV header, then tags each followed by its size: the last four bytes
// must point back at a tag of that size.
tMovieDamage checkFlashTags(IDataStream* stream, u64 size) {
  constexpr u64 kTagHeader = 11;
  const std::vector<u8> fileHeader = bytesAt(stream, size, 0, 9);
  CByteReader header(fileHeader.data(), fileHeader.size());
  header.skip(5);
  const u64 firstTag = u64(header.readBE32()) + 4;
  if (header.failed() || firstTag < 13) return broken(0);
  if (size <= firstTag) return size == firstTag ? tMovieDamage{} : cutShort(size, firstTag);
  const std::vector<u8> last = bytesAt(stream, size, size - 4, 4);
  const u64 tagSize = CByteReader(last.data(), last.size()).readBE32();
  if (tagSize < kTagHeader || tagSize > size - 4 - firstTag) return broken(size);
  const u64 tagStart = size - 4 - tagSize;
  const std::vector<u8> tag = bytesAt(stream, size, tagStart, kTagHeader);
  CByteReader reader(tag.data(), tag.size());
  const u8 type = reader.readU8() & 0x1F;
  const u64 dataSize = reader.readBE24();
  if (reader.failed() || (type != 8 && type != 9 && type != 18) || dataSize + kTagHeader != tagSize) {
    return broken(size);
  }
  return {};
}

// Packets of 188 bytes (192 with a time code before each), each beginning
// with the sync byte 0x47.
tMovieDamage checkTransport(IDataStream* stream, u64 size, u64 packet, u64 syncOffset) {
  if (size % packet) return cutShort(size, size + packet - size % packet);
  const std::vector<u8> sync = bytesAt(stream, size, size - packet + syncOffset, 1);
  if (sync.size() == 1 && sync[0] != 0x47) return broken(size - packet);
  return {};
}

// Whether every byte from the reader's position on is a stuffing byte
// (0xFF), as some writers leave after the last pack.
bool onlyStuffingLeft(CByteReader reader) {
  while (!reader.atEnd()) {
    if (reader.readU8() != 0xFF) return false;
  }
  return true;
}

// From the last pack header of the file's end on: pack headers (MPEG-1's of
// 12 bytes, MPEG-2's of 14 and their stuffing), packets of a 16-bit length
// and the end code must end at the end of the file, or be followed by
// stuffing only.
tMovieDamage checkProgramStream(IDataStream* stream, u64 size) {
  const u64 tailStart = size - std::min(size, kProgramStreamTail);
  const std::vector<u8> tail = bytesAt(stream, size, tailStart, kProgramStreamTail);
  u64 pack = tail.size();
  for (u64 at = tail.size() >= 4 ? tail.size() - 3 : 0; at-- > 0;) {
    if (tail[at] == 0 && tail[at + 1] == 0 && tail[at + 2] == 1 && tail[at + 3] == 0xBA) {
      pack = at;
      break;
    }
  }
  if (pack == tail.size()) return {};
  CByteReader reader(tail.data(), tail.size());
  reader.seek(pack);
  for (unsigned step = 0; step < kMaxSteps && !reader.atEnd(); ++step) {
    const u64 start = reader.offset();
    if (onlyStuffingLeft(reader)) return {};
    if (reader.left() < 4) return cutShort(size, tailStart + start + 4);
    if (reader.readBE24() != 1) return broken(tailStart + start);
    const u8 code = reader.readU8();
    u64 length = 0;
    if (code == 0xBA) {
      const bool mpeg2 = reader.left() && (reader.current()[0] >> 6) == 1;
      length = mpeg2 ? 10 + (reader.left() >= 10 ? reader.current()[9] & 7 : 0) : 8;
    } else if (code >= 0xBB) {
      length = reader.left() >= 2 ? 2 + u64(reader.current()[0]) * 256 + reader.current()[1] : 2;
    } else if (code != 0xB9) {
      return broken(tailStart + start);
    }
    if (length > reader.left()) return cutShort(size, tailStart + reader.offset() + length);
    reader.skip(length);
  }
  return {};
}

}  // namespace

tMovieDamage checkMovieStructure(IDataStream* stream, u64 size, tMovieLayout layout) {
  if (!stream) return {};
  switch (layout) {
    case tMovieLayout::kBoxes:
      return checkBoxes(stream, size);
    case tMovieLayout::kEBML:
      return checkEBML(stream, size);
    case tMovieLayout::kRIFF:
      return checkRIFF(stream, size);
    case tMovieLayout::kFlashTags:
      return checkFlashTags(stream, size);
    case tMovieLayout::kProgramStream:
      return checkProgramStream(stream, size);
    case tMovieLayout::kTransport188:
      return checkTransport(stream, size, 188, 0);
    case tMovieLayout::kTransport192:
      return checkTransport(stream, size, 192, 4);
    case tMovieLayout::kElementaryStream:
      return {};
  }
  return {};
}
