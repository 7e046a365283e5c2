// Feeds arbitrary bytes to the Windows and the Mac OS file-reference stores,
// as a client's request (IRemoteHandler) and as a stored reference
// (createAssetRefFromStream, then shown, resolved and saved). The first
// byte chooses the store (bit 0) and the use (bit 1); the rest is the
// stream. Besides running clean, it checks what the stores promise: a
// request answers a readable pack or leaves the reply empty; a loaded
// reference resolves or answers 0x80000001, and what it saves loads again.
//
// The stores, the POSIX file store whose accesses their references resolve
// to, and the packs and streams are the built modules
// (FILE_REF_FUZZER_*_MODULE); the shares are this machine's.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CPackUtils.h"
#include "FileRefHost.h"
#include "FuzzCheck.h"
#include "IAssetRef.h"
#include "IPlugInModule.h"
#include "IRemoteHandler.h"
#include "TestPaths.h"
#include "TestStreams.h"
#include "comRegistry.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

FileRefHost gHost;
CInterfacePtr<IAssetStore> gStores[2];

CInterfacePtr<IAssetStore> storeOf(const _GUID& classID) {
  CInterfacePtr<IAssetStore> store;
  CInterfacePtr<IPlugInModule> module;
  fuzzCheck(comGetFramework()->CoCreateInstance(classID, IID_IAssetStore, reinterpret_cast<void**>(&store)) ==
            kcomSuccess);
  fuzzCheck(store->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)) == kcomSuccess);
  fuzzCheck(module->initialize(&gHost, nullptr) == kcomSuccess);
  return store;
}

bool startFramework() {
  fuzzCheck(comInit() == 1);
  for (const char* path : {FILE_REF_FUZZER_COMPONENTS_MODULE, FILE_REF_FUZZER_POSIX_MODULE,
                           FILE_REF_FUZZER_WINDOWS_MODULE, FILE_REF_FUZZER_MAC_MODULE}) {
    const osFileSpec module(path);
    fuzzCheck(comregRegisterModule(&module) == 1);
  }
  uerSetMode(kuerModeSilent);
  fuzzCheck(comGetFramework()->CoCreateInstance(CLSID_PosixFileStore, IID_IAssetStore,
                                                reinterpret_cast<void**>(&gHost.posixStore)) == kcomSuccess);
  gStores[0] = storeOf(CLSID_WindowsFileStore);
  gStores[1] = storeOf(CLSID_MacFileStore);
  return true;
}

void request(IAssetStore* store, MemoryStream* in) {
  CInterfacePtr<IRemoteHandler> handler;
  fuzzCheck(store->QueryInterface(IID_IRemoteHandler, reinterpret_cast<void**>(&handler)) == kcomSuccess);
  MemoryStream out;
  out.bytes = "stale";
  if (handler->handleMessage(NULL_GUID, nullptr, in, &out) != kcomSuccess) {
    fuzzCheck(out.bytes.empty());
    return;
  }
  unsigned char** reply = nullptr;
  fuzzCheck(CPackUtils::readPackFromDataStream(&out, &reply) == 1);
  upkDispose(reply);
}

void reference(IAssetStore* store, MemoryStream* in) {
  CInterfacePtr<IAssetRef> ref;
  if (store->createAssetRefFromStream(in, &ref) != kcomSuccess) {
    fuzzCheck(!ref);
    return;
  }
  unsigned short* label = nullptr;
  unsigned short* text = nullptr;
  if (ref->getDisplayString(&label, &text) == kcomSuccess) fuzzCheck(label && text);
  uStringDispose(label);
  uStringDispose(text);
  CInterfacePtr<IAssetAccess> access;
  const tResultCode resolved = ref->getAccess(0, nullptr, &access);
  fuzzCheck(resolved == kcomSuccess ? bool(access) : resolved == kcomNotImplemented && !access);
  MemoryStream saved;
  fuzzCheck(ref->saveToStream(&saved) == kcomSuccess);
  CInterfacePtr<IAssetRef> again;
  fuzzCheck(store->createAssetRefFromStream(&saved, &again) == kcomSuccess);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size < 1 || size > 1 << 16) return 0;
  MemoryStream in;
  in.bytes.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  IAssetStore* const store = gStores[data[0] & 1];
  if (data[0] & 2) {
    reference(store, &in);
  } else {
    request(store, &in);
  }
  uerResetError();
  return 0;
}
