// Arbitrary bytes as the saved level of a reference to an item of a SCORM
// package: loaded into a reference of the ScormStore plug-in's units,
// shown, typed, resolved inside a folder package that holds no files, and
// saved and loaded again. Bytes that are refused make no reference; a
// reference that is taken resolves only to an item without a file (the
// package holds none) and shows the same after a save and a reload.
//
// Memory streams come from the built module (ZIP_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "IArchiveAssetStore.h"
#include "IAssetRef.h"
#include "ISCORMAssetAccess.h"
#include "ScormAssetRef.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// The component framework with the built module's memory streams, errors
// silenced, for the whole run.
bool startComponents() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(ZIP_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

// The ZIP store's archive interface that opens no archive.
class CNoArchives final : public IArchiveAssetStore {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IArchiveAssetStore ? this : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getContainedAsset(IAssetAccess*, unsigned short*, IAssetAccess** member) override {
    *member = nullptr;
    return kcomFailure;
  }
  tResultCode getArchiveAccess(IAssetAccess*, IAssetAccess** archive) override {
    *archive = nullptr;
    return kcomFailure;
  }
};

// A folder package that holds nothing.
class CEmptyFolder final : public CAssetAccessStub {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IAssetAccess ? this : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 1; }
};

std::string shown(IAssetRef* ref) {
  unsigned short *first = nullptr, *second = nullptr;
  if (ref->getDisplayString(&first, &second) != kcomSuccess) {
    fuzzCheck(!first && !second);
    return "<none>";
  }
  const std::string text = CXString(first).getUTF8String() + "|" + CXString(second).getUTF8String();
  uStringDispose(first);
  uStringDispose(second);
  return text;
}

void resolve(IAssetRef* ref, IAssetAccess* package) {
  CInterfacePtr<IAssetAccess> item;
  if (ref->getAccess(0, package, &item) != kcomSuccess) {
    fuzzCheck(!item);
    return;
  }
  CInterfacePtr<ISCORMAssetAccess> scorm;
  fuzzCheck(item->QueryInterface(IID_ISCORMAssetAccess, reinterpret_cast<void**>(&scorm)) == kcomSuccess);
  unsigned short* path = nullptr;
  fuzzCheck(scorm->getLocalPath(&path) == kcomSuccess && path && *path == 0);
  uStringDispose(path);
  CInterfacePtr<IDataStream> stream;
  fuzzCheck(item->getDataStream(0, &stream) != kcomSuccess && !stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startComponents();
  static CNoArchives archives;
  fuzzCheck(started);
  CEmptyFolder package;

  CBytesStream input(data, size);
  CInterfacePtr<IAssetRef> ref;
  if (!CSCORMAssetRef::createInstance(static_cast<IDataStream*>(&input), &archives, &ref)) {
    fuzzCheck(!ref);
    uerResetError();
    return 0;
  }
  const std::string loaded = shown(ref);
  CInterfacePtr<IAssetRef4> typed;
  fuzzCheck(ref->QueryInterface(IID_IAssetRef4, reinterpret_cast<void**>(&typed)) == kcomSuccess);
  _GUID type = {};
  fuzzCheck(typed->getAssetType(&type) == kcomSuccess);
  resolve(ref, &package);
  CInterfacePtr<IDataStream> saved;
  fuzzCheck(createMemoryStreamInstance(&saved) == kcomSuccess);
  CInterfacePtr<IAssetRef> again;
  fuzzCheck(ref->saveToStream(saved) == kcomSuccess);
  fuzzCheck(CSCORMAssetRef::createInstance(static_cast<IDataStream*>(saved), &archives, &again));
  fuzzCheck(shown(again) == loaded);
  uerResetError();
  return 0;
}
