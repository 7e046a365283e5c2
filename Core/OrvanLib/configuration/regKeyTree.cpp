// The key tree of the registry pack: path resolution, key creation and
// deletion, and the named values of a key. Relies on the pack layer for
// every access, so a damaged or hostile store fails with its errors rather
// than being read outside its bytes.

#include "regKeyTree.h"

#include <cstring>
#include <random>

#include "CPackOwner.h"
#include "CRegistry.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

constexpr u32 kRecordType = "reco"_4cc;
constexpr u32 kTextType = "text"_4cc;
// Values no longer than this are compared before they are rewritten.
constexpr u32 kMaxComparedValue = 512;
// Sub-keys deeper than this are taken as a damaged (cyclic) tree.
constexpr int kMaxKeyDepth = 256;
constexpr u32 kRoots[] = {kRegistryRootMachine, kRegistryRootClasses, kRegistryRootUser};

// Key and value IDs come from a generator of the registry's own, so that
// drawing them neither depends on the clock nor disturbs the C library's
// generator that other code seeds. Used under the registry's lock.
u32 drawID() {
  static std::mt19937 generator{std::random_device{}()};
  // Never 0 (the "none" of regFindName) and never a root ID.
  static std::uniform_int_distribution<u32> ids(1, 0x7FFFFFFFu);
  return ids(generator);
}

// An ID that is not yet an item key of `pack`.
int drawUniqueID(unsigned char** pack, u32* id) {
  unsigned char taken = 1;
  while (taken) {
    *id = drawID();
    if (!upkRecHasKey(pack, *id, &taken)) return 0;
  }
  return 1;
}

int newKeyRecord(unsigned char*** out) {
  CPackOwner record, list;
  if (!upkNewRec(&record.pack) || !upkNewRec(&list.pack)) return 0;
  for (const u32 key : {kregSubKeyNames, kregValueNames, kregValueData}) {
    if (!upkRecPutPack(record.pack, key, list.pack)) return 0;
  }
  *out = record.release();
  return 1;
}

int putKeyList(unsigned char** store, u32 key, u32 list, unsigned char** content) {
  CPackOwner record;
  return upkRecGetPack(store, key, &record.pack) && upkRecPutPack(record.pack, list, content) &&
         upkRecPutPack(store, key, record.pack);
}

// The length of the path segment at `path`.
u32 segmentLength(const char* path) {
  const char* end = std::strchr(path, '\\');
  return u32(end ? end - path : std::strlen(path));
}

// The path behind the segment of `length` bytes at `path` and one backslash.
const char* nextSegment(const char* path, u32 length) {
  path += length;
  return *path == '\\' ? path + 1 : path;
}

int deleteSubKey(unsigned char** store, u32 parent, u32 key, int depth);

// Deletes every sub-key of `key` in the order of a copy of its name list.
int deleteSubKeysOf(unsigned char** store, u32 key, int depth) {
  if (depth > kMaxKeyDepth) return uerNoError(1003);
  CPackOwner names;
  u32 count = 0;
  if (!regGetKeyList(store, key, kregSubKeyNames, &names.pack) || !upkCountItems(names.pack, &count)) return 0;
  for (u32 index = 0; index < count; ++index) {
    u32 sub = 0;
    if (!upkRecGetIndKey(names.pack, index, &sub) || !deleteSubKey(store, key, sub, depth + 1)) return 0;
  }
  return 1;
}

int deleteSubKey(unsigned char** store, u32 parent, u32 key, int depth) {
  if (!deleteSubKeysOf(store, key, depth)) return 0;
  CPackOwner names;
  return regGetKeyList(store, parent, kregSubKeyNames, &names.pack) && upkRecDeleteItem(names.pack, key) &&
         putKeyList(store, parent, kregSubKeyNames, names.pack) && upkRecDeleteItem(store, key);
}

// Whether the record of `key` holds its three lists as records, and every
// sub-key it lists is a key of the store: what every operation on the key
// relies on.
bool keyIsSound(unsigned char** store, u32 key) {
  CPackOwner record, names;
  if (!upkRecGetPack(store, key, &record.pack)) return false;
  for (const u32 list : {kregSubKeyNames, kregValueNames, kregValueData}) {
    u32 type = 0;
    if (!upkRecGetItemInfo(record.pack, list, &type, nullptr) || type != kRecordType) return false;
  }
  u32 count = 0;
  if (!upkRecGetPack(record.pack, kregSubKeyNames, &names.pack) || !upkCountItems(names.pack, &count)) return false;
  for (u32 index = 0; index < count; ++index) {
    u32 sub = 0, type = 0;
    if (!upkRecGetIndKey(names.pack, index, &sub) || !upkRecGetItemInfo(store, sub, &type, nullptr) ||
        type != kRecordType) {
      return false;
    }
  }
  return true;
}

}  // namespace

int regNewStore(unsigned char*** out) {
  CPackOwner store;
  if (!upkNewRec(&store.pack)) return 0;
  for (const u32 root : kRoots) {
    CPackOwner record;
    if (!newKeyRecord(&record.pack) || !upkRecPutPack(store.pack, root, record.pack)) return 0;
  }
  *out = store.release();
  return 1;
}

int regStoreIsSound(unsigned char** store) {
  const u32 size = ommGetHdlSize(store);
  if (size < 8) return 0;
  CuerSilentScope silent;
  unsigned char otherOrder = 1, changed = 1;
  u32 type = 0;
  {
    CommHdlLock lock(store);
    if (!upkDetect(lock.data(), size, &otherOrder) || otherOrder) return 0;
  }
  if (!upkGetType(store, &type) || type != kRecordType || !upkRepair(store, &changed) || changed) return 0;
  for (const u32 root : kRoots) {
    u32 rootType = 0;
    if (!upkRecGetItemInfo(store, root, &rootType, nullptr) || rootType != kRecordType) return 0;
  }
  u32 keys = 0;
  if (!upkCountItems(store, &keys)) return 0;
  for (u32 index = 0; index < keys; ++index) {
    u32 key = 0;
    if (!upkRecGetIndKey(store, index, &key) || !keyIsSound(store, key)) return 0;
  }
  return 1;
}

int regResolvePath(unsigned char** store, u32 start, const char* path, tRegPath* out) {
  const char* rest = path ? path : "";
  u32 key = start, parent = start;
  while (*rest) {
    const u32 length = segmentLength(rest);
    CPackOwner names;
    if (!regGetKeyList(store, key, kregSubKeyNames, &names.pack)) return 0;
    parent = key;
    const u32 sub = regFindName(names.pack, rest, length);
    if (!sub) break;
    key = sub;
    rest = nextSegment(rest, length);
  }
  *out = {key, parent, rest};
  return 1;
}

int regAssureKey(unsigned char** store, u32 start, const char* path, u32* key) {
  tRegPath at;
  if (!regResolvePath(store, start, path, &at)) return 0;
  u32 parent = at.key;
  for (const char* rest = at.rest; *rest;) {
    const u32 length = segmentLength(rest);
    CPackOwner record, names;
    u32 id = 0;
    if (!newKeyRecord(&record.pack) || !drawUniqueID(store, &id) || !upkRecPutPack(store, id, record.pack)) return 0;
    if (!regGetKeyList(store, parent, kregSubKeyNames, &names.pack) ||
        !upkRecPutPtr(names.pack, id, kTextType, rest, length) ||
        !putKeyList(store, parent, kregSubKeyNames, names.pack)) {
      upkRecDeleteItem(store, id);
      return 0;
    }
    parent = id;
    rest = nextSegment(rest, length);
  }
  *key = parent;
  return 1;
}

int regDeleteSubKey(unsigned char** store, u32 parent, u32 key) { return deleteSubKey(store, parent, key, 0); }

int regEmptyKey(unsigned char** store, u32 key) {
  CPackOwner record;
  return deleteSubKeysOf(store, key, 0) && newKeyRecord(&record.pack) && upkRecPutPack(store, key, record.pack);
}

int regGetKeyList(unsigned char** store, u32 key, u32 list, unsigned char*** out) {
  CPackOwner record;
  return upkRecGetPack(store, key, &record.pack) && upkRecGetPack(record.pack, list, out);
}

u32 regFindName(unsigned char** list, const char* name, u32 length) {
  u32 found = 0;
  CommHdlLock lock(list);
  upkEnumerateWith(true, lock.data(), ommGetHdlSize(list),
                   [&](u32 id, u32 type, u32 size, const unsigned char* data, unsigned char* more) {
                     if (type == kTextType && size == length && std::memcmp(data, name, length) == 0) {
                       found = id;
                       *more = 0;
                     }
                     return 1;
                   });
  return found;
}

int regFindValue(unsigned char** store, u32 key, const char* name, u32* valueID) {
  CPackOwner names;
  if (!regGetKeyList(store, key, kregValueNames, &names.pack)) return 0;
  *valueID = regFindName(names.pack, name, u32(std::strlen(name)));
  return 1;
}

int regSetValue(unsigned char** store, u32 key, const char* name, u32 type, const void* data, u32 size) {
  CPackOwner names, values;
  if (!regGetKeyList(store, key, kregValueNames, &names.pack)) return 0;
  const u32 nameLength = u32(std::strlen(name));
  u32 id = regFindName(names.pack, name, nameLength);
  if (!id && (!drawUniqueID(names.pack, &id) || !upkRecPutPtr(names.pack, id, kTextType, name, nameLength) ||
              !putKeyList(store, key, kregValueNames, names.pack))) {
    return 0;
  }
  if (!regGetKeyList(store, key, kregValueData, &values.pack)) return 0;
  unsigned char has = 0;
  u32 storedSize = 0;
  if (!upkRecHasKey(values.pack, id, &has)) return 0;
  if (has && upkRecGetItemInfo(values.pack, id, nullptr, &storedSize) && storedSize == size &&
      size <= kMaxComparedValue) {
    unsigned char stored[kMaxComparedValue];
    u32 storedType = 0;
    if (upkRecGetPtr(values.pack, id, &storedType, stored, &storedSize) && std::memcmp(stored, data, size) == 0) {
      return 1;
    }
  }
  return upkRecPutPtr(values.pack, id, type, data, size) && putKeyList(store, key, kregValueData, values.pack);
}

int regDeleteValue(unsigned char** store, u32 key, const char* name) {
  CPackOwner record, names, values;
  u32 id = 0;
  if (!regFindValue(store, key, name, &id) || !id) return 0;
  return upkRecGetPack(store, key, &record.pack) && upkRecGetPack(record.pack, kregValueNames, &names.pack) &&
         upkRecGetPack(record.pack, kregValueData, &values.pack) && upkRecDeleteItem(names.pack, id) &&
         upkRecDeleteItem(values.pack, id) && upkRecPutPack(record.pack, kregValueNames, names.pack) &&
         upkRecPutPack(record.pack, kregValueData, values.pack) && upkRecPutPack(store, key, record.pack);
}
