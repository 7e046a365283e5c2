// The memory list of one SWF player: every block the player core allocates
// is handed out through it and recorded in its table, so that destroying
// the list frees whatever a player left behind (a movie abandoned half-way,
// objects never torn down one by one). Each player owns exactly one list,
// created first and destroyed last.
//
// Player code allocates through the `logged...` fields of the record, never
// by calling the functions below by name, so that a caller could supply
// other ones.
#pragma once

#include <cstddef>

struct _MemoryIO;

using ddMallocFunc = void* (*)(unsigned size);
using ddReallocFunc = void* (*)(void* p, unsigned size);
using ddFreeFunc = void (*)(void* p);
// Receives the player core's errors and warnings, printf-style.
using ddMessageFunc = void (*)(const char* format, ...);

using ddLoggedMallocFunc = void* (*)(unsigned size, _MemoryIO* io);
using ddLoggedReallocFunc = void* (*)(void* p, unsigned size, _MemoryIO* io);
using ddLoggedStrdupFunc = char* (*)(const char* s, _MemoryIO* io);
using ddLoggedFreeFunc = void (*)(void* p, _MemoryIO* io);

struct _MemoryIO {
  ddMallocFunc mallocFunc;
  ddReallocFunc reallocFunc;
  ddFreeFunc freeFunc;
  ddMessageFunc errorFunc;
  ddMessageFunc warningFunc;
  ddLoggedMallocFunc loggedMalloc;
  ddLoggedReallocFunc loggedRealloc;
  ddLoggedStrdupFunc loggedStrdup;
  ddLoggedFreeFunc loggedFree;
  // Live blocks; null slots are free. Every block handed out and not yet
  // freed stands in exactly one slot. The table itself is allocated with
  // reallocFunc and is not listed in itself.
  void** ptrs;
  // Slots in ptrs (not live blocks); grows in steps of 1024, never shrinks.
  unsigned nPtrs;
  // The slots the table's block has room for: nPtrs grows into them, and
  // the block is reallocated, to twice the room, only when they are all
  // used, so that growing costs O(1) an allocation on average.
  unsigned capacity;
  // Two helpers that make allocation and release cost O(1) on average, not
  // a scan of the table. Both lie in the table's own block, behind its
  // capacity slots, so that they are allocated, grown and freed with it: a
  // table that cannot grow is the one failure of either.
  //
  // The free slots, a min-heap of nFree slot numbers, so that the first
  // free slot is taken first.
  unsigned* freeSlots;
  unsigned nFree;
  // Where each live block stands: nSlotIndex entries (a power of two, at
  // least twice the capacity) of open addressing by the block's address,
  // each the block's slot + 1, or 0 for none.
  unsigned* slotIndex;
  unsigned nSlotIndex;
};

// Null unless all five functions are given, or when the record cannot be
// allocated (with mallocFunc). The table starts empty.
_MemoryIO* ddNewMemoryIO(ddMallocFunc mallocFunc, ddReallocFunc reallocFunc, ddFreeFunc freeFunc,
                         ddMessageFunc errorFunc, ddMessageFunc warningFunc);

// Frees every block still listed (in slot order), then the table, then the
// record. Null: nothing.
void ddDestroyMemoryIO(_MemoryIO* io);

// A block of size bytes, listed in the first free slot. Null when the
// caller's allocator fails, or when the table cannot be grown: the block is
// then released again (with an error message) rather than left unlisted.
void* ddLoggedMalloc(unsigned size, _MemoryIO* io);

// p null: as ddLoggedMalloc. Size 0: as ddLoggedFree, answers null.
// Otherwise reallocates p and lists the result in p's slot. A failed
// reallocation answers null and leaves p listed and valid.
void* ddLoggedRealloc(void* p, unsigned size, _MemoryIO* io);

// A logged copy of the NUL-terminated string s; null when allocation fails.
char* ddLoggedStrdup(const char* s, _MemoryIO* io);

// Frees p when it is listed; a pointer not in the table (freed already, or
// not from this list) is left alone.
void ddLoggedFree(void* p, _MemoryIO* io);

// The three table steps on their own over a bare table, by scanning it;
// each answers whether a slot was found. Store p in the first null slot.
bool memoryAddPtr(void* p, void** table, unsigned n);
// Replace the first slot equal to oldPtr with newPtr.
bool memoryReplacePtr(void* oldPtr, void* newPtr, void** table, unsigned n);
// Clear the first slot equal to p.
bool memoryRemovePtr(void* p, void** table, unsigned n);
