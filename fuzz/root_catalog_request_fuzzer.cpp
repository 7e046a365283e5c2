// Hands arbitrary request packs of every message code to a server root and
// to a catalog server over a small real catalog, as clients' connections
// would send them. The input is a run of requests, each a byte choosing the
// receiver and the code, a byte choosing the caller (this process, a
// clerk, an administrator), a 16-bit length and that many bytes of a pack
// (none: the request goes without one). Whatever the bytes, every request
// ends with a result, never a crash, and every failure leaves a recorded
// error; objects handed out are ended as when their client goes.
//
// Packs, queries and ID lists are objects of OrvanComponents, the catalog
// engine is the built VlDBEngine module and the in-process catalog client
// comes from the built VelmoraComponents module: the fuzzer registers all
// three (ROOT_FUZZER_COMPONENTS_MODULE, ROOT_FUZZER_ENGINE_MODULE,
// ROOT_FUZZER_VELMORA_MODULE). Every input gets a new catalog, since its
// requests may rename, empty or close it.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <filesystem>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzFolder.h"
#include "IDBSelector.h"
#include "ISessionContext.h"
#include "IVleDB.h"
#include "SessionFakes.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "remotecatalogs/DatabaseServer.h"
#include "scSessionContext.h"
#include "serverroot/DBManagerServer.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kRootCodes[] = {
    "Aliv"_4cc, "IDTL"_4cc, "GDBs"_4cc, "IDDB"_4cc, "GShr"_4cc, "SShr"_4cc, "GWSh"_4cc, "SWSh"_4cc, "DGID"_4cc,
    "IDoL"_4cc, "NWDS"_4cc, "ADDS"_4cc, "ADCS"_4cc, "CPDS"_4cc, "CTSl"_4cc, "InSl"_4cc, "GAMr"_4cc, "GFMr"_4cc,
    "GASM"_4cc, "GFTM"_4cc, "GOMr"_4cc, "GOPT"_4cc, "GSuC"_4cc, "AsAd"_4cc, "GUCx"_4cc, "ChPW"_4cc, "PlMs"_4cc,
    "WURL"_4cc, "GCVT"_4cc, "Nope"_4cc, kmsgPeerGone};
constexpr unsigned kCatalogCodes[] = {
    "Acce"_4cc, "BWSB"_4cc, "DMGD"_4cc, "RDOL"_4cc, "GTNM"_4cc, "STNM"_4cc, "GLOC"_4cc, "gDBS"_4cc, "GFPa"_4cc,
    "SAct"_4cc, "hTbl"_4cc, "GTBL"_4cc, "NTFL"_4cc, "DLTB"_4cc, "VFTN"_4cc, "GTST"_4cc, "NTST"_4cc, "NCOL"_4cc,
    "NRBW"_4cc, "GCPR"_4cc, "CLOS"_4cc, "ShuI"_4cc, "Shut"_4cc, "TGLS"_4cc, "Nope"_4cc, kmsgPeerGone};
constexpr size_t kRootCount = sizeof(kRootCodes) / sizeof(kRootCodes[0]);
constexpr size_t kCatalogCount = sizeof(kCatalogCodes) / sizeof(kCatalogCodes[0]);

FakeUserContext g_context("U:fuzz");
FakeUserInfo g_clerk, g_administrator;
CInterfacePtr<IDBSelector> g_selector;
std::filesystem::path g_folder;
CDBManagerServer* g_root = nullptr;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec components(ROOT_FUZZER_COMPONENTS_MODULE);
  const osFileSpec engine(ROOT_FUZZER_ENGINE_MODULE);
  const osFileSpec velmora(ROOT_FUZZER_VELMORA_MODULE);
  fuzzCheck(comregRegisterModule(&components) == 1 && comregRegisterModule(&engine) == 1 &&
            comregRegisterModule(&velmora) == 1);
  for (FakeUserInfo* user : {&g_clerk, &g_administrator}) user->context = &g_context;
  g_clerk.login = "clerk";
  g_administrator.login = "velmora";
  g_administrator.loggedIn = 1;
  void* session = nullptr;
  fuzzCheck(scCreateSessionContext(&g_administrator, &session) == 1);
  scSetCurrentSessionContext(static_cast<ISessionContext*>(session));
  static_cast<IUnknown*>(session)->Release();
  fuzzCheck(comGetFramework()->CoCreateInstance(CLSID_CDBSelector_vle, IID_IDBSelector,
                                                reinterpret_cast<void**>(&g_selector)) == 0);
  g_folder = newFuzzFolder(fuzzTempFolder(), "root-fuzz");
  // The process's root, without catalogs: its list and hand-outs answer
  // from what it holds.
  g_root = new CDBManagerServer;
  return true;
}

// One request: its result, and a failure must have left an error.
void deliver(IMessageSink* sink, IUserInfo* caller, unsigned code, IPack* request) {
  CInterfacePtr<IPack> reply;
  CInterfacePtr<IUnknown> object;
  uerResetError();
  const tResultCode result = sink->handleMessage(caller, code, request, nullptr, &reply, &object);
  unsigned number = 0;
  if (result == kcomFailure) fuzzCheck(uerGetError(&number) && number != 0);
  CInterfacePtr<IMessageSink> handedOut;
  if (object && object->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&handedOut)) == 0) {
    handedOut->handleMessage(nullptr, kmsgPeerGone, nullptr, nullptr, nullptr, nullptr);
  }
  uerResetError();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  const std::filesystem::path file = g_folder / "Fuzz.vkf";
  std::filesystem::remove(file);
  CInterfacePtr<IDatabase> database;
  fuzzCheck(g_selector->create(CXString(file.c_str()), &database) == 0);
  auto* const catalog = new CDatabaseServer;
  CInterfacePtr<IMessageSink> catalogSink, rootSink;
  fuzzCheck(catalog->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&catalogSink)) == 0);
  catalog->Release();
  fuzzCheck(catalog->setID(0) == 1 && catalog->setSingleObject(database) == 1);
  fuzzCheck(g_root->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&rootSink)) == 0);
  IUserInfo* const callers[] = {nullptr, &g_clerk, &g_administrator};

  size_t at = 0;
  while (at + 4 <= size) {
    const size_t choice = data[at] % (kRootCount + kCatalogCount);
    IUserInfo* const caller = callers[data[at + 1] % 3];
    const size_t length = std::min<size_t>(size - at - 4, size_t(data[at + 2]) | size_t(data[at + 3]) << 8);
    const unsigned char* bytes = data + at + 4;
    at += 4 + length;
    CInterfacePtr<IPack> request;
    if (length) {
      fuzzCheck(createPackInstance(&request) == 0);
      if (request->readFromBuffer(bytes, unsigned(length)) != 0) request = nullptr;
    }
    if (choice < kRootCount) {
      deliver(rootSink, caller, kRootCodes[choice], request);
    } else {
      deliver(catalogSink, caller, kCatalogCodes[choice - kRootCount], request);
    }
  }
  // The catalog closes as the root closes it at shut-down.
  CInterfacePtr<IPack> close;
  fuzzCheck(createRecPackInstance(&close) == 0 && close->putLong(kgdbCloseDelayKey, 0) == 0);
  catalogSink->handleMessage(nullptr, kgdbCloseCatalog, close, nullptr, nullptr, nullptr);
  database->close();
  uerResetError();
  return 0;
}
