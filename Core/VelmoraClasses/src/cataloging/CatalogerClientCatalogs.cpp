// The worker's catalogs: one multi-catalog collection over the requested
// table of every catalog a request names, kept open for the next request
// of the same login, table and catalogs.

#include "CAppEnv.h"
#include "CCatalog.h"
#include "CCatalogerClient.h"
#include "CItemCollection.h"
#include "CMultiItemCollection.h"
#include "CServer.h"
#include "CVelmoraSession.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// Whether `held` has every catalog of `wanted`.
bool holdsAll(const CStdSet<int>& held, const CStdSet<int>& wanted) {
  CStdSet<int>::CIterator it;
  wanted.iterator(&it);
  int id = 0;
  while (it.next(&id)) {
    if (!held.contains(id)) return false;
  }
  return true;
}

}  // namespace

int CCatalogerClient::openCatalogs(int writeAccess, const CXString& serverAddress, const CXString& loginName,
                                   const CXString& password, const CXString& sessionId, const CXString& tableName,
                                   const CStdSet<int>& catalogIDs, const CXString* assetHandlingSet, int forCataloging,
                                   IPack* remoteAssetStores) {
  const CXString table = tableName.isEmpty() ? CXString(kccDefaultTableName) : tableName;
  if (!connect(serverAddress, writeAccess, loginName, password, sessionId)) return 0;
  CStdSet<int> held;
  if (m_catalogsOpen) {
    CXString heldTable;
    if (!m_collection->getCatalogIDs(&held) || !m_collection->getTableName(&heldTable)) return 0;
    if (heldTable == table && holdsAll(held, catalogIDs)) return 1;
    if (heldTable != table) {
      closeCatalogs();
      held = CStdSet<int>();
    }
  }
  int opened = 1;
  if (!m_catalogsOpen) {
    m_collection = nullptr;
    opened = m_server->newMultiItemCollection(table, &m_collection);
  }
  CStdSet<int>::CIterator it;
  catalogIDs.iterator(&it);
  int id = 0;
  while (opened && it.next(&id)) {
    if (!held.contains(id)) {
      CInterfacePtr<CCatalog> catalog;
      CInterfacePtr<CItemCollection> items;
      opened = m_server->openCatalog(id, &catalog) && catalog->newItemCollection(table, 0, &items) &&
               m_collection->addItemCollection(items);
    }
    if (opened && remoteAssetStores && assetHandlingSet) {
      CuerSilentScope silent;
      setRemoteAssetStoreList(id, assetHandlingSet, forCataloging, remoteAssetStores);
    }
  }
  if (!opened || !m_collection->setFreesorted()) {
    disconnect();
    return 0;
  }
  m_catalogsOpen = 1;
  return 1;
}

int CCatalogerClient::openCatalog(int writeAccess, const CXString& serverAddress, const CXString& loginName,
                                  const CXString& password, const CXString& sessionId, const CXString& tableName,
                                  int catalogID, const CXString* assetHandlingSet, int forCataloging,
                                  IPack* remoteAssetStores) {
  CStdSet<int> catalogIDs;
  return catalogIDs.add(catalogID) &&
         openCatalogs(writeAccess, serverAddress, loginName, password, sessionId, tableName, catalogIDs,
                      assetHandlingSet, forCataloging, remoteAssetStores);
}

int CCatalogerClient::openCatalog(int writeAccess, const CXString& serverAddress, const CXString& loginName,
                                  const CXString& password, const CXString& sessionId, const CXString& catalogName,
                                  int* catalogID) {
  int id = -1;
  if (!connect(serverAddress, writeAccess, loginName, password, sessionId)) return 0;
  if (!m_server->findCatalogID(catalogName, &id)) {
    // The look-up records nothing when the server has no such catalog (or
    // hides it from the user): the name and the server say what failed.
    CXString named = CXString("\"") + catalogName + "\" on the server " + serverAddress;
    return uerNoErrorParam(kNoSuchServedCatalog, &named);
  }
  if (!openCatalog(writeAccess, serverAddress, loginName, password, sessionId, CXString(), id, nullptr, 0, nullptr))
    return 0;
  *catalogID = id;
  return 1;
}

int CCatalogerClient::setRemoteAssetStoreList(int catalogID, const CXString* assetHandlingSet, int forCataloging,
                                              IPack* remoteAssetStores) {
  if (!remoteAssetStores || !assetHandlingSet) return 1;
  CInterfacePtr<CItemCollection> items;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAppEnv> env;
  CXString resolved;
  return openItemCollection(catalogID, &items) && items->getCatalog(&catalog) &&
         m_session->getAppEnv(*assetHandlingSet, catalog, 0, forCataloging, &resolved, &env) && env->assetStoreMgr &&
         !comFailed(env->assetStoreMgr->setRemoteAssetStoreListPack(remoteAssetStores));
}

int CCatalogerClient::openItemCollection(int catalogID, CItemCollection** items) {
  if (!m_catalogsOpen || !m_collection || !m_session) return uerNoError(kMissingMember);
  return m_collection->getItemCollection(catalogID, items);
}

int CCatalogerClient::addRecord(int catalogID, int recordID, CItem** item) {
  CInterfacePtr<CItemCollection> items;
  int position = -1;
  int valid = 0;
  return openItemCollection(catalogID, &items) && items->addItemByID(recordID, &position, &valid) && valid &&
         items->getItemByID(recordID, item);
}

int CCatalogerClient::closeCatalogs() {
  m_collection = nullptr;
  m_catalogsOpen = 0;
  return 1;
}

void CCatalogerClient::emptyCollection() {
  if (!m_collection) return;
  CuerSilentScope silent;
  m_collection->removeAllItems();
}
