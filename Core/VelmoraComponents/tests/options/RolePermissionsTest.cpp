// One role's permissions and several roles side by side
// (RolePermissions.h, RolesPermissions.h): their packs, the catalog tests
// with their global fall-back, and the view permission of a table with its
// restricting query.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IQuery.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "options/RolePermissions.h"
#include "options/RoleTestSupport.h"
#include "options/RolesPermissions.h"

namespace {

const char kEditorUID[] = "R:{1b6c0d2e-3f4a-4b5c-8d6e-7f8091a2b3c4}:Editors";
const char kUserUID[] = "U:{98ca1422-0171-4d1d-8b84-8cdda4ab70ae}:anna";

std::string viewName(const std::string& table, bool inherited) {
  return table + (table.empty() ? "" : "/") + (inherited ? "*" : "") + kMarker + "$ViewItem";
}

// A role granting `names` in `catalog` (null: globally), listing also the
// catalogs of `listed`.
CRolePermissions roleGranting(const char* catalog, const std::vector<std::string>& names,
                              const std::vector<const char*>& listed = {}) {
  CNamedStringIDList permissions;
  int id = 1;
  CStdSet<int> global;
  for (const std::string& name : names) {
    if (catalog) {
      EXPECT_EQ(1, permissions.add(CXString(catalog), CXString(name.c_str()), id));
    } else {
      EXPECT_EQ(1, permissions.putNameEntry(CXString(name.c_str()), id));
      EXPECT_EQ(1, global.add(id));
    }
    ++id;
  }
  EXPECT_EQ(1, permissions.setGlobalObjectIDs(global));
  for (const char* other : listed) {
    CStdSet<int>* set = nullptr;
    EXPECT_EQ(1, permissions.getIDList(CXString(other), &set));
  }
  return CRolePermissions(CXString(kEditorUID), permissions);
}

TEST(RolePermissions, RolesAndListsOfRolesReadBackFromTheirPacks) {
  CRolesPermissions roles;
  ASSERT_EQ(1, roles.add(roleGranting("Photos", {"$OpenCatalog", viewName("AssetRecords", false)})));
  ASSERT_EQ(1, roles.add(roleGranting(nullptr, {"$ViewItem"}, {kAllCatalogsKey})));
  // Roles are kept side by side, duplicates too, and a list added to
  // itself doubles once.
  ASSERT_EQ(1, roles.add(roles));
  ASSERT_EQ(4u, roles.countRoles());

  CInterfacePtr<IPack> pack;
  ASSERT_EQ(1, roles.toPack(&pack)) << takeError();
  CRolesPermissions read;
  ASSERT_EQ(1, read.initialize(pack)) << takeError();
  ASSERT_EQ(4u, read.countRoles());
  for (unsigned i = 0; i < 4; ++i) {
    CRolePermissions written, back;
    ASSERT_EQ(1, roles.getIndRole(i, &written));
    ASSERT_EQ(1, read.getIndRole(i, &back));
    EXPECT_EQ(kEditorUID, utf8Of(back.getRoleUID()));
    EXPECT_EQ(describe(written.permissions()), describe(back.permissions()));
  }
  CRolePermissions beyond;
  EXPECT_EQ(0, read.getIndRole(4, &beyond));
  takeError();
  // Reading again appends.
  ASSERT_EQ(1, read.initialize(pack));
  EXPECT_EQ(8u, read.countRoles());
  ASSERT_EQ(1, read.removeAll());
  EXPECT_EQ(0u, read.countRoles());
}

TEST(RolePermissions, ARolePackNeedsItsIDAndPermissions) {
  CInterfacePtr<IPack> pack;
  ASSERT_EQ(1, roleGranting("A", {"$OpenCatalog"}).toPack(&pack));
  for (u32 missing : {"RUID"_4cc, "Perm"_4cc}) {
    CInterfacePtr<IPack> copy;
    ASSERT_EQ(kcomSuccess, pack->createCopy(&copy));
    ASSERT_EQ(kcomSuccess, copy->deleteItem(missing));
    CRolePermissions role;
    EXPECT_EQ(0, role.initialize(copy)) << std::hex << missing;
    EXPECT_NE(0u, takeError());
    // A list of roles stops at the one that cannot be read.
    CInterfacePtr<IPack> list = listPack();
    ASSERT_EQ(kcomSuccess, list->appendPack(pack));
    ASSERT_EQ(kcomSuccess, list->appendPack(copy));
    ASSERT_EQ(kcomSuccess, list->appendPack(pack));
    CRolesPermissions roles;
    EXPECT_EQ(0, roles.initialize(list));
    EXPECT_EQ(1u, roles.countRoles());
    takeError();
  }
}

TEST(RolePermissions, AGlobalNameCountsOnlyInTheCatalogsTheRoleLists) {
  const CRolePermissions global = roleGranting(nullptr, {"$OpenCatalog"}, {"Photos"});
  const CRolePermissions everywhere = roleGranting(kAllCatalogsKey, {"$OpenCatalog"});
  const CRolePermissions inPhotos = roleGranting("Photos", {"$OpenCatalog"});
  const struct {
    const CRolePermissions* role;
    const char* catalog;
    int catalogAnswer;
    int catalogOrGlobalAnswer;
  } cases[] = {
      {&global, "Photos", 1, 1},      {&global, "Archive", 0, 0}, {&global, "", 0, 1},
      {&everywhere, "Archive", 1, 1}, {&everywhere, "", 1, 0},    {&inPhotos, "Photos", 1, 1},
      {&inPhotos, "Archive", 0, 0},
  };
  for (const auto& c : cases) {
    int granted = -1;
    ASSERT_EQ(1, c.role->hasCatalogPermission(CXString(c.catalog), CXString("$OpenCatalog"), &granted));
    EXPECT_EQ(c.catalogAnswer, granted) << describe(c.role->permissions()) << " in '" << c.catalog << "'";
    ASSERT_EQ(1, c.role->canOpenCatalog(CXString(c.catalog), &granted));
    EXPECT_EQ(c.catalogAnswer, granted);
    ASSERT_EQ(1, c.role->hasCatalogOrGlobalPermission(CXString(c.catalog), CXString("$OpenCatalog"), &granted));
    EXPECT_EQ(c.catalogOrGlobalAnswer, granted) << describe(c.role->permissions()) << " in '" << c.catalog << "'";
  }
}

TEST(RolePermissions, ViewingAllOfATableIsGrantedOnItOrInheritedFromAboveIt) {
  const struct {
    std::vector<std::string> granted;
    const char* table;
    int expected;
  } cases[] = {
      {{viewName("", true)}, "AssetRecords", 1},
      {{viewName("AssetRecords", false)}, "AssetRecords", 1},
      {{viewName("AssetRecords", true)}, "AssetRecords", 0},
      {{viewName("AssetRecords", true)}, "AssetRecords/Versions", 1},
      {{viewName("AssetRecords", false)}, "AssetRecords/Versions", 0},
      {{viewName("AssetRecords/Versions", true)}, "AssetRecords/Versions", 0},
      {{viewName("", true)}, "AssetRecords/Versions/Notes", 1},
      {{viewName("Categories", true)}, "AssetRecords/Versions", 0},
      {{}, "AssetRecords", 0},
      // An empty table tests the plain name once and stops.
      {{viewName("", false)}, "", 1},
      {{viewName("", true)}, "", 0},
  };
  for (const auto& c : cases) {
    const CRolePermissions role = roleGranting("Photos", c.granted);
    EXPECT_EQ(c.expected, role.canViewAll(CXString("Photos"), CXString(c.table)))
        << describe(role.permissions()) << " on " << c.table;
    EXPECT_EQ(1 - c.expected, role.hasViewPermissionQueryForCatalog(CXString("Photos"), CXString(c.table)));
    EXPECT_EQ(0, role.canViewAll(CXString("Archive"), CXString(c.table)));
  }
}

TEST(RolePermissions, WithoutViewingAllARoleSeesTheRecordsNamingItOrTheUser) {
  const CRolePermissions viewer = roleGranting("Photos", {viewName("", true)});
  CInterfacePtr<IQuery> none;
  ASSERT_EQ(1, viewer.getViewPermissionQueryForCatalog(CXString("Photos"), CXString("AssetRecords"), CXString(kUserUID),
                                                       &none));
  EXPECT_FALSE(none);

  const CRolePermissions nobody = roleGranting("Photos", {});
  CInterfacePtr<IQuery> query;
  ASSERT_EQ(1, nobody.getViewPermissionQueryForCatalog(CXString("Photos"), CXString("AssetRecords"), CXString(kUserUID),
                                                       &query))
      << takeError();
  ASSERT_TRUE(query);
  CXString table;
  ASSERT_EQ(kcomSuccess, query->getTable(&table));
  EXPECT_EQ("AssetRecords", utf8Of(table));
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, query->countConditions(&count));
  ASSERT_EQ(2u, count);
  for (unsigned i = 0; i < count; ++i) {
    tQueryBoolOperation op = kQueryAnd;
    unsigned field = 0, type = 0, length = 0;
    tQueryFindOperation find = kQueryFindEqual;
    ASSERT_EQ(kcomSuccess, query->getCondition(i, &op, &field, nullptr, &find, &type, nullptr, &length, nullptr));
    std::vector<unsigned short> units(length / 2 + 1);
    ASSERT_EQ(kcomSuccess, query->getCondition(i, nullptr, nullptr, nullptr, nullptr, nullptr,
                                               reinterpret_cast<unsigned char*>(units.data()), &length, nullptr));
    EXPECT_EQ(kQueryOr, op);
    EXPECT_EQ(kRecordPermissionsField, field);
    EXPECT_EQ(kQueryFindContains, find);
    EXPECT_EQ(i == 0 ? kEditorUID : kUserUID, utf8Of(CXString(units.data())));
  }
}

}  // namespace
