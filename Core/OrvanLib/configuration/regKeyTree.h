// The tree of keys inside the registry pack (doc/registry_format.md): one
// key record per key, stored in the registry pack under the key's ID, with
// the names of its sub-keys, the names of its values and their data. The
// tree exists only through the sub-key name lists.
//
// Every function works on the registry pack `store`, which the caller holds
// under the registry's lock (regStore.h), and returns 1 or 0. A key ID
// without a key record fails with the pack layer's error 1003. Not exported.

#ifndef REG_KEY_TREE_H
#define REG_KEY_TREE_H

#include "FourCharCode.h"
#include "OrvanTypes.h"

// The three lists of a key record, each a record pack.
constexpr u32 kregSubKeyNames = "subn"_4cc;  // sub-key ID -> 'text' name
constexpr u32 kregValueNames = "valn"_4cc;   // value ID -> 'text' name
constexpr u32 kregValueData = "vald"_4cc;    // value ID -> 'Long', 'text' or 'Byte' data

// Where a path led: `key` is the deepest key that exists, `parent` the key
// in which the last lookup ran and `rest` the part of the path that did not
// resolve (empty when the whole path exists; `parent` is then the parent of
// `key`, or `key` itself for an empty path).
struct tRegPath {
  u32 key;
  u32 parent;
  const char* rest;
};

// A new registry pack of the three roots, each an empty key record.
int regNewStore(unsigned char*** out);
// Whether the store is a registry pack this code can work on: a record
// pack, in host order, undamaged and unrepaired, holding the three roots,
// every key a record with its three lists as records, and every listed
// sub-key a key of the store. Records no error.
int regStoreIsSound(unsigned char** store);

// Resolves `path` (null: empty) from `start`.
int regResolvePath(unsigned char** store, u32 start, const char* path, tRegPath* out);
// Creates every missing key of the path; *key is the final one.
int regAssureKey(unsigned char** store, u32 start, const char* path, u32* key);
// Deletes `key`, its sub-keys at every depth, and its entry in `parent`.
int regDeleteSubKey(unsigned char** store, u32 parent, u32 key);
// Deletes every sub-key and value of `key`, which stays.
int regEmptyKey(unsigned char** store, u32 key);

// A new copy of one list of a key record.
int regGetKeyList(unsigned char** store, u32 key, u32 list, unsigned char*** out);
// The ID under which `name` (`length` bytes) is held in a name list; 0 when
// there is none (IDs are never 0).
u32 regFindName(unsigned char** list, const char* name, u32 length);
// The ID of the value named `name` of `key`, 0 when it has none.
int regFindValue(unsigned char** store, u32 key, const char* name, u32* valueID);
// Stores a value of `type` under `name`, adding the name when it is new.
int regSetValue(unsigned char** store, u32 key, const char* name, u32 type, const void* data, u32 size);
// Removes the value's name and data; a missing value fails.
int regDeleteValue(unsigned char** store, u32 key, const char* name);

#endif  // REG_KEY_TREE_H
