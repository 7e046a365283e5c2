// IServerDatabases: the client proxy of a catalog server's root object, as a
// logged-in connection (CServer.h) reaches the server: the login's options
// and user context, the served catalogs and their administration, module
// messages and the connection itself. The proxy also offers IServerInfo and
// IUpdateSource (activity events, IActivityListener). Only what the class
// library asks of it is declared here; the rest of the interface comes with
// the server root.

#ifndef I_SERVER_DATABASES_H
#define I_SERVER_DATABASES_H

#include "CStdArray.h"
#include "CStdSet.h"
#include "IUnknown.h"

class CXString;
class IAuthenticationManager;
class IDatabaseClient;
class IOptionsMgr;
class IPack;
class IProgress;
class ISuperCollectionClient;
class IUserContext;
class IUserInfo;

// {0C1E6A52-8E3B-4F0D-9A27-5B6C1D3E7F41}
inline constexpr _GUID IID_IServerDatabases = {
    0x0C1E6A52, 0x8E3B, 0x4F0D, {0x9A, 0x27, 0x5B, 0x6C, 0x1D, 0x3E, 0x7F, 0x41}};
// The server root's client proxy and server object, between which a login's
// connection is made (IConnectionManager::createConnection).
// {9560A3F0-47EF-11D2-AB9E-008048E82F96}
inline constexpr _GUID CLSID_CDBManagerClient = {
    0x9560A3F0, 0x47EF, 0x11D2, {0xAB, 0x9E, 0x00, 0x80, 0x48, 0xE8, 0x2F, 0x96}};
// {D9EB8A00-47EF-11D2-AB9E-008048E82F96}
inline constexpr _GUID CLSID_CDBManagerServer = {
    0xD9EB8A00, 0x47EF, 0x11D2, {0xAB, 0x9E, 0x00, 0x80, 0x48, 0xE8, 0x2F, 0x96}};

// Every operation returns 0 on success and a failing result code otherwise.
// Catalog IDs are the server's; out-parameters of getCatalogInfo may be null.
class IServerDatabases : public IUnknown {
 public:
  // A client of the server's options store for the logged-in user; it also
  // offers IOptionsMgrClient and INotifyOptionsMgr.
  virtual tResultCode createOptionsMgrClient(IOptionsMgr** client) = 0;
  // The logged-in user's context at the server.
  virtual tResultCode getUserContext(IUserContext** context) = 0;
  // Success while the connection works.
  virtual tResultCode isAlive() = 0;
  virtual tResultCode close() = 0;
  // With `onlyWebShared` a catalog must be both shared and web-shared.
  virtual tResultCode getCatalogIDs(int onlyShared, int onlyWebShared, CStdSet<int>* ids) = 0;
  virtual tResultCode getCatalogInfo(int id, CXString* name, CXString* location, int* shared, int* webShared,
                                     int* damaged, int* canMigrate) = 0;
  virtual tResultCode getCatalogDescription(int id, unsigned language, CXString* displayName,
                                            CXString* description) = 0;
  virtual tResultCode findCatalogID(const CXString& name, int* id) = 0;
  // By a catalog reference pack.
  virtual tResultCode findCatalogID(IPack* reference, int* id) = 0;
  virtual tResultCode findCatalogIDByLocation(const CXString& location, int* id) = 0;
  virtual tResultCode openCatalog(int id, IDatabaseClient** client) = 0;
  // `selector` is a database selector's class ID text or name;
  // `location` names the catalog in the selector's own terms.
  virtual tResultCode addNewCatalog(const CXString& selector, const CXString& location, int* id) = 0;
  virtual tResultCode addExistingCatalog(const CXString& selector, const CXString& location, int* id) = 0;
  virtual tResultCode addClonedCatalog(int sourceID, const CXString& selector, const CXString& location,
                                       int* id) = 0;
  // `progress` may be null.
  virtual tResultCode copyCatalog(int id, const CXString& selector, const CXString& location,
                                  IProgress* progress) = 0;
  virtual tResultCode createSuperCollection(const CXString& table, ISuperCollectionClient** client) = 0;
  virtual tResultCode getAuthenticationManager(IAuthenticationManager** manager) = 0;
  virtual tResultCode setSharing(int id, int shared, int webShared) = 0;
  virtual tResultCode connectedAsAdmin(int* admin) = 0;
  virtual tResultCode rememberUserInfo(IUserInfo* user) = 0;
  virtual tResultCode changePassword(const CXString& oldPassword, const CXString& newPassword) = 0;
  // A message to the server module of `messageID`; the bytes are the
  // module's.
  virtual tResultCode sendServerModuleMessage(const CXString& messageID, const CStdArray<unsigned char>& request,
                                              CStdArray<unsigned char>* reply) = 0;
  virtual tResultCode forceCloseConnection() = 0;

 protected:
  ~IServerDatabases() = default;
};

#endif  // I_SERVER_DATABASES_H
