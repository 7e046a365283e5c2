// The set-list filters (SetListFilters.h) on hand-built lists: what the
// read filter drops, the older form of permission templates that clients
// before version 8 get, the writing of a list at the places of its stored
// sets, and the synchronisation of a saved list under the set permissions.

#include <gtest/gtest.h>

#include "CInterfacePtr.h"
#include "CPermissions.h"
#include "CUtils.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "TestErrors.h"
#include "options/OptionsTestSupport.h"
#include "options/SetListFilters.h"

namespace {

const char kTemplateEditorUID[] = "U:{6e1f0c3a-7b2d-4e8f-9a61-0c2d3e4f5a6b}:editor";
const char kTemplatePrintersUID[] = "R:{7e1f0c3a-7b2d-4e8f-9a61-0c2d3e4f5a6b}:printers";

CInterfacePtr<IPack> unnamedSet(int value) {
  CInterfacePtr<IPack> set = recordPack();
  set->putLong("Valu"_4cc, value);
  return set;
}

TEST(SetListFiltersTest, TheReadFilterDropsTheSetsTheUserMayNotSeeInAServerOnly) {
  CInterfacePtr<IUserContext> clerk = clerkContext();
  auto fiveSets = [] {
    return setListOf({namedSet("Portraits", 1), namedSet("Landscapes", 2), unnamedSet(3), namedSet("Landscapes", 4),
                   namedSet("Portraits", 5)});
  };
  CInterfacePtr<IPack> outside = fiveSets();
  ASSERT_EQ(1, applyReadPermissionsSetList(clerk, "RCVW"_4cc, outside)) << takeError();
  EXPECT_EQ("Portraits=1 Landscapes=2 -=3 Landscapes=4 Portraits=5", describeSets(outside));

  const ServerProcessScope server;
  CInterfacePtr<IPack> list = fiveSets();
  ASSERT_EQ(1, applyReadPermissionsSetList(clerk, "RCVW"_4cc, list)) << takeError();
  EXPECT_EQ("Portraits=1 -=3 Portraits=5", describeSets(list));

  // Module preferences are never filtered, whatever their sets are named.
  CInterfacePtr<IPack> bundle = recordPack();
  bundle->putPack("RCVW"_4cc, fiveSets());
  bundle->putPack("MoPr"_4cc, fiveSets());
  ASSERT_EQ(1, applyReadPermissions(clerk, bundle)) << takeError();
  CInterfacePtr<IPack> views;
  CInterfacePtr<IPack> modules;
  ASSERT_EQ(kcomSuccess, bundle->getPack("RCVW"_4cc, &views));
  ASSERT_EQ(kcomSuccess, bundle->getPack("MoPr"_4cc, &modules));
  EXPECT_EQ("Portraits=1 -=3 Portraits=5", describeSets(views));
  EXPECT_EQ("Portraits=1 Landscapes=2 -=3 Landscapes=4 Portraits=5", describeSets(modules));
}

// A permission pack in which `holder` is assigned each of `names`.
CInterfacePtr<IPack> permissionsOf(const char* holder, std::initializer_list<const char*> names) {
  CPermissions permissions;
  EXPECT_EQ(1, permissions.initialize(CXString(), recordPack()));
  for (const char* name : names) {
    EXPECT_EQ(1, permissions.addAssignmentRemovement(CXString(holder), "Perm"_4cc, CXString(name)));
  }
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(1, permissions.getPack(&pack));
  return pack;
}

CInterfacePtr<IPack> tablePermissions(const char* table, const char* holder, const char* name) {
  CInterfacePtr<IPack> pack = permissionsOf(holder, {name});
  pack->putString("TNam"_4cc, CXString(table));
  return pack;
}

// A current-form template: the editor may modify records, the printers
// role may view categories; catalog-wide, the editor may view items.
CInterfacePtr<IPack> permissionTemplate(const char* name, int isDefault, bool withCategories) {
  CInterfacePtr<IPack> tables = listPack();
  tables->appendPack(tablePermissions("AssetRecords", kTemplateEditorUID, "$ModifyItem"));
  if (withCategories) tables->appendPack(tablePermissions("Categories", kTemplatePrintersUID, "$ViewItem"));
  CInterfacePtr<IPack> made = permissionsOf(kTemplateEditorUID, {"$ViewItem"});
  made->putPack("TbSp"_4cc, tables);
  made->putString("SNam"_4cc, CXString(name));
  made->putLong("IDEF"_4cc, isDefault);
  return made;
}

// What the older form of a template grants, as "holder:permission" pairs.
std::string grantsOf(IPack* older) {
  CPermissions permissions;
  EXPECT_EQ(1, permissions.initialize(CXString(), older));
  std::string text;
  const std::pair<const char*, const char*> asked[] = {
      {kTemplateEditorUID, "$ModifyRecords"}, {kTemplateEditorUID, "$ViewRecords"},    {kTemplateEditorUID, "$ViewCategories"},
      {kTemplatePrintersUID, "$ViewCategories"}, {kTemplateEditorUID, "$ModifyItem"},
  };
  for (const auto& [holder, permission] : asked) {
    if (permissions.hasPermission(CXString(holder), CXString(permission))) {
      text += std::string(holder == kTemplateEditorUID ? "editor:" : "printers:") + permission + " ";
    }
  }
  uerResetError();
  return text;
}

TEST(SetListFiltersTest, ClientsBeforeVersion8GetTemplatesInTheOlderFormAtTheirPlaces) {
  struct tCase {
    unsigned version;
    bool changed;
  };
  for (const tCase& each : {tCase{0x80502, false}, tCase{0x7FFFF, true}}) {
    SCOPED_TRACE(each.version);
    FakeUserInfo user;
    user.version = each.version;
    const SessionScope session(&user);
    CInterfacePtr<IPack> list = setListOf({permissionTemplate("Editors", 0, true), permissionTemplate("Staff", 1, true)});
    const std::string before = xmlOf(list);
    int changed = -1;
    ASSERT_EQ(1, makeSetListOfTypeCompatibleToClient(nullptr, "PeTL"_4cc, list, &changed)) << takeError();
    EXPECT_EQ(each.changed, changed == 1);
    if (!each.changed) {
      EXPECT_EQ(before, xmlOf(list));
      continue;
    }
    EXPECT_EQ("Editors=-1 Staff=-1", describeSets(list));
    CInterfacePtr<IPack> second;
    int isDefault = 0;
    ASSERT_EQ(kcomSuccess, list->getIndPack(1, &second));
    ASSERT_EQ(kcomSuccess, second->getLong("IDEF"_4cc, &isDefault));
    EXPECT_EQ(1, isDefault);
    int hasTables = 1;
    second->hasKey("TbSp"_4cc, &hasTables);
    EXPECT_EQ(0, hasTables);
    EXPECT_EQ("editor:$ModifyRecords printers:$ViewCategories ", grantsOf(second));
  }
}

TEST(SetListFiltersTest, ATemplateWithoutCategoryTablePermissionsTakesThemFromTheWholeTemplate) {
  CInterfacePtr<IPack> older;
  ASSERT_EQ(1, makePermissionTemplateCompatibleToClient(permissionTemplate("Editors", 0, false), &older))
      << takeError();
  EXPECT_EQ("editor:$ModifyRecords editor:$ViewCategories ", grantsOf(older));
  // Without a name or default flag there is no older form.
  CInterfacePtr<IPack> nameless = permissionsOf(kTemplateEditorUID, {"$ViewItem"});
  EXPECT_EQ(0, makePermissionTemplateCompatibleToClient(nameless, &older));
  EXPECT_NE(0u, takeError());
}

TEST(SetListFiltersTest, WritingAListReplacesOnlyTheSetsTheTreeHolds) {
  CInterfacePtr<IPack> tree = recordPack();
  CInterfacePtr<IPack> shared = recordPack();
  shared->putPack("AHST"_4cc, setListOf({namedSet("A", 1), namedSet("C", 3)}));
  tree->putPack("SSET"_4cc, shared);
  ASSERT_EQ(1, setOptionsPackSetList(tree, CXString("/SSET/AHST"),
                                     setListOf({namedSet("A", 10), namedSet("B", 20), unnamedSet(30)})))
      << takeError();
  CInterfacePtr<IPack> list;
  ASSERT_EQ(1, CUtils::getOptionsPackByPath(tree, CXString("/SSET/AHST"), &list));
  EXPECT_EQ("A=10 C=3", describeSets(list));
}

TEST(SetListFiltersTest, SynchronisingKeepsTheStoredStateOfEveryRefusedSet) {
  const ServerProcessScope server;
  CInterfacePtr<IUserContext> clerk = clerkContext();
  CInterfacePtr<IPack> stored = setListOf({namedSet("Portraits", 1), namedSet("Landscapes", 2)});
  // Portraits may be changed; Landscapes is not visible; Night may not be
  // created.
  CInterfacePtr<IPack> saved =
      setListOf({namedSet("Portraits", 10), namedSet("Night", 30), namedSet("Landscapes", 20), unnamedSet(40)});
  ASSERT_EQ(1, synchronizeSetList(clerk, stored, saved, "RCVW"_4cc, true)) << takeError();
  EXPECT_EQ("Landscapes=2 Portraits=10", describeSets(stored));
  // The caller's own sets are managed under one permission it lacks.
  CInterfacePtr<IPack> own = setListOf({namedSet("Portraits", 1)});
  ASSERT_EQ(1, synchronizeSetList(clerk, own, saved, "RCVW"_4cc, false)) << takeError();
  EXPECT_EQ("Portraits=1", describeSets(own));
  // Without a context everything is allowed.
  ASSERT_EQ(1, synchronizeSetList(nullptr, stored, saved, "RCVW"_4cc, true)) << takeError();
  EXPECT_EQ("Portraits=10 Night=30 Landscapes=20", describeSets(stored));
}

}  // namespace
