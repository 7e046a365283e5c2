// The IIM record editor (ANPAUtils.h). Relies on the data stream of the
// record, the byte-range moves of StreamRanges.h and the base library's
// handles.

#include "ANPAUtils.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CByteReader.h"
#include "FilterModule.h"
#include "IDataStream.h"
// StreamRanges.h holds an interface pointer to a file it only declares.
#include "IFileRef.h"
#include "StreamRanges.h"
#include "ommMemory.h"

namespace {

// The extended form writes kExtendedSize twice over: as the low byte of the length word 80 04, and
// as the number of length bytes that follow. A standard length stops at 0x7FFF because 0x8004 in
// that word would be taken for the extended form.
constexpr u8 kTagMarker = 0x1C;
constexpr u32 kHeaderSize = 5;
constexpr u32 kExtendedSize = 4;
constexpr u64 kMaxStandardLength = 0x7FFF;

// The header of a dataset of `length` bytes, standard or extended.
std::vector<u8> headerFor(u8 record, u8 dataset, u64 length) {
  // A length of 0x1234 is written as 12 34, and one of 0x8000 as 80 04 00 00 80 00.
  if (length <= kMaxStandardLength) return {kTagMarker, record, dataset, u8(length >> 8), u8(length)};
  return {kTagMarker, record, dataset, 0x80, 0x04, u8(length >> 24), u8(length >> 16), u8(length >> 8), u8(length)};
}

}  // namespace

CANPAUtils::CANPAUtils(IDataStream* stream, const unsigned long long& start) : m_stream(stream), m_start(start) {
  m_stream->AddRef();
  u64 size = 0;
  // The fifth byte is preset to the tag marker, so a stream that ends right after the four header
  // bytes still counts as embedded.
  u8 bytes[kHeaderSize] = {0, 0, 0, 0, kTagMarker};
  // The size is compared with `start` before the subtraction, which would wrap for a start past
  // the end.
  if (m_stream->getSize(&size) == kcomSuccess && size >= start && size - start >= sizeof g_kuiaAnpaHeader &&
      m_stream->setPos(start) == kcomSuccess &&
      m_stream->read(bytes, std::min<u64>(kHeaderSize, size - start)) == kcomSuccess &&
      std::memcmp(bytes, g_kuiaAnpaHeader, sizeof g_kuiaAnpaHeader) == 0 && bytes[4] == kTagMarker) {
    m_embedded = true;
    // The framework header begins with a tag marker itself. Left in, it would be read as dataset
    // 0x3C of record 1 with the length 00 1C, swallowing 28 bytes of real datasets.
    m_start += sizeof g_kuiaAnpaHeader;
  }
  m_stream->setPos(m_start);
}

CANPAUtils::~CANPAUtils() { m_stream->Release(); }

int CANPAUtils::anpaIsProbablyEmbeddedData(int* embedded) const {
  *embedded = m_embedded;
  return 1;
}

// On success the stream stands at the first data byte, behind either form of header;
// anpaGetNextItem reads the data from there without seeking. `span` may be partly filled after a
// failure.
bool CANPAUtils::readSpan(u64 offset, tSpan* span) {
  u64 size = 0;
  // A dataset needs at least its five header bytes, so four or fewer left end the record.
  if (m_stream->getSize(&size) != kcomSuccess || offset > size || size - offset <= 4) return false;
  u8 header[kHeaderSize];
  if (m_stream->setPos(offset) != kcomSuccess || m_stream->read(header, kHeaderSize) != kcomSuccess ||
      header[0] != kTagMarker) {
    return false;
  }
  std::memcpy(&span->item, header, kHeaderSize);
  span->dataOffset = offset + kHeaderSize;
  CByteReader fields(header, kHeaderSize);
  fields.skip(3);
  span->dataLength = fields.readBE16();
  // An extended length: the length field names the bytes that hold it.
  if (header[3] == 0x80 && header[4] == kExtendedSize) {
    u8 length[kExtendedSize];
    if (size - span->dataOffset < kExtendedSize || m_stream->read(length, kExtendedSize) != kcomSuccess) return false;
    span->dataOffset += kExtendedSize;
    span->dataLength = CByteReader(length, kExtendedSize).readBE32();
  }
  // Compared with the bytes that remain, so a dataset ending exactly with the stream is accepted.
  if (span->dataLength > size - span->dataOffset) return false;
  span->end = span->dataOffset + span->dataLength;
  return true;
}

// After a failure the position is not put back, `item` is unchanged and `data` is null.
int CANPAUtils::anpaGetNextItem(tAnpaItem* item, unsigned char*** data) {
  *data = nullptr;
  u64 position = 0;
  tSpan span{};
  if (m_stream->getPos(&position) != kcomSuccess || !readSpan(position, &span) ||
      span.dataLength > kommMaxHandleSize) {
    return 0;
  }
  unsigned char** handle = nullptr;
  if (!ommNewHdl(u32(span.dataLength), 0, &handle)) return 0;
  // The handle is locked because its block must not move while the stream writes through *handle;
  // the earlier lock state is restored afterwards.
  const int wasLocked = ommSetHdlLock(handle, 1);
  const bool read = span.dataLength == 0 || m_stream->read(*handle, span.dataLength) == kcomSuccess;
  ommSetHdlLock(handle, wasLocked);
  if (!read) {
    ommDisposeHdl(handle);
    return 0;
  }
  *item = span.item;
  *data = handle;
  return 1;
}

// The first seek tells a start that cannot be reached, which fails, from a record without
// datasets, which succeeds with `found` at 0. The search moves the stream's position.
int CANPAUtils::hasItem(u8 record, u8 dataset, int* found) {
  *found = 0;
  if (m_stream->setPos(m_start) != kcomSuccess) return 0;
  tSpan span{};
  for (u64 offset = m_start; readSpan(offset, &span); offset = span.end) {
    if (span.item.record == record && span.item.dataset == dataset) {
      *found = 1;
      break;
    }
  }
  return 1;
}

// Finding nothing to delete is a success. With `all`, a failed cut leaves the earlier ones done.
int CANPAUtils::deleteItem(u8 record, u8 dataset, int all) {
  if (m_stream->setPos(m_start) != kcomSuccess) return 0;
  tSpan span{};
  for (u64 offset = m_start; readSpan(offset, &span);) {
    if (span.item.record != record || span.item.dataset != dataset) {
      offset = span.end;
      continue;
    }
    // The cut moves the next dataset up to `offset`, so the loop reads there again: after removing
    // 10 to 20, what began at 20 is at 10.
    if (!streamDeleteBytes(m_stream, offset, span.end - offset)) return 0;
    if (!all) break;
  }
  return 1;
}

int CANPAUtils::insertNewItem(u8 record, u8 dataset, const void* data, const unsigned long long& length) {
  u64 position = 0;
  // Null data is accepted for an empty dataset.
  if (length > kMaxDataLength || (length && !data) || m_stream->getPos(&position) != kcomSuccess) return 0;
  const std::vector<u8> header = headerFor(record, dataset, length);
  // One gap for header and data: the tail of the stream moves once.
  return streamInsertBytes(m_stream, position, nullptr, header.size() + length) &&
         m_stream->setPos(position) == kcomSuccess && m_stream->write(header.data(), header.size()) == kcomSuccess &&
         (length == 0 || m_stream->write(data, length) == kcomSuccess) && m_stream->flush() == kcomSuccess;
}

int CANPAUtils::insertItem(u8 record, u8 dataset, const void* data, const unsigned long long& length) {
  tSpan span{};
  u64 offset = m_start;
  for (; readSpan(offset, &span); offset = span.end) {
    // Equal numbers do not stop the search, so a repeated dataset goes behind its equals: a new
    // 2/25 in 2/5, 2/25, 2/80 lands just before 2/80.
    if (span.item.record > record || (span.item.record == record && span.item.dataset > dataset)) break;
  }
  return m_stream->setPos(offset) == kcomSuccess && insertNewItem(record, dataset, data, length);
}

// This is the end of the stream, not of the record; the two differ when other bytes follow the
// last dataset.
int CANPAUtils::appendItem(u8 record, u8 dataset, const void* data, const unsigned long long& length) {
  u64 size = 0;
  return m_stream->getSize(&size) == kcomSuccess && m_stream->setPos(size) == kcomSuccess &&
         insertNewItem(record, dataset, data, length);
}
