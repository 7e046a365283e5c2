// The multi-catalog collection's client proxy against a target of the
// test that records what it is sent and answers from a script: each
// operation's message, the form it is sent in and its request items, what
// the proxy takes from the replies, progress and cancellation through the
// progress client, a proxy without target, and the pushes it takes and
// refuses.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "ICollectionClient.h"
#include "IQuery.h"
#include "LoopbackTarget.h"
#include "TestErrors.h"
#include "TestProgress.h"
#include "comsComponentsFactory.h"
#include "multicatalog/SuperCollectionClient.h"
#include "multicatalog/SuperCollectionPacks.h"
#include "multicatalog/SuperCollectionTestSupport.h"
#include "remotecatalogs/CollectionClient.h"
#include "tables/ProgressHelpers.h"
#include "tables/ServerTargetList.h"

namespace {

typedef CInterfacePtr<IPack> tPack;

tPack newPack() {
  tPack pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

// Turns a code into its four characters, highest byte first, so that a failed comparison shows
// text: 0x41424344 gives "ABCD".
std::string codeText(unsigned code) { return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)}; }

// A null pack and a failed lookup both count as not having the key, so callers need not check for
// either first.
bool hasKey(IPack* pack, u32 key) {
  int has = 0;
  return pack && succeeded(pack->hasKey(key, &has)) && has;
}

// A server's end for a proxy: it records every message, answers a
// listener registration with its ID and every other message it waits for
// with the reply the test gave for its code (an empty pack without one),
// and tells its peer ID.
class RecordingSendTarget final : public ITarget {
 public:
  // One message as the proxy sent it. The first two flags tell the form it was sent in: as a long
  // task or not, and waited for or not.
  struct tSent {
    unsigned code;
    bool longTask;
    bool waited;
    bool wantsReply;
    CInterfacePtr<IMessageSink> progressSink;
    tPack request;
  };

  explicit RecordingSendTarget(int peerID = 1) : m_peerID(peerID) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    // A refused interface leaves the caller's pointer untouched; a granted one is counted like any
    // other reference.
    if (iid != IID_IUnknown && iid != IID_ITarget) return kcomNoInterface;
    *out = static_cast<ITarget*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  // Counts but never deletes, because the tests keep these targets on the stack or as a fixture
  // member. A target must therefore outlive the proxies that use it.
  u32 Release() override { return --m_references; }

  // The three ways of sending all end in record() and differ only in the flags they pass. The
  // target and the last number are not recorded.
  tResultCode sendAndWait(unsigned code, IPack* data, IMessageSink* sink, IPack** reply, ITarget**, unsigned) override {
    return record(code, data, sink, reply, false, true);
  }
  tResultCode sendAndWait_longTask(unsigned code, IPack* data, IMessageSink* sink, IPack** reply, ITarget**,
                                   unsigned) override {
    return record(code, data, sink, reply, true, true);
  }
  // Passes no place for a reply, so record() stops after noting the message.
  tResultCode sendAndForget(unsigned code, IPack* data, IMessageSink* sink) override {
    return record(code, data, sink, nullptr, false, false);
  }
  tResultCode sendForceQuit() override { return kcomFailure; }
  tResultCode isConnected(int* answer) override {
    *answer = 1;
    return kcomSuccess;
  }
  tResultCode getConnectionManager(IConnectionManager**) override { return kcomFailure; }
  // The ID by which a proxy names its counterpart on the server; the clone test reads it back from
  // the request.
  tResultCode getPeerTargetID(int* id) override {
    *id = m_peerID;
    return kcomSuccess;
  }
  tResultCode getAddressString(CXString*) override { return kcomFailure; }
  tResultCode getHostAddressString(CXString*) override { return kcomFailure; }

  // What was sent since the last call but listener-list messages.
  std::vector<tSent> take() {
    std::vector<tSent> taken;
    for (tSent& one : sent) {
      // Keeps the listener traffic of the proxies out of the count, so that a test can ask for
      // exactly one message per operation.
      if (one.code != kscListenerList && one.code != "CTLS"_4cc) taken.push_back(one);
    }
    sent.clear();
    return taken;
  }

  // Looked up anew for each message, so a test can exchange or alter a reply half way through.
  std::map<unsigned, tPack> replies;
  std::vector<tSent> sent;

 private:
  tResultCode record(unsigned code, IPack* data, IMessageSink* sink, IPack** reply, bool longTask, bool waited) {
    tPack copy;
    // The request is copied at once, as the sender may change or reuse its pack after the call.
    // The sink is kept by reference, so a test can still talk to it after the operation has
    // returned.
    if (data) data->createCopy(&copy);
    sent.push_back({code, longTask, waited, reply != nullptr, CInterfacePtr<IMessageSink>(sink), copy});
    if (!reply) return kcomSuccess;
    int command = 0;
    // A registration is answered before the script is consulted, whatever its code; hasKey also
    // covers a message without data.
    if (hasKey(data, kgdbListCommandKey) && succeeded(data->getLong(kgdbListCommandKey, &command)) &&
        unsigned(command) == kgdbListRegister) {
      *reply = newPack().detach();
      (*reply)->putLong(kgdbListRegistrationKey, 1);
      return kcomSuccess;
    }
    // Each answer is a copy, so nothing the proxy does to it reaches the scripted pack. A code
    // without an entry gets an empty pack, not a failure.
    const auto found = replies.find(code);
    return found == replies.end() ? newPack()->createCopy(reply) : found->second->createCopy(reply);
  }

  const int m_peerID;
  u32 m_references = 0;
};

CStdVector<tItemIdentifier> someItems() {
  CStdVector<tItemIdentifier> items;
  items.add({3, 7});
  items.add({4, 9});
  return items;
}

class SuperCollectionClientTest : public SuperCollectionTest {
 protected:
  void SetUp() override {
    SuperCollectionTest::SetUp();
    // The tests below expect these numbers: an addition answers place 5, a removal place 2.
    target.replies[kscAddItem] = reply({{kscIndexKey, 5}, {kscNewCountKey, 8}});
    target.replies[kscRemoveItem] = reply({{kscIndexKey, 2}, {kscNewCountKey, 6}});
    for (const unsigned code : {kscAddItems, kscRemoveItems, kscLoad, kscCloneItems}) {
      target.replies[code] = reply({{kscNewCountKey, 7}});
    }
    tPack saved = newPack(), days = newPack(), ranges;
    saved->putString("File"_4cc, CXString("x.list"));
    target.replies[kscSave] = newPack();
    // The saved set is nested in the reply under a key of its own, so the proxy has to take it out
    // before handing it on.
    target.replies[kscSave]->putPack(kscSetPackKey, saved);
    const int counts[] = {4, 5, 6, 7, 8};
    // The cast is needed because putLongArray takes a pointer to non-const.
    days->putLongArray(kscDayCountsKey, const_cast<int*>(counts), 5);
    target.replies[kscDailyStatistics] = days;
    EXPECT_EQ(kcomSuccess, createListPackInstance(&ranges));
    // Two entries, shared by both statistics replies below; that is possible because each answer
    // is a copy.
    for (int index = 0; index < 2; ++index) ranges->appendPack(reply({{"Cont"_4cc, index}}));
    target.replies[kscFieldsWithStatistics] = ranges;
    target.replies[kscFieldStatistics] = ranges;
    ASSERT_EQ(1, CSuperCollectionClient::newObject(&target, &proxy)) << takeError();
    // Drops what creating the proxy has sent, so each test starts with an empty record.
    target.take();
  }
  void TearDown() override {
    // If SetUp failed there is no proxy. It is closed and released before the base fixture is
    // taken down.
    if (proxy) proxy->close();
    proxy = nullptr;
    SuperCollectionTest::TearDown();
  }
  static tPack reply(std::initializer_list<std::pair<u32, int>> items) {
    tPack pack = newPack();
    for (const auto& [key, value] : items) pack->putLong(key, value);
    return pack;
  }

  RecordingSendTarget target;
  CInterfacePtr<ISuperCollectionClient> proxy;
};

// ---- What each operation sends

TEST_F(SuperCollectionClientTest, EachOperationSendsItsMessageInItsFormWithItsItems) {
  // A second target with a different ID, so that the clone request can be told from one that names
  // the proxy's own counterpart.
  RecordingSendTarget other(42);
  CInterfacePtr<ISuperCollectionClient> source;
  ASSERT_EQ(1, CSuperCollectionClient::newObject(&other, &source));
  TestProgress progress;
  // Filled inside a lambda so that the set itself can be const.
  const CStdSet<_GUID> fields = [] {
    CStdSet<_GUID> made;
    made.add(g_fidRecordName);
    return made;
  }();
  CInterfacePtr<IQuery> query;
  ASSERT_EQ(kcomSuccess, createQueryInstance(&query));
  query->setTable(CXString("AssetRecords"));
  CStdPtrMap<int, IQuery*> queries;
  queries.put(3, query);
  tPack range = reply({{"Cont"_4cc, 9}});
  // `items` are keys the request must have and `absent` keys it must not have. The three flags
  // before them are, in order, long task, waited and progress sink.
  struct tCase {
    const char* name;
    std::function<tResultCode()> call;
    unsigned code;
    bool longTask;
    bool waited;
    bool progressSink;
    std::vector<u32> items;
    std::vector<u32> absent;
  };
  // The lambdas in the table capture these by reference and run only in the loop below, so they
  // are declared out here.
  unsigned position = 0;
  int removedAt = 0;
  unsigned counts[3] = {};
  CStdVector<tItemIdentifier> items = someItems();
  CStdPtrVector<IPack*> results;
  tPack set, values;
  const tCase cases[] = {
      {"save",
       [&] { return proxy->save(CXString("Mine"), 1, 3, &set); },
       kscSave,
       false,
       true,
       false,
       {kscSetNameKey, kscSharedKey, kscFlagKey},
       {}},
      {"load", [&] { return proxy->load(CXString("Mine")); }, kscLoad, false, true, false, {kscSetNameKey}, {}},
      {"move",
       [&] { return proxy->moveItem(2, 0); },
       kscMoveItem,
       false,
       true,
       false,
       {kscMoveFromKey, kscMoveToKey},
       {}},
      {"add one",
       [&] { return proxy->addItem(3, 7, &position); },
       kscAddItem,
       false,
       true,
       false,
       {kscCatalogKey, kscRecordKey},
       {}},
      {"add many",
       [&] { return proxy->addItems(items, &progress); },
       kscAddItems,
       false,
       true,
       true,
       {kscIdentifierPairsKey},
       {}},
      {"remove one",
       [&] { return proxy->removeItem(3, 7, &removedAt); },
       kscRemoveItem,
       false,
       true,
       false,
       {kscCatalogKey, kscRecordKey},
       {}},
      {"remove many",
       [&] { return proxy->removeItems(items); },
       kscRemoveItems,
       false,
       true,
       false,
       {kscIdentifierPairsKey},
       {}},
      {"clone", [&] { return proxy->cloneItemIDs(source); }, kscCloneItems, false, true, false, {kscTargetIDKey}, {}},
      {"values of items",
       [&] { return proxy->getItemFieldValues(&items, fields, &values); },
       kscFieldValues,
       false,
       true,
       false,
       {kscFieldsKey, kscRecordKey},
       {}},
      {"values of all",
       [&] { return proxy->getItemFieldValues(nullptr, fields, &values); },
       kscFieldValues,
       false,
       true,
       false,
       {kscFieldsKey},
       {kscRecordKey}},
      {"daily",
       [&] { return proxy->getDailyStatistics(g_fidRecordCreationDate, 86400, counts, 3); },
       kscDailyStatistics,
       false,
       true,
       false,
       {kscDateFieldKey, kscFirstDayKey, kscDaysKey},
       {}},
      {"fields with statistics",
       [&] { return proxy->getItemFieldsWithStatistics(fields, CXString("en"), &results); },
       kscFieldsWithStatistics,
       false,
       true,
       false,
       {kscLocaleKey, kscFieldsKey},
       {}},
      {"field statistics",
       [&] { return proxy->getItemFieldStatistics(range, &results); },
       kscFieldStatistics,
       false,
       true,
       false,
       {"Cont"_4cc},
       {}},
      {"record filter",
       [&] { return proxy->find(CXString("AssetRecords"), items, CXString("Set"), queries); },
       kscFilter,
       true,
       true,
       false,
       {kscRecordKey, kscSourceTableKey, kscFilterSetKey, kscQueriesKey},
       {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(kcomSuccess, c.call()) << takeError();
    const std::vector<RecordingSendTarget::tSent> sent = target.take();
    // Exactly one message for each operation: cloning, for example, must get the other proxy's ID
    // without a further question to this server.
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(codeText(c.code), codeText(sent[0].code));
    EXPECT_EQ(c.longTask, sent[0].longTask);
    EXPECT_EQ(c.waited, sent[0].waited);
    EXPECT_EQ(c.progressSink, bool(sent[0].progressSink));
    for (const u32 key : c.items) EXPECT_TRUE(hasKey(sent[0].request, key)) << codeText(key);
    for (const u32 key : c.absent) EXPECT_FALSE(hasKey(sent[0].request, key)) << codeText(key);
  }
  int targetID = 0;
  target.take();
  // The loop checks only that the keys are there; the clone and the save are sent again to check
  // the values under them.
  ASSERT_EQ(kcomSuccess, proxy->cloneItemIDs(source));
  ASSERT_EQ(kcomSuccess, target.take().at(0).request->getLong(kscTargetIDKey, &targetID));
  EXPECT_EQ(42, targetID) << "the other proxy's ID on the server";
  int shared = 0, flags = 0;
  ASSERT_EQ(kcomSuccess, proxy->save(CXString("Mine"), 1, 3, &set));
  // The vector from take() is gone after this statement; the copied pointer keeps the request
  // alive for the two reads.
  const tPack saveRequest = target.take().at(0).request;
  saveRequest->getBool(kscSharedKey, &shared);
  saveRequest->getLong(kscFlagKey, &flags);
  EXPECT_EQ(1, shared);
  EXPECT_EQ(3, flags);
  CXString file;
  ASSERT_TRUE(set);
  // The key is found directly in `set`, so the proxy has handed out the nested pack and not the
  // whole reply.
  EXPECT_EQ(kcomSuccess, set->getString("File"_4cc, &file));
  // Closed while `other`, its target, still exists.
  source->close();
}

// ---- What the proxy takes from the replies

TEST_F(SuperCollectionClientTest, PositionsAreFilledOnlyWhenAskedFor) {
  // 99 occurs in no scripted reply, so a position the proxy did not fill would show.
  unsigned position = 99;
  int removedAt = 99;
  ASSERT_EQ(kcomSuccess, proxy->addItem(3, 7, &position));
  EXPECT_EQ(5u, position);
  ASSERT_EQ(kcomSuccess, proxy->removeItem(3, 7, &removedAt));
  EXPECT_EQ(2, removedAt);
  // Without a position, a reply without one will do.
  target.replies[kscAddItem] = reply({{kscNewCountKey, 8}});
  target.replies[kscRemoveItem] = reply({{kscNewCountKey, 6}});
  EXPECT_EQ(kcomSuccess, proxy->addItem(3, 7, nullptr));
  EXPECT_EQ(kcomSuccess, proxy->removeItem(3, 7, nullptr));
  EXPECT_EQ(0u, takeError());
  // The same reply that was enough without a position now fails with error 8, and the variable
  // keeps the 5 from the first call.
  EXPECT_EQ(kcomFailure, proxy->addItem(3, 7, &position)) << "the position asked for is missing";
  EXPECT_EQ(8u, takeError());
  EXPECT_EQ(5u, position);
}

TEST_F(SuperCollectionClientTest, DailyCountsFillNoMoreThanTheDaysAskedFor) {
  unsigned counts[5] = {99, 99, 99, 99, 99};
  // No days and no array are a valid question: the message is still sent, and the five counts in
  // the reply are ignored.
  ASSERT_EQ(kcomSuccess, proxy->getDailyStatistics(g_fidRecordCreationDate, 0, nullptr, 0));
  EXPECT_EQ(1u, target.take().size()) << "asked, with no count read";
  ASSERT_EQ(kcomSuccess, proxy->getDailyStatistics(g_fidRecordCreationDate, 0, counts, 3));
  // The reply has five counts, but only the first three may be written; the last two keep their
  // 99.
  EXPECT_EQ((std::vector<unsigned>{4, 5, 6, 99, 99}), std::vector<unsigned>(counts, counts + 5));
  // Fewer counts than days: the rest are none.
  const int two[] = {1, 2};
  // Changes the scripted reply in place; the next question gets a copy with just two counts.
  target.replies[kscDailyStatistics]->putLongArray(kscDayCountsKey, const_cast<int*>(two), 2);
  ASSERT_EQ(kcomSuccess, proxy->getDailyStatistics(g_fidRecordCreationDate, 0, counts, 4));
  // Four days asked, two counts received: the third and fourth are set to 0, and the fifth lies
  // beyond the days asked for and keeps its 99.
  EXPECT_EQ((std::vector<unsigned>{1, 2, 0, 0, 99}), std::vector<unsigned>(counts, counts + 5));
}

TEST_F(SuperCollectionClientTest, FieldStatisticsAppendAndFieldsWithStatisticsStartAfresh) {
  CStdPtrVector<IPack*> results;
  // An entry that is there beforehand shows the difference: one call keeps it, giving 1 + 2 = 3
  // results, and the other removes it, leaving 2.
  results.add(reply({{"Cont"_4cc, 99}}));
  tPack range = reply({{"Cont"_4cc, 9}});
  ASSERT_EQ(kcomSuccess, proxy->getItemFieldStatistics(range, &results));
  EXPECT_EQ(3u, results.size());
  ASSERT_EQ(kcomSuccess, proxy->getItemFieldsWithStatistics(CStdSet<_GUID>(), CXString("en"), &results));
  EXPECT_EQ(2u, results.size());
}

TEST_F(SuperCollectionClientTest, AProgressOfAddedItemsHearsTheServerAndCancelsItThroughItsClient) {
  // Says "canceled" only once a caption has arrived, so the cancel expected at the end also
  // depends on the init before it having come through.
  class CancelingProgress : public TestProgress {
   public:
    tResultCode getCanceled(int* canceled) override {
      *canceled = !captions.empty();
      return kcomSuccess;
    }
  } progress;
  CStdVector<tItemIdentifier> items = someItems();
  ASSERT_EQ(kcomSuccess, proxy->addItems(items, &progress));
  // The recorded message holds its own reference to the sink, which is used here after addItems
  // has returned.
  const std::vector<RecordingSendTarget::tSent> sent = target.take();
  ASSERT_EQ(1u, sent.size());
  ASSERT_TRUE(sent[0].progressSink);
  // The server's progress object, as the sink makes it for its caller's
  // target, reaches the caller's progress, and hears its cancel.
  CInterfacePtr<IProgress> server;
  // Wraps the recorded sink as a target, so the progress object's messages go straight into the
  // proxy's progress client without a connection.
  ASSERT_EQ(1, createProgressServerForTarget(LoopbackTarget::answering(sent[0].progressSink), &server));
  ASSERT_EQ(kcomSuccess, server->init(CXString("Adding"), 1, 0));
  EXPECT_EQ(std::vector<std::string>{"Adding"}, progress.captions);
  int canceled = 0;
  ASSERT_EQ(kcomSuccess, server->getCanceled(&canceled));
  EXPECT_EQ(1, canceled);
}

// ---- Without a target

TEST_F(SuperCollectionClientTest, BeforeItsTargetEveryOperationFailsWith9) {
  // Made with new and not through newObject, which would give it a target at once.
  CSuperCollectionClient* const made = new CSuperCollectionClient;
  CInterfacePtr<ISuperCollectionClient> unbound;
  ASSERT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_ISuperCollectionClient, reinterpret_cast<void**>(&unbound)));
  // Gives up the reference from the creation; `unbound` holds its own from the query above and is
  // then the owner.
  made->ExternalRelease();
  TestProgress progress;
  CStdVector<tItemIdentifier> items = someItems();
  CStdSet<_GUID> fields;
  CStdPtrVector<IPack*> results;
  CStdPtrMap<int, IQuery*> queries;
  tPack set, values;
  unsigned count = 0, counts[2] = {};
  int mode = 0;
  // Several calls pass null or empty arguments. They must fail with the same error 9 as the
  // others, so the missing target is reported ahead of anything about the arguments.
  const std::vector<std::function<tResultCode()>> calls = {
      [&] { return unbound->save(CXString("Mine"), 0, 0, &set); },
      [&] { return unbound->load(CXString("Mine")); },
      [&] { return unbound->countItems(&count); },
      [&] { return unbound->getItemIdentifiers(0, 5, &items); },
      [&] { return unbound->moveItem(0, 1); },
      [&] { return unbound->addItem(1, 1, nullptr); },
      [&] { return unbound->addItems(items, &progress); },
      [&] { return unbound->removeItem(1, 1, nullptr); },
      [&] { return unbound->removeItems(items); },
      [&] { return unbound->cloneItemIDs(proxy); },
      [&] { return unbound->getItemFieldValues(nullptr, fields, &values); },
      [&] { return unbound->getDailyStatistics(g_fidRecordCreationDate, 0, counts, 2); },
      [&] { return unbound->getItemFieldsWithStatistics(fields, CXString("en"), &results); },
      [&] { return unbound->getItemFieldStatistics(nullptr, &results); },
      [&] { return unbound->setSortDirection(1); },
      [&] { return unbound->getSorting(&mode, static_cast<int*>(nullptr), nullptr); },
      [&] { return unbound->find(queries, 0); },
      [&] { return unbound->find(CXString("AssetRecords"), items, CXString(""), queries); },
      [&] { return unbound->findAll(); },
  };
  for (size_t index = 0; index < calls.size(); ++index) {
    EXPECT_EQ(kcomFailure, calls[index]()) << index;
    // Read after each call, so the code belongs to that call; the index tells which one, as the
    // calls have no names.
    EXPECT_EQ(9u, takeError()) << index;
  }
  // The addition failed before it began any progress.
  EXPECT_TRUE(progress.captions.empty());
}

// ---- Pushes and the sorting cache

TEST_F(SuperCollectionClientTest, ASortingThatCannotBeReadWholeIsAskedOfTheServerAgain) {
  tPack sorting = newPack(), list, good = newPack(), bad = newPack();
  ASSERT_EQ(kcomSuccess, createListPackInstance(&list));
  good->putGUID(kscFieldKey, g_fidRecordName);
  good->putLong(kscDirectionKey, 0);
  // This entry has a field but no direction, so the list can be read only up to its first entry.
  bad->putGUID(kscFieldKey, g_fidPixelX);
  list->appendPack(good);
  list->appendPack(bad);
  sorting->putLong(kscSortModeKey, 1);
  sorting->putLong(kscDirectionKey, 0);
  sorting->putPack(kscSortFieldsKey, list);
  target.replies[kscGetSorting] = sorting;
  CInterfacePtr<IMessageSink> pushes;
  ASSERT_EQ(kcomSuccess, proxy->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&pushes)));
  int mode = 0;
  CStdVector<tSortFieldDescriptor> fields;
  // The second round shows that nothing was kept from the first: it fails in the same way and
  // sends a message again.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(kcomFailure, proxy->getSorting(&mode, static_cast<int*>(nullptr), &fields)) << round;
    takeError();
  }
  EXPECT_EQ(2u, target.take().size()) << "a reply read in part is not kept";
  // A push of the same kind, after a sorting that was read whole.
  tPack whole = newPack(), one;
  ASSERT_EQ(kcomSuccess, createListPackInstance(&one));
  one->appendPack(good);
  whole->putLong(kscSortModeKey, 1);
  whole->putLong(kscDirectionKey, 0);
  whole->putPack(kscSortFieldsKey, one);
  target.replies[kscGetSorting] = whole;
  ASSERT_EQ(kcomSuccess, proxy->getSorting(&mode, static_cast<int*>(nullptr), &fields));
  ASSERT_EQ(kcomSuccess, proxy->getSorting(&mode, static_cast<int*>(nullptr), &fields));
  // Two questions but one message: the second is answered from the sorting kept after the first.
  EXPECT_EQ(1u, target.take().size());
  // The push cannot be read whole and is refused, but it also ends the use of the sorting kept so
  // far, as that no longer has to be the server's.
  EXPECT_EQ(kcomFailure, pushes->handleMessage(nullptr, kscSortingChanged, sorting, nullptr, nullptr, nullptr));
  takeError();
  ASSERT_EQ(kcomSuccess, proxy->getSorting(&mode, static_cast<int*>(nullptr), &fields));
  EXPECT_EQ(1u, target.take().size()) << "the next question goes to the server";
  // A push of the older form lacks the list: it changes nothing.
  tPack older = newPack();
  older->putLong(kscSortModeKey, 2);
  older->putLong(kscDirectionKey, 1);
  older->putGUID(kscFieldKey, NULL_GUID);
  // Refused like the push before, but without the loss of what is kept: the mode read next is
  // still 1, not the 2 pushed here, and no message is sent for it.
  EXPECT_EQ(kcomFailure, pushes->handleMessage(nullptr, kscSortingChanged, older, nullptr, nullptr, nullptr));
  takeError();
  ASSERT_EQ(kcomSuccess, proxy->getSorting(&mode, static_cast<int*>(nullptr), &fields));
  EXPECT_EQ(1, mode);
  EXPECT_TRUE(target.take().empty());
}

TEST_F(SuperCollectionClientTest, RelayPushesAreIgnoredAndPushesWithoutTheirItemsRefused) {
  CInterfacePtr<IMessageSink> pushes;
  ASSERT_EQ(kcomSuccess, proxy->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&pushes)));
  listen(proxy, IID_ICollectionListener, events);
  events.name(0, "proxy");
  // These codes are accepted without effect, although the pack has nothing but a catalog in it.
  for (const unsigned code : {kscRelayItemAdded, kscRelayNameChanged, kscRelayFieldAdded, "!SPC"_4cc}) {
    EXPECT_EQ(kcomSuccess,
              pushes->handleMessage(nullptr, code, reply({{kscCatalogKey, 3}}), nullptr, nullptr, nullptr));
  }
  // Has the catalog, the record and the new count, but no place, and an addition cannot be
  // announced without one.
  tPack noPosition = reply({{kscCatalogKey, 3}, {kscPushRecordKey, 7}, {kscNewCountKey, 4}});
  EXPECT_EQ(kcomFailure, pushes->handleMessage(nullptr, kscItemAdded, noPosition, nullptr, nullptr, nullptr));
  tPack mistyped = newPack();
  // The key is there but holds a GUID where a number is expected; that is refused as well, not
  // read as 0.
  mistyped->putGUID(kscNewCountKey, g_fidPixelX);
  EXPECT_EQ(kcomFailure, pushes->handleMessage(nullptr, kscContentChanged, mistyped, nullptr, nullptr, nullptr));
  takeError();
  // Covers both groups: neither the ignored pushes nor the refused ones may reach a listener, not
  // even in part.
  EXPECT_TRUE(events.take().empty());
  stopListening(proxy, IID_ICollectionListener, events);
}

}  // namespace
