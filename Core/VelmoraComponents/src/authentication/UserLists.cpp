// The users list that clients browse: users of the users catalog, then of
// the external user modules, sorted by display name (Authenticator.h).

#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "FieldIdentifiers.h"
#include "IAuthenticator.h"
#include "IUserContext.h"
#include "IUserInfo.h"
#include "authentication/Authenticator.h"
#include "authentication/AuthenticatorSupport.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"

namespace {

constexpr char kBrowseUsersPermission[] = "$BrowseUsers";

// The layout's field, or none when the layout does not have it.
int optionalField(CLayout* layout, const _GUID& field, CFieldDefinition** definition) {
  int has = 0;
  return layout->hasFieldDefinition(field, &has) && (!has || layout->getFieldDefinition(field, definition));
}

// Whether the current session's user may browse the users.
int mayBrowseUsers() {
  CInterfacePtr<IUserInfo> info;
  CInterfacePtr<IUserContext> context;
  int granted = 0;
  if (!scGetCurrentUserInfo(&info)) return uerNoError(kuaErrNotPermitted);
  if (comFailed(info->QueryInterface(IID_IUserContext, reinterpret_cast<void**>(&context))) ||
      comFailed(context->hasServerPermission(CXString(kBrowseUsersPermission), &granted)) || !granted) {
    return uerNoError(kuaErrNotPermitted);
  }
  return 1;
}

// The search conditions: the login name contains the text, or a name
// field that is content-indexed does; and the user has a unique ID, when
// that field is sort-indexed. Every text contains the empty one, which the
// engine does not search for: an empty text asks for a login name.
int buildUsersQuery(CLayout* layout, const CXString& searchText, IQuery** made) {
  CInterfacePtr<IQuery> query;
  if (comFailed(createQueryInstance(&query)) || comFailed(query->setTable(CXString(kUsersTable)))) return 0;
  const _GUID* const names[] = {&g_fidLoginName, &g_fidFirstName, &g_fidMiddleName, &g_fidLastName};
  const tQueryFindOperation operation = searchText.isEmpty() ? kQueryFindHasValue : kQueryFindContains;
  for (const _GUID* field : names) {
    if (searchText.isEmpty() && field != &g_fidLoginName) break;
    CInterfacePtr<CFieldDefinition> definition;
    int indexed = 1;
    u32 shortID = 0;
    if (!optionalField(layout, *field, &definition)) return 0;
    if (!definition) continue;
    if (field != &g_fidLoginName && !definition->isContentIndexed(&indexed)) return 0;
    if (!indexed) continue;
    if (!definition->getShortID(&shortID) ||
        comFailed(query->appendCondition(kQueryOr, shortID, nullptr, operation, searchText))) {
      return 0;
    }
  }
  CInterfacePtr<CFieldDefinition> uniqueID;
  int sorted = 0;
  u32 shortID = 0;
  if (!optionalField(layout, g_fidUserUniqueID, &uniqueID) || (uniqueID && !uniqueID->isSortIndexed(&sorted))) {
    return 0;
  }
  if (sorted && (!uniqueID->getShortID(&shortID) ||
                 comFailed(query->appendCondition(kQueryAnd, shortID, nullptr, kQueryFindHasValue, CXString())))) {
    return 0;
  }
  *made = query.detach();
  return 1;
}

}  // namespace

int CAuthenticator::getUsersList(const CXString& searchText, IPack** list, int* more) {
  *list = nullptr;
  *more = 0;
  CInterfacePtr<CCatalog> catalog;
  if (!checkConsistency(nullptr, &catalog) || !mayBrowseUsers()) return 0;
  const u32 maximum = usersListMaximum();
  CInterfaceList users;
  {
    tMainGuard guard(m_lock);
    if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
    // The right was checked; the users catalog is read as the server.
    const CWithoutSessionContext asServer;
    if (!addBuiltInUsersToList_locked(searchText, users, more) ||
        !addExternalUsersToList_locked(searchText, users, more)) {
      return 0;
    }
  }
  CInterfacePtr<IPack> sorted;
  int count = 0;
  if (!users.sort(usersPackCompareProc) || !users.getCount(&count) || comFailed(createListPackInstance(&sorted))) {
    return 0;
  }
  for (int index = 0; index < count && u32(index) < maximum; ++index) {
    CInterfacePtr<IUnknown> entry;
    CInterfacePtr<IPack> user;
    if (!users.get(index, &entry) ||
        comFailed(entry->QueryInterface(IID_IPack, reinterpret_cast<void**>(&user))) ||
        comFailed(sorted->appendPack(user))) {
      return 0;
    }
  }
  if (u32(count) > maximum) *more = 1;
  *list = sorted.detach();
  return 1;
}

int CAuthenticator::addBuiltInUsersToList_locked(const CXString& searchText, CInterfaceList& list, int* more) {
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<IQuery> query;
  CInterfacePtr<CRecordItemCollection> found;
  int count = 0;
  if (!checkConsistency(nullptr, &catalog) || !catalog->getLayout(CXString(kUsersTable), &layout) ||
      !buildUsersQuery(layout, searchText, &query) || !catalog->newRecordItemCollection(query, &found) || !found ||
      !found->countItems(&count, nullptr)) {
    return 0;
  }
  const u32 maximum = usersListMaximum();
  const int taken = u32(count) > maximum ? int(maximum) : count;
  CStdVector<int> ids;
  if (taken > 0 && !found->getItemIDs(0, taken, &ids)) return 0;
  for (u32 at = 0; at < ids.size(); ++at) {
    int id = 0;
    int has = 0;
    CInterfacePtr<CRecordItem> record;
    CXString key;
    CXString uniqueID;
    CXString displayName;
    if (!ids.get(at, &id) || !found->getRecordItemByID(id, &record) ||
        !record->hasValue(g_fidUserUniqueID, &has)) {
      return 0;
    }
    if (!has) continue;
    if (!record->getStringValue(g_fidUserUniqueID, &key)) return 0;
    createUniqueUserID(AUTHENTICATION_METHOD_UID_BUILTIN, key, &uniqueID);
    if (!createDisplayName(record, 1, &displayName) || !appendUserPack(list, uniqueID, displayName)) return 0;
  }
  if (u32(count) > maximum) *more = 1;
  return 1;
}
