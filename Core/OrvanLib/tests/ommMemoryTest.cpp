/*
 * Checks the memory handles and pointers: zero filling, growth in capacity steps, locks, size
 * limits, and the purge procedure that is asked when an allocation fails. A handle is a pointer to
 * a master pointer, so its data may move on a resize while the handle itself stays valid. The
 * later fixtures swap in an allocator that counts and fails on demand, whose counters are static
 * and shared between tests. Refused calls are checked for their error code and for leaving the
 * handle as it was.
 */
#include "ommMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "TestErrors.h"
#include "runtime/ommMemoryInternal.h"
#include "ummHandles.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Owns a handle for one test and frees it at the end. data() reads the master pointer anew on each
// call, so it stays right after a resize has moved the block.
class Handle {
 public:
  explicit Handle(u32 size) { EXPECT_EQ(1, ommNewHdl(size, 0, &h_)); }
  ~Handle() { ommDisposeHdl(h_); }
  unsigned char** get() const { return h_; }
  unsigned char* data() const { return *h_; }

 private:
  unsigned char** h_ = nullptr;
};

void fill(unsigned char* bytes, u32 count, unsigned char value) {
  for (u32 i = 0; i < count; ++i) bytes[i] = value;
}

// Checks the bytes from `from` up to but not including `to`.
bool allZero(const unsigned char* bytes, u32 from, u32 to) {
  for (u32 i = from; i < to; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

TEST(MemoryHandle, EmptyHandleGrowsAndAppends) {
  Handle h(0);
  EXPECT_EQ(0u, ommGetHdlSize(h.get()));
  ASSERT_EQ(1, ommResizeHdl(h.get(), 3));
  EXPECT_TRUE(allZero(h.data(), 0, 3));
  ASSERT_EQ(1, ummAppendPtrToHdl("ab", 2, h.get()));
  EXPECT_EQ(5u, ommGetHdlSize(h.get()));
  EXPECT_EQ('a', h.data()[3]);
}

#if defined(__SANITIZE_ADDRESS__)
// A handle kept only through its master pointer is reachable, empty or not:
// the leak checker follows the data pointer into the block.
TEST(MemoryHandle, AnEmptyHandleHeldByItsMasterIsNoLeak) {
  // Static, so that the leak checker starts its search here; the master pointer is then the one
  // way to the block.
  static unsigned char** held = nullptr;
  ASSERT_EQ(1, ommNewHdl(0, 0, &held));
  EXPECT_EQ(0, __lsan_do_recoverable_leak_check());
  ommDisposeHdl(held);
  held = nullptr;
}
#endif

TEST(MemoryHandle, GrowthWithinStepKeepsAddressAndZeroFills) {
  // Small capacities go in steps of 256 bytes. Sizes 10 and 200 share a step, so the address must
  // stay; 300 needs the next one, and the block may move.
  Handle h(10);
  fill(h.data(), 10, 0xAA);
  unsigned char* before = h.data();
  ASSERT_EQ(1, ommResizeHdl(h.get(), 200));
  EXPECT_EQ(before, h.data());
  EXPECT_EQ(0xAA, h.data()[9]);
  EXPECT_TRUE(allZero(h.data(), 10, 200));

  fill(h.data(), 200, 0xBB);
  ASSERT_EQ(1, ommResizeHdl(h.get(), 300));
  EXPECT_EQ(0xBB, h.data()[199]);
  EXPECT_TRUE(allZero(h.data(), 200, 300));
}

TEST(MemoryHandle, ShrinkThenRegrowReadsZero) {
  // Bytes cut off by a shrink must not reappear after growing again, even where the block stays in
  // place and still holds the old 0xCC. Size 0 is tried too because it is the empty handle's case.
  for (u32 small : {10u, 0u}) {
    SCOPED_TRACE(small);
    Handle h(100);
    fill(h.data(), 100, 0xCC);
    ASSERT_EQ(1, ommResizeHdl(h.get(), small));
    ASSERT_EQ(1, ommResizeHdl(h.get(), 100));
    EXPECT_TRUE(allZero(h.data(), small, 100));
  }
  // Also across a capacity step.
  Handle h(1000);
  fill(h.data(), 1000, 0xCC);
  ASSERT_EQ(1, ommResizeHdl(h.get(), 10));
  ASSERT_EQ(1, ommResizeHdl(h.get(), 1000));
  EXPECT_EQ(0xCC, h.data()[9]);
  EXPECT_TRUE(allZero(h.data(), 10, 1000));
}

TEST(MemoryHandle, LockedHandleResizesOnlyWithinItsStep) {
  Handle h(10);
  unsigned char* before = h.data();
  // ommSetHdlLock returns the previous state: 0 for this first lock, and 1 when the lock is taken
  // off below.
  EXPECT_EQ(0, ommSetHdlLock(h.get(), 1));
  EXPECT_EQ(1, ommGetHdlLock(h.get()));
  EXPECT_EQ(1, ommResizeHdl(h.get(), 250));
  EXPECT_EQ(1, ommResizeHdl(h.get(), 256));
  EXPECT_EQ(0u, takeError());
  // 256 still fits the step, but 257 would need a larger block that might lie elsewhere. The lock
  // forbids that, so the call fails with 1004 and the size stays 256.
  EXPECT_EQ(0, ommResizeHdl(h.get(), 257));
  EXPECT_EQ(1004u, takeError());
  EXPECT_EQ(256u, ommGetHdlSize(h.get()));
  EXPECT_EQ(before, h.data());
  EXPECT_EQ(1, ommGetHdlLock(h.get()));
  EXPECT_EQ(1, ommSetHdlLock(h.get(), 0));
  EXPECT_EQ(1, ommResizeHdl(h.get(), 257));
}

TEST(MemoryHandle, LockFlagUsesTheLowByteOnly) {
  Handle h(4);
  // The low byte of 0x100 is 0, which means unlocked, and that of 0x101 is 1. The size check at
  // the end shows that the higher bits don't spill into the stored size.
  ommSetHdlLock(h.get(), 0x100);
  EXPECT_EQ(0, ommGetHdlLock(h.get()));
  ommSetHdlLock(h.get(), 0x101);
  EXPECT_EQ(1, ommGetHdlLock(h.get()));
  EXPECT_EQ(4u, ommGetHdlSize(h.get()));
}

TEST(MemoryHandle, SizesOverTheLimitsFailWith1000) {
  // Starts from a pointer that isn't null, so the null checked below must have been written by the
  // failing call.
  unsigned char** h = reinterpret_cast<unsigned char**>(1);
  EXPECT_EQ(0, ommNewHdl(0xFFFFFF01u, 0, &h));
  EXPECT_EQ(nullptr, h);
  EXPECT_EQ(1000u, takeError());

  Handle handle(8);
  EXPECT_EQ(0, ommResizeHdl(handle.get(), 0xFFFFFF01u));
  EXPECT_EQ(1000u, takeError());
  EXPECT_EQ(8u, ommGetHdlSize(handle.get()));

  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(0, ommNewPtr(0xFFFFFFFCu, &p));
  EXPECT_EQ(nullptr, p);
  EXPECT_EQ(1000u, takeError());
}

TEST(MemoryPointer, IsZeroFilledAndKnowsItsSize) {
  void* p = nullptr;
  ASSERT_EQ(1, ommNewPtr(100, &p));
  EXPECT_EQ(100u, ommGetPtrSize(p));
  EXPECT_TRUE(allZero(static_cast<unsigned char*>(p), 0, 100));
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t));
  ommDisposePtr(p);
}

// An allocator that fails a set number of times before it serves, and
// counts the blocks it moved or tried to.
struct FailingAllocator {
  static inline int failuresLeft = 0;
  static inline int reallocations = 0;
  // The counter goes down on each call, also below zero, where the allocator simply serves. A test
  // must therefore set it right before the call that is to fail. The realloc below doesn't clear
  // added bytes, unlike calloc, so zeroed growth has to come from the handle code.
  static void* allocate(size_t bytes) { return failuresLeft-- > 0 ? nullptr : std::calloc(1, bytes); }
  static void* reallocate(void* block, size_t bytes) {
    ++reallocations;
    return failuresLeft-- > 0 ? nullptr : std::realloc(block, bytes);
  }
};

// Resets the static counters, which would otherwise carry over from earlier tests, and takes the
// counting allocator out again afterwards.
class CountedAllocations : public testing::Test {
 protected:
  void SetUp() override {
    FailingAllocator::failuresLeft = 0;
    FailingAllocator::reallocations = 0;
    ommSetAllocator({FailingAllocator::allocate, FailingAllocator::reallocate});
  }
  void TearDown() override { ommSetAllocator({nullptr, nullptr}); }
};

// Growing a pack item by item must not copy it at every few hundred bytes:
// the capacity grows with the size.
TEST_F(CountedAllocations, HandleGrownPieceByPieceMovesLogarithmicallyOften) {
  Handle h(0);
  constexpr u32 kPiece = 16;
  constexpr u32 kFinal = 1u << 20;
  // These are 65,536 resizes, yet at most 44 may reach the allocator: from 1 KiB to 1 MiB the size
  // doubles ten times.
  for (u32 size = kPiece; size <= kFinal; size += kPiece) ASSERT_EQ(1, ommResizeHdl(h.get(), size));
  // Four steps of 256 bytes up to 1 KiB, then four steps per doubling.
  EXPECT_LE(FailingAllocator::reallocations, 4 + 4 * 10);
  EXPECT_EQ(kFinal, ommGetHdlSize(h.get()));
  EXPECT_TRUE(allZero(h.data(), 0, kFinal));
}

TEST_F(CountedAllocations, LockedBigHandleResizesWithinItsLargerStep) {
  // 100,000 bytes lie in the step of 16 KiB from 98,304 to 114,688.
  Handle h(100000);
  unsigned char* before = h.data();
  ommSetHdlLock(h.get(), 1);
  EXPECT_EQ(1, ommResizeHdl(h.get(), 114688));
  EXPECT_EQ(1, ommResizeHdl(h.get(), 98305));
  EXPECT_EQ(0, ommResizeHdl(h.get(), 114689));
  EXPECT_EQ(1004u, takeError());
  // 98,304 is the top of the step below, so even this shrink would need another block and is
  // refused under the lock. The counter checked below shows that the refused calls didn't try to
  // move anything.
  EXPECT_EQ(0, ommResizeHdl(h.get(), 98304));
  EXPECT_EQ(1004u, takeError());
  EXPECT_EQ(before, h.data());
  EXPECT_EQ(0, FailingAllocator::reallocations);
  ommSetHdlLock(h.get(), 0);
}

struct PurgeLog {
  int calls = 0;
  int answer = 1;
  std::vector<u32> sizes;
  std::vector<unsigned char**> handles;
};

// The refCon is the log given at installation. Its answer decides what follows: 1 has the
// allocation tried again, 0 gives up.
int recordPurge(u32 size, unsigned char** handle, void* refCon) {
  auto* log = static_cast<PurgeLog*>(refCon);
  ++log->calls;
  log->sizes.push_back(size);
  log->handles.push_back(handle);
  return log->answer;
}

class PurgeProcedure : public testing::Test {
 protected:
  void SetUp() override {
    ommSetAllocator({FailingAllocator::allocate, FailingAllocator::reallocate});
    ommInstallPurgeProc(recordPurge, &log_);
  }
  void TearDown() override {
    FailingAllocator::failuresLeft = 0;
    // Removed before the log it points to is destroyed with the fixture.
    ommRemovePurgeProc();
    ommSetAllocator({nullptr, nullptr});
  }
  PurgeLog log_;
};

TEST_F(PurgeProcedure, IsAskedAndTheAllocationRetried) {
  // Two failures lead to two purge calls, and the third attempt succeeds. The procedure is told
  // the requested 64 bytes, and a null handle because a plain pointer is being allocated.
  FailingAllocator::failuresLeft = 2;
  void* p = nullptr;
  ASSERT_EQ(1, ommNewPtr(64, &p));
  ommDisposePtr(p);
  EXPECT_EQ(2, log_.calls);
  EXPECT_EQ(64u, log_.sizes[0]);
  EXPECT_EQ(nullptr, log_.handles[0]);
}

TEST_F(PurgeProcedure, GetsTheHandleBeingResized) {
  unsigned char** h = nullptr;
  ASSERT_EQ(1, ommNewHdl(10, 0, &h));
  // Set after the handle is made, which would otherwise use the failure up. Going from 10 to 1000
  // bytes leaves the first step, so the allocator must be called.
  FailingAllocator::failuresLeft = 1;
  ASSERT_EQ(1, ommResizeHdl(h, 1000));
  EXPECT_EQ(1, log_.calls);
  EXPECT_EQ(1000u, log_.sizes[0]);
  EXPECT_EQ(h, log_.handles[0]);
  ommDisposeHdl(h);
}

TEST_F(PurgeProcedure, GivingUpFailsWith1000AndKeepsTheHandle) {
  log_.answer = 0;
  unsigned char** h = nullptr;
  ASSERT_EQ(1, ommNewHdl(10, 0, &h));
  (*h)[0] = 7;
  FailingAllocator::failuresLeft = 1;
  // A resize that gives up must leave the old block in use, with its size and contents unchanged.
  EXPECT_EQ(0, ommResizeHdl(h, 1000));
  EXPECT_EQ(1000u, takeError());
  EXPECT_EQ(10u, ommGetHdlSize(h));
  EXPECT_EQ(7, (*h)[0]);
  ommDisposeHdl(h);

  FailingAllocator::failuresLeft = 1;
  unsigned char** none = reinterpret_cast<unsigned char**>(1);
  EXPECT_EQ(0, ommNewHdl(10, 0, &none));
  EXPECT_EQ(nullptr, none);
  EXPECT_EQ(1000u, takeError());
}

TEST_F(PurgeProcedure, LargestSizeAsksForTheWholeCapacity) {
  // The largest size rounds up to 2^32 bytes of capacity; computed in 32
  // bits it would wrap to the empty handle's capacity and skip allocating.
  log_.answer = 0;
  unsigned char** h = nullptr;
  ASSERT_EQ(1, ommNewHdl(0, 0, &h));
  // The failure keeps the test from really asking for 4 GiB, and the one purge call checked below
  // proves that the allocator was reached.
  FailingAllocator::failuresLeft = 1;
  EXPECT_EQ(0, ommResizeHdl(h, kommMaxHandleSize));
  EXPECT_EQ(1000u, takeError());
  EXPECT_EQ(1, log_.calls);
  EXPECT_EQ(0u, ommGetHdlSize(h));
  ommDisposeHdl(h);
}

TEST_F(PurgeProcedure, IsNotAskedOnceRemoved) {
  // The fixture removes the procedure once more at the end, so removing it twice has to work.
  ommRemovePurgeProc();
  FailingAllocator::failuresLeft = 1;
  void* p = nullptr;
  EXPECT_EQ(0, ommNewPtr(8, &p));
  EXPECT_EQ(1000u, takeError());
  EXPECT_EQ(0, log_.calls);
}

}  // namespace
