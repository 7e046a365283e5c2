// The item queue between a run's reading threads and its owning thread:
// its bound, its shutdown and its order; and the containers it carries,
// whose temporary asset copies are deleted unless the owner kept them.

#include "ItemQueue.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "AssetAccessStub.h"
#include "CItem.h"
#include "ChildProcess.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "fixtures/TestUnknown.h"
#include "items/ItemSaveTestSupport.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A temporary copy of an asset: a file of the test folder that deleteAsset
// removes. Kept on the stack; the container's references come and go.
class CopiedFile : public CTestCounted<CAssetAccessStub> {
 public:
  CopiedFile(const TestFolder& folder, const std::string& name)
      : CTestCounted(IID_IAssetAccess), path(folder.path(name)) {
    std::ofstream(path) << "copy";
  }
  int hasDataStream() override { return 0; }
  tResultCode deleteAsset() override { return std::filesystem::remove(path) ? kcomSuccess : kcomFailure; }
  bool exists() const { return std::filesystem::exists(path); }
  u32 held() const { return count() - 1; }

  const std::string path;

 private:
  void released(u32) override {}
};

CInterfacePtr<CItemContainer> container(int virtualItemID, const CStdPtrVector<IAssetAccess*>& copies = {}) {
  CInterfacePtr<CItemContainer> made;
  EXPECT_EQ(1, CItemContainer::newObject(nullptr, virtualItemID, ID_AssetRelationContains, 0, nullptr, copies, &made));
  return made;
}

int virtualIDOf(CItemContainer* taken) {
  int id = 0;
  EXPECT_EQ(1, taken->getVirtualItemID(&id));
  return id;
}

unsigned sizeOf(CItemQueue& queue) {
  unsigned size = 0;
  EXPECT_EQ(1, queue.getQueueSize(&size));
  return size;
}

}  // namespace

// First in, first out; an empty queue answers 0 at once and hands out
// nothing.
TEST(ItemQueue, HandsOutInOrderAndAnswersEmptyAtOnce) {
  CItemQueue queue;
  ASSERT_EQ(1, queue.setMaximumQueueSize(20));
  for (int id : {-1000, -1001, -1002}) ASSERT_EQ(1, queue.addItem(container(id)));
  for (int id : {-1000, -1001, -1002}) {
    CInterfacePtr<CItemContainer> taken;
    ASSERT_EQ(1, queue.getNextItem(&taken));
    EXPECT_EQ(id, virtualIDOf(taken));
  }
  CInterfacePtr<CItemContainer> none;
  const auto before = steady_clock::now();
  EXPECT_EQ(0, queue.getNextItem(&none));
  EXPECT_LT(steady_clock::now() - before, milliseconds(20));
  EXPECT_EQ(nullptr, static_cast<CItemContainer*>(none));
}

// The 21st item of a queue of 20 waits until the consumer takes one.
TEST(ItemQueue, AFullQueueMakesTheProducerWaitForRoom) {
  CItemQueue queue;
  ASSERT_EQ(1, queue.setMaximumQueueSize(20));
  for (int i = 0; i < 20; ++i) ASSERT_EQ(1, queue.addItem(container(-1000 - i)));
  CInterfacePtr<CItemContainer> last = container(-1020);
  auto producer = std::async(std::launch::async, [&] { return queue.addItem(last); });
  EXPECT_EQ(std::future_status::timeout, producer.wait_for(milliseconds(150)));
  EXPECT_EQ(20u, sizeOf(queue));

  CInterfacePtr<CItemContainer> taken;
  ASSERT_EQ(1, queue.getNextItem(&taken));
  EXPECT_EQ(1, producer.get());
  EXPECT_EQ(20u, sizeOf(queue));
}

// The owning thread takes a batch's records in a burst: every producer
// waiting for room gets in as soon as there is room for it, not one per
// burst while the others sleep out their wait's bound (100 ms) beside an
// empty queue.
TEST(ItemQueue, ABurstOfTakesLetsEveryWaitingProducerIn) {
  constexpr int kSize = 4;
  CItemQueue queue;
  ASSERT_EQ(1, queue.setMaximumQueueSize(kSize));
  for (int i = 0; i < kSize; ++i) ASSERT_EQ(1, queue.addItem(container(-1000 - i)));
  std::vector<std::future<int>> producers;
  for (int i = 0; i < kSize; ++i) {
    producers.push_back(std::async(std::launch::async, [&queue, i] { return queue.addItem(container(-2000 - i)); }));
  }
  // Long enough for each to find the queue full, well within the bound.
  std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(unsigned(kSize), sizeOf(queue));

  for (int i = 0; i < kSize; ++i) {
    CInterfacePtr<CItemContainer> taken;
    ASSERT_EQ(1, queue.getNextItem(&taken));
  }
  const auto burst = steady_clock::now();
  for (std::future<int>& producer : producers) EXPECT_EQ(1, producer.get());
  EXPECT_LT(steady_clock::now() - burst, milliseconds(60));
  EXPECT_EQ(unsigned(kSize), sizeOf(queue));
}

// A shutdown releases a waiting producer at once, and from then on no
// producer adds anything, room or not: no item is left for a consumer
// that has stopped taking.
TEST(ItemQueue, ShutdownRefusesWaitingAndLaterProducers) {
  CItemQueue queue;
  ASSERT_EQ(1, queue.setMaximumQueueSize(1));
  ASSERT_EQ(1, queue.addItem(container(-1000)));
  CInterfacePtr<CItemContainer> second = container(-1001);
  auto producer = std::async(std::launch::async, [&] { return queue.addItem(second); });
  ASSERT_EQ(std::future_status::timeout, producer.wait_for(milliseconds(50)));

  const auto before = steady_clock::now();
  ASSERT_EQ(1, queue.shutdownQueue());
  EXPECT_EQ(0, producer.get());
  EXPECT_LT(steady_clock::now() - before, milliseconds(100));

  CInterfacePtr<CItemContainer> taken;
  ASSERT_EQ(1, queue.getNextItem(&taken));
  EXPECT_EQ(0, queue.addItem(second));
  EXPECT_EQ(0u, sizeOf(queue));
}

// The copied flag follows the list, whether it was cleared or its copies
// deleted.
TEST(ItemContainer, CopiedFlagFollowsTheList) {
  TestFolder folder;
  CopiedFile first(folder, "first.tif"), second(folder, "second.tif");
  CStdPtrVector<IAssetAccess*> copies;
  ASSERT_EQ(1, copies.add(&first));
  ASSERT_EQ(1, copies.add(&second));

  CInterfacePtr<CItemContainer> cleared = container(-1000, copies);
  int copied = 0;
  ASSERT_EQ(1, cleared->wasAssetCopied(&copied));
  EXPECT_EQ(1, copied);
  ASSERT_EQ(1, cleared->clearCopiedAssets());
  ASSERT_EQ(1, cleared->wasAssetCopied(&copied));
  EXPECT_EQ(0, copied);

  CInterfacePtr<CItemContainer> deleted = container(-1001, copies);
  ASSERT_EQ(1, deleted->deleteCopiedAssets());
  ASSERT_EQ(1, deleted->wasAssetCopied(&copied));
  EXPECT_EQ(0, copied);
  EXPECT_FALSE(first.exists());
  EXPECT_FALSE(second.exists());

}

// A container hands out the item it was made with until it is reset;
// then error 54.
TEST(ItemContainer, ResetDropsTheItem) {
  inChildProcess([] {
    OneItem scope;
    ASSERT_TRUE(scope.item);
    CInterfacePtr<CItemContainer> made;
    ASSERT_EQ(1, CItemContainer::newObject(scope.item, -1000, ID_AssetRelationContains, 0, nullptr, {}, &made));
    CInterfacePtr<CItem> item;
    ASSERT_EQ(1, made->getItem(&item));
    EXPECT_EQ(static_cast<CItem*>(scope.item), static_cast<CItem*>(item));
    made->reset();
    EXPECT_EQ(0, made->getItem(&item));
    EXPECT_EQ(nullptr, static_cast<CItem*>(item));
    EXPECT_EQ(54u, takeError());
  });
}

// Releasing a container deletes the copies it still lists; the copies of
// one whose list was cleared (its item was stored) stay. A copy that
// refuses to go is skipped without an error.
TEST(ItemContainer, ReleaseDeletesTheCopiesStillListed) {
  TestFolder folder;
  CopiedFile kept(folder, "kept.tif"), dropped(folder, "dropped.tif"), gone(folder, "gone.tif");
  std::filesystem::remove(gone.path);
  {
    CStdPtrVector<IAssetAccess*> keptCopies;
    ASSERT_EQ(1, keptCopies.add(&kept));
    CStdPtrVector<IAssetAccess*> droppedCopies;
    ASSERT_EQ(1, droppedCopies.add(&gone));
    ASSERT_EQ(1, droppedCopies.add(&dropped));
    CInterfacePtr<CItemContainer> stored = container(-1000, keptCopies);
    CInterfacePtr<CItemContainer> failed = container(-1001, droppedCopies);
    ASSERT_EQ(1, stored->clearCopiedAssets());
  }
  EXPECT_TRUE(kept.exists());
  EXPECT_FALSE(dropped.exists());
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(0u, kept.held());
  EXPECT_EQ(0u, dropped.held());
  EXPECT_EQ(0u, gone.held());
}
