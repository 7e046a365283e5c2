// What the tests of the role permissions, the preselection queries and the
// user context share: packs built by hand in the forms the authentication
// component writes (name tables, ID arrays, catalog lists, the properties
// form of a list), the permission lists read back as text so that a case
// compares everything a list holds at once, and a class-library catalog
// over a real local catalog, for the cases that parse queries or read
// items.

#ifndef VELMORACOMPONENTS_TESTS_ROLE_TEST_SUPPORT_H
#define VELMORACOMPONENTS_TESTS_ROLE_TEST_SUPPORT_H

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CInterfacePtr.h"
#include "IOptionsMgr.h"
#include "IPack.h"
#include "OrvanTypes.h"
#include "options/NamedStringIDList.h"
#include "tables/LocalCatalogTestSupport.h"

class CCatalog;

// The table permission marker, as the names of table permissions carry it.
inline constexpr char kMarker[] = "{4d6f5f20-8ffd-48a0-89f1-cf03e67a5e3a}";

// Unique IDs of two roles.
inline constexpr char kRoleA[] = "R:{0a1b2c3d-4e5f-4061-8273-9485a6b7c8d9}:Photographers";
inline constexpr char kRoleB[] = "R:{1a1b2c3d-4e5f-4061-8273-9485a6b7c8d9}:Editors";

typedef std::map<int, std::string> tNames;
typedef std::vector<std::pair<std::string, std::vector<int>>> tCatalogIDs;

CInterfacePtr<IPack> recordPack();
CInterfacePtr<IPack> listPack();
// A record pack of one String per name, keyed by the name's ID.
CInterfacePtr<IPack> namesPack(const tNames& names);
void putIDs(IPack* pack, u32 key, const std::vector<int>& ids);
// A list pack of one record per catalog: 'CNam' and its IDs under `idsKey`.
CInterfacePtr<IPack> catalogsPack(u32 idsKey, const tCatalogIDs& catalogs);
// The properties form: 'Name', and 'Glob' and 'Cata' when given.
CInterfacePtr<IPack> propertiesPack(const tNames& names, const std::optional<std::vector<int>>& global = {},
                                    const std::optional<tCatalogIDs>& catalogs = {});
// The list form: 'PStr', 'CLst' and 'CKey'.
CInterfacePtr<IPack> listFormPack(const tNames& names, const tCatalogIDs& catalogs, const std::vector<int>& global);

// "names a=1 b=2 | global 1 | X{1 2} Y{}": the name table, the global set
// and each catalog's set, in their orders.
std::string describe(const CNamedStringIDList& list);

// The names in set order, separated by blanks.
std::string namesText(const CStdSet<CXString>& names);

// A pack's whole content as XML, for comparing packs and queries.
std::string xmlOf(IPack* pack);
// The query's pack form as XML; "none" for no query.
std::string xmlOf(IQuery* query);

class RoleCatalogTest : public LocalCatalogTest {
 protected:
  // Runs `body` in a child process with the class library started (as a
  // server host starts it, over the connection-manager double, with a
  // local session) and a catalog object over a new local catalog `client`,
  // which is let go of again before the library stops.
  void withCatalog(const std::function<void(CCatalog* catalog, IDatabaseClient* client)>& body);
  // Runs `body` in a child process with the class library started as
  // above, over `options` when given.
  void withLibrary(const std::function<void()>& body, IOptionsMgr* options = nullptr);
};

#endif  // VELMORACOMPONENTS_TESTS_ROLE_TEST_SUPPORT_H
