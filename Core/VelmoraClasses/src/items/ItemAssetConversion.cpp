// Items (CItem.h): new assets made from the item's asset, which leave the
// item as it is. A conversion runs where the catalog is: in this process
// for a local catalog and inside the command-line tool, in a worker of the
// pool for a served one, whose worker then converts its own copy of the
// item here. An asset action runs on a collection of the item alone.

#include "CActionManager.h"
#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCatalogerAssetTag.h"
#include "CCatalogerManager.h"
#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLocalCatalogs.h"
#include "CMultiItemCollection.h"
#include "CServer.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "items/ItemAssetSource.h"
#include "items/ProcessorConversion.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

// The conversion through the processor module, which reads the record's
// values through a tag that refuses writes into the item.
int convertInProcess(CItem* item, CVelmoraSession* session, CCatalog* catalog, CAppEnv* env, const CXString& setName,
                     CAsset* destination, const _GUID& converter, const CXString& parameters, CAsset** result) {
  CInterfacePtr<IAssetAccess> container, converted;
  tItemAssetSource source;
  CInterfacePtr<IAssetInformation> tag;
  if (!destination->checkConsistency(nullptr, &container) || !resolveItemAsset(item, 1, 1, &source) ||
      !CCatalogerAssetTag::newObject(setName, CXString(), catalog, item, -1, kCatalogerAssetTagReadOnly, nullptr,
                                     nullptr, IID_IAssetInformation, reinterpret_cast<void**>(&tag)) ||
      !convertWithProcessor(env, converter, source.access, tag, parameters, container, &converted) ||
      !CAsset::newObject(session, session, nullptr, converted, 1, result))
    return 0;
  CuerSilentScope silent;
  CXString text;
  if (processorUsageText(env, converter, parameters, &text)) item->logUsage(kAssetUsageConverted, &text);
  return 1;
}

// A worker converts and logs; the result comes back as its text.
int convertInWorker(CItem* item, const CXString& setName, CAsset* destination, const _GUID& converter,
                    const CXString& parameters, CAsset** result) {
  CInterfacePtr<CVelmoraSession> session;
  CXString target, converted;
  return item->getVelmoraSession(&session) && destination->getAsPathOrXMLAssetReference(&target) &&
         CVelmora::g_catalogerManager.convertAsset(item, target, parameters, converter, setName, &converted,
                                                   updGetProductHasUI()) &&
         CAsset::newObject(item, session, converted, setName, 1, result);
}

// An empty collection over `table` of the catalogs this session reaches.
int newActionCollection(CVelmoraSession* session, CCatalog* catalog, const CXString& table,
                        CMultiItemCollection** out) {
  int remote = 0;
  if (!session->isRemoteSession(&remote)) return 0;
  if (!remote) {
    CLocalCatalogs* const local = CLocalCatalogs::getInstance();
    return local && local->createMultiItemCollection(table, out);
  }
  CInterfacePtr<CServer> server;
  return catalog->getServer(&server) && server->newMultiItemCollection(table, out);
}

}  // namespace

int CItem::convertAsset(CAsset* destination, const _GUID& converter, const CXString& parameters, CAsset** result) {
  *result = nullptr;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  if (!checkConsistency(&session, &collection)) return 0;
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAppEnv> env;
  CXString setName;
  int remote = 0;
  if (!guard.locked() || !collection->getCatalog(&catalog) || !catalog->isRemoteCatalog(&remote) ||
      !session->getAppEnv(CXString(), catalog, 0, 0, &setName, &env))
    return 0;
  const int inTool = updProductIsVelmoraTool();
  if (inTool && converter == CLSID_ACTION_MANAGER)
    return CActionManager::convertAsset(env, this, destination, parameters, result);
  if (!remote || inTool)
    return convertInProcess(this, session, catalog, env, setName, destination, converter, parameters, result);
  return convertInWorker(this, setName, destination, converter, parameters, result);
}

int CItem::doAssetAction(const CXString& action, CAsset* asset, CAssetCollection** result) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  if (!checkConsistency(&session, &collection)) return 0;
  int itemID = 0;
  getID(nullptr, &itemID);
  CInterfacePtr<CCatalog> catalog;
  CXString table;
  CInterfacePtr<CMultiItemCollection> records;
  CInterfacePtr<CItemCollection> single;
  return collection->getCatalog(&catalog) && collection->getTableName(&table) &&
         newActionCollection(session, catalog, table, &records) && catalog->newItemCollection(table, 0, &single) &&
         single->addItemByID(itemID, nullptr, nullptr) && records->addItemCollection(single) &&
         records->doAssetAction(action, asset, result);
}
