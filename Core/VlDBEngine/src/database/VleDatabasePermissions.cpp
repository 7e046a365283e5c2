// Who may change the categories of a catalog, the permission sets of the
// catalog's own objects (kept in the catalog properties under 'Perm') and
// the initial permissions a new category receives
// (VleDatabaseObject.h). Callers without user information, such as local
// sessions and the engine's own maintenance, are not restricted.

#include "CAuthenticationManager.h"
#include "common/CurrentUser.h"
#include "CCthLockGuard.h"
#include "CPermissions.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IRecord.h"
#include "IUserContext.h"
#include "IUserInfo.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "tables/VleTable.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

// Key of a pack inside the catalog properties that holds one permission set per object number.
constexpr unsigned kPermissionsKey = "Perm"_4cc;
// The catalog-level object whose set carries the initial permissions of
// new top-level categories.
constexpr unsigned kTopCategoriesObject = 1;
constexpr const char* kCategoriesTable = "Categories";

typedef CCthLockGuard<CCommonRecursiveLock> tObjectGuard;

// Null on the engine's and the server's own threads (common/CurrentUser.h).
CInterfacePtr<IUserInfo> currentUser() { return dbeCurrentUser(); }

// `user` must not be null. The result is null when the user offers no IUserContext, so callers
// have to test it.
CInterfacePtr<IUserContext> userContextOf(IUserInfo* user) {
  CInterfacePtr<IUserContext> context;
  if (comFailed(user->QueryInterface(IID_IUserContext, reinterpret_cast<void**>(&context)))) context = nullptr;
  return context;
}

// Whether the user may use `permission` by a role's permission on the
// categories table of the catalog.
int grantedByRole(IUserContext* context, const CXString& permission, const CXString& catalog, int* granted) {
  // The return value tells whether the question could be answered, and `granted` holds the answer:
  // a plain refusal returns 1 with `granted` 0.
  CXString tablePermission;
  return CAuthenticationManager::buildTablePermission(CXString(kCategoriesTable), 0, permission, &tablePermission) &&
         !comFailed(context->hasPermission(tablePermission, catalog, granted));
}

}  // namespace

// ---- Checks

CInterfacePtr<IObjectPermissions> CVleDatabaseObject::categoryPermissions() {
  // Null when there is no category table or when it does not offer the interface.
  CInterfacePtr<IObjectPermissions> permissions;
  if (!m_categoryTable ||
      comFailed(m_categoryTable->QueryInterface(IID_IObjectPermissions, reinterpret_cast<void**>(&permissions)))) {
    permissions = nullptr;
  }
  return permissions;
}

// Returns 1 if the permission is granted. The role is asked first, and the category's own set only
// if the role does not grant it and categoryID is not 0.
int CVleDatabaseObject::checkCategoryPermission(const CXString& permission, int categoryID) {
  CInterfacePtr<IUserInfo> user = currentUser();
  if (!user) return 1;
  int known = 0, loggedIn = 0;
  if (comFailed(user->getLoggedIn(&known, &loggedIn))) return 0;
  if (loggedIn) return 1;
  CInterfacePtr<IUserContext> context = userContextOf(user);
  CXString catalog;
  int granted = 0;
  if (!context || !getName(&catalog) || !grantedByRole(context, permission, catalog, &granted)) return 0;
  if (granted) return 1;
  if (categoryID != 0) {
    CInterfacePtr<IObjectPermissions> categories = categoryPermissions();
    if (!categories) return 1;
    CPermissions set;
    if (comFailed(categories->getPermissions(categoryID, &set))) return 0;
    if (set.hasPermission(static_cast<IUserContext*>(context), permission)) return 1;
  }
  // Reached only when neither the role nor a category set grants the permission. With categoryID 0
  // there is no set to ask, so a refusal by the role leads straight here.
  CXString parameter = permission;
  return uerNoErrorParam(kdbeErrPermissionDenied, &parameter);
}

// Unlike checkCategoryPermission, this asks for the permission on the catalog itself, not on its
// categories table, and raises no error of its own: a failed query counts as no.
int CVleDatabaseObject::hasCatalogPermission(const CXString& permission) {
  CInterfacePtr<IUserInfo> user = currentUser();
  if (!user) return 1;
  CInterfacePtr<IUserContext> context = userContextOf(user);
  CXString catalog;
  int granted = 0;
  {
    // The name changes under the object lock.
    const tObjectGuard guard(m_objectLock);
    // Copied so that the lock is released before the user context is called.
    catalog = m_name;
  }
  return context && !comFailed(context->hasPermission(permission, catalog, &granted)) && granted;
}

// ---- Catalog-level permission sets

int CVleDatabaseObject::getPermissions(int objectID, CPermissions* permissions) {
  CInterfacePtr<IPack> properties, stored, pack;
  int has = 0;
  if (!getCatalogProperties(&properties) || !packItemOrNew(properties, kPermissionsKey, &stored) ||
      comFailed(stored->hasKey(unsigned(objectID), &has))) {
    return 0;
  }
  // An object without a stored set gets a new pack, so the caller receives a set without entries
  // instead of a failure. A stored set that cannot be read is still a failure.
  if (comFailed(has ? stored->getPack(unsigned(objectID), &pack) : createRecPackInstance(&pack))) return 0;
  return permissions->initialize(CXString(), pack);
}

// The write lock is taken before the object lock and released after it; keep this order.
int CVleDatabaseObject::setPermissions(int objectID, CPermissions& permissions) {
  if (!writeLock()) return 0;
  int stored = 0;
  {
    const tObjectGuard guard(m_objectLock);
    CInterfacePtr<IPack> properties, sets, copy;
    int has = 0;
    // The guard is already held, hence the _alreadyLocked variant. `has` is needed below to tell
    // removal from no change.
    stored = guard.locked() && getCatalogProperties_alreadyLocked(&properties) &&
             packItemOrNew(properties, kPermissionsKey, &sets) && !comFailed(sets->hasKey(unsigned(objectID), &has));
    IPack* const pack = permissions.peekIPermissionsPack();
    // Without a set and without a stored one there is nothing to change.
    const int changes = pack || has;
    if (stored && changes) {
      // A null pack removes the stored set. With a null pack and `has` 0 this block is skipped,
      // and the call succeeds without writing.
      stored = !comFailed(pack ? sets->putPack(unsigned(objectID), pack) : sets->deleteItem(unsigned(objectID)));
      // Forgotten before the write, so that the next lookup reads the set again whatever the
      // outcome.
      m_topInitialPermissionsKnown = 0;
      m_topInitialPermissions = nullptr;
      stored = stored && !comFailed(properties->putPack(kPermissionsKey, sets)) &&
               setCatalogProperties_alreadyLocked(properties) && !comFailed(properties->createCopy(&copy));
      // The cached properties are replaced only after each step has succeeded, and by a separate
      // copy.
      if (stored) m_properties = copy;
    }
  }
  // writeUnlock comes first so that it also runs after a failure; it is told the outcome.
  return writeUnlock(stored, __FILE__, __LINE__) && stored;
}

// ---- Initial permissions of new categories

int CVleDatabaseObject::initialChildPermissions(IObjectPermissions* categories, int id, int* defined, IPack** initial) {
  CPermissions set;
  return !comFailed(categories->getPermissions(id, &set)) && set.getInitialChildCategoryPermissions(defined, initial);
}

// The caller must hold the object lock. That no set is stored is remembered too: the flag is then
// 1 and the pack stays null.
int CVleDatabaseObject::lookUpTopInitialPermissions_alreadyLocked() {
  if (m_topInitialPermissionsKnown) return 1;
  CInterfacePtr<IPack> properties, sets;
  int has = 0;
  if (!cachedProperties_alreadyLocked(&properties) || !packItemOrNew(properties, kPermissionsKey, &sets) ||
      comFailed(sets->hasKey(kTopCategoriesObject, &has)) ||
      (has && comFailed(sets->getPack(kTopCategoriesObject, &m_topInitialPermissions)))) {
    return 0;
  }
  // Set last, so a failed read is tried again on the next call.
  m_topInitialPermissionsKnown = 1;
  return 1;
}

// Parent 0 means a new top-level category, which takes its initial permissions from the catalog's
// own set; any other parent supplies them from its category set.
int CVleDatabaseObject::addInitialCategoryPermissions(int parent, IRecord* record) {
  int defined = 0;
  CInterfacePtr<IPack> initial;
  if (parent != 0) {
    CInterfacePtr<IObjectPermissions> categories = categoryPermissions();
    if (!categories) return 1;
    if (!initialChildPermissions(categories, parent, &defined, &initial)) return 0;
  } else {
    if (!readLock()) return 0;
    int read = 0;
    {
      const tObjectGuard guard(m_objectLock);
      read = guard.locked() && lookUpTopInitialPermissions_alreadyLocked();
      if (read && m_topInitialPermissions) {
        CPermissions set;
        read = set.initialize(CXString(), m_topInitialPermissions) &&
               set.getInitialChildCategoryPermissions(&defined, &initial);
      }
    }
    // readUnlock comes first so that the lock is released even when the read failed.
    if (!readUnlock() || !read) return 0;
  }
  // Having no initial permissions is a success, and the record stays as it is.
  if (!defined || !initial) return 1;
  return CVleTable::putPermissionsPackToRecord(record, initial);
}
