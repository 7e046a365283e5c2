// An item collection (CItemCollection.h) read from several threads while
// notices of changes arrive on others, as a served catalog's collection
// meets them: the transport hears a server's notices on its dispatch
// threads, and in a process that serves its own catalogs (the web service)
// the same threads make the server's answers. The counted component holds
// each answer of a block of IDs until the notice that the fetch set off
// (the content changed, a record of the walk updated) has been heard on a
// thread of its own: an answer that needs the thread its notice holds. A
// notice that waits for the collection's lock across such a fetch would
// never be heard; the case fails after a bound instead of hanging. Real
// local catalogs; the case runs in a child process.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CCatalog.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "IRecord.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "catalogs/ItemCollectionTestSupport.h"

namespace item_collection_concurrency_test {
namespace {

constexpr int kRecords = 40;
constexpr unsigned kPage = 10;
constexpr int kReaders = 3;
constexpr int kWalkers = 3;
constexpr int kRounds = 8;
// Far beyond what hearing a notice takes when nothing holds it up.
constexpr std::chrono::seconds kNoticeBound{20};

// The notices that the component's fetches of ID blocks set off, each
// heard on a thread of its own while the fetch's answer waits for it. Once
// one was not heard within the bound, later fetches are answered at once,
// so that the case ends.
class NoticesAcrossFetches {
 public:
  NoticesAcrossFetches(CItemCollection* collection, std::vector<int> walked)
      : m_collection(collection), m_walked(std::move(walked)) {
    CInterfacePtr<CCatalog> catalog;
    if (collection->getCatalog(&catalog)) catalog->getID(&m_catalogID);
  }
  // Joins the notices' threads; by then no reader holds the lock.
  ~NoticesAcrossFetches() {
    for (std::thread& thread : m_threads) thread.join();
  }
  NoticesAcrossFetches(const NoticesAcrossFetches&) = delete;
  NoticesAcrossFetches& operator=(const NoticesAcrossFetches&) = delete;

  // The component's hook after each call (CountingCollectionClient).
  void afterCall(const char* call) {
    if (std::strcmp(call, "getRecordIDs") != 0 || m_stuck) return;
    struct tHeard {
      std::mutex mutex;
      std::condition_variable done;
      bool heard = false;
    };
    auto heard = std::make_shared<tHeard>();
    const int updated = m_walked[m_next++ % m_walked.size()];
    {
      std::lock_guard<std::mutex> guard(m_mutex);
      m_threads.emplace_back([this, heard, updated] {
        hearChange(updated);
        std::lock_guard<std::mutex> done(heard->mutex);
        heard->heard = true;
        heard->done.notify_all();
      });
    }
    std::unique_lock<std::mutex> waiting(heard->mutex);
    if (!heard->done.wait_for(waiting, kNoticeBound, [&] { return heard->heard; })) m_stuck = true;
  }

  // The notices that the content changed and that the record `updated`
  // did, heard on the calling thread: the next read fetches its IDs, and a
  // walk reads that record alone.
  void hearChange(int updated) {
    m_collection->collectionContentChanged(0, m_catalogID, kRecords);
    m_collection->tableItemUpdated(0, m_catalogID, updated, CStdSet<_GUID>());
  }

  bool stuck() const { return m_stuck; }

 private:
  CItemCollection* const m_collection;
  const std::vector<int> m_walked;
  int m_catalogID = 0;
  std::atomic<unsigned> m_next{0};
  std::atomic<bool> m_stuck{false};
  std::mutex m_mutex;
  std::vector<std::thread> m_threads;
};

std::string nameOf(CItemCollection* collection, int id) {
  CInterfacePtr<CItem> item;
  CXString name;
  return collection->getItemByID(id, &item) && item->getStringValue(g_fidRecordName, &name) ? utf8Of(name)
                                                                                             : "(none)";
}

// The names of a page of records as getRecordsAt reads them.
std::vector<std::string> pageOf(CItemCollection* collection, unsigned nameField, unsigned first) {
  CStdSet<_GUID> fields;
  fields.add(g_fidRecordName);
  CStdPtrVector<IRecord*> records;
  std::vector<std::string> names;
  if (!collection->getRecordsAt(first, kPage, fields, &records)) return {"(failed)"};
  for (unsigned index = 0; index < records.size(); ++index) {
    CInterfacePtr<IRecord> record;
    CXString name;
    records.get(index, &record);
    names.push_back(record && !comFailed(record->getString(nameField, &name)) ? utf8Of(name) : "(no name)");
  }
  return names;
}

}  // namespace

// Pages of records read and walks over the items made after changes, each
// on threads of their own, every fetch of IDs answered only after its notices were
// heard: each notice is heard, and every page and item is the one read
// alone before.
TEST(ItemCollectionConcurrency, NoticesAreHeardWhilePagesAndWalksFetchTheirIDs) {
  inChildProcess([] {
    RecordsCatalogScope scope(kRecords);
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    CountingCollectionClient* const component = scope.collectionClient;
    const unsigned nameField = scope.shortID(g_fidRecordName);
    CStdVector<int> held;
    ASSERT_EQ(1, collection->getItemIDs(0, kRecords, &held)) << takeError();
    std::vector<int> ids(held.size());
    for (unsigned index = 0; index < held.size(); ++index) held.get(index, &ids[index]);
    ASSERT_EQ(size_t(kRecords), ids.size());
    std::vector<std::vector<std::string>> pages;
    std::vector<std::string> names;
    for (unsigned first = 0; first < kRecords; first += kPage) pages.push_back(pageOf(collection, nameField, first));
    for (const int id : ids) names.push_back(nameOf(collection, id));

    std::atomic<int> wrong{0};
    const int fetched = component->calls("getRecordIDs");
    {
      NoticesAcrossFetches notices(collection, ids);
      component->afterCall = [&](const char* call) { notices.afterCall(call); };
      std::vector<std::thread> threads;
      for (int reader = 0; reader < kReaders; ++reader) {
        threads.emplace_back([&, reader] {
          for (int round = 0; round < kRounds; ++round) {
            const unsigned page = unsigned(round + reader) % pages.size();
            notices.hearChange(ids[page * kPage]);
            if (pageOf(collection, nameField, page * kPage) != pages[page]) ++wrong;
          }
        });
      }
      for (int walker = 0; walker < kWalkers; ++walker) {
        threads.emplace_back([&] {
          for (int round = 0; round < kRounds / 2; ++round) {
            notices.hearChange(ids[(round * 7 + 3) % ids.size()]);
            for (size_t at = 0; at < ids.size(); ++at) {
              if (nameOf(collection, ids[at]) != names[at]) ++wrong;
            }
          }
        });
      }
      for (std::thread& thread : threads) thread.join();
      component->afterCall = nullptr;
      EXPECT_FALSE(notices.stuck()) << "a notice waited for the collection's lock across a fetch of its IDs";
    }
    EXPECT_EQ(0, wrong.load());
    EXPECT_LT(fetched, component->calls("getRecordIDs")) << "no notice made a read fetch its IDs again";
  });
}

}  // namespace item_collection_concurrency_test
