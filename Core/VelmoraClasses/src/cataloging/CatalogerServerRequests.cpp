// The proxy's requests (CCatalogerServer.h): what each reads of the
// caller's objects, the option pack it sends, what the worker has open
// afterwards, and the conversation that follows.

#include "CCatalogerServer.h"

#include "CAsset.h"
#include "CAssetCollection.h"
#include "CCatalog.h"
#include "CCatalogerManager.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CVelmoraSession.h"
#include "IPack.h"
#include "updProductInfo.h"
#include "uerErrors.h"

namespace {

// The request's collection with its session, table and catalog ID.
struct tCollectionKey {
  CInterfacePtr<CVelmoraSession> session;
  CXString table;
  int catalogID = -1;
};

int keyOfCollection(CItemCollection* collection, tCollectionKey* key) {
  CInterfacePtr<CCatalog> catalog;
  return collection && collection->getVelmoraSession(&key->session) && collection->getTableName(&key->table) &&
         collection->getCatalog(&catalog) && catalog->getID(&key->catalogID);
}

// The asset text of an optional asset: empty without one.
int assetTextOf(CAsset* asset, CXString* text) { return !asset || asset->getAsPathOrXMLAssetReference(text); }

}  // namespace

int CCatalogerServer::readLogin(CVelmoraSession* session, CXString* userID) {
  return CCatalogerManager::getConnectionDetails(session, &m_serverAddress, &m_loginName, &m_password, userID);
}

int CCatalogerServer::sendRequest(u32 command, IPack* pack) {
  unsigned size = 0;
  const unsigned char* image = nullptr;
  if (comFailed(pack->getSize(&size)) || comFailed(pack->getPtr(&image))) return 0;
  const int sent = m_channel.sendCmd(command, size, image, 0);
  pack->releasePtr();
  return sent;
}

// The request has gone out, so its answers are read whether the listener
// could join or not: a worker left with unread frames would be out of step,
// and the error of the conversation is the one its caller needs.
template <class Loop>
int CCatalogerServer::withListener(CCatalogingListener* listener, Loop loop) {
  if (listener) {
    const CuerSilentScope silent;
    listener->registerTo(static_cast<CUpdateSourceBase*>(this));
  }
  const int done = loop();
  if (listener) listener->unregisterFrom(static_cast<CUpdateSourceBase*>(this));
  return done;
}

int CCatalogerServer::catalogAssets(const _GUID& runID, CCatalog* catalog, const CXString& table,
                                    const CXString& assetText, const CXString& assetHandlingSet,
                                    const CXString& permissionTemplate, u32 flags, const CStdSet<int>& categories,
                                    CCatalogingListener* listener, int showUI, IOrvanErrorList** errors) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<IPack> remoteStores, pack;
  CXString userID;
  int catalogID = -1;
  if (!catalog || !catalog->getID(&catalogID) || !catalog->getVelmoraSession(&session) ||
      !readLogin(session, &userID) || !session->getRemoteAssetStoreList(&remoteStores) ||
      !CCatalogerChannel::buildCatalogOptionPack(m_serverAddress, m_loginName, m_password, assetText, table,
                                                 catalogID, assetHandlingSet, permissionTemplate, flags, userID,
                                                 remoteStores, &pack, showUI, categories) ||
      !sendRequest(kCatalogAsset, pack))
    return 0;
  m_tableName = table;
  m_catalogIDs.add(catalogID);
  return withListener(listener, [&] { return catalogAssetLoop(runID, catalog, assetText, errors); });
}

int CCatalogerServer::update(const _GUID& runID, CItem* item, CAsset* newAsset, int force, int includeContained,
                             const CXString& assetHandlingSet, const CXString& permissionTemplate, int showUI,
                             const CStdSet<_GUID>* fields, CCatalogingListener* listener, IOrvanErrorList** errors) {
  CInterfacePtr<CItemCollection> collection;
  int recordID = -1;
  CStdSet<int> recordIDs;
  if (!item || !item->getID(nullptr, &recordID) || !item->getParent(&collection) || !recordIDs.add(recordID))
    return 0;
  return updateItems(runID, collection, recordIDs, newAsset, force, includeContained, assetHandlingSet,
                     permissionTemplate, showUI, fields, listener, errors);
}

int CCatalogerServer::updateItems(const _GUID& runID, CItemCollection* collection, const CStdSet<int>& recordIDs,
                                  CAsset* newAsset, int force, int includeContained,
                                  const CXString& assetHandlingSet, const CXString& permissionTemplate, int showUI,
                                  const CStdSet<_GUID>* fields, CCatalogingListener* listener,
                                  IOrvanErrorList** errors) {
  tCollectionKey key;
  CInterfacePtr<IPack> remoteStores, pack;
  CXString userID, assetText;
  if (!keyOfCollection(collection, &key) || !readLogin(key.session, &userID) ||
      !key.session->getRemoteAssetStoreList(&remoteStores))
    return 0;
  // A new asset whose text cannot be made goes as none, and costs the
  // request no error of its own.
  {
    const CuerSilentScope silent;
    if (!assetTextOf(newAsset, &assetText)) assetText = CXString();
  }
  if (!CCatalogerChannel::buildUpdateOptionPack(m_serverAddress, m_loginName, m_password, key.table, key.catalogID,
                                                recordIDs, assetText, force, includeContained, assetHandlingSet,
                                                permissionTemplate, userID, remoteStores, &pack, showUI, fields) ||
      !sendRequest(kUpdate, pack))
    return 0;
  m_tableName = key.table;
  m_catalogIDs.add(key.catalogID);
  return withListener(listener, [&] { return updateLoop(runID, errors); });
}

int CCatalogerServer::convertAsset(CItem* item, const CXString& destination, const CXString& converterParameters,
                                   const _GUID& converterClassID, const CXString& assetHandlingSet, CXString* result,
                                   int showUI) {
  CInterfacePtr<CItemCollection> collection;
  tCollectionKey key;
  CInterfacePtr<IPack> remoteStores, pack;
  CXString userID;
  int recordID = -1;
  if (!item || !item->getID(nullptr, &recordID) || !item->getParent(&collection) ||
      !keyOfCollection(collection, &key) || !readLogin(key.session, &userID) ||
      !key.session->getRemoteAssetStoreList(&remoteStores) ||
      !CCatalogerChannel::buildConvertAssetOptionPack(m_serverAddress, m_loginName, m_password, key.table,
                                                      key.catalogID, recordID, CXString(), destination,
                                                      converterParameters, converterClassID, assetHandlingSet,
                                                      userID, remoteStores, &pack, showUI, 0) ||
      !sendRequest(kConvert, pack))
    return 0;
  m_tableName = key.table;
  m_catalogIDs.add(key.catalogID);
  return convertAssetLoop(kConverting, result);
}

int CCatalogerServer::convertAsset(CVelmoraSession* session, const CXString& assetText, const CXString& destination,
                                   const CXString& converterParameters, const _GUID& converterClassID,
                                   const CXString& assetHandlingSet, CXString* result, u32 version, int showUI) {
  int remote = 0;
  CInterfacePtr<IPack> remoteStores, pack;
  CXString userID;
  if (!session || !session->isRemoteSession(&remote) || (remote && !readLogin(session, &userID)) ||
      !session->getRemoteAssetStoreList(&remoteStores))
    return 0;
  const int built =
      remote ? CCatalogerChannel::buildConvertAssetOptionPack(m_serverAddress, m_loginName, m_password, CXString(),
                                                              -1, -1, assetText, destination, converterParameters,
                                                              converterClassID, assetHandlingSet, userID,
                                                              remoteStores, &pack, showUI, version)
             : CCatalogerChannel::buildConvertAssetOptionPack(assetText, destination, converterParameters,
                                                              converterClassID, assetHandlingSet, remoteStores, &pack,
                                                              showUI, version);
  if (!built || !sendRequest(remote ? kConvertAssetReference : kConvertFile, pack)) return 0;
  return convertAssetLoop(kConvertingFile, result);
}

int CCatalogerServer::getAssetPixmap(CVelmoraSession*, const CXString& assetText, const CXString& destinationFolder,
                                     const _GUID& pixmapInterfaceID, CXString* result, u32 version, int showUI) {
  CInterfacePtr<IPack> pack;
  if (!CCatalogerChannel::buildGetAssetPixmapOptionPack(assetText, destinationFolder, pixmapInterfaceID, &pack, showUI,
                                                        version) ||
      !sendRequest(kGetAssetPixmap, pack))
    return 0;
  return convertAssetLoop(kGettingAssetPixmap, result);
}

int CCatalogerServer::doAssetAction(CVelmoraSession* session, const CXString& table,
                                    const CStdVector<tItemIdentifier>& items, const CXString& actionName,
                                    CAsset* asset, CAssetCollection** result) {
  if (result) *result = nullptr;
  CInterfacePtr<IPack> remoteStores, pack;
  CXString userID, assetText;
  if (!readLogin(session, &userID) || !session->getRemoteAssetStoreList(&remoteStores) ||
      !assetTextOf(asset, &assetText) ||
      !CCatalogerChannel::buildDoAssetActionOptionPack(m_serverAddress, m_loginName, m_password, table, items,
                                                       assetText, actionName, userID, remoteStores, &pack,
                                                       updGetProductHasUI(), result != nullptr) ||
      !sendRequest(kDoAssetAction, pack))
    return 0;
  m_tableName = table;
  addAllCatalogIDsToSet(items, &m_catalogIDs);
  // The produced assets come back as their collection text.
  CXString text;
  CInterfacePtr<CCustomAssetCollection> produced;
  if (!convertAssetLoop(kDoingAssetAction, &text) ||
      (result && !CCustomAssetCollection::newObject(session, CXString(), text, &produced)))
    return 0;
  if (result) *result = produced.detach();
  return 1;
}

int CCatalogerServer::performVJCTriggerAction(IPack* triggerPack) {
  CXString text;
  if (!triggerPack || !sendRequest(kPerformTriggerAction, triggerPack) ||
      !convertAssetLoop(kPerformingTriggerAction, &text))
    return 0;
  // The trigger's own login replaced the worker's.
  m_tableName = m_loginName = m_password = m_serverAddress = CXString();
  m_catalogIDs.clear();
  return 1;
}
