// The asset-store manager component over real asset-handling sets and the
// test plug-ins: its interfaces and the environment it completes, the
// options views its modules get, loading in the registry's order, the
// switching-off table of a set, reloads and what stays alive.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "COptionsWrapper.h"
#include "COrvanCOM.h"
#include "CPreferences.h"
#include "ComponentCategories.h"
#include "IAssetAccess.h"
#include "IAssetConvert.h"
#include "IAssetStore.h"
#include "IComponentRegistry.h"
#include "IDBManagerServer.h"
#include "IDataStream.h"
#include "IFilterMgr.h"
#include "InformationTarget.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "assetstoremgr/AssetStoreMgrTestSupport.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "intf_IOptionsWrapper.h"
#include "osFileSpec.h"
#include "uStringUtils.h"

namespace {

// The test plug-ins of TestAssetStores that load (the failing one does not).
constexpr unsigned kLoadedTestModules = 10;
// Counts the failing module too. It is the figure for the registry's entries and for the library's
// count of initialize calls, while lists of loaded modules hold one fewer: 11 registered, 10
// loaded.
constexpr unsigned kTestModules = 11;

// Gives a class ID in the form in which the manager's errors name a module, so that it can be
// compared directly with pendingErrorParam().
std::string text(const _GUID& id) { return utf8Of(CXString(id)); }

// A manager made by class ID and initialised through IAssetStoreMgrSDK.
CInterfacePtr<IAssetStoreMgrSDK> sdkManager(IOptions* options) {
  CInterfacePtr<IAssetStoreMgrSDK> manager;
  EXPECT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CAssetStoreMgr, IID_IAssetStoreMgrSDK,
                                                             reinterpret_cast<void**>(&manager)));
  // A failed creation leaves `manager` null. The guard keeps the helper from calling through it,
  // and the caller gets the null back.
  if (manager) {
    // Only the options are given. A manager set up this way has no user information to hand out,
    // which the first test checks.
    EXPECT_EQ(kcomSuccess, manager->initialize(nullptr, options, nullptr));
  }
  return manager;
}

// A new container access of `manager`, as a distinct asset.
CInterfacePtr<IAssetAccess> anAsset(IAssetStoreMgr* manager) {
  CInterfacePtr<IAssetAccess> asset;
  EXPECT_EQ(kcomSuccess, manager->createTempContainerAssetAccess(nullptr, nullptr, nullptr, &asset));
  return asset;
}

// A new access of `manager` with an (empty) data stream: a file that may
// be a container to browse into.
CInterfacePtr<IAssetAccess> aFile(IAssetStoreMgr* manager) {
  CInterfacePtr<IAssetAccess> file;
  EXPECT_EQ(kcomSuccess, manager->createTempAssetAccessFromData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                nullptr, nullptr, &file));
  return file;
}

// Adds nothing to the fixture; it gives the tests their suite name.
class AssetStoreMgr : public AssetStoreMgrTest {};

TEST_F(AssetStoreMgr, AnEnvironmentCompletesOverTheComponentAndItsInterfaces) {
  withSession({}, false, [](tSession& s) {
    CInterfacePtr<IAssetStoreMgr> manager = s.manager("");
    ASSERT_TRUE(manager);
    for (const _GUID* iid : {&IID_IAssetStoreMgrSDK, &IID_IModulesReload, &IID_IFilterMgr}) {
      CInterfacePtr<IUnknown> part;
      EXPECT_EQ(kcomSuccess, manager->QueryInterface(*iid, reinterpret_cast<void**>(&part))) << text(*iid);
    }
    // A client process has no server root to ask.
    CInterfacePtr<IUnknown> root;
    EXPECT_TRUE(comFailed(manager->QueryInterface(IID_IDBManagerServer, reinterpret_cast<void**>(&root))));
    EXPECT_FALSE(root);

    CInterfacePtr<IUserInfo> user;
    EXPECT_EQ(kcomSuccess, manager->getUserInfo(&user));
    EXPECT_TRUE(user);
    // A manager initialised through the reduced interface still answers for the full one. Having
    // the interface does not mean having a user, though: getUserInfo fails and leaves its output
    // null, so callers have to look at the result first.
    CInterfacePtr<IAssetStoreMgrSDK> reduced = sdkManager(s.options(""));
    CInterfacePtr<IAssetStoreMgr> full;
    ASSERT_EQ(kcomSuccess, reduced->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&full)));
    CInterfacePtr<IUserInfo> none;
    EXPECT_EQ(kcomFailure, full->getUserInfo(&none));
    EXPECT_FALSE(none);
  });
}

// The view given to a module carries the set's name and the module's own ID, so two modules of one
// set can keep their options apart. A count of 1 rules out that the same instance was initialised
// a second time on its way to the caller.
TEST_F(AssetStoreMgr, EachModuleIsInitialisedWithItsOwnViewOfTheSet) {
  withSession({{"Photos", tModuleStates{}, {}, {}}}, false, [](tSession& s) {
    CInterfacePtr<IAssetStoreMgr> manager = s.manager("Photos");
    for (const _GUID* id : {&kTestStore, &kTestProcessor, &kTestBridge, &CLSID_UrlStore}) {
      CInterfacePtr<ITestAssetStoreModule> plugIn = loadedModule(manager, *id);
      ASSERT_TRUE(plugIn) << text(*id);
      EXPECT_EQ(1u, plugIn->initializeCalls());
      EXPECT_EQ("Photos", utf8Of(plugIn->viewSetName()));
      EXPECT_EQ(text(*id), utf8Of(plugIn->viewModuleID()));
      EXPECT_TRUE(plugIn->hostIsAssetStoreMgr());
    }
    // The filter is fetched through IFilterMgr, as the filter manager has a list of its own. The
    // modules in that list must get a view of the same set.
    CInterfacePtr<IFilterMgr> filters;
    ASSERT_EQ(kcomSuccess, manager->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&filters)));
    CInterfacePtr<IPlugInModule> filter;
    ASSERT_EQ(kcomSuccess, filters->getModule(kTestFilter, &filter));
    EXPECT_EQ("Photos", utf8Of(testModule(filter)->viewSetName()));
  });
}

TEST_F(AssetStoreMgr, SwitchingModulesOnAndOffIsRefusedOnBothInterfaces) {
  withSession({}, false, [](tSession& s) {
    CInterfacePtr<IAssetStoreMgr> manager = s.manager("");
    CInterfacePtr<IAssetStoreMgrSDK> reduced;
    ASSERT_EQ(kcomSuccess, manager->QueryInterface(IID_IAssetStoreMgrSDK, reinterpret_cast<void**>(&reduced)));
    // Both calls ask for the module to be switched off and are refused. The query after them shows
    // that the refusal left nothing half done: `active` starts at 0, so the 1 must have been
    // written by the call.
    EXPECT_EQ(kcomFailure, manager->setModuleActive(kTestStore, kASMAssetStore, 0));
    EXPECT_EQ(kcomFailure, reduced->setModuleActive(kTestStore, 0));
    int active = 0;
    EXPECT_EQ(kcomSuccess, manager->isModuleActive(kTestStore, kASMAssetStore, &active));
    EXPECT_EQ(1, active);
  });
}

// Load order decides which module is asked first when assets are converted or copied. The loaded
// list therefore has to be the registry's list with the failing module taken out and nothing else
// moved. This session asks for the many additional stores, hence kManyStores in the counts.
TEST_F(AssetStoreMgr, EveryRegisteredModuleLoadsInTheRegistrysOrder) {
  withSession({}, true, [](tSession& s) {
    CInterfacePtr<IAssetStoreMgr> manager = s.manager("");
    unsigned count = 0;
    ASSERT_EQ(kcomSuccess, manager->countModules(&count));
    EXPECT_EQ(kManyStores + kLoadedTestModules, count);

    // The buffer has room for each registered module, the failing one included. `total` is
    // compared with its size before the IDs are used: a larger total would mean a list cut short,
    // a smaller one would leave zeroed IDs at the end.
    std::vector<_GUID> registered(kManyStores + kTestModules);
    unsigned returned = 0, total = 0;
    ASSERT_EQ(kcomSuccess,
              com_getComponentRegistryInterface()->getComponentsOfCategory(
                  CATID_AssetStoreModule, registered.data(), unsigned(registered.size()), &returned, &total));
    ASSERT_EQ(registered.size(), total);
    std::vector<_GUID> expected;
    for (const _GUID& id : registered)
      if (id != kFailingModule) expected.push_back(id);
    std::vector<_GUID> loaded(count);
    for (unsigned i = 0; i < count; ++i) EXPECT_EQ(kcomSuccess, manager->getIndModuleClassID(i, &loaded[i]));
    EXPECT_TRUE(expected == loaded);

    _GUID past = kTestStore;
    // Valid indexes run from 0 to count - 1, so `count` is the first one past the end.
    EXPECT_EQ(kcomFailure, manager->getIndModuleClassID(count, &past));
    EXPECT_EQ(1003u, takeError());
    CInterfacePtr<IPlugInModule> failing;
    EXPECT_EQ(kcomFailure, manager->getModule(kFailingModule, &failing));
    // The parameter is read before takeError, because that call takes the pending error away.
    EXPECT_EQ(text(kFailingModule), pendingErrorParam());
    EXPECT_EQ(86u, takeError());
  });
}

// Filters and stores are kept in separate lists. A store that is loaded in the manager is still
// unknown here, and the error tells the two lists apart: the filter manager reports 85, the
// asset-store manager 86.
TEST_F(AssetStoreMgr, TheFilterListHoldsTheFilterModulesOnly) {
  withSession({}, false, [](tSession& s) {
    CInterfacePtr<IFilterMgr> filters;
    ASSERT_EQ(kcomSuccess, s.manager("")->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&filters)));
    unsigned count = 0;
    ASSERT_EQ(kcomSuccess, filters->countModules(&count));
    EXPECT_EQ(1u, count);
    _GUID first = NULL_GUID;
    EXPECT_EQ(kcomSuccess, filters->getIndModuleClassID(0, &first));
    EXPECT_EQ(kTestFilter, first);
    CInterfacePtr<IPlugInModule> store;
    EXPECT_EQ(kcomFailure, filters->getModule(kTestStore, &store));
    EXPECT_EQ(text(kTestStore), pendingErrorParam());
    EXPECT_EQ(85u, takeError());
  });
}

// A module's own view of a set's options, as the module list makes it for
// a plug-in: what one view writes is read by every view made after it, the
// first one released or not, as a module reads its settings again.
TEST_F(AssetStoreMgr, WhatOneViewOfAModulesOptionsWritesTheNextViewReads) {
  withSession({{"All", {}, {}, {}}}, false, [](tSession& s) {
    const CInterfacePtr<IOptions> options = s.options("All");
    const _GUID key = {0x5E770001, 0x0001, 0x0001, {1, 2, 3, 4, 5, 6, 7, 8}};
    // Each call makes a new view over the same `options`, so two views have nothing in common but
    // what lies beneath them.
    const auto viewOfModule = [&] {
      CInterfacePtr<IOptions> view;
      EXPECT_EQ(1, COptionsWrapper::createOptionsWrapper(options, CXString(kTestFilter), 1, &view));
      return view;
    };
    // Reads through a view of its own that ends with the call. When no view can be made the size
    // stays 0, which cannot be mistaken for the 3 bytes written.
    const auto storedSize = [&] {
      unsigned size = 0;
      const CInterfacePtr<IOptions> view = viewOfModule();
      if (view) {
        EXPECT_EQ(kcomSuccess, view->getOptionBinaryValueSize(key, &size));
      }
      return size;
    };
    unsigned char bytes[] = {7, 8, 9};
    {
      // The inner scope ends the writer's life between the two readings. Bytes kept in the view
      // until its release would fail the first reading, and bytes lost with the view would fail
      // the second.
      const CInterfacePtr<IOptions> writer = viewOfModule();
      ASSERT_TRUE(writer);
      ASSERT_EQ(kcomSuccess, writer->setOptionBinaryValue(key, bytes, sizeof bytes));
      EXPECT_EQ(sizeof bytes, storedSize()) << "while the writing view lives";
    }
    EXPECT_EQ(sizeof bytes, storedSize()) << "after the writing view is released";
  });
}

TEST_F(AssetStoreMgr, ASetThePreferencesLackLoadsNothing) {
  withSession({}, false, [](tSession& s) {
    CInterfacePtr<IOptions> options = s.options("");
    // A view of the same preferences, bound to a set they do not have.
    CInterfacePtr<IOptionsWrapper> wrapper;
    CInterfacePtr<CPreferences> preferences;
    ASSERT_EQ(kcomSuccess, options->QueryInterface(IID_IOptionsWrapper, reinterpret_cast<void**>(&wrapper)));
    ASSERT_EQ(kcomSuccess, wrapper->getPreferences(&preferences));
    CInterfacePtr<IOptions> unknownSet;
    ASSERT_EQ(1, COptionsWrapper::createOptionsWrapper(preferences, CXString("Velmora"), 0, CXString("Missing"),
                                                       &unknownSet));
    CInterfacePtr<IAssetStoreMgrSDK> manager = sdkManager(unknownSet);
    // The second attempt shows that a failed load is not remembered as an empty list, which would
    // then answer with success and 0 modules. `count` keeps its 7, so a failure writes nothing to
    // the output.
    for (int attempt = 0; attempt < 2; ++attempt) {
      unsigned count = 7;
      EXPECT_EQ(kcomFailure, manager->countModules(&count)) << attempt;
      EXPECT_EQ(7u, count);
    }
    uerResetError();
    CInterfacePtr<IAssetStoreMgr> loaded = s.manager("");
    // The library adds up the initialize calls of all its modules. One load by the session's
    // manager gives 11; had the manager with the unknown set loaded anything, the figure would be
    // higher.
    EXPECT_EQ(kTestModules, loadedModule(loaded, kTestStore)->libraryInitializeCalls());
  });
}

// One row of the switching-off table: in set `set`, the module `classID`
// is active (1) or not (0) for `type`.
struct tActivation {
  const char* set;
  _GUID classID;
  tASMModuleType type;
  int active;
};

TEST_F(AssetStoreMgr, TheSetSwitchesModulesOffByRole) {
  // The three groups of states in a set are for stores, processors and metadata bridges, in that
  // order. `{}` and `tModuleStates{}` are not the same: BridgeOff has no store list at all and the
  // URL store is active in it, while Plain has a list that does not name the URL store, which
  // switches it off as a store.
  const std::vector<tHandlingSet> sets = {
      {"Plain", tModuleStates{{kTestStore, 1}}, {}, {}},
      {"Archives", tModuleStates{{CLSID_UrlStore, 1}, {CLSID_ZipStore, 1}}, {}, {}},
      {"BridgeAsStoreOff", tModuleStates{{kTestBridge, 0}}, {}, {}},
      {"BridgeOff", {}, {}, tModuleStates{{kTestBridge, 0}}},
      {"ConvertersOff", {}, tModuleStates{{CLSID_OpiConverter, 0}, {CLSID_DcsConverter, 0}, {kTestProcessor, 0}}, {}},
      {"StoreOff", tModuleStates{{kTestStore, 0}}, {}, {}},
  };
  // The role asked about is not always the one whose list decides. The bridge follows the bridge
  // list in both roles: a 0 in the store list leaves it on, and a 0 in the bridge list switches it
  // off as a store too. The OPI converter, switched off as a processor, is off as a store as well,
  // whereas the test processor stays on as a store. The URL store in Plain is off as a store but
  // still on as a processor.
  const tActivation table[] = {
      {"", CLSID_UrlStore, kASMAssetStore, 1},
      {"", CLSID_ZipStore, kASMAssetStore, 1},
      {"", kTestBridge, kASMMetadataBridge, 1},
      {"Plain", CLSID_UrlStore, kASMAssetStore, 0},
      {"Plain", CLSID_ZipStore, kASMAssetStore, 0},
      {"Plain", CLSID_UrlStore, kASMAssetProcessor, 1},
      {"Plain", kTestStore, kASMAssetStore, 1},
      {"Archives", CLSID_UrlStore, kASMAssetStore, 1},
      {"Archives", CLSID_ZipStore, kASMAssetStore, 1},
      {"BridgeAsStoreOff", kTestBridge, kASMAssetStore, 1},
      {"BridgeAsStoreOff", kTestBridge, kASMMetadataBridge, 1},
      {"BridgeOff", kTestBridge, kASMAssetStore, 0},
      {"BridgeOff", kTestBridge, kASMMetadataBridge, 0},
      {"BridgeOff", CLSID_UrlStore, kASMAssetStore, 1},
      {"ConvertersOff", CLSID_OpiConverter, kASMAssetProcessor, 0},
      {"ConvertersOff", CLSID_OpiConverter, kASMAssetStore, 0},
      {"ConvertersOff", CLSID_DcsConverter, kASMAssetStore, 0},
      {"ConvertersOff", kTestProcessor, kASMAssetProcessor, 0},
      {"ConvertersOff", kTestProcessor, kASMAssetStore, 1},
      {"StoreOff", kTestStore, kASMAssetStore, 0},
      {"StoreOff", kTestStore, kASMAssetProcessor, 1},
  };
  withSession(sets, false, [&](tSession& s) {
    for (const tActivation& row : table) {
      const std::string label = std::string(row.set) + " " + text(row.classID) + " " + std::to_string(row.type);
      CInterfacePtr<IAssetStoreMgr> manager = s.manager(row.set);
      int active = -1;
      EXPECT_EQ(kcomSuccess, manager->isModuleActive(row.classID, row.type, &active)) << label;
      EXPECT_EQ(row.active, active) << label;
      // getModule pays no heed to the switching-off: it returns the loaded module in each row. An
      // inactive module is held back only by getActiveModule, which otherwise has to return the
      // very same instance.
      CInterfacePtr<IPlugInModule> module;
      EXPECT_EQ(kcomSuccess, manager->getModule(row.classID, &module)) << label;
      CInterfacePtr<IPlugInModule> activeModule;
      const tResultCode asked = manager->getActiveModule(row.classID, row.type, &activeModule);
      if (row.active) {
        EXPECT_EQ(kcomSuccess, asked) << label;
        EXPECT_EQ(static_cast<IPlugInModule*>(module), static_cast<IPlugInModule*>(activeModule)) << label;
      } else {
        EXPECT_EQ(kcomFailure, asked) << label;
        // The error names the module by its display name or its class ID, whichever
        // getModuleNameOrClassID picks. Filling a description with both lets the test work out the
        // expected text the same way instead of listing names.
        CModuleDesc desc;
        desc.classID = row.classID;
        desc.module = module;
        CXString name;
        desc.getModuleNameOrClassID(&name);
        EXPECT_EQ(utf8Of(name), pendingErrorParam()) << label;
        EXPECT_EQ(508u, takeError()) << label;
      }
    }
  });
}

TEST_F(AssetStoreMgr, QueriesOutsideTheTableFailWithoutAnswering) {
  withSession({{"Plain", tModuleStates{}, {}, {}}}, false, [](tSession& s) {
    CInterfacePtr<IAssetStoreMgr> manager = s.manager("Plain");
    // A value that is no answer, so that the check after the failing call can tell that the output
    // was left alone.
    int active = -7;
    EXPECT_EQ(kcomFailure, manager->isModuleActive(kTestStore, tASMModuleType(4), &active));
    EXPECT_EQ(-7, active);
    EXPECT_EQ(6u, takeError());
    EXPECT_EQ(kcomFailure, manager->isModuleActive(kFailingModule, kASMAssetStore, &active));
    EXPECT_EQ(text(kFailingModule), pendingErrorParam());
    EXPECT_EQ(86u, takeError());
    // The reduced interface asks about the store role and reports an
    // inactive store without an error.
    CInterfacePtr<IAssetStoreMgrSDK> reduced;
    ASSERT_EQ(kcomSuccess, manager->QueryInterface(IID_IAssetStoreMgrSDK, reinterpret_cast<void**>(&reduced)));
    // The URL store is inactive because the Plain set has a store list that does not name it. The
    // full interface's getActiveModule would report such a module as error 508; this query gives a
    // plain 0.
    EXPECT_EQ(kcomSuccess, reduced->isModuleActive(CLSID_UrlStore, &active));
    EXPECT_EQ(0, active);
    EXPECT_EQ(0u, takeError());
  });
}

TEST_F(AssetStoreMgr, VersioningFlagsComeFromTheTableOfKnownStores) {
  struct tVersioning {
    _GUID classID;
    int first, second;
  };
  const tVersioning table[] = {
      {CLSID_Vault_Store, 1, 0},    {CLSID_MacFileStore, 0, 1}, {CLSID_MultiPlatformFileStore, 0, 1},
      {CLSID_PosixFileStore, 0, 1}, {CLSID_UrlStore, 1, 1},     {CLSID_WindowsFileStore, 0, 1},
      {CLSID_ZipStore, 0, 1},       {kTestStore, 1, 1},
  };
  withSession({}, false, [&](tSession& s) {
    CInterfacePtr<IAssetStoreMgr> manager = s.manager("");
    for (const tVersioning& row : table) {
      int first = -1, second = -1;
      EXPECT_EQ(kcomSuccess, manager->moduleSupportsVersioning(row.classID, &first, &second));
      EXPECT_EQ(row.first, first) << text(row.classID);
      EXPECT_EQ(row.second, second) << text(row.classID);
      // Either output may be null when the caller wants just one of the flags. `first` is compared
      // again because the last call writes it while the other output is null.
      EXPECT_EQ(kcomSuccess, manager->moduleSupportsVersioning(row.classID, nullptr, &second));
      EXPECT_EQ(kcomSuccess, manager->moduleSupportsVersioning(row.classID, &first, nullptr));
      EXPECT_EQ(row.first, first) << text(row.classID);
    }
  });
}

// The test works on the class itself, as it needs the list objects and not only the modules in
// them. It follows one module, the test store, through the old list and the new one.
TEST_F(AssetStoreMgr, AReloadMakesNewInstancesWhileTheOldListLivesOn) {
  withSession({}, false, [](tSession& s) {
    CInterfacePtr<IOptions> options = s.options("");
    // CreateObject returns a raw pointer, so no smart pointer releases this reference; the
    // ExternalRelease at the end is its counterpart.
    CAssetStoreFilterMgr* const manager = static_cast<CAssetStoreFilterMgr*>(CAssetStoreFilterMgr::CreateObject());
    ASSERT_NE(nullptr, manager);
    ASSERT_EQ(kcomSuccess, manager->init(options, 1, nullptr, nullptr));
    CInterfacePtr<CAssetStoreList> old;
    // This reference keeps the list and its modules alive once the manager has replaced it with a
    // new one.
    ASSERT_EQ(1, manager->getAssetStoreList(&old));
    CModuleDesc before;
    ASSERT_EQ(1, old->getModuleDesc(kTestStore, &before));

    CInterfacePtr<IModulesReload> reload;
    ASSERT_EQ(kcomSuccess, manager->ExternalQueryInterface(IID_IModulesReload, reinterpret_cast<void**>(&reload)));
    EXPECT_EQ(kcomSuccess, reload->reloadModules());
    CInterfacePtr<CAssetStoreList> fresh;
    ASSERT_EQ(1, manager->getAssetStoreList(&fresh));
    // Both lists are held while they are compared, so the new one cannot have been given the
    // address of a freed old one. The same goes for the two module instances below.
    EXPECT_NE(static_cast<CAssetStoreList*>(old), static_cast<CAssetStoreList*>(fresh));
    CModuleDesc after;
    ASSERT_EQ(1, fresh->getModuleDesc(kTestStore, &after));
    EXPECT_NE(static_cast<IPlugInModule*>(before.module), static_cast<IPlugInModule*>(after.module));
    EXPECT_EQ(1u, testModule(after.module)->initializeCalls());
    // The count runs over both loads: 2 * 11 = 22, with the failing module tried each time. The
    // new instance on its own has been initialised once.
    EXPECT_EQ(2 * kTestModules, testModule(after.module)->libraryInitializeCalls());

    // The holder of the old list walks it to its end.
    ASSERT_EQ(kLoadedTestModules, old->count());
    for (unsigned i = 0; i < old->count(); ++i) {
      CModuleDesc desc;
      ASSERT_EQ(1, old->getIndModuleDesc(i, &desc));
      unsigned short* name = nullptr;
      EXPECT_EQ(kcomSuccess, desc.module->getUIName(0, &name));
      // getUIName hands the string over to the caller, who has to dispose of it in each round.
      uStringDispose(name);
    }
    // `reload` is a reference to the manager as well, so it goes before the one from CreateObject
    // is released. The two lists are held separately and last until the end of the scope.
    reload = nullptr;
    manager->ExternalRelease();
  });
}

TEST_F(AssetStoreMgr, ConcurrentQueriesAndWalksLoadTheListOnceAndSurviveReloads) {
  withSession({}, false, [](tSession& s) {
    CInterfacePtr<IAssetStoreMgr> manager = s.manager("");
    constexpr int kThreads = 8;
    std::atomic<int> failures{0};
    CInterfacePtr<IAssetAccess> asset = anAsset(manager);
    // Module queries and walks over the modules: conversion, information
    // and browsing (no store can browse: error 86 each time).
    auto query = [&](int rounds) {
      // A round counts as one failure at most, since the chain stops at the first call that goes
      // wrong. takeError stands behind the browse because it takes that call's error; finding 86
      // there each time needs a pending error per thread, or the threads would take each other's.
      for (int i = 0; i < rounds; ++i) {
        unsigned count = 0;
        CInterfacePtr<IPlugInModule> module;
        CInterfacePtr<IAssetAccess> converted, browsed;
        InformationTarget target(InformationTarget::kSourceWithGetter, true);
        if (comFailed(manager->countModules(&count)) || count != kLoadedTestModules ||
            comFailed(manager->getModule(kTestStore, &module)) ||
            comFailed(manager->convertAsset(asset, 0, &converted)) ||
            comFailed(manager->readAssetInformation(asset, &target)) ||
            manager->browseForAsset(0, nullptr, &browsed) != kcomFailure || takeError() != 86)
          ++failures;
      }
    };
    // Nothing before this point has asked the manager for a module, so the eight threads race for
    // the first load. The library's count tells how it went: 11 initialize calls mean one load,
    // two loads side by side would have made 22.
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(query, 1);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(kTestModules, loadedModule(manager, kTestStore)->libraryInitializeCalls());

    CInterfacePtr<IModulesReload> reload;
    ASSERT_EQ(kcomSuccess, manager->QueryInterface(IID_IModulesReload, reinterpret_cast<void**>(&reload)));
    // The joined threads cannot be started again, so the second phase begins with an empty vector.
    // Its 8 threads make 50 rounds each, 400 in all, while this thread replaces the list 20 times.
    // A walk under way must be able to finish on the list it started with, and each list must hold
    // the same 10 modules.
    threads.clear();
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(query, 50);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(kcomSuccess, reload->reloadModules());
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(0, failures.load());
  });
}

TEST_F(AssetStoreMgr, NothingOfTheManagerOutlivesItsRelease) {
  // The fixture's own manager would keep objects of these libraries alive and spoil the checks
  // below.
  manager = nullptr;
  withSession({}, false, [this](tSession& s) {
    CInterfacePtr<IPlugInModule> kept;
    {
      CInterfacePtr<IAssetStoreMgrSDK> reduced = sdkManager(s.options(""));
      CInterfacePtr<IFilterMgr> filters;
      ASSERT_EQ(kcomSuccess, reduced->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&filters)));
      unsigned count = 0;
      ASSERT_EQ(kcomSuccess, reduced->countModules(&count));
      ASSERT_EQ(kcomSuccess, filters->countModules(&count));
      // One module is deliberately kept beyond its manager. The plug-in library must then still
      // count as in use, while the manager's libraries must not: a client holding a plug-in does
      // not hold the manager.
      ASSERT_EQ(kcomSuccess, reduced->getModule(kTestStore, &kept));
    }
    // The order counts. The block above has released the manager's interfaces, this call drops the
    // session's environments, and comregExit drops the cached factories. Until all three have
    // happened, a library may still have live objects for a good reason.
    s.session->clearAllAppEnvs();
    // Cached class factories count as held: let the registry drop them.
    comregExit();
    EXPECT_TRUE(libraryHasLiveObjects(placedModule("TestAssetStores")));
    EXPECT_FALSE(libraryHasLiveObjects(placedModule("AssetStoreMgrFilters")));
    EXPECT_FALSE(libraryHasLiveObjects(VELMORACOMPONENTS_MODULE_PATH));
    kept = nullptr;
    EXPECT_FALSE(libraryHasLiveObjects(placedModule("TestAssetStores")));
    // Puts back the registry that comregExit closed, so that the process can go on using it.
    comregInit();
  });
}

// Take "a dialog not implemented". Processor 1 gets asset 0 and gives asset 1; processor 2 is
// passed over without being asked to convert, hence -1; processor 3 gets asset 1 and gives asset
// 3. So the inputs are 0, -1, 1 and the product is 3. "Not implemented" thus hands the current
// asset on unchanged, and when no processor converts, the input itself is the successful result. A
// real failure ends the walk, and the processors after it are not asked.
TEST_F(AssetStoreMgr, ConversionChainsTheActiveProcessorsInLoadOrder) {
  constexpr tResultCode kNo = kcomNotImplemented;
  constexpr tResultCode kFails = kcomFailure;
  constexpr tResultCode kYes = kcomSuccess;
  // The three processors in load order: what each answers from its dialog
  // and its conversion; what the walk gives (0 the input, n the product of
  // processor n) and what each was asked to convert (-1 nothing).
  struct tCase {
    const char* label;
    tResultCode dialog[3], convert[3];
    tResultCode result;
    int product;
    int inputs[3];
  } cases[] = {
      {"all convert", {kYes, kYes, kYes}, {kYes, kYes, kYes}, kYes, 3, {0, 1, 2}},
      {"a dialog not implemented", {kYes, kNo, kYes}, {kYes, kYes, kYes}, kYes, 3, {0, -1, 1}},
      {"a conversion not implemented", {kYes, kYes, kYes}, {kYes, kNo, kYes}, kYes, 3, {0, 1, 1}},
      {"none implemented", {kNo, kYes, kNo}, {kYes, kNo, kYes}, kYes, 0, {-1, 0, -1}},
      {"a failing dialog", {kYes, kFails, kYes}, {kYes, kYes, kYes}, kFails, -1, {0, -1, -1}},
      {"a failing conversion", {kYes, kYes, kYes}, {kFails, kYes, kYes}, kFails, -1, {0, -1, -1}},
  };
  withSession(
      {{"NoProcessors", {}, tModuleStates{{CLSID_OpiConverter, 0}, {CLSID_DcsConverter, 0}, {kTestProcessor, 0}}, {}}},
      false, [&](tSession& s) {
        CInterfacePtr<IAssetStoreMgr> manager = s.manager("");
        std::vector<CInterfacePtr<ITestAssetStoreModule>> processors = modulesAnswering(manager, IID_IAssetConvert);
        // The cases have room for exactly three processors; with a different number their rows
        // would no longer describe the walk.
        ASSERT_EQ(3u, processors.size());
        for (const tCase& c : cases) {
          // Asset 0 is the input and asset n the product of processor n. They are separate
          // objects, so identity alone shows which step produced the result.
          std::vector<CInterfacePtr<IAssetAccess>> assets = {anAsset(manager), anAsset(manager), anAsset(manager),
                                                             anAsset(manager)};
          for (int p = 0; p < 3; ++p) {
            processors[p]->setConversion(c.dialog[p], c.convert[p], assets[p + 1]);
            processors[p]->setConversion(c.dialog[p], c.convert[p], assets[p + 1]);
          }
          // A processor remembers its input from the case before, so "was not asked" shows as an
          // unchanged pointer and not as null.
          const std::vector<IAssetAccess*> before = {processors[0]->lastConversionInput(),
                                                     processors[1]->lastConversionInput(),
                                                     processors[2]->lastConversionInput()};
          CInterfacePtr<IAssetAccess> converted;
          // The mode 7 has no meaning here beyond being recognisable: each processor that was
          // asked must have received it unchanged.
          EXPECT_EQ(c.result, manager->convertAsset(assets[0], 7, &converted)) << c.label;
          if (c.product >= 0) {
            EXPECT_EQ(static_cast<IAssetAccess*>(assets[c.product]), static_cast<IAssetAccess*>(converted)) << c.label;
          }
          for (int p = 0; p < 3; ++p) {
            IAssetAccess* const asked = processors[p]->lastConversionInput();
            if (c.inputs[p] < 0) {
              EXPECT_EQ(before[p], asked) << c.label << " " << p;
            } else {
              EXPECT_EQ(static_cast<IAssetAccess*>(assets[c.inputs[p]]), asked) << c.label << " " << p;
              EXPECT_EQ(7, processors[p]->lastConversionMode()) << c.label;
            }
          }
        }
        for (CInterfacePtr<ITestAssetStoreModule>& processor : processors)
          processor->setConversion(kYes, kYes, nullptr);

        // With all three processors switched off the walk has nobody to ask. That is a success,
        // and the caller gets its own input back rather than null.
        CInterfacePtr<IAssetStoreMgr> withoutProcessors = s.manager("NoProcessors");
        CInterfacePtr<IAssetAccess> input = anAsset(withoutProcessors);
        CInterfacePtr<IAssetAccess> converted;
        EXPECT_EQ(kcomSuccess, withoutProcessors->convertAsset(input, 0, &converted));
        EXPECT_EQ(static_cast<IAssetAccess*>(input), static_cast<IAssetAccess*>(converted));
      });
}

// Switching the POSIX store off stops it from being offered as a store, but native file accesses
// still need it. The test first makes sure that the store really is inactive, since the rest would
// prove nothing otherwise.
TEST_F(AssetStoreMgr, NativeFileAccessesComeFromThePosixStoreEvenWhenItIsOff) {
  withSession({{"PosixOff", tModuleStates{{CLSID_PosixFileStore, 0}}, {}, {}}}, false, [](tSession& s) {
    CInterfacePtr<IAssetStoreMgr> manager = s.manager("PosixOff");
    int active = 1;
    ASSERT_EQ(kcomSuccess, manager->isModuleActive(CLSID_PosixFileStore, kASMAssetStore, &active));
    ASSERT_EQ(0, active);
    const std::string path = "/tmp/caf\xC3\xA9.tif";  // "é" composed
    // The flag says whether the store takes the path in its UTF-8 form, and pathForm tells which
    // form it got: 2 for that one, 1 for the other. The path has a letter outside ASCII, so a
    // conversion that went wrong on either way would change the text.
    for (const bool utf8 : {true, false}) {
      loadedModule(manager, CLSID_PosixFileStore)->setStoreAnswers(kcomSuccess, kcomSuccess, utf8);
      osFileSpec file(path.c_str());
      CInterfacePtr<IAssetAccess> access;
      ASSERT_EQ(kcomSuccess, manager->createNativeFileAssetAccess(&file, &access)) << utf8;
      CInterfacePtr<ITestStoreAsset> asset;
      ASSERT_EQ(kcomSuccess, access->QueryInterface(IID_ITestStoreAsset, reinterpret_cast<void**>(&asset)));
      EXPECT_EQ(utf8 ? 2 : 1, asset->pathForm());
      EXPECT_EQ(path, utf8Of(asset->pathname()));
    }
    // The SDK's form reads the path at the start of the file record it is given.
    CInterfacePtr<IAssetStoreMgrSDK> sdk;
    ASSERT_EQ(kcomSuccess, manager->QueryInterface(IID_IAssetStoreMgrSDK, reinterpret_cast<void**>(&sdk)));
    // The path takes 14 bytes and the record is filled up with 64 zeros to 78. The first zero ends
    // the path, and the rest is room for a record that reaches past it.
    std::string fileRecord = path;
    fileRecord.resize(path.size() + 64, '\0');
    CInterfacePtr<IAssetAccess> access;
    ASSERT_EQ(kcomSuccess, sdk->createNativeFileAssetAccess(reinterpret_cast<tFileSpec*>(fileRecord.data()), &access));
    CInterfacePtr<ITestStoreAsset> asset;
    ASSERT_EQ(kcomSuccess, access->QueryInterface(IID_ITestStoreAsset, reinterpret_cast<void**>(&asset)));
    EXPECT_EQ(path, utf8Of(asset->pathname()));
    EXPECT_EQ(kcomFailure, sdk->createNativeFileAssetAccess(nullptr, &access));
    EXPECT_EQ(6u, takeError());
  });
}

TEST_F(AssetStoreMgr, ATemporaryCopyComesFromTheFirstActiveStoreThatMakesOne) {
  withSession({}, false, [](tSession& s) {
    CInterfacePtr<IAssetStoreMgr> manager = s.manager("");
    const std::vector<CInterfacePtr<ITestAssetStoreModule>> stores = modulesAnswering(manager, IID_IAssetStore);
    ASSERT_LE(3u, stores.size());
    CInterfacePtr<IAssetAccess> source = anAsset(manager);
    // The first answer is for making a temporary, the second for filling it. A store that cannot
    // make one is passed over and the next in load order is asked, so the copy has to come from
    // stores[1].
    stores[0]->setStoreAnswers(kcomFailure, kcomSuccess, true);
    CInterfacePtr<IAssetAccess> copy;
    ASSERT_EQ(kcomSuccess, manager->createTempAssetAccessCopy(source, IID_IUnixFileAssetAccess, &copy));
    EXPECT_FALSE(stores[0]->lastTemporary());
    CInterfacePtr<ITestStoreAsset> made = stores[1]->lastTemporary();
    ASSERT_TRUE(made);
    EXPECT_EQ(static_cast<IAssetAccess*>(source), made->copiedFrom());
    EXPECT_EQ(0u, made->deleteCalls());

    // A copy that cannot be filled is deleted, and no later store is asked.
    stores[1]->setStoreAnswers(kcomSuccess, kcomFailure, true);
    CInterfacePtr<IAssetAccess> failed;
    EXPECT_EQ(kcomFailure, manager->createTempAssetAccessCopy(source, IID_IUnixFileAssetAccess, &failed));
    EXPECT_EQ(86u, takeError());
    EXPECT_FALSE(failed);
    CInterfacePtr<ITestStoreAsset> deleted = stores[1]->lastTemporary();
    // The failed copy must be a new object. Were it the same as `made`, the delete call would have
    // hit a copy already handed out to a caller.
    EXPECT_NE(static_cast<ITestStoreAsset*>(made), static_cast<ITestStoreAsset*>(deleted));
    EXPECT_EQ(1u, deleted->deleteCalls());
    EXPECT_FALSE(stores[2]->lastTemporary());
  });
}

// The two answers for setBrowsing. Its arguments are: can browse, can browse inside a chosen file,
// the asset to hand out, whether to stop inside, and whether it can write inside assets.
constexpr tResultCode kCan = kcomSuccess;
// As with COM's S_FALSE, 1 is an answer and not an error code, so being able to browse has to be
// tested by comparing with kcomSuccess.
constexpr tResultCode kCannot = 1;

// The number of able stores decides: none gives error 86, two give error 1, and exactly one is
// asked to browse.
TEST_F(AssetStoreMgr, BrowsingNeedsExactlyOneStoreThatCanBrowse) {
  withSession({}, false, [](tSession& s) {
    CInterfacePtr<IAssetStoreMgr> manager = s.manager("");
    CInterfacePtr<IAssetAccess> chosen = anAsset(manager);
    CInterfacePtr<IAssetAccess> access;
    EXPECT_EQ(kcomFailure, manager->browseForAsset(0, nullptr, &access));
    EXPECT_EQ(86u, takeError());

    loadedModule(manager, kTestStore)->setBrowsing(kCan, kCannot, chosen, 0, 0);
    loadedModule(manager, CLSID_UrlStore)->setBrowsing(kCan, kCannot, chosen, 0, 0);
    EXPECT_EQ(kcomFailure, manager->browseForAsset(0, nullptr, &access));
    EXPECT_EQ(1u, takeError());
    // With two able stores the browse is refused before either of them is opened; the manager does
    // not simply take the first.
    EXPECT_EQ(0u, loadedModule(manager, kTestStore)->browseCalls());

    loadedModule(manager, CLSID_UrlStore)->setBrowsing(kCannot, kCannot, nullptr, 0, 0);
    ASSERT_EQ(kcomSuccess, manager->browseForAsset(0, nullptr, &access));
    EXPECT_EQ(static_cast<IAssetAccess*>(chosen), static_cast<IAssetAccess*>(access));
    // The store's own failure, a cancel included, fails the browse.
    loadedModule(manager, kTestStore)->setBrowsing(kCan, kCannot, nullptr, 0, 0);
    CInterfacePtr<IAssetAccess> none;
    EXPECT_EQ(kcomFailure, manager->browseForAsset(0, nullptr, &none));
    EXPECT_FALSE(none);
    uerResetError();
  });
}

// Bits 31 and 30 are for the manager and are taken off: 0x80000005 reaches the store as 0x5. Bit 2
// depends on two things. With bit 31 clear and an in-asset store that can write, 0x5 becomes 0x1;
// with bit 31 set, or without such a store, bit 2 stays and the store sees 0x5.
TEST_F(AssetStoreMgr, TheStoresGetTheBrowseFlagsWithoutTheManagersBits) {
  // The flags given, whether the in-asset store can write inside assets,
  // and what the store sees.
  struct tCase {
    unsigned flags;
    int canWrite;
    unsigned seen;
  } cases[] = {
      {0x5, 1, 0x1},
      {0x5, 0, 0x5},
      {0x80000005u, 1, 0x5},
      {0x80000000u | 0x40000000u | 0x5, 1, 0x5},
  };
  withSession({{"MultiOff", tModuleStates{{CLSID_MultiPlatformFileStore, 0}}, {}, {}}}, false, [&](tSession& s) {
    CInterfacePtr<IAssetStoreMgr> manager = s.manager("");
    CInterfacePtr<IAssetAccess> chosen = anAsset(manager);
    CInterfacePtr<ITestAssetStoreModule> store = loadedModule(manager, kTestStore);
    CInterfacePtr<ITestAssetStoreModule> native = loadedModule(manager, CLSID_MultiPlatformFileStore);
    store->setBrowsing(kCan, kCannot, chosen, 0, 0);
    native->setBrowsing(kCan, kCannot, chosen, 0, 0);
    for (const tCase& c : cases) {
      loadedModule(manager, kTestInAssetStore)->setBrowsing(kCannot, kCannot, nullptr, 0, c.canWrite);
      const bool nativeOnly = c.flags & 0x40000000u;
      // Without bit 30 two stores could browse: the test store alone is
      // asked for.
      if (!nativeOnly) native->setBrowsing(kCannot, kCannot, nullptr, 0, 0);
      CInterfacePtr<IAssetAccess> access;
      ASSERT_EQ(kcomSuccess, manager->browseForAsset(c.flags, nullptr, &access)) << std::hex << c.flags;
      EXPECT_EQ(c.seen, (nativeOnly ? native : store)->lastBrowseFlags()) << std::hex << c.flags;
      // Makes the multi-platform store able to browse again, as the case with bit 30 needs it.
      native->setBrowsing(kCan, kCannot, chosen, 0, 0);
    }
    // Three of the four cases reach the test store; the one with bit 30 goes to the multi-platform
    // store.
    EXPECT_EQ(0u + 3, store->browseCalls());

    // The extra argument reaches IAssetStore2 when given.
    native->setBrowsing(kCannot, kCannot, nullptr, 0, 0);
    int argument = 0;
    CInterfacePtr<IAssetAccess> access;
    // Only the address of `argument` matters: it must arrive as it was given. The call without it
    // has to bring a null, so the pointer is not carried over from one browse to the next.
    ASSERT_EQ(kcomSuccess, manager->browseForAsset(0, nullptr, &argument, &access));
    EXPECT_EQ(&argument, store->lastBrowseArgument());
    ASSERT_EQ(kcomSuccess, manager->browseForAsset(0, nullptr, &access));
    EXPECT_EQ(nullptr, store->lastBrowseArgument());

    // Bit 30 needs the multi-platform file store active as a store.
    CInterfacePtr<IAssetStoreMgr> withoutNative = s.manager("MultiOff");
    CInterfacePtr<IAssetAccess> refused;
    // Bit 30 asks for one particular store and finds no substitute: with that store off, the
    // browse fails with 508, the same error that getActiveModule gives for an inactive module.
    EXPECT_EQ(kcomFailure, withoutNative->browseForAsset(0x40000000u, nullptr, &refused));
    EXPECT_EQ(508u, takeError());
  });
}

// The test store is the only one set up to browse, and it picks `file`. Whether the result is that
// file or something inside it then depends on the in-asset store alone.
TEST_F(AssetStoreMgr, BrowsingGoesIntoAChosenFileWhileAnInAssetStoreCan) {
  withSession({}, false, [](tSession& s) {
    CInterfacePtr<IAssetStoreMgr> manager = s.manager("");
    CInterfacePtr<IAssetAccess> file = aFile(manager), inner = anAsset(manager);
    CInterfacePtr<ITestAssetStoreModule> inside = loadedModule(manager, kTestInAssetStore);
    loadedModule(manager, kTestStore)->setBrowsing(kCan, kCannot, file, 0, 0);
    // The chosen file, the in-asset store's answers, and the result.
    struct tCase {
      const char* label;
      tResultCode canBrowseInside;
      int stop;
      IAssetAccess* expected;
    } cases[] = {
        {"no store can browse inside", kCannot, 0, file},
        {"an in-asset store can", kCan, 0, inner},
        {"the in-asset store stops", kCan, 1, file},
    };
    for (const tCase& c : cases) {
      // A stop of 1 lets the in-asset store be asked and then decline, so the chosen file itself
      // is the result. That it was asked at all is seen from lastBrowseContainer, which is
      // compared in the two cases where it can browse inside.
      inside->setBrowsing(kCannot, c.canBrowseInside, inner, c.stop, 0);
      CInterfacePtr<IAssetAccess> access;
      ASSERT_EQ(kcomSuccess, manager->browseForAsset(0x80000000u, nullptr, &access)) << c.label;
      EXPECT_EQ(c.expected, static_cast<IAssetAccess*>(access)) << c.label;
      if (c.canBrowseInside == kCan) {
        EXPECT_EQ(static_cast<IAssetAccess*>(file), inside->lastBrowseContainer()) << c.label;
      }
    }
  });
}

// The single asset of a collection, or null when it holds another number.
IAssetAccess* onlyAssetOf(IAssetAccessCollection* assets) {
  unsigned count = 0;
  CInterfacePtr<IAssetAccess> only;
  if (!assets || comFailed(assets->getCount(&count)) || count != 1 || comFailed(assets->get(0, &only))) return nullptr;
  // The local reference ends with the return, so the pointer is only borrowed. It may be used
  // while the collection or another holder keeps the asset alive; the callers just compare it with
  // assets they hold.
  return only;
}

TEST_F(AssetStoreMgr, BrowsingForSeveralAssetsGoesInsideOnlyOneChosenFile) {
  withSession({}, false, [](tSession& s) {
    CInterfacePtr<IAssetStoreMgr> manager = s.manager("");
    CInterfacePtr<IAssetAccess> file = aFile(manager), folder = anAsset(manager), inner = anAsset(manager);
    CInterfacePtr<ITestAssetStoreModule> store = loadedModule(manager, kTestStore);
    CInterfacePtr<ITestAssetStoreModule> inside = loadedModule(manager, kTestInAssetStore);
    inside->setBrowsing(kCannot, kCan, inner, 0, 0);
    // What the store chooses, how many times, and whether the browse went
    // inside it.
    struct tCase {
      const char* label;
      IAssetAccess* chosen;
      unsigned count;
      bool inside;
    } cases[] = {
        {"one file", file, 1, true},
        {"the same file twice", file, 2, false},
        {"one folder", folder, 1, false},
    };
    for (const tCase& c : cases) {
      store->setBrowsing(kCan, kCannot, c.chosen, 0, 0);
      // The first number is how many times the chosen asset appears in the collection; the second,
      // 0 here, is whether the store understands objects to be converted. Two entries are too many
      // to go inside, even when both are the same file.
      store->setCollections(c.count, 0);
      // The calls add up over the cases, so each case is measured against the count just before
      // it.
      const unsigned before = inside->browseCalls();
      CInterfacePtr<IAssetAccessCollection> assets;
      ASSERT_EQ(kcomSuccess, manager->browseForMultipleAssets(0x80000004u, nullptr, &assets)) << c.label;
      // The flags arrive here with bit 31 still set, unlike in browseForAsset, which takes that
      // bit off before the store sees them.
      EXPECT_EQ(0x80000004u, store->lastBrowseFlags()) << c.label;
      EXPECT_EQ(c.inside ? before + 1 : before, inside->browseCalls()) << c.label;
      // Where the browse stays outside, the in-asset store still remembers the container of an
      // earlier case, so only the case that went inside is compared.
      if (c.inside) {
        EXPECT_EQ(static_cast<IAssetAccess*>(inner), onlyAssetOf(assets)) << c.label;
        EXPECT_EQ(static_cast<IAssetAccess*>(file), inside->lastBrowseContainer()) << c.label;
      }
    }
  });
}

TEST_F(AssetStoreMgr, TheFirstStoreThatUnderstandsAnObjectConvertsItIntoAssets) {
  withSession({}, false, [](tSession& s) {
    CInterfacePtr<IAssetStoreMgr> manager = s.manager("");
    CInterfacePtr<IAssetAccess> asset = anAsset(manager);
    int can = -1;
    // The question and the conversion treat an object nobody understands differently: asking
    // succeeds with 0, converting fails. A caller that is not sure of its object can ask first and
    // is spared the failure.
    EXPECT_EQ(kcomSuccess, manager->canConvertToAssetAccessCollection(asset, &can));
    EXPECT_EQ(0, can);
    CInterfacePtr<IAssetAccessCollection> none;
    EXPECT_EQ(kcomFailure, manager->convertToAssetAccessCollection(asset, &none));

    CInterfacePtr<ITestAssetStoreModule> store = loadedModule(manager, kTestStore);
    // The asset given to setBrowsing is also what the store puts into the converted collection,
    // although the store cannot browse here.
    store->setBrowsing(kCannot, kCannot, asset, 0, 0);
    store->setCollections(1, 1);
    EXPECT_EQ(kcomSuccess, manager->canConvertToAssetAccessCollection(asset, &can));
    EXPECT_EQ(1, can);
    CInterfacePtr<IAssetAccessCollection> assets;
    ASSERT_EQ(kcomSuccess, manager->convertToAssetAccessCollection(asset, &assets));
    EXPECT_EQ(static_cast<IAssetAccess*>(asset), onlyAssetOf(assets));
    // A store that understands the object but cannot convert it fails the
    // conversion.
    store->setBrowsing(kCannot, kCannot, nullptr, 0, 0);
    CInterfacePtr<IAssetAccessCollection> failed;
    EXPECT_EQ(kcomFailure, manager->convertToAssetAccessCollection(asset, &failed));
  });
}

constexpr _GUID kCatalogerSource = {0x0C0C0C0C, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};

// The eight information operations of `manager` on `target`.
enum tInformationOperation {
  kRead,
  kWrite,
  kReadMetadata,
  kWriteMetadata,
  kReadCategory,
  kWriteCategory,
  kRemoveRecord,
  kRemoveCategory
};
// Sends one target through any of the operations, so that a table row can name its call by an enum
// value. Operations on records need the target as IAssetInformation, those on categories as
// ICategoryInformation.
tResultCode inform(IAssetStoreMgr* manager, tInformationOperation operation, InformationTarget* target) {
  // The length passed along is 3, the text without its terminating zero.
  char context[4] = "ref";
  // The two bases of the same object may lie at different addresses; the conversions to typed
  // pointers make sure that each call gets the right one.
  IAssetInformation* const record = target;
  ICategoryInformation* const category = target;
  switch (operation) {
    case kRead:
      return manager->readAssetInformation(nullptr, record);
    case kWrite:
      return manager->writeAssetInformation(record, nullptr);
    case kReadMetadata:
      return manager->readAssetInformationFromMetadata(nullptr, context, 3, 12, record);
    case kWriteMetadata:
      return manager->writeAssetInformationToMetadata(context, 3, 12, record, nullptr);
    case kReadCategory:
      return manager->readCategoryInformationFromMetadata(context, 3, 12, category);
    case kWriteCategory:
      return manager->writeCategoryInformationToMetadata(context, 3, 12, category);
    case kRemoveRecord:
      return manager->removeRecordReference(context, 3, 12, record, nullptr);
    case kRemoveCategory:
      return manager->removeCategoryReference(context, 3, 12, category);
  }
  // Reached only with a value outside the enum, since each case returns.
  return kcomFailure;
}

// "Not implemented" weighs differently by operation. From the first store it stops a read at once,
// with a failure and before the bridge is reached. On a write the walk goes on to the bridge and
// succeeds, and so does a removal for which the bridge has nothing to remove. A source that cannot
// be restored is uneven too: it fails a category write but leaves a record read successful. Stores
// are marked with their own field definitions, bridges with the target's, so a bridge's record
// read fails when the target has none.
TEST_F(AssetStoreMgr, StoresAndBridgesAddInformationAsItsMarkedSources) {
  typedef InformationTarget T;
  // The operation, the target's source interface and field definitions,
  // what the store answers that comes first in load order and what the
  // bridge answers (reads and writes alike), whether restoring fails; the
  // result and the calls the modules saw ("*" for any).
  struct tCase {
    const char* label;
    tInformationOperation operation;
    T::tSource source;
    bool fields;
    tResultCode firstStore, bridge;
    bool failsRestore;
    tResultCode result;
    std::vector<std::string> seen;
  } cases[] = {
      // clang-format off
      {"stores read, each marked with its own fields", kRead, T::kSourceWithGetter, true, kcomSuccess, kcomSuccess,
       false, kcomSuccess, {"Test Store read me/own", "Test Bridge read me/target"}},
      {"a target without a source interface", kRead, T::kNoSource, true, kcomSuccess, kcomSuccess, false, kcomFailure,
       {}},
      {"the same for a write to the bridges", kWriteMetadata, T::kNoSource, true, kcomSuccess, kcomSuccess, false,
       kcomFailure, {}},
      {"categories need no source interface", kReadCategory, T::kNoSource, false, kcomSuccess, kcomSuccess, false,
       kcomSuccess, {"Test Bridge read category unmarked"}},
      {"a store's write with nothing to write", kWrite, T::kSourceWithGetter, true, kcomNotImplemented, kcomSuccess,
       false, kcomSuccess, {"Test Bridge write me/target"}},
      {"a store's read with nothing to read stops", kRead, T::kSourceWithGetter, true, kcomNotImplemented,
       kcomSuccess, false, kcomFailure, {}},
      {"the bridges' record read", kReadMetadata, T::kSourceWithGetter, true, kcomSuccess, kcomSuccess, false,
       kcomSuccess, {"Test Bridge read metadata me/target"}},
      {"the bridges' record read needs the target's fields", kReadMetadata, T::kSourceWithGetter, false, kcomSuccess,
       kcomSuccess, false, kcomFailure, {}},
      {"a removal with nothing to remove", kRemoveRecord, T::kSourceWithGetter, true, kcomSuccess, kcomNotImplemented,
       false, kcomSuccess, {"Test Bridge remove record me/target"}},
      {"a failing restore fails a category write", kWriteCategory, T::kSourceWithGetter, true, kcomSuccess,
       kcomSuccess, true, kcomFailure, {"Test Bridge write category me/target"}},
      {"a failing restore leaves a record read alone", kRead, T::kSourceWithGetter, true, kcomSuccess, kcomSuccess,
       true, kcomSuccess, {"Test Store read me/own", "Test Bridge read me/target"}},
      {"a category removal", kRemoveCategory, T::kSourceWithGetter, true, kcomSuccess, kcomSuccess, false,
       kcomSuccess, {"Test Bridge remove category me/target"}},
      // clang-format on
  };
  withSession({{"NoBridge", {}, {}, tModuleStates{{kTestBridge, 0}}}}, false, [&](tSession& s) {
    CInterfacePtr<IAssetStoreMgr> manager = s.manager("");
    // The store that comes first in load order answers as the case says;
    // the test store stands for the others.
    const std::vector<CInterfacePtr<ITestAssetStoreModule>> stores = modulesAnswering(manager, IID_IAssetStore);
    ASSERT_FALSE(stores.empty());
    CInterfacePtr<ITestAssetStoreModule> first = stores[0];
    CInterfacePtr<ITestAssetStoreModule> bridge = loadedModule(manager, kTestBridge);
    for (const tCase& c : cases) {
      first->setInformationAnswers(c.firstStore, c.firstStore);
      bridge->setInformationAnswers(c.bridge, c.bridge);
      // Empties the log before the operation. The modules share it: calls made by the stores are
      // read through the bridge as well.
      bridge->takeInformationCalls();
      InformationTarget target(c.source, c.fields);
      // Gives the target a source before the operation, so that it can be checked afterwards
      // whether the manager put it back.
      target.preset(kCatalogerSource);
      target.failsRestore = c.failsRestore;
      EXPECT_EQ(c.result, inform(manager, c.operation, &target)) << c.label;
      const std::string calls = bridge->takeInformationCalls();
      // Looks for each expected call somewhere in the log rather than comparing the whole, because
      // other stores add entries of their own.
      for (const std::string& call : c.seen) EXPECT_NE(std::string::npos, calls.find(call)) << c.label << ": " << calls;
      if (c.seen.empty()) {
        // Of the rows that expect no listed calls, the stopped read still leaves one entry: the
        // first store was asked before it said that it had nothing. Entries are separated by ';',
        // so their number is one more than that of the separators: a single entry has none and
        // counts 0 + 1 = 1. An empty log is counted as 0 separately.
        const bool onlyFirst = c.firstStore != kcomSuccess && c.operation == kRead;
        EXPECT_EQ(onlyFirst ? 1u : 0u, calls.empty() ? 0u : 1u + unsigned(std::count(calls.begin(), calls.end(), ';')))
            << c.label << ": " << calls;
      }
      // The source has to be back in place even after an operation that failed. Targets without a
      // source interface, or whose restore is made to fail, have nothing to compare.
      if (c.source != T::kNoSource && !c.failsRestore) {
        EXPECT_EQ(kCatalogerSource, target.current()) << c.label;
      }
      takeError();
    }
    first->setInformationAnswers(kcomSuccess, kcomSuccess);
    bridge->setInformationAnswers(kcomSuccess, kcomSuccess);

    // A target with only the older interface gets each module's mark and
    // then none.
    InformationTarget older(InformationTarget::kSourceOnly, true);
    EXPECT_EQ(kcomSuccess, manager->readAssetInformationFromMetadata(nullptr, nullptr, 0, 0, &older));
    // Without a getter the manager cannot learn the earlier source, so there is nothing to put
    // back and the mark is cleared instead.
    EXPECT_EQ((std::vector<std::string>{text(kTestBridge), "none"}), older.marks);

    // Without an active bridge the bridges' operations change nothing.
    CInterfacePtr<IAssetStoreMgr> withoutBridge = s.manager("NoBridge");
    bridge->takeInformationCalls();
    for (const tInformationOperation operation : {kReadMetadata, kWriteCategory, kRemoveCategory}) {
      InformationTarget target(InformationTarget::kSourceWithGetter, true);
      target.preset(kCatalogerSource);
      EXPECT_EQ(kcomSuccess, inform(withoutBridge, operation, &target)) << operation;
      // Either the target was left alone, or its own source was written back to it. A mark from
      // any module would show that the switched-off bridge had been prepared for.
      EXPECT_TRUE(target.marks.empty() || target.marks == std::vector<std::string>{text(kCatalogerSource)})
          << operation;
    }
    EXPECT_EQ("", loadedModule(withoutBridge, kTestBridge)->takeInformationCalls());
  });
}

// The kind of the asset decides who is asked for a parser. The in-asset store remembers the
// container it was given, and this is how the test sees whether it was asked and with which
// object.
TEST_F(AssetStoreMgr, AParserComesFromAFolderItselfOrFromTheInAssetStores) {
  withSession({}, false, [](tSession& s) {
    CInterfacePtr<IAssetStoreMgr> manager = s.manager("");
    CInterfacePtr<ITestAssetStoreModule> inside = loadedModule(manager, kTestInAssetStore);
    CInterfacePtr<IAssetAccess> folder = anAsset(manager);

    // A folder is asked itself.
    inside->setOpensParsers(true);
    int has = -1;
    EXPECT_EQ(kcomSuccess, manager->hasAssetParser(folder, &has));
    EXPECT_EQ(1, has);
    // The in-asset store was ready to open a parser but was not asked, so the folder's own answer
    // must have been the 1.
    EXPECT_FALSE(inside->lastParserContainer());

    // A file goes to the in-asset store inside a wrapper whose readers
    // share one stream, each through a sub-stream of its own.
    CInterfacePtr<IDataStream> data;
    ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&data));
    ASSERT_EQ(kcomSuccess, data->write("archive", 7));
    CInterfacePtr<IAssetAccess> file;
    ASSERT_EQ(kcomSuccess, manager->createTempAssetAccessFromData(nullptr, data, nullptr, nullptr, nullptr, nullptr,
                                                                  nullptr, nullptr, &file));
    CInterfacePtr<IAssetParser> parser;
    ASSERT_EQ(kcomSuccess, manager->openAssetParser(file, &parser));
    CInterfacePtr<IAssetAccess> wrapped = inside->lastParserContainer();
    ASSERT_TRUE(wrapped);
    // The store must get the wrapper and not the file itself, as only the wrapper gives each
    // reader a stream of its own.
    EXPECT_NE(static_cast<IAssetAccess*>(file), static_cast<IAssetAccess*>(wrapped));
    CInterfacePtr<IDataStream> first, second;
    ASSERT_EQ(kcomSuccess, wrapped->getDataStream(0, &first));
    ASSERT_EQ(kcomSuccess, wrapped->getDataStream(0, &second));
    EXPECT_NE(static_cast<IDataStream*>(first), static_cast<IDataStream*>(second));
    char bytes[7];
    // Both readers must get all seven bytes. With one shared position the second read would begin
    // at byte 7, where the data ends.
    ASSERT_EQ(kcomSuccess, first->read(bytes, 7));
    ASSERT_EQ(kcomSuccess, second->read(bytes, 7));
    EXPECT_EQ("archive", std::string(bytes, 7));

    // Without a parser the question is answered and the parser refused.
    inside->setOpensParsers(false);
    has = -1;
    EXPECT_EQ(kcomSuccess, manager->hasAssetParser(file, &has));
    EXPECT_EQ(0, has);
    CInterfacePtr<IAssetParser> none;
    // The refusal is kcomNotImplemented and not kcomFailure, so a caller can tell "there is no
    // parser" from a parser that went wrong.
    EXPECT_EQ(kcomNotImplemented, manager->openAssetParser(file, &none));
    EXPECT_FALSE(none);
  });
}

// This manager is created but not initialised: making temporary accesses needs neither options nor
// loaded modules.
TEST_F(AssetStoreMgr, TemporaryAccessesOverDataAreFilesOrContainers) {
  CInterfacePtr<IAssetStoreMgr> manager;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CAssetStoreMgr, IID_IAssetStoreMgr,
                                                             reinterpret_cast<void**>(&manager)));
  unsigned short* name = nullptr;
  // The test owns this string until the end. Both accesses are made from the same `name`, and it
  // is disposed of here afterwards, so neither call takes it over.
  ASSERT_TRUE(CXString("scan.tif").getNewUString(&name));
  unsigned created = 10, modified = 20;

  CInterfacePtr<IAssetAccess> file;
  ASSERT_EQ(kcomSuccess, manager->createTempAssetAccessFromData(&name, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                &created, &modified, &file));
  // The answer is a result code, not a truth value: 0 means that there is a data stream, as for
  // this file, and 1 that there is none, as for the container below. Used directly as a condition
  // it would say the opposite.
  EXPECT_EQ(0, file->hasDataStream());
  CInterfacePtr<IDataStream> empty;
  ASSERT_EQ(kcomSuccess, file->getDataStream(0, &empty));
  // Starts at 1, so the 0 has to come from getSize. A file made without data thus has a stream
  // that can be opened and is empty.
  u64 size = 1;
  EXPECT_EQ(kcomSuccess, empty->getSize(&size));
  EXPECT_EQ(0u, size);

  CInterfacePtr<IAssetAccess> container;
  ASSERT_EQ(kcomSuccess, manager->createTempContainerAssetAccess(&name, &created, &modified, &container));
  EXPECT_EQ(1, container->hasDataStream());
  // Receives a string of its own, separate from `name`, which the caller has to dispose of.
  unsigned short* given = nullptr;
  ASSERT_EQ(kcomSuccess, container->getNameInContainer(&given));
  EXPECT_EQ("scan.tif", utf8Of(CXString(given)));
  uStringDispose(given);
  unsigned dates[2] = {};
  EXPECT_EQ(kcomSuccess, container->getAssetDates(&dates[0], &dates[1]));
  EXPECT_EQ(10u, dates[0]);
  EXPECT_EQ(20u, dates[1]);
  uStringDispose(name);
}

}  // namespace
