// The authenticator's builders of names: unique IDs, display names,
// category paths, set-kind names and the user-list order.

#include <gtest/gtest.h>

#include <string>

#include "CInterfaceList.h"
#include "FourCharCode.h"
#include "IAuthenticator.h"
#include "TestErrors.h"
#include "authentication/Authenticator.h"
#include "options/RoleTestSupport.h"

namespace {

std::string utf8(const CXString& text) { return text.getUTF8String(); }

TEST(AuthenticatorNamesTest, DisplayNamesJoinTheNamesThatArePresent) {
  struct tCase {
    const char* first;
    const char* middle;
    const char* last;
    const char* withLogin;
    const char* withoutLogin;
  } cases[] = {
      {"Ann", "", "Lee", "Ann Lee (alee)", "Ann Lee"},
      {"", "", "", "alee", "alee"},
      {"", "Maria", "", "Maria (alee)", "Maria"},
      {"Ann", "B.", "Lee", "Ann B. Lee (alee)", "Ann B. Lee"},
  };
  for (const tCase& c : cases) {
    CXString name("unchanged");
    EXPECT_EQ(1, CAuthenticator::createDisplayName(CXString(c.first), CXString(c.middle), CXString(c.last),
                                                   CXString("alee"), 1, &name));
    EXPECT_EQ(c.withLogin, utf8(name)) << c.first << c.middle << c.last;
    EXPECT_EQ(1, CAuthenticator::createDisplayName(CXString(c.first), CXString(c.middle), CXString(c.last),
                                                   CXString("alee"), 0, &name));
    EXPECT_EQ(c.withoutLogin, utf8(name)) << c.first << c.middle << c.last;
  }
}

TEST(AuthenticatorNamesTest, CategoryPathsDoubleTheSeparatorInsideAName) {
  CXString path;
  EXPECT_EQ(1, CAuthenticator::createCategoryTreePath(CXString("$Roles"), CXString("a:b"), &path));
  EXPECT_EQ("$Roles:a::b", utf8(path));
  EXPECT_EQ(0, CAuthenticator::createCategoryTreePath(CXString("$Roles"), CXString(), &path));
  EXPECT_EQ("$Roles:", utf8(path));
  EXPECT_EQ(1, CAuthenticator::createCategoryTreePathForRole(CXString("Staff:Paris"), &path));
  EXPECT_EQ("$Roles:Staff::Paris", utf8(path));
}

TEST(AuthenticatorNamesTest, UniqueIDsNameTheSourceAndTheKey) {
  CXString id;
  EXPECT_EQ(1, CAuthenticator::createUniqueUserID(AUTHENTICATION_METHOD_UID_BUILTIN, CXString("alee"), &id));
  EXPECT_EQ("U:{98ca1422-0171-4d1d-8b84-8cdda4ab70ae}:alee", utf8(id));
  _GUID source{};
  EXPECT_EQ(1, isUniqueUserID(id, &source));
  EXPECT_TRUE(source == AUTHENTICATION_METHOD_UID_BUILTIN);

  // Without a key the text is still built, but it names nobody.
  EXPECT_EQ(0, CAuthenticator::createUniqueUserID(AUTHENTICATION_METHOD_UID_BUILTIN, CXString(), &id));
  EXPECT_EQ(41u, id.length());
  EXPECT_EQ(0, isUniqueUserID(id, nullptr));

  EXPECT_EQ(1, CAuthenticator::createUniqueRoleID(CXString("Staff"), &id));
  EXPECT_EQ("R:{98ca1422-0171-4d1d-8b84-8cdda4ab70ae}:Staff", utf8(id));
  EXPECT_EQ(0, CAuthenticator::createUniqueRoleID(CXString(), &id));
}

TEST(AuthenticatorNamesTest, OnlyTheUserIDFormIsAUniqueUserID) {
  struct tCase {
    const char* text;
    int expected;
  } cases[] = {
      {"U:{98CA1422-0171-4D1D-8B84-8CDDA4AB70AE}:x", 1},
      {"U:{a6d9de9d-afbb-4790-bce6-fb31517dff94}:{e0e895ce-bde7-4ce2-9fd3-1ad349358623}", 1},
      {"R:{98ca1422-0171-4d1d-8b84-8cdda4ab70ae}:x", 0},
      {"U-{98ca1422-0171-4d1d-8b84-8cdda4ab70ae}:x", 0},
      {"U:{98ca1422-0171-4d1d-8b84-8cdda4ab70ae}-x", 0},
      {"U:{98ca1422-0171-4d1d-8b84-8cdda4ab70zz}:x", 0},
      {"U:98ca1422-0171-4d1d-8b84-8cdda4ab70ae:xyz", 0},
      {"alee", 0},
      {"", 0},
  };
  for (const tCase& c : cases) {
    _GUID source{};
    EXPECT_EQ(c.expected, isUniqueUserID(CXString(c.text), &source)) << c.text;
  }
}

TEST(AuthenticatorNamesTest, SetKindsMapBothWays) {
  struct tCase {
    const char* code;
    const char* name;
    int serverWide;
  } cases[] = {
      {"RCVW", "$RecordViewSets", 0},  {"RQry", "$RecordQueries", 0},      {"CQry", "$CategoryQueries", 0},
      {"AASt", "$AssetActions", 0},    {"MDTL", "$MetadataTemplates", 0},  {"AHST", "$AssetHandlingSets", 0},
      {"CTVW", "$CategoryViewSets", 0}, {"PrtS", "$PrintSets", 0},         {"PeTL", "$PermissionTemplates", 0},
      {"Cols", "$Collections", 1},     {"Schd", "$SchedulerJobs", 1},      {"Repo", "$ReportSets", 1},
      {"RecF", "$RecordFilters", 0},   {"CaTp", "$CatalogTemplates", 1},   {"BacJ", "$BackupJobs", 1},
  };
  for (const tCase& c : cases) {
    const int code = int(fourCharCode(u8(c.code[0]), u8(c.code[1]), u8(c.code[2]), u8(c.code[3])));
    CXString name;
    EXPECT_EQ(1, CAuthenticator::getMappedPropertyName(code, &name));
    EXPECT_EQ(c.name, utf8(name));
    int mapped = 0, serverWide = -1;
    EXPECT_EQ(1, CAuthenticator::getMappedPropertyID(CXString(c.name), &mapped, &serverWide));
    EXPECT_EQ(code, mapped) << c.name;
    EXPECT_EQ(c.serverWide, serverWide) << c.name;
  }
  CXString name("kept");
  EXPECT_EQ(1, CAuthenticator::getMappedPropertyName(int("XXXX"_4cc), &name));
  EXPECT_EQ("kept", utf8(name));
  int code = 0, serverWide = 0;
  EXPECT_EQ(0, CAuthenticator::getMappedPropertyID(CXString("$recordviewsets"), &code, &serverWide));
}

TEST(AuthenticatorNamesTest, UserPacksSortByDisplayNameInCodeUnitOrder) {
  CInterfaceList list;
  for (const char* name : {"alan", "Zoe", static_cast<const char*>(nullptr), "Bea"}) {
    CInterfacePtr<IPack> pack = recordPack();
    if (name) {
      EXPECT_EQ(kcomSuccess, pack->putString("DNam"_4cc, CXString(name)));
    }
    EXPECT_EQ(1, list.append(pack));
  }
  EXPECT_EQ(1, list.sort(usersPackCompareProc));
  std::string order;
  for (int index = 0; index < 4; ++index) {
    CInterfacePtr<IUnknown> entry;
    ASSERT_EQ(1, list.get(index, &entry));
    CInterfacePtr<IPack> pack;
    ASSERT_EQ(kcomSuccess, entry->QueryInterface(IID_IPack, reinterpret_cast<void**>(&pack)));
    int has = 0;
    CXString name("-");
    ASSERT_EQ(kcomSuccess, pack->hasKey("DNam"_4cc, &has));
    if (has) {
      EXPECT_EQ(kcomSuccess, pack->getString("DNam"_4cc, &name));
    }
    order += utf8(name) + " ";
  }
  EXPECT_EQ("- Bea Zoe alan ", order);
  EXPECT_EQ(0u, takeError());
}

}  // namespace
