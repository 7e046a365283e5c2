// CMacBinaryStore (MacBinaryStore.h): registration, the plug-in and store
// operations and the store's field table. The record fields of contained
// files and containers are read in MacBinaryStoreInformation.cpp.

#include "MacBinaryStore.h"

#include <new>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "MacBinaryAssetAccess.h"
#include "MacBinaryAssetParser.h"
#include "MacBinaryAssetRef.h"
#include "ModuleIdentity.h"
#include "OrvanModule.h"
#include "uStringUtils.h"

namespace {

// Resource number under which getUIName looks up the store's display name in the language it is
// given.
constexpr unsigned kNameString = 100;

// Passed to ORVAN_IMPLEMENT_CREATABLE below, so that the class is registered under the asset-store
// category.
const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// Type codes: 0 string, 2 32-bit integer, 4 date, 9 64-bit integer;
// interpretation 4 is a data size.
const tFieldEntry3 kFields[] = {
    {g_fidAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetCreationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize, 2, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize64Bit, 9, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetRsrcSize, 2, 0x28, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
};

// Hands the new object out as `iid`, with its one reference.
template <class Interface>
tResultCode handOut(COrvanTarget* object, const _GUID& iid, Interface** out) {
  // The query takes the caller's reference before the creation reference is dropped, so the object
  // outlives the release when the query succeeds. When it fails, the same release frees the
  // object, which is why callers of handOut must not release it again.
  const tResultCode result = object->ExternalQueryInterface(iid, reinterpret_cast<void**>(out));
  object->ExternalRelease();
  return result;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CMacBinaryStore, CBaseAssetStore)
ORVAN_INTERFACE_PART(CMacBinaryStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CMacBinaryStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CMacBinaryStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CMacBinaryStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CMacBinaryStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CMacBinaryStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CMacBinaryStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CMacBinaryStore, CLSID_MacBinaryStore, "Orvan.AssetStore.MacBinary.1",
                          "Orvan MacBinary AssetStore", 1, kStoreCategories)

CMacBinaryStore::CMacBinaryStore() : CBaseAssetStore(sizeof kFields / sizeof kFields[0], kFields) {}

tResultCode CMacBinaryStore::initialize(IUnknown*, IOptions*) { return kcomSuccess; }

tResultCode CMacBinaryStore::getVersion(unsigned* version) {
  *version = 1;
  return kcomSuccess;
}

tResultCode CMacBinaryStore::showAboutDialog() { return kcomSuccess; }

tResultCode CMacBinaryStore::showSetupDialog(int* changed) {
  *changed = 0;
  return kcomSuccess;
}

tResultCode CMacBinaryStore::getUIName(unsigned language, unsigned short** name) {
  // The local text frees itself; getNewUString makes a separate buffer for the caller to dispose
  // of.
  CXString text = getModuleString(kNameString, language);
  return text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CMacBinaryStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  *out = nullptr;
  // Allocation without exceptions lets a shortage of memory leave the interface as a result code.
  CMacBinaryAssetRef* const ref = new (std::nothrow) CMacBinaryAssetRef;
  if (!ref) return macBinaryOutOfMemory();
  // A reference that failed to load still has its creation reference and has been handed to
  // nobody, so it is released here. Whatever code the load gave, the caller sees kcomFailure.
  if (ref->loadFromStream(stream) != kcomSuccess) {
    ref->ExternalRelease();
    return kcomFailure;
  }
  return handOut(ref, IID_IAssetRef, out);
}

tResultCode CMacBinaryStore::createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) {
  *out = nullptr;
  *host = nullptr;
  CInterfacePtr<IMacBinaryAssetAccess> contained;
  CInterfacePtr<IAssetAccess> container;
  unsigned short* name = nullptr;
  // The tests run in order and stop at the first failure: the access must be a contained file,
  // must yield its container and must know its name. The container is fetched before the reference
  // is made, so no reference exists without a host to return.
  if (!access ||
      access->QueryInterface(IID_IMacBinaryAssetAccess, reinterpret_cast<void**>(&contained)) != kcomSuccess ||
      contained->getHostAsset(&container) != kcomSuccess || access->getNameInContainer(&name) != kcomSuccess) {
    // The name is still null when an earlier test failed; disposing of null is fine, so one exit
    // serves all these cases.
    uStringDispose(name);
    return kcomNotImplemented;
  }
  CMacBinaryAssetRef* const ref = new (std::nothrow) CMacBinaryAssetRef;
  if (!ref) {
    uStringDispose(name);
    // Called for its effect alone: its result is dropped because this method answers
    // kcomNotImplemented for every failure.
    macBinaryOutOfMemory();
    return kcomNotImplemented;
  }
  // The result is kept aside so that the name can be disposed of once, before success and failure
  // part ways. The reference must therefore not rely on this buffer after initialize returns.
  const tResultCode made = ref->initialize(name);
  uStringDispose(name);
  if (made != kcomSuccess) {
    ref->ExternalRelease();
    return kcomNotImplemented;
  }
  // handOut has given up the creation reference in either case, so no release follows here. The
  // host is set last: detach passes the holder's reference on to the caller, and a failure up to
  // this point leaves the host null.
  if (handOut(ref, IID_IAssetRef, out) != kcomSuccess) return kcomNotImplemented;
  *host = container.detach();
  return kcomSuccess;
}

tResultCode CMacBinaryStore::openAssetParser(IAssetAccess* container, IAssetParser** out) {
  *out = nullptr;
  CMacBinaryAssetParser* const parser = new (std::nothrow) CMacBinaryAssetParser;
  if (!parser) return macBinaryOutOfMemory();
  // The format test happens inside the parser's initialize, so a container that is refused ends
  // here and the unused parser is released.
  if (parser->initialize(container) != kcomSuccess) {
    parser->ExternalRelease();
    return kcomFailure;
  }
  return handOut(parser, IID_IAssetParser, out);
}

tResultCode CMacBinaryStore::browseForMultipleAssets(unsigned, unsigned short*, IAssetAccess*, int*,
                                                     IAssetAccessCollection**) {
  return kcomFailure;
}

tResultCode CMacBinaryStore::getDefaultMasterCategoryName(unsigned short** name) {
  *name = nullptr;
  // Unlike getUIName, a string that cannot be made is reported here as a shortage of memory.
  return CXString("$Categories").getNewUString(name) ? kcomSuccess : macBinaryOutOfMemory();
}
