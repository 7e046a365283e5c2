// The component registry: every creatable class of the system by class ID,
// with its component categories and the module that implements it.
//
// Modules are found in fixed subfolders of the library folder:
// "Components" and "ServerModules" when the host registers its modules,
// "AssetStores" and "Filters" the first time anybody asks for the
// asset-store or filter category (each scanned at most once per process;
// the filter category scans "AssetStores" too, whose plug-ins may hold
// filters beside their stores).
// A module once loaded stays loaded until the process ends. Class
// factories are asked for on first use and cached until the next
// comregExit.
//
// All tables are guarded by one recursive lock, held across the calls into
// modules (DllInitModule, DllRegisterServer, DllGetClassObject), so that a
// module may register its classes from inside a folder scan. Objects are
// created by their factory outside the lock.
//
// Flags are 1 for success and 0 for failure; out of memory records error
// 1000.

#ifndef COM_REGISTRY_H
#define COM_REGISTRY_H

#include "IUnknown.h"

class CCthRecursiveLock;
class CXString;
class IComponentRegistry;
class osFileSpec;

extern "C" {

// Counts a user of the registry; called by comInit.
int comregInit();
// Releases every cached class factory (on every call), and once the last
// user has gone forgets every class. Modules stay loaded and known.
int comregExit();

// Registers one class; the first registration of a class ID wins, from
// whichever module. A module path not known yet becomes a module entry,
// loaded on first use.
int comregRegister(const osFileSpec* module, const _GUID* clsid, const char* progID, const char* description,
                   int categoryCount, const _GUID* categories);
int comregUnregister(const _GUID* clsid);

// Loads and registers the module at `path` (compared exactly, letter case
// included; a path registered before returns 1 at once). 0 when the path is
// refused (osuSharedLibrary.h), the library does not load, DllInitModule
// returns 0 (the library is closed) or DllRegisterServer is missing or
// returns a negative result.
int comregRegisterModule(const osFileSpec* path);
// Registers every entry of `folder` other than "." and ".." in directory
// order, ignoring the results; subfolders are not entered. Returns 1, also
// when the folder cannot be opened.
int comregRegisterModuleFolder(const CXString* folder);
// Registers the modules of the library folder's "Components", then
// "ServerModules". Returns 1.
int comregRegisterModules();

// Copies the class IDs of `category` into `out`, at most `capacity` of them,
// in the registry's order (descending by the bytes of the class ID); stores
// how many were copied in *returned and how many there are in *total. The
// asset-store and filter categories first register their folder's modules
// when that has not happened yet.
int comregGetComponentsOfCategory(const _GUID* category, _GUID* out, int capacity, unsigned* returned, unsigned* total);

// Creates an object of class `clsid` and answers its interface `iid` in
// *out: the factory's CreateInstance result, or kcomClassNotAvailable when
// the class is unknown or no factory can be had for it, or kcomFailure when
// the registry's lock fails.
tResultCode comregCreateInstance(const _GUID* clsid, const _GUID* iid, void** out);

CCthRecursiveLock* getOrvanCOMRegistryLock();
// The registry's IComponentRegistry, without a reference added.
IComponentRegistry* com_getComponentRegistryInterface();

}  // extern "C"

#endif  // COM_REGISTRY_H
