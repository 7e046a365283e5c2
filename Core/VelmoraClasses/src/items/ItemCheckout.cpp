// Items (CItem.h): check-out and undo check-out. Each drives three things in
// step under the item's lock: the asset store's own check-out, that of the
// asset's side-car files, and the check-out fields, saved at once. The
// record is saved before the store checks out, so that another client sees
// the check-out from then on; a store that refuses takes the record back.

#include "CAppEnv.h"
#include "CAsset.h"
#include "CAssetHelper.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CUserContext.h"
#include "CUtils.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetAccessVersions.h"
#include "assetrefs/AssetAccessSupport.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

constexpr int kNoVersions = 142;

// What both operations resolve before they touch an asset.
struct tCheckoutContext {
  CXString login;
  CInterfacePtr<CCatalog> catalog;
  CXString setName;
  CInterfacePtr<CAppEnv> env;
};

int userAndCatalog(CVelmoraSession* session, CItemCollection* collection, tCheckoutContext* context) {
  CInterfacePtr<CUserContext> user;
  return session->getUserContext(&user) && user->getLoginName(&context->login) &&
         collection->getCatalog(&context->catalog);
}

// The catalog's default set, for `purpose`, with its environment.
int defaultSet(CVelmoraSession* session, int purpose, tCheckoutContext* context) {
  return session->getAppEnv(CXString(), context->catalog, 0, purpose, &context->setName, &context->env);
}

// The asset a reference names and its access.
int resolvedAccess(CAssetReference* reference, CAsset** asset, IAssetAccess** access) {
  return reference->getAsset(0, asset) && (*asset)->checkConsistency(nullptr, access);
}

}  // namespace

int CItem::hasCheckoutPermissions() { return hasModifyPermission() && checkPermission("$CheckoutAssets", __LINE__); }

int CItem::checkout(CAsset* destination, CAsset** workingCopy) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  if (!checkConsistency(&session, &collection)) return 0;
  CInterfacePtr<CAsset> made;
  tCheckoutContext context;
  {
    Guard guard(m_lock);
    CInterfacePtr<CAssetReference> reference;
    CInterfacePtr<CAsset> asset;
    CInterfacePtr<IAssetAccess> source;
    CInterfacePtr<IAssetAccessVersions> versions;
    CInterfacePtr<IAssetAccess> folder;
    CInterfacePtr<IAssetAccess> copy;
    if (!hasCheckoutPermissions() ||
        !userAndCatalog(session, collection, &context) || !defaultSet(session, 0, &context) ||
        !checkVersioningFields(collection) ||
        !prepareFieldValue_locked(g_fidCheckoutLocation) || !assureBeingNotCheckedOut_locked() ||
        !getAssetReferenceValue(g_fidAssetReference, &reference) || !resolvedAccess(reference, &asset, &source))
      return 0;
    if (!queryAccess(source, IID_IAssetAccessVersions, versions)) return uerNoError(kNoVersions);
    if (!destination->checkConsistency(nullptr, &folder) ||
        !succeeded(folder->createRelatedAsset(ID_AssetRelationContains, 0, source, &copy)) || !copy)
      return 0;
    const int wrapped = CAsset::newObject(this, session, nullptr, copy, 1, &made);
    const int saved = wrapped && setCheckoutFields_locked(made) && save(context.setName, false, nullptr);
    const int checkedOut = saved && succeeded(versions->checkOut(copy)) &&
                           CAssetHelper::checkoutSideCars(context.env, folder, source, context.login);
    if (saved && !checkedOut) {
      CuerSilentScope silent;
      clearCheckoutFields_locked();
      save(context.setName, false, nullptr);
    }
    if (!checkedOut) {
      CuerSilentScope silent;
      copy->deleteAsset();
      return 0;
    }
  }
  {
    CuerSilentScope silent;
    logUsage(kAssetUsageCheckedOut, nullptr);
  }
  *workingCopy = made.detach();
  return 1;
}

int CItem::undoCheckout(int keepWorkingCopy) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CItemCollection> collection;
  if (!checkConsistency(&session, &collection)) return 0;
  {
    Guard guard(m_lock);
    tCheckoutContext context;
    CInterfacePtr<CAssetReference> workingReference;
    CInterfacePtr<CAssetReference> reference;
    CInterfacePtr<CAsset> asset;
    CInterfacePtr<IAssetAccess> source;
    if (!hasCheckoutPermissions() ||
        !userAndCatalog(session, collection, &context) || !checkVersioningFields(collection) ||
        !prepareFieldValue_locked(g_fidCheckoutLocation) || !isCheckedOutForUser_locked(kerrCheckedOutByOtherUser) ||
        !getAssetReferenceValue(g_fidCheckoutLocation, &workingReference) ||
        !getAssetReferenceValue(g_fidAssetReference, &reference) || !resolvedAccess(reference, &asset, &source) ||
        !defaultSet(session, 1, &context))
      return 0;
    // A working copy deleted meanwhile, or in a store that is gone, does
    // not keep the user from giving the check-out up.
    CInterfacePtr<CAsset> working;
    CInterfacePtr<IAssetAccess> workingAccess;
    int reached = 0;
    {
      CuerSilentScope silent;
      reached = resolvedAccess(workingReference, &working, &workingAccess);
    }
    IAssetAccess* const reachedCopy = reached ? static_cast<IAssetAccess*>(workingAccess) : nullptr;
    CAssetHelper::undoCheckoutSideCars(context.env, source, reachedCopy, context.login, keepWorkingCopy);
    if (!CAssetHelper::undoCheckoutIAssetAccess(source, reachedCopy, context.login, keepWorkingCopy) ||
        !clearCheckoutFields_locked() || !save(context.setName, false, nullptr))
      return 0;
  }
  CuerSilentScope silent;
  logUsage(kAssetUsageUndoneCheckout, nullptr);
  return 1;
}
