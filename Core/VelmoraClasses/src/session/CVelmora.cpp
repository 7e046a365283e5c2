// The class library's start and stop (CVelmora.h).

#include "CVelmora.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "CObjectHeap.h"
#include "COrvanCOM.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "session/LibraryCaches.h"
#include "ModuleIdentity.h"
#include "oiuTime.h"
#include "orSystemCalls.h"
#include "ospAppFolders.h"

// Constructed in this order at load, destroyed in the reverse at exit.
int CVelmora::g_bInited = 0;
unsigned int CVelmora::g_LanguageID = 0;
CInterfacePtr<IConnectionManager> CVelmora::g_pIConnectionManager;
CCatalogerManager CVelmora::g_catalogerManager;
osFileSpec CVelmora::g_moduleSpec;
CInterfacePtr<IOptionsMgr> CVelmora::g_pIOptionsMgr;

namespace {

constexpr char kWorkerProgram[] = "VelmoraTool";
constexpr char kLibraryFile[] = "/libVelmoraClasses.so";
constexpr unsigned kProtocolVersion = 7;
constexpr unsigned kShutDownMs = 5000;

// The object-heap types of the library's objects, in the order the stop
// forces them down: dependent objects (assets, fields, records, catalogs,
// preference objects) before the preference containers, the local
// catalogs and finally the sessions.
const char* const kObjectTypes[] = {
    "Asset",
    "AssetEnumeration",
    "AssetFormat",
    "AssetFormats",
    "AssetReferencePart",
    "AssetReference",
    "AssetStorage",
    "AssetStorages",
    "CatalogingOptions",
    "Categories",
    "Category",
    "DataStream",
    "Field",
    "Fields",
    "FieldDefinition",
    "FieldDefinitions",
    "FieldList",
    "FieldListEntry",
    "Group",
    "Groups",
    "Layout",
    "Preferences",
    "Records",
    "Record",
    "ServerCatalog",
    "ServerCatalogs",
    "Server",
    "StringEnum",
    "StringEnumList",
    "UserPermission",
    "UserPermissions",
    "OrvanPackage",
    "MultiCatalogCollection",
    "CatalogCollection",
    "Catalog",
    "GUID",
    "NativeModule",
    "NativeModules",
    "LastRecentlyUsedSettings",
    "PreferencesFieldDefinition",
    "PreferencesFieldList",
    "AssetAction",
    "CategoryViewSet",
    "RecordViewSet",
    "AssetHandlingSet",
    "AssetActions",
    "CategoryViewSets",
    "RecordViewSets",
    "AssetHandlingSets",
    "PreferencesAssetFormats",
    "PreferencesGeneralModules",
    "PreferencesAssetStorages",
    "PreferencesAssetProcessors",
    "PreferencesMetadataBridges",
    "ApplicationPreferences",
    "ModulePreferences",
    "NamedSets",
    "CollectionSets",
    "CollectionSet",
    "NotifyPrefsContainer",
    "LocalCatalogs",
    "VelmoraSession",
};

// Texts of the query-language tokens: 0 to 16 the strings from 1100 on,
// then AND and OR; the last token is the categories field's name.
constexpr int kFirstWordString = 1100;
constexpr int kLastWordToken = 16;
constexpr int kAndString = 30;
constexpr int kOrString = 31;
constexpr int kCategoriesToken = 19;

void seedRandom() { std::srand(oiuCurrentTime()); }

// Creates and initialises a new connection manager and the worker pool
// over it.
int startConnectionManager(COrvanCOM* framework) {
  CInterfacePtr<IConnectionManager>& manager = CVelmora::g_pIConnectionManager;
  manager = nullptr;
  if (comFailed(framework->CoCreateInstance(CLSID_CConnectionManager, IID_IConnectionManager,
                                            reinterpret_cast<void**>(&manager))) ||
      comFailed(manager->init(CLSID_CNetworkProtoTCP, 1, 1, 1, kProtocolVersion))) {
    return 0;
  }
  return CVelmora::g_catalogerManager.initialize(kWorkerProgram, manager);
}

// What both stops release: the options store and the local session.
void releaseSessionObjects() {
  CVelmora::g_pIOptionsMgr = nullptr;
  CVelmoraSession::releaseLocalVelmoraSession();
}

}  // namespace

int CVelmora::initModule() {
  if (g_bInited) return 1;
  seedRandom();
  COrvanCOM* const framework = comGetFramework();
  const int started = framework && startConnectionManager(framework);
  g_LanguageID = getModuleDefaultLanguage();
  VelmoraClasses_init();
  if (started) {
    CXString path;
    getModuleFileSpec(&path);
    g_moduleSpec = path;
    CObjectHeap::start();
  }
  g_bInited = started;
  return started;
}

int CVelmora::initModuleFromServer(IConnectionManager* connectionManager) {
  if (g_bInited) return 1;
  g_pIConnectionManager = connectionManager;
  seedRandom();
  COrvanCOM* const framework = comGetFramework();
  VelmoraClasses_init();
  const int started = framework && g_catalogerManager.initialize(kWorkerProgram, g_pIConnectionManager);
  if (started) CObjectHeap::start();
  g_bInited = started;
  return started;
}

int CVelmora::exitModule() {
  if (!g_bInited) return 1;
  stopObjectHeap();
  releaseSessionObjects();
  g_catalogerManager.close();
  if (g_pIConnectionManager) {
    g_pIConnectionManager->shutDown(kShutDownMs);
    g_pIConnectionManager = nullptr;
  }
  libraryClearCaches();
  g_bInited = 0;
  return 1;
}

int CVelmora::exitModuleFromServer() {
  releaseSessionObjects();
  // The host owns its connection manager and shuts it down itself.
  g_pIConnectionManager = nullptr;
  stopObjectHeap();
  libraryClearCaches();
  g_bInited = 0;
  return 1;
}

int CVelmora::VelmoraAlloc(void** block, unsigned int size) {
  void* const made = std::malloc(size);
  if (!made) return 0;
  *block = made;
  return 1;
}

int CVelmora::VelmoraFree(void* block) {
  std::free(block);
  return 1;
}

int CVelmora::findToken(int token, CXString* text) {
  if (token < 0 || token > kCategoriesToken) return 0;
  const unsigned language = getModuleDefaultLanguage();
  if (token == kCategoriesToken) {
    text->loadFieldNameRsrc(g_fidCategories, language);
  } else {
    const int id = token <= kLastWordToken       ? kFirstWordString + token
                   : token == kLastWordToken + 1 ? kAndString
                                                 : kOrString;
    text->loadRsrc(getModuleRsrcFile(), unsigned(id), language);
  }
  return 1;
}

int VelmoraClasses_init() {
  const std::string path = std::string(ospGetLibDir()) + kLibraryFile;
  char resolved[PATH_MAX];
  return DllInitModule(or_realpath(path.c_str(), resolved) ? resolved : path.c_str());
}

int stopObjectHeap() {
  for (const char* type : kObjectTypes) CObjectHeap::stop(type);
  CObjectHeap::stop(nullptr);
  return 1;
}
