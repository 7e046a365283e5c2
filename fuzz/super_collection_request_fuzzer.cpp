// Hands arbitrary request packs of every code to the multi-catalog
// collection's server sink over one small real catalog, as a client's
// connection would send them, and arbitrary bytes as the list file of a
// saved list that 'Load' then reads. The input's first byte chooses the
// form (bit 0) and the client's release (the others: before 8, 8.0, 8.1 or
// a thread without client), which the sorting packs follow. A run of
// requests is, per request, a byte choosing the code, a 16-bit length and
// that many bytes of a pack (none: the request goes without one); a list
// file is the rest of the input.
//
// Whatever the bytes, every request ends with a result, never a crash;
// nothing is handed out but by 'SCLO' on success; a list file that 'Load'
// refuses leaves the list empty, and one it takes gives items of the
// catalog only. After the peer has gone the sink's list is empty and the
// catalog's table still counts and reads its records.
//
// The library runs as the server tests start it (FuzzServerProcess.h);
// the saved lists and collection files live in an options store of the
// fuzzer's folder (the tests' SetKeepingStore.h), and the sink's target
// lookups go to the tests' in-process target table (TargetTable.h), where
// the sink and a second one share a connection. Each input runs in a
// session of its own user, who may view the records.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FieldIdentifiers.h"
#include "FuzzServerProcess.h"
#include "IDBSelector.h"
#include "IDatabase.h"
#include "IGetBaseObject.h"
#include "IIDList.h"
#include "IMessageSink.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ISuperCollection.h"
#include "ITable.h"
#include "IVleDB.h"
#include "SessionFakes.h"
#include "SuperCollectionRequestCodes.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"
#include "multicatalog/SetKeepingStore.h"
#include "multicatalog/SuperCollectionPacks.h"
#include "multicatalog/SuperCollectionServer.h"
#include "multicatalog/TargetTable.h"
#include "tables/RecordingTarget.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kClientVersions[] = {0x7FF00, 0x80000, kscRelease81, 0x80502};
constexpr char kSetName[] = "Fuzz";
constexpr char kListFile[] = "Fuzz.list";

// Held for the process's life and let go as it ends, while the engine's
// statics, made before, are still there.
IDatabase* g_database = nullptr;
ITable* g_table = nullptr;
FakeUserContext g_context("U:fuzz");
FakeUserInfo g_user;
RecordingTarget g_client;
SetKeepingStore g_store;
tTargetTable g_targets;
CXString g_location;
std::filesystem::path g_collections;
std::vector<int> g_records;

void closeCatalog() {
  g_table->Release();
  g_database->close();
  g_database->Release();
}

// The saved list "Fuzz" of the catalog, whose file the list inputs write.
void resetSets() {
  g_store.userSets = nullptr;
  g_store.serverSets = nullptr;
  fuzzCheck(createListPackInstance(&g_store.userSets) == kcomSuccess &&
            createListPackInstance(&g_store.serverSets) == kcomSuccess);
  CInterfacePtr<IPack> set, catalogs, catalog;
  fuzzCheck(createRecPackInstance(&set) == kcomSuccess && createListPackInstance(&catalogs) == kcomSuccess &&
            createRecPackInstance(&catalog) == kcomSuccess &&
            catalog->putString("Ctlg"_4cc, g_location) == kcomSuccess && catalogs->appendPack(catalog) == kcomSuccess &&
            set->putPack("List"_4cc, catalogs) == kcomSuccess &&
            set->putString("File"_4cc, CXString(kListFile)) == kcomSuccess &&
            set->putString(kSetKeepingStoreName, CXString(kSetName)) == kcomSuccess &&
            g_store.userSets->appendPack(set) == kcomSuccess);
}

bool startFramework() {
  const std::filesystem::path root = startFuzzServerProcess(
      "super-collection-requests", {SUPER_COLLECTION_FUZZER_COMPONENTS_MODULE, SUPER_COLLECTION_FUZZER_ENGINE_MODULE,
                                    SUPER_COLLECTION_FUZZER_CLIENTS_MODULE, SUPER_COLLECTION_FUZZER_CONNECTIONS_MODULE,
                                    SUPER_COLLECTION_FUZZER_USERS_MODULE});
  g_user.context = &g_context;
  g_user.loggedIn = 1;
  g_context.tablePermissions = {"AssetRecords/$ViewItem"};
  // Made before the framework: its lists are made now.
  g_store.filterSets = nullptr;
  fuzzCheck(createListPackInstance(&g_store.filterSets) == kcomSuccess);
  g_store.root = (root / "options").string();
  g_collections = root / "options" / "User" / "Collections";
  std::filesystem::create_directories(g_collections);
  CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&g_store);
  CInterfacePtr<IDBSelector> selector;
  fuzzCheck(comGetFramework()->CoCreateInstance(CLSID_CDBSelector_vle, IID_IDBSelector,
                                                reinterpret_cast<void**>(&selector)) == kcomSuccess);
  fuzzCheck(selector->create(CXString((root / "catalogs" / "Fuzz.vkf").c_str()), &g_database) == kcomSuccess);
  fuzzCheck(g_database->getLocationString(&g_location) == kcomSuccess);
  fuzzCheck(g_database->getTable(CXString("AssetRecords"), &g_table) == kcomSuccess);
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
    g_records.push_back(id);
  }
  std::atexit(closeCatalog);
  return true;
}

// A sink of the record table holding every record of the catalog, on the
// connection of the fuzzer's client.
CInterfacePtr<IMessageSink> newSink() {
  CInterfacePtr<IMessageSink> sink;
  fuzzCheck(CSuperCollectionServer::newObject(CXString("AssetRecords"), &sink) == 1);
  g_targets.add(sink, 1);
  CInterfacePtr<IGetBaseObject> base;
  CInterfacePtr<IUnknown> object;
  CInterfacePtr<ISuperCollection> engine;
  CInterfacePtr<IQuery> query;
  CInterfacePtr<ICollection> collection;
  fuzzCheck(sink->QueryInterface(IID_IGetBaseObject, reinterpret_cast<void**>(&base)) == kcomSuccess &&
            base->getSingleObject(&object) == kcomSuccess &&
            object->QueryInterface(IID_ISuperCollection, reinterpret_cast<void**>(&engine)) == kcomSuccess);
  fuzzCheck(createQueryInstance(&query) == kcomSuccess && query->setTable(CXString("AssetRecords")) == kcomSuccess &&
            query->setSpecial(kQueryFindAll) == kcomSuccess &&
            g_database->createCollection(query, nullptr, nullptr, &collection) == kcomSuccess &&
            collection->findAll() == kcomSuccess && engine->addCatalog(g_database, collection) == kcomSuccess);
  return sink;
}

// Sends one request; a handed-out empty sink hears that its client went,
// as the transport tells it, and is let go.
tResultCode send(IMessageSink* sink, unsigned code, IPack* request) {
  CInterfacePtr<IPack> reply;
  CInterfacePtr<IUnknown> object;
  uerResetError();
  const tResultCode result = sink->handleMessage(&g_user, code, request, &g_client, &reply, &object);
  fuzzCheck(!object || (result == kcomSuccess && code == kscMakeEmpty));
  CInterfacePtr<IMessageSink> made;
  if (object && object->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&made)) == kcomSuccess) {
    g_targets.add(made, 1);
    made->handleMessage(nullptr, kmsgPeerGone, nullptr, nullptr, nullptr, nullptr);
  }
  uerResetError();
  return result;
}

unsigned countOf(IMessageSink* sink) {
  CInterfacePtr<IPack> reply;
  int count = -1;
  fuzzCheck(sink->handleMessage(&g_user, kscCount, nullptr, nullptr, &reply, nullptr) == kcomSuccess &&
            reply->getLong(kscNewCountKey, &count) == kcomSuccess && count >= 0);
  return unsigned(count);
}

// The list holds items of the catalog only.
void checkItemsOfTheCatalog(IMessageSink* sink) {
  CInterfacePtr<IPack> request, reply;
  CStdVector<tItemIdentifier> items;
  fuzzCheck(createRecPackInstance(&request) == kcomSuccess && request->putLong(kscIndexKey, 0) == kcomSuccess &&
            request->putLong(kscCountKey, 0x7FFFFFFF) == kcomSuccess);
  fuzzCheck(sink->handleMessage(&g_user, kscGetIdentifiers, request, nullptr, &reply, nullptr) == kcomSuccess &&
            scIdentifierBytesOf(reply, &items) == 1);
  int catalogID = 0;
  fuzzCheck(g_database->getID(&catalogID) == kcomSuccess);
  for (unsigned index = 0; index < items.size(); ++index) {
    tItemIdentifier item{};
    fuzzCheck(items.get(index, &item) == 1 && item.catalogID == catalogID &&
              std::count(g_records.begin(), g_records.end(), item.recordID) == 1);
  }
}

void loadListFile(IMessageSink* sink, const uint8_t* data, size_t size) {
  std::ofstream(g_collections / kListFile, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  CInterfacePtr<IPack> request;
  fuzzCheck(createRecPackInstance(&request) == kcomSuccess &&
            request->putString(kscSetNameKey, CXString(kSetName)) == kcomSuccess);
  if (send(sink, kscLoad, request) != kcomSuccess) fuzzCheck(countOf(sink) == 0);
  checkItemsOfTheCatalog(sink);
}

void sendRequests(IMessageSink* sink, const uint8_t* data, size_t size) {
  size_t at = 0;
  while (at + 3 <= size) {
    const unsigned code = kSuperCollectionRequestCodes[data[at] % std::size(kSuperCollectionRequestCodes)];
    const size_t length = std::min<size_t>(size - at - 3, size_t(data[at + 1]) | size_t(data[at + 2]) << 8);
    const unsigned char* bytes = data + at + 3;
    at += 3 + length;
    CInterfacePtr<IPack> request;
    if (length) {
      fuzzCheck(createPackInstance(&request) == kcomSuccess);
      if (request->readFromBuffer(bytes, unsigned(length)) != kcomSuccess) request = nullptr;
    }
    send(sink, code, request);
  }
}

// What the input left behind goes: the other saved lists and every
// collection file but the list file of "Fuzz".
void clearFiles() {
  resetSets();
  for (const char* owner : {"User", "Server"}) {
    const std::filesystem::path folder = std::filesystem::path(g_store.root) / owner / "Collections";
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
      if (entry.path().filename() != kListFile) std::filesystem::remove_all(entry.path(), ignored);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size < 1) return 0;
  clearFiles();
  g_user.version = kClientVersions[(data[0] >> 1) % std::size(kClientVersions)];
  {
    const CFuzzSession session(&g_user);
    const CInterfacePtr<IMessageSink> sink = newSink();
    if (data[0] & 1) {
      loadListFile(sink, data + 1, size - 1);
    } else {
      sendRequests(sink, data + 1, size - 1);
    }
    // The client goes: the list is closed and empty.
    send(sink, kmsgPeerGone, nullptr);
    fuzzCheck(countOf(sink) == 0);
  }
  g_targets.clear();
  g_client.codes.clear();
  g_client.packs.clear();
  unsigned count = 0;
  fuzzCheck(g_table->countRecords(-2, &count) == kcomSuccess && count == g_records.size());
  CInterfacePtr<IRecord> record;
  fuzzCheck(g_table->getRecord(g_records.front(), nullptr, &record) == kcomSuccess);
  uerResetError();
  return 0;
}
