// Multi-catalog collections (CMultiItemCollection.h) over the recording
// component double, with real local catalogs and their item collections as
// members: the identifier cache, the member catalogs, items, searches and
// filters, events, clones and the lifecycle. Each case runs in a child
// process with a started library.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLocalCatalogs.h"
#include "CMultiItemCollection.h"
#include "ChildProcess.h"
#include "IDatabase.h"
#include "ITable.h"
#include "IPack.h"
#include "IQuery.h"
#include "IRecord.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "catalogs/LoggingCollectionListener.h"
#include "session/ServerTestSupport.h"
#include "catalogs/SuperCollectionClientDouble.h"
#include "TestErrors.h"
#include "support/PackObjects.h"
#include "support/VectorContents.h"
#include "comsComponentsFactory.h"

namespace {

// Codes the cases expect from takeError(). 28 stands for a catalog that is not a member and for a
// collection the multi-catalog collection cannot take, 54 for a call after a reset, and 266 for
// adding the same catalog twice. The last constant is only ever compared for inequality.
constexpr unsigned kNotAllowed = 28;
constexpr unsigned kMissingMember = 54;
constexpr unsigned kAlreadyMember = 266;
constexpr unsigned kNotImplemented = 0x80000001u;

const _GUID kDateField = {0x0D1E2F30, 0x4152, 0x6374, {0x85, 0x96, 0xA7, 0xB8, 0xC9, 0xDA, 0xEB, 0xFC}};

// The records table of two local catalogs, the first with 5 records and a
// collection over counted clients, the second with 7, and a multi-catalog
// collection of the table over the component double, without members.
struct TwoCatalogs : RecordsCatalogScope {
  // The initializers run in the order the members are declared, and each one uses the one before
  // it: the client opens the catalog, and both are needed to add the 7 records. The collection is
  // made in the body, because it needs the component double, which is initialized after them.
  TwoCatalogs()
      : RecordsCatalogScope(5),
        secondClient(catalogs.create("Second.vkf")),
        secondCatalog(localCatalog(secondClient)),
        secondIDs(addNamedRecords(secondCatalog, secondClient, 7)) {
    EXPECT_EQ(1, catalog->getID(&firstID));
    EXPECT_EQ(1, secondCatalog->getID(&secondID));
    makeCollection();
  }
  // The reset runs while the double and the member collections still exist, since the members are
  // destroyed only after this body. The check covers a newObject() that failed in the constructor,
  // where EXPECT_EQ does not stop the setup.
  ~TwoCatalogs() {
    if (multi) multi->reset();
  }

  // Replaces the collection, its member collections and the component
  // double with new ones over the same two catalogs, as the scope began.
  void renewCollection() {
    // The old collection is reset first, while it still has its old double, and only then is the
    // double replaced. The catalogs, their records and the ids stay as they are, so ids read
    // before this call remain valid after it.
    multi->reset();
    component = SuperCollectionClientDouble::make();
    makeCollection();
  }

  // The first catalog always goes in before the second, and cases that check the member order or
  // the order of removal events count on that.
  void addBoth() {
    EXPECT_EQ(1, multi->addItemCollection(firstMember)) << takeError();
    EXPECT_EQ(1, multi->addItemCollection(secondMember)) << takeError();
  }

  CInterfacePtr<IDatabaseClient> secondClient;
  CInterfacePtr<CCatalog> secondCatalog;
  std::vector<int> secondIDs;
  CInterfacePtr<CItemCollection> firstMember;
  CInterfacePtr<CItemCollection> secondMember;
  int firstID = 0;
  int secondID = 0;
  // A default initializer runs before the constructor's body, so the double is there when
  // makeCollection() hands it to newObject().
  CInterfacePtr<SuperCollectionClientDouble> component = SuperCollectionClientDouble::make();
  CInterfacePtr<CMultiItemCollection> multi;

 private:
  // The first member comes from the base scope and works over the counted client, so its calls
  // show up in collectionClient->calls(). The second is made by its catalog directly and is not
  // counted; cases can judge it only by its results.
  void makeCollection() {
    firstMember = newCollection();
    EXPECT_EQ(1, secondCatalog->newItemCollection(CXString("AssetRecords"), 1, &secondMember)) << takeError();
    EXPECT_EQ(1, CMultiItemCollection::newObject(CXString("AssetRecords"), component, &multi)) << takeError();
  }
};

// TwoCatalogs whose collection has a collection listener "instance" of its
// own and a class-wide one "class", both logging into `log`.
struct ListenedCollection {
  ListenedCollection() {
    EXPECT_EQ(1, scope.multi->registerUpdateInterface(IID_ICollectionListener, instance.as(IID_ICollectionListener)));
    EXPECT_EQ(1, CMultiItemCollection::registerStaticUpdateInterface(IID_ICollectionListener,
                                                                     everywhere.as(IID_ICollectionListener)));
  }
  ~ListenedCollection() {
    // Resetting first lets the collection announce its leaving catalogs while both listeners are
    // still registered. The class-wide registration is not tied to one collection, so it has to be
    // taken back here, before the listeners are destroyed.
    scope.multi->reset();
    stopListening();
  }
  // This can run twice: the events case calls it itself, and the destructor calls it again.
  // Unregistering a listener that has already gone is therefore expected to return 1 as well.
  void stopListening() {
    EXPECT_EQ(1, scope.multi->unregisterUpdateInterface(IID_ICollectionListener, instance.as(IID_ICollectionListener)));
    EXPECT_EQ(1, CMultiItemCollection::unregisterStaticUpdateInterface(IID_ICollectionListener,
                                                                       everywhere.as(IID_ICollectionListener)));
  }

  std::vector<std::string> log;
  LoggingCollectionListener instance{"instance", &log};
  LoggingCollectionListener everywhere{"class", &log};
  // Declared last, so it is built last and destroyed first. The reset in its destructor can still
  // reach the listeners and the log, which are declared above it.
  TwoCatalogs scope;
};

// Reads through the collection's cache, not from the component. A range past the end gives a
// shorter vector and no error, so callers compare the length themselves.
std::vector<tItemIdentifier> identifiers(CMultiItemCollection* multi, unsigned start, unsigned count) {
  CStdVector<tItemIdentifier> read;
  EXPECT_EQ(1, multi->getItemIdentifiers(start, count, &read)) << takeError();
  return contentsOf(read);
}

std::vector<int> inOrder(CMultiItemCollection* multi) {
  CStdVector<int> ids;
  EXPECT_EQ(1, multi->getCatalogIDsInOrder(&ids));
  return contentsOf(ids);
}

// A query per catalog that finds every record.
void findAllQueries(const std::vector<int>& catalogIDs, CStdPtrMap<int, IQuery*>* queries) {
  for (int id : catalogIDs) {
    CInterfacePtr<IQuery> query;
    // Engine objects such as queries report success as kcomSuccess, while the collection classes
    // return 1 for success and 0 for failure. The two must not be mixed up in the expectations.
    EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
    EXPECT_EQ(kcomSuccess, query->setTable("AssetRecords"));
    EXPECT_EQ(kcomSuccess, query->setSpecial(kQueryFindAll));
    EXPECT_EQ(1, queries->put(id, query));
  }
}

// Whether reading the first two blocks again asks the component.
bool cacheWasEmptied(TwoCatalogs& scope) {
  // The range 0 to 4999 covers two blocks, 0 to 4095 and 4096 to 8191, so losing either one raises
  // the call count. The answer means something only if the caller has read the list through the
  // cache before. The check itself fills the cache again.
  const int before = scope.component->calls("getItemIdentifiers");
  identifiers(scope.multi, 0, 5000);
  return scope.component->calls("getItemIdentifiers") != before;
}

}  // namespace

// ---- The identifier cache

TEST(MultiItemCollectionIdentifiers, BlocksOf4096AreReadOnceAndCutAtTheRangeAndTheEnd) {
  inChildProcess([] {
    TwoCatalogs scope;
    // Position p holds record p + 1 of catalog 7. The 10000 items make blocks 0 and 1 full with
    // 4096 each and leave 1808 in block 2, positions 8192 to 9999.
    scope.component->items = identifierRun(7, 1, 10000);
    SuperCollectionClientDouble& component = *scope.component;

    EXPECT_TRUE(identifiers(scope.multi, 100, 0).empty());
    EXPECT_EQ(0, component.calls("getItemIdentifiers"));

    // Positions 4000 to 4199 cross the border at 4096: 96 items come from block 0 and 104 from
    // block 1, hence two calls for one read.
    const std::vector<tItemIdentifier> across = identifiers(scope.multi, 4000, 200);
    EXPECT_EQ(std::vector<tItemIdentifier>(component.items.begin() + 4000, component.items.begin() + 4200), across);
    EXPECT_EQ(2, component.calls("getItemIdentifiers"));
    EXPECT_EQ(std::vector<tItemIdentifier>(component.items.begin() + 10, component.items.begin() + 8192),
              identifiers(scope.multi, 10, 8182));
    // Positions 10 to 8191 end exactly at the last item of block 1. Both blocks are already held,
    // and block 2 must not be touched, so the count stays at 2.
    EXPECT_EQ(2, component.calls("getItemIdentifiers"));

    // Position 9990 lies in block 2, which costs the third call. Of the 500 items asked for only
    // 10 exist, and the result is cut to those.
    EXPECT_EQ(std::vector<tItemIdentifier>(component.items.begin() + 9990, component.items.end()),
              identifiers(scope.multi, 9990, 500));
    EXPECT_EQ(3, component.calls("getItemIdentifiers"));
    // Position 20000 falls in block 4, positions 16384 to 20479, of which nothing is held yet. The
    // component is asked once more and the empty answer is a success, not an error.
    EXPECT_TRUE(identifiers(scope.multi, 20000, 5).empty());
    EXPECT_EQ(4, component.calls("getItemIdentifiers"));
    // A range that runs to the last position ends at the list's end: the
    // short block there is the last one asked for.
    EXPECT_EQ(10u, identifiers(scope.multi, 9990, 0xFFFFFFFFu).size());
    // The start plus this count does not fit in 32 bits: 9990 + 0xFFFFFFFF wraps to 9989, which is
    // below the start. The range's end therefore cannot be a plain 32-bit sum. Block 2 is still
    // held, so no further call is made.
    EXPECT_EQ(4, component.calls("getItemIdentifiers"));
  });
}

// What each operation asks of the component, and whether the identifiers
// are read again afterwards; a failing call keeps them.
TEST(MultiItemCollectionIdentifiers, ChangingCallsEmptyTheCacheOnlyWhenTheyWork) {
  // componentCall has two uses: it names the counter that must rise by one, and it is the call the
  // double is told to fail. It differs from the name where the collection translates an operation,
  // as addFilter ends in the component's find. The empties flag holds for a successful run only.
  struct tCase {
    const char* name;
    const char* componentCall;
    bool empties;
    std::function<int(TwoCatalogs&)> run;
  };
  const _GUID field = {0x11, 0x22, 0x33, {1, 2, 3, 4, 5, 6, 7, 8}};
  // Each operation runs twice over the same catalogs, once working and once failing, so the case
  // that makes a third catalog needs a new file name each time: Third1.vkf, then Third2.vkf.
  int thirds = 0;
  // Reading calls leave the cache alone, and so do the list form of setSorting and setFreesorted,
  // unlike setSorting with a single field. For those two the cache goes when the component
  // announces the new order, since a sorting event empties it, as the events case below checks.
  const std::vector<tCase> cases = {
      {"moveItem", "moveItem", true, [](TwoCatalogs& s) { return s.multi->moveItem(0, 3); }},
      {"addItem", "addItem", true,
       [](TwoCatalogs& s) {
         unsigned position = 0;
         return s.multi->addItem(s.firstID, 1, &position);
       }},
      {"addItems", "addItems", true,
       [](TwoCatalogs& s) {
         CStdVector<tItemIdentifier> items;
         items.add({s.firstID, 2});
         return s.multi->addItems(items, nullptr);
       }},
      {"removeItem", "removeItem", true,
       [](TwoCatalogs& s) {
         int position = 0;
         return s.multi->removeItem(7, 1, &position);
       }},
      {"removeItems", "removeItems", true,
       [](TwoCatalogs& s) {
         CStdVector<tItemIdentifier> items;
         items.add({7, 2});
         return s.multi->removeItems(items);
       }},
      {"setSortDirection", "setSortDirection", true, [](TwoCatalogs& s) { return s.multi->setSortDirection(1); }},
      {"setSorting field", "setSorting", true,
       [field](TwoCatalogs& s) { return s.multi->setSorting(field, nullptr); }},
      {"find", "find", true,
       [](TwoCatalogs& s) {
         CStdPtrMap<int, IQuery*> queries;
         findAllQueries({s.firstID, s.secondID}, &queries);
         return s.multi->find(queries, kQueryCombineNew);
       }},
      {"findAll", "findAll", true, [](TwoCatalogs& s) { return s.multi->findAll(); }},
      {"addFilter", "find", true,
       [](TwoCatalogs& s) {
         CStdPtrMap<int, IQuery*> queries;
         findAllQueries({s.firstID, s.secondID}, &queries);
         return s.multi->addFilter(CXString("F"), queries);
       }},
      {"addItemCollection", "addCatalog", true,
       [&thirds](TwoCatalogs& s) {
         const std::string name = "Third" + std::to_string(++thirds) + ".vkf";
         CInterfacePtr<CCatalog> third = localCatalog(s.catalogs.create(name.c_str()));
         CInterfacePtr<CItemCollection> member;
         EXPECT_EQ(1, third->newItemCollection(CXString("AssetRecords"), 1, &member)) << takeError();
         return s.multi->addItemCollection(member);
       }},
      {"removeItemCollection", "removeCatalog", true,
       [](TwoCatalogs& s) { return s.multi->removeItemCollection(s.secondID); }},
      {"countItems", "countItems", false,
       [](TwoCatalogs& s) {
         unsigned count = 0;
         unsigned total = 0;
         return s.multi->countItems(&count, &total);
       }},
      {"getItemFieldValues", "getItemFieldValues", false,
       [](TwoCatalogs& s) {
         // The list is left empty on purpose: the component must be asked once even when there are
         // no items to read values for.
         CStdVector<tItemIdentifier> items;
         CInterfacePtr<IPack> values;
         return s.multi->getItemFieldValues(&items, CStdSet<_GUID>(), &values);
       }},
      {"getDailyStatistics", "getDailyStatistics", false,
       [field](TwoCatalogs& s) {
         unsigned counts[3] = {};
         return s.multi->getDailyStatistics(field, 10, counts, 3);
       }},
      {"setSorting list", "setSorting", false,
       [field](TwoCatalogs& s) {
         CStdVector<tSortFieldDescriptor> fields;
         fields.add({field, 0});
         return s.multi->setSorting(fields, nullptr);
       }},
      {"setFreesorted", "setFreesorted", false, [](TwoCatalogs& s) { return s.multi->setFreesorted(); }},
      {"getSorting", "getSorting", false,
       [](TwoCatalogs& s) {
         int mode = 0;
         int direction = 0;
         CStdVector<tSortFieldDescriptor> fields;
         return s.multi->getSorting(&mode, &direction, &fields);
       }},
  };
  // The catalogs are made once: every operation starts from a new
  // collection and component double over them, its cache filled.
  inChildProcess([&] {
    TwoCatalogs scope;
    bool first = true;
    for (const tCase& each : cases) {
      for (const bool failing : {false, true}) {
        // The scope's constructor has already made a new collection for the first round, so
        // renewal starts with the second.
        if (!first) scope.renewCollection();
        first = false;
        // The order of the setup matters. Adding members empties the cache, so the read that fills
        // it comes after. The failure is switched on after that, or the addCatalog case would
        // already fail here, and the call count is noted last because adding both members has
        // called addCatalog twice.
        scope.addBoth();
        scope.component->items = identifierRun(7, 1, 5000);
        // The double's search replaces its items with these matches. Keeping 5000 of them leaves
        // two blocks to read after a find, so the check of the cache works the same for every
        // operation.
        scope.component->matches = identifierRun(7, 1, 5000);
        identifiers(scope.multi, 0, 5000);
        if (failing) scope.component->failing = {each.componentCall};
        const int calls = scope.component->calls(each.componentCall);
        const int done = each.run(scope);
        // Takes away the code a failing call has left, so that it cannot show up in the next
        // round.
        takeError();
        // One operation makes exactly one call of its kind, whether it works or fails: no retry,
        // and no check in the collection that stops it short of the component.
        EXPECT_EQ(calls + 1, scope.component->calls(each.componentCall)) << each.name;
        // Removing a catalog is the one operation that succeeds although the component refuses, so
        // its failing round is judged by the same expectations as a working one.
        if (failing && std::string(each.name) != "removeItemCollection") {
          EXPECT_EQ(0, done) << each.name;
          EXPECT_FALSE(cacheWasEmptied(scope)) << each.name << " failing";
        } else {
          EXPECT_EQ(1, done) << each.name;
          EXPECT_EQ(each.empties, cacheWasEmptied(scope)) << each.name;
        }
      }
    }
  });
}

// The component's answer to removeCatalog does not matter: the catalog has
// left all the same, and the cache with it.
TEST(MultiItemCollectionIdentifiers, RemovingACatalogIgnoresTheComponentsAnswer) {
  inChildProcess([] {
    TwoCatalogs scope;
    scope.addBoth();
    scope.component->items = identifierRun(7, 1, 10);
    identifiers(scope.multi, 0, 10);
    scope.component->failing = {"removeCatalog"};
    EXPECT_EQ(1, scope.multi->removeItemCollection(scope.secondID)) << takeError();
    // The component's failure is not only ignored in the result: no error code may be left behind
    // either.
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ(std::vector<int>{scope.firstID}, inOrder(scope.multi));
    EXPECT_TRUE(cacheWasEmptied(scope));
  });
}

// An update whose old and new positions are equal, such as 4 and 4, leaves each identifier where
// it was, so the cached blocks still hold. A move from 4 to 5 shifts positions, and the other
// events may change the list or its order, so they drop the blocks.
TEST(MultiItemCollectionIdentifiers, EveryEventEmptiesTheCacheButAnUpdateInPlace) {
  struct tCase {
    const char* name;
    bool empties;
    std::function<void(SuperCollectionClientDouble&)> fire;
  };
  const std::vector<tCase> cases = {
      {"added", true, [](SuperCollectionClientDouble& c) { c.fireItemAdded(7, 1, 0); }},
      {"updated in place", false, [](SuperCollectionClientDouble& c) { c.fireItemUpdated(7, 1, 4, 4); }},
      {"updated and moved", true, [](SuperCollectionClientDouble& c) { c.fireItemUpdated(7, 1, 4, 5); }},
      {"deleted", true, [](SuperCollectionClientDouble& c) { c.fireItemDeleted(7, 1, 0); }},
      {"content", true, [](SuperCollectionClientDouble& c) { c.fireContentChanged(3); }},
      {"sorting", true, [](SuperCollectionClientDouble& c) { c.fireSortingChanged(); }},
      {"catalog added", true, [](SuperCollectionClientDouble& c) { c.fireCatalogAdded(9); }},
      {"catalog removed", true, [](SuperCollectionClientDouble& c) { c.fireCatalogRemoved(9); }},
  };
  inChildProcess([&] {
    TwoCatalogs scope;
    scope.component->items = identifierRun(7, 1, 5000);
    for (const tCase& each : cases) {
      // Fills the cache for the first round. In later rounds the check before has already read
      // both blocks again, so this read finds them held.
      identifiers(scope.multi, 0, 5000);
      each.fire(*scope.component);
      EXPECT_EQ(each.empties, cacheWasEmptied(scope)) << each.name;
    }
  });
}

// ---- Member catalogs

TEST(MultiItemCollectionMembers, CatalogsComeBackInTheOrderOfAdding) {
  inChildProcess([] {
    TwoCatalogs scope;
    // Equal ids would make the order checks below meaningless, so the case stops here in that
    // event.
    ASSERT_NE(scope.firstID, scope.secondID);
    // The second catalog goes in first, which tells the order of adding apart from the order in
    // which the scope made the catalogs.
    EXPECT_EQ(1, scope.multi->addItemCollection(scope.secondMember)) << takeError();
    EXPECT_EQ(1, scope.multi->addItemCollection(scope.firstMember)) << takeError();
    EXPECT_EQ((std::vector<int>{scope.secondID, scope.firstID}), inOrder(scope.multi));
    EXPECT_EQ((std::vector<int>{scope.secondID, scope.firstID}), scope.component->catalogs);
    CStdSet<int> ids;
    EXPECT_EQ(1, scope.multi->getCatalogIDs(&ids));
    EXPECT_EQ(2u, ids.size());
    EXPECT_TRUE(ids.contains(scope.firstID) && ids.contains(scope.secondID));
    CInterfacePtr<CItemCollection> member;
    EXPECT_EQ(1, scope.multi->getItemCollection(scope.secondID, &member));
    EXPECT_EQ(scope.secondMember, member);
    // For positive ids the sum plus one equals neither of them: 1 and 2 give 4. The same trick is
    // used wherever a catalog that is not a member is needed.
    EXPECT_EQ(0, scope.multi->getItemCollection(scope.secondID + scope.firstID + 1, &member));
    EXPECT_EQ(kNotAllowed, takeError());
    CInterfacePtr<CVelmoraSession> session;
    EXPECT_EQ(1, scope.multi->getVelmoraSession(&session));
    EXPECT_TRUE(session);
    CXString table;
    EXPECT_EQ(1, scope.multi->getTableName(&table));
    EXPECT_TRUE(table == CXString("AssetRecords"));
  });
}

namespace {

class AllCategoriesStub : public CAllCategoriesItemCollection {
 public:
  // CObjectHeap is a virtual base, so the most derived class has to initialize it itself, whatever
  // the classes in between pass on.
  AllCategoriesStub() : CObjectHeap("Categories") {}
};

}  // namespace

TEST(MultiItemCollectionMembers, RefusedCatalogsAreNeitherAddedNorAnnounced) {
  inChildProcess([] {
    std::vector<std::string> log;
    LoggingCollectionListener listener("multi", &log);
    // Made after the listeners, so that its reset at the end reaches them.
    TwoCatalogs scope;
    EXPECT_EQ(1, scope.multi->registerUpdateInterface(IID_ICollectionListener, listener.as(IID_ICollectionListener)));
    EXPECT_EQ(1, scope.multi->addItemCollection(scope.firstMember)) << takeError();
    // Drops the event of the first member joining, so that an empty log at the end proves that
    // none of the refused catalogs was announced.
    log.clear();

    EXPECT_EQ(0, scope.multi->addItemCollection(scope.firstMember));
    EXPECT_EQ(kAlreadyMember, takeError());
    CInterfacePtr<CItemCollection> other;
    CInterfacePtr<CMultiItemCollection> keywords;
    // This collection shares the component double but holds another table, so only the table name
    // can be the reason why an AssetRecords member is refused.
    EXPECT_EQ(1, CMultiItemCollection::newObject(CXString("Keywords"), scope.component, &keywords));
    EXPECT_EQ(0, keywords->addItemCollection(scope.secondMember));
    EXPECT_EQ(kNotAllowed, takeError());
    AllCategoriesStub* const categories = new AllCategoriesStub;
    EXPECT_EQ(0, scope.multi->addItemCollection(categories));
    EXPECT_EQ(kNotAllowed, takeError());
    categories->Release();
    // Here the component itself refuses, after the collection's own checks have passed. The
    // catalog must then be missing from the member list too, or the collection and its component
    // would disagree.
    scope.component->failing = {"addCatalog"};
    EXPECT_EQ(0, scope.multi->addItemCollection(scope.secondMember));
    takeError();

    EXPECT_EQ(std::vector<int>{scope.firstID}, inOrder(scope.multi));
    EXPECT_EQ(std::vector<int>{scope.firstID}, scope.component->catalogs);
    EXPECT_TRUE(log.empty());
    // Left to the end because a reset also closes the component, which this collection shares with
    // the scope's. All checks on the double are done by now.
    keywords->reset();
  });
}

// Instance listeners hear of a catalog joining or leaving first, then the
// class-wide ones; a catalog that is not a member is announced as leaving
// all the same.
TEST(MultiItemCollectionMembers, AddedAndRemovedCatalogsReachInstanceThenClassWideListeners) {
  inChildProcess([] {
    ListenedCollection listened;
    TwoCatalogs& scope = listened.scope;
    std::vector<std::string>& log = listened.log;

    EXPECT_EQ(1, scope.multi->addItemCollection(scope.secondMember)) << takeError();
    EXPECT_EQ(1, scope.multi->removeItemCollection(scope.secondID)) << takeError();
    // The second removal fails with 28 but is still announced, so the log below holds three pairs:
    // one for the adding and two for the removals.
    EXPECT_EQ(0, scope.multi->removeItemCollection(scope.secondID));
    EXPECT_EQ(kNotAllowed, takeError());
    const std::string id = std::to_string(scope.secondID);
    EXPECT_EQ((std::vector<std::string>{"instance catalog added " + id, "class catalog added " + id,
                                        "instance catalog removed " + id, "class catalog removed " + id,
                                        "instance catalog removed " + id, "class catalog removed " + id}),
              log);
    // Only the first removal got as far as the component; for a catalog that is not a member it is
    // not asked.
    EXPECT_EQ(1, scope.component->calls("removeCatalog"));
    EXPECT_TRUE(scope.component->catalogs.empty());
  });
}

// ---- Items

TEST(MultiItemCollectionItems, HasItemAnswersFromTheCacheThenFromTheMemberCatalog) {
  inChildProcess([] {
    TwoCatalogs scope;
    scope.addBoth();
    // The list holds just one record of each catalog, although both catalogs have more. That makes
    // it possible to ask for a record that exists in its catalog but is not in the list.
    scope.component->items = {{scope.firstID, scope.ids[0]}, {scope.secondID, scope.secondIDs[1]}};
    identifiers(scope.multi, 0, 2);
    int has = -1;
    EXPECT_EQ(1, scope.multi->hasItem(scope.firstID, scope.ids[0], &has));
    EXPECT_EQ(1, has);
    EXPECT_EQ(0, scope.collectionClient->calls("hasRecord"));

    // This record is not among the cached identifiers, so the member collection is asked, which
    // costs one hasRecord call. The answer is 1 because the catalog has the record, even though
    // the list does not hold it.
    EXPECT_EQ(1, scope.multi->hasItem(scope.firstID, scope.ids[3], &has)) << takeError();
    EXPECT_EQ(1, has);
    EXPECT_EQ(1, scope.collectionClient->calls("hasRecord"));
    EXPECT_EQ(1, scope.multi->hasItem(scope.firstID, 999999, &has)) << takeError();
    EXPECT_EQ(0, has);

    // Starting from -1 shows that the 0 is really written. An unknown catalog is a plain no here,
    // with success and no error code, while getItemByID() fails with 28 for the same id.
    has = -1;
    EXPECT_EQ(1, scope.multi->hasItem(scope.firstID + scope.secondID + 1, 1, &has));
    EXPECT_EQ(0, has);
    EXPECT_EQ(0u, takeError());
  });
}

TEST(MultiItemCollectionItems, PositionsAreFoundBeyondTheFirstWindow) {
  inChildProcess([] {
    TwoCatalogs scope;
    // Positions run from 0 and record ids from 1, so record 18001 stands at 18000, well into block
    // 4 of the list.
    scope.component->items = identifierRun(7, 1, 20000);
    int position = 0;
    EXPECT_EQ(1, scope.multi->getItemPosition({7, 18001}, &position)) << takeError();
    EXPECT_EQ(18000, position);
    EXPECT_EQ(1, scope.multi->getItemPosition({7, 3}, &position));
    EXPECT_EQ(2, position);
    // Record 3 exists for catalog 7 but not for 8, so both halves of the identifier have to match.
    // Not being found is a success with position -1.
    EXPECT_EQ(1, scope.multi->getItemPosition({8, 3}, &position));
    EXPECT_EQ(-1, position);
    EXPECT_EQ(0u, takeError());
  });
}

TEST(MultiItemCollectionItems, ItemsAreReadThroughTheirCatalogsCollection) {
  inChildProcess([] {
    TwoCatalogs scope;
    scope.addBoth();
    CInterfacePtr<CItem> item;
    ASSERT_EQ(1, scope.multi->getItemByID(scope.secondID, scope.secondIDs[2], &item)) << takeError();
    CInterfacePtr<CItemCollection> parent;
    int catalogID = 0;
    int id = 0;
    EXPECT_EQ(1, item->getParent(&parent));
    // The item belongs to the very collection that was added as a member, not to the multi-catalog
    // collection or to a new collection of the same table.
    EXPECT_EQ(scope.secondMember, parent);
    EXPECT_EQ(1, item->getID(&catalogID, &id));
    EXPECT_EQ(scope.secondID, catalogID);
    EXPECT_EQ(scope.secondIDs[2], id);
    EXPECT_EQ(0, scope.multi->getItemByID(scope.firstID + scope.secondID + 1, 1, &item));
    EXPECT_EQ(kNotAllowed, takeError());
  });
}

// The total counts the member catalogs' records, and never less than the
// list holds.
TEST(MultiItemCollectionItems, TheTotalSumsTheMembersTablesAndCoversTheList) {
  inChildProcess([] {
    TwoCatalogs scope;
    scope.addBoth();
    scope.component->items = identifierRun(7, 1, 3);
    unsigned count = 0;
    unsigned total = 0;
    EXPECT_EQ(1, scope.multi->countItems(&count, &total)) << takeError();
    EXPECT_EQ(3u, count);
    // The tables hold 5 + 7 = 12 records, more than the 3 in the list, so the sum wins. With 20
    // items in the list below, 20 is larger than 12 and becomes the total.
    EXPECT_EQ(12u, total);
    scope.component->items = identifierRun(7, 1, 20);
    EXPECT_EQ(1, scope.multi->countItems(&count, &total)) << takeError();
    EXPECT_EQ(20u, total);
    // The total may be left out by passing null; the count is still filled in.
    EXPECT_EQ(1, scope.multi->countItems(&count, nullptr));
    EXPECT_EQ(20u, count);
  });
}


// ---- Events

// Each event of the component reaches the instance's listeners, then the
// class-wide ones, with the arguments it came with.
TEST(MultiItemCollectionEvents, ComponentEventsReachInstanceThenClassWideListeners) {
  inChildProcess([] {
    ListenedCollection listened;
    TwoCatalogs& scope = listened.scope;
    std::vector<std::string>& log = listened.log;
    SuperCollectionClientDouble& component = *scope.component;
    // The log shows only the record id of an item event, so each event gets an id of its own: 11,
    // 12 and 13. Catalog 9 was never added as a member, yet its events are passed on too.
    component.fireItemAdded(7, 11, 0);
    component.fireItemUpdated(7, 12, 1, 1);
    component.fireItemDeleted(7, 13, 2);
    component.fireContentChanged(4);
    component.fireSortingChanged();
    component.fireCatalogAdded(9);
    component.fireCatalogRemoved(9);
    std::vector<std::string> expected;
    for (const char* event :
         {"added 11", "updated 12", "deleted 13", "content 4", "sorting", "catalog added 9", "catalog removed 9"}) {
      expected.push_back(std::string("instance ") + event);
      expected.push_back(std::string("class ") + event);
    }
    EXPECT_EQ(expected, log);
    listened.stopListening();
    // After unregistering, the component still fires but neither listener may hear it, so the log
    // stays as it was.
    component.fireContentChanged(5);
    EXPECT_EQ(expected, log);
  });
}

// ---- Searches, filters and what is passed to the component

// A named filter goes to every member catalog's collection, then the
// component searches within the current items; a catalog without its
// query stops it before the component is asked.
TEST(MultiItemCollectionSearch, FiltersReachEveryMemberThenSearchWithin) {
  inChildProcess([] {
    TwoCatalogs scope;
    scope.addBoth();
    scope.component->items = {{scope.firstID, scope.ids[0]}, {scope.secondID, scope.secondIDs[0]}};
    scope.component->matches = {{scope.secondID, scope.secondIDs[0]}};
    CStdPtrMap<int, IQuery*> queries;
    findAllQueries({scope.firstID, scope.secondID}, &queries);
    EXPECT_EQ(1, scope.multi->addFilter(CXString("Spring"), queries)) << takeError();
    EXPECT_EQ(1, scope.collectionClient->calls("addFilter"));
    // A combine value of 1 means searching within the current items, which is what makes the
    // filter narrow the list instead of replacing it.
    EXPECT_EQ(1, scope.component->lastCombine);
    // The query map hands over its catalogs by ascending id, not in the order of adding, and
    // either catalog may have the smaller id.
    EXPECT_EQ((std::vector<int>{std::min(scope.firstID, scope.secondID), std::max(scope.firstID, scope.secondID)}),
              scope.component->lastQueryCatalogs);
    EXPECT_EQ(scope.component->matches, scope.component->items);
    int count = 0;
    // The second member has no counted client, so its filter is checked by its effect: a filter
    // that finds all leaves its 7 records.
    EXPECT_EQ(1, scope.secondMember->countItems(&count, nullptr));
    EXPECT_EQ(7, count);

    EXPECT_EQ(1, scope.multi->removeFilter(CXString("Spring"))) << takeError();
    EXPECT_EQ(1, scope.collectionClient->calls("removeFilter"));
    // Removing the filter reaches the member collections but starts no new search: the single find
    // is still the one from addFilter.
    EXPECT_EQ(1, scope.component->calls("find"));

    CStdPtrMap<int, IQuery*> onlyFirst;
    findAllQueries({scope.firstID}, &onlyFirst);
    EXPECT_EQ(0, scope.multi->addFilter(CXString("Summer"), onlyFirst));
    takeError();
    EXPECT_EQ(1, scope.component->calls("find"));
  });
}

TEST(MultiItemCollectionSearch, ValuesStatisticsAndSortingAreTheComponents) {
  inChildProcess([] {
    TwoCatalogs scope;
    // No members were added, and catalogs 7 and 8 are made up. The calls in this case go straight
    // to the component, which needs no member catalog to answer.
    CStdVector<tItemIdentifier> items;
    items.add({7, 1});
    items.add({8, 2});
    CInterfacePtr<IPack> values;
    EXPECT_EQ(1, scope.multi->getItemFieldValues(&items, CStdSet<_GUID>(), &values)) << takeError();
    EXPECT_TRUE(values);
    EXPECT_EQ((std::vector<tItemIdentifier>{{7, 1}, {8, 2}}), scope.component->fieldValueItems);
    unsigned counts[3] = {};
    EXPECT_EQ(1, scope.multi->getDailyStatistics(kDateField, 40, counts, 3));
    EXPECT_EQ(41u, counts[1]);

    // The direction is set before the field, and the single-field setSorting must not put it back:
    // getSorting() below still reports 1.
    EXPECT_EQ(1, scope.multi->setSortDirection(1));
    EXPECT_EQ(1, scope.multi->setSorting(kDateField, nullptr));
    int mode = 0;
    int direction = 0;
    _GUID field = {};
    EXPECT_EQ(1, scope.multi->getSorting(&mode, &field, &direction));
    EXPECT_EQ(1, mode);
    EXPECT_EQ(1, direction);
    EXPECT_TRUE(field == kDateField);
    EXPECT_EQ(1, scope.multi->setFreesorted());
    CStdVector<tSortFieldDescriptor> fields;
    EXPECT_EQ(1, scope.multi->getSorting(&mode, &direction, &fields));
    // Mode 1 is an order by fields and mode 2 a free order. Going over to the free order also
    // drops the field set before, so the list comes back empty.
    EXPECT_EQ(2, mode);
    EXPECT_EQ(0u, fields.size());
  });
}

// Asset actions of a local session run in this process, through the action
// manager: one the session's preferences do not hold is refused there, not
// handed to a worker.
TEST(MultiItemCollectionSearch, LocalAssetActionsRunInThisProcess) {
  inChildProcess([] {
    TwoCatalogs scope;
    CAssetCollection* result = nullptr;
    EXPECT_EQ(0, scope.multi->doAssetAction(CXString("Archive"), nullptr, &result));
    EXPECT_NE(kNotImplemented, takeError());
    EXPECT_EQ(nullptr, result);
  });
}

TEST(MultiItemCollectionSearch, IdentityIsTheComponents) {
  inChildProcess([] {
    TwoCatalogs scope;
    CInterfacePtr<CMultiItemCollection> same;
    CInterfacePtr<CMultiItemCollection> other;
    CInterfacePtr<SuperCollectionClientDouble> otherComponent = SuperCollectionClientDouble::make();
    EXPECT_EQ(1, CMultiItemCollection::newObject(CXString("AssetRecords"), scope.component, &same));
    EXPECT_EQ(1, CMultiItemCollection::newObject(CXString("AssetRecords"), otherComponent, &other));
    // Two separate objects over the same component count as equal and share a hash code. The next
    // pair has the same table but different components and is not equal, and neither is null.
    EXPECT_EQ(1, scope.multi->equals(same));
    EXPECT_EQ(scope.multi->hashCode(), same->hashCode());
    EXPECT_EQ(0, scope.multi->equals(other));
    EXPECT_EQ(0, scope.multi->equals(nullptr));
    CInterfacePtr<CServer> server;
    EXPECT_EQ(1, scope.multi->getParent(&server));
    // A collection made directly by newObject() has no server: the call works but leaves the
    // pointer empty. One made by a connection returns its server, as the first clone case checks.
    EXPECT_FALSE(server);
    same->reset();
    other->reset();
  });
}

// ---- Clones

namespace {

// Two local catalogs with a "Keywords" table each, members of a collection
// of that table made by a server connection over `component`.
struct ServedKeywords {
  ServedKeywords(ServedLogins& logins, CServer* server) : m_logins(logins) {
    for (const char* name : {"One.vkf", "Two.vkf"}) {
      CInterfacePtr<IDatabaseClient> client = catalogs.create(name);
      CInterfacePtr<ITable> table;
      EXPECT_EQ(kcomSuccess, engineDatabase(client)->createTableWithFieldProperties(CXString("Keywords"), &table))
          << takeError();
      CInterfacePtr<CCatalog> catalog = localCatalog(client);
      CInterfacePtr<CItemCollection> member;
      EXPECT_EQ(1, catalog->newItemCollection(CXString("Keywords"), 1, &member)) << takeError();
      int id = 0;
      EXPECT_EQ(1, catalog->getID(&id));
      ids.push_back(id);
      members.push_back(member);
    }
    // The connection builds a new multi-catalog collection over whatever double is set here. It is
    // the first double while the original is made, and the second from the end of this constructor
    // on, so that a later clone() gets a component of its own.
    logins.root.superCollection = component;
    EXPECT_EQ(1, server->newMultiItemCollection(CXString("Keywords"), &multi)) << takeError();
    for (CItemCollection* member : members) EXPECT_EQ(1, multi->addItemCollection(member)) << takeError();
    // The items are neither grouped by catalog nor sorted by record id, so a clone that reorders
    // them is noticed. They are set after the members are added and straight in the double.
    component->items = {{ids[1], 4}, {ids[0], 2}, {ids[1], 1}};
    logins.root.superCollection = copyComponent;
  }
  // The copy is empty when a case ends before its clone succeeds. The logins outlive this object,
  // so the double is taken out of them again.
  ~ServedKeywords() {
    multi->reset();
    if (copy) copy->reset();
    m_logins.root.superCollection = nullptr;
  }

  // The member catalogs of `collection`, with their item collections
  // checked to be new ones of the same table.
  std::vector<int> cloneMembers(CMultiItemCollection* collection) {
    // The ids come back in the copy's own order, so callers can compare them with the original's.
    // On the way each member is checked to be a collection of its own: sharing one would let
    // closing it affect both.
    const std::vector<int> inCopy = inOrder(collection);
    for (int id : inCopy) {
      CInterfacePtr<CItemCollection> member;
      CXString table;
      EXPECT_EQ(1, collection->getItemCollection(id, &member));
      EXPECT_TRUE(std::find(members.begin(), members.end(), member) == members.end());
      EXPECT_EQ(1, member->getTableName(&table));
      EXPECT_TRUE(table == CXString("Keywords"));
    }
    return inCopy;
  }

  LocalCatalogs catalogs;
  std::vector<int> ids;
  std::vector<CInterfacePtr<CItemCollection>> members;
  CInterfacePtr<SuperCollectionClientDouble> component = SuperCollectionClientDouble::make();
  CInterfacePtr<SuperCollectionClientDouble> copyComponent = SuperCollectionClientDouble::make();
  CInterfacePtr<CMultiItemCollection> multi;
  CInterfacePtr<CMultiItemCollection> copy;

 private:
  ServedLogins& m_logins;
};

}  // namespace

TEST(MultiItemCollectionClone, AnEmptyCloneHasTheSameCatalogsAndNoItems) {
  withConnection([](ServedLogins& logins, CServer* server) {
    ServedKeywords keywords(logins, server);
    // A first argument of 1 asks for a clone without items, 0 for one with them. The assertion
    // ends the case when there is no copy to look at.
    ASSERT_EQ(1, keywords.multi->clone(1, &keywords.copy)) << takeError();
    EXPECT_EQ(keywords.ids, keywords.cloneMembers(keywords.copy));
    EXPECT_EQ(keywords.ids, keywords.copyComponent->catalogs);
    EXPECT_TRUE(keywords.copyComponent->items.empty());
    // Without items to take over, the copy is simply put into a free order, and no identifiers are
    // copied.
    EXPECT_EQ(1, keywords.copyComponent->calls("setFreesorted"));
    EXPECT_EQ(0, keywords.copyComponent->calls("cloneItemIDs"));
    CInterfacePtr<CServer> parent;
    EXPECT_EQ(1, keywords.copy->getParent(&parent));
    EXPECT_EQ(server, parent);
  });
}

TEST(MultiItemCollectionClone, AFullCloneOfAFreeOrderHasTheSameItemsInOrder) {
  withConnection([](ServedLogins& logins, CServer* server) {
    ServedKeywords keywords(logins, server);
    ASSERT_EQ(1, keywords.multi->clone(0, &keywords.copy)) << takeError();
    EXPECT_EQ(keywords.ids, keywords.cloneMembers(keywords.copy));
    EXPECT_EQ(keywords.component->items, keywords.copyComponent->items);
    // In a free order the sequence cannot be worked out again from fields, so the identifiers are
    // copied over as they stand.
    EXPECT_EQ(1, keywords.copyComponent->calls("cloneItemIDs"));
    EXPECT_EQ(2, keywords.copyComponent->sortMode);
  });
}

TEST(MultiItemCollectionClone, ACloneOfAFieldSortedCollectionIsSortedAlike) {
  withConnection([](ServedLogins& logins, CServer* server) {
    ServedKeywords keywords(logins, server);
    // The sorting is written straight into the source's double, so clone() has to ask the
    // component for it.
    keywords.component->sortMode = 1;
    keywords.component->sortFields = {{kDateField, 1}};
    ASSERT_EQ(1, keywords.multi->clone(0, &keywords.copy)) << takeError();
    EXPECT_EQ(1, keywords.copyComponent->sortMode);
    ASSERT_EQ(1u, keywords.copyComponent->sortFields.size());
    EXPECT_TRUE(keywords.copyComponent->sortFields[0].field == kDateField);
    EXPECT_EQ(1, keywords.copyComponent->sortFields[0].direction);
    EXPECT_EQ(0, keywords.copyComponent->calls("setFreesorted"));
    // The order comes from the fields here, so neither the free order nor the copying of
    // identifiers is used. This case checks only the sorting of the copy, not its items.
    EXPECT_EQ(0, keywords.copyComponent->calls("cloneItemIDs"));
  });
}

// A local collection's clone needs the in-process multi-catalog
// collection's copy of the item identifiers, which comes later: it fails
// and makes no copy.
TEST(MultiItemCollectionClone, ALocalCloneFailsAndMakesNoCopy) {
  inChildProcess([] {
    TwoCatalogs scope;
    scope.addBoth();
    CInterfacePtr<CMultiItemCollection> copy;
    EXPECT_EQ(0, scope.multi->clone(1, &copy));
    uerResetError();
    EXPECT_FALSE(copy);
  });
}

// ---- Lifecycle

TEST(MultiItemCollectionLifecycle, ResetRemovesEveryCatalogWithItsEventAndLeavesError54) {
  inChildProcess([] {
    std::vector<std::string> log;
    LoggingCollectionListener listener("multi", &log);
    // Made after the listeners, so that its reset at the end reaches them.
    TwoCatalogs scope;
    scope.addBoth();
    // Registered after the members were added, so the log holds only what the reset announces, in
    // the order of adding. No closing line appears, because the listener is not registered for
    // closing events.
    EXPECT_EQ(1, scope.multi->registerUpdateInterface(IID_ICollectionListener, listener.as(IID_ICollectionListener)));
    scope.multi->reset();
    EXPECT_EQ((std::vector<std::string>{"multi catalog removed " + std::to_string(scope.firstID),
                                        "multi catalog removed " + std::to_string(scope.secondID)}),
              log);
    EXPECT_TRUE(scope.component->catalogs.empty());
    EXPECT_TRUE(scope.component->closed);
    // The collection has to take back both of its own registrations; otherwise the component would
    // go on calling a collection that has been reset.
    EXPECT_EQ(0, scope.component->listeners(IID_ICollectionListener));
    EXPECT_EQ(0, scope.component->listeners(IID_IClosingListener));
    // Asking for the members still works after a reset and gives an empty list. The calls below,
    // by contrast, fail with 54, as the component is gone. The scope's destructor resets once
    // more, so a second reset must work too.
    EXPECT_TRUE(inOrder(scope.multi).empty());
    unsigned count = 0;
    EXPECT_EQ(0, scope.multi->countItems(&count, nullptr));
    EXPECT_EQ(kMissingMember, takeError());
    CStdVector<tItemIdentifier> read;
    EXPECT_EQ(0, scope.multi->getItemIdentifiers(0, 1, &read));
    EXPECT_EQ(kMissingMember, takeError());
    EXPECT_EQ(0, scope.multi->addItemCollection(scope.firstMember));
    EXPECT_EQ(kMissingMember, takeError());
    EXPECT_EQ(0, scope.multi->findAll());
    EXPECT_EQ(kMissingMember, takeError());
  });
}

// A member catalog's collection that closes leaves the collection; the
// component closing resets it. Closing listeners hear both.
TEST(MultiItemCollectionLifecycle, ClosingOfAMemberRemovesItAndOfTheComponentResets) {
  inChildProcess([] {
    std::vector<std::string> log;
    LoggingCollectionListener listener("multi", &log);
    // Made after the listeners, so that its reset at the end reaches them.
    TwoCatalogs scope;
    scope.addBoth();
    // One listener is registered for both interfaces and writes to one log, which makes the order
    // between the two kinds of events visible.
    for (const _GUID* iid : {&IID_ICollectionListener, &IID_IClosingListener})
      EXPECT_EQ(1, scope.multi->registerUpdateInterface(*iid, listener.as(*iid)));
    // Only the member is closed; the collection is not called at all. It has to notice by itself,
    // remove the catalog from its list and from the component, and then report the closing with
    // that catalog's id.
    EXPECT_EQ(1, scope.secondMember->close());
    EXPECT_EQ(std::vector<int>{scope.firstID}, inOrder(scope.multi));
    EXPECT_EQ(std::vector<int>{scope.firstID}, scope.component->catalogs);
    const std::string second = std::to_string(scope.secondID);
    EXPECT_EQ((std::vector<std::string>{"multi catalog removed " + second, "multi closed " + second}), log);
    log.clear();

    // The -1 is passed on to the closing listeners unchanged. The remaining catalog is announced
    // as removed before that, so listeners see the collection empty out first and close last.
    scope.component->fireClosed(-1);
    EXPECT_TRUE(scope.component->closed);
    EXPECT_TRUE(inOrder(scope.multi).empty());
    EXPECT_EQ((std::vector<std::string>{"multi catalog removed " + std::to_string(scope.firstID), "multi closed -1"}),
              log);
    unsigned count = 0;
    EXPECT_EQ(0, scope.multi->countItems(&count, nullptr));
    EXPECT_EQ(kMissingMember, takeError());
  });
}

// ---- Over the local catalogs' own component

// The multi-catalog collection the local catalogs make over the in-process
// component of the catalog clients module: its block cache follows the
// component through a search and a record that arrives afterwards.
TEST(MultiItemCollectionOverTheLocalComponent, TheCacheReadsWhatTheComponentHoldsAfterASearchAndAnAdd) {
  inChildProcess([] {
    RecordsCatalogScope scope(3);
    // The component reads the user's search options when it is made.
    scope.library.localOptions.tree = newRec();
    const CInterfacePtr<IDatabaseClient> secondClient = scope.catalogs.create("Second.vkf");
    const CInterfacePtr<CCatalog> second = localCatalog(secondClient);
    addNamedRecords(second, secondClient, 4);
    CInterfacePtr<CItemCollection> secondRecords;
    ASSERT_EQ(1, second->newItemCollection(CXString("AssetRecords"), 1, &secondRecords)) << takeError();
    CInterfacePtr<CMultiRecordItemCollection> multi;
    ASSERT_EQ(1, CLocalCatalogs::getInstance()->createMultiRecordItemCollection(&multi)) << takeError();
    CInterfacePtr<CVelmoraSession> session;
    CInterfacePtr<ISuperCollectionClient> component;
    // Hands out the component underneath, so the case can read it directly and compare that with
    // what the cache gives.
    ASSERT_EQ(1, multi->checkConsistency(&session, &component)) << takeError();
    ASSERT_EQ(1, multi->addItemCollection(scope.newCollection("AssetRecords", true))) << takeError();
    ASSERT_EQ(1, multi->addItemCollection(secondRecords)) << takeError();
    // Reads past the cache on every call, which makes it the reference for both comparisons below.
    const auto fromComponent = [&] {
      CStdVector<tItemIdentifier> read;
      EXPECT_EQ(kcomSuccess, component->getItemIdentifiers(0, 100, &read)) << takeError();
      return contentsOf(read);
    };

    CStdPtrMap<int, IQuery*> queries;
    findAllQueries(inOrder(multi), &queries);
    ASSERT_EQ(1, multi->find(queries, kQueryCombineNew)) << takeError();
    const std::vector<tItemIdentifier> found = identifiers(multi, 0, 100);
    // All 3 records of the first catalog and all 4 of the second. This read also fills the cache,
    // which the next step depends on.
    EXPECT_EQ(7u, found.size());
    EXPECT_EQ(fromComponent(), found);

    int secondID = 0, added = 0;
    ASSERT_EQ(1, second->getID(&secondID));
    CInterfacePtr<IRecord> record;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
    // The record goes into the engine's table behind the collection's back, so only the
    // component's events can tell it. A cache that missed them would still give 7 items instead of
    // 8.
    ASSERT_EQ(kcomSuccess, engineTable(secondClient)->addRecord(record, &added, nullptr)) << takeError();
    const std::vector<tItemIdentifier> after = identifiers(multi, 0, 100);
    ASSERT_EQ(8u, after.size());
    // The new record is expected at the end of the list, under the id of the second catalog.
    EXPECT_EQ((tItemIdentifier{secondID, added}), after.back());
    EXPECT_EQ(fromComponent(), after);
    // This collection was not made by a scope that resets it, so it is done here while both
    // catalogs are still open.
    multi->reset();
  });
}
