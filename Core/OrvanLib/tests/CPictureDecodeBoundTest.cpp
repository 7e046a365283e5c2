// The bound on the pictures decoded at once: a share waits only while it
// does not fit beside the shares taken or one asked before it waits, one
// larger than the bound goes alone, a thread holding a share never waits
// for another, and everything taken is given back.

#include "CPictureDecodeBound.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {

constexpr size_t kMiB = size_t(1) << 20;
constexpr size_t kDecodeBound = 24 * kMiB;

// What another thread's share sees as it is granted: the bytes then taken,
// or SIZE_MAX while it waits.
class CAskingThread {
 public:
  CAskingThread(CPictureDecodeBound& bound, size_t firstBytes, size_t secondBytes = 0)
      : m_thread([this, &bound, firstBytes, secondBytes] {
          const CPictureDecodeBound::CShare first(bound, firstBytes);
          const CPictureDecodeBound::CShare second(bound, secondBytes);
          m_takenAtGrant = bound.takenBytes();
        }) {}
  ~CAskingThread() { m_thread.join(); }

  // Whether the share is granted, once it is granted or waits.
  bool grantedOrWaiting(const CPictureDecodeBound& bound) const {
    for (;;) {
      if (m_takenAtGrant.load() != SIZE_MAX) return true;
      if (bound.waitingShares() > 0) return false;
      std::this_thread::yield();
    }
  }
  size_t takenAtGrant() const { return m_takenAtGrant.load(); }

 private:
  std::atomic<size_t> m_takenAtGrant{SIZE_MAX};
  std::thread m_thread;
};

}  // namespace

TEST(PictureDecodeBound, AShareWaitsOnlyWhileItDoesNotFit) {
  const struct {
    size_t held, asked;
    bool waits;
    const char* why;
  } cases[] = {
      {20 * kMiB, 4 * kMiB, false, "fits beside the share taken"},
      {20 * kMiB, 5 * kMiB, true, "over the bound beside the share taken"},
      {0, 100 * kMiB, false, "larger than the bound with no other share taken"},
      {1 * kMiB, 100 * kMiB, true, "larger than the bound waits for every other share"},
      {30 * kMiB, 1 * kMiB, true, "the share taken is over the bound already"},
      {24 * kMiB, 0, false, "an empty share takes nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CPictureDecodeBound bound(kDecodeBound);
    std::optional<CPictureDecodeBound::CShare> held;
    held.emplace(bound, c.held);
    {
      CAskingThread asking(bound, c.asked);
      EXPECT_EQ(!c.waits, asking.grantedOrWaiting(bound));
      if (!c.waits) {
        EXPECT_EQ(c.held + c.asked, asking.takenAtGrant());
      }
      held.reset();
    }
    EXPECT_EQ(0u, bound.takenBytes());
    EXPECT_EQ(0u, bound.waitingShares());
  }
}

TEST(PictureDecodeBound, AWaitingShareIsGrantedOnceTheOthersAreGivenBack) {
  CPictureDecodeBound bound(kDecodeBound);
  std::optional<CPictureDecodeBound::CShare> held;
  held.emplace(bound, 20 * kMiB);
  {
    CAskingThread asking(bound, 10 * kMiB);
    ASSERT_FALSE(asking.grantedOrWaiting(bound));
    held.reset();
    while (asking.takenAtGrant() == SIZE_MAX) std::this_thread::yield();
    EXPECT_EQ(10 * kMiB, asking.takenAtGrant());
  }
  EXPECT_EQ(0u, bound.takenBytes());
}

// A large share waiting is not passed over by a small one asked after it
// that would fit.
TEST(PictureDecodeBound, SharesAreGrantedInTheOrderAsked) {
  CPictureDecodeBound bound(kDecodeBound);
  std::optional<CPictureDecodeBound::CShare> held;
  held.emplace(bound, 20 * kMiB);
  {
    CAskingThread large(bound, 10 * kMiB);
    ASSERT_FALSE(large.grantedOrWaiting(bound));
    CAskingThread small(bound, 2 * kMiB);
    while (bound.waitingShares() < 2 && small.takenAtGrant() == SIZE_MAX) std::this_thread::yield();
    EXPECT_EQ(SIZE_MAX, small.takenAtGrant()) << "granted before the large share asked first";
    held.reset();
  }
  EXPECT_EQ(0u, bound.takenBytes());
}

// A decode within a decode: the thread's second share does not wait for
// its first, nor for the others.
TEST(PictureDecodeBound, AThreadHoldingAShareNeverWaitsForAnother) {
  CPictureDecodeBound bound(kDecodeBound);
  std::optional<CPictureDecodeBound::CShare> held;
  held.emplace(bound, 20 * kMiB);
  {
    CAskingThread asking(bound, 4 * kMiB, 10 * kMiB);
    EXPECT_TRUE(asking.grantedOrWaiting(bound));
    EXPECT_EQ(34 * kMiB, asking.takenAtGrant());
    held.reset();
  }
  EXPECT_EQ(0u, bound.takenBytes());
}
