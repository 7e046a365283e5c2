// Hands arbitrary request packs of every message code to a table server
// over the record table of a real catalog, as one client's connection
// would send them. The input is a run of requests, each a byte choosing
// the code, a 16-bit length and that many bytes of a pack (none: the
// request goes without one). Whatever the bytes, every request ends with a
// result, never a crash, and lets go of the catalog's locks; after the run
// the server is reset as when its client goes, and the catalog's table
// still counts and reads its records.
//
// Packs, records and queries are objects of OrvanComponents and the
// catalog engine is the built VlDBEngine module: the fuzzer registers both
// (TABLE_FUZZER_COMPONENTS_MODULE, TABLE_FUZZER_ENGINE_MODULE). The
// catalog lives in a folder of its own and serves every input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzFolder.h"
#include "FuzzRequestCodes.h"
#include "IDBSelector.h"
#include "IIDList.h"
#include "ISessionContext.h"
#include "IVleDB.h"
#include "SessionFakes.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "scSessionContext.h"
#include "tables/TableProtocol.h"
#include "tables/TableServer.h"
#include "tables/TableServerOwner.h"
#include "uerErrors.h"

namespace {

// Every served code, a refused one and the peer-gone code.
using fuzz_codes::kTableRequests;

FakeUserContext g_context("U:fuzz");
FakeUserInfo g_user;
tTableServerOwner g_owner;
CInterfacePtr<ITable> g_table;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec components(TABLE_FUZZER_COMPONENTS_MODULE);
  const osFileSpec engine(TABLE_FUZZER_ENGINE_MODULE);
  fuzzCheck(comregRegisterModule(&components) == 1 && comregRegisterModule(&engine) == 1);
  uerSetMode(kuerModeSilent);
  g_user.context = &g_context;
  g_user.loggedIn = 1;
  void* session = nullptr;
  fuzzCheck(scCreateSessionContext(&g_user, &session) == 1);
  scSetCurrentSessionContext(static_cast<ISessionContext*>(session));
  static_cast<IUnknown*>(session)->Release();
  CInterfacePtr<IDBSelector> selector;
  fuzzCheck(comGetFramework()->CoCreateInstance(CLSID_CDBSelector_vle, IID_IDBSelector,
                                                reinterpret_cast<void**>(&selector)) == 0);
  const std::filesystem::path file = newFuzzFolder(fuzzTempFolder(), "table-fuzz") / "Fuzz.vkf";
  fuzzCheck(selector->create(CXString(file.c_str()), &g_owner.database) == 0);
  fuzzCheck(g_owner.database->getTable(CXString("AssetRecords"), &g_table) == 0);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  auto* server = new CTableServer;
  fuzzCheck(server->initialize(&g_owner, CXString("AssetRecords"), g_table) == 1);
  fuzzCheck(server->setSingleObject(g_table) == 1);
  size_t at = 0;
  while (at + 3 <= size) {
    const unsigned code = kTableRequests[data[at] % std::size(kTableRequests)];
    const size_t length = std::min<size_t>(size - at - 3, size_t(data[at + 1]) | size_t(data[at + 2]) << 8);
    const unsigned char* bytes = data + at + 3;
    at += 3 + length;
    CInterfacePtr<IPack> request;
    if (length) {
      fuzzCheck(createPackInstance(&request) == 0);
      if (request->readFromBuffer(bytes, unsigned(length)) != 0) request = nullptr;
    }
    CInterfacePtr<IPack> reply;
    server->handleMessage(&g_user, code, request, nullptr, &reply);
    // A request that kept a lock would make the next writer wait for ever.
    fuzzCheck(!g_owner.catalogLocked());
    uerResetError();
  }
  server->handleMessage(&g_user, kgdbTPPeerGone, nullptr, nullptr, nullptr);
  server->ExternalRelease();
  uerResetError();
  unsigned count = 0;
  fuzzCheck(g_table->countRecords(-2, &count) == 0);
  CInterfacePtr<IIDList> all;
  fuzzCheck(createMemIDListInstance(&all) == 0 && g_table->searchAll(all) == 0);
  int first = 0, got = 0;
  if (count && all->getIDs(0, 1, &first, &got) == 0 && got == 1) {
    CInterfacePtr<IRecord> record;
    fuzzCheck(g_table->getRecord(first, nullptr, &record) == 0);
  }
  return 0;
}
