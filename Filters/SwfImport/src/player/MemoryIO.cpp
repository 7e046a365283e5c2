// The player's memory list: a table of live blocks, grown by a fixed step
// into a block that the caller's reallocator doubles. Behind the table's
// room, in the same block, a min-heap of the free slots gives the first
// free slot and an index by address gives a block's slot, each in O(1) on
// average (O(log n) for the heap) where a scan of the table would take
// O(n).

#include "MemoryIO.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr unsigned kTableStep = 1024;
constexpr unsigned kNoEntry = 0;

// The index's size for a table with room for `slots` slots: a power of
// two, at least twice the slots, so that probes stay short.
unsigned indexSizeFor(unsigned slots) { return std::bit_ceil(2 * slots); }

// ---- The heap of free slots

void pushFreeSlot(_MemoryIO* io, unsigned slot) {
  unsigned* heap = io->freeSlots;
  unsigned at = io->nFree++;
  while (at > 0) {
    const unsigned parent = (at - 1) / 2;
    if (heap[parent] <= slot) break;
    heap[at] = heap[parent];
    at = parent;
  }
  heap[at] = slot;
}

// REQUIRES: nFree > 0.
unsigned popFirstFreeSlot(_MemoryIO* io) {
  unsigned* heap = io->freeSlots;
  const unsigned first = heap[0];
  const unsigned last = heap[--io->nFree];
  unsigned at = 0;
  for (;;) {
    unsigned child = 2 * at + 1;
    if (child >= io->nFree) break;
    if (child + 1 < io->nFree && heap[child + 1] < heap[child]) ++child;
    if (last <= heap[child]) break;
    heap[at] = heap[child];
    at = child;
  }
  if (io->nFree > 0) heap[at] = last;
  return first;
}

// ---- The index from a block to its slot

unsigned homeOf(const _MemoryIO* io, const void* p) {
  // Fibonacci hashing of the address: its top bits, blocks being aligned.
  const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)) * 0x9E3779B97F4A7C15ull;
  return static_cast<unsigned>(mixed >> (64 - std::countr_zero(io->nSlotIndex)));
}

// The index entry of p, or nSlotIndex when p is not listed.
unsigned entryOf(const _MemoryIO* io, const void* p) {
  if (io->nSlotIndex == 0) return 0;
  const unsigned mask = io->nSlotIndex - 1;
  for (unsigned at = homeOf(io, p);; at = (at + 1) & mask) {
    const unsigned entry = io->slotIndex[at];
    if (entry == kNoEntry) return io->nSlotIndex;
    if (io->ptrs[entry - 1] == p) return at;
  }
}

// REQUIRES: ptrs[slot] holds the block.
void indexSlot(_MemoryIO* io, unsigned slot) {
  const unsigned mask = io->nSlotIndex - 1;
  unsigned at = homeOf(io, io->ptrs[slot]);
  while (io->slotIndex[at] != kNoEntry) at = (at + 1) & mask;
  io->slotIndex[at] = slot + 1;
}

// Empties entry `at`, moving back the entries of its probe run that would
// otherwise no longer be found.
void clearEntry(_MemoryIO* io, unsigned at) {
  const unsigned mask = io->nSlotIndex - 1;
  unsigned hole = at;
  for (unsigned next = (hole + 1) & mask; io->slotIndex[next] != kNoEntry; next = (next + 1) & mask) {
    const unsigned home = homeOf(io, io->ptrs[io->slotIndex[next] - 1]);
    // Whether home lies cyclically in (hole, next]: the entry can stay.
    const bool stays = hole <= next ? hole < home && home <= next : hole < home || home <= next;
    if (stays) continue;
    io->slotIndex[hole] = io->slotIndex[next];
    hole = next;
  }
  io->slotIndex[hole] = kNoEntry;
}

// ---- Growth

// The block of a table with room for `slots` slots and its helpers; 0 when
// its size passes what the reallocator takes.
unsigned blockSize(unsigned slots) {
  const uint64_t size =
      uint64_t(slots) * (sizeof(void*) + sizeof(unsigned)) + uint64_t(indexSizeFor(slots)) * sizeof(unsigned);
  return size <= 0xFFFFFFFFu ? static_cast<unsigned>(size) : 0;
}

// Gives the table's block twice the room (room for one step at first),
// the free slots moved behind the new room and the index made again there;
// false when the reallocator fails (the table is then unchanged) or the
// size would overflow.
bool enlargeBlock(_MemoryIO* io) {
  const unsigned room = io->capacity == 0 ? kTableStep : 2 * io->capacity;
  const unsigned size = io->capacity <= 0x7FFFFFFFu ? blockSize(room) : 0;
  if (size == 0) return false;
  auto* block = static_cast<unsigned char*>(io->reallocFunc(io->ptrs, size));
  if (block == nullptr) return false;
  auto* heap = reinterpret_cast<unsigned*>(block + size_t(room) * sizeof(void*));
  std::memmove(heap, block + size_t(io->capacity) * sizeof(void*), size_t(io->nFree) * sizeof(unsigned));
  io->ptrs = reinterpret_cast<void**>(block);
  io->capacity = room;
  io->freeSlots = heap;
  io->slotIndex = heap + room;
  io->nSlotIndex = indexSizeFor(room);
  std::memset(io->slotIndex, 0, size_t(io->nSlotIndex) * sizeof(unsigned));
  for (unsigned slot = 0; slot < io->nPtrs; ++slot)
    if (io->ptrs[slot] != nullptr) indexSlot(io, slot);
  return true;
}

// Grows the table by one step of cleared slots, its block enlarged first
// when it has no room for them; false when that fails.
bool growTable(_MemoryIO* io) {
  if (io->nPtrs + kTableStep > io->capacity && !enlargeBlock(io)) return false;
  const unsigned first = io->nPtrs;
  std::memset(io->ptrs + first, 0, kTableStep * sizeof(void*));
  io->nPtrs = first + kTableStep;
  // Each new slot is above every free one: it goes to the heap's end.
  for (unsigned slot = first; slot < io->nPtrs; ++slot) pushFreeSlot(io, slot);
  return true;
}

}  // namespace

_MemoryIO* ddNewMemoryIO(ddMallocFunc mallocFunc, ddReallocFunc reallocFunc, ddFreeFunc freeFunc,
                         ddMessageFunc errorFunc, ddMessageFunc warningFunc) {
  if (mallocFunc == nullptr || reallocFunc == nullptr || freeFunc == nullptr || errorFunc == nullptr ||
      warningFunc == nullptr)
    return nullptr;
  auto* io = static_cast<_MemoryIO*>(mallocFunc(sizeof(_MemoryIO)));
  if (io == nullptr) return nullptr;
  *io = _MemoryIO{};
  io->mallocFunc = mallocFunc;
  io->reallocFunc = reallocFunc;
  io->freeFunc = freeFunc;
  io->errorFunc = errorFunc;
  io->warningFunc = warningFunc;
  io->loggedMalloc = ddLoggedMalloc;
  io->loggedRealloc = ddLoggedRealloc;
  io->loggedStrdup = ddLoggedStrdup;
  io->loggedFree = ddLoggedFree;
  return io;
}

void ddDestroyMemoryIO(_MemoryIO* io) {
  if (io == nullptr) return;
  for (unsigned i = 0; i < io->nPtrs; ++i) {
    if (io->ptrs[i] != nullptr) {
      io->freeFunc(io->ptrs[i]);
      io->ptrs[i] = nullptr;
    }
  }
  if (io->ptrs != nullptr) io->freeFunc(io->ptrs);
  io->freeFunc(io);
}

void* ddLoggedMalloc(unsigned size, _MemoryIO* io) {
  void* p = io->mallocFunc(size);
  if (p == nullptr) return nullptr;
  if (io->nFree == 0 && !growTable(io)) {
    // An unlisted block would outlive the player; failing the allocation
    // keeps the promise that destroying the list frees everything.
    io->freeFunc(p);
    io->errorFunc("Out of memory growing the memory list to more than %u blocks", io->nPtrs);
    return nullptr;
  }
  const unsigned slot = popFirstFreeSlot(io);
  io->ptrs[slot] = p;
  indexSlot(io, slot);
  return p;
}

void* ddLoggedRealloc(void* p, unsigned size, _MemoryIO* io) {
  if (p == nullptr) return ddLoggedMalloc(size, io);
  if (size == 0) {
    ddLoggedFree(p, io);
    return nullptr;
  }
  void* q = io->reallocFunc(p, size);
  if (q == nullptr || q == p) return q;
  // Only the address is compared: the block behind p is gone.
  const unsigned entry = entryOf(io, p);
  if (entry == io->nSlotIndex) return q;
  const unsigned slot = io->slotIndex[entry] - 1;
  clearEntry(io, entry);
  io->ptrs[slot] = q;
  indexSlot(io, slot);
  return q;
}

char* ddLoggedStrdup(const char* s, _MemoryIO* io) {
  const size_t length = std::strlen(s);
  if (length >= 0xFFFFFFFFu) return nullptr;
  auto* copy = static_cast<char*>(io->loggedMalloc(static_cast<unsigned>(length + 1), io));
  if (copy != nullptr) std::memcpy(copy, s, length + 1);
  return copy;
}

void ddLoggedFree(void* p, _MemoryIO* io) {
  if (p == nullptr) return;
  const unsigned entry = entryOf(io, p);
  if (entry == io->nSlotIndex) return;
  const unsigned slot = io->slotIndex[entry] - 1;
  clearEntry(io, entry);
  io->ptrs[slot] = nullptr;
  pushFreeSlot(io, slot);
  io->freeFunc(p);
}

bool memoryAddPtr(void* p, void** table, unsigned n) { return memoryReplacePtr(nullptr, p, table, n); }

bool memoryReplacePtr(void* oldPtr, void* newPtr, void** table, unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    if (table[i] == oldPtr) {
      table[i] = newPtr;
      return true;
    }
  }
  return false;
}

bool memoryRemovePtr(void* p, void** table, unsigned n) { return memoryReplacePtr(p, nullptr, table, n); }
