// The catalogs of a server connection (CServer.h): listing, describing and
// finding them, opening each once per connection, their administration and
// the collections over several of them.

#include <new>

#include "CCatalog.h"
#include "CCollectionSet.h"
#include "CCollectionSets.h"
#include "CCthLockGuard.h"
#include "CItemCollection.h"
#include "CServer.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "IDatabaseClient.h"
#include "IServerDatabases.h"
#include "ISuperCollectionClient.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

constexpr int kNeedsAdministrator = 45223;
constexpr char kRecordsTable[] = "AssetRecords";
constexpr char kCategoriesTable[] = "Categories";
constexpr char kModifyCatalogSettings[] = "$ModifyCatalogSettings";

typedef CCthLockGuard<CCthSimpleLock> Guard;

// The client of catalog `id` opened by the server; a success without one
// is the server's fault, reported as a missing interface.
int openClient(IServerDatabases* server, int id, IDatabaseClient** client) {
  if (comFailed(server->openCatalog(id, client))) return 0;
  return *client ? 1 : uerNoError(int(kcomNoInterface));
}

}  // namespace

int CServer::getCatalogIDs(int onlyShared, int onlyWebShared, CStdSet<int>* ids) {
  return askProxy([&](IServerDatabases* server) { return server->getCatalogIDs(onlyShared, onlyWebShared, ids); });
}

int CServer::getCatalogInfo(int id, CXString* name, CXString* location, int* shared, int* webShared, int* damaged,
                            int* canMigrate) {
  return askProxy([&](IServerDatabases* server) {
    return server->getCatalogInfo(id, name, location, shared, webShared, damaged, canMigrate);
  });
}

int CServer::getCatalogDescription(int id, unsigned language, CXString* displayName, CXString* description) {
  return askProxy(
      [&](IServerDatabases* server) { return server->getCatalogDescription(id, language, displayName, description); });
}

int CServer::findCatalogID(const CXString& name, int* id) {
  return askProxy([&](IServerDatabases* server) { return server->findCatalogID(name, id); });
}

int CServer::findCatalogID(IPack* reference, int* id) {
  return askProxy([&](IServerDatabases* server) { return server->findCatalogID(reference, id); });
}

int CServer::findCatalogIDByLocation(const CXString& location, int* id) {
  return askProxy([&](IServerDatabases* server) { return server->findCatalogIDByLocation(location, id); });
}

int CServer::openCatalog(int id, CCatalog** catalog) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IServerDatabases> server;
  if (!checkConsistency(&session, nullptr, &server)) return 0;
  {
    Guard guard(m_lock);
    if (!guard.locked()) return 0;
    if (m_catalogs.get(id, catalog)) return 1;
  }
  CInterfacePtr<IDatabaseClient> client;
  if (!openClient(server, id, &client)) return 0;
  CCatalog* made = nullptr;
  if (!CCatalog::newObject(session, this, client, &made)) {
    client->close();
    return 0;
  }
  {
    // Keeping the catalog for later calls is no part of this call's
    // outcome.
    CuerSilentScope silent;
    Guard guard(m_lock);
    if (guard.locked()) m_catalogs.put(id, made);
  }
  *catalog = made;
  return 1;
}

int CServer::userContext(CUserContext** context) {
  CInterfacePtr<CVelmoraSession> session;
  return checkConsistency(&session, nullptr, nullptr) && session->getUserContext(context);
}

int CServer::checkForBeingAdmin() {
  CInterfacePtr<CUserContext> context;
  int admin = 0;
  if (!userContext(&context) || !context->isAdmin(&admin)) return 0;
  return admin ? 1 : uerNoError(kNeedsAdministrator);
}

int CServer::addNewCatalog(const CXString& selector, const CXString& location, int* id) {
  return checkForBeingAdmin() &&
         askProxy([&](IServerDatabases* server) { return server->addNewCatalog(selector, location, id); });
}

int CServer::addExistingCatalog(const CXString& selector, const CXString& location, int* id) {
  return checkForBeingAdmin() &&
         askProxy([&](IServerDatabases* server) { return server->addExistingCatalog(selector, location, id); });
}

int CServer::addClonedCatalog(int sourceID, const CXString& selector, const CXString& location, int* id) {
  return checkForBeingAdmin() && askProxy([&](IServerDatabases* server) {
           return server->addClonedCatalog(sourceID, selector, location, id);
         });
}

int CServer::copyCatalog(int id, const CXString& selector, const CXString& location, IProgress* progress) {
  return checkForBeingAdmin() &&
         askProxy([&](IServerDatabases* server) { return server->copyCatalog(id, selector, location, progress); });
}

int CServer::removeCatalog(int id, unsigned disconnectTime, const CXString& message) {
  CInterfacePtr<IServerDatabases> server;
  CInterfacePtr<IDatabaseClient> client;
  if (!checkForBeingAdmin() || !checkConsistency(nullptr, nullptr, &server) || !openClient(server, id, &client)) {
    return 0;
  }
  CInterfacePtr<IRemoteDatabase> remote;
  const int closedAtServer = comFailed(client->QueryInterface(IID_IRemoteDatabase, reinterpret_cast<void**>(&remote)))
                                 ? uerNoError(int(kcomNoInterface))
                                 : !comFailed(remote->closeDatabaseAtServer(disconnectTime, message));
  // The client this call opened never outlives it.
  client->close();
  return closedAtServer;
}

int CServer::setSharing(int id, int shared, int webShared) {
  CInterfacePtr<CUserContext> context;
  CXString name;
  if (!userContext(&context) || !getCatalogInfo(id, &name, nullptr, nullptr, nullptr, nullptr, nullptr)) return 0;
  CXString permission(kModifyCatalogSettings);
  if (!context->hasPermission(permission, name)) return uerNoErrorParam(kNotGranted, &permission);
  return askProxy([&](IServerDatabases* server) { return server->setSharing(id, shared, webShared); });
}

int CServer::superCollection(const CXString& table, CVelmoraSession** session, ISuperCollectionClient** client) {
  CInterfacePtr<IServerDatabases> server;
  return checkConsistency(session, nullptr, &server) && !comFailed(server->createSuperCollection(table, client));
}

int CServer::newMultiRecordItemCollection(CMultiRecordItemCollection** collection) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<ISuperCollectionClient> client;
  return superCollection(CXString(kRecordsTable), &session, &client) &&
         CMultiRecordItemCollection::newObject(session, this, client, collection);
}

int CServer::newMultiCategoryItemCollection(CMultiCategoryItemCollection** collection) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<ISuperCollectionClient> client;
  return superCollection(CXString(kCategoriesTable), &session, &client) &&
         CMultiCategoryItemCollection::newObject(session, this, client, collection);
}

int CServer::newMultiItemCollection(const CXString& table, CMultiItemCollection** collection) {
  if (table == CXString(kRecordsTable)) {
    CMultiRecordItemCollection* records = nullptr;
    if (!newMultiRecordItemCollection(&records)) return 0;
    *collection = records;
    return 1;
  }
  if (table == CXString(kCategoriesTable)) {
    CMultiCategoryItemCollection* categories = nullptr;
    if (!newMultiCategoryItemCollection(&categories)) return 0;
    *collection = categories;
    return 1;
  }
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<ISuperCollectionClient> client;
  return superCollection(table, &session, &client) &&
         CMultiItemCollection::newObject(session, this, table, client, collection);
}

int CServer::openMultiRecordItemCollection(const CXString& name, CMultiRecordItemCollection** collection,
                                           int* allAvailable) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CCollectionSets> sets;
  CInterfacePtr<CCollectionSet> set;
  CStdVector<int> ids;
  int allFound = 0;
  CInterfacePtr<CMultiRecordItemCollection> multi;
  if (!checkConsistency(&session, nullptr, nullptr) || !CCollectionSets::createCollectionSets(session, 0, &sets) ||
      !sets->getSet(name, &set) || !set->getListOfDatabaseIDs(this, &ids, &allFound) ||
      !newMultiRecordItemCollection(&multi)) {
    return 0;
  }
  int allAccessible = 1;
  for (unsigned i = 0; i < ids.size(); ++i) {
    int id = 0;
    int added = 0;
    if (!ids.get(i, &id) || !addCatalogRecords(multi, id, &added)) return 0;
    if (!added) allAccessible = 0;
  }
  if (!multi->load(name)) return 0;
  if (allAvailable) *allAvailable = allFound && allAccessible ? 1 : 0;
  *collection = multi.detach();
  return 1;
}

int CServer::addCatalogRecords(CMultiRecordItemCollection* collection, int id, int* added) {
  CInterfacePtr<CCatalog> catalog;
  int accessible = 0;
  int damaged = 0;
  if (!openCatalog(id, &catalog) ||
      !catalog->getCatalogInfo(nullptr, &accessible, &damaged, nullptr, nullptr, nullptr)) {
    return 0;
  }
  *added = accessible && !damaged ? 1 : 0;
  if (!*added) return 1;
  CInterfacePtr<CRecordItemCollection> records;
  return catalog->newRecordItemCollection(0, &records) && collection->addItemCollection(records);
}

int CServer::getCollectionNames(CStdSet<CXString>* names) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CCollectionSets> sets;
  unsigned count = 0;
  if (!checkConsistency(&session, nullptr, nullptr) || !CCollectionSets::createCollectionSets(session, 0, &sets) ||
      !sets->countSets(&count, 1, 1)) {
    return 0;
  }
  for (unsigned i = 0; i < count; ++i) {
    CXString name;
    CInterfacePtr<CCollectionSet> set;
    int own = 0;
    if (!sets->getIndSetName(i, &name, 1, 1) || !sets->getSet(name, &set) || !set->getIsUserCollection(&own)) {
      return 0;
    }
    if (own && !names->add(name)) return 0;
  }
  return 1;
}
