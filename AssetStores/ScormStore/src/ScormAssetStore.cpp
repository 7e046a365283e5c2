// CSCORMAssetStore (ScormAssetStore.h): registration, the plug-in and
// store operations, the field table and the ZIP store's archive interface.
// The record fields are read in ScormAssetInformation.cpp.

#include "ScormAssetStore.h"

#include <iterator>
#include <new>

#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPlugInModule.h"
#include "ISCORMAssetAccess.h"
#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "ScormAssetParser.h"
#include "ScormAssetRef.h"

namespace {

// Ties the store to the asset-store manager: initialize keeps the manager, the first package or
// reference operation uses it to fetch the ZIP store's archive interface, and the parsers and
// references made here are given that interface. Until initialize has succeeded there is no
// manager to ask, so those operations fail. The ones that hand out objects clear their out
// pointers before any work, so a failed call leaves null there.
constexpr unsigned kNameString = 102;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// Type codes: 0 text, 2 32-bit integer, 4 date, 9 64-bit integer;
// interpretation 4: a data size.
const tFieldEntry3 kFields[] = {
    {g_fidAssetName, 0, 0x22E, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAlmostUniqueAssetID, 2, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationDate, 4, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetModificationID, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize, 2, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetDataSize64Bit, 9, 0x2A, 4, 0, 0, nullptr, 0, nullptr},
    {g_fidCategories, 0, 0x55, 0, 0, 0, nullptr, 0, nullptr},
};

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CSCORMAssetStore, CBaseAssetStore)
ORVAN_INTERFACE_PART(CSCORMAssetStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CSCORMAssetStore, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CSCORMAssetStore, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CSCORMAssetStore, IID_IFieldSupport3, IFieldSupport3)
ORVAN_INTERFACE_PART(CSCORMAssetStore, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CSCORMAssetStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CSCORMAssetStore, IID_IAssetStoreInAsset, IAssetStoreInAsset)
ORVAN_INTERFACE_PART(CSCORMAssetStore, IID_IAssetStoreBundle, IAssetStoreBundle)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CSCORMAssetStore, IAssetStoreBundle)

ORVAN_IMPLEMENT_CREATABLE(CSCORMAssetStore, CLSID_SCORMAssetStore, "Orvan.AssetStore.SCORM.1", "Orvan SCORM AssetStore",
                          1, kStoreCategories)

CSCORMAssetStore::CSCORMAssetStore() : CBaseAssetStore(std::size(kFields), kFields) {}

// The base call comes last, so no member is touched after the base has done its part of the
// release.
void CSCORMAssetStore::OnFinalRelease() {
  m_manager = nullptr;
  m_archive = nullptr;
  CBaseAssetStore::OnFinalRelease();
}

// ---- IPlugInModule

tResultCode CSCORMAssetStore::initialize(IUnknown* host, IOptions* options) {
  // The manager is looked up first and kept only after the base has initialized: a null options
  // pointer or a host without a manager never reaches the base, and a failed call leaves m_manager
  // as it was.
  CInterfacePtr<IAssetStoreMgr> manager = partOf<IAssetStoreMgr>(host, IID_IAssetStoreMgr);
  if (!options || !manager || CBaseAssetStore::initialize(host, options) != kcomSuccess) return kcomFailure;
  m_manager = manager;
  return kcomSuccess;
}

tResultCode CSCORMAssetStore::getUIName(unsigned language, unsigned short** name) {
  if (!name) return kcomFailure;
  *name = nullptr;
  // The text lives in this local only, so the caller is given a new string and not a pointer into
  // it.
  CXString text = getModuleString(kNameString, language);
  return text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CSCORMAssetStore::getVersion(unsigned* version) {
  if (!version) return kcomFailure;
  *version = 1;
  return kcomSuccess;
}

tResultCode CSCORMAssetStore::showAboutDialog() { return kcomSuccess; }

int CSCORMAssetStore::getZIPArchiveAssetStore(IArchiveAssetStore** out) {
  if (!out) return 0;
  *out = nullptr;
  if (!m_archiveLock.lock()) return 0;
  // Tested under the lock, so threads that arrive together make one fetch between them. A failed
  // fetch is not remembered: m_archive stays null and the next call asks the manager again.
  if (!m_archive && m_manager) {
    CInterfacePtr<IPlugInModule> module;
    if (m_manager->getModule(CLSID_ZipStore, &module) == kcomSuccess) {
      m_archive = partOf<IArchiveAssetStore>(module, IID_IArchiveAssetStore);
    }
  }
  if (m_archive) {
    // The caller gets a reference of its own beside the one m_archive holds, and has to release
    // it.
    m_archive->AddRef();
    *out = m_archive;
  }
  m_archiveLock.unlock();
  // Reads the caller's pointer and not m_archive, so the lock is no longer needed.
  return *out ? 1 : 0;
}

// ---- Packages and references

tResultCode CSCORMAssetStore::openAssetParser(IAssetAccess* package, IAssetParser** out) {
  if (!out) return kcomNotImplemented;
  *out = nullptr;
  CInterfacePtr<IArchiveAssetStore> archive;
  // Asked for before the package is looked at, so a folder bundle cannot be opened without the ZIP
  // store either.
  if (!getZIPArchiveAssetStore(&archive)) return kcomNotImplemented;
  return CSCORMAssetParser::createInstance(package, archive, out) ? kcomSuccess : kcomNotImplemented;
}

tResultCode CSCORMAssetStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  if (!out) return kcomNotImplemented;
  *out = nullptr;
  CInterfacePtr<IArchiveAssetStore> archive;
  // The stream is tested first, so a null stream does not set off a fetch of the archive
  // interface.
  if (!stream || !getZIPArchiveAssetStore(&archive)) return kcomNotImplemented;
  return CSCORMAssetRef::createInstance(stream, archive, out) ? kcomSuccess : kcomNotImplemented;
}

tResultCode CSCORMAssetStore::createAssetRef(IAssetAccess*, IAssetRef** out) {
  // Cleared although no reference is made, so the caller does not go on with an old pointer.
  if (out) *out = nullptr;
  return kcomNotImplemented;
}

// Works in local pointers and fills both outputs only when reference and package are both there,
// so a caller never gets one without the other. On failure the locals release what was already
// made; on success detach passes their references on to the caller.
tResultCode CSCORMAssetStore::createAssetRef(IAssetAccess* access, IAssetRef** out, IAssetAccess** host) {
  if (!out || !host) return kcomNotImplemented;
  *out = nullptr;
  *host = nullptr;
  const CInterfacePtr<IAssetAccessInAsset> contained = partOf<IAssetAccessInAsset>(access, IID_IAssetAccessInAsset);
  CInterfacePtr<IArchiveAssetStore> archive;
  CInterfacePtr<IAssetRef> ref;
  CInterfacePtr<IAssetAccess> package;
  // The order of the tests matters: createInstance needs the archive that the operand before it
  // fetches, and an access that is no SCORM item is turned away before anything is fetched or
  // made.
  if (!partOf<ISCORMAssetAccess>(access, IID_ISCORMAssetAccess) || !contained || !getZIPArchiveAssetStore(&archive) ||
      !CSCORMAssetRef::createInstance(access, archive, &ref) ||
      contained->getHostAssetAccess(&package) != kcomSuccess || !package) {
    return kcomNotImplemented;
  }
  *out = ref.detach();
  *host = package.detach();
  return kcomSuccess;
}

// Neither the stop flag nor the collection pointer is written, so the caller must go by the result
// code alone.
tResultCode CSCORMAssetStore::browseForMultipleAssets(unsigned, unsigned short*, IAssetAccess*, int*,
                                                      IAssetAccessCollection**) {
  return kcomFailure;
}

// The bundle interface is served by a nested part, so the call is passed on to the store object
// that holds it, and folders and ZIP files take the same path from there.
tResultCode CSCORMAssetStore::XIAssetStoreBundle::openAssetParser(IAssetAccess* bundle, IAssetParser** parser) {
  ORVAN_METHOD_PROLOGUE(CSCORMAssetStore, IAssetStoreBundle);
  return pThis->openAssetParser(bundle, parser);
}
