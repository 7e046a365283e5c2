// User contexts built by the authenticator over a users catalog (the
// fixture of AuthenticatorTestSupport.h): the pack's keys and values, the
// merge of the roles' rights, contexts by unique ID, the cache, and whole
// logins of users-catalog users.

#include "CCthLockGuard.h"
#include "authentication/AuthenticatorTestSupport.h"

namespace {

constexpr u32 kContextKeys[] = {"Perm"_4cc, "SPrm"_4cc, "RCVW"_4cc, "CTVW"_4cc, "AHST"_4cc, "AASt"_4cc, "RQry"_4cc,
                                "CQry"_4cc, "LQer"_4cc, "RlPm"_4cc, "MDTL"_4cc, "PrtS"_4cc, "PeTL"_4cc, "Cols"_4cc,
                                "Schd"_4cc, "Repo"_4cc, "RecF"_4cc, "CaTp"_4cc, "BacJ"_4cc, "FDef"_4cc, "FVal"_4cc,
                                "LNam"_4cc, "UFlg"_4cc, "UsID"_4cc, "UnID"_4cc, "DNam"_4cc, "Rols"_4cc, "RlID"_4cc};
constexpr unsigned kRightsKeys = 19;

std::string stringIn(IPack* pack, u32 key) {
  int has = 0;
  CXString text;
  if (comFailed(pack->hasKey(key, &has)) || !has) return "<none>";
  EXPECT_EQ(kcomSuccess, pack->getString(key, &text));
  return utf8Of(text);
}

int longIn(IPack* pack, u32 key) {
  int has = 0;
  int value = -1;
  if (comFailed(pack->hasKey(key, &has)) || !has) return -1;
  EXPECT_EQ(kcomSuccess, pack->getLong(key, &value));
  return value;
}

CInterfacePtr<IPack> packIn(IPack* pack, u32 key) {
  CInterfacePtr<IPack> nested;
  EXPECT_EQ(kcomSuccess, pack->getPack(key, &nested)) << key;
  return nested;
}

bool hasKey(IPack* pack, u32 key) {
  int has = 0;
  EXPECT_EQ(kcomSuccess, pack->hasKey(key, &has));
  return has != 0;
}

// A named-ID list of the context as text (RoleTestSupport.h).
std::string listIn(IPack* context, u32 key) {
  CNamedStringIDList list;
  EXPECT_EQ(1, CNamedStringIDList::readProperties(packIn(context, key), &list)) << takeError();
  return describe(list);
}

class UserContextsTest : public AuthenticatorTest {
 protected:
  unsigned keyOf(const _GUID& field) {
    return fieldID(MigrationTest::tableOf(users, "AssetRecords"), field);
  }
  CInterfacePtr<IPack> contextOf(const char* login, int addDowngradedStrings = 0) {
    CInterfacePtr<IPack> context;
    EXPECT_EQ(1, authenticator->getUserContextData(CXString(login), addDowngradedStrings, &context)) << takeError();
    uerResetError();
    return context;
  }
  // The merged rights of the roles `ids`.
  CInterfacePtr<IPack> merged(std::vector<int> ids) {
    CStdSet<int> roles;
    for (int id : ids) roles.add(id);
    CInterfacePtr<IPack> pack;
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
    EXPECT_EQ(1, authenticator->putUserPermissionsAndConversions_locked(&roles, pack)) << takeError();
    return pack;
  }
};

// ---- The pack

TEST_F(UserContextsTest, ThePackHasItsKeysInOrderAndShowsTheRecordsValuesByKind) {
  run([&] {
    CInterfacePtr<ITable> records = MigrationTest::tableOf(users, "AssetRecords");
    ASSERT_EQ(1, createField(users, records, g_fidCertificate, kMigrationFieldBinary, nullptr, nullptr, nullptr));
    const int ann = addUser({.login = "ann", .password = hashOf("pw").c_str(), .method = kSystem, .options = 4});
    bind();
    const int sales = idOf("$Configuration:$Departments:Sales");
    const int paris = idOf("$Configuration:$Departments:Paris");
    const int staff = idOf("$Roles:Staff");
    assign(ann, {sales, paris, staff});
    {
      CInterfacePtr<CRecordItem> record = recordOf("ann");
      ASSERT_EQ(1, record->setStringValue(g_fidFirstName, CXString("Ann")));
      ASSERT_EQ(1, record->setStringValue(g_fidLastName, CXString("")));
      unsigned char bytes[] = {1, 2, 3};
      ASSERT_EQ(1, record->setBinaryValue(g_fidCertificate, bytes, 3));
      ASSERT_EQ(1, record->save()) << takeError();
    }
    CInterfacePtr<IPack> context = contextOf("ann");
    ASSERT_NE(nullptr, context);
    unsigned count = 0;
    ASSERT_EQ(kcomSuccess, context->countItems(&count));
    ASSERT_EQ(std::size(kContextKeys), count);
    for (unsigned index = 0; index < count; ++index) {
      unsigned key = 0;
      ASSERT_EQ(kcomSuccess, context->getIndKey(index, &key));
      EXPECT_EQ(kContextKeys[index], key) << index;
    }
    EXPECT_EQ("ann", stringIn(context, "LNam"_4cc));
    EXPECT_EQ(0, longIn(context, "UFlg"_4cc));
    CXString uniqueID;
    CAuthenticator::createUniqueUserID(AUTHENTICATION_METHOD_UID_BUILTIN, CXString("ann"), &uniqueID);
    EXPECT_EQ(utf8Of(uniqueID), stringIn(context, "UsID"_4cc));
    EXPECT_EQ(utf8Of(uniqueID), stringIn(context, "UnID"_4cc));
    EXPECT_EQ("Ann (ann)", stringIn(context, "DNam"_4cc));
    CInterfacePtr<IPack> values = packIn(context, "FVal"_4cc);
    CInterfacePtr<IPack> definitions = packIn(context, "FDef"_4cc);
    EXPECT_EQ("******", stringIn(values, keyOf(g_fidPassword)));
    EXPECT_EQ("Ann", stringIn(values, keyOf(g_fidFirstName)));
    EXPECT_FALSE(hasKey(values, keyOf(g_fidLastName))) << "an empty text";
    EXPECT_EQ(4, longIn(values, keyOf(g_fidPasswordOptions)));
    EXPECT_FALSE(hasKey(values, keyOf(g_fidCertificate))) << "a binary value";
    EXPECT_TRUE(hasKey(definitions, keyOf(g_fidCertificate)));
    EXPECT_EQ(std::max(sales, paris), longIn(values, "Dept"_4cc));
    const unsigned categoriesKey = keyOf(g_fidCategories);
    ASSERT_NE(0u, categoriesKey);
    EXPECT_FALSE(hasKey(definitions, categoriesKey));
    EXPECT_FALSE(hasKey(values, categoriesKey));
    // The method's value: its names, key 1 the fall-back, key 0 its ID.
    CInterfacePtr<IPack> method = packIn(values, keyOf(g_fidAuthenticationMethod));
    EXPECT_EQ(kSystem, longIn(method, 0));
    EXPECT_EQ(utf8Of(CXString(AUTHENTICATION_METHOD_UID_SYSTEM)), stringIn(method, 1));
    CInterfacePtr<IPack> definition = packIn(definitions, keyOf(g_fidAuthenticationMethod));
    EXPECT_EQ(7, longIn(definition, "Type"_4cc));
    EXPECT_EQ(0, longIn(definition, "Flag"_4cc));
    EXPECT_TRUE(hasKey(packIn(definition, "VNam"_4cc), kSystem));
    // Only roles are roles: the departments are not.
    CInterfacePtr<IPack> roles = packIn(context, "Rols"_4cc);
    ASSERT_EQ(kcomSuccess, roles->countItems(&count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ("Staff", stringIn(roles, staff));
    CXString staffID;
    CAuthenticator::createUniqueRoleID(CXString("Staff"), &staffID);
    EXPECT_EQ(utf8Of(staffID), stringIn(packIn(context, "RlID"_4cc), staff));
  });
}

TEST_F(UserContextsTest, TheGuestAndTheAdministratorGetTheirFlagsAndIDs) {
  run([&] {
    addUser({.login = "Guest", .password = hashOf("unused").c_str()});
    addUser({.login = "admin", .withUniqueID = false});
    bind();
    category("$Roles");
    CInterfacePtr<IPack> guest = contextOf("");
    EXPECT_EQ("Guest", stringIn(guest, "LNam"_4cc));
    EXPECT_EQ(2, longIn(guest, "UFlg"_4cc));
    CInterfacePtr<IPack> admin = contextOf("admin");
    EXPECT_EQ(1, longIn(admin, "UFlg"_4cc));
    CXString adminID;
    CAuthenticator::createUniqueUserID(AUTHENTICATION_METHOD_UID_BUILTIN, CXString("admin"), &adminID);
    EXPECT_EQ(utf8Of(adminID), stringIn(admin, "UsID"_4cc));
    // A login name without a record still has a context.
    CInterfacePtr<IPack> nobody = contextOf("nobody");
    EXPECT_EQ("nobody", stringIn(nobody, "LNam"_4cc));
    EXPECT_EQ("", stringIn(nobody, "UsID"_4cc));
    EXPECT_FALSE(hasKey(nobody, "DNam"_4cc));
  });
}

TEST_F(UserContextsTest, AHandedOutPackIsTheCallersAndWithoutRolesGetsNoOlderNames) {
  run([&] {
    addUser({.login = "ann"});
    bind();
    category("$Roles");
    const std::string plain = xmlOf(contextOf("ann"));
    EXPECT_EQ(plain, xmlOf(contextOf("ann", 1)));
    CInterfacePtr<IPack> changed = contextOf("ann");
    ASSERT_EQ(kcomSuccess, changed->putString("LNam"_4cc, CXString("mallory")));
    EXPECT_EQ("ann", stringIn(contextOf("ann"), "LNam"_4cc));
  });
}

TEST_F(UserContextsTest, InSimpleModeAUserKeepsOnlyTheRoleOfItsOwnName) {
  run([&] {
    const int record = addUser({.login = "user1"});
    bind();
    const int user1 = idOf("$Roles:User1");
    const int staff = idOf("$Roles:Staff");
    assign(record, {user1, staff});
    unsigned count = 0;
    ASSERT_EQ(kcomSuccess, packIn(contextOf("user1"), "Rols"_4cc)->countItems(&count));
    EXPECT_EQ(2u, count);
    category("$Configuration:$SimpleMode");
    CInterfacePtr<IPack> simple = packIn(contextOf("user1"), "Rols"_4cc);
    ASSERT_EQ(kcomSuccess, simple->countItems(&count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ("User1", stringIn(simple, user1));
  });
}

TEST_F(UserContextsTest, TheOlderPermissionNamesAreForTheCallerWhoAsksAlone) {
  run([&] {
    const int ann = addUser({.login = "ann"});
    bind();
    CXString onRecords;
    CAuthenticationManager::buildTablePermission(CXString("AssetRecords"), 0, CXString("$ViewItem"), &onRecords);
    category(("$Roles:Staff:$Catalogs:A:$Permissions:" + utf8Of(onRecords)).c_str());
    assign(ann, {idOf("$Roles:Staff")});
    const std::string plain = listIn(contextOf("ann"), "Perm"_4cc);
    EXPECT_NE(plain, listIn(contextOf("ann", 1), "Perm"_4cc));
    EXPECT_EQ(plain, listIn(contextOf("ann"), "Perm"_4cc)) << "the cache saw none of the older names";
    CInterfacePtr<IUserContext> context;
    ASSERT_EQ(1, authenticator->getIUserContext(CXString("ann"), &context)) << takeError();
    int granted = -1;
    ASSERT_EQ(kcomSuccess, context->hasPermission(CXString("$ViewItem"), CXString("AssetRecords"), CXString("A"),
                                                  &granted))
        << takeError();
    EXPECT_EQ(1, granted);
    ASSERT_EQ(kcomSuccess, context->hasPermission(CXString("$ViewItem"), CXString("AssetRecords"), CXString("B"),
                                                  &granted));
    EXPECT_EQ(0, granted);
  });
}

// ---- The merge of the roles

TEST_F(UserContextsTest, RolesMergeByUnionUnderTheFirstIDOfEachName) {
  run([&] {
    bind();
    const int role1 = idOf("$Roles:One");
    const int openInA = idOf("$Roles:One:$Catalogs:A:$Permissions:$OpenCatalog");
    const int role2 = idOf("$Roles:Two");
    category("$Roles:Two:$Permissions:$OpenCatalog");
    category("$Roles:Two:$Catalogs:A");
    category("$Roles:Two:$Catalogs:B");
    const int role3 = idOf("$Roles:Three");
    category("$Roles:Three:$Permissions:$DeleteItem");
    const int job = idOf("$Roles:Three:$BackupJobs:Nightly");
    const int department = idOf("$Configuration:$Departments:Sales");
    const int nested = idOf("$Roles:One:$Catalogs");
    ASSERT_LT(role1, role2);
    const std::string open = std::to_string(openInA);
    struct tCase {
      std::vector<int> roles;
      u32 key;
      std::string expected;
    } cases[] = {
        {{role1, role2}, "Perm"_4cc, "names $OpenCatalog=" + open + " | global  | A{" + open + "} B{" + open + "}"},
        {{role3}, "Perm"_4cc, "names | global  |"},
        {{role1, department, nested}, "Perm"_4cc, "names $OpenCatalog=" + open + " | global  | A{" + open + "}"},
        {{role3}, "BacJ"_4cc, "names Nightly=" + std::to_string(job) + " | global " + std::to_string(job) + " |"},
        {{}, "BacJ"_4cc, "names | global  |"},
    };
    for (const tCase& c : cases) EXPECT_EQ(c.expected, listIn(merged(c.roles), c.key)) << c.expected;
    // No roles: every key, the catalog lists with an empty 'Cata', the
    // global ones without 'Glob'.
    CInterfacePtr<IPack> none = merged({});
    unsigned count = 0;
    ASSERT_EQ(kcomSuccess, none->countItems(&count));
    ASSERT_EQ(kRightsKeys, count);
    for (unsigned index = 0; index < count; ++index) {
      unsigned key = 0;
      ASSERT_EQ(kcomSuccess, none->getIndKey(index, &key));
      EXPECT_EQ(kContextKeys[index], key);
    }
    EXPECT_TRUE(hasKey(packIn(none, "Perm"_4cc), "Cata"_4cc));
    EXPECT_FALSE(hasKey(packIn(none, "Perm"_4cc), "Glob"_4cc));
    EXPECT_FALSE(hasKey(packIn(none, "BacJ"_4cc), "Glob"_4cc));
    EXPECT_FALSE(hasKey(packIn(none, "BacJ"_4cc), "Cata"_4cc));
  });
}

TEST_F(UserContextsTest, TheRoleReadersOwnGrantsReachTheMergedRights) {
  run([&] {
    bind();
    const int role = idOf("$Roles:Admins");
    category("$Roles:Admins:$Permissions:$ViewItem");
    category("$Roles:Admins:$ServerPermissions:$CanAccessAllCatalogs");
    category("$Roles:Admins:$ServerPermissions:$UserAdmin");
    CNamedStringIDList perm;
    ASSERT_EQ(1, CNamedStringIDList::readProperties(packIn(merged({role}), "Perm"_4cc), &perm));
    int granted = 0;
    EXPECT_EQ(1, perm.hasName(CXString(kAllCatalogsKey), CXString("$ViewItem"), &granted));
    EXPECT_EQ(1, granted);
    CXString usersName;
    ASSERT_EQ(1, catalog()->getName(&usersName));
    CXString createRecords;
    CAuthenticationManager::buildTablePermission(CXString("AssetRecords"), 0, CXString("$CreateItem"),
                                                 &createRecords);
    EXPECT_EQ(1, perm.hasName(usersName, createRecords, &granted));
    EXPECT_EQ(1, granted);
  });
}

TEST_F(UserContextsTest, ASetEntryIsValidAtTheRoleLevelAndAtTheCatalogLevelOnlyWhenAllowed) {
  run([&] {
    bind();
    const int roles = idOf("$Roles");
    struct tCase {
      const char* path;
      int allowCatalogLevel;
      int valid;
    } cases[] = {
        {"$Roles:R:$RecordViewSets:V", 0, 1},
        {"$Roles:R:$Catalogs:C:$RecordViewSets:V", 0, 0},
        {"$Roles:R:$Catalogs:C:$RecordViewSets:V", 1, 1},
        {"$Roles:R:$RecordQueries:V", 1, 0},
        {"$Other:R:$RecordViewSets:V", 1, 0},
    };
    for (const tCase& c : cases) {
      CXString role("none");
      int valid = -1;
      EXPECT_EQ(1, isValidSetCategory(roles, category(c.path), CXString("$RecordViewSets"), c.allowCatalogLevel,
                                      &role, &valid))
          << takeError();
      EXPECT_EQ(c.valid, valid) << c.path << " " << c.allowCatalogLevel;
      EXPECT_EQ(c.valid ? "R" : "none", utf8Of(role)) << c.path;
    }
  });
}

// ---- By unique ID and the hand-out

TEST_F(UserContextsTest, AUniqueIDBuildsItsBuiltInUserAndRefusesOthersClearly) {
  run([&] {
    addUser({.login = "ann"});
    bind();
    category("$Roles");
    CXString uniqueID;
    CAuthenticator::createUniqueUserID(AUTHENTICATION_METHOD_UID_BUILTIN, CXString("ann"), &uniqueID);
    CInterfacePtr<IPack> byID;
    ASSERT_EQ(1, authenticator->getUserContextDataByUniqueID(uniqueID, &byID)) << takeError();
    EXPECT_EQ("ann", stringIn(byID, "LNam"_4cc));
    // The cache finds the record by its unique ID in any letter case.
    CXString upper(utf8Of(uniqueID).c_str());
    tUserContextCacheRec* record = nullptr;
    CXString loginName;
    std::string shouted = utf8Of(uniqueID);
    for (char& c : shouted) c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(1, authenticator->userContextCache().findUserContextDataCacheEntry(CXString(shouted.c_str()), &record,
                                                                                 &loginName));
    EXPECT_EQ("ann", utf8Of(loginName));
    CXString moduleUser;
    _GUID module = {};
    ASSERT_EQ(1, CGUIDUtils::convertStringToGUID(CXString(kModuleMethod), &module));
    CAuthenticator::createUniqueUserID(module, CXString("bob"), &moduleUser);
    uerResetError();
    CInterfacePtr<IPack> none;
    EXPECT_EQ(0, authenticator->getUserContextDataByUniqueID(moduleUser, &none));
    EXPECT_EQ(55u, takeError()) << "no such module is loaded";
    EXPECT_EQ(0, authenticator->getUserContextDataByUniqueID(CXString("ann2"), &none));
    EXPECT_EQ(6u, takeError());
  });
}

TEST_F(UserContextsTest, TheUserContextObjectIsTheCallersAlone) {
  run([&] {
    addUser({.login = "ann"});
    bind();
    category("$Roles");
    CInterfacePtr<IUserContext> context;
    ASSERT_EQ(1, authenticator->getIUserContext(CXString("ann"), &context)) << takeError();
    CXString login;
    ASSERT_EQ(kcomSuccess, context->getLoginName(&login));
    EXPECT_EQ("ann", utf8Of(login));
    IUserContext* const raw = context.detach();
    raw->AddRef();
    EXPECT_EQ(1u, raw->Release()) << "the caller's reference is the only one";
    EXPECT_EQ(0u, raw->Release());
  });
}

// ---- Whole logins

TEST_F(UserContextsTest, AUsersCatalogUserLogsInWithAUniqueIDAndWithoutOneIsRefused) {
  run([&] {
    addUser({.login = "ann", .password = hashOf("pw").c_str()});
    addUser({.login = "bob", .password = hashOf("pw").c_str(), .withUniqueID = false});
    addUser({.login = "Guest", .password = hashOf("unused").c_str()});
    bind();
    category("$Roles");
    int administrator = -1;
    EXPECT_EQ(1, authenticator->authenticateUser(CXString("ann"), CXString("pw"), &administrator)) << takeError();
    EXPECT_EQ(0, administrator);
    EXPECT_EQ(0, authenticator->authenticateUser(CXString("bob"), CXString("pw"), &administrator));
    EXPECT_EQ(unsigned(kuaErrAuthenticationFailed), takeError());
    EXPECT_EQ(1, authenticator->authenticateUser(CXString(), CXString("anything"), &administrator)) << takeError();
    ASSERT_EQ(1, CPrefs().setPrefString(kprefGuestKey, ""));
    authenticator->userContextCache().clearUserContextDataCache();
    EXPECT_EQ(0, authenticator->authenticateUser(CXString(), CXString("anything"), &administrator));
    uerResetError();
  });
}

TEST_F(UserContextsTest, ContextsBuiltFromManyThreadsBesideRoleEditsShareNoPack) {
  run([&] {
    addUser({.login = "ann"});
    bind();
    category("$Roles");
    std::atomic<int> wrongOutcomes{0};
    std::vector<std::thread> builders;
    for (int thread = 0; thread < 8; ++thread) {
      builders.emplace_back([&] {
        for (int round = 0; round < 10; ++round) {
          CInterfacePtr<IPack> context;
          if (!authenticator->getUserContextData(CXString("ann"), 0, &context) ||
              comFailed(context->putString("LNam"_4cc, CXString("mine")))) {
            ++wrongOutcomes;
          }
        }
      });
    }
    for (int round = 0; round < 10; ++round) {
      CInterfacePtr<CCategoryItem> role = category(("$Roles:Role" + std::to_string(round)).c_str());
      EXPECT_EQ(1, role->deleteItem()) << takeError();
    }
    for (std::thread& thread : builders) thread.join();
    EXPECT_EQ(0, wrongOutcomes.load());
    EXPECT_EQ("ann", stringIn(contextOf("ann"), "LNam"_4cc));
  });
}

}  // namespace
