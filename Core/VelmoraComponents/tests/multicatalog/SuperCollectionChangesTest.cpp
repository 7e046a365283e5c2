// The catalog events of the multi-catalog collection: records added,
// changed and deleted through the catalogs' own tables on other threads,
// as another user or a cataloging thread would, reach the list at their
// place; changes that arrive while the list is busy wait for it, in order,
// and the idle call, driven by hand here, applies them.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>
#include <thread>

#include "COrvanCOM.h"
#include "CVelmora.h"
#include "FieldIdentifiers.h"
#include "IConnectionManager.h"
#include "IIDList.h"
#include "IQuery.h"
#include "IRecord.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestProgress.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "intf_IItemListener.h"
#include "intf_INotifyIdle.h"
#include "multicatalog/IgnoredCollectionChanges.h"
#include "multicatalog/SuperCollectionTestSupport.h"
#include "osFileSpec.h"

namespace {

// The 0 beside the field gives the order the expected lists rely on: Alpha, Bravo, Charlie and so
// on upwards.
CStdVector<tSortFieldDescriptor> byName() {
  CStdVector<tSortFieldDescriptor> fields;
  fields.add({g_fidRecordName, 0});
  return fields;
}

// The tests compare whole strings, so this text must match the event recorder's wording to the
// character. For item {3, 7} at place 5 it is "collectionItemAdded list 3 7 5": catalog, record,
// place.
std::string added(const tItem& item, int index) {
  return "collectionItemAdded list " + std::to_string(item.first) + " " + std::to_string(item.second) + " " +
         std::to_string(index);
}
// `from` and `to` are equal when an item keeps its place. The closing 0 is fixed, so an
// announcement with any other last number does not match.
std::string updated(const tItem& item, int from, int to) {
  return "collectionItemUpdated list " + std::to_string(item.first) + " " + std::to_string(item.second) + " " +
         std::to_string(from) + " " + std::to_string(to) + " 0";
}
// `index` is the place the item had before it left, not one in the shortened list.
std::string deleted(const tItem& item, int index) {
  return "collectionItemDeleted list " + std::to_string(item.first) + " " + std::to_string(item.second) + " " +
         std::to_string(index);
}

// The records of an item event, as a catalog hands them out, or a failure.
class RecordsDouble : public CItemListenerRecordProvider {
 public:
  // A null `record` and `fails` are two different answers: the first succeeds and hands out null,
  // the second returns 0 and leaves the caller's pointer as it was.
  explicit RecordsDouble(IRecord* record, bool fails = false) : m_record(record), m_fails(fails) {}
  int getOldRecord(IRecord** record) override { return handOut(record); }
  int getNewRecord(IRecord** record) override { return handOut(record); }

 private:
  // Old and new record are the same object here. The caller gets a reference of its own, as it
  // will release what it was given, while m_record keeps the double's reference.
  int handOut(IRecord** record) {
    if (m_fails) return 0;
    *record = m_record;
    if (*record) (*record)->AddRef();
    return 1;
  }
  CInterfacePtr<IRecord> m_record;
  bool m_fails;
};

// Records on which thread each item announcement was made.
class ThreadRecorder : public EventRecorder {
 public:
  // None of these overrides calls the base class, so this recorder gathers thread ids and no texts
  // for item events. The texts come from the fixture's `events`, which listens beside it.
  tResultCode collectionItemAdded(long long, int32, int32, int32) override { return heard(); }
  tResultCode collectionItemUpdated(long long, int32, int32, int32, int32, int32, const CStdSet<_GUID>&) override {
    return heard();
  }
  tResultCode collectionItemDeleted(long long, int32, int32, int32) override { return heard(); }
  // Returns a copy made under the lock, since an announcement may arrive on another thread while
  // the test still looks at the result.
  std::vector<std::thread::id> threads() {
    const std::lock_guard<std::mutex> guard(m_mutex);
    return m_threads;
  }

 private:
  tResultCode heard() {
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_threads.push_back(std::this_thread::get_id());
    return kcomSuccess;
  }
  std::mutex m_mutex;
  std::vector<std::thread::id> m_threads;
};

// An operation of the list held at a step of its own (`hook`, which the
// operation runs with the state lock taken), on a thread of its own, so
// that the lock stays taken until it is released.
class HeldCall {
 public:
  // Returns only once the operation stands inside the hook, so whatever the test does next happens
  // while the list is busy. The operation must reach the hook, or this constructor waits forever.
  // The hook is set before the thread starts, so the operation cannot run past it unheld.
  HeldCall(std::function<void()>& hook, const std::function<void()>& operation) : m_hook(hook) {
    // The future is shared because the lambda goes into a std::function, which needs a copyable
    // callable, and a plain std::future can only be moved.
    std::shared_future<void> release = m_release.get_future().share();
    hook = [this, release] {
      // Only the first passage is held. An operation may come by the hook again, and a second
      // set_value on the same promise would throw.
      if (m_entered.exchange(true)) return;
      m_inside.set_value();
      release.wait();
    };
    m_thread = std::thread(operation);
    m_inside.get_future().wait();
  }
  // Leaving the scope ends the hold and waits for the operation, so the code after the block sees
  // its result and its announcements.
  ~HeldCall() { release(); }
  HeldCall(const HeldCall&) = delete;
  HeldCall& operator=(const HeldCall&) = delete;

  // May be called more than once: after the first call the thread is no longer joinable, and the
  // early return keeps set_value from running twice. The hook is cleared only after the join,
  // since the operation may still call it until it ends.
  void release() {
    if (!m_thread.joinable()) return;
    m_release.set_value();
    m_thread.join();
    m_hook = nullptr;
  }

 private:
  // A reference to the caller's hook, written again on release, so the hook's owner must be
  // declared before the HeldCall and outlive it.
  std::function<void()>& m_hook;
  std::atomic<bool> m_entered{false};
  std::promise<void> m_inside;
  std::promise<void> m_release;
  std::thread m_thread;
};

// A progress object that lets the test act when a sort sets its range.
class HookedProgress : public TestProgress {
 public:
  // The hook runs before the value is passed on, on the sorting thread. A HeldCall placed in
  // onRange therefore stops the sort in the middle of its work; without a hook this behaves as a
  // plain TestProgress.
  tResultCode setMaxValue(unsigned long long value) override {
    if (onRange) onRange();
    return TestProgress::setMaxValue(value);
  }
  std::function<void()> onRange;
};

// The inherited helpers are made public again because the lambdas in the case tables are not
// members of the fixture and could not reach them otherwise.
class SuperCollectionChangesTest : public SuperCollectionTest {
 public:
  using SuperCollectionTest::itemsAt;
  using SuperCollectionTest::memberItems;
  using SuperCollectionTest::members;
  using SuperCollectionTest::objectOf;

  void SetUp() override {
    SuperCollectionTest::SetUp();
    // Records are addressed by their position here: two.item(0) is Bravo and two.item(1) Alpha;
    // three.item(0) is Echo, item(1) Charlie and item(2) Delta. The names are out of order on
    // purpose of the sorted cases, where the list reads two 1, two 0, three 1, three 2, three 0.
    two = newCatalog("Two.vkf", {{"Bravo", 10}, {"Alpha", 20}});
    three = newCatalog("Three.vkf", {{"Echo", 5}, {"Charlie", -1}, {"Delta", 5}});
  }

  // A list of `count` catalogs (1: three only; 2: two, then three).
  CInterfacePtr<ISuperCollectionClient> listOf(int count, bool sorted) {
    CInterfacePtr<ISuperCollectionClient> super = newSuper();
    // The order of joining is the order of a free list: the items of `two` stand before those of
    // `three`.
    if (count == 2) join(super, two);
    join(super, three);
    if (sorted) {
      EXPECT_EQ(kcomSuccess, super->setSorting(byName(), nullptr)) << takeError();
    }
    // Joining and sorting make announcements of their own. They are dropped here, so a test sees
    // only what its own changes cause.
    events.take();
    return super;
  }

  // A change made through the catalog's table on a thread of its own,
  // which has no session.
  static void onOtherThread(const std::function<void()>& change) { std::thread(change).join(); }

  // Builds a record with only the fields asked for: a null name or a negative pixel count leaves
  // that field out. An update with (nullptr, 99) thus changes the pixels and does not mention the
  // name, while 0 is a real value and is written.
  CInterfacePtr<IRecord> recordOf(ITable* table, const char* name, int pixels) {
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    if (name) {
      EXPECT_EQ(kcomSuccess, record->putString(fieldID(table, g_fidRecordName), CXString(name)));
    }
    if (pixels >= 0) {
      EXPECT_EQ(kcomSuccess, record->putInteger(fieldID(table, g_fidPixelX), pixels));
    }
    return record;
  }

  // On the calling thread, outside a session; the new record's item.
  tItem addRecord(tCatalog& catalog, const char* name, int pixels = -1) {
    CInterfacePtr<ITable> table = engineTableOf(catalog.client);
    int id = 0;
    EXPECT_EQ(kcomSuccess, table->addRecord(recordOf(table, name, pixels), &id, nullptr)) << takeError();
    // Taken after the engine's call, not around it: it guards only the list of ids, which several
    // threads append to in the last test, and must not make their additions to the table run one
    // after another.
    const std::lock_guard<std::mutex> guard(m_recordsMutex);
    // The new id goes to the end, so the record can be named by position too: the first one added
    // to `three` becomes item(3).
    catalog.records.push_back(id);
    return {catalog.id, id};
  }
  void updateRecord(const tItem& item, const tCatalog& catalog, const char* name, int pixels = -1) {
    CInterfacePtr<ITable> table = engineTableOf(catalog.client);
    EXPECT_EQ(kcomSuccess, table->updateRecord(item.second, recordOf(table, name, pixels), nullptr)) << takeError();
  }
  // The id stays in catalog.records. The positions of the other records do not shift, and a test
  // can still name the deleted item in its expectations.
  void deleteRecord(const tItem& item, const tCatalog& catalog) {
    EXPECT_EQ(kcomSuccess, engineTableOf(catalog.client)->deleteRecord(item.second)) << takeError();
  }

  static void idle(ISuperCollectionClient* super) {
    CInterfacePtr<INotifyIdle> part;
    ASSERT_EQ(kcomSuccess, super->QueryInterface(IID_INotifyIdle, reinterpret_cast<void**>(&part)));
    // Starts at 1 so that the 0 expected below must have been written by doIdle.
    int busy = 1;
    EXPECT_EQ(kcomSuccess, part->doIdle(&busy));
    EXPECT_EQ(0, busy);
  }

  // The way to hand the list an event directly, with a provider of the test's choice, where no
  // change in a table would produce it.
  static CInterfacePtr<IItemListener> itemListenerOf(ISuperCollectionClient* super) {
    CInterfacePtr<IItemListener> part;
    EXPECT_EQ(kcomSuccess, super->QueryInterface(IID_IItemListener, reinterpret_cast<void**>(&part)));
    return part;
  }

  tCatalog two, three;

 private:
  std::mutex m_recordsMutex;
};

// ---- Each kind of event, as a table

using tOutcome = std::pair<std::vector<tItem>, std::vector<std::string>>;

// `change` both acts and answers the expectation, because the id of a new record is known only
// after it was added.
struct tEventCase {
  const char* name;
  int members;
  bool sorted;
  // Makes the change; answers the list and the announcements expected.
  std::function<tOutcome(SuperCollectionChangesTest&, ISuperCollectionClient*)> change;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const tEventCase& c) { return os << c.name; }

class SuperCollectionEvents : public SuperCollectionChangesTest, public testing::WithParamInterface<tEventCase> {};

TEST_P(SuperCollectionEvents, ReachTheListAtTheirPlaceAndAreAnnounced) {
  const tEventCase& c = GetParam();
  CInterfacePtr<ISuperCollectionClient> super = listOf(c.members, c.sorted);
  // The change has ended and its thread is joined when this returns. No idle call follows, so each
  // case also shows that a list that is not busy applies a change at once.
  const auto [items, announced] = c.change(*this, super);
  EXPECT_EQ(items, itemsOf(super));
  EXPECT_EQ(announced, events.take());
}

// `first` followed by `rest`.
std::vector<tItem> joined(std::vector<tItem> first, const std::vector<tItem>& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

// Places count over the whole list. With two members, the sorted list starts as Alpha 0, Bravo 1,
// Charlie 2, Delta 3, Echo 4, and the free one as Bravo 0, Alpha 1, Echo 2, Charlie 3, Delta 4.
const tEventCase kEventCases[] = {
    {"AddedAtItsSortedPlace", 2, true,
     [](SuperCollectionChangesTest& f, ISuperCollectionClient*) -> tOutcome {
       tItem item;
       f.onOtherThread([&] { item = f.addRecord(f.three, "Cobalt"); });
       // Alpha, Bravo, Charlie, Cobalt, Delta, Echo.
       return {{f.two.item(1), f.two.item(0), f.three.item(1), item, f.three.item(2), f.three.item(0)},
               {added(item, 3)}};
     }},
    {"AddedAtTheEndOfAFreeList", 2, false,
     [](SuperCollectionChangesTest& f, ISuperCollectionClient*) -> tOutcome {
       // The record belongs to `two`, yet it goes behind the items of `three` as well: 2 + 3 items
       // stand before it, so its place is 5.
       tItem item;
       f.onOtherThread([&] { item = f.addRecord(f.two, "Aaron"); });
       return {joined(f.itemsAt(f.two, {0, 1}), joined(f.itemsAt(f.three, {0, 1, 2}), {item})), {added(item, 5)}};
     }},
    {"ASecondAddAnnouncesTheExistingPlace", 2, false,
     [](SuperCollectionChangesTest& f, ISuperCollectionClient* super) -> tOutcome {
       tItem item;
       f.onOtherThread([&] { item = f.addRecord(f.two, "Aaron"); });
       // The table's own event has already put the item in at 5. The same event sent again must
       // not enter it twice, and the announcement repeats 5, not the 2 passed as the event's own
       // index.
       RecordsDouble records(nullptr);
       EXPECT_EQ(kcomSuccess, f.itemListenerOf(super)->itemAdded(0, item.first, item.second, 2, &records));
       return {joined(f.itemsAt(f.two, {0, 1}), joined(f.itemsAt(f.three, {0, 1, 2}), {item})),
               {added(item, 5), added(item, 5)}};
     }},
    {"DeletedLeavesItsPlace", 2, true,
     [](SuperCollectionChangesTest& f, ISuperCollectionClient*) -> tOutcome {
       // Charlie stands at 2, between Bravo and Delta. Delta and Echo close up behind it without
       // announcements of their own.
       f.onOtherThread([&] { f.deleteRecord(f.three.item(1), f.three); });
       return {{f.two.item(1), f.two.item(0), f.three.item(2), f.three.item(0)}, {deleted(f.three.item(1), 2)}};
     }},
    {"ADeletedRecordNotInTheListIsNoNews", 2, false,
     [](SuperCollectionChangesTest& f, ISuperCollectionClient* super) -> tOutcome {
       // No record 999 was put into the list. The event counts as handled, so the call succeeds,
       // but nothing changes and nothing is announced.
       RecordsDouble records(nullptr);
       EXPECT_EQ(kcomSuccess, f.itemListenerOf(super)->itemDeleted(0, f.two.id, 999, 0, &records));
       return {joined(f.itemsAt(f.two, {0, 1}), f.itemsAt(f.three, {0, 1, 2})), {}};
     }},
    {"AnUpdateOfNoSortFieldStays", 2, true,
     [](SuperCollectionChangesTest& f, ISuperCollectionClient*) -> tOutcome {
       // Only the pixels are sent and the list is sorted by name, so Echo stays at 4. The update
       // is still announced, with the same place twice.
       f.onOtherThread([&] { f.updateRecord(f.three.item(0), f.three, nullptr, 99); });
       return {{f.two.item(1), f.two.item(0), f.three.item(1), f.three.item(2), f.three.item(0)},
               {updated(f.three.item(0), 4, 4)}};
     }},
    {"AnUpdateOfTheSortFieldMoves", 2, true,
     [](SuperCollectionChangesTest& f, ISuperCollectionClient*) -> tOutcome {
       // The new name sorts before Alpha, so the item goes from 4 to 0 and the other four each
       // move down by one.
       f.onOtherThread([&] { f.updateRecord(f.three.item(0), f.three, "Aardvark"); });
       return {{f.three.item(0), f.two.item(1), f.two.item(0), f.three.item(1), f.three.item(2)},
               {updated(f.three.item(0), 4, 0)}};
     }},
    {"OneFreeCatalogAddsAtTheEnd", 1, false,
     [](SuperCollectionChangesTest& f, ISuperCollectionClient*) -> tOutcome {
       tItem item;
       f.onOtherThread([&] { item = f.addRecord(f.three, "Able"); });
       return {joined(f.itemsAt(f.three, {0, 1, 2}), {item}), {added(item, 3)}};
     }},
    {"OneSortedCatalogTakesItsCollectionsPlaces", 1, true,
     [](SuperCollectionChangesTest& f, ISuperCollectionClient*) -> tOutcome {
       tItem item;
       f.onOtherThread([&] {
         // Both changes run on one thread, so their order is fixed. Able enters at 0 and pushes
         // Charlie from 0 to 1, which is why the update is then announced from 1, and to 3 behind
         // Delta and Echo.
         item = f.addRecord(f.three, "Able");
         f.updateRecord(f.three.item(1), f.three, "Foxtrot");
       });
       // Able, Delta, Echo, Foxtrot.
       return {{item, f.three.item(2), f.three.item(0), f.three.item(1)},
               {added(item, 0), updated(f.three.item(1), 1, 3)}};
     }},
    {"ANewContentOfOneMemberFollowsTheOthers", 2, false,
     [](SuperCollectionChangesTest& f, ISuperCollectionClient*) -> tOutcome {
       // The member collection searched directly.
       EXPECT_EQ(kcomSuccess, f.members[f.two.id]->findAll());
       // The items of `two` leave their places at the front and come back behind those of `three`.
       // One announcement covers it all, with the new total of 3 + 2 = 5.
       return {joined(f.itemsAt(f.three, {0, 1, 2}), f.itemsAt(f.two, {0, 1})), {"collectionContentChanged list -1 5"}};
     }},
};

// The case name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, SuperCollectionEvents, testing::ValuesIn(kEventCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Queueing

TEST_F(SuperCollectionChangesTest, AChangeDuringASearchWaitsForItAndIsAnnouncedAfterIt) {
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  // The first member is the watched one: its beforeSearch hook is where the search is held further
  // down, before `three` has been searched.
  FailingCollection& first = joinWatched(super, two);
  join(super, three);
  ThreadRecorder threads;
  listen(super, IID_ICollectionListener, threads);
  // Unhindered, a change is applied and announced on the changing thread.
  std::thread::id changer;
  // Sets the baseline for the thread comparison: the one announcement so far must carry the id of
  // the thread that made the change.
  onOtherThread([&] {
    changer = std::this_thread::get_id();
    addRecord(three, "Early");
  });
  EXPECT_EQ(std::vector<std::thread::id>{changer}, threads.threads());
  events.take();

  tItem item;
  {
    HeldCall search(first.beforeSearch, [&] { EXPECT_EQ(kcomSuccess, super->findAll()) << takeError(); });
    // The changing thread does not wait for the search.
    onOtherThread([&] { item = addRecord(three, "Foxtrot"); });
    // Checked while the search is still held: the change has returned to its caller, but it is
    // neither applied nor announced.
    EXPECT_TRUE(events.take().empty());
  }
  // The block's end has released and joined the search. It counts 2 items of `two` and 5 of
  // `three`, with Early and Foxtrot among them; the queued event itself is still waiting.
  EXPECT_EQ(std::vector<std::string>{"collectionContentChanged list -1 7"}, events.take());
  idle(super);
  // The search found the record already: it is announced where it stands.
  EXPECT_EQ(std::vector<std::string>{added(item, 6)}, events.take());
  // Foxtrot stands once, although both the search and the queued event brought it. Positions 3 and
  // 4 of `three` are Early and Foxtrot.
  EXPECT_EQ(joined(itemsAt(two, {0, 1}), itemsAt(three, {0, 1, 2, 3, 4})), itemsOf(super));
  // The second announcement came from the thread that ran the idle call, here the test's own, and
  // not from the one that made the change.
  EXPECT_EQ((std::vector<std::thread::id>{changer, std::this_thread::get_id()}), threads.threads());
  // `threads` is declared after `super` and so destroyed before it; it has to be taken off the
  // list first.
  stopListening(super, IID_ICollectionListener, threads);
}

// One record is added, renamed and deleted while a sort holds the list. Each step must be
// announced by itself, although the record is gone from its table before the first one is applied.
TEST_F(SuperCollectionChangesTest, ChangesQueuedMeanwhileApplyInTheirOrder) {
  CInterfacePtr<ISuperCollectionClient> super = listOf(2, false);
  HookedProgress progress;
  tItem item;
  {
    HeldCall sort(progress.onRange, [&] { EXPECT_EQ(kcomSuccess, super->setSorting(byName(), &progress)); });
    onOtherThread([&] {
      item = addRecord(three, "Foxtrot");
      updateRecord(item, three, "Golf");
      deleteRecord(item, three);
    });
  }
  // Drops the sort's own announcement, so that only those of the idle call are compared.
  events.take();
  idle(super);
  // Alpha, Bravo, Charlie, Delta, Echo, then Foxtrot and Golf.
  EXPECT_EQ((std::vector<std::string>{added(item, 5), updated(item, 5, 5), deleted(item, 5)}), events.take());
  EXPECT_EQ((std::vector<tItem>{two.item(1), two.item(0), three.item(1), three.item(2), three.item(0)}),
            itemsOf(super));
}

// The transport's own connection manager, with its idle thread running, as
// the process's manager for the scope; the double comes back after it.
class RunningConnectionManager {
 public:
  // Keeps a reference to the manager in place before, for the destructor to put back.
  RunningConnectionManager() : m_double(CVelmora::g_pIConnectionManager) {
    const osFileSpec module(ERROR_CLASSES_MODULE);
    // The class id is taken from its present registration first, so that the creation below gets
    // the class from the module registered in its place.
    EXPECT_EQ(1, comregUnregister(&CLSID_CConnectionManager));
    EXPECT_EQ(1, comregRegister(&module, &CLSID_CConnectionManager, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CConnectionManager, IID_IConnectionManager,
                                                               reinterpret_cast<void**>(&m_manager)));
    // With no manager made, the former one stays in use, and the destructor has nothing to shut
    // down.
    if (!m_manager) return;
    EXPECT_EQ(kcomSuccess, m_manager->init(CLSID_CNetworkProtoTCP, 1, 1, 1, 7)) << takeError();
    // Installed only after init, so nobody can get a manager that has not been set up.
    CVelmora::g_pIConnectionManager = m_manager;
  }
  ~RunningConnectionManager() {
    // The former manager is put back before the shutdown, so nobody picks up one that is stopping.
    CVelmora::g_pIConnectionManager = m_double;
    if (m_manager) {
      EXPECT_EQ(kcomSuccess, m_manager->shutDown(1000));
    }
  }
  RunningConnectionManager(const RunningConnectionManager&) = delete;
  RunningConnectionManager& operator=(const RunningConnectionManager&) = delete;

 private:
  CInterfacePtr<IConnectionManager> m_double;
  CInterfacePtr<IConnectionManager> m_manager;
};

// Nobody calls doIdle here: the connection manager's idle thread applies
// what a held sort made wait, and the list announces it from that thread.
TEST_F(SuperCollectionChangesTest, TheConnectionManagersIdleThreadAppliesWhatWaited) {
  // Declared before the list and so destroyed after it: the list lives wholly under this manager.
  const RunningConnectionManager running;
  CInterfacePtr<ISuperCollectionClient> super = listOf(2, false);
  ThreadRecorder announcers;
  listen(super, IID_ICollectionListener, announcers);
  HookedProgress progress;
  tItem item;
  {
    HeldCall sort(progress.onRange, [&] { EXPECT_EQ(kcomSuccess, super->setSorting(byName(), &progress)); });
    onOtherThread([&] { item = addRecord(three, "Foxtrot"); });
  }
  std::vector<std::string> heard;
  const std::string expected = added(item, 5);
  // Waits at most 500 times 10 ms, about five seconds, and stops as soon as the announcement is
  // there. take() empties the recorder, so the events are gathered in `heard` from round to round.
  // If time runs out, the count below is 0 and the test fails.
  for (int wait = 0; wait < 500 && std::find(heard.begin(), heard.end(), expected) == heard.end(); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (std::string& event : events.take()) heard.push_back(std::move(event));
  }
  EXPECT_EQ(1, std::count(heard.begin(), heard.end(), expected));
  EXPECT_EQ(item, itemsOf(super).back());
  // A copy, checked for content before back() is called, which is undefined on an empty vector.
  const std::vector<std::thread::id> threads = announcers.threads();
  ASSERT_FALSE(threads.empty());
  EXPECT_NE(std::this_thread::get_id(), threads.back()) << "announced from the idle thread";
  stopListening(super, IID_ICollectionListener, announcers);
  // Its idle registration goes with the running manager.
  EXPECT_EQ(kcomSuccess, super->close());
}

// A search's own thread drops the events it causes; another thread's wait.
struct tSearchCase {
  const char* name;
  // The searches are called on the list's object directly, where 1 means success, not kcomSuccess.
  std::function<int(SuperCollectionChangesTest&, ISuperCollectionClient*)> search;
  // Announcements of the record that another thread added meanwhile: none
  // when the search no longer finds it.
  int announced;
};

std::ostream& operator<<(std::ostream& os, const tSearchCase& c) { return os << c.name; }

class SuperCollectionSearchThreads : public SuperCollectionChangesTest,
                                     public testing::WithParamInterface<tSearchCase> {};

// Each search runs twice, with a record added from inside it: once by the searching thread and
// once by another. The list must end up the same; only the announcements differ.
TEST_P(SuperCollectionSearchThreads, DropTheSearchingThreadsEventsAndQueueTheOthers) {
  const tSearchCase& c = GetParam();
  for (const bool sameThread : {true, false}) {
    SCOPED_TRACE(sameThread ? "on the searching thread" : "on another thread");
    CInterfacePtr<ISuperCollectionClient> super = newSuperHere();
    FailingCollection& first = joinWatched(super, two);
    join(super, three);
    bool done = false;
    first.beforeSearch = [&] {
      // The hook may run more than once, but the record is added only the first time.
      if (std::exchange(done, true)) return;
      if (sameThread) {
        outsideSession([&] { addRecord(three, "Foxtrot"); });
      } else {
        // This waits, inside the search, for the other thread to finish. It works only because a
        // change made during a search is queued; if it waited for the list, the two threads would
        // block each other.
        onOtherThread([&] { addRecord(three, "Foxtrot"); });
      }
    };
    events.take();
    ASSERT_EQ(1, c.search(*this, super)) << takeError();
    idle(super);
    const std::vector<std::string> heard = events.take();
    // rfind with start 0 tests for the prefix. The searching thread's own change is expected 0
    // times, the other thread's as often as the case says.
    EXPECT_EQ(sameThread ? 0 : c.announced, std::count_if(heard.begin(), heard.end(), [](const std::string& event) {
                return event.rfind("collectionItemAdded", 0) == 0;
              }));
    // Dropping an event must lose nothing: the list still matches what its members hold after the
    // search.
    EXPECT_EQ(memberItems(), itemsOf(super));
    // Must be back at 0 after each search, whichever thread made the change.
    EXPECT_EQ(0, int(g_pIgnoreCollectionChanges));
    // The next round builds a new list, so this one is closed, and its closing announcement
    // dropped, before that.
    ASSERT_EQ(kcomSuccess, super->close());
    events.take();
  }
}

const tSearchCase kSearchCases[] = {
    {"Find",
     [](SuperCollectionChangesTest& f, ISuperCollectionClient* super) {
       CInterfacePtr<IQuery> all;
       EXPECT_EQ(kcomSuccess, createQueryInstance(&all));
       all->setTable("AssetRecords");
       all->setSpecial(kQueryFindAll);
       CStdPtrMap<int, IQuery*> queries;
       // Only `three` gets a query, but the hook sits on `two`: the one announcement expected
       // depends on `two` being passed through as well.
       queries.put(f.three.id, all);
       return f.objectOf(super)->find(queries, 0);
     },
     1},
    {"FindAll",
     [](SuperCollectionChangesTest& f, ISuperCollectionClient* super) { return f.objectOf(super)->findAll(); }, 1},
    {"RemoveAllItems",
     [](SuperCollectionChangesTest& f, ISuperCollectionClient* super) { return f.objectOf(super)->removeAllItems(); },
     0},
};

INSTANTIATE_TEST_SUITE_P(Searches, SuperCollectionSearchThreads, testing::ValuesIn(kSearchCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two changes wait, one for each catalog. When `three` then gets a new content, its waiting change
// must go with the old one, while the change of `two` must survive.
TEST_F(SuperCollectionChangesTest, AMembersNewContentTakesOverItsQueuedChanges) {
  CInterfacePtr<ISuperCollectionClient> super = listOf(2, false);
  HookedProgress progress;
  {
    HeldCall sort(progress.onRange, [&] { EXPECT_EQ(kcomSuccess, super->setSorting(byName(), &progress)); });
    onOtherThread([&] {
      addRecord(three, "Foxtrot");
      addRecord(two, "Golf");
    });
  }
  // The member searched directly no longer holds the new record.
  CInterfacePtr<IQuery> echo;
  ASSERT_EQ(kcomSuccess, createQueryInstance(&echo));
  ASSERT_EQ(kcomSuccess, echo->setTable("AssetRecords"));
  ASSERT_EQ(kcomSuccess, echo->appendCondition(kQueryAnd, fieldID(engineTableOf(three.client), g_fidRecordName),
                                               nullptr, kQueryFindEqual, CXString("Echo")));
  events.take();
  // Leaves only Echo in that member, so the list has 2 + 1 = 3 items before Golf enters.
  ASSERT_EQ(kcomSuccess, members[three.id]->queryNew(echo)) << takeError();
  idle(super);
  // Alpha, Bravo, Echo; the other catalog's change follows at its place.
  const tItem golf = two.item(2);
  // Golf sorts behind Echo and lands at 3. Foxtrot must not be announced, since the content that
  // replaced it no longer has it.
  EXPECT_EQ((std::vector<std::string>{"collectionContentChanged list -1 3", added(golf, 3)}), events.take());
  EXPECT_EQ((std::vector<tItem>{two.item(1), two.item(0), three.item(0), golf}), itemsOf(super));
}

TEST_F(SuperCollectionChangesTest, QueuedChangesOfACatalogThatLeftAreDropped) {
  CInterfacePtr<ISuperCollectionClient> super = listOf(2, false);
  HookedProgress progress;
  {
    HeldCall sort(progress.onRange, [&] { EXPECT_EQ(kcomSuccess, super->setSorting(byName(), &progress)); });
    onOtherThread([&] { addRecord(two, "Golf"); });
  }
  // Free-sorted, the sorter would take any item.
  ASSERT_EQ(kcomSuccess, super->setFreesorted()) << takeError();
  // The catalog leaves while its change is still in the queue, so the idle call below meets a
  // change whose catalog is no longer a member.
  ASSERT_EQ(kcomSuccess, super->removeCatalog(two.id)) << takeError();
  events.take();
  idle(super);
  EXPECT_TRUE(events.take().empty());
  // The items keep the order the sort gave them, Charlie, Delta, Echo, although the list is free
  // by now.
  EXPECT_EQ((std::vector<tItem>{three.item(1), three.item(2), three.item(0)}), itemsOf(super));
}

TEST_F(SuperCollectionChangesTest, AfterCloseQueuedChangesAreDiscardedUnannounced) {
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  FailingCollection& first = joinWatched(super, two);
  join(super, three);
  {
    HeldCall search(first.beforeSearch, [&] { super->findAll(); });
    onOtherThread([&] { addRecord(three, "Foxtrot"); });
  }
  events.take();
  // Closes the list between queueing and applying. The idle call after it must still succeed and
  // report that nothing is left to do.
  ASSERT_EQ(kcomSuccess, super->close());
  idle(super);
  EXPECT_EQ(std::vector<std::string>{"hasClosed list -1"}, events.take());
  EXPECT_TRUE(itemsOf(super).empty());
}

// ---- Failures

TEST_F(SuperCollectionChangesTest, AProviderWithoutTheRecordFailsTheEventAndQueuesNothing) {
  CInterfacePtr<ISuperCollectionClient> super = listOf(2, false);
  const std::vector<tItem> before = itemsOf(super);
  // This provider answers 0 to both getters, so none of the three kinds of event can get its
  // record.
  RecordsDouble failing(nullptr, true);
  CInterfacePtr<IItemListener> listener = itemListenerOf(super);
  EXPECT_EQ(kcomFailure, listener->itemAdded(0, two.id, 77, 0, &failing));
  EXPECT_EQ(kcomFailure, listener->itemUpdated(0, two.id, two.records[0], 0, 0, &failing, CStdSet<_GUID>()));
  EXPECT_EQ(kcomFailure, listener->itemDeleted(0, two.id, two.records[0], 0, &failing));
  // Shows that the failed events left nothing in the queue: an idle call changes and announces
  // nothing.
  idle(super);
  EXPECT_EQ(before, itemsOf(super));
  EXPECT_TRUE(events.take().empty());
}

TEST_F(SuperCollectionChangesTest, ASorterFailureDropsThatChangeAndKeepsThoseBehindIt) {
  CInterfacePtr<ISuperCollectionClient> super = listOf(2, true);
  // An update whose former name the name sorter never had: it cannot take
  // the item out of its place.
  CInterfacePtr<IRecord> unknown = recordOf(engineTableOf(two.client), "Nobody", -1);
  // two.records[0] is Bravo, while the provider gives "Nobody" as its former name, so the sorter
  // looks for the item at a place where it is not.
  RecordsDouble records(unknown);
  CStdSet<_GUID> changed;
  // Names the sort field as changed; otherwise the item could simply keep its place and the sorter
  // would not be asked.
  changed.add(g_fidRecordName);
  HookedProgress progress;
  tItem item;
  {
    HeldCall sort(progress.onRange, [&] { EXPECT_EQ(kcomSuccess, super->setSorting(byName(), &progress)); });
    onOtherThread([&] {
      // Queued from a thread that is joined before the next one starts, so the failing update is
      // sure to stand ahead of Foxtrot.
      EXPECT_EQ(kcomSuccess, itemListenerOf(super)->itemUpdated(0, two.id, two.records[0], 0, 0, &records, changed));
    });
    onOtherThread([&] { item = addRecord(three, "Foxtrot"); });
  }
  events.take();
  // The first idle call ends at the change that fails and announces nothing, not even the good one
  // behind it. It still returns success, with busy 0.
  idle(super);
  EXPECT_TRUE(events.take().empty());
  // Clears the error left on this thread by the failed change before the queue is worked on again.
  uerResetError();
  idle(super);
  // Alpha, Bravo, Charlie, Delta, Echo, Foxtrot.
  EXPECT_EQ(std::vector<std::string>{added(item, 5)}, events.take());
  EXPECT_EQ((std::vector<tItem>{two.item(1), two.item(0), three.item(1), three.item(2), three.item(0), item}),
            itemsOf(super));
}

// ---- Many threads at once

TEST_F(SuperCollectionChangesTest, ManyChangingThreadsLoseAndDuplicateNothing) {
  tCatalog four = newCatalog("Four.vkf", {{"Golf", 1}});
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  join(super, two);
  join(super, three);
  join(super, four);
  // Pointers, so that the threads append new ids to the catalogs themselves and not to copies.
  tCatalog* catalogs[] = {&two, &three, &four};
  std::atomic<bool> stop{false};
  std::vector<std::thread> changers;
  for (int t = 0; t < 8; ++t) {
    // `t` is captured by value, as the loop goes on while the thread runs; the rest is shared by
    // reference.
    changers.emplace_back([&, t] {
      // Threads 0, 3 and 6 work on `two`, 1, 4 and 7 on `three`, 2 and 5 on `four`, so each
      // catalog is changed by several threads at once.
      tCatalog& catalog = *catalogs[t % 3];
      for (int i = 0; i < 6; ++i) {
        const tItem item = addRecord(catalog, "Hotel", i);
        updateRecord(item, catalog, nullptr, i + 100);
        // Of the six records, those with i = 1, 3 and 5 are deleted again; three remain for each
        // thread.
        if (i % 2) deleteRecord(item, catalog);
      }
    });
  }
  std::vector<std::thread> others;
  for (int t = 0; t < 2; ++t) {
    others.emplace_back([&] {
      while (!stop) super->findAll();
    });
  }
  others.emplace_back([&] {
    while (!stop) idle(super);
  });
  // The searching and idling threads are stopped only after the last change, so they overlap all
  // of them. The idle call that follows applies what is still queued, with no other thread left.
  for (std::thread& changer : changers) changer.join();
  stop = true;
  for (std::thread& other : others) other.join();
  idle(super);
  std::vector<tItem> listed = itemsOf(super), held = memberItems();
  // How the threads interleave decides the order in the list, so both sides are sorted and only
  // their contents compared.
  std::sort(listed.begin(), listed.end());
  std::sort(held.begin(), held.end());
  EXPECT_EQ(held, listed);
  // A set drops repeated items, so equal sizes mean that no item is listed twice.
  EXPECT_EQ(listed.size(), std::set<tItem>(listed.begin(), listed.end()).size());
  // 5 records of `two` and `three`, 1 of `four` and 3 from each of the 8 threads make 30.
  EXPECT_EQ(5u + 1u + 8u * 3u, listed.size());
  uerResetError();
}

}  // namespace
