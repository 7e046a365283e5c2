// CDatabaseServer: the server object of one published catalog. The server
// root creates one for every catalog it opens and hands its message sink
// out to clients; it owns the catalog's engine database, keeps the list of
// the catalog's client targets, relays the engine's catalog events to them,
// runs the catalog's idle work and carries out its delayed or immediate
// close.
//
// Every message runs under the message lock taken for reading, so that
// messages of several clients run side by side; only the close takes it for
// writing, and so waits for the running messages to end. The listener list
// has its own lock; engine events use it without the message lock. Lock
// order: message lock, then the listener list's lock.
//
// Its idle pass also drops, at most once a second, the listeners whose
// connection has gone (ServerTargetList.h), so that a client that left
// without unregistering does not keep its login's session alive.
//
// States: created (handlers that need the database fail with error 14),
// bound (setSingleObject), closing pending (a 'CLOS' with a delay: the
// clients were warned, and the idle pass closes their targets when their
// time has come and the catalog once none is left), closed (for good:
// 'CLOS' and the peer-gone code answer 0, every other message 17).
//
// The catalog's message table is DatabaseServerMessages.cpp; its
// maintenance, properties and fixed answers are
// DatabaseServerMaintenance.cpp; its connected clients and mirror tables
// DatabaseServerConnections.cpp; its server-module messages
// DatabaseServerModules.cpp.

#ifndef DATABASE_SERVER_H
#define DATABASE_SERVER_H

#include <atomic>
#include <shared_mutex>
#include <vector>

#include "CCthReadWriteLock.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IDatabase.h"
#include "IDatabaseServer.h"
#include "IMessageSink.h"
#include "IQuery.h"
#include "ITable.h"
#include "IRef.h"
#include "ISetBaseObject.h"
#include "common/ComponentCalls.h"
#include "intf_ICatalogPropertiesListener.h"
#include "intf_IClosingListener.h"
#include "intf_INotifyIdle.h"
#include "tables/ServerTargetList.h"
#include "tables/TableServer.h"

class CCatalog;

// The catalog's notices to its clients and their keys.
constexpr u32 kgdbCatalogClosingNotice = "DiCl"_4cc;
constexpr u32 kgdbCatalogDamaged = "DMGD"_4cc;
constexpr u32 kgdbCatalogPropertiesChanged = "CHCP"_4cc;
constexpr u32 kgdbCatalogAccessibility = "Acce"_4cc;
constexpr u32 kgdbCatalogNameChanged = "CHNM"_4cc;
constexpr u32 kgdbCatalogNameKey = "DBNM"_4cc;
// The catalog's listener-list code and the shut-down notice.
constexpr u32 kgdbCatalogListenerList = "TGLS"_4cc;
constexpr u32 kgdbCatalogShutdown = "Shut"_4cc;
// The catalog's record and category tables.
constexpr char kgdbRecordTable[] = "AssetRecords";
constexpr char kgdbCategoryTable[] = "Categories";
class CDatabaseServer : public COrvanTarget, private CServerTargetList, private CTableServerOwner {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  CDatabaseServer();
  ~CDatabaseServer() override;
  void OnFinalRelease() override;

  // The plain reference count of the server's own holders and of the
  // table servers it made.
  u32 AddRef() override { return ExternalAddRef(); }
  u32 Release() override { return ExternalRelease(); }

  // Each returns 1, or 0 with the error recorded.
  int setID(int catalogID);
  int getDatabaseID() const { return m_catalogID; }
  int getDatabaseID(int* catalogID) override;
  int getIDatabase(IDatabase** database) override;
  // The root's forwarder of the table's changes to the server plug-ins;
  // null without root or when no plug-in takes part.
  int createTableTransactions(IDatabase* database, const CXString& tableName, ITable* table,
                              CTableTransactions** transactions) override;
  // Binds the engine database: error 6 for none.
  int setSingleObject(IUnknown* database);
  int setConnectionMgrServices(IConnectionMgrServices* services, int targetID);
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* sender, IPack** reply,
                            IUnknown** newObject);
  int doIdle(int* busy);
  int isUserConnected(const CXString& loginName, int* connected);
  int setSharing(int shared);
  int setWebSharing(int webShared);
  // The two queries that restrict what the current user sees in the table.
  // Without users catalog there is no restriction (both null) for a caller
  // in this process or logged in as administrator, and error 11 for
  // anyone else. Error 14 without a database.
  int getUserQueries(const CXString& tableName, IQuery** first, IQuery** second);
  // Source 3 the record table, 5 the category table; error 6 otherwise.
  int getIRecordTriggers(int source, int recordID, IRecordTriggers** triggers);

  // The engine's events; each needs the database (error 14).
  int hasClosed(long long source, int catalogID);
  int catalogNameChanged(long long source, int catalogID, CXString newName);
  int catalogPropertiesChanged(long long source, int catalogID);
  int catalogIsDamaged(long long source, int catalogID);
  int catalogAccessibilityHasChanged(long long source, int catalogID, int accessible);

  ORVAN_BEGIN_INTERFACE_PART(IMessageSink, IMessageSink)
  tResultCode handleMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* sender, IPack** reply,
                            IUnknown** newObject) override;
  tResultCode setConnectionMgrServices(IConnectionMgrServices* services, int targetID) override;
  ORVAN_END_INTERFACE_PART(IMessageSink)
  GDB_DECLARE_SET_BASE_OBJECT_PART()
  GDB_DECLARE_CLOSING_LISTENER_PART()
  ORVAN_BEGIN_INTERFACE_PART(ICatalogPropertiesListener, ICatalogPropertiesListener)
  tResultCode catalogNameChanged(long long source, int32 catalogID, CXString name) override;
  tResultCode catalogPropertiesChanged(long long source, int32 catalogID) override;
  tResultCode catalogIsDamaged(long long source, int32 catalogID) override;
  tResultCode catalogAccessibilityHasChanged(long long source, int32 catalogID, int32 accessible) override;
  ORVAN_END_INTERFACE_PART(ICatalogPropertiesListener)
  ORVAN_BEGIN_INTERFACE_PART(INotifyIdle, INotifyIdle)
  tResultCode doIdle(int* busy) override;
  ORVAN_END_INTERFACE_PART(INotifyIdle)
  ORVAN_BEGIN_INTERFACE_PART(IDatabaseServer, IDatabaseServer)
  tResultCode isUserConnected(const CXString& loginName, int* connected) override;
  ORVAN_END_INTERFACE_PART(IDatabaseServer)

 private:
  // The handler of `code` under the read lock: 1, or 0 with the error
  // recorded; *closeNow 1 when a 'CLOS' asks for the immediate close.
  int dispatch(IUserInfo* user, unsigned code, IPack* request, ITarget* sender, IPack** reply,
               IUnknown** newObject, int* closeNow);

  // ---- The message table (DatabaseServerMessages.cpp). Each handler
  // returns 1, or 0 with the error recorded; error 8 for a request item,
  // reply or new-object slot that it needs and lacks.
  int handleCatalogMessage(IUserInfo* user, unsigned code, IPack* request, IPack** reply, IUnknown** newObject);
  // A remote caller (`user` given) that changes the catalog for everyone:
  // the catalog permission "$ModifyCatalogSettings", or error 27. An
  // administrator needs no permission.
  int mayModify(IUserInfo* user);
  // A remote caller's catalog permission `permission`, or error 27; an
  // administrator and a caller in this process need none.
  int hasCatalogPermission(IUserInfo* user, const char* permission);
  // A remote caller that closes the catalog: logged in as administrator,
  // or error 27.
  static int mayClose(IUserInfo* user);
  int replyFlag(u32 code, tResultCode (IDatabase::*question)(int*), IPack** reply);
  // The name, or the module's name for an untitled catalog.
  int replyName(IPack** reply);
  // Renames the catalog and tells the root, also when the rename failed.
  int rename(IPack* request);
  int replyFilePath(IPack** reply);
  // Whether the table exists; a missing one records no error.
  int replyHasTable(IPack* request, IPack** reply);
  // Opens (or with `create` creates) the table and hands out a table server.
  int handOutTable(int create, IPack* request, IUnknown** newObject);
  int handOutStringList(int create, IPack* request, IUnknown** newObject);
  // The collection of every category the current user may see, made once
  // per session and catalog and kept in the session's context; a call
  // without session context fails with error 14.
  int assureAllAccessibleCategoriesCollection();
  int handOutCollection(IPack* request, IUnknown** newObject);
  // Succeeds without object when the engine makes no browser.
  int handOutRecordBrowser(IPack* request, IUnknown** newObject);
  // 'CLOS': warns the clients for a delay of 1 second or more; otherwise
  // closes now, or with `closeLater` given sets it for the caller to close
  // under the write lock.
  int handleCloseMessage(IPack* request, int* closeLater);
  // 'TGLS' after the read lock: the listener-list command, then 'gCDl' to
  // the 'CCLR' listeners when the count of clients changed.
  tResultCode handleListenerCommand(IUserInfo* user, IPack* request, ITarget* sender, IPack** reply);
  // The immediate close of `request`, under the write lock.
  tResultCode closeUnderWriteLock(IPack* request);
  int closeTheDatabase();
  // Under the write lock, from the idle pass: closes the catalog once no
  // client is left.
  int closeWhenNoClientLeft();
  // Lets go of the database, the catalog object, the idle registration and
  // the connection services.
  void resetMembers();
  int registerEngineListeners(IDatabase* database, int registering);
  int registerIdle(int registering);
  // Sends `code` with `pack` to every target, then tells the root that its
  // catalog list changed.
  int relayToClients(unsigned code, IPack* pack);
  int hasDatabase() const;

  // ---- Maintenance, properties and fixed answers
  // (DatabaseServerMaintenance.cpp), each 1 or 0 with the error recorded.
  // *handled 0 when `code` is none of them.
  int handleMaintenanceMessage(IUserInfo* user, unsigned code, IPack* request, ITarget* sender, IPack** reply,
                               int* handled);
  // 'COML', 'RELR', 'RBLD', 'Migr', 'BkUp': the engine's operation, with
  // progress to `sender` when given.
  int maintain(IUserInfo* user, unsigned code, IPack* request, ITarget* sender);
  // Kind 0 the catalog properties, any other kind the database properties
  // with the catalog ID, the sharing flags and the change counter.
  int getProperties(int kind, IPack** reply);
  // Kind 1 needs 'CUID' of this catalog (error 106) and the current change
  // counter as 'Time' (error 6 without, 107 stale).
  int setProperties(IUserInfo* user, int kind, IPack* pack, ITarget* sender);
  int setDatabaseProperties(IPack* pack);

  // ---- Connected clients and mirror tables
  // (DatabaseServerConnections.cpp), as above.
  int handleConnectionsMessage(IUserInfo* user, unsigned code, IPack* request, IPack** reply, int* handled);
  // 'DiCl' every client not logged in as administrator, 'DiID' one
  // connection, 'DiNm' every connection of one login name.
  int disconnect(unsigned code, IPack* request);
  int handleMirrorMessage(unsigned code, IPack* request, IPack** reply);

  // ---- Server-module messages (DatabaseServerModules.cpp), as above.
  // 'SMMe' and 'SMM2'.
  int handleServerModuleMessage(IUserInfo* user, IPack* request, IPack** reply);
  int relayBinaryModuleMessage(IUserInfo* user, const CXString& module, const std::vector<unsigned char>& message,
                               std::vector<unsigned char>* answer);
  // The trigger messages ('Mess' 'Inst', 'Remv', 'Save', 'List'); error 6
  // for another code or an unknown source.
  int handleTriggerMessage(IPack* request, IPack** reply);
  // 'Mess' 'CSlS' clears the catalog's mirroring-slave state.
  int handleMirrorModuleMessage(IPack* request, IPack** reply);

  int m_catalogID = -1;
  CInterfacePtr<IDatabase> m_database;
  CInterfacePtr<CCatalog> m_catalog;
  CInterfacePtr<IConnectionMgrServices> m_services;
  // Read without the message lock by the frame and the engine's events.
  std::atomic<int> m_closingPending{0};
  std::atomic<int> m_closed{0};
  CXString m_catalogName;
  CCthReadWriteLock m_messageLock;
  // Guards the database properties and their change counter, which a
  // writer of kind 1 must send back as it read it; taken inside the
  // message lock.
  std::shared_mutex m_propertiesLock;
  int m_propertiesChangeCounter = 0;
};

#endif  // DATABASE_SERVER_H
