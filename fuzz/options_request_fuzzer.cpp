// Hands arbitrary request packs of every options-store code to the
// store's server sink, as a client's connection would send them. The
// input's first byte chooses the client's release (before 8, or current);
// then comes a run of requests, each a byte choosing the code, a byte
// choosing the caller (an administrator, a clerk without rights, or
// nobody), a 16-bit length and that many bytes of a pack (none: the
// request goes without one). Whatever the bytes, every request ends with
// a result, never a crash; no request hands out an object, and a failure
// comes without a reply. After the peer has gone the sink answers 17 to
// every code and holds no reference to the client's target, and the store
// still reads its sets.
//
// The store works in a process taken for a server, below a configuration
// folder of the fuzzer's own that starts with a shared set list, and
// serves every input; packs, file references and the DOM are objects of
// the built OrvanComponents (OPTIONS_REQUEST_FUZZER_COMPONENTS_MODULE).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FourCharCode.h"
#include "FuzzFolder.h"
#include "IFileRef.h"
#include "IMessageSink.h"
#include "IPack.h"
#include "ISessionContext.h"
#include "SessionFakes.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "options/OptionsFiles.h"
#include "options/OptionsFolders.h"
#include "options/OptionsMgr.h"
#include "options/OptionsMgrServer.h"
#include "options/UserContextWrapper.h"
#include "osFileSpec.h"
#include "scSessionContext.h"
#include "tables/RecordingTarget.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

constexpr unsigned kPeerGone = 0xFFFFFFFFu;
// The sink's own codes, the store's, one nobody serves and the peer-gone
// code, which may come in the middle of a run.
constexpr unsigned kCodes[] = {"APrL"_4cc, "RPrL"_4cc, "OpTL"_4cc, "SLan"_4cc, "RdUO"_4cc, "GUOT"_4cc,
                               "LUOP"_4cc, "SUOP"_4cc, "WrLs"_4cc, "CpyS"_4cc, "RnmS"_4cc, "DelS"_4cc,
                               "NSFP"_4cc, "MSSt"_4cc, "UDCU"_4cc, "Nope"_4cc, kPeerGone};
constexpr unsigned kClientVersions[] = {0x0007FFFF, 0x00080500};
constexpr int kCurrentSetLayout = 0x80502;

COptionsMgr* g_store = nullptr;
FakeUserInfo g_administrator, g_clerk;
CInterfacePtr<IUserContext> g_contexts[2];
RecordingTarget g_client;

CInterfacePtr<IPack> recordPack() {
  CInterfacePtr<IPack> pack;
  fuzzCheck(createRecPackInstance(&pack) == kcomSuccess);
  return pack;
}

CInterfacePtr<IUserContext> contextOf(const char* login, const char* uid, int flags) {
  CInterfacePtr<IPack> pack = recordPack();
  pack->putLong("UFlg"_4cc, flags);
  pack->putString("LNam"_4cc, CXString(login));
  pack->putString("UsID"_4cc, CXString(uid));
  CInterfacePtr<IUserContext> context;
  auto* const wrapper = new CUserContextWrapper;
  fuzzCheck(wrapper->initialize(pack) == 1);
  wrapper->ExternalQueryInterface(IID_IUserContext, reinterpret_cast<void**>(&context));
  wrapper->ExternalRelease();
  return context;
}

// A shared record view set list of two sets, as the store finds it.
void writeSharedSets() {
  CInterfacePtr<IPack> list;
  fuzzCheck(createListPackInstance(&list) == kcomSuccess);
  for (const char* name : {"Portraits", "Landscapes"}) {
    CInterfacePtr<IPack> set = recordPack();
    set->putString("SNam"_4cc, CXString(name));
    set->putLong("Vers"_4cc, kCurrentSetLayout);
    list->appendPack(set);
  }
  CInterfacePtr<IFileRef> file;
  fuzzCheck(getOptionsServerRef(CXString("RecordViewSets.xml"), &file) == 1);
  fuzzCheck(saveToFile(list, file) == 1);
}

bool startServerProcess() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(OPTIONS_REQUEST_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeRecord);
  uerSetShow(kuerShowNever);
  tProductInfo* product = nullptr;
  int wasSet = 0;
  updGetInfo(&product, &wasSet);
  tProductInfo server = *product;
  server.isServer = 1;
  updSetInfo(&server);

  const std::filesystem::path root = newFuzzFolder(fuzzTempFolder(), "options-requests");
  std::filesystem::create_directories(root / "Options" / "Server");
  setOptionsConfigurationFolder(root.c_str());
  writeSharedSets();
  g_store = new COptionsMgr;

  g_contexts[0] = contextOf("ann", "U:{0d4c2b1a-9e8f-4a7b-8c6d-5e4f3a2b1c0d}:ann", 1);
  g_contexts[1] = contextOf("clerk", "U:{5e1f0c3a-7b2d-4e8f-9a61-0c2d3e4f5a6b}:clerk", 0);
  g_administrator.context = g_contexts[0];
  g_administrator.loggedIn = 1;
  g_clerk.context = g_contexts[1];
  return true;
}

// A sink over the store, made as on the dispatch thread of a client of
// `version`.
CInterfacePtr<IMessageSink> newSink(unsigned version) {
  FakeUserInfo creator;
  creator.tellsVersion = true;
  creator.version = version;
  void* session = nullptr;
  fuzzCheck(scCreateSessionContext(&creator, &session) == 1);
  scSetCurrentSessionContext(static_cast<ISessionContext*>(session));
  static_cast<IUnknown*>(session)->Release();
  CInterfacePtr<IMessageSink> sink;
  fuzzCheck(COptionsMgrServer::newObject(&g_store->m_xIOptionsMgr, &sink) == 1);
  scSetCurrentSessionContext(nullptr);
  return sink;
}

IUserInfo* callerOf(uint8_t byte) {
  switch (byte % 3) {
    case 0:
      return &g_administrator;
    case 1:
      return &g_clerk;
    default:
      return nullptr;
  }
}

tResultCode send(IMessageSink* sink, IUserInfo* caller, unsigned code, IPack* request) {
  CInterfacePtr<IPack> reply;
  CInterfacePtr<IUnknown> object;
  uerResetError();
  const tResultCode result = sink->handleMessage(caller, code, request, &g_client, &reply, &object);
  fuzzCheck(!object);
  fuzzCheck(result == kcomSuccess || !reply);
  uerResetError();
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startServerProcess();
  (void)started;
  if (size < 1) return 0;
  const CInterfacePtr<IMessageSink> sink = newSink(kClientVersions[data[0] % std::size(kClientVersions)]);
  bool gone = false;
  size_t at = 1;
  while (at + 4 <= size) {
    const unsigned code = kCodes[data[at] % std::size(kCodes)];
    IUserInfo* const caller = callerOf(data[at + 1]);
    const size_t length = std::min<size_t>(size - at - 4, size_t(data[at + 2]) | size_t(data[at + 3]) << 8);
    const unsigned char* bytes = data + at + 4;
    at += 4 + length;
    CInterfacePtr<IPack> request;
    if (length) {
      fuzzCheck(createPackInstance(&request) == kcomSuccess);
      if (request->readFromBuffer(bytes, unsigned(length)) != kcomSuccess) request = nullptr;
    }
    const tResultCode result = send(sink, caller, code, request);
    fuzzCheck(!gone || result == COptionsMgrServer::kSinkGone);
    gone = gone || code == kPeerGone;
  }

  // The client goes: the sink lets go of the store and of its target.
  send(sink, nullptr, kPeerGone, nullptr);
  for (const unsigned code : kCodes) {
    fuzzCheck(send(sink, &g_administrator, code, nullptr) == COptionsMgrServer::kSinkGone);
  }
  fuzzCheck(g_client.held() == 0);
  g_client.codes.clear();
  g_client.packs.clear();
  CInterfacePtr<IPack> sets;
  unsigned error = 0;
  fuzzCheck(g_store->loadOptionsPackLocal(g_contexts[0], CXString("/SSET/RCVW"), &sets) == 1 ||
            (uerGetError(&error), error != 0));
  uerResetError();
  return 0;
}
