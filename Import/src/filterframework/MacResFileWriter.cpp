// The write side of the resource-fork reader (MacResMgr.h): changes to the
// in-memory map of a fork opened in write mode, and the rewrite of the whole
// fork from memory. Relies on the reader's tables and the base library's
// handles.

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <new>

#include "IDataStream.h"
#include "MacResMgr.h"
#include "ommMemory.h"

namespace {

constexpr u32 kHeaderSize = 16;
[[maybe_unused]] constexpr u32 kMapHeaderSize = 30;
constexpr u32 kTypeListOffset = 28;
constexpr u32 kTypeEntrySize = 8;
constexpr u32 kRefEntrySize = 12;
// The data offset of a resource added since the fork was read: it has no
// bytes in the fork, and lies past every data area, so reloading fails.
constexpr u32 kNotInFork = 0xFFFFFFFFu;
constexpr u32 kMaxDataOffset = 0xFFFFFFu;

void append16(std::vector<u8>* bytes, u32 value) {
  bytes->push_back(u8(value >> 8));
  bytes->push_back(u8(value));
}

void append32(std::vector<u8>* bytes, u32 value) {
  append16(bytes, value >> 16);
  append16(bytes, value);
}

std::vector<u8> headerBytes(const tMacResHeader& header) {
  std::vector<u8> bytes;
  append32(&bytes, header.dataOffset);
  append32(&bytes, header.mapOffset);
  append32(&bytes, header.dataLength);
  append32(&bytes, header.mapLength);
  return bytes;
}

bool writeAt(IDataStream* stream, u64 position, const void* bytes, u64 count) {
  return stream->setPos(position) == kcomSuccess && (count == 0 || stream->write(bytes, count) == kcomSuccess);
}

}  // namespace

bool CMacResFile::locate(unsigned char** data, size_t* typeIndex, size_t* refIndex) const {
  u32 type = 0;
  const tRefListEntry* entry = findOwner(data, &type);
  if (!entry) return false;
  *refIndex = size_t(entry - m_refs.data());
  *typeIndex = size_t(findType(type) - m_types.data());
  return true;
}

bool CMacResFile::placeFor(u32 type, int16_t id, size_t* typeIndex, size_t* refIndex, bool* typeExists) const {
  if (const tResTypeListEntry* existing = findType(type)) {
    *typeExists = true;
    *typeIndex = size_t(existing - m_types.data());
    size_t index = existing->refOffset;
    const size_t end = index + u32(existing->countMinusOne) + 1;
    for (; index < end && m_refs[index].id <= id; ++index) {
      if (m_refs[index].id == id) return false;
    }
    *refIndex = index;
    return true;
  }
  *typeExists = false;
  const auto greater = std::find_if(m_types.begin(), m_types.end(), [type](const tResTypeListEntry& entry) {
    return int32_t(entry.type) > int32_t(type);
  });
  *typeIndex = size_t(greater - m_types.begin());
  *refIndex = greater == m_types.end() ? m_refs.size() : greater->refOffset;
  return true;
}

u32 CMacResFile::nameInsertionPoint(size_t refIndex) const {
  for (size_t index = refIndex; index-- > 0;) {
    const int32_t offset = m_refs[index].nameOffset;
    if (offset >= 0) return u32(offset) + 1 + m_names[size_t(offset)];
  }
  return 0;
}

int CMacResFile::addResource(unsigned char** data, u32 type, int16_t id, const u8* name) {
  if (!canChange() || !data || findOwner(data, nullptr)) return 0;
  size_t typeIndex = 0;
  size_t refIndex = 0;
  bool typeExists = false;
  if (!placeFor(type, id, &typeIndex, &refIndex, &typeExists)) return 0;
  const u32 nameSize = name && name[0] ? 1u + name[0] : 0;
  try {
    // Every allocation comes first, so that a failure leaves the map whole.
    m_names.reserve(m_names.size() + nameSize);
    m_refs.reserve(m_refs.size() + 1);
    m_types.reserve(m_types.size() + 1);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  const u32 namePoint = nameInsertionPoint(refIndex);
  if (nameSize) {
    for (tRefListEntry& entry : m_refs) {
      if (entry.nameOffset >= int32_t(namePoint)) entry.nameOffset += int32_t(nameSize);
    }
    m_names.insert(m_names.begin() + namePoint, name, name + nameSize);
  }
  const tRefListEntry added{id, nameSize ? int32_t(namePoint) : -1, 0, kNotInFork, data};
  m_refs.insert(m_refs.begin() + ptrdiff_t(refIndex), added);
  for (size_t index = 0; index < m_types.size(); ++index) {
    const bool receiving = typeExists && index == typeIndex;
    if (!receiving && m_types[index].refOffset >= refIndex) m_types[index].refOffset += 1;
  }
  if (typeExists) {
    ++m_types[typeIndex].countMinusOne;
  } else {
    m_types.insert(m_types.begin() + ptrdiff_t(typeIndex), tResTypeListEntry{type, 0, u32(refIndex)});
  }
  m_changed = true;
  return 1;
}

void CMacResFile::removeResource(unsigned char** data, int dispose) {
  size_t typeIndex = 0;
  size_t refIndex = 0;
  if (!canChange() || !data || !locate(data, &typeIndex, &refIndex)) return;
  const int32_t nameOffset = m_refs[refIndex].nameOffset;
  if (nameOffset >= 0) {
    const u32 nameSize = 1u + m_names[size_t(nameOffset)];
    m_names.erase(m_names.begin() + nameOffset, m_names.begin() + nameOffset + ptrdiff_t(nameSize));
    for (tRefListEntry& entry : m_refs) {
      if (entry.nameOffset > nameOffset) entry.nameOffset -= int32_t(nameSize);
    }
  }
  m_refs.erase(m_refs.begin() + ptrdiff_t(refIndex));
  for (tResTypeListEntry& entry : m_types) {
    if (entry.refOffset > refIndex) entry.refOffset -= 1;
  }
  if (m_types[typeIndex].countMinusOne == 0) {
    m_types.erase(m_types.begin() + ptrdiff_t(typeIndex));
  } else {
    --m_types[typeIndex].countMinusOne;
  }
  if (dispose) ommDisposeHdl(data);
  m_changed = true;
}

int CMacResFile::replaceRsrcHdl(unsigned char** data, unsigned char** replacement, int dispose) {
  if (!canChange() || !replacement) return 0;
  tRefListEntry* entry = findOwner(data, nullptr);
  if (!entry) return 0;
  if (replacement != data) {
    if (findOwner(replacement, nullptr)) return 0;
    entry->data = replacement;
    if (dispose) ommDisposeHdl(data);
  }
  m_changed = true;
  return 1;
}

bool CMacResFile::buildFork(u64 dataStart, std::vector<u8>* bytes, tMacResHeader* header,
                            std::vector<u32>* offsets) const {
  // The map's 16-bit fields bound what can be written; a map past them is
  // refused before anything is written.
  const bool namesFit = std::all_of(m_refs.begin(), m_refs.end(),
                                    [](const tRefListEntry& entry) { return entry.nameOffset <= INT16_MAX; });
  if (!namesFit || m_types.size() > 0x10000u ||
      kTypeListOffset + 2 + kTypeEntrySize * m_types.size() + kRefEntrySize * m_refs.size() > 0xFFFFu) {
    return false;
  }
  bytes->clear();
  offsets->clear();
  for (const tResTypeListEntry& type : m_types) {
    for (u32 r = 0; r <= u32(type.countMinusOne); ++r) {
      unsigned char** data = m_refs[type.refOffset + r].data;
      const u32 size = ommGetHdlSize(data);
      if (bytes->size() > kMaxDataOffset) return false;
      offsets->push_back(u32(bytes->size()));
      append32(bytes, size);
      bytes->insert(bytes->end(), *data, *data + size);
    }
  }
  if (dataStart + bytes->size() > UINT32_MAX) return false;
  const u32 dataLength = u32(bytes->size());
  const size_t mapStart = bytes->size();
  // The map header's copy of the fork header is filled in below, once the
  // map's length is known.
  bytes->resize(mapStart + kHeaderSize);
  append32(bytes, m_nextMap);
  append16(bytes, m_fileReference);
  append16(bytes, m_fileAttributes);
  append16(bytes, kTypeListOffset);
  const size_t nameListField = bytes->size();
  append16(bytes, 0);
  append16(bytes, u32(m_types.size() - 1));
  assert(bytes->size() - mapStart == kMapHeaderSize);
  u32 refListOffset = 2 + kTypeEntrySize * u32(m_types.size());
  for (const tResTypeListEntry& type : m_types) {
    append32(bytes, type.type);
    append16(bytes, u16(type.countMinusOne));
    append16(bytes, refListOffset);
    refListOffset += kRefEntrySize * (u32(type.countMinusOne) + 1);
  }
  size_t written = 0;
  for (const tResTypeListEntry& type : m_types) {
    for (u32 r = 0; r <= u32(type.countMinusOne); ++r) {
      const tRefListEntry& entry = m_refs[type.refOffset + r];
      append16(bytes, u16(entry.id));
      append16(bytes, u16(entry.nameOffset < 0 ? 0xFFFF : entry.nameOffset));
      append32(bytes, u32(entry.attributes) << 24 | (*offsets)[written++]);
      append32(bytes, 0);
    }
  }
  const u32 nameListOffset = u32(bytes->size() - mapStart);
  (*bytes)[nameListField] = u8(nameListOffset >> 8);
  (*bytes)[nameListField + 1] = u8(nameListOffset);
  bytes->insert(bytes->end(), m_names.begin(), m_names.end());
  if (dataStart + bytes->size() > UINT32_MAX) return false;
  *header = {u32(dataStart), u32(dataStart + mapStart), dataLength, u32(bytes->size() - mapStart)};
  const std::vector<u8> copy = headerBytes(*header);
  std::copy(copy.begin(), copy.end(), bytes->begin() + ptrdiff_t(mapStart));
  return true;
}

bool CMacResFile::writeFork(u64 dataStart, const std::vector<u8>& bytes, const tMacResHeader& header) {
  const std::vector<u8> headerData = headerBytes(header);
  return m_stream->setSize(dataStart) == kcomSuccess && writeAt(m_stream, dataStart, bytes.data(), bytes.size()) &&
         writeAt(m_stream, 0, headerData.data(), headerData.size()) && m_stream->flush() == kcomSuccess;
}

int CMacResFile::updateResFile() {
  if (!canChange() || !m_changed) return 1;
  // A resource released or detached since opening is read again from the
  // fork, before anything is cut; one added since then cannot be.
  for (tRefListEntry& entry : m_refs) {
    if (!entry.data && !getNewDataHandle(&entry)) return 0;
  }
  const u64 dataStart = std::max<u64>(kHeaderSize, std::min(m_header.dataOffset, m_header.mapOffset));
  std::vector<u8> fork;
  std::vector<u8> original;
  tMacResHeader header{};
  std::vector<u32> offsets;
  u64 size = 0;
  try {
    if (!buildFork(dataStart, &fork, &header, &offsets) || m_stream->getSize(&size) != kcomSuccess) return 0;
    original.resize(size);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (m_stream->setPos(0) != kcomSuccess || (size && m_stream->read(original.data(), size) != kcomSuccess)) return 0;
  if (!writeFork(dataStart, fork, header)) {
    // Whatever the rewrite got to, the old fork comes back whole.
    m_stream->setSize(size);
    writeAt(m_stream, 0, original.data(), size);
    m_stream->flush();
    return 0;
  }
  size_t written = 0;
  for (const tResTypeListEntry& type : m_types) {
    for (u32 r = 0; r <= u32(type.countMinusOne); ++r) m_refs[type.refOffset + r].dataOffset = offsets[written++];
  }
  m_header = header;
  m_changed = false;
  return 1;
}
