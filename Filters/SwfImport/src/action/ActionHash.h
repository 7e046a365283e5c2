// The property table of a script object: names hashed case-insensitively
// into a fixed number of chains (31 for every table the engine makes; tables
// never grow). A name may stand more than once; a lookup finds the newest
// entry of a name first, so an added local hides a property of the same name
// until it is removed. Every operation that stores a name takes it over
// (a logged block, stored or freed). A null name (a copy the memory list
// could not make) names nothing: it is found nowhere and stored nowhere. An
// object whose table could not be made holds a null table, which every
// operation reads as empty and leaves as it is.
#pragma once

#include "action/ActionValue.h"

#include <cstdint>

struct _ddActionStack;

enum : uint32_t {
  ACTIONHASH_READONLY = 1,   // a set leaves the entry unchanged
  ACTIONHASH_PERMANENT = 2,  // a remove leaves it in place
  ACTIONHASH_HIDDEN = 4,     // enumeration skips it
};

inline constexpr uint32_t ddActionHashDefaultSize = 31;

struct _ddActionHashBucket {
  _ddActionHashBucket* next;
  char* name;  // owned
  uint32_t nameHash;
  uint32_t flags;
  _ddActionValue value;  // owned
};

struct _ddActionHash {
  _ddActionHashBucket** buckets;
  uint32_t size;  // number of chains
  int32_t count;  // entries held
  _MemoryIO* memoryIO;
};

_ddActionHash* dd_newActionHash(_MemoryIO* io);
// REQUIRES: size > 0.
_ddActionHash* dd_newActionHash_size(uint32_t size, _MemoryIO* io);
// Releases every entry's value and frees the names, entries and table.
void dd_destroyActionHash(_ddActionHash* table);
void dd_destroyActionHashBucket(_ddActionHashBucket* bucket, _MemoryIO* io);

// Letters folded to lower case, every byte taken as signed; the high nibble
// folded back with an arithmetic shift.
uint32_t dd_hashFunction(const char* name);

// The newest entry of that name (borrowed), or undefined.
_ddActionValue ddActionHash_findValue(const _ddActionHash* table, const char* name);
// A new entry at the head of its chain, holding a copy of value; no check
// for an existing entry of the same name.
void ddActionHash_addValue(_ddActionHash* table, char* name, _ddActionValue value);
_ddActionHashBucket* ddActionHash_addValue_flags(_ddActionHash* table, char* name,
                                                 _ddActionValue value, uint32_t flags);
// Replaces the value of the newest entry of that name (a read-only entry
// stays as it is), else adds one with flags 0.
void ddActionHash_setValue(_ddActionHash* table, char* name, _ddActionValue value);
// Unlinks and destroys the newest entry of that name unless it is permanent.
void ddActionHash_removeValue(_ddActionHash* table, const char* name);
void ddActionHash_removeBucket(_ddActionHash* table, uint32_t hash, const char* name);
// Removes the newest entry of that name whose value is the object, function
// or text field held by value (a permanent one stays); nothing when none.
void ddActionHash_removeHolding(_ddActionHash* table, const char* name, _ddActionValue value);
// Pushes a string value of every visible name, chains from the last down to
// the first, each chain from its head.
void ddActionHash_pushKeys(const _ddActionHash* table, _ddActionStack* stack);
// Copies every entry (name, value and flags) into destination; within a
// chain the order comes out reversed.
void ddActionHash_copyValues(_ddActionHash* destination, const _ddActionHash* source);
