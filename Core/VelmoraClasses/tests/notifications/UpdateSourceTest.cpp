// Channels: delivery order, failures and changes during a delivery,
// references and threads, and the channel tables of an owner class.

#include "UpdateSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TestErrors.h"
#include "intf_ICollectionListener.h"
#include "notifications/ListenerTestSupport.h"
#include "runtime/ommMemoryInternal.h"

namespace {

class CTestChannelOwner {};

// A channel and three logging listeners A, B, C.
class UpdateSourceTest : public ::testing::Test {
 protected:
  tEventLog fire(int32 catalog = 1) {
    log.clear();
    channel.notifyHasClosed(&owner, catalog);
    return log;
  }

  tEventLog log;
  CLoggingClosingListener a{"A", &log}, b{"B", &log}, c{"C", &log};
  CTestChannelOwner owner;
  CUpdateSourceClosing<CTestChannelOwner> channel;
};

TEST_F(UpdateSourceTest, DeliversInTheOrderOfRegistration) {
  for (auto* listener : {&a, &b, &c}) ASSERT_EQ(1, channel.registerUpdateInterface(listener));
  EXPECT_EQ((tEventLog{"A 1", "B 1", "C 1"}), fire());
  EXPECT_EQ(CUpdateSource::sourceOf(&owner), b.lastSource);

  EXPECT_EQ(1, channel.unregisterUpdateInterface(&b));
  EXPECT_EQ((tEventLog{"A 2", "C 2"}), fire(2));
  ASSERT_EQ(1, channel.registerUpdateInterface(&b));
  EXPECT_EQ((tEventLog{"A 3", "C 3", "B 3"}), fire(3));
  EXPECT_EQ(3, channel.countUpdateInterfaces());
}

TEST_F(UpdateSourceTest, AFailingListenerKeepsTheLaterOnesFromThatEventOnly) {
  for (auto* listener : {&a, &b, &c}) channel.registerUpdateInterface(listener);
  b.result = kcomFailure;
  EXPECT_EQ((tEventLog{"A 1", "B 1"}), fire());
  b.result = 1;  // a success code other than 0 lets delivery go on
  EXPECT_EQ((tEventLog{"A 2", "B 2", "C 2"}), fire(2));
}

TEST_F(UpdateSourceTest, ChangesDuringADeliveryTakeEffectFromTheNextEvent) {
  CLoggingClosingListener d{"D", &log};
  for (auto* listener : {&a, &b, &c}) channel.registerUpdateInterface(listener);
  // B leaves during the event, A removes the later C and adds D.
  b.onEvent = [&] { channel.unregisterUpdateInterface(&b); };
  a.onEvent = [&] {
    channel.unregisterUpdateInterface(&c);
    channel.registerUpdateInterface(&d);
    a.onEvent = nullptr;
  };
  EXPECT_EQ((tEventLog{"A 1", "B 1", "C 1"}), fire());
  EXPECT_EQ((tEventLog{"A 2", "D 2"}), fire(2));
  EXPECT_EQ(0u, b.held());
  EXPECT_EQ(0u, c.held());
  channel.unregisterUpdateInterface(&d);
}

TEST_F(UpdateSourceTest, ASecondRegistrationFailsAndChangesNothing) {
  channel.registerUpdateInterface(&a);
  channel.registerUpdateInterface(&b);
  EXPECT_EQ(0, channel.registerUpdateInterface(&a));
  EXPECT_EQ(1u, a.held());
  EXPECT_EQ((tEventLog{"A 1", "B 1"}), fire());
  // Unregistering what is not registered succeeds.
  EXPECT_EQ(1, channel.unregisterUpdateInterface(&c));
  EXPECT_EQ(2, channel.countUpdateInterfaces());
}

// Counts the blocks allocated while it is installed, failing them when
// asked.
// Counts, and may fail, the blocks the base library allocates on the
// test's own thread up to the first that fails: what reporting that failure
// allocates depends on whether the error texts are loaded yet. Threads that
// earlier cases left running in the process allocate as ever.
struct CountingAllocator {
  static inline std::atomic<int> blocks{0};
  static inline bool fail = false;
  static inline bool failed = false;
  static inline std::thread::id owner;
  CountingAllocator(bool failing) {
    blocks = 0;
    fail = failing;
    failed = false;
    owner = std::this_thread::get_id();
    ommSetAllocator({[](size_t bytes) -> void* {
                       if (std::this_thread::get_id() != owner) return calloc(1, bytes);
                       if (failed) return nullptr;
                       ++blocks;
                       failed = fail;
                       return fail ? nullptr : calloc(1, bytes);
                     },
                     nullptr});
  }
  ~CountingAllocator() { ommSetAllocator({nullptr, nullptr}); }
};

TEST_F(UpdateSourceTest, AnEmptyChannelAllocatesNothingAndAFailedSnapshotCallsNobody) {
  {
    CountingAllocator allocator(true);
    fire();
    EXPECT_EQ(0, CountingAllocator::blocks);
  }
  channel.registerUpdateInterface(&a);
  {
    CountingAllocator allocator(true);
    EXPECT_EQ(tEventLog{}, fire());
    EXPECT_EQ(1, CountingAllocator::blocks);
  }
  EXPECT_EQ(1000u, takeError());
  EXPECT_EQ(1u, a.held());  // the registry's alone
}

TEST_F(UpdateSourceTest, DestroyingAChannelReleasesEachListenerOnce) {
  {
    CUpdateSourceClosing<CTestChannelOwner> doomed;
    for (auto* listener : {&a, &b, &c}) doomed.registerUpdateInterface(listener);
    doomed.registerUpdateInterface(&b);
    EXPECT_EQ(1u, b.held());
  }
  for (auto* listener : {&a, &b, &c}) EXPECT_EQ(0u, listener->held());
}

TEST_F(UpdateSourceTest, ThreadsThatFireRegisterAndUnregisterAtOnceLeaveBalancedCounts) {
  // Firing threads and churning threads share one channel; each churner
  // owns its listeners, registering and unregistering them in turn.
  constexpr int kRounds = 2000;
  CLoggingClosingListener churned[4] = {{"1", nullptr}, {"2", nullptr}, {"3", nullptr}, {"4", nullptr}};
  CLoggingClosingListener steady{"steady", nullptr};
  channel.registerUpdateInterface(&steady);
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int f = 0; f < 2; ++f) {
    threads.emplace_back([&] {
      while (!done) channel.notifyHasClosed(&owner, 5);
    });
  }
  std::vector<std::thread> churners;
  for (int t = 0; t < 2; ++t) {
    churners.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        CLoggingClosingListener& listener = churned[2 * t + round % 2];
        EXPECT_EQ(1, channel.registerUpdateInterface(&listener));
        EXPECT_EQ(1, channel.unregisterUpdateInterface(&listener));
      }
    });
  }
  for (auto& churner : churners) churner.join();
  done = true;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(1, channel.countUpdateInterfaces());
  EXPECT_GT(steady.events, 0);
  for (auto& listener : churned) EXPECT_EQ(0u, listener.held());
  EXPECT_EQ(1u, steady.held());
  channel.unregisterUpdateInterface(&steady);
}

// The owner's tables: the instance's channels and the class-wide ones.
TEST(UpdateSourceTables, RouteRegistrationsByInterfaceID) {
  tEventLog log;
  CLoggingClosingListener a{"A", &log}, b{"B", &log}, global{"global", &log};
  CTestOwner* const owner = new CTestOwner;
  CTestOwner* const other = new CTestOwner;
  EXPECT_EQ(1, owner->registerUpdateInterface(IID_IClosingListener, &a));
  EXPECT_EQ(1, other->registerUpdateInterface(IID_IClosingListener, &b));
  EXPECT_EQ(1, CTestOwner::registerStaticUpdateInterface(IID_IClosingListener, &global));

  // An interface ID without a channel registers nothing and succeeds.
  EXPECT_EQ(1, owner->registerUpdateInterface(IID_ICollectionListener, &a));
  EXPECT_EQ(0, CUpdateSource::_countUpdateInterfaces(owner, CTestOwner::g_UpdateSourceList, IID_ICollectionListener));
  EXPECT_EQ(1u, a.held());
  EXPECT_EQ(1, owner->unregisterUpdateInterface(IID_ICollectionListener, &a));

  // Without an interface ID the count sums every channel of the table.
  CLoggingClosingListener stranger{"stranger", &log};
  owner->m_userManagement.registerUpdateInterface(&stranger);
  EXPECT_EQ(1, CUpdateSource::_countUpdateInterfaces(owner, CTestOwner::g_UpdateSourceList, IID_IClosingListener));
  EXPECT_EQ(2, CUpdateSource::_countUpdateInterfaces(owner, CTestOwner::g_UpdateSourceList));
  EXPECT_EQ(1, CUpdateSource::_countUpdateInterfaces(nullptr, CTestOwner::g_StaticUpdateSourceList));

  // An instance event reaches the instance's channel, then the class-wide
  // one, both with the instance as source; another instance's channel
  // hears nothing.
  owner->close(9);
  EXPECT_EQ((tEventLog{"A 9", "global 9"}), log);
  EXPECT_EQ(CUpdateSource::sourceOf(owner), a.lastSource);
  EXPECT_EQ(CUpdateSource::sourceOf(owner), global.lastSource);
  EXPECT_EQ(0, b.events);

  owner->Release();
  other->Release();
  EXPECT_EQ(1, CTestOwner::unregisterStaticUpdateInterface(IID_IClosingListener, &global));
  for (auto* listener : {&a, &b, &global, &stranger}) EXPECT_EQ(0u, listener->held());
}

}  // namespace
