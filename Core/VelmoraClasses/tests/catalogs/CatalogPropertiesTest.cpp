// The catalog's properties getters (CCatalog.h) over real local catalogs,
// whose stored settings each case writes through the catalog client: the
// raw settings, or the client's properties pack for what it stores under
// other names. The catalog client double counts the fetches. Each case runs
// in a child process with a started library.

#include "CCatalog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CAssetReference.h"
#include "CPackUtils.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"

namespace {

constexpr unsigned kBadArgument = 2;
constexpr unsigned kMissingMember = 54;
constexpr int kSettingsKind = 0;
constexpr int kPropertiesPackKind = 1;

CInterfacePtr<IPack> recordPack() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

// A pack of texts keyed by language.
CInterfacePtr<IPack> texts(const std::vector<std::pair<unsigned, const char*>>& entries) {
  CInterfacePtr<IPack> pack = recordPack();
  for (const auto& [language, text] : entries) pack->putString(language, CXString(text));
  return pack;
}

void write(IDatabaseClient* client, int kind, IPack* properties) {
  ASSERT_EQ(kcomSuccess, client->setProperties(kind, properties)) << takeError();
}

size_t fetches(const CatalogClientDouble& client) {
  size_t count = 0;
  for (const std::string& call : client.calls()) count += call == "getProperties";
  return count;
}

// Runs `body` in a child process with a catalog object over the catalog
// client double of a new local catalog, and the catalog's ID.
void withDoubledCatalog(const std::function<void(DoubledCatalogScope&, CCatalog*, int)>& body) {
  inChildProcess([&] {
    DoubledCatalogScope scope;
    ASSERT_TRUE(scope.catalog);
    int id = 0;
    scope.catalog->getID(&id);
    body(scope, scope.catalog, id);
  });
}

TEST(CatalogProperties, DescriptionsAndDisplayNamesAreFoundByLanguage) {
  inChildProcess([] {
    LocalCatalogScope scope;
    ASSERT_TRUE(scope.catalog);
    CInterfacePtr<IPack> settings = recordPack();
    CInterfacePtr<IPack> names = texts({{9, "Name"}, {12, "Nom"}});
    names->putBool(7, 1);
    settings->putPack("DiNm"_4cc, names);
    settings->putLong("Desc"_4cc, 5);
    write(scope.client, kSettingsKind, settings);

    typedef int (CCatalog::*tGetter)(unsigned, int*, CXString*);
    struct Case {
      const char* what;
      tGetter getter;
      unsigned language;
      int result;
      int found;
      const char* text;
      unsigned error;
    } const cases[] = {
        {"a display name", &CCatalog::getDisplayName, 9, 1, 1, "Name", 0},
        {"another language", &CCatalog::getDisplayName, 12, 1, 1, "Nom", 0},
        {"a language without one", &CCatalog::getDisplayName, 10, 1, 0, "untouched", 0},
        {"an entry that is no text", &CCatalog::getDisplayName, 7, 0, 0, "untouched", kBadArgument},
        {"descriptions that are no pack", &CCatalog::getDescription, 9, 0, 0, "untouched", kBadArgument},
    };
    for (const Case& c : cases) {
      int found = -1;
      CXString text("untouched");
      EXPECT_EQ(c.result, (scope.catalog->*c.getter)(c.language, &found, &text)) << c.what;
      EXPECT_EQ(c.found, found) << c.what;
      EXPECT_EQ(c.text, utf8Of(text)) << c.what;
      EXPECT_EQ(c.error, takeError()) << c.what;
    }

    // Settings without either pack find nothing.
    write(scope.client, kSettingsKind, recordPack());
    for (tGetter getter : {&CCatalog::getDescription, &CCatalog::getDisplayName}) {
      int found = -1;
      CXString text("untouched");
      EXPECT_EQ(1, (scope.catalog->*getter)(9, &found, &text));
      EXPECT_EQ(0, found);
      EXPECT_EQ("untouched", utf8Of(text));
    }

    // The client's properties pack stores the descriptions as they are.
    CInterfacePtr<IPack> properties = recordPack();
    properties->putPack("Desc"_4cc, texts({{9, "Pictures of the year"}}));
    write(scope.client, kPropertiesPackKind, properties);
    int found = 0;
    CXString text;
    EXPECT_EQ(1, scope.catalog->getDescription(9, &found, &text)) << takeError();
    EXPECT_EQ(1, found);
    EXPECT_EQ("Pictures of the year", utf8Of(text));
  });
}

TEST(CatalogProperties, KeepCategoryNamesUniqueIsZeroUnlessTheSettingsSaySo) {
  inChildProcess([] {
    LocalCatalogScope scope;
    ASSERT_TRUE(scope.catalog);
    int unique = -1;
    write(scope.client, kSettingsKind, recordPack());
    EXPECT_EQ(1, scope.catalog->getKeepCategoryNamesUnique(&unique)) << takeError();
    EXPECT_EQ(0, unique);

    const struct {
      int kind;
      unsigned key;
      int value;
    } cases[] = {
        {kSettingsKind, "UKWN"_4cc, 1},
        {kSettingsKind, "UKWN"_4cc, 0},
        // The client's properties pack names it otherwise.
        {kPropertiesPackKind, "KCUn"_4cc, 1},
    };
    for (const auto& c : cases) {
      CInterfacePtr<IPack> settings = recordPack();
      if (c.kind == kSettingsKind) {
        settings->putBool(c.key, c.value);
      } else {
        settings->putLong(c.key, c.value);
      }
      write(scope.client, c.kind, settings);
      unique = -1;
      EXPECT_EQ(1, scope.catalog->getKeepCategoryNamesUnique(&unique)) << takeError();
      EXPECT_EQ(c.value, unique) << c.kind;
    }
  });
}

TEST(CatalogProperties, TheCentralAssetLocationIsReadOnlyAsFarAsAskedFor) {
  inChildProcess([] {
    LocalCatalogScope scope;
    CCatalog* const catalog = scope.catalog;
    ASSERT_TRUE(catalog);
    const CXString set("Standard");
    write(scope.client, kSettingsKind, recordPack());
    unsigned mode = 7;
    CAssetReference* location = reinterpret_cast<CAssetReference*>(&mode);
    EXPECT_EQ(1, catalog->getCentralAssetLocation(set, &mode, &location)) << takeError();
    EXPECT_EQ(0u, mode);
    EXPECT_EQ(nullptr, location);

    // Written as the client's properties pack: stored as 'COUS' and 'COFO'.
    CInterfacePtr<IPack> properties = recordPack();
    unsigned char folder[] = {1, 2, 3, 4};
    properties->putLong("CALS"_4cc, 3);
    properties->putByteArray("CALO"_4cc, folder, sizeof folder);
    write(scope.client, kPropertiesPackKind, properties);
    CInterfacePtr<IPack> settings;
    ASSERT_EQ(1, catalog->getPropertiesWithoutFieldDefinitions(&settings));
    EXPECT_EQ(1, packHasKey(settings, "COFO"_4cc));

    mode = 7;
    EXPECT_EQ(1, catalog->getCentralAssetLocation(set, &mode, nullptr)) << takeError();
    EXPECT_EQ(3u, mode);
    EXPECT_EQ(1, catalog->getCentralAssetLocation(set, nullptr, nullptr)) << takeError();

    // Asked for, the reference is read from the stored bytes, which are no
    // pack: the call fails with the pack reader's error.
    location = reinterpret_cast<CAssetReference*>(&mode);
    EXPECT_EQ(0, catalog->getCentralAssetLocation(set, nullptr, &location));
    EXPECT_EQ(1003u, takeError());
    EXPECT_EQ(nullptr, location);
  });
}

// The settings pack is cached until the properties change, the full
// properties never are; the change is written past the counting double,
// straight to the catalog client.
TEST(CatalogProperties, OnlyTheSettingsPackIsCachedAndAChangeDropsIt) {
  withDoubledCatalog([](DoubledCatalogScope& scope, CCatalog* catalog, int id) {
    CatalogClientDouble& client = scope.client;
    size_t before = fetches(client);
    CInterfacePtr<IPack> first, second;
    EXPECT_EQ(1, catalog->getProperties(&first)) << takeError();
    EXPECT_EQ(1, catalog->getProperties(&second)) << takeError();
    EXPECT_EQ(before + 2, fetches(client));
    EXPECT_EQ(1, packHasKey(first, "ReFL"_4cc));
    EXPECT_NE(first, second);

    first = nullptr;
    second = nullptr;
    before = fetches(client);
    EXPECT_EQ(1, catalog->getPropertiesWithoutFieldDefinitions(&first)) << takeError();
    EXPECT_EQ(1, catalog->getPropertiesWithoutFieldDefinitions(&second)) << takeError();
    EXPECT_EQ(before + 1, fetches(client));
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(0, packHasKey(first, "ReFL"_4cc));
    // The cache's reference and one for each caller.
    EXPECT_EQ(4u, first->AddRef());
    first->Release();
    int unique = -1;
    EXPECT_EQ(1, catalog->getKeepCategoryNamesUnique(&unique));
    EXPECT_EQ(0, unique);
    EXPECT_EQ(before + 1, fetches(client));

    // Another catalog object over the same catalog file, its settings
    // cached too, and a change written past both.
    const CInterfacePtr<CCatalog> other = localCatalog(client.real);
    ASSERT_TRUE(other);
    EXPECT_EQ(1, other->getKeepCategoryNamesUnique(&unique));
    RecordingListener listener;
    ASSERT_EQ(1, catalog->registerUpdateInterface(IID_ICatalogPropertiesListener,
                                                  listener.as<ICatalogPropertiesListener>()));
    CInterfacePtr<IPack> changed = recordPack();
    changed->putBool("UKWN"_4cc, 1);
    write(client.real, kSettingsKind, changed);
    EXPECT_EQ(std::vector<std::string>{"catalogPropertiesChanged " + std::to_string(id)}, listener.events());
    for (CCatalog* each : {catalog, static_cast<CCatalog*>(other)}) {
      unique = -1;
      EXPECT_EQ(1, each->getKeepCategoryNamesUnique(&unique)) << takeError();
      EXPECT_EQ(1, unique);
    }
    EXPECT_EQ(before + 2, fetches(client));
    catalog->unregisterUpdateInterface(IID_ICatalogPropertiesListener, listener.as<ICatalogPropertiesListener>());
  });
}

// A change reported while the settings are being fetched may come after
// what was fetched: that pack serves its caller but is not cached.
TEST(CatalogProperties, SettingsFetchedAcrossAChangeAreNotCached) {
  withDoubledCatalog([](DoubledCatalogScope& scope, CCatalog* catalog, int id) {
    CatalogClientDouble& client = scope.client;
    bool changeOnce = true;
    client.beforeCall = [&](const std::string& call) {
      if (call != "getProperties" || !changeOnce) return;
      changeOnce = false;
      catalog->catalogPropertiesChanged(0, id);
    };
    const size_t before = fetches(client);
    CInterfacePtr<IPack> first, second, third;
    EXPECT_EQ(1, catalog->getPropertiesWithoutFieldDefinitions(&first)) << takeError();
    EXPECT_TRUE(first);
    EXPECT_EQ(1, catalog->getPropertiesWithoutFieldDefinitions(&second)) << takeError();
    EXPECT_EQ(1, catalog->getPropertiesWithoutFieldDefinitions(&third)) << takeError();
    EXPECT_EQ(before + 2, fetches(client));
    EXPECT_NE(first, second);
    EXPECT_EQ(second, third);
  });
}

TEST(CatalogProperties, TwoThreadsMissingTheCacheBothGetAPackAndOneStays) {
  withDoubledCatalog([](DoubledCatalogScope& scope, CCatalog* catalog, int id) {
    CatalogClientDouble& client = scope.client;
    for (int round = 0; round < 50; ++round) {
      catalog->catalogPropertiesChanged(0, id);
      std::atomic<int> waiting{2};
      CInterfacePtr<IPack> packs[2];
      std::vector<std::thread> threads;
      for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
          for (--waiting; waiting > 0;) std::this_thread::yield();
          EXPECT_EQ(1, catalog->getPropertiesWithoutFieldDefinitions(&packs[i])) << takeError();
        });
      }
      for (std::thread& thread : threads) thread.join();
      ASSERT_TRUE(packs[0] && packs[1]);
      const size_t before = fetches(client);
      CInterfacePtr<IPack> cached;
      EXPECT_EQ(1, catalog->getPropertiesWithoutFieldDefinitions(&cached));
      EXPECT_EQ(before, fetches(client));
      EXPECT_TRUE(cached == packs[0] || cached == packs[1]);
    }
  });
}

TEST(CatalogProperties, AfterResetTheGettersFindTheCatalogGone) {
  inChildProcess([] {
    LocalCatalogScope scope;
    ASSERT_TRUE(scope.catalog);
    scope.catalog->reset();
    CInterfacePtr<IPack> pack;
    int value = 0;
    CXString text;
    unsigned mode = 0;
    const std::vector<std::function<int()>> getters = {
        [&] { return scope.catalog->getProperties(&pack); },
        [&] { return scope.catalog->getPropertiesWithoutFieldDefinitions(&pack); },
        [&] { return scope.catalog->getDisplayName(9, &value, &text); },
        [&] { return scope.catalog->getKeepCategoryNamesUnique(&value); },
        [&] { return scope.catalog->getCentralAssetLocation(CXString(), &mode, nullptr); },
    };
    for (const auto& getter : getters) {
      EXPECT_EQ(0, getter());
      EXPECT_EQ(kMissingMember, takeError());
    }
  });
}

}  // namespace
