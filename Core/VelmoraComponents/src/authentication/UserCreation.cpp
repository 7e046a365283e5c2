// Creating, duplicating and deleting users ('Acus', 'AdUs', 'Adus';
// AuthenticationManagerServer.h).
// A new user has no password, its login name as unique ID and the
// default picture; a department administrator's new user belongs to one
// of its read-write departments. A copy gets the source's field values
// (never its password), the roles of the source that the caller may see,
// its department and its options. In simple mode every user has a
// personal role of its login name, made, copied and deleted with it.
//
// The check for an existing login name and the store of the new record run
// under one lock of the process, so that two clients creating one login
// name at once make one user: a login takes the first record of its name,
// and a second would be a user nobody can log in as.

#include "CCatalog.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CPixmapFieldValue.h"
#include "FieldIdentifiers.h"
#include "IPixmap.h"
#include "authentication/AuthenticationManagerServer.h"
#include "authentication/AuthenticationProtocol.h"
#include "authentication/AuthenticatorSupport.h"
#include "authentication/DefaultUserPicture.h"
#include "authentication/UserAdministrationScope.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"
#include "oiuTime.h"

namespace {

constexpr u32 kFieldKey = "GUID"_4cc;
constexpr u32 kValueKey = "Valu"_4cc;
constexpr u32 kLoginNameKey = "LNam"_4cc;
constexpr u32 kFieldValuesKey = "FVal"_4cc;

// The largest side the default picture is read at: larger than it is.
constexpr unsigned kPictureSide = 256;

CCthRecursiveLock& userCreations() {
  static CCthRecursiveLock lock;
  return lock;
}

// The department a department administrator's new user gets: `wanted`
// when it is read-write for it, else its read-write department of the
// lowest ID; 0 when it has none.
int departmentForNewUser(const tDepartmentMap& readWrite, int wanted, int* department) {
  if (readWrite.contains(wanted)) {
    *department = wanted;
    return 1;
  }
  return lowestDepartmentID(readWrite, department);
}

CInterfacePtr<IPack> stringListOf(const CXString& text) {
  CInterfacePtr<IPack> list;
  if (comFailed(createListPackInstance(&list)) || comFailed(list->appendString(text))) return {};
  return list;
}

int setDefaultPicture(CRecordItem* record) {
  CInterfacePtr<IPixmap> pixmap;
  CInterfacePtr<CPixmapFieldValue> value;
  return succeeded(createMemoryPixmapInstanceFromJPEG(const_cast<unsigned char*>(g_defaultIcon), g_defaultIconSize,
                                                      kPictureSide, kPictureSide, &pixmap)) &&
         CPixmapFieldValue::newObject(&value) && value->setIPixmap(pixmap) &&
         record->setPixmapValue(g_fidThumbnail, value);
}

// The fields of a new user record, in their order.
int writeNewUser(CLayout* layout, CRecordItem* record, const CXString& loginName, const CStdSet<int>& categories) {
  int dated = 0;
  int pictured = 0;
  CInterfacePtr<CCategoriesFieldValue> assigned;
  // No password is stored: the user cannot log in until one is set.
  return layout->hasFieldDefinition(g_fidRecordCreationDate, &dated) &&
         (!dated || record->setDateValue(g_fidRecordCreationDate, oiuCurrentTime())) &&
         record->setStringValue(g_fidLoginName, loginName) && record->setStringValue(g_fidUserUniqueID, loginName) &&
         record->getCategoriesValue(&assigned) && assigned->addIDs(categories) &&
         record->setCategoriesValue(assigned) && layout->hasFieldDefinition(g_fidThumbnail, &pictured) &&
         (!pictured || setDefaultPicture(record));
}

// The first entry of 'FVal' for `field` gets the text `value` and moves to
// the end of the list; with `unlessEmpty` an entry with the empty text is
// left as it is.
int renameEntry(IPack* values, const _GUID& field, const CXString& value, bool unlessEmpty) {
  unsigned count = 0;
  if (comFailed(values->countItems(&count))) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> entry;
    _GUID found = {};
    if (comFailed(values->getIndPack(index, &entry)) || comFailed(entry->getGUID(kFieldKey, &found))) return 0;
    if (!(found == field)) continue;
    CXString text;
    int has = 0;
    if (comFailed(entry->hasKey(kValueKey, &has)) || (has && comFailed(entry->getString(kValueKey, &text)))) return 0;
    if (unlessEmpty && text.isEmpty()) return 1;
    return succeeded(entry->putString(kValueKey, value)) && succeeded(values->deleteIndItem(index)) &&
           succeeded(values->appendPack(entry));
  }
  return 1;
}

// The source's user pack made the copy's: its login name and, when it has
// one, its unique ID become the new name.
int renameUserPack(IPack* userPack, const CXString& newName) {
  CInterfacePtr<IPack> values;
  return succeeded(userPack->putString(kLoginNameKey, newName)) &&
         succeeded(userPack->getPack(kFieldValuesKey, &values)) &&
         renameEntry(values, g_fidLoginName, newName, false) && renameEntry(values, g_fidUserUniqueID, newName, true) &&
         succeeded(userPack->putPack(kFieldValuesKey, values));
}

}  // namespace

int CAuthenticationManagerServer::createUser(IPack* request, IPack** reply) {
  *reply = nullptr;
  CInterfacePtr<ISessionContext> session;
  CInterfacePtr<IUserContext> caller;
  CXString login;
  int department = -1;
  if (!scGetCurrentSessionContext(&session) || !session || comFailed(session->getUserContext(&caller)) || !caller ||
      comFailed(caller->getDepartmentID(&department))) {
    return 0;
  }
  return request && succeeded(request->getString(kauthUserNameKey, &login)) &&
         createUser(1, 0, nullptr, nullptr, department, login, reply);
}

int CAuthenticationManagerServer::createUser(int checkScope, int isUserAdministrator, tDepartmentMap* readWrite,
                                             tDepartmentMap* readOnly, int departmentID, const CXString& loginName,
                                             IPack** userPack) {
  *userPack = nullptr;
  tDepartmentMap ownReadWrite, ownReadOnly;
  CInterfacePtr<CAuthenticator> authenticator;
  CInterfacePtr<CCatalog> catalog;
  int simple = 0;
  if (checkScope) {
    if (!checkConsistency(&isUserAdministrator, &ownReadWrite, &ownReadOnly, &authenticator, &catalog)) return 0;
  } else {
    if (!checkConsistency(nullptr, nullptr, nullptr, &authenticator, &catalog)) return 0;
    if (readWrite) ownReadWrite = *readWrite;
    if (readOnly) ownReadOnly = *readOnly;
  }
  if (loginName.isEmpty()) return uerNoError(kgdbErrInvalidArgument);
  if (!authenticator->isSimpleMode(&simple)) return 0;
  CStdSet<int> categories;
  int department = -1;
  // A department administrator with read-only departments alone creates
  // no user, since it could not reach it afterwards.
  if (!isUserAdministrator) {
    if (!departmentForNewUser(ownReadWrite, departmentID, &department)) return uerNoError(kuaErrNoSuchRole);
    if (!categories.add(department)) return 0;
  }
  {
    const CCthLockGuard<CCthRecursiveLock> serialised(userCreations());
    if (!serialised.locked()) return uerNoError(kgdbErrLockFailed);
    const CWithoutSessionContext asServer;
    CInterfacePtr<CAllCategoriesItemCollection> all;
    CInterfacePtr<CRecordItemCollection> records;
    CInterfacePtr<CLayout> layout;
    CInterfacePtr<CRecordItem> record;
    int exists = 0;
    if (!catalog->getAllCategoriesItemCollection(&all) ||
        !getUserRecordItem(catalog, 1, kQueryAnyUser, nullptr, nullptr, loginName, &exists, nullptr)) {
      return 0;
    }
    if (exists) return uerNoError(kuaErrNameInUse);
    if (simple) {
      CInterfacePtr<CCategoryItem> roles, personal;
      int rolesID = 0;
      int personalID = 0;
      if (!getRoleCategoryItem(authenticator, all, loginName, &exists, nullptr)) return 0;
      if (exists) return uerNoError(kuaErrNameInUse);
      if (!all->getCategoryTreeItemIDByPath(CXString(kRolesCategory), &rolesID) ||
          !all->getCategoryItemByID(rolesID, &roles) || !all->createCategoryItem(roles, CXString(), loginName, &personal) ||
          !personal->getID(nullptr, &personalID) || !categories.add(personalID)) {
        return 0;
      }
    }
    if (!catalog->newRecordItemCollection(0, &records) || !records || !records->getLayout(&layout) ||
        !records->createRecordItem(CXString(), &record) || !writeNewUser(layout, record, loginName, categories) ||
        !record->save() ||
        !getUserPack_noPermissionCheck(isUserAdministrator, &ownReadWrite, &ownReadOnly, catalog, record, loginName,
                                       userPack)) {
      return 0;
    }
  }
  return notifyUserAdded(loginName);
}

int CAuthenticationManagerServer::duplicateUser(IPack* request, IPack** reply) {
  *reply = nullptr;
  int isUserAdministrator = 0;
  tDepartmentMap readWrite, readOnly;
  CInterfacePtr<CAuthenticator> authenticator;
  CInterfacePtr<CCatalog> catalog;
  CXString source, copy;
  int simple = 0;
  if (!checkConsistency(&isUserAdministrator, &readWrite, &readOnly, &authenticator, &catalog)) return 0;
  if (!request || comFailed(request->getString(kauthUserNameKey, &source)) ||
      comFailed(request->getString(kauthNewUserNameKey, &copy)) || !authenticator->isSimpleMode(&simple)) {
    return 0;
  }
  CInterfacePtr<IPack> userPack, rolePack;
  {
    const CWithoutSessionContext asServer;
    CInterfacePtr<CAllCategoriesItemCollection> categories;
    CInterfacePtr<CRecordItem> record;
    CInterfacePtr<CCategoryItem> personal;
    int found = 0;
    if (!catalog->getAllCategoriesItemCollection(&categories) ||
        !getUserRecordItem(catalog, 1, kQueryAnyUser, nullptr, nullptr, copy, &found, nullptr)) {
      return 0;
    }
    if (found) return uerNoError(kuaErrNameInUse);
    if (!getUserRecordItem(catalog, isUserAdministrator, kQueryReadWriteUsers, &readWrite, &readOnly, source, &found,
                           &record)) {
      return 0;
    }
    if (!found) return uerNoError(kuaErrNoSuchUser);
    if (simple) {
      if (!getRoleCategoryItem(authenticator, categories, source, &found, &personal)) return 0;
      if (!found) return uerNoError(kuaErrNoSuchUser);
    }
    if (!getUserPack_noPermissionCheck(isUserAdministrator, &readWrite, &readOnly, catalog, record, source,
                                       &userPack) ||
        !renameUserPack(userPack, copy)) {
      return 0;
    }
    if (simple && (comFailed(userPack->putPack(kauthUserRolesKey, stringListOf(copy))) ||
                   !getRolePack(authenticator, isUserAdministrator, &readWrite, &readOnly, catalog, personal,
                                &rolePack) ||
                   comFailed(rolePack->putString(kauthRolePackNameKey, copy)) ||
                   comFailed(rolePack->deleteItem(kauthRoleUserNamesKey)))) {
      return 0;
    }
    CInterfacePtr<IPack> made;
    if (!createUser(0, isUserAdministrator, &readWrite, &readOnly, -1, copy, &made)) return 0;
  }
  // The personal role is saved as the caller, whose rights it may pass on.
  if (simple && !saveRole(copy, rolePack, nullptr)) return 0;
  {
    const CWithoutSessionContext asServer;
    if (!saveUser(0, isUserAdministrator, &readWrite, &readOnly, copy, userPack, 0)) return 0;
  }
  duplicateUserOptions(source, copy);
  *reply = userPack.detach();
  return 1;
}

int CAuthenticationManagerServer::deleteUser(IPack* request) {
  int isUserAdministrator = 0;
  tDepartmentMap readWrite, readOnly;
  CInterfacePtr<CAuthenticator> authenticator;
  CInterfacePtr<CCatalog> catalog;
  CXString login;
  int simple = 0;
  if (!checkConsistency(&isUserAdministrator, &readWrite, &readOnly, &authenticator, &catalog)) return 0;
  if (!request || comFailed(request->getString(kauthUserNameKey, &login)) || !authenticator->isSimpleMode(&simple)) {
    return 0;
  }
  {
    const CWithoutSessionContext asServer;
    CInterfacePtr<CAllCategoriesItemCollection> categories;
    CInterfacePtr<CRecordItem> record;
    CInterfacePtr<CCategoryItem> personal;
    int found = 0;
    if (!catalog->getAllCategoriesItemCollection(&categories) ||
        !getUserRecordItem(catalog, isUserAdministrator, kQueryReadWriteUsers, &readWrite, &readOnly, login, &found,
                           &record)) {
      return 0;
    }
    if (!found) return uerNoError(kuaErrNoSuchUser);
    if (simple) {
      if (!getRoleCategoryItem(authenticator, categories, login, &found, &personal)) return 0;
      if (!found) return uerNoError(kuaErrNoSuchUser);
      if (!personal->deleteItem()) return 0;
    }
    if (!record->deleteItem()) return 0;
  }
  // A login that the cache still held must not outlive its user.
  authenticator->userContextCache().removeUserContextDataCacheEntry(login);
  return notifyUserDeleted(login, 1);
}
