// The kept blocks of a list's positions (CPositionBlocks.h): a block is
// fetched once and then read from where it is kept, and a block whose
// fetch a change of the list overtook answers the read that fetched it but
// is not kept, so that no later read gets the list as it was before the
// change.

#include "CPositionBlocks.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"

namespace position_blocks_test {
namespace {

constexpr unsigned kListSize = 5000;

// A list whose entry at each position is the position plus `base`, fetched
// a block at a time, counted; `during` runs once a fetch has its answer,
// without the lock, as a notice heard meanwhile would.
struct tList {
  CCthRecursiveLock lock;
  CPositionBlocks<int> blocks;
  int base = 0;
  int fetches = 0;
  std::function<void()> during;

  std::vector<int> read(unsigned start, unsigned count) {
    CStdVector<int> out;
    const auto fetch = [&](unsigned first, CStdVector<int>* entries) {
      ++fetches;
      for (unsigned position = first; position < kListSize && position < first + kPositionBlockSize; ++position) {
        entries->add(int(position) + base);
      }
      if (during) during();
      return 1;
    };
    EXPECT_EQ(1, blocks.read(lock, start, count, fetch, &out));
    std::vector<int> entries(out.size());
    for (unsigned index = 0; index < out.size(); ++index) out.get(index, &entries[index]);
    return entries;
  }
  void changed(int newBase) {
    CCthLockGuard<CCthRecursiveLock> guard(lock);
    base = newBase;
    blocks.clear_locked();
  }
};

}  // namespace

TEST(PositionBlocks, ABlockIsFetchedOnceAndARunEndsWithTheList) {
  tList list;
  EXPECT_EQ((std::vector<int>{4094, 4095, 4096, 4097}), list.read(4094, 4));
  EXPECT_EQ(2, list.fetches);
  EXPECT_EQ((std::vector<int>{4095, 4096}), list.read(4095, 2));
  EXPECT_EQ((std::vector<int>{4998, 4999}), list.read(4998, 10));
  EXPECT_EQ(std::vector<int>(), list.read(kListSize, 3));
  EXPECT_EQ(2, list.fetches) << "read from the kept blocks";
  unsigned position = 0;
  {
    CCthLockGuard<CCthRecursiveLock> guard(list.lock);
    EXPECT_TRUE(list.blocks.position_locked(4500, &position));
  }
  EXPECT_EQ(4500u, position);
}

TEST(PositionBlocks, ABlockFetchedAcrossAChangeAnswersItsReadButIsNotKept) {
  tList list;
  // The change comes after the component answered: the read gets the list
  // as it was when the fetch was made.
  list.during = [&] {
    list.during = nullptr;
    list.changed(10000);
  };
  EXPECT_EQ((std::vector<int>{0, 1}), list.read(0, 2));
  EXPECT_EQ((std::vector<int>{10000, 10001}), list.read(0, 2)) << "the stale block was kept";
  EXPECT_EQ(2, list.fetches);
  EXPECT_EQ((std::vector<int>{10000, 10001}), list.read(0, 2));
  EXPECT_EQ(2, list.fetches);
}

}  // namespace position_blocks_test
