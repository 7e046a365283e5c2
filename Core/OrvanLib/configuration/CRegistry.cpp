// CRegistry: the registry operations, each under the module lock on the
// freshly refreshed store (regStore.h), over the key tree of regKeyTree.h.

#include "CRegistry.h"

#include <cstring>

#include "CPackOwner.h"
#include "ommMemory.h"
#include "regKeyTree.h"
#include "regStore.h"
#include "upkPack.h"

namespace {

constexpr u32 kTextType = "text"_4cc;
constexpr u32 kLongType = "Long"_4cc;
constexpr u32 kBinaryType = "Byte"_4cc;
// getIndValueInfo hands out names of at most this many bytes.
constexpr u32 kMaxValueName = 256;

const char* nameOrEmpty(const char* name) { return name ? name : ""; }

// The key the whole path leads to; fails when a part is missing.
int existingKey(unsigned char** store, u32 root, const char* path, u32* key) {
  tRegPath at;
  if (!regResolvePath(store, root, path, &at) || *at.rest) return 0;
  *key = at.key;
  return 1;
}

// The ID of an existing value; fails when the key or the value is missing.
int existingValue(unsigned char** store, u32 root, const char* path, const char* name, u32* key, u32* valueID) {
  return existingKey(store, root, path, key) && regFindValue(store, *key, nameOrEmpty(name), valueID) && *valueID;
}

// Copies the value of `type` into `buffer` when it holds at most `capacity`
// bytes (error 1003 otherwise); *size is its length.
int readValue(u32 root, const char* path, const char* name, u32 type, void* buffer, u32 capacity, u32* size) {
  CRegStoreScope scope;
  CPackOwner values;
  u32 key = 0, id = 0, storedType = 0;
  if (!scope.ok() || !existingValue(scope.store(), root, path, name, &key, &id) ||
      !regGetKeyList(scope.store(), key, kregValueData, &values.pack) ||
      !upkRecGetItemInfo(values.pack, id, &storedType, size) || storedType != type) {
    return 0;
  }
  if (!buffer) return 1;
  *size = capacity;
  return upkRecGetPtr(values.pack, id, &storedType, buffer, size);
}

int writeValue(u32 root, const char* path, const char* name, u32 type, const void* data, u32 size) {
  CRegStoreScope scope;
  u32 key = 0;
  return scope.ok() && scope.saved(regAssureKey(scope.store(), root, path, &key) &&
                                   regSetValue(scope.store(), key, nameOrEmpty(name), type, data, size));
}

// Copies at most `capacity` bytes of a name item and a zero byte.
void copyName(const unsigned char* data, u32 size, char* out, u32 capacity) {
  const u32 length = size < capacity ? size : capacity;
  std::memcpy(out, data, length);
  out[length] = 0;
}

// The index-th item of a name list: its ID and a copy of its name.
int indexedName(unsigned char** list, u32 index, u32* id, char* out, u32 capacity) {
  u32 size = 0;
  if (!upkRecGetIndKey(list, index, id) || !upkRecGetItemInfo(list, *id, nullptr, &size)) return 0;
  if (!out) return 1;
  CPackOwner item;
  if (!upkRecGetPack(list, *id, &item.pack)) return 0;
  CommHdlLock lock(item.pack);
  copyName(lock.data() + 4, size, out, capacity);
  return 1;
}

}  // namespace

int CRegistry::createKey(u32 root, const char* path) {
  CRegStoreScope scope;
  u32 key = 0;
  return scope.ok() && scope.saved(regAssureKey(scope.store(), root, path, &key));
}

int CRegistry::keyExists(u32 root, const char* path) {
  CRegStoreScope scope;
  u32 key = 0;
  return scope.ok() && existingKey(scope.store(), root, path, &key);
}

int CRegistry::deleteKey(u32 root, const char* path) {
  CRegStoreScope scope;
  if (!scope.ok()) return 0;
  tRegPath at;
  if (!regResolvePath(scope.store(), root, path, &at) || *at.rest) return 0;
  if (!path || !*path || at.key == root) return scope.saved(regEmptyKey(scope.store(), root));
  return scope.saved(regDeleteSubKey(scope.store(), at.parent, at.key));
}

int CRegistry::openKey(u32 root, const char* path, int forWriting, u32* keyID) {
  CRegStoreScope scope;
  if (!scope.ok() || !existingKey(scope.store(), root, path, keyID)) return 0;
  regCountOpenKey(forWriting);
  return 1;
}

int CRegistry::closeKey(u32) {
  int saved = 0;
  {
    CRegStoreScope scope(false);
    if (!scope.ok()) return 0;
    saved = regCountClosedKey();
  }
  return regInit() && saved;
}

int CRegistry::valueExists(u32 root, const char* path, const char* name) {
  CRegStoreScope scope(false);
  u32 key = 0, id = 0;
  return scope.ok() && existingValue(scope.store(), root, path, name, &key, &id);
}

int CRegistry::getValue(u32 root, const char* path, const char* name, char* buffer, unsigned capacity) {
  u32 size = 0;
  if (!readValue(root, path, name, kTextType, buffer, capacity, &size)) return 0;
  buffer[size] = 0;
  return 1;
}

int CRegistry::getValue(u32 root, const char* path, const char* name, unsigned* value) {
  u32 size = 0;
  return readValue(root, path, name, kLongType, value, sizeof *value, &size) && size == sizeof *value;
}

int CRegistry::getValue(u32 root, const char* path, const char* name, void* buffer, unsigned capacity,
                        unsigned* size) {
  u32 length = 0;
  if (!readValue(root, path, name, kBinaryType, buffer, capacity, &length)) return 0;
  if (size) *size = length;
  return 1;
}

int CRegistry::setValue(u32 root, const char* path, const char* name, const char* text) {
  return writeValue(root, path, name, kTextType, text, u32(std::strlen(text)));
}

int CRegistry::setValue(u32 root, const char* path, const char* name, unsigned value) {
  return writeValue(root, path, name, kLongType, &value, sizeof value);
}

int CRegistry::setValue(u32 root, const char* path, const char* name, const void* data, unsigned length) {
  return writeValue(root, path, name, kBinaryType, data, length);
}

int CRegistry::deleteValue(u32 root, const char* path, const char* name) {
  CRegStoreScope scope;
  u32 key = 0;
  return scope.ok() && existingKey(scope.store(), root, path, &key) &&
         scope.saved(regDeleteValue(scope.store(), key, nameOrEmpty(name)));
}

int CRegistry::getIndKey(u32 keyID, u32 index, char* buffer, unsigned bufferSize) {
  CRegStoreScope scope;
  CPackOwner names;
  u32 count = 0, id = 0;
  return bufferSize > 0 && scope.ok() && regGetKeyList(scope.store(), keyID, kregSubKeyNames, &names.pack) &&
         upkCountItems(names.pack, &count) && index < count &&
         indexedName(names.pack, index, &id, buffer, bufferSize - 1);
}

int CRegistry::getIndValueInfo(u32 root, const char* path, u32 index, char* name, unsigned* type, unsigned* size) {
  CRegStoreScope scope;
  CPackOwner names, values;
  u32 key = 0, count = 0, id = 0, storedType = 0, length = 0;
  if (!scope.ok() || !existingKey(scope.store(), root, path, &key) ||
      !regGetKeyList(scope.store(), key, kregValueNames, &names.pack) || !upkCountItems(names.pack, &count) ||
      index >= count || !indexedName(names.pack, index, &id, name, kMaxValueName) ||
      !regGetKeyList(scope.store(), key, kregValueData, &values.pack) ||
      !upkRecGetItemInfo(values.pack, id, &storedType, &length)) {
    return 0;
  }
  if (size) *size = length;
  if (type && storedType == kBinaryType) *type = kRegistryTypeBinary;
  if (type && storedType == kLongType) *type = kRegistryTypeLong;
  if (type && storedType == kTextType) *type = kRegistryTypeText;
  return 1;
}
