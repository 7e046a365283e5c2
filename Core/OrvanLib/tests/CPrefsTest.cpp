/*
 * Checks the table of predefined preferences and the storing and reading of values through CPrefs.
 * The fixture sets the product name to PrefsTest, so values go to that product's registry key, or
 * to the common key when a call ends with a 1. A separate CRegistry reads the same keys directly,
 * which shows where a value really went. CCommonPreferences reads the product key through static
 * getters, so what a test stores through CPrefs shows up there. A getter's fallback value is often
 * chosen to differ from the expected one, so that an absent value cannot pass for a stored one.
 */
#include "CPrefs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "CCommonPreferences.h"
#include "CPackOwner.h"
#include "CRegistry.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "ommMemory.h"
#include "upkPack.h"

namespace {

// Contains the product name that SetUp sets. The two have to agree, or registryText looks in a
// different key from the one CPrefs writes.
constexpr char kProductKey[] = "Software\\Orvan\\PrefsTest\\Preferences";
constexpr char kCommonKey[] = "Software\\Orvan\\Common\\Preferences";
constexpr char kSomeKey[] = "{00000000-1111-2222-3333-444444444444}";

class Prefs : public ::testing::Test {
 protected:
  void SetUp() override { setProduct("PrefsTest"); }

  std::string registryText(const char* keyPath, const char* name) {
    char buffer[64] = {};
    return registry.getValue(kRegistryRootUser, keyPath, name, buffer, sizeof buffer - 1) ? buffer : "<none>";
  }

  // Members are constructed in this order and destroyed in reverse, so store is set up before
  // prefs and registry and goes away after them.
  PrefsRegistry store;
  CPrefs prefs;
  CRegistry registry;
};

TEST(PredefinedPrefs, TheTableHoldsItsRowsInOrder) {
  // Has to be an ASSERT: the fixed indexes further down reach up to 106 and would run past a
  // shorter table.
  ASSERT_EQ(107u, g_predefinedCount);
  std::set<std::string> names, keys;
  for (unsigned i = 0; i < g_predefinedCount; ++i) {
    const tPredefinedPref& row = g_predefined[i];
    names.insert(row.name);
    keys.insert(row.key);
    // Rows with a text default have no integer to check. For the others the default must lie
    // within the limits, both ends included.
    if (!row.textDefault) {
      EXPECT_LE(row.minimum, int64(row.integerDefault)) << row.name;
      EXPECT_GE(row.maximum, int64(row.integerDefault)) << row.name;
    }
  }
  // A set drops duplicates, so 107 entries in each means that no two rows share a name or a key.
  EXPECT_EQ(107u, names.size());
  EXPECT_EQ(107u, keys.size());
  struct {
    unsigned index;
    const char* name;
    const char* key;
  } const rows[] = {
      {0, "Administrator", "{CF239C00-95B6-11d3-A72C-0080AD783065}"},
      {4, "CacheSize", "{CF239C02-95B6-11d3-A72C-0080AD783065}"},
      {34, "VelmoraToolMaxMemorySizeToLive", "{3FED0DEF-D747-4352-A272-EEA28D501916}"},
      {36, "DirectoryServicesAuthType", "{C15DC05B-F0C0-470d-8773-2C19CC4E9148}"},
      {91, "LogCatalogingAsset", "{1B898E9D-A651-4883-890F-99A577C70C87}"},
      {92, "ListenAddresses", "{80ADEC44-B544-4A1F-B5B3-169279CA9DD2}"},
      {97, "IncomingFramesBudget", "{7706093B-1C06-4524-B0C4-A2D3D222EC4B}"},
      {98, "PreLoginConnections", "{1C6CABA1-3805-42DC-84F5-BD0E31E162A9}"},
      {101, "LoginTimeout", "{02C5DE7C-B7FE-4ED9-9C10-1A1364CEA0A6}"},
      {102, "WebSessionIdleTimeout", "{270AFCEF-0074-4317-99EC-D95445D18037}"},
      {106, "WebLoginsPerAddress", "{22DE8DF1-4E9C-446E-8BE9-7A048350C58A}"},
  };
  // The positions matter as well as the contents, because rows are also addressed by index, as
  // with row 3 for the port number further down.
  for (const auto& row : rows) {
    EXPECT_STREQ(row.name, g_predefined[row.index].name);
    EXPECT_STREQ(row.key, g_predefined[row.index].key);
  }
  EXPECT_STREQ("dsAuthMethodStandard:dsAuthNodeNativeCanUseClearText", g_predefined[36].textDefault);
}

TEST(PredefinedPrefs, ConfigInfoIsFoundByExactName) {
  const char* key = nullptr;
  // Not null at first, so the check below shows that an integer preference sets the text to null.
  const char* text = "unset";
  u32 number = 0;
  ASSERT_EQ(1, CPrefs::getConfigInfo("PortNumber", &key, &text, &number));
  EXPECT_STREQ("{CF239C04-95B6-11d3-A72C-0080AD783065}", key);
  EXPECT_EQ(nullptr, text);
  EXPECT_EQ(9287u, number);
  // Null may be passed for results the caller does not need.
  ASSERT_EQ(1, CPrefs::getConfigInfo("Language", nullptr, &text, nullptr));
  EXPECT_STREQ("en", text);
  // The case of the letters counts, and nothing is found for this spelling.
  EXPECT_EQ(0, CPrefs::getConfigInfo("portnumber", &key, &text, &number));
  EXPECT_EQ(0, CPrefs::getConfigInfo("", nullptr, nullptr, nullptr));
}

TEST(PrefsWithoutProduct, GettersGiveTheirDefaultsAndSettersFail) {
  PrefsRegistry store;
  forgetProduct();
  CPrefs prefs;
  EXPECT_EQ(7u, prefs.getPrefInteger(kSomeKey, 7));
  EXPECT_EQ(0, prefs.setPrefInteger(kSomeKey, 8));
  EXPECT_EQ("dflt", utf8Of(prefs.getPrefString(kSomeKey, CXString("dflt"))));
  EXPECT_EQ(0, prefs.setPrefString(kSomeKey, CXString("x")));
  // The trailing 1 asks for the common key, but without a product name this fails too.
  EXPECT_EQ(0, prefs.setPrefBinary(kSomeKey, "ab", 2, 1));
  EXPECT_EQ(0, CPrefs::setDefault(&prefs));
  EXPECT_EQ(0, prefs.prefValueExists(kSomeKey));
}

TEST_F(Prefs, ValuesLiveInTheProductOrTheCommonKey) {
  // The euro sign takes three bytes in UTF-8 and must come back unchanged, both through CPrefs and
  // from the registry.
  ASSERT_EQ(1, prefs.setPrefString(kSomeKey, CXString("product \xE2\x82\xAC")));
  // The same value name in the other key; neither write may replace the other's text.
  ASSERT_EQ(1, prefs.setPrefString(kSomeKey, CXString("common"), 1));
  EXPECT_EQ("product \xE2\x82\xAC", registryText(kProductKey, kSomeKey));
  EXPECT_EQ("common", registryText(kCommonKey, kSomeKey));
  EXPECT_EQ("product \xE2\x82\xAC", utf8Of(prefs.getPrefString(kSomeKey, CXString())));
  EXPECT_EQ(1, prefs.prefValueExists(kSomeKey));

  // Another product name gives another key.
  setProduct("Other");
  // The prefs object existed before the name changed, so the key is worked out when a value is
  // read and not kept from construction.
  EXPECT_EQ("none", utf8Of(prefs.getPrefString(kSomeKey, CXString("none"))));
  EXPECT_EQ("common", utf8Of(prefs.getPrefString(kSomeKey, CXString("none"), 1)));
  setProduct("PrefsTest");
  EXPECT_EQ(1, prefs.prefDeleteValue(kSomeKey));
  EXPECT_EQ(0, prefs.prefValueExists(kSomeKey));
}

TEST_F(Prefs, EachKindReadsOnlyWhatItStored) {
  // Has the top bit set, so it would be negative as a signed number; it must come back as the same
  // unsigned value.
  ASSERT_EQ(1, prefs.setPrefInteger("int", 0xFFFFFFFBu));
  ASSERT_EQ(1, prefs.setPrefBool("bool", 5));
  ASSERT_EQ(1, prefs.setPrefBinary("bin", "\x01\x02\x03", 3));
  EXPECT_EQ(0xFFFFFFFBu, prefs.getPrefInteger("int", 0));
  EXPECT_EQ(1, prefs.getPrefBool("bool", 0));
  // The bool is stored as the number given: getPrefBool turns the 5 into 1, while the integer
  // getter still sees 5.
  EXPECT_EQ(5u, prefs.getPrefInteger("bool", 0));
  EXPECT_EQ(1, prefs.getPrefBool("absent", 1));
  EXPECT_EQ(3u, prefs.getPrefBinarySize("bin"));
  char bytes[3] = {};
  // A buffer that is too small gets no shortened copy: the call returns 0 and sets an error.
  EXPECT_EQ(0u, prefs.getPrefBinary("bin", bytes, 2));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(3u, prefs.getPrefBinary("bin", bytes, 3));
  EXPECT_EQ("d", utf8Of(prefs.getPrefString("bin", CXString("d"))));  // a binary value is no text
  EXPECT_EQ(9u, prefs.getPrefInteger("bin", 9));
}

TEST_F(Prefs, TextsUpTo1024BytesReadBack) {
  const std::string fits(1024, 'x'), tooLong(1025, 'y');
  ASSERT_EQ(1, prefs.setPrefString("fits", CXString(fits.c_str())));
  // Storing the longer text succeeds; it is the read that refuses it and falls back to the
  // default.
  ASSERT_EQ(1, prefs.setPrefString("long", CXString(tooLong.c_str())));
  EXPECT_EQ(fits, utf8Of(prefs.getPrefString("fits", CXString())));
  EXPECT_EQ("default", utf8Of(prefs.getPrefString("long", CXString("default"))));
  takeError();
}

TEST_F(Prefs, OneStoredMaxMemorySizeCountsAsAbsent) {
  ASSERT_EQ(1, prefs.setPrefInteger(kprefVelmoraToolMaxMemorySizeToLiveKey, 209710193));
  EXPECT_EQ(42u, prefs.getPrefInteger(kprefVelmoraToolMaxMemorySizeToLiveKey, 42));
  ASSERT_EQ(1, prefs.setPrefInteger(kprefVelmoraToolMaxMemorySizeToLiveKey, 209710194));
  EXPECT_EQ(209710194u, prefs.getPrefInteger(kprefVelmoraToolMaxMemorySizeToLiveKey, 42));
  // The exception needs both the key and the number: 209710194 under the same key reads back, and
  // so does 209710193 under this other key.
  ASSERT_EQ(1, prefs.setPrefInteger(kSomeKey, 209710193));
  EXPECT_EQ(209710193u, prefs.getPrefInteger(kSomeKey, 42));
}

TEST_F(Prefs, HandlesAndPacksComeBackWhole) {
  unsigned char** handle = nullptr;
  // An absent value still succeeds and gives an empty handle, which the caller has to dispose of.
  // getPrefPack differs: it fails and gives null.
  ASSERT_EQ(1, prefs.getPrefHdl("absent", &handle));
  EXPECT_EQ(0u, ommGetHdlSize(handle));
  ommDisposeHdl(handle);

  CPackOwner list;
  ASSERT_EQ(1, upkNewList(&list.pack));
  ASSERT_EQ(1, upkListAppendString(list.pack, CXString("one")));
  // Returns the previous lock state, which is put back once the check is done.
  const int wasLocked = ommSetHdlLock(list.pack, 1);
  ASSERT_EQ(1, prefs.setPrefHdl("list", list.pack));
  EXPECT_EQ(1, ommGetHdlLock(list.pack));  // the lock state is kept
  ommSetHdlLock(list.pack, wasLocked);
  ASSERT_EQ(1, prefs.getPrefHdl("list", &handle));
  CPackOwner back(handle);
  ASSERT_EQ(ommGetHdlSize(list.pack), ommGetHdlSize(back.pack));
  EXPECT_EQ(0, std::memcmp(*list.pack, *back.pack, ommGetHdlSize(list.pack)));

  // A start value that is not null and is never followed; it shows that the failed call clears the
  // pointer.
  IPack* pack = reinterpret_cast<IPack*>(1);
  EXPECT_EQ(0, prefs.getPrefPack("absent", &pack));
  EXPECT_EQ(nullptr, pack);
  EXPECT_EQ(1003u, takeError());
}

TEST_F(Prefs, SetDefaultWritesTheTableAndTheLists) {
  // A value other than the default, so setDefault has to overwrite something already stored and
  // not just fill gaps.
  ASSERT_EQ(1, prefs.setPrefInteger(g_predefined[3].key, 1234));  // PortNumber
  ASSERT_EQ(1, prefs.setPrefBinary(kprefServersKey, "kept", 4));
  ASSERT_EQ(1, CPrefs::setDefault(&prefs));
  for (unsigned i = 0; i < g_predefinedCount; ++i) {
    const tPredefinedPref& row = g_predefined[i];
    if (row.textDefault) {
      EXPECT_EQ(row.textDefault, utf8Of(prefs.getPrefString(row.key, CXString("<absent>")))) << row.name;
    } else {
      // The fallback is one more than the default, so a row that was never written would give the
      // wrong number and fail.
      EXPECT_EQ(row.integerDefault, prefs.getPrefInteger(row.key, row.integerDefault + 1)) << row.name;
    }
  }
  EXPECT_EQ(0u, prefs.getPrefInteger(kprefPortSetKey, 9));
  EXPECT_EQ(0u, prefs.getPrefInteger(kprefCacheSizeSetKey, 9));
  EXPECT_EQ(1, prefs.prefValueExists(kprefClearedBinaryKey));
  EXPECT_EQ(0u, prefs.getPrefBinarySize(kprefBaseWebURLsKey));
  // The four bytes stored before the call are still there: setDefault does not replace an existing
  // server list.
  EXPECT_EQ(4u, prefs.getPrefBinarySize(kprefServersKey));

  unsigned char** stored = nullptr;
  ASSERT_EQ(1, prefs.getPrefHdl(kprefFavoritesKey, &stored));
  CPackOwner favorites(stored);
  u32 count = 0;
  ASSERT_EQ(1, upkCountItems(favorites.pack, &count));
  ASSERT_EQ(2u, count);
  CPackOwner second;
  CXString name;
  // Items are counted from zero here, so 1 is the second of the two favourites.
  ASSERT_EQ(1, upkListGetIndPack(favorites.pack, 1, &second.pack));
  ASSERT_EQ(1, upkRecGetCXString(second.pack, "VNam"_4cc, &name));
  EXPECT_EQ("Logs", utf8Of(name));

  ASSERT_EQ(1, prefs.getPrefHdl(kprefRestrictedAssetFoldersKey, &stored));
  CPackOwner restricted(stored);
  ASSERT_EQ(1, upkCountItems(restricted.pack, &count));
  EXPECT_EQ(1u, count);
}

// A list pack of record packs, each built by `fill`.
template <class Fill>
std::string recentList(unsigned entries, Fill fill) {
  CPackOwner list;
  EXPECT_EQ(1, upkNewList(&list.pack));
  for (unsigned i = 0; i < entries; ++i) {
    CPackOwner record;
    EXPECT_EQ(1, upkNewRec(&record.pack));
    fill(i, record.pack);
    EXPECT_EQ(1, upkListAppendPack(list.pack, record.pack));
  }
  // Copies the bytes out, because list goes away when the function returns.
  return std::string(reinterpret_cast<char*>(*list.pack), ommGetHdlSize(list.pack));
}

TEST_F(Prefs, TheRecentCatalogListHoldsAtMostElevenNames) {
  const std::string fifteen = recentList(15, [](unsigned i, unsigned char** record) {
    upkRecPutCXString(record, "Name"_4cc, CXString(("Catalog " + std::to_string(i)).c_str()));
  });
  ASSERT_EQ(1, prefs.setPrefBinary(kprefLastCatalogsKey, fifteen.data(), u32(fifteen.size()), 1));
  CStdVector<CXString> names;
  ASSERT_EQ(1, prefs.getLastRecentCatalogList(&names));
  ASSERT_EQ(11u, names.size());
  CXString last;
  // Index 10 is the eleventh name. It is "Catalog 10", so the list is cut at its end and the first
  // eleven of the fifteen entries stay.
  ASSERT_EQ(1, names.get(10, &last));
  EXPECT_EQ("Catalog 10", utf8Of(last));

  // Four entries, of which one yields a name: the first is empty, the second is a number, the
  // third holds text put in as raw bytes and the fourth has no name at all.
  const std::string mixed = recentList(4, [](unsigned i, unsigned char** record) {
    if (i == 0) upkRecPutCXString(record, "Name"_4cc, CXString(""));
    if (i == 1) upkRecPutLong(record, "Name"_4cc, 5);
    if (i == 2) upkRecPutPtr(record, "Name"_4cc, "text"_4cc, "Bytes", 5);
  });
  ASSERT_EQ(1, prefs.setPrefBinary(kprefLastCatalogsKey, mixed.data(), u32(mixed.size()), 1));
  ASSERT_EQ(1, prefs.getLastRecentCatalogList(&names));
  // The vector still held eleven names from the earlier read, so a count of one also shows that
  // the call replaces its contents.
  ASSERT_EQ(1u, names.size());
  CXString only;
  ASSERT_EQ(1, names.get(0, &only));
  EXPECT_EQ("Bytes", utf8Of(only));

  // An empty value is no failure: the call succeeds and gives no names.
  ASSERT_EQ(1, prefs.setPrefBinary(kprefLastCatalogsKey, nullptr, 0, 1));
  ASSERT_EQ(1, prefs.getLastRecentCatalogList(&names));
  EXPECT_EQ(0u, names.size());
}

}  // namespace

namespace {

TEST_F(Prefs, CommonPreferencesReadTheProductKey) {
  EXPECT_EQ(9287, CCommonPreferences::getServerPort());  // absent: the defaults
  EXPECT_EQ(60u, CCommonPreferences::getShutdownTimeout());
  EXPECT_EQ(86400u, CCommonPreferences::getClientIdleTimeout());
  EXPECT_EQ("velmora", utf8Of(CCommonPreferences::getAdministrator()));
  EXPECT_EQ("", utf8Of(CCommonPreferences::getGuestLoginName()));
  EXPECT_EQ(0u, CCommonPreferences::getMaxCacheSize());

  ASSERT_EQ(1, prefs.setPrefInteger(kprefPortNumberKey, 65536 + 80));
  // 65536 + 80 is 0x10050, and its low 16 bits are 0x50, which is 80.
  EXPECT_EQ(80, CCommonPreferences::getServerPort());  // the low 16 bits
  EXPECT_EQ(80, CCommonPreferences::getClientPort());
  ASSERT_EQ(1, prefs.setPrefInteger(kprefCacheSizeKey, 64));
  EXPECT_EQ(0u, CCommonPreferences::getMaxCacheSize());  // no file set it
  // The stored cache size counts only once this second value is set; until then the getter answers
  // 0, whatever is stored.
  ASSERT_EQ(1, prefs.setPrefInteger(kprefCacheSizeSetKey, 1));
  EXPECT_EQ(64u, CCommonPreferences::getMaxCacheSize());
  ASSERT_EQ(1, prefs.setPrefInteger(kprefCacheSizeKey, 0x80000000u));
  EXPECT_EQ(0u, CCommonPreferences::getMaxCacheSize());  // negative as a signed size
}

}  // namespace
