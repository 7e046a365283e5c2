// Application environments on their own: what the last holder closes and
// releases, the module reload of both managers, the name of the set, and
// the dialog steps that run against an environment's managers and the
// module they hand out.

#include <gtest/gtest.h>

#include "session/AppEnvDoubles.h"
#include "CAppEnv.h"
#include "CVelmoraSession.h"
#include "session/ModuleDialogSteps.h"
#include "TestErrors.h"
#include "TestStrings.h"

namespace {

constexpr _GUID kModuleID = {0x0A1B2C3D, 0x4E5F, 0x6A7B, {0x8C, 0x9D, 0xAE, 0xBF, 0xC0, 0xD1, 0xE2, 0xF3}};
// The one format the cases ask about. A module double gets either this number or ~0u as its
// setupFormat, and the number comes back in the expected event "format setup 2".
constexpr unsigned kFormat = 2;
// What the managers' doubles record for a module they do not have.
constexpr unsigned kModuleNotFound = 2008;

// A new environment with one holder.
CAppEnv* newEnv() {
  // Every caller has to balance this AddRef with a Release. The tests never delete an environment
  // themselves.
  auto* const env = new CAppEnv;
  env->AddRef();
  return env;
}

TEST(AppEnv, TheLastHolderClosesBothManagersAndReleasesEverything) {
  // Declared before the doubles that keep its address, so it is destroyed after them.
  tEnvEvents events;
  AssetStoreMgrDouble manager(&events);
  OptionsViewDouble options;
  CAppEnv* const env = newEnv();
  env->options = &options;
  env->assetStoreMgr = &manager;
  env->filterMgr = &manager.filters;
  // A second holder, so that the first Release below can show that nothing closes while somebody
  // still holds the environment.
  env->AddRef();

  env->Release();
  EXPECT_EQ(tEnvEvents{}, events);
  env->Release();
  EXPECT_EQ((tEnvEvents{"close asset stores", "close filters"}), events);
  // The doubles live on the stack, so the environment must have given back what it held on them
  // before the test ends.
  EXPECT_EQ(0u, manager.held());
  EXPECT_EQ(0u, manager.filters.held());
  EXPECT_EQ(0u, options.held());
}

TEST(AppEnv, AnOptionsOnlyEnvironmentHasNothingToClose) {
  OptionsViewDouble options;
  options.setName = CXString("Set A");
  CAppEnv* const env = newEnv();
  CXString name;
  EXPECT_EQ(0, env->getAssetHandlingSet(&name)) << "no options";
  env->options = &options;
  ASSERT_EQ(1, env->getAssetHandlingSet(&name));
  EXPECT_EQ("Set A", utf8Of(name));
  CVelmoraSession* session = nullptr;
  EXPECT_EQ(0, env->getVelmoraSession(&session)) << "the view's preferences are not there";
  // Neither manager is set here, and a reload with nothing to reload still counts as a success.
  EXPECT_EQ(1, env->reloadModules());
  env->Release();
  EXPECT_EQ(0u, options.held());
}

TEST(AppEnv, BothManagersReloadTheirModulesUntilOneFails) {
  const struct {
    const char* label;
    tResultCode assetStores;
    tResultCode filters;
    int result;
    tEnvEvents events;
  } cases[] = {
      {"both reload", kcomSuccess, kcomSuccess, 1, {"reload asset stores", "reload filters"}},
      {"the asset stores fail", kcomFailure, kcomSuccess, 0, {"reload asset stores"}},
      {"the filters fail", kcomSuccess, kcomFailure, 0, {"reload asset stores", "reload filters"}},
  };
  // The environment, the doubles and the event list are new for each case. In the second case the
  // filters would answer success, but their event is missing because the failed asset stores end
  // the reload first.
  for (const auto& c : cases) {
    tEnvEvents events;
    AssetStoreMgrDouble manager(&events);
    manager.reloadAnswer = c.assetStores;
    manager.filters.reloadAnswer = c.filters;
    CAppEnv* const env = newEnv();
    env->assetStoreMgr = &manager;
    env->filterMgr = &manager.filters;
    EXPECT_EQ(c.result, env->reloadModules()) << c.label;
    EXPECT_EQ(c.events, events) << c.label;
    env->Release();
  }
}

// Where the managers find the module.
enum tShelf { kFilters, kAssetStores, kNowhere };

// One row of the tables below: where the module is, what it can show and how its dialog answers,
// followed by the expected result, flag and events.
struct DialogCase {
  const char* label;
  tShelf shelf;
  bool isFilter;
  bool moduleSetup;
  bool formatSetup;
  tResultCode answer;
  int result;
  // A value of -1 means that the step must leave the caller's variable as it was, since the tests
  // start it at -1. The about test has no such output and ignores this field.
  int flag;  // has or changed
  tEnvEvents events;
};

// An environment whose managers hold one module as the case says.
class ModuleInEnv {
 public:
  // The managers and the module receive the address of events here, which works because events is
  // the first member declared and so is constructed first.
  explicit ModuleInEnv(const DialogCase& c) : manager(&events), module(&events), env(newEnv()) {
    module.isFilter = c.isFilter;
    module.hasModuleSetup = c.moduleSetup;
    // The value ~0u differs from kFormat, so such a module has no setup for the format that the
    // cases ask about.
    module.setupFormat = c.formatSetup ? kFormat : ~0u;
    module.dialogAnswer = c.answer;
    // A dialog that succeeds therefore reports a change of 1. The rows whose dialog fails expect 0
    // instead.
    module.changes = 1;
    // With kNowhere neither line adds the module. Both managers are still set below, so the lookup
    // fails for want of the module and not of a manager.
    if (c.shelf == kFilters) manager.filters.modules.add(kModuleID, &module);
    if (c.shelf == kAssetStores) manager.modules.add(kModuleID, &module);
    env->assetStoreMgr = &manager;
    env->filterMgr = &manager.filters;
  }
  ~ModuleInEnv() {
    // The environment goes first, while the manager doubles still exist, because members are
    // destroyed after this body. A count above zero then means that a step kept a reference to the
    // module it looked up.
    env->Release();
    EXPECT_EQ(0u, module.held());
  }

  tEnvEvents events;
  AssetStoreMgrDouble manager;
  PlugInModuleDouble module;
  CAppEnv* env;
};

TEST(ModuleDialogSteps, AFilterHasASetupForTheFormatOrOfItsOwn) {
  const DialogCase cases[] = {
      {"format setup", kFilters, true, false, true, kcomSuccess, 1, 1, {}},
      {"module setup only", kFilters, true, true, false, kcomSuccess, 1, 1, {}},
      {"no setup", kFilters, true, false, false, kcomSuccess, 1, 0, {}},
      {"no filter, module setup", kFilters, false, true, false, kcomSuccess, 1, 1, {}},
      {"not a filter manager's module", kAssetStores, true, true, true, kcomSuccess, 0, -1, {}},
  };
  for (const DialogCase& c : cases) {
    ModuleInEnv setup(c);
    // Starts at a value that is no valid answer, so the last case can prove that a failed lookup
    // does not write it.
    int has = -1;
    EXPECT_EQ(c.result, appEnvHasFormatSetup(setup.env, kModuleID, kFormat, &has)) << c.label;
    EXPECT_EQ(c.flag, has) << c.label;
    EXPECT_EQ(c.events, setup.events) << c.label;
    // A found module leaves no error behind, while the failed lookup leaves kModuleNotFound for
    // the caller to see.
    EXPECT_EQ(c.result ? 0u : kModuleNotFound, takeError()) << c.label << ": the lookup's error stays";
  }
}

// The two dialogs treat failure differently: a failing format dialog gives result 1 with no
// change, a failing module dialog gives result 0. A module with neither dialog is a success
// without a change.
TEST(ModuleDialogSteps, TheFormatSetupShowsTheFormatsDialogElseTheModules) {
  const DialogCase cases[] = {
      {"format dialog", kFilters, true, true, true, kcomSuccess, 1, 1, {"format setup 2"}},
      {"failing format dialog", kFilters, true, true, true, kcomFailure, 1, 0, {"format setup 2"}},
      {"module dialog", kFilters, true, true, false, kcomSuccess, 1, 1, {"setup"}},
      {"failing module dialog", kFilters, true, true, false, kcomFailure, 0, 0, {"setup"}},
      {"no dialog", kFilters, true, false, false, kcomSuccess, 1, 0, {}},
      {"not a filter manager's module", kAssetStores, true, true, true, kcomSuccess, 0, 0, {}},
  };
  for (const DialogCase& c : cases) {
    ModuleInEnv setup(c);
    // Unlike the query above, this step has to write its output in every case, so the last row
    // expects 0 and not the initial -1.
    int changed = -1;
    EXPECT_EQ(c.result, appEnvShowFormatSetup(setup.env, kModuleID, kFormat, &changed)) << c.label;
    EXPECT_EQ(c.flag, changed) << c.label;
    EXPECT_EQ(c.events, setup.events) << c.label;
  }
  // Takes the error that the last case's failed lookup can leave, so that it does not show up in
  // the tests that follow, which expect none.
  takeError();
}

// Here the module may be with either manager, and a failing or absent dialog still gives result 1.
// Only the flag tells whether something changed.
TEST(ModuleDialogSteps, TheModuleSetupFailsOnlyForAModuleNeitherManagerHas) {
  const DialogCase cases[] = {
      {"a filter manager's module", kFilters, false, true, false, kcomSuccess, 1, 1, {"setup"}},
      {"an asset-store manager's module", kAssetStores, false, true, false, kcomSuccess, 1, 1, {"setup"}},
      {"failing dialog", kFilters, false, true, false, kcomFailure, 1, 0, {"setup"}},
      {"no dialog", kFilters, false, false, false, kcomSuccess, 1, 0, {}},
      {"unknown module", kNowhere, false, true, false, kcomSuccess, 0, 0, {}},
  };
  for (const DialogCase& c : cases) {
    ModuleInEnv setup(c);
    int changed = -1;
    EXPECT_EQ(c.result, appEnvShowModuleSetup(setup.env, kModuleID, &changed)) << c.label;
    EXPECT_EQ(c.flag, changed) << c.label;
    EXPECT_EQ(c.events, setup.events) << c.label;
    EXPECT_EQ(0u, takeError()) << c.label << ": the lookups are silent";
  }
}

// In contrast to the setup step, a failing dialog gives result 0 here, the same as an unknown
// module. The events tell the two apart, since "about" is recorded only when the dialog was asked
// for.
TEST(ModuleDialogSteps, TheAboutDialogsAnswerDecides) {
  const DialogCase cases[] = {
      {"an asset-store manager's module", kAssetStores, false, false, false, kcomSuccess, 1, 0, {"about"}},
      {"a filter manager's module", kFilters, false, false, false, kcomSuccess, 1, 0, {"about"}},
      {"failing dialog", kAssetStores, false, false, false, kcomFailure, 0, 0, {"about"}},
      {"unknown module", kNowhere, false, false, false, kcomSuccess, 0, 0, {}},
  };
  for (const DialogCase& c : cases) {
    ModuleInEnv setup(c);
    EXPECT_EQ(c.result, appEnvShowModuleAbout(setup.env, kModuleID)) << c.label;
    EXPECT_EQ(c.events, setup.events) << c.label;
    EXPECT_EQ(0u, takeError()) << c.label << ": the lookups are silent";
  }
}

}  // namespace
