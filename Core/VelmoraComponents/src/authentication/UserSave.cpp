// The save of a user pack into a user record ('Asus',
// AuthenticationManagerServer.h): its field values, with the password the
// client wrapped, its roles and its department. A pack carries the whole
// user, so what it leaves out is taken away, within what the caller may
// change; the record is stored once, after everything was written into
// it, so that a failing step stores nothing.
//
// A login name that another user record has is refused: a login takes the
// first record of its name, so renaming a user to another's login name and
// setting its password would take over that login.

#include <vector>

#include "CCatalog.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "CPackUtils.h"
#include "FieldIdentifiers.h"
#include "IAuthenticationManager.h"
#include "authentication/AuthenticationManagerServer.h"
#include "authentication/AuthenticationProtocol.h"
#include "authentication/AuthenticatorSupport.h"
#include "authentication/UserAdministrationScope.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"
#include "ommMemory.h"
#include "uscTextProtection.h"

namespace {

constexpr u32 kFieldKey = "GUID"_4cc;
constexpr u32 kValueKey = "Valu"_4cc;
constexpr u32 kFieldValuesKey = "FVal"_4cc;
// The longest password text, in UTF-8 bytes.
constexpr int kMaxPasswordBytes = 1023;

// The text of the client's wrapped password in `wrapped`.
int unwrapPassword(const std::vector<unsigned char>& wrapped, CXString* password) {
  unsigned char** handle = nullptr;
  if (!ommNewHdl(u32(wrapped.size()), 0, &handle)) return 0;
  std::copy(wrapped.begin(), wrapped.end(), *handle);
  char text[kMaxPasswordBytes + 1] = {};
  int size = kMaxPasswordBytes;
  const int unwrapped = uscDecryptText(kUserPasswordScramblerVariant, handle, text, &size);
  ommDisposeHdl(handle);
  if (!unwrapped) return 0;
  text[size] = 0;
  *password = CXString(text);
  return 1;
}

// The password entries of 'FVal' (CPackUtils.h, settleFieldEntry): the
// first one that has a value gets the unwrapped text (when `wrapped`) and
// moves to the end of the list, so that the field values are written before
// the password, and the other password entries are left out, so that an
// entry without a value, wherever it stands, clears nothing beside it, as
// the client leaves them out. The caller's pack changes this way.
int settlePasswordEntries(IPack* userPack, bool wrapped) {
  CInterfacePtr<IPack> values, settled;
  const auto unwrap = [&](IPack* entry) -> int {
    if (!wrapped) return 1;
    unsigned type = 0, size = 0;
    if (comFailed(entry->getItemInfo(kValueKey, &type, &size))) return 0;
    std::vector<unsigned char> bytes(size);
    CXString text;
    return succeeded(entry->getByteArray(kValueKey, bytes.data(), &size)) && unwrapPassword(bytes, &text) &&
           succeeded(entry->deleteItem(kValueKey)) && succeeded(entry->putString(kValueKey, text));
  };
  return succeeded(userPack->getPack(kFieldValuesKey, &values)) &&
         settleFieldEntry(values, kFieldKey, kValueKey, g_fidPassword, unwrap, &settled) &&
         (!settled || succeeded(userPack->putPack(kFieldValuesKey, settled)));
}

// The login name that the pack's login-name entry gives; none, with
// success, when it has no such entry with a value.
int newLoginNameOf(IPack* userPack, bool* renames, CXString* login) {
  *renames = false;
  CInterfacePtr<IPack> values;
  unsigned count = 0;
  if (comFailed(userPack->getPack(kFieldValuesKey, &values)) || comFailed(values->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> entry;
    _GUID field = {};
    int hasValue = 0;
    if (comFailed(values->getIndPack(index, &entry)) || comFailed(entry->getGUID(kFieldKey, &field)) ||
        comFailed(entry->hasKey(kValueKey, &hasValue))) {
      return 0;
    }
    if (!(field == g_fidLoginName) || !hasValue) continue;
    *renames = true;
    return succeeded(entry->getString(kValueKey, login));
  }
  return 1;
}

int roleIDsOf(CAllCategoriesItemCollection* categories, int rolesID, const CStdSet<int>& ids, CStdSet<int>* roles) {
  CStdSet<int>::CIterator it;
  if (!ids.iterator(&it)) return 0;
  for (int id = 0; it.next(&id);) {
    CInterfacePtr<CCategoryItem> category;
    int parentID = 0;
    if (!silently([&] { return categories->getCategoryItemByID(id, &category); })) continue;
    if (!category->getInt32Value(g_fidCategoryParentID, &parentID)) return 0;
    if (parentID == rolesID && !roles->add(id)) return 0;
  }
  return 1;
}

}  // namespace

int CAuthenticationManagerServer::saveUserRolesAndDepartment(CAuthenticator* authenticator, int isUserAdministrator,
                                                             tDepartmentMap* readWrite, tDepartmentMap* readOnly,
                                                             CAllCategoriesItemCollection* categories,
                                                             CRecordItem* record, IPack* userPack,
                                                             CStdSet<CXString>* changedRoles) {
  if (!categories || !record || !userPack || !changedRoles) return uerNoError(kgdbErrInvalidArgument);
  CInterfacePtr<CCategoriesFieldValue> assigned;
  CStdSet<int> old, oldRoles, taken;
  CStdMap<int, CXString> takenNames;
  int rolesID = 0;
  int hasRoles = 0;
  int department = -1;
  int hasDepartment = 0;
  if (!record->getCategoriesValue(&assigned) || !assigned->getIDs(&old) || !assigned->clearValue() ||
      !categories->getCategoryTreeItemIDByPath(CXString(kRolesCategory), &rolesID) ||
      !roleIDsOf(categories, rolesID, old, &oldRoles) ||
      comFailed(userPack->hasKey(kauthUserRolesKey, &hasRoles)) ||
      comFailed(userPack->hasKey(kauthDepartmentKey, &hasDepartment)) ||
      (hasDepartment && comFailed(userPack->getLong(kauthDepartmentKey, &department)))) {
    return 0;
  }
  if (hasRoles) {
    CInterfacePtr<IPack> names;
    unsigned count = 0;
    if (comFailed(userPack->getPack(kauthUserRolesKey, &names)) || comFailed(names->countItems(&count))) return 0;
    for (unsigned index = 0; index < count; ++index) {
      CXString name;
      CInterfacePtr<CCategoryItem> role;
      int found = 0;
      int roleID = 0;
      int roleDepartment = -1;
      if (comFailed(names->getIndString(index, &name)) ||
          !getRoleCategoryItem(authenticator, categories, name, &found, &role)) {
        return 0;
      }
      if (!found) continue;
      if (!getRoleDepartmentID(categories, role, &roleDepartment) || !role->getID(nullptr, &roleID)) return 0;
      if (!isInScope(isUserAdministrator, readWrite, readOnly, roleDepartment)) continue;
      if (!taken.add(roleID) || !takenNames.put(roleID, name)) return 0;
    }
  }
  if (!assigned->addIDs(taken) || (department != -1 && !assigned->addID(department))) return 0;
  // A department administrator keeps the user's roles that it may not see.
  if (!isUserAdministrator) {
    CStdSet<int>::CIterator it;
    if (!oldRoles.iterator(&it)) return 0;
    for (int id = 0; it.next(&id);) {
      CInterfacePtr<CCategoryItem> role;
      int roleDepartment = -1;
      if (taken.contains(id)) continue;
      if (!categories->getCategoryItemByID(id, &role) || !getRoleDepartmentID(categories, role, &roleDepartment)) {
        return 0;
      }
      if (!isInScope(0, readWrite, readOnly, roleDepartment) && !assigned->addID(id)) return 0;
    }
  }
  if (!record->setCategoriesValue(assigned)) return 0;
  CStdSet<int>::CIterator it;
  if (!taken.iterator(&it)) return 0;
  for (int id = 0; it.next(&id);) {
    CXString name;
    if (!old.contains(id) && (!takenNames.get(id, &name) || !changedRoles->add(name))) return 0;
  }
  return 1;
}

int CAuthenticationManagerServer::saveUser(IPack* request) {
  CXString login;
  CInterfacePtr<IPack> userPack;
  return request && succeeded(request->getString(kauthUserNameKey, &login)) &&
         succeeded(request->getPack(kauthUserPackKey, &userPack)) &&
         saveUser(1, 0, nullptr, nullptr, login, userPack, 1);
}

int CAuthenticationManagerServer::saveUser(int checkScope, int isUserAdministrator, tDepartmentMap* readWrite,
                                           tDepartmentMap* readOnly, const CXString& loginName, IPack* userPack,
                                           int passwordWrapped) {
  if (!userPack) return uerNoError(kgdbErrInvalidArgument);
  tDepartmentMap ownReadWrite, ownReadOnly;
  CInterfacePtr<CAuthenticator> authenticator;
  CInterfacePtr<CCatalog> catalog;
  if (checkScope) {
    if (!checkConsistency(&isUserAdministrator, &ownReadWrite, &ownReadOnly, &authenticator, &catalog)) return 0;
    int has = 0;
    int department = -1;
    if (!isUserAdministrator &&
        (comFailed(userPack->hasKey(kauthDepartmentKey, &has)) || !has ||
         comFailed(userPack->getLong(kauthDepartmentKey, &department)) || !ownReadWrite.contains(department))) {
      return uerNoError(kuaErrNoSuchRole);
    }
  } else {
    if (!checkConsistency(nullptr, nullptr, nullptr, &authenticator, &catalog)) return 0;
    if (readWrite) ownReadWrite = *readWrite;
    if (readOnly) ownReadOnly = *readOnly;
  }
  CStdSet<CXString> changedRoles;
  CXString newLogin;
  bool renames = false;
  {
    const CWithoutSessionContext asServer;
    CInterfacePtr<CAllCategoriesItemCollection> categories;
    CInterfacePtr<CRecordItem> record, other;
    int found = 0;
    int taken = 0;
    if (!catalog->getAllCategoriesItemCollection(&categories) ||
        !getUserRecordItem(catalog, isUserAdministrator, kQueryReadWriteUsers, &ownReadWrite, &ownReadOnly, loginName,
                           &found, &record)) {
      return 0;
    }
    if (!found) return uerNoError(kuaErrNoSuchUser);
    if (!settlePasswordEntries(userPack, passwordWrapped) || !newLoginNameOf(userPack, &renames, &newLogin)) return 0;
    if (renames && !(newLogin == loginName)) {
      int recordID = 0, otherID = 0;
      if (!getUserRecordItem(catalog, 1, kQueryAnyUser, nullptr, nullptr, newLogin, &taken, &other) ||
          (taken && (!record->getID(nullptr, &recordID) || !other->getID(nullptr, &otherID)))) {
        return 0;
      }
      if (taken && otherID != recordID) return uerNoError(kuaErrNameInUse);
    }
    if (!saveUserFieldValues(record, userPack) ||
        !saveUserRolesAndDepartment(authenticator, isUserAdministrator, &ownReadWrite, &ownReadOnly, categories,
                                    record, userPack, &changedRoles) ||
        !record->save()) {
      return 0;
    }
  }
  // What the login cache holds of the user, its password among it, is
  // stale now.
  authenticator->userContextCache().removeUserContextDataCacheEntry(loginName);
  if (renames) authenticator->userContextCache().removeUserContextDataCacheEntry(newLogin);
  if (!notifyUserUpdated(loginName)) return 0;
  CStdSet<CXString>::CIterator it;
  if (!changedRoles.iterator(&it)) return 0;
  for (CXString role; it.next(&role);) {
    if (!notifyRoleUpdated(role)) return 0;
  }
  return 1;
}
