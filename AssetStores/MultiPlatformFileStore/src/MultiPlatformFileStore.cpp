// CMultiPlatformFileStore (MultiPlatformFileStore.h): registration, the
// plug-in and store answers, the forwarding to the POSIX file store and
// the references. The saver is in MultiPlatformFileStoreSaver.cpp.

#include "MultiPlatformFileStore.h"

#include "CXString.h"
#include "ComponentCategories.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IFieldSupport.h"
#include "ModuleIdentity.h"
#include "NativeFileAssetRef.h"

namespace {

constexpr unsigned kNameString = 100;

const _GUID kStoreCategories[] = {CATID_AssetStoreModule};

// The fields of a multi-platform asset are those of its POSIX file.
bool isFieldSupport(const _GUID& iid) {
  return iid == IID_IFieldSupport || iid == IID_IFieldSupport2 || iid == IID_IFieldSupport3 ||
         iid == IID_IFieldSupport4 || iid == IID_ICategoryFieldSupport;
}

// The POSIX file access behind a multi-platform access, or null.
CInterfacePtr<IAssetAccess> fileAccessOf(IAssetAccess* access) {
  CInterfacePtr<INativeFileAssetAccess> native;
  CInterfacePtr<IAssetAccess> file;
  if (access && access->QueryInterface(IID_INativeFileAssetAccess, reinterpret_cast<void**>(&native)) == kcomSuccess &&
      native->getFileAssetAccess(&file) != kcomSuccess) {
    file = nullptr;
  }
  return file;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CMultiPlatformFileStore, COrvanTarget)
ORVAN_INTERFACE_PART(CMultiPlatformFileStore, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CMultiPlatformFileStore, IID_IAssetStore, IAssetStore)
ORVAN_INTERFACE_PART(CMultiPlatformFileStore, IID_IAssetStore3, IAssetStore3)
ORVAN_INTERFACE_PART(CMultiPlatformFileStore, IID_IAssetStore4, IAssetStore4)
ORVAN_INTERFACE_PART(CMultiPlatformFileStore, IID_IAssetAction, IAssetAction)
ORVAN_INTERFACE_PART(CMultiPlatformFileStore, IID_IParametersDialog, IParametersDialog)
ORVAN_INTERFACE_PART(CMultiPlatformFileStore, IID_IParametersDialog2, IParametersDialog2)
ORVAN_INTERFACE_PART(CMultiPlatformFileStore, IID_IAssetActionCataloger, IAssetActionCataloger)
ORVAN_INTERFACE_PART(CMultiPlatformFileStore, IID_IParametersDialogCataloger, IParametersDialogCataloger)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_CREATABLE(CMultiPlatformFileStore, CLSID_MultiPlatformFileStore, "Orvan.AssetStore.NativeFile.1",
                          "Orvan Native File Store: one reference of a file for every platform", 1, kStoreCategories)

CMultiPlatformFileStore::CMultiPlatformFileStore() { increaseModuleUsage(__FILE__, __LINE__); }

CMultiPlatformFileStore::~CMultiPlatformFileStore() { decreaseModuleUsage(__FILE__, __LINE__); }

void CMultiPlatformFileStore::OnFinalRelease() {
  m_manager = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CMultiPlatformFileStore::queryInterface(const _GUID& iid, void** out) {
  if (isFieldSupport(iid) && posixStore(iid, false, out) == kcomSuccess) return kcomSuccess;
  return ExternalQueryInterface(iid, out);
}

tResultCode CMultiPlatformFileStore::posixStore(const _GUID& iid, bool active, void** out) {
  *out = nullptr;
  int isActive = 0;
  CInterfacePtr<IPlugInModule> module;
  if (!m_manager ||
      (active && (m_manager->isModuleActive(CLSID_PosixFileStore, kASMAssetStore, &isActive) != kcomSuccess ||
                  !isActive)) ||
      m_manager->getModule(CLSID_PosixFileStore, &module) != kcomSuccess || !module) {
    return kcomFailure;
  }
  return module->QueryInterface(iid, out);
}

// ---- IPlugInModule

tResultCode CMultiPlatformFileStore::initialize(IUnknown* host) {
  CInterfacePtr<IAssetStoreMgr> manager;
  const tResultCode result =
      host ? host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&manager)) : kcomNoInterface;
  m_manager = manager;
  return result;
}

tResultCode CMultiPlatformFileStore::getUIName(unsigned language, unsigned short** name) {
  CXString text = getModuleString(kNameString, language);
  return text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CMultiPlatformFileStore::getVersion(unsigned* version) {
  CInterfacePtr<IPlugInModule> posix;
  if (posixStore(IID_IPlugInModule, false, reinterpret_cast<void**>(&posix)) != kcomSuccess) return kcomFailure;
  return posix->getVersion(version);
}

tResultCode CMultiPlatformFileStore::showAboutDialog() {
  CInterfacePtr<IPlugInModule> posix;
  if (posixStore(IID_IPlugInModule, false, reinterpret_cast<void**>(&posix)) != kcomSuccess) {
    return kcomNotImplemented;
  }
  return posix->showAboutDialog();
}

// ---- IAssetStore, IAssetStore3

tResultCode CMultiPlatformFileStore::readAssetInformation(IAssetAccess* access, IAssetInformation* information) {
  const CInterfacePtr<IAssetAccess> file = fileAccessOf(access);
  CInterfacePtr<IAssetStore> posix;
  if (!file || posixStore(IID_IAssetStore, false, reinterpret_cast<void**>(&posix)) != kcomSuccess) {
    return kcomSuccess;
  }
  return posix->readAssetInformation(file, information);
}

tResultCode CMultiPlatformFileStore::writeAssetInformation(IAssetInformation* information, IAssetAccess* access) {
  const CInterfacePtr<IAssetAccess> file = fileAccessOf(access);
  CInterfacePtr<IAssetStore> posix;
  if (!file || posixStore(IID_IAssetStore, false, reinterpret_cast<void**>(&posix)) != kcomSuccess) {
    return kcomNotImplemented;
  }
  return posix->writeAssetInformation(information, file);
}

tResultCode CMultiPlatformFileStore::createAssetRef(IAssetAccess* access, int allPlatforms, IAssetRef** out) {
  *out = nullptr;
  CInterfacePtr<INativeFileAssetAccess> native;
  if (!access || access->QueryInterface(IID_INativeFileAssetAccess, reinterpret_cast<void**>(&native)) != kcomSuccess) {
    return kcomFailure;
  }
  return CNativeFileAssetRef::newObject(access, allPlatforms, m_manager, out) ? kcomSuccess : kcomFailure;
}

tResultCode CMultiPlatformFileStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** out) {
  *out = nullptr;
  return CNativeFileAssetRef::newObject(stream, m_manager, out) ? kcomSuccess : kcomFailure;
}

// ---- The parts: the class's operations, and the constant answers of a
// store without a chooser, relations or dialogs of its own.

#define MULTI_STORE_CALL(Part, call)                    \
  ORVAN_METHOD_PROLOGUE(CMultiPlatformFileStore, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CMultiPlatformFileStore, IPlugInModule, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CMultiPlatformFileStore, IAssetStore, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CMultiPlatformFileStore, IAssetStore3, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CMultiPlatformFileStore, IAssetStore4, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CMultiPlatformFileStore, IAssetAction, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CMultiPlatformFileStore, IParametersDialog, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CMultiPlatformFileStore, IParametersDialog2, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CMultiPlatformFileStore, IAssetActionCataloger, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CMultiPlatformFileStore, IParametersDialogCataloger, queryInterface)

// The options are not kept: nothing of the store is configurable.
tResultCode CMultiPlatformFileStore::XIPlugInModule::initialize(IUnknown* host, IOptions*) {
  MULTI_STORE_CALL(IPlugInModule, initialize(host));
}
tResultCode CMultiPlatformFileStore::XIPlugInModule::getUIName(unsigned int language, unsigned short** name) {
  MULTI_STORE_CALL(IPlugInModule, getUIName(language, name));
}
tResultCode CMultiPlatformFileStore::XIPlugInModule::getVersion(unsigned int* version) {
  MULTI_STORE_CALL(IPlugInModule, getVersion(version));
}
tResultCode CMultiPlatformFileStore::XIPlugInModule::showAboutDialog() {
  MULTI_STORE_CALL(IPlugInModule, showAboutDialog());
}
// No setup: the answer "no".
tResultCode CMultiPlatformFileStore::XIPlugInModule::hasSetup() { return 1; }
tResultCode CMultiPlatformFileStore::XIPlugInModule::showSetupDialog(int*) { return kcomNotImplemented; }

tResultCode CMultiPlatformFileStore::XIAssetStore::countSupportedRelations(unsigned int* count) {
  *count = 0;
  return kcomSuccess;
}
tResultCode CMultiPlatformFileStore::XIAssetStore::getIndSupportedRelation(unsigned int, _GUID*) {
  return kcomNotImplemented;
}
tResultCode CMultiPlatformFileStore::XIAssetStore::getRelationNames(_GUID, unsigned int, unsigned short**,
                                                                    unsigned short**) {
  return kcomNotImplemented;
}
tResultCode CMultiPlatformFileStore::XIAssetStore::readAssetInformation(IAssetAccess* access, IAssetInformation* info) {
  MULTI_STORE_CALL(IAssetStore, readAssetInformation(access, info));
}
tResultCode CMultiPlatformFileStore::XIAssetStore::createAssetRef(IAssetAccess* access, IAssetRef** ref) {
  MULTI_STORE_CALL(IAssetStore, createAssetRef(access, 1, ref));
}
tResultCode CMultiPlatformFileStore::XIAssetStore::createAssetRefFromStream(IDataStream* stream, IAssetRef** ref) {
  MULTI_STORE_CALL(IAssetStore, createAssetRefFromStream(stream, ref));
}
// Accesses come from the POSIX store; the store only wraps them.
tResultCode CMultiPlatformFileStore::XIAssetStore::createAssetAccess(_GUID, unsigned int, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CMultiPlatformFileStore::XIAssetStore::browseForAsset(unsigned int, unsigned short*, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CMultiPlatformFileStore::XIAssetStore::browseForMultipleAssets(unsigned int, unsigned short*,
                                                                           IAssetAccessCollection**) {
  return kcomNotImplemented;
}
tResultCode CMultiPlatformFileStore::XIAssetStore::canBrowseForAsset(unsigned int) { return 1; }
tResultCode CMultiPlatformFileStore::XIAssetStore::canBrowseForMultipleAssets(unsigned int) { return 1; }
tResultCode CMultiPlatformFileStore::XIAssetStore::createTempAssetAccess(IAssetAccess*, _GUID, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CMultiPlatformFileStore::XIAssetStore::canCreateAssetRef() { return kcomSuccess; }
tResultCode CMultiPlatformFileStore::XIAssetStore::canConvertToAssetAccessCollection(IUnknown*, int* can) {
  *can = 0;
  return kcomSuccess;
}
tResultCode CMultiPlatformFileStore::XIAssetStore::convertToAssetAccessCollection(IUnknown*,
                                                                                  IAssetAccessCollection**) {
  return kcomNotImplemented;
}
tResultCode CMultiPlatformFileStore::XIAssetStore::writeAssetInformation(IAssetInformation* info,
                                                                         IAssetAccess* access) {
  MULTI_STORE_CALL(IAssetStore, writeAssetInformation(info, access));
}

tResultCode CMultiPlatformFileStore::XIAssetStore3::createAssetRef(IAssetAccess* access, int mode, IAssetRef** ref) {
  MULTI_STORE_CALL(IAssetStore3, createAssetRef(access, mode, ref));
}

tResultCode CMultiPlatformFileStore::XIAssetStore4::browseForAsset(unsigned int, unsigned short*, unsigned short*,
                                                                   IAssetAccess**) {
  return kcomNotImplemented;
}
// Any reference of the store may be used, by any catalog.
tResultCode CMultiPlatformFileStore::XIAssetStore4::validateExclusiveAssetReference(unsigned short*, IDataStream*,
                                                                                    int* valid, int* exclusive) {
  if (valid) *valid = 0;
  if (exclusive) *exclusive = 0;
  return kcomSuccess;
}

tResultCode CMultiPlatformFileStore::XIAssetAction::doAssetAction(IAssetAccessCollection2* assets,
                                                                  IPackSDK* parameters, int,
                                                                  IAssetAccessCollection2* output) {
  MULTI_STORE_CALL(IAssetAction, saveCopies(assets, nullptr, parameters, output));
}
tResultCode CMultiPlatformFileStore::XIAssetActionCataloger::doAssetAction(IAssetAccessCollection2* assets,
                                                                           IAssetAction* catalogingAction,
                                                                           IPackSDK* parameters, int,
                                                                           IAssetAccessCollection2* output) {
  MULTI_STORE_CALL(IAssetActionCataloger, saveCopies(assets, catalogingAction, parameters, output));
}

// The saver's parameters are set by its caller, never in a dialog.
tResultCode CMultiPlatformFileStore::XIParametersDialog::hasParametersDialog(int* has) {
  *has = 0;
  return kcomSuccess;
}
tResultCode CMultiPlatformFileStore::XIParametersDialog::showParametersDialog(IPackSDK*, IPackSDK*) {
  return kcomNotImplemented;
}
tResultCode CMultiPlatformFileStore::XIParametersDialog2::showPlatformDependingParametersDialog(IPackSDK*,
                                                                                              IPackSDK*) {
  return kcomNotImplemented;
}
tResultCode CMultiPlatformFileStore::XIParametersDialogCataloger::showParametersDialog(IPackSDK*, IParametersDialog*,
                                                                                       IPackSDK*) {
  return kcomNotImplemented;
}

#undef MULTI_STORE_CALL
