// Hands arbitrary request packs of every server root and catalog message
// code to a server root and to the catalog server of a small catalog it
// publishes, as clients' connections would send them. The input is a run
// of requests, each a byte choosing the receiver and the code, a byte
// choosing the caller (this process, an administrator or a clerk), a
// 16-bit length and that many bytes of a pack (none: the request goes
// without one); two choices of the catalog send that pack in its stream
// form as a binary module message to the trigger or the mirror module.
// Whatever the bytes, every request ends with a result,
// never a crash, and a failure leaves its error recorded; after the run
// the client's registrations are gone with its connection, and a catalog
// that a request closed has left the root's list (it is published again
// for the next input).
//
// The library runs as the server tests start it: the built OrvanComponents,
// engine and in-process catalog clients, the tests' connection manager and
// user information doubles (built beside the fuzzer), and an options store
// that holds nothing. The catalog serves every input, as the table
// fuzzers' do; the installation folder (conf, catalogs) is the fuzzer's
// own, so that the root's list file lands there. Each input runs in an
// administrator's session of its own.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzServerProcess.h"
#include "IDBSelector.h"
#include "IMessageSink.h"
#include "IUserInfo.h"
#include "IVleDB.h"
#include "SessionFakes.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"
#include "remotecatalogs/DatabaseServer.h"
#include "serverroot/DBManagerServer.h"
#include "tables/RecordingTarget.h"
#include "uerErrors.h"

namespace {

// The root's codes: served, handed out, refused, the listener list,
// peer-gone and the code no target is registered for.
constexpr unsigned kRootCodes[] = {
    "Aliv"_4cc, "GDBs"_4cc, "IDDB"_4cc, "GShr"_4cc, "GWSh"_4cc, "SShr"_4cc, "SWSh"_4cc, "GAMr"_4cc,
    "GFMr"_4cc, "GASM"_4cc, "GFTM"_4cc, "GOMr"_4cc, "GOPT"_4cc, "GSuC"_4cc, "NWDS"_4cc, "ADDS"_4cc,
    "ADCS"_4cc, "CPDS"_4cc, "CTSl"_4cc, "InSl"_4cc, "DGID"_4cc, "IDoL"_4cc, "AsAd"_4cc, "GUCx"_4cc,
    "WURL"_4cc, "GCVT"_4cc, "PlMs"_4cc, "Nope"_4cc, kgdbRootListenerList, kmsgPeerGone, 0xFFFFFFFFu};
// Creating, opening, cloning and copying catalogs act on paths the request
// names, anywhere on this machine's disk for an administrator: the fuzzer
// sends them as the clerk, whom the root refuses.
constexpr unsigned kAdministrationCodes[] = {"NWDS"_4cc, "ADDS"_4cc, "ADCS"_4cc, "CPDS"_4cc};
// The catalog's module messages whose bytes are a pack: the input's pack
// goes in their stream form to the trigger or the mirror module.
constexpr unsigned kTriggerMessage = 1;
constexpr unsigned kMirrorMessage = 2;
// The catalog's codes, its close among them.
constexpr unsigned kCatalogCodes[] = {
    "Acce"_4cc, "BWSB"_4cc, "DMGD"_4cc, "RDOL"_4cc, "GTNM"_4cc, "STNM"_4cc, "GLOC"_4cc, "gDBS"_4cc,
    "GFPa"_4cc, "SAct"_4cc, "hTbl"_4cc, "VFTN"_4cc, "GTBL"_4cc, "NTFL"_4cc, "DLTB"_4cc, "GTST"_4cc,
    "NTST"_4cc, "NCOL"_4cc, "NRBW"_4cc, "GCPR"_4cc, "gPrp"_4cc, "sPrp"_4cc, "CCML"_4cc, "GUPM"_4cc,
    "SPWD"_4cc, "CCLT"_4cc, "gCli"_4cc, "GAID"_4cc, "gCDl"_4cc, "DiCl"_4cc, "DiID"_4cc, "DiNm"_4cc,
    "cRec"_4cc, "gRec"_4cc, "aTEn"_4cc, "dTEn"_4cc, "SMMe"_4cc, "SMM2"_4cc, kTriggerMessage, kMirrorMessage,
    "Nope"_4cc, kgdbCatalogListenerList, kgdbCatalogShutdown, kgdbPrepareImmediateShutdown, kgdbCloseCatalog,
    kmsgPeerGone};
// 'ShuI' only lets the engine finish its writes; nobody reads its answer.
constexpr unsigned kUnansweredCode = kgdbPrepareImmediateShutdown;

FakeUserContext g_context("U:fuzz");
FakeUserInfo g_administrator, g_clerk;
// The one client's connection; it outlives the servers' registrations.
RecordingTarget g_client;
CDBManagerServer* g_root = nullptr;
CInterfacePtr<IMessageSink> g_catalog;
int g_catalogID = -1;
CInterfacePtr<IDBSelector> g_selector;
std::filesystem::path g_catalogFile;
_GUID g_engineID = CLSID_CDBSelector_vle;

bool startServerProcess() {
  const std::filesystem::path root =
      startFuzzServerProcess("root-messages", {ROOT_MESSAGE_FUZZER_COMPONENTS_MODULE, ROOT_MESSAGE_FUZZER_ENGINE_MODULE,
                                               ROOT_MESSAGE_FUZZER_CLIENTS_MODULE, ROOT_MESSAGE_FUZZER_CONNECTIONS_MODULE,
                                               ROOT_MESSAGE_FUZZER_USERS_MODULE});
  g_catalogFile = root / "catalogs" / "Fuzz.vkf";

  g_administrator.context = &g_context;
  g_administrator.login = "velmora";
  g_administrator.loggedIn = 1;
  g_clerk.context = &g_context;
  g_clerk.login = "clerk";
  fuzzCheck(comGetFramework()->CoCreateInstance(CLSID_CDBSelector_vle, IID_IDBSelector,
                                                reinterpret_cast<void**>(&g_selector)) == kcomSuccess);
  g_root = new CDBManagerServer;
  return true;
}

// The catalog, made on the first call and opened again afterwards,
// published by the root; its catalog server and ID. REQUIRES: a session.
void publishCatalog() {
  CInterfacePtr<IDatabase> database;
  const CXString location(g_catalogFile.c_str());
  fuzzCheck((g_catalogID < 0 ? g_selector->create(location, &database) : g_selector->open(location, 0, &database)) ==
            kcomSuccess);
  CInterfacePtr<IPack> published, request, reply;
  CInterfacePtr<IUnknown> object;
  fuzzCheck(g_root->appendDatabase(database, 0, g_engineID, location, &published) == 1);
  fuzzCheck(published->getLong(kgdbCatalogIDKey, &g_catalogID) == kcomSuccess);
  fuzzCheck(createRecPackInstance(&request) == kcomSuccess && request->putLong(kgdbCatalogIDKey, g_catalogID) == 0);
  fuzzCheck(g_root->handleMessage(nullptr, "IDDB"_4cc, request, nullptr, &reply, &object) == kcomSuccess);
  g_catalog = nullptr;
  fuzzCheck(object && object->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&g_catalog)) == kcomSuccess);
}

// The 'SMM2' request of `inner` to `module`, in the stream form.
CInterfacePtr<IPack> moduleRequest(const char* module, IPack* inner) {
  CInterfacePtr<IPack> request, copy;
  unsigned size = 0;
  fuzzCheck(createRecPackInstance(&request) == kcomSuccess);
  request->putString("SMCl"_4cc, CXString(module));
  if (!inner || inner->createCopy(&copy) != kcomSuccess || copy->swap(1) != kcomSuccess ||
      copy->getSize(&size) != kcomSuccess) {
    return request;
  }
  std::string bytes(size, '\0');
  if (copy->copyToBuffer(reinterpret_cast<unsigned char*>(bytes.data()), &size) == kcomSuccess) {
    request->putByteArray("SMMs"_4cc, reinterpret_cast<unsigned char*>(bytes.data()), size);
  }
  return request;
}

IUserInfo* callerOf(uint8_t byte) {
  switch (byte % 3) {
    case 1:
      return &g_administrator;
    case 2:
      return &g_clerk;
    default:
      return nullptr;
  }
}

// Sends one request; a handed-out object hears that its client went, as
// the transport tells it, and is let go.
void send(IMessageSink* receiver, IUserInfo* caller, unsigned code, IPack* request) {
  CInterfacePtr<IPack> reply;
  CInterfacePtr<IUnknown> object;
  uerResetError();
  const tResultCode result = receiver->handleMessage(caller, code, request, &g_client, &reply, &object);
  unsigned error = 0;
  uerGetError(&error);
  fuzzCheck(result != kcomFailure || error != 0 || code == kUnansweredCode);
  fuzzCheck(result == kcomSuccess || !object);
  CInterfacePtr<IMessageSink> handedOut;
  if (object && object->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&handedOut)) == kcomSuccess) {
    handedOut->handleMessage(nullptr, kmsgPeerGone, nullptr, nullptr, nullptr, nullptr);
  }
  uerResetError();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startServerProcess();
  (void)started;
  const CFuzzSession session(&g_administrator);
  if (!g_catalog) publishCatalog();
  CInterfacePtr<IMessageSink> root;
  fuzzCheck(g_root->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&root)) == kcomSuccess);
  g_client.connected = true;

  size_t at = 0;
  while (at + 4 <= size) {
    const uint8_t choice = data[at];
    const bool toCatalog = choice & 0x80;
    unsigned code = toCatalog ? kCatalogCodes[(choice & 0x7F) % std::size(kCatalogCodes)]
                              : kRootCodes[(choice & 0x7F) % std::size(kRootCodes)];
    const bool administration =
        std::find(std::begin(kAdministrationCodes), std::end(kAdministrationCodes), code) != std::end(kAdministrationCodes);
    IUserInfo* const caller = administration ? &g_clerk : callerOf(data[at + 1]);
    const size_t length = std::min<size_t>(size - at - 4, size_t(data[at + 2]) | size_t(data[at + 3]) << 8);
    const unsigned char* bytes = data + at + 4;
    at += 4 + length;
    CInterfacePtr<IPack> request;
    if (length) {
      fuzzCheck(createPackInstance(&request) == kcomSuccess);
      if (request->readFromBuffer(bytes, unsigned(length)) != kcomSuccess) request = nullptr;
    }
    if (code == kTriggerMessage || code == kMirrorMessage) {
      if (request && request->swap(0) != kcomSuccess) request = nullptr;
      request = moduleRequest(code == kTriggerMessage ? "{EFA034AD-126F-401F-A007-6D8D110DFC55}"
                                                      : "{D45E462E-4083-4427-A5D7-4A68FD09DBD6}",
                              request);
      code = "SMM2"_4cc;
    }
    send(toCatalog ? static_cast<IMessageSink*>(g_catalog) : static_cast<IMessageSink*>(root), caller, code, request);
  }

  // The client goes: both servers let go of its registrations.
  g_client.connected = false;
  root->handleMessage(nullptr, kmsgPeerGone, nullptr, nullptr, nullptr, nullptr);
  g_catalog->handleMessage(nullptr, kmsgPeerGone, nullptr, nullptr, nullptr, nullptr);
  fuzzCheck(g_client.held() == 0);
  // A closed catalog has left the list; the next input gets it again.
  CInterfacePtr<IDatabase> listed;
  if (!g_root->getDatabase(g_catalogID, &listed)) {
    fuzzCheck(g_catalog->handleMessage(nullptr, kgdbCatalogShutdown, nullptr, nullptr, nullptr, nullptr) ==
              kmsgFinished);
    g_catalog = nullptr;
  }
  uerResetError();
  return 0;
}
