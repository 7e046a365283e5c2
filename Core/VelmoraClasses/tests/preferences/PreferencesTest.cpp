// The application's search settings read without a session: the path of
// the calling thread's user, the settings through a recording options
// store that answers from a tree of packs the test builds, and the barrier
// from a registry of the test's own.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CPrefs.h"
#include "CUtils.h"
#include "CVelmora.h"
#include "FourCharCode.h"
#include "IOptionsMgr.h"
#include "IPack.h"
#include "OrvanGUID.h"
#include "support/PackObjects.h"
#include "Preferences.h"
#include "PrefsTestSupport.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "TestErrors.h"
#include "TestStrings.h"

namespace {

constexpr char kUser[] = "U:{98ca1422-0171-4d1d-8b84-8cdda4ab70ae}:anna";
constexpr char kApplication[] = "com.orvan.velmora";
constexpr char kSearchPath[] =
    "/USRS/[UUID]:[U\\:{98ca1422-0171-4d1d-8b84-8cdda4ab70ae}\\:anna]/MoPr/"
    "[UID ]:[com.orvan.velmora]/SSea";

constexpr char kFieldText[] = "{6c0e5a3e-1b2f-4a0c-9d3e-7f1a2b3c4d5e}";
constexpr char kFieldTextUpper[] = "{6C0E5A3E-1B2F-4A0C-9D3E-7F1A2B3C4D5E}";
constexpr _GUID kField = {0x6C0E5A3E, 0x1B2F, 0x4A0C, {0x9D, 0x3E, 0x7F, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}};
constexpr _GUID kJunkGUID = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44}};

// A list entry whose `key` holds the text `value`.
CInterfacePtr<IPack> entryOf(u32 key, const char* value) {
  CInterfacePtr<IPack> entry = newRec();
  entry->putString(key, CXString(value));
  return entry;
}

// The options of `uid` as the store keeps them, with `group` (none when
// null) as the application's search settings; each list has an entry
// before the one that is looked for, which must not be taken.
//   'USRS' [ {UUID "U:other"}, {UUID uid, 'MoPr' [ {'UID ' "other.module"},
//                                                 {'UID ' app, 'SSea' group} ]} ]
CInterfacePtr<IPack> optionsOf(const char* uid, IPack* group) {
  CInterfacePtr<IPack> application = entryOf("UID "_4cc, kApplication);
  if (group) application->putPack("SSea"_4cc, group);
  CInterfacePtr<IPack> modules = newList();
  CInterfacePtr<IPack> otherModule = entryOf("UID "_4cc, "other.module");
  otherModule->putPack("SSea"_4cc, newRec());
  modules->appendPack(otherModule);
  modules->appendPack(application);
  CInterfacePtr<IPack> user = entryOf("UUID"_4cc, uid);
  user->putPack("MoPr"_4cc, modules);
  CInterfacePtr<IPack> users = newList();
  users->appendPack(entryOf("UUID"_4cc, "U:other"));
  users->appendPack(user);
  CInterfacePtr<IPack> root = newRec();
  root->putPack("USRS"_4cc, users);
  return root;
}

// The options store: answers from `tree` as the real one reads its tree,
// which records error 52013 for a path where nothing is stored, and records
// what it is asked.
class RecordingOptions : public CStackCounted<IOptionsMgr> {
 public:
  RecordingOptions() : CStackCounted(IID_IOptionsMgr) {}

  tResultCode loadUserOptions(IPack** pack) override {
    calls.push_back("user options");
    return pack || userOptionsFail ? kcomFailure : kcomSuccess;
  }
  tResultCode loadOptionsPack(const CXString& path, IPack** pack) override {
    calls.push_back("pack " + utf8Of(path));
    if (packFails) return kcomFailure;
    return CUtils::getOptionsPackByPath(tree, path, pack) ? kcomSuccess : kcomFailure;
  }
  tResultCode saveOptionsPack(const CXString&, IPack*) override { return kcomFailure; }
  tResultCode saveUserLRUs(IPack*) override { return kcomFailure; }
  tResultCode copyUserSet(int, const CXString&, const CXString&, int) override { return kcomFailure; }
  tResultCode renameUserSet(int, const CXString&, const CXString&) override { return kcomFailure; }
  tResultCode deleteUserSet(int, const CXString&) override { return kcomFailure; }
  tResultCode newUserSetFromPack(int, const CXString&, int, IPack*) override { return kcomFailure; }

  CInterfacePtr<IPack> tree;
  bool userOptionsFail = false;
  bool packFails = false;
  std::vector<std::string> calls;
};

// The thread's user, whose user context tells `uid`.
class UserScope {
 public:
  explicit UserScope(const char* uid) : context_(uid) { user_.setIUserContext(&context_); }

 private:
  FakeUserContext context_;
  FakeUserInfo user_;
  SessionScope session_{&user_};
};

// The recording store installed as the process's options store.
class OptionsStoreScope {
 public:
  OptionsStoreScope() { CVelmora::g_pIOptionsMgr = &options; }
  ~OptionsStoreScope() { CVelmora::g_pIOptionsMgr = nullptr; }
  OptionsStoreScope(const OptionsStoreScope&) = delete;
  OptionsStoreScope& operator=(const OptionsStoreScope&) = delete;

  RecordingOptions options;
};

// What getApplicationSearchPreferences handed out.
struct tSearch {
  int result = -1;
  CXString path{"junk"};
  int sortAfterOpen = 7;
  _GUID sortField = kJunkGUID;
  int sortDescending = 7;
  int keepSortingPersistent = 7;
  unsigned int barrier = 7;
};

tSearch searchFor(const char* table) {
  tSearch s;
  s.result = getApplicationSearchPreferences(CXString(table), &s.path, &s.sortAfterOpen, &s.sortField,
                                             &s.sortDescending, &s.keepSortingPersistent, &s.barrier);
  return s;
}

void setBarrier(u32 value) {
  const char* key = nullptr;
  ASSERT_EQ(1, CPrefs::getConfigInfo("ResortCollectionBarrier", &key, nullptr, nullptr));
  ASSERT_EQ(1, CPrefs().setPrefInteger(key, value));
}

// A private registry, the thread's user kUser and the recording store.
class SearchPreferences : public testing::Test {
 protected:
  SearchPreferences() { setProduct("VelmoraClassesTest"); }

  // Stores the search settings that `fill` puts in a new record.
  template <class Fill>
  void store(Fill fill) {
    CInterfacePtr<IPack> group = newRec();
    fill(group.operator->());
    options().tree = optionsOf(kUser, group);
  }
  RecordingOptions& options() { return store_.options; }

  PrefsRegistry registry_;
  UserScope user_{kUser};
  OptionsStoreScope store_;
};

// ---- Paths

struct tPathCase {
  const char* name;
  const char* uid;
  const char* escapedUID;
};

std::ostream& operator<<(std::ostream& os, const tPathCase& c) { return os << c.name; }

const tPathCase kPathCases[] = {
    {"Plain", "U:{98ca1422-0171-4d1d-8b84-8cdda4ab70ae}:anna", "U\\:{98ca1422-0171-4d1d-8b84-8cdda4ab70ae}\\:anna"},
    {"BracketsAndSlash", "U:x:a]b[c/d", "U\\:x\\:a\\]b\\[c\\/d"},
    {"Backslash", "u\\]", "u\\\\\\]"},
};

class ApplicationPreferencesPath : public testing::TestWithParam<tPathCase> {};

TEST_P(ApplicationPreferencesPath, NamesTheUsersApplicationRecordWhereTheStoreFindsIt) {
  const tPathCase& c = GetParam();
  UserScope user(c.uid);
  const std::string application = std::string("/USRS/[UUID]:[") + c.escapedUID + "]/MoPr/[UID ]:[" + kApplication + "]";

  CXString path;
  ASSERT_EQ(1, getApplicationSearchPreferencesPath(&path));
  EXPECT_EQ(application + "/SSea", utf8Of(path));
  ASSERT_EQ(1, getApplicationUserPreferencesPath(CXString("SDis/PrPr"), &path));
  EXPECT_EQ(application + "/SDis/PrPr", utf8Of(path));

  // The store's reader takes the escaped user ID back to the stored one.
  OptionsStoreScope store;
  CInterfacePtr<IPack> group = newRec();
  group->putLong("KSPS"_4cc, 0);
  store.options.tree = optionsOf(c.uid, group);
  int keep = 7;
  ASSERT_EQ(1,
            getApplicationSearchPreferences(CXString("Records"), nullptr, nullptr, nullptr, nullptr, &keep, nullptr));
  EXPECT_EQ(0, keep);
}

INSTANTIATE_TEST_SUITE_P(Users, ApplicationPreferencesPath, testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ApplicationPreferencesPathWithoutUser, FailsWhenTheSessionsUserCannotTellItsID) {
  PrefsRegistry registry;
  setProduct("VelmoraClassesTest");
  FakeUserInfo user;  // no user context attached
  SessionScope session(&user);
  OptionsStoreScope store;
  setBarrier(500);

  CXString path("kept");
  EXPECT_EQ(0, getApplicationSearchPreferencesPath(&path));
  EXPECT_EQ(0, getApplicationUserPreferencesPath(CXString("SOpG"), &path));
  EXPECT_EQ("kept", utf8Of(path));

  const tSearch s = searchFor("Records");
  EXPECT_EQ(0, s.result);
  EXPECT_EQ("junk", utf8Of(s.path));
  EXPECT_EQ(1, s.keepSortingPersistent);
  EXPECT_TRUE(s.sortField == NULL_GUID);
  // The barrier is read before the path is built.
  EXPECT_EQ(500u, s.barrier);
  EXPECT_TRUE(store.options.calls.empty());
}

// ---- Settings

// The settings a case expects, with the result.
struct tExpected {
  int result;
  int sortAfterOpen;
  _GUID sortField;
  int sortDescending;
  int keepSortingPersistent;
};

constexpr tExpected kPresets = {1, 0, NULL_GUID, 0, 1};
constexpr tExpected kFailedWithPresets = {0, 0, NULL_GUID, 0, 1};

struct tSettingsCase {
  const char* name;
  void (*fill)(IPack* group);  // null: no search settings stored
  tExpected expected;
  bool userOptionsFail = false;
  bool packFails = false;
};

std::ostream& operator<<(std::ostream& os, const tSettingsCase& c) { return os << c.name; }

void storeAll(IPack* g) {
  g->putLong("AlSt"_4cc, 5);
  g->putString("DSFG"_4cc, CXString(kFieldText));
  g->putLong("DSDr"_4cc, -1);
  g->putLong("KSPS"_4cc, 0);
}

const tSettingsCase kSettingsCases[] = {
    {"NothingStored", nullptr, kPresets},
    {"EverySettingStored", storeAll, {1, 1, kField, 1, 0}},
    {"ZeroAndOtherValues",
     [](IPack* g) {
       g->putLong("AlSt"_4cc, 0);
       g->putString("DSFG"_4cc, CXString(kFieldTextUpper));
       g->putLong("DSDr"_4cc, 0);
       g->putLong("KSPS"_4cc, 2);
     },
     {1, 0, kField, 0, 1}},
    {"MissingKeysKeepTheirPresets", [](IPack* g) { g->putLong("DSDr"_4cc, 1); }, {1, 0, NULL_GUID, 1, 1}},
    {"EmptyFieldTextIsNoField",
     [](IPack* g) {
       g->putString("DSFG"_4cc, CXString(""));
       g->putLong("KSPS"_4cc, 0);
     },
     {1, 0, NULL_GUID, 0, 0}},
    {"FieldTextThatIsNoGUIDIsNoField",
     [](IPack* g) {
       g->putString("DSFG"_4cc, CXString("Record Name"));
       g->putLong("KSPS"_4cc, 0);
     },
     {1, 0, NULL_GUID, 0, 0}},
    // An unreadable setting stops the later reads; the earlier ones are not
    // handed out either.
    {"WideFlagFails",
     [](IPack* g) {
       storeAll(g);
       g->putUInt64("DSDr"_4cc, 1);
     },
     kFailedWithPresets},
    {"FieldNotTextFails",
     [](IPack* g) {
       storeAll(g);
       g->putDouble("DSFG"_4cc, 1.0);
     },
     kFailedWithPresets},
    {"FirstFlagWideFails",
     [](IPack* g) {
       storeAll(g);
       g->putUInt64("AlSt"_4cc, 1);
     },
     kFailedWithPresets},
    {"UserOptionsFail", storeAll, kFailedWithPresets, true},
    {"StoreRefusesThePack", storeAll, kPresets, false, true},
};

class SearchSettings : public SearchPreferences, public testing::WithParamInterface<tSettingsCase> {};

TEST_P(SearchSettings, ReadAsStoredOrKeepThePresets) {
  const tSettingsCase& c = GetParam();
  if (c.fill)
    store(c.fill);
  else
    options().tree = optionsOf(kUser, nullptr);
  options().userOptionsFail = c.userOptionsFail;
  options().packFails = c.packFails;

  const tSearch s = searchFor("Records");
  EXPECT_EQ(c.expected.result, s.result);
  EXPECT_EQ(c.expected.sortAfterOpen, s.sortAfterOpen);
  EXPECT_TRUE(c.expected.sortField == s.sortField) << utf8Of(CXString(s.sortField));
  EXPECT_EQ(c.expected.sortDescending, s.sortDescending);
  EXPECT_EQ(c.expected.keepSortingPersistent, s.keepSortingPersistent);
  EXPECT_EQ(kNoResortBarrier, s.barrier);
  EXPECT_EQ(kSearchPath, utf8Of(s.path));
  // The user's options are made sure of before the pack is asked for.
  std::vector<std::string> calls = {"user options"};
  if (!c.userOptionsFail) calls.push_back(std::string("pack ") + kSearchPath);
  EXPECT_EQ(calls, options().calls);
}

INSTANTIATE_TEST_SUITE_P(Stored, SearchSettings, testing::ValuesIn(kSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchPreferences, OnlyTheSettingsAskedForAreRead) {
  store([](IPack* g) {
    g->putUInt64("AlSt"_4cc, 1);
    g->putDouble("DSFG"_4cc, 1.0);
    g->putUInt64("DSDr"_4cc, 1);
    g->putLong("KSPS"_4cc, 0);
  });
  int keep = 7;
  EXPECT_EQ(1,
            getApplicationSearchPreferences(CXString("Records"), nullptr, nullptr, nullptr, nullptr, &keep, nullptr));
  EXPECT_EQ(0, keep);
  EXPECT_EQ(1,
            getApplicationSearchPreferences(CXString("Records"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  int descending = 7;
  EXPECT_EQ(0, getApplicationSearchPreferences(CXString("Records"), nullptr, nullptr, nullptr, &descending, nullptr,
                                               nullptr));
  EXPECT_EQ(0, descending);
}

TEST_F(SearchPreferences, WithoutAnOptionsStoreFailsWithThePresets) {
  store(storeAll);
  CVelmora::g_pIOptionsMgr = nullptr;
  const tSearch s = searchFor("Records");
  EXPECT_EQ(0, s.result);
  EXPECT_EQ(0, s.sortAfterOpen);
  EXPECT_TRUE(s.sortField == NULL_GUID);
  EXPECT_EQ(0, s.sortDescending);
  EXPECT_EQ(1, s.keepSortingPersistent);
  EXPECT_EQ(kSearchPath, utf8Of(s.path));
}

TEST_F(SearchPreferences, AMissingPackLeavesNoErrorOnTheThread) {
  options().tree = optionsOf(kUser, nullptr);
  CInterfacePtr<IPack> none;
  uerResetError();
  EXPECT_EQ(1, searchFor("Records").result);
  EXPECT_EQ(0u, takeError());
  // The store does record the miss, and the thread reports errors again
  // after the call.
  EXPECT_EQ(kcomFailure, options().loadOptionsPack(CXString(kSearchPath), &none));
  EXPECT_EQ(unsigned(kerrOptionPath), takeError());
}

// ---- Barrier and the categories table

struct tBarrierCase {
  const char* name;
  const char* table;
  int registry;  // -1: not set
  bool userOptionsFail;
  int result;
  unsigned int barrier;
  int keepSortingPersistent;
};

std::ostream& operator<<(std::ostream& os, const tBarrierCase& c) { return os << c.name; }

const tBarrierCase kBarrierCases[] = {
    {"NotSet", "Records", -1, false, 1, kNoResortBarrier, 0},
    {"Zero", "Records", 0, false, 1, kNoResortBarrier, 0},
    {"Set", "Records", 500, false, 1, 500, 0},
    {"Categories", "Categories", 500, false, 1, kNoResortBarrier, 1},
    {"CategoriesByExactName", "categories", 500, false, 1, 500, 0},
    // A failed read keeps the registry's barrier, even for categories.
    {"CategoriesFailed", "Categories", 500, true, 0, 500, 1},
    {"FailedWithoutBarrier", "Records", 0, true, 0, kNoResortBarrier, 1},
};

class ResortBarrier : public SearchPreferences, public testing::WithParamInterface<tBarrierCase> {};

TEST_P(ResortBarrier, ComesFromTheRegistryExceptForCategories) {
  const tBarrierCase& c = GetParam();
  if (c.registry >= 0) setBarrier(u32(c.registry));
  store([](IPack* g) { g->putLong("KSPS"_4cc, 0); });
  options().userOptionsFail = c.userOptionsFail;

  const tSearch s = searchFor(c.table);
  EXPECT_EQ(c.result, s.result);
  EXPECT_EQ(c.barrier, s.barrier);
  EXPECT_EQ(c.keepSortingPersistent, s.keepSortingPersistent);
}

INSTANTIATE_TEST_SUITE_P(Tables, ResortBarrier, testing::ValuesIn(kBarrierCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- View preferences

// The measurement of the general group, through the same store and user.
TEST_F(SearchPreferences, TheViewPreferencesGiveTheStoredMeasurement) {
  int measurement = 7;
  options().tree = optionsOf(kUser, nullptr);
  ASSERT_EQ(1, getApplicationViewPreferences(&measurement)) << "no general group";
  EXPECT_EQ(0, measurement);
  EXPECT_EQ(0u, takeError());

  CXString path;
  ASSERT_EQ(1, getApplicationUserPreferencesPath(CXString("SOpG"), &path));
  CInterfacePtr<IPack> general = newRec();
  general->putLong("MEAS"_4cc, 2);
  ASSERT_EQ(1, CUtils::setOptionsPackByPath(options().tree, path, general));
  ASSERT_EQ(1, getApplicationViewPreferences(&measurement));
  EXPECT_EQ(2, measurement);

  general->putString("MEAS"_4cc, CXString("two"));
  ASSERT_EQ(1, CUtils::setOptionsPackByPath(options().tree, path, general));
  EXPECT_EQ(0, getApplicationViewPreferences(&measurement)) << "not an integer";
  EXPECT_EQ(0, measurement);
  takeError();
  options().userOptionsFail = true;
  EXPECT_EQ(0, getApplicationViewPreferences(&measurement));
}

}  // namespace
