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
#include "FieldIdentifiers.h"
#include "uerErrors.h"

namespace {

// The check-out fields in the order they are tested, with the error of each.
struct tCheckOutField {
  const _GUID* field;
  int error;
};
const tCheckOutField kCheckOutFields[] = {{&g_fidCheckoutUser, kerrCheckedOutByUser},
                                          {&g_fidCheckoutDate, kerrCheckedOutByDate},
                                          {&g_fidCheckoutLocation, kerrCheckedOutByLocation}};

int layoutOf(CItem* item, CLayout** layout) {
  CInterfacePtr<CItemCollection> collection;
  return item->getParent(&collection) && collection->getLayout(layout);
}

// Whether the layout defines the field and the item holds a value in it.
int holdsValue(CItem* item, CLayout* layout, const _GUID& field, int* holds) {
  int defined = 0;
  *holds = 0;
  return layout->hasFieldDefinition(field, &defined) && (!defined || item->hasValue(field, holds));
}

// The stored check-out value of `field` as the error's parameter; "?" when
// it cannot be read.
CXString checkOutText(CItem* item, const _GUID& field) {
  CuerSilentScope silent;
  CXString text;
  unsigned seconds = 0;
  const int read = &field == &g_fidCheckoutUser ? item->getStringValue(field, &text)
                                                : item->getDateValue(field, &seconds) && text.setDate(seconds, 0);
  return read ? text : CXString("?");
}

// Raises the error of a checked-out item for `checkedOut`.
int reportCheckOut(CItem* item, const tCheckOutField& checkedOut) {
  if (checkedOut.field == &g_fidCheckoutLocation) return uerNoError(checkedOut.error);
  CXString text = checkOutText(item, *checkedOut.field);
  return uerNoErrorParam(checkedOut.error, &text);
}

// Fails with 50122 when the item is checked out to a user other than the
// session's (login names compared ignoring case).
int checkedOutToCurrentUser(CItem* item, CLayout* layout) {
  int holds = 0;
  if (!holdsValue(item, layout, g_fidCheckoutUser, &holds)) return 0;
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
  for (const tCheckOutField& checkOut : kCheckOutFields) {
    int holds = 0;
    if (!holdsValue(item, layout, *checkOut.field, &holds)) return 0;
    if (holds) return reportError ? reportCheckOut(item, checkOut) : 0;
  }
  return 1;
}

int CUtils::getCheckedOutAsset(CItem* item, CAsset** asset) {
  CInterfacePtr<CLayout> layout;
  int located = 0;
  CInterfacePtr<CAssetReference> reference;
  return layoutOf(item, &layout) && holdsValue(item, layout, g_fidCheckoutLocation, &located) && located &&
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
