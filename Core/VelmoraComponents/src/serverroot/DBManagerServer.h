// CDBManagerServer: the server root, the one component of a catalog server
// process that owns the list of published catalogs (ServerCatalogList.cpp,
// with its file "databases.xml"), the users catalog's authenticator, the
// statistics catalog, the server plug-in host, the backup thread and the
// options store. The server host creates it by class ID
// (CLSID_CDBManagerServer), gives it to the connection manager as the
// server object and drives it through IDBManagerServer; the transport asks
// it for IUserAuthentication when clients log in; the other server
// components reach it through getInstance.
//
// Lock order: the catalog list's reader-writer lock guards only the list and
// its entries' flags, and is released before any call into a catalog
// server, because a closing catalog takes it to leave the list. The file is
// saved under the read lock, never while the write lock is held.
//
// The sources are split by concern: DBManagerServer.cpp (class identity and
// life cycle), DBManagerServerShutdown.cpp (idle work and shut-down),
// DBManagerServerAuthentication.cpp (the IUserAuthentication facade),
// DBManagerServerServices.cpp (the in-process services),
// DBManagerServerMessages.cpp (the message table),
// ServerCatalogList.cpp (the catalog list and its file),
// CatalogAdministration.cpp (creating, publishing, cloning and copying
// catalogs, and the database selectors) and ServerRelays.cpp (the
// per-user and server-information messages).

#ifndef DB_MANAGER_SERVER_H
#define DB_MANAGER_SERVER_H

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "CCthReadWriteLock.h"
#include "CHeapGiveBack.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CStdMap.h"
#include "CXString.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"
#include "uerErrors.h"
#include "IAssetStoreMgr.h"
#include "IConnectionManager.h"
#include "IDBManagerServer.h"
#include "IDatabase.h"
#include "IFilterMgr.h"
#include "IMessageSink.h"
#include "IOptionsMgr.h"
#include "IUserAuthentication.h"
#include "authentication/Authenticator.h"
#include "intf_INotifyIdle.h"
#include "intf_IOptions.h"
#include "plugins/ServerPlugIns.h"
#include "serverroot/DBNotifyItem.h"
#include "serverroot/InstalledSelectors.h"
#include "tables/GDBObject.h"
#include "tables/ServerTargetList.h"

class CBackupThread;
class IObjectPermissions;
class CTableTransactions;
class IDOMDocument;
class IDOMElement;

// The listener-list code of the root's clients and the notices it sends.
constexpr u32 kgdbRootListenerList = "IDTL"_4cc;
constexpr u32 kgdbDatabaseListChanged = "DBCh"_4cc;
constexpr u32 kgdbActivityUpdate = "UpAc"_4cc;
constexpr u32 kgdbActivityKey = "Acti"_4cc;
// The in-process messages of the shut-down to every catalog server.
constexpr u32 kgdbPrepareImmediateShutdown = "ShuI"_4cc;
constexpr u32 kgdbCloseCatalog = "CLOS"_4cc;
constexpr u32 kgdbCloseDelayKey = "DCTM"_4cc;
constexpr u32 kgdbCloseMessageKey = "DCMS"_4cc;
// The catalog information pack and the catalog list reply.
constexpr u32 kgdbCatalogIDKey = "DBID"_4cc;
constexpr u32 kgdbCatalogListKey = "DBLs"_4cc;
// A catalog's sharing flags, in its information pack and the sharing
// requests.
constexpr u32 kgdbSharedKey = "Shar"_4cc;
constexpr u32 kgdbWebSharedKey = "WShr"_4cc;
// The catalog administration requests: the database selector by class ID
// or by name, and the catalog's location in that selector's syntax (its
// four-character code given by value).
constexpr u32 kgdbSelectorClassKey = "SCls"_4cc;
constexpr u32 kgdbSelectorNameKey = "SNam"_4cc;
constexpr u32 kgdbCatalogLocationKey = 0x53706563;

// Where the permission manager reads or writes object permissions:
// 'Srce' 1 the record table, 2 the category table, 3 the catalog, 4 the
// table 'Tabl'.
struct tPermissionsSource {
  int source = 0;
  CXString table;
};

class CDBManagerServer : public COrvanTarget, private CGDBObject, private CDBNotifyOwner {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CDBManagerServer)

 public:
  // The pause between preparing the catalogs for an immediate shut-down and
  // closing them, so that their engines can finish what they write.
  static constexpr unsigned kImmediateShutdownPauseMs = 2400;
  // The message resources of the close notice: reason 1, and every other.
  static constexpr unsigned kShutdownNoticeResource = 499;
  static constexpr unsigned kOtherShutdownNoticeResource = 503;

  CDBManagerServer();
  ~CDBManagerServer() override;
  void OnFinalRelease() override;

  // The process's root, or null; no reference is added.
  static CDBManagerServer* getInstance();
  // `user`, or without one the current session's user, is logged in as
  // administrator of the server; error 27 otherwise. The server objects
  // that change the server for all its users ask it.
  static int callerIsAdministrator(IUserInfo* user);
  // The same without recording an error.
  static int isAdministrator(IUserInfo* user);
  // `user` is logged in as administrator or holds the catalog permission
  // `permission` on the catalog `catalogName`; error 27 otherwise. A
  // permission that cannot be read is not granted.
  static int callerHasCatalogPermission(IUserInfo* user, const CXString& catalogName, const CXString& permission);

  // ---- Life cycle (IDBManagerServer). Each returns 1, or 0 with the
  // error recorded.
  int initialize();
  int startup();
  int shutdown(tShutdownMode mode, tShutdownReason reason);
  // REQUIRES: shutdown has been called.
  int shutdownComplete(int* done);
  int doIdle(int* busy);
  int setConnectionMgrServices(IConnectionMgrServices* services, int targetID);
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* caller, IPack** reply,
                            IUnknown** newObject);

  // ---- In-process services, each 1 or 0 with the error recorded.
  int getDatabase(int catalogID, IDatabase** database);
  // Either flag may be null.
  int getOpenDB(int catalogID, IDatabase** database, int* isUsers, int* isStatistics);
  int getDatabases(CStdMap<int, CXString>* names);
  int getAuthenticator(CAuthenticator** authenticator);
  int getAuthenticatorSessionUID(_GUID* uid);
  int getOptionsMgr(IOptionsMgr** options);
  // Null and success while no plug-in takes part in transactions.
  int createTableTransactions(IDatabase* database, const CXString& tableName, ITable* table,
                              CTableTransactions** transactions);
  int getServerModulesSupportingInterface(const _GUID& iid, std::vector<tServerModuleDesc>& modules);
  int handleServerModuleMessage(IDatabase* database, const CXString& moduleClassID, const CXString& message,
                                const CXString& parameter, CXString* answer);
  int handleServerModuleMessage(const CXString& moduleClassID, unsigned char* data, unsigned char** answer);
  // Whether a client of a catalog other than the users and statistics
  // catalogs is logged in under `loginName`.
  int isUserConnected(const CXString& loginName);
  int notifyChangedDatabaseList();
  int unregisterDatabase(int catalogID) override;
  int isCatalogAlreadyLoaded(int* users, int* statistics);
  int isCatalogAlreadyLoaded(const CXString& location, int* loaded);
  // The ID of the first published catalog whose location string is
  // exactly `location`; -1 when none is.
  int catalogAtLocation(const CXString& location, int* catalogID);
  int getSharing(int catalogID, int* shared);
  int getWebSharing(int catalogID, int* webShared);
  int setSharing(int catalogID, int shared);
  int setWebSharing(int catalogID, int webShared);
  int registerNotifyIdle();
  int deregisterNotifyIdle();

  // ---- The catalog list (ServerCatalogList.cpp).
  int reopenDatabases();
  // *published (when given) tells whether the catalog entered the list,
  // which it may have done although a later step failed.
  int reopenDatabase(const _GUID& selectorClassID, const CXString& location, unsigned flags,
                     int* published = nullptr);
  // `reply`, when given, receives { 'DBID' }.
  int appendDatabase(IDatabase* database, unsigned flags, const _GUID& selectorClassID, const CXString& location,
                     IPack** reply);
  int savePersistenceData();
  // REQUIRES: the read lock is held.
  int addListToDocument_locked(CDBNotifyItem* first, IDOMDocument* document, IDOMElement* root, int includeAll);
  int addDatabaseToStartupConfig(const CXString& location, const _GUID& selectorClassID, int shared, int webShared);
  // The catalog information pack for the calling user; null (and success)
  // when the user does not see the catalog. REQUIRES: the read lock is held.
  int createDatabaseInfoPack(CDBNotifyItem* entry, IPack** pack);
  // The 'GDBs' reply.
  int getDatabases(IPack** reply);
  // The 'IDDB' handler.
  int getDatabaseByID(IPack* request, IPack** reply, IMessageSink** newObject);

  // ---- IUserAuthentication (DBManagerServerAuthentication.cpp).
  int authenticateUser(const CXString& loginName, const CXString& password, int* isAdministrator);
  int changePassword(const CXString& loginName, const CXString& oldPassword, const CXString& newPassword);
  int fillUserInfo(const CXString& loginName, IUserInfo* user, int* result);
  int getUserContextData(const CXString& uniqueUserID, IPack** contextData);
  int userHasCatalogPermission(const CXString& user, const CXString& catalogName, const CXString& permission,
                               int* granted);
  int userHasCatalogPermissionOnAnyCatalog(const CXString& user, const CXString& permission, int* granted);
  int userHasServerPermission(const CXString& user, const CXString& permission, int* granted);

  // The clock of the activity broadcasts, seconds since 1970: the listener
  // list's (gdbListClockNow), so that tests shorten both through one seam.
  static double now();

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* caller, IPack** reply,
                            IUnknown** newObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)

  ORVAN_BEGIN_INTERFACE_PART(IDBManagerServer, IDBManagerServer)
  tResultCode initialize() override;
  tResultCode startup() override;
  tResultCode shutdown(tShutdownMode mode, tShutdownReason reason) override;
  tResultCode shutdownComplete(int* done) override;
  tResultCode appendDatabaseToDatabasesXml(const CXString& location, const _GUID& selectorClassID, int shared,
                                           int webShared) override;
  tResultCode getDatabase(int catalogID, IDatabase** database) override;
  tResultCode createTableTransactions(IDatabase* database, const CXString& name, ITable* table,
                                      ITableTransactionInternal** transactions) override;
  tResultCode getAuthenticatorSessionUID(_GUID* uid) override;
  ORVAN_END_INTERFACE_PART(IDBManagerServer)

  ORVAN_BEGIN_INTERFACE_PART(IUserAuthentication, IUserAuthentication)
  tResultCode authenticateUser(const CXString& loginName, const CXString& password, int* isAdministrator) override;
  tResultCode changePassword(const CXString& loginName, const CXString& oldPassword,
                             const CXString& newPassword) override;
  tResultCode fillUserInfo(const CXString& loginName, IUserInfo* user, int* result) override;
  tResultCode getUserContextData(const CXString& uniqueUserID, IPack** contextData) override;
  tResultCode userHasCatalogPermission(const CXString& user, const CXString& catalogName,
                                       const CXString& permission, int* granted) override;
  tResultCode userHasCatalogPermissionOnAnyCatalog(const CXString& user, const CXString& permission,
                                                   int* granted) override;
  tResultCode userHasServerPermission(const CXString& user, const CXString& permission, int* granted) override;
  ORVAN_END_INTERFACE_PART(IUserAuthentication)

  ORVAN_BEGIN_INTERFACE_PART(INotifyIdle, INotifyIdle)
  tResultCode doIdle(int* busy) override;
  ORVAN_END_INTERFACE_PART(INotifyIdle)

 private:
  typedef std::vector<CInterfacePtr<IMessageSink>> tSinks;

  // Holds the list's lock for reading or writing for a scope; error 15 when
  // it cannot be taken.
  class CListLock {
   public:
    CListLock(CCthReadWriteLock& lock, bool write)
        : m_lock(lock),
          m_write(write),
          m_held((write ? lock.writelock() : lock.readlock()) || uerNoError(kgdbErrLockFailed)) {}
    ~CListLock() {
      if (m_held) m_write ? m_lock.writeunlock() : m_lock.readunlock();
    }
    CListLock(const CListLock&) = delete;
    CListLock& operator=(const CListLock&) = delete;
    int held() const { return m_held; }

   private:
    CCthReadWriteLock& m_lock;
    const bool m_write;
    const int m_held;
  };

  // ---- The message table (DBManagerServerMessages.cpp); each handler
  // returns 1, or 0 with the error recorded.
  int dispatch(IUserInfo* user, unsigned code, IPack* request, ITarget* caller, IPack** reply, IUnknown** newObject);
  // 'GShr', 'GWSh': the flag of the catalog 'DBID' as `key`; an unknown ID
  // reads as not set.
  int replySharingFlag(IPack* request, u32 key, int (CDBManagerServer::*read)(int, int*), IPack** reply);
  // 'SShr', 'SWSh': sets the flag of the catalog 'DBID' from `key`, for a
  // caller with the right to change that catalog's settings.
  int changeSharingFlag(IUserInfo* user, IPack* request, u32 key, int (CDBManagerServer::*write)(int, int));
  int handOutUserAdministration(IUnknown** newObject);
  // The component `classID` bound to the root's `manager`.
  int handOutManager(const _GUID& classID, IUnknown* manager, IUnknown** newObject);
  int handOutOptions(IPack* request, IUnknown** newObject);
  int handOutSuperCollection(IPack* request, IUnknown** newObject);

  // ---- Catalog administration (CatalogAdministration.cpp); a catalog's
  // location (kgdbCatalogLocationKey) is in the chosen selector's syntax.
  // The selector named by 'SCls' or 'SNam', else the default one.
  int getSelector(IPack* request, IDBSelector** selector, _GUID* classID);
  int addNew_silent(IPack* request, IPack** reply);         // 'NWDS'
  int addExisting_silent(IPack* request, IPack** reply);    // 'ADDS'
  int addClone_silent(IPack* request, IPack** reply);       // 'ADCS'
  int copy_silent(IPack* request, ITarget* caller);         // 'CPDS'
  int countSelectors(IPack** reply);                        // 'CTSl'
  int getIndSelectorInfo(IPack* request, IPack** reply);    // 'InSl'
  int getDatabaseID(IPack* request, IPack** reply);         // 'DGID'
  int getIDofDatabaseLocation(IPack* request, IPack** reply);  // 'IDoL'
  // The message of one administration code, for an administrator only.
  int administer(IUserInfo* user, unsigned code, IPack* request, ITarget* caller, IPack** reply);
  // The flags with which an opened catalog is published: users or
  // statistics catalog by its name while the list lacks one.
  int flagsOfOpenedCatalog(IDatabase* database, unsigned* flags);
  // Saves the list and tells the clients, after a publication.
  int listChanged();

  // ---- Per-user and server-information messages (ServerRelays.cpp).
  int connectedAsAdmin(IUserInfo* user, IPack** reply);      // 'AsAd'
  int getUserContextData(IUserInfo* user, IPack** reply);    // 'GUCx'
  int changePassword(IUserInfo* user, IPack* request);       // 'ChPW'
  int getBaseWebURLs(IPack** reply);                         // 'WURL'
  int getContentOfVersionsTxt(IPack** reply);                // 'GCVT'

  // ---- The relays of 'PlMs' (ManagerRelays.cpp, PermissionManagerRelay.cpp).
  // Error 8 in a process without plug-in host (not a server).
  int serverPlugInMessage(IPack* request, IPack** reply);
  // The module's answer to `data`, by the module identifier `module`.
  int relayModuleMessage(CServerPlugIns* host, const CXString& module, const std::vector<unsigned char>& data,
                         std::vector<unsigned char>* answer);
  // The options store's messages for the calling session's user; error 11
  // without options store.
  int handleOptionsManagerMessage(IPack* request, IPack** reply);
  int handlePermissionManagerMessage(IPack* request, IPack** reply);
  // 'GetP': the permission packs of (catalog ID, object ID) pairs, grouped
  // by catalog in the order of first appearance.
  int handleGetPermissionsMessage(IPack* data, IPack** reply);
  // 'SetP': writes each permission pack; stops at the first item that
  // fails, leaving those before written.
  int handleSetPermissionsMessage(IPack* data, IPack** reply);
  // The permissions of the source ('Srce', 'Tabl') in the catalog.
  int objectPermissionsOf(int catalogID, const tPermissionsSource& source, IObjectPermissions** permissions);
  // The calling session's user is an administrator or holds "$UserAdmin";
  // error 27 otherwise.
  int mayAdministerUsers();
  int relayDiscussionComments(const std::vector<unsigned char>& data, std::vector<unsigned char>* answer);
  // The remote handler of the asset-store or filter module `classID`.
  int relayToRemoteHandler(const _GUID& classID, const std::vector<unsigned char>& data,
                           std::vector<unsigned char>* answer);

  // The authenticator, read under the list lock; null while there is none
  // (no error is recorded).
  CInterfacePtr<CAuthenticator> currentAuthenticator();
  // Replaces it under the write lock.
  void setAuthenticator(CAuthenticator* authenticator);
  // The connection services and the plug-in host, which the idle thread
  // reads while the host's thread changes them, copied under their lock.
  CInterfacePtr<IConnectionMgrServices> services();
  CInterfacePtr<CServerPlugIns> plugIns();
  void setServices(IConnectionMgrServices* services);
  void setPlugIns(CServerPlugIns* host);

  // The message sinks of every entry, collected under the read lock, so
  // that they are called without it.
  int collectSinks(tSinks* sinks);
  int closeAllDBs(tShutdownMode mode, tShutdownReason reason);
  // The record pack of the close notice of `mode` and `reason`.
  static int closeRequest(tShutdownMode mode, tShutdownReason reason, IPack** request);
  // The entry of `catalogID`, under the read lock, as `read` sees it.
  template <class Read>
  int readEntry(int catalogID, Read read);
  // Sets or clears `flag` of the entry under the write lock, then saves the
  // list and tells the clients.
  int changeFlag(int catalogID, unsigned flag, int set);
  // Steps of appendDatabase: the catalog server, the migration, the special
  // catalog's adoption and the list entry; *catalogID the ID taken (-1 when
  // none was).
  int publish(IDatabase* database, unsigned flags, const _GUID& selectorClassID, const CXString& location,
              int* catalogID);
  // The authenticator of a users catalog, the statistics manager of a
  // statistics catalog; made before the catalog is listed.
  int adoptSpecialCatalog(IDatabase* database, unsigned flags);
  // Rebuilds a damaged catalog, logging it (`name` quoted): 0 when it
  // stays damaged.
  static int repairDamagedCatalog(IDatabase* database, const CXString& name);
  // Switches the engine's journal on and has every change committed before
  // the server answers it; logs why when that fails.
  static int makeCrashSafe(IDatabase* database, const CXString& name);
  // Appends the "Database" element of one catalog to `root`.
  static int appendDatabaseElement(IDOMDocument* document, IDOMElement* root, unsigned flags, const _GUID& classID,
                                   const CXString& location);
  // Reads one "Database" element and reopens its catalog; 0 when it was
  // skipped or failed.
  int reopenElement(IDOMElement* element);
  // Takes the claim on the catalog list (ofiClaims.h) that the running
  // server holds for its life; error 514 when another process holds it.
  int claimCatalogList();
  // The caller's administrator flag and login name; 0 when unreadable.
  static int callerOf(int* isAdministrator, CXString* loginName, IUserInfo** user);
  CInterfacePtr<IOptions> m_applicationOptions;
  CServerTargetList m_listeners{0};
  CCthReadWriteLock m_listLock;
  // Serialises the writers of "databases.xml", which save under the read
  // lock; taken before it.
  std::mutex m_saveLock;
  CDBNotifyItem* m_first = nullptr;
  std::atomic<int> m_lastCatalogID{-1};
  CInterfacePtr<CAuthenticator> m_authenticator;  // under the list lock
  int m_shutDown = 0;
  CInstalledSelectors m_selectors;
  double m_nextActivityUpdate = 0;
  // What departed clients freed, given back to the system at idle.
  CHeapGiveBack m_heapGiveBack;
  std::mutex m_membersLock;  // guards the next two
  CInterfacePtr<IConnectionMgrServices> m_services;
  CInterfacePtr<CServerPlugIns> m_plugIns;
  CInterfacePtr<IAssetStoreMgr> m_assetStoreMgr;
  CInterfacePtr<IFilterMgr> m_filterMgr;
  CInterfacePtr<IOptionsMgr> m_optionsMgr;
  std::unique_ptr<CBackupThread> m_backupThread;
  // A "Database" element of this run's start-up whose catalog could not be
  // reopened, written back by every save in its place (before the first
  // catalog published after it), so that a catalog briefly out of reach
  // stays in the file. Read under the list lock.
  typedef std::vector<std::pair<CXString, CXString>> tAttributes;
  struct tUnopened {
    int beforeCatalogID;
    tAttributes attributes;  // of "shared", "webshared", "usersdb", "statisticsdb" those present, as read
    CXString classID;        // the "Clsid" text as read
    CXString location;
  };
  // Writes the unopened elements due before `catalogID` (INT_MAX: the
  // rest) from `*next` on. REQUIRES: the read lock is held.
  int appendUnopened_locked(IDOMDocument* document, IDOMElement* root, int catalogID, size_t* next);
  // Appends a "Database" element of the given texts.
  static int appendElement(IDOMDocument* document, IDOMElement* root, const tAttributes& attributes,
                           const CXString& classID, const CXString& location);
  std::vector<tUnopened> m_unopened;
  // One "Database" element's attributes as read, texts and its flags and
  // class ID; 0 when it lacks a readable class ID or location.
  static int readElement(IDOMElement* element, tUnopened* read, unsigned* flags, _GUID* classID);
  // A catalog this run removed from the list (it closed before the
  // shut-down), which the file no longer names. Under the list lock.
  struct tListed {
    _GUID classID;
    CXString location;
  };
  std::vector<tListed> m_removed;
  // Whether the list, the unopened elements or the removed catalogs name
  // the catalog. REQUIRES: the read lock is held.
  bool isKnown_locked(const _GUID& classID, const CXString& location);
  // Appends the elements of the file as it is now that this run does not
  // know, so that a save never drops an element that the server did not
  // remove itself (one a person added while it ran). REQUIRES: the read
  // lock is held.
  int appendForeign_locked(IDOMDocument* document, IDOMElement* root);
  // The descriptor of the list's claim; -1 before startup.
  int m_listClaim = -1;
};

template <class Read>
int CDBManagerServer::readEntry(int catalogID, Read read) {
  const CListLock locked(m_listLock, false);
  CDBNotifyItem* entry = nullptr;
  return locked.held() && (m_first || uerNoError(kgdbErrNoSuchOpenCatalog)) &&
         m_first->getByID_locked(catalogID, &entry) && read(entry);
}

#endif  // DB_MANAGER_SERVER_H
