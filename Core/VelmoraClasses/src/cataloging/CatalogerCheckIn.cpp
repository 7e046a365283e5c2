// Checking in working copies met while cataloging (CCataloger.h): a new
// asset that is the checked-out working copy of a record is checked in as
// the record's new version instead of becoming a record of its own. The
// candidates come from an indexed check-out field only, so the search never
// walks the whole table.

#include "CAsset.h"
#include "CAssetReference.h"
#include "CCatalog.h"
#include "CCataloger.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CUserContext.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IQuery.h"
#include "comsComponentsFactory.h"
#include "session/ComponentResult.h"
#include "uerErrors.h"

namespace {

int sessionLoginName(CCatalog* catalog, CXString* name) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CUserContext> user;
  return catalog->getVelmoraSession(&session) && session->getUserContext(&user) && user->getLoginName(name);
}

// The records checked out by the session's user where the check-out user
// is indexed, else every checked-out record where the check-out date is;
// `query` stays null when neither is indexed.
int makeCheckedOutQuery(CCatalog* catalog, const CXString& table, CLayout* layout, IQuery** query) {
  *query = nullptr;
  int indexed = 0;
  unsigned field = 0;
  CXString login;
  CInterfacePtr<IQuery> made;
  if (!checkIfFieldIsSortIndexed(layout, g_fidCheckoutUser, &indexed, &field)) return 0;
  if (indexed) {
    if (!sessionLoginName(catalog, &login) || !succeeded(createQueryInstance(&made)) || !succeeded(made->setTable(table)) ||
        !succeeded(made->appendCondition(kQueryOr, field, nullptr, kQueryFindEqual, login))) {
      return 0;
    }
  } else {
    if (!checkIfFieldIsSortIndexed(layout, g_fidCheckoutDate, &indexed, &field)) return 0;
    if (!indexed) return 1;
    if (!succeeded(createQueryInstance(&made)) || !succeeded(made->setTable(table)) ||
        !succeeded(made->appendCondition(kQueryOr, field, nullptr, kQueryFindHasValue, "UChr"_4cc, nullptr, 0))) {
      return 0;
    }
  }
  *query = made.detach();
  return 1;
}

// Whether `access` is the working copy `record` has checked out.
bool isWorkingCopyOf(CCatalogEntry* entry, CVelmoraSession* session, CItem* record, IAssetAccess* access) {
  CuerSilentScope silent;
  int has = 0;
  CInterfacePtr<CAssetReference> reference;
  CInterfacePtr<CAsset> asset;
  CInterfacePtr<IAssetAccess> workingCopy;
  int same = 0;
  return record->hasValue(g_fidCheckoutLocation, &has) && has &&
         CAssetReference::newObject(session, record, g_fidCheckoutLocation, entry->assetHandlingSetName, &reference) &&
         getAssetIgnoreErrors(reference, &asset) && asset->checkConsistency(nullptr, &workingCopy) &&
         !comFailed(access->isSameAsset(workingCopy, &same)) && same;
}

}  // namespace

int CCataloger::tryToCheckInAsset(CCatalogEntry* entry, CItemCollection* collection, IAssetAccess* access,
                                  int* checkedIn) {
  *checkedIn = 0;
  CXString table;
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<IQuery> query;
  int hasLocation = 0;
  if (!collection->getTableName(&table) || !collection->getCatalog(&catalog) || !catalog->getLayout(table, &layout) ||
      !layout->hasFieldDefinition(g_fidCheckoutLocation, &hasLocation)) {
    return 0;
  }
  if (!hasLocation) return 1;
  if (!makeCheckedOutQuery(catalog, table, layout, &query)) return 0;
  if (!query) return 1;
  if (!collection->find(query, kQueryCombineNew)) return 0;
  int count = 0;
  CStdVector<int> ids;
  if (collection->countItems(&count, nullptr) && collection->getItemIDs(0, count, &ids)) {
    for (unsigned i = 0; !*checkedIn && i < ids.size(); ++i) {
      int id = 0;
      CInterfacePtr<CItem> record;
      if (!ids.get(i, &id) || !collection->getItemByID(id, &record) ||
          !isWorkingCopyOf(entry, m_session, record, access)) {
        continue;
      }
      // The check-in applies its own rule on whose check-out may be ended.
      *checkedIn = record->checkin(entry->assetHandlingSetName, CXString(), 0, 0, 0, nullptr);
    }
  }
  return collection->find(static_cast<IQuery*>(nullptr), kQueryCombineNew);
}
