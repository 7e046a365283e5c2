// The writes of a role's properties when an administrator saves the role
// (AuthenticationManagerServer.h). An entry is a category below the role's
// kind category (role-wide) or below a catalog's kind category (per
// catalog); its existence is the grant. Each save compares the list the
// client sent with the one stored and writes only the names that changed,
// and only those that the saving user may grant or withdraw: an
// administrator of roles cannot pass on more than it holds itself.
//
// A role's role-wide names count in every catalog it lists, so a catalog
// joins a role only when the saving user may open it; otherwise anyone
// who administers the role could extend its rights to every catalog of
// the server.

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "FieldIdentifiers.h"
#include "authentication/AuthenticationManagerServer.h"
#include "authentication/AuthenticatorSupport.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"

namespace {

constexpr char kServerPermissionsKind[] = "$ServerPermissions";
constexpr char kPermissionsKind[] = "$Permissions";
constexpr char kCatalogsCategory[] = "$Catalogs";
constexpr char kForceReadOnlyPrefix[] = "$ForceReadOnlyAccess";
constexpr char kDepartmentRWPrefix[] = "$UserAdminDepartmentRW";
constexpr char kDepartmentROPrefix[] = "$UserAdminDepartmentRO";
constexpr char kOpenCatalogPermission[] = "$OpenCatalog";
constexpr unsigned kAdministratorFlag = 1;

typedef CAuthenticationManagerServer tServer;

int isAdministrator(IUserContext* editor, int* administrator) {
  unsigned flags = 0;
  if (comFailed(editor->getUserFlags(&flags))) return 0;
  *administrator = (flags & kAdministratorFlag) != 0;
  return 1;
}

// Whether `editor` may grant or withdraw `name` of `kind`, role-wide
// (`catalog` null) or in a catalog.
int mayChange(IUserContext* editor, const CXString& kind, const CXString& name, const CXString* catalog,
              int* allowed) {
  *allowed = 0;
  if (kind == CXString(kServerPermissionsKind)) {
    // An administrator holds every server permission but these, which it
    // may still hand out.
    if (name.startsWith(CXString(kForceReadOnlyPrefix), kStringCompareExact) &&
        !isAdministrator(editor, allowed)) {
      return 0;
    }
    return *allowed || succeeded(editor->hasServerPermission(name, allowed));
  }
  if (kind == CXString(kPermissionsKind)) {
    return succeeded(editor->hasPermissionInRole(name, catalog ? *catalog : CXString(), allowed));
  }
  int code = 0;
  int serverWide = 0;
  if (!CAuthenticator::getMappedPropertyID(kind, &code, &serverWide)) return uerNoError(kgdbErrInvalidArgument);
  if (serverWide) return succeeded(editor->isServerSetAccessible(unsigned(code), name, allowed));
  return catalog ? succeeded(editor->isSetAccessibleForCatalog(unsigned(code), name, *catalog, allowed))
                 : succeeded(editor->isSetAccessibleForAnyCatalog(unsigned(code), name, allowed));
}

int mayOpenCatalog(IUserContext* editor, const CXString& catalog, int* allowed) {
  if (!isAdministrator(editor, allowed)) return 0;
  return *allowed || succeeded(editor->hasPermissionInRole(CXString(kOpenCatalogPermission), catalog, allowed));
}

// The catalog's category below the role's "$Catalogs", made when it is
// missing and `editor` may open the catalog; none, with success, when it
// is missing and may not be made.
int catalogForWriting(IUserContext* editor, CAllCategoriesItemCollection* categories, CCategoryItem* catalogs,
                      const CXString& catalog, CCategoryItem** item) {
  int found = 0;
  int allowed = 0;
  if (!tServer::getSubCategoryItem(nullptr, categories, catalogs, catalog, 1, &found, item)) return 0;
  if (found) return 1;
  if (!mayOpenCatalog(editor, catalog, &allowed)) return 0;
  return !allowed || tServer::getSubCategoryItem(nullptr, categories, catalogs, catalog, 0, nullptr, item);
}

// A department right whose department is gone: it grants nothing and goes
// at the next save, even when the client sends it back unchanged.
bool isStaleDepartmentRight(CAllCategoriesItemCollection* categories, const CXString& kind, const CXString& name) {
  if (kind != CXString(kServerPermissionsKind) ||
      (!name.startsWith(CXString(kDepartmentRWPrefix), kStringCompareExact) &&
       !name.startsWith(CXString(kDepartmentROPrefix), kStringCompareExact))) {
    return false;
  }
  CInterfacePtr<CCategoryItem> department;
  return !silently([&] { return tServer::getDepartmentCategoryByPermission(categories, name, &department); });
}

// Deletes the entry `name` below `parent` when it is there; 0 when the
// deletion fails.
int deleteEntry(CAllCategoriesItemCollection* categories, CCategoryItem* parent, const CXString& name) {
  CInterfacePtr<CCategoryItem> entry;
  int found = 0;
  return tServer::getSubCategoryItem(nullptr, categories, parent, name, 1, &found, &entry) &&
         (!found || entry->deleteItem());
}

const _GUID* const kQueryNumberFields[] = {&g_fidLiveFilteringFlags, &g_fidLiveFilteringCategorySearchFlags,
                                           &g_fidLiveFilteringRecordSearchFlags};
const _GUID* const kQueryTextFields[] = {&g_fidLiveFilteringCategoryQuery, &g_fidLiveFilteringRecordQuery};

int clearQuery(CCategoryItem* catalog) {
  for (const _GUID* field : kQueryNumberFields) {
    if (!catalog->clearValue(*field)) return 0;
  }
  for (const _GUID* field : kQueryTextFields) {
    if (!catalog->clearValue(*field)) return 0;
  }
  return catalog->save();
}

int writeQuery(CCategoryItem* catalog, const CCatalogLiveQuery& query) {
  return catalog->setInt32Value(g_fidLiveFilteringFlags, int(query.flags)) &&
         catalog->setStringValue(g_fidLiveFilteringCategoryQuery, query.categoryQuery) &&
         catalog->setInt32Value(g_fidLiveFilteringCategorySearchFlags, int(query.categorySearchOptions)) &&
         catalog->setStringValue(g_fidLiveFilteringRecordQuery, query.recordQuery) &&
         catalog->setInt32Value(g_fidLiveFilteringRecordSearchFlags, int(query.recordSearchOptions)) &&
         catalog->save();
}

}  // namespace

int CAuthenticationManagerServer::findRoleForSave(const CXString& role, CAuthenticator** authenticator,
                                                  CAllCategoriesItemCollection** categories, CCategoryItem** roleItem) {
  CInterfacePtr<CCatalog> catalog;
  int found = 0;
  if (!checkConsistency(nullptr, nullptr, nullptr, authenticator, &catalog) ||
      !catalog->getAllCategoriesItemCollection(categories) ||
      !getRoleCategoryItem(*authenticator, *categories, role, &found, roleItem)) {
    return 0;
  }
  return found || uerNoError(kuaErrNoSuchRole);
}

int CAuthenticationManagerServer::saveRoleProperties_noPermissionCheck(IUserContext* editor, const CXString& role,
                                                                       const CXString& kind,
                                                                       const CNamedStringIDList& newList,
                                                                       const CNamedStringIDList& oldList) {
  CInterfacePtr<CAuthenticator> authenticator;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<CCategoryItem> roleItem;
  CInterfacePtr<CCategoryItem> kindItem;
  int existed = 0;
  CStdSet<CXString> newNames, oldNames, stale;
  if (!findRoleForSave(role, &authenticator, &categories, &roleItem) ||
      !getSubCategoryItem(authenticator, categories, roleItem, kind, 0, &existed, &kindItem) ||
      !newList.getGlobalNames(&newNames) || !oldList.getGlobalNames(&oldNames)) {
    return 0;
  }
  CStdSet<CXString>::CIterator names;
  CXString name;
  if (!newNames.iterator(&names)) return 0;
  while (names.next(&name)) {
    int granted = 0;
    if (!oldNames.contains(name)) {
      if (!mayChange(editor, kind, name, nullptr, &granted)) return 0;
      // Made unless it is there, so that two saves at once leave one entry.
      if (granted && !getSubCategoryItem(authenticator, categories, kindItem, name, 0, nullptr, nullptr)) return 0;
    }
    if (!granted && isStaleDepartmentRight(categories, kind, name) && !stale.add(name)) return 0;
  }
  // A kind saved for the first time has nothing stored to take away.
  if (!existed) return 1;
  if (!oldNames.iterator(&names)) return 0;
  while (names.next(&name)) {
    int withdraw = stale.contains(name);
    if (!withdraw && !newNames.contains(name) && !mayChange(editor, kind, name, nullptr, &withdraw)) return 0;
    // An entry that is gone already, or cannot go, is passed over.
    if (withdraw) silently([&] { return deleteEntry(categories, kindItem, name); });
  }
  return 1;
}

int CAuthenticationManagerServer::saveRoleCatalogProperties_noPermissionCheck(IUserContext* editor,
                                                                              const CXString& role,
                                                                              const CXString& kind,
                                                                              const CNamedStringIDList& newList,
                                                                              const CNamedStringIDList& oldList) {
  CInterfacePtr<CAuthenticator> authenticator;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<CCategoryItem> roleItem;
  CInterfacePtr<CCategoryItem> catalogs;
  int existed = 0;
  CStdSet<CXString> catalogNames;
  if (!findRoleForSave(role, &authenticator, &categories, &roleItem) ||
      !getSubCategoryItem(authenticator, categories, roleItem, CXString(kCatalogsCategory), 0, &existed, &catalogs) ||
      !newList.getCatalogNames(&catalogNames)) {
    return 0;
  }
  CStdSet<CXString>::CIterator catalogsIt;
  CXString catalog;
  if (!catalogNames.iterator(&catalogsIt)) return 0;
  while (catalogsIt.next(&catalog)) {
    CStdSet<CXString> names;
    CInterfacePtr<CCategoryItem> catalogItem;
    if (!newList.getNamesForCatalog(catalog, &names)) return 0;
    if (names.isEmpty()) continue;
    if (!catalogForWriting(editor, categories, catalogs, catalog, &catalogItem)) return 0;
    if (!catalogItem) continue;
    CInterfacePtr<CCategoryItem> kindItem;
    CStdSet<CXString>::CIterator namesIt;
    CXString name;
    if (!names.iterator(&namesIt)) return 0;
    while (namesIt.next(&name)) {
      int stored = 0;
      int granted = 0;
      if (!oldList.hasName(catalog, name, &stored)) return 0;
      if (stored) continue;
      if (!mayChange(editor, kind, name, &catalog, &granted)) return 0;
      if (!granted) continue;
      if ((!kindItem && !getSubCategoryItem(authenticator, categories, catalogItem, kind, 0, nullptr, &kindItem)) ||
          !getSubCategoryItem(authenticator, categories, kindItem, name, 0, nullptr, nullptr)) {
        return 0;
      }
    }
  }
  if (!existed) return 1;
  if (!oldList.getCatalogNames(&catalogNames) || !catalogNames.iterator(&catalogsIt)) return 0;
  while (catalogsIt.next(&catalog)) {
    CInterfacePtr<CCategoryItem> catalogItem, kindItem;
    int found = 0;
    if (!getSubCategoryItem(authenticator, categories, catalogs, catalog, 1, &found, &catalogItem)) return 0;
    if (!found) continue;
    if (!getSubCategoryItem(authenticator, categories, catalogItem, kind, 1, &found, &kindItem)) return 0;
    if (!found) continue;
    CStdSet<CXString> names;
    CStdSet<CXString>::CIterator namesIt;
    CXString name;
    if (!oldList.getNamesForCatalog(catalog, &names) || !names.iterator(&namesIt)) return 0;
    while (namesIt.next(&name)) {
      int kept = 0;
      int withdraw = 0;
      if (!newList.hasName(catalog, name, &kept)) return 0;
      if (kept) continue;
      if (!mayChange(editor, kind, name, &catalog, &withdraw)) return 0;
      if (withdraw && !deleteEntry(categories, kindItem, name)) return 0;
    }
  }
  return 1;
}

int CAuthenticationManagerServer::saveRoleCatalogs_noPermissionCheck(IUserContext* editor, const CXString& role,
                                                                     const CStdMap<CXString, unsigned>& newCatalogs,
                                                                     const CStdMap<CXString, unsigned>& oldCatalogs) {
  CInterfacePtr<CAuthenticator> authenticator;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<CCategoryItem> roleItem;
  CInterfacePtr<CCategoryItem> catalogs;
  CStdSet<CXString> added, removed;
  if (!findRoleForSave(role, &authenticator, &categories, &roleItem) ||
      !getSubCategoryItem(authenticator, categories, roleItem, CXString(kCatalogsCategory), 0, nullptr, &catalogs) ||
      !newCatalogs.getKeys(&added) || !oldCatalogs.getKeys(&removed)) {
    return 0;
  }
  CStdSet<CXString>::CIterator it;
  CXString catalog;
  if (!added.iterator(&it)) return 0;
  while (it.next(&catalog)) {
    CInterfacePtr<CCategoryItem> made;
    if (!oldCatalogs.contains(catalog) && !catalogForWriting(editor, categories, catalogs, catalog, &made)) return 0;
  }
  // The catalog's preselection and per-catalog entries go with it.
  if (!removed.iterator(&it)) return 0;
  while (it.next(&catalog)) {
    if (!newCatalogs.contains(catalog) && !deleteEntry(categories, catalogs, catalog)) return 0;
  }
  return 1;
}

int CAuthenticationManagerServer::saveRoleQueries_noPermissionCheck(IUserContext* editor, const CXString& role,
                                                                    const CLiveQueries& newQueries,
                                                                    const CLiveQueries& oldQueries) {
  CInterfacePtr<CAuthenticator> authenticator;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  CInterfacePtr<CCategoryItem> roleItem;
  CInterfacePtr<CCategoryItem> catalogs;
  int existed = 0;
  if (!findRoleForSave(role, &authenticator, &categories, &roleItem) ||
      !getSubCategoryItem(authenticator, categories, roleItem, CXString(kCatalogsCategory), 0, &existed, &catalogs)) {
    return 0;
  }
  // A catalog whose queries were dropped keeps its category, empty.
  for (unsigned index = 0; existed && index < oldQueries.countEntries(); ++index) {
    CXString catalog;
    CInterfacePtr<CCategoryItem> catalogItem;
    int found = 0;
    if (!oldQueries.getIndEntry(index, &catalog, nullptr) ||
        !getSubCategoryItem(authenticator, categories, catalogs, catalog, 1, &found, &catalogItem) ||
        (found && !clearQuery(catalogItem))) {
      return 0;
    }
  }
  for (unsigned index = 0; index < newQueries.countEntries(); ++index) {
    CXString catalog;
    CCatalogLiveQueries* entries = nullptr;
    CCatalogLiveQuery first;
    CInterfacePtr<CCategoryItem> catalogItem;
    if (!newQueries.getIndEntry(index, &catalog, &entries) || !entries || !entries->getIndEntry(0, &first) ||
        !catalogForWriting(editor, categories, catalogs, catalog, &catalogItem) ||
        (catalogItem && !writeQuery(catalogItem, first))) {
      return 0;
    }
  }
  return 1;
}
