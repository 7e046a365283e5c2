// What the fuzz targets that start the class library share: an options
// store that holds nothing, for the local session, and the registration of
// the built modules and of doubles in place of a module's classes.

#ifndef VELMORA_FUZZ_VELMORA_LIBRARY_H
#define VELMORA_FUZZ_VELMORA_LIBRARY_H

#include "FuzzCheck.h"
#include "IOptionsMgr.h"
#include "comRegistry.h"
#include "osFileSpec.h"

class FuzzEmptyOptions : public IOptionsMgr {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IOptionsMgr) return kcomNoInterface;
    *out = static_cast<IOptionsMgr*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode loadOptionsPack(const CXString&, IPack**) override { return kcomFailure; }
  tResultCode saveOptionsPack(const CXString&, IPack*) override { return kcomFailure; }
  tResultCode loadUserOptions(IPack**) override { return kcomFailure; }
  tResultCode saveUserLRUs(IPack*) override { return kcomFailure; }
  tResultCode copyUserSet(int, const CXString&, const CXString&, int) override { return kcomFailure; }
  tResultCode renameUserSet(int, const CXString&, const CXString&) override { return kcomFailure; }
  tResultCode deleteUserSet(int, const CXString&) override { return kcomFailure; }
  tResultCode newUserSetFromPack(int, const CXString&, int, IPack*) override { return kcomFailure; }
};

inline void fuzzRegisterModule(const char* path) {
  const osFileSpec module(path);
  fuzzCheck(comregRegisterModule(&module) == 1);
}

// In place of the class a module registered first, which the registry
// would keep.
inline void fuzzRegisterDouble(const char* path, const _GUID& clsid) {
  const osFileSpec module(path);
  fuzzCheck(comregUnregister(&clsid) == 1);
  fuzzCheck(comregRegister(&module, &clsid, nullptr, nullptr, 0, nullptr) == 1);
}

#endif  // VELMORA_FUZZ_VELMORA_LIBRARY_H
