// A session's application environments and module dialogs over the real
// preference objects: which set a request resolves to, what a remote
// non-administrator may use in a catalog, how environments are completed
// and kept per set name, the module reload after a change of the sets, and
// the temporary options tree of the module dialogs. The asset-store manager
// is the test's double (AppEnvDoubles.h). Each case starts the library, so
// each runs in a child process of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "session/AppEnvDoubles.h"
#include "CAppEnv.h"
#include "CUtils.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "support/PackObjects.h"
#include "session/SessionTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"

namespace {

// Asks a remote session for asset-handling sets and environments and checks which name, object or
// error comes back. setsTree builds the options that RemoteSession gives to the session's store,
// resolve() turns an answer into a set name or an error number, and count() searches the events
// recorded by the manager doubles. Cases change the server's context, the filter modules or the
// dialog's answers between calls, so the order of steps inside a case matters.
constexpr unsigned kSetNotGranted = 22;
constexpr _GUID kModuleID = {0x0A1B2C3D, 0x4E5F, 0x6A7B, {0x8C, 0x9D, 0xAE, 0xBF, 0xC0, 0xD1, 0xE2, 0xF3}};

// The server's asset-handling sets "Beta", "Gamma" and "Alpha", in this
// order; "Gamma" is the default when `withDefault`.
CInterfacePtr<IPack> setsTree(bool withDefault) {
  // The list is neither sorted nor led by the default, so "Gamma" and "Alpha" as answers cannot
  // come from simply taking the first entry.
  CInterfacePtr<IPack> sets = newList();
  for (const char* name : {"Beta", "Gamma", "Alpha"}) {
    CInterfacePtr<IPack> set = newRec();
    set->putString("SNam"_4cc, CXString(name));
    // One set carries 1 or none does. The name is wrapped in std::string because comparing the
    // bare pointers would not compare the text.
    set->putLong("IDEF"_4cc, withDefault && std::string(name) == "Gamma" ? 1 : 0);
    sets->appendPack(set);
  }
  CInterfacePtr<IPack> shared = newRec();
  // The result nests as root, 'SSET', 'AHST', list of sets, which is what the path "/SSET/AHST" in
  // the change notices refers to.
  shared->putPack("AHST"_4cc, sets);
  CInterfacePtr<IPack> root = newRec();
  root->putPack("SSET"_4cc, shared);
  return root;
}

// A session whose store holds setsTree(withDefault).
struct RemoteSession : SessionWithEnvironments {
  explicit RemoteSession(bool withDefault = true) : SessionWithEnvironments(setsTree(withDefault)) {}

  // The name getAppEnv resolves to, or "22" when it refuses.
  std::string resolve(const char* setName, const char* catalog) {
    CXString name;
    // Asks for the name alone: the third argument requests options only, and no environment is
    // taken. On refusal the error number becomes the text, which matches none of the set names.
    if (!session->getAppEnv(CXString(setName), CXString(catalog), 1, 0, &name, nullptr)) {
      return std::to_string(takeError());
    }
    return utf8Of(name);
  }

  int count(const char* event) const {
    // Counts exact matches of the whole event text, not of a part of it.
    return int(std::count(managers.events.begin(), managers.events.end(), std::string(event)));
  }
};

TEST(SessionAppEnvs, AnExplicitNameTheDefaultAndTheFallbackInTextOrder) {
  inChildProcess([] {
    RemoteSession remote;
    ASSERT_TRUE(remote.session);
    EXPECT_EQ("Beta", remote.resolve("Beta", ""));
    EXPECT_EQ("Gamma", remote.resolve("", ""));
    EXPECT_EQ(std::to_string(kSetNotGranted), remote.resolve("Nope", ""));
    EXPECT_EQ(std::to_string(kSetNotGranted), remote.resolve("beta", "")) << "set names compare exactly";
  });
  // The tree is fixed when the session is made, so the variant without a default needs a
  // RemoteSession of its own.
  inChildProcess([] {
    RemoteSession remote(false);
    EXPECT_EQ("Alpha", remote.resolve("", "")) << "no default: the first set in text order";
  });
}

TEST(SessionAppEnvs, ARemoteNonAdministratorIsRestrictedPerCatalog) {
  inChildProcess([] {
    RemoteSession remote;
    // From here on the user is granted "Beta" only, while the store still lists all three sets and
    // marks "Gamma" as default.
    remote.server.context.sets = {"Beta"};
    EXPECT_EQ("Beta", remote.resolve("Beta", "Photos"));
    EXPECT_EQ(std::to_string(kSetNotGranted), remote.resolve("Alpha", "Photos"));
    EXPECT_EQ("Beta", remote.resolve("", "Photos")) << "the default gives way to a set usable there";
    EXPECT_EQ("Alpha", remote.resolve("Alpha", "")) << "without a catalog every set";
    remote.server.context.sets = {};
    // With nothing granted there is no set to fall back on, so the empty name is refused as well.
    EXPECT_EQ(std::to_string(kSetNotGranted), remote.resolve("", "Photos"));
  });
}

TEST(SessionAppEnvs, AnOptionsOnlyEnvironmentIsCompletedByAFullRequest) {
  inChildProcess([] {
    RemoteSession remote;
    CInterfacePtr<CAppEnv> optionsOnly;
    // The third argument is 1 here, which leaves the two managers unset until the full request
    // below.
    ASSERT_EQ(1, remote.session->getAppEnv(CXString("Beta"), CXString(), 1, 0, nullptr, &optionsOnly));
    EXPECT_TRUE(optionsOnly->options);
    EXPECT_FALSE(optionsOnly->assetStoreMgr);
    EXPECT_FALSE(optionsOnly->filterMgr);
    CXString name;
    ASSERT_EQ(1, optionsOnly->getAssetHandlingSet(&name));
    EXPECT_EQ("Beta", utf8Of(name));

    CInterfacePtr<CAppEnv> full;
    ASSERT_EQ(1, remote.session->getAppEnv(CXString("Beta"), CXString(), 0, 0, nullptr, &full));
    // Both requests give one object, so a holder of the options-only environment sees the managers
    // appear in it. The casts compare the plain pointers.
    EXPECT_EQ(static_cast<CAppEnv*>(optionsOnly), static_cast<CAppEnv*>(full));
    EXPECT_TRUE(full->assetStoreMgr);
    EXPECT_TRUE(full->filterMgr);
    // The event occurs once over both requests: completing the environment does not initialize its
    // asset stores twice.
    EXPECT_EQ(1, remote.count("initialize [Beta]"));

    CInterfacePtr<CVelmoraSession> owner;
    ASSERT_EQ(1, full->getVelmoraSession(&owner));
    EXPECT_EQ(static_cast<CVelmoraSession*>(remote.session), static_cast<CVelmoraSession*>(owner));
  });
}

TEST(SessionAppEnvs, TheEnvironmentUnderTheEmptyNameIsASeparateOne) {
  inChildProcess([] {
    RemoteSession remote;
    CInterfacePtr<CAppEnv> unnamed;
    CInterfacePtr<CAppEnv> again;
    CInterfacePtr<CAppEnv> resolved;
    ASSERT_EQ(1, remote.session->getDefaultDefaultAppEnv(&unnamed));
    ASSERT_EQ(1, remote.session->getDefaultDefaultAppEnv(&again));
    EXPECT_EQ(static_cast<CAppEnv*>(unnamed), static_cast<CAppEnv*>(again));
    // Here the empty name is resolved to the default set, whereas getDefaultDefaultAppEnv keeps an
    // environment whose set name stays empty.
    ASSERT_EQ(1, remote.session->getAppEnv(CXString(), CXString(), 0, 0, nullptr, &resolved));
    EXPECT_NE(static_cast<CAppEnv*>(unnamed), static_cast<CAppEnv*>(resolved));
    // Starts with a text so that the empty answer below proves the call wrote to it.
    CXString name("x");
    ASSERT_EQ(1, unnamed->getAssetHandlingSet(&name));
    EXPECT_EQ("", utf8Of(name));
    ASSERT_EQ(1, resolved->getAssetHandlingSet(&name));
    EXPECT_EQ("Gamma", utf8Of(name));
  });
}

TEST(SessionAppEnvs, AChangeOfTheSetsReloadsTheModulesOfEveryEnvironment) {
  inChildProcess([] {
    RemoteSession remote;
    CInterfacePtr<CAppEnv> beta;
    CInterfacePtr<CAppEnv> unnamed;
    ASSERT_EQ(1, remote.session->getAppEnv(CXString("Beta"), CXString(), 0, 0, nullptr, &beta));
    ASSERT_EQ(1, remote.session->getDefaultDefaultAppEnv(&unnamed));
    // Creating the environments is not itself a reload; the counts below start from zero.
    EXPECT_EQ(0, remote.count("reload asset stores"));

    CInterfacePtr<IPack> pack;
    EXPECT_EQ(1, remote.session->preferencesChanged(CXString("/SSET/Othr"), CXString()));
    // A reported change is only noted; it is the next read of the options that works it off, so
    // each notice is followed by one.
    ASSERT_EQ(1, remote.session->getOptionsPack(CXString("/SSET"), &pack));
    EXPECT_EQ(0, remote.count("reload asset stores")) << "not a path of the sets";

    EXPECT_EQ(1, remote.session->preferencesChanged(CXString("/SSET/AHST/[SNam]:[Beta]"), CXString()));
    ASSERT_EQ(1, remote.session->getOptionsPack(CXString("/SSET"), &pack));
    // Two environments exist, "Beta" and the unnamed one, and each reloads once: two events of
    // either kind.
    EXPECT_EQ(2, remote.count("reload asset stores"));
    EXPECT_EQ(2, remote.count("reload filters"));
  });
}

TEST(SessionAppEnvs, ModuleDialogsLeaveNoTemporaryTreeBehind) {
  inChildProcess([] {
    RemoteSession remote;
    tEnvEvents moduleEvents;
    PlugInModuleDouble module(&moduleEvents);
    module.isFilter = true;
    module.hasModuleSetup = true;
    CInterfacePtr<IPack> moduleOptions = newRec();
    CInterfacePtr<IPack> newOptions;
    int has = -1;
    // The module is not registered yet. This failing way out must take down the temporary tree
    // too, as must the failing dialog further down.
    EXPECT_EQ(0, remote.session->hasFileFormatSetupDlg(moduleOptions, kModuleID, 2, &has)) << "no such module";
    takeError();
    EXPECT_EQ(0, remote.session->isTempOptionsPackSet());

    // The manager receives the address of the local `module`, which therefore has to outlive its
    // use by the dialogs.
    remote.managers.manager.filters.modules.add(kModuleID, &module);
    EXPECT_EQ(1, remote.session->hasFileFormatSetupDlg(moduleOptions, kModuleID, 2, &has));
    EXPECT_EQ(1, has);
    EXPECT_EQ(0, remote.session->isTempOptionsPackSet());
    EXPECT_EQ(1, remote.session->showModuleSetupDlg(moduleOptions, kModuleID, &newOptions));
    EXPECT_FALSE(newOptions) << "the dialog changed nothing";
    EXPECT_EQ(0, remote.session->isTempOptionsPackSet());
    // Makes the dialog itself fail, in contrast to the earlier call, which failed for want of a
    // module.
    module.dialogAnswer = kcomFailure;
    EXPECT_EQ(0, remote.session->showFileFormatSetupDlg(moduleOptions, kModuleID, 2, &newOptions));
    EXPECT_EQ(0, remote.session->isTempOptionsPackSet());
    takeError();

    // A dialog that changed the settings hands out the module's options.
    module.dialogAnswer = kcomSuccess;
    // Only with a change reported does the call hand out options; with 0 above, `newOptions`
    // stayed null.
    module.changes = 1;
    ASSERT_EQ(1, remote.session->showModuleSetupDlg(moduleOptions, kModuleID, &newOptions));
    EXPECT_EQ(0, remote.session->isTempOptionsPackSet());
    ASSERT_TRUE(newOptions);
    int hasList = 0;
    // `moduleOptions` is an empty record, so the 'SOpt' list found here was added on the way
    // through the temporary tree.
    EXPECT_EQ(kcomSuccess, newOptions->hasKey("SOpt"_4cc, &hasList));
    EXPECT_EQ(1, hasList);
    // `module` was declared after `remote` and is destroyed before it, so the environments are
    // dropped while the module still exists.
    remote.session->clearAllAppEnvs();
  });
}

}  // namespace
