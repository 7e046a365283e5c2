// Hands arbitrary request packs of every collection and category code to a
// collection server that a catalog server handed out for 'NCOL' over a
// small real catalog, as a client's connection would send them. The
// input's first byte chooses the table (records or categories) and the
// client's release (before 8, 8.0 or 8.1), which the sorting packs
// follow; then comes a run of requests, each a byte choosing the code, a
// 16-bit length and that many bytes of a pack (none: the request goes
// without one). Whatever the bytes, every request ends with a result,
// never a crash, a failure leaves its error recorded and nothing is handed
// out but by 'CLON'; after the peer has gone the collection answers 17 to
// every code and holds no reference to the client's target, and the
// catalog's table still counts and reads its records.
//
// The library runs as the server tests start it (FuzzServerProcess.h),
// since the catalog server works through the class library's catalog of
// the local session. The catalog lives in the fuzzer's installation folder
// and serves every input; each input runs in an administrator's session.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FieldIdentifiers.h"
#include "FuzzServerProcess.h"
#include "IDBSelector.h"
#include "IDatabase.h"
#include "IIDList.h"
#include "IMessageSink.h"
#include "IObjectPack.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ITable.h"
#include "IVleDB.h"
#include "SessionFakes.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"
#include "remotecatalogs/CollectionPacks.h"
#include "remotecatalogs/DatabaseServer.h"
#include "tables/RecordingTarget.h"
#include "uerErrors.h"

namespace {

// Every served code of the collection and of its categories, one nobody
// serves and the peer-gone code, which may come in the middle of a run.
constexpr unsigned kCodes[] = {
    kgdbCltnVersion, kgdbCltnCount, kgdbCltnFindAll, kgdbCltnQueryNew, kgdbCltnQueryIn, kgdbCltnQueryExtend,
    kgdbCltnAddFilter, kgdbCltnRemoveFilter, kgdbCltnHasRecord, kgdbCltnGetIDs, kgdbCltnGetRecord,
    kgdbCltnAddRecord, kgdbCltnAddRecords, kgdbCltnRemoveRecordsByID, kgdbCltnRemoveRecords, kgdbCltnMoveRecord,
    kgdbCltnMoveRecordByID, kgdbCltnRecordPosition, kgdbCltnCurrentPosition, kgdbCltnTableName,
    kgdbCltnSetUnsorted, kgdbCltnSetFreesorted, kgdbCltnSetSorting, kgdbCltnSetDirection, kgdbCltnGetSorting,
    kgdbCltnLogUsage, kgdbCltnClone, kgdbCltnClose, kgdbCltnListenerList, kgdbCatStatistics, kgdbCatFindIDs,
    kgdbCatTree, kgdbCatAdd, kgdbCatAddRelated, kgdbCatAddMacDir, kgdbCatAddWinDir, kgdbCatAddURLDir,
    kgdbCatDelete, kgdbCatSetParent, kgdbCatSetNormal, kgdbCatSetRelated, kgdbCatSetMacDir, kgdbCatSetWinDir,
    kgdbCatSetURLDir, kgdbCatSetName, kgdbCatSetMaster, "Nope"_4cc, kmsgPeerGone};
constexpr unsigned kClientVersions[] = {0x7FFFF, kgdbRelease80, kgdbRelease81};
constexpr const char* kTables[] = {"AssetRecords", "Categories"};

// Held for the process's life and let go by closeCatalog as it ends, while
// the engine's statics, made before, are still there.
IDatabase* g_database = nullptr;
ITable* g_table = nullptr;
IMessageSink* g_catalog = nullptr;
FakeUserContext g_context("U:fuzz");
FakeUserInfo g_user;
RecordingTarget g_client;

void closeCatalog() {
  g_catalog->Release();
  g_table->Release();
  g_database->close();
  g_database->Release();
}

bool startFramework() {
  const std::filesystem::path root = startFuzzServerProcess(
      "collection-requests", {COLLECTION_FUZZER_COMPONENTS_MODULE, COLLECTION_FUZZER_ENGINE_MODULE,
                              COLLECTION_FUZZER_CLIENTS_MODULE, COLLECTION_FUZZER_CONNECTIONS_MODULE,
                              COLLECTION_FUZZER_USERS_MODULE});
  g_user.context = &g_context;
  g_user.loggedIn = 1;
  g_user.tellsVersion = true;
  CInterfacePtr<IDBSelector> selector;
  fuzzCheck(comGetFramework()->CoCreateInstance(CLSID_CDBSelector_vle, IID_IDBSelector,
                                                reinterpret_cast<void**>(&selector)) == kcomSuccess);
  fuzzCheck(selector->create(CXString((root / "catalogs" / "Fuzz.vkf").c_str()), &g_database) == kcomSuccess);
  fuzzCheck(g_database->getTable(CXString(kTables[0]), &g_table) == kcomSuccess);
  CInterfacePtr<IFieldProperties> properties;
  fuzzCheck(g_table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)) == kcomSuccess);
  unsigned nameField = 0;
  tFieldType type;
  int found = 0;
  fuzzCheck(properties->getByGlobalID(g_fidRecordName, &nameField, nullptr, &type, nullptr, &found) == kcomSuccess &&
            found);
  for (const char* name : {"Charlie", "Alpha", "Bravo"}) {
    CInterfacePtr<IRecord> record;
    int id = 0;
    fuzzCheck(createRecordInstance(&record) == kcomSuccess &&
              record->putString(nameField, CXString(name)) == kcomSuccess &&
              g_table->addRecord(record, &id, nullptr) == kcomSuccess);
  }
  auto* const server = new CDatabaseServer;
  fuzzCheck(server->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&g_catalog)) == kcomSuccess);
  server->ExternalRelease();
  fuzzCheck(server->setID(7) == 1 && server->setSingleObject(g_database) == 1);
  std::atexit(closeCatalog);
  return true;
}

// A collection of every entry of `table`, as 'NCOL' hands it out.
CInterfacePtr<IMessageSink> newCollection(const char* table) {
  CInterfacePtr<IQuery> query;
  CInterfacePtr<IObjectPack> form;
  CInterfacePtr<IPack> queryPack, request;
  fuzzCheck(createQueryInstance(&query) == kcomSuccess && query->setTable(CXString(table)) == kcomSuccess &&
            query->setSpecial(kQueryFindAll) == kcomSuccess);
  fuzzCheck(query->QueryInterface(IID_IObjectPack, reinterpret_cast<void**>(&form)) == kcomSuccess &&
            form->getPack(&queryPack) == kcomSuccess);
  fuzzCheck(createRecPackInstance(&request) == kcomSuccess && request->putBool("CFAL"_4cc, 0) == kcomSuccess &&
            request->putPack("MURY"_4cc, queryPack) == kcomSuccess);
  CInterfacePtr<IUnknown> made;
  CInterfacePtr<IMessageSink> collection;
  fuzzCheck(g_catalog->handleMessage(&g_user, "NCOL"_4cc, request, nullptr, nullptr, &made) == kcomSuccess);
  fuzzCheck(made && made->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&collection)) == kcomSuccess);
  return collection;
}

// Sends one request; a handed-out clone hears that its client went, as the
// transport tells it, and is let go.
tResultCode send(IMessageSink* collection, unsigned code, IPack* request) {
  CInterfacePtr<IPack> reply;
  CInterfacePtr<IUnknown> object;
  uerResetError();
  const tResultCode result = collection->handleMessage(&g_user, code, request, &g_client, &reply, &object);
  unsigned error = 0;
  uerGetError(&error);
  fuzzCheck(result != kcomFailure || error != 0);
  fuzzCheck(!object || (result == kcomSuccess && code == kgdbCltnClone));
  CInterfacePtr<IMessageSink> clone;
  if (object && object->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&clone)) == kcomSuccess) {
    clone->handleMessage(nullptr, kmsgPeerGone, nullptr, nullptr, nullptr, nullptr);
    fuzzCheck(clone->handleMessage(nullptr, kgdbCltnCount, nullptr, nullptr, nullptr, nullptr) == kmsgFinished);
  }
  uerResetError();
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size < 1) return 0;
  g_user.version = kClientVersions[(data[0] >> 1) % std::size(kClientVersions)];
  const CFuzzSession session(&g_user);
  const CInterfacePtr<IMessageSink> collection = newCollection(kTables[data[0] & 1]);
  bool closed = false;
  size_t at = 1;
  while (at + 3 <= size) {
    const unsigned code = kCodes[data[at] % std::size(kCodes)];
    const size_t length = std::min<size_t>(size - at - 3, size_t(data[at + 1]) | size_t(data[at + 2]) << 8);
    const unsigned char* bytes = data + at + 3;
    at += 3 + length;
    CInterfacePtr<IPack> request;
    if (length) {
      fuzzCheck(createPackInstance(&request) == kcomSuccess);
      if (request->readFromBuffer(bytes, unsigned(length)) != kcomSuccess) request = nullptr;
    }
    const tResultCode result = send(collection, code, request);
    fuzzCheck(!closed || result == kmsgFinished);
    closed = closed || code == kmsgPeerGone || code == kgdbCltnClose;
  }

  // The client goes: the collection closes and lets go of its target.
  send(collection, kmsgPeerGone, nullptr);
  for (const unsigned code : kCodes) fuzzCheck(send(collection, code, nullptr) == kmsgFinished);
  fuzzCheck(g_client.held() == 0);
  g_client.codes.clear();
  g_client.packs.clear();
  unsigned count = 0;
  fuzzCheck(g_table->countRecords(-2, &count) == kcomSuccess);
  CInterfacePtr<IIDList> all;
  fuzzCheck(createMemIDListInstance(&all) == kcomSuccess && g_table->searchAll(all) == kcomSuccess);
  int first = 0, got = 0;
  if (count && all->getIDs(0, 1, &first, &got) == kcomSuccess && got == 1) {
    CInterfacePtr<IRecord> record;
    fuzzCheck(g_table->getRecord(first, nullptr, &record) == kcomSuccess);
  }
  uerResetError();
  return 0;
}
