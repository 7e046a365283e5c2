// CServerPlugIns: the catalog server's host of server plug-ins, the
// component modules registered in CATID_ServerPlugInModule. It loads each
// module once, at start-up, giving it the server object and the server's
// options; passes idle time to the modules; routes clients' binary and text
// messages to the module they name (by its class ID text or its name, case
// ignored); and makes the per-table transaction forwarders
// (TableTransactions.h) while any module takes part in transactions.
//
// The module list is built before requests are served and only read
// afterwards, so the host takes no lock; plug-ins accept concurrent calls.

#ifndef SERVER_PLUG_INS_H
#define SERVER_PLUG_INS_H

#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IClientInfo.h"
#include "IComponentRegistry.h"
#include "IDatabase.h"
#include "IServerPlugInModule.h"
#include "ITable.h"
#include "intf_IOptions.h"

class CTableTransactions;

// One loaded module.
struct tServerModuleDesc {
  _GUID classID;
  CInterfacePtr<IServerPlugInModule> module;
};

class CServerPlugIns : public COrvanTarget {
 public:
  // Over the process's component registry, or `registry` when given.
  explicit CServerPlugIns(IComponentRegistry* registry = nullptr);
  ~CServerPlugIns() override;

  // The plain reference count of the server root and its callers.
  u32 AddRef() { return ExternalAddRef(); }
  u32 Release() { return ExternalRelease(); }

  // Each returns 1, or 0 with the error recorded.
  // Keeps the server's options (made by the server root) and loads the
  // modules.
  int initialize(IUnknown* server, IOptions* serverOptions);
  // Loads every module of the category; one that cannot be made or whose
  // initialize fails is left out.
  int loadModules(IUnknown* server);

  // Passes idle time to the modules; *busy 1 when one wants more. Always
  // succeeds.
  int doIdle(int* busy);
  // A binary message of `data` (a memory block) to the module named
  // `module`; its reply, when there is one, in a new memory block the
  // caller frees. Error 55 when no module has that name.
  int clientMessage(const CXString& module, unsigned char* data, unsigned char** reply);
  // A text message about `catalog` to the transaction module named
  // `module`. Error 55 when no module has that name.
  int clientMessage(IDatabase* catalog, const CXString& module, const CXString& message, const CXString& parameter,
                    CXString* reply);
  // The loaded modules that answer `iid`, in load order.
  int getModulesSupportingInterface(const _GUID& iid, std::vector<tServerModuleDesc>& modules);
  bool hasActiveCatalogTransactionModules() const { return m_transactionModules != 0; }

  int createCatalogInfo(IDatabase* catalog, ICatalogInfo** info);
  // The description of the thread's current user.
  int createClientInfo(IClientInfo** info);
  // A new, initialised forwarder of the table's changes, with one reference.
  int createTableTransactions(IDatabase* catalog, const CXString& tableName, ITable* table,
                              CTableTransactions** transactions);

  const std::vector<tServerModuleDesc>& modules() const { return m_modules; }

 private:
  // The first module whose class ID text or name is `name`, case ignored;
  // null when none. 0 when a module's name cannot be read.
  int findModule(const CXString& name, IServerPlugInModule** module);

  IComponentRegistry* const m_registry;
  CInterfacePtr<IOptions> m_serverOptions;
  std::vector<tServerModuleDesc> m_modules;
  unsigned m_transactionModules = 0;
};

#endif  // SERVER_PLUG_INS_H
