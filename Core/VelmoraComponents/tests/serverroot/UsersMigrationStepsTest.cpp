// The users catalog's migration steps (UsersMigrationSteps.h) on catalogs
// made by the engine whose role trees, user fields and passwords are built
// in the forms of older releases. This program has no server root, so the
// step that lists the authenticating plug-ins fails here; the server
// program runs it inside a root.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CAuthenticationManager.h"
#include "CStdSet.h"
#include "CVelmora7DB.h"
#include "FieldIdentifiers.h"
#include "IAuthenticator.h"
#include "IIDList.h"
#include "IQuery.h"
#include "IRecord.h"
#include "TestErrors.h"
#include "common/VelmoraComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "guidToString.h"
#include "secPassword.h"
#include "serverroot/MigrationFieldRoutines.h"
#include "serverroot/MigrationTestSupport.h"
#include "serverroot/UsersMigrationSteps.h"
#include "uscTextProtection.h"

namespace {

// A user record as the tests build it: absent texts and methods are left
// out of the record.
struct tUser {
  const char* login;
  // Null leaves the password field out of the record, while an empty text is stored as such; the
  // password test covers both.
  const char* password;
  int method;  // 0: none
};

// Fixture for calling single migration steps on a fresh catalog. A test builds the old form with
// addPath, addUserFields and addUser, runs a step, and reads the outcome back with paths, stringOf
// and integerOf, or compares stateOf before and after to show that nothing changed. Helpers that
// return a value check with EXPECT, since a fatal assertion works only in functions returning
// void.
class UsersMigrationStepsTest : public MigrationTest {
 protected:
  CInterfacePtr<IDBCategoriesPrivate> categoriesOf(IDatabase* db) {
    CInterfacePtr<IDBCategoriesPrivate> categories;
    EXPECT_EQ(kcomSuccess, db->QueryInterface(IID_IDBCategoriesPrivate, reinterpret_cast<void**>(&categories)));
    return categories;
  }
  // Makes the categories of a "/"-separated path that are missing, then
  // `leaf` below them when given (a table permission holds "/" itself), and
  // returns the last one's ID.
  int addPath(IDatabase* db, const std::string& path, const std::string& leaf = std::string()) {
    CInterfacePtr<IDBCategoriesPrivate> categories = categoriesOf(db);
    int parent = 0;
    size_t start = 0;
    // The bound includes path.size() so that the last name is handled. In "$Roles/Editors" the
    // first pass ends at 6 and takes "$Roles"; the second finds no "/", is cut to 14 and takes
    // "Editors"; start then becomes 15 and the loop stops.
    while (start <= path.size()) {
      const size_t end = std::min(path.find('/', start), path.size());
      const CXString name(path.substr(start, end - start).c_str());
      int found = 0, id = 0;
      EXPECT_EQ(kcomSuccess, categories->findCategoryByName(parent, name, &found, &id));
      if (!found) {
        EXPECT_EQ(kcomSuccess, categories->addCategory(parent, name, &id)) << takeError();
      }
      parent = id;
      start = end + 1;
    }
    int id = parent;
    // Added without a look-up, unlike the names of the path, so the caller passes a leaf that is
    // not there yet.
    if (!leaf.empty()) {
      EXPECT_EQ(kcomSuccess, categories->addCategory(parent, CXString(leaf.c_str()), &id)) << takeError();
    }
    return id;
  }
  // Every category as its path of names, in tree order.
  std::vector<std::string> paths(IDatabase* db) {
    std::vector<std::string> lines;
    // The temporary interface pointer lives until this call returns, so the recursion can work
    // with the plain pointer it is given.
    appendPaths(categoriesOf(db), 0, "", &lines);
    return lines;
  }
  bool hasPath(IDatabase* db, const std::string& path) {
    const std::vector<std::string> all = paths(db);
    // True for exactly one match: a step that leaves two categories with the same path fails an
    // EXPECT_TRUE on it.
    return std::count(all.begin(), all.end(), path) == 1;
  }
  // For tests that must tell a missing path from a doubled one, which hasPath reports alike.
  size_t countPath(IDatabase* db, const std::string& path) {
    const std::vector<std::string> all = paths(db);
    return size_t(std::count(all.begin(), all.end(), path));
  }
  // The user fields of a release before the authentication methods.
  void addUserFields(IDatabase* db) {
    // Has to run before addUser on a catalog without these fields, since addUser finds them by
    // their global IDs.
    CInterfacePtr<ITable> records = tableOf(db, "AssetRecords");
    for (const auto& [field, type] : {std::pair{&g_fidLoginName, kMigrationFieldString},
                                      std::pair{&g_fidAuthenticationMethod, kMigrationFieldStringEnum},
                                      std::pair{&g_fidPassword, kMigrationFieldString},
                                      std::pair{&g_fidUserUniqueID, kMigrationFieldString}}) {
      ASSERT_EQ(1, createField(db, records, *field, type, nullptr, nullptr, nullptr)) << takeError();
    }
  }
  // The method is written as the number of an enumeration entry. Null for `uniqueID` leaves that
  // field out, so that a test can see whether a step fills it.
  int addUser(IDatabase* db, const tUser& user, const char* uniqueID = nullptr) {
    CInterfacePtr<ITable> records = tableOf(db, "AssetRecords");
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    EXPECT_EQ(kcomSuccess, record->putString(fieldID(records, g_fidLoginName), CXString(user.login)));
    if (user.password) {
      EXPECT_EQ(kcomSuccess, record->putString(fieldID(records, g_fidPassword), CXString(user.password)));
    }
    if (user.method) {
      EXPECT_EQ(kcomSuccess, record->putStringEnum(fieldID(records, g_fidAuthenticationMethod), user.method));
    }
    if (uniqueID) {
      EXPECT_EQ(kcomSuccess, record->putString(fieldID(records, g_fidUserUniqueID), CXString(uniqueID)));
    }
    int id = 0;
    EXPECT_EQ(kcomSuccess, records->addRecord(record, &id, nullptr)) << takeError();
    return id;
  }
  std::string stringOf(IDatabase* db, const char* table, int id, const _GUID& field) {
    CInterfacePtr<ITable> records = tableOf(db, table);
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, records->getRecord(id, nullptr, &record)) << takeError();
    int has = 0;
    CXString text;
    EXPECT_EQ(kcomSuccess, record->hasFieldEntry(fieldID(records, field), &has));
    // Tells a field that is absent from one holding an empty text, which getString alone might not
    // show.
    if (!has) return "<none>";
    EXPECT_EQ(kcomSuccess, record->getString(fieldID(records, field), &text));
    return utf8Of(text);
  }
  // Returns -1 for a field without an entry, so a stored 0 stays distinguishable. `enumeration`
  // selects the getter that fits the field's type.
  int integerOf(IDatabase* db, const char* table, int id, const _GUID& field, bool enumeration = false) {
    CInterfacePtr<ITable> records = tableOf(db, table);
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, records->getRecord(id, nullptr, &record)) << takeError();
    int has = 0, value = 0;
    EXPECT_EQ(kcomSuccess, record->hasFieldEntry(fieldID(records, field), &has));
    if (!has) return -1;
    EXPECT_EQ(kcomSuccess, enumeration ? record->getStringEnum(fieldID(records, field), &value)
                                       : record->getInteger(fieldID(records, field), &value));
    return value;
  }
  // Changes one field of a category through its record in the "Categories" table, where the
  // category's ID serves as the record ID. It takes a field ID instead of a global ID because one
  // test uses fields that it created by name.
  void putString(IDatabase* db, int id, unsigned field, const char* text) {
    CInterfacePtr<ITable> categories = tableOf(db, "Categories");
    CInterfacePtr<IRecord> changes;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&changes));
    ASSERT_EQ(kcomSuccess, changes->putString(field, CXString(text)));
    ASSERT_EQ(kcomSuccess, categories->updateRecord(id, changes, nullptr)) << takeError();
  }
  static std::string md5Of(const char* text) {
    CXString hash;
    EXPECT_EQ(1, uscHashString(CXString(text), kuscHashMD5, 0, &hash));
    return utf8Of(hash);
  }
  static std::string guidTextOf(const _GUID& guid) {
    CXString text;
    EXPECT_EQ(1, guidToString(guid, &text, 1));
    return utf8Of(text);
  }

 private:
  // Goes depth first and lists a category before its children: "$Roles" is added, then its
  // children are visited with the prefix "$Roles/". getAllKids is taken to give direct children;
  // deeper levels come from the recursion.
  void appendPaths(IDBCategoriesPrivate* categories, int parent, const std::string& prefix,
                   std::vector<std::string>* lines) {
    CStdSet<int> kids;
    if (parent != 0) {
      ASSERT_EQ(kcomSuccess, categories->getAllKids(parent, &kids));
    } else {
      // Parent 0 stands for the root, which has no category record of its own to ask.
      collectTopLevel(categories, &kids);
    }
    CStdSet<int>::CIterator it;
    kids.iterator(&it);
    int kid = 0;
    while (it.next(&kid)) {
      CXString name;
      ASSERT_EQ(kcomSuccess, categories->getCategoryInfo(kid, nullptr, nullptr, nullptr, &name));
      const std::string path = prefix + utf8Of(name);
      lines->push_back(path);
      appendPaths(categories, kid, path + "/", lines);
    }
  }
  // The engine lists no children of the root; the steps' top-level names
  // are looked up instead.
  void collectTopLevel(IDBCategoriesPrivate* categories, CStdSet<int>* kids) {
    // Top-level categories with other names do not show up in paths(). A name that is absent is
    // skipped, so a catalog without both gives an empty list.
    for (const char* name : {"$Roles", "$Configuration"}) {
      int found = 0, id = 0;
      ASSERT_EQ(kcomSuccess, categories->findCategoryByName(0, CXString(name), &found, &id));
      if (found) kids->add(id);
    }
  }
};

// ---- Repair steps

TEST_F(UsersMigrationStepsTest, TheRepairStepsMakeTheRoleTreeAndTheCategoryFieldsOnce) {
  IDatabase* db = newCatalog("Users.vkf");
  ASSERT_EQ(1, assureValidUsersCategoryTree(db)) << takeError();
  ASSERT_EQ(1, migrateUsersCategoryTable(db)) << takeError();
  // Compares the whole list, so an extra category below these two roots would fail as well as a
  // missing one.
  EXPECT_EQ((std::vector<std::string>{"$Roles", "$Configuration", "$Configuration/$OpenCatalogClientGroups"}),
            paths(db));
  CInterfacePtr<ITable> categories = tableOf(db, "Categories");
  for (const _GUID* field : {&g_fidLiveFilteringCategoryQuery, &g_fidLiveFilteringRecordQuery,
                             &g_fidLiveFilteringFlags, &g_fidLiveFilteringCategorySearchFlags,
                             &g_fidLiveFilteringRecordSearchFlags}) {
    // An ID of 0 means that the table has no such field.
    EXPECT_NE(0u, fieldID(categories, *field));
  }
  // The second run has to find everything in place; a field or category made again would change
  // the state text.
  const std::string once = stateOf(db);
  ASSERT_EQ(1, assureValidUsersCategoryTree(db)) << takeError();
  ASSERT_EQ(1, migrateUsersCategoryTable(db)) << takeError();
  EXPECT_EQ(once, stateOf(db));
}

TEST_F(UsersMigrationStepsTest, TheMethodListGetsTheFixedMethodsButFailsBeforeThePasswordsWithoutServerRoot) {
  IDatabase* db = newCatalog("Users.vkf");
  // The step fails when it reaches the plug-ins, but what it did before that stays in the catalog.
  // The checks below use this to pin its order: login name and fixed methods come first, the
  // password and login-active fields after.
  EXPECT_EQ(0, assureUsersRecordFields_6_1(db));
  EXPECT_EQ(unsigned(kgdbErrNotInThisProcess), takeError());
  CInterfacePtr<ITable> records = tableOf(db, "AssetRecords");
  EXPECT_NE(0u, fieldID(records, g_fidLoginName));
  const std::vector<std::string> methods = entriesOf(listOf(db, "AssetRecords", g_fidAuthenticationMethod));
  // The two fixed methods alone, as no plug-in could be listed.
  ASSERT_EQ(2u, methods.size());
  // rfind with position 0 can match only at the start, so this checks that the entry begins with
  // "1:", the number stored in user records for the built-in method.
  EXPECT_EQ(0u, methods[0].rfind("1:", 0));
  EXPECT_NE(std::string::npos, methods[0].find(guidTextOf(AUTHENTICATION_METHOD_UID_BUILTIN)));
  EXPECT_EQ(0u, methods[1].rfind("2:", 0));
  EXPECT_NE(std::string::npos, methods[1].find(guidTextOf(AUTHENTICATION_METHOD_UID_SYSTEM)));
  // These fields come after the point of failure, so they must still be missing.
  EXPECT_EQ(0u, fieldID(records, g_fidPassword));
  EXPECT_EQ(0u, fieldID(records, g_fidLoginActive));
}

TEST_F(UsersMigrationStepsTest, TheUniqueIDFieldIsIndexedForLookUpsOnce) {
  IDatabase* db = newCatalog("Users.vkf");
  ASSERT_EQ(1, assureUsersRecordFields_7_0(db)) << takeError();
  CInterfacePtr<ITable> records = tableOf(db, "AssetRecords");
  unsigned bits = 0;
  ASSERT_EQ(kcomSuccess, records->getIndexing(fieldID(records, g_fidUserUniqueID), &bits));
  // Masked, so other index bits the field may have do not matter.
  EXPECT_EQ(2u, bits & 2);
  const std::string once = stateOf(db);
  ASSERT_EQ(1, assureUsersRecordFields_7_0(db)) << takeError();
  EXPECT_EQ(once, stateOf(db));
}

// A catalog of an earlier run has the login name sort-indexed only; the
// users list searches it for a contained text, which the engine refuses
// (8033) without the content index.
TEST_F(UsersMigrationStepsTest, TheLoginNameIsIndexedForLookUpsAndTextSearchesOverExistingUsers) {
  IDatabase* db = newCatalog("Users.vkf");
  addUserFields(db);
  CInterfacePtr<ITable> records = tableOf(db, "AssetRecords");
  const unsigned login = fieldID(records, g_fidLoginName);
  // Puts the field in its earlier state, with bit 1 alone, before the users are added. The step
  // then has to extend the index over records that exist already.
  ASSERT_EQ(1, addFieldIndexing(records, g_fidLoginName, 1, 0)) << takeError();
  const int annette = addUser(db, {"annette", nullptr, 0});
  addUser(db, {"bob", nullptr, 0});

  // Fails for lack of a server root as in the method list test; the index is extended before that
  // point, so it can still be checked.
  EXPECT_EQ(0, assureUsersRecordFields_6_1(db));
  EXPECT_EQ(unsigned(kgdbErrNotInThisProcess), takeError());
  unsigned bits = 0;
  ASSERT_EQ(kcomSuccess, records->getIndexing(login, &bits));
  // Bit 1 was set by this test and bit 2 is added by the step: 1 + 2 = 3. Losing the first while
  // adding the second would give 2.
  EXPECT_EQ(3u, bits & 3);
  CInterfacePtr<IQuery> query;
  CInterfacePtr<IIDList> found;
  ASSERT_EQ(kcomSuccess, createQueryInstance(&query));
  ASSERT_EQ(kcomSuccess, query->setTable(CXString("AssetRecords")));
  // "nnet" lies inside "annette" and not at its start, so a look-up by whole name or by beginning
  // would not find it. "bob" does not contain it, which makes the expected count 1.
  ASSERT_EQ(kcomSuccess, query->appendCondition(kQueryOr, login, nullptr, kQueryFindContains, CXString("nnet")));
  ASSERT_EQ(kcomSuccess, createMemIDListInstance(&found));
  ASSERT_EQ(kcomSuccess, records->search(query, found)) << takeError();
  int count = 0, id = 0, got = 0;
  ASSERT_EQ(kcomSuccess, found->countIDs(&count));
  ASSERT_EQ(1, count);
  // Asks for one ID from position 0, which is enough because the count has been asserted to be 1.
  ASSERT_EQ(kcomSuccess, found->getIDs(0, 1, &id, &got));
  EXPECT_EQ(annette, id);
}

// ---- Users

TEST_F(UsersMigrationStepsTest, StoredPasswordsBecomeMethodsAndHashes) {
  IDatabase* db = newCatalog("Users.vkf");
  addUserFields(db);
  // Kept in a variable because the case for "bob" holds a plain pointer to its characters.
  const std::string storedHash = md5Of("earlier");
  // Stored password going in, method and password coming out. The system marker turns into method
  // 2 and loses its password; a clear text is hashed; an MD5 text stays as it is. Absent and empty
  // passwords both end as no entry with method 1. The value for "kim" has 32 characters like an
  // MD5 text but ends in "X", which is no hexadecimal digit, so it counts as clear text.
  const struct {
    tUser user;
    int method;
    // A leading "$" means that the rest is the clear password the new hash must match; anything
    // else is compared literally.
    std::string password;
  } cases[] = {
      // "$" and a salted hash of the password in the clear.
      {{"sam", "$USE_SYSTEM$", 0}, 2, "<none>"},
      {{"ann", "secret", 0}, 1, "$secret"},
      {{"bob", storedHash.c_str(), 0}, 1, storedHash},
      {{"eve", nullptr, 0}, 1, "<none>"},
      {{"joe", "", 0}, 1, "<none>"},
      {{"kim", "0123456789abcdef0123456789abcdeX", 0}, 1, "$0123456789abcdef0123456789abcdeX"},
  };
  std::vector<int> ids;
  for (const auto& entry : cases) ids.push_back(addUser(db, entry.user));
  // One run over all six users, so the step also has to keep their differing forms apart.
  ASSERT_EQ(1, migrateUserRecordsTo_6_1(db)) << takeError();
  for (size_t index = 0; index < ids.size(); ++index) {
    SCOPED_TRACE(cases[index].user.login);
    EXPECT_EQ(cases[index].method, integerOf(db, "AssetRecords", ids[index], g_fidAuthenticationMethod, true));
    const std::string stored = stringOf(db, "AssetRecords", ids[index], g_fidPassword);
    const std::string& expected = cases[index].password;
    if (expected[0] == '$' && expected != "$USE_SYSTEM$") {
      // Starts at 1 so that the 0 expected below must have been written by the call.
      int legacy = 1;
      EXPECT_EQ('$', stored[0]);
      // The salt makes the hash text unpredictable, so it is verified instead of compared:
      // "$secret" without its first character gives "secret", which must match what was stored.
      EXPECT_EQ(1, secPasswordMatches(CXString(expected.c_str() + 1), CXString(stored.c_str()), &legacy));
      EXPECT_EQ(0, legacy);
    } else {
      EXPECT_EQ(expected, stored);
    }
  }
  // Confirms that the case for "bob" really used a text of the 32 characters a hexadecimal MD5
  // hash has.
  EXPECT_EQ(32u, md5Of("secret").size());
}

TEST_F(UsersMigrationStepsTest, UniqueIDsComeFromLoginNamesOfTheBuiltInAndSystemMethodsOnly) {
  IDatabase* db = newCatalog("Users.vkf");
  addUserFields(db);
  // Methods 1 and 2 are the built-in and system ones, 3 stands for a plug-in, and 0 leaves the
  // method out. The 6.1 step is not run first, so "joe" still has no method when the unique IDs
  // are filled.
  const int builtIn = addUser(db, {"ann", nullptr, 1});
  const int system = addUser(db, {"sam", nullptr, 2});
  const int plugIn = addUser(db, {"lee", nullptr, 3}, "U:{7E0A}:lee");
  const int without = addUser(db, {"joe", nullptr, 0});
  ASSERT_EQ(1, migrateUserRecordsTo_7_0(db)) << takeError();
  EXPECT_EQ("ann", stringOf(db, "AssetRecords", builtIn, g_fidUserUniqueID));
  EXPECT_EQ("sam", stringOf(db, "AssetRecords", system, g_fidUserUniqueID));
  // A plug-in's own ID differs from the login name and must survive; overwriting it with "lee"
  // would fail here.
  EXPECT_EQ("U:{7E0A}:lee", stringOf(db, "AssetRecords", plugIn, g_fidUserUniqueID));
  // Having a login name is not enough: without a method no unique ID is derived.
  EXPECT_EQ("<none>", stringOf(db, "AssetRecords", without, g_fidUserUniqueID));
}

// ---- Role tree

TEST_F(UsersMigrationStepsTest, TheSixOneStepGivesRolesTheAccessAllNamesAndMovesCatalogSettings) {
  IDatabase* db = newCatalog("Users.vkf");
  // "Editors" starts with the two settings permissions and none of the access-all names, "Readers"
  // with one of those names. This covers both adding all three and completing a partial set.
  addPath(db, "$Roles/Editors/$ServerPermissions/$ViewCatalogSettings");
  addPath(db, "$Roles/Editors/$ServerPermissions/$ModifyCatalogSettings");
  addPath(db, "$Roles/Readers/$ServerPermissions/$CanAccessAllPrintSets");
  ASSERT_EQ(1, migrateUserCategoriesTo_6_1(db)) << takeError();
  for (const char* role : {"Editors", "Readers"}) {
    for (const char* name : {"$CanAccessAllAssetHandlingSets", "$CanAccessAllPrintSets", "$CanAccessAllSchedulerJobs"}) {
      // Since hasPath wants exactly one match, this also shows that the name "Readers" already had
      // was not added a second time.
      EXPECT_TRUE(hasPath(db, std::string("$Roles/") + role + "/$ServerPermissions/" + name)) << role << name;
    }
  }
  // The $Permissions category did not exist for this role, so the step has to make it before
  // moving the settings there.
  EXPECT_TRUE(hasPath(db, "$Roles/Editors/$Permissions/$ViewCatalogSettings"));
  EXPECT_TRUE(hasPath(db, "$Roles/Editors/$Permissions/$ModifyCatalogSettings"));
  EXPECT_FALSE(hasPath(db, "$Roles/Editors/$ServerPermissions/$ViewCatalogSettings"));
  // Nothing had to be moved for "Readers", so no empty category may be left behind.
  EXPECT_FALSE(hasPath(db, "$Roles/Readers/$Permissions"));
}

TEST_F(UsersMigrationStepsTest, LiveQueryFlagsTellWhichQueriesACatalogEntryHolds) {
  IDatabase* db = newCatalog("Users.vkf");
  // Makes the query and flags fields; without it the field look-ups below would find nothing to
  // write to.
  ASSERT_EQ(1, migrateUsersCategoryTable(db)) << takeError();
  CInterfacePtr<ITable> categories = tableOf(db, "Categories");
  const unsigned categoryQuery = fieldID(categories, g_fidLiveFilteringCategoryQuery);
  const unsigned recordQuery = fieldID(categories, g_fidLiveFilteringRecordQuery);
  // Three separate entries, although two are called "Photos": they lie under different roles, so
  // flags set for one must not appear on the other.
  const int both = addPath(db, "$Roles/Editors/$Catalogs/Photos");
  const int records = addPath(db, "$Roles/Editors/$Catalogs/Archive");
  const int none = addPath(db, "$Roles/Readers/$Catalogs/Photos");
  putString(db, both, categoryQuery, "c");
  putString(db, both, recordQuery, "r");
  putString(db, records, recordQuery, "r");
  ASSERT_EQ(1, migrateUserCategoriesTo_6_1(db)) << takeError();
  // A category query counts 1 and a record query 2, so an entry with both gets 1 + 2 = 3.
  EXPECT_EQ(3, integerOf(db, "Categories", both, g_fidLiveFilteringFlags));
  EXPECT_EQ(2, integerOf(db, "Categories", records, g_fidLiveFilteringFlags));
  // An entry without queries gets a written 0; had the step left the field out, integerOf would
  // return -1.
  EXPECT_EQ(0, integerOf(db, "Categories", none, g_fidLiveFilteringFlags));
}

// Older catalogs know the query fields by their internal names only.
TEST_F(UsersMigrationStepsTest, LiveQueryFieldsOfOlderCatalogsAreFoundByName) {
  IDatabase* db = newCatalog("Users.vkf");
  CInterfacePtr<ITable> categories = tableOf(db, "Categories");
  // The flags field is created here with its global ID because migrateUsersCategoryTable, which
  // would also make the query fields with theirs, is deliberately not called.
  ASSERT_EQ(1, createField(db, categories, g_fidLiveFilteringFlags, kMigrationFieldInteger, nullptr, nullptr, nullptr))
      << takeError();
  unsigned categoryQuery = 0, recordQuery = 0;
  tFieldType type;
  type.type = kMigrationFieldString;
  // A new field ID and a name are all these fields get, so a look-up by global ID cannot find
  // them. The names have to be exactly these for the step to recognise the fields.
  ASSERT_EQ(kcomSuccess, categories->makeNewFieldID(&categoryQuery));
  ASSERT_EQ(kcomSuccess, categories->createField(categoryQuery, CXString("Live Filtering Category Query"), type));
  ASSERT_EQ(kcomSuccess, categories->makeNewFieldID(&recordQuery));
  ASSERT_EQ(kcomSuccess, categories->createField(recordQuery, CXString("Live Filtering Record Query"), type));
  const int entry = addPath(db, "$Roles/Editors/$Catalogs/Photos");
  putString(db, entry, categoryQuery, "c");
  ASSERT_EQ(1, migrateUserCategoriesTo_6_1(db)) << takeError();
  // 1 for the category query alone; a 0 would mean that the field was not recognised by its name.
  EXPECT_EQ(1, integerOf(db, "Categories", entry, g_fidLiveFilteringFlags));
}

TEST_F(UsersMigrationStepsTest, TheSixSixStepAddsAssetLocationRightsBesideTheirOriginsOnlyOnce) {
  IDatabase* db = newCatalog("Users.vkf");
  // Three starting points: a right at role level, one at catalog level, and a role with neither of
  // the two origins.
  addPath(db, "$Roles/Editors/$Permissions/$ModifyCatalogSettings");
  addPath(db, "$Roles/Editors/$Catalogs/Photos/$Permissions/$ModifyRecords");
  addPath(db, "$Roles/Readers/$Permissions/$OpenCatalog");
  // The second pass meets rights that the first one added, and the counts must stay at 1.
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(1, migrateUserCategoriesTo_6_6(db)) << takeError();
    // The new right appears in the same set as its origin: $ModifyCatalogSettings brings the
    // central location right at role level, $ModifyRecords the record reference right below the
    // catalog.
    EXPECT_EQ(1u, countPath(db, "$Roles/Editors/$Permissions/$ModifyCentralAssetLocation"));
    EXPECT_EQ(1u, countPath(db, "$Roles/Editors/$Catalogs/Photos/$Permissions/$ModifyRecordAssetReference"));
    // The role's own set has no $ModifyRecords; that right exists only under its "Photos" entry
    // and must not spread upwards.
    EXPECT_EQ(0u, countPath(db, "$Roles/Editors/$Permissions/$ModifyRecordAssetReference"));
    EXPECT_EQ(0u, countPath(db, "$Roles/Readers/$Permissions/$ModifyCentralAssetLocation"));
  }
}

TEST_F(UsersMigrationStepsTest, TheSevenStepSplitsOpenCatalogAndMovesTheAccessAllNames) {
  IDatabase* db = newCatalog("Users.vkf");
  // "Editors" has $OpenCatalog both for the role and for one catalog, so the split is checked at
  // both levels. "Readers" has no permission sets at all.
  addPath(db, "$Roles/Editors/$Permissions/$OpenCatalog");
  addPath(db, "$Roles/Editors/$ServerPermissions/$CanAccessAllCollections");
  addPath(db, "$Roles/Editors/$ServerPermissions/$UserAdmin");
  addPath(db, "$Roles/Editors/$Catalogs/Photos/$Permissions/$OpenCatalog");
  addPath(db, "$Roles/Readers/$Catalogs/Archive");
  ASSERT_EQ(1, migratePermissionsCategoriesTo_7_0(db)) << takeError();
  for (const char* set : {"$Roles/Editors/$Permissions/", "$Roles/Editors/$Catalogs/Photos/$Permissions/"}) {
    EXPECT_TRUE(hasPath(db, std::string(set) + "$ViewRecords")) << set;
    EXPECT_TRUE(hasPath(db, std::string(set) + "$ViewCategories")) << set;
  }
  // Moved, not copied: it must be in the role's permissions and gone from the server permissions.
  EXPECT_TRUE(hasPath(db, "$Roles/Editors/$Permissions/$CanAccessAllCollections"));
  EXPECT_FALSE(hasPath(db, "$Roles/Editors/$ServerPermissions/$CanAccessAllCollections"));
  // Other server permissions stay where they were.
  EXPECT_TRUE(hasPath(db, "$Roles/Editors/$ServerPermissions/$UserAdmin"));
  // Missing permission sets are made for the role and for its catalog entry, but they get no
  // viewing rights, because there was no $OpenCatalog to derive them from.
  EXPECT_TRUE(hasPath(db, "$Roles/Readers/$Permissions"));
  EXPECT_TRUE(hasPath(db, "$Roles/Readers/$Catalogs/Archive/$Permissions"));
  EXPECT_FALSE(hasPath(db, "$Roles/Readers/$Permissions/$ViewRecords"));
}

TEST_F(UsersMigrationStepsTest, TheEightStepRenamesOldPermissionsAndLetsSubTablesInherit) {
  IDatabase* db = newCatalog("Users.vkf");
  CXString viewItem, deleteItem, renamed;
  // Built by the same routine the server uses, as such names contain "/" and depend on the table.
  // They are therefore passed to addPath as a leaf and not as part of the path.
  CAuthenticationManager::buildTablePermission(CXString("AssetRecords"), 0, CXString("$ViewItem"), &viewItem);
  CAuthenticationManager::buildTablePermission(CXString("AssetRecords"), 0, CXString("$DeleteItem"), &deleteItem);
  ASSERT_EQ(1, CVelmora7DB::addTableNameToPermissionString(CXString("$ViewCategories"), &renamed));
  // If the new name equalled the old one, the checks below would demand that the same path be both
  // present and absent.
  ASSERT_NE("$ViewCategories", utf8Of(renamed));
  addPath(db, "$Roles/Editors/$Permissions/$ViewCategories");
  addPath(db, "$Roles/Editors/$Permissions/$ExportAll");
  addPath(db, "$Roles/Editors/$Permissions", utf8Of(viewItem));
  addPath(db, "$Roles/Editors/$Catalogs/Photos/$Permissions", utf8Of(deleteItem));
  // Builds the permission expected on a sub-table of the asset records, which the step is to
  // derive from the one on the table itself.
  const auto onSubTable = [](const _GUID& field, const char* name) {
    CXString permission;
    CAuthenticationManager::buildTablePermission(subTableName(CXString("AssetRecords"), field), 1, CXString(name),
                                                 &permission);
    return utf8Of(permission);
  };
  // In the second pass the old name is already gone and the inherited permissions exist; they must
  // be neither renamed again nor doubled.
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(1, migratePermissionsCategoriesTo_8_0(db)) << takeError();
    // The comparison is on whole path texts, so a "/" within the permission's name does no harm.
    EXPECT_TRUE(hasPath(db, "$Roles/Editors/$Permissions/" + utf8Of(renamed)));
    EXPECT_FALSE(hasPath(db, "$Roles/Editors/$Permissions/$ViewCategories"));
    // A permission outside the renaming keeps its plain name.
    EXPECT_TRUE(hasPath(db, "$Roles/Editors/$Permissions/$ExportAll"));
    // Viewing passes on to both sub-tables, comments and usage history.
    EXPECT_TRUE(hasPath(db, "$Roles/Editors/$Permissions/" + onSubTable(g_fidUserCommentThread, "$ViewItem")));
    EXPECT_TRUE(hasPath(db, "$Roles/Editors/$Permissions/" + onSubTable(g_fidAssetUsageHistory, "$ViewItem")));
    const std::string photos = "$Roles/Editors/$Catalogs/Photos/$Permissions/";
    // Deleting passes on to the comments but not to the usage history.
    EXPECT_TRUE(hasPath(db, photos + onSubTable(g_fidUserCommentThread, "$DeleteItem")));
    EXPECT_FALSE(hasPath(db, photos + onSubTable(g_fidAssetUsageHistory, "$DeleteItem")));
  }
}

TEST_F(UsersMigrationStepsTest, ACatalogWithoutRolesMigratesToNothing) {
  IDatabase* db = newCatalog("Users.vkf");
  const std::string before = stateOf(db);
  // Plain function pointers, as the four steps share one signature. They run in turn on the same
  // catalog, so a single comparison at the end covers them all.
  for (int (*step)(IDatabase*) : {migrateUserCategoriesTo_6_1, migrateUserCategoriesTo_6_6,
                                  migratePermissionsCategoriesTo_7_0, migratePermissionsCategoriesTo_8_0}) {
    // Having no roles is a success for the step, not an error.
    ASSERT_EQ(1, step(db)) << takeError();
  }
  // Also shows that no step adds the missing "$Roles" category itself; that is left to
  // assureValidUsersCategoryTree.
  EXPECT_EQ(before, stateOf(db));
}

}  // namespace
