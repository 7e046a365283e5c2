// The fixture of the authenticator's tests (Authenticator.h): users
// catalogs made by the engine in the test's folder, with the user fields
// made by the migration's field routines (outside a server root the repair
// steps stop before them), the administrator's name and password in a
// registry of the test's own and the system method checked by the test PAM
// services, so that no real account is asked.

#ifndef VELMORACOMPONENTS_TESTS_AUTHENTICATOR_TEST_SUPPORT_H
#define VELMORACOMPONENTS_TESTS_AUTHENTICATOR_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CAuthenticationManager.h"
#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CGUIDUtils.h"
#include "CItem.h"
#include "CPrefs.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAuthenticator.h"
#include "IRecord.h"
#include "ISessionContext.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "UserManagementListener.h"
#include "authentication/Authenticator.h"
#include "authentication/ListEntries.h"
#include "authentication/RoleListener.h"
#include "common/VelmoraComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "configuration/regStore.h"
#include "guidToString.h"
#include "oiuTime.h"
#include "options/RoleProperties.h"
#include "options/RoleTestSupport.h"
#include "options/TreeOptionsStore.h"
#include "scSessionContext.h"
#include "secPassword.h"
#include "serverroot/MigrationFieldRoutines.h"
#include "serverroot/MigrationTestSupport.h"
#include "uscTextProtection.h"

inline const std::string kPamFolder = std::string(VELMORA_SOURCE_DIR) + "/Core/OrvanLib/tests/pam.d";
inline constexpr char kPermittingPam[] = "velmora-test-permit";
inline constexpr char kDenyingPam[] = "velmora-test-deny";
inline constexpr char kPasswordLifetimeKey[] = "{9F4A52A5-D959-4de9-9939-FDCAA1C4EF2B}";
inline constexpr u32 kDay = 86400;

// {5E1F0C55-8A0B-4D7E-9C61-2B4F7A9D3E10}: an external user module's class ID.
inline constexpr char kModuleMethod[] = "{5E1F0C55-8A0B-4D7E-9C61-2B4F7A9D3E10}";

// Method values of the test users catalog: 1 built-in, 2 system, 3 an
// external module, 4 a name that is no GUID.
enum { kBuiltIn = 1, kSystem = 2, kExternal = 3, kNotAGUID = 4 };

// A user record as the tests build it: what is unset stays out of it.
struct tUser {
  const char* login;
  const char* password = nullptr;  // stored as given
  int method = 0;
  int options = -1;
  int changedDaysAgo = -1;  // the password modification date
  int active = -1;
  long long expiresIn = 0;   // seconds from now; 0: no date
  bool withUniqueID = true;  // the login name as its key
};

// The unsalted MD5 digest that older releases stored for a password.
inline std::string hashOf(const char* password) {
  CXString hash;
  EXPECT_EQ(1, uscHashString(CXString(password), kuscHashMD5, 0, &hash));
  return utf8Of(hash);
}

// Whether `stored` is the salted crypt(3) hash that a password is stored
// as now, of `password`.
inline bool isSaltedHashOf(const char* password, const std::string& stored) {
  int legacy = 1;
  return !stored.empty() && stored[0] == '$' &&
         secPasswordMatches(CXString(password), CXString(stored.c_str()), &legacy) == 1 && legacy == 0;
}

class AuthenticatorTest : public RoleCatalogTest {
 protected:
  void SetUp() override {
    RoleCatalogTest::SetUp();
    regUsePath(folder.path("registry").c_str());
    setProduct("Velmora Test", true);
    CPrefs prefs;
    for (const auto& [key, value] :
         {std::pair{kprefAdministratorKey, std::string("Admin")}, std::pair{kprefGuestKey, std::string("Guest")},
          std::pair{kprefPamConfigFolderKey, kPamFolder},
          std::pair{kprefPamServiceKey, std::string(kPermittingPam)},
          std::pair{kprefAdministratorPasswordKey, hashOf("s3cret")}}) {
      ASSERT_EQ(1, prefs.setPrefString(key, value.c_str())) << key;
    }
    users = newCatalog("Users.vkf");
    ASSERT_NE(nullptr, users);
    makeUserFields(true);
  }
  void TearDown() override {
    authenticator = nullptr;
    RoleCatalogTest::TearDown();
    regUsePath(nullptr);
    forgetProduct();
  }

  // The user fields; the modification date and the login-active flag only
  // when asked.
  void makeUserFields(bool withDates) {
    CInterfacePtr<ITable> records = MigrationTest::tableOf(users, "AssetRecords");
    std::vector<std::pair<const _GUID*, unsigned>> fields = {
        {&g_fidLoginName, kMigrationFieldString},         {&g_fidPassword, kMigrationFieldString},
        {&g_fidUserUniqueID, kMigrationFieldString},      {&g_fidPasswordOptions, kMigrationFieldInteger},
        {&g_fidLoginExpirationDate, kMigrationFieldDate}, {&g_fidFirstName, kMigrationFieldString},
        {&g_fidMiddleName, kMigrationFieldString},        {&g_fidLastName, kMigrationFieldString}};
    if (withDates) {
      fields.push_back({&g_fidPasswordModificationDate, kMigrationFieldDate});
      fields.push_back({&g_fidLoginActive, kMigrationFieldBoolean});
    }
    for (const auto& [field, type] : fields) {
      ASSERT_EQ(1, createField(users, records, *field, type, nullptr, nullptr, nullptr)) << takeError();
    }
    // A user is found by a query for the login name.
    ASSERT_EQ(1, addFieldIndexing(records, g_fidLoginName, 1, 1)) << takeError();
    CInterfacePtr<IStringListTable> methods;
    ASSERT_EQ(1, createField(users, records, g_fidAuthenticationMethod, kMigrationFieldStringEnum, nullptr, &methods,
                             nullptr));
    const CXString names[] = {CXString(AUTHENTICATION_METHOD_UID_BUILTIN), CXString(AUTHENTICATION_METHOD_UID_SYSTEM),
                              CXString(kModuleMethod), CXString("Directory")};
    for (int id = kBuiltIn; id <= kNotAGUID; ++id) {
      ASSERT_EQ(kcomSuccess, methods->appendEntryGivenID(0, &names[id - 1], id)) << takeError();
    }
  }
  // Runs `body` with the class library started; the authenticator goes
  // before the library stops.
  // Records are saved in the default asset-handling set, so the options
  // hold one.
  void run(const std::function<void()>& body) {
    CInterfacePtr<IPack> tree, sets, standard;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&tree));
    ASSERT_EQ(kcomSuccess, createListPackInstance(&sets));
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&standard));
    ASSERT_EQ(kcomSuccess, standard->putString("SNam"_4cc, CXString("Standard")));
    ASSERT_EQ(kcomSuccess, standard->putLong("IDEF"_4cc, 1));
    ASSERT_EQ(kcomSuccess, sets->appendPack(standard));
    ASSERT_EQ(1, CUtils::setOptionsPackByPath(tree, CXString("/SSET/AHST"), sets));
    TreeOptionsStore options(tree);
    withLibrary(
        [&] {
          body();
          authenticator = nullptr;
        },
        &options);
  }
  void bind() {
    authenticator = nullptr;
    ASSERT_EQ(1, CAuthenticator::newObject(users, root, &authenticator)) << takeError();
    // Successful calls of the library may leave an error behind, which
    // would hide the error of the call under test.
    uerResetError();
  }
  int addUser(const tUser& user) {
    CInterfacePtr<ITable> records = MigrationTest::tableOf(users, "AssetRecords");
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    EXPECT_EQ(kcomSuccess, record->putString(fieldID(records, g_fidLoginName), CXString(user.login)));
    if (user.withUniqueID) {
      EXPECT_EQ(kcomSuccess, record->putString(fieldID(records, g_fidUserUniqueID), CXString(user.login)));
    }
    if (user.password) {
      EXPECT_EQ(kcomSuccess, record->putString(fieldID(records, g_fidPassword), CXString(user.password)));
    }
    if (user.method) {
      EXPECT_EQ(kcomSuccess, record->putStringEnum(fieldID(records, g_fidAuthenticationMethod), user.method));
    }
    if (user.options >= 0) {
      EXPECT_EQ(kcomSuccess, record->putInteger(fieldID(records, g_fidPasswordOptions), user.options));
    }
    if (user.changedDaysAgo >= 0) {
      EXPECT_EQ(kcomSuccess, record->putDate(fieldID(records, g_fidPasswordModificationDate),
                                             oiuCurrentTime() - u32(user.changedDaysAgo) * kDay));
    }
    if (user.active >= 0) {
      EXPECT_EQ(kcomSuccess, record->putBool(fieldID(records, g_fidLoginActive), user.active));
    }
    if (user.expiresIn) {
      EXPECT_EQ(kcomSuccess, record->putDate(fieldID(records, g_fidLoginExpirationDate),
                                             unsigned(oiuCurrentTime() + user.expiresIn)));
    }
    int id = 0;
    EXPECT_EQ(kcomSuccess, records->addRecord(record, &id, nullptr)) << takeError();
    return id;
  }
  CInterfacePtr<CRecordItem> recordOf(const char* login) {
    int found = 0;
    CInterfacePtr<CRecordItem> record;
    EXPECT_EQ(1, authenticator->getUserRecordItem(CXString(login), &found, &record)) << takeError();
    EXPECT_EQ(1, found) << login;
    uerResetError();
    return record;
  }
  std::string stringOf(const char* login, const _GUID& field) {
    CInterfacePtr<CRecordItem> record = recordOf(login);
    CXString text;
    int has = 0;
    if (!record || !record->hasValue(field, &has) || !has) return "<none>";
    EXPECT_EQ(1, record->getStringValue(field, &text));
    return utf8Of(text);
  }
  int integerOf(const char* login, const _GUID& field) {
    CInterfacePtr<CRecordItem> record = recordOf(login);
    int has = 0;
    int value = -1;
    if (!record || !record->hasValue(field, &has) || !has) return -1;
    EXPECT_EQ(1, record->getInt32Value(field, &value));
    return value;
  }
  unsigned dateOf(const char* login, const _GUID& field) {
    CInterfacePtr<CRecordItem> record = recordOf(login);
    int has = 0;
    unsigned value = 0;
    if (!record || !record->hasValue(field, &has) || !has) return 0;
    EXPECT_EQ(1, record->getDateValue(field, &value));
    return value;
  }
  // The record check of the user: 1, or 0 with the error number.
  std::pair<int, unsigned> checkRecord(const char* login, const char* password) {
    CInterfacePtr<CRecordItem> record = recordOf(login);
    uerResetError();
    const int passed =
        authenticator->authenticateUsersCatalogUserRecord_locked(CXString(login), CXString(password), record);
    return {passed, takeError()};
  }
  CInterfacePtr<CCatalog> catalog() {
    CInterfacePtr<CCatalog> held;
    EXPECT_EQ(1, authenticator->checkConsistency(nullptr, &held)) << takeError();
    uerResetError();
    return held;
  }
  CInterfacePtr<CCategoryItem> category(const char* path) {
    CInterfacePtr<CAllCategoriesItemCollection> categories;
    CInterfacePtr<CCategoryItem> deepest;
    EXPECT_EQ(1, catalog()->getAllCategoriesItemCollection(&categories));
    EXPECT_EQ(1, categories->createCategoryItems(nullptr, CXString(), CXString(path), &deepest)) << takeError();
    uerResetError();
    return deepest;
  }
  bool cached(const char* login) {
    tUserContextCacheRec* record = nullptr;
    const int found = authenticator->userContextCache().findUserContextDataCacheEntry(CXString(login), &record);
    uerResetError();
    return found != 0;
  }

  // The preselection fields of the catalog children, as the repair steps
  // make them.
  void makePreselectionFields() {
    CInterfacePtr<ITable> categories = MigrationTest::tableOf(users, "Categories");
    for (const auto& [field, type] : {std::pair{&g_fidLiveFilteringFlags, kMigrationFieldInteger},
                                      std::pair{&g_fidLiveFilteringCategoryQuery, kMigrationFieldString},
                                      std::pair{&g_fidLiveFilteringRecordQuery, kMigrationFieldString},
                                      std::pair{&g_fidLiveFilteringCategorySearchFlags, kMigrationFieldInteger},
                                      std::pair{&g_fidLiveFilteringRecordSearchFlags, kMigrationFieldInteger}}) {
      ASSERT_EQ(1, createField(users, categories, *field, type, nullptr, nullptr, nullptr)) << takeError();
    }
  }
  int idOf(CCategoryItem* category) {
    int id = 0;
    EXPECT_EQ(1, category->getID(nullptr, &id));
    return id;
  }
  int idOf(const char* path) { return idOf(category(path)); }
  // Through the engine, as a client's save stores them: big-endian IDs in
  // ascending order.
  void assign(int recordID, std::vector<int> ids) {
    std::sort(ids.begin(), ids.end());
    std::vector<unsigned char> bytes;
    for (int id : ids) {
      for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back((unsigned char)(u32(id) >> shift));
    }
    CInterfacePtr<IRecord> changes;
    CInterfacePtr<IRecord> stored;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&changes));
    ASSERT_EQ(kcomSuccess, changes->putBinary(kRecordEntryCategories, bytes.data(), int(bytes.size())));
    ASSERT_EQ(kcomSuccess, MigrationTest::tableOf(users, "AssetRecords")->updateRecord(recordID, changes, &stored))
        << takeError();
  }

  IDatabase* users = nullptr;
  CInterfacePtr<CAuthenticator> authenticator;
  // The server root that bind() gives the authenticator; none unless a
  // test makes one.
  CDBManagerServer* root = nullptr;
};

#endif  // VELMORACOMPONENTS_TESTS_AUTHENTICATOR_TEST_SUPPORT_H
