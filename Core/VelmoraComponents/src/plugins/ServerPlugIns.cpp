// The host of server plug-ins (ServerPlugIns.h).

#include "plugins/ServerPlugIns.h"

#include <cstring>
#include <new>

#include "COrvanCOM.h"
#include "ComponentCategories.h"
#include "ICatalogTransaction.h"
#include "ModuleIdentity.h"
#include "comRegistry.h"
#include "common/ComponentCalls.h"
#include "common/TakenText.h"
#include "ommMemory.h"
#include "plugins/CatalogInfo.h"
#include "plugins/ClientInfo.h"
#include "plugins/TableTransactions.h"
#include "scSessionContext.h"
#include "uStringUtils.h"
#include "uiuLanguage.h"

namespace {

// Room for the first listing of the category; more is asked for when the
// registry says there are more.
constexpr unsigned kFirstListing = 20;

// A new `Object` made from `source` and handed out as `iid`;
// `allocationError` when it cannot be allocated.
template <class Object, class Interface, class Source>
int newDescription(Source* source, const _GUID& iid, Interface** out, int allocationError) {
  Object* const made = new (std::nothrow) Object;
  if (!made) return uerNoError(allocationError);
  const int ready = made->initialize(source) && succeeded(made->ExternalQueryInterface(iid, reinterpret_cast<void**>(out)));
  made->ExternalRelease();
  return ready;
}

}  // namespace

CServerPlugIns::CServerPlugIns(IComponentRegistry* registry)
    : m_registry(registry ? registry : com_getComponentRegistryInterface()) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CServerPlugIns::~CServerPlugIns() { decreaseModuleUsage(__FILE__, __LINE__); }

int CServerPlugIns::initialize(IUnknown* server, IOptions* serverOptions) {
  if (!serverOptions) return uerNoError(kgdbErrInvalidArgument);
  m_serverOptions = serverOptions;
  return loadModules(server);
}

// ---- Loading

int CServerPlugIns::loadModules(IUnknown* server) {
  m_modules.clear();
  m_transactionModules = 0;
  std::vector<_GUID> classIDs;
  unsigned returned = 0, total = 0;
  try {
    classIDs.resize(kFirstListing);
  } catch (const std::bad_alloc&) {
    return uerNoError(kgdbErrCannotAllocate);
  }
  if (!m_registry || comFailed(m_registry->getComponentsOfCategory(CATID_ServerPlugInModule, classIDs.data(),
                                                                   unsigned(classIDs.size()), &returned, &total))) {
    return 0;
  }
  if (total > classIDs.size()) {
    try {
      classIDs.resize(total);
    } catch (const std::bad_alloc&) {
      return uerNoError(kgdbErrCannotAllocate);
    }
    if (comFailed(m_registry->getComponentsOfCategory(CATID_ServerPlugInModule, classIDs.data(), total, &returned,
                                                      &total))) {
      return 0;
    }
  }
  COrvanCOM* const framework = comGetFramework();
  for (unsigned i = 0; framework && i < returned && i < classIDs.size(); ++i) {
    tServerModuleDesc loaded = {classIDs[i], {}};
    CuerSilentScope silent;
    if (comFailed(framework->CoCreateInstance(loaded.classID, IID_IServerPlugInModule,
                                              reinterpret_cast<void**>(&loaded.module))) ||
        !loaded.module || comFailed(loaded.module->initialize(server, m_serverOptions))) {
      continue;
    }
    CInterfacePtr<ICatalogTransaction> transactions;
    if (interfaceOf(static_cast<IServerPlugInModule*>(loaded.module), IID_ICatalogTransaction, &transactions)) {
      ++m_transactionModules;
    }
    m_modules.push_back(loaded);
  }
  return 1;
}

// ---- Idle time and messages

int CServerPlugIns::doIdle(int* busy) {
  *busy = 0;
  for (const tServerModuleDesc& loaded : m_modules) {
    CInterfacePtr<IServerPlugInModule2> module;
    int wantsMore = 0;
    if (!interfaceOf(static_cast<IServerPlugInModule*>(loaded.module), IID_IServerPlugInModule2, &module)) continue;
    CuerSilentScope silent;
    if (succeeded(module->doIdle(&wantsMore)) && wantsMore) *busy = 1;
  }
  return 1;
}

int CServerPlugIns::findModule(const CXString& name, IServerPlugInModule** found) {
  *found = nullptr;
  const unsigned language = uiuGetModuleDefaultLanguage();
  for (const tServerModuleDesc& loaded : m_modules) {
    unsigned short* moduleName = nullptr;
    if (CXString(loaded.classID).equals(name, kStringCompareIgnoreCase)) {
      *found = loaded.module;
      return 1;
    }
    if (comFailed(loaded.module->getName(language, &moduleName))) return 0;
    if (takeText(moduleName).equals(name, kStringCompareIgnoreCase)) {
      *found = loaded.module;
      return 1;
    }
  }
  return 1;
}

int CServerPlugIns::clientMessage(const CXString& name, unsigned char* data, unsigned char** reply) {
  *reply = nullptr;
  CInterfacePtr<IClientInfo> client;
  IServerPlugInModule* found = nullptr;
  if (!createClientInfo(&client) || !findModule(name, &found)) return 0;
  if (!found) return uerNoError(kgdbErrNoSuchPlugIn);
  CInterfacePtr<IServerPlugInModule2> module;
  if (!interfaceOf(found, IID_IServerPlugInModule2, &module)) return 0;
  unsigned char* answer = nullptr;
  unsigned size = 0;
  if (comFailed(module->handleMessage(client, data, data ? ommGetPtrSize(data) : 0, &answer, &size))) return 0;
  if (!answer) return 1;
  void* copy = nullptr;
  const int copied = ommNewPtr(size, &copy);
  if (copied) {
    std::memcpy(copy, answer, size);
    *reply = static_cast<unsigned char*>(copy);
  }
  module->freeReply(answer, size);
  return copied;
}

int CServerPlugIns::clientMessage(IDatabase* catalog, const CXString& name, const CXString& message,
                                  const CXString& parameter, CXString* reply) {
  CInterfacePtr<ICatalogInfo> catalogInfo;
  CInterfacePtr<IClientInfo> client;
  IServerPlugInModule* found = nullptr;
  if (!createCatalogInfo(catalog, &catalogInfo) || !createClientInfo(&client) || !findModule(name, &found)) return 0;
  if (!found) return uerNoError(kgdbErrNoSuchPlugIn);
  CInterfacePtr<ICatalogTransaction> module;
  unsigned short* answer = nullptr;
  if (!interfaceOf(found, IID_ICatalogTransaction, &module) ||
      comFailed(module->handleMessage(catalogInfo, client, message.getUCharPtrReadOnlyTerminated(),
                                      parameter.getUCharPtrReadOnlyTerminated(), &answer))) {
    return 0;
  }
  if (answer) *reply = takeText(answer);
  return 1;
}

int CServerPlugIns::getModulesSupportingInterface(const _GUID& iid, std::vector<tServerModuleDesc>& modules) {
  modules.clear();
  for (const tServerModuleDesc& loaded : m_modules) {
    CInterfacePtr<IUnknown> answered;
    if (interfaceOf(static_cast<IServerPlugInModule*>(loaded.module), iid, &answered)) modules.push_back(loaded);
  }
  return 1;
}

// ---- Descriptions and forwarders

int CServerPlugIns::createCatalogInfo(IDatabase* catalog, ICatalogInfo** info) {
  return newDescription<CCatalogInfo>(catalog, IID_ICatalogInfo, info, kgdbErrCannotAllocate);
}

int CServerPlugIns::createClientInfo(IClientInfo** info) {
  CInterfacePtr<IUserInfo> user;
  if (!scGetCurrentUserInfo(&user) || !user) return uerNoError(kgdbErrNotBound);
  return newDescription<CClientInfo>(static_cast<IUserInfo*>(user), IID_IClientInfo, info, kgdbErrOutOfMemory);
}

int CServerPlugIns::createTableTransactions(IDatabase* catalog, const CXString& tableName, ITable* table,
                                            CTableTransactions** transactions) {
  *transactions = nullptr;
  CInterfacePtr<ICatalogInfo> catalogInfo;
  CInterfacePtr<IClientInfo> client;
  if (!createCatalogInfo(catalog, &catalogInfo) || !createClientInfo(&client)) return 0;
  CTableTransactions* const made = new (std::nothrow) CTableTransactions;
  if (!made) return uerNoError(kgdbErrOutOfMemory);
  if (comFailed(made->initialize(this, catalogInfo, client, catalog, tableName, table))) {
    made->ExternalRelease();
    return 0;
  }
  *transactions = made;
  return 1;
}
