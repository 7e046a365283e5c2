// The asset-store manager tests' library folder, sets and started library
// (AssetStoreMgrTestSupport.h).

#include "assetstoremgr/AssetStoreMgrTestSupport.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "CAppEnv.h"
#include "CLocaleDescriptor.h"
#include "COrvanCOM.h"
#include "CUtils.h"
#include "CVelmora.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "IPlugInModule.h"
#include "IUserInfo.h"
#include "RecordingOptionsStore.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "assetstoremgr/PlacedModules.h"
#include "comRegistry.h"
#include "options/RoleTestSupport.h"
#include "options/TreeOptionsStore.h"
#include "osuSystem.h"
#include "runtime/comRegistryInternal.h"
#include "runtime/locLocaleFiles.h"
#include "scSessionContext.h"

namespace fs = std::filesystem;

namespace {

// Builds the asset-handling preferences a test asks for as a tree of packs and runs the test body
// against them in a child process. withSession() fills a temporary library folder, replaces the
// user-info class in the registry, serves the tree from treeOf() through an options store on the
// stack and starts the library over it. The body reaches managers and option views by set name
// through tSession, and the session is then taken down in reverse. The free functions at the end
// reach the test plug-ins through a manager.
CInterfacePtr<IPack> moduleListPack(const tModuleStates& modules) {
  CInterfacePtr<IPack> list = listPack();
  for (const auto& [classID, active] : modules) {
    CInterfacePtr<IPack> entry = recordPack();
    EXPECT_EQ(kcomSuccess, entry->putString("UID "_4cc, CXString(classID)));
    EXPECT_EQ(kcomSuccess, entry->putLong("APMA"_4cc, active));
    EXPECT_EQ(kcomSuccess, list->appendPack(entry));
  }
  return list;
}

// The saved format list and the filter list naming its filters.
void putSavedFormats(IPack* set, const std::vector<tSavedFormat>& formats) {
  // Both lists grow by one entry per format, so a filter shared by two formats stands twice in the
  // filter list.
  CInterfacePtr<IPack> formatList = listPack();
  CInterfacePtr<IPack> filterList = listPack();
  for (const tSavedFormat& format : formats) {
    CInterfacePtr<IPack> record = recordPack();
    EXPECT_EQ(kcomSuccess, record->putString("FFFN"_4cc, CXString(format.name.c_str())));
    EXPECT_EQ(kcomSuccess, record->putString("FFFE"_4cc, CXString(format.extension.c_str())));
    EXPECT_EQ(kcomSuccess, record->putString("FFMT"_4cc, CXString(format.macType.c_str())));
    EXPECT_EQ(kcomSuccess, record->putString("UID "_4cc, CXString(format.filter)));
    EXPECT_EQ(kcomSuccess, record->putLong("FAct"_4cc, format.active));
    EXPECT_EQ(kcomSuccess, formatList->appendPack(record));
    CInterfacePtr<IPack> filter = recordPack();
    EXPECT_EQ(kcomSuccess, filter->putString("UID "_4cc, CXString(format.filter)));
    EXPECT_EQ(kcomSuccess, filter->putString("MNam"_4cc, CXString("Saved filter name")));
    EXPECT_EQ(kcomSuccess, filterList->appendPack(filter));
  }
  EXPECT_EQ(kcomSuccess, set->putPack("AHFo"_4cc, formatList));
  EXPECT_EQ(kcomSuccess, set->putPack("AHFi"_4cc, filterList));
}

// A left-out optional writes no key at all, while an engaged but empty list writes an empty list
// pack; a test can tell the two cases apart.
CInterfacePtr<IPack> setPack(const tHandlingSet& set) {
  CInterfacePtr<IPack> pack = recordPack();
  EXPECT_EQ(kcomSuccess, pack->putString("SNam"_4cc, CXString(set.name.c_str())));
  // Pointers to the optionals, so that the module lists are not copied into the table.
  const std::pair<u32, const std::optional<tModuleStates>*> lists[] = {
      {"AAAS"_4cc, &set.assetStorages}, {"AAAP"_4cc, &set.assetProcessors}, {"AAMD"_4cc, &set.metadataBridges}};
  for (const auto& [key, modules] : lists)
    if (*modules) {
      EXPECT_EQ(kcomSuccess, pack->putPack(key, moduleListPack(**modules)));
    }
  if (set.formats) putSavedFormats(pack, *set.formats);
  if (set.addNewFormats) {
    // Tests whether the setting is given, not its value: a 0 is written as 0.
    EXPECT_EQ(kcomSuccess, pack->putLong("AANF"_4cc, *set.addNewFormats));
  }
  if (set.catalogUnknownFormats) {
    EXPECT_EQ(kcomSuccess, pack->putLong("CUnF"_4cc, *set.catalogUnknownFormats));
  }
  return pack;
}

// The entry of the process's user, which every options store hands the
// session with the user's options: the modules' recently used settings
// live in it, and without it what a module writes reaches no later reader.
CInterfacePtr<IPack> userEntry(CXString* path) {
  // Returns the entry and puts the place it belongs at in the tree into *path; both come from the
  // same UID, so they agree.
  CXString uid;
  EXPECT_EQ(1, scGetUserUID(nullptr, &uid));
  EXPECT_EQ(1, CUtils::getUserOptionsPath(uid, path));
  CInterfacePtr<IPack> user = recordPack();
  EXPECT_EQ(kcomSuccess, user->putString("UNam"_4cc, osuGetUserName()));
  EXPECT_EQ(kcomSuccess, user->putString("UUID"_4cc, uid));
  return user;
}

// Sets keep the order of `sets`, and two sets of the same name both go into the list.
CInterfacePtr<IPack> treeOf(const std::vector<tHandlingSet>& sets) {
  CInterfacePtr<IPack> list = listPack();
  for (const tHandlingSet& set : sets) EXPECT_EQ(kcomSuccess, list->appendPack(setPack(set)));
  CInterfacePtr<IPack> root = recordPack();
  EXPECT_EQ(1, CUtils::setOptionsPackByPath(root, CXString("/SSET/AHST"), list));
  CXString userPath;
  const CInterfacePtr<IPack> user = userEntry(&userPath);
  EXPECT_EQ(1, CUtils::setOptionsPackByPath(root, userPath, user));
  return root;
}

}  // namespace

// The environment is released on return, so the caller lives on the manager's own reference. A
// failed creation is recorded as a test failure and gives null.
CInterfacePtr<IAssetStoreMgr> AssetStoreMgrTest::tSession::manager(const std::string& setName) {
  CInterfacePtr<CAppEnv> env;
  EXPECT_EQ(1, session->createAppEnv(CXString(setName.c_str()), 0, &env)) << takeError();
  CInterfacePtr<IAssetStoreMgr> manager;
  if (env) manager = env->assetStoreMgr;
  return manager;
}

CInterfacePtr<IOptions> AssetStoreMgrTest::tSession::options(const std::string& setName) {
  CInterfacePtr<CAppEnv> env;
  EXPECT_EQ(1, session->createAppEnv(CXString(setName.c_str()), 1, &env)) << takeError();
  CInterfacePtr<IOptions> options;
  if (env) options = env->options;
  return options;
}

void AssetStoreMgrTest::withSession(const std::vector<tHandlingSet>& sets, bool manyStores,
                                    const std::function<void(tSession& session)>& body) {
  // The registry changes and the library's global pointers are made inside the child, so they do
  // not carry over to the next test.
  inChildProcess([&] {
    // Removed however the body ends, a failed assertion's early return too.
    const TestFolder folder;
    ASSERT_TRUE(folder.ok());
    const fs::path root(folder.root());
    // placedModule() builds on this folder, so its paths are meaningful only from here on, which
    // includes the body.
    m_libraryFolder = (root / "lib").string();
    fs::create_directories(root / "lib" / "AssetStores");
    fs::create_directories(root / "lib" / "Filters");
    for (const std::string& stores : m_storeModules) placeModule(stores.c_str(), root / "lib" / "AssetStores");
    if (manyStores) placeModule(MANY_ASSET_STORES_MODULE, root / "lib" / "AssetStores");
    for (const std::string& filters : m_filterModules) placeModule(filters.c_str(), root / "lib" / "Filters");
    comregSetLibraryFolder(m_libraryFolder.c_str());

    // In place of the components module's class, which the registry keeps.
    const osFileSpec users(USER_INFO_DOUBLE_PATH);
    // The class ID has to be free before the double is registered under it.
    ASSERT_EQ(1, comregUnregister(&CLSID_CUserInfo));
    ASSERT_EQ(1, comregRegister(&users, &CLSID_CUserInfo, nullptr, nullptr, 0, nullptr));
    TreeOptionsStore store(treeOf(sets));
    // A raw pointer to a local: it must be cleared before `store` goes out of scope, and the
    // library must have been shut down by then.
    CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&store);
    ASSERT_EQ(1, CVelmora::initModuleFromServer(CVelmora::g_pIConnectionManager)) << takeError();
    {
      // The inner scope drops this reference to the session before the local session is released
      // below.
      tSession session;
      ASSERT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session.session)) << takeError();
      body(session);
      // Clears the environments while the session still exists; the managers that
      // tSession::manager() hands out come from them.
      session.session->clearAllAppEnvs();
    }
    CVelmoraSession::releaseLocalVelmoraSession();
    CVelmora::exitModuleFromServer();
    CVelmora::g_pIOptionsMgr = nullptr;
  });
}

// Only the exact name AssetStoreMgrFilters leads to "Filters"; "TestAssetStores" gives <library
// folder>/AssetStores/TestAssetStores.so.
std::string AssetStoreMgrTest::placedModule(const char* name) const {
  const bool filter = std::string(name) == "AssetStoreMgrFilters";
  return m_libraryFolder + (filter ? "/Filters/" : "/AssetStores/") + name + ".so";
}

bool AssetStoreMgrTest::libraryHasLiveObjects(const std::string& path) {
  // RTLD_NOLOAD finds the library only if it is already loaded, so the check cannot load it
  // itself. A handle found this way still counts as a reference, which the dlclose() below gives
  // back.
  void* const library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(nullptr, library) << path;
  if (!library) return false;
  typedef tResultCode (*tCanUnload)();
  const auto canUnload = reinterpret_cast<tCanUnload>(dlsym(library, "DllCanUnloadNow"));
  // A library without the export counts as having no live objects.
  const bool live = canUnload && canUnload() != 0;
  dlclose(library);
  return live;
}

void AssetStoreMgrLocalesTest::SetUp() {
  AssetStoreMgrTest::SetUp();
  // The folder has to be chosen before the descriptors are read, since the next call reads them
  // from disk.
  locUseFolder((std::string(VELMORA_SOURCE_DIR) + "/conf/locales").c_str());
  ASSERT_EQ(1, CLocaleDescriptor::initializeFromDisk());
}

void AssetStoreMgrLocalesTest::TearDown() {
  // The descriptors are read again after the reset; otherwise those read in SetUp() would stay in
  // memory.
  locUseFolder(nullptr);
  EXPECT_EQ(1, CLocaleDescriptor::initializeFromDisk());
  AssetStoreMgrTest::TearDown();
}

CInterfacePtr<ITestAssetStoreModule> testModule(IUnknown* module) {
  CInterfacePtr<ITestAssetStoreModule> plugIn;
  if (module) module->QueryInterface(IID_ITestAssetStoreModule, reinterpret_cast<void**>(&plugIn));
  return plugIn;
}

CInterfacePtr<ITestAssetStoreModule> loadedModule(IAssetStoreMgr* manager, const _GUID& classID) {
  CInterfacePtr<IPlugInModule> module;
  // A null manager or a failed lookup leaves `module` null, which testModule() passes on as null.
  if (manager) manager->getModule(classID, &module);
  return testModule(module);
}

// `manager` must not be null. A module that answers `iid` but lacks the test interface still gets
// an entry, a null one, so the size counts the answers to `iid`.
std::vector<CInterfacePtr<ITestAssetStoreModule>> modulesAnswering(IAssetStoreMgr* manager, const _GUID& iid) {
  std::vector<CInterfacePtr<ITestAssetStoreModule>> modules;
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, manager->countModules(&count));
  for (unsigned i = 0; i < count; ++i) {
    _GUID id = NULL_GUID;
    CInterfacePtr<IPlugInModule> module;
    CInterfacePtr<IUnknown> answered;
    EXPECT_EQ(kcomSuccess, manager->getIndModuleClassID(i, &id));
    EXPECT_EQ(kcomSuccess, manager->getModule(id, &module));
    if (module && module->QueryInterface(iid, reinterpret_cast<void**>(&answered)) == kcomSuccess)
      modules.push_back(testModule(module));
  }
  return modules;
}

std::string keyTextOf(IPack* pack) {
  unsigned count = 0;
  std::string keys;
  if (!pack || pack->countItems(&count) != 0) return "(none)";
  for (unsigned i = 0; i < count; ++i) {
    unsigned key = 0;
    pack->getIndKey(i, &key);
    // The key's highest byte is its first character: 0x534E616D gives 0x53, 0x4E, 0x61, 0x6D,
    // which reads "SNam". An empty pack gives an empty string, not "(none)".
    const char text[] = {char(key >> 24), char(key >> 16), char(key >> 8), char(key), 0};
    keys += (keys.empty() ? "" : " ") + std::string(text);
  }
  return keys;
}
