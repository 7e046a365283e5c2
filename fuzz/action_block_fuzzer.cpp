// Reads arbitrary bytes as one block of SWF action records with the
// player's action block reader (pushes of every item type, constant pools,
// function definitions nested in each other, branches landing anywhere,
// payload lengths past the block), then runs the decoded block in a fresh
// script engine on a plain target. Every block logged must be given back.
//
// The player's memory runs out early, as in the execution fuzzer, so that a
// runaway script meets failing allocations within its step budget.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "action/Action.h"
#include "action/ActionContext.h"
#include "action/ActionEngine.h"
#include "action/ActionObject.h"
#include "action/ActionReader.h"
#include "format/Reader.h"
#include "player/MemoryIO.h"

namespace {

constexpr unsigned kAllocationsPerInput = 5000;
constexpr unsigned kLargestBlock = 1u << 20;
unsigned g_allocationsLeft = 0;

void* cappedMalloc(unsigned size) {
  if (g_allocationsLeft == 0 || size > kLargestBlock) return nullptr;
  --g_allocationsLeft;
  return std::malloc(size);
}
void* cappedRealloc(void* p, unsigned size) { return size > kLargestBlock ? nullptr : std::realloc(p, size); }
void plainFree(void* p) { std::free(p); }
void quiet(const char*, ...) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFF) return 0;
  g_allocationsLeft = kAllocationsPerInput;
  _MemoryIO* io = ddNewMemoryIO(cappedMalloc, cappedRealloc, plainFree, quiet, quiet);
  if (io == nullptr) return 0;
  _ddPlayer player{};
  player.memoryIO = io;
  ddEventHandlerSet_init(&player.eventHandlers);
  dd_initActionEngine(&player);
  _ddReader* reader = dd_newBufferReader(data, static_cast<int>(size), player.actionClasses, io);
  _ddAction* action = reader != nullptr ? readAction(reader, static_cast<int64_t>(size)) : nullptr;
  _ddActionObject* target = dd_newActionObject(player.actionClasses, io);
  if (action != nullptr && target != nullptr) ddAction_execute(&player, action, target);

  dd_destroyAction(action, io);
  ddActionObject_release(target);
  dd_destroyReader(reader);
  dd_destroyActionEngine(&player);
  ddActionClassesDestroy(player.actionClasses, io);
  ddDestroyMemoryIO(io);
  return 0;
}
