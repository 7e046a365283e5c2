// CCatalog: one open catalog of one session, over the catalog component's
// IDatabaseClient (IDatabaseClient.h): the in-process local catalog, or the
// client of a catalog on a server (then it also answers IRemoteDatabase and
// the catalog knows the server connection, CServer.h, that opened it).
//
// The catalog adds what the object layers above the component need: its
// identity, a cache of table layouts (CLayout.h, one per table name), the
// one collection of all its categories, the factory of item collections,
// its maintenance and connection administration, and its events: it
// listens to the client's closing and property events, and to its
// connection events while anybody listens for those, and fires each again
// to its own listeners with itself as the source.
//
// Every catalog object of the process is in one set (getAllOpenCatalogs)
// from its initialisation until its last ordinary reference goes; for that
// membership it holds a child reference to itself, so that it is asked to
// clear its children then. The session is held counted, the server by a
// child reference.
//
// Counted through the object heap (type "Catalog"). Operations return 1 on
// success and 0 on failure, with the error on the calling thread;
// out-parameters get one added reference. Operations take the members they
// need with checkConsistency, which after reset fails with error 54. The
// recursive lock guards the members only: the component and the listeners
// are called outside it.

#ifndef C_CATALOG_H
#define C_CATALOG_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CStdArray.h"
#include "CStdPtrMap.h"
#include "CStdPtrSet.h"
#include "CStdPtrVector.h"
#include "CStdSet.h"
#include "CUpdateSourceBase.h"
#include "CXString.h"
#include "CatalogConnectionsListener.h"
#include "CatalogPropertiesListener.h"
#include "ClosingListener.h"

class CAllCategoriesItemCollection;
class CAppEnv;
class CAssetReference;
class CAssetReferencePart;
class CCategoryItemCollection;
class CItemCollection;
class CLayout;
class CRecordItem;
class CRecordItemCollection;
class CServer;
class CVelmoraSession;
class IAssetAccess;
class IDatabaseClient;
class IPack;
class IProgress;
class IQuery;
class IRemoteDatabase;
class IStringListTable;

// The central asset location mode that makes the location the catalog's
// own: its assets are copied into it and stay there.
constexpr unsigned kCentralAssetLocationExclusive = 3;

class CCatalog : public virtual CObjectHeap,
                 public CUpdateSourceBase,
                 private CClosingListener,
                 private CCatalogPropertiesListener,
                 private CCatalogConnectionsListener {
 public:
  // A catalog of `session` over `client`; `server` is the connection that
  // opened it, null for a local catalog. Error 1000 when memory runs out; a
  // catalog whose initialisation fails is released, not handed out, and
  // leaves the client open for the caller to close.
  static int newObject(CVelmoraSession* session, CServer* server, IDatabaseClient* client, CCatalog** catalog);
  // A local catalog of the process's local session.
  static int newObject(IDatabaseClient* client, CCatalog** catalog);

  // Empties `catalogs`, then adds the open catalogs of the process: the
  // local ones when `includeLocal` is non-zero, the remote ones when
  // `includeRemote` is. The first catalog that cannot tell which it is ends
  // the walk with failure, keeping what was added.
  static int getAllOpenCatalogs(int includeLocal, int includeRemote, CStdPtrSet<CCatalog*>* catalogs);

  ~CCatalog() override;

  // Three channels: ICatalogPropertiesListener, IClosingListener and
  // ICatalogConnectionsListener; any other interface is accepted and
  // ignored. The first connections listener makes the catalog listen to
  // the client's connection events, and the last one to leave stops that.
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;

  // The client's events, fired again with the catalog as the source and
  // the catalog ID received; each answers 1. A change of the properties
  // first drops the layouts and the settings pack.
  int hasClosed(long long source, int32 catalog) override;
  int catalogConnectionsChanged(long long source, int32 catalog) override;
  int catalogNameChanged(long long source, int32 catalog, CXString name) override;
  int catalogPropertiesChanged(long long source, int32 catalog) override;
  int catalogIsDamaged(long long source, int32 catalog) override;
  int catalogAccessibilityHasChanged(long long source, int32 catalog, int32 accessible) override;

  // Drops the layouts and the categories, stops listening, closes the
  // client (not in a server process) and lets go of the client, the server
  // and the session. getID still answers.
  void reset() override;
  // Leaves the set of open catalogs, drops the layouts and the categories
  // and stops listening; session, server and client stay.
  void clearChildren() override;

  // ---- Identity
  // The catalog ID read when the catalog was made; never fails.
  int getID(int* id);
  // The session and the client, each out-parameter optional; a requested
  // one that is missing gives error 54 (the session first).
  int checkConsistency(CVelmoraSession** session, IDatabaseClient** client);
  int getVelmoraSession(CVelmoraSession** session);
  // The server connection; error 54 for a local catalog.
  int getServer(CServer** server);
  // The server connection if there is one, else the session.
  int getParent(CObjectHeap** parent);
  int getName(CXString* name);
  int getLocation(CXString* location);
  int getSelectorClassID(_GUID* selector);
  int hasTable(const CXString& table, int* has);
  int getStringListTable(const CXString& name, IStringListTable** table);
  int sendServerModuleMessage(const CXString& module, const CXString& command, const CXString& argument,
                              CXString* reply);
  int sendServerModuleMessage(const CXString& module, const CStdArray<unsigned char>& request,
                              CStdArray<unsigned char>* reply);
  // Each out-parameter may be null; they are filled in this order, and
  // none after the first answer that fails.
  int getCatalogInfo(int* readOnly, int* accessible, int* damaged, int* canRebuild, int* canCompress, int* canMigrate);
  // 1 when the client also answers IRemoteDatabase, else 0.
  int isRemoteCatalog(int* remote);
  int countItemsInSubTable(const CXString& table, int hostItemID, unsigned* count);
  // The catalog's reference pack, which names it for finding it again
  // (CCatalogPersistence.h).
  int getCatalogReference(IPack** reference);
  // Same identity: the same client object.
  int equals(CCatalog* other);
  u32 hashCode();

  // ---- Properties
  // The full properties, with the field definitions of every table; fetched
  // from the client at every call.
  int getProperties(IPack** properties);
  // The settings pack: the properties without the field definitions. It is
  // fetched once and then handed out from the cache until the client reports
  // that the properties changed. Every caller shares the one pack and must
  // not change it.
  int getPropertiesWithoutFieldDefinitions(IPack** settings);
  // The description, respectively the display name, in `language` (a 32-bit
  // language identifier): *found 1 with `text` set, or *found 0 with `text`
  // unwritten when the settings have none in that language. An entry of the
  // language that is not text fails with *found 0 (error 2).
  int getDescription(unsigned language, int* found, CXString* text);
  int getDisplayName(unsigned language, int* found, CXString* text);
  // Whether category names must be unique; 0 when the settings do not say.
  int getKeepCategoryNamesUnique(int* unique);
  // The central asset location: its mode (3 exclusive, 0 when there is no
  // location) and the reference of its folder, resolved with the
  // asset-handling set `setName`, or null when there is none. Each
  // out-parameter may be null, and is then not asked for.
  int getCentralAssetLocation(const CXString& setName, unsigned* mode, CAssetReference** location);


  // ---- Writing the properties and the central asset location
  // (CatalogCentralAssetLocation.cpp). The location is a folder of a store
  // that keeps the catalogs bound to it (IAssetAccess3); folders of other
  // stores are accepted and bound to nothing.
  // Writes the full properties. A new catalog name moves the location's
  // binding to it; a location or mode that differs from the stored one is
  // unbound from the old folder and bound to the new one, whose exclusive
  // mode copies every record's asset into it. That follow-up work is
  // silent and leaves the result alone, except that a changed location
  // without the server address of the session's user fails the call,
  // after the properties were written.
  int setProperties(IPack* properties);
  // Binds the catalog `name` of the server `address` to the location of
  // the properties `properties` (`enter` 1: the written names 'CALS' and
  // 'CALO'), or unbinds it from that of the settings pack `properties`
  // (`enter` 0: the stored names 'COUS' and 'COFO'); handled by the first
  // part of the location's reference whose folder keeps bindings. No
  // location, or none that keeps bindings, succeeds doing nothing.
  int updateCentralAssetLocationMode(CVelmoraSession* session, CAppEnv* env, const CXString& name,
                                     const CXString& address, IPack* properties, int enter);
  // Moves the binding of `location` from `oldName` to `newName`, exclusive
  // again when the old name held the folder exclusively.
  int updateCentralAssetLocationCatalogRenamed(CVelmoraSession* session, const CXString& newName,
                                               const CXString& oldName, CAssetReference* location);
  // Copies every record's asset into the exclusive location `folder`, the
  // part `locationPart` of store `storageID`, in blocks of 4096 records;
  // the first record that fails ends it.
  int copyItemsToExclusiveCentralAssetLocation(const _GUID& storageID, CAssetReferencePart* locationPart,
                                               IAssetAccess* folder, CAppEnv* env);
  // Copies the record's asset into the location and points the record at
  // the copy: an asset already there or one that cannot be resolved is
  // left; an asset inside containers has its container copied, through the
  // container's record when `records` has one. A failed update deletes
  // the copies again.
  int copyItemToExclusiveCentralAssetLocation(CRecordItemCollection* records, CRecordItem* item,
                                              const _GUID& storageID, CAssetReferencePart* locationPart,
                                              IAssetAccess* folder, CAppEnv* env);

  // ---- Layouts and collections
  // The layout of `table`: the cached one while it is valid, else a new
  // one, which is cached. Two threads that miss at once both build one and
  // the later stays cached.
  int getLayout(const CXString& table, CLayout** layout);
  // REQUIRES: the catalog's lock is held. Empties the layout cache into
  // `dropped`, which the caller lets go of once the lock is released: a
  // layout takes its own lock on its last release. Always 1.
  int clearLayoutCache_locked(CStdPtrVector<CLayout*>* dropped);
  // The one collection of all categories, made on first use.
  int getAllCategoriesItemCollection(CAllCategoriesItemCollection** collection);
  // A collection over the query's table: a record collection for
  // "AssetRecords", a category collection for "Categories", a plain one
  // otherwise. `hostItemID` -2 means no host item; `path` may be null.
  int newItemCollection(IQuery* query, int hostItemID, const CXString* path, CItemCollection** collection);
  int newItemCollection(IQuery* query, CItemCollection** collection);
  // All records of `table` (`all` non-zero) or none.
  int newItemCollection(const CXString& table, int all, CItemCollection** collection);
  // Null, with success, when the query is not of "AssetRecords".
  int newRecordItemCollection(IQuery* query, CRecordItemCollection** collection);
  int newRecordItemCollection(int all, CRecordItemCollection** collection);
  // Every category, `path` given to the collection.
  int newCategoryItemCollection(const CXString& path, CCategoryItemCollection** collection);
  int newCategoryItemCollection(CCategoryItemCollection** collection);

  // ---- Maintenance: each asks the client whether it can first (an answer
  // 0 fails without an error of the catalog's), then "$ModifyCatalogSettings"
  // on a remote catalog (error 22). A catalog on a server keeps its shared
  // and web-shared flags across the maintenance.
  int migrate(IProgress* progress);
  // Repairs when `repair` is non-zero, else rebuilds.
  int rebuild(IProgress* progress, int repair);
  int compress(IProgress* progress);
  // Needs "$BackupAdmin" in a remote session (error 22); error 45226 when
  // the client cannot back up.
  int backup(const CXString& path, IProgress* progress);

  // ---- Connections of a remote catalog: each needs "$MonitorAdmin" (error
  // 22); a local catalog has none, and each succeeds without effect there.
  int getConnectionIDs(CStdSet<unsigned>* ids);
  int getConnectionDetails(unsigned connection, int* known, CXString* user, CXString* host, int* administrator,
                           unsigned* loginTime);
  int disconnectClient(unsigned connection, unsigned delay, const CXString& message);
  int disconnectClients(unsigned delay, const CXString& message);

 protected:
  CCatalog();

 private:
  typedef tResultCode (IDatabaseClient::*tCapability)(int*);
  typedef tResultCode (IDatabaseClient::*tMaintenance)(IProgress*);

  int initialize(CVelmoraSession* session, CServer* server, IDatabaseClient* client);
  // Lets go of the client without closing it.
  void forgetClient();
  // Takes the layout cached for `table` if it is still valid.
  int cachedLayout(const CXString& table, CLayout** layout);
  // Drops the layouts and the categories and stops listening.
  void dropChildren();
  static void closeCategories(CAllCategoriesItemCollection* categories);
  // A query on `table` of the special kind `kind`.
  static int newQuery(const CXString& table, int kind, IQuery** query);
  // The maintenance frame of migrate, rebuild and compress.
  int maintain(tCapability capability, tMaintenance maintenance, IProgress* progress);
  // Checks "$MonitorAdmin", then hands out the client's IRemoteDatabase, or
  // null for a local catalog.
  int remoteAdministration(IRemoteDatabase** remote);
  // The asset inside containers: its container copied through the first
  // container record whose asset lies at fewer levels, else the outermost
  // container asset.
  int copyContainerToExclusiveCentralAssetLocation(CRecordItemCollection* records, CRecordItem* item,
                                                   CAssetReference* reference, IAssetAccess* access, unsigned levels,
                                                   const _GUID& storageID, CAssetReferencePart* locationPart,
                                                   IAssetAccess* folder, CAppEnv* env);
  // The text of `language` in the per-language pack `key` of the settings
  // (getDescription).
  int getLanguageText(unsigned key, unsigned language, int* found, CXString* text);

  CCthRecursiveLock m_lock;
  CVelmoraSession* m_session = nullptr;
  CServer* m_server = nullptr;
  CInterfacePtr<IDatabaseClient> m_client;
  int32 m_id = -1;
  CInterfacePtr<IPack> m_settings;
  // Counts the changes of the properties, so that a settings pack fetched
  // before a change is not cached after it.
  unsigned m_settingsGeneration = 0;
  CStdPtrMap<CXString, CLayout*> m_layouts;
  CAllCategoriesItemCollection* m_allCategories = nullptr;
  CUpdateSourceCatalogProperties<CCatalog> m_propertiesChannel;
  CUpdateSourceCatalogConnections<CCatalog> m_connectionsChannel;
  CUpdateSourceClosing<CCatalog> m_closingChannel;

  static long long g_UpdateSourceList[];
};

// Copies `source` into the folder `folder` and its side-car files beside
// the copy: `created` receives the copy first, then the side-car copies.
// A failed side-car copy deletes them all again.
int copyIAssetAccess(CAppEnv* env, IAssetAccess* folder, IAssetAccess* source,
                     CStdPtrVector<IAssetAccess*>* created);
// Deletes, silently, the assets of the accesses in `created`.
void deleteIAssetAccesses(CStdPtrVector<IAssetAccess*>* created);

#endif  // C_CATALOG_H
