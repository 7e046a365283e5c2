// The table server over a real catalog table: the requests of one client's
// user, the fields that user may see and the notifications its registered
// sinks hear.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "IObjectPack.h"
#include "IPack.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ISessionContext.h"
#include "ITarget.h"
#include "PrefsTestSupport.h"
#include "intf_IUpdateSource.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "common/ComponentCalls.h"
#include "serverroot/MigrationTestSupport.h"
#include "scSessionContext.h"
#include "tables/CategoryIDs.h"
#include "tables/RecordingTarget.h"
#include "tables/TableProtocol.h"
#include "tables/TableServer.h"
#include "tables/TableServerOwner.h"

namespace {

// Sends protocol requests to a table server over a real engine table and checks the replies, the
// stored records and the messages its client sinks record. The fixture opens a catalog, makes a
// session for one user and builds the server; tests change that user's roles, permissions and
// version between requests. send() passes a request on and checks that no catalog lock outlives
// it, and the helpers for adding, reading and counting build on it. The server uses the fixture's
// owner, user and sinks, so it is dropped first. A derived fixture adds categories the user can
// see only in part.
typedef CInterfacePtr<IPack> tPack;

// The engine's refusal of an operation the user has no permission for.
constexpr unsigned kEnginePermissionDenied = 3006;

typedef RecordingTarget tRecordingTarget;

// An engine table without field properties: the real table's records and
// notifications, and the new field ID a test chooses.
class tBareTable final : public CStackCounted<ITable> {
 public:
  explicit tBareTable(ITable* real) : CStackCounted(IID_ITable), m_real(real) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    // Listeners are passed on to the real table, where the changes happen. Other interfaces are
    // looked up in this object alone, so a query for the field properties finds none although the
    // real table has them.
    if (iid == IID_IUpdateSource && !updateSourceGone) return m_real->QueryInterface(iid, out);
    return CStackCounted::QueryInterface(iid, out);
  }
  tResultCode countRecords(int host, unsigned* count) override { return m_real->countRecords(host, count); }
  tResultCode getRecord(int id, IIDList* fields, IRecord** record) override {
    return m_real->getRecord(id, fields, record);
  }
  tResultCode addRecord(IRecord* record, int* newID, IRecord** stored) override {
    return m_real->addRecord(record, newID, stored);
  }
  tResultCode updateRecord(int id, IRecord* changes, IRecord** stored) override {
    return m_real->updateRecord(id, changes, stored);
  }
  tResultCode updateRecordsByQuery(IQuery* query, IRecord* changes) override {
    return m_real->updateRecordsByQuery(query, changes);
  }
  tResultCode updateFormulaFields(int id, CStdSet<unsigned>* fields, int touch) override {
    return m_real->updateFormulaFields(id, fields, touch);
  }
  tResultCode deleteRecord(int id) override { return m_real->deleteRecord(id); }
  tResultCode deleteRecordsByQuery(IQuery* query) override { return m_real->deleteRecordsByQuery(query); }
  tResultCode setIndexing(unsigned field, unsigned flags) override { return m_real->setIndexing(field, flags); }
  tResultCode getIndexing(unsigned field, unsigned* flags) override { return m_real->getIndexing(field, flags); }
  tResultCode createField(unsigned field, const CXString& name, const tFieldType& type) override {
    return m_real->createField(field, name, type);
  }
  tResultCode deleteField(unsigned field) override { return m_real->deleteField(field); }
  tResultCode countFields(int* count) override { return m_real->countFields(count); }
  tResultCode getIndField(int index, unsigned* field, CXString* name, tFieldType* type) override {
    return m_real->getIndField(index, field, name, type);
  }
  tResultCode makeNewFieldID(unsigned* field) override {
    *field = newFieldID;
    return kcomSuccess;
  }
  tResultCode search(IQuery* query, IIDList* found) override { return m_real->search(query, found); }
  tResultCode searchIn(IQuery* query, IIDList* found) override { return m_real->searchIn(query, found); }
  tResultCode searchExtend(IQuery* query, IIDList* found) override { return m_real->searchExtend(query, found); }
  tResultCode searchAll(IIDList* found) override { return m_real->searchAll(found); }

  unsigned newFieldID = 0;
  // The real table's listener registry is out of reach from then on.
  bool updateSourceGone = false;

 private:
  ITable* const m_real;
};

// An empty list gives an empty pack, which the server treats differently from a null request.
tPack packOf(const std::vector<std::pair<u32, int>>& longs) {
  tPack pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  for (const auto& [key, value] : longs) EXPECT_EQ(kcomSuccess, pack->putLong(key, value));
  return pack;
}

int longIn(IPack* pack, u32 key) {
  // A missing key leaves -99, which the comparisons in the tests do not expect, so the failure
  // shows there too.
  int value = -99;
  EXPECT_EQ(kcomSuccess, pack->getLong(key, &value));
  return value;
}

// The GUID array under `key`, which must be one.
std::vector<_GUID> guidsIn(IPack* pack, u32 key) {
  unsigned type = 0, size = 0;
  EXPECT_EQ(kcomSuccess, pack->getItemInfo(key, &type, &size));
  EXPECT_EQ("gUid"_4cc, type);
  // The size is in bytes: 32 bytes make two GUIDs. A remainder would be cut off by the division
  // below, so it is ruled out first.
  EXPECT_EQ(0u, size % sizeof(_GUID));
  std::vector<_GUID> guids(size / sizeof(_GUID));
  // `size` still holds what getItemInfo() reported and tells the pack how many bytes the buffer
  // takes.
  EXPECT_EQ(kcomSuccess, pack->getItemPtr(key, &type, reinterpret_cast<unsigned char*>(guids.data()), &size));
  return guids;
}

class TableServerTest : public MigrationTest {
 protected:
  void SetUp() override {
    MigrationTest::SetUp();
    context.roles = {"R:editors"};
    // The full set of record permissions. Tests of a refusal replace this list later and need no
    // new server for it, as the permissions are looked up when a request runs.
    context.tablePermissions = {"AssetRecords/$ViewItem", "AssetRecords/$CreateItem", "AssetRecords/$ModifyItem",
                                "AssetRecords/$DeleteItem"};
    user.context = &context;
    // Must come before scGetCurrentSessionContext() below, which asks for the session that is
    // current on this thread.
    session = std::make_unique<SessionScope>(&user);
    owner.database = newCatalog();
    ASSERT_TRUE(owner.database);
    // As the catalog server does when it opens a table for the user.
    ASSERT_EQ(kcomSuccess, owner.database->getID(&catalogID));
    CInterfacePtr<ISessionContext> current;
    ASSERT_EQ(1, scGetCurrentSessionContext(&current));
    // Registered under the catalog's ID. Reading a record through the server fails without this
    // collection, as the last test of the categories shows by putting null in its place.
    ASSERT_EQ(kcomSuccess, current->putAllAccessibleCategoriesCollection(catalogID, &accessible));
    table = tableOf(owner.database, "AssetRecords");
    nameField = fieldID(table, g_fidRecordName);
    server = open(table);
    ASSERT_TRUE(server);
  }
  void TearDown() override {
    // The server goes while the table, the session and the user still exist, since its reset is a
    // request made in that user's name.
    dropServer();
    table = nullptr;
    session.reset();
    MigrationTest::TearDown();
  }

  // As the transport does when the client goes: the engine table lets go
  // of a server that still listens only when it is reset.
  void dropServer() {
    // Tests that drop the server themselves are still followed by TearDown, so a second call must
    // do nothing.
    if (!server) return;
    server->handleMessage(&user, kgdbTPPeerGone, nullptr, nullptr, nullptr);
    // The reset fails with error 8 when the test has already closed or reset the server. That is
    // expected here, and the error must not be left for a later check to find.
    takeError();
    server->ExternalRelease();
    server = nullptr;
  }
  // The server replaced by one over `engine`.
  void reopen(IUnknown* engine) {
    // The old server goes first, so that two servers never listen to the table at once.
    dropServer();
    server = open(engine);
  }
  // A new table server over `engine`, as the catalog server makes one.
  CTableServer* open(IUnknown* engine) {
    // initialize() must succeed before setSingleObject() is given the object to serve, which is
    // why they are joined by &&. The result carries one reference that the caller gives up with
    // ExternalRelease(). On failure the half-made server is released here and null returned, so
    // callers check the pointer.
    auto* made = new CTableServer;
    if (made->initialize(&owner, CXString("AssetRecords"), table) && made->setSingleObject(engine)) return made;
    ADD_FAILURE() << takeError();
    made->ExternalRelease();
    return nullptr;
  }
  // Every request lets go of the catalog's locks before it answers.
  tResultCode send(unsigned code, IPack* request, IPack** reply = nullptr, ITarget* sender = nullptr) {
    // Sends to the fixture's server as its user. The result is returned unchecked, because many
    // tests expect a failure.
    const tResultCode result = server->handleMessage(&user, code, request, sender, reply);
    EXPECT_FALSE(owner.catalogLocked()) << "request " << code;
    return result;
  }
  // Registers `sink` in the listener list; its registration ID.
  int registerSink(ITarget* sink) {
    // The pack does not name the sink: the server registers the request's sender. The ID in the
    // reply is what the sink is later unregistered by; 0 means no reply came.
    tPack reply;
    EXPECT_EQ(kcomSuccess,
              send(kgdbTPListenerList, packOf({{kgdbListCommandKey, int(kgdbListRegister)}}), &reply, sink))
        << takeError();
    return reply ? longIn(reply, kgdbListRegistrationKey) : 0;
  }
  void unregisterSink(int registration) {
    // No sender is given, as the registration ID alone says which sink leaves.
    EXPECT_EQ(kcomSuccess, send(kgdbTPListenerList, packOf({{kgdbListCommandKey, int(kgdbListUnregister)},
                                                             {kgdbListRegistrationKey, registration}})))
        << takeError();
  }
  tPack namedRecordPack(const char* name) {
    CInterfacePtr<IRecord> record;
    tPack pack;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    EXPECT_EQ(kcomSuccess, record->putString(nameField, CXString(name)));
    EXPECT_EQ(kcomSuccess, record->getIPack(&pack));
    return pack;
  }
  // Adds a record named `name` through the server; its ID.
  int add(const char* name, int* count = nullptr) {
    // `count` receives the number of records in the table after the addition, as the reply tells
    // it.
    tPack reply;
    EXPECT_EQ(kcomSuccess, send(kgdbTPAddRecord, namedRecordPack(name), &reply)) << takeError();
    if (!reply) return 0;
    if (count) *count = longIn(reply, kgdbTPRecordCountKey);
    return longIn(reply, kgdbTPRecordIDKey);
  }
  // The name stored in the record `id`, read through 'GRID'.
  std::string nameOf(int id, IPack* request = nullptr) {
    tPack reply;
    // A caller's own request must ask for the same `id`, because the ID in the reply is compared
    // with it.
    tPack asked = request ? tPack(request) : packOf({{kgdbTPRecordIDKey, id}});
    EXPECT_EQ(kcomSuccess, send(kgdbTPGetRecord, asked, &reply)) << takeError();
    if (!reply) return "?";
    EXPECT_EQ(id, longIn(reply, kgdbTPRecordIDKey));
    CInterfacePtr<IRecord> record;
    CXString name;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    // The reply is itself the record's pack with the record ID added, so it can be mounted
    // directly.
    EXPECT_EQ(kcomSuccess, record->mountPack(reply));
    // An absent name is no error: "" says that the record came without the name field, "?" that no
    // reply came.
    int has = 0;
    EXPECT_EQ(kcomSuccess, record->hasFieldEntry(nameField, &has));
    if (!has) return "";
    EXPECT_EQ(kcomSuccess, record->getString(nameField, &name));
    return utf8Of(name);
  }
  unsigned count(int host = -2) {
    tPack reply;
    EXPECT_EQ(kcomSuccess, send(kgdbTPCountRecords, packOf({{kgdbTPRecordIDKey, host}}), &reply)) << takeError();
    // 999 stands for a missing reply, a number the tests do not expect as a count.
    return reply ? unsigned(longIn(reply, kgdbTPRecordCountKey)) : 999u;
  }

  // The field definitions code 25 answers the user, in the client form of
  // the session's version.
  tPack allFields() {
    tPack reply;
    EXPECT_EQ(kcomSuccess, send(kgdbTPGetAllFields, packOf({}), &reply)) << takeError();
    return reply;
  }
  bool listsName(IPack* fields) {
    // Looks the field up by key, so it needs the record form; a test must set a version that gets
    // it before it calls this.
    int has = 0;
    EXPECT_EQ(kcomSuccess, fields->hasKey(nameField, &has));
    return has != 0;
  }
  // Restricts the name field's visibility to `visibleTo` (null: no list).
  void restrictName(const std::vector<const char*>* visibleTo) {
    putAdditionalLong(table, g_fidRecordName, "fFlg", int(kgdbTPRestrictedVisibility));
    if (!visibleTo) return;
    CInterfacePtr<IFieldProperties> properties;
    ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
    // Read after the flag has been put, so that writing the properties back with the list keeps
    // the restriction.
    tPack additional = additionalOf(table, g_fidRecordName);
    tPack list;
    ASSERT_EQ(kcomSuccess, createListPackInstance(&list));
    for (const char* id : *visibleTo) ASSERT_EQ(kcomSuccess, list->appendString(CXString(id)));
    ASSERT_EQ(kcomSuccess, additional->putPack(kgdbTPVisibleToKey, list));
    ASSERT_EQ(kcomSuccess, properties->setFieldAdditionalProperties(nameField, additional)) << takeError();
  }

  // The client sinks outlive the server, whose listener list holds them.
  tRecordingTarget sink;
  tRecordingTarget secondSink;
  FakeUserContext context{"U:ann"};
  FakeCollection accessible;
  FakeUserInfo user;
  std::unique_ptr<SessionScope> session;
  tTableServerOwner owner;
  CInterfacePtr<ITable> table;
  unsigned nameField = 0;
  int catalogID = 0;
  CTableServer* server = nullptr;  // one reference
};

TEST_F(TableServerTest, RecordsAreAddedReadUpdatedAndDeletedAsTheEngineStoresThem) {
  int countAfter = 0;
  const int first = add("First", &countAfter);
  EXPECT_EQ(1, countAfter);
  const int second = add("Second", &countAfter);
  EXPECT_EQ(2, countAfter);
  EXPECT_NE(first, second);
  EXPECT_EQ("Second", nameOf(second));

  // Key 49 limits the fields read: a list without the name field reads no name.
  tPack limited = packOf({{kgdbTPRecordIDKey, second}});
  tPack list = packOf({});
  // A number other than the name field's ID. The list is therefore not empty but leaves the name
  // out, and the read must succeed without it.
  int other = int(nameField) + 1000;
  ASSERT_EQ(kcomSuccess, list->putLongArray(kgdbTPIDListKey, &other, 1));
  ASSERT_EQ(kcomSuccess, limited->putPack(kgdbTPArgumentKey, list));
  EXPECT_EQ("", nameOf(second, limited));

  // An update names its record under the argument key, where a read uses the record ID key.
  tPack update = packOf({{kgdbTPArgumentKey, first}});
  ASSERT_EQ(kcomSuccess, update->putPack(kgdbTPRecordPackKey, namedRecordPack("Renamed")));
  tPack updated;
  ASSERT_EQ(kcomSuccess, send(kgdbTPUpdateRecord, update, &updated)) << takeError();
  EXPECT_EQ("Renamed", nameOf(first));

  tPack deleted;
  ASSERT_EQ(kcomSuccess, send(kgdbTPDeleteRecord, packOf({{kgdbTPArgumentKey, first}}), &deleted)) << takeError();
  // The reply to a deletion holds the records left: two were added and one is gone.
  EXPECT_EQ(1, longIn(deleted, kgdbTPRecordCountKey));
  tPack all;
  // A null request is allowed for a count and counts all records.
  ASSERT_EQ(kcomSuccess, send(kgdbTPCountRecords, nullptr, &all)) << takeError();
  EXPECT_EQ(1, longIn(all, kgdbTPRecordCountKey));
}

TEST_F(TableServerTest, MissingPacksAndUnknownCodesAreRefusedWithTheirErrors) {
  // The error depends on the code: a missing pack gives 8 for the codes that report it this way
  // and 6 for 'GRID'. The 42 cases have both packs, so it is the code itself that is refused.
  const struct {
    const char* what;
    unsigned code;
    bool request;
    bool reply;
    unsigned error;
  } cases[] = {
      {"keep-recoverable without reply", kgdbTPGetKeepRecoverable, true, false, 8},
      {"add without request", kgdbTPAddRecord, false, true, 8},
      {"add without reply", kgdbTPAddRecord, true, false, 8},
      {"update without request", kgdbTPUpdateRecord, false, true, 8},
      {"delete without request", kgdbTPDeleteRecord, false, true, 8},
      {"count without reply", kgdbTPCountRecords, true, false, 8},
      {"new field ID without reply", kgdbTPMakeNewFieldID, true, false, 8},
      {"all fields without request", kgdbTPGetAllFields, false, true, 8},
      {"GRID without request", kgdbTPGetRecord, false, true, 6},
      {"GRID without reply", kgdbTPGetRecord, true, false, 6},
      {"UpFF without request", kgdbTPUpdateFormulaFields, false, true, 8},
      {"code 10", 10, true, true, 42},
      {"code 21", 21, true, true, 42},
      {"an unknown four-character code", "ZZZZ"_4cc, true, true, 42},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    tPack reply;
    tPack request = packOf({});
    EXPECT_EQ(kcomFailure, server->handleMessage(&user, each.code, each.request ? static_cast<IPack*>(request) : nullptr,
                                                 nullptr, each.reply ? &reply : nullptr));
    EXPECT_EQ(each.error, takeError());
  }
}

TEST_F(TableServerTest, ACountUnderAHostCountsOnlyThatHostsRecords) {
  add("One");
  add("Two");
  EXPECT_EQ(2u, count());
  // Both records were added without this host, so the same request gives 0 where -2 gives 2.
  EXPECT_EQ(0u, count(987654));
}

// The engine's switch that skips permission checks is never taken from a
// request: a user without "$ModifyItem" cannot change a record.
TEST_F(TableServerTest, AnUpdateRunsWithThePermissionsOfTheClientsUser) {
  const int id = add("Kept");
  // Cut down after the record was added, which needed "$CreateItem". Viewing stays allowed, so
  // that the name can be read back at the end to show that nothing was stored.
  context.tablePermissions = {"AssetRecords/$ViewItem"};
  tPack update = packOf({{kgdbTPArgumentKey, id}, {"SkPC"_4cc, 1}});
  ASSERT_EQ(kcomSuccess, update->putPack(kgdbTPRecordPackKey, namedRecordPack("Changed")));
  tPack reply;
  EXPECT_EQ(kcomFailure, send(kgdbTPUpdateRecord, update, &reply));
  EXPECT_EQ(kEnginePermissionDenied, takeError());
  EXPECT_EQ("Kept", nameOf(id));
}

TEST_F(TableServerTest, AFormulaFieldListWhoseCountDoesNotFitReadsNothing) {
  const int id = add("Formulas");
  // The first word is a count and the IDs follow it. {1, name} fits; {3, name} announces three IDs
  // and brings one; -1 would be a huge number if taken as unsigned; an empty array lacks even the
  // count.
  const struct {
    const char* what;
    std::vector<int> words;
    tResultCode result;
  } cases[] = {
      {"a count beyond the IDs", {3, int(nameField)}, kcomFailure},
      {"a negative count", {-1}, kcomFailure},
      {"an empty array", {}, kcomFailure},
      {"a count that fits", {1, int(nameField)}, kcomSuccess},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    tPack request = packOf({{kgdbTPRecordIDKey, id}});
    std::vector<int> words = each.words;
    ASSERT_EQ(kcomSuccess, request->putLongArray(kgdbTPArgumentKey, words.data(), unsigned(words.size())));
    ASSERT_EQ(kcomSuccess, request->putBool(kgdbTPTouchModificationDateKey, 0));
    EXPECT_EQ(each.result, send(kgdbTPUpdateFormulaFields, request));
    // The success case checks for 0 as well, so a call that worked must leave no error behind.
    EXPECT_EQ(each.result == kcomSuccess ? 0u : 8u, takeError());
  }
}

// Sinks hear every record change before the changing request's reply.
TEST_F(TableServerTest, RegisteredSinksHearRecordChangesWithTheCount) {
  registerSink(&sink);
  const int id = add("Heard");
  // Registering alone sends nothing, so the addition is the first message. The check stops the
  // test on a mismatch, because the packs are indexed next.
  ASSERT_EQ(std::vector<unsigned>{kgdbTPRecordAdded}, sink.codes);
  EXPECT_EQ(id, longIn(sink.packs[0], kgdbTPRecordIDKey));
  EXPECT_EQ(1, longIn(sink.packs[0], kgdbTPRecordCountKey));

  tPack update = packOf({{kgdbTPArgumentKey, id}});
  ASSERT_EQ(kcomSuccess, update->putPack(kgdbTPRecordPackKey, namedRecordPack("Changed")));
  // No reply pack is given here: the change is carried out and told to the sinks without one.
  ASSERT_EQ(kcomSuccess, send(kgdbTPUpdateRecord, update)) << takeError();
  ASSERT_EQ(kcomSuccess, send(kgdbTPDeleteRecord, packOf({{kgdbTPArgumentKey, id}}))) << takeError();
  ASSERT_EQ((std::vector<unsigned>{kgdbTPRecordAdded, kgdbTPRecordUpdated, kgdbTPRecordDeleted}), sink.codes);
  EXPECT_EQ(id, longIn(sink.packs[1], kgdbTPRecordIDKey));
  // Changed fields are listed by GUID and not by the numeric field ID the requests use.
  const std::vector<_GUID> changed = guidsIn(sink.packs[1], kgdbTPArgumentKey);
  EXPECT_NE(changed.end(), std::find(changed.begin(), changed.end(), g_fidRecordName)) << "the name changed";
  EXPECT_EQ(changed.end(), std::find(changed.begin(), changed.end(), g_fidPixelX)) << "the pixels did not";
  // Each message carries the count after its change: 1 after the addition, 0 after the deletion.
  EXPECT_EQ(0, longIn(sink.packs[2], kgdbTPRecordCountKey));
}

TEST_F(TableServerTest, AfterTheLastSinkLeavesTheServerStopsListeningUntilTheNext) {
  // The inner call runs first and its ID goes straight to the outer one, so the listener list has
  // been filled and is empty again before the record is added.
  unregisterSink(registerSink(&sink));
  add("Unheard");
  EXPECT_TRUE(sink.codes.empty());
  // A registration after the list ran empty must make the server listen again, and only the new
  // sink may hear of it.
  registerSink(&secondSink);
  add("Heard");
  EXPECT_EQ(std::vector<unsigned>{kgdbTPRecordAdded}, secondSink.codes);
  EXPECT_TRUE(sink.codes.empty());
}

TEST_F(TableServerTest, AFailingListenerCommandLeavesTheListenersAsTheyWere) {
  registerSink(&sink);
  // The command fails after a sink was registered; the next addition shows that this sink is still
  // on the list.
  EXPECT_EQ(kcomFailure, send(kgdbTPListenerList, packOf({{kgdbListCommandKey, int("XXXX"_4cc)}})));
  EXPECT_EQ(42u, takeError());
  add("Still heard");
  EXPECT_EQ(std::vector<unsigned>{kgdbTPRecordAdded}, sink.codes);
}

TEST_F(TableServerTest, TheCloseIsToldOnceAndThenEveryRequestFindsNoTable) {
  registerSink(&sink);
  ASSERT_EQ(1, server->hasClosed(0, 0));
  // The second call stands for a repeated close: it succeeds too, but the sinks get no second
  // message.
  ASSERT_EQ(1, server->hasClosed(0, 0));
  EXPECT_EQ(std::vector<unsigned>{kgdbTPClose}, sink.codes);
  // Even the peer-gone code fails now, although it succeeds on a server that still has its table.
  for (unsigned code : {kgdbTPCountRecords, kgdbTPListenerList, kgdbTPPeerGone}) {
    SCOPED_TRACE(code);
    tPack reply;
    EXPECT_EQ(kcomFailure, send(code, packOf({}), &reply));
    EXPECT_EQ(8u, takeError());
  }
}

TEST_F(TableServerTest, ThePeerGoneCodeResetsTheServer) {
  registerSink(&sink);
  EXPECT_EQ(kcomSuccess, send(kgdbTPPeerGone, nullptr));
  tPack reply;
  EXPECT_EQ(kcomFailure, send(kgdbTPAddRecord, namedRecordPack("Lost"), &reply));
  EXPECT_EQ(8u, takeError());
  // The engine table no longer calls the server.
  int id = 0;
  CInterfacePtr<IRecord> record;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
  // Added at the engine table directly, since the server refuses requests after its reset.
  ASSERT_EQ(kcomSuccess, table->addRecord(record, &id, nullptr)) << takeError();
  EXPECT_TRUE(sink.codes.empty());
}

TEST_F(TableServerTest, ARestrictedFieldIsListedOnlyForThoseAllowedToSeeIt) {
  // Version 8.1 gets the definitions as a record, which listsName() can search by key.
  user.version = kgdbTPVersion81;
  ASSERT_TRUE(listsName(allFields()));
  restrictName(nullptr);
  EXPECT_FALSE(listsName(allFields())) << "restricted without a list";
  // This permission outweighs the restriction: the field is still restricted, without a list, and
  // is shown all the same.
  context.catalogPermissions = {"$ModifyCatalogSettings"};
  EXPECT_TRUE(listsName(allFields())) << "with the right to change the catalog settings";
  // Taken back, so that in the cases below the list alone decides.
  context.catalogPermissions = {};
  const std::vector<const char*> otherRole = {"R:viewers", "U:bob"};
  restrictName(&otherRole);
  EXPECT_FALSE(listsName(allFields())) << "restricted to others";
  const std::vector<const char*> editors = {"U:bob", "R:editors"};
  restrictName(&editors);
  EXPECT_TRUE(listsName(allFields())) << "restricted to a role of the user";
}

bool anyFlag8(IPack* fields, bool list) {
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, fields->countItems(&count));
  for (unsigned i = 0; i < count; ++i) {
    tPack definition;
    unsigned key = 0;
    // List entries are reached by index. A record's entries need two steps, the key at the index
    // and then the pack under that key.
    if (list) {
      EXPECT_EQ(kcomSuccess, fields->getIndPack(i, &definition));
    } else {
      EXPECT_EQ(kcomSuccess, fields->getIndKey(i, &key));
      EXPECT_EQ(kcomSuccess, fields->getPack(key, &definition));
    }
    if (longIn(definition, kgdbTPIndexingKey) & 0x8) return true;
  }
  return false;
}

TEST_F(TableServerTest, EachClientVersionGetsItsFormOfTheFieldList) {
  // A field flag 0x8 to patch, on a field the test makes.
  tPack created = packOf({{kgdbTPFieldIDKey, 9001}, {kgdbTPFieldTypeKey, 0}});
  ASSERT_EQ(kcomSuccess, created->putString(kgdbTPFieldQualifierKey, CXString("")));
  ASSERT_EQ(kcomSuccess, created->putString(kgdbTPFieldNameKey, CXString("Flagged")));
  ASSERT_EQ(kcomSuccess, send(kgdbTPCreateField, created)) << takeError();
  ASSERT_EQ(kcomSuccess, send(kgdbTPSetIndexing, packOf({{kgdbTPFieldIDKey, 9001}, {kgdbTPIndexingKey, 0x8}})))
      << takeError();
  user.version = kgdbTPVersion81;
  tPack current = allFields();
  // Shows first that the flag is really there; without this, finding none in the older forms below
  // would prove nothing.
  ASSERT_TRUE(anyFlag8(current, false)) << "the 8.1 form is the engine's";
  unsigned entries = 0;
  ASSERT_EQ(kcomSuccess, current->countItems(&entries));
  const struct {
    u32 version;
    unsigned type;
  } cases[] = {{0x00070000, "list"_4cc}, {0x000800FF, "reco"_4cc}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.version);
    user.version = each.version;
    tPack fields = allFields();
    unsigned type = 0, count = 0;
    ASSERT_EQ(kcomSuccess, fields->getType(&type));
    ASSERT_EQ(kcomSuccess, fields->countItems(&count));
    EXPECT_EQ(each.type, type);
    // An older form may leave an entry out but must not add one, so the count is only bounded from
    // above.
    EXPECT_GE(entries, count);
    EXPECT_FALSE(anyFlag8(fields, type == "list"_4cc));
  }
}

// Fields without a GUID belong to no layout: the engine announces a field
// as added (and updated) once it has one.
TEST_F(TableServerTest, FieldChangesReachOnlyThoseWhoMaySeeTheFieldButADeletionReachesAll) {
  registerSink(&sink);
  tPack created = packOf({{kgdbTPFieldIDKey, 9002}, {kgdbTPFieldTypeKey, 0}});
  ASSERT_EQ(kcomSuccess, created->putString(kgdbTPFieldQualifierKey, CXString("")));
  ASSERT_EQ(kcomSuccess, created->putString(kgdbTPFieldNameKey, CXString("Told")));
  ASSERT_EQ(kcomSuccess, send(kgdbTPCreateField, created)) << takeError();
  tPack identify = packOf({{kgdbTPFieldIDKey, 9002}});
  const _GUID guid = {0x12345678, 0x1234, 0x4234, {0x82, 0x34, 0, 0, 0, 0, 0, 1}};
  ASSERT_EQ(kcomSuccess, identify->putGUID(kgdbTPFieldGUIDKey, guid));
  // The creation above sent nothing, as the field had no GUID. This request gives it one and
  // brings both messages, so the list below holds exactly two codes.
  ASSERT_EQ(kcomSuccess, send(kgdbTPSetGlobalID, identify)) << takeError();
  const std::vector<unsigned> announced = {kgdbTPFieldAdded, kgdbTPFieldUpdated};
  ASSERT_EQ(announced, sink.codes);
  EXPECT_EQ(9002, longIn(sink.packs[0], kgdbTPFieldIDKey));

  // Restricted to nobody: the opening user no longer hears of it.
  tPack restrict = packOf({{kgdbTPFieldIDKey, 9002}});
  // The flag without a list of users or roles hides the field from this user, who has no right to
  // change the catalog settings.
  ASSERT_EQ(kcomSuccess, restrict->putPack(kgdbTPAdditionalPropertiesKey,
                                           packOf({{kgdbTPPropertyFlagsKey, int(kgdbTPRestrictedVisibility)}})));
  ASSERT_EQ(kcomSuccess, send(kgdbTPSetFieldAdditionalProperties, restrict)) << takeError();
  // The restriction is itself a change to the field, but it is judged by the new visibility, so
  // the sink's list stays at two messages.
  ASSERT_EQ(announced, sink.codes);

  ASSERT_EQ(kcomSuccess, send(kgdbTPDeleteField, packOf({{kgdbTPFieldIDKey, 9002}}))) << takeError();
  ASSERT_EQ((std::vector<unsigned>{kgdbTPFieldAdded, kgdbTPFieldUpdated, kgdbTPFieldDeleted}), sink.codes);
  EXPECT_EQ(9002, longIn(sink.packs[2], kgdbTPFieldIDKey));
  _GUID told{};
  // The deletion message carries the GUID besides the field ID, so a client can tell by either
  // which field went.
  ASSERT_EQ(kcomSuccess, sink.packs[2]->getGUID(kgdbTPFieldGUIDKey, &told));
  EXPECT_TRUE(told == guid);
}

// A client below 8.1 hears of field changes it made in its own form.
TEST_F(TableServerTest, FieldChangesOfAnOlderClientComePatched) {
  registerSink(&sink);
  const struct {
    u32 version;
    int flag8;
  } cases[] = {{0x000800FF, 0}, {kgdbTPVersion81, 0x8}};
  int field = 9100;
  for (const auto& each : cases) {
    SCOPED_TRACE(each.version);
    // Each version gets its own field, 9101 and 9102. The last byte of the GUID is the low byte of
    // that number, 0x8D and 0x8E, so the two GUIDs differ as well.
    ++field;
    tPack created = packOf({{kgdbTPFieldIDKey, field}, {kgdbTPFieldTypeKey, 0}});
    ASSERT_EQ(kcomSuccess, created->putString(kgdbTPFieldQualifierKey, CXString("")));
    ASSERT_EQ(kcomSuccess, created->putString(kgdbTPFieldNameKey, CXString("Flagged")));
    ASSERT_EQ(kcomSuccess, send(kgdbTPCreateField, created)) << takeError();
    ASSERT_EQ(kcomSuccess, send(kgdbTPSetIndexing, packOf({{kgdbTPFieldIDKey, field}, {kgdbTPIndexingKey, 0x8}})))
        << takeError();
    // Emptied so that the comparison below sees only what the GUID brings about.
    sink.codes.clear();
    sink.packs.clear();
    // Set after the field was made and flagged: the version that counts is the one the user has
    // when the change is announced.
    user.version = each.version;
    tPack identify = packOf({{kgdbTPFieldIDKey, field}});
    const _GUID guid = {0x12345678, 0x1234, 0x4234, {0x82, 0x34, 0, 0, 0, 0, 0, u8(field & 0xFF)}};
    ASSERT_EQ(kcomSuccess, identify->putGUID(kgdbTPFieldGUIDKey, guid));
    ASSERT_EQ(kcomSuccess, send(kgdbTPSetGlobalID, identify)) << takeError();
    ASSERT_EQ((std::vector<unsigned>{kgdbTPFieldAdded, kgdbTPFieldUpdated}), sink.codes);
    for (const tPack& told : sink.packs) {
      EXPECT_EQ(field, longIn(told, kgdbTPFieldIDKey));
      // The mask leaves only the flag in question, so the other field flags do not matter: 0 for
      // 8.0.255, 0x8 for 8.1.
      EXPECT_EQ(each.flag8, longIn(told, kgdbTPIndexingKey) & 0x8);
    }
  }
}

// Codes 4 and 6 store into and delete what a query finds, with the
// permissions of the client's user.
TEST_F(TableServerTest, UpdatesAndDeletionsByQueryChangeWhatTheQueryFinds) {
  const int alpha = add("Alpha");
  const int beta = add("Beta");
  const int second = add("Alpha");
  // A query travels as a pack, taken from the query object through its IObjectPack interface. This
  // one has a single condition, that the name equals the given text.
  const auto queryFor = [&](const char* name) {
    CInterfacePtr<IQuery> query;
    CInterfacePtr<IObjectPack> form;
    tPack pack;
    EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
    EXPECT_EQ(kcomSuccess, query->setTable(CXString("AssetRecords")));
    EXPECT_EQ(kcomSuccess, query->appendCondition(kQueryOr, nameField, nullptr, kQueryFindEqual, CXString(name)));
    EXPECT_TRUE(interfaceOf(query, IID_IObjectPack, &form));
    EXPECT_EQ(kcomSuccess, form->getPack(&pack));
    return pack;
  };
  tPack update = packOf({});
  ASSERT_EQ(kcomSuccess, update->putPack(kgdbTPRecordPackKey, namedRecordPack("Gamma")));
  // The update holds its query under a key beside the new values. A deletion by query, below, has
  // the query's pack itself as the request.
  ASSERT_EQ(kcomSuccess, update->putPack(kgdbTPQueryPackKey, queryFor("Alpha")));
  ASSERT_EQ(kcomSuccess, send(kgdbTPUpdateRecordsByQuery, update)) << takeError();
  EXPECT_EQ("Gamma", nameOf(alpha));
  EXPECT_EQ("Beta", nameOf(beta));
  EXPECT_EQ("Gamma", nameOf(second));

  context.tablePermissions = {"AssetRecords/$ViewItem"};
  tPack refused;
  EXPECT_EQ(kcomFailure, send(kgdbTPDeleteRecordsByQuery, queryFor("Gamma"), &refused));
  EXPECT_EQ(kEnginePermissionDenied, takeError());
  // All three records are still there, so the refusal came before any of them was deleted.
  EXPECT_EQ(3u, count());
  context.tablePermissions = {"AssetRecords/$ViewItem", "AssetRecords/$DeleteItem"};
  tPack deleted;
  ASSERT_EQ(kcomSuccess, send(kgdbTPDeleteRecordsByQuery, queryFor("Gamma"), &deleted)) << takeError();
  // Two records were renamed to "Gamma" and both go, which leaves one of three.
  EXPECT_EQ(1, longIn(deleted, kgdbTPRecordCountKey));
  EXPECT_EQ("Beta", nameOf(beta));
  tPack withoutQuery = packOf({});
  ASSERT_EQ(kcomSuccess, withoutQuery->putPack(kgdbTPRecordPackKey, namedRecordPack("Lost")));
  // An update without a query must fail and not be taken as one for all records; the name read
  // below shows that nothing was changed.
  EXPECT_EQ(kcomFailure, send(kgdbTPUpdateRecordsByQuery, withoutQuery));
  EXPECT_NE(0u, takeError());
  EXPECT_EQ("Beta", nameOf(beta));
}

TEST_F(TableServerTest, NewFieldIDsKeepComingWhenTheTablesEntryGrows) {
  // Found by fuzzing: each new ID lengthens the table's entry in the master
  // table, which was written under the read lock; once the entry's record
  // had to grow, the request waited for ever for its own lock.
  std::vector<int> made;
  for (int i = 0; i < 600; ++i) {
    tPack reply;
    ASSERT_EQ(kcomSuccess, send(kgdbTPMakeNewFieldID, nullptr, &reply)) << "request " << i << ": " << takeError();
    made.push_back(longIn(reply, kgdbTPFieldIDKey));
  }
  // Sorting brings equal IDs next to each other, so adjacent_find() reaching the end means that
  // all 600 differ.
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made.end(), std::adjacent_find(made.begin(), made.end()));
  // One more request shows that the server still answers, and that making field IDs adds no
  // records to this table.
  EXPECT_EQ(0u, count());
}

TEST_F(TableServerTest, ExternalNamesAndGlobalPropertiesRoundTrip) {
  tPack has;
  ASSERT_EQ(kcomSuccess, send(kgdbTPHasFieldProperties, nullptr, &has)) << takeError();
  int answer = 0;
  ASSERT_EQ(kcomSuccess, has->getBool(kgdbTPHasFieldPropertiesKey, &answer));
  EXPECT_EQ(1, answer);
  tPack name = packOf({{kgdbTPFieldIDKey, int(nameField)}, {kgdbTPLanguageKey, 7}});
  ASSERT_EQ(kcomSuccess, name->putString(kgdbTPExternalNameKey, CXString("Titel")));
  ASSERT_EQ(kcomSuccess, send(kgdbTPSetExternalName, name)) << takeError();
  tPack read;
  // The name is read back under the same field and language it was stored with; the reply holds
  // the text and, separately, whether a name was found.
  ASSERT_EQ(kcomSuccess, send(kgdbTPGetExternalName, packOf({{kgdbTPFieldIDKey, int(nameField)}, {kgdbTPLanguageKey, 7}}),
                              &read))
      << takeError();
  CXString text;
  int found = 0;
  ASSERT_EQ(kcomSuccess, read->getString(kgdbTPExternalNameKey, &text));
  ASSERT_EQ(kcomSuccess, read->getBool(kgdbTPNameFoundKey, &found));
  EXPECT_EQ("Titel", utf8Of(text));
  EXPECT_EQ(1, found);
  tPack keep;
  ASSERT_EQ(kcomSuccess, send(kgdbTPGetKeepRecoverable, nullptr, &keep)) << takeError();
  ASSERT_EQ(kcomSuccess, keep->getBool(kgdbTPKeepRecoverableKey, &answer));
  EXPECT_EQ(0, answer);
  tPack newID;
  ASSERT_EQ(kcomSuccess, send(kgdbTPMakeNewFieldID, nullptr, &newID)) << takeError();
  EXPECT_NE(int(nameField), longIn(newID, kgdbTPFieldIDKey));
}

TEST_F(TableServerTest, ATableWithoutFieldPropertiesServesRecordsButNoFieldProperties) {
  tBareTable bare(table);
  // The server is initialized with the real table but serves the bare one, so what it can do with
  // fields depends on the bare table's interfaces.
  reopen(&bare);
  ASSERT_TRUE(server);
  tPack has;
  ASSERT_EQ(kcomSuccess, send(kgdbTPHasFieldProperties, nullptr, &has)) << takeError();
  int answer = 1;
  ASSERT_EQ(kcomSuccess, has->getBool(kgdbTPHasFieldPropertiesKey, &answer));
  EXPECT_EQ(0, answer);
  for (unsigned code : {kgdbTPSetExternalName, kgdbTPGetExternalName, kgdbTPSetGlobalID,
                        kgdbTPSetFieldAdditionalProperties, kgdbTPSetGlobalAdditionalProperties,
                        kgdbTPGetGlobalAdditionalProperties, kgdbTPGetAllFields}) {
    SCOPED_TRACE(code);
    tPack reply;
    // One request serves for all these codes: the missing interface is reported as error 43
    // whatever else a code would need.
    EXPECT_EQ(kcomFailure, send(code, packOf({{kgdbTPFieldIDKey, int(nameField)}}), &reply));
    EXPECT_EQ(43u, takeError());
  }
  EXPECT_LT(0, add("Still served"));
  EXPECT_EQ(1u, count());
  // The engine call succeeds in both cases, so it is the server that judges the ID: 0xFFFFFFF0 is
  // refused with 68 and 4711 passed on.
  const struct {
    unsigned offered;
    tResultCode result;
    unsigned error;
  } cases[] = {{0xFFFFFFF0, kcomFailure, 68}, {4711, kcomSuccess, 0}};
  for (const auto& each : cases) {
    bare.newFieldID = each.offered;
    tPack reply;
    EXPECT_EQ(each.result, send(kgdbTPMakeNewFieldID, nullptr, &reply));
    EXPECT_EQ(each.error, takeError());
  }
  // The bare table goes with this test: so does the server over it.
  dropServer();
}

// The peer-gone reset has no caller to answer: a listener registration it
// cannot undo is shown, not left pending on the thread.
TEST_F(TableServerTest, AResetThatCannotUnregisterShowsWhy) {
  // Errors are shown only by a product with a user interface; an earlier
  // test of the process may have recorded one without.
  forgetProduct();
  tBareTable bare(table);
  reopen(&bare);
  ASSERT_TRUE(server);
  // The registration must come before the listener registry is put out of reach, or the reset
  // would have nothing to undo.
  registerSink(&sink);
  bare.updateSourceGone = true;
  testing::internal::CaptureStderr();
  // The reset still answers success; the trouble shows in the captured output, and no error may be
  // left on the thread.
  EXPECT_EQ(kcomSuccess, send(kgdbTPPeerGone, nullptr));
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_EQ(0u, takeError());
  EXPECT_FALSE(shown.empty());
  // The registrations left behind, undone as the server could not.
  CInterfacePtr<IUpdateSource> engine;
  // Asked of the real table, because the bare one no longer hands this interface out.
  ASSERT_TRUE(interfaceOf(table, IID_IUpdateSource, &engine));
  for (const _GUID* iid : {&IID_IClosingListener, &IID_ITableLayoutListener, &IID_ITableItemsListener}) {
    // The table knows each listener by the interface pointer it was registered with, so that same
    // part of the server must be passed for each of the three. Otherwise the table would still
    // hold the server after dropServer().
    IUnknown* const part = static_cast<IUnknown*>(server->GetInterface(*iid));
    EXPECT_EQ(kcomSuccess, engine->unregisterUpdateInterface(*iid, part));
  }
  dropServer();
}

// The engine table holds its listeners: a server without sinks must not be
// one, or the client's release would not end it.
TEST_F(TableServerTest, AServerWithoutSinksEndsWithItsClientsRelease) {
  CTableServer* made = open(table);
  ASSERT_TRUE(made);
  // ExternalRelease() returns the references left, so 0 means that neither the engine table nor
  // anyone else held the server.
  EXPECT_EQ(0u, made->ExternalRelease());
  made = open(table);
  ASSERT_TRUE(made);
  tPack reply;
  // Sent to `made` directly, as send() talks to the fixture's server.
  ASSERT_EQ(kcomSuccess, made->handleMessage(&user, kgdbTPListenerList,
                                             packOf({{kgdbListCommandKey, int(kgdbListRegister)}}), &sink, &reply))
      << takeError();
  const int registration = longIn(reply, kgdbListRegistrationKey);
  ASSERT_EQ(kcomSuccess, made->handleMessage(&user, kgdbTPListenerList,
                                             packOf({{kgdbListCommandKey, int(kgdbListUnregister)},
                                                     {kgdbListRegistrationKey, registration}}),
                                             nullptr, nullptr))
      << takeError();
  EXPECT_EQ(0u, made->ExternalRelease()) << "the last sink gone, the engine lets go of it";
}

TEST_F(TableServerTest, SetSingleObjectRefusesAnObjectThatIsNoTable) {
  // Made by hand and not by open(), which would report the expected refusal as a failure of the
  // test.
  CTableServer* made = new CTableServer;
  ASSERT_EQ(1, made->initialize(&owner, CXString("AssetRecords"), table)) << takeError();
  EXPECT_EQ(0, made->setSingleObject(owner.database));
  EXPECT_EQ(45u, takeError());
  tPack reply;
  // A server that refused its object is left without a table and answers as it does after a close,
  // with error 8.
  EXPECT_EQ(kcomFailure, made->handleMessage(&user, kgdbTPCountRecords, nullptr, nullptr, &reply));
  EXPECT_EQ(8u, takeError());
  made->ExternalRelease();
}

// ---- Category assignments

std::vector<int> idsOf(IRecord* record) {
  CStdSet<int> ids;
  EXPECT_EQ(1, CCategoryIDs::getCategoryIDs(record, &ids)) << takeError();
  CStdArray<int> array;
  EXPECT_EQ(1, ids.toArray(&array));
  // The IDs are copied in the order the set gives them. The tests compare with ascending lists, so
  // they depend on that order.
  return std::vector<int>(array.elements, array.elements + array.count);
}

CInterfacePtr<IRecord> recordWithCategories(const std::vector<int>& ids) {
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
  CStdSet<int> set;
  for (int id : ids) set.add(id);
  // Called for an empty list too: that record says "no categories", where a record that never
  // passes through here says nothing about them.
  EXPECT_EQ(1, CCategoryIDs::putCategoryIDs(set, record)) << takeError();
  return record;
}

class TableServerCategoriesTest : public TableServerTest {
 protected:
  void SetUp() override {
    TableServerTest::SetUp();
    // Made in this order, their IDs ascend as the names do; made as a
    // logged-in user, whom the engine does not check.
    user.loggedIn = 1;
    c3 = addCategory(owner.database, 0, "Three");
    c5 = addCategory(owner.database, 0, "Five");
    c7 = addCategory(owner.database, 0, "Seven");
    c9 = addCategory(owner.database, 0, "Nine");
    // This gives one category for each case that matters: c5 is assigned and visible, c7 visible
    // but not assigned, c3 and c9 assigned but hidden from the user.
    accessible.ids = {c5, c7};
    CInterfacePtr<IRecord> stored = recordWithCategories({c3, c5, c9});
    ASSERT_EQ(kcomSuccess, table->addRecord(stored, &id, nullptr)) << takeError();
    // From here on the user's permissions are checked again, as the requests of the tests need it.
    user.loggedIn = 0;
  }
  // The categories the engine stores for the record.
  std::vector<int> stored() {
    CInterfacePtr<IRecord> record;
    // Read at the engine table and with no field list, so the result is what is stored and not
    // what the server would show the user.
    EXPECT_EQ(kcomSuccess, table->getRecord(id, nullptr, &record)) << takeError();
    // -1 keeps a failed read apart from a record without categories.
    return record ? idsOf(record) : std::vector<int>{-1};
  }
  // Sends `values` as the update of the record.
  void update(IRecord* values) {
    tPack pack;
    // The name is always set, so even an update that names no categories carries a change. Note
    // that this alters the record passed in.
    ASSERT_EQ(kcomSuccess, values->putString(nameField, CXString("Updated")));
    ASSERT_EQ(kcomSuccess, values->getIPack(&pack));
    tPack request = packOf({{kgdbTPArgumentKey, id}});
    ASSERT_EQ(kcomSuccess, request->putPack(kgdbTPRecordPackKey, pack));
    tPack reply;
    ASSERT_EQ(kcomSuccess, send(kgdbTPUpdateRecord, request, &reply)) << takeError();
  }

  int id = 0;
  int c3 = 0, c5 = 0, c7 = 0, c9 = 0;
};

TEST_F(TableServerCategoriesTest, AReadShowsOnlyTheAccessibleAssignments) {
  ASSERT_EQ((std::vector<int>{c3, c5, c9}), stored());
  tPack reply;
  ASSERT_EQ(kcomSuccess, send(kgdbTPGetRecord, packOf({{kgdbTPRecordIDKey, id}}), &reply)) << takeError();
  CInterfacePtr<IRecord> read;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&read));
  ASSERT_EQ(kcomSuccess, read->mountPack(reply));
  // Of the three stored, c3 and c9 are filtered out; c7 does not appear, since being accessible
  // does not make it assigned.
  EXPECT_EQ(std::vector<int>{c5}, idsOf(read));
}

TEST_F(TableServerCategoriesTest, AnUpdateKeepsTheAssignmentsOutsideTheUsersView) {
  // The request replaces the visible part {c5} by {c5, c7}, and the hidden {c3, c9} are added
  // back, which makes all four.
  update(recordWithCategories({c5, c7}));
  EXPECT_EQ((std::vector<int>{c3, c5, c7, c9}), stored()) << "the user's own kept, the hidden added back";
  update(recordWithCategories({}));
  EXPECT_EQ((std::vector<int>{c3, c9}), stored()) << "the user removed all he sees";
  CInterfacePtr<IRecord> untouched;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&untouched));
  // The view is narrowed to c5, so now c7 is hidden as well. Sending {c5} adds it to the stored
  // {c3, c9}, and the second update, which has no category entry, must leave these three alone.
  accessible.ids = {c5};
  update(recordWithCategories({c5}));
  update(untouched);
  EXPECT_EQ((std::vector<int>{c3, c5, c9}), stored()) << "an update not naming categories keeps them all";
}

TEST_F(TableServerCategoriesTest, WritingNoIDsMarksTheEntryUndefined) {
  // An undefined entry is still an entry. It lets an update that removes all visible categories be
  // told from one that does not mention them.
  CInterfacePtr<IRecord> record = recordWithCategories({});
  int undefined = 0;
  ASSERT_EQ(kcomSuccess, record->isEntryUndefined(0xFFFFFFFF, &undefined));
  EXPECT_EQ(1, undefined);
  EXPECT_TRUE(idsOf(record).empty());
}

TEST_F(TableServerCategoriesTest, WithoutTheAccessibleCategoriesTheFiltersAndTestsFail) {
  // Shows both answers while the collection is in place, so the 0 for c5 further down can only
  // come from its removal.
  EXPECT_EQ(1, isCategoryAccessible(catalogID, c5));
  EXPECT_EQ(0, isCategoryAccessible(catalogID, c3));
  CInterfacePtr<ISessionContext> current;
  ASSERT_EQ(1, scGetCurrentSessionContext(&current));
  ASSERT_EQ(kcomSuccess, current->putAllAccessibleCategoriesCollection(catalogID, nullptr));
  CInterfacePtr<IRecord> record = recordWithCategories({c5});
  // The filters fail with an error when they cannot tell what is accessible, so a caller does not
  // go on with an unfiltered record.
  EXPECT_EQ(0, removeInaccessibleAssignedCategories(catalogID, record));
  EXPECT_NE(0u, takeError());
  EXPECT_EQ(0, addInaccessibleAssignedCategories(catalogID, table, id, record));
  EXPECT_NE(0u, takeError());
  EXPECT_EQ(0, isCategoryAccessible(catalogID, c5));
  // 0 is also the plain answer for a hidden category, so the test asks for no particular error
  // here and just clears what may be pending before the next call.
  takeError();
  EXPECT_EQ(0, isCategoryAllowedAsParent(catalogID, c5));
  takeError();
  tPack reply;
  // The same holds through the server: the read fails as a whole and does not answer with a record
  // whose categories were not filtered.
  EXPECT_EQ(kcomFailure, send(kgdbTPGetRecord, packOf({{kgdbTPRecordIDKey, id}}), &reply));
  EXPECT_NE(0u, takeError());
}

}  // namespace
