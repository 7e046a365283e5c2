// The handle on one plug-in module (CNativeModule.h). References are taken
// under the lock and every module call happens outside it.

#include "CNativeModule.h"

#include <new>

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetAccessCollections.h"
#include "CAssetCollection.h"
#include "CCthLockGuard.h"
#include "CModuleField.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "CatalogerFieldSupport.h"
#include "FourCharCode.h"
#include "IAssetConvert.h"
#include "IAssetMetadata.h"
#include "IAssetProcessor.h"
#include "IAssetAction.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IAssetStore4.h"
#include "IDataStream.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "IVideoAssetStore.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "session/ClassLibraryErrors.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> tGuard;

// The default environment has no asset-store manager or no filter manager.
constexpr int kNoManagers = 25;
// Neither manager knows the class ID.
constexpr int kUnknownModule = 33087;
// The name of the built-in module.
constexpr unsigned kBuiltInNameResource = 32924;

bool answers(IUnknown* object, const _GUID& iid) {
  CInterfacePtr<IUnknown> part;
  return !comFailed(object->QueryInterface(iid, reinterpret_cast<void**>(&part))) && part;
}

// The local session and its default environment, which must have both
// managers.
int localDefaultEnvironment(CInterfacePtr<CVelmoraSession>& session, CInterfacePtr<CAppEnv>& env) {
  if (!CVelmoraSession::getLocalVelmoraSession(&session) || !session->getDefaultDefaultAppEnv(&env)) return 0;
  if (!env->assetStoreMgr || !env->filterMgr) return uerNoError(kNoManagers);
  return 1;
}

template <class Member>
int handOut(Member* member, Member** out) {
  if (out && (*out = member)) member->AddRef();
  return 1;
}

template <class Manager>
int addModuleUIDs(Manager* manager, CStdSet<_GUID>* uids) {
  unsigned count = 0;
  if (comFailed(manager->countModules(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    _GUID uid = NULL_GUID;
    if (comFailed(manager->getIndModuleClassID(index, &uid)) || !uids->add(uid)) return 0;
  }
  return 1;
}

}  // namespace

CNativeModule::CNativeModule() : CObjectHeap("NativeModule") {}

CNativeModule::~CNativeModule() {
  CNativeModule::reset();
  tGuard guard(m_lock);
  m_recordFieldSupport = nullptr;
  m_categoryFieldSupport = nullptr;
}

int CNativeModule::newObject(const _GUID& moduleUID, CNativeModule** out) {
  *out = nullptr;
  CNativeModule* const made = new (std::nothrow) CNativeModule();
  if (!made) return uerNoError(kOutOfMemory);
  if (!made->initialize(moduleUID)) {
    made->Release();
    return 0;
  }
  *out = made;
  return 1;
}

int CNativeModule::initialize(const _GUID& moduleUID) {
  m_moduleUID = moduleUID;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CAppEnv> env;
  if (!localDefaultEnvironment(session, env)) return 0;
  {
    tGuard guard(m_lock);
    m_session = session;
  }
  return moduleUID == NULL_GUID ? initializeBuiltIn() : initializePlugIn(env->assetStoreMgr, env->filterMgr);
}

int CNativeModule::initializeBuiltIn() {
  CInterfacePtr<IFieldSupport> records;
  CInterfacePtr<IFieldSupport> categories;
  if (!CCatalogerFieldSupport::newObject(1, kLayoutTableRecords, IID_IFieldSupport, reinterpret_cast<void**>(&records)) ||
      !CCatalogerFieldSupport::newObject(1, kLayoutTableCategories, IID_IFieldSupport,
                                         reinterpret_cast<void**>(&categories)))
    return 0;
  tGuard guard(m_lock);
  m_recordFieldSupport = records;
  m_categoryFieldSupport = categories;
  return 1;
}

int CNativeModule::initializePlugIn(IAssetStoreMgr* stores, IFilterMgr* filters) {
  CInterfacePtr<IPlugInModule> module;
  {
    // A filter is not the asset-store manager's: its refusal is expected.
    CuerSilentScope silent;
    if (comFailed(stores->getModule(m_moduleUID, &module)) || !module) {
      module = nullptr;
      if (comFailed(filters->getModule(m_moduleUID, &module))) module = nullptr;
    }
  }
  if (!module) return uerNoError(kUnknownModule);
  CInterfacePtr<IFieldSupport> records;
  if (comFailed(module->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&records)))) records = nullptr;
  CInterfacePtr<IFieldSupport> categories;
  CInterfacePtr<ICategoryFieldSupport> categorySupport;
  if (!comFailed(module->QueryInterface(IID_ICategoryFieldSupport, reinterpret_cast<void**>(&categorySupport))) &&
      categorySupport && comFailed(categorySupport->getCategoryFieldSupport(&categories)))
    return 0;
  tGuard guard(m_lock);
  m_module = module;
  m_recordFieldSupport = records;
  m_categoryFieldSupport = categories;
  return 1;
}

int CNativeModule::getNativeModuleUIDs(CStdSet<_GUID>* uids) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CAppEnv> env;
  return uids->clear() && localDefaultEnvironment(session, env) && uids->add(NULL_GUID) &&
         addModuleUIDs<IAssetStoreMgr>(env->assetStoreMgr, uids) && addModuleUIDs<IFilterMgr>(env->filterMgr, uids);
}

int CNativeModule::getModuleUID(_GUID* uid) {
  *uid = m_moduleUID;
  return 1;
}

int CNativeModule::getVelmoraSession(CVelmoraSession** session) {
  return checkConsistency(session, nullptr, nullptr, nullptr);
}

int CNativeModule::checkConsistency(CVelmoraSession** session, IPlugInModule** module, IFieldSupport** recordFields,
                                    IFieldSupport** categoryFields) {
  tGuard guard(m_lock);
  if ((session && !m_session) || (module && !m_module)) return uerNoError(kMissingMember);
  return handOut<CVelmoraSession>(m_session, session) && handOut<IPlugInModule>(m_module, module) &&
         handOut<IFieldSupport>(m_recordFieldSupport, recordFields) &&
         handOut<IFieldSupport>(m_categoryFieldSupport, categoryFields);
}

void CNativeModule::reset() {
  // Released after the lock (declared before the guard): the last
  // reference may run a module's or the session's clean-up.
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<CVelmoraSession> session;
  tGuard guard(m_lock);
  module = m_module;
  session = m_session;
  m_module = nullptr;
  m_session = nullptr;
}

// ---- Names and types

int CNativeModule::getName(unsigned language, CXString* name) {
  if (m_moduleUID == NULL_GUID) {
    name->loadRsrc(getModuleRsrcFile(), kBuiltInNameResource, getModuleDefaultLanguage());
    return 1;
  }
  CInterfacePtr<IPlugInModule> module;
  unsigned short* text = nullptr;
  if (!checkConsistency(nullptr, &module, nullptr, nullptr) || comFailed(module->getUIName(language, &text))) return 0;
  *name = CXString(text);
  uStringDispose(text);
  return 1;
}

int CNativeModule::supportsType(unsigned type) {
  if (m_moduleUID == NULL_GUID) return type == kModuleTypeBuiltIn;
  CInterfacePtr<IPlugInModule> module;
  {
    tGuard guard(m_lock);
    module = m_module;
  }
  return supportsType(module, type);
}

int CNativeModule::supportsType(IPlugInModule* module, unsigned type) {
  if (!module) return 0;
  switch (type) {
    case kModuleTypeAssetStore:
      return answers(module, IID_IAssetStore) && !answers(module, IID_IAssetConvert) &&
             !answers(module, IID_IAssetMetadata);
    case kModuleTypeConverter:
      return (answers(module, IID_IAssetConvert) && !answers(module, IID_IAssetMetadata)) ||
             answers(module, IID_IAssetConvert2) || answers(module, IID_IAssetProcessor) ||
             answers(module, IID_IAssetPackaging);
    case kModuleTypeMetadataBridge:
      return answers(module, IID_IAssetMetadata);
    case kModuleTypeFilter:
      return answers(module, IID_IFilter1);
    case kModuleTypeProcessor:
      return answers(module, IID_IAssetProcessor);
    case kModuleTypePacker:
      return answers(module, IID_IAssetPackaging);
    case kModuleTypeSaver:
      return answers(module, IID_IAssetAction);
    default:
      return 0;
  }
}

// ---- Fields

int CNativeModule::getAvailableRecordFields(CStdPtrSet<CFieldListEntry*>* entries) {
  CInterfacePtr<IFieldSupport> support;
  return entries->clear() && checkConsistency(nullptr, nullptr, &support, nullptr) && listFields(support, entries);
}

int CNativeModule::getAvailableCategoryFields(CStdPtrSet<CFieldListEntry*>* entries) {
  CInterfacePtr<IFieldSupport> support;
  return entries->clear() && checkConsistency(nullptr, nullptr, nullptr, &support) && listFields(support, entries);
}

int CNativeModule::listFields(IFieldSupport* support, CStdPtrSet<CFieldListEntry*>* entries) {
  if (!support) return 1;
  CInterfacePtr<CVelmoraSession> session;
  {
    tGuard guard(m_lock);
    session = m_session;
  }
  unsigned count = 0;
  if (comFailed(support->countFields(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    _GUID field = NULL_GUID;
    CInterfacePtr<CFieldListEntry> entry;
    if (comFailed(support->getIndFieldID(index, &field)) ||
        !CFieldListEntry::newObject(session, this, field, support, &entry) || !entries->add(entry))
      return 0;
  }
  return 1;
}

// ---- Module services

int CNativeModule::moduleFor(CVelmoraSession* session, IPlugInModule** module) {
  if (!session) return checkConsistency(nullptr, module, nullptr, nullptr);
  CInterfacePtr<CAppEnv> env;
  return session->getDefaultDefaultAppEnv(&env) && env->assetStoreMgr &&
         !comFailed(env->assetStoreMgr->getModule(m_moduleUID, module)) && *module;
}

template <class Service>
int CNativeModule::serviceFor(CVelmoraSession* session, const _GUID& iid, Service** service) {
  *service = nullptr;
  CInterfacePtr<IPlugInModule> module;
  if (!moduleFor(session, &module)) return 0;
  if (comFailed(module->QueryInterface(iid, reinterpret_cast<void**>(service)))) *service = nullptr;
  return 1;
}

int CNativeModule::ownedAsset(CVelmoraSession* session, IAssetAccess* access, CAsset** out) {
  CInterfacePtr<CVelmoraSession> own;
  if (!session && !getVelmoraSession(&own)) return 0;
  return CAsset::newObject(this, session ? session : static_cast<CVelmoraSession*>(own), nullptr, access, 1, out);
}

int CNativeModule::createAssetReferenceData(CVelmoraSession* session, CAsset* asset, IDataStream** out) {
  *out = nullptr;
  if (!asset) return uerNoError(kBadArgument);
  CInterfacePtr<IAssetStore> store;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IAssetRef> reference;
  CInterfacePtr<IDataStream> stream;
  if (!serviceFor(session, IID_IAssetStore, &store) || !store || !asset->checkConsistency(nullptr, &access) ||
      comFailed(store->createAssetRef(access, &reference)) || !reference ||
      comFailed(createMemoryStreamInstance(&stream)) || comFailed(reference->saveToStream(stream)))
    return 0;
  *out = stream;
  (*out)->AddRef();
  return 1;
}

int CNativeModule::resolveAssetReferenceData(CVelmoraSession* session, IDataStream* data, int mode, CAsset* related,
                                             CAsset** out) {
  *out = nullptr;
  if (!data) return uerNoError(kBadArgument);
  CInterfacePtr<IAssetStore> store;
  CInterfacePtr<IAssetRef> reference;
  CInterfacePtr<IAssetAccess> container;
  CInterfacePtr<CVelmoraSession> relatedSession;
  CInterfacePtr<IAssetAccess> access;
  if (!serviceFor(session, IID_IAssetStore, &store) || !store ||
      comFailed(store->createAssetRefFromStream(data, &reference)) || !reference ||
      (related && !related->checkConsistency(&relatedSession, &container)) ||
      comFailed(reference->getAccess(mode, container, &access)) || !access)
    return 0;
  return ownedAsset(session ? session : static_cast<CVelmoraSession*>(relatedSession), access, out);
}

int CNativeModule::isMetadataAsset(CVelmoraSession* session, CAsset* asset, int* result) {
  *result = 0;
  if (!asset) return uerNoError(kBadArgument);
  CInterfacePtr<IExternalMetadata> bridge;
  CInterfacePtr<IAssetAccess> access;
  if (!serviceFor(session, IID_IExternalMetadata, &bridge)) return 0;
  if (!bridge) return 1;
  return asset->checkConsistency(nullptr, &access) && !comFailed(bridge->isExternalMetadata(access, result));
}

int CNativeModule::getMetadataAsset(CVelmoraSession* session, CAsset* asset, CAsset** out) {
  *out = nullptr;
  if (!asset) return uerNoError(kBadArgument);
  CInterfacePtr<IExternalMetadata> bridge;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IAssetAccess> sideCar;
  return serviceFor(session, IID_IExternalMetadata, &bridge) && bridge && asset->checkConsistency(nullptr, &access) &&
         !comFailed(bridge->getExternalMetadata(access, 0, &sideCar)) && sideCar &&
         ownedAsset(session, sideCar, out);
}

int CNativeModule::validateExclusiveAssetReference(CVelmoraSession* session, const CXString& catalog,
                                                   IDataStream* reference, int* valid, int* exclusive) {
  CInterfacePtr<IAssetStore4> store;
  if (!serviceFor(session, IID_IAssetStore4, &store)) return 0;
  if (!store) {
    if (valid) *valid = 0;
    if (exclusive) *exclusive = 0;
    return 1;
  }
  unsigned short* name = nullptr;
  if (!CXString(catalog).getNewUString(&name)) return 0;
  const tResultCode result = store->validateExclusiveAssetReference(name, reference, valid, exclusive);
  uStringDispose(name);
  return !comFailed(result);
}

int CNativeModule::getStreamingServerURL(CItem* item, const CXString& server, unsigned port, const CXString& path,
                                         unsigned flags, CXString* url) {
  CInterfacePtr<IVideoAssetStore> store;
  return serviceFor(nullptr, IID_IVideoAssetStore, &store) && store &&
         !comFailed(store->getStreamingServerURL(item, server, port, path, flags, url));
}

int CNativeModule::packageAssets(CAssetCollection* assets, CAsset* folder, const CXString& parameters, CAsset** out) {
  *out = nullptr;
  if (!assets || !folder) return uerNoError(kBadArgument);
  CInterfacePtr<IAssetPackaging> packer;
  CInterfacePtr<IAssetAccess> folderAccess;
  CInterfacePtr<IAssetAccessCollection2> collection;
  CInterfacePtr<CAssetCollection::CIterator> iterator;
  if (!serviceFor(nullptr, IID_IAssetPackaging, &packer) || !packer || !folder->checkConsistency(nullptr, &folderAccess) ||
      !CAssetCollection2::newObject(&collection) || !assets->iterator(&iterator))
    return 0;
  while (iterator->hasNext()) {
    CInterfacePtr<CAsset> asset;
    CInterfacePtr<IAssetAccess> access;
    if (!iterator->next(&asset) || !asset->checkConsistency(nullptr, &access) ||
        comFailed(collection->append(access)))
      return 0;
  }
  CInterfacePtr<IPack> pack;
  CInterfacePtr<IPackSDK> packParameters;
  CInterfacePtr<IAssetAccess> package;
  CInterfacePtr<CVelmoraSession> session;
  if (comFailed(createRecPackInstance(&pack)) || comFailed(pack->putString("Parm"_4cc, parameters)) ||
      comFailed(pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&packParameters))) ||
      comFailed(packer->packageAssets(collection, packParameters, folderAccess, 0, nullptr, nullptr, &package)) ||
      !package || !CVelmoraSession::getLocalVelmoraSession(&session))
    return 0;
  return CAsset::newObject(session, session, nullptr, package, 1, out);
}

// ---- User interface

int CNativeModule::showAboutDialog() { return 0; }

int CNativeModule::hasSetup(CVelmoraSession*) { return 0; }

int CNativeModule::showSetupDialog(CVelmoraSession*, IPack*, IPack**) { return 0; }

int CNativeModule::hasParametersDialog(CVelmoraSession*) { return 0; }

int CNativeModule::showParametersDialog(CVelmoraSession*, IPack*, CMultiRecordItemCollection*, IPack**) { return 0; }

int CNativeModule::hasFormatPreferencesDialog(CVelmoraSession*, IPack*, int) { return 0; }

int CNativeModule::showFormatPreferencesDialog(CVelmoraSession*, IPack*, int, IPack**) { return 0; }

int CNativeModule::canBrowseForAsset(CVelmoraSession*, int, int) { return 0; }

int CNativeModule::browseForAsset(CVelmoraSession*, int, int, const CXString&, const CXString&, CAsset**) { return 0; }
