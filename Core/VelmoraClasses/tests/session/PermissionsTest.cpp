// Permission sets (CPermissions.h) on real packs of OrvanComponents: names
// and holders, initialisation from catalog-wide and table-specific packs,
// templates and the current-user placeholder, and renaming, adding and
// removing permission names.

#include "CPermissions.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "CVelmora7DB.h"
#include "FourCharCode.h"
#include "IRefPack.h"
#include "ISessionContext.h"
#include "support/PackBytes.h"
#include "RefPack.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "scSessionContext.h"

namespace {

// The four-character codes are the keys of a permissions pack. 'Name' maps IDs to texts and holds
// permission names and assignees in one numbering. 'Perm' and '-Per' both map a permission's ID to
// a list of assignee IDs from that same table, the first for assignments, the second for removals.
// 'CNam' and 'CPer' form a second pair with a numbering of its own, so an ID means something only
// together with the name table of its pair.
constexpr u32 kName = "Name"_4cc;
constexpr u32 kPerm = "Perm"_4cc;
constexpr u32 kRemoval = "-Per"_4cc;
constexpr u32 kChildName = "CNam"_4cc;
constexpr u32 kChildPerm = "CPer"_4cc;

// EXPECT is used in the helpers that return a value because googletest's ASSERT macros return
// without one and compile only in void functions. A failed check is therefore reported, but the
// helper still runs on and returns.
CInterfacePtr<IPack> newRecord() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

// Gives null for a null pack, an absent key or a failing hasKey, and reports a test failure only
// when the key is there but cannot be read as a pack. Callers that change the nested record put it
// back under its key, so they don't depend on whether getPack hands out a copy.
CInterfacePtr<IPack> record(IPack* pack, u32 key) {
  CInterfacePtr<IPack> nested;
  int has = 0;
  if (pack && pack->hasKey(key, &has) == kcomSuccess && has) {
    EXPECT_EQ(kcomSuccess, pack->getPack(key, &nested));
  }
  return nested;
}

// A failing lookup counts as an absent key, and a null pack holds no keys.
bool hasKey(IPack* pack, u32 key) {
  int has = 0;
  return pack && pack->hasKey(key, &has) == kcomSuccess && has;
}

// The name table at `key` as ID -> text.
std::map<u32, std::string> namesOf(IPack* pack, u32 key = kName) {
  std::map<u32, std::string> names;
  CInterfacePtr<IPack> table = record(pack, key);
  unsigned count = 0;
  // A missing table yields an empty map, so comparisons with this result cannot tell an absent
  // table from an empty one.
  if (!table || table->countItems(&count) != kcomSuccess) return names;
  for (unsigned index = 0; index < count; ++index) {
    unsigned id = 0;
    CXString value;
    EXPECT_EQ(kcomSuccess, table->getIndKey(index, &id));
    EXPECT_EQ(kcomSuccess, table->getString(id, &value));
    names[id] = value.getUTF8String();
  }
  return names;
}

// Every ID list of the record at `key`, as permission ID -> IDs.
std::map<u32, std::vector<int>> listsOf(IPack* pack, u32 key) {
  std::map<u32, std::vector<int>> lists;
  CInterfacePtr<IPack> table = record(pack, key);
  unsigned count = 0;
  // As with the names, an absent record and an empty one both give an empty map.
  if (!table || table->countItems(&count) != kcomSuccess) return lists;
  for (unsigned index = 0; index < count; ++index) {
    unsigned id = 0, size = 0;
    EXPECT_EQ(kcomSuccess, table->getIndKey(index, &id));
    // The first call passes no buffer and only asks for the length; the second fills a vector of
    // that size. A list of length zero still gets its entry in the map, so it differs from a
    // permission without a list.
    EXPECT_EQ(kcomSuccess, table->getLongArray(id, nullptr, &size));
    std::vector<int> ids(size);
    EXPECT_EQ(kcomSuccess, table->getLongArray(id, ids.data(), &size));
    lists[id] = ids;
  }
  return lists;
}

// The call must succeed even if the permission is unknown or the set is empty; both show up as no
// holders. Copying into a std::set makes the comparison independent of the order in which the
// iterator delivers the texts.
std::set<std::string> holdersOf(CPermissions& set, const char* permission) {
  CStdSet<CXString> holders;
  EXPECT_EQ(1, set.getPermissionUsersAndRoles(CXString(permission), &holders));
  std::set<std::string> result;
  CStdSet<CXString>::CIterator it;
  holders.iterator(&it);
  for (CXString holder; it.next(&holder);) result.insert(holder.getUTF8String());
  return result;
}

// One call of addAssignmentRemovement. Leaving out the key makes the entry an assignment; kRemoval
// makes it a removal.
struct tEntry {
  const char* assignee;
  const char* permission;
  u32 key = kPerm;
};

// The order of the entries decides the IDs, since a name is numbered when it is first used, the
// permission before its assignee: {"U:{1}:ann", "$Edit"} on an empty set gives "P:$Edit" ID 0 and
// ann ID 1. A failing ASSERT leaves only this helper, and the calling test goes on.
void record(CPermissions* set, const std::vector<tEntry>& entries) {
  for (const tEntry& e : entries)
    ASSERT_EQ(1, set->addAssignmentRemovement(CXString(e.assignee), e.key, CXString(e.permission))) << e.assignee;
}

// A raw permissions pack: names by ID and the 'Perm' lists.
CInterfacePtr<IPack> rawPack(const std::map<u32, std::string>& names, const std::map<u32, std::vector<int>>& perm) {
  // Built without CPermissions so that a test can choose the IDs itself and write what the class
  // would not number that way, such as duplicate names or IDs at the top of the range. Nothing
  // adds the "P:" prefix here, so permission names must be given with it. Both records are stored
  // even when they are empty.
  CInterfacePtr<IPack> pack = newRecord(), table = newRecord(), lists = newRecord();
  for (const auto& [id, name] : names) EXPECT_EQ(kcomSuccess, table->putString(id, CXString(name.c_str())));
  // Each list is taken by copy, because the map is const and a reference would give only a const
  // int* to pass on.
  for (auto [id, ids] : perm) EXPECT_EQ(kcomSuccess, lists->putLongArray(id, ids.data(), unsigned(ids.size())));
  EXPECT_EQ(kcomSuccess, pack->putPack(kName, table));
  EXPECT_EQ(kcomSuccess, pack->putPack(kPerm, lists));
  return pack;
}

// The pairs run from the existing permission name to the new one. The names may be written without
// "P:", as replacePermissionStrings and addPermissionStrings find them either way in these tests.
CStdMap<CXString, CXString> mapOf(const std::vector<std::pair<const char*, const char*>>& pairs) {
  CStdMap<CXString, CXString> map;
  for (const auto& [from, to] : pairs) map.put(CXString(from), CXString(to));
  return map;
}

// With the default empty table name the set takes the whole pack, 'TbSp' included; a table name
// asks for that table's own set first.
CPermissions setOf(IPack* pack, const char* table = "") {
  CPermissions set;
  EXPECT_EQ(1, set.initialize(CXString(table), pack));
  return set;
}

// Table cases print as their names.
template <class tCase>
auto operator<<(std::ostream& os, const tCase& c) -> decltype(std::string(c.name), os) {
  // The comma in the return type makes it std::ostream&, but only if c.name can form a
  // std::string. Types without such a member, like tSameName, drop out of overload resolution
  // instead of failing to compile.
  return os << c.name;
}

// ---- Names and holders

struct tSameName {
  // Recorded and asked names go through the same prefixing, so either side may leave "P:" out.
  const char* recorded;
  const char* asked;
  bool holds;
};

class PermissionNames : public ::testing::TestWithParam<tSameName> {};

// The query has to return 0 without raising an error when the name is not in the table, so that
// callers can tell "no" from a failure by the thread's error.
TEST_P(PermissionNames, ThePrefixIsAddedOnlyWhenMissing) {
  const tSameName& c = GetParam();
  CPermissions set;
  record(&set, {{"U:{1}:ann", c.recorded}});
  EXPECT_EQ(c.holds ? 1 : 0, set.hasPermission(CXString("U:{1}:ann"), CXString(c.asked)));
  EXPECT_EQ(0u, takeError()) << "a missing name is an answer";
}

// The prefix test and the comparison are both exact. "p:x" does not start with "P:" and is stored
// as "P:p:x"; asking for "x" looks up "P:x" and misses it. A different case or a trailing space is
// likewise another name.
INSTANTIATE_TEST_SUITE_P(Cases, PermissionNames,
                         ::testing::Values(tSameName{"$Edit", "P:$Edit", true}, tSameName{"P:$Edit", "$Edit", true},
                                           tSameName{"$Edit", "$Edit", true}, tSameName{"p:x", "P:p:x", true},
                                           tSameName{"p:x", "x", false}, tSameName{"$Edit", "$edit", false},
                                           tSameName{"$Edit", "P:$Edit ", false}));

// The first entry numbers "P:$Edit" 0 and ann 1, and its repetition changes nothing. The role gets
// 2 and "P:p:x" gets 3. The removal reuses IDs 0 and 1 and goes into a list of its own, so ann
// stays in the assignment list of permission 0 as well.
TEST(PermissionsTest, NamesAreNumberedFromZeroAndEntriesAreKeptOnce) {
  CPermissions set;
  record(&set, {{"U:{1}:ann", "$Edit"},
                {"U:{1}:ann", "$Edit"},
                {"R:{2}:staff", "$Edit"},
                {"U:{1}:ann", "p:x"},
                {"U:{1}:ann", "$Edit", kRemoval}});
  IPack* pack = set.peekIPermissionsPack();
  EXPECT_EQ((std::map<u32, std::string>{{0, "P:$Edit"}, {1, "U:{1}:ann"}, {2, "R:{2}:staff"}, {3, "P:p:x"}}),
            namesOf(pack));
  EXPECT_EQ((std::map<u32, std::vector<int>>{{0, {1, 2}}, {3, {1}}}), listsOf(pack, kPerm));
  EXPECT_EQ((std::map<u32, std::vector<int>>{{0, {1}}}), listsOf(pack, kRemoval));
  // The key must be 'Perm' or '-Per'. Anything else, here the key of the name table itself, is
  // refused with error 2.
  EXPECT_EQ(0, set.addAssignmentRemovement(CXString("U:{1}:ann"), kName, CXString("$Edit")));
  EXPECT_EQ(2u, takeError()) << "only assignments and removals are recorded";
}

// Who holds "$Edit" in a set where ann and the role staff are assigned it,
// while bob and the role guests only had it removed.
struct tHolder {
  // Also becomes the suffix of the test's name through the generator lambda, so it has to be
  // unique within the table and made of letters and digits.
  const char* name;
  const char* uid;
  std::vector<const char*> roles;
  bool holds;
};

class PermissionHolders : public ::testing::TestWithParam<tHolder> {
 protected:
  // The user cy holds another permission, which shows that being named in the table is not enough:
  // the ID has to be in the list of the permission asked for.
  void SetUp() override {
    record(&set, {{"U:{1}:ann", "$Edit"},
                  {"R:{2}:staff", "$Edit"},
                  {"U:{3}:bob", "$Edit", kRemoval},
                  {"R:{4}:guests", "$Edit", kRemoval},
                  {"U:{5}:cy", "$View"}});
  }
  CPermissions set;
};

TEST_P(PermissionHolders, ByIDByUserContextAndForTheCurrentUser) {
  const tHolder& c = GetParam();
  const int expected = c.holds ? 1 : 0;
  FakeUserContext user(c.uid);
  user.roles = c.roles;
  EXPECT_EQ(expected, set.hasPermission(&user, CXString("$Edit")));
  // The overload that takes an ID knows nothing of roles. For the row ThroughARole it would see
  // only dan, who is assigned nothing himself, so rows with roles are asked through the user
  // context alone.
  if (c.roles.empty()) {
    EXPECT_EQ(expected, set.hasPermission(CXString(c.uid), CXString("$Edit")));
  }
  EXPECT_EQ(0, set.hasPermission(&user, CXString("$Missing")));

  // The current user is reached in three steps: the thread's session, its user information and the
  // context in that. The first two queries each lack one more step and must answer 0, even for a
  // user who holds the permission.
  EXPECT_EQ(0, set.currentUserHasPermission(CXString("$Edit"))) << "no session on the thread";
  FakeUserInfo info;
  // Locals end in reverse order, so the session scope closes before the information it points to,
  // and that before the user. Declaring them in another order would leave pointers to ended
  // objects.
  SessionScope session(&info);
  EXPECT_EQ(0, set.currentUserHasPermission(CXString("$Edit"))) << "user information without a context";
  info.setIUserContext(&user);
  EXPECT_EQ(expected, set.currentUserHasPermission(CXString("$Edit")));
}

// One assigned role is enough, wherever it stands in the list: dan is in guests, which has only a
// removal, and then in staff, which is assigned. A removal alone grants nothing, neither to a user
// nor through a role.
INSTANTIATE_TEST_SUITE_P(Cases, PermissionHolders,
                         ::testing::Values(tHolder{"AssignedUser", "U:{1}:ann", {}, true},
                                           tHolder{"RemovedUser", "U:{3}:bob", {}, false},
                                           tHolder{"UserOfOtherPermission", "U:{5}:cy", {}, false},
                                           tHolder{"Unknown", "U:{9}:dan", {}, false},
                                           tHolder{"ThroughARole", "U:{9}:dan", {"R:{4}:guests", "R:{2}:staff"}, true},
                                           tHolder{"RoleOnlyRemoved", "U:{3}:bob", {"R:{4}:guests"}, false}),
                         [](const ::testing::TestParamInfo<tHolder>& info) { return std::string(info.param.name); });

// Users and roles come back together as their full texts. bob has only a removal entry and is not
// listed, and an unknown permission gives an empty result without an error.
TEST(PermissionsTest, HoldersAreListedByTheirTexts) {
  CPermissions set;
  EXPECT_EQ(std::set<std::string>{}, holdersOf(set, "$Edit")) << "an empty set";
  record(&set, {{"U:{1}:ann", "$Edit"}, {"R:{2}:staff", "$Edit"}, {"U:{3}:bob", "$Edit", kRemoval}});
  EXPECT_EQ((std::set<std::string>{"R:{2}:staff", "U:{1}:ann"}), holdersOf(set, "$Edit"));
  EXPECT_EQ(std::set<std::string>{}, holdersOf(set, "$Missing"));
  EXPECT_EQ(0u, takeError());
}

TEST(PermissionsTest, ANameLongerThan512BytesCountsAsMissing) {
  // With its "U:" the first name has 256 characters, which is exactly 512 bytes at two bytes each;
  // the second has 257 characters and 514 bytes. The pair pins the limit from both sides.
  const std::string fits = "U:" + std::string(254, 'a'), tooLong = "U:" + std::string(255, 'b');
  CPermissions set = setOf(rawPack({{0, "P:$Edit"}, {1, fits}, {2, tooLong}}, {{0, {1, 2}}}));
  EXPECT_EQ(std::set<std::string>{fits}, holdersOf(set, "$Edit"));

  // Merging reads the names by the same limit, so the ID whose name is too long is skipped and
  // does not make the merge fail.
  CPermissions merged;
  record(&merged, {{"U:{1}:ann", "$View"}});
  ASSERT_EQ(1, merged.mergeTemplates(set));
  EXPECT_EQ(std::set<std::string>{fits}, holdersOf(merged, "$Edit"));
}

TEST(PermissionsTest, TheFirstOfEqualNamesIsFound) {
  // The std::map writes the names in rising order of ID, so 5 comes before 7. Only 7 has a list,
  // which lets the test see which of the two equal names is used.
  CInterfacePtr<IPack> pack = rawPack({{5, "P:$Edit"}, {2, "U:{1}:ann"}, {7, "P:$Edit"}}, {{7, {2}}});
  int found = 0;
  unsigned id = 0;
  ASSERT_EQ(1, findIdByName(pack, kName, CXString("P:$Edit"), &found, &id));
  EXPECT_EQ(1, found);
  EXPECT_EQ(5u, id);
  // A missing name table is reported as "not found" with a successful result, not as a failure.
  ASSERT_EQ(1, findIdByName(pack, kChildName, CXString("P:$Edit"), &found, &id));
  EXPECT_EQ(0, found) << "no such table";
  // Asked by IDs, assignee 2 does hold permission 7. Asked by name, "$Edit" resolves to ID 5,
  // which has no list, so the same user is not a holder.
  EXPECT_EQ(1, hasPermission(pack, 2, 7));
  CPermissions set = setOf(pack);
  EXPECT_EQ(0, set.hasPermission(CXString("U:{1}:ann"), CXString("$Edit"))) << "only the first name counts";
}

// A full name table takes no new name: the ID after 0xFFFFFFFF would be 0
// and hand name 0's assignees to the new one.
struct tFullTable {
  const char* name;
  // Returns the result of the method under test, which has to be 0 for each row.
  std::function<int(CPermissions&)> add;
};

class PermissionsFullNameTable : public ::testing::TestWithParam<tFullTable> {};

TEST_P(PermissionsFullNameTable, AddingANameFailsAndChangesNothing) {
  // A table counts as full when its highest ID is taken, not by the number of names: four entries
  // are enough here, although nearly all the numbers between them are free.
  const std::map<u32, std::string> names = {
      {0, "P:$Edit"}, {1, "U:{1}:ann"}, {0xFFFFFFFEu, "P:$View"}, {0xFFFFFFFFu, "U:{2}:bob"}};
  CPermissions set = setOf(rawPack(names, {{0, {1}}}));
  // Comparing the bytes of the whole pack also catches a half-done change, such as a new name
  // without its list entry.
  const std::vector<unsigned char> before = bytesOf(set.peekIPermissionsPack());
  EXPECT_EQ(0, GetParam().add(set));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(before, bytesOf(set.peekIPermissionsPack()));
}

// The rows reach the numbering by different ways: an unknown assignee for a known permission, an
// unknown permission for a known assignee, and a copy of an existing permission under a new name.
INSTANTIATE_TEST_SUITE_P(Cases, PermissionsFullNameTable,
                         ::testing::Values(tFullTable{"NewAssignee",
                                                      [](CPermissions& s) {
                                                        return s.addAssignmentRemovement(CXString("U:{3}:cy"), kPerm,
                                                                                         CXString("$Edit"));
                                                      }},
                                           tFullTable{"NewPermission",
                                                      [](CPermissions& s) {
                                                        return s.addAssignmentRemovement(CXString("U:{1}:ann"), kPerm,
                                                                                         CXString("$New"));
                                                      }},
                                           tFullTable{"AddedName",
                                                      [](CPermissions& s) {
                                                        CStdMap<CXString, CXString> added;
                                                        added.put(CXString("$Edit"), CXString("$Copy"));
                                                        return s.addPermissionStrings(added);
                                                      }}),
                         [](const ::testing::TestParamInfo<tFullTable>& info) { return std::string(info.param.name); });

TEST(PermissionsTest, ThePermissionAndItsAssigneeAreNumberedOrNeither) {
  // One ID is left, 0xFFFFFFFF, but the call needs two, for "P:$Edit" and for cy. Numbering the
  // first and then failing on the second would leave a permission name nobody asked for, so the
  // call must find out before it writes.
  CPermissions set = setOf(rawPack({{0xFFFFFFFEu, "U:{2}:bob"}}, {}));
  const std::vector<unsigned char> before = bytesOf(set.peekIPermissionsPack());
  EXPECT_EQ(0, set.addAssignmentRemovement(CXString("U:{3}:cy"), kPerm, CXString("$Edit")));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(before, bytesOf(set.peekIPermissionsPack()));
}

// Damaged packs: ann ("U:{1}:ann", ID 1) named for "$Edit" (ID 0) with one
// part broken. No holder is found in any of them, nothing crashes, and each
// operation either fails or works around the damage.
struct tDamaged {
  const char* name;
  // Changes a pack that has the names "P:$Edit" and "U:{1}:ann" and an empty 'Perm' record.
  std::function<void(IPack*)> damage;
  // The result of initialize for "Records". Initialising with an empty table name has to succeed
  // for each row, because it does not look into 'TbSp'.
  bool initializes;  // for the table "Records"
  bool records;      // a new assignment
};

class PermissionsDamagedPack : public ::testing::TestWithParam<tDamaged> {};

// The results of listing, replacing the placeholder and renaming are left unchecked, since a
// damaged pack may make them fail or not; what counts is that they return and that no holder
// appears.
TEST_P(PermissionsDamagedPack, HoldsNothingAndNeverCrashes) {
  const tDamaged& c = GetParam();
  CInterfacePtr<IPack> pack = rawPack({{0, "P:$Edit"}, {1, "U:{1}:ann"}}, {});
  c.damage(pack);
  CPermissions set = setOf(pack);
  EXPECT_EQ(0, set.hasPermission(CXString("U:{1}:ann"), CXString("$Edit")));
  CStdSet<CXString> holders;
  set.getPermissionUsersAndRoles(CXString("$Edit"), &holders);
  EXPECT_EQ(0u, holders.size());
  CInterfacePtr<IPack> replaced;
  set.replaceCurrentUserPlaceholder(CXString("U:{1}:ann"), &replaced);
  int changed = 0;
  set.replacePermissionStrings(mapOf({{"$Edit", "$New"}}), &changed);

  CPermissions table;
  EXPECT_EQ(c.initializes ? 1 : 0, table.initialize(CXString("Records"), pack));
  // A fresh set from the same pack, because the rename above may already have changed the first
  // one.
  CPermissions added = setOf(pack);
  EXPECT_EQ(c.records ? 1 : 0, added.addAssignmentRemovement(CXString("U:{2}:bob"), kPerm, CXString("$View")));
  // Clears whatever error the calls left on the thread, so that a later test which expects none
  // does not find it.
  takeError();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionsDamagedPack,
    ::testing::Values(tDamaged{"NameTableIsANumber", [](IPack* p) { p->putLong(kName, 7); }, true, false},
                      tDamaged{"AssignmentsAreANumber", [](IPack* p) { p->putLong(kPerm, 7); }, true, false},
                      tDamaged{"ListIsAText",
                               [](IPack* p) {
                                 CInterfacePtr<IPack> perm = record(p, kPerm);
                                 // The entry of permission 0 is there but is a text, not an array
                                 // of IDs. The new assignment goes to "$View", which has a
                                 // different entry, so it can still be recorded.
                                 perm->putString(0, CXString("1"));
                                 p->putPack(kPerm, perm);
                               },
                               true, true},
                      tDamaged{"NameIsANumber",
                               [](IPack* p) {
                                 CInterfacePtr<IPack> names = record(p, kName), perm = record(p, kPerm);
                                 // ID 1 is still listed as an assignee of permission 0, but its
                                 // entry in the name table is now a number, so no text can be read
                                 // for it.
                                 names->putLong(1, 1);
                                 int ann = 1;
                                 perm->putLongArray(0, &ann, 1);
                                 p->putPack(kName, names);
                                 p->putPack(kPerm, perm);
                               },
                               true, true},
                      tDamaged{"TableSetsAreARecordOfTexts",
                               [](IPack* p) {
                                 // 'TbSp' has to be a list of packs. Here it is a single record,
                                 // even with the matching table name, and asking for "Records"
                                 // fails where a missing match would have fallen back to the
                                 // catalog-wide set.
                                 CInterfacePtr<IPack> tables = newRecord();
                                 tables->putString("TNam"_4cc, CXString("Records"));
                                 p->putPack("TbSp"_4cc, tables);
                               },
                               false, true},
                      tDamaged{"TableSetIsAText",
                               [](IPack* p) {
                                 CInterfacePtr<IPack> tables;
                                 createListPackInstance(&tables);
                                 // The list itself is right, but its element is a text where the
                                 // pack of a table is needed.
                                 tables->appendString(CXString("Records"));
                                 p->putPack("TbSp"_4cc, tables);
                               },
                               false, true}),
    [](const ::testing::TestParamInfo<tDamaged>& info) { return std::string(info.param.name); });

// ---- Initialisation

// A pack whose catalog-wide set gives "$Edit" to U:all and whose 'TbSp'
// gives it to U:records, U:categories and U:records2 (a second entry of
// the same table).
CInterfacePtr<IPack> packWithTables() {
  CPermissions wide;
  record(&wide, {{"U:all", "$Edit"}});
  CInterfacePtr<IPack> pack(wide.peekIPermissionsPack()), tables;
  EXPECT_EQ(kcomSuccess, createListPackInstance(&tables));
  // "Records" comes twice so that the tests can tell the first match from the last or from a merge
  // of both.
  for (const auto& [table, user] : std::vector<std::pair<const char*, const char*>>{
           {"Records", "U:records"}, {"Categories", "U:categories"}, {"Records", "U:records2"}}) {
    CPermissions entry;
    record(&entry, {{user, "$Edit"}});
    // The table's name and display name go straight into the set's own pack, beside 'Name' and
    // 'Perm'. An entry of 'TbSp' is thus an ordinary permissions pack with two more keys, which
    // initialize has to take out again.
    IPack* entryPack = entry.peekIPermissionsPack();
    EXPECT_EQ(kcomSuccess, entryPack->putString("TNam"_4cc, CXString(table)));
    EXPECT_EQ(kcomSuccess, entryPack->putString("DNam"_4cc, CXString("Shown")));
    EXPECT_EQ(kcomSuccess, tables->appendPack(entryPack));
  }
  EXPECT_EQ(kcomSuccess, pack->putPack("TbSp"_4cc, tables));
  return pack;
}

struct tInitialize {
  const char* name;
  const char* table;
  std::set<std::string> holders;
  // Whether 'TbSp' is still there afterwards; that is so only when no table was asked for.
  bool keepsTables;
};

class PermissionsInitialize : public ::testing::TestWithParam<tInitialize> {};

TEST_P(PermissionsInitialize, TakesTheTablesSetOrTheCatalogWideOne) {
  const tInitialize& c = GetParam();
  CInterfacePtr<IPack> source = packWithTables();
  // Taken before the set exists and compared after it has been changed. If initialize kept a
  // reference to the source or to one of its nested records, the new assignment would show up in
  // these bytes.
  const std::vector<unsigned char> before = bytesOf(source);
  CPermissions set = setOf(source, c.table);
  IPack* pack = set.peekIPermissionsPack();
  EXPECT_EQ(c.holders, holdersOf(set, "$Edit"));
  EXPECT_EQ(c.keepsTables, hasKey(pack, "TbSp"_4cc));
  EXPECT_FALSE(hasKey(pack, "TNam"_4cc));
  EXPECT_FALSE(hasKey(pack, "DNam"_4cc));
  ASSERT_EQ(1, set.addAssignmentRemovement(CXString("U:new"), kPerm, CXString("$Edit")));
  EXPECT_EQ(before, bytesOf(source)) << "the set works on its own copy";
}

// A table without an entry of its own gets the catalog-wide set, but without 'TbSp', which would
// otherwise travel on in a set meant for one table. Table names are compared exactly, so "records"
// falls back in the same way.
INSTANTIATE_TEST_SUITE_P(Cases, PermissionsInitialize,
                         ::testing::Values(tInitialize{"WholePack", "", {"U:all"}, true},
                                           tInitialize{"FirstEntryOfTheTable", "Records", {"U:records"}, false},
                                           tInitialize{"OtherTable", "Categories", {"U:categories"}, false},
                                           tInitialize{"NoMatchIsCatalogWide", "Keywords", {"U:all"}, false},
                                           tInitialize{"NamesAreExact", "records", {"U:all"}, false}),
                         [](const ::testing::TestParamInfo<tInitialize>& info) {
                           return std::string(info.param.name);
                         });

TEST(PermissionsTest, InitializeWithoutAPackEmptiesTheSet) {
  CPermissions set;
  record(&set, {{"U:{1}:ann", "$Edit"}});
  // prepare tells whether the set has a pack: 1 after the first assignment, 0 once initialize has
  // been given none. A null pack counts as success even with a table name and drops what the set
  // held.
  ASSERT_EQ(1, set.prepare());
  ASSERT_EQ(1, set.initialize(CXString("Records"), nullptr));
  EXPECT_EQ(0, set.prepare());
  EXPECT_EQ(nullptr, set.peekIPermissionsPack());
  // A value that is neither null nor a real pack, and is not dereferenced: getPack must overwrite
  // it with null although it returns 0. It also raises no error, as an empty set is a normal
  // state.
  IPack* out = reinterpret_cast<IPack*>(1);
  EXPECT_EQ(0, set.getPack(&out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(0u, takeError());
}

TEST(PermissionsTest, AChangeTrackingPackIsCopiedFromItsBytes) {
  CInterfacePtr<IPack> plain = packWithTables(), tree;
  ASSERT_EQ(1, CRefPack::createFromPack(plain, &tree));
  // Runs for the whole pack and for one entry of 'TbSp', since a nested record could bring change
  // tracking along just as the outer pack could.
  for (const char* table : {"", "Records"}) {
    CPermissions set = setOf(tree, table);
    IPack* pack = set.peekIPermissionsPack();
    CInterfacePtr<IRefPack> tracking;
    // The set's pack must not offer IRefPack. Otherwise an edit of the set would be noted as a
    // change of the tree it was read from.
    EXPECT_NE(kcomSuccess, pack->QueryInterface(IID_IRefPack, reinterpret_cast<void**>(&tracking))) << table;
    ASSERT_EQ(1, set.addAssignmentRemovement(CXString("U:new"), kPerm, CXString("$Edit")));
    CInterfacePtr<IRefPack> state;
    ASSERT_EQ(kcomSuccess, tree->QueryInterface(IID_IRefPack, reinterpret_cast<void**>(&state)));
    // Starts at -1 so that a call which leaves the output alone cannot pass for "unchanged".
    int changed = -1;
    ASSERT_EQ(kcomSuccess, state->getChangedState(&changed));
    EXPECT_EQ(0, changed) << table;
    EXPECT_EQ(bytesOf(plain), bytesOf(tree)) << table;
  }
}

// ---- Templates

struct tChildCategory {
  const char* name;
  // Works on the parent's pack after both pairs are in place, so a row can switch the child pair
  // on or take a part away.
  std::function<void(IPack*)> shape;
  // False means that there is nothing to start from; the call itself succeeds in each row.
  bool has;
  std::set<std::string> holders;
};

class PermissionsChildCategory : public ::testing::TestWithParam<tChildCategory> {};

// The parent gives "$Edit" to U:parent, its child pair to U:child.
TEST_P(PermissionsChildCategory, StartFromTheParentsNamesOrItsChildPair) {
  const tChildCategory& c = GetParam();
  CPermissions parent, child;
  record(&parent, {{"U:parent", "$Edit"}});
  record(&child, {{"U:child", "$Edit"}});
  IPack* pack = parent.peekIPermissionsPack();
  // The names and lists are lifted out of a set of their own and stored under the child keys. Name
  // table and lists must come from the same set, because the IDs in the lists refer to that table.
  ASSERT_EQ(kcomSuccess, pack->putPack(kChildName, record(child.peekIPermissionsPack(), kName)));
  ASSERT_EQ(kcomSuccess, pack->putPack(kChildPerm, record(child.peekIPermissionsPack(), kPerm)));
  c.shape(pack);

  int has = -1;
  CInterfacePtr<IPack> initial;
  ASSERT_EQ(1, parent.getInitialChildCategoryPermissions(&has, &initial));
  EXPECT_EQ(c.has ? 1 : 0, has);
  EXPECT_EQ(c.has, initial != nullptr);
  if (!initial) return;
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, initial->countItems(&count));
  // The result is usable as a set of its own: the chosen pair is stored under 'Name' and 'Perm'
  // whichever pair it came from, and neither the child keys nor 'UseC' are carried over.
  EXPECT_EQ(2u, count) << "'Name' and 'Perm' only";
  CPermissions started = setOf(initial);
  EXPECT_EQ(c.holders, holdersOf(started, "$Edit"));
}

// 'UseC' selects the child pair only when it is there and not zero. There is no falling back: with
// 'UseC' set and 'CPer' gone nothing is handed out, although the parent's own pair is complete,
// and without 'UseC' a missing 'Perm' is not made up for by the child pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionsChildCategory,
    ::testing::Values(tChildCategory{"WithoutUseC", [](IPack*) {}, true, {"U:parent"}},
                      tChildCategory{"UseCZero", [](IPack* p) { p->putLong("UseC"_4cc, 0); }, true, {"U:parent"}},
                      tChildCategory{"UseC", [](IPack* p) { p->putLong("UseC"_4cc, 1); }, true, {"U:child"}},
                      tChildCategory{"UseCWithoutCPer",
                                     [](IPack* p) {
                                       p->putLong("UseC"_4cc, 1);
                                       p->deleteItem(kChildPerm);
                                     },
                                     false,
                                     {}},
                      tChildCategory{"WithoutPerm", [](IPack* p) { p->deleteItem(kPerm); }, false, {}}),
    [](const ::testing::TestParamInfo<tChildCategory>& info) { return std::string(info.param.name); });

TEST(PermissionsTest, AnEmptySetHasNoChildCategoryPermissions) {
  CPermissions empty;
  int has = -1;
  // Preset so that the test sees the output being set to null, not merely left alone.
  IPack* out = reinterpret_cast<IPack*>(1);
  ASSERT_EQ(1, empty.getInitialChildCategoryPermissions(&has, &out));
  EXPECT_EQ(0, has);
  EXPECT_EQ(nullptr, out);
}

TEST(PermissionsTest, TemplatesApplyWithoutRemovalsAndOnlyOntoNoPermissions) {
  CPermissions templ, existing;
  record(&templ, {{"U:{1}:ann", "$Edit"}, {"U:{3}:bob", "$Edit", kRemoval}});
  IPack* out = reinterpret_cast<IPack*>(1);
  // The mere presence of an existing set makes the template refuse, even though this one holds
  // nothing. It answers 0 with a null pack and no error, so the caller must treat that as "not
  // applied".
  EXPECT_EQ(0, templ.applyTemplateToPermissions(&existing, &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(0u, takeError());

  CInterfacePtr<IPack> applied;
  ASSERT_EQ(1, templ.applyTemplateToPermissions(nullptr, &applied));
  EXPECT_FALSE(hasKey(applied, kRemoval));
  EXPECT_TRUE(hasKey(templ.peekIPermissionsPack(), kRemoval)) << "the template stays as it was";
  CPermissions result = setOf(applied);
  EXPECT_EQ(std::set<std::string>{"U:{1}:ann"}, holdersOf(result, "$Edit"));

  // An empty template still succeeds and hands out a pack with no entries, unlike the refusal
  // above, which hands out null.
  CPermissions empty;
  ASSERT_EQ(1, empty.applyTemplateToPermissions(nullptr, &applied));
  unsigned count = 1;
  ASSERT_EQ(kcomSuccess, applied->countItems(&count));
  EXPECT_EQ(0u, count);
}

TEST(PermissionsTest, MergingTemplatesAddsAssignmentsAndRemovalsToAnExistingSet) {
  CPermissions templ, empty, target;
  record(&templ, {{"U:{1}:ann", "$Edit"}, {"U:{3}:bob", "$Edit", kRemoval}, {"R:{2}:staff", "$View"}});
  // Merging needs a set that already has a pack; an empty target is left without one and the call
  // returns 0.
  EXPECT_EQ(0, empty.mergeTemplates(templ));
  EXPECT_EQ(0, empty.prepare()) << "nothing is produced";

  record(&target, {{"U:{3}:bob", "$Edit"}});
  ASSERT_EQ(1, target.mergeTemplates(templ));
  EXPECT_EQ((std::set<std::string>{"U:{1}:ann", "U:{3}:bob"}), holdersOf(target, "$Edit"));
  EXPECT_EQ(std::set<std::string>{"R:{2}:staff"}, holdersOf(target, "$View"));
  IPack* pack = target.peekIPermissionsPack();
  const std::map<u32, std::string> names = namesOf(pack);
  // IDs are translated by text. In the template bob is ID 2, after "P:$Edit" and ann; in the
  // target he is ID 1. The removal must therefore list 1, as a plain copy of the 2 would name
  // someone else. His own assignment in the target stays beside the merged removal.
  EXPECT_EQ((std::map<u32, std::vector<int>>{{0, {1}}}), listsOf(pack, kRemoval));
  EXPECT_EQ("U:{3}:bob", names.at(1));
}

// A template naming the placeholder (ID 1) and, as itself, the user (ID 3).
struct tPlaceholder {
  const char* name;
  std::map<u32, std::string> names;
  std::map<u32, std::vector<int>> perm;
  // The names and lists after replacing; the lists are expected under both 'Perm' and '-Per'.
  std::map<u32, std::string> expectedNames;
  std::map<u32, std::vector<int>> expectedPerm;
};

const std::string kPlaceholder = kCurrentUserPlaceholderID;
const std::string kUser = "U:{7}:ann";

class PermissionsPlaceholder : public ::testing::TestWithParam<tPlaceholder> {};

TEST_P(PermissionsPlaceholder, TheUserTakesThePlaceholdersID) {
  const tPlaceholder& c = GetParam();
  CInterfacePtr<IPack> source = rawPack(c.names, c.perm);
  // The same lists serve as removals, so that a replacement which rewrites only the assignments is
  // noticed.
  CInterfacePtr<IPack> removals = record(source, kPerm);
  ASSERT_EQ(kcomSuccess, source->putPack(kRemoval, removals));
  CPermissions set = setOf(source);
  const std::vector<unsigned char> before = bytesOf(set.peekIPermissionsPack());

  CInterfacePtr<IPack> replaced;
  ASSERT_EQ(1, set.replaceCurrentUserPlaceholder(CXString(kUser.c_str()), &replaced));
  EXPECT_EQ(c.expectedNames, namesOf(replaced));
  EXPECT_EQ(c.expectedPerm, listsOf(replaced, kPerm));
  EXPECT_EQ(c.expectedPerm, listsOf(replaced, kRemoval));
  // The replacement is made in a copy, so one template can be used for several users.
  EXPECT_EQ(before, bytesOf(set.peekIPermissionsPack())) << "the set stays as it was";
}

// In the first row the user moves from ID 3 to the placeholder's ID 1 and name 3 goes. The list
// {4, 3, 1} becomes {4, 1, 1} and then, sorted and without the duplicate, {1, 4}. In the second
// row the user had no ID of his own: only the text of ID 1 changes and the list {4, 1} keeps its
// order. Without a placeholder nothing changes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionsPlaceholder,
    ::testing::Values(
        tPlaceholder{"PlaceholderAndUser",
                     {{0, "P:$Edit"}, {1, kPlaceholder}, {2, "P:$View"}, {3, kUser}, {4, "R:{2}:staff"}, {5, "P:$Own"}},
                     {{0, {4, 3, 1}}, {2, {3, 4}}, {5, {1}}},
                     {{0, "P:$Edit"}, {1, kUser}, {2, "P:$View"}, {4, "R:{2}:staff"}, {5, "P:$Own"}},
                     {{0, {1, 4}}, {2, {1, 4}}, {5, {1}}}},
        tPlaceholder{"PlaceholderOnly",
                     {{0, "P:$Edit"}, {1, kPlaceholder}, {4, "R:{2}:staff"}},
                     {{0, {4, 1}}},
                     {{0, "P:$Edit"}, {1, kUser}, {4, "R:{2}:staff"}},
                     {{0, {4, 1}}}},
        tPlaceholder{
            "NoPlaceholder", {{0, "P:$Edit"}, {3, kUser}}, {{0, {3}}}, {{0, "P:$Edit"}, {3, kUser}}, {{0, {3}}}}),
    [](const ::testing::TestParamInfo<tPlaceholder>& info) { return std::string(info.param.name); });

TEST(PermissionsTest, AnEmptySetHandsOutAnEmptyPackForThePlaceholder) {
  CPermissions empty;
  CInterfacePtr<IPack> replaced;
  // An empty set gives an empty pack instead of null, so the caller can read the result without a
  // null check.
  ASSERT_EQ(1, empty.replaceCurrentUserPlaceholder(CXString(kUser.c_str()), &replaced));
  unsigned count = 1;
  ASSERT_EQ(kcomSuccess, replaced->countItems(&count));
  EXPECT_EQ(0u, count);
}

TEST(PermissionsTest, IDListsCompareAsSigned32BitNumbers) {
  // The extremes catch two wrong comparisons: by subtraction, 0x7FFFFFFF minus -1 overflows, and
  // as unsigned numbers -1 would come last instead of second.
  std::vector<int> ids = {5, -1, 0x7FFFFFFF, 0, int(0x80000000u), 3};
  std::qsort(ids.data(), ids.size(), sizeof(int), compareInt32);
  EXPECT_EQ((std::vector<int>{int(0x80000000u), -1, 0, 3, 5, 0x7FFFFFFF}), ids);
}

// ---- Renaming, adding and removing names

// "$Old" (ann assigned, bob removed) and "$Keep" (cy) in both pairs.
CPermissions namedSet() {
  // The two pairs number the same names differently. In the set bob takes ID 2, which moves
  // "P:$Keep" to 3 and cy to 4; in the child pair they are 2 and 3. A change that used the IDs of
  // one pair in the other would hit the wrong names.
  CPermissions set, child;
  record(&set, {{"U:ann", "$Old"}, {"U:bob", "$Old", kRemoval}, {"U:cy", "$Keep"}});
  record(&child, {{"U:ann", "$Old"}, {"U:cy", "$Keep"}});
  IPack* pack = set.peekIPermissionsPack();
  EXPECT_EQ(kcomSuccess, pack->putPack(kChildName, record(child.peekIPermissionsPack(), kName)));
  EXPECT_EQ(kcomSuccess, pack->putPack(kChildPerm, record(child.peekIPermissionsPack(), kPerm)));
  return set;
}

// Holders of each permission in one pair: permission text -> assignees.
std::map<std::string, std::set<std::string>> holdersByName(IPack* pack, u32 namesKey, u32 permKey) {
  std::map<std::string, std::set<std::string>> holders;
  const std::map<u32, std::string> names = namesOf(pack, namesKey);
  // A permission ID without a name is gathered under "?", which makes lists left behind by a
  // removed name visible. An assignee without a name is not expected, and names.at throws for it.
  // A permission with an empty list does not appear at all.
  for (const auto& [permission, ids] : listsOf(pack, permKey))
    for (int id : ids) holders[names.count(permission) ? names.at(permission) : "?"].insert(names.at(u32(id)));
  return holders;
}

struct tNameChange {
  const char* name;
  // Gets the set and the flag that the method fills with 1 if it changed anything and 0 if not;
  // the return value says only whether the call succeeded.
  std::function<int(CPermissions&, int*)> change;
  bool changed;
  std::map<std::string, std::set<std::string>> holders;  // the same in both pairs
  std::map<std::string, std::set<std::string>> removals;
};

class PermissionsNameChange : public ::testing::TestWithParam<tNameChange> {};

TEST_P(PermissionsNameChange, ActsOnBothPairs) {
  const tNameChange& c = GetParam();
  CPermissions set = namedSet();
  int changed = -1;
  ASSERT_EQ(1, c.change(set, &changed));
  EXPECT_EQ(c.changed ? 1 : 0, changed);
  IPack* pack = set.peekIPermissionsPack();
  EXPECT_EQ(c.holders, holdersByName(pack, kName, kPerm));
  // The child pair has to follow each change, as it supplies the names for new child categories.
  EXPECT_EQ(c.holders, holdersByName(pack, kChildName, kChildPerm));
  EXPECT_EQ(c.removals, holdersByName(pack, kName, kRemoval));

  // The same change on a set without a pack succeeds, reports no change and must not create a pack
  // on the way.
  CPermissions empty;
  changed = -1;
  EXPECT_EQ(1, c.change(empty, &changed));
  EXPECT_EQ(0, changed);
  EXPECT_EQ(0, empty.prepare());
}

using tHolders = std::map<std::string, std::set<std::string>>;

INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionsNameChange,
    ::testing::Values(
        tNameChange{"Rename",
                    [](CPermissions& s, int* c) {
                      // The removal of bob follows the rename, because its list belongs to the
                      // permission's ID and not to the text.
                      return s.replacePermissionStrings(mapOf({{"$Old", "$New"}}), c);
                    },
                    true, tHolders{{"P:$New", {"U:ann"}}, {"P:$Keep", {"U:cy"}}}, tHolders{{"P:$New", {"U:bob"}}}},
        tNameChange{"RenamesSeeTheSetAsItWas",
                    [](CPermissions& s, int* c) {
                      // A swap shows that the old names are looked up in the set as it was. Done
                      // one after the other, "$Old" would become "$Keep" and the second step could
                      // turn both into "$Old".
                      return s.replacePermissionStrings(mapOf({{"$Old", "$Keep"}, {"$Keep", "$Old"}}), c);
                    },
                    true, tHolders{{"P:$Keep", {"U:ann"}}, {"P:$Old", {"U:cy"}}}, tHolders{{"P:$Keep", {"U:bob"}}}},
        tNameChange{"RenameMissing",
                    [](CPermissions& s, int* c) {
                      return s.replacePermissionStrings(mapOf({{"$None", "$New"}}), c);
                    },
                    false, tHolders{{"P:$Old", {"U:ann"}}, {"P:$Keep", {"U:cy"}}}, tHolders{{"P:$Old", {"U:bob"}}}},
        tNameChange{"AddCopiesAssigneesNotRemovals",
                    [](CPermissions& s, int* c) {
                      // The new name receives ann, the assignee of "$Old", while bob's removal
                      // stays with "$Old" alone. The pair whose source is missing is skipped
                      // without failing, and the flag is still 1 for the other one.
                      return s.addPermissionStrings(mapOf({{"$Old", "$Added"}, {"$None", "$Other"}}), c);
                    },
                    true, tHolders{{"P:$Old", {"U:ann"}}, {"P:$Keep", {"U:cy"}}, {"P:$Added", {"U:ann"}}},
                    tHolders{{"P:$Old", {"U:bob"}}}},
        tNameChange{"AddOfMissing",
                    [](CPermissions& s, int* c) {
                      return s.addPermissionStrings(mapOf({{"$None", "$New"}}), c);
                    },
                    false, tHolders{{"P:$Old", {"U:ann"}}, {"P:$Keep", {"U:cy"}}}, tHolders{{"P:$Old", {"U:bob"}}}},
        tNameChange{"RemoveKeepsRemovals",
                    [](CPermissions& s, int* c) {
                      // The name and its assignments go, but the entry in '-Per' stays under an ID
                      // that no longer has a name; that is why the expected removals show bob
                      // under "?". The unknown "$None" is passed over.
                      CStdSet<CXString> names;
                      names.add(CXString("$Old"));
                      names.add(CXString("$None"));
                      return s.removePermissionStrings(names, c);
                    },
                    true, tHolders{{"P:$Keep", {"U:cy"}}}, tHolders{{"?", {"U:bob"}}}}),
    [](const ::testing::TestParamInfo<tNameChange>& info) { return std::string(info.param.name); });

TEST(PermissionsTest, MigratingAnEmptySetMovesNothing) {
  CPermissions empty, records, categories;
  int migrated = -1;
  // Success with nothing migrated, and the two target sets are not given packs either.
  EXPECT_EQ(1, empty.migrateToTableSpecificPermissions(&records, &categories, &migrated));
  EXPECT_EQ(0, migrated);
  EXPECT_EQ(0, records.prepare());
  EXPECT_EQ(0, categories.prepare());
}

// ---- Old-catalog permission names

// Category name "$ViewCategories" (ann), new names "$ModifyItem" (bob) and
// "$ModifyItemAssetReference" (cy), record name "$DeleteRecords" (dan), the
// same in both pairs.
CPermissions mixedVocabularySet() {
  CPermissions set, child;
  // Old and new names stand side by side, each with an assignee of its own, so a conversion that
  // touches a name outside its own vocabulary shows up at the wrong user.
  const std::vector<tEntry> entries = {{"U:ann", "$ViewCategories"},
                                       {"U:bob", "$ModifyItem"},
                                       {"U:cy", "$ModifyItemAssetReference"},
                                       {"U:dan", "$DeleteRecords"}};
  record(&set, entries);
  record(&child, entries);
  IPack* pack = set.peekIPermissionsPack();
  EXPECT_EQ(kcomSuccess, pack->putPack(kChildName, record(child.peekIPermissionsPack(), kName)));
  EXPECT_EQ(kcomSuccess, pack->putPack(kChildPerm, record(child.peekIPermissionsPack(), kPerm)));
  return set;
}

const tHolders kMixedHolders = {{"P:$ViewCategories", {"U:ann"}},
                                {"P:$ModifyItem", {"U:bob"}},
                                {"P:$ModifyItemAssetReference", {"U:cy"}},
                                {"P:$DeleteRecords", {"U:dan"}}};

// The mixed holders with `renames` applied, `added` added and `removed`
// taken away.
tHolders mixedHoldersWith(const std::map<std::string, std::string>& renames, const tHolders& added = {},
                          const std::set<std::string>& removed = {}) {
  tHolders holders;
  for (const auto& [name, assignees] : kMixedHolders) {
    // `removed` and `renames` both go by the original name, and removal wins. A name in either
    // that is not among the mixed holders is ignored without notice, so a misspelt row shows only
    // as a failing comparison.
    if (removed.count(name)) continue;
    holders[renames.count(name) ? renames.at(name) : name] = assignees;
  }
  for (const auto& [name, assignees] : added) holders[name] = assignees;
  return holders;
}

struct tConversion {
  const char* name;
  // Points to a static function of CVelmora7DB. The first argument is the row's categories flag, 1
  // for the category names and 0 for the record names; the last receives whether the set changed.
  int (*convert)(int, CPermissions&, int*);
  int categories;
  tHolders holders;
};

class OldCatalogNames : public ::testing::TestWithParam<tConversion> {};

TEST_P(OldCatalogNames, ConvertBothPairsOfTheSet) {
  const tConversion& c = GetParam();
  CPermissions set = mixedVocabularySet();
  int changed = -1;
  ASSERT_EQ(1, c.convert(c.categories, set, &changed));
  // The mixed set has a matching name for each row, so a flag of 0 here means that the conversion
  // did not find it.
  EXPECT_EQ(1, changed);
  IPack* pack = set.peekIPermissionsPack();
  EXPECT_EQ(c.holders, holdersByName(pack, kName, kPerm));
  EXPECT_EQ(c.holders, holdersByName(pack, kChildName, kChildPerm));

  // Converting again finds nothing more to rename or remove.
  if (c.convert == &CVelmora7DB::upgradePermissionStrings || c.convert == &CVelmora7DB::removeFuturePermissionStrings ||
      c.convert == &CVelmora7DB::removeDeprecatedPermissionStrings) {
    // `changed` still holds 1 from the first run, so the second call has to write the 0 itself.
    ASSERT_EQ(1, c.convert(c.categories, set, &changed));
    EXPECT_EQ(0, changed);
  }
}

// The flag decides which old names are meant. Upgrading for categories turns "$ViewCategories"
// into "$ViewItem" and leaves "$DeleteRecords" alone; for records it is the other way round. The
// add conversions keep the source name and give its assignees to the new one as well, while the
// remove conversions take the name away with its assignments.
INSTANTIATE_TEST_SUITE_P(
    Cases, OldCatalogNames,
    ::testing::Values(tConversion{"UpgradeCategories", &CVelmora7DB::upgradePermissionStrings, 1,
                                  mixedHoldersWith({{"P:$ViewCategories", "P:$ViewItem"}})},
                      tConversion{"UpgradeRecords", &CVelmora7DB::upgradePermissionStrings, 0,
                                  mixedHoldersWith({{"P:$DeleteRecords", "P:$DeleteItem"}})},
                      // Categories have no asset reference to downgrade.
                      tConversion{"DowngradeCategories", &CVelmora7DB::downgradePermissionStrings, 1,
                                  mixedHoldersWith({{"P:$ModifyItem", "P:$ModifyCategories"}})},
                      tConversion{"DowngradeRecords", &CVelmora7DB::downgradePermissionStrings, 0,
                                  mixedHoldersWith({{"P:$ModifyItem", "P:$ModifyRecords"},
                                                    {"P:$ModifyItemAssetReference", "P:$ModifyRecordAssetReference"}})},
                      tConversion{"AddUpgradedCategories", &CVelmora7DB::addUpgradedPermissionStrings, 1,
                                  mixedHoldersWith({}, {{"P:$ViewItem", {"U:ann"}}})},
                      tConversion{"AddDowngradedRecords", &CVelmora7DB::addDowngradedPermissionStrings, 0,
                                  mixedHoldersWith({}, {{"P:$ModifyRecords", {"U:bob"}},
                                                        {"P:$ModifyRecordAssetReference", {"U:cy"}}})},
                      tConversion{"RemoveFutureCategories", &CVelmora7DB::removeFuturePermissionStrings, 1,
                                  mixedHoldersWith({}, {}, {"P:$ModifyItem"})},
                      tConversion{"RemoveFutureRecords", &CVelmora7DB::removeFuturePermissionStrings, 0,
                                  mixedHoldersWith({}, {}, {"P:$ModifyItem", "P:$ModifyItemAssetReference"})},
                      tConversion{"RemoveDeprecatedCategories", &CVelmora7DB::removeDeprecatedPermissionStrings, 1,
                                  mixedHoldersWith({}, {}, {"P:$ViewCategories"})},
                      tConversion{"RemoveDeprecatedRecords", &CVelmora7DB::removeDeprecatedPermissionStrings, 0,
                                  mixedHoldersWith({}, {}, {"P:$DeleteRecords"})}),
    [](const ::testing::TestParamInfo<tConversion>& info) { return std::string(info.param.name); });

TEST(PermissionsTest, MigrationMovesOldNamesIntoTheTableSets) {
  CPermissions catalogWide, records, categories;
  // Each old name goes to one table and is renamed on the way, removals included:
  // "$ViewCategories" becomes "$ViewItem" in the categories, "$DeleteRecords" becomes
  // "$DeleteItem" in the records. "$CheckoutAssets" moves to the records under its own name. dan's
  // "$ViewItem" is already new, is copied to neither table and goes when the catalog-wide records
  // are emptied.
  record(&catalogWide, {{"U:ann", "$ViewCategories"},
                        {"U:bob", "$ModifyRecordAssetReference"},
                        {"U:cy", "$CheckoutAssets"},
                        {"R:staff", "$DeleteRecords", kRemoval},
                        {"R:staff", "$ManageCategoryTriggers", kRemoval},
                        {"U:dan", "$ViewItem"}});
  int migrated = -1;
  ASSERT_EQ(1, catalogWide.migrateToTableSpecificPermissions(&records, &categories, &migrated));
  EXPECT_EQ(1, migrated);
  EXPECT_EQ((tHolders{{"P:$ModifyItemAssetReference", {"U:bob"}}, {"P:$CheckoutAssets", {"U:cy"}}}),
            holdersByName(records.peekIPermissionsPack(), kName, kPerm));
  EXPECT_EQ((tHolders{{"P:$DeleteItem", {"R:staff"}}}), holdersByName(records.peekIPermissionsPack(), kName, kRemoval));
  EXPECT_EQ((tHolders{{"P:$ViewItem", {"U:ann"}}}), holdersByName(categories.peekIPermissionsPack(), kName, kPerm));
  EXPECT_EQ((tHolders{{"P:$ModifyItemTriggers", {"R:staff"}}}),
            holdersByName(categories.peekIPermissionsPack(), kName, kRemoval));
  EXPECT_TRUE(namesOf(catalogWide.peekIPermissionsPack()).empty()) << "the catalog-wide records are emptied";
}

TEST(PermissionsTest, MigrationOfNewNamesOnlyMovesNothing) {
  CPermissions catalogWide, records, categories;
  // Old names are matched with their exact case, so "$checkoutassets" does not count as one. With
  // nothing to move the catalog-wide pack is not emptied either, and dan keeps the "$ViewItem"
  // that he loses when other names are migrated.
  record(&catalogWide, {{"U:dan", "$ViewItem"}, {"U:ann", "$checkoutassets"}});
  const std::vector<unsigned char> before = bytesOf(catalogWide.peekIPermissionsPack());
  int migrated = -1;
  ASSERT_EQ(1, catalogWide.migrateToTableSpecificPermissions(&records, &categories, &migrated));
  EXPECT_EQ(0, migrated);
  EXPECT_EQ(before, bytesOf(catalogWide.peekIPermissionsPack()));
  EXPECT_EQ(0, records.prepare());
  EXPECT_EQ(0, categories.prepare());
}

}  // namespace
