// What a user may see and do in one catalog, from the user's context: the
// restriction queries the catalog server combines with every search, the
// permission bits of the catalog information, and a role's right to open
// the catalog (Authenticator.h).

#include "CCatalog.h"
#include "FourCharCode.h"
#include "IUserContext.h"
#include "IUserInfo.h"
#include "authentication/Authenticator.h"
#include "authentication/AuthenticatorSupport.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"
#include "options/CatalogLiveQueries.h"
#include "options/RolesPermissions.h"

namespace {

// Must stay equal to the constants of the same names in PermissionMerge.cpp, where packOf writes
// the user's preselection queries and roles under these two keys. readOptional takes a missing key
// as success, so a mismatch would show up as empty lists and not as an error.
constexpr u32 kLiveQueriesKey = "LQer"_4cc;
constexpr u32 kRolesPermissionsKey = "RlPm"_4cc;
constexpr char kRecordsTable[] = "AssetRecords";
constexpr char kCategoriesTable[] = "Categories";

// The permission bits.
constexpr unsigned kMayOpen = 0x01;
constexpr unsigned kMayEditRecords = 0x02;
constexpr unsigned kMayEditCategories = 0x04;
// This bit and the next are denials: set means forbidden. A word of 0 would therefore allow
// transfer and deletion, which is why getVelmoraPermissionFlags starts with both set and clears
// them on a grant.
constexpr unsigned kMayNotTransferAssets = 0x08;
constexpr unsigned kMayNotDeleteRecords = 0x10;

// The pack's item under `key` read into `into` when there is one.
template <class Lists, class Read>
int readOptional(IPack* pack, u32 key, Lists& into, Read read) {
  int has = 0;
  CInterfacePtr<IPack> item;
  if (comFailed(pack->hasKey(key, &has))) return 0;
  // A missing key succeeds and leaves `into` as it was constructed; a key that is there but cannot
  // be fetched or read fails.
  return !has || (succeeded(pack->getPack(key, &item)) && read(into, item));
}

// The login name and unique user ID of the session's user.
int currentUser(IUserInfo** info, CXString* loginName, CXString* uniqueUserID) {
  CInterfacePtr<IUserContext> context;
  // Each failure here is reported as the same error, whether there is no session user or one of
  // the names cannot be read.
  if (!scGetCurrentUserInfo(info)) return uerNoError(kuaErrNotPermitted);
  if (comFailed((*info)->getLoginName(loginName)) ||
      comFailed((*info)->QueryInterface(IID_IUserContext, reinterpret_cast<void**>(&context))) ||
      comFailed(context->getUniqueUserID(uniqueUserID))) {
    return uerNoError(kuaErrNotPermitted);
  }
  return 1;
}

}  // namespace

// ORs `query` into `combined`; a null query adds nothing and succeeds. The caller starts with
// `combined` and `complex` null and passes the same pair each time. With queries A, B and C: A
// alone becomes `combined`; B creates `complex`, which takes in A and then B; C is appended to
// that same `complex`.
int combineWithPreviousQueries(CInterfacePtr<IQuery>& query, CInterfacePtr<IQuery>& combined,
                               CInterfacePtr<IComplexQuery>& complex) {
  if (!query) return 1;
  if (!combined) {
    combined = query;
    return 1;
  }
  if (!complex) {
    CInterfacePtr<IQuery> asQuery;
    if (comFailed(createComplexQueryInstance(&complex)) || comFailed(complex->appendQuery(combined)) ||
        comFailed(complex->QueryInterface(IID_IQuery1, reinterpret_cast<void**>(&asQuery)))) {
      // Back to the state before the call: `combined` still holds the single query, and a null
      // `complex` says so.
      complex = nullptr;
      return 0;
    }
    // From here both pointers stand for one object, so later appends through `complex` also reach
    // `combined`.
    combined = asQuery;
  }
  return succeeded(query->setBoolOp(kQueryOr)) && succeeded(complex->appendQuery(query));
}

int CAuthenticator::canOpenCatalog_locked(IUserInfo*, CRolePermissions* role, const CXString& catalogName,
                                          int* canOpen) {
  int granted = 0;
  // A return of 0 means that the question could not be answered, not that the role is refused;
  // `canOpen` is then left untouched.
  if (!role->canOpenCatalog(catalogName, &granted)) return 0;
  *canOpen = granted;
  return 1;
}

// Works in two passes over the user's roles: the first looks for a role that lifts every
// restriction, the second ORs together what the remaining roles impose. Both outputs stay null
// until the very end, so only the return value tells a failure from a table without restrictions.
int CAuthenticator::getCurrentUserPermissionQueries(CCatalog* catalog, const CXString& tableName,
                                                    IQuery** preselection, IQuery** viewPermission) {
  *preselection = nullptr;
  *viewPermission = nullptr;
  CInterfacePtr<CCatalog> users;
  if (!checkConsistency(nullptr, &users)) return 0;
  // Held until return, as the _locked methods called below expect.
  tMainGuard guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  CInterfacePtr<IUserInfo> info;
  CXString loginName;
  CXString uniqueUserID;
  CXString catalogName;
  CInterfacePtr<IPack> context;
  CLiveQueries liveQueries;
  CRolesPermissions roles;
  // The order matters: currentUser fills the two names with which the context is then fetched, and
  // both lists are read from that context.
  if (!currentUser(&info, &loginName, &uniqueUserID) ||
      !getUserContextData_locked(loginName, uniqueUserID, 0, &context) || !catalog->getName(&catalogName) ||
      !readOptional(context, kLiveQueriesKey, liveQueries,
                    [](CLiveQueries& into, IPack* item) { return into.initialize(item, 1); }) ||
      !readOptional(context, kRolesPermissionsKey, roles,
                    [](CRolesPermissions& into, IPack* item) { return into.initialize(item); })) {
    return 0;
  }
  // For other tables the second pass fetches no live queries, so their preselection stays null.
  const bool preselectable = tableName == CXString(kRecordsTable) || tableName == CXString(kCategoriesTable);
  // One role that sees the whole table unpreselected lifts every
  // restriction: roles add up, none takes away.
  for (unsigned index = 0; index < roles.countRoles(); ++index) {
    CRolePermissions role;
    int canOpen = 0;
    if (!roles.getIndRole(index, &role) || !canOpenCatalog_locked(info, &role, catalogName, &canOpen)) return 0;
    // One role must meet all the conditions itself. If role A sees all records but has a live
    // query, and role B has none but a limited view, the loop runs out, and the second pass yields
    // A's query as preselection and B's as view permission.
    if (canOpen && role.canViewAll(catalogName, tableName) &&
        !liveQueries.hasLiveQuery(&catalogName, tableName, &role.getRoleUID())) {
      return 1;
    }
  }
  // Each query pointer belongs with the complex query declared after it; the pairs must not be
  // mixed, since preselections and view permissions are returned separately.
  CInterfacePtr<IQuery> preselections;
  CInterfacePtr<IComplexQuery> preselectionParts;
  CInterfacePtr<IQuery> viewPermissions;
  CInterfacePtr<IComplexQuery> viewPermissionParts;
  for (unsigned index = 0; index < roles.countRoles(); ++index) {
    CRolePermissions role;
    int canOpen = 0;
    if (!roles.getIndRole(index, &role) || !canOpenCatalog_locked(info, &role, catalogName, &canOpen)) return 0;
    // A role that cannot open this catalog adds neither kind of query.
    if (!canOpen) continue;
    if (preselectable && liveQueries.hasLiveQuery(&catalogName, tableName, &role.getRoleUID())) {
      CInterfacePtr<IQuery> query;
      if (!liveQueries.getLiveQuery(catalog, tableName, role.getRoleUID(), &query) ||
          !combineWithPreviousQueries(query, preselections, preselectionParts)) {
        return 0;
      }
    }
    if (!role.canViewAll(catalogName, tableName)) {
      CInterfacePtr<IQuery> query;
      if (!role.getViewPermissionQueryForCatalog(catalogName, tableName, uniqueUserID, &query) ||
          !combineWithPreviousQueries(query, viewPermissions, viewPermissionParts)) {
        return 0;
      }
    }
  }
  *preselection = preselections.detach();
  *viewPermission = viewPermissions.detach();
  return 1;
}

// The bits count only when 1 is returned, as a failure midway leaves them partly built. They start
// at 0x18; a user who may open the catalog and create and modify records gets 0x1B, the right to
// delete records makes it 0x0B, and the right to transfer assets 0x03.
int CAuthenticator::getVelmoraPermissionFlags(IUserInfo*, const CXString& loginName, const CXString& catalogName,
                                              unsigned* bits) {
  *bits = kMayNotTransferAssets | kMayNotDeleteRecords;
  tMainGuard guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  CInterfacePtr<IPack> pack;
  CInterfacePtr<IUserContext> context;
  if (!getUserContextData_locked(loginName, CXString(), 0, &pack) || !wrapUserContext(pack, &context)) return 0;
  int open = 0;
  if (comFailed(context->hasPermission(CXString("$OpenCatalog"), catalogName, &open))) return 0;
  if (open) *bits |= kMayOpen;
  // The return value says whether the question was answered; the grant itself is in `answer`.
  const auto granted = [&](const char* permission, const char* table, int* answer) {
    return succeeded(context->hasPermission(CXString(permission), CXString(table), catalogName, answer));
  };
  int create = 0;
  int modify = 0;
  int remove = 0;
  int transfer = 0;
  if (!granted("$CreateItem", kRecordsTable, &create) || !granted("$ModifyItem", kRecordsTable, &modify) ||
      !granted("$DeleteItem", kRecordsTable, &remove) || !granted("$TransferAssets", kRecordsTable, &transfer)) {
    return 0;
  }
  // Has to come before the questions about categories, which reuse `create`, `modify` and
  // `remove`.
  if (create && modify) *bits |= kMayEditRecords;
  if (remove) *bits &= ~kMayNotDeleteRecords;
  if (transfer) *bits &= ~kMayNotTransferAssets;
  if (!granted("$CreateItem", kCategoriesTable, &create) || !granted("$ModifyItem", kCategoriesTable, &modify) ||
      !granted("$DeleteItem", kCategoriesTable, &remove)) {
    return 0;
  }
  // Categories have no deletion bit of their own, so the right to delete is required here, while
  // for records it is reported separately.
  if (create && modify && remove) *bits |= kMayEditCategories;
  return 1;
}
