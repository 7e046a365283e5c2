// The preferences entry object and the asset-handling set list, bound to a
// remote session over the options-store double: what the getters share,
// set names, the user-manager set built from the modules of the default
// environment, and the format list operations under a temporary tree. Each
// case starts the library, so each runs in a child process of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "session/AppEnvDoubles.h"
#include "CAppEnv.h"
#include "CAssetHandlingSets.h"
#include "CGUIDUtils.h"
#include "CNamedSets.h"
#include "CPreferences.h"
#include "CPrefsGeneralModules.h"
#include "CPrintSets.h"
#include "CUtils.h"
#include "CVelmora.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "support/PackObjects.h"
#include "TestErrors.h"
#include "TestStrings.h"

namespace {

constexpr unsigned kUnknownThumbnailKind = 225;
constexpr unsigned kSetMissing = 33087;
constexpr char kUserManagerName[] = "{835e54c8-9044-481E-a1b3-e38195471f57}";
constexpr char kUserRecordFilter[] = "{661B4FF1-DA99-11d6-B6BE-0050BAEBA6C7}";
constexpr char kUserRecordBridge[] = "{A09947F1-4D57-11d7-B71A-0050BAEBA6C7}";

_GUID guidOf(const char* text) {
  _GUID id = NULL_GUID;
  CGUIDUtils::convertStringToGUID(CXString(text), &id);
  return id;
}

CInterfacePtr<IPack> namedSet(const char* name, int isDefault = 0) {
  CInterfacePtr<IPack> set = newRec();
  set->putString("SNam"_4cc, CXString(name));
  set->putLong("IDEF"_4cc, isDefault);
  return set;
}

CInterfacePtr<IPack> listOf(std::initializer_list<CInterfacePtr<IPack>> entries) {
  CInterfacePtr<IPack> list = newList();
  for (const auto& entry : entries) list->appendPack(entry);
  return list;
}

std::string userPath(const char* rest) {
  CXString path;
  CUtils::getUserOptionsPath(CXString(kServerClerkUID), &path);
  return utf8Of(path) + rest;
}

// Server print sets "Mine" and "Shared", the clerk's own "Mine", server
// asset-handling sets "Standard" (the default when `withDefault`) and
// "Other".
CInterfacePtr<IPack> tree(bool withDefault = true) {
  CInterfacePtr<IPack> root = newRec();
  CUtils::setOptionsPackByPath(root, CXString("/SSET/PrtS"), listOf({namedSet("Mine"), namedSet("Shared")}));
  CUtils::setOptionsPackByPath(root, CXString(userPath("/PrtS").c_str()), listOf({namedSet("Mine")}));
  CUtils::setOptionsPackByPath(root, CXString("/SSET/AHST"),
                               listOf({namedSet("Other"), namedSet("Standard", withDefault ? 1 : 0)}));
  return root;
}

std::set<std::string> textsOf(const CStdSet<CXString>& names) {
  std::set<std::string> texts;
  CStdSet<CXString>::CIterator it;
  names.iterator(&it);
  for (CXString name; it.next(&name);) texts.insert(utf8Of(name));
  return texts;
}

CInterfacePtr<CPreferences> preferencesOf(CVelmoraSession* session) {
  CInterfacePtr<CPreferences> preferences;
  EXPECT_EQ(1, session->getPreferences(&preferences));
  return preferences;
}

TEST(PreferencesEntry, EachGetterMakesANewObjectOverTheSameCachedSets) {
  inChildProcess([] {
    SessionWithEnvironments bound(tree());
    CInterfacePtr<CPreferences> preferences = preferencesOf(bound.session);
    CInterfacePtr<CPrintSets> first;
    CInterfacePtr<CPrintSets> second;
    ASSERT_EQ(1, preferences->getPrintSets(&first));
    ASSERT_EQ(1, preferences->getPrintSets(&second));
    EXPECT_NE(static_cast<CPrintSets*>(first), static_cast<CPrintSets*>(second));

    CInterfacePtr<IPack> shared;
    ASSERT_EQ(1, first->getSetPack(CXString("Shared"), &shared, nullptr));
    ASSERT_EQ(kcomSuccess, shared->putLong("Mark"_4cc, 9));
    CInterfacePtr<IPack> seen;
    ASSERT_EQ(1, second->getSetPack(CXString("Shared"), &seen, nullptr));
    int mark = 0;
    EXPECT_EQ(kcomSuccess, seen->getLong("Mark"_4cc, &mark));
    EXPECT_EQ(9, mark);
    CInterfacePtr<IPack> cached;
    ASSERT_EQ(1, bound.session->getOptionsPack(CXString("/SSET/PrtS/[SNam]:[Shared]"), &cached));
    EXPECT_EQ(kcomSuccess, cached->getLong("Mark"_4cc, &mark));
    EXPECT_EQ(9, mark) << "the session's next read shows the change";

    CInterfacePtr<CNamedSets> named;
    ASSERT_EQ(1, preferences->getNamedSets("PrtS"_4cc, &named));
    EXPECT_EQ(1, named->isServerSet(CXString("shared"))) << "named-set lists ignore case";
  });
}

TEST(PreferencesEntry, SetNamesByListWithEachNameOnce) {
  inChildProcess([] {
    SessionWithEnvironments bound(tree());
    CInterfacePtr<CPreferences> preferences = preferencesOf(bound.session);
    const struct {
      int user;
      int server;
      std::set<std::string> names;
    } cases[] = {
        {0, 0, {}},
        {1, 0, {"Mine"}},
        {0, 1, {"Mine", "Shared"}},
        {1, 1, {"Mine", "Shared"}},
    };
    for (const auto& c : cases) {
      CStdSet<CXString> names;
      names.add(CXString("stale"));
      ASSERT_EQ(1, preferences->getSetNames("PrtS"_4cc, c.user, c.server, &names)) << c.user << c.server;
      EXPECT_EQ(c.names, textsOf(names)) << c.user << c.server;
    }
  });
}

TEST(PreferencesEntry, AfterResetTheSessionIsGone) {
  inChildProcess([] {
    SessionWithEnvironments bound(tree());
    CInterfacePtr<CPreferences> preferences = preferencesOf(bound.session);
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, preferences->getVelmoraSession(&session));
    EXPECT_EQ(static_cast<CVelmoraSession*>(bound.session), preferences->peekVelmoraSession());
    preferences->reset();
    EXPECT_EQ(0, preferences->getVelmoraSession(&session));
    EXPECT_EQ(nullptr, preferences->peekVelmoraSession());
    preferences->reset();
  });
}

TEST(PreferencesEntry, ThumbnailSizesByKindFromTheDefaultEnvironment) {
  inChildProcess([] {
    SessionWithEnvironments bound(tree());
    CInterfacePtr<CPreferences> preferences = preferencesOf(bound.session);
    for (const int kind : {0, 4, -1}) {
      int pixels = -1;
      EXPECT_EQ(0, preferences->getThumbnailSize(kind, &pixels)) << kind;
      EXPECT_EQ(kUnknownThumbnailKind, takeError()) << kind;
      EXPECT_EQ(-1, pixels) << kind;
    }
    const int expected[] = {64, 128, 256};
    for (int kind = 1; kind <= 3; ++kind) {
      int pixels = -1;
      EXPECT_EQ(1, preferences->getThumbnailSize(kind, &pixels)) << kind;
      EXPECT_EQ(expected[kind - 1], pixels) << kind;
    }
  });
}

// A filter with the formats "One", "Two" and "Three" (named in the
// library's language) and a metadata bridge, as the user-manager set needs
// them.
struct UserManagerModules {
  explicit UserManagerModules(SessionWithEnvironments* bound) : filter(&events), bridge(&events) {
    filter.isFilter = true;
    filter.formatLanguage = CVelmora::g_LanguageID;
    filter.formats = {{"One", ".one", "ONE "}, {"Two", ".two", "TWO "}, {"Three", ".thr", "THR "}};
    bridge.names = {{0, "Bridge"}};
    bound->managers.manager.filters.modules.add(guidOf(kUserRecordFilter), &filter);
    bound->managers.manager.modules.add(guidOf(kUserRecordBridge), &bridge);
  }

  tEnvEvents events;
  PlugInModuleDouble filter;
  PlugInModuleDouble bridge;
};

std::vector<int> integersOf(IPack* list, unsigned key) {
  std::vector<int> values;
  unsigned count = 0;
  list->countItems(&count);
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> entry;
    int value = -1;
    list->getIndPack(i, &entry);
    if (entry) entry->getLong(key, &value);
    values.push_back(value);
  }
  return values;
}

CInterfacePtr<CAssetHandlingSets> setsOf(CVelmoraSession* session) {
  CInterfacePtr<CAssetHandlingSets> sets;
  EXPECT_EQ(1, preferencesOf(session)->getAssetHandlingSets(&sets));
  return sets;
}

TEST(AssetHandlingSets, TheUserManagerSetActivatesTheUserRecordModulesOnly) {
  inChildProcess([] {
    SessionWithEnvironments bound(tree());
    UserManagerModules modules(&bound);
    CInterfacePtr<CAssetHandlingSets> sets = setsOf(bound.session);
    CInterfacePtr<CAssetHandlingSet> set;
    ASSERT_EQ(1, sets->getSet(CXString(kUserManagerName), &set)) << "any letter case";
    CXString name;
    ASSERT_EQ(1, set->getSetName(&name));
    EXPECT_EQ("{835E54C8-9044-481e-A1B3-E38195471F57}", utf8Of(name));
    int value = -1;
    EXPECT_EQ(1, set->getCatalogUnknownFormats(&value));
    EXPECT_EQ(0, value);
    EXPECT_EQ(1, set->getAddNewFormatFormatsAutomatically(&value));
    EXPECT_EQ(0, value);

    CInterfacePtr<IPack> formats;
    ASSERT_EQ(1, set->getFormatListAsPack(&formats));
    EXPECT_EQ((std::vector<std::string>{"One", "Two", "Three"}), stringsOf(formats, "FFFN"_4cc));
    EXPECT_EQ((std::vector<int>{0, 1, 2}), integersOf(formats, "FIDX"_4cc));
    EXPECT_EQ((std::vector<int>{1, 1, 1}), integersOf(formats, "FAct"_4cc));
    EXPECT_EQ((std::vector<std::string>{".one", ".two", ".thr"}), stringsOf(formats, "FFFE"_4cc));
    EXPECT_EQ(std::vector<std::string>(3, kUserRecordFilter), stringsOf(formats, "UID "_4cc));

    CInterfacePtr<CPrefsMetadataBridges> bridges;
    ASSERT_EQ(1, set->getMetadataBridges(&bridges));
    unsigned count = 0;
    ASSERT_EQ(1, bridges->countModules(&count));
    ASSERT_EQ(1u, count);
    int active = 0;
    bridges->getIndModuleIsActive(0, &active);
    EXPECT_EQ(1, active);
    ASSERT_EQ(1, bridges->getIndModuleName(0, &name));
    EXPECT_EQ("Bridge", utf8Of(name)) << "the module's default name";
    ASSERT_EQ(1, bridges->getIndModuleID(0, &name));
    EXPECT_EQ(kUserRecordBridge, utf8Of(name));
    EXPECT_EQ(1, sets->getSet(CXString(kUserManagerName), nullptr));
  });
}

TEST(AssetHandlingSets, WithoutTheUserRecordFilterThereIsNoUserManagerSet) {
  inChildProcess([] {
    SessionWithEnvironments bound(tree());
    UserManagerModules modules(&bound);
    bound.managers.manager.filters.modules = ModuleShelf();
    CInterfacePtr<CAssetHandlingSet> set;
    EXPECT_EQ(0, setsOf(bound.session)->getSet(CXString(kUserManagerName), &set));
    takeError();
    EXPECT_FALSE(set);
  });
}

TEST(AssetHandlingSets, AFormatNameFallsBackToTheModulesDefaultLanguage) {
  inChildProcess([] {
    SessionWithEnvironments bound(tree());
    UserManagerModules modules(&bound);
    modules.filter.formatLanguage = 0;
    CInterfacePtr<IPack> formats;
    ASSERT_EQ(1, setsOf(bound.session)->getFormatList(kUserRecordFilter, &formats));
    EXPECT_EQ((std::vector<std::string>{"One", "Two", "Three"}), stringsOf(formats, "FFFN"_4cc));
    modules.filter.formatLanguage = 99;
    EXPECT_EQ(0, setsOf(bound.session)->getFormatList(kUserRecordFilter, &formats)) << "no name at all";
  });
}

TEST(AssetHandlingSets, StoredSetsByExactNameAndTheEmptyName) {
  inChildProcess([] {
    SessionWithEnvironments bound(tree());
    CInterfacePtr<CAssetHandlingSets> sets = setsOf(bound.session);
    CInterfacePtr<CAssetHandlingSet> set;
    CXString name;
    ASSERT_EQ(1, sets->getSet(CXString("Other"), &set));
    ASSERT_EQ(1, set->getSetName(&name));
    EXPECT_EQ("Other", utf8Of(name));
    EXPECT_EQ(0, sets->getSet(CXString("other"), &set));
    EXPECT_EQ(kSetMissing, takeError());
    ASSERT_EQ(1, sets->getSet(CXString(), &set));
    ASSERT_EQ(1, set->getSetName(&name));
    EXPECT_EQ("Standard", utf8Of(name)) << "the server's default set";
    EXPECT_EQ(0, sets->getSet(CXString(), nullptr));
  });
  inChildProcess([] {
    SessionWithEnvironments bound(tree(false));
    CInterfacePtr<CAssetHandlingSets> sets = setsOf(bound.session);
    CInterfacePtr<CAssetHandlingSet> set;
    EXPECT_EQ(0, sets->getDefaultSet(&set));
    ASSERT_EQ(1, sets->getSet(CXString(), &set));
    CXString name("x");
    ASSERT_EQ(1, set->getSetName(&name));
    EXPECT_EQ("", utf8Of(name)) << "a fresh default pack";
  });
}

// Two format entries of the filter manager double: "first" available,
// "second" without its filter.
struct FormatEntries {
  explicit FormatEntries(SessionWithEnvironments* bound) {
    first.identifier = "first";
    second.identifier = "second";
    second.active = 0;
    second.available = 0;
    bound->managers.manager.filters.formatEntries = {&first, &second};
  }

  FormatEntryDouble first;
  FormatEntryDouble second;
};

CInterfacePtr<IPack> oldFormatList() {
  CInterfacePtr<IPack> old = newRec();
  old->putString("FFID"_4cc, CXString("old"));
  return listOf({old});
}

TEST(PreferencesEntry, AFormatListIsRefilledOnlyWhenEveryStepSucceeds) {
  inChildProcess([] {
    SessionWithEnvironments bound(tree());
    FormatEntries entries(&bound);
    CInterfacePtr<CPreferences> preferences = preferencesOf(bound.session);
    CInterfacePtr<IPack> formats = oldFormatList();

    bound.managers.manager.filters.loadAnswer = kcomFailure;
    EXPECT_EQ(0, preferences->updateAssetFormatList(formats, 1, newRec()));
    EXPECT_EQ(std::vector<std::string>{"old"}, stringsOf(formats, "FFID"_4cc)) << "the caller's list stays";
    EXPECT_EQ(0, bound.session->isTempOptionsPackSet());
    takeError();

    entries.second.failing = "getFormatIndexInFilter";
    bound.managers.manager.filters.loadAnswer = kcomSuccess;
    EXPECT_EQ(0, preferences->updateAssetFormatList(formats, 1, newRec()));
    EXPECT_EQ(std::vector<std::string>{"old"}, stringsOf(formats, "FFID"_4cc)) << "a failing entry too";
    EXPECT_EQ(0, bound.session->isTempOptionsPackSet());
    takeError();

    entries.second.failing.clear();
    ASSERT_EQ(1, preferences->updateAssetFormatList(formats, 1, newRec()));
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), stringsOf(formats, "FFID"_4cc));
    EXPECT_EQ((std::vector<int>{1, 0}), integersOf(formats, "FSta"_4cc));
    EXPECT_EQ(0, bound.session->isTempOptionsPackSet());
    EXPECT_EQ(0, preferences->updateAssetFormatList(nullptr, 1, newRec()));
  });
}

TEST(PreferencesEntry, AvailableFormatsLeaveOutFormatsWithoutTheirFilter) {
  inChildProcess([] {
    SessionWithEnvironments bound(tree());
    FormatEntries entries(&bound);
    CInterfacePtr<CPreferences> preferences = preferencesOf(bound.session);
    CInterfacePtr<IPack> formats;
    ASSERT_EQ(1, preferences->getAvailableAssetFormats(newRec(), &formats));
    EXPECT_EQ(std::vector<std::string>{"first"}, stringsOf(formats, "FFID"_4cc));
    EXPECT_EQ(0, bound.session->isTempOptionsPackSet());
    EXPECT_EQ(1, std::count(bound.managers.events.begin(), bound.managers.events.end(), "load formats"));

    entries.first.failing = "getAvailable";
    formats = nullptr;
    EXPECT_EQ(0, preferences->getAvailableAssetFormats(newRec(), &formats));
    EXPECT_FALSE(formats);
    EXPECT_EQ(0, bound.session->isTempOptionsPackSet());
  });
}

}  // namespace
