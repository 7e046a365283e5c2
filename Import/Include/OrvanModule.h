// The entry points that every module exports by these names, and their
// types as the component registry looks them up.
//
// A module is a shared library whose file name contains ".so" (or
// ".jnilib"). The registry loads it, calls DllInitModule with the path it
// loaded it from, then DllRegisterServer, which registers each creatable
// class through IComponentRegistry::registerComponent (passing the path
// DllInitModule recorded). Objects are later created through the class
// factories that DllGetClassObject hands out; the registry caches them.
// DllCanUnloadNow and DllUnregisterServer are exported too but never called
// by the registry.
//
// The module glue (Import/src, compiled into every deliverable by the CMake
// helpers of cmake/AppFolder.cmake) provides the five entry points over the
// module's class factories (COrvanObjectFactory.h) and the module's identity
// (ModuleIdentity.h).

#ifndef ORVAN_MODULE_H
#define ORVAN_MODULE_H

#include "IUnknown.h"

// Modules hide everything else; their entry points stay visible.
#define ORVAN_MODULE_EXPORT __attribute__((visibility("default")))
// What every deliverable compiles in a copy of its own (the module glue:
// ModuleIdentity.h, the error raising of uerErrors.h) is hidden in each, so
// that a call always reaches the caller's own copy, whichever deliverable
// was loaded first.
#define ORVAN_MODULE_LOCAL __attribute__((visibility("hidden")))

typedef int (*tDllInitModule)(const char* modulePath);
typedef tResultCode (*tDllRegisterServer)();
typedef tResultCode (*tDllGetClassObject)(const _GUID& clsid, const _GUID& iid, void** out);
typedef tResultCode (*tDllCanUnloadNow)();
typedef tResultCode (*tDllUnregisterServer)();

extern "C" {

// Records the module's path, made absolute, and its resource file; 0 makes
// the registry unload the module (the glue's answers 1). Calling it again
// leaves the same state.
ORVAN_MODULE_EXPORT int DllInitModule(const char* modulePath);
// Registers every creatable class of the module; negative on failure.
ORVAN_MODULE_EXPORT tResultCode DllRegisterServer();
// The class factory of `clsid` as interface `iid`, with a reference added;
// kcomNoInterface, and *out not written, when the module has no such class.
ORVAN_MODULE_EXPORT tResultCode DllGetClassObject(const _GUID& clsid, const _GUID& iid, void** out);
// 1 while objects of the module live or its factories are held elsewhere,
// else 0.
ORVAN_MODULE_EXPORT tResultCode DllCanUnloadNow();
ORVAN_MODULE_EXPORT tResultCode DllUnregisterServer();

}  // extern "C"

#endif  // ORVAN_MODULE_H
