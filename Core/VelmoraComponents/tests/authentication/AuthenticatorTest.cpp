// The authenticator (Authenticator.h): binding, logins and passwords step
// by step and whole, roles and listeners, and the role reader over the
// users catalog (fixture in AuthenticatorTestSupport.h).

#include "authentication/AuthenticatorTestSupport.h"

namespace {

// ---- Binding

TEST_F(AuthenticatorTest, BindingMapsTheMethodValuesThatNameGUIDsAndMakesTheDepartments) {
  run([&] {
    addUser({.login = "ann", .password = "$USE_SYSTEM$", .method = kBuiltIn});
    const std::string hash = hashOf("secret");
    addUser({.login = "ben", .password = hash.c_str(), .method = kSystem});
    addUser({.login = "cid", .password = hash.c_str(), .method = kExternal});
    addUser({.login = "dan", .password = hash.c_str(), .method = kNotAGUID});
    bind();
    // Value 1 is the built-in check even for the system marker, 2 the
    // system's, 3 the module's; 4 names no method, so the password decides.
    EXPECT_EQ((std::pair{0, unsigned(kuaErrAuthenticationFailed)}), checkRecord("ann", "secret"));
    EXPECT_EQ((std::pair{1, 0u}), checkRecord("ben", "anything"));
    EXPECT_EQ(0, checkRecord("cid", "secret").first);
    EXPECT_EQ((std::pair{1, 0u}), checkRecord("dan", "secret"));
    CInterfacePtr<CAllCategoriesItemCollection> categories;
    ASSERT_EQ(1, catalog()->getAllCategoriesItemCollection(&categories));
    int departments = 0;
    EXPECT_EQ(1, categories->getCategoryTreeItemIDByPath(CXString("$Configuration:$Departments"), &departments));
    EXPECT_EQ(0u, takeError());
  });
}

TEST_F(AuthenticatorTest, TheSessionIDLastsTheObjectsLifeAndDiffersBetweenTwo) {
  run([&] {
    bind();
    CInterfacePtr<CAuthenticator> second;
    ASSERT_EQ(1, CAuthenticator::newObject(users, nullptr, &second)) << takeError();
    _GUID first = {}, again = {}, other = {};
    EXPECT_EQ(1, authenticator->getSessionUID(&first));
    EXPECT_EQ(1, authenticator->getSessionUID(&again));
    EXPECT_EQ(1, second->getSessionUID(&other));
    EXPECT_TRUE(first == again);
    EXPECT_FALSE(first == other);
  });
}

TEST_F(AuthenticatorTest, AfterTheUsersCatalogClosesEveryOperationFailsWithTwoAndTheCacheIsEmpty) {
  run([&] {
    bind();
    ASSERT_EQ(1, authenticator->userContextCache().addUserContextDataToCache(CXString("ann"), CXString(), nullptr, 0));
    users->close();
    CInterfacePtr<CCatalog> none;
    EXPECT_EQ(0, authenticator->checkConsistency(nullptr, &none));
    EXPECT_EQ(unsigned(kuaErrUsersCatalogUnavailable), takeError());
    int administrator = 0;
    EXPECT_EQ(0, authenticator->authenticateUser(CXString("Admin"), CXString("s3cret"), &administrator));
    EXPECT_EQ(unsigned(kuaErrUsersCatalogUnavailable), takeError());
    CInterfacePtr<IPack> roles;
    EXPECT_EQ(0, authenticator->getRolesList(&roles));
    EXPECT_EQ(unsigned(kuaErrUsersCatalogUnavailable), takeError());
    EXPECT_FALSE(cached("ann"));
  });
}

// ---- Logins that need no user context

TEST_F(AuthenticatorTest, TheSessionIDIsTheInternalLoginsPasswordInItsExactForm) {
  run([&] {
    bind();
    _GUID session = {};
    authenticator->getSessionUID(&session);
    const CXString text(session);
    CXString upper = text;
    upper.toUpper();
    const CXString internalName = CXString("U:{98ca1422-0171-4d1d-8b84-8cdda4ab70ae}:Admin");
    struct tCase {
      CXString login;
      CXString password;
      int result;
      int administrator;
    } cases[] = {
        {internalName, text, 1, 1},
        {CXString("worker"), text, 1, 0},
        {CXString("U:{98ca1422-0171-4d1d-8b84-8cdda4ab70ae}:admin"), text, 1, 0},
        // The normal path: no such user, and external modules do not log in yet.
        {CXString("worker"), upper, 0, 0},
        {CXString("worker"), text.substring(0, 37), 0, 0},
        {CXString("worker"), text + "0", 0, 0},
    };
    for (const tCase& c : cases) {
      int administrator = -1;
      EXPECT_EQ(c.result, authenticator->authenticateUser(c.login, c.password, &administrator))
          << utf8Of(c.login) << " " << utf8Of(c.password);
      EXPECT_EQ(c.administrator, administrator) << utf8Of(c.login) << " " << utf8Of(c.password);
      uerResetError();
    }
    CPrefs().setPrefString(kprefAdministratorKey, "");
    int administrator = -1;
    EXPECT_EQ(0, authenticator->authenticateUser(internalName, text, &administrator));
  });
}

TEST_F(AuthenticatorTest, TheAdministratorIsCheckedByThePreferencesOnlyWhateverItsLetterCase) {
  run([&] {
    addUser({.login = "admin", .password = hashOf("other").c_str()});
    bind();
    for (const char* login : {"ADMIN", "admin"}) {
      int administrator = 0;
      EXPECT_EQ(1, authenticator->authenticateUser(CXString(login), CXString("s3cret"), &administrator))
          << login << " " << takeError();
      EXPECT_EQ(1, administrator);
      EXPECT_EQ(0, authenticator->authenticateUser(CXString(login), CXString("other"), &administrator)) << login;
      uerResetError();
    }
  });
}

// ---- The record check

TEST_F(AuthenticatorTest, TheRecordCheckFollowsTheStoredPasswordAndTheMethod) {
  run([&] {
    const std::string secret = hashOf("secret");
    addUser({.login = "hash", .password = secret.c_str()});
    addUser({.login = "empty", .password = ""});
    addUser({.login = "none"});
    addUser({.login = "digestOfEmpty", .password = hashOf("").c_str()});
    CXString salted;
    ASSERT_EQ(1, secHashPassword(CXString("pw"), &salted));
    addUser({.login = "salted", .password = salted.getCharBuf()});
    addUser({.login = "system", .password = "$USE_SYSTEM$"});
    addUser({.login = "method2", .password = secret.c_str(), .method = kSystem});
    addUser({.login = "module", .password = secret.c_str(), .method = kExternal});
    bind();
    struct tCase {
      const char* login;
      const char* password;
      const char* pam;
      int passed;
      unsigned error;
    } cases[] = {
        {"hash", "Secret", kPermittingPam, 0, kuaErrAuthenticationFailed},
        {"hash", "secret", kPermittingPam, 1, 0},
        // The old digest passed once and is the salted hash now.
        {"hash", "secret", kPermittingPam, 1, 0},
        // A user whose password was never set cannot log in, whatever an
        // older release stored for it.
        {"empty", "", kPermittingPam, 0, kuaErrAuthenticationFailed},
        {"empty", "x", kPermittingPam, 0, kuaErrAuthenticationFailed},
        {"none", "", kPermittingPam, 0, kuaErrAuthenticationFailed},
        {"none", "x", kPermittingPam, 0, kuaErrAuthenticationFailed},
        {"digestOfEmpty", "", kPermittingPam, 0, kuaErrAuthenticationFailed},
        {"salted", "pw", kPermittingPam, 1, 0},
        {"salted", "Pw", kPermittingPam, 0, kuaErrAuthenticationFailed},
        {"system", "any", kPermittingPam, 1, 0},
        {"system", "any", kDenyingPam, 0, kuaErrAuthenticationFailed},
        {"method2", "wrong", kPermittingPam, 1, 0},
        {"method2", "secret", kDenyingPam, 0, kuaErrAuthenticationFailed},
        // No module of that method is loaded.
        {"module", "secret", kPermittingPam, 0, kuaErrAuthenticationFailed},
    };
    for (const tCase& c : cases) {
      CPrefs().setPrefString(kprefPamServiceKey, c.pam);
      EXPECT_EQ((std::pair{c.passed, c.error}), checkRecord(c.login, c.password)) << c.login << " " << c.password;
    }
    EXPECT_TRUE(isSaltedHashOf("secret", stringOf("hash", g_fidPassword)));
    EXPECT_EQ(hashOf(""), stringOf("digestOfEmpty", g_fidPassword));
  });
}

TEST_F(AuthenticatorTest, TheFirstPassingBuiltInCheckDatesThePasswordOnce) {
  run([&] {
    addUser({.login = "ann", .password = hashOf("pw").c_str()});
    bind();
    EXPECT_EQ(0u, dateOf("ann", g_fidPasswordModificationDate));
    const unsigned before = oiuCurrentTime();
    ASSERT_EQ(1, checkRecord("ann", "pw").first);
    const unsigned dated = dateOf("ann", g_fidPasswordModificationDate);
    EXPECT_LE(before, dated);
    // A date already there stays.
    CInterfacePtr<CRecordItem> record = recordOf("ann");
    ASSERT_EQ(1, record->setDateValue(g_fidPasswordModificationDate, 1000));
    ASSERT_EQ(1, record->save());
    ASSERT_EQ(1, checkRecord("ann", "pw").first);
    EXPECT_EQ(1000u, dateOf("ann", g_fidPasswordModificationDate));
  });
}

TEST_F(AuthenticatorTest, WithoutTheModificationDateFieldThePassingCheckSavesNothing) {
  run([&] {
    users = newCatalog("Older.vkf");
    makeUserFields(false);
    addUser({.login = "ann", .password = hashOf("pw").c_str()});
    bind();
    EXPECT_EQ((std::pair{1, 0u}), checkRecord("ann", "pw"));
  });
}

// ---- Account and ageing

TEST_F(AuthenticatorTest, AnInactiveOrExpiredAccountIsRefusedAndAnExpiredOneSwitchedOff) {
  run([&] {
    addUser({.login = "off", .active = 0});
    addUser({.login = "on", .active = 1, .expiresIn = 3600});
    addUser({.login = "expired", .active = 1, .expiresIn = -1});
    bind();
    EXPECT_EQ(0, authenticator->isAccountActive(CXString("off"), recordOf("off")));
    EXPECT_EQ(unsigned(kuaErrAccountInactive), takeError());
    EXPECT_EQ(1, authenticator->isAccountActive(CXString("on"), recordOf("on")));
    ASSERT_EQ(1, authenticator->userContextCache().addUserContextDataToCache(CXString("on"), CXString(), nullptr, 0));
    EXPECT_EQ(0, authenticator->isAccountActive(CXString("expired"), recordOf("expired")));
    EXPECT_EQ(unsigned(kuaErrAccountInactive), takeError());
    int active = -1;
    EXPECT_EQ(1, recordOf("expired")->getBooleanValue(g_fidLoginActive, &active));
    EXPECT_EQ(0, active);
    EXPECT_FALSE(cached("on"));
    // Moving the date forward does not switch the account on again.
    CInterfacePtr<CRecordItem> record = recordOf("expired");
    ASSERT_EQ(1, record->setDateValue(g_fidLoginExpirationDate, oiuCurrentTime() + 3600));
    ASSERT_EQ(1, record->save());
    EXPECT_EQ(0, authenticator->isAccountActive(CXString("expired"), recordOf("expired")));
    EXPECT_EQ(unsigned(kuaErrAccountInactive), takeError());
  });
}

TEST_F(AuthenticatorTest, WithoutTheLoginActiveFieldAnExpiredAccountIsRefusedAndNothingSaved) {
  run([&] {
    users = newCatalog("Older.vkf");
    makeUserFields(false);
    addUser({.login = "expired", .expiresIn = -1});
    bind();
    ASSERT_EQ(1, authenticator->userContextCache().addUserContextDataToCache(CXString("x"), CXString(), nullptr, 0));
    EXPECT_EQ(0, authenticator->isAccountActive(CXString("expired"), recordOf("expired")));
    EXPECT_EQ(unsigned(kuaErrAccountInactive), takeError());
    EXPECT_TRUE(cached("x"));
  });
}

TEST_F(AuthenticatorTest, ThePasswordMustBeChangedByItsOptionsOrItsAge) {
  run([&] {
    CPrefs().setPrefInteger(kPasswordLifetimeKey, 30);
    struct tCase {
      tUser user;
      int mustChange;
    } cases[] = {
        {{.login = "asked", .options = 1}, 1},
        {{.login = "never", .options = 4, .changedDaysAgo = 400}, 0},
        {{.login = "old", .changedDaysAgo = 31}, 1},
        {{.login = "young", .changedDaysAgo = 29}, 0},
        {{.login = "undated"}, 0},
    };
    for (const tCase& c : cases) addUser(c.user);
    bind();
    for (const tCase& c : cases) {
      int mustChange = -1;
      EXPECT_EQ(1, authenticator->passwordMustBeChanged(recordOf(c.user.login), &mustChange)) << takeError();
      EXPECT_EQ(c.mustChange, mustChange) << c.user.login;
    }
    CPrefs().setPrefInteger(kPasswordLifetimeKey, 0);
    int mustChange = -1;
    EXPECT_EQ(1, authenticator->passwordMustBeChanged(recordOf("old"), &mustChange));
    EXPECT_EQ(0, mustChange);
  });
}

TEST_F(AuthenticatorTest, ALoginWithAPasswordToChangeIsRefusedWith505EvenWhenItIsRight) {
  run([&] {
    addUser({.login = "ann", .password = hashOf("pw").c_str(), .options = 1});
    addUser({.login = "off", .password = hashOf("pw").c_str(), .active = 0});
    bind();
    int administrator = -1;
    EXPECT_EQ(0, authenticator->authenticateUser(CXString("ann"), CXString("pw"), &administrator));
    EXPECT_EQ(unsigned(kuaErrPasswordMustBeChanged), takeError());
    EXPECT_EQ(0, authenticator->authenticateUser(CXString("off"), CXString("pw"), &administrator));
    EXPECT_EQ(unsigned(kuaErrAccountInactive), takeError());
    EXPECT_EQ(0, authenticator->authenticateUser(CXString("ann"), CXString("wrong"), &administrator));
    EXPECT_EQ(unsigned(kuaErrAuthenticationFailed), takeError());
  });
}

// ---- Password changes

TEST_F(AuthenticatorTest, ChangingAPasswordChecksTheOldOneAndStoresTheNewHash) {
  run([&] {
    addUser({.login = "ann", .password = hashOf("old").c_str(), .options = 1 | 4});
    addUser({.login = "fixed", .password = hashOf("old").c_str(), .options = 2});
    addUser({.login = "system", .password = "$USE_SYSTEM$"});
    bind();
    struct tCase {
      const char* login;
      const char* oldPassword;
      unsigned error;
    } refused[] = {
        {"", "old", kuaErrNotPermitted},        {"guest", "old", kuaErrNotPermitted},
        {"GUEST", "old", kuaErrNotPermitted},   {"nobody", "old", kuaErrAuthenticationFailed},
        {"ann", "wrong", kuaErrAuthenticationFailed}, {"fixed", "old", kuaErrNotPermitted},
    };
    for (const tCase& c : refused) {
      uerResetError();
      EXPECT_EQ(0, authenticator->changePassword(CXString(c.login), CXString(c.oldPassword), CXString("new")))
          << c.login;
      EXPECT_EQ(c.error, takeError()) << c.login;
    }
    EXPECT_EQ(hashOf("old"), stringOf("ann", g_fidPassword));
    // The old password was right: its digest became the salted hash, the
    // password itself stays.
    EXPECT_TRUE(isSaltedHashOf("old", stringOf("fixed", g_fidPassword)));
    // The old password's login record goes with it.
    ASSERT_EQ(1, authenticator->userContextCache().addUserContextDataToCache(CXString("ann"), CXString(), nullptr, 0));
    const unsigned before = oiuCurrentTime();
    ASSERT_EQ(1, authenticator->changePassword(CXString("ann"), CXString("old"), CXString("new"))) << takeError();
    EXPECT_FALSE(cached("ann"));
    EXPECT_TRUE(isSaltedHashOf("new", stringOf("ann", g_fidPassword)));
    EXPECT_LE(before, dateOf("ann", g_fidPasswordModificationDate));
    EXPECT_EQ(4, integerOf("ann", g_fidPasswordOptions));
    ASSERT_EQ(1, authenticator->changePassword(CXString("system"), CXString("any"), CXString("new"))) << takeError();
    EXPECT_TRUE(isSaltedHashOf("new", stringOf("system", g_fidPassword)));
  });
}

TEST_F(AuthenticatorTest, ChangingAPasswordLeavesTheCallersSessionContextInPlace) {
  run([&] {
    addUser({.login = "ann", .password = hashOf("old").c_str()});
    bind();
    CInterfacePtr<ISessionContext> mine;
    ASSERT_EQ(1, scCreateSessionContext(nullptr, reinterpret_cast<void**>(&mine)));
    scSetCurrentSessionContext(mine);
    for (const char* oldPassword : {"wrong", "old"}) {
      authenticator->changePassword(CXString("ann"), CXString(oldPassword), CXString("new"));
      uerResetError();
      CInterfacePtr<ISessionContext> current;
      scGetCurrentSessionContext(&current);
      EXPECT_EQ(static_cast<ISessionContext*>(mine), static_cast<ISessionContext*>(current)) << oldPassword;
    }
    scSetCurrentSessionContext(nullptr);
  });
}

// ---- The login cache and the categories

TEST_F(AuthenticatorTest, AnyChangeOfACategoryEmptiesTheLoginCache) {
  run([&] {
    bind();
    CUserContextCache& cache = authenticator->userContextCache();
    const auto fill = [&] {
      ASSERT_EQ(1, cache.addUserContextDataToCache(CXString("ann"), CXString(), nullptr, 0));
    };
    fill();
    CInterfacePtr<CCategoryItem> role = category("$Roles:Staff");
    EXPECT_FALSE(cached("ann")) << "added";
    fill();
    ASSERT_EQ(1, role->setStringValue(g_fidCategoryName, CXString("Crew")));
    ASSERT_EQ(1, role->save()) << takeError();
    EXPECT_FALSE(cached("ann")) << "changed";
    fill();
    ASSERT_EQ(1, role->deleteItem()) << takeError();
    EXPECT_FALSE(cached("ann")) << "deleted";
  });
}

TEST_F(AuthenticatorTest, LoginsFromManyThreadsRunBesideEditsOfTheRoles) {
  run([&] {
    addUser({.login = "ann", .password = hashOf("pw").c_str()});
    bind();
    // A context is built only below "$Roles", as the repair steps make it.
    category("$Roles");
    std::atomic<int> wrongOutcomes{0};
    std::vector<std::thread> logins;
    for (int thread = 0; thread < 8; ++thread) {
      logins.emplace_back([&] {
        for (int round = 0; round < 10; ++round) {
          int administrator = 0;
          const int result = authenticator->authenticateUser(CXString("ann"), CXString("pw"), &administrator);
          if (result != 1) ++wrongOutcomes;
        }
      });
    }
    for (int round = 0; round < 10; ++round) {
      CInterfacePtr<CCategoryItem> role = category(("$Roles:Role" + std::to_string(round)).c_str());
      EXPECT_EQ(1, role->deleteItem()) << takeError();
    }
    for (std::thread& thread : logins) thread.join();
    EXPECT_EQ(0, wrongOutcomes.load());
  });
}

// ---- Roles and listeners

TEST_F(AuthenticatorTest, TheRolesListHoldsTheDirectChildrenOfRolesInTreeOrder) {
  run([&] {
    bind();
    CInterfacePtr<IPack> roles;
    EXPECT_EQ(0, authenticator->getRolesList(&roles)) << "no $Roles";
    uerResetError();
    category("$Roles:Staff");
    category("$Roles:Admins:$Permissions");
    CInterfacePtr<CCategoryItem> nested = category("$Roles:Staff:$Catalogs:Photos");
    ASSERT_EQ(1, authenticator->getRolesList(&roles)) << takeError();
    const std::vector<std::string> listed = listEntries(roles);
    // The tree keeps siblings in name order.
    EXPECT_EQ((std::vector<std::string>{"Admins R:{98ca1422-0171-4d1d-8b84-8cdda4ab70ae}:Admins",
                                        "Staff R:{98ca1422-0171-4d1d-8b84-8cdda4ab70ae}:Staff"}),
              listed);
  });
}

TEST_F(AuthenticatorTest, RoleUpdatesReachTheListenersInOrderUntilOneFails) {
  run([&] {
    bind();
    std::vector<std::string> journal;
    RoleListener first(&journal, "first", kcomSuccess), second(&journal, "second", kcomSuccess);
    RoleListener failing(&journal, "failing", kcomFailure);
    CInterfacePtr<IUpdateSource> source;
    ASSERT_EQ(kcomSuccess, authenticator->ExternalQueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&source)));
    EXPECT_EQ(kcomFailure, source->registerUpdateInterface(IID_IClosingListener, &first));
    ASSERT_EQ(kcomSuccess, source->registerUpdateInterface(IID_IUserManagementListener, &first));
    ASSERT_EQ(kcomSuccess, source->registerUpdateInterface(IID_IUserManagementListener, &second));
    EXPECT_EQ(1, authenticator->roleUpdated(CXString("Staff")));
    const std::string address = std::to_string(reinterpret_cast<long long>(static_cast<CAuthenticator*>(authenticator)));
    EXPECT_EQ((std::vector<std::string>{"first " + address + " Staff", "second " + address + " Staff"}), journal);
    journal.clear();
    EXPECT_EQ(kcomSuccess, source->unregisterUpdateInterface(IID_IUserManagementListener, &first));
    EXPECT_EQ(kcomSuccess, source->unregisterUpdateInterface(IID_IUserManagementListener, &second));
    ASSERT_EQ(kcomSuccess, source->registerUpdateInterface(IID_IUserManagementListener, &failing));
    ASSERT_EQ(kcomSuccess, source->registerUpdateInterface(IID_IUserManagementListener, &second));
    EXPECT_EQ(1, authenticator->roleUpdated(CXString("Crew")));
    EXPECT_EQ((std::vector<std::string>{"failing " + address + " Crew"}), journal);
    source->unregisterUpdateInterface(IID_IUserManagementListener, &failing);
    source->unregisterUpdateInterface(IID_IUserManagementListener, &second);
  });
}

// ---- Display names from records

TEST_F(AuthenticatorTest, TheRecordsDisplayNameCountsMissingNamesAsEmpty) {
  run([&] {
    CInterfacePtr<ITable> records = MigrationTest::tableOf(users, "AssetRecords");
    CInterfacePtr<IRecord> record;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
    ASSERT_EQ(kcomSuccess, record->putString(fieldID(records, g_fidLoginName), CXString("alee")));
    ASSERT_EQ(kcomSuccess, record->putString(fieldID(records, g_fidFirstName), CXString("Ann")));
    ASSERT_EQ(kcomSuccess, record->putString(fieldID(records, g_fidLastName), CXString("Lee")));
    int id = 0;
    ASSERT_EQ(kcomSuccess, records->addRecord(record, &id, nullptr));
    addUser({.login = "bare"});
    bind();
    CXString name;
    EXPECT_EQ(1, CAuthenticator::createDisplayName(recordOf("alee"), 1, &name));
    EXPECT_EQ("Ann Lee (alee)", utf8Of(name));
    EXPECT_EQ(1, CAuthenticator::createDisplayName(recordOf("alee"), 0, &name));
    EXPECT_EQ("Ann Lee", utf8Of(name));
    EXPECT_EQ(1, CAuthenticator::createDisplayName(recordOf("bare"), 1, &name));
    EXPECT_EQ("bare", utf8Of(name));
  });
}

// ---- Role properties

class RolePropertiesTest : public AuthenticatorTest {
 protected:
  // The role "Staff": "$ViewItem" granted globally, catalogs A and B,
  // "$ModifyItem" in A.
  int makeStaff() {
    category("$Roles:Staff:$Permissions:$ViewItem");
    category("$Roles:Staff:$Catalogs:A:$Permissions:$ModifyItem");
    category("$Roles:Staff:$Catalogs:B");
    return idOf(category("$Roles:Staff"));
  }
  int read(CRoleProperties& role, int id, int forUserContext) {
    CXString uniqueID;
    CAuthenticator::createUniqueRoleID(CXString("Staff"), &uniqueID);
    return role.initialize(id, uniqueID, forUserContext, catalog());
  }
};

TEST_F(RolePropertiesTest, ARoleGivesItsGlobalGrantsAndThoseOfEachCatalog) {
  makePreselectionFields();
  run([&] {
    bind();
    const int staff = makeStaff();
    CRoleProperties role(authenticator, catalog());
    ASSERT_EQ(1, read(role, staff, 0)) << takeError();
    EXPECT_EQ(1, hasPermission(CXString("$ViewItem"), role.m_permissions.names(), role.m_permissions.globalIDs()));
    int granted = -1;
    EXPECT_EQ(1, role.m_permissions.hasName(CXString("A"), CXString("$ModifyItem"), &granted));
    EXPECT_EQ(1, granted);
    EXPECT_EQ(1, role.m_permissions.hasName(CXString("B"), CXString("$ModifyItem"), &granted));
    EXPECT_EQ(0, granted);
    unsigned idA = 0, idB = 0;
    EXPECT_EQ(1, role.m_catalogs.get(CXString("A"), &idA));
    EXPECT_EQ(1, role.m_catalogs.get(CXString("B"), &idB));
    EXPECT_EQ(unsigned(idOf(category("$Roles:Staff:$Catalogs:A"))), idA);
    // Both catalogs have a preselection entry, flags 0 without values.
    CCatalogLiveQueries* entries = nullptr;
    ASSERT_EQ(1, role.m_preselectionQueries.getCatalogEntry(CXString("B"), &entries));
    ASSERT_EQ(1u, entries->countEntries());
    CCatalogLiveQuery entry;
    ASSERT_EQ(1, entries->getIndEntry(0, &entry));
    EXPECT_EQ(0u, entry.flags);
    EXPECT_EQ(0u, role.m_roles.countRoles());
    EXPECT_EQ(0u, role.m_schedulerJobs.countGlobalNames());
  });
}

TEST_F(RolePropertiesTest, TheUserContextExpansionAddsAllCatalogsUserAdministrationAndSubDepartments) {
  makePreselectionFields();
  run([&] {
    bind();
    const int staff = makeStaff();
    category("$Roles:Staff:$ServerPermissions:$CanAccessAllCatalogs");
    category("$Roles:Staff:$ServerPermissions:$UserAdmin");
    CInterfacePtr<CCategoryItem> paris = category("$Configuration:$Departments:Paris");
    const int north = idOf(category("$Configuration:$Departments:Paris:North"));
    const int south = idOf(category("$Configuration:$Departments:Paris:South"));
    category(("$Roles:Staff:$ServerPermissions:$UserAdminDepartmentRW" + std::to_string(idOf(paris))).c_str());
    category("$Roles:Staff:$ServerPermissions:$UserAdminDepartmentRO999999");
    CRoleProperties role(authenticator, catalog());
    ASSERT_EQ(1, read(role, staff, 1)) << takeError();
    unsigned all = 0;
    ASSERT_EQ(1, role.m_catalogs.get(CXString(kAllCatalogsKey), &all));
    EXPECT_EQ(unsigned(std::max(idOf(category("$Roles:Staff:$Catalogs:A")),
                                idOf(category("$Roles:Staff:$Catalogs:B"))) + 1),
              all);
    int granted = 0;
    EXPECT_EQ(1, role.m_permissions.hasName(CXString(kAllCatalogsKey), CXString("$ViewItem"), &granted));
    EXPECT_EQ(1, granted);
    CXString usersName;
    ASSERT_EQ(1, catalog()->getName(&usersName));
    unsigned usersID = 0;
    ASSERT_EQ(1, role.m_catalogs.get(usersName, &usersID));
    EXPECT_EQ(0xFFFFFFFFu, usersID);
    EXPECT_EQ(9u, role.m_permissions.countNames(usersName));
    int id = 0;
    CXString viewRecords;
    CAuthenticationManager::buildTablePermission(CXString("AssetRecords"), 0, CXString("$CreateItem"), &viewRecords);
    ASSERT_EQ(1, role.m_permissions.names().get(viewRecords, &id));
    EXPECT_EQ(-2, id);
    CAuthenticationManager::buildTablePermission(CXString("Categories"), 0, CXString("$ViewItem"), &viewRecords);
    ASSERT_EQ(1, role.m_permissions.names().get(viewRecords, &id));
    EXPECT_EQ(-10, id);
    const std::string prefix = "$UserAdminDepartmentRW";
    ASSERT_EQ(1, role.m_serverPermissions.names().get(CXString((prefix + std::to_string(north)).c_str()), &id));
    const int first = id;
    ASSERT_EQ(1, role.m_serverPermissions.names().get(CXString((prefix + std::to_string(south)).c_str()), &id));
    EXPECT_EQ((std::set<int>{-11, -12}), (std::set<int>{first, id}));
    ASSERT_EQ(1u, role.m_roles.countRoles());
  });
}

TEST_F(RolePropertiesTest, ARoleWithoutCatalogsReadsEmptyAndAPackNeedsItsPreselection) {
  run([&] {
    bind();
    const int bare = idOf(category("$Roles:Bare"));
    CRoleProperties role(authenticator, catalog());
    ASSERT_EQ(1, read(role, bare, 0)) << takeError();
    EXPECT_EQ(0u, role.m_catalogs.size());
    EXPECT_EQ(0u, role.m_preselectionQueries.countEntries());
    CInterfacePtr<IPack> pack, catalogs;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&pack));
    ASSERT_EQ(kcomSuccess, createListPackInstance(&catalogs));
    ASSERT_EQ(kcomSuccess, catalogs->appendString(CXString("A")));
    ASSERT_EQ(kcomSuccess, pack->putPack("Cata"_4cc, catalogs));
    EXPECT_EQ(0, role.initialize(pack, 0));
    uerResetError();
    CInterfacePtr<IPack> queries;
    ASSERT_EQ(kcomSuccess, createListPackInstance(&queries));
    ASSERT_EQ(kcomSuccess, pack->putPack("LQer"_4cc, queries));
    EXPECT_EQ(1, role.initialize(pack, 0)) << takeError();
    unsigned position = 1;
    EXPECT_EQ(1, role.m_catalogs.get(CXString("A"), &position));
    EXPECT_EQ(0u, position);
  });
}

}  // namespace
