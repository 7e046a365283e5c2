// The worker's asset action on records of the open catalogs: the action
// manager runs it here, and the parent learns of the assets it made as one
// kProgressing text, empty when it asked for none.

#include "CActionManager.h"
#include "CAsset.h"
#include "CAssetCollection.h"
#include "CCatalogerClient.h"
#include "CItem.h"
#include "CMultiItemCollection.h"
#include "cataloging/CollectionEmptiedAtEnd.h"
#include "cataloging/ProducedAssets.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

int CCatalogerClient::doAssetAction(const CXString& action, CStdVector<tItemIdentifier>& items,
                                    const CXString& destination, int returnResults) {
  const CEmptiedAtEnd emptied(this);
  if (!acknowledge(kDoingAssetAction)) return 0;
  if (!m_catalogsOpen || !m_collection || !m_session) return uerNoError(kMissingMember);
  CInterfacePtr<CAsset> target;
  if (!destination.isEmpty() && !CAsset::newObject(nullptr, m_session, destination, CXString(), 0, &target)) return 0;
  for (u32 index = 0; index < items.size(); ++index) {
    tItemIdentifier record{};
    CInterfacePtr<CItem> item;
    if (!items.get(index, &record) || !addRecord(record.catalogID, record.recordID, &item)) return 0;
  }
  CInterfacePtr<CAssetCollection> produced;
  if (!CActionManager::doAssetAction(m_collection, action, target, returnResults ? &produced : nullptr)) return 0;
  CXString text;
  const int reported = (!produced || produced->getAsPathOrXMLAssetReferences(CXString(), &text)) &&
                       (!m_workerMode || reportResult(CXString(), text));
  if (!reported) discardUnreported(produced);
  return reported;
}
