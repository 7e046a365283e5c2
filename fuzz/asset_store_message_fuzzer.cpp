// Hands arbitrary request packs of every code to the asset-store manager's
// message sink and to an asset-access server over a file, as other hosts'
// managers and asset proxies would send them. The input's first byte
// chooses the receiver; then comes a run of requests, each a byte choosing
// the code, a 16-bit length and that many bytes of a pack (none: the
// request goes without one). Whatever the bytes, every request ends with
// a result, never a crash or a leak, a failure leaves its error recorded,
// and an object is handed out only with a success; each one handed out
// hears that its client went and is let go.
//
// The process is a server whose assets are restricted to one folder of
// the fuzzer's own, which holds the file served, so that no request
// reaches another file of this machine. The library runs over the real
// asset-store manager of the built components module and the POSIX file
// store plug-in, with the tests' connection manager and user information
// doubles (built beside the catalog-reference fuzzer); its preferences are
// a registry of the fuzzer's own and its options hold one asset-handling
// set, "Fuzz".

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "CAppEnv.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CPrefs.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "FourCharCode.h"
#include "FuzzFolder.h"
#include "FuzzVelmoraLibrary.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IConnectionManager.h"
#include "IMessageSink.h"
#include "IPlugInModule.h"
#include "IUserInfo.h"
#include "SessionFakes.h"
#include "TestPaths.h"
#include "assetstoremgr/AssetAccessKeys.h"
#include "assetstoremgr/AssetAccessServer.h"
#include "comsComponentsFactory.h"
#include "configuration/regStore.h"
#include "osFileSpec.h"
#include "tables/RecordingTarget.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

// The manager's codes, one nobody serves and the peer-gone code.
constexpr unsigned kManagerCodes[] = {"Test"_4cc, "Send"_4cc, "OStr"_4cc, "gAss"_4cc, "DSAA"_4cc,  "CPrm"_4cc,
                                      "gSLs"_4cc, "FMgr"_4cc, "gPrv"_4cc, "Nope"_4cc, kmsgPeerGone};
// The asset-access server's codes, and one it serves as nothing to do.
constexpr unsigned kAccessCodes[] = {kOpenStreamCode,    kContainerCode,     kHostCode,
                                     kRelatedByNameCode, kRemotePreviewCode, "Nope"_4cc};

FuzzOptions g_options;
CInterfacePtr<IAssetStoreMgr> g_manager;
CInterfacePtr<IMessageSink> g_managerSink;
std::filesystem::path g_served;
FakeUserInfo g_peer;
// The peer's own target: it answers no request, so that a handler that
// asks the caller back fails at once.
RecordingTarget g_client;

void restrictAssetsTo(const std::filesystem::path& folder) {
  tProductInfo* product = nullptr;
  int wasSet = 0;
  updGetInfo(&product, &wasSet);
  tProductInfo server = *product;
  server.isServer = 1;
  updSetInfo(&server);
  CInterfacePtr<IPack> folders;
  fuzzCheck(createListPackInstance(&folders) == kcomSuccess &&
            folders->appendString(CXString(folder.c_str())) == kcomSuccess);
  fuzzCheck(CPrefs().setPrefPack(kprefRestrictedAssetFoldersKey, folders) == 1);
}

bool start() {
  const std::filesystem::path root = std::filesystem::canonical(newFuzzFolder(fuzzTempFolder(), "asset-messages"));
  regUsePath((root / "registry").c_str());
  std::filesystem::create_directories(root / "Assets");
  g_served = root / "Assets" / "a.jpg";
  std::ofstream(g_served) << "x";

  fuzzCheck(comInit() == 1);
  fuzzRegisterModule(ASSET_MESSAGE_FUZZER_COMPONENTS_MODULE);
  fuzzRegisterDouble(ASSET_MESSAGE_FUZZER_CLIENTS_MODULE, CLSID_CAssetStoreMgr);
  fuzzRegisterModule(ASSET_MESSAGE_FUZZER_FILE_STORE_MODULE);
  fuzzRegisterDouble(ASSET_MESSAGE_FUZZER_CONNECTIONS_MODULE, CLSID_CConnectionManager);
  fuzzRegisterDouble(ASSET_MESSAGE_FUZZER_USERS_MODULE, CLSID_CUserInfo);
  restrictAssetsTo(root / "Assets");
  g_options.tree = fuzzAssetHandlingTree(CXString("Fuzz"));
  CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&g_options);
  fuzzCheck(CVelmora::initModule() == 1);
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CAppEnv> environment;
  fuzzCheck(CVelmoraSession::getLocalVelmoraSession(&session) == 1);
  fuzzCheck(session->createAppEnv(CXString("Fuzz"), 0, &environment) == 1 && environment->assetStoreMgr);
  g_manager = environment->assetStoreMgr;
  CInterfacePtr<IPlugInModule> fileStore;
  fuzzCheck(g_manager->getModule(CLSID_PosixFileStore, &fileStore) == kcomSuccess);
  fuzzCheck(g_manager->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&g_managerSink)) == kcomSuccess);
  g_peer.clientAddress = "127.0.0.1:4000";
  uerSetMode(kuerModeRecord);
  uerSetShow(kuerShowNever);
  return true;
}

// A new asset-access server over the served file.
CInterfacePtr<IMessageSink> newAccessServer() {
  osFileSpec file(g_served.c_str());
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IPack> creationPack;
  CInterfacePtr<IUnknown> object;
  CInterfacePtr<IMessageSink> sink;
  fuzzCheck(g_manager->createNativeFileAssetAccess(&file, &access) == kcomSuccess);
  fuzzCheck(CAssetAccessServer::createInstance(access, g_manager, &creationPack, &object) == 1);
  fuzzCheck(object->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&sink)) == kcomSuccess);
  return sink;
}

void send(IMessageSink* receiver, unsigned code, IPack* request) {
  CInterfacePtr<IPack> reply;
  CInterfacePtr<IUnknown> object;
  uerResetError();
  const tResultCode result = receiver->handleMessage(&g_peer, code, request, &g_client, &reply, &object);
  unsigned error = 0;
  uerGetError(&error);
  fuzzCheck(result != kcomFailure || error != 0);
  fuzzCheck(!object || result == kcomSuccess);
  CInterfacePtr<IMessageSink> handedOut;
  if (object && object->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&handedOut)) == kcomSuccess) {
    handedOut->handleMessage(nullptr, kmsgPeerGone, nullptr, nullptr, nullptr, nullptr);
  }
  uerResetError();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = start();
  (void)started;
  if (size < 1) return 0;
  const bool toManager = data[0] & 1;
  const CInterfacePtr<IMessageSink> receiver = toManager ? g_managerSink : newAccessServer();
  const unsigned* const codes = toManager ? kManagerCodes : kAccessCodes;
  const size_t codeCount = toManager ? std::size(kManagerCodes) : std::size(kAccessCodes);
  size_t at = 1;
  while (at + 3 <= size) {
    const unsigned code = codes[data[at] % codeCount];
    const size_t length = std::min<size_t>(size - at - 3, size_t(data[at + 1]) | size_t(data[at + 2]) << 8);
    const unsigned char* bytes = data + at + 3;
    at += 3 + length;
    CInterfacePtr<IPack> request;
    if (length) {
      fuzzCheck(createPackInstance(&request) == kcomSuccess);
      if (request->readFromBuffer(bytes, unsigned(length)) != kcomSuccess) request = nullptr;
    }
    send(receiver, code, request);
  }
  fuzzCheck(std::filesystem::exists(g_served));
  uerResetError();
  return 0;
}
