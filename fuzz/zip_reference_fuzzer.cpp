// Arbitrary bytes as the saved level of a ZIP entry reference: loaded into
// a reference of the archive store's units, shown, resolved against a fixed
// small archive (a UTF-8 name and a cp437 one, stored) with and without
// decryption, and saved and loaded again. Bytes that are refused leave the
// reference naming the entry it named before, which still resolves; bytes
// that are taken show the same after a save and a reload.
//
// Windows and memory streams come from the built module
// (ZIP_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "IAssetRef.h"
#include "TestPaths.h"
#include "ZipAssetRef.h"
#include "ZipStore.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// "docs/a.txt" ("alpha") and "caf\x82.txt" ("dos", without the UTF-8 flag),
// both stored, as Python's zipfile writes them.
constexpr char kArchive[] =
    "\x50\x4b\x03\x04\x14\x00\x00\x00\x00\x00\x83\x18\x22\x50\x6a\x39\xe0\xd0\x05\x00\x00\x00\x05\x00"
    "\x00\x00\x0a\x00\x00\x00\x64\x6f\x63\x73\x2f\x61\x2e\x74\x78\x74\x61\x6c\x70\x68\x61\x50\x4b\x03"
    "\x04\x14\x00\x00\x00\x00\x00\x83\x18\x22\x50\x00\xed\xf6\x9b\x03\x00\x00\x00\x03\x00\x00\x00\x08"
    "\x00\x00\x00\x63\x61\x66\x82\x2e\x74\x78\x74\x64\x6f\x73\x50\x4b\x01\x02\x14\x03\x14\x00\x00\x00"
    "\x00\x00\x83\x18\x22\x50\x6a\x39\xe0\xd0\x05\x00\x00\x00\x05\x00\x00\x00\x0a\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x80\x01\x00\x00\x00\x00\x64\x6f\x63\x73\x2f\x61\x2e\x74\x78\x74\x50\x4b"
    "\x01\x02\x14\x03\x14\x00\x00\x00\x00\x00\x83\x18\x22\x50\x00\xed\xf6\x9b\x03\x00\x00\x00\x03\x00"
    "\x00\x00\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x01\x2d\x00\x00\x00\x63\x61\x66\x82"
    "\x2e\x74\x78\x74\x50\x4b\x05\x06\x00\x00\x00\x00\x02\x00\x02\x00\x6e\x00\x00\x00\x56\x00\x00\x00"
    "\x00\x00";

// The store's services, not initialised: the default options.
IZipStore* startStore() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(ZIP_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  COrvanTarget* const store = CZipStore::CreateObject();
  IZipStore* services = nullptr;
  fuzzCheck(store && store->ExternalQueryInterface(IID_IZipStore, reinterpret_cast<void**>(&services)) == kcomSuccess);
  store->ExternalRelease();
  return services;
}

// The archive in a memory stream of the module, kept for the whole run.
IDataStream* archiveStream() {
  IDataStream* stream = nullptr;
  fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess &&
            stream->write(kArchive, sizeof kArchive - 1) == kcomSuccess);
  return stream;
}

// "<kind>|<path>", or empty when the reference cannot be shown.
std::string shown(IAssetRef* ref) {
  unsigned short* kind = nullptr;
  unsigned short* path = nullptr;
  if (ref->getDisplayString(&kind, &path) != kcomSuccess) {
    fuzzCheck(!kind && !path);
    return "";
  }
  const std::string text = CXString(kind).getUTF8String() + "|" + CXString(path).getUTF8String();
  uStringDispose(kind);
  uStringDispose(path);
  return text;
}

bool resolves(IAssetRef* ref, IAssetAccess* host, int decrypt) {
  CInterfacePtr<IAssetAccess> access;
  const bool found = ref->getAccess(decrypt, host, &access) == kcomSuccess;
  fuzzCheck(found == bool(access));
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IZipStore* const store = startStore();
  static IDataStream* const archive = archiveStream();
  CBytesAsset host(archive);

  CInterfacePtr<IAssetRef> ref;
  fuzzCheck(CZipAssetRef::createZipAssetRef(store, "docs/a.txt", &ref) == 1);
  const std::string before = shown(ref);
  CBytesStream input(data, size);
  if (ref->loadFromStream(&input) != kcomSuccess) {
    fuzzCheck(shown(ref) == before);
    fuzzCheck(resolves(ref, &host, 0) && resolves(ref, &host, 1));
    uerResetError();
    return 0;
  }
  const std::string loaded = shown(ref);
  resolves(ref, &host, 0);
  resolves(ref, &host, 1);
  CInterfacePtr<IDataStream> saved;
  fuzzCheck(createMemoryStreamInstance(&saved) == kcomSuccess);
  CInterfacePtr<IAssetRef> again;
  fuzzCheck(CZipAssetRef::createZipAssetRef(store, nullptr, &again) == 1);
  if (ref->saveToStream(saved) == kcomSuccess && again->loadFromStream(saved) == kcomSuccess) {
    fuzzCheck(shown(again) == loaded);
  }
  uerResetError();
  return 0;
}
