// The authenticator's users list, display names, role-tree upkeep and a
// user's permission queries and bits, over users catalogs of the fixture of
// AuthenticatorTestSupport.h; the restriction queries are also run against
// a second real catalog whose records carry view permissions.

#include <future>

#include "CPermissions.h"
#include "ModuleIdentity.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "authentication/AuthenticatorTestSupport.h"
#include "authentication/UserDisplayNameCache.h"

namespace {

constexpr char kMaxUsersKey[] = "{3FED0DF0-D747-4352-A272-EEA28D501916}";
constexpr char kPlaceholder[] = "U:{a6d9de9d-afbb-4790-bce6-fb31517dff94}:{e0e895ce-bde7-4ce2-9fd3-1ad349358623}";

double g_now = 1000000.0;
double testClock() { return g_now; }

std::string builtInUser(const char* key) {
  CXString id;
  CAuthenticator::createUniqueUserID(AUTHENTICATION_METHOD_UID_BUILTIN, CXString(key), &id);
  return utf8Of(id);
}

std::string roleID(const char* name) {
  CXString id;
  CAuthenticator::createUniqueRoleID(CXString(name), &id);
  return utf8Of(id);
}

std::string tablePermission(const char* table, const char* permission) {
  CXString name;
  CAuthenticationManager::buildTablePermission(CXString(table), 0, CXString(permission), &name);
  return utf8Of(name);
}

class UserListsTest : public AuthenticatorTest {
 protected:
  // A user of the users catalog with a unique ID, first and last name.
  int addNamedUser(const char* login, const char* first, const char* last = nullptr, bool withUniqueID = true) {
    const int id = addUser({.login = login, .withUniqueID = withUniqueID});
    CInterfacePtr<ITable> records = MigrationTest::tableOf(users, "AssetRecords");
    CInterfacePtr<IRecord> changes, stored;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&changes));
    if (first) {
      EXPECT_EQ(kcomSuccess, changes->putString(fieldID(records, g_fidFirstName), CXString(first)));
    }
    if (last) {
      EXPECT_EQ(kcomSuccess, changes->putString(fieldID(records, g_fidLastName), CXString(last)));
    }
    EXPECT_EQ(kcomSuccess, records->updateRecord(id, changes, &stored)) << takeError();
    return id;
  }
  void contentIndex(const _GUID& field) {
    ASSERT_EQ(1, addFieldIndexing(MigrationTest::tableOf(users, "AssetRecords"), field, 2, 1)) << takeError();
  }
  // The engine searches a text for what it contains through its content
  // index only.
  void SetUp() override {
    AuthenticatorTest::SetUp();
    contentIndex(g_fidLoginName);
  }
  // The users list as the session user `login` asks for it; the result
  // and error number go to `outcome`.
  std::vector<std::string> usersList(const char* login, const char* search, int* more,
                                     std::pair<int, unsigned>* outcome = nullptr) {
    CInterfacePtr<IUserContext> context;
    EXPECT_EQ(1, authenticator->getIUserContext(CXString(login), &context)) << takeError();
    FakeUserInfo user;
    user.login = login;
    user.context = context;
    CInterfacePtr<IPack> list;
    int listed = 0;
    {
      SessionScope session(&user);
      uerResetError();
      listed = authenticator->getUsersList(CXString(search), &list, more);
    }
    if (outcome) *outcome = {listed, takeError()};
    return list ? listEntries(list) : std::vector<std::string>{};
  }
  std::pair<std::string, unsigned> displayName(const std::string& uniqueID, bool cached = false) {
    CXString name("<none>");
    uerResetError();
    const int found = cached ? authenticator->getUserDisplayName(CXString(uniqueID.c_str()), &name)
                             : authenticator->getUserOrRoleDisplayNameForUniqueID(CXString(uniqueID.c_str()), &name);
    const unsigned error = takeError();
    return {found ? utf8Of(name) : "<failed>", error};
  }
  bool exists(const char* path) {
    CInterfacePtr<CAllCategoriesItemCollection> categories;
    EXPECT_EQ(1, catalog()->getAllCategoriesItemCollection(&categories));
    int id = 0;
    const int mode = uerSetMode_func(kuerModeSilent, __FILE__, __LINE__);
    const int found = categories->getCategoryTreeItemIDByPath(CXString(path), &id);
    uerSetMode_func(mode, __FILE__, __LINE__);
    return found != 0;
  }
};

// ---- The users list

TEST_F(UserListsTest, TheListNeedsACurrentUserWhoMayBrowseUsers) {
  run([&] {
    addNamedUser("ann", "Ann");
    bind();
    category("$Roles");
    CInterfacePtr<IPack> list;
    int more = -1;
    EXPECT_EQ(0, authenticator->getUsersList(CXString(), &list, &more));
    EXPECT_EQ(nullptr, list);
    uerResetError();
    std::pair<int, unsigned> outcome;
    usersList("ann", "", &more, &outcome);
    EXPECT_EQ((std::pair<int, unsigned>{0, kuaErrNotPermitted}), outcome);
    // A role that grants browsing.
    category("$Roles:Browsers:$ServerPermissions:$BrowseUsers");
    CInterfacePtr<CRecordItem> record = recordOf("ann");
    int annID = 0;
    record->getID(nullptr, &annID);
    assign(annID, {idOf("$Roles:Browsers")});
    EXPECT_EQ((std::vector<std::string>{"Ann (ann) " + builtInUser("ann")}), usersList("ann", "", &more, &outcome));
    EXPECT_EQ(1, outcome.first) << outcome.second;
    EXPECT_EQ(0, more);
  });
}

TEST_F(UserListsTest, AFullListTakesTheFirstUsersOfTheCollectionSortedAndTellsThereAreMore) {
  run([&] {
    // Added in login order; the first names sort the other way round.
    for (int index = 0; index < 60; ++index) {
      char login[16], first[16];
      std::snprintf(login, sizeof login, "user%02d", index);
      std::snprintf(first, sizeof first, "F%02d", 59 - index);
      addNamedUser(login, first);
    }
    addNamedUser("nokey", "Anonymous", nullptr, false);
    bind();
    category("$Roles");
    int more = -1;
    const std::vector<std::string> listed = usersList("Admin", "user", &more);
    ASSERT_EQ(50u, listed.size());
    EXPECT_EQ(1, more);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end())) << "the display names begin the entries";
    for (int index = 0; index < 50; ++index) {
      char login[16];
      std::snprintf(login, sizeof login, "user%02d", index);
      EXPECT_EQ(1, std::count_if(listed.begin(), listed.end(), [&](const std::string& entry) {
                  return entry.find("(" + std::string(login) + ") " + builtInUser(login)) != std::string::npos;
                })) << login;
    }
    ASSERT_EQ(1, CPrefs().setPrefInteger(kMaxUsersKey, 3));
    EXPECT_EQ(3u, usersList("Admin", "", &more).size());
    EXPECT_EQ(1, more);
    ASSERT_EQ(1, CPrefs().setPrefInteger(kMaxUsersKey, 100));
    const std::vector<std::string> all = usersList("Admin", "", &more);
    EXPECT_EQ(60u, all.size()) << "the user without a unique ID is left out";
    EXPECT_EQ(0, more);
  });
}

TEST_F(UserListsTest, NamesAreSearchedOnlyWhereTheirFieldIsContentIndexed) {
  run([&] {
    contentIndex(g_fidFirstName);
    addNamedUser("zoe", "Zoe", "Lee");
    addNamedUser("alan", "alan", "Lee");
    addNamedUser("bob", "Bob", "Zoeller");
    bind();
    category("$Roles");
    int more = -1;
    EXPECT_EQ((std::vector<std::string>{"Zoe Lee (zoe) " + builtInUser("zoe")}), usersList("Admin", "Zoe", &more))
        << "bob's last name is not searched";
    EXPECT_EQ((std::vector<std::string>{}), usersList("Admin", "Lee", &more));
    EXPECT_EQ((std::vector<std::string>{"Bob Zoeller (bob) " + builtInUser("bob"), "Zoe Lee (zoe) " + builtInUser("zoe"),
                                        "alan Lee (alan) " + builtInUser("alan")}),
              usersList("Admin", "", &more))
        << "code-unit order: upper case first";
  });
}

// ---- Display names

TEST_F(UserListsTest, EachFormOfUniqueIDGivesItsNameOrErrorSix) {
  run([&] {
    addNamedUser("ann", "Ann", "Lee");
    bind();
    CXString placeholder;
    placeholder.loadRsrc(getModuleRsrcFile(), 507, getModuleDefaultLanguage());
    const std::string builtInRole = roleID("Staff");
    std::string otherRole = builtInRole;
    otherRole[3] = '0';
    const std::string module = "U:" + std::string(kModuleMethod) + ":key7";
    struct tCase {
      std::string id;
      std::string name;
      unsigned error;
    } cases[] = {
        {builtInRole, "Staff", 0},
        {otherRole, "<failed>", 6},
        {kPlaceholder, utf8Of(placeholder), 0},
        {builtInUser("ann"), "Ann Lee", 0},
        {builtInUser("ghost"), "ghost", 0},
        {module, "key7", 0},  // no module of that class ID is loaded
        {"X" + builtInUser("ann").substr(1), "<failed>", 6},
        {"U" + builtInUser("ann").substr(2), "<failed>", 6},
        {builtInUser("ann").replace(40, 1, "-"), "<failed>", 6},
        {"U:{not-a-guid-at-all-but-38-characters}:ann", "<failed>", 6},
        {"U:{98ca1422", "<failed>", 6},
    };
    for (const tCase& c : cases) {
      EXPECT_EQ((std::pair<std::string, unsigned>{c.name, c.error}), displayName(c.id)) << c.id;
    }
  });
}

TEST_F(UserListsTest, TheCacheAnswersForAnHourAndEmptiesWithTheAuthenticator) {
  run([&] {
    userDisplayNameCache().useClock(testClock);
    addNamedUser("ann", "Ann", "Lee");
    bind();
    const std::string ann = builtInUser("ann");
    EXPECT_EQ("Ann Lee", displayName(ann, true).first);
    const auto rename = [&](const char* first) {
      CInterfacePtr<CRecordItem> record = recordOf("ann");
      ASSERT_EQ(1, record->setStringValue(g_fidFirstName, CXString(first)));
      ASSERT_EQ(1, record->save()) << takeError();
    };
    rename("Anna");
    g_now += 3599;
    EXPECT_EQ("Ann Lee", displayName(ann, true).first);
    g_now += 2;
    EXPECT_EQ("Anna Lee", displayName(ann, true).first);
    // A name that could not be computed is asked again.
    EXPECT_EQ(6u, displayName("U:" + ann.substr(2, 38), true).second);
    rename("Hanna");
    bind();  // the first authenticator's final release
    EXPECT_EQ("Hanna Lee", displayName(ann, true).first);
    userDisplayNameCache().useClock(nullptr);
  });
}

// ---- The role tree

TEST_F(UserListsTest, ACatalogRenameMovesOnlyTheRolesCatalogCategoriesAndTellsEachRoleOnce) {
  run([&] {
    bind();
    category("$Roles:R:$Catalogs:Old:$RecordViewSets:Old");
    category("$Roles:R:$RecordViewSets:Old");
    category("$Roles:S:$Catalogs:Old");
    category("$Roles:T:$Catalogs:Other");
    std::vector<std::string> journal;
    RoleListener listener(&journal, "heard", kcomSuccess);
    ASSERT_EQ(1, authenticator->registerUpdateInterface(IID_IUserManagementListener, &listener));
    EXPECT_EQ(1, authenticator->catalogNameChanged(CXString("Old"), CXString("New"))) << takeError();
    EXPECT_TRUE(exists("$Roles:R:$Catalogs:New:$RecordViewSets:Old"));
    EXPECT_TRUE(exists("$Roles:R:$RecordViewSets:Old"));
    EXPECT_TRUE(exists("$Roles:S:$Catalogs:New"));
    EXPECT_FALSE(exists("$Roles:R:$Catalogs:Old"));
    const std::string source = std::to_string(reinterpret_cast<long long>(static_cast<CAuthenticator*>(authenticator)));
    EXPECT_EQ((std::vector<std::string>{"heard " + source + " R", "heard " + source + " S"}), journal);
    authenticator->unregisterUpdateInterface(IID_IUserManagementListener, &listener);
  });
}

TEST_F(UserListsTest, SetRenamesAndDeletionsTouchTheKindsEntriesAtBothLevelsOnly) {
  run([&] {
    bind();
    const auto build = [&] {
      category("$Roles:R:$RecordViewSets:V");
      category("$Roles:R:$Catalogs:C:$RecordViewSets:V");
      category("$Roles:R:$CategoryQueries:V");
      category("$Roles:S:$RecordViewSets:Kept");
    };
    build();
    std::vector<std::string> journal;
    RoleListener listener(&journal, "heard", kcomSuccess);
    // Inside the event another thread reads the roles: the main lock is
    // let go of by then.
    listener.onEvent = [&] {
      auto reader = std::async(std::launch::async, [&] {
        CInterfacePtr<IPack> roles;
        return authenticator->getRolesList(&roles);
      });
      EXPECT_EQ(std::future_status::ready, reader.wait_for(std::chrono::seconds(20)));
      EXPECT_EQ(1, reader.get());
    };
    ASSERT_EQ(1, authenticator->registerUpdateInterface(IID_IUserManagementListener, &listener));
    EXPECT_EQ(1, authenticator->renameUserSet(int("RCVW"_4cc), CXString("V"), CXString("W"))) << takeError();
    EXPECT_TRUE(exists("$Roles:R:$RecordViewSets:W"));
    EXPECT_TRUE(exists("$Roles:R:$Catalogs:C:$RecordViewSets:W"));
    EXPECT_TRUE(exists("$Roles:R:$CategoryQueries:V"));
    EXPECT_FALSE(exists("$Roles:R:$RecordViewSets:V"));
    EXPECT_EQ(1u, journal.size());
    journal.clear();
    EXPECT_EQ(1, authenticator->deleteUserSet(int("RCVW"_4cc), CXString("W"))) << takeError();
    EXPECT_FALSE(exists("$Roles:R:$RecordViewSets:W"));
    EXPECT_FALSE(exists("$Roles:R:$Catalogs:C:$RecordViewSets:W"));
    EXPECT_TRUE(exists("$Roles:R:$Catalogs:C:$RecordViewSets"));
    EXPECT_TRUE(exists("$Roles:R:$CategoryQueries:V"));
    EXPECT_TRUE(exists("$Roles:S:$RecordViewSets:Kept"));
    EXPECT_EQ(1u, journal.size());
    journal.clear();
    EXPECT_EQ(1, authenticator->renameUserSet(int("Nope"_4cc), CXString("V"), CXString("W")));
    EXPECT_EQ(1, authenticator->deleteUserSet(int("Nope"_4cc), CXString("V")));
    EXPECT_TRUE(exists("$Roles:R:$CategoryQueries:V"));
    EXPECT_TRUE(journal.empty());
    authenticator->unregisterUpdateInterface(IID_IUserManagementListener, &listener);
  });
}

// ---- Permission queries and bits

class PermissionQueriesTest : public UserListsTest {
 protected:
  // The catalog "Photos" with the records a1, b1 and c1 without view
  // permissions, r1 viewable by the role Viewer and u1 by the user ann.
  void makePhotos() {
    photosClient = newLocalCatalog("Photos.vkf");
    ASSERT_TRUE(photosClient);
    ASSERT_EQ(1, CCatalog::newObject(photosClient, &photos)) << takeError();
    ASSERT_EQ(1, photos->getName(&photosName));
    CInterfacePtr<ITable> records = engineTableOf(photosClient);
    for (const char* name : {"a1", "b1", "c1"}) addAsset(records, name);
    for (const auto& [name, holder] : {std::pair{"r1", roleID("Viewer")}, std::pair{"u1", builtInUser("ann")}}) {
      CPermissions set;
      CInterfacePtr<IPack> permissions;
      ASSERT_EQ(1, set.addAssignmentRemovement(CXString(holder.c_str()), "Perm"_4cc, CXString("$ViewItem")));
      ASSERT_EQ(1, set.getPack(&permissions));
      ASSERT_EQ(kcomSuccess, permissions->swap(1));
      unsigned size = 0;
      const unsigned char* data = nullptr;
      ASSERT_EQ(kcomSuccess, permissions->getSize(&size));
      ASSERT_EQ(kcomSuccess, permissions->getPtr(&data));
      std::vector<unsigned char> bytes(data, data + size);
      permissions->releasePtr();
      CInterfacePtr<IRecord> record;
      ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
      ASSERT_EQ(kcomSuccess, record->putString(fieldID(records, g_fidRecordName), CXString(name)));
      ASSERT_EQ(kcomSuccess, record->putBinary(0xFFFFFFFC, bytes.data(), int(bytes.size())));
      int id = 0;
      ASSERT_EQ(kcomSuccess, records->addRecord(record, &id, nullptr)) << takeError();
    }
  }
  // A role of "Photos": `open` "$OpenCatalog", `viewAll` "$ViewItem" on
  // its records, a record preselection of the record named `preselected`.
  void makeRole(const char* role, bool open, bool viewAll, const char* preselected = nullptr) {
    const std::string base = std::string("$Roles:") + role + ":$Catalogs:" + utf8Of(photosName);
    CInterfacePtr<CCategoryItem> catalogCategory = category(base.c_str());
    if (open) category((base + ":$Permissions:$OpenCatalog").c_str());
    if (viewAll) category((base + ":$Permissions:" + tablePermission("AssetRecords", "$ViewItem")).c_str());
    if (preselected) {
      const std::string query = utf8Of(CXString(g_fidRecordName)) + " == \"" + preselected + "\"";
      ASSERT_EQ(1, catalogCategory->setInt32Value(g_fidLiveFilteringFlags, 2));
      ASSERT_EQ(1, catalogCategory->setStringValue(g_fidLiveFilteringRecordQuery, CXString(query.c_str())));
      ASSERT_EQ(1, catalogCategory->save()) << takeError();
    }
  }
  // A user with the roles, by name.
  void makeUser(const char* login, const std::vector<const char*>& roles) {
    const int id = addUser({.login = login});
    std::vector<int> ids;
    for (const char* role : roles) ids.push_back(idOf((std::string("$Roles:") + role).c_str()));
    assign(id, ids);
  }
  struct tQueries {
    int result = 0;
    CInterfacePtr<IQuery> preselection;
    CInterfacePtr<IQuery> viewPermission;
  };
  tQueries queriesOf(const char* login, const char* table = "AssetRecords") {
    CInterfacePtr<IUserContext> context;
    EXPECT_EQ(1, authenticator->getIUserContext(CXString(login), &context)) << takeError();
    FakeUserInfo user;
    user.login = login;
    user.context = context;
    SessionScope session(&user);
    tQueries queries;
    queries.result = authenticator->getCurrentUserPermissionQueries(photos, CXString(table), &queries.preselection,
                                                                     &queries.viewPermission);
    EXPECT_EQ(1, queries.result) << login << " " << takeError();
    return queries;
  }
  // The names of the records of "Photos" that a query finds.
  std::set<std::string> found(IQuery* query) {
    CInterfacePtr<CRecordItemCollection> collection;
    EXPECT_EQ(1, query ? photos->newRecordItemCollection(query, &collection)
                       : photos->newRecordItemCollection(1, &collection))
        << takeError();
    int count = 0;
    CStdVector<int> ids;
    EXPECT_EQ(1, collection->countItems(&count, nullptr));
    if (count) {
      EXPECT_EQ(1, collection->getItemIDs(0, count, &ids));
    }
    std::set<std::string> names;
    for (u32 at = 0; at < ids.size(); ++at) {
      int id = 0;
      CInterfacePtr<CRecordItem> record;
      CXString name;
      ids.get(at, &id);
      EXPECT_EQ(1, collection->getRecordItemByID(id, &record));
      EXPECT_EQ(1, record->getStringValue(g_fidRecordName, &name));
      names.insert(utf8Of(name));
    }
    return names;
  }
  // What the user sees: the records both queries find.
  std::set<std::string> seenBy(const tQueries& queries) {
    const std::set<std::string> first = found(queries.preselection), second = found(queries.viewPermission);
    std::set<std::string> both;
    std::set_intersection(first.begin(), first.end(), second.begin(), second.end(), std::inserter(both, both.end()));
    return both;
  }
  static unsigned partsOf(IQuery* query) {
    if (!query) return 0;
    CInterfacePtr<IComplexQuery> complex;
    if (comFailed(query->QueryInterface(IID_IComplexQuery, reinterpret_cast<void**>(&complex)))) return 1;
    unsigned count = 0;
    EXPECT_EQ(kcomSuccess, complex->countQueries(&count));
    return count;
  }

  CInterfacePtr<IDatabaseClient> photosClient;
  CInterfacePtr<CCatalog> photos;
  CXString photosName;
};

TEST_F(PermissionQueriesTest, TheRolesQueriesRestrictWhatEachUserFindsInTheCatalog) {
  makePreselectionFields();
  run([&] {
    bind();
    makePhotos();
    makeRole("Open", true, true);
    makeRole("PreA", true, true, "a1");
    makeRole("PreB", true, true, "b1");
    makeRole("Viewer", true, false);
    makeRole("Closed", false, true, "a1");
    makeUser("openAndPreselected", {"Open", "PreA"});
    makeUser("twoPreselections", {"PreA", "PreB"});
    makeUser("onePreselection", {"PreA"});
    makeUser("ann", {"Viewer"});
    makeUser("closedAndViewer", {"Closed", "Viewer"});
    makeUser("Admin", {"PreA"});
    const std::set<std::string> everything = {"a1", "b1", "c1", "r1", "u1"};
    struct tCase {
      const char* login;
      unsigned preselectionParts;
      unsigned viewPermissionParts;
      std::set<std::string> seen;
    } cases[] = {
        {"openAndPreselected", 0, 0, everything},
        {"twoPreselections", 2, 0, {"a1", "b1"}},
        {"onePreselection", 1, 0, {"a1"}},
        {"ann", 0, 1, {"r1", "u1"}},
        {"closedAndViewer", 0, 1, {"r1"}},
        {"Admin", 1, 0, {"a1"}},
    };
    for (const tCase& c : cases) {
      const tQueries queries = queriesOf(c.login);
      EXPECT_EQ(c.preselectionParts, partsOf(queries.preselection)) << c.login;
      EXPECT_EQ(c.viewPermissionParts, partsOf(queries.viewPermission)) << c.login;
      EXPECT_EQ(c.seen, seenBy(queries)) << c.login;
    }
    // The second preselection joins the first by OR.
    CInterfacePtr<IComplexQuery> complex;
    ASSERT_EQ(kcomSuccess, queriesOf("twoPreselections").preselection->QueryInterface(
                               IID_IComplexQuery, reinterpret_cast<void**>(&complex)));
    CInterfacePtr<IQuery> second;
    tQueryBoolOperation operation = kQueryAnd;
    ASSERT_EQ(kcomSuccess, complex->getIndQuery(1, &second));
    ASSERT_EQ(kcomSuccess, second->getBoolOp(&operation));
    EXPECT_EQ(kQueryOr, operation);
    // Only records and categories have preselections.
    makeUser("preselectedViewer", {"PreA", "Viewer"});
    const tQueries other = queriesOf("preselectedViewer", "Other");
    EXPECT_EQ(nullptr, other.preselection);
    EXPECT_EQ(2u, partsOf(other.viewPermission)) << "neither role views all of that table";
  });
}

TEST_F(PermissionQueriesTest, TheBitsFollowTheUsersRightsInTheCatalog) {
  run([&] {
    bind();
    category("$Roles:Opener:$Catalogs:Photos:$Permissions:$OpenCatalog");
    category(("$Roles:Opener:$Catalogs:Photos:$Permissions:" + tablePermission("AssetRecords", "$TransferAssets")).c_str());
    makeUser("opener", {"Opener"});
    makeUser("Guest", {"Opener"});
    addUser({.login = "nobody"});
    const auto bitsOf = [&](const char* login) {
      unsigned bits = 0;
      EXPECT_EQ(1, authenticator->getVelmoraPermissionFlags(nullptr, CXString(login), CXString("Photos"), &bits))
          << takeError();
      return bits;
    };
    EXPECT_EQ(0x07u, bitsOf("Admin"));
    EXPECT_EQ(0x11u, bitsOf("opener"));
    EXPECT_EQ(0x18u, bitsOf("nobody"));
    EXPECT_EQ(0x11u, bitsOf("")) << "the guest's";
  });
}

TEST_F(PermissionQueriesTest, RenamesOnOneThreadRunBesideLoginsBitsAndQueriesOnOthers) {
  makePreselectionFields();
  run([&] {
    addUser({.login = "ann", .password = hashOf("pw").c_str(), .changedDaysAgo = 0});
    bind();
    makePhotos();
    makeRole("Viewer", true, false);
    category("$Roles:Viewer:$RecordViewSets:Set0");
    CInterfacePtr<CRecordItem> record = recordOf("ann");
    int annID = 0;
    record->getID(nullptr, &annID);
    assign(annID, {idOf("$Roles:Viewer")});
    CInterfacePtr<IUserContext> context;
    ASSERT_EQ(1, authenticator->getIUserContext(CXString("ann"), &context));
    std::atomic<int> failures{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> askers;
    for (int thread = 0; thread < 4; ++thread) {
      askers.emplace_back([&, thread] {
        FakeUserInfo user;
        user.login = "ann";
        user.context = context;
        SessionScope session(&user);
        while (!done) {
          int administrator = 0;
          unsigned bits = 0;
          CInterfacePtr<IQuery> preselection, viewPermission;
          const int ok = thread % 2
                             ? authenticator->authenticateUser(CXString("ann"), CXString("pw"), &administrator)
                             : authenticator->getVelmoraPermissionFlags(nullptr, CXString("ann"), photosName, &bits) &&
                                   authenticator->getCurrentUserPermissionQueries(
                                       photos, CXString("AssetRecords"), &preselection, &viewPermission);
          if (!ok) ++failures;
        }
      });
    }
    for (int round = 0; round < 6; ++round) {
      const std::string from = "Set" + std::to_string(round), to = "Set" + std::to_string(round + 1);
      EXPECT_EQ(1, authenticator->renameUserSet(int("RCVW"_4cc), CXString(from.c_str()), CXString(to.c_str())));
      EXPECT_EQ(1, authenticator->catalogNameChanged(photosName, photosName));
    }
    done = true;
    for (std::thread& thread : askers) thread.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_TRUE(exists("$Roles:Viewer:$RecordViewSets:Set6"));
  });
}

}  // namespace
