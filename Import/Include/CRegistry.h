// The registry file: a small hierarchical store of named, typed values that
// every process of an installation shares through the file "registry" of
// the variable-data folder (ospGetRegistryPath). It has three roots; keys
// are addressed by backslash-separated paths below a root or below a key
// opened with openKey. Key and value names are byte strings compared byte
// for byte (letter case matters). The on-disk layout is described in
// Core/OrvanLib/doc/registry_format.md.
//
// Each process holds the whole store in memory. Before every operation it
// re-reads the file when another process replaced it, and after every
// change it writes the whole store to a new file beside the old one and
// renames it over it, so that other processes never see a half-written
// file. The file is created with mode 0600 and never made accessible to
// other users: it holds the administrator's password digest. Between
// processes the last writer wins.
//
// A missing or damaged file becomes a store of three empty roots at the
// first operation (a damaged one only after a second read, in case it was
// being replaced). Every operation returns nonzero on success and 0 on
// failure; a missing key or value fails without an error. Operations are
// serialised within the process by one recursive lock; a lock failure is
// error 508.

#ifndef C_REGISTRY_H
#define C_REGISTRY_H

#include "OrvanTypes.h"

// The roots. The machine root is created with the others and otherwise
// unused.
constexpr u32 kRegistryRootClasses = 0x80000000u;
constexpr u32 kRegistryRootUser = 0x80000001u;
constexpr u32 kRegistryRootMachine = 0x80000002u;

// Value type codes reported by getIndValueInfo.
constexpr unsigned kRegistryTypeBinary = 0;  // 'Byte'
constexpr unsigned kRegistryTypeLong = 1;    // 'Long'
constexpr unsigned kRegistryTypeText = 9;    // 'text'

extern "C" {
// Opens, loads and checks the store, or refreshes it from the file when
// another process changed it (not while a key is open for writing).
// Called at library start and before every operation; whether the store is
// usable.
int regInit();
// Forgets the store; the next regInit loads it again.
void regExit();
}

// The programming interface. It has no state of its own: every instance
// works on the one store of the process.
//
// A `root` is one of the three roots or a key ID from openKey; a `path` is
// relative to it, and a null or empty path means the root itself. A trailing
// backslash is ignored; an empty segment matches only a key of empty name. A
// null value name means the empty name.
class CRegistry {
 public:
  CRegistry() = default;
  virtual ~CRegistry() = default;

  // Creates every missing key of the path.
  int createKey(u32 root, const char* path);
  // Whether the whole path resolves.
  int keyExists(u32 root, const char* path);
  // Deletes the key and everything beneath it; the empty path empties the
  // root (or opened key), which stays.
  int deleteKey(u32 root, const char* path);
  // Resolves an existing key and counts it open. With `forWriting` the store
  // is neither reloaded nor saved until the last open key is closed, which
  // then saves once.
  int openKey(u32 root, const char* path, int forWriting, u32* keyID);
  // Counts one open key closed (the ID is not examined); see openKey.
  int closeKey(u32 keyID);
  // Whether the key has a value of that name, from the store as last loaded
  // (the file is not consulted).
  int valueExists(u32 root, const char* path, const char* name);

  // A 'text' value of at most `capacity` bytes, followed by a zero byte:
  // `buffer` holds capacity + 1 bytes. A longer value fails (error 1003).
  int getValue(u32 root, const char* path, const char* name, char* buffer, unsigned capacity);
  // A 'Long' value.
  int getValue(u32 root, const char* path, const char* name, unsigned* value);
  // A 'Byte' value of at most `capacity` bytes (error 1003 when longer) and
  // its length; with a null buffer only the length.
  int getValue(u32 root, const char* path, const char* name, void* buffer, unsigned capacity, unsigned* size);

  // Store a value, creating the missing keys of the path. Data equal to the
  // stored bytes (at most 512 of them) leaves the stored value, and its
  // type, as they are.
  int setValue(u32 root, const char* path, const char* name, const char* text);
  int setValue(u32 root, const char* path, const char* name, unsigned value);
  int setValue(u32 root, const char* path, const char* name, const void* data, unsigned length);
  int deleteValue(u32 root, const char* path, const char* name);

  // The name of the index-th sub-key of `keyID`, cut to bufferSize - 1
  // bytes and zero-terminated; fails when there is no such sub-key or no
  // room for the terminator.
  int getIndKey(u32 keyID, u32 index, char* buffer, unsigned bufferSize);
  // The index-th value in the order its name was first stored: its name cut
  // to 256 bytes and zero-terminated (`name` holds 257 bytes), its type
  // (kRegistryType...; left as it is for another item type) and its length.
  // Each output may be null.
  int getIndValueInfo(u32 root, const char* path, u32 index, char* name, unsigned* type, unsigned* size);
};

#endif  // C_REGISTRY_H
