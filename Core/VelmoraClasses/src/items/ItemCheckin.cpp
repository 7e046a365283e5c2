// Items (CItem.h): check-in. The store takes the new version, the history
// gains its line and the record is saved under the item's lock; the item
// is re-cataloged from the new version after the lock is let go, since the
// run may take place in a worker process that changes the record itself.

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetHelper.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CStdPtrVector.h"
#include "CUserContext.h"
#include "CUtils.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "items/VersionNumbers.h"
#include "oiuTime.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

constexpr int kCheckinPurpose = 2;

// Deletes the copies that the store has taken; a copy that stays is no
// reason to report a check-in that happened as failed.
void deleteLocalCopies(const CStdPtrVector<IAssetAccess*>& copies) {
  CuerSilentScope silent;
  for (unsigned index = 0; index < copies.size(); ++index) {
    CInterfacePtr<IAssetAccess> copy;
    if (copies.get(index, &copy)) copy->deleteAsset();
  }
}

}  // namespace

int CItem::storeNewVersion_locked(const CXString& setName, CAsset* newVersion, const CXString& comment, u32 date,
                                  int keepCheckedOut, int keepLocalCopy, CStdPtrVector<IAssetAccess*>* localCopies,
                                  CAsset** asset) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CUserContext> context;
  CXString login;
  int located = 0;
  if (!checkConsistency(&session, &collection) || !hasCheckoutPermissions() || !collection->getCatalog(&catalog) ||
      !session->getUserContext(&context) || !context->getLoginName(&login) || !checkVersioningFields(collection) ||
      !hasValue(g_fidCheckoutLocation, &located) || (located && !isCheckedOutForUser_locked(kerrCheckedOutByOtherUser)))
    return 0;
  CInterfacePtr<CAssetReference> reference;
  CInterfacePtr<IAssetAccess> access;
  CInterfacePtr<IAssetAccess> newAccess;
  CInterfacePtr<CAppEnv> env;
  CXString resolvedSet;
  if (!getAssetReferenceValue(g_fidAssetReference, setName, &reference) || !reference->getAsset(0, asset) ||
      !(*asset)->checkConsistency(nullptr, &access) || !newVersion->checkConsistency(nullptr, &newAccess) ||
      !initializeVersionHistoryFieldContent_locked(access) ||
      !session->getAppEnv(setName, catalog, 0, 1, &resolvedSet, &env))
    return 0;
  // Side-cars and the thumbnail go first: the asset's own new version is
  // the one that counts, and a failing side-car does not stop it.
  CAssetHelper::checkinSideCars(env, access, newAccess, date, login, comment, 1, keepLocalCopy ? nullptr : localCopies);
  keepThumbnailWithCurrentVersion_locked(access);
  if (!CAssetHelper::checkinIAssetAccess(access, newAccess, date, login, comment, 1)) return 0;
  if (!keepLocalCopy) localCopies->add(newAccess);
  u32 version = 0;
  return lastStoredVersionNumber(access, &version) &&
         updateVersionHistoryFieldContent_locked(version, date, login, comment) &&
         (keepCheckedOut || clearCheckoutFields_locked()) && save(setName, false, nullptr);
}

int CItem::checkin(const CXString& setName, CAsset* newVersion, const CXString& comment, int keepCheckedOut,
                   int keepLocalCopy, const CStdSet<_GUID>* fields, CStdSet<int>* removedContained) {
  const u32 date = oiuCurrentTime();
  if (!checkConsistency(nullptr, nullptr)) return 0;
  CStdPtrVector<IAssetAccess*> localCopies;
  CInterfacePtr<CAsset> asset;
  int done = 0;
  {
    Guard guard(m_lock);
    done = storeNewVersion_locked(setName, newVersion, comment, date, keepCheckedOut, keepLocalCopy, &localCopies,
                                  &asset) &&
           (!removedContained ||
            (removedContained->clear() && getAllContainedItemIDs(g_fidContainedAssets, removedContained)));
  }
  done = done && recatalogVersion(kCheckinPurpose, asset, newVersion, setName, fields);
  deleteLocalCopies(localCopies);
  if (done && removedContained && !removedContained->isEmpty()) {
    CStdSet<int> contained;
    done = updateValueFromCatalog(g_fidContainedAssets) && getAllContainedItemIDs(g_fidContainedAssets, &contained) &&
           removedContained->removeAll(contained);
  }
  if (!done) return 0;
  CuerSilentScope silent;
  logUsage(kAssetUsageCheckedIn, &comment);
  if (keepCheckedOut) logUsage(kAssetUsageCheckedOut, nullptr);
  return 1;
}

int CItem::checkin(const CXString& setName, const CXString& comment, int keepCheckedOut, int keepLocalCopy,
                   int deleteRemovedContained, const CStdSet<_GUID>* fields) {
  CInterfacePtr<CAssetReference> reference;
  CInterfacePtr<CAsset> workingCopy;
  CStdSet<int> removed;
  if (!checkConsistency(nullptr, nullptr) || !getAssetReferenceValue(g_fidCheckoutLocation, setName, &reference) ||
      !reference->getAsset(0, &workingCopy) ||
      !checkin(setName, workingCopy, comment, keepCheckedOut, keepLocalCopy, fields,
               deleteRemovedContained ? &removed : nullptr))
    return 0;
  if (!removed.isEmpty()) {
    CuerSilentScope silent;
    deleteItems(removed);
  }
  return 1;
}
