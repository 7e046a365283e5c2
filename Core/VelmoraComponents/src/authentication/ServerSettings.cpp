// The server settings of user administration ('Asvs', 'Asam', 'SUSe';
// AuthenticationManagerServer.h): what roles can be given (users, roles,
// catalogs, the server's shared option sets, the permissions in use), the
// end of simple mode, and the copy of a user's application options to
// other users. The server is in simple mode while the users catalog has
// "$Configuration:$SimpleMode"; nothing here makes it again.
//
// The settings pack is built anew for each request from the authenticator's
// server root, which publishes the catalogs and holds the options store; a
// server without either still answers, with fewer names.

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "authentication/AuthenticationManagerServer.h"
#include "authentication/AuthenticationProtocol.h"
#include "authentication/AuthenticatorSupport.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"
#include "serverroot/DBManagerServer.h"

namespace {

constexpr char kRoleCatalogsCategory[] = "$Catalogs";

// The server's shared set lists in the order of the settings pack; the
// queries come with the names for the last two.
struct tSharedSetList {
  u32 key;
  const char* path;
  int withQueries;
};
constexpr tSharedSetList kSharedSetLists[] = {
    {"AHST"_4cc, "/SSET/AHST", 0}, {"RCVW"_4cc, "/SSET/RCVW", 0}, {"CTVW"_4cc, "/SSET/CTVW", 0},
    {"AASt"_4cc, "/SSET/AASt", 0}, {"MDTL"_4cc, "/SSET/MDTL", 0}, {"PrtS"_4cc, "/SSET/PrtS", 0},
    {"PeTL"_4cc, "/SSET/PeTL", 0}, {"Cols"_4cc, "/SSET/Cols", 0}, {"Schd"_4cc, "/SSET/Schd", 0},
    {"RecF"_4cc, "/SSET/RecF", 0}, {"CaTp"_4cc, "/SSET/CaTp", 0}, {"RQry"_4cc, "/SSET/RQry", 1},
    {"CQry"_4cc, "/SSET/CQry", 1},
};

// Puts the shared set lists of the server root's options store; nothing
// without a root or a store.
int putSharedSetLists(CAuthenticator* authenticator, IPack* settings) {
  CDBManagerServer* const root = authenticator->serverRoot();
  CInterfacePtr<IOptionsMgr> options;
  if (!root || !silently([&] { return root->getOptionsMgr(&options); })) return 1;
  for (const tSharedSetList& list : kSharedSetLists) {
    CInterfacePtr<IPack> names;
    if (!getSetsNames(CXString(list.path), options, list.withQueries, &names) ||
        comFailed(settings->putPack(list.key, names))) {
      return 0;
    }
  }
  return 1;
}

// Adds the names of the catalogs that the server root has open.
int addOpenCatalogs(CAuthenticator* authenticator, CStdSet<CXString>* names) {
  CDBManagerServer* const root = authenticator->serverRoot();
  if (!root) return 1;
  CStdMap<int, CXString> open;
  CStdMap<int, CXString>::CIterator it;
  if (!root->getDatabases(&open) || !open.iterator(&it)) return 0;
  int id = 0;
  for (CXString name; it.next(&id, &name);) {
    if (!names->add(name)) return 0;
  }
  return 1;
}

}  // namespace

int CAuthenticationManagerServer::getServerSettings(IPack** reply) {
  *reply = nullptr;
  tAdministrationScope scope;
  CInterfacePtr<IPack> settings, users, roles, catalogs, permissions;
  int simple = 0;
  if (!checkConsistency(&scope) || !scope.authenticator->isSimpleMode(&simple) || !getUserNames(&users) ||
      !getRoleNames(&roles) || !getCatalogNamesPack(&catalogs) || comFailed(createRecPackInstance(&settings)) ||
      comFailed(settings->putBool(kauthSimpleModeKey, simple ? 1 : 0)) ||
      comFailed(settings->putPack(kauthUserNamesKey, users)) ||
      comFailed(settings->putPack(kauthRoleNamesKey, roles)) ||
      comFailed(settings->putPack(kauthCatalogNamesKey, catalogs)) ||
      !putSharedSetLists(scope.authenticator, settings)) {
    return 0;
  }
  {
    const CWithoutSessionContext asServer;
    if (!getAllUsedPermissionsPack(scope.categories, &permissions) ||
        comFailed(settings->putPack(kauthPermissionNamesKey, permissions))) {
      return 0;
    }
  }
  *reply = settings.detach();
  return 1;
}

int CAuthenticationManagerServer::getCatalogNamesPack(IPack** names) {
  *names = nullptr;
  tAdministrationScope scope;
  CStdSet<CXString> catalogNames;
  if (!checkConsistency(&scope) || !addOpenCatalogs(scope.authenticator, &catalogNames)) return 0;
  {
    const CWithoutSessionContext asServer;
    CInterfacePtr<CCategoryItem> roles, role;
    if (!getRolesCategoryItem(scope.categories, &roles) || !roles->getFirstChildCategoryItem(&role)) return 0;
    const CXString catalogsCategory(kRoleCatalogsCategory);
    while (role) {
      CInterfacePtr<CCategoryItem> next;
      if (!getAllUsedEntitiesOfCategory(scope.categories, role, catalogsCategory, &catalogNames) ||
          !role->getNextSiblingCategoryItem(&next)) {
        return 0;
      }
      role = next;
    }
  }
  return copySetToListPack(catalogNames, names);
}

int CAuthenticationManagerServer::setAdvancedMode() {
  tAdministrationScope scope;
  if (!checkConsistency(&scope)) return 0;
  const CWithoutSessionContext asServer;
  CInterfacePtr<CCategoryItem> marker;
  int id = 0;
  // In advanced mode the look-up fails with the tree's error.
  return scope.categories->getCategoryTreeItemIDByPath(CXString(kSimpleModePath), &id) &&
         scope.categories->getCategoryItemByID(id, &marker) && marker->deleteItem();
}

int CAuthenticationManagerServer::setUserSettings(IUserInfo* caller, IPack* request) {
  tAdministrationScope scope;
  CXString user;
  CInterfacePtr<IPack> targets;
  if (!checkConsistency(&scope)) return 0;
  if (!scope.isUserAdministrator) return uerNoError(kuaErrNoAdministrationRights);
  if (!request || comFailed(request->getString(kauthUniqueUserIDKey, &user)) ||
      comFailed(request->getPack(kauthUserSettingsKey, &targets))) {
    return 0;
  }
  // The options store applies the caller's rights, from `caller`.
  const CWithoutSessionContext asServer;
  CInterfacePtr<IOptionsMgrServer> options;
  if (!serverOptions(&options)) return uerNoError(kgdbErrNotBound);
  return succeeded(options->setUserSettings(caller, user, targets));
}
