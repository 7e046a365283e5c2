// Cataloging an item's asset again (CItem.h): in this process through the
// cataloger, or for a client of a catalog server through a worker, unless
// this process is the command-line tool that workers run. The item lock
// is not taken: the run changes the record itself while the call waits.

#include "CCatalog.h"
#include "CCataloger.h"
#include "CCatalogerManager.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "catalogs/CatalogingRoute.h"
#include "uerErrors.h"
#include "updProductInfo.h"

int CItem::update(const _GUID& run, const CXString& setName, const CXString& templateName, int force,
                  int includeContained, const CStdSet<_GUID>* fields, CStdSet<int>* gone, IOrvanErrorList** errors) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CCatalog> catalog;
  if (!checkConsistency(&session, &collection) || !collection->getCatalog(&catalog) || !hasModifyPermission())
    return 0;
  if (gone) {
    gone->clear();
    if (!getAllContainedItemIDs(g_fidContainedAssets, collection, gone)) return 0;
  }
  int remote = 0;
  if (!session->isRemoteSession(&remote) || !collection->addCatalogingProcessPurpose(run, kCatalogingUpdate))
    return 0;
  const int updated =
      catalogsInWorker(remote)
          ? CVelmora::g_catalogerManager.update(run, this, nullptr, force, includeContained, setName, templateName,
                                                updGetProductHasUI(), fields, collection->asCatalogingListener(),
                                                errors)
          : CCataloger::updateItem(run, this, nullptr, nullptr, setName, templateName,
                                   updateRunFlags(force, includeContained),
                                   fields, collection->asCatalogingListener(), errors);
  if (!updated) {
    collection->removeCatalogingProcessPurpose(run);
    return 0;
  }
  if (!gone || gone->isEmpty()) return 1;
  CStdSet<int> still;
  return updateValueFromCatalog(g_fidContainedAssets) &&
         getAllContainedItemIDs(g_fidContainedAssets, collection, &still) && gone->removeAll(still);
}

int CItem::update(const _GUID& run, const CXString& setName, const CXString& templateName, int force,
                  int includeContained, int deleteOrphans, const CStdSet<_GUID>* fields, IOrvanErrorList** errors) {
  CStdSet<int> gone;
  if (!checkConsistency(nullptr, nullptr) ||
      !update(run, setName, templateName, force, includeContained, fields,
              includeContained && deleteOrphans ? &gone : nullptr, errors))
    return 0;
  if (gone.isEmpty()) return 1;
  CuerSilentScope silent;
  deleteItems(gone);
  return 1;
}
