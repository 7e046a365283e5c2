// The lookups of users that the user and role administration share
// (AuthenticationManagerServer.h): one user by login name within what the
// caller's scope may find, and the login names of the users a query finds.
// A user's departments are categories assigned to its record, so the scope
// becomes a category condition of the same query.

#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "FieldIdentifiers.h"
#include "IQuery.h"
#include "authentication/AuthenticationManagerServer.h"
#include "authentication/AuthenticatorSupport.h"
#include "authentication/UserAdministrationScope.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"

int CAuthenticationManagerServer::getUserRecordItem(CCatalog* usersCatalog, int isUserAdministrator,
                                                    tQueryRecordItemMode mode, tDepartmentMap* readWrite,
                                                    tDepartmentMap* readOnly, const CXString& loginName, int* found,
                                                    CRecordItem** record) {
  *found = 0;
  if (record) *record = nullptr;
  if (!usersCatalog) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CFieldDefinition> login;
  CInterfacePtr<IQuery> query;
  u32 shortID = 0;
  if (!usersCatalog->getLayout(CXString(kUsersTable), &layout) ||
      !layout->getFieldDefinition(g_fidLoginName, &login) || !login->getShortID(&shortID) ||
      comFailed(createQueryInstance(&query)) || comFailed(query->setTable(CXString(kUsersTable))) ||
      comFailed(query->appendCondition(kQueryOr, shortID, nullptr, kQueryFindEqual, loginName))) {
    return 0;
  }
  if (!isUserAdministrator && mode != kQueryAnyUser) {
    CStdSet<int> departments;
    if (!addDepartmentIDs(readWrite, &departments) ||
        (mode == kQueryVisibleUsers && !addDepartmentIDs(readOnly, &departments)) ||
        !appendUsersCategoryCondition(query, kQueryAnd, departments, kDepartmentSearchOptions)) {
      return 0;
    }
  }
  CInterfacePtr<CRecordItemCollection> users;
  CStdVector<int> ids;
  int count = 0;
  int first = 0;
  if (!usersCatalog->newRecordItemCollection(query, &users) || !users || !users->countItems(&count, nullptr)) return 0;
  if (count == 0) return 1;
  // Several records of one login name are no error: the first is the user.
  if (!users->getItemIDs(0, 1, &ids) || !ids.get(0, &first)) return 0;
  if (record && !users->getRecordItemByID(first, record)) return 0;
  *found = 1;
  return 1;
}

int CAuthenticationManagerServer::getUserNames(CCatalog* usersCatalog, IQuery* query, IPack** names) {
  *names = nullptr;
  if (!usersCatalog) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<CRecordItemCollection> users;
  CInterfacePtr<IPack> list;
  CStdVector<int> ids;
  int count = 0;
  const int made = query ? usersCatalog->newRecordItemCollection(query, &users)
                         : usersCatalog->newRecordItemCollection(1, &users);
  if (!made || !users || !users->countItems(&count, nullptr) || (count > 0 && !users->getItemIDs(0, count, &ids)) ||
      comFailed(createListPackInstance(&list))) {
    return 0;
  }
  for (u32 at = 0; at < ids.size(); ++at) {
    int id = 0;
    int has = 0;
    CXString login;
    CInterfacePtr<CRecordItem> record;
    if (!ids.get(at, &id) || !users->getRecordItemByID(id, &record) || !record->hasValue(g_fidLoginName, &has)) {
      return 0;
    }
    if (!has) continue;
    if (!record->getStringValue(g_fidLoginName, &login) || comFailed(list->appendString(login))) return 0;
  }
  *names = list.detach();
  return 1;
}
