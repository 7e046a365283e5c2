// IServerDatabases: the client proxy of a catalog server's root object, as a
// logged-in connection (CServer.h) reaches the server: the login's options
// and user context, the served catalogs and their administration, module
// messages and the connection itself. The proxy also offers IServerInfo and
// IUpdateSource (activity events, IActivityListener).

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
class IRemoteFileManager;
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

// Every operation returns 0 on success and a failing result code otherwise,
// with the error on the calling thread; returned interfaces carry one
// reference for the caller. Catalog IDs are the server's; out-parameters of
// getCatalogInfo and getCatalogDescription may be null. The slot order is
// the interface's contract.
class IServerDatabases : public IUnknown {
 public:
  // Success while the connection works.
  virtual tResultCode isAlive() = 0;
  // Stops the server's notifications to this client.
  virtual tResultCode close() = 0;
  // With `onlyWebShared` a catalog must be both shared and web-shared.
  virtual tResultCode getCatalogIDs(int onlyShared, int onlyWebShared, CStdSet<int>* ids) = 0;
  virtual tResultCode getCatalogInfo(int id, CXString* name, CXString* location, int* shared, int* webShared,
                                     int* damaged, int* canMigrate) = 0;
  // `language` is a four-character language code; a language without a
  // text gives empty texts.
  virtual tResultCode getCatalogDescription(int id, unsigned language, CXString* displayName,
                                            CXString* description) = 0;
  virtual tResultCode findCatalogID(const CXString& name, int* id) = 0;
  // By a catalog reference pack.
  virtual tResultCode findCatalogID(IPack* reference, int* id) = 0;
  virtual tResultCode findCatalogIDByLocation(const CXString& location, int* id) = 0;
  virtual tResultCode openCatalog(int id, IDatabaseClient** client) = 0;
  // `selector` is a database selector's class ID text or name;
  // `location` names the catalog in the selector's own terms. `id` may be
  // null.
  virtual tResultCode addNewCatalog(const CXString& selector, const CXString& location, int* id) = 0;
  virtual tResultCode addExistingCatalog(const CXString& selector, const CXString& location, int* id) = 0;
  virtual tResultCode addClonedCatalog(int sourceID, const CXString& selector, const CXString& location,
                                       int* id) = 0;
  // `progress` may be null.
  virtual tResultCode copyCatalog(int id, const CXString& selector, const CXString& location,
                                  IProgress* progress) = 0;
  virtual tResultCode createSuperCollection(const CXString& table, ISuperCollectionClient** client) = 0;
  // A client of the server's options store for the logged-in user; it also
  // offers IOptionsMgrClient and INotifyOptionsMgr.
  virtual tResultCode createOptionsMgrClient(IOptionsMgr** client) = 0;
  virtual tResultCode getAuthenticationManager(IAuthenticationManager** manager) = 0;
  // Browsing of the server's file system.
  virtual tResultCode getRemoteFileManager(IRemoteFileManager** manager) = 0;
  virtual tResultCode setSharing(int id, int shared, int webShared) = 0;
  virtual tResultCode connectedAsAdmin(int* admin) = 0;
  // Keeps the session's user information; fails only for null.
  virtual tResultCode rememberUserInfo(IUserInfo* user) = 0;
  // The logged-in user's context at the server.
  virtual tResultCode getUserContext(IUserContext** context) = 0;
  virtual tResultCode changePassword(const CXString* oldPassword, const CXString* newPassword) = 0;
  // A message to the server module of `messageID`; the bytes are the
  // module's. `reply` may be null.
  virtual tResultCode sendServerModuleMessage(const CXString& messageID, const CStdArray<unsigned char>& request,
                                              CStdArray<unsigned char>* reply) = 0;
  virtual tResultCode forceCloseConnection() = 0;

 protected:
  ~IServerDatabases() = default;
};

// The operations as X(name, parameters, arguments), in slot order, for
// classes that declare and forward them in one go.
// clang-format off
#define ISERVERDATABASES_OPERATIONS(X)                                                                          \
  X(isAlive, (), ())                                                                                            \
  X(close, (), ())                                                                                              \
  X(getCatalogIDs, (int onlyShared, int onlyWebShared, CStdSet<int>* ids), (onlyShared, onlyWebShared, ids))    \
  X(getCatalogInfo, (int id, CXString* name, CXString* location, int* shared, int* webShared, int* damaged,     \
                     int* canMigrate), (id, name, location, shared, webShared, damaged, canMigrate))            \
  X(getCatalogDescription, (int id, unsigned language, CXString* displayName, CXString* description),           \
    (id, language, displayName, description))                                                                   \
  X(findCatalogID, (const CXString& name, int* id), (name, id))                                                 \
  X(findCatalogID, (IPack* reference, int* id), (reference, id))                                                \
  X(findCatalogIDByLocation, (const CXString& location, int* id), (location, id))                               \
  X(openCatalog, (int id, IDatabaseClient** client), (id, client))                                              \
  X(addNewCatalog, (const CXString& selector, const CXString& location, int* id), (selector, location, id))     \
  X(addExistingCatalog, (const CXString& selector, const CXString& location, int* id),                          \
    (selector, location, id))                                                                                   \
  X(addClonedCatalog, (int sourceID, const CXString& selector, const CXString& location, int* id),              \
    (sourceID, selector, location, id))                                                                         \
  X(copyCatalog, (int id, const CXString& selector, const CXString& location, IProgress* progress),             \
    (id, selector, location, progress))                                                                         \
  X(createSuperCollection, (const CXString& table, ISuperCollectionClient** client), (table, client))           \
  X(createOptionsMgrClient, (IOptionsMgr** client), (client))                                                   \
  X(getAuthenticationManager, (IAuthenticationManager** manager), (manager))                                    \
  X(getRemoteFileManager, (IRemoteFileManager** manager), (manager))                                            \
  X(setSharing, (int id, int shared, int webShared), (id, shared, webShared))                                   \
  X(connectedAsAdmin, (int* admin), (admin))                                                                    \
  X(rememberUserInfo, (IUserInfo* user), (user))                                                                \
  X(getUserContext, (IUserContext** context), (context))                                                        \
  X(changePassword, (const CXString* oldPassword, const CXString* newPassword), (oldPassword, newPassword))      \
  X(sendServerModuleMessage, (const CXString& messageID, const CStdArray<unsigned char>& request,               \
                              CStdArray<unsigned char>* reply), (messageID, request, reply))                    \
  X(forceCloseConnection, (), ())
// clang-format on

#endif  // I_SERVER_DATABASES_H
