// What the class library's callers ask about items (CUtils.h): whether an
// item is checked out and to whom, the usage log of items of several
// catalogs, and the topmost category of a category's path.

#include "CAssetReference.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CCategoryItemCollection.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CStdSet.h"
#include "CUserContext.h"
#include "CUtils.h"
#include "CVelmoraSession.h"
#include "items/CategoryPath.h"
#include "items/CheckoutFields.h"
#include "FieldIdentifiers.h"
#include "uerErrors.h"

namespace {

int layoutOf(CItem* item, CLayout** layout) {
  CInterfacePtr<CItemCollection> collection;
  return item->getParent(&collection) && collection->getLayout(layout);
}

// Fails with 50122 when the item is checked out to a user other than the
// session's (login names compared ignoring case).
int checkedOutToCurrentUser(CItem* item, CLayout* layout) {
  int holds = 0;
  if (!holdsDefinedValue(item, layout, g_fidCheckoutUser, &holds)) return 0;
  if (!holds) return 1;
  CXString user;
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CUserContext> context;
  CXString login;
  if (!item->getStringValue(g_fidCheckoutUser, &user) || !item->getVelmoraSession(&session) ||
      !session->getUserContext(&context) || !context->getLoginName(&login)) {
    return 0;
  }
  return login.equals(user, kStringCompareIgnoreCase) ? 1 : uerNoErrorParam(kerrCheckedOutByUser, &user);
}

// Whether the records of the catalog define the usage history.
int keepsUsageHistory(CMultiRecordItemCollection* collection, int catalogID, int* keeps) {
  CInterfacePtr<CRecordItemCollection> records;
  CInterfacePtr<CLayout> layout;
  return collection->getRecordItemCollection(catalogID, &records) && records->getLayout(&layout) &&
         layout->hasFieldDefinition(g_fidAssetUsageHistory, keeps);
}

}  // namespace

int CUtils::isNotCheckedOut(CItem* item, int reportError) {
  CInterfacePtr<CLayout> layout;
  if (!layoutOf(item, &layout)) return 0;
  if (reportError) return assureNoCheckoutFieldHeld(item, layout);
  int checkedOut = 0;
  return item->isCheckedOut(&checkedOut) && !checkedOut;
}

int CUtils::getCheckedOutAsset(CItem* item, CAsset** asset) {
  CInterfacePtr<CLayout> layout;
  int located = 0;
  CInterfacePtr<CAssetReference> reference;
  return layoutOf(item, &layout) && holdsDefinedValue(item, layout, g_fidCheckoutLocation, &located) && located &&
         checkedOutToCurrentUser(item, layout) && item->getAssetReferenceValue(g_fidCheckoutLocation, &reference) &&
         reference->getAsset(0, 0, 0, asset);
}

int CUtils::logUsageForItems(CMultiItemCollection* collection, const CStdVector<tItemIdentifier>& items,
                             tAssetUsage usage, const CXString* comment) {
  CuerSilentScope silent;
  auto* const multi = dynamic_cast<CMultiRecordItemCollection*>(collection);
  if (!multi) return 1;
  const CInterfacePtr<CMultiRecordItemCollection> held(multi);
  CStdSet<int> keeping;
  for (unsigned i = 0; i < items.size(); ++i) {
    tItemIdentifier id = {};
    items.get(i, &id);
    if (!keeping.contains(id.catalogID)) {
      int keeps = 0;
      if (!keepsUsageHistory(multi, id.catalogID, &keeps)) break;
      if (!keeps) continue;
      keeping.add(id.catalogID);
    }
    CInterfacePtr<CRecordItem> record;
    if (multi->getRecordItemByID(id.catalogID, id.recordID, &record)) record->logUsage(usage, comment);
  }
  return 1;
}

int CUtils::getTopmostParentCategory(CCategoryItem* category, CXString* name) {
  CXString path;
  if (!category || !category->getCategoryTreePath(&path)) return 0;
  *name = topmostCategoryName(path);
  return 1;
}
