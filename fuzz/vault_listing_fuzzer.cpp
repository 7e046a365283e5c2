// Feeds arbitrary bytes to the vault client as what a server streams: the
// first byte picks the use, the rest is the bytes. 0: a folder listing
// read by the client's parser, entry by entry (each entry's text must be
// exactly as long as its header says); 1: a saved vault reference loaded
// and read back through its getters. Both must fail cleanly on anything
// that is not theirs, and a failed load keeps the reference it had.
//
// Memory streams are the built OrvanComponents
// (VAULT_LISTING_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <string>

#include "AssetParserClient.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "IDataStream.h"
#include "TestPaths.h"
#include "VaultAssetRef.h"
#include "VaultClient.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr int kMostEntries = 4096;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(VAULT_LISTING_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

CInterfacePtr<IDataStream> streamOf(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess);
  if (!bytes.empty()) fuzzCheck(stream->write(bytes.data(), bytes.size()) == kcomSuccess);
  fuzzCheck(stream->setPos(0) == kcomSuccess);
  return stream;
}

void asListing(const std::string& bytes) {
  CAssetParserClient* reader = new CAssetParserClient;
  reader->initialize(CVaultClient(), streamOf(bytes));
  // Every entry takes at least its four header bytes, so no more entries
  // than that can be read before the stream fails or ends.
  std::string text;
  int entries = 0;
  while (entries < kMostEntries && reader->getNextString(&text) == kcomSuccess) ++entries;
  fuzzCheck(size_t(entries) * 4 <= bytes.size());
  uerResetError();
  reader->ExternalRelease();
}

std::string allNames(CVault_StoreAssetRef& ref) {
  std::string names;
  using tGetter = tResultCode (CVault_StoreAssetRef::*)(unsigned short**);
  for (tGetter getter : {&CVault_StoreAssetRef::getServerName, &CVault_StoreAssetRef::getUserName,
                         &CVault_StoreAssetRef::getAssetName, &CVault_StoreAssetRef::getAlternateServerName,
                         &CVault_StoreAssetRef::getSubDirName, &CVault_StoreAssetRef::getExclusiveSubDirName}) {
    unsigned short* name = nullptr;
    names += (ref.*getter)(&name) == kcomSuccess ? CXString(name).getUTF8String() : "<failed>";
    names += '\n';
    uStringDispose(name);
  }
  return names;
}

void asReference(const std::string& bytes) {
  CVault_StoreAssetRef* ref = new CVault_StoreAssetRef;
  unsigned short server[] = {'s', 0};
  fuzzCheck(ref->setServerName(server) == kcomSuccess);
  const std::string before = allNames(*ref);
  if (ref->loadFromStream(streamOf(bytes)) == kcomSuccess) {
    allNames(*ref);
    CInterfacePtr<IDataStream> saved = streamOf(std::string());
    ref->saveToStream(saved);
  } else {
    fuzzCheck(allNames(*ref) == before);
  }
  uerResetError();
  ref->ExternalRelease();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0)
    asListing(bytes);
  else
    asReference(bytes);
  return 0;
}
