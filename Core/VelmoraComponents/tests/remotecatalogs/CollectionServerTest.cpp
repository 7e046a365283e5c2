// The collection server object over a real engine catalog, handed out by
// the catalog server for 'NCOL': its message table, the sorting pack for
// each client release, the push of the collection's changes to the
// registered targets, its clone and its close.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CInterfacePtr.h"
#include "CPermissions.h"
#include "CPrefs.h"
#include "FieldIdentifiers.h"
#include "ICollectionRecordBatch.h"
#include "ICollectionServer.h"
#include "IMessageSink.h"
#include "IObjectPack.h"
#include "IQuery.h"
#include "LoopbackTarget.h"
#include "OrvanGUID.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "TestErrors.h"
#include "TestUnknown.h"
#include "TestStrings.h"
#include "common/MessageItems.h"
#include "common/VelmoraComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "remotecatalogs/CollectionClient.h"
#include "remotecatalogs/CollectionPacks.h"
#include "remotecatalogs/RecordForm.h"
#include "remotecatalogs/DatabaseServer.h"
#include "serverroot/DBManagerServer.h"
#include "serverroot/ServerProcessTestSupport.h"
#include "tables/RecordingTarget.h"

namespace {

// Owning pointer for packs. Its address fills the reply slots below, and the reference it holds
// goes when the variable does, so the helpers return packs by value without a release of their
// own.
typedef CInterfacePtr<IPack> tPack;

// What one message gave back. The defaults read as a failure without an error, so an answer that
// was not filled in cannot pass for a success. The reply stays null when no slot was offered, and
// the object stays null when the message made nothing or made something that is no message sink.
struct tAnswer {
  tResultCode result = kcomFailure;
  unsigned error = 0;
  std::string errorParam;
  tPack reply;
  CInterfacePtr<IMessageSink> object;
};

// Gives -1 for a null pack as well as for a missing key, so an expectation on a count, position or
// ID fails with a readable value instead of dereferencing null. A stored -1 looks the same as a
// missing key.
int longOf(IPack* pack, u32 key) {
  int value = -1;
  if (!pack || comFailed(pack->getLong(key, &value))) return -1;
  return value;
}

// Spells a four-character code for failure messages, highest byte first: for 'NCOL' the shift by
// 24 gives N and the unshifted low byte gives L. The braces select the string's character list
// constructor, which gives exactly four characters.
std::string codeText(unsigned code) {
  return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

// False for a null pack and for a failing lookup too, so a negative expectation with this helper
// says nothing about whether there was a reply at all.
bool hasKey(IPack* pack, u32 key) {
  int has = 0;
  return pack && succeeded(pack->hasKey(key, &has)) && has;
}

// Uses EXPECT because the ASSERT macros return without a value and so work only in functions
// returning void. After a failed creation the caller goes on with whatever the pointer holds.
tPack newPack() {
  tPack pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

// Builds the usual request of plain integers. The results of putLong are not looked at, so a
// refused item shows up only through the answer to the request.
tPack packOfLongs(std::initializer_list<std::pair<u32, int>> items) {
  tPack pack = newPack();
  for (const auto& [key, value] : items) pack->putLong(key, value);
  return pack;
}

// The list is taken by value, which gives the pack call a writable buffer that is no caller's own.
// IDs go in as given, in order, with duplicates and unknown ones kept, since some requests are
// meant to carry IDs that the collection lacks.
tPack idsRequest(std::vector<int> ids) {
  tPack pack = newPack();
  pack->putLongArray(kgdbCltnIDListKey, ids.data(), unsigned(ids.size()));
  return pack;
}

// A query for every record of `table` in its pack form.
tPack everything(const char* table = kgdbRecordTable) {
  CInterfacePtr<IQuery> query;
  CInterfacePtr<IObjectPack> form;
  tPack pack;
  EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
  query->setTable(CXString(table));
  query->setSpecial(kQueryFindAll);
  // The query object gives out its pack form through a second interface. That form is what 'NCOL'
  // takes under 'MURY' and what the query request within a collection takes as its whole request.
  EXPECT_TRUE(interfaceOf(query, IID_IObjectPack, &form));
  EXPECT_EQ(kcomSuccess, form->getPack(&pack));
  return pack;
}

// Reads the list in two calls: the first has no buffer and only learns the count, the second fills
// a vector of that size. A missing list gives the single entry -1 while an empty list gives an
// empty vector, so the two cannot be confused.
std::vector<int> idsIn(IPack* pack) {
  unsigned count = 0;
  if (!pack || comFailed(pack->getLongArray("UIDL"_4cc, nullptr, &count))) return {-1};
  std::vector<int> ids(count);
  pack->getLongArray("UIDL"_4cc, ids.data(), &count);
  return ids;
}

// Fixture for a collection server reached by messages alone. The members for the catalog, the
// collection and the table are set only while a body runs inside withCollection, so ask, count,
// order and the sorting helpers belong inside such a body. The session refers to the user member
// itself, so a body changes the client's release or its login by writing to that member between
// two requests.
class CollectionServerTest : public ServerProcessTest {
 protected:
  // The user needs its context before any session is opened on it. Being logged in makes it the
  // administrator that the permission checks let through; bodies that need a restricted user clear
  // the flag themselves.
  void SetUp() override {
    ServerProcessTest::SetUp();
    user.context = &context;
    user.loggedIn = 1;
  }

  // Runs `body` in a server process with a collection server of every
  // record of a catalog of three records ("Charlie", "Alpha", "Bravo"),
  // and of those that `fill` adds to the records table.
  void withCollection(const std::function<void()>& body,
                      const std::function<void(ITable*)>& fill = [](ITable*) {}) {
    inServerProcess([&] {
      IDatabase* const database = newCatalog("Photos.vkf");
      ASSERT_TRUE(database);
      CInterfacePtr<ITable> records;
      ASSERT_EQ(kcomSuccess, database->getTable(CXString(kgdbRecordTable), &records));
      // Insertion order is deliberately not name order: ids[0] is Charlie, ids[1] Alpha and ids[2]
      // Bravo. Sorted by name the collection therefore reads ids[1], ids[2], ids[0], which differs
      // from the unsorted order.
      for (const char* name : {"Charlie", "Alpha", "Bravo"}) ids.push_back(addAsset(records, name));
      // Has to run before 'NCOL' below, because the collection is made from a query for all
      // records at that moment. Records added here are in it from the start.
      fill(records);
      table = records;
      records = nullptr;
      // The new server starts with its creator's reference. The interface query adds the one that
      // the catalog member holds, and the Release then drops the creator's, which leaves the
      // member as the holder that keeps the server alive.
      CDatabaseServer* const server = new CDatabaseServer;
      ASSERT_EQ(kcomSuccess, server->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&catalog)));
      server->Release();
      ASSERT_EQ(1, server->setID(7));
      // The streamed takeError runs only when the assertion fails, so on success it neither takes
      // nor hides a pending error. The same holds for every assertion here that ends this way.
      ASSERT_EQ(1, server->setSingleObject(database)) << takeError();
      {
        // Messages below are mostly sent with a null user, and the server then goes by the user of
        // this session. The scope ends before the catalog is closed, so the close itself runs
        // outside the session.
        const SessionScope session(&user);
        tPack request = newPack();
        request->putBool("CFAL"_4cc, 0);
        request->putPack("MURY"_4cc, everything());
        CInterfacePtr<IUnknown> made;
        ASSERT_EQ(kcomSuccess, catalog->handleMessage(nullptr, "NCOL"_4cc, request, nullptr, nullptr, &made))
            << takeError();
        ASSERT_TRUE(interfaceOf(made, IID_IMessageSink, &collection));
        // Clears whatever the setup left pending, so that the first takeError in a body reports an
        // error of that body.
        uerResetError();
        // A failed ASSERT inside the body returns from the body's own lambda only, so the releases
        // and the catalog's close below still take place.
        body();
      }
      // The references to the collection and the table go first, then the catalog is closed with
      // no delay, and the catalog's own reference goes last because it is needed to send that
      // close.
      collection = nullptr;
      table = nullptr;
      catalog->handleMessage(nullptr, kgdbCloseCatalog, packOfLongs({{kgdbCloseDelayKey, 0}}), nullptr, nullptr,
                             nullptr);
      catalog = nullptr;
    });
  }

  // Sends one message as the session's user and gathers everything it gave back. With withSlots
  // false both out parameters are null, which is how the bodies check which requests insist on a
  // reply and which do without one. A null sink stands for the fixture's collection.
  tAnswer ask(unsigned code, IPack* request = nullptr, IMessageSink* sink = nullptr, bool withSlots = true) {
    tAnswer answer;
    CInterfacePtr<IUnknown> made;
    // The cast is needed because the two branches of the conditional would otherwise have
    // different types, a plain pointer and an owning one.
    answer.result = (sink ? sink : static_cast<IMessageSink*>(collection))
                        ->handleMessage(nullptr, code, request, nullptr, withSlots ? &answer.reply : nullptr,
                                        withSlots ? &made : nullptr);
    // The parameter has to be read before takeError, which takes the pending error away. Taking it
    // on every call also keeps one request's error from being blamed on the next.
    answer.errorParam = pendingErrorParam();
    answer.error = takeError();
    interfaceOf(made, IID_IMessageSink, &answer.object);
    return answer;
  }
  int count(IMessageSink* sink = nullptr) { return longOf(ask(kgdbCltnCount, nullptr, sink).reply, kgdbCltnNewCountKey); }
  // Asks for a window of ten from index 0, which is the whole order for the three-record
  // collection. In a larger collection it would be the first ten only.
  std::vector<int> order() {
    return idsIn(ask(kgdbCltnGetIDs, packOfLongs({{kgdbCltnIndexKey, 0}, {kgdbCltnCountKey, 10}})).reply);
  }
  // Does not go through ask because registering needs two things that ask leaves null: the user,
  // and the target as the caller of the message. The server pushes to that target afterwards, so
  // it has to live longer than the collection.
  void registerTarget(RecordingTarget& target, IMessageSink* sink = nullptr) {
    tPack request = packOfLongs({{kgdbListCommandKey, int(kgdbListRegister)}});
    tPack reply;
    ASSERT_EQ(kcomSuccess, (sink ? sink : static_cast<IMessageSink*>(collection))
                               ->handleMessage(&user, kgdbCltnListenerList, request, &target, &reply, nullptr))
        << takeError();
  }
  // Sends the sorting as a list with one pack for each field, in the given order, so the first
  // entry is the leading sort field. The direction travels with each field and may differ between
  // them.
  void sortBy(const std::vector<tSortFieldDescriptor>& fields) {
    tPack request = newPack();
    tPack list;
    ASSERT_EQ(kcomSuccess, createListPackInstance(&list));
    for (const tSortFieldDescriptor& field : fields) {
      tPack element = newPack();
      element->putGUID(kgdbSortFieldKey, field.field);
      element->putLong(kgdbSortDirectionKey, field.direction);
      list->appendPack(element);
    }
    request->putPack(kgdbSortFieldsKey, list);
    ASSERT_EQ(kcomSuccess, ask(kgdbCltnSetSorting, request).result) << takeError();
  }
  // The fields of the sorting that a client of 8.1 is told.
  std::vector<std::pair<_GUID, int>> sortFields() {
    // The list of fields is in the reply only when the user's version is 8.1 at this moment. For
    // an older client the key is absent and the result is empty, so callers set the version first.
    const tAnswer sorting = ask(kgdbCltnGetSorting);
    tPack list;
    unsigned items = 0;
    std::vector<std::pair<_GUID, int>> fields;
    if (comFailed(sorting.reply->getPack(kgdbSortFieldsKey, &list)) || comFailed(list->countItems(&items))) return {};
    for (unsigned index = 0; index < items; ++index) {
      tPack element;
      _GUID field = NULL_GUID;
      list->getIndPack(index, &element);
      element->getGUID(kgdbSortFieldKey, &field);
      fields.emplace_back(field, longOf(element, kgdbSortDirectionKey));
    }
    return fields;
  }

  // Outlives the catalog, whose close the collection passes on.
  RecordingTarget target;
  // This name is the holder that a record's view permission has to match. The frames fixture gives
  // its permissions to the same "U:ann" when a body needs records that this user may view.
  FakeUserContext context{"U:ann"};
  FakeUserInfo user;
  // IDs in the order the records were added: the three named ones at 0 to 2, then those that a
  // fill adds from index 3 on.
  std::vector<int> ids;
  CInterfacePtr<IMessageSink> catalog, collection;
  // The engine's records table of the catalog, while the body runs.
  CInterfacePtr<ITable> table;
};

TEST_F(CollectionServerTest, RequestsChangeTheCollectionAndEveryChangeAnswersTheNewCount) {
  withCollection([&] {
    EXPECT_EQ(kgdbCollectionVersion, longOf(ask(kgdbCltnVersion).reply, kgdbCltnVersionKey));
    EXPECT_EQ(3, count());
    // 999 is in no record of the collection and is passed over without an error: two IDs asked,
    // one removed, two records left. The reply tells the removed number and the new total under
    // separate keys.
    const tAnswer removed = ask(kgdbCltnRemoveRecordsByID, idsRequest({ids[0], 999}));
    EXPECT_EQ(1, longOf(removed.reply, kgdbCltnCountKey));
    EXPECT_EQ(2, longOf(removed.reply, kgdbCltnNewCountKey));
    // Starts at -1 so that the 0 expected below proves the reply held the key and wrote it.
    int has = -1;
    ask(kgdbCltnHasRecord, packOfLongs({{kgdbCltnRecordIDKey, ids[0]}})).reply->getBool(kgdbCltnHasRecordKey, &has);
    EXPECT_EQ(0, has);
    const tAnswer added = ask(kgdbCltnAddRecord, packOfLongs({{kgdbCltnRecordIDKey, ids[0]}}));
    EXPECT_EQ(1, longOf(added.reply, kgdbCltnValidKey));
    EXPECT_EQ(3, longOf(added.reply, kgdbCltnNewCountKey));
    // Removes by position, not by ID: two records from position 0 on, so of three one is left.
    const tAnswer window = ask(kgdbCltnRemoveRecords, packOfLongs({{kgdbCltnPositionKey, 0}, {kgdbCltnCountKey, 2}}));
    EXPECT_EQ(2, longOf(window.reply, kgdbCltnCountKey));
    EXPECT_EQ(1, longOf(window.reply, kgdbCltnNewCountKey));
    // Brings back the records removed so far, since it looks at the table and not at what the
    // collection still holds. One record was left before it and three are there after it.
    const tAnswer all = ask(kgdbCltnFindAll);
    EXPECT_EQ(3, longOf(all.reply, kgdbCltnCountKey));
    EXPECT_EQ(3, longOf(all.reply, kgdbCltnNewCountKey));
    const tAnswer within = ask(kgdbCltnQueryIn, everything());
    ASSERT_EQ(kcomSuccess, within.result) << within.error;
    EXPECT_EQ(3, longOf(within.reply, kgdbCltnNewCountKey));
    // Sent without slots to show that a removal needs no place for its reply. It leaves two
    // records, which is why adding the same ID next gives one added and a total of three.
    ASSERT_EQ(kcomSuccess, ask(kgdbCltnRemoveRecordsByID, idsRequest({ids[1]}), nullptr, false).result);
    const tAnswer added2 = ask(kgdbCltnAddRecords, idsRequest({ids[1]}));
    EXPECT_EQ(1, longOf(added2.reply, kgdbCltnCountKey));
    EXPECT_EQ(3, longOf(added2.reply, kgdbCltnNewCountKey));
    EXPECT_EQ(0, longOf(ask(kgdbCltnCurrentPosition).reply, kgdbCltnPositionKey));
  });
}

TEST_F(CollectionServerTest, IDsComeInWindowsAndRecordsWithTheirID) {
  withCollection([&] {
    const std::vector<int> all = order();
    ASSERT_EQ(3u, all.size());
    // A window that reaches past the end is cut short instead of refused: index 2 with count 5 on
    // three records gives just the last one.
    EXPECT_EQ(std::vector<int>(all.begin() + 2, all.end()),
              idsIn(ask(kgdbCltnGetIDs, packOfLongs({{kgdbCltnIndexKey, 2}, {kgdbCltnCountKey, 5}})).reply));
    // Positions count from 0, so the second ID of the order is at position 1.
    const tAnswer position = ask(kgdbCltnRecordPosition, packOfLongs({{kgdbCltnRecordIDKey, all[1]}}));
    EXPECT_EQ(1, longOf(position.reply, kgdbCltnPositionKey));
    const tAnswer record = ask(kgdbCltnGetRecord, packOfLongs({{kgdbCltnRecordIDKey, all[1]}}));
    ASSERT_EQ(kcomSuccess, record.result) << record.error;
    EXPECT_EQ(all[1], longOf(record.reply, kgdbCltnRecordIDKey));
    // Hides the fixture's member of the same name within this body; here it is the table's name
    // and not the engine table.
    CXString table;
    ask(kgdbCltnTableName).reply->getString(kgdbCltnTableNameKey, &table);
    EXPECT_EQ(std::string(kgdbRecordTable), table.getCharBuf());
    const tAnswer moved = ask(kgdbCltnMoveRecordByID, packOfLongs({{kgdbCltnRecordIDKey, all[0]}, {kgdbCltnTargetPositionKey, 2}}));
    EXPECT_EQ(kcomSuccess, moved.result) << moved.error;
  });
}

TEST_F(CollectionServerTest, MissingRequestsAndUnknownCodesFailWithTheirErrors) {
  // One request that must fail: its code, whether it gets reply slots, and the error it has to
  // leave. The request pack is null in each case.
  struct tCase {
    unsigned code;
    bool withSlots;
    unsigned error;
  };
  // The cases without slots are requests whose only purpose is a reply, so the missing slot is
  // what fails them. The ones with slots fail for their missing request or for their code. Missing
  // arguments are mostly reported as kgdbErrNoTable, which is the number 8 and, despite its name,
  // is not about a table here; reading IDs or a record reports an invalid argument instead.
  const tCase cases[] = {
      {kgdbCltnCount, false, kgdbErrNoTable},           {kgdbCltnHasRecord, true, kgdbErrNoTable},
      {kgdbCltnAddRecord, true, kgdbErrNoTable},        {kgdbCltnAddRecords, true, kgdbErrNoTable},
      {kgdbCltnRemoveRecords, true, kgdbErrNoTable},    {kgdbCltnMoveRecord, true, kgdbErrNoTable},
      {kgdbCltnSetSorting, true, kgdbErrNoTable},       {kgdbCltnSetDirection, true, kgdbErrNoTable},
      {kgdbCltnGetSorting, false, kgdbErrNoTable},      {kgdbCltnCurrentPosition, false, kgdbErrNoTable},
      {kgdbCltnGetIDs, true, kgdbErrInvalidArgument},   {kgdbCltnGetRecord, true, kgdbErrInvalidArgument},
      {"XXXX"_4cc, true, kgdbErrUnknownListenerCommand}, {"DELC"_4cc, true, kgdbErrNoTable},
  };
  withCollection([&] {
    for (const tCase& c : cases) {
      const tAnswer answer = ask(c.code, nullptr, nullptr, c.withSlots);
      EXPECT_EQ(kcomFailure, answer.result) << codeText(c.code);
      EXPECT_EQ(c.error, answer.error) << codeText(c.code);
    }
    // The count is read after all the failures to show that none of them, the removals and
    // additions included, touched the collection.
    EXPECT_EQ(3, count());
  });
}

// A fuzz input's filter name was an item of an unknown type, which the pack
// refuses without an error: the request failed with none recorded.
TEST_F(CollectionServerTest, ATextItemOfAnotherTypeFailsWithAnInvalidArgument) {
  withCollection([&] {
    // Holds a GUID under the key where the requests look for a text, so the key is present but its
    // item cannot be read as a string.
    tPack filter = newPack();
    ASSERT_EQ(kcomSuccess, filter->putGUID(kgdbCltnFilterNameKey, g_fidRecordName));
    // The record ID and the usage are valid, which leaves the usage text as the only item that can
    // make this request fail.
    tPack usage = packOfLongs({{kgdbCltnRecordIDKey, ids[0]}, {kgdbCltnUsageKey, 1}});
    ASSERT_EQ(kcomSuccess, usage->putGUID(kgdbCltnUsageInfoKey, g_fidRecordName));
    // The array holds plain pointers. The two owning variables above keep the packs alive while
    // the loop runs.
    const std::pair<unsigned, IPack*> cases[] = {
        {kgdbCltnAddFilter, filter}, {kgdbCltnRemoveFilter, filter}, {kgdbCltnLogUsage, usage}};
    for (const auto& [code, request] : cases) {
      const tAnswer answer = ask(code, request);
      EXPECT_EQ(kcomFailure, answer.result) << codeText(code);
      EXPECT_EQ(unsigned(kgdbErrInvalidArgument), answer.error) << codeText(code);
    }
    EXPECT_EQ(3, count());
  });
}

TEST_F(CollectionServerTest, SortingKeepsEachFieldsDirectionAndTheDirectionFlipsThemAll) {
  withCollection([&] {
    user.version = kgdbRelease81;
    sortBy({{g_fidRecordName, 0}, {g_fidRating, 1}});
    EXPECT_EQ(1, longOf(ask(kgdbCltnGetSorting).reply, kgdbSortKindKey));
    const std::vector<std::pair<_GUID, int>> given = {{g_fidRecordName, 0}, {g_fidRating, 1}};
    EXPECT_EQ(given, sortFields());
    // The first field already goes that way: nothing changes.
    EXPECT_EQ(kcomSuccess, ask(kgdbCltnSetDirection, packOfLongs({{kgdbSortDirectionKey, 0}})).result);
    EXPECT_EQ(given, sortFields());
    // Asking for direction 1 while the first field goes 0 turns each field around, it does not set
    // them all to 1: (0, 1) becomes (1, 0). The first field alone decides whether anything has to
    // change.
    EXPECT_EQ(kcomSuccess, ask(kgdbCltnSetDirection, packOfLongs({{kgdbSortDirectionKey, 1}})).result);
    const std::vector<std::pair<_GUID, int>> flipped = {{g_fidRecordName, 1}, {g_fidRating, 0}};
    EXPECT_EQ(flipped, sortFields());
    // A request with one field and neither a list nor a direction is accepted too, and sorts by
    // that field in direction 0.
    tPack byField = newPack();
    byField->putGUID(kgdbSortFieldKey, g_fidRecordName);
    ASSERT_EQ(kcomSuccess, ask(kgdbCltnSetSorting, byField).result);
    const std::vector<std::pair<_GUID, int>> single = {{g_fidRecordName, 0}};
    EXPECT_EQ(single, sortFields());
    const std::vector<int> sorted = order();
    // Alpha, Bravo, Charlie in terms of the order in which they were added.
    EXPECT_EQ((std::vector<int>{ids[1], ids[2], ids[0]}), sorted);
    ASSERT_EQ(kcomSuccess, ask(kgdbCltnSetUnsorted).result);
    // An unsorted collection accepts a direction without an error, and stays unsorted: the kind
    // read next is still 0.
    EXPECT_EQ(kcomSuccess, ask(kgdbCltnSetDirection, packOfLongs({{kgdbSortDirectionKey, 1}})).result);
    EXPECT_EQ(0, longOf(ask(kgdbCltnGetSorting).reply, kgdbSortKindKey));
  });
}

TEST_F(CollectionServerTest, TheSortingPackFollowsTheClientsRelease) {
  withCollection([&] {
    ASSERT_EQ(kcomSuccess, ask(kgdbCltnSetFreesorted).result);
    ASSERT_EQ(kcomSuccess, ask(kgdbCltnSetDirection, packOfLongs({{kgdbSortDirectionKey, 1}})).result);
    // Up to 8.0 the sorting is told as one field and one direction in the pack itself. A free
    // sorting has no field, so the GUID in the reply is the null one.
    user.version = kgdbRelease80;
    tPack sorting = ask(kgdbCltnGetSorting).reply;
    // Starts as a real field so that the null GUID found afterwards must have come from the reply.
    _GUID field = g_fidRecordName;
    EXPECT_EQ(kgdbFreeSorted, longOf(sorting, kgdbSortKindKey));
    ASSERT_EQ(kcomSuccess, sorting->getGUID(kgdbSortFieldKey, &field));
    EXPECT_TRUE(field == NULL_GUID);
    EXPECT_EQ(1, longOf(sorting, kgdbSortDirectionKey));

    user.version = kgdbRelease81;
    // From 8.1 on the list of fields takes the place of the single field, and the two keys do not
    // appear together.
    sorting = ask(kgdbCltnGetSorting).reply;
    EXPECT_TRUE(hasKey(sorting, kgdbSortFieldsKey) && !hasKey(sorting, kgdbSortFieldKey));

    // Before 8.0 fields travel as field IDs, both ways.
    user.version = kgdbRelease80 - 1;
    sortBy({{g_fidRecordName, 0}});
    sorting = ask(kgdbCltnGetSorting).reply;
    const int fieldID = longOf(sorting, kgdbSortFieldIDKey);
    EXPECT_LT(0, fieldID);
    EXPECT_FALSE(hasKey(sorting, kgdbSortFieldKey));
    // Sends back the very number the server gave out. That the 8.1 reading below names the record
    // name field again shows that the number is understood in both directions.
    EXPECT_EQ(kcomSuccess, ask(kgdbCltnSetSorting, packOfLongs({{kgdbSortFieldIDKey, fieldID}})).result);
    user.version = kgdbRelease81;
    const std::vector<std::pair<_GUID, int>> single = {{g_fidRecordName, 0}};
    EXPECT_EQ(single, sortFields());
  });
}

TEST_F(CollectionServerTest, ChangesReachTheRegisteredTargetsWithTheCount) {
  withCollection([&] {
    registerTarget(target);
    ASSERT_EQ(kcomSuccess, ask(kgdbCltnRemoveRecordsByID, idsRequest({ids[0]})).result);
    ASSERT_EQ(kcomSuccess, ask(kgdbCltnAddRecord, packOfLongs({{kgdbCltnRecordIDKey, ids[0]}})).result);
    // Notices arrive in the order of the changes: the deletion first, then the addition of the
    // same record. The total stands under a different key in each, the new count key for the
    // deletion (2) and the count key for the addition (3).
    const std::vector<unsigned> codes = target.received();
    ASSERT_EQ((std::vector<unsigned>{kgdbCltnRecordDeleted, kgdbCltnRecordAdded}), codes);
    EXPECT_EQ(ids[0], longOf(target.packs[0], kgdbCltnRecordIDKey));
    EXPECT_EQ(2, longOf(target.packs[0], kgdbCltnNewCountKey));
    EXPECT_EQ(3, longOf(target.packs[1], kgdbCltnCountKey));

    // A client before 8.0 changes the sorting without hearing of it.
    user.version = kgdbRelease80 - 1;
    ASSERT_EQ(kcomSuccess, ask(kgdbCltnSetFreesorted).result);
    user.version = kgdbRelease81;
    sortBy({{g_fidRecordName, 1}});
    // received() still includes the codes seen earlier, so only the sorting notices are counted.
    // Two sorting changes were made but one is expected, since the first came from the older
    // client.
    const std::vector<unsigned> later = target.received();
    EXPECT_EQ(1, std::count(later.begin(), later.end(), kgdbCltnSortingChanged));
  });
}

TEST_F(CollectionServerTest, ACloneIsIndependentAndAClosedServerAnswersFinished) {
  withCollection([&] {
    registerTarget(target);
    const tAnswer clone = ask(kgdbCltnClone);
    ASSERT_TRUE(clone.object) << clone.error;
    EXPECT_EQ(3, count(clone.object));
    // Removing from the clone leaves it with two records while the original keeps its three, and
    // closing the clone does not close the original either.
    ASSERT_EQ(kcomSuccess, ask(kgdbCltnRemoveRecordsByID, idsRequest({ids[0]}), clone.object).result);
    EXPECT_EQ(2, count(clone.object));
    EXPECT_EQ(3, count());
    EXPECT_EQ(kcomSuccess, ask(kgdbCltnClose, nullptr, clone.object).result);
    EXPECT_EQ(kmsgFinished, ask(kgdbCltnCount, nullptr, clone.object).result);
    EXPECT_EQ(3, count());

    // Server code in this process reaches the engine objects until the close.
    CInterfacePtr<ICollectionServer> inProcess;
    ASSERT_TRUE(interfaceOf(static_cast<IMessageSink*>(collection), IID_ICollectionServer, &inProcess));
    CInterfacePtr<ICollection> engine;
    CInterfacePtr<IDatabase> database;
    EXPECT_EQ(kcomSuccess, inProcess->getCollection(&engine));
    EXPECT_EQ(kcomSuccess, inProcess->getDatabase(&database));
    EXPECT_TRUE(engine && database);
    // Let go before the close, and null again, so that the null found after it was written by the
    // later call and is not left over from here.
    engine = nullptr;
    // A lost peer ends the server just as a close does. From then on the in-process accessor still
    // succeeds but hands out null, and each further message answers finished, repeated closes and
    // peer notices included.
    EXPECT_EQ(kcomSuccess, ask(kmsgPeerGone).result);
    EXPECT_EQ(kcomSuccess, inProcess->getCollection(&engine));
    EXPECT_FALSE(engine);
    EXPECT_EQ(kmsgFinished, ask(kgdbCltnCount).result);
    EXPECT_EQ(kmsgFinished, ask(kgdbCltnClose).result);
    EXPECT_EQ(kmsgFinished, ask(kmsgPeerGone).result);
  });
}

// A login holds as many collections as its bound allows, clones counted:
// then it is refused, naming the bound, until it closes one (or its peer
// goes); another login is not affected. The bound is lowered to 3 here,
// where the default (1,024) behaves the same.
TEST_F(CollectionServerTest, ALoginHoldsCollectionsUpToItsBoundAndClosingGivesThemBack) {
  withCollection([&] {
    // The preference is looked up by its public name to get the key under which it is stored, and
    // the value is set through that key. It takes effect for the next collection although one
    // already exists.
    const char* key = nullptr;
    ASSERT_EQ(1, CPrefs::getConfigInfo("MaxCollectionsPerLogin", &key, nullptr, nullptr));
    ASSERT_EQ(1, CPrefs().setPrefInteger(key, 3));
    const auto newCollection = [&] {
      tPack request = newPack();
      request->putPack("MURY"_4cc, everything());
      return ask("NCOL"_4cc, request, catalog);
    };
    // The fixture's own collection is the first of the login's three. This one makes two and the
    // clone below three, so the bound is reached.
    const tAnswer second = newCollection();
    ASSERT_TRUE(second.object) << second.error;
    const tAnswer third = ask(kgdbCltnClone);
    ASSERT_TRUE(third.object) << third.error;
    // Both ways to get a collection are refused alike, from the catalog and by cloning. The
    // error's parameter is the bound as text, and no object is handed out.
    for (const tAnswer& refused : {newCollection(), ask(kgdbCltnClone)}) {
      EXPECT_EQ(kcomFailure, refused.result);
      EXPECT_EQ(unsigned(kgdbErrLoginHoldsTooManyCollections), refused.error);
      EXPECT_EQ("3", refused.errorParam);
      EXPECT_FALSE(refused.object);
    }
    // Still served: everything but a new collection.
    EXPECT_EQ(3, count(third.object));

    // Closing frees one place: the next request fills it, and the one after that is refused again.
    // The same happens once more with a lost peer instead of a close.
    EXPECT_EQ(kcomSuccess, ask(kgdbCltnClose, nullptr, second.object).result);
    const tAnswer again = newCollection();
    ASSERT_TRUE(again.object) << again.error;
    EXPECT_EQ(kcomFailure, newCollection().result);
    EXPECT_EQ(kcomSuccess, ask(kmsgPeerGone, nullptr, again.object).result);
    const tAnswer afterPeerGone = newCollection();
    EXPECT_TRUE(afterPeerGone.object) << afterPeerGone.error;

    FakeUserInfo other;
    FakeUserContext otherContext{"U:bob"};
    other.context = &otherContext;
    other.loggedIn = 1;
    // Replaces the session until the body ends, so the request below counts for the second login.
    // The first login is at its bound at this point, which shows that the counts are kept apart.
    const SessionScope otherLogin(&other);
    const tAnswer others = newCollection();
    ASSERT_TRUE(others.object) << others.error;
    // Its count holds the login, and so its user, until it closes.
    EXPECT_EQ(kcomSuccess, ask(kgdbCltnClose, nullptr, others.object).result);
  });
}

// The source of the proxy's events: the proxy object itself.
ORVAN_OFFSETOF_BEGIN
long long proxySource(ICollectionClient* proxy) {
  // Steps back from the interface member to the start of the proxy that contains it. This holds
  // only for a pointer that really is the address of that member in a CCollectionClient. The
  // result serves as an identity for naming the proxy in recorded events and is not used to reach
  // it.
  return reinterpret_cast<long long>(reinterpret_cast<char*>(proxy) -
                                     offsetof(CCollectionClient, m_xICollectionClient));
}
ORVAN_OFFSETOF_END

class CollectionProxyTest : public CollectionServerTest {
 protected:
  // A proxy over the collection server through a loopback target, whose
  // sends the test reads.
  CInterfacePtr<ICollectionClient> proxy(LoopbackTarget** wire) {
    // The wire handed back is a borrowed pointer. Once this function returns the proxy is what
    // keeps the target alive, so the wire may be read only while the proxy exists.
    CInterfacePtr<ITarget> target = LoopbackTarget::to(collection);
    *wire = static_cast<LoopbackTarget*>(static_cast<ITarget*>(target));
    CInterfacePtr<ICollectionClient> made;
    // Whatever the creation itself sent is taken off the wire afterwards, so a body's first take()
    // shows only its own requests.
    EXPECT_EQ(1, CCollectionClient::newObject(7, target, &made)) << takeError();
    (*wire)->take();
    return made;
  }
  // The same query as everything() builds, but as a query object, since the proxy takes the object
  // and does the packing itself.
  static CInterfacePtr<IQuery> everyRecord() {
    CInterfacePtr<IQuery> query;
    EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
    query->setTable(CXString(kgdbRecordTable));
    query->setSpecial(kQueryFindAll);
    return query;
  }
};

TEST_F(CollectionProxyTest, TheCachesSpareRequestsUntilAChangeMakesThemStale) {
  withCollection([&] {
    user.version = kgdbRelease81;
    LoopbackTarget* wire = nullptr;
    CInterfacePtr<ICollectionClient> remote = proxy(&wire);
    unsigned records = 0;
    ASSERT_EQ(kcomSuccess, remote->countRecords(&records));
    EXPECT_EQ(3u, records);
    ASSERT_EQ(kcomSuccess, remote->queryNew(everyRecord()));
    ASSERT_EQ(kcomSuccess, remote->countRecords(&records));
    // Two messages for three calls: the first count was asked, the query was sent, and the second
    // count came from what the query had already told the proxy.
    EXPECT_EQ((std::vector<unsigned>{kgdbCltnCount, kgdbCltnQueryNew}), wire->take());

    int kind = -1, direction = -1;
    CStdVector<tSortFieldDescriptor> fields;
    // The query's pushed content change brought the sorting along.
    ASSERT_EQ(kcomSuccess, remote->getSorting(&kind, &direction, &fields));
    ASSERT_EQ(kcomSuccess, remote->getSorting(&kind, &direction, &fields));
    EXPECT_EQ(kgdbUnsorted, kind);
    // Setting the sorting drops the cached one, so the next reading has to ask. The two readings
    // before it sent nothing, which is why the wire holds one set and one get.
    ASSERT_EQ(kcomSuccess, remote->setSorting(g_fidRecordName));
    ASSERT_EQ(kcomSuccess, remote->getSorting(&kind, &direction, &fields));
    EXPECT_EQ(kgdbSortedByFields, kind);
    EXPECT_EQ((std::vector<unsigned>{kgdbCltnSetSorting, kgdbCltnGetSorting}), wire->take());

    CStdVector<int> order;
    ASSERT_EQ(kcomSuccess, remote->getRecordIDs(0, 10, &order));
    ASSERT_EQ(3u, order.size());
    int first = 0, position = 0;
    order.get(0, &first);
    // After sorting by name the first record is Alpha, which was added second.
    EXPECT_EQ(ids[1], first);
    CStdArray<int> gone;
    ASSERT_EQ(1, gone.initialize(1));
    gone.elements[0] = ids[1];
    unsigned removed = 0;
    ASSERT_EQ(kcomSuccess, remote->removeRecordsByID(gone, &removed));
    EXPECT_EQ(1u, removed);
    // A record that is no longer in the collection is not an error here: the call succeeds and the
    // position is -1.
    ASSERT_EQ(kcomSuccess, remote->getRecordPosition(ids[1], &position));
    EXPECT_EQ(-1, position);
    wire->take();
    // The removal already told the new total, so this count costs no message. The same goes for
    // the parent check below, which fails on the proxy's side over a collection of records; only
    // the usage entry is on the wire.
    ASSERT_EQ(kcomSuccess, remote->countRecords(&records));
    EXPECT_EQ(2u, records);
    ASSERT_EQ(kcomSuccess, remote->logUsage(ids[0], 1, nullptr));
    CInterfacePtr<IDBCategories> categories;
    ASSERT_TRUE(interfaceOf(static_cast<ICollectionClient*>(remote), IID_IDBCategories, &categories));
    EXPECT_EQ(kcomFailure, categories->checkParentAllowed(1));
    EXPECT_EQ((std::vector<unsigned>{kgdbCltnLogUsage}), wire->take());
    EXPECT_EQ(kcomSuccess, remote->close());
  });
}

TEST_F(CollectionProxyTest, PushesReachTheOtherProxyAndClosingIsToldOnce) {
  withCollection([&] {
    user.version = kgdbRelease81;
    LoopbackTarget *wireA = nullptr, *wireB = nullptr;
    CInterfacePtr<ICollectionClient> a = proxy(&wireA), b = proxy(&wireB);
    EventRecorder events;
    events.name(proxySource(b), "b");
    listen(b, IID_ICollectionListener, events);
    listen(b, IID_IClosingListener, events);
    unsigned records = 0;
    // Fills the second proxy's count cache before the first proxy changes anything. Otherwise the
    // later count would have to ask the server and would prove nothing about the push.
    ASSERT_EQ(kcomSuccess, b->countRecords(&records));
    CStdArray<int> gone;
    ASSERT_EQ(1, gone.initialize(1));
    gone.elements[0] = ids[0];
    ASSERT_EQ(kcomSuccess, a->removeRecordsByID(gone, nullptr));
    ASSERT_EQ(kcomSuccess, a->setSorting(g_fidRecordName));
    // Empties the wire after the changes, so that the check below covers just the count and the
    // sorting. Both must come from what the server pushed, without a message.
    wireB->take();
    ASSERT_EQ(kcomSuccess, b->countRecords(&records));
    EXPECT_EQ(2u, records);
    int kind = -1, direction = -1;
    CStdVector<tSortFieldDescriptor> fields;
    ASSERT_EQ(kcomSuccess, b->getSorting(&kind, &direction, &fields));
    EXPECT_EQ(kgdbSortedByFields, kind);
    EXPECT_TRUE(wireB->take().empty());
    std::vector<std::string> told = events.take();
    ASSERT_EQ(2u, told.size());
    // rfind with position 0 gives 0 exactly when the text begins with the prefix, so only the
    // event, its source, the catalog and the record are fixed here and the rest of the line is
    // left open.
    EXPECT_EQ(0u, told[0].rfind("collectionItemDeleted b 7 " + std::to_string(ids[0]), 0)) << told[0];
    EXPECT_EQ(0u, told[1].rfind("collectionSortingChanged b 7", 0)) << told[1];

    // The server's closing notice ends the proxy once; it then sends nothing.
    CInterfacePtr<IMessageSink> notices;
    // The notices are handed to the proxy directly, as if the server had sent them. This way the
    // server's collection stays open for the first proxy.
    ASSERT_TRUE(interfaceOf(static_cast<ICollectionClient*>(b), IID_IMessageSink, &notices));
    EXPECT_EQ(kmsgFinished, notices->handleMessage(nullptr, kgdbCltnClosed, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(kmsgFinished, notices->handleMessage(nullptr, kgdbCltnRecordAdded, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(kmsgFinished, notices->handleMessage(nullptr, kmsgPeerGone, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(kcomSuccess, b->close());
    // Four things that end or follow the end, a closing notice, a late change, a lost peer and a
    // close, give one closing event. On the wire there is only the message about the listener list
    // and no close request.
    EXPECT_EQ((std::vector<std::string>{"hasClosed b 7"}), events.take());
    EXPECT_EQ((std::vector<unsigned>{kgdbCltnListenerList}), wireB->take());
    EXPECT_EQ(kcomSuccess, a->close());
    // The recorder was declared after the proxies and is destroyed before them, so it has to be
    // taken off while both still exist.
    stopListening(b, IID_ICollectionListener, events);
    stopListening(b, IID_IClosingListener, events);
  });
}

}  // namespace

namespace {

// A collection server of the catalog's category tree, made as the catalog
// server hands one out for 'NCOL'.
CInterfacePtr<IMessageSink> categoriesOf(IMessageSink* catalog) {
  // Sends the same request as the fixture does for its records, with the category table in the
  // query. It needs an open catalog and the session, so it can be called only from within a
  // withCollection body.
  tPack request = newPack();
  request->putBool("CFAL"_4cc, 0);
  request->putPack("MURY"_4cc, everything(kgdbCategoryTable));
  CInterfacePtr<IUnknown> made;
  CInterfacePtr<IMessageSink> sink;
  EXPECT_EQ(kcomSuccess, catalog->handleMessage(nullptr, "NCOL"_4cc, request, nullptr, nullptr, &made)) << takeError();
  EXPECT_TRUE(interfaceOf(made, IID_IMessageSink, &sink));
  return sink;
}

}  // namespace

// The category operations through a proxy: adds hand back the new ID, the
// changes reach the engine's tree, searches find what was added, the
// records' statistics count per category, and a request without its keys
// fails before anything changes.
TEST_F(CollectionProxyTest, CategoryOperationsChangeTheTreeThroughTheProxy) {
  withCollection([&] {
    CInterfacePtr<IMessageSink> tree = categoriesOf(catalog);
    ASSERT_TRUE(tree);
    CInterfacePtr<ICollectionClient> remote;
    ASSERT_EQ(1, CCollectionClient::newObject(7, LoopbackTarget::to(tree), &remote)) << takeError();
    CInterfacePtr<IDBCategories> categories;
    ASSERT_TRUE(interfaceOf(static_cast<ICollectionClient*>(remote), IID_IDBCategories, &categories));

    int trips = 0, coast = 0, folder = 0;
    ASSERT_EQ(kcomSuccess, categories->addCategory(0, CXString("Trips"), &trips)) << takeError();
    ASSERT_EQ(kcomSuccess, categories->addCategory(trips, CXString("Coast"), &coast)) << takeError();
    // Added below the first category and moved to parent 0 further down; 0 is the parent of the
    // top level, as in the first add.
    ASSERT_EQ(kcomSuccess, categories->addPathDirectoryCategory(trips, CXString("/photos/hills"), CXString("Hills"),
                                                                &folder))
        << takeError();
    EXPECT_TRUE(trips > 0 && coast > 0 && folder > 0 && coast != folder);
    ASSERT_EQ(kcomSuccess, categories->setCategoryName(coast, CXString("Seaside"))) << takeError();
    ASSERT_EQ(kcomSuccess, categories->setParentCategory(folder, 0)) << takeError();

    CInterfacePtr<IQuery> all;
    ASSERT_EQ(kcomSuccess, createQueryInstance(&all));
    all->setTable(CXString(kgdbCategoryTable));
    all->setSpecial(kQueryFindAll);
    CStdSet<int> found;
    ASSERT_EQ(kcomSuccess, categories->findCategoryIDs(all, 0, &found)) << takeError();
    EXPECT_TRUE(found.contains(trips) && found.contains(coast) && found.contains(folder));

    CInterfacePtr<IPack> pack;
    ASSERT_EQ(kcomSuccess, categories->getCategoryTreePack(&pack)) << takeError();
    ASSERT_TRUE(pack);

    CStdSet<int> asked;
    asked.add(trips);
    asked.add(coast);
    CStdMap<int, unsigned> counts;
    ASSERT_EQ(kcomSuccess, remote->getCategoryStatistics(asked, 0, &counts)) << takeError();
    // Starts at a value that no count here can have, so the 0 expected below must have been
    // written by the lookup.
    unsigned counted = 99;
    EXPECT_EQ(1, counts.get(coast, &counted));
    EXPECT_EQ(0u, counted) << "no record is assigned yet";

    ASSERT_EQ(kcomSuccess, categories->deleteCategory(coast)) << takeError();
    // The set still holds the deleted category from the first search. Without clearing it, a
    // search that adds to the set would seem to find that category again.
    found.clear();
    ASSERT_EQ(kcomSuccess, categories->findCategoryIDs(all, 0, &found));
    EXPECT_FALSE(found.contains(coast));

    // Sent to the server directly, because the proxy's own call has a name argument and could not
    // leave the key out. The parent is valid, so the missing name is the only cause for error 8.
    const tAnswer missing = ask("ADDC"_4cc, packOfLongs({{"CPID"_4cc, trips}}), tree);
    EXPECT_NE(kcomSuccess, missing.result);
    EXPECT_EQ(8u, missing.error) << "the name is missing";
    EXPECT_EQ(kcomSuccess, remote->close());
  });
}

// The category tree's changes made through one proxy reach the listeners of
// another with the keys each notice carries; a tree reset makes the other
// proxy ask for its count again, and a notice it cannot read is dropped.
TEST_F(CollectionProxyTest, CategoryChangesReachTheOtherProxysListeners) {
  withCollection([&] {
    CInterfacePtr<IMessageSink> tree = categoriesOf(catalog);
    ASSERT_TRUE(tree);
    CInterfacePtr<ICollectionClient> a, b;
    // Kept in a variable of its own, since the wire pointer taken from it is read until the end of
    // the body.
    CInterfacePtr<ITarget> toB = LoopbackTarget::to(tree);
    LoopbackTarget* const wireB = static_cast<LoopbackTarget*>(static_cast<ITarget*>(toB));
    ASSERT_EQ(1, CCollectionClient::newObject(7, LoopbackTarget::to(tree), &a)) << takeError();
    ASSERT_EQ(1, CCollectionClient::newObject(7, toB, &b)) << takeError();
    EventRecorder events;
    events.name(proxySource(b), "b");
    listen(b, IID_ICategoriesListener, events);
    CInterfacePtr<IDBCategories> categories;
    ASSERT_TRUE(interfaceOf(static_cast<ICollectionClient*>(a), IID_IDBCategories, &categories));

    int trips = 0, coast = 0, seeAlso = 0;
    ASSERT_EQ(kcomSuccess, categories->addCategory(0, CXString("Trips"), &trips)) << takeError();
    ASSERT_EQ(kcomSuccess, categories->addCategory(trips, CXString("Coast"), &coast)) << takeError();
    // A related category is an entry of its own below the first one and points at the second. It
    // has its own ID, which its event carries after the parent's and the target's.
    ASSERT_EQ(kcomSuccess, categories->addRelatedCategory(trips, coast, CXString("See"), &seeAlso)) << takeError();
    ASSERT_EQ(kcomSuccess, categories->setCategoryName(coast, CXString("Seaside"))) << takeError();
    ASSERT_EQ(kcomSuccess, categories->setParentCategory(coast, 0)) << takeError();
    ASSERT_EQ(kcomSuccess, categories->setRelatedCategory(coast, trips)) << takeError();
    ASSERT_EQ(kcomSuccess, categories->setPathDirectoryCategory(coast, CXString("/photos/coast"))) << takeError();
    ASSERT_EQ(kcomSuccess, categories->deleteCategory(coast)) << takeError();
    const std::string t = std::to_string(trips), c = std::to_string(coast);
    // Each add also tells of the (empty) assignments of the new category.
    EXPECT_EQ((std::vector<std::string>{
                  "recordAssignmentChanged b 7", "categoryAdded b 7 0 " + t + " 1 Trips",
                  "recordAssignmentChanged b 7", "categoryAdded b 7 " + t + " " + c + " 1 Coast",
                  "recordAssignmentChanged b 7",
                  "relatedCategoryAdded b 7 " + t + " " + c + " " + std::to_string(seeAlso) + " See",
                  "categoryRenamed b 7 " + c + " Seaside", "categoryChangedParent b 7 " + c + " 0",
                  "categoryChangedToRelated b 7 " + c + " " + t, "categoryChangedType b 7 " + c + " 24",
                  "categoryDeleted b 7 " + c}),
              events.take());

    // Gives the second proxy a known count and clears the wire. The tree reset below must make it
    // forget that count, and the renewed request shows that it did.
    unsigned records = 0;
    ASSERT_EQ(kcomSuccess, b->countRecords(&records));
    wireB->take();
    // The collection server listens to the engine through this interface. Calling it directly
    // sends out notices without a change in the tree, so the IDs may be made up: 40 is passed on
    // like the real one.
    CInterfacePtr<ICategoriesListener> engineSide;
    ASSERT_TRUE(interfaceOf(tree, IID_ICategoriesListener, &engineSide));
    CStdSet<int32> assigned;
    assigned.add(trips);
    assigned.add(40);
    EXPECT_EQ(kcomSuccess, engineSide->recordAssignmentChanged(0, 7, assigned));
    EXPECT_EQ(kcomSuccess, engineSide->categoryTreeReset(0, 7));
    ASSERT_EQ(kcomSuccess, b->countRecords(&records));
    EXPECT_EQ((std::vector<unsigned>{kgdbCltnCount}), wireB->take()) << "the reset made the count unknown";

    CInterfacePtr<IMessageSink> notices;
    ASSERT_TRUE(interfaceOf(static_cast<ICollectionClient*>(b), IID_IMessageSink, &notices));
    // An added category with nothing but its ID lacks the other keys that its event needs. The
    // proxy answers success and tells its listeners nothing. An assignment notice without any pack
    // is different: it is told, with an empty list of categories.
    EXPECT_EQ(kcomSuccess, notices->handleMessage(nullptr, kgdbCatAdd, packOfLongs({{kgdbCatIDKey, 5}}), nullptr,
                                                  nullptr, nullptr));
    EXPECT_EQ(kcomSuccess,
              notices->handleMessage(nullptr, kgdbCatAssignmentChanged, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ((std::vector<std::string>{"recordAssignmentChanged b 7 " + std::to_string(trips) + " 40",
                                        "categoryTreeReset b 7", "recordAssignmentChanged b 7"}),
              events.take());
    stopListening(b, IID_ICategoriesListener, events);
    EXPECT_EQ(kcomSuccess, a->close());
    EXPECT_EQ(kcomSuccess, b->close());
  });
}

// The records' category statistics ask the catalog server for the user's
// permission queries until that succeeds once, and then keep them: a
// refused fetch fails the request, the next one tries again, and later
// requests no longer ask.
TEST_F(CollectionProxyTest, StatisticsKeepThePermissionQueriesOnceFetched) {
  withCollection([&] {
    CInterfacePtr<IMessageSink> tree = categoriesOf(catalog);
    ASSERT_TRUE(tree);
    // Builds the request by hand so that it goes to the server without a proxy between them. The
    // reply has one count for each category asked, in a list.
    const auto statistics = [&] {
      tPack request = packOfLongs({{kgdbCatFlagsKey, 0}});
      int asked[] = {1, 2};
      request->putLongArray(kgdbCatIDKey, asked, 2);
      return ask(kgdbCatStatistics, request, tree);
    };
    // Without a users catalog only an administrator gets the queries.
    user.loggedIn = 0;
    const tAnswer refused = statistics();
    EXPECT_NE(kcomSuccess, refused.result);
    EXPECT_EQ(unsigned(kgdbErrNoCatalogObject), refused.error);
    user.loggedIn = 1;
    ASSERT_EQ(kcomSuccess, statistics().result) << takeError();
    // The same user state that was refused at first. Success now shows that the queries were not
    // fetched again, since a new fetch would end in the same error.
    user.loggedIn = 0;
    const tAnswer kept = statistics();
    ASSERT_EQ(kcomSuccess, kept.result) << kept.error;
    std::vector<int> counts;
    ASSERT_TRUE(gdbLongArrayOf(kept.reply, kgdbCatCountsKey, &counts));
    EXPECT_EQ((std::vector<int>{0, 0}), counts);
  });
}

namespace {

// An administrator whose rights the catalog server reads once for each
// fetch of the permission queries: it counts the reads and makes the first
// one slow, so that requests arriving meanwhile meet a fetch in progress.
class tCountedAdministrator final : public FakeUserInfo {
 public:
  tResultCode getLoggedIn(int* known, int* value) override {
    // The increment is atomic, so exactly one call sees 1 and sleeps, however many threads arrive.
    // The count is raised before the sleep, so a second fetch started meanwhile is counted too.
    if (++asked == 1) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return FakeUserInfo::getLoggedIn(known, value);
  }
  std::atomic<int> asked{0};
};

}  // namespace

// Statistics requests that arrive at once before the permission queries
// were fetched fetch them once between them, and all succeed.
TEST_F(CollectionProxyTest, ConcurrentFirstStatisticsRequestsFetchThePermissionQueriesOnce) {
  withCollection([&] {
    CInterfacePtr<IMessageSink> tree = categoriesOf(catalog);
    ASSERT_TRUE(tree);
    // A separate user, so that the count starts at 0 after the tree's collection was made by the
    // fixture's user. It lives in the body, which joins all threads before it ends.
    tCountedAdministrator administrator;
    administrator.context = &context;
    administrator.loggedIn = 1;
    constexpr int kRequests = 8;
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int index = 0; index < kRequests; ++index) {
      threads.emplace_back([&] {
        // Each thread opens its own session, since the scope opened by the fixture belongs to the
        // thread that runs the body.
        const SessionScope session(&administrator);
        tPack request = packOfLongs({{kgdbCatFlagsKey, 0}});
        int asked[] = {1};
        request->putLongArray(kgdbCatIDKey, asked, 1);
        // Failures are counted in an atomic and checked after the join, where the one expectation
        // covers all eight requests.
        if (ask(kgdbCatStatistics, request, tree).result != kcomSuccess) ++failed;
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(0, failed.load());
    // One reading of the login state means one fetch. Two or more would mean that requests which
    // met a running fetch had started their own instead of using its result.
    EXPECT_EQ(1, administrator.asked.load());
  });
}

// ---- Frames of records

namespace {

// Size of the record's data pack, and 0 for a null record, so that records answered as gone add
// nothing to a frame's sum.
unsigned dataBytesOf(IRecord* record) {
  tPack data;
  unsigned size = 0;
  if (record && succeeded(record->getDataPack(&data)) && data) data->getSize(&size);
  return size;
}

// The caption of the filled record `index`: every seventh is so long that
// two of them fill most of a frame.
std::string captionOf(int index) {
  // Of the default 40 the long ones are 3, 10, 17, 24, 31 and 38, each 100,000 times one letter: d
  // for 3, k for 10, and f for 31 since 31 % 26 is 5. All others are short texts such as "caption
  // 5".
  return index % 7 == 3 ? std::string(100000, char('a' + index % 26)) : "caption " + std::to_string(index);
}

// A collection server that answers every message as the real one does,
// but for its frames ('GRBa'): refused as an unknown request, as a server
// that predates them refuses them, when `spoil` is null; otherwise with
// the list of records that `spoil` makes of the real reply's.
class tAlteredFrames final : public CTestCounted<IMessageSink> {
 public:
  // Changes the list of records in place. It is called only for a frame request that the real
  // server answered with success.
  typedef std::function<void(IPack* records)> tSpoil;
  // One with the creator's reference handed over.
  static CInterfacePtr<IMessageSink> over(IMessageSink* real, tSpoil spoil = nullptr) {
    CInterfacePtr<IMessageSink> sink;
    auto* const made = new tAlteredFrames(real, std::move(spoil));
    sink = made;
    // The constructor leaves one reference for the creator. The returned pointer has taken its own
    // by now, so this one is given up and the object lives exactly as long as its users hold it.
    made->Release();
    return sink;
  }
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* data, ITarget* caller, IPack** reply,
                            IUnknown** created) override {
    // Refuses without asking the real server, and records the same error that the server gives for
    // a code it does not know. That error is what the proxy goes by.
    if (code == kgdbCltnGetRecords && !m_spoil) return comResultOf(uerNoError(kgdbErrUnknownListenerCommand));
    const tResultCode result = m_real->handleMessage(user, code, data, caller, reply, created);
    tPack records;
    if (code == kgdbCltnGetRecords && result == kcomSuccess &&
        succeeded((*reply)->getPack(kgdbCltnRecordsKey, &records))) {
      // Afterwards the list is put back under its key, so the reply carries the change even if
      // getPack handed out a copy. A frame request through this sink has to offer a reply slot.
      m_spoil(records);
      (*reply)->putPack(kgdbCltnRecordsKey, records);
    }
    return result;
  }
  tResultCode setConnectionMgrServices(IConnectionMgrServices*, int) override { return kcomSuccess; }

 private:
  tAlteredFrames(IMessageSink* real, tSpoil spoil)
      : CTestCounted(IID_IMessageSink), m_real(real), m_spoil(std::move(spoil)) {}
  // The object was made with new and deletes itself when the last reference goes, which also lets
  // go of the real server.
  void released(u32 count) override {
    if (count == 0) delete this;
  }

  CInterfacePtr<IMessageSink> m_real;
  tSpoil m_spoil;
};

}  // namespace

class CollectionFramesTest : public CollectionProxyTest {
 protected:
  // The three records and `count` more, each with its caption; `viewedBy`
  // gives every second of them a view permission of that user alone.
  void withRecords(const std::function<void()>& body, const char* viewedBy = nullptr, int count = 40) {
    // Hands the adding of records to withCollection as its fill, so the records exist before the
    // collection is made. The filled record `index` has its ID at ids[3 + index].
    withCollection(body, [&](ITable* records) {
      // Field numbers belong to the catalog just made, so they are looked up in its table and are
      // valid only inside the body. Until then both members are 0, and nameAndCaption has nothing
      // useful to give.
      nameID = fieldID(records, g_fidRecordName);
      captionID = fieldID(records, g_fidCaption);
      for (int index = 0; index < count; ++index) {
        CInterfacePtr<IRecord> record;
        ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
        record->putString(nameID, CXString(("R" + std::to_string(index)).c_str()));
        record->putString(captionID, CXString(captionOf(index).c_str()));
        if (viewedBy && index % 2 == 0) giveViewPermission(record, viewedBy);
        int id = 0;
        ASSERT_EQ(kcomSuccess, records->addRecord(record, &id, nullptr)) << takeError();
        ids.push_back(id);
      }
    });
  }
  static void giveViewPermission(IRecord* record, const char* holder) {
    CPermissions set;
    tPack permissions, external;
    unsigned size = 0;
    ASSERT_EQ(1, set.addAssignmentRemovement(CXString(holder), "Perm"_4cc, CXString("$ViewItem")));
    ASSERT_EQ(1, set.getPack(&permissions));
    // The copy is what gets swapped, so the pack that the permission set handed out stays as it
    // was. The swap comes before the size and the bytes are read, because the swapped form is the
    // one stored in the record.
    ASSERT_EQ(kcomSuccess, permissions->createCopy(&external));
    ASSERT_EQ(kcomSuccess, external->swap(1));
    external->getSize(&size);
    std::vector<unsigned char> bytes(size);
    external->copyToBuffer(bytes.data(), &size);
    ASSERT_EQ(kcomSuccess, record->putBinary(kRecordPermissions, bytes.data(), int(size)));
  }
  // The records of `wanted` read frame by frame from the first ID on, each
  // ID answered once; the records each frame answered into `frames`.
  std::vector<CInterfacePtr<IRecord>> framed(ICollectionRecordBatch* batch, const std::vector<int>& wanted,
                                             const CStdSet<unsigned>& fields, std::vector<unsigned>* frames) {
    // Walks the list the way a client does: each call offers all IDs still open, the server
    // answers as many from the front as fit, and the next call starts behind them. With 43 IDs and
    // a first answer of 20 the second call would offer 23. An empty list makes no call at all.
    std::vector<CInterfacePtr<IRecord>> read;
    std::vector<tBatchRecord> frame(wanted.size());
    for (unsigned done = 0; done < wanted.size();) {
      unsigned answered = 0;
      EXPECT_EQ(kcomSuccess, batch->getRecordsByID(wanted.data() + done, unsigned(wanted.size()) - done, fields,
                                                   frame.data(), &answered))
          << takeError();
      // An answer of nothing would repeat the same call forever. Leaving early makes the result
      // shorter than the list, which the callers check.
      if (answered == 0) break;
      unsigned bytes = 0;
      for (unsigned index = 0; index < answered; ++index) {
        EXPECT_EQ(wanted[done + index], frame[index].id);
        bytes += dataBytesOf(frame[index].record);
        // Gone records are kept as null entries, so that read[i] still belongs to wanted[i].
        read.push_back(frame[index].record);
      }
      // A single record larger than the bound still has to be delivered, so the bound holds only
      // for frames of two records or more.
      EXPECT_TRUE(answered == 1 || bytes <= kCollectionRecordFrameBytes) << bytes << " bytes in " << answered;
      frames->push_back(answered);
      done += answered;
    }
    return read;
  }
  // The record of `id` as 'GRID' reads it, or null when the engine has it
  // for no record of the collection.
  static CInterfacePtr<IRecord> single(ICollectionClient* proxy, int id, const CStdSet<unsigned>& fields) {
    CInterfacePtr<IRecord> record;
    // A failure is accepted only with error 8008, and taking the error here keeps it from being
    // pending for the next call. Any other error fails the expectation but still gives null.
    if (comFailed(proxy->getRecordByID(id, fields, &record))) {
      EXPECT_EQ(8008u, takeError()) << id;
    }
    return record;
  }
  CStdSet<unsigned> nameAndCaption() const {
    CStdSet<unsigned> fields;
    fields.add(nameID);
    fields.add(captionID);
    return fields;
  }

  static constexpr unsigned kRecordPermissions = 0xFFFFFFFC;
  unsigned nameID = 0, captionID = 0;
};

// Frames answer every ID, record for record and byte for byte, as the
// one-record request does, with a frame's bytes within its bound: for no
// record, one, as many as the first frame of them all holds, one more
// (which takes a second frame), and all of them, with some fields and with
// none.
TEST_F(CollectionFramesTest, FramesAnswerEveryRecordAsTheOneRecordRequestDoes) {
  withRecords([&] {
    LoopbackTarget* wire = nullptr;
    CInterfacePtr<ICollectionClient> remote = proxy(&wire);
    CInterfacePtr<ICollectionRecordBatch> batch;
    ASSERT_TRUE(interfaceOf(static_cast<ICollectionClient*>(remote), IID_ICollectionRecordBatch, &batch));
    for (const CStdSet<unsigned>& fields : {nameAndCaption(), CStdSet<unsigned>()}) {
      std::vector<unsigned> frames;
      // A first pass over all records finds out how many the first frame holds, and the sizes
      // tried below are built around that number instead of a fixed one.
      framed(batch, ids, fields, &frames);
      // The captions fill several frames; the records without them, one.
      ASSERT_EQ(fields.isEmpty(), frames.size() == 1) << frames.size();
      const unsigned frame = frames[0];
      for (const size_t count : {size_t(0), size_t(1), size_t(frame), size_t(frame) + 1, ids.size()}) {
        // Without fields all 43 records fit one frame, so one more than a frame would be 44 and
        // there is no such record to ask for.
        if (count > ids.size()) continue;
        SCOPED_TRACE(std::to_string(count) + " records, " + std::to_string(fields.size()) + " fields");
        const std::vector<int> wanted(ids.begin(), ids.begin() + long(count));
        frames.clear();
        wire->take();
        const std::vector<CInterfacePtr<IRecord>> read = framed(batch, wanted, fields, &frames);
        ASSERT_EQ(wanted.size(), read.size());
        if (count == frame) {
          EXPECT_EQ(std::vector<unsigned>{frame}, frames);
        } else if (count == frame + 1) {
          // The record that no longer fits comes alone in a second frame.
          EXPECT_EQ((std::vector<unsigned>{frame, 1}), frames);
        }
        // One message for each frame and none besides, so for no records the wire is empty. The
        // requests for single records further down also use this wire, which is why it is emptied
        // before each round.
        EXPECT_EQ(std::vector<unsigned>(frames.size(), kgdbCltnGetRecords), wire->take());
        for (size_t index = 0; index < wanted.size(); ++index) {
          EXPECT_EQ(recordForm(single(remote, wanted[index], fields)), recordForm(read[index])) << wanted[index];
        }
      }
    }
    EXPECT_EQ(kcomSuccess, remote->close());
  });
}

// A frame of more records than the server reads from the engine at once
// (128) answers each as the one-record request does, records deleted on
// either side of such a boundary among them.
TEST_F(CollectionFramesTest, AFrameOfManyEngineReadsAnswersAsTheOneRecordRequestDoes) {
  withRecords(
      [&] {
        LoopbackTarget* wire = nullptr;
        CInterfacePtr<ICollectionClient> remote = proxy(&wire);
        CInterfacePtr<ICollectionRecordBatch> batch;
        ASSERT_TRUE(interfaceOf(static_cast<ICollectionClient*>(remote), IID_ICollectionRecordBatch, &batch));
        // With reads of 128 the blocks are 0 to 127, 128 to 255 and 256 to 302. The deleted
        // records are the last of the first block and the first of the two others, where a shift
        // by one would give records to the wrong IDs.
        for (const size_t index : {size_t(127), size_t(128), size_t(256)}) {
          ASSERT_EQ(kcomSuccess, table->deleteRecord(ids[index])) << takeError();
        }
        CStdSet<unsigned> name;
        name.add(nameID);
        std::vector<unsigned> frames;
        const std::vector<CInterfacePtr<IRecord>> read = framed(batch, ids, name, &frames);
        ASSERT_EQ(ids.size(), read.size());
        // Only names are asked, so the long captions do not count and all 303 records fit one
        // frame. That is what makes the server read several blocks for it.
        EXPECT_EQ(std::vector<unsigned>{unsigned(ids.size())}, frames);
        for (size_t index = 0; index < ids.size(); ++index) {
          EXPECT_EQ(recordForm(single(remote, ids[index], name)), recordForm(read[index])) << ids[index];
        }
        EXPECT_FALSE(read[128]);
        EXPECT_TRUE(read[129]);
        EXPECT_EQ(kcomSuccess, remote->close());
      },
      nullptr, 300);
}

// A record deleted between two frames is answered as gone, and one changed
// between them as it is at the second frame's read, as the one-record
// request answers both; an ID the collection never held is gone too.
TEST_F(CollectionFramesTest, ARecordGoneOrChangedBetweenFramesIsAnsweredAsItIsThen) {
  withRecords([&] {
    LoopbackTarget* wire = nullptr;
    CInterfacePtr<ICollectionClient> remote = proxy(&wire);
    CInterfacePtr<ICollectionRecordBatch> batch;
    ASSERT_TRUE(interfaceOf(static_cast<ICollectionClient*>(remote), IID_ICollectionRecordBatch, &batch));
    std::vector<int> wanted = ids;
    // Lies beyond the last ID given out, so no record of the collection has it. It is the last of
    // the 44 IDs and is reached only by the final frame.
    wanted.push_back(ids.back() + 1000);
    std::vector<tBatchRecord> frame(wanted.size());
    unsigned first = 0;
    ASSERT_EQ(kcomSuccess,
              batch->getRecordsByID(wanted.data(), unsigned(wanted.size()), nameAndCaption(), frame.data(), &first));
    // Makes sure that both records picked next are still unread and real: with first at most 41
    // the changed one is at most index 42, and the made-up ID is at 43.
    ASSERT_LT(first + 2, wanted.size());
    const int deleted = wanted[first], changed = wanted[first + 1];
    ASSERT_EQ(kcomSuccess, table->deleteRecord(deleted)) << takeError();
    CInterfacePtr<IRecord> change;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&change));
    change->putString(captionID, CXString("changed"));
    ASSERT_EQ(kcomSuccess, table->updateRecord(changed, change, nullptr)) << takeError();
    std::vector<unsigned> frames;
    // Starts at the deleted record, so rest[0] is the deleted one and rest[1] the changed one.
    const std::vector<int> rest(wanted.begin() + first, wanted.end());
    const std::vector<CInterfacePtr<IRecord>> read = framed(batch, rest, nameAndCaption(), &frames);
    ASSERT_EQ(rest.size(), read.size());
    EXPECT_FALSE(read.front()) << "deleted";
    EXPECT_FALSE(read.back()) << "never there";
    CXString caption;
    ASSERT_TRUE(read[1]);
    ASSERT_EQ(kcomSuccess, read[1]->getString(captionID, &caption));
    EXPECT_EQ("changed", utf8Of(caption));
    for (size_t index = 0; index < rest.size(); ++index) {
      EXPECT_EQ(recordForm(single(remote, rest[index], nameAndCaption())), recordForm(read[index])) << rest[index];
    }
    EXPECT_EQ(kcomSuccess, remote->close());
  });
}

// Of the records a user may view only some: the others are answered as
// gone, nothing of them in the reply, as the one-record request refuses
// them.
TEST_F(CollectionFramesTest, ARecordTheUserMayNotViewNeverLeavesTheServer) {
  withRecords(
      [&] {
        LoopbackTarget* wire = nullptr;
        CInterfacePtr<ICollectionClient> remote = proxy(&wire);
        // As administrator the user would see everything. With the flag cleared the view
        // permissions stored in the records decide.
        user.loggedIn = 0;
        // Leaves out the first three records, which were added without a permission. From here on
        // even indexes may be viewed by this user and odd ones may not.
        const std::vector<int> filled(ids.begin() + 3, ids.end());
        tPack request = newPack(), fieldList = newPack(), records;
        std::vector<int> wanted = filled;
        // The request is built by hand so that the raw reply can be looked at. Through the proxy a
        // gone record is only a null, which would not show whether the server had sent more than
        // that.
        request->putLong(kgdbCltnRecordsVersionKey, kgdbCltnRecordsVersion);
        request->putLongArray(kgdbCltnIDListKey, wanted.data(), unsigned(wanted.size()));
        // An empty list of fields keeps the records small.
        fieldList->putLongArray(kgdbCltnFieldIDsKey, nullptr, 0);
        request->putPack(kgdbCltnFieldListKey, fieldList);
        const tAnswer answer = ask(kgdbCltnGetRecords, request);
        ASSERT_EQ(kcomSuccess, answer.result) << answer.error;
        ASSERT_EQ(kcomSuccess, answer.reply->getPack(kgdbCltnRecordsKey, &records));
        unsigned answered = 0;
        records->countItems(&answered);
        ASSERT_LT(0u, answered);
        for (unsigned index = 0; index < answered; ++index) {
          tPack element;
          unsigned keys = 0;
          ASSERT_EQ(kcomSuccess, records->getIndPack(index, &element));
          element->countItems(&keys);
          if (index % 2 == 1) {
            EXPECT_TRUE(hasKey(element, kgdbCltnGoneKey)) << index;
            EXPECT_EQ(2u, keys) << "an ID and that it is gone, nothing more";
          } else {
            EXPECT_FALSE(hasKey(element, kgdbCltnGoneKey)) << index;
          }
        }
        CInterfacePtr<ICollectionRecordBatch> batch;
        ASSERT_TRUE(interfaceOf(static_cast<ICollectionClient*>(remote), IID_ICollectionRecordBatch, &batch));
        std::vector<unsigned> frames;
        const std::vector<CInterfacePtr<IRecord>> read = framed(batch, filled, nameAndCaption(), &frames);
        ASSERT_EQ(filled.size(), read.size());
        for (size_t index = 0; index < filled.size(); ++index) {
          EXPECT_EQ(index % 2 == 0, bool(read[index])) << index;
          EXPECT_EQ(recordForm(single(remote, filled[index], nameAndCaption())), recordForm(read[index])) << index;
        }
        // Set back before the proxy is closed, so that the rest of the body runs with the rights
        // it began with.
        user.loggedIn = 1;
        EXPECT_EQ(kcomSuccess, remote->close());
      },
      "U:ann");
}

// A server that does not know frames (or not the version asked) refuses
// them as an unknown request; the proxy then asks it for one record at a
// time from that refusal on, and answers as the frames would.
TEST_F(CollectionFramesTest, AServerWithoutFramesIsAskedForOneRecordAtATime) {
  withRecords([&] {
    tPack request = newPack();
    std::vector<int> wanted = ids;
    // One version above the known one has to be refused with the same error as an unknown request,
    // so that the proxy can treat both cases alike.
    request->putLong(kgdbCltnRecordsVersionKey, kgdbCltnRecordsVersion + 1);
    request->putLongArray(kgdbCltnIDListKey, wanted.data(), unsigned(wanted.size()));
    const tAnswer later = ask(kgdbCltnGetRecords, request);
    EXPECT_NE(kcomSuccess, later.result);
    EXPECT_EQ(unsigned(kgdbErrUnknownListenerCommand), later.error);

    // One ID the collection never held: one request alone answers it gone
    // as a frame does.
    wanted.push_back(ids.back() + 1000);
    CInterfacePtr<IMessageSink> older = tAlteredFrames::over(collection);
    CInterfacePtr<ITarget> target = LoopbackTarget::to(older);
    LoopbackTarget* const wire = static_cast<LoopbackTarget*>(static_cast<ITarget*>(target));
    CInterfacePtr<ICollectionClient> remote;
    ASSERT_EQ(1, CCollectionClient::newObject(7, target, &remote)) << takeError();
    CInterfacePtr<ICollectionRecordBatch> batch;
    ASSERT_TRUE(interfaceOf(static_cast<ICollectionClient*>(remote), IID_ICollectionRecordBatch, &batch));
    wire->take();
    std::vector<unsigned> frames;
    const std::vector<CInterfacePtr<IRecord>> read = framed(batch, wanted, nameAndCaption(), &frames);
    // Each call answers one record, the first included: it tries a frame, is refused and then asks
    // for its single record within the same call.
    EXPECT_EQ(std::vector<unsigned>(wanted.size(), 1), frames);
    // For 44 IDs the wire shows 45 messages, one refused frame request followed by 44 requests for
    // one record. A second frame request would mean that the proxy had forgotten the refusal.
    std::vector<unsigned> sent(wanted.size() + 1, kgdbCltnGetRecord);
    sent[0] = kgdbCltnGetRecords;
    EXPECT_EQ(sent, wire->take());
    ASSERT_EQ(wanted.size(), read.size());
    EXPECT_FALSE(read.back());
    for (size_t index = 0; index < wanted.size(); ++index) {
      EXPECT_EQ(recordForm(single(remote, wanted[index], nameAndCaption())), recordForm(read[index])) << index;
    }
    EXPECT_EQ(kcomSuccess, remote->close());
  });
}

// A reply that answers nothing, another ID than asked or more IDs than
// asked is refused with error 8, and the caller gets no record.
TEST_F(CollectionFramesTest, AFrameThatDoesNotAnswerTheIDsAskedIsRefused) {
  withRecords([&] {
    // Three ways to spoil the reply to a request for one ID: an empty list, the right number of
    // records with the wrong ID, and the right record twice.
    const std::vector<std::pair<const char*, tAlteredFrames::tSpoil>> spoils = {
        {"no record", [](IPack* records) { records->initList(); }},
        {"another ID",
         [](IPack* records) {
           tPack element;
           records->getIndPack(0, &element);
           element->putLong(kgdbCltnRecordIDKey, -7);
           // The list is emptied and rebuilt from the changed element, so the change counts even
           // if getIndPack gave a copy.
           records->initList();
           records->appendPack(element);
         }},
        {"one more", [](IPack* records) {
           tPack element;
           records->getIndPack(0, &element);
           records->appendPack(element);
         }},
    };
    for (const auto& [name, spoil] : spoils) {
      SCOPED_TRACE(name);
      CInterfacePtr<IMessageSink> faulty = tAlteredFrames::over(collection, spoil);
      CInterfacePtr<ICollectionClient> remote;
      ASSERT_EQ(1, CCollectionClient::newObject(7, LoopbackTarget::to(faulty), &remote)) << takeError();
      CInterfacePtr<ICollectionRecordBatch> batch;
      ASSERT_TRUE(interfaceOf(static_cast<ICollectionClient*>(remote), IID_ICollectionRecordBatch, &batch));
      // Room for exactly the one record asked. The reply with one more has to be refused before
      // anything is written past this entry.
      std::vector<tBatchRecord> frame(1);
      // Starts at 9 so that the 0 expected below shows that the failing call reset it.
      unsigned answered = 9;
      EXPECT_EQ(kcomFailure, batch->getRecordsByID(ids.data(), 1, nameAndCaption(), frame.data(), &answered));
      EXPECT_EQ(unsigned(kgdbErrNoTable), takeError());
      EXPECT_EQ(0u, answered);
      // Not closed: closing would close the collection the next one uses.
    }
  });
}
