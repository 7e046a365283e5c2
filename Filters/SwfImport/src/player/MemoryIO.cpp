// The player's memory list: a table of live blocks scanned first-fit,
// grown by a fixed step with the caller's reallocator.

#include "MemoryIO.h"

#include <cstring>

namespace {

constexpr unsigned kTableStep = 1024;

// Grows the table by one step of cleared slots; false when the reallocator
// fails (the table is then unchanged) or the slot count would overflow.
bool growTable(_MemoryIO* io) {
  if (io->nPtrs > 0xFFFFFFFFu / sizeof(void*) - kTableStep) return false;
  const unsigned slots = io->nPtrs + kTableStep;
  auto* table = static_cast<void**>(io->reallocFunc(io->ptrs, slots * static_cast<unsigned>(sizeof(void*))));
  if (table == nullptr) return false;
  std::memset(table + io->nPtrs, 0, kTableStep * sizeof(void*));
  io->ptrs = table;
  io->nPtrs = slots;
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
  *io = _MemoryIO{mallocFunc,       reallocFunc,     freeFunc,        errorFunc, warningFunc, ddLoggedMalloc,
                  ddLoggedRealloc, ddLoggedStrdup, ddLoggedFree, nullptr,   0};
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
  if (memoryAddPtr(p, io->ptrs, io->nPtrs)) return p;
  if (!growTable(io)) {
    // An unlisted block would outlive the player; failing the allocation
    // keeps the promise that destroying the list frees everything.
    io->freeFunc(p);
    io->errorFunc("Out of memory growing the memory list to more than %u blocks", io->nPtrs);
    return nullptr;
  }
  memoryAddPtr(p, io->ptrs, io->nPtrs);
  return p;
}

void* ddLoggedRealloc(void* p, unsigned size, _MemoryIO* io) {
  if (p == nullptr) return ddLoggedMalloc(size, io);
  if (size == 0) {
    ddLoggedFree(p, io);
    return nullptr;
  }
  void* q = io->reallocFunc(p, size);
  if (q != nullptr) memoryReplacePtr(p, q, io->ptrs, io->nPtrs);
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
  if (p != nullptr && memoryRemovePtr(p, io->ptrs, io->nPtrs)) io->freeFunc(p);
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
