// Hands arbitrary request packs to the server sinks of a string-list table
// and of a record browser over a real catalog, as one client's connection
// would send them. The input's first byte chooses the sink; the rest is a
// run of requests, each a byte choosing the code, a 16-bit length and that
// many bytes of a pack (none: the request goes without one). Whatever the
// bytes, every request ends with a result, never a crash; after the run
// the sink is told its client has gone, and the catalog's list still
// counts its entries and its table still counts its records.
//
// Packs are objects of OrvanComponents and the catalog engine is the built
// VlDBEngine module, which the fuzzer registers
// (REMOTE_LIST_FUZZER_COMPONENTS_MODULE, REMOTE_LIST_FUZZER_ENGINE_MODULE).
// The catalog lives in a folder of its own and serves every input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FieldIdentifiers.h"
#include "FuzzFolder.h"
#include "FuzzRequestCodes.h"
#include "IDBSelector.h"
#include "IDatabase.h"
#include "IQuery.h"
#include "IRecord.h"
#include "IRecordBrowser.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "IVleDB.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "tables/RecordBrowserProtocol.h"
#include "tables/RecordBrowserServer.h"
#include "tables/StringListTableProtocol.h"
#include "tables/StringListTableServer.h"
#include "uerErrors.h"

namespace {

// Every served code of each sink, a refused one and the peer-gone code.
using fuzz_codes::kBrowserRequests;
using fuzz_codes::kListRequests;

// Held for the process's life and let go by closeCatalog as it ends, while
// the engine's statics, made before, are still there.
IDatabase* g_database = nullptr;
ITable* g_table = nullptr;
IStringListTable* g_list = nullptr;
unsigned g_nameField = 0;
// The name of the records the browsers walk.
constexpr char kBrowsed[] = "Browsed";

void closeCatalog() {
  g_list->Release();
  g_table->Release();
  g_database->close();
  g_database->Release();
}

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec components(REMOTE_LIST_FUZZER_COMPONENTS_MODULE);
  const osFileSpec engine(REMOTE_LIST_FUZZER_ENGINE_MODULE);
  fuzzCheck(comregRegisterModule(&components) == 1 && comregRegisterModule(&engine) == 1);
  uerSetMode(kuerModeSilent);
  CInterfacePtr<IDBSelector> selector;
  fuzzCheck(comGetFramework()->CoCreateInstance(CLSID_CDBSelector_vle, IID_IDBSelector,
                                                reinterpret_cast<void**>(&selector)) == 0);
  const std::filesystem::path file = newFuzzFolder(fuzzTempFolder(), "remote-list-fuzz") / "Fuzz.vkf";
  fuzzCheck(selector->create(CXString(file.c_str()), &g_database) == 0);
  fuzzCheck(g_database->getTable(CXString("AssetRecords"), &g_table) == 0);
  CInterfacePtr<IFieldProperties> properties;
  fuzzCheck(g_table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)) == 0);
  unsigned field = 0;
  tFieldType type;
  int found = 0;
  fuzzCheck(properties->getByGlobalID(g_fidLabel, &field, nullptr, &type, nullptr, &found) == 0 && found);
  fuzzCheck(g_database->getStringListTable(type.qualifier, &g_list) == 0);
  fuzzCheck(properties->getByGlobalID(g_fidRecordName, &g_nameField, nullptr, &type, nullptr, &found) == 0 && found);
  std::atexit(closeCatalog);
  for (int i = 0; i < 3; ++i) {
    CInterfacePtr<IRecord> record;
    int id = 0;
    fuzzCheck(createRecordInstance(&record) == 0 && record->putString(g_nameField, CXString(kBrowsed)) == 0 &&
              g_table->addRecord(record, &id, nullptr) == 0);
  }
  return true;
}

// A new server sink over the list, or over a browser of the named records.
CInterfacePtr<IMessageSink> newSink(bool list) {
  CInterfacePtr<IUnknown> engineObject;
  COrvanTarget* server = nullptr;
  if (list) {
    engineObject = static_cast<IStringListTable*>(g_list);
    auto* const made = new CStringListTableServer;
    fuzzCheck(made->setSingleObject(engineObject) == 1);
    server = made;
  } else {
    CInterfacePtr<IQuery> query;
    CInterfacePtr<IRecordBrowser> browser;
    fuzzCheck(createQueryInstance(&query) == 0 && query->setTable(CXString("AssetRecords")) == 0 &&
              query->appendCondition(kQueryOr, g_nameField, nullptr, kQueryFindEqual, CXString(kBrowsed)) == 0);
    fuzzCheck(g_database->createRecordBrowser(query, nullptr, &browser) == 0);
    engineObject = static_cast<IRecordBrowser*>(browser);
    auto* const made = new CRecordBrowserServer;
    fuzzCheck(made->setSingleObject(engineObject) == 1);
    server = made;
  }
  CInterfacePtr<IMessageSink> sink;
  fuzzCheck(server->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&sink)) == 0);
  server->ExternalRelease();
  return sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size < 1) return 0;
  const bool list = data[0] & 1;
  const unsigned* const codes = list ? kListRequests : kBrowserRequests;
  const size_t codeCount = list ? std::size(kListRequests) : std::size(kBrowserRequests);
  CInterfacePtr<IMessageSink> sink = newSink(list);
  size_t at = 1;
  while (at + 3 <= size) {
    const unsigned code = codes[data[at] % codeCount];
    const size_t length = std::min<size_t>(size - at - 3, size_t(data[at + 1]) | size_t(data[at + 2]) << 8);
    const unsigned char* bytes = data + at + 3;
    at += 3 + length;
    CInterfacePtr<IPack> request;
    if (length) {
      fuzzCheck(createPackInstance(&request) == 0);
      if (request->readFromBuffer(bytes, unsigned(length)) != 0) request = nullptr;
    }
    CInterfacePtr<IPack> reply;
    CInterfacePtr<IUnknown> object;
    sink->handleMessage(nullptr, code, request, nullptr, &reply, &object);
    uerResetError();
  }
  sink->handleMessage(nullptr, kmsgPeerGone, nullptr, nullptr, nullptr, nullptr);
  sink = nullptr;
  uerResetError();
  int entries = 0;
  unsigned records = 0;
  fuzzCheck(g_list->countEntries(&entries) == 0 && g_table->countRecords(-2, &records) == 0);
  return 0;
}
