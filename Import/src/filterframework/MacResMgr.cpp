// The resource-fork reader (MacResMgr.h): the map read at opening, resource
// data loaded on request (all of it at opening in write mode), and the
// Resource Manager-style front end. The changes and the rewrite are in
// MacResFileWriter.cpp. Relies on the data stream of the fork, the base
// library's handles and its bounded reader (CByteReader.h), which reads
// every field of the map.

#include "MacResMgr.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "CByteReader.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "upsString.h"

namespace {

// Four 32-bit fields: data offset, map offset, data length, map length.
constexpr u32 kHeaderSize = 16;
// The 16-byte header copy, a 4-byte and a 2-byte field, the file attributes, two list offsets and
// the type count: 16 + 4 + 5 * 2 = 30.
constexpr u32 kMapHeaderSize = 30;
// Type code (4), count minus one (2) and offset of the reference list (2).
constexpr u32 kTypeEntrySize = 8;
constexpr u32 kRefEntrySize = 12;
// IDs below 128 are by convention left to the system, so unique1ID never offers one.
constexpr int16_t kFirstUniqueID = 128;

// Context of matchID. `found` stays null when nothing matches, and that is how get1Resource tells
// a miss, since traverse itself still succeeds then.
struct tFindByID {
  u32 type;
  int16_t id;
  tRefListEntry* found;
};

int matchID(u32 type, tRefListEntry* entry, const u8*, void* context, int* stop) {
  auto* find = static_cast<tFindByID*>(context);
  if (type == find->type && entry->id == find->id) {
    find->found = entry;
    *stop = 1;
  }
  // The answer is 1 on a miss too: traverse takes 0 as a reason to end the walk.
  return 1;
}

struct tFindByName {
  u32 type;
  const u8* name;
  tRefListEntry* found;
};

// Unnamed resources arrive with a null name and can never match.
int matchName(u32 type, tRefListEntry* entry, const u8* name, void* context, int* stop) {
  auto* find = static_cast<tFindByName*>(context);
  if (type == find->type && name && upsCompare(name, find->name) == 0) {
    find->found = entry;
    *stop = 1;
  }
  return 1;
}

}  // namespace

CMacResFile::~CMacResFile() { close(); }

// The asset is recorded only after use() has succeeded, because use() begins with close(), which
// would release and clear it. On failure the object is left closed and holds no reference.
int CMacResFile::open(IAssetAccess* asset, int writeMode) {
  close();
  if (!asset || (writeMode != 0 && writeMode != 1)) return 0;
  IDataStream* stream = nullptr;
  {
    CuerSilentScope silent;
    if (asset->getRsrcStream(writeMode, &stream) != kcomSuccess || !stream) return 0;
  }
  const int opened = use(stream, writeMode);
  // use() took its own reference, so the one obtained from getRsrcStream is given back whether or
  // not the map could be read.
  stream->Release();
  if (!opened) return 0;
  m_asset = asset;
  m_asset->AddRef();
  return 1;
}

// Leaves the object either fully open or fully closed. m_open is set last, so the lookups refuse
// to work on a half-read map. In write mode one resource whose data can't be loaded makes the
// whole opening fail, and close() then frees the handles loaded before it.
int CMacResFile::use(IDataStream* stream, int writeMode) {
  close();
  if (!stream || (writeMode != 0 && writeMode != 1)) return 0;
  m_stream = stream;
  m_stream->AddRef();
  m_writable = writeMode == 1;
  if (!readMap() || (m_writable && !loadAllData())) {
    close();
    return 0;
  }
  m_open = true;
  return 1;
}

// Also serves as the cleanup of a failed use(), so stream and asset may be null here. Handles
// still attached to entries are disposed of, and callers must not use them afterwards; detached
// ones are no longer in m_refs and survive.
void CMacResFile::close() {
  // Has to come first: the entries, names and stream are gone a few lines below.
  updateResFile();
  for (tRefListEntry& entry : m_refs) ommDisposeHdl(entry.data);
  // Swapping with an empty vector frees the memory, which clear() would keep.
  std::vector<tResTypeListEntry>().swap(m_types);
  std::vector<tRefListEntry>().swap(m_refs);
  std::vector<u8>().swap(m_names);
  if (m_stream) m_stream->Release();
  if (m_asset) m_asset->Release();
  m_stream = nullptr;
  m_asset = nullptr;
  m_header = {};
  m_fileAttributes = 0;
  m_nextMap = 0;
  m_fileReference = 0;
  m_open = false;
  m_writable = false;
  m_changed = false;
}

// Reads `count` bytes only if they lie wholly inside the area. The tests subtract rather than add,
// so no sum can wrap, and their order keeps each subtraction from going below zero. With an area
// of 100 bytes at 256, reading 10 bytes at 350 is refused: 94 are used up and 6 remain.
bool CMacResFile::readInside(u64 areaStart, u64 areaLength, u64 position, void* buffer, u32 count) {
  if (position < areaStart || position - areaStart > areaLength || count > areaLength - (position - areaStart)) {
    return false;
  }
  return m_stream->setPos(position) == kcomSuccess && m_stream->read(buffer, count) == kcomSuccess;
}

bool CMacResFile::readMap() {
  u64 size = 0;
  u8 header[kHeaderSize];
  if (m_stream->getSize(&size) != kcomSuccess || !readInside(0, size, 0, header, kHeaderSize)) return false;
  CByteReader headerFields(header, kHeaderSize);
  m_header.dataOffset = headerFields.readBE32();
  m_header.mapOffset = headerFields.readBE32();
  m_header.dataLength = headerFields.readBE32();
  m_header.mapLength = headerFields.readBE32();
  // Widened to 64 bits before adding: as 32-bit values, offset 0xFFFFFFF0 plus length 0x20 would
  // wrap to 0x10 and pass.
  if (u64(m_header.dataOffset) + m_header.dataLength > size || u64(m_header.mapOffset) + m_header.mapLength > size) {
    return false;
  }
  u8 map[kMapHeaderSize];
  // Checked against the map's own area, so a map shorter than 30 bytes is refused even if the file
  // goes on after it.
  if (!readInside(m_header.mapOffset, m_header.mapLength, m_header.mapOffset, map, kMapHeaderSize)) return false;
  // A copy of the header, then the fields.
  CByteReader mapFields(map, kMapHeaderSize);
  mapFields.skip(kHeaderSize);
  m_nextMap = mapFields.readBE32();
  m_fileReference = mapFields.readBE16();
  m_fileAttributes = mapFields.readBE16();
  const auto typeListOffset = int16_t(mapFields.readBE16());
  const auto nameListOffset = int16_t(mapFields.readBE16());
  const auto typesMinusOne = int16_t(mapFields.readBE16());
  // Counts are stored minus one, so a map without types holds 0xFFFF, reads as -1 and is refused
  // here.
  if (typeListOffset < 0 || nameListOffset < 0 || typesMinusOne < 0) return false;
  // Both list offsets count from the start of the map.
  return readResEntries(u64(m_header.mapOffset) + u16(typeListOffset), u64(m_header.mapOffset) + u16(nameListOffset),
                        typesMinusOne);
}

// Fills m_types and m_refs in step: the references of a type are contiguous in m_refs, starting at
// its refOffset. Types with 3 and 2 resources get refOffset 0 and 3, and the second one owns
// m_refs[3] and m_refs[4]. The lookups index m_refs on the strength of this.
bool CMacResFile::readResEntries(u64 typeList, u64 nameList, int16_t countMinusOne) {
  const u64 mapStart = m_header.mapOffset;
  const u64 mapLength = m_header.mapLength;
  u8 count[2];
  // The type list begins with its own copy of the count, which must agree with the one in the map
  // header. In the usual layout the list starts at offset 28 and both are the same two bytes.
  if (!readInside(mapStart, mapLength, typeList, count, 2) ||
      int16_t(CByteReader(count, sizeof count).readBE16()) != countMinusOne) {
    return false;
  }
  m_types.reserve(u32(countMinusOne) + 1);
  u64 references = 0;
  for (u32 t = 0; t <= u32(countMinusOne); ++t) {
    u8 entry[kTypeEntrySize];
    if (!readInside(mapStart, mapLength, typeList + 2 + u64(t) * kTypeEntrySize, entry, kTypeEntrySize)) return false;
    CByteReader fields(entry, kTypeEntrySize);
    const u32 code = fields.readBE32();
    const auto countMinusOneOfType = int16_t(fields.readBE16());
    // m_refs.size() is taken before this type's references are appended, which makes it the index
    // of the first of them.
    const tResTypeListEntry type{code, countMinusOneOfType, u32(m_refs.size())};
    // Reference lists of a sound map do not overlap, so their entries fit
    // in the map together; this also bounds what a damaged map can make us
    // allocate.
    references += u32(type.countMinusOne) + 1;
    // In a map of 1000 bytes, 83 references (996 bytes) pass and an 84th (1008) is refused. The
    // sum runs over all types, so many small lists can't get round the bound.
    if (type.countMinusOne < 0 || references * kRefEntrySize > mapLength) return false;
    // Reference lists are located from the start of the type list, its count included, not from
    // the start of the map.
    const u64 refList = typeList + fields.readBE16();
    for (u32 r = 0; r <= u32(type.countMinusOne); ++r) {
      tRefListEntry ref{};
      if (!readReference(refList + u64(r) * kRefEntrySize, nameList, &ref)) return false;
      m_refs.push_back(ref);
    }
    m_types.push_back(type);
  }
  return true;
}

// Decodes one reference and copies its name, length byte first, to the end of m_names. The entry
// keeps an offset rather than a pointer, because m_names may move as it grows. If m_names holds 10
// bytes, a 3-letter name gets offset 10 and the next one 14.
bool CMacResFile::readReference(u64 position, u64 nameList, tRefListEntry* entry) {
  const u64 mapStart = m_header.mapOffset;
  const u64 mapLength = m_header.mapLength;
  u8 bytes[kRefEntrySize];
  if (!readInside(mapStart, mapLength, position, bytes, kRefEntrySize)) return false;
  // ID, name offset, attributes, data offset (24 bits), handle.
  CByteReader fields(bytes, kRefEntrySize);
  const auto id = int16_t(fields.readBE16());
  const auto nameOffset = int16_t(fields.readBE16());
  const u8 attributes = fields.readU8();
  *entry = {id, -1, attributes, fields.readBE24(), nullptr};
  // A negative offset marks a resource without a name. An empty name is treated alike below, so
  // nameOffset -1 covers both.
  if (nameOffset < 0) return true;
  u8 name[256];
  const u64 namePosition = nameList + u16(nameOffset);
  // The length byte is read and checked by itself, since it decides how many bytes the second read
  // may ask for.
  if (!readInside(mapStart, mapLength, namePosition, name, 1)) return false;
  if (name[0] == 0) return true;
  if (!readInside(mapStart, mapLength, namePosition + 1, name + 1, name[0])) return false;
  entry->nameOffset = int32_t(m_names.size());
  m_names.insert(m_names.end(), name, name + 1 + name[0]);
  return true;
}

// Loads one resource: a 4-byte length, then that many bytes. With the data area at 256 and an
// entry offset of 100, the length is at 356 and the data at 360. entry->data is set only on
// success, so after a failure the entry still counts as not loaded and a later request tries
// again.
bool CMacResFile::getNewDataHandle(tRefListEntry* entry) {
  const u64 areaStart = m_header.dataOffset;
  const u64 areaLength = m_header.dataLength;
  const u64 position = areaStart + entry->dataOffset;
  u8 length[4];
  if (!readInside(areaStart, areaLength, position, length, 4)) return false;
  const u32 size = CByteReader(length, 4).readBE32();
  // The length is checked against the data area before anything is
  // allocated: a damaged fork must not make us allocate what it claims.
  if (size > kommMaxHandleSize || size > areaLength - (position + 4 - areaStart)) return false;
  unsigned char** handle = nullptr;
  if (!ommNewHdl(size, 0, &handle)) return false;
  // The read writes through the dereferenced pointer, so the block must not move until it is done.
  // The earlier lock state is put back afterwards.
  const int wasLocked = ommSetHdlLock(handle, 1);
  const bool read = readInside(areaStart, areaLength, position + 4, *handle, size);
  ommSetHdlLock(handle, wasLocked);
  if (!read) {
    ommDisposeHdl(handle);
    return false;
  }
  entry->data = handle;
  return true;
}

bool CMacResFile::loadAllData() {
  return std::all_of(m_refs.begin(), m_refs.end(), [this](tRefListEntry& entry) { return getNewDataHandle(&entry); });
}

// Loads the data on the first request and returns the same handle on later ones. The handle stays
// the property of the entry until it is released or detached. On failure `*data` is left alone.
int CMacResFile::handOut(tRefListEntry* entry, unsigned char*** data) {
  if (!entry || (!entry->data && !getNewDataHandle(entry))) return 0;
  *data = entry->data;
  return 1;
}

const tResTypeListEntry* CMacResFile::findType(u32 type) const {
  const auto found =
      std::find_if(m_types.begin(), m_types.end(), [type](const tResTypeListEntry& entry) { return entry.type == type; });
  return found == m_types.end() ? nullptr : &*found;
}

// Finds the entry that holds this very handle; handles are compared by address, not by content.
// Detached and released handles are therefore unknown here, and every operation that takes a
// handle fails on them.
tRefListEntry* CMacResFile::findOwner(unsigned char** data, u32* type) const {
  // A null handle must be refused: entries not yet loaded hold null and would match it.
  if (!m_open || !data) return nullptr;
  for (const tResTypeListEntry& entry : m_types) {
    for (u32 r = 0; r <= u32(entry.countMinusOne); ++r) {
      tRefListEntry& ref = m_refs[entry.refOffset + r];
      if (ref.data == data) {
        if (type) *type = entry.type;
        return &ref;
      }
    }
  }
  return nullptr;
}

int CMacResFile::count1Types(int16_t* count) const {
  if (!m_open) return 0;
  *count = int16_t(m_types.size());
  return 1;
}

// Indexes here run from 0 to count - 1.
int CMacResFile::get1IndType(int16_t index, u32* type) const {
  if (!m_open || index < 0 || size_t(index) >= m_types.size()) return 0;
  *type = m_types[size_t(index)].type;
  return 1;
}

// A type that is absent is no error: the call succeeds with a count of 0. Failure means that no
// file is open.
int CMacResFile::count1Resources(u32 type, int16_t* count) const {
  if (!m_open) return 0;
  const tResTypeListEntry* entry = findType(type);
  *count = entry ? int16_t(entry->countMinusOne + 1) : 0;
  return 1;
}

int CMacResFile::get1Resource(u32 type, int16_t id, unsigned char*** data) {
  tFindByID find{type, id, nullptr};
  // traverse returns 1 even if no entry matched; handOut then refuses the null `found`.
  return traverse(matchID, &find) && handOut(find.found, data);
}

int CMacResFile::get1IndResource(u32 type, int16_t index, unsigned char*** data) {
  const tResTypeListEntry* entry = m_open ? findType(type) : nullptr;
  if (!entry || index < 0 || index > entry->countMinusOne) return 0;
  return handOut(&m_refs[entry->refOffset + u32(index)], data);
}

int CMacResFile::get1NamedResource(u32 type, const u8* name, unsigned char*** data) {
  if (!name || name[0] == 0) return 0;
  tFindByName find{type, name, nullptr};
  return traverse(matchName, &find) && handOut(find.found, data);
}

int CMacResFile::releaseResource(unsigned char** data) {
  tRefListEntry* entry = findOwner(data, nullptr);
  if (!entry) return 0;
  // Cleared before the handle is disposed of, so the entry never points to freed memory. The
  // resource itself stays in the map, and the next request reads it from the stream again.
  entry->data = nullptr;
  ommDisposeHdl(data);
  return 1;
}

// Passes ownership of the handle to the caller. The entry stays, so a later request for the same
// resource loads a second, separate copy.
int CMacResFile::detachResource(unsigned char** data) {
  tRefListEntry* entry = findOwner(data, nullptr);
  if (!entry) return 0;
  entry->data = nullptr;
  return 1;
}

// `type`, `id` and `name` may each be null. The name is written as a length byte and characters
// without a terminator, and an unnamed resource gives length 0.
int CMacResFile::getResInfo(unsigned char** data, u32* type, int16_t* id, u8* name, u32 bufferSize) const {
  const tRefListEntry* entry = findOwner(data, type);
  if (!entry) return 0;
  if (id) *id = entry->id;
  if (name && bufferSize) {
    const u8* own = entry->nameOffset < 0 ? nullptr : &m_names[size_t(entry->nameOffset)];
    // bufferSize includes the length byte: a 40-character name in a 32-byte buffer is cut to 31,
    // and the length byte says 31.
    const u32 length = own ? std::min<u32>(own[0], bufferSize - 1) : 0;
    name[0] = u8(length);
    if (length) std::memcpy(name + 1, own + 1, length);
  }
  return 1;
}

int CMacResFile::getResAttrs(unsigned char** data, int16_t* attributes) const {
  const tRefListEntry* entry = findOwner(data, nullptr);
  if (!entry) return 0;
  *attributes = entry->attributes;
  return 1;
}

// This is the present size of the handle in memory, not the length stored in the fork, so it
// follows a handle that was resized.
int CMacResFile::sizeResource(unsigned char** data, u32* size) const {
  if (!findOwner(data, nullptr)) return 0;
  *size = ommGetHdlSize(data);
  return 1;
}

int CMacResFile::getResFileAttrs(int16_t* attributes) const {
  if (!m_open) return 0;
  *attributes = int16_t(m_fileAttributes);
  return 1;
}

// Returns the lowest free ID from 128 up within one type: with 128, 129 and 131 taken it gives
// 130. Other types don't count, and an absent type yields 128. It reserves nothing, so a second
// call gives the same ID until a resource uses it. It fails when all 32640 IDs are taken.
int CMacResFile::unique1ID(u32 type, int16_t* id) const {
  if (!m_open) return 0;
  std::set<int16_t> used;
  if (const tResTypeListEntry* entry = findType(type)) {
    for (u32 r = 0; r <= u32(entry->countMinusOne); ++r) used.insert(m_refs[entry->refOffset + r].id);
  }
  // `candidate` is an int so that it can pass INT16_MAX and end the loop.
  for (int candidate = kFirstUniqueID; candidate <= INT16_MAX; ++candidate) {
    if (!used.count(int16_t(candidate))) {
      *id = int16_t(candidate);
      return 1;
    }
  }
  return 0;
}

// Visits the resources type by type in map order, until the callback answers 0 or sets `stop`, and
// returns its last answer. The loop holds references into m_types and m_refs, so a callback must
// not add or remove entries. The name it gets points into m_names and is not to be kept.
int CMacResFile::traverse(tMacResTraverseProc callback, void* context) {
  if (!m_open) return 0;
  int answer = 1;
  int stop = 0;
  for (const tResTypeListEntry& entry : m_types) {
    for (u32 r = 0; r <= u32(entry.countMinusOne); ++r) {
      tRefListEntry& ref = m_refs[entry.refOffset + r];
      const u8* name = ref.nameOffset < 0 ? nullptr : &m_names[size_t(ref.nameOffset)];
      answer = callback(entry.type, &ref, name, context, &stop);
      if (!answer || stop) return answer;
    }
  }
  return answer;
}

// A file that failed to open is destroyed on return and the current one stays in use. On success
// the assignment destroys the previous file, whose destructor closes it; handles it still owned
// die with it.
int CMacResMgr::replaceCurrent(std::unique_ptr<CMacResFile> opened, int result) {
  if (result) m_current = std::move(opened);
  return result;
}

int CMacResMgr::openResFile(IAssetAccess* asset, int writeMode) {
  auto opened = std::make_unique<CMacResFile>();
  const int result = opened->open(asset, writeMode);
  return replaceCurrent(std::move(opened), result);
}

int CMacResMgr::useResFile(IDataStream* stream, int writeMode) {
  auto opened = std::make_unique<CMacResFile>();
  const int result = opened->use(stream, writeMode);
  return replaceCurrent(std::move(opened), result);
}

// There is a single current file, so the reference number is ignored. Destroying the object runs
// its close().
void CMacResMgr::closeResFile(int16_t) { m_current.reset(); }

// Like the other forwarders below, answers 0 when no file is open. The && also turns any non-zero
// result into 1.
int CMacResMgr::count1Types(int16_t* count) const { return m_current && m_current->count1Types(count); }

int CMacResMgr::get1IndType(int16_t index, u32* type) const { return m_current && m_current->get1IndType(index, type); }

int CMacResMgr::count1Resources(u32 type, int16_t* count) const {
  return m_current && m_current->count1Resources(type, count);
}

int CMacResMgr::get1Resource(u32 type, int16_t id, unsigned char*** data) {
  return m_current && m_current->get1Resource(type, id, data);
}

int CMacResMgr::get1IndResource(u32 type, int16_t index, unsigned char*** data) {
  return m_current && m_current->get1IndResource(type, index, data);
}

int CMacResMgr::get1NamedResource(u32 type, const u8* name, unsigned char*** data) {
  return m_current && m_current->get1NamedResource(type, name, data);
}

int CMacResMgr::releaseResource(unsigned char** data) { return m_current && m_current->releaseResource(data); }

int CMacResMgr::detachResource(unsigned char** data) { return m_current && m_current->detachResource(data); }

int CMacResMgr::getResInfo(unsigned char** data, u32* type, int16_t* id, u8* name, u32 bufferSize) const {
  return m_current && m_current->getResInfo(data, type, id, name, bufferSize);
}

int CMacResMgr::getResAttrs(unsigned char** data, int16_t* attributes) const {
  return m_current && m_current->getResAttrs(data, attributes);
}

int CMacResMgr::sizeResource(unsigned char** data, u32* size) const {
  return m_current && m_current->sizeResource(data, size);
}

int CMacResMgr::unique1ID(u32 type, int16_t* id) const { return m_current && m_current->unique1ID(type, id); }

int CMacResMgr::getResFileAttrs(int16_t* attributes) const {
  return m_current && m_current->getResFileAttrs(attributes);
}

int CMacResMgr::addResource(unsigned char** data, u32 type, int16_t id, const u8* name) {
  return m_current && m_current->addResource(data, type, id, name);
}

void CMacResMgr::removeResource(unsigned char** data, int dispose) {
  if (m_current) m_current->removeResource(data, dispose);
}

int CMacResMgr::replaceRsrcHdl(unsigned char** data, unsigned char** replacement, int dispose) {
  return m_current && m_current->replaceRsrcHdl(data, replacement, dispose);
}

int CMacResMgr::updateResFile(int16_t) { return m_current && m_current->updateResFile(); }
