// Items (CItem.h): renaming the item's asset in its store. The item's
// reference follows the new name and is saved; when the rename or the save
// fails, the asset gets its old name back and the item its old reference,
// so that record and store keep naming the same asset.

#include "CAsset.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"
#include "updProductInfo.h"

int CItem::renameAsset(const CXString& newName, int makeUnique, CXString* resultingName) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  if (!checkConsistency(&session, &collection)) return 0;
  if (newName.isEmpty()) {
    CXString named(newName);
    return uerNoErrorParam(kNotAllowed, &named);
  }
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  CInterfacePtr<CCatalog> catalog;
  CXString setName, oldName;
  CInterfacePtr<CAssetReference> oldReference;
  CInterfacePtr<CAsset> asset;
  if (!guard.locked() || !collection->getCatalog(&catalog) ||
      !session->getAppEnv(CXString(), catalog, 0, 0, &setName, nullptr) ||
      !getAssetReferenceValue(g_fidAssetReference, setName, &oldReference) ||
      !oldReference->getAsset(0, updGetProductHasUI(), &asset) || !hasModifyPermission() ||
      !hasModifyAssetReferencePermission() || !asset->getOriginalName(&oldName))
    return 0;
  if (oldName == newName) return 1;
  const int renamed = asset->rename(newName, makeUnique);
  CXString name;
  CInterfacePtr<CAssetReference> reference;
  if (renamed && asset->getOriginalName(&name) && asset->newAssetReference(setName, &reference) &&
      setAssetReferenceValue(g_fidAssetReference, reference) && updateAssetReference() && save(setName)) {
    if (resultingName) *resultingName = name;
    return 1;
  }
  CuerSilentScope silent;
  if (renamed) asset->rename(oldName, 0);
  if (setAssetReferenceValue(g_fidAssetReference, oldReference) && save(setName) && updateAssetReference())
    save(setName);
  return 0;
}
