// The component registry (comRegistry.h): class entries by class ID, module
// entries in order of registration, module loading and object creation.
//
// The tables are made on first use and never destroyed: modules stay loaded
// until the process ends, and at its end their static objects (the cached
// class factories among them) go before this library's, so nothing here may
// touch them then.

#include "comRegistry.h"
#include "comRegistryInternal.h"

#include <dirent.h>

#include <cstring>
#include <new>
#include <string>

#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "CStdMap.h"
#include "CStdVector.h"
#include "ComponentCategories.h"
#include "OrvanModule.h"
#include "osFileSpec.h"
#include "ospAppFolders.h"
#include "osuSharedLibrary.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;

const char* const g_pszBasicFolders[] = {"Components", "ServerModules"};
const char* const g_pszAssetStoresFolderName = "AssetStores";
const char* const g_pszFiltersFolderName = "Filters";

struct ClassEntry {
  _GUID clsid;
  CStdVector<_GUID> categories;
  u32 module;
  IClassFactory* factory;  // the cached factory with the entry's reference, or null
};

struct ModuleEntry {
  osFileSpec path;  // as given, not resolved
  osuSharedLibraryHandle library;
  tDllGetClassObject getClassObject;
};

struct Registry {
  CCthRecursiveLock lock;
  CStdMap<_GUID, ClassEntry*> classes;
  CStdVector<ModuleEntry*> modules;
  int32 refCount = 0;
  bool assetStoresRegistered = false;
  bool filtersRegistered = false;
  std::string libraryFolder;  // empty: the application's lib folder
};

Registry& registry() {
  static Registry* const instance = new Registry;
  return *instance;
}

typedef CCthLockGuard<CCthRecursiveLock> RegistryGuard;

ModuleEntry* moduleAt(u32 index) {
  ModuleEntry* module = nullptr;
  registry().modules.get(index, &module);
  return module;
}

// The index of the module entry with exactly this path, or -1.
int findModule(const osFileSpec& path) {
  const Registry& r = registry();
  for (unsigned i = 0; i < r.modules.size(); ++i) {
    if (moduleAt(i)->path == path) return int(i);
  }
  return -1;
}

// Appends a module entry; its index, or -1 (error 1000 or 1002).
int addModule(const osFileSpec& path, osuSharedLibraryHandle library) {
  ModuleEntry* const module = new (std::nothrow) ModuleEntry{path, library, nullptr};
  if (!module) {
    uerNoError(kOutOfMemory);
    return -1;
  }
  if (!registry().modules.add(module)) {
    delete module;
    return -1;
  }
  return int(registry().modules.size() - 1);
}

// Loads the library at `path` and lets it initialise itself; the library
// is closed again when DllInitModule refuses.
int loadModule(const osFileSpec& path, osuSharedLibraryHandle* library) {
  if (!osuLoadSharedLibrary(&path, library)) return 0;
  const auto init = reinterpret_cast<tDllInitModule>(osuFindSharedLibrarySymbol(library, "DllInitModule"));
  const char* const utf8 = path.getCharBuf();
  if (init && (!utf8 || !init(utf8))) {
    osuCloseSharedLibrary(library);
    return 0;
  }
  return 1;
}

ClassEntry* findClass(const _GUID& clsid) {
  ClassEntry* entry = nullptr;
  registry().classes.get(clsid, &entry);
  return entry;
}

void forgetClass(ClassEntry* entry) {
  if (entry->factory) entry->factory->Release();
  delete entry;
}

// Every class entry, in map order.
template <class Visit>
void forEachClass(Visit visit) {
  CStdMap<_GUID, ClassEntry*>::CIterator it;
  registry().classes.iterator(&it);
  ClassEntry* entry = nullptr;
  while (it.next(nullptr, &entry)) visit(entry);
}

void registerSubfolder(const char* name) {
  CXString folder;
  comregLibraryFolder(&folder);
  folder = folder + "/" + name;
  comregRegisterModuleFolder(&folder);
}

// Scans a lazily registered folder when `category` is its category and it
// has not been scanned yet; the lock is held. A plug-in of the asset-store
// folder may hold a filter beside its stores (the PowerPoint plug-in), so
// the filter category scans that folder too.
void registerLazyFolder(const _GUID& category) {
  Registry& r = registry();
  const bool filters = category == CATID_FilterModule;
  if ((category == CATID_AssetStoreModule || filters) && !r.assetStoresRegistered) {
    r.assetStoresRegistered = true;
    registerSubfolder(g_pszAssetStoresFolderName);
  }
  if (filters && !r.filtersRegistered) {
    r.filtersRegistered = true;
    registerSubfolder(g_pszFiltersFolderName);
  }
}

// The cached factory of `entry` with a reference for the caller, asking the
// module for it when there is none; null when none can be had. The lock is
// held.
IClassFactory* classFactory(ClassEntry* entry) {
  if (!entry->factory) {
    ModuleEntry* const module = moduleAt(entry->module);
    if (!module->getClassObject) {
      if (!module->library && !loadModule(module->path, &module->library)) return nullptr;
      module->getClassObject =
          reinterpret_cast<tDllGetClassObject>(osuFindSharedLibrarySymbol(&module->library, "DllGetClassObject"));
      if (!module->getClassObject) return nullptr;
    }
    void* factory = nullptr;
    if (comFailed(module->getClassObject(entry->clsid, IID_IClassFactory, &factory))) factory = nullptr;
    entry->factory = static_cast<IClassFactory*>(factory);
    if (!entry->factory) return nullptr;
  }
  entry->factory->AddRef();
  return entry->factory;
}

}  // namespace

void comregLibraryFolder(CXString* out) {
  Registry& r = registry();
  RegistryGuard guard(r.lock);
  if (!r.libraryFolder.empty()) {
    *out = r.libraryFolder.c_str();
    return;
  }
  *out = ospGetLibDir();
}

void comregSetLibraryFolder(const char* folder) {
  RegistryGuard guard(registry().lock);
  registry().libraryFolder = folder ? folder : "";
}

void comregForgetLazyFolders() {
  RegistryGuard guard(registry().lock);
  registry().assetStoresRegistered = registry().filtersRegistered = false;
}

int comregInit() {
  RegistryGuard guard(registry().lock);
  if (!guard.locked()) return 0;
  ++registry().refCount;
  return 1;
}

int comregExit() {
  Registry& r = registry();
  RegistryGuard guard(r.lock);
  if (!guard.locked()) return 0;
  --r.refCount;
  forEachClass([](ClassEntry* entry) {
    if (entry->factory) entry->factory->Release();
    entry->factory = nullptr;
  });
  if (r.refCount <= 0) {
    forEachClass(forgetClass);
    r.classes.clear();
  }
  return guard.unlock();
}

int comregRegister(const osFileSpec* module, const _GUID* clsid, const char*, const char*, int categoryCount,
                   const _GUID* categories) {
  RegistryGuard guard(registry().lock);
  if (!guard.locked()) return 0;
  if (findClass(*clsid)) return 1;
  ClassEntry* const entry = new (std::nothrow) ClassEntry{*clsid, {}, 0, nullptr};
  if (!entry) return uerNoError(kOutOfMemory);
  int index = findModule(*module);
  if (index < 0) index = addModule(*module, nullptr);
  entry->module = u32(index);
  if (index < 0 || !entry->categories.addAll(categories, categoryCount > 0 ? unsigned(categoryCount) : 0) ||
      !registry().classes.put(*clsid, entry)) {
    delete entry;
    return 0;
  }
  return 1;
}

int comregUnregister(const _GUID* clsid) {
  RegistryGuard guard(registry().lock);
  if (!guard.locked()) return 0;
  ClassEntry* entry = nullptr;
  if (registry().classes.remove(*clsid, &entry)) forgetClass(entry);
  return 1;
}

int comregRegisterModule(const osFileSpec* path) {
  RegistryGuard guard(registry().lock);
  if (!guard.locked()) return 0;
  if (findModule(*path) >= 0) return 1;
  osuSharedLibraryHandle library = nullptr;
  if (!loadModule(*path, &library)) return 0;
  const auto registerServer =
      reinterpret_cast<tDllRegisterServer>(osuFindSharedLibrarySymbol(&library, "DllRegisterServer"));
  if (!registerServer) {
    osuCloseSharedLibrary(&library);
    return 0;
  }
  // Listed before its classes register, so that they find their module.
  if (addModule(*path, library) < 0) return 0;
  return comFailed(registerServer()) ? 0 : 1;
}

int comregRegisterModuleFolder(const CXString* folder) {
  const char* const name = folder->getCharBuf();
  DIR* const directory = name ? opendir(name) : nullptr;
  if (!directory) return 1;
  const CXString prefix = *folder + "/";
  while (const dirent* entry = readdir(directory)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    const osFileSpec path = prefix + entry->d_name;
    comregRegisterModule(&path);
  }
  closedir(directory);
  return 1;
}

int comregRegisterModules() {
  for (const char* name : g_pszBasicFolders) registerSubfolder(name);
  return 1;
}

int comregGetComponentsOfCategory(const _GUID* category, _GUID* out, int capacity, unsigned* returned,
                                  unsigned* total) {
  RegistryGuard guard(registry().lock);
  if (!guard.locked()) return 0;
  registerLazyFolder(*category);
  const unsigned room = capacity > 0 ? unsigned(capacity) : 0;
  unsigned count = 0;
  forEachClass([&](ClassEntry* entry) {
    if (!entry->categories.contains(*category)) return;
    if (count < room) out[count] = entry->clsid;
    ++count;
  });
  *returned = count < room ? count : room;
  *total = count;
  return 1;
}

tResultCode comregCreateInstance(const _GUID* clsid, const _GUID* iid, void** out) {
  *out = nullptr;
  RegistryGuard guard(registry().lock);
  if (!guard.locked()) return kcomFailure;
  ClassEntry* const entry = findClass(*clsid);
  IClassFactory* const factory = entry ? classFactory(entry) : nullptr;
  guard.unlock();
  if (!factory) return kcomClassNotAvailable;
  // Outside the lock: objects that create others while they are made do not
  // hold the registry.
  const tResultCode result = factory->CreateInstance(nullptr, *iid, out);
  factory->Release();
  return result;
}

CCthRecursiveLock* getOrvanCOMRegistryLock() { return &registry().lock; }
