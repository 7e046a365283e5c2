// The old-catalog permission-name tables (CVelmora7DB.h): their content,
// table-prefixing a name, adding old names to the permissions of a user
// context, and building the tables again after the library's stop and from
// several threads at once. The conversions of permission sets are tested
// with the sets (PermissionsTest.cpp).

#include "CVelmora7DB.h"

#include <gtest/gtest.h>

#include <barrier>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CAuthenticationManager.h"
#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "support/PackBytes.h"
#include "comsComponentsFactory.h"

namespace {

// Keys of the user-context pack that these tests build. kName holds a record pack of names keyed
// by permission ID, and kCatalogs holds a list pack with one entry per catalog. Inside an entry,
// kGranted is an int array of permission IDs, and kOther is an extra item which must survive when
// the entry is rewritten.
constexpr u32 kName = "Name"_4cc;
constexpr u32 kCatalogs = "Cata"_4cc;
constexpr u32 kGranted = "CObj"_4cc;
constexpr u32 kOther = "Othr"_4cc;

// Stands between a table path and a permission name, as in "Categories/" + separator +
// "$ViewItem". The slash belongs to the path part, so a permission for an empty path begins with
// the separator itself.
const std::string kSeparator = "{4d6f5f20-8ffd-48a0-89f1-cf03e67a5e3a}";
const std::string kCategoriesPrefix = "Categories/" + kSeparator;
const std::string kRecordsPrefix = "AssetRecords/" + kSeparator;

// Copies the library's map into a sorted standard one, so that EXPECT_EQ compares content alone
// and the library's iteration order plays no part.
std::map<std::string, std::string> toStd(const CStdMap<CXString, CXString>& map) {
  std::map<std::string, std::string> result;
  CStdMap<CXString, CXString>::CIterator it;
  map.iterator(&it);
  for (CXString key, value; it.next(&key, &value);) result[key.getUTF8String()] = value.getUTF8String();
  return result;
}

std::set<std::string> toStd(const CStdSet<CXString>& set) {
  std::set<std::string> result;
  CStdSet<CXString>::CIterator it;
  set.iterator(&it);
  for (CXString value; it.next(&value);) result.insert(value.getUTF8String());
  return result;
}

// Old name to new name for categories. The values must stay distinct, because inverted() derives
// the expected downgrade map from them. There is no row leading to "$ModifyItemAssetReference";
// only records have that permission.
const std::map<std::string, std::string> kCategoryUpgrades = {
    {"$CreateCategories", "$CreateItem"},
    {"$ModifyCategories", "$ModifyItem"},
    {"$DeleteCategories", "$DeleteItem"},
    {"$ViewCategories", "$ViewItem"},
    {"$ModifyCategoryPermissions", "$ModifyItemPermissions"},
    {"$ManageCategoryTriggers", "$ModifyItemTriggers"},
};

const std::map<std::string, std::string> kRecordUpgrades = {
    {"$CreateRecords", "$CreateItem"},
    {"$ModifyRecords", "$ModifyItem"},
    {"$DeleteRecords", "$DeleteItem"},
    {"$ModifyRecordAssetReference", "$ModifyItemAssetReference"},
    {"$ViewRecords", "$ViewItem"},
    {"$ModifyRecordPermissions", "$ModifyItemPermissions"},
    {"$ManageRecordTriggers", "$ModifyItemTriggers"},
};

// These names have no new spelling. Prefixing leaves the name itself as it is and puts the
// AssetRecords table in front.
const std::set<std::string> kAssetNames = {"$CheckoutAssets", "$DeleteAssets", "$TransferAssets", "$CollectAssets",
                                           "$DownloadAssets", "$EmailAssets",  "$ShowOriginal"};

// If two keys shared a value, the later key would replace the earlier one and the result would
// shrink. With the two upgrade tables above, all six and all seven rows survive.
std::map<std::string, std::string> inverted(const std::map<std::string, std::string>& map) {
  std::map<std::string, std::string> result;
  for (const auto& [key, value] : map) result[value] = key;
  return result;
}

template <class Map>
std::set<std::string> keysOf(const Map& map) {
  std::set<std::string> keys;
  for (const auto& entry : map) keys.insert(entry.first);
  return keys;
}

// A categories value of 1 selects the category table and 0 the record table. The pointer received
// is borrowed from the library and must not be freed here. If it stays null, an empty map is
// returned, so the caller's comparison fails instead of the process crashing.
std::map<std::string, std::string> upgradeMap(int categories) {
  CStdMap<CXString, CXString>* map = nullptr;
  EXPECT_EQ(1, CVelmora7DB::getPermissionStringUpgradeMap(categories, &map));
  return map ? toStd(*map) : std::map<std::string, std::string>{};
}

std::map<std::string, std::string> downgradeMap(int categories) {
  CStdMap<CXString, CXString>* map = nullptr;
  EXPECT_EQ(1, CVelmora7DB::getPermissionStringDowngradeMap(categories, &map));
  return map ? toStd(*map) : std::map<std::string, std::string>{};
}

// The getter comes in as a function pointer. Its parameter type also picks between the two
// getDeprecatedPermissionStrings overloads: with a second argument to setOf the one taking a table
// kind is chosen, without it the one that returns the union.
std::set<std::string> setOf(int (*get)(int, CStdSet<CXString>**), int categories) {
  CStdSet<CXString>* set = nullptr;
  EXPECT_EQ(1, get(categories, &set));
  return set ? toStd(*set) : std::set<std::string>{};
}

std::set<std::string> setOf(int (*get)(CStdSet<CXString>**)) {
  CStdSet<CXString>* set = nullptr;
  EXPECT_EQ(1, get(&set));
  return set ? toStd(*set) : std::set<std::string>{};
}

std::set<std::string> unionSet() { return setOf(&CVelmora7DB::getDeprecatedPermissionStrings); }

// Every structure with the content it must have.
void expectCompleteTables() {
  EXPECT_EQ(kCategoryUpgrades, upgradeMap(1));
  EXPECT_EQ(kRecordUpgrades, upgradeMap(0));
  EXPECT_EQ(inverted(kCategoryUpgrades), downgradeMap(1));
  EXPECT_EQ(inverted(kRecordUpgrades), downgradeMap(0));
  // The future names are the new spellings, which are the keys of the downgrade map. The
  // deprecated names are the old spellings, the keys of the upgrade map.
  EXPECT_EQ(keysOf(inverted(kCategoryUpgrades)), setOf(&CVelmora7DB::getFuturePermissionStrings, 1));
  EXPECT_EQ(keysOf(inverted(kRecordUpgrades)), setOf(&CVelmora7DB::getFuturePermissionStrings, 0));
  EXPECT_EQ(keysOf(kCategoryUpgrades), setOf(&CVelmora7DB::getDeprecatedPermissionStrings, 1));
  EXPECT_EQ(keysOf(kRecordUpgrades), setOf(&CVelmora7DB::getDeprecatedPermissionStrings, 0));
  EXPECT_EQ(kAssetNames, setOf(&CVelmora7DB::getDeprecatedAssetPermissionStrings));
  // The union is put together from the three expected groups: the asset names, which have no
  // upgrade, and the old names of both table kinds.
  std::set<std::string> all = kAssetNames;
  for (const auto& [old, renamed] : kCategoryUpgrades) all.insert(old);
  for (const auto& [old, renamed] : kRecordUpgrades) all.insert(old);
  EXPECT_EQ(all, unionSet());
}

TEST(Velmora7DBTest, TablesHoldEveryNameOfEachKind) {
  expectCompleteTables();
  // 7 asset names + 6 category names + 7 record names = 20, so this also shows that no old name
  // belongs to two groups.
  EXPECT_EQ(20u, unionSet().size());
  EXPECT_EQ(6u, setOf(&CVelmora7DB::getFuturePermissionStrings, 1).size());
  EXPECT_EQ(7u, setOf(&CVelmora7DB::getFuturePermissionStrings, 0).size());
  // One new name has two old ones, told apart by the table kind; one has
  // none for categories.
  EXPECT_EQ("$CreateCategories", downgradeMap(1).at("$CreateItem"));
  EXPECT_EQ("$CreateRecords", downgradeMap(0).at("$CreateItem"));
  EXPECT_EQ(0u, downgradeMap(1).count("$ModifyItemAssetReference"));
}

// Pointer equality matters here: callers share one structure instead of receiving copies, so a
// change made through one pointer would be seen by the others.
TEST(Velmora7DBTest, TheSameStructureIsHandedOutEachTime) {
  CStdSet<CXString>*first = nullptr, *second = nullptr;
  ASSERT_EQ(1, CVelmora7DB::getDeprecatedPermissionStrings(&first));
  ASSERT_EQ(1, CVelmora7DB::getDeprecatedPermissionStrings(&second));
  EXPECT_EQ(first, second);
}

TEST(Velmora7DBTest, TablesAreBuiltAgainAfterTheStop) {
  expectCompleteTables();
  CStdMap<CXString, CXString>* map = nullptr;
  ASSERT_EQ(1, CVelmora7DB::getPermissionStringUpgradeMap(1, &map));
  // The stop empties the map but must leave the object itself in place, since the pointer fetched
  // before it is used again on the next line.
  CVelmora7DB::exitModule();
  EXPECT_EQ(0u, map->size()) << "the stop empties the structures";
  expectCompleteTables();
  CXString prefixed;
  // The prefixing must work with the rebuilt tables too: "$ViewRecords" is first upgraded to
  // "$ViewItem" and then gets the records prefix.
  ASSERT_EQ(1, CVelmora7DB::addTableNameToPermissionString(CXString("$ViewRecords"), &prefixed));
  EXPECT_EQ(kRecordsPrefix + "$ViewItem", prefixed.getUTF8String());
}

TEST(Velmora7DBTest, ThreadsCallingFirstAtOnceSeeCompleteStructures) {
  constexpr int kThreads = 8;
  for (int round = 0; round < 20; ++round) {
    // Empties the tables so that every round repeats the race for the first build. It runs while
    // no worker exists, because the threads of the previous round have been joined.
    CVelmora7DB::exitModule();
    // Holds the threads until all eight have arrived, so that their first calls fall as close
    // together as possible.
    std::barrier start(kThreads);
    // Both vectors get their full size before the threads start, and each thread writes only the
    // slot of its own index. That is why no lock is needed and no element moves.
    std::vector<std::set<std::string>> seen(kThreads);
    std::vector<std::map<std::string, std::string>> maps(kThreads);
    std::vector<std::thread> threads;
    for (int index = 0; index < kThreads; ++index)
      threads.emplace_back([&, index] {
        start.arrive_and_wait();
        CStdSet<CXString>* names = nullptr;
        CStdMap<CXString, CXString>* map = nullptr;
        // The workers make no assertions. A getter that fails leaves its slot empty, and the size
        // or content check after the join reports it with round and thread.
        if (CVelmora7DB::getDeprecatedPermissionStrings(&names)) seen[index] = toStd(*names);
        // Odd threads ask for the category map and even ones for the record map, so both kinds are
        // requested at the same time as the union set.
        if (CVelmora7DB::getPermissionStringDowngradeMap(index % 2, &map)) maps[index] = toStd(*map);
      });
    for (std::thread& thread : threads) thread.join();
    for (int index = 0; index < kThreads; ++index) {
      ASSERT_EQ(20u, seen[index].size()) << "round " << round << ", thread " << index;
      ASSERT_EQ(inverted(index % 2 ? kCategoryUpgrades : kRecordUpgrades), maps[index]);
    }
  }
}

// ---- Table-prefixing a name

struct tPrefixing {
  const char* name;
  std::string expected;
};

class TablePrefixing : public ::testing::TestWithParam<tPrefixing> {};

TEST_P(TablePrefixing, OldAndAssetNamesGetTheirTable) {
  // The old content shows that the result is replaced, not appended to, even where the name is
  // empty or passes through unchanged.
  CXString result("left over");
  ASSERT_EQ(1, CVelmora7DB::addTableNameToPermissionString(CXString(GetParam().name), &result));
  EXPECT_EQ(GetParam().expected, result.getUTF8String());
}

// Old category and record names are upgraded and then prefixed, while asset names are only
// prefixed. Matching takes the whole name and minds the case, so one letter more, one letter less
// or other capitals leave the name untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, TablePrefixing,
    ::testing::Values(tPrefixing{"$ViewCategories", kCategoriesPrefix + "$ViewItem"},
                      tPrefixing{"$ModifyCategoryPermissions", kCategoriesPrefix + "$ModifyItemPermissions"},
                      tPrefixing{"$ManageRecordTriggers", kRecordsPrefix + "$ModifyItemTriggers"},
                      tPrefixing{"$ModifyRecordAssetReference", kRecordsPrefix + "$ModifyItemAssetReference"},
                      tPrefixing{"$CheckoutAssets", kRecordsPrefix + "$CheckoutAssets"},
                      tPrefixing{"$ShowOriginal", kRecordsPrefix + "$ShowOriginal"},
                      // Near misses and new names come back as they are.
                      tPrefixing{"$viewcategories", "$viewcategories"},
                      tPrefixing{"$ViewCategoriesX", "$ViewCategoriesX"},
                      tPrefixing{"$ViewCategorie", "$ViewCategorie"}, tPrefixing{"$CHECKOUTASSETS", "$CHECKOUTASSETS"},
                      tPrefixing{"$ViewItem", "$ViewItem"}, tPrefixing{"", ""}));

// ---- Old names in the permissions of a user context

CInterfacePtr<IPack> newPack(bool list = false) {
  // A list pack is filled with appendPack and read by index, a record pack is addressed by key.
  // The user context needs both.
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, list ? createListPackInstance(&pack) : createRecPackInstance(&pack));
  return pack;
}

// A catalog entry granting `granted`, with one more item of its own.
CInterfacePtr<IPack> catalog(std::vector<int> granted) {
  CInterfacePtr<IPack> entry = newPack();
  EXPECT_EQ(kcomSuccess, entry->putLongArray(kGranted, granted.data(), unsigned(granted.size())));
  EXPECT_EQ(kcomSuccess, entry->putLong(kOther, 42));
  return entry;
}

// `names` maps permission IDs to names, and each inner vector of `catalogs` becomes one catalog
// entry. For example {{3}, {3, 7}, {}} makes three entries, the last one granting nothing.
CInterfacePtr<IPack> userPermissions(const std::map<u32, std::string>& names,
                                     const std::vector<std::vector<int>>& catalogs) {
  CInterfacePtr<IPack> pack = newPack(), table = newPack(), list = newPack(true);
  for (const auto& [id, name] : names) EXPECT_EQ(kcomSuccess, table->putString(id, CXString(name.c_str())));
  for (const auto& granted : catalogs) EXPECT_EQ(kcomSuccess, list->appendPack(catalog(granted)));
  EXPECT_EQ(kcomSuccess, pack->putPack(kName, table));
  EXPECT_EQ(kcomSuccess, pack->putPack(kCatalogs, list));
  return pack;
}

std::map<u32, std::string> namesOf(IPack* pack) {
  std::map<u32, std::string> names;
  CInterfacePtr<IPack> table;
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, pack->getPack(kName, &table));
  EXPECT_EQ(kcomSuccess, table->countItems(&count));
  for (unsigned index = 0; index < count; ++index) {
    unsigned id = 0;
    CXString name;
    // The keys of the name table are the permission IDs themselves, so the key found at an index
    // is then used to fetch the name.
    EXPECT_EQ(kcomSuccess, table->getIndKey(index, &id));
    EXPECT_EQ(kcomSuccess, table->getString(id, &name));
    names[id] = name.getUTF8String();
  }
  return names;
}

// The granted IDs of each catalog, checking that its other item stayed.
std::vector<std::vector<int>> grantsOf(IPack* pack) {
  std::vector<std::vector<int>> grants;
  CInterfacePtr<IPack> list;
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, pack->getPack(kCatalogs, &list));
  EXPECT_EQ(kcomSuccess, list->countItems(&count));
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> entry;
    unsigned size = 0;
    int other = 0;
    EXPECT_EQ(kcomSuccess, list->getIndPack(index, &entry));
    EXPECT_EQ(kcomSuccess, entry->getLong(kOther, &other));
    EXPECT_EQ(42, other);
    // The array is read in two steps: the call without a buffer only reports the number of
    // elements, and the second fills a vector of that size.
    EXPECT_EQ(kcomSuccess, entry->getLongArray(kGranted, nullptr, &size));
    std::vector<int> ids(size);
    EXPECT_EQ(kcomSuccess, entry->getLongArray(kGranted, ids.data(), &size));
    grants.push_back(ids);
  }
  return grants;
}

// The highest ID in use is 7, so the two additions get 8 for the bare old name and 9 for the one
// with the table prefix. Only the catalog that grants 7 receives them. "$Admin" has no table
// prefix and is left alone.
TEST(Velmora7DBTest, GrantedTablePermissionsGetTheirOldNames) {
  CInterfacePtr<IPack> pack = userPermissions({{3, "$Admin"}, {7, kCategoriesPrefix + "$ViewItem"}}, {{3}, {3, 7}, {}});
  int changed = -1;
  ASSERT_EQ(1, CVelmora7DB::addDowngradedTablePermissionStrings(pack, &changed));
  EXPECT_EQ(1, changed);
  EXPECT_EQ((std::map<u32, std::string>{{3, "$Admin"},
                                        {7, kCategoriesPrefix + "$ViewItem"},
                                        {8, "$ViewCategories"},
                                        {9, kCategoriesPrefix + "$ViewCategories"}}),
            namesOf(pack));
  EXPECT_EQ((std::vector<std::vector<int>>{{3}, {3, 7, 8, 9}, {}}), grantsOf(pack));
}

// New IDs follow the sorted names: "AssetRecords/..." comes before "Categories/...", so the asset
// row (ID 5) gets 6 and 7 and the category row (ID 3) gets 8 and 9. The grants follow the ID of
// the source instead: {5, 3} is extended by 8 and 9 for ID 3, then by 6 and 7 for ID 5.
TEST(Velmora7DBTest, OldNamesAreAddedInKeyOrderAndGrantedInIDOrder) {
  // The asset row's prefixed old name is the key itself, so that name
  // stands under two IDs afterwards.
  CInterfacePtr<IPack> pack =
      userPermissions({{3, kCategoriesPrefix + "$ModifyItem"}, {5, kRecordsPrefix + "$CheckoutAssets"}}, {{5, 3}});
  int changed = -1;
  ASSERT_EQ(1, CVelmora7DB::addDowngradedTablePermissionStrings(pack, &changed));
  EXPECT_EQ(1, changed);
  EXPECT_EQ((std::map<u32, std::string>{{3, kCategoriesPrefix + "$ModifyItem"},
                                        {5, kRecordsPrefix + "$CheckoutAssets"},
                                        {6, "$CheckoutAssets"},
                                        {7, kRecordsPrefix + "$CheckoutAssets"},
                                        {8, "$ModifyCategories"},
                                        {9, kCategoriesPrefix + "$ModifyCategories"}}),
            namesOf(pack));
  EXPECT_EQ((std::vector<std::vector<int>>{{5, 3, 8, 9, 6, 7}}), grantsOf(pack));
}

TEST(Velmora7DBTest, UngrantedOrUnmatchedNamesLeaveThePackAlone) {
  // In the first pack the name matches but no catalog grants it. In the second the IDs are
  // granted, but one name lacks the prefix and the other differs in case. The third has neither
  // names nor catalogs.
  const std::vector<CInterfacePtr<IPack>> packs = {
      userPermissions({{7, kCategoriesPrefix + "$ViewItem"}}, {{1}, {}}),
      userPermissions({{7, "$ViewItem"}, {8, kCategoriesPrefix + "$viewitem"}}, {{7, 8}}),
      userPermissions({}, {}),
  };
  for (const CInterfacePtr<IPack>& pack : packs) {
    // Comparing the serialized bytes also catches a pack that was rewritten with equal values in
    // another order.
    const std::vector<unsigned char> before = bytesOf(pack);
    int changed = -1;
    ASSERT_EQ(1, CVelmora7DB::addDowngradedTablePermissionStrings(pack, &changed));
    EXPECT_EQ(0, changed);
    EXPECT_EQ(before, bytesOf(pack));
  }
  // Without the name table or without the catalog list there is nothing to do. That counts as
  // success with `changed` set to 0, not as an error.
  for (u32 missing : {kName, kCatalogs}) {
    CInterfacePtr<IPack> pack = userPermissions({{7, kCategoriesPrefix + "$ViewItem"}}, {{7}});
    ASSERT_EQ(kcomSuccess, pack->deleteItem(missing));
    const std::vector<unsigned char> before = bytesOf(pack);
    int changed = -1;
    ASSERT_EQ(1, CVelmora7DB::addDowngradedTablePermissionStrings(pack, &changed));
    EXPECT_EQ(0, changed);
    EXPECT_EQ(before, bytesOf(pack));
  }
}

// ---- Table permissions

struct tTablePermission {
  const char* table;
  // Any value other than 0 asks for the wildcard; the cases use both 1 and 7.
  int wildcard;
  std::string expected;
};

class TablePermission : public ::testing::TestWithParam<tTablePermission> {};

TEST_P(TablePermission, JoinsPathWildcardSeparatorAndName) {
  const tTablePermission& c = GetParam();
  CXString result("left over");
  ASSERT_EQ(
      1, CAuthenticationManager::buildTablePermission(CXString(c.table), c.wildcard, CXString("$ModifyItem"), &result));
  EXPECT_EQ(c.expected, result.getUTF8String());
}

INSTANTIATE_TEST_SUITE_P(Cases, TablePermission,
                         ::testing::Values(tTablePermission{"", 0, kSeparator + "$ModifyItem"},
                                           tTablePermission{"", 1, "*" + kSeparator + "$ModifyItem"},
                                           tTablePermission{"AssetRecords", 0, kRecordsPrefix + "$ModifyItem"},
                                           tTablePermission{"AssetRecords", 7,
                                                            "AssetRecords/*" + kSeparator + "$ModifyItem"},
                                           tTablePermission{"AssetRecords/{04a4080f-fec0-4e01-822f-b9125c0b5ac9}", 0,
                                                            "AssetRecords/{04a4080f-fec0-4e01-822f-b9125c0b5ac9}/" +
                                                                kSeparator + "$ModifyItem"}));

}  // namespace
