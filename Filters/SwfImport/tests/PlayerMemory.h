// A memory list for tests over the C allocator, with a ledger of what the
// player core allocated and freed and of the messages it sent, so that a
// test can check that nothing leaked and nothing was freed twice.
#pragma once

#include <string>
#include <vector>

#include "player/MemoryIO.h"

struct PlayerMemoryLedger {
  unsigned mallocs = 0;
  unsigned frees = 0;
  // The allocation number (1 for the first) that fails; 0: none.
  unsigned failMallocAt = 0;
  bool failRealloc = false;
  std::vector<void*> freed;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

// The ledger of the list made by newPlayerMemory.
PlayerMemoryLedger& playerMemoryLedger();

// A memory list over malloc, realloc and free that records into the ledger,
// which starts as start.
_MemoryIO* newPlayerMemory(const PlayerMemoryLedger& start = {});
