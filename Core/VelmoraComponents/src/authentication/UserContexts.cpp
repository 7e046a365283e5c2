// The building of user contexts, by login name and by unique user ID, and
// their hand-out as packs, IUserContext objects and session user info
// (Authenticator.h).

#include <new>

#include "CCatalog.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CCommonPreferences.h"
#include "CItem.h"
#include "CLayout.h"
#include "CVelmora7DB.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAuthenticator.h"
#include "authentication/Authenticator.h"
#include "authentication/AuthenticatorSupport.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "common/VelmoraComponentsErrors.h"
#include "options/UserContextWrapper.h"
#include "uStringUtils.h"

namespace {

constexpr u32 kPermissionsKey = "Perm"_4cc;
constexpr u32 kDefinitionsKey = "FDef"_4cc;
constexpr u32 kValuesKey = "FVal"_4cc;
constexpr u32 kLoginNameKey = "LNam"_4cc;
constexpr u32 kFlagsKey = "UFlg"_4cc;
constexpr u32 kUserIDKey = "UsID"_4cc;
constexpr u32 kUniqueIDKey = "UnID"_4cc;
constexpr u32 kDisplayNameKey = "DNam"_4cc;
constexpr u32 kRolesKey = "Rols"_4cc;
constexpr u32 kRoleIDsKey = "RlID"_4cc;
constexpr u32 kDepartmentKey = "Dept"_4cc;

constexpr int kAdministratorFlag = 1;
constexpr int kGuestFlag = 2;

// What is known of the user while the context is built.
struct tUserBeingBuilt {
  CXString loginName;
  CXString uniqueID;
  CXString displayName;
  CStdSet<int> roles;
  int expiring = 1;
};

int put(IPack* pack, u32 key, IPack* nested) { return succeeded(pack->putPack(key, nested)); }

}  // namespace

int CAuthenticator::getUserContextData(const CXString& loginName, int addDowngradedStrings, IPack** data) {
  *data = nullptr;
  CInterfacePtr<CCatalog> catalog;
  if (!checkConsistency(nullptr, &catalog)) return 0;
  tMainGuard guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  return getUserContextData_locked(loginName, CXString(), addDowngradedStrings, data);
}

int CAuthenticator::getUserContextData_locked(const CXString& loginName, const CXString& uniqueUserID,
                                              int addDowngradedStrings, IPack** data) {
  *data = nullptr;
  CInterfacePtr<CCatalog> catalog;
  if (!checkConsistency(nullptr, &catalog)) return 0;
  tUserBeingBuilt user;
  user.loginName = loginName.isEmpty() ? CCommonPreferences::getGuestLoginName() : loginName;
  user.uniqueID = uniqueUserID;
  const bool guest =
      loginName.isEmpty() || loginName.equals(CCommonPreferences::getGuestLoginName(), kStringCompareIgnoreCase);
  CInterfacePtr<IPack> result;
  if (!silently([&] { return m_cache.findUserContextDataInCache(user.loginName, &result); })) {
    // Whoever asks, the context tells the whole truth about the user.
    const CWithoutSessionContext asServer;
    CInterfacePtr<CLayout> layout;
    CInterfacePtr<IPack> definitions;
    CInterfacePtr<IPack> values;
    CInterfacePtr<CRecordItem> record;
    _GUID method = AUTHENTICATION_METHOD_UID_BUILTIN;
    int found = 0;
    if (comFailed(createRecPackInstance(&result)) || !catalog->getLayout(CXString(kUsersTable), &layout) ||
        !getUserRecordItem(user.loginName, &found, &record)) {
      return 0;
    }
    if (found) {
      if (!readUserRecord_locked(record, layout, &user.loginName, &user.roles, &definitions, &values, &method,
                                 &user.uniqueID, &user.displayName)) {
        return 0;
      }
    } else if (!getUserContextFieldValuesAndPrepareLayoutPack_locked(nullptr, layout, &definitions, nullptr) ||
               comFailed(createRecPackInstance(&values))) {
      return 0;
    }
    int flags = guest ? kGuestFlag : 0;
    if (user.loginName.equals(CCommonPreferences::getAdministrator(), kStringCompareIgnoreCase)) {
      flags |= kAdministratorFlag;
    }
    if (!addExternalFieldsAndRoles_locked(user.loginName, layout, found ? &method : nullptr, definitions, values,
                                          &user.roles, &user.expiring, &user.uniqueID) ||
        !putUserPermissionsAndConversions_locked(&user.roles, result) || !put(result, kDefinitionsKey, definitions) ||
        !put(result, kValuesKey, values) || comFailed(result->putString(kLoginNameKey, user.loginName))) {
      return 0;
    }
    if ((flags & kAdministratorFlag) && user.uniqueID.isEmpty()) {
      createUniqueUserID(AUTHENTICATION_METHOD_UID_BUILTIN, user.loginName, &user.uniqueID);
    }
    if (comFailed(result->putLong(kFlagsKey, flags)) || comFailed(result->putString(kUserIDKey, user.uniqueID)) ||
        comFailed(result->putString(kUniqueIDKey, user.uniqueID)) ||
        (!user.displayName.isEmpty() && comFailed(result->putString(kDisplayNameKey, user.displayName))) ||
        !putRoles_locked(user.roles, result) ||
        !m_cache.addUserContextDataToCache(user.loginName, user.uniqueID, result, user.expiring)) {
      return 0;
    }
  }
  // The older permission names are for the caller alone: the cache keeps
  // its own copy without them.
  int hasPermissions = 0;
  if (addDowngradedStrings && succeeded(result->hasKey(kPermissionsKey, &hasPermissions)) && hasPermissions) {
    CInterfacePtr<IPack> permissions;
    int changed = 0;
    if (comFailed(result->getPack(kPermissionsKey, &permissions)) ||
        !CVelmora7DB::addDowngradedTablePermissionStrings(permissions, &changed) ||
        (changed && !put(result, kPermissionsKey, permissions))) {
      return 0;
    }
  }
  *data = result.detach();
  return 1;
}

int CAuthenticator::readUserRecord_locked(CRecordItem* record, CLayout* layout, CXString* loginName,
                                          CStdSet<int>* roles, IPack** definitions, IPack** values, _GUID* method,
                                          CXString* uniqueID, CXString* displayName) {
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<CCategoriesFieldValue> assigned;
  int simple = 0;
  int rolesID = 0;
  if (!checkConsistency(nullptr, &catalog) || !catalog->getAllCategoriesItemCollection(&categories) ||
      !getUserContextFieldValuesAndPrepareLayoutPack_locked(record, layout, definitions, values) ||
      !record->getCategoriesValue(&assigned) || !assigned->getIDs(roles) || !isSimpleMode(&simple) ||
      !categories->getCategoryTreeItemIDByPath(CXString(kRolesCategory), &rolesID)) {
    return 0;
  }
  int department = -1;
  CStdSet<int> kept;
  CStdSet<int>::CIterator walk;
  int id = 0;
  roles->iterator(&walk);
  while (walk.next(&id)) {
    CInterfacePtr<CCategoryItem> category;
    CInterfacePtr<CCategoryItem> parent;
    int parentID = -1;
    CXString name;
    if (!categories->getCategoryItemByID(id, &category) || !category->getParentCategoryItem(&parent) ||
        (parent && !parent->getID(nullptr, &parentID)) || !category->getStringValue(g_fidCategoryName, &name)) {
      return 0;
    }
    if (parentID != rolesID) {
      CXString path;
      if (!category->getCategoryTreePath(&path)) return 0;
      if (path.startsWith(CXString(kDepartmentsPath), kStringCompareExact)) department = id;
    } else if (!simple || name.equals(*loginName, kStringCompareIgnoreCase)) {
      if (!kept.add(id)) return 0;
    }
  }
  *roles = kept;
  if (department >= 0 && comFailed((*values)->putLong(kDepartmentKey, department))) return 0;
  int known = 0;
  _GUID mapped = {};
  if (!mappedMethodOf(record, &known, &mapped)) return 0;
  if (known) *method = mapped;
  int hasUniqueID = 0;
  CXString key;
  if (!record->hasValue(g_fidUserUniqueID, &hasUniqueID) ||
      (hasUniqueID && !record->getStringValue(g_fidUserUniqueID, &key))) {
    return 0;
  }
  if (hasUniqueID) createUniqueUserID(AUTHENTICATION_METHOD_UID_BUILTIN, key, uniqueID);
  return createDisplayName(record, 1, displayName);
}

int CAuthenticator::putRoles_locked(const CStdSet<int>& roles, IPack* pack) {
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<IPack> names;
  CInterfacePtr<IPack> uniqueIDs;
  if (!checkConsistency(nullptr, &catalog) || !catalog->getAllCategoriesItemCollection(&categories) ||
      comFailed(createRecPackInstance(&names)) || comFailed(createRecPackInstance(&uniqueIDs))) {
    return 0;
  }
  CStdSet<int>::CIterator walk;
  int id = 0;
  roles.iterator(&walk);
  while (walk.next(&id)) {
    CInterfacePtr<CCategoryItem> role;
    CXString name;
    CXString uniqueRoleID;
    if (!categories->getCategoryItemByID(id, &role) || !role->getStringValue(g_fidCategoryName, &name)) return 0;
    createUniqueRoleID(name, &uniqueRoleID);
    if (comFailed(names->putString(u32(id), name)) || comFailed(uniqueIDs->putString(u32(id), uniqueRoleID))) {
      return 0;
    }
  }
  return put(pack, kRolesKey, names) && put(pack, kRoleIDsKey, uniqueIDs);
}

int CAuthenticator::getUserContextDataByUniqueID(const CXString& uniqueID, IPack** data) {
  *data = nullptr;
  CInterfacePtr<CCatalog> catalog;
  if (!checkConsistency(nullptr, &catalog)) return 0;
  tMainGuard guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  if (silently([&] { return m_cache.findUserContextDataInCache(uniqueID, data); })) return 1;
  _GUID source = {};
  if (!isUniqueUserID(uniqueID, &source)) return uerNoError(kgdbErrInvalidArgument);
  const CXString key = uniqueUserIDKey(uniqueID);
  if (source == AUTHENTICATION_METHOD_UID_BUILTIN) return getUserContextData_locked(key, uniqueID, 0, data);
  CInterfacePtr<IUserFields> user;
  int known = 0;
  if (!findModuleUserByKey_locked(source, key, &known, &user)) return 0;
  CXString loginName;
  if (known && !moduleFieldValue(user, g_fidLoginName, &loginName)) return 0;
  if (!loginName.isEmpty()) return getUserContextData_locked(loginName, uniqueID, 0, data);
  const CWithoutSessionContext asServer;
  return buildModuleUserContext_locked(uniqueID, data);
}

// The context of a module's user who has no login name: built from the
// modules alone, under the unique user ID, and not cached.
int CAuthenticator::buildModuleUserContext_locked(const CXString& uniqueID, IPack** data) {
  CInterfacePtr<CCatalog> catalog;
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<IPack> result;
  CInterfacePtr<IPack> definitions;
  CInterfacePtr<IPack> values;
  tUserBeingBuilt user;
  user.uniqueID = uniqueID;
  if (!checkConsistency(nullptr, &catalog) || !catalog->getLayout(CXString(kUsersTable), &layout) ||
      comFailed(createRecPackInstance(&result)) ||
      !getUserContextFieldValuesAndPrepareLayoutPack_locked(nullptr, layout, &definitions, nullptr) ||
      comFailed(createRecPackInstance(&values)) ||
      !addExternalFieldsAndRoles_locked(CXString(), layout, nullptr, definitions, values, &user.roles,
                                        &user.expiring, &user.uniqueID) ||
      !putUserPermissionsAndConversions_locked(&user.roles, result) || !put(result, kDefinitionsKey, definitions) ||
      !put(result, kValuesKey, values) || comFailed(result->putString(kLoginNameKey, uniqueID)) ||
      comFailed(result->putLong(kFlagsKey, 0)) || comFailed(result->putString(kUserIDKey, uniqueID)) ||
      comFailed(result->putString(kUniqueIDKey, uniqueID)) || !putRoles_locked(user.roles, result)) {
    return 0;
  }
  *data = result.detach();
  return 1;
}

int CAuthenticator::getIUserContext(const CXString& user, IUserContext** context) {
  *context = nullptr;
  CInterfacePtr<CCatalog> catalog;
  if (!checkConsistency(nullptr, &catalog)) return 0;
  tMainGuard guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  CInterfacePtr<IPack> pack;
  return getUserContextData_locked(user, CXString(), 0, &pack) && wrapUserContext(pack, context);
}

int CAuthenticator::getIUserContextByUniqueID(const CXString& uniqueID, IUserContext** context) {
  *context = nullptr;
  CInterfacePtr<IPack> pack;
  return getUserContextDataByUniqueID(uniqueID, &pack) && wrapUserContext(pack, context);
}

// The caller gets the wrapper's only reference.
int CAuthenticator::wrapUserContext(IPack* pack, IUserContext** context) {
  auto* const wrapper = new (std::nothrow) CUserContextWrapper;
  if (!wrapper) return uerNoError(kgdbErrOutOfMemory);
  const int initialized = wrapper->initialize(pack) &&
                          succeeded(wrapper->ExternalQueryInterface(IID_IUserContext, reinterpret_cast<void**>(context)));
  wrapper->ExternalRelease();
  return initialized;
}

int CAuthenticator::fillUserInfo(const CXString& nameOrUniqueID, IUserInfo* info, int*) {
  CInterfacePtr<CCatalog> catalog;
  if (!checkConsistency(nullptr, &catalog)) return 0;
  CInterfacePtr<IUserContext> context;
  int byUniqueID = 0;
  if (isUniqueUserID(nameOrUniqueID, nullptr)) {
    byUniqueID = silently([&] { return getIUserContextByUniqueID(nameOrUniqueID, &context); });
    CXString loginName;
    if (byUniqueID && (comFailed(context->getLoginName(&loginName)) || comFailed(info->setLoginName(loginName)))) {
      return 0;
    }
  }
  if (!byUniqueID && !getIUserContext(nameOrUniqueID, &context)) return 0;
  return succeeded(info->setIUserContext(context));
}
