// The session's preference cache: the user's options tree loaded once from
// the store (a remote session over the server double), changed paths
// reloaded into it, the registry preference mirrored from it, and the
// temporary options tree of the module dialogs. Each case starts the
// library, so each runs in a child process of its own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CObjectHeap.h"
#include "CPreferences.h"
#include "CPrefs.h"
#include "CUtils.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "IRefPack.h"
#include "support/PackObjects.h"
#include "session/SessionPreferencePaths.h"
#include "session/SessionTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"

namespace {

// Reads and changes the options tree a session keeps and follows, through the store's recorded
// events, when the store is really asked. RemoteSession fills the store with numbered packs;
// markAt() reads such a number through the session and mirrored() reads the registry value derived
// from the tree. A read is what loads the tree or works off reported changes, so cases typically
// replace the store's tree, report a path with preferencesChanged and then read. The last case
// checks the recognition of set paths alone, without a session.
constexpr unsigned kMissingMember = 54;
constexpr unsigned kOptionPathError = 52013;

// The user of the server double's context, and the registry preference
// that mirrors the application option 'DACl'.
constexpr char kClerk[] = "U:{5A0C61B0-1E2D-4F3A-9B8C-7D6E5F4A3B2C}:clerk";
constexpr char kMirrorKey[] = "{DF77F946-E1DA-47f0-870D-2E59AA8B49E7}";
// The default passed when reading the registry value. It differs from 3 and 8, the 'DACl' values
// the cases store, so getting it back means that nothing was written.
constexpr u32 kUnwritten = 77;

constexpr _GUID kModuleID = {0x0A1B2C3D, 0x4E5F, 0x6A7B, {0x8C, 0x9D, 0xAE, 0xBF, 0xC0, 0xD1, 0xE2, 0xF3}};
// kModuleID as the tree's paths spell it, in braces and lower case. The two constants have to be
// changed together.
constexpr char kModuleText[] = "{0a1b2c3d-4e5f-6a7b-8c9d-aebfc0d1e2f3}";

CXString userPath() {
  CXString path;
  CUtils::getUserOptionsPath(CXString(kClerk), &path);
  return path;
}

CXString applicationPath() {
  CXString path;
  CUtils::getApplicationOptionsPath(CXString(kClerk), 1, &path);
  return path;
}

// A record that can be recognised by its number, so a test can tell which version of a pack it
// got.
CInterfacePtr<IPack> marked(int mark) {
  CInterfacePtr<IPack> pack = newRec();
  pack->putLong("Mark"_4cc, mark);
  return pack;
}

// The store's tree: the clerk's application options (holding 'DACl' when
// `dacl` is not negative), "/Othr" marked `other` and "/Abcd" marked 1.
CInterfacePtr<IPack> storeTree(int dacl, int other) {
  CInterfacePtr<IPack> root = newRec();
  // The application options exist even when 'DACl' is left out, which keeps "no such option" apart
  // from "no such pack".
  CInterfacePtr<IPack> application = marked(0);
  if (dacl >= 0) application->putLong("DACl"_4cc, dacl);
  // EXPECT_EQ because the function returns a value, which ASSERT_EQ does not allow.
  EXPECT_EQ(1, CUtils::setOptionsPackByPath(root, applicationPath(), application));
  EXPECT_EQ(1, CUtils::setOptionsPackByPath(root, CXString("/Othr"), marked(other)));
  EXPECT_EQ(1, CUtils::setOptionsPackByPath(root, CXString("/Abcd"), marked(1)));
  return root;
}

// Makes a new CPrefs for each query and returns kUnwritten when the value does not exist.
u32 mirrored() { return CPrefs().getPrefInteger(kMirrorKey, kUnwritten); }

// A started library and a remote session over a server whose options store
// holds storeTree(3, 5).
struct RemoteSession {
  RemoteSession() {
    // The tree may still be exchanged after construction: nothing is loaded from it before the
    // first read.
    server.options.tree = storeTree(3, 5);
    session = remoteSession(&userInfo, &server);
    // Preferences are written under the product's key; set only now, since
    // a session made with product information would subscribe to changes.
    setProduct("VelmoraClassesTest");
  }

  // The mark of the cache's pack at `path`; -1 when it cannot be read.
  int markAt(const char* path) {
    CInterfacePtr<IPack> pack;
    int mark = -1;
    // A failed read leaves its error with the thread, so cases that expect -1 call takeError()
    // afterwards.
    if (session->getOptionsPack(CXString(path), &pack)) pack->getLong("Mark"_4cc, &mark);
    return mark;
  }

  std::vector<std::string>& storeEvents() { return server.options.events; }

  // The order of the members matters: the session is destroyed first, then the server and user it
  // was made with, and the library last.
  StartedLibrary library;
  RecordingUserInfo userInfo;
  ServerDouble server;
  CInterfacePtr<CVelmoraSession> session;
};

int changedStateOf(IPack* pack) {
  CInterfacePtr<IRefPack> tracking;
  // Stays -1 when the pack offers no IRefPack, which is neither of the two states the cases
  // expect.
  int changed = -1;
  EXPECT_EQ(kcomSuccess, pack->QueryInterface(IID_IRefPack, reinterpret_cast<void**>(&tracking)));
  if (tracking) tracking->getChangedState(&changed);
  return changed;
}

TEST(SessionPreferenceCache, TheFirstReadLoadsTheUsersTreeOnceAndHandsOutLiveNodes) {
  inChildProcess([] {
    RemoteSession remote;
    ASSERT_TRUE(remote.session);
    EXPECT_EQ(5, remote.markAt("/Othr"));
    EXPECT_EQ(1, remote.markAt("/Abcd"));
    // Two reads of different paths, yet one load, and it is of the whole tree.
    EXPECT_EQ(std::vector<std::string>{"load user"}, remote.storeEvents());

    // A node handed out is part of the cache.
    CInterfacePtr<IPack> node;
    ASSERT_EQ(1, remote.session->getOptionsPack(CXString("/Othr"), &node));
    // Written through the node and read back by path: this works only if the node belongs to the
    // cache and is not a copy.
    node->putLong("Mark"_4cc, 9);
    EXPECT_EQ(9, remote.markAt("/Othr"));

    CInterfacePtr<IPack> missing;
    EXPECT_EQ(0, remote.session->getOptionsPack(CXString("/None"), &missing));
    EXPECT_EQ(kOptionPathError, takeError());
    // A path missing from the cache is an error at once; the store is not asked again for it.
    EXPECT_EQ(std::vector<std::string>{"load user"}, remote.storeEvents());
  });
}

TEST(SessionPreferenceCache, AFailingLoadFailsTheReadAndKeepsNoCache) {
  inChildProcess([] {
    RemoteSession remote;
    CInterfacePtr<IPack> tree = remote.server.options.tree;
    // With no tree the store double fails the load. The tree is kept aside so that the second
    // attempt can succeed.
    remote.server.options.tree = nullptr;
    takeError();
    EXPECT_EQ(-1, remote.markAt("/Othr"));
    EXPECT_EQ(unsigned(kcomFailure), takeError()) << "the store's answer is the reason";
    remote.server.options.tree = tree;
    EXPECT_EQ(5, remote.markAt("/Othr"));
    // The failed attempt is recorded too. The second entry shows that the session tried again
    // instead of remembering an empty cache.
    EXPECT_EQ((std::vector<std::string>{"load user", "load user"}), remote.storeEvents());
  });
}

TEST(SessionPreferenceCache, LoadingMirrorsTheApplicationOptionDACl) {
  struct Case {
    const char* label;
    int dacl;
    bool withApplicationOptions;
    u32 registry;
  };
  // In the last row the 3 is not used, because the store then holds a bare record without
  // application options.
  const Case cases[] = {
      {"DACl 3", 3, true, 3},
      {"no DACl", -1, true, kUnwritten},
      {"no application options", 3, false, kUnwritten},
  };
  for (const Case& c : cases) {
    inChildProcess([&c] {
      RemoteSession remote;
      remote.server.options.tree = c.withApplicationOptions ? storeTree(c.dacl, 5) : marked(0);
      CInterfacePtr<IPack> root;
      // Reading the root is enough to trigger the load, and with it the mirroring.
      EXPECT_EQ(1, remote.session->getOptionsPack(CXString("/"), &root)) << c.label;
      EXPECT_EQ(c.registry, mirrored()) << c.label;
    });
  }
}

TEST(SessionPreferenceCache, PendingChangesKeepOnlyTheShortestCoveringPaths) {
  inChildProcess([] {
    RemoteSession remote;
    // Loads the cache first; changes reported before any load would not become pending.
    EXPECT_EQ(5, remote.markAt("/Othr"));
    remote.storeEvents().clear();
    remote.server.options.tree = storeTree(3, 6);
    // "/Othr" replaces the longer "/Othr/Deep", then covers "/Othr/Other" and its own repetition.
    // Of five notices two paths remain, "/Othr" and "/Abcd".
    for (const char* path : {"/Othr/Deep", "/Othr", "/Othr/Other", "/Othr", "/Abcd"})
      EXPECT_EQ(1, remote.session->preferencesChanged(CXString(path), CXString()));
    EXPECT_EQ(std::vector<std::string>{}, remote.storeEvents()) << "nothing is reloaded before the next read";

    EXPECT_EQ(6, remote.markAt("/Othr"));
    // Reading one path works off all pending ones. They are loaded in text order, not in the order
    // of the notices.
    EXPECT_EQ((std::vector<std::string>{"load /Abcd", "load /Othr"}), remote.storeEvents());
    EXPECT_EQ(6, remote.markAt("/Othr"));
    EXPECT_EQ(2u, remote.storeEvents().size()) << "each change is reloaded once";
  });
}

TEST(SessionPreferenceCache, AChangeBeforeTheFirstLoadDoesNothing) {
  inChildProcess([] {
    RemoteSession remote;
    remote.server.options.tree = storeTree(3, 6);
    EXPECT_EQ(1, remote.session->preferencesChanged(CXString("/Othr"), CXString()));
    EXPECT_EQ(6, remote.markAt("/Othr"));
    // Without a cache there is nothing to bring up to date: the first load fetches the new tree
    // whole, and no "load /Othr" follows it.
    EXPECT_EQ(std::vector<std::string>{"load user"}, remote.storeEvents());
  });
}

TEST(SessionPreferenceCache, AReloadLeavesTheChangedStateAsItFoundIt) {
  for (const bool changedBefore : {false, true}) {
    inChildProcess([changedBefore] {
      RemoteSession remote;
      CInterfacePtr<IPack> root;
      ASSERT_EQ(1, remote.session->getOptionsPack(CXString("/"), &root));
      // Filling the cache from the store does not count as a change by the user.
      EXPECT_EQ(0, changedStateOf(root));
      if (changedBefore) {
        CInterfacePtr<IPack> other;
        ASSERT_EQ(1, remote.session->getOptionsPack(CXString("/Abcd"), &other));
        // A write to any node marks the root as changed, which is the state the reload must then
        // preserve.
        other->putLong("Mark"_4cc, 2);
      }
      remote.server.options.tree = storeTree(3, 6);
      remote.session->preferencesChanged(CXString("/Othr"), CXString());
      EXPECT_EQ(6, remote.markAt("/Othr"));
      // The reload itself writes into the tree. Without restoring the state, the first round would
      // end with 1 instead of 0.
      EXPECT_EQ(changedBefore ? 1 : 0, changedStateOf(root)) << changedBefore;
    });
  }
}

TEST(SessionPreferenceCache, AReloadOfTheUsersApplicationOptionsMirrorsDAClAgain) {
  struct Case {
    const char* label;
    CXString path;
    bool withTemporaryTree;
    u32 registry;
  };
  // The store holds 8 after the first load mirrored 3. The registry follows only if the reported
  // path concerns the application options; for "/Othr" it keeps 3.
  const Case cases[] = {
      {"the user's path", userPath(), false, 8},
      {"the application options", applicationPath(), false, 8},
      {"another path", CXString("/Othr"), false, 3},
      {"with a temporary tree installed", userPath(), true, 8},
  };
  for (const Case& c : cases) {
    inChildProcess([&c] {
      RemoteSession remote;
      EXPECT_EQ(5, remote.markAt("/Othr"));
      EXPECT_EQ(3u, mirrored());
      if (c.withTemporaryTree) {
        // The reload then goes into the cache put aside, and the mirroring has to work from there
        // as well.
        EXPECT_EQ(1, remote.session->setTempOptionsPack(marked(0)));
      }
      remote.server.options.tree = storeTree(8, 5);
      remote.session->preferencesChanged(c.path, CXString());
      // Called for its effect: the read makes the session work off the reported change. The mark
      // it returns is of no interest.
      remote.markAt("/");
      EXPECT_EQ(c.registry, mirrored()) << c.label;
    });
  }
}

TEST(SessionPreferenceCache, TheTemporaryTreeHoldsOneSetWithTheModulesOptions) {
  for (const bool hasOptionsList : {false, true}) {
    inChildProcess([hasOptionsList] {
      // createTempOptionsPack is a free function, so a started library suffices and no session is
      // made.
      StartedLibrary library;
      CInterfacePtr<IPack> moduleOptions = marked(4);
      CInterfacePtr<IPack> ownList = newList();
      ownList->appendString(CXString("kept"));
      if (hasOptionsList) moduleOptions->putPack("SOpt"_4cc, ownList);

      CInterfacePtr<IPack> tree;
      // The name contains a colon on purpose, a character the path syntax itself uses between a
      // key and its value.
      ASSERT_EQ(1, createTempOptionsPack(moduleOptions, kModuleID, CXString("Temp:set"), &tree));
      CInterfacePtr<IPack> sets;
      ASSERT_EQ(1, CUtils::getOptionsPackByPath(tree, CXString("/SSET/AHST"), &sets));
      unsigned count = 0;
      EXPECT_EQ(kcomSuccess, sets->countItems(&count));
      EXPECT_EQ(1u, count);

      CXString escaped;
      // The set has to be looked up by its escaped name, since the plain colon could be taken for
      // path syntax.
      CUtils::escapeOptionsPathPart(CXString("Temp:set"), &escaped);
      const CXString modulePath = CXString("/SSET/AHST/[SNam]:[") + escaped + "]/MoPr/[UID ]:[" + kModuleText + "]";
      CInterfacePtr<IPack> module;
      ASSERT_EQ(1, CUtils::getOptionsPackByPath(tree, modulePath, &module)) << utf8Of(modulePath);
      int type = 0;
      EXPECT_EQ(kcomSuccess, module->getLong("MTyp"_4cc, &type));
      EXPECT_EQ(1, type);

      CInterfacePtr<IPack> options;
      ASSERT_EQ(1, CUtils::getOptionsPackByPath(tree, modulePath + "/SOpG", &options));
      int mark = 0;
      EXPECT_EQ(kcomSuccess, options->getLong("Mark"_4cc, &mark));
      // The 4 set on `moduleOptions` shows that the module's own options lie under 'SOpG', not a
      // newly made pack.
      EXPECT_EQ(4, mark);
      CInterfacePtr<IPack> list;
      ASSERT_EQ(kcomSuccess, options->getPack("SOpt"_4cc, &list));
      EXPECT_EQ(kcomSuccess, list->countItems(&count));
      // `count` is reused from above, where it was 1; the call has to overwrite it for the case
      // with an empty list to pass.
      EXPECT_EQ(hasOptionsList ? 1u : 0u, count) << "an own list is kept, a missing one added empty";
    });
  }
}

TEST(SessionPreferenceCache, ATemporaryTreeStandsInForTheCacheUntilItIsReset) {
  inChildProcess([] {
    RemoteSession remote;
    EXPECT_EQ(5, remote.markAt("/Othr"));
    CInterfacePtr<IPack> first;
    CInterfacePtr<IPack> second;
    ASSERT_EQ(1, createTempOptionsPack(marked(4), kModuleID, CXString("First"), &first));
    ASSERT_EQ(1, createTempOptionsPack(marked(4), kModuleID, CXString("Second"), &second));

    EXPECT_EQ(0, remote.session->isTempOptionsPackSet());
    EXPECT_EQ(1, remote.session->setTempOptionsPack(first));
    // A second tree is refused while one is installed, without setting an error, and the first one
    // stays in use.
    EXPECT_EQ(0, remote.session->setTempOptionsPack(second));
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ(1, remote.session->isTempOptionsPackSet());
    CInterfacePtr<IPack> name;
    EXPECT_EQ(1, remote.session->getOptionsPack(CXString("/SSET/AHST/[SNam]:[First]"), &name));
    // The temporary tree has no "/Othr", and the session does not fall back on the cache for it.
    EXPECT_EQ(-1, remote.markAt("/Othr"));
    takeError();

    // A change meanwhile goes into the cache put aside.
    remote.server.options.tree = storeTree(3, 6);
    remote.storeEvents().clear();
    EXPECT_EQ(1, remote.session->preferencesChanged(CXString("/Othr"), CXString()));
    // This read is answered from the temporary tree and so fails, but it still works off the
    // pending change.
    EXPECT_EQ(-1, remote.markAt("/Othr"));
    takeError();
    // The reload went to the hidden cache; its result shows only after the reset, when "/Othr" has
    // the mark 6.
    EXPECT_EQ(std::vector<std::string>{"load /Othr"}, remote.storeEvents());

    // Preferences read the temporary tree as it is: nothing is loaded.
    CInterfacePtr<CPreferences> preferences;
    EXPECT_EQ(1, remote.session->getPreferences(&preferences));
    EXPECT_EQ(std::vector<std::string>{"load /Othr"}, remote.storeEvents());
    preferences = nullptr;

    EXPECT_EQ(1, remote.session->resetTempOptionsPack());
    EXPECT_EQ(0, remote.session->isTempOptionsPackSet());
    EXPECT_EQ(6, remote.markAt("/Othr"));
    // With no temporary tree left, a further reset reports 0.
    EXPECT_EQ(0, remote.session->resetTempOptionsPack());
  });
}

TEST(SessionPreferenceCache, ATemporaryTreeBeforeTheFirstLoadIsRecognisedAndTheCacheLoadsAfterIt) {
  inChildProcess([] {
    RemoteSession remote;
    EXPECT_EQ(1, remote.session->setTempOptionsPack(marked(0)));
    // No cache exists yet that could have been put aside, so the state cannot be told from a saved
    // cache being present.
    EXPECT_EQ(1, remote.session->isTempOptionsPackSet());
    EXPECT_EQ(0, remote.session->setTempOptionsPack(marked(1)));
    EXPECT_EQ(1, remote.session->resetTempOptionsPack());
    EXPECT_EQ(5, remote.markAt("/Othr"));
    // The temporary tree never caused a load; the store is first asked by the read after the
    // reset.
    EXPECT_EQ(std::vector<std::string>{"load user"}, remote.storeEvents());
  });
}

TEST(SessionPreferenceCache, ARemoteSessionCopiesTheCachedTreeToTheLocalUser) {
  inChildProcess([] {
    RemoteSession remote;
    EXPECT_EQ(1, remote.session->writePreferencesForLocalUser());
    // Nothing had been read before, so the call first loads the tree it is going to copy.
    EXPECT_EQ((std::vector<std::string>{"load user", "copy to local user"}), remote.storeEvents());
  });
}

TEST(SessionPreferenceCache, AResetSessionIsNotUsable) {
  inChildProcess([] {
    RemoteSession remote;
    // Installed so that the reset has a temporary tree to remove.
    EXPECT_EQ(1, remote.session->setTempOptionsPack(marked(0)));
    remote.session->reset();
    EXPECT_EQ(0, remote.session->isTempOptionsPackSet());
    EXPECT_EQ(-1, remote.markAt("/Othr"));
    // After the reset both reading and reporting changes fail with the same error, rather than
    // working on an empty cache.
    EXPECT_EQ(kMissingMember, takeError());
    EXPECT_EQ(0, remote.session->preferencesChanged(CXString("/Othr"), CXString()));
    EXPECT_EQ(kMissingMember, takeError());
  });
}

// The entry object holds the session by the kind of reference asked for:
// a child reference does not keep the session's members alive.
TEST(SessionPreferenceCache, PreferencesHoldTheSessionAsAskedAndLoadTheTreeOnce) {
  inChildProcess([] {
    RemoteSession remote;
    // Taken before the first getPreferences, which is also what loads the tree.
    const int before = CObjectHeap::countObjects();
    for (const int childReference : {0, 1}) {
      CInterfacePtr<CPreferences> preferences;
      ASSERT_EQ(1, remote.session->getPreferences(&preferences, childReference));
      // Only the preferences object adds to the count, for both kinds of reference. The same
      // number in the second round shows that the first object was freed at the end of its round.
      EXPECT_EQ(before + 1, CObjectHeap::countObjects());
      CInterfacePtr<CVelmoraSession> held;
      ASSERT_EQ(1, preferences->getVelmoraSession(&held));
      EXPECT_EQ(static_cast<CVelmoraSession*>(remote.session), static_cast<CVelmoraSession*>(held));
    }
    EXPECT_EQ(before, CObjectHeap::countObjects());
    EXPECT_EQ(std::vector<std::string>{"load user"}, remote.storeEvents());
  });
}

TEST(SessionPreferencePaths, AssetHandlingSetChangesAreTold) {
  // 'AHST' must be a whole path part in this exact case, so "/SSET/AHSTX", "/SSET/AHS" and
  // "/SSET/ahst" do not match. Standing alone as "/AHST" it counts, but "/AHST/[SNam]:[x]", with
  // nothing in front of it, does not.
  const struct {
    const char* path;
    int asSets;
  } cases[] = {
      {"/SSET/AHST", 1},
      {"/SSET/AHST/[SNam]:[Standard]", 1},
      {"/USRS/[UUID]:[u]/AHST/[SNam]:[Mine]/MoPr", 1},
      {"/AHST", 1},
      {"/SSET/AHSTX", 0},
      {"/SSET/AHS", 0},
      {"/AHST/[SNam]:[x]", 0},
      {"/SSET/ahst", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.asSets, isAssetHandlingSetsPath(CXString(c.path))) << c.path;
}

}  // namespace
