// The granted-name lists of roles and users (NamedStringIDList.h): their two
// pack forms, what reading them keeps and replaces, the tests, and the
// merges that build a user's rights from his roles.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CPackUtils.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "options/NamedStringIDList.h"
#include "options/RoleTestSupport.h"

namespace {

// Builds granted-name lists from small tables, then packs, reads, copies and merges them and
// compares the results, mostly as the one-line text of describe. A list has three parts that must
// stay in step: a table from names to IDs, a set of global IDs, and a set of IDs for each catalog.
// A name counts as granted in a place when its ID is in that place's set. listOf fills such lists,
// granted asks them, and merged builds a user's list from roles with two calls for each role.
struct tGrant {
  const char* catalog;  // null: global
  const char* name;
  int id;
};

CNamedStringIDList listOf(const std::vector<tGrant>& grants) {
  CNamedStringIDList list;
  for (const tGrant& grant : grants) {
    if (grant.catalog) {
      EXPECT_EQ(1, list.add(CXString(grant.catalog), CXString(grant.name), grant.id));
    } else {
      // add serves catalogs, so a global grant takes three steps. The new ID joins a set that
      // already has the earlier ones, and the whole set is handed back: with 1 present, adding 2
      // passes 1 and 2.
      CStdSet<int> global = list.globalIDs();
      EXPECT_EQ(1, list.putNameEntry(CXString(grant.name), grant.id));
      EXPECT_EQ(1, global.add(grant.id));
      EXPECT_EQ(1, list.setGlobalObjectIDs(global));
    }
  }
  return list;
}

int granted(const CNamedStringIDList& list, const char* catalog, const char* name) {
  // Starts at a value that is no answer, so a call that succeeds without writing its result shows
  // up as -1 and not as a plain 0.
  int answer = -1;
  EXPECT_EQ(1, catalog ? list.hasName(CXString(catalog), CXString(name), &answer)
                       : list.hasGlobalName(CXString(name), &answer));
  return answer;
}

// Later tests pick entries 1 and 2 by index, so add new lists at the end.
const std::vector<std::vector<tGrant>> kLists = {
    {},
    {{nullptr, "$OpenCatalog", 12}, {"Photos", "$ViewItem", 13}, {"Photos", "$OpenCatalog", 12}},
    // Made-up negative IDs, a catalog without names and the all-catalogs key.
    {{kAllCatalogsKey, "$ViewItem", -2}, {"Empty", "$Unused", -3}, {nullptr, "$BackupAdmin", 40}},
};

TEST(NamedStringIDList, BothPackFormsReadBackToAnEqualList) {
  for (const auto& grants : kLists) {
    CNamedStringIDList list = listOf(grants);
    // A catalog whose set holds nothing stays listed.
    CStdSet<int>* empty = nullptr;
    // Asking for an unknown catalog creates its set, and the pointer leads into the list: a later
    // test adds an ID through it.
    ASSERT_EQ(1, list.getIDList(CXString("Nothing"), &empty));
    SCOPED_TRACE(describe(list));

    CInterfacePtr<IPack> listForm, properties;
    ASSERT_EQ(1, list.toPack(&listForm)) << takeError();
    CNamedStringIDList fromList;
    ASSERT_EQ(1, fromList.initialize(listForm)) << takeError();
    EXPECT_EQ(describe(list), describe(fromList));

    // The properties form is put together from the three parts of the list, which are passed
    // separately.
    ASSERT_EQ(1, CNamedStringIDList::buildProperties(list.names(), &list.globalIDs(), &list.catalogs(), &properties));
    CNamedStringIDList fromProperties;
    ASSERT_EQ(1, CNamedStringIDList::readProperties(properties, &fromProperties)) << takeError();
    EXPECT_EQ(describe(list), describe(fromProperties));
    // 'Glob' only for a global set that holds something.
    EXPECT_EQ(list.countGlobalNames() != 0, packHasKey(properties, "Glob"_4cc) == 1);
  }
}

TEST(NamedStringIDList, PropertiesWithoutAGlobalSetOrCatalogsLeaveThemOut) {
  const CNamedStringIDList list = listOf(kLists[1]);
  CInterfacePtr<IPack> pack;
  // A null pointer leaves a part out of the pack. A pointer to an empty catalog table does not, as
  // the second call shows.
  ASSERT_EQ(1, CNamedStringIDList::buildProperties(list.names(), nullptr, nullptr, &pack));
  EXPECT_EQ(1, packHasKey(pack, "Name"_4cc));
  EXPECT_EQ(0, packHasKey(pack, "Glob"_4cc));
  EXPECT_EQ(0, packHasKey(pack, "Cata"_4cc));
  // An empty catalog table is written all the same.
  const tCatalogTable none;
  ASSERT_EQ(1, CNamedStringIDList::buildProperties(list.names(), nullptr, &none, &pack));
  EXPECT_EQ(1, packHasKey(pack, "Cata"_4cc));
}

TEST(NamedStringIDList, ReadingPropertiesReplacesTheGlobalSetAndOnlyTheCatalogsNamed) {
  const struct {
    const char* what;
    CInterfacePtr<IPack> pack;
    std::string expected;
  } cases[] = {
      {"names only: the global set empties, the catalogs stay", propertiesPack({{7, "$New"}}),
       "names $New=7 $Old=1 $Two=2 | global  | A{1} B{2}"},
      {"a new global set and one catalog without IDs",
       propertiesPack({{1, "$Old"}}, std::vector<int>{2}, tCatalogIDs{{"A", {}}}),
       "names $Old=1 $Two=2 | global 2 | A{} B{2}"},
      {"a name under another ID replaces its ID; a new catalog",
       propertiesPack({{5, "$Two"}}, std::vector<int>{5}, tCatalogIDs{{"C", {5}}}),
       "names $Old=1 $Two=5 | global 5 | A{1} B{2} C{5}"},
  };
  for (const auto& c : cases) {
    // Each case starts from $Old=1 and $Two=2, global 1, A{1} and B{2}. In the last one $Two moves
    // to ID 5, while B is not in the pack and keeps 2, an ID that no name has any more.
    CNamedStringIDList list = listOf({{nullptr, "$Old", 1}, {"A", "$Old", 1}, {"B", "$Two", 2}});
    ASSERT_EQ(1, CNamedStringIDList::readProperties(c.pack, &list)) << c.what << " " << takeError();
    EXPECT_EQ(c.expected, describe(list)) << c.what;
  }
}

TEST(NamedStringIDList, PacksWithoutARequiredItemFail) {
  CInterfacePtr<IPack> noNames = recordPack();
  // A record with global IDs but no name table: the names are the one part that must be present.
  putIDs(noNames, "Glob"_4cc, {1});
  CNamedStringIDList list;
  EXPECT_EQ(0, CNamedStringIDList::readProperties(noNames, &list));
  EXPECT_NE(0u, takeError());

  CInterfacePtr<IPack> unnamedCatalog = propertiesPack({{1, "$A"}});
  CInterfacePtr<IPack> catalogs = listPack();
  // The names are complete here and the catalog's record has IDs but no name, so the failure comes
  // from that record alone.
  CInterfacePtr<IPack> entry = recordPack();
  putIDs(entry, "CObj"_4cc, {1});
  ASSERT_EQ(kcomSuccess, catalogs->appendPack(entry));
  ASSERT_EQ(kcomSuccess, unnamedCatalog->putPack("Cata"_4cc, catalogs));
  EXPECT_EQ(0, CNamedStringIDList::readProperties(unnamedCatalog, &list));
  EXPECT_NE(0u, takeError());

  // Each round starts from a complete pack and removes a single item, so every one of the three is
  // proved to be required by itself.
  for (u32 missing : {"PStr"_4cc, "CLst"_4cc, "CKey"_4cc}) {
    CInterfacePtr<IPack> pack = listFormPack({{1, "$A"}}, {{"A", {1}}}, {1});
    ASSERT_EQ(kcomSuccess, pack->deleteItem(missing));
    CNamedStringIDList read;
    EXPECT_EQ(0, read.initialize(pack)) << std::hex << missing;
    EXPECT_NE(0u, takeError());
  }
}

TEST(NamedStringIDList, TheListFormAddsToWhatTheListHolds) {
  CNamedStringIDList list = listOf({{nullptr, "$Old", 1}, {"A", "$Old", 1}});
  // Unlike the properties form, this one unites the sets: global 1 and 3, A with 1 and 3, and B
  // new. Names follow the pack: $Old moves from 1 to 3 and $New takes 1, so the 1 already in the
  // sets now stands for $New.
  ASSERT_EQ(1, list.initialize(listFormPack({{1, "$New"}, {3, "$Old"}}, {{"A", {3}}, {"B", {1}}}, {3})));
  EXPECT_EQ("names $New=1 $Old=3 | global 1 3 | A{1 3} B{1}", describe(list));
  // Read twice, nothing doubles.
  ASSERT_EQ(1, list.initialize(listFormPack({{1, "$New"}, {3, "$Old"}}, {{"A", {3}}, {"B", {1}}}, {3})));
  EXPECT_EQ("names $New=1 $Old=3 | global 1 3 | A{1 3} B{1}", describe(list));
}

TEST(NamedStringIDList, TestsFindNamesOnlyWhereTheirIDsAreGranted) {
  CNamedStringIDList list = listOf({{nullptr, "$Global", 1}, {"A", "$InA", 2}, {kAllCatalogsKey, "$Everywhere", 3}});
  // An ID whose name is missing is never found.
  CStdSet<int>* a = nullptr;
  ASSERT_EQ(1, list.getIDList(CXString("A"), &a));
  ASSERT_EQ(1, a->add(99));
  // Each place answers for itself. A global grant is not seen in a catalog, nor a catalog's grant
  // globally, and the all-catalogs key is treated like any other catalog name: $Everywhere is
  // found under the key but not in A.
  const struct {
    const char* catalog;
    const char* name;
    int expected;
  } cases[] = {
      {nullptr, "$Global", 1},
      {nullptr, "$InA", 0},
      {"A", "$InA", 1},
      {"A", "$Global", 0},
      {"B", "$InA", 0},
      {"A", "$Everywhere", 0},
      {kAllCatalogsKey, "$Everywhere", 1},
      {"A", "$Unknown", 0},
      {nullptr, "$Unknown", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, granted(list, c.catalog, c.name)) << (c.catalog ? c.catalog : "global") << " " << c.name;

  // Looks through the catalogs alone: $Global is granted, but only globally, and so gives 0.
  for (const auto& [name, expected] :
       std::vector<std::pair<const char*, int>>{{"$InA", 1}, {"$Everywhere", 1}, {"$Global", 0}, {"$Unknown", 0}}) {
    int answer = -1;
    ASSERT_EQ(1, list.hasNameInAnyCatalog(CXString(name), &answer));
    EXPECT_EQ(expected, answer) << name;
  }
  EXPECT_EQ(1, list.hasCatalog(CXString("A")));
  EXPECT_EQ(0, list.hasCatalog(CXString("B")));
  // A and the all-catalogs key. The questions about B above did not create it.
  EXPECT_EQ(2u, list.countCatalogs());
  // Counts IDs and not names: A holds 2 and the nameless 99, although the name set read below has
  // just $InA.
  EXPECT_EQ(2u, list.countNames(CXString("A")));
  EXPECT_EQ(0u, list.countNames(CXString("B")));
  EXPECT_EQ(1u, list.countGlobalNames());

  CStdSet<CXString> names;
  // Put in beforehand to show that the getters empty the set they are given before filling it.
  ASSERT_EQ(1, names.add(CXString("stale")));
  ASSERT_EQ(1, list.getNamesForCatalog(CXString("A"), &names));
  EXPECT_EQ("$InA", namesText(names));
  ASSERT_EQ(1, list.getNamesForCatalog(CXString("B"), &names));
  EXPECT_EQ("", namesText(names));
  ASSERT_EQ(1, list.getGlobalNames(&names));
  EXPECT_EQ("$Global", namesText(names));
  ASSERT_EQ(1, list.getCatalogNames(&names));
  EXPECT_EQ("$ACCESS_ALL_CATALOGS{40AFC8FD-1962-4705-A66C-9C0C3947C0DA} A", namesText(names));
}

// The authentication component merges each role of a user into the user's
// list with addGlobalIDs and then addCatalogIDsAndMergeGlobalIDs.
CNamedStringIDList merged(const std::vector<CNamedStringIDList>& roles) {
  CNamedStringIDList user;
  for (const CNamedStringIDList& role : roles) {
    EXPECT_EQ(1, user.addGlobalIDs(role));
    // Besides the role's catalog sets, this puts its global IDs into each catalog the role lists.
    // A role with global 4 and Photos{5} gives the user Photos{4 5}.
    EXPECT_EQ(1, user.addCatalogIDsAndMergeGlobalIDs(role));
  }
  return user;
}

TEST(NamedStringIDList, ARolesGlobalNamesCountInExactlyTheCatalogsItLists) {
  // The role lists Photos with ID 5 and, below, Archive without IDs. Being listed is enough, so
  // its global 4 reaches both, and Archive ends as {4}.
  CNamedStringIDList editor = listOf({{nullptr, "$ViewItem", 4}, {"Photos", "$ModifyItem", 5}});
  CStdSet<int>* archive = nullptr;
  ASSERT_EQ(1, editor.getIDList(CXString("Archive"), &archive));
  CNamedStringIDList everywhere = listOf({{nullptr, "$Export", 6}});
  ASSERT_EQ(1, everywhere.getIDList(CXString(kAllCatalogsKey), &archive));

  // A catalog only the user's own list has receives nothing.
  CNamedStringIDList user = listOf({{"Own", "$Own", 1}});
  for (const CNamedStringIDList& role : {editor, everywhere}) {
    ASSERT_EQ(1, user.addGlobalIDs(role));
    ASSERT_EQ(1, user.addCatalogIDsAndMergeGlobalIDs(role));
  }
  EXPECT_EQ(
      "names $Export=6 $ModifyItem=5 $Own=1 $ViewItem=4 | global 4 6 | "
      "$ACCESS_ALL_CATALOGS{40AFC8FD-1962-4705-A66C-9C0C3947C0DA}{6} Archive{4} Own{1} Photos{4 5}",
      describe(user));
  EXPECT_EQ(1, granted(user, "Photos", "$ViewItem"));
  EXPECT_EQ(1, granted(user, "Archive", "$ViewItem"));
  // The user does hold $ViewItem globally, but no role lists Other, so the name does not count
  // there.
  EXPECT_EQ(0, granted(user, "Other", "$ViewItem"));
  EXPECT_EQ(0, granted(user, "Own", "$ViewItem"));
  EXPECT_EQ(1, granted(user, kAllCatalogsKey, "$Export"));
}

TEST(NamedStringIDList, TwoRolesNamingOnePermissionKeepTheFirstID) {
  // IDs are translated by name. The first role fixes $OpenCatalog at 12, so the second role's 30
  // becomes 12 in B; a 30 left there would belong to no name.
  const CNamedStringIDList user =
      merged({listOf({{nullptr, "$OpenCatalog", 12}, {"A", "$OpenCatalog", 12}}), listOf({{"B", "$OpenCatalog", 30}})});
  EXPECT_EQ("names $OpenCatalog=12 | global 12 | A{12} B{12}", describe(user));
}

// Fifty roles of 200 names each, each sharing half its names with the
// next under other IDs, half of them global and half in one of five
// catalogs: the merged list holds every name once under the ID of the
// first role that named it, and grants it in each catalog of every role
// that had it.
TEST(NamedStringIDList, FiftyRolesOfTwoHundredNamesMergeLikeTheirUnion) {
  constexpr int kRoles = 50, kNames = 200;
  std::vector<CNamedStringIDList> roles(kRoles);
  std::map<std::string, int> firstIDs;
  std::map<std::string, std::set<std::string>> catalogsOf;  // name -> catalogs granting it
  std::set<std::string> global;
  for (int r = 0; r < kRoles; ++r) {
    const std::string catalog = "Catalog" + std::to_string(r % 5);
    std::vector<std::string> globalNames;
    // Role r covers the numbers from 100r to 100r + 199: role 0 has 0 to 199 and role 1 has 100 to
    // 299, so they share 100 to 199.
    for (int k = r * kNames / 2; k < r * kNames / 2 + kNames; ++k) {
      const std::string name = "$Permission" + std::to_string(k);
      // Different for each role, even for a shared name: $Permission100 is 100 in role 0 and 1100
      // in role 1.
      const int id = r * 1000 + k;
      // emplace leaves an existing entry alone, so the ID of the first role stays, which is the
      // rule the merge must follow.
      firstIDs.emplace(name, id);
      if (k % 2) {
        ASSERT_EQ(1, roles[r].add(CXString(catalog.c_str()), CXString(name.c_str()), id));
        catalogsOf[name].insert(catalog);
      } else {
        globalNames.push_back(name);
      }
    }
    CStdSet<int> ids;
    for (const std::string& name : globalNames) {
      // The prefix $Permission is 11 characters long, so the rest is the number k again, and the
      // ID equals the one computed above.
      ASSERT_EQ(1, roles[r].putNameEntry(CXString(name.c_str()), r * 1000 + std::stoi(name.substr(11))));
      ASSERT_EQ(1, ids.add(r * 1000 + std::stoi(name.substr(11))));
      global.insert(name);
      // The merge copies a role's global names into its catalogs, and each role here lists its
      // catalog through its odd numbers. The even, global names are therefore expected there too.
      catalogsOf[name].insert(catalog);
    }
    ASSERT_EQ(1, roles[r].setGlobalObjectIDs(ids));
  }
  const CNamedStringIDList user = merged(roles);

  // Fifty roles in steps of 100 reach number 5099, which makes 5100 names.
  ASSERT_EQ(firstIDs.size(), user.names().size());
  // Equal counts also show that a shared name did not bring a second ID into the global set.
  EXPECT_EQ(global.size(), user.countGlobalNames());
  for (const auto& [name, id] : firstIDs) {
    int merged = 0;
    ASSERT_EQ(1, user.names().get(CXString(name.c_str()), &merged));
    EXPECT_EQ(id, merged) << name;
    EXPECT_EQ(global.count(name) ? 1 : 0, granted(user, nullptr, name.c_str())) << name;
    // All five catalogs are asked for every name, so a grant in a catalog too many fails the test
    // as well as one that is lost.
    for (int c = 0; c < 5; ++c) {
      const std::string catalog = "Catalog" + std::to_string(c);
      EXPECT_EQ(catalogsOf[name].count(catalog) ? 1 : 0, granted(user, catalog.c_str(), name.c_str()))
          << name << " in " << catalog;
    }
  }
}

TEST(NamedStringIDList, CopiesAreDeepAndAssignmentReplaces) {
  const CNamedStringIDList source = listOf(kLists[2]);
  CNamedStringIDList copy(source);
  EXPECT_EQ(describe(source), describe(copy));
  // The source has the catalog Empty too, so a set shared between both lists would make the new
  // name show up in the source.
  ASSERT_EQ(1, copy.add(CXString("Empty"), CXString("$More"), 8));
  EXPECT_EQ(0, granted(source, "Empty", "$More"));

  CNamedStringIDList assigned = listOf({{"Gone", "$Gone", 1}, {nullptr, "$Gone", 1}});
  assigned = source;
  EXPECT_EQ(describe(source), describe(assigned));
  // Assigning a list to itself must not empty it before it is copied.
  assigned = assigned;
  EXPECT_EQ(describe(source), describe(assigned));
  ASSERT_EQ(1, assigned.removeAll());
  EXPECT_EQ("names | global  |", describe(assigned));
}

TEST(NamedStringIDList, TheListHelpersKeepKnownIDs) {
  tNameTable names;
  CStdSet<int> ids;
  ASSERT_EQ(1, addStringIdToList(CXString("$A"), 3, names, ids));
  // The name is known, so the 9 is dropped: the name keeps 3, and the set still has one ID.
  ASSERT_EQ(1, addStringIdToList(CXString("$A"), 9, names, ids));
  int id = 0;
  ASSERT_EQ(1, names.get(CXString("$A"), &id));
  EXPECT_EQ(3, id);
  EXPECT_EQ(1u, ids.size());
  EXPECT_EQ(1, hasPermission(CXString("$A"), names, ids));
  EXPECT_EQ(0, hasPermission(CXString("$B"), names, ids));

  CInterfacePtr<IPack> pack = recordPack();
  // The set still holds 3 and the pack has no CObj. Reading an absent array succeeds and leaves
  // the set empty.
  ASSERT_EQ(1, readObjectIDArray(pack, "CObj"_4cc, ids));
  EXPECT_EQ(0u, ids.size());
  // The second 5 collapses into the first and -1 is kept as an ordinary ID, which leaves two.
  putIDs(pack, "CObj"_4cc, {5, -1, 5});
  ASSERT_EQ(1, readObjectIDArray(pack, "CObj"_4cc, ids));
  EXPECT_EQ(2u, ids.size());

  CNamedStringIDList list = listOf({{nullptr, "$G", 1}, {"A", "$C", 2}});
  // A has a set already and gains the global 1 beside its 2, while B is created with 1 alone. The
  // global set itself stays as it was.
  ASSERT_EQ(1, copyGlobalPermissionsListsIntoCatalogPermissions(CXString("A"), list));
  ASSERT_EQ(1, copyGlobalPermissionsListsIntoCatalogPermissions(CXString("B"), list));
  EXPECT_EQ("names $C=2 $G=1 | global 1 | A{1 2} B{1}", describe(list));
}

}  // namespace
