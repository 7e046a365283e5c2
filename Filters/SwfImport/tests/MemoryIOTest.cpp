// The player's memory list: what it lists, frees, grows and leaves alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "HostileMovies.h"
#include "MoviePlayer.h"
#include "PlayerImages.h"
#include "PlayerMemory.h"

namespace {

void* plainMalloc(unsigned size) { return std::malloc(size); }
void* plainRealloc(void* p, unsigned size) { return std::realloc(p, size); }
void plainFree(void* p) { std::free(p); }
void quiet(const char*, ...) {}

unsigned liveSlots(const _MemoryIO* io) {
  unsigned n = 0;
  for (unsigned i = 0; i < io->nPtrs; ++i) n += io->ptrs[i] != nullptr;
  return n;
}

TEST(MemoryIO, NeedsAllFiveFunctions) {
  struct Case {
    ddMallocFunc m;
    ddReallocFunc r;
    ddFreeFunc f;
    ddMessageFunc e;
    ddMessageFunc w;
  };
  const Case cases[] = {{nullptr, plainRealloc, plainFree, quiet, quiet},
                        {plainMalloc, nullptr, plainFree, quiet, quiet},
                        {plainMalloc, plainRealloc, nullptr, quiet, quiet},
                        {plainMalloc, plainRealloc, plainFree, nullptr, quiet},
                        {plainMalloc, plainRealloc, plainFree, quiet, nullptr}};
  for (const Case& c : cases) EXPECT_EQ(ddNewMemoryIO(c.m, c.r, c.f, c.e, c.w), nullptr);

  _MemoryIO* io = ddNewMemoryIO(plainMalloc, plainRealloc, plainFree, quiet, quiet);
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->loggedMalloc, &ddLoggedMalloc);
  EXPECT_EQ(io->loggedRealloc, &ddLoggedRealloc);
  EXPECT_EQ(io->loggedStrdup, &ddLoggedStrdup);
  EXPECT_EQ(io->loggedFree, &ddLoggedFree);
  EXPECT_EQ(io->ptrs, nullptr);
  EXPECT_EQ(io->nPtrs, 0u);
  ddDestroyMemoryIO(io);
  ddDestroyMemoryIO(nullptr);
}

TEST(MemoryIO, NullWhenTheRecordCannotBeAllocated) {
  PlayerMemoryLedger failingFirst;
  failingFirst.failMallocAt = 1;
  EXPECT_EQ(newPlayerMemory(failingFirst), nullptr);
}

TEST(MemoryIO, FreesOnlyListedBlocksAndEachOnce) {
  _MemoryIO* io = newPlayerMemory();
  PlayerMemoryLedger& ledger = playerMemoryLedger();
  void* p = io->loggedMalloc(16, io);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(io->nPtrs, 1024u);
  io->loggedFree(p, io);
  EXPECT_EQ(ledger.frees, 1u);
  io->loggedFree(p, io);
  EXPECT_EQ(ledger.frees, 1u) << "a second free of the same block";

  void* foreign = std::malloc(8);
  io->loggedFree(foreign, io);
  io->loggedFree(nullptr, io);
  EXPECT_EQ(ledger.frees, 1u) << "a block that is not listed";
  std::free(foreign);
  ddDestroyMemoryIO(io);
}

TEST(MemoryIO, GrowsByWholeStepsAndReusesFreedSlotsFirst) {
  _MemoryIO* io = newPlayerMemory();
  void* blocks[1025];
  for (void*& b : blocks) b = io->loggedMalloc(4, io);
  EXPECT_EQ(io->nPtrs, 2048u);
  EXPECT_EQ(io->ptrs[1024], blocks[1024]);
  EXPECT_EQ(liveSlots(io), 1025u);

  io->loggedFree(blocks[7], io);
  EXPECT_EQ(io->ptrs[7], nullptr);
  void* again = io->loggedMalloc(4, io);
  EXPECT_EQ(io->ptrs[7], again);
  EXPECT_EQ(io->nPtrs, 2048u) << "the table never shrinks nor grows while it has room";
  ddDestroyMemoryIO(io);
  EXPECT_EQ(playerMemoryLedger().frees, 1025u + 1 + 1 + 1) << "blocks, the freed one, the table, the record";
}

TEST(MemoryIO, ReallocAllocatesMovesAndFrees) {
  _MemoryIO* io = newPlayerMemory();
  PlayerMemoryLedger& ledger = playerMemoryLedger();
  auto* p = static_cast<char*>(io->loggedRealloc(nullptr, 4, io));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(io->ptrs[0], p);
  std::memcpy(p, "abc", 4);

  auto* q = static_cast<char*>(io->loggedRealloc(p, 100000, io));
  ASSERT_NE(q, nullptr);
  EXPECT_STREQ(q, "abc");
  EXPECT_EQ(io->ptrs[0], q);
  EXPECT_EQ(liveSlots(io), 1u);

  ledger.failRealloc = true;
  EXPECT_EQ(io->loggedRealloc(q, 200000, io), nullptr);
  EXPECT_EQ(io->ptrs[0], q) << "a failed reallocation leaves the block listed";
  ledger.failRealloc = false;

  EXPECT_EQ(io->loggedRealloc(q, 0, io), nullptr);
  EXPECT_EQ(liveSlots(io), 0u);
  EXPECT_EQ(ledger.frees, 1u);
  ddDestroyMemoryIO(io);
}

TEST(MemoryIO, StrdupCopiesWithTheTerminator) {
  _MemoryIO* io = newPlayerMemory();
  char* copy = io->loggedStrdup("MAC 6,0,21,0", io);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "MAC 6,0,21,0");
  EXPECT_EQ(io->ptrs[0], copy);
  char* empty = io->loggedStrdup("", io);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], '\0');
  ddDestroyMemoryIO(io);
}

TEST(MemoryIO, DestroyFreesLiveBlocksInSlotOrderThenTableThenRecord) {
  _MemoryIO* io = newPlayerMemory();
  PlayerMemoryLedger& ledger = playerMemoryLedger();
  void* a = io->loggedMalloc(1, io);
  void* b = io->loggedMalloc(2, io);
  void* c = io->loggedMalloc(3, io);
  io->loggedFree(a, io);
  void* d = io->loggedMalloc(4, io);  // takes a's slot, before b
  void* table = io->ptrs;
  ledger.freed.clear();
  ddDestroyMemoryIO(io);
  const std::vector<void*> expected = {d, b, c, table, io};
  EXPECT_EQ(ledger.freed, expected);
}

TEST(MemoryIO, FailedAllocationsListNothing) {
  _MemoryIO* io = newPlayerMemory();
  PlayerMemoryLedger& ledger = playerMemoryLedger();
  void* first = io->loggedMalloc(8, io);
  ledger.failMallocAt = ledger.mallocs + 1;
  EXPECT_EQ(io->loggedMalloc(8, io), nullptr);
  EXPECT_EQ(liveSlots(io), 1u);
  EXPECT_EQ(io->ptrs[0], first);
  EXPECT_NE(io->loggedMalloc(8, io), nullptr) << "the slot stayed free";
  EXPECT_NE(io->ptrs[1], nullptr);
  ddDestroyMemoryIO(io);
}

TEST(MemoryIO, ATableThatCannotGrowFailsTheAllocationWithoutLeaking) {
  _MemoryIO* io = newPlayerMemory();
  PlayerMemoryLedger& ledger = playerMemoryLedger();
  for (int i = 0; i < 1024; ++i) ASSERT_NE(io->loggedMalloc(4, io), nullptr);
  ledger.failRealloc = true;
  const unsigned freesBefore = ledger.frees;
  EXPECT_EQ(io->loggedMalloc(4, io), nullptr);
  EXPECT_EQ(ledger.frees, freesBefore + 1) << "the unlisted block is released";
  EXPECT_EQ(io->nPtrs, 1024u);
  ASSERT_EQ(ledger.errors.size(), 1u);
  ledger.failRealloc = false;
  EXPECT_NE(io->loggedMalloc(4, io), nullptr);
  EXPECT_EQ(io->nPtrs, 2048u);
  ddDestroyMemoryIO(io);
  EXPECT_EQ(ledger.mallocs + 1, ledger.frees) << "every block, the record, and the table";
}

// The picture of a movie drawn into a 100 x 100 image after two frames.
std::vector<uint8_t> pictureOf(const Bytes& movie) {
  PlayerImage image = newClearedImage(100, 100);
  if (playerAfter(movie, image.get(), 2) == nullptr) return {};
  return std::vector<uint8_t>(image->data, image->data + image->rowstride * image->height);
}

// A movie that keeps 200,000 shapes live, each of several blocks of the
// list, is read and drawn as the movie of its one placed shape.
TEST(MemoryIO, AMovieOfHundredsOfThousandsOfBlocksDrawsAsItsPlacedShape) {
  const std::vector<uint8_t> alone = pictureOf(manyShapesMovie(1));
  ASSERT_FALSE(alone.empty());
  EXPECT_NE(std::count(alone.begin(), alone.end(), 0xFF), 0) << "the square is drawn";
  EXPECT_EQ(pictureOf(manyShapesMovie(200000)), alone);
}

// Thousands of blocks allocated, moved and freed in a random order, each
// step checked against the slots a first-fit scan of the table would give:
// the table's helpers, rebuilt and moved as it grows, never lose a block
// or hand out a slot out of order.
TEST(MemoryIO, ManyBlocksKeepTheirSlotsInSlotOrder) {
  _MemoryIO* io = newPlayerMemory();
  std::mt19937 random(7);
  std::map<void*, unsigned> live;  // block to the slot it must stand in
  std::set<unsigned> freeSlots;
  unsigned slotsUsed = 0;
  auto firstFreeSlot = [&] { return freeSlots.empty() ? slotsUsed : *freeSlots.begin(); };
  auto take = [&](unsigned slot) {
    if (freeSlots.erase(slot) == 0) ++slotsUsed;
  };
  for (int step = 0; step < 6000; ++step) {
    const unsigned choice = random() % 10;
    if (live.empty() || choice < 6 || (step < 3000 && choice < 8)) {
      const unsigned slot = firstFreeSlot();
      void* p = io->loggedMalloc(8 + random() % 64, io);
      ASSERT_NE(p, nullptr);
      ASSERT_EQ(io->ptrs[slot], p) << "step " << step;
      take(slot);
      live[p] = slot;
      continue;
    }
    auto victim = std::next(live.begin(), long(random() % live.size()));
    const unsigned slot = victim->second;
    if (choice == 9) {
      void* q = io->loggedRealloc(victim->first, 200 + random() % 4000, io);
      ASSERT_NE(q, nullptr);
      live.erase(victim);
      ASSERT_EQ(io->ptrs[slot], q) << "a moved block keeps its slot";
      live[q] = slot;
      continue;
    }
    io->loggedFree(victim->first, io);
    ASSERT_EQ(io->ptrs[slot], nullptr);
    live.erase(victim);
    freeSlots.insert(slot);
  }
  EXPECT_EQ(liveSlots(io), live.size());
  for (const auto& [p, slot] : live) EXPECT_EQ(io->ptrs[slot], p);
  EXPECT_GT(io->nPtrs, 2048u);
  EXPECT_EQ(io->nPtrs % 1024, 0u);
  PlayerMemoryLedger& ledger = playerMemoryLedger();
  const unsigned freesBefore = ledger.frees;
  ddDestroyMemoryIO(io);
  EXPECT_EQ(ledger.frees, freesBefore + live.size() + 2) << "each live block, the table, the record";
}

}  // namespace
