// Named-set lists: lookups over the user's and the server's lists, default
// sets, default contents, descriptions and display names, and changes made
// through the options store and mirrored in the cached lists. Lists are
// bound without a session (no session can bind a preference object until
// the options wrapper lands), so they read the process-wide store, whose
// tree here is a change-tracking tree handing out live nodes, as a
// session's cache does. Each case runs in a child process of its own.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "session/AppEnvDoubles.h"
#include "CAssetAction.h"
#include "CAssetActions.h"
#include "CAssetHandlingSets.h"
#include "CBackupJobSet.h"
#include "CBackupJobSets.h"
#include "CCatalogTemplateSets.h"
#include "CCategoryViewSet.h"
#include "CCategoryViewSets.h"
#include "CCollectionSet.h"
#include "CCollectionSets.h"
#include "CMetadataTemplate.h"
#include "CMetadataTemplates.h"
#include "CNamedSets.h"
#include "CPrefsSet.h"
#include "CPrintSet.h"
#include "CPrintSets.h"
#include "CRecordFilterSet.h"
#include "CRecordFilterSets.h"
#include "CRecordViewSet.h"
#include "CRecordViewSets.h"
#include "CUtils.h"
#include "CWorkspaceSet.h"
#include "CWorkspaceSets.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "support/PackObjects.h"
#include "RefPack.h"
#include "session/SessionTestSupport.h"
#include "preferences/SetStoreTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "scSessionContext.h"

namespace {

// Lookups leave this code when a name or an index matches no entry. A search by name also leaves
// the sought name as the error's parameter; a search by index leaves the parameter empty.
constexpr unsigned kSetMissing = 33087;
// This code and kMissingRight are fed to the options double through failWith. They differ from
// kSetMissing, so a failure handed through from the store can't be mistaken for a failed lookup in
// the cached lists.
constexpr unsigned kNameUsed = 504;
constexpr unsigned kMissingRight = 27;
constexpr unsigned kName = "SNam"_4cc;
constexpr unsigned kDefault = "IDEF"_4cc;
// The tests number their entries under this key, so that two entries of one name, such as the
// user's and the server's "Both", can still be told apart.
constexpr unsigned kMark = "Mark"_4cc;
// CNamedSets takes its key from the caller, so a test has to give the same key to the SetStore and
// to createNamedSets. Otherwise the list would read a part of the tree that the test never filled.
constexpr unsigned kPermissionTemplates = "PeTL"_4cc;

// A set pack named `name` (no 'SNam' when null) marked `mark`, with 'IDEF'
// when `isDefault` is not negative.
CInterfacePtr<IPack> setPack(const char* name, int mark, int isDefault = -1) {
  CInterfacePtr<IPack> pack = newRec();
  if (name) pack->putString(kName, CXString(name));
  pack->putLong(kMark, mark);
  // A negative value leaves the key out, which is not the same as writing 0: intOf later reads a
  // written 0 as 0 and a missing key as -1.
  if (isDefault >= 0) pack->putLong(kDefault, isDefault);
  return pack;
}

// The result of getLong is dropped, and a missing key shows as the -1 that value starts with. The
// copy test uses this to show that no 'IDEF' was added, so -1 must not serve as a mark.
int intOf(IPack* pack, unsigned key) {
  int value = -1;
  pack->getLong(key, &value);
  return value;
}

// "(none)" means that the pack has no name item at all. A default pack has the item with empty
// text and gives "", and the checks on default contents depend on that difference.
std::string nameOf(IPack* pack) {
  CXString name;
  if (pack->getString(kName, &name) != kcomSuccess) return "(none)";
  return utf8Of(name);
}

// The names of a list's entries, in order.
std::vector<std::string> namesOf(IPack* list) { return stringsOf(list, kName); }

// A list class: its key, whether it compares names exactly, and its
// factory, bound to a session or to none.
struct tListClass {
  const char* name;
  unsigned key;
  // When true, "SHARED" does not find an entry called "Shared"; when false, letter case is
  // ignored. The expected results in lookUpEverySet branch on this flag.
  bool exact;
  // Gives 1 and hands over a reference that the caller must Release, or gives 0 and leaves the
  // out-pointer as it was. The session may be null.
  std::function<int(CVelmoraSession*, CPrefsSetList**)> create;
};

// The factory is a template argument, so each instance is a plain function that fits
// tListClass::create. The typed local is needed because a tList** does not convert to a
// CPrefsSetList**; only the pointer itself converts to its base when it is assigned to *out.
template <class tList, int (*Factory)(CVelmoraSession*, int, tList**)>
int made(CVelmoraSession* session, CPrefsSetList** out) {
  tList* list = nullptr;
  if (!Factory(session, 0, &list)) return 0;
  *out = list;
  return 1;
}

// Built on the first call and kept for the life of the process. The tests hold references to its
// elements and capture them in lambdas, so returning the vector by value would leave those
// references dangling.
const std::vector<tListClass>& listClasses() {
  static const std::vector<tListClass> classes = {
      {"AssetHandling", "AHST"_4cc, true, made<CAssetHandlingSets, &CAssetHandlingSets::createAssetHandlingSets>},
      {"RecordFilter", "RecF"_4cc, true, made<CRecordFilterSets, &CRecordFilterSets::createRecordFilterSets>},
      {"BackupJob", "BacJ"_4cc, true, made<CBackupJobSets, &CBackupJobSets::createBackupJobSets>},
      {"Collection", "Cols"_4cc, false, made<CCollectionSets, &CCollectionSets::createCollectionSets>},
      {"Workspace", "WrkS"_4cc, false, made<CWorkspaceSets, &CWorkspaceSets::createWorkspaceSets>},
      {"RecordView", "RCVW"_4cc, false, made<CRecordViewSets, &CRecordViewSets::createRecordViewSets>},
      {"CategoryView", "CTVW"_4cc, false, made<CCategoryViewSets, &CCategoryViewSets::createCategoryViewSets>},
      {"Print", "PrtS"_4cc, false, made<CPrintSets, &CPrintSets::createPrintSets>},
      {"Metadata", "MDTL"_4cc, false, made<CMetadataTemplates, &CMetadataTemplates::createMetadataTemplates>},
      {"AssetAction", "AASt"_4cc, false, made<CAssetActions, &CAssetActions::createAssetActions>},
      {"CatalogTemplate", "CaTp"_4cc, false,
       made<CCatalogTemplateSets, &CCatalogTemplateSets::createCatalogTemplateSets>},
      {"Named", kPermissionTemplates, false,
       [](CVelmoraSession* session, CPrefsSetList** out) {
         // createNamedSets has an extra key parameter and so does not match the factory type that
         // made expects. This lambda does the same work by hand with the key filled in.
         CNamedSets* list = nullptr;
         if (!CNamedSets::createNamedSets(session, 0, kPermissionTemplates, &list)) return 0;
         *out = list;
         return 1;
       }},
  };
  return classes;
}

// The user's "Mine" (1) and "Both" (2); the server's "Shared" (3), "Both"
// (4) and an entry without a name (5).
SetStore lookupStore(unsigned key) {
  // Over both lists the entries have indexes 0 and 1 for the user and 2 to 4 for the server.
  // "Both" stands in each list to show which one wins, and the last entry has no name, so it can
  // be counted and reached by index but not found by name.
  return SetStore(true, true, {{key, listOf({setPack("Mine", 1), setPack("Both", 2)})}},
                  {{key, listOf({setPack("Shared", 3), setPack("Both", 4), setPack(nullptr, 5)})}});
}

// The mark of the set of that name and the list it came from ("user",
// "server"), or the error it left.
std::string lookUp(CPrefsSetList* list, const char* name) {
  CInterfacePtr<IPack> set;
  int isServer = -1;
  if (!list->getSetPack(CXString(name), &set, &isServer)) {
    // The parameter has to be read before takeError, which consumes the pending error. Looking up
    // "None" then gives "error 33087 None", while a failure that leaves no error gives "error 0 "
    // with nothing after the space.
    const std::string param = pendingErrorParam();
    return "error " + std::to_string(takeError()) + " " + param;
  }
  return std::to_string(intOf(set, kMark)) + (isServer ? " server" : " user");
}

// Every lookup of one list class over lookupStore.
void lookUpEverySet(const tListClass& listClass, bool bound) {
  // Nothing hands the store to the list, which finds it through process-wide state. It must
  // therefore exist before the list is created and outlive it, and being the first local here
  // gives both.
  SetStore store = lookupStore(listClass.key);
  ServedAssetStoreMgr managers;
  CInterfacePtr<CVelmoraSession> session;
  // When bound is false the session stays null, and the null is passed on to create, which makes
  // the list read the process-wide store directly.
  if (bound) {
    ASSERT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session));
  }
  CPrefsSetList* list = nullptr;
  ASSERT_EQ(1, listClass.create(session, &list));
  // Mark 2 and not 4 shows that the user's list is searched first. isUserSet and isServerSet
  // further down each ask one list only, which is why both say yes to "Both".
  EXPECT_EQ("2 user", lookUp(list, "Both"));
  EXPECT_EQ("3 server", lookUp(list, "Shared"));
  EXPECT_EQ(listClass.exact ? "error 33087 SHARED" : "3 server", lookUp(list, "SHARED"));
  EXPECT_EQ(listClass.exact ? "error 33087 bOTH" : "2 user", lookUp(list, "bOTH"));
  EXPECT_EQ("error 33087 None", lookUp(list, "None"));
  EXPECT_EQ("error 0 ", lookUp(list, "")) << "an empty name fails without an error";
  EXPECT_EQ(1, list->isUserSet(CXString("Both")));
  EXPECT_EQ(1, list->isServerSet(CXString("Both")));
  EXPECT_EQ(0, list->isUserSet(CXString("Shared")));
  EXPECT_EQ(listClass.exact ? 0 : 1, list->isServerSet(CXString("shared")));
  EXPECT_EQ(0, list->isServerSet(CXString("Mine")));

  // By index, the user's sets come first.
  for (const auto& [index, expected] :
       std::vector<std::pair<unsigned, std::string>>{{0, "1 user"}, {1, "2 user"}, {2, "3 server"}, {4, "5 server"}}) {
    // Two user entries put the server's first one, mark 3, at index 2. Index 4 reaches the entry
    // without a name, mark 5, because lookups by index don't need one. With five entries in all,
    // index 5 is the first that fails.
    CInterfacePtr<IPack> set;
    int isServer = -1;
    ASSERT_EQ(1, list->getIndSetPack(index, &set, &isServer)) << index;
    EXPECT_EQ(expected, std::to_string(intOf(set, kMark)) + (isServer ? " server" : " user"));
  }
  CInterfacePtr<IPack> none;
  EXPECT_EQ(0, list->getIndSetPack(5, &none, nullptr));
  // As in lookUp, the parameter is read while the error is still pending, since the takeError
  // after it clears both.
  EXPECT_EQ("", pendingErrorParam());
  EXPECT_EQ(kSetMissing, takeError());

  unsigned count = 0;
  for (const auto& [user, server, expected] :
       std::vector<std::tuple<int, int, unsigned>>{{1, 1, 5}, {1, 0, 2}, {0, 1, 3}, {0, 0, 0}}) {
    // Counting doesn't look at names: "Both" counts twice and the nameless entry once, so 2 + 3
    // gives 5. With neither list chosen the call still succeeds and writes 0 over the 3 left by
    // the round before.
    ASSERT_EQ(1, list->countSets(&count, user, server));
    EXPECT_EQ(expected, count) << user << server;
  }
  CStdSet<CXString> names;
  // The stale name must be gone afterwards, which shows that getSetNames empties the set before
  // filling it. The five entries give three names, as "Both" is held once and the nameless entry
  // adds nothing.
  names.add(CXString("stale"));
  ASSERT_EQ(1, list->getSetNames(&names, 1, 1));
  EXPECT_EQ((std::set<std::string>{"Both", "Mine", "Shared"}), utf8Set(names));
  ASSERT_EQ(1, list->getSetNames(&names, 0, 1));
  EXPECT_EQ((std::set<std::string>{"Both", "Shared"}), utf8Set(names));
  ASSERT_EQ(1, list->getSetNames(&names, 1, 0));
  EXPECT_EQ((std::set<std::string>{"Both", "Mine"}), utf8Set(names));

  // Names at an index over the chosen lists; "-" is a failure.
  struct tCase {
    unsigned index;
    int user;
    int server;
    const char* name;
  };
  // An index counts only the lists that are switched on: "Shared" is at 2 with both lists and at 0
  // with the server's alone. The nameless entry is at 4 with both (4 - 2 = 2, the server's third)
  // and at 2 with the server's alone, and fails just like an index past the end.
  for (const tCase& c : std::vector<tCase>{{0, 1, 1, "Mine"},
                                           {2, 1, 1, "Shared"},
                                           {4, 1, 1, "-"},
                                           {5, 1, 1, "-"},
                                           {0, 0, 1, "Shared"},
                                           {1, 0, 1, "Both"},
                                           {2, 0, 1, "-"},
                                           {1, 1, 0, "Both"},
                                           {2, 1, 0, "-"},
                                           {0, 0, 0, "-"}}) {
    CXString name;
    const int found = list->getIndSetName(c.index, &name, c.user, c.server);
    EXPECT_EQ(c.name, found ? utf8Of(name) : std::string("-")) << c.index << " " << c.user << c.server;
  }
  list->Release();
  // No error has been taken since the getIndSetPack check, so this also shows that the failing
  // getIndSetName calls above leave none, unlike getIndSetPack.
  EXPECT_EQ(0u, takeError());
  if (session) session->clearAllAppEnvs();
}

// Bound to the local session, whose cache is a copy of the process-wide
// store's tree, the lists read alike.
TEST(PrefsSetList, LookupsJoinTheUsersListAndTheServersAsEachClassComparesNames) {
  for (const bool bound : {false, true}) {
    for (const tListClass& listClass : listClasses()) {
      SCOPED_TRACE(std::string(listClass.name) + (bound ? " bound" : ""));
      inChildProcess([&listClass, bound] { lookUpEverySet(listClass, bound); });
    }
  }
}

TEST(PrefsSetList, AUserWithoutAnEntryHasNoUserListAndMissingListsAreMadeInTheirParents) {
  inChildProcess([] {
    // The two flags say whether the tree has the user's entry and the server part. Here only the
    // server part exists, so asking for both lists counts one set, and index 0 falls to the
    // server's first entry.
    SetStore store(false, true, {}, {{kPermissionTemplates, listOf({setPack("Shared", 1)})}});
    CNamedSets* list = nullptr;
    ASSERT_EQ(1, CNamedSets::createNamedSets(nullptr, 0, kPermissionTemplates, &list));
    unsigned count = 0;
    ASSERT_EQ(1, list->countSets(&count, 1, 1));
    EXPECT_EQ(1u, count) << "server sets only";
    CXString name;
    ASSERT_EQ(1, list->getIndSetName(0, &name, 1, 1));
    EXPECT_EQ("Shared", utf8Of(name));
    EXPECT_EQ(0u, takeError()) << "looking for the missing user entry leaves no error";
    list->Release();
  });
  inChildProcess([] {
    SetStore store(true, true, {}, {});
    CNamedSets* list = nullptr;
    ASSERT_EQ(1, CNamedSets::createNamedSets(nullptr, 0, kPermissionTemplates, &list));
    // The store was built with no list under this key, so both lists come from creating the
    // CNamedSets object. It adds an empty list wherever the parent exists.
    ASSERT_TRUE(store.userList(kPermissionTemplates));
    ASSERT_TRUE(store.serverList(kPermissionTemplates));
    EXPECT_TRUE(namesOf(store.serverList(kPermissionTemplates)).empty());
    // The lists are the tree's own.
    ASSERT_EQ(1, list->newSetFromPack(CXString("x"), 1, setPack("x", 1)));
    list->Release();
    EXPECT_EQ(0u, takeError());
  });
  inChildProcess([] {
    SetStore store(false, false, {}, {});
    CNamedSets* list = nullptr;
    ASSERT_EQ(1, CNamedSets::createNamedSets(nullptr, 0, kPermissionTemplates, &list));
    EXPECT_FALSE(store.at("/SSET")) << "no server part is made";
    // Starting at 1 makes the 0 expected below proof that countSets wrote the result, even with no
    // list to count.
    unsigned count = 1;
    ASSERT_EQ(1, list->countSets(&count, 1, 1));
    EXPECT_EQ(0u, count);
    list->Release();
  });
}

TEST(PrefsSetList, OnlyTheServerListHasADefaultSet) {
  inChildProcess([] {
    const unsigned key = kPermissionTemplates;
    // "Mine" has 'IDEF' 1 but is in the user's list, so neither default lookup may pick it. On the
    // server side getDefaultSetPack passes over "Zero" and accepts "Two", as a value other than 0
    // is enough for it.
    SetStore store(true, true, {{key, listOf({setPack("Mine", 1, 1)})}},
                   {{key, listOf({setPack("Zero", 2, 0), setPack("Two", 3, 2)})}});
    CNamedSets* list = nullptr;
    ASSERT_EQ(1, CNamedSets::createNamedSets(nullptr, 0, key, &list));
    CInterfacePtr<IPack> set;
    ASSERT_EQ(1, list->getDefaultSetPack(&set));
    EXPECT_EQ("Two", nameOf(set));
    CXString name("stale");
    // getDefaultSetName asks for exactly 1, so the 2 that satisfied getDefaultSetPack doesn't
    // count here. It returns 0, empties the caller's string and leaves no error behind.
    EXPECT_EQ(0, list->getDefaultSetName(&name)) << "only 'IDEF' 1 names the default";
    EXPECT_EQ("", utf8Of(name));
    EXPECT_EQ(0u, takeError());
    list->Release();
  });
  // An entry without 'IDEF' is passed over by both, and without a server
  // list there is no default name but no failure either.
  inChildProcess([] {
    const unsigned key = kPermissionTemplates;
    SetStore store(true, true, {}, {{key, listOf({setPack("Plain", 1), setPack("One", 2, 1)})}});
    CNamedSets* list = nullptr;
    ASSERT_EQ(1, CNamedSets::createNamedSets(nullptr, 0, key, &list));
    CInterfacePtr<IPack> set;
    ASSERT_EQ(1, list->getDefaultSetPack(&set));
    EXPECT_EQ("One", nameOf(set));
    CXString name;
    ASSERT_EQ(1, list->getDefaultSetName(&name));
    EXPECT_EQ("One", utf8Of(name));
    list->Release();
  });
  inChildProcess([] {
    SetStore store(true, false, {}, {});
    CNamedSets* list = nullptr;
    ASSERT_EQ(1, CNamedSets::createNamedSets(nullptr, 0, kPermissionTemplates, &list));
    CInterfacePtr<IPack> set;
    EXPECT_EQ(0, list->getDefaultSetPack(&set));
    // With no server part the two calls differ: getDefaultSetPack returns 0, but getDefaultSetName
    // returns 1 with an empty name. A caller has to look at the name as well as the result to know
    // whether there is a default.
    CXString name("stale");
    EXPECT_EQ(1, list->getDefaultSetName(&name));
    EXPECT_EQ("", utf8Of(name));
    list->Release();
    EXPECT_EQ(0u, takeError());
  });
}

// The keys of a record pack with their item types ("SNam:UChr").
std::set<std::string> itemsOf(IPack* pack) {
  // Each key is fetched by position and its type then looked up by key. Collecting the texts in a
  // set makes comparisons independent of the order in which items were put, and including the type
  // catches an item whose key is right but whose value is of another kind.
  std::set<std::string> items;
  unsigned count = 0;
  pack->countItems(&count);
  for (unsigned i = 0; i < count; ++i) {
    unsigned key = 0;
    unsigned type = 0;
    unsigned size = 0;
    pack->getIndKey(i, &key);
    pack->getItemInfo(key, &type, &size);
    items.insert(utf8Of(CUtils::keyToString(key)) + ":" + utf8Of(CUtils::keyToString(type)));
  }
  return items;
}

TEST(PrefsSetList, DefaultContentsOfEachClass) {
  inChildProcess([] {
    SetStore store(true, true, {}, {});
    const std::set<std::string> base = {"SNam:UChr"};
    // The view classes add these two items only in the overload that takes a table name. Through
    // the one-argument call in the loop below they give just the name, like the other classes, and
    // asset actions are the only exception there.
    std::set<std::string> views = base;
    views.insert({"BKCL:Long", "FUID:list"});
    std::set<std::string> actions = base;
    actions.insert({"AAPr:list", "AAPa:list", "AASa:list"});
    for (const tListClass& listClass : listClasses()) {
      SCOPED_TRACE(listClass.name);
      CPrefsSetList* list = nullptr;
      ASSERT_EQ(1, listClass.create(nullptr, &list));
      CInterfacePtr<IPack> pack;
      ASSERT_EQ(1, list->createDefaultSetPack(&pack));
      EXPECT_EQ(listClass.key == "AASt"_4cc ? actions : base, itemsOf(pack));
      // An empty string and not "(none)": the default pack has a name item, and its text is empty.
      EXPECT_EQ("", nameOf(pack));
      list->Release();
    }
    CRecordViewSets* records = nullptr;
    CCategoryViewSets* categories = nullptr;
    ASSERT_EQ(1, CRecordViewSets::createRecordViewSets(nullptr, 0, &records));
    ASSERT_EQ(1, CCategoryViewSets::createCategoryViewSets(nullptr, 0, &categories));
    // The table name doesn't change the default contents: no table, "AssetRecords" and "Keywords"
    // all give the same items, with an empty 'FUID' list.
    for (const char* table : {"", "AssetRecords", "Keywords"}) {
      CInterfacePtr<IPack> recordView;
      CInterfacePtr<IPack> categoryView;
      ASSERT_EQ(1, records->createDefaultSetPack(CXString(table), &recordView));
      ASSERT_EQ(1, categories->createDefaultSetPack(CXString(table), &categoryView));
      EXPECT_EQ(views, itemsOf(recordView)) << table;
      EXPECT_EQ(views, itemsOf(categoryView)) << table;
      EXPECT_EQ(8421504, intOf(recordView, "BKCL"_4cc));
      CInterfacePtr<IPack> fields;
      ASSERT_EQ(kcomSuccess, recordView->getPack("FUID"_4cc, &fields));
      EXPECT_TRUE(namesOf(fields).empty());
    }
    records->Release();
    categories->Release();
  });
}

// A set with descriptions in languages 1 and 2 and a display name in
// language 1.
CInterfacePtr<IPack> describedSet() {
  CInterfacePtr<IPack> set = setPack("Described", 1);
  // Both records use the language number as the key. Language 2 has a description but no display
  // name, and language 3 has neither, so the tests can follow what happens when one or both texts
  // are missing.
  CInterfacePtr<IPack> descriptions = newRec();
  descriptions->putString(1, CXString("English text"));
  descriptions->putString(2, CXString("German text"));
  set->putPack("Desc"_4cc, descriptions);
  CInterfacePtr<IPack> names = newRec();
  names->putString(1, CXString("Shown"));
  set->putPack("DNam"_4cc, names);
  return set;
}

TEST(PrefsSetList, DescriptionsAndDisplayNamesPerLanguageByNameAndByIndex) {
  inChildProcess([] {
    const unsigned key = kPermissionTemplates;
    // "Described" is the user's and "Bare" the server's, so they have the combined indexes 0 and
    // 1. The case table gives name and index side by side, and the overloads by name and by index
    // must agree on each row.
    SetStore store(true, true, {{key, listOf({describedSet()})}}, {{key, listOf({setPack("Bare", 2)})}});
    CNamedSets* list = nullptr;
    ASSERT_EQ(1, CNamedSets::createNamedSets(nullptr, 0, key, &list));
    struct tCase {
      const char* name;
      unsigned index;
      unsigned language;
      const char* description;
      const char* displayName;
    };
    // A missing description is a success with empty text, while a missing display name falls back
    // to the set's stored name. Looking up "described" in language 2 thus shows "Described": the
    // fallback is the spelling in the pack, not the one passed in.
    for (const tCase& c : std::vector<tCase>{{"Described", 0, 1, "English text", "Shown"},
                                             {"described", 0, 2, "German text", "Described"},
                                             {"Described", 0, 3, "", "Described"},
                                             {"Bare", 1, 1, "", "Bare"}}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.language));
      CXString text("stale");
      ASSERT_EQ(1, list->getSetDescription(CXString(c.name), c.language, &text));
      EXPECT_EQ(c.description, utf8Of(text));
      ASSERT_EQ(1, list->getSetUIName(CXString(c.name), c.language, &text));
      EXPECT_EQ(c.displayName, utf8Of(text));
      // At this point text holds the display name from the call above. Resetting it makes sure
      // that an expected empty description was really written by the overload that takes an index.
      text = CXString("stale");
      ASSERT_EQ(1, list->getSetDescription(c.index, c.language, &text));
      EXPECT_EQ(c.description, utf8Of(text));
      ASSERT_EQ(1, list->getSetUIName(c.index, c.language, &text));
      EXPECT_EQ(c.displayName, utf8Of(text));
    }
    CXString text;
    EXPECT_EQ(0, list->getSetUIName(CXString("None"), 1, &text));
    EXPECT_EQ(kSetMissing, takeError());
    // Two sets exist, so index 2 is one past the end. The two takeError calls that follow check
    // first the error itself and then that nothing else was pending behind it.
    EXPECT_EQ(0, list->getSetDescription(2u, 1, &text));
    EXPECT_EQ(kSetMissing, takeError());
    EXPECT_EQ(0u, takeError());
    list->Release();
  });
}

// A list of collection sets over the user's "Mine" and "Both" and the
// server's "Both" and "Default" (the default set).
struct ChangeStore {
  ChangeStore()
      : store(true, true, {{kCols, listOf({setPack("Mine", 1), setPack("Both", 2)})}},
              {{kCols, listOf({setPack("Both", 3), setPack("Default", 4, 1)})}}) {
    // EXPECT and not ASSERT, because the ASSERT macros return from the enclosing function and
    // can't be used in a constructor.
    EXPECT_EQ(1, CCollectionSets::createCollectionSets(nullptr, 0, &list));
  }
  ~ChangeStore() { list->Release(); }

  std::vector<std::string> user() { return namesOf(store.userList(kCols)); }
  std::vector<std::string> server() { return namesOf(store.serverList(kCols)); }

  static constexpr unsigned kCols = "Cols"_4cc;
  // Declared before list, so it is built first and destroyed last. The constructor body can then
  // create the list over a finished store, and the destructor body releases the list while the
  // store still exists.
  SetStore store;
  CCollectionSets* list = nullptr;
};

TEST(PrefsSetList, StoreFailuresAreReturnedAndLeaveTheCachedListsAsTheyWere) {
  // The text of each entry is both the trace label and the exact call that the options double
  // should have recorded, so the two must be kept in step. Replacing "Both" is expected under
  // /SSET because the server's list has that name too.
  const std::vector<std::pair<const char*, std::function<int(CPrefsSetList*)>>> changes = {
      {"copy Cols Mine Copy 0", [](CPrefsSetList* l) { return l->copySet(CXString("Mine"), CXString("Copy"), 0); }},
      {"rename Cols Mine Other", [](CPrefsSetList* l) { return l->renameSet(CXString("Mine"), CXString("Other")); }},
      {"delete Cols Both", [](CPrefsSetList* l) { return l->deleteSet(CXString("Both")); }},
      {"new Cols New 1", [](CPrefsSetList* l) { return l->newSetFromPack(CXString("New"), 1, setPack("New", 9)); }},
      {"save /SSET/Cols/[SNam]:[Both]",
       [](CPrefsSetList* l) { return l->replaceSetWithPack(CXString("Both"), setPack("Both", 9)); }},
  };
  for (const unsigned failure : {kNameUsed, kMissingRight}) {
    for (const auto& [call, change] : changes) {
      SCOPED_TRACE(std::string(call) + " " + std::to_string(failure));
      // call and change are structured bindings, which a lambda can't capture by plain name before
      // C++20, hence the captures with initializers. Making call a std::string also allows the
      // rfind test below.
      inChildProcess([failure, call = std::string(call), change = change] {
        ChangeStore changing;
        // A server process, so that a new set would reach the cache too.
        setProduct("Server", true);
        changing.store.library.localOptions.failWith = failure;
        EXPECT_EQ(0, change(changing.list));
        // Renaming and deleting silence their cache steps only; the store's
        // own error is the store's.
        EXPECT_EQ(call.rfind("delete", 0) == 0 ? 0u : failure, takeError());
        // Exactly one call was recorded, so the list did ask the store and did not try again. The
        // two checks that follow show that the cache was left alone once the store refused.
        EXPECT_EQ((std::vector<std::string>{call}), changing.store.storeCalls());
        EXPECT_EQ((std::vector<std::string>{"Mine", "Both"}), changing.user());
        EXPECT_EQ((std::vector<std::string>{"Both", "Default"}), changing.server());
      });
    }
  }
}

TEST(PrefsSetList, RenamingCallsTheStoreUnlessTheNamesAreExactlyEqual) {
  inChildProcess([] {
    ChangeStore changing;
    // Equal names succeed without a store call. "MINE" differs only in case and still goes to the
    // store, although collection lookups ignore case: the shortcut compares exactly, so a user can
    // change the case of a name. The cached entry keeps its place in the list.
    EXPECT_EQ(1, changing.list->renameSet(CXString("Mine"), CXString("Mine")));
    EXPECT_TRUE(changing.store.storeCalls().empty());
    EXPECT_EQ(1, changing.list->renameSet(CXString("Mine"), CXString("MINE")));
    EXPECT_EQ((std::vector<std::string>{"rename Cols Mine MINE"}), changing.store.storeCalls());
    EXPECT_EQ((std::vector<std::string>{"MINE", "Both"}), changing.user());
    // The user's set of the name is renamed, not the server's.
    EXPECT_EQ(1, changing.list->renameSet(CXString("Both"), CXString("Pair")));
    EXPECT_EQ((std::vector<std::string>{"MINE", "Pair"}), changing.user());
    EXPECT_EQ((std::vector<std::string>{"Both", "Default"}), changing.server());
    EXPECT_EQ(0u, takeError());
  });
}

TEST(PrefsSetList, ACopyOfTheDefaultServerSetIsNoDefaultAndNeedsItsSourceCached) {
  inChildProcess([] {
    ChangeStore changing;
    // The source is found as "Default" whatever its case, but the store is given the name as the
    // caller spelled it. The last argument chooses the target list: 0 is the user's and 1 the
    // server's.
    ASSERT_EQ(1, changing.list->copySet(CXString("default"), CXString("Copy"), 0));
    EXPECT_EQ((std::vector<std::string>{"copy Cols default Copy 0"}), changing.store.storeCalls());
    EXPECT_EQ((std::vector<std::string>{"Mine", "Both", "Copy"}), changing.user());
    CInterfacePtr<IPack> copy;
    int isServer = -1;
    ASSERT_EQ(1, changing.list->getSetPack(CXString("Copy"), &copy, &isServer));
    EXPECT_EQ(0, isServer);
    // The copy has 'IDEF' with the value 0; had the key been dropped, intOf would give -1. Mark 4
    // shows that the other contents came along. "Up", copied from a source without the key, gets
    // none, so 'IDEF' is only rewritten where it was present.
    EXPECT_EQ(0, intOf(copy, kDefault));
    EXPECT_EQ(4, intOf(copy, kMark));
    // The copy has to be a pack of its own: clearing 'IDEF' on a pack shared with the source would
    // take away the server's default set.
    CInterfacePtr<IPack> source;
    ASSERT_EQ(1, changing.list->getDefaultSetPack(&source));
    EXPECT_EQ(1, intOf(source, kDefault)) << "the source keeps its mark";

    ASSERT_EQ(1, changing.list->copySet(CXString("Mine"), CXString("Up"), 1));
    EXPECT_EQ((std::vector<std::string>{"Both", "Default", "Up"}), changing.server());
    CInterfacePtr<IPack> up;
    ASSERT_EQ(1, changing.list->getSetPack(CXString("Up"), &up, &isServer));
    EXPECT_EQ(1, isServer);
    EXPECT_EQ(1, intOf(up, kMark));
    EXPECT_EQ(-1, intOf(up, kDefault)) << "no 'IDEF' is added";

    // The options double accepts the copy although "Gone" does not exist, and the search for the
    // source in the cached lists then fails. A result of 0 from copySet therefore does not prove
    // that the store was left unchanged.
    EXPECT_EQ(0, changing.list->copySet(CXString("Gone"), CXString("X"), 0));
    EXPECT_EQ(kSetMissing, takeError()) << "the store made its copy, the cache could not";
  });
}

TEST(PrefsSetList, DeletingDropsTheCachedSetThatTheStoreDeletes) {
  inChildProcess([] {
    ChangeStore changing;
    // The user's own set goes first, as in the store.
    ASSERT_EQ(1, changing.list->deleteSet(CXString("both")));
    EXPECT_EQ((std::vector<std::string>{"Mine"}), changing.user());
    EXPECT_EQ((std::vector<std::string>{"Both", "Default"}), changing.server());
    CInterfacePtr<IPack> set;
    int isServer = -1;
    ASSERT_EQ(1, changing.list->getSetPack(CXString("Both"), &set, &isServer));
    EXPECT_EQ(1, isServer) << "the server's set is still there";
    // The same name now reaches the server's set, as the user's list no longer has one. Two calls
    // are needed to remove a name from both lists, and the store sees each with the spelling it
    // was given.
    ASSERT_EQ(1, changing.list->deleteSet(CXString("Both")));
    EXPECT_EQ((std::vector<std::string>{"Default"}), changing.server());
    EXPECT_EQ((std::vector<std::string>{"delete Cols both", "delete Cols Both"}), changing.store.storeCalls());
    EXPECT_EQ(0u, takeError());
  });
}

TEST(PrefsSetList, ANewSetReachesTheCacheOnlyInAServerProcess) {
  for (const bool server : {false, true}) {
    SCOPED_TRACE(server);
    inChildProcess([server] {
      ChangeStore changing;
      if (server) setProduct("Server", true);
      // The first pack has no name and is marked as default, and the second is called "Other". The
      // cached entries must take their names from the argument, "Fresh" and "Shared", and the new
      // user set must end up with 'IDEF' 0 in spite of the 1 passed in.
      CInterfacePtr<IPack> pack = setPack(nullptr, 7, 1);
      ASSERT_EQ(1, changing.list->newSetFromPack(CXString("Fresh"), 0, pack));
      ASSERT_EQ(1, changing.list->newSetFromPack(CXString("Shared"), 1, setPack("Other", 8)));
      EXPECT_EQ((std::vector<std::string>{"new Cols Fresh 0", "new Cols Shared 1"}), changing.store.storeCalls());
      // Outside a server process the call still succeeds and reaches the store, but the cached
      // lists don't show the new set. Code that looks the set up in this list right after adding
      // it will not find it.
      if (!server) {
        EXPECT_EQ((std::vector<std::string>{"Mine", "Both"}), changing.user());
        EXPECT_EQ((std::vector<std::string>{"Both", "Default"}), changing.server());
        return;
      }
      EXPECT_EQ((std::vector<std::string>{"Mine", "Both", "Fresh"}), changing.user());
      EXPECT_EQ((std::vector<std::string>{"Both", "Default", "Shared"}), changing.server());
      CInterfacePtr<IPack> fresh;
      ASSERT_EQ(1, changing.list->getSetPack(CXString("Fresh"), &fresh, nullptr));
      EXPECT_EQ(0, intOf(fresh, kDefault));
      EXPECT_EQ(7, intOf(fresh, kMark));
    });
  }
}

TEST(PrefsSetList, ReplacingWritesTheServerSetWhenBothListsHoldTheName) {
  inChildProcess([] {
    const unsigned key = ChangeStore::kCols;
    // Collection names ignore case, so "A/B" matches an entry in each list. Lookups prefer the
    // user's set, but replacing goes the other way and writes the server's. "Own" is in the user's
    // list alone and is saved under the user's path.
    SetStore store(true, true, {{key, listOf({setPack("A/B", 1), setPack("Own", 2)})}},
                   {{key, listOf({setPack("a/b", 3)})}});
    CCollectionSets* list = nullptr;
    ASSERT_EQ(1, CCollectionSets::createCollectionSets(nullptr, 0, &list));
    OptionsDouble& options = store.library.localOptions;
    ASSERT_EQ(1, list->replaceSetWithPack(CXString("A/B"), setPack("Renamed", 5)));
    ASSERT_TRUE(options.savedPack);
    // The name given to the call replaces the pack's own "Renamed", while mark 5 shows that the
    // rest of the pack is saved as passed. Without this the saved contents would no longer fit the
    // name in the path.
    EXPECT_EQ("A/B", nameOf(options.savedPack));
    EXPECT_EQ(5, intOf(options.savedPack, kMark));
    ASSERT_EQ(1, list->replaceSetWithPack(CXString("Own"), setPack("Own", 6)));
    // In the path the slash of "A/B" is preceded by one backslash, written as two in the literal,
    // since an unescaped slash separates the parts of a path. The name keeps the caller's case and
    // does not take the server's "a/b".
    EXPECT_EQ((std::vector<std::string>{"save /SSET/Cols/[SNam]:[A\\/B]",
                                        "save " + utf8Of(store.userPath) + "/Cols/[SNam]:[Own]"}),
              store.storeCalls());
    // A name in neither list is refused before the store is asked: the result is 0, no error is
    // left, and the number of recorded calls stays at two.
    EXPECT_EQ(0, list->replaceSetWithPack(CXString("Neither"), setPack("Neither", 7)));
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ(2u, store.storeCalls().size());
    EXPECT_EQ((std::vector<std::string>{"A/B", "Own"}), namesOf(store.userList(key))) << "the cache is not changed";
    list->Release();
  });
}

// getSet of each list class: a null out-parameter tells whether the set is
// there; otherwise the set object of its kind reads the set ("1 <name>").
struct tGetSet {
  const char* name;
  unsigned key;
  // Tells whether getSet with an empty name succeeds by giving a new default pack. When false it
  // returns 0 without an error.
  bool emptyNameFinds;
  std::function<std::string(const char* name, bool wantObject)> getSet;
};

// Takes over the caller's reference: the set is released here and must not be used afterwards.
// Without an object the bare result comes back, "0" or "1". A set with an empty name gives "1 ",
// where the trailing space tells it from a search that asked for no object.
template <class tSet>
std::string foundSet(int found, tSet* set) {
  if (!found || !set) return std::to_string(found);
  CXString name;
  set->getSetName(&name);
  set->Release();
  return "1 " + utf8Of(name);
}

// As in made, the factory is a template argument, so the returned lambda needs no captures. It
// releases the list before foundSet reads the set, so the set object has to work without the
// caller holding on to its list.
template <class tList, class tSet, int (*Factory)(CVelmoraSession*, int, tList**)>
std::function<std::string(const char*, bool)> getSetOf() {
  return [](const char* name, bool wantObject) {
    tList* list = nullptr;
    if (!Factory(nullptr, 0, &list)) return std::string("no list");
    tSet* set = nullptr;
    const int found = list->getSet(CXString(name), wantObject ? &set : nullptr);
    list->Release();
    return foundSet(found, set);
  };
}

// The lambda stores only the table pointer and not the text, so the argument must outlive the
// returned function. The string literals passed below do.
template <class tList, class tSet, int (*Factory)(CVelmoraSession*, int, tList**)>
std::function<std::string(const char*, bool)> getViewOf(const char* table) {
  return [table](const char* name, bool wantObject) {
    tList* list = nullptr;
    if (!Factory(nullptr, 0, &list)) return std::string("no list");
    tSet* set = nullptr;
    const int found = list->getSet(CXString(name), CXString(table), wantObject ? &set : nullptr);
    list->Release();
    return foundSet(found, set);
  };
}

TEST(PrefsSetList, GetSetTellsWhetherTheSetIsThereAndMakesItsObject) {
  const std::vector<tGetSet> lists = {
      {"RecordFilter", "RecF"_4cc, true,
       getSetOf<CRecordFilterSets, CRecordFilterSet, &CRecordFilterSets::createRecordFilterSets>()},
      {"BackupJob", "BacJ"_4cc, false,
       getSetOf<CBackupJobSets, CBackupJobSet, &CBackupJobSets::createBackupJobSets>()},
      {"Collection", "Cols"_4cc, true,
       getSetOf<CCollectionSets, CCollectionSet, &CCollectionSets::createCollectionSets>()},
      {"Workspace", "WrkS"_4cc, true,
       getSetOf<CWorkspaceSets, CWorkspaceSet, &CWorkspaceSets::createWorkspaceSets>()},
      {"Print", "PrtS"_4cc, true, getSetOf<CPrintSets, CPrintSet, &CPrintSets::createPrintSets>()},
      {"Metadata", "MDTL"_4cc, true,
       getSetOf<CMetadataTemplates, CMetadataTemplate, &CMetadataTemplates::createMetadataTemplates>()},
      {"AssetAction", "AASt"_4cc, true,
       getSetOf<CAssetActions, CAssetAction, &CAssetActions::createAssetActions>()},
      {"RecordView", "RCVW"_4cc, true,
       getViewOf<CRecordViewSets, CRecordViewSet, &CRecordViewSets::createRecordViewSets>("AssetRecords")},
      {"CategoryView", "CTVW"_4cc, true,
       getViewOf<CCategoryViewSets, CCategoryViewSet, &CCategoryViewSets::createCategoryViewSets>("")},
  };
  for (const tGetSet& list : lists) {
    SCOPED_TRACE(list.name);
    inChildProcess([&list] {
      SetStore store = lookupStore(list.key);
      EXPECT_EQ("1", list.getSet("Shared", false));
      EXPECT_EQ(0u, takeError());
      EXPECT_EQ("0", list.getSet("None", false));
      EXPECT_EQ("None", pendingErrorParam());
      EXPECT_EQ(kSetMissing, takeError());
      // lookupStore marks no entry with 'IDEF', so the record filters have no default set to offer
      // here and give a new default pack like the others. Where the empty name finds nothing, as
      // for backup jobs, that is still not an error.
      EXPECT_EQ(list.emptyNameFinds ? "1" : "0", list.getSet("", false));
      EXPECT_EQ(0u, takeError());
      EXPECT_EQ("1 Mine", list.getSet("Mine", true));
      EXPECT_EQ("1 Shared", list.getSet("Shared", true));
      EXPECT_EQ(list.emptyNameFinds ? "1 " : "0", list.getSet("", true)) << "a new default pack has an empty name";
      EXPECT_EQ(0u, takeError());
    });
  }
}

// A view set describes its own table; other tables' views are entries of
// 'SubT' named exactly by 'TNam', and a table without one gets a new
// default view pack.
TEST(PrefsSetList, ViewSetsPickTheirTablesView) {
  inChildProcess([] {
    // The entry for another table has no 'SNam'; its 'TNam' is what identifies it inside the
    // 'SubT' list of the enclosing set.
    CInterfacePtr<IPack> keywords = setPack(nullptr, 0);
    keywords->putString("TNam"_4cc, CXString("Keywords"));
    keywords->putString("AuVw"_4cc, CXString("com.orvan.recordviewsets.views.InfoView"));
    CInterfacePtr<IPack> views = setPack("Views", 1);
    views->putString("AuVw"_4cc, CXString("com.orvan.recordviewsets.views.ReportView"));
    views->putPack("SubT"_4cc, listOf({keywords}));
    SetStore store(true, true, {{"RCVW"_4cc, listOf({views})}}, {});
    CRecordViewSets* list = nullptr;
    ASSERT_EQ(1, CRecordViewSets::createRecordViewSets(nullptr, 0, &list));
    struct tCase {
      const char* table;
      std::string view;
    };
    // Each text is the result of getPreferredView and the view it gave. No table and
    // "AssetRecords" both read the set's own entry (6), and "Keywords" reads the nested one (3).
    // "keywords" fails the exact match and, like "Other", gets a default pack without 'AuVw', so
    // there is nothing to read. The set's name, in contrast, matches in any case.
    for (const tCase& c : std::vector<tCase>{{"", "1 6"}, {"AssetRecords", "1 6"}, {"Keywords", "1 3"},
                                             {"keywords", "0 0"}, {"Other", "0 0"}}) {
      CInterfacePtr<CRecordViewSet> set;
      ASSERT_EQ(1, list->getSet(CXString("views"), CXString(c.table), &set)) << c.table;
      tPreferredView view = kPreferredViewDetails;
      const int read = set->getPreferredView(&view);
      EXPECT_EQ(c.view, std::to_string(read) + " " + std::to_string(int(view))) << c.table;
    }
    list->Release();
    EXPECT_EQ(0u, takeError());
  });
}

TEST(PrefsSetList, TheDefaultRecordFilterIsTheServersAndTheDefaultWorkspaceTheUsersOwn) {
  inChildProcess([] {
    CInterfacePtr<IPack> notDefault = setPack("Plain", 1);
    notDefault->putBool("IUDW"_4cc, 0);
    CInterfacePtr<IPack> mine = setPack("Mine", 2);
    mine->putBool("IUDW"_4cc, 1);
    CInterfacePtr<IPack> shared = setPack("Shared", 3);
    shared->putBool("IUDW"_4cc, 1);
    // 'IUDW' is present but 0 in "Plain" and 1 in both "Mine" and the server's "Shared". The
    // workspace lookup must pass over the first by its value and the last because of the list it
    // is in.
    SetStore store(true, true, {{"WrkS"_4cc, listOf({notDefault, mine})}},
                   {{"RecF"_4cc, listOf({setPack("Zero", 4, 0), setPack("Two", 5, 2)})},
                    {"WrkS"_4cc, listOf({shared})}});
    CRecordFilterSets* filters = nullptr;
    ASSERT_EQ(1, CRecordFilterSets::createRecordFilterSets(nullptr, 0, &filters));
    CRecordFilterSet* filter = nullptr;
    // 'IDEF' 2 is enough to make "Two" the default, as with getDefaultSetPack. foundSet releases
    // the object it is given, so filter and named need no Release of their own.
    ASSERT_EQ(1, filters->getDefaultSet(&filter));
    EXPECT_EQ("1 Two", foundSet(1, filter));
    CRecordFilterSet* named = nullptr;
    ASSERT_EQ(1, filters->getSet(CXString(""), &named));
    EXPECT_EQ("1 Two", foundSet(1, named)) << "an empty name gives the default set";
    filters->Release();

    CWorkspaceSets* workspaces = nullptr;
    ASSERT_EQ(1, CWorkspaceSets::createWorkspaceSets(nullptr, 0, &workspaces));
    CXString name;
    ASSERT_EQ(1, workspaces->getUserDefaultWorkspaceLayout(&name));
    EXPECT_EQ("Mine", utf8Of(name));
    workspaces->Release();
    EXPECT_EQ(0u, takeError());
  });
  inChildProcess([] {
    CInterfacePtr<IPack> shared = setPack("Shared", 3);
    shared->putBool("IUDW"_4cc, 1);
    SetStore store(true, true, {{"WrkS"_4cc, listOf({setPack("Plain", 1)})}},
                   {{"RecF"_4cc, listOf({setPack("Zero", 4, 0)})}, {"WrkS"_4cc, listOf({shared})}});
    CRecordFilterSets* filters = nullptr;
    ASSERT_EQ(1, CRecordFilterSets::createRecordFilterSets(nullptr, 0, &filters));
    CRecordFilterSet* filter = nullptr;
    // With only 'IDEF' 0 in the list, getDefaultSet returns 0 and leaves no error. The empty name
    // below turns the same situation into a success, so a caller that must know whether a default
    // exists should ask getDefaultSet.
    EXPECT_EQ(0, filters->getDefaultSet(&filter));
    ASSERT_EQ(1, filters->getSet(CXString(""), &filter));
    EXPECT_EQ("1 ", foundSet(1, filter)) << "without a default set, a new default pack";
    filters->Release();
    CWorkspaceSets* workspaces = nullptr;
    ASSERT_EQ(1, CWorkspaceSets::createWorkspaceSets(nullptr, 0, &workspaces));
    CXString name;
    EXPECT_EQ(0, workspaces->getUserDefaultWorkspaceLayout(&name)) << "the server's default is not the user's";
    workspaces->Release();
    EXPECT_EQ(0u, takeError());
  });
}

// By index the user's collection sets come first; each set object knows
// its list, as saving it shows.
TEST(PrefsSetList, CollectionSetsByIndexCountTheUsersFirst) {
  inChildProcess([] {
    SetStore store = lookupStore("Cols"_4cc);
    CCollectionSets* list = nullptr;
    ASSERT_EQ(1, CCollectionSets::createCollectionSets(nullptr, 0, &list));
    // The recorded save paths tell which list each set belongs to. Index 3 is the server's "Both"
    // and is saved under /SSET, although a lookup by that name would give the user's set. Index 4,
    // the entry without a name, is not tried.
    for (unsigned index = 0; index < 4; ++index) {
      CCollectionSet* set = nullptr;
      ASSERT_EQ(1, list->getIndSet(index, &set)) << index;
      set->save();
      set->Release();
    }
    CCollectionSet* none = nullptr;
    EXPECT_EQ(0, list->getIndSet(5, &none));
    EXPECT_EQ(kSetMissing, takeError());
    const std::string user = "save " + utf8Of(store.userPath) + "/Cols/[SNam]:[";
    EXPECT_EQ((std::vector<std::string>{user + "Mine]", user + "Both]", "save /SSET/Cols/[SNam]:[Shared]",
                                        "save /SSET/Cols/[SNam]:[Both]"}),
              store.storeCalls());
    CCollectionSet* fresh = nullptr;
    ASSERT_EQ(1, list->getSet(CXString(""), &fresh));
    // getIPack gives the set's live pack, so the name put into it is the one save uses for the
    // path. The name has to be set first, as a new default pack starts with an empty one.
    CInterfacePtr<IPack> pack;
    ASSERT_EQ(1, fresh->getIPack(&pack));
    pack->putString(kName, CXString("Fresh"));
    EXPECT_EQ(1, fresh->save());
    EXPECT_EQ(user + "Fresh]", store.storeCalls().back()) << "a new default set is a user's set";
    fresh->Release();
    list->Release();
  });
}

TEST(PrefsSetList, ACatalogTemplateHandsOutItsLayout) {
  inChildProcess([] {
    CInterfacePtr<IPack> withLayout = setPack("Layout", 1);
    // The inner pack has mark 2 and the outer one mark 1, so reading 2 below proves that the
    // nested 'Layo' pack is handed out and not the template itself. "Bare" has no such item, and
    // the call returns 0 although the set exists.
    withLayout->putPack("Layo"_4cc, setPack("Inner", 2));
    SetStore store(true, true, {}, {{"CaTp"_4cc, listOf({withLayout, setPack("Bare", 3)})}});
    CCatalogTemplateSets* list = nullptr;
    ASSERT_EQ(1, CCatalogTemplateSets::createCatalogTemplateSets(nullptr, 0, &list));
    CInterfacePtr<IPack> layout;
    ASSERT_EQ(1, list->getLayoutPack(CXString("LAYOUT"), &layout));
    EXPECT_EQ(2, intOf(layout, kMark));
    CInterfacePtr<IPack> none;
    EXPECT_EQ(0, list->getLayoutPack(CXString("Bare"), &none));
    list->Release();
  });
}

TEST(PrefsSet, ASetObjectReadsItsNameAndDefaultMarkAndTakesAnExpiry) {
  struct tCase {
    const char* name;
    int isDefault;
    int expected;
  };
  // isDefaultSet succeeds in every row and turns the stored value into 0 or 1: a missing key and 0
  // both give 0, and 2 gives 1. getSetName fails for the pack without a name and leaves the
  // caller's string at "stale", unlike getDefaultSetName, which empties it.
  for (const tCase& c : std::vector<tCase>{{"Plain", -1, 0}, {"Zero", 0, 0}, {"Two", 2, 1}, {nullptr, 1, 1}}) {
    SCOPED_TRACE(c.name ? c.name : "(no name)");
    CInterfacePtr<IPack> pack = setPack(c.name, 1, c.isDefault);
    // The set is reference counted, so it is given up with Release and not held in a local object
    // or deleted.
    auto* const set = new CPrefsSet("TestSet");
    ASSERT_EQ(1, set->initialize(nullptr, 0, pack));
    CXString name("stale");
    EXPECT_EQ(c.name ? 1 : 0, set->getSetName(&name));
    EXPECT_EQ(c.name ? c.name : "stale", utf8Of(name));
    int isDefault = -1;
    EXPECT_EQ(1, set->isDefaultSet(&isDefault));
    EXPECT_EQ(c.expected, isDefault);
    ASSERT_EQ(1, set->setExpirationDate(1700000000u));
    // Reading the date through the test's own pointer shows that initialize kept the pack itself
    // and not a copy. Changes made through the set object are visible to everyone who holds that
    // pack.
    EXPECT_EQ(1700000000, intOf(pack, "ExpD"_4cc)) << "the set's own pack";
    set->Release();
  }
  auto* const bare = new CPrefsSet("TestSet");
  // A null pack is refused with 0 and leaves no error. The object still exists after the failure,
  // so its reference has to be released as usual.
  EXPECT_EQ(0, bare->initialize(nullptr, 0, nullptr));
  bare->Release();
  EXPECT_EQ(0u, takeError());
}

}  // namespace
