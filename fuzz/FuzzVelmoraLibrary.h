// What the fuzz targets that start the class library share: the local
// session's options store, and the registration of the built modules and
// of doubles in place of a module's classes.

#ifndef VELMORA_FUZZ_VELMORA_LIBRARY_H
#define VELMORA_FUZZ_VELMORA_LIBRARY_H

#include "CUtils.h"
#include "FourCharCode.h"
#include "FuzzCheck.h"
#include "IOptionsMgr.h"
#include "IPack.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

// An options store that holds `tree` (none: nothing) and saves nothing.
class FuzzOptions : public IOptionsMgr {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IOptionsMgr) return kcomNoInterface;
    *out = static_cast<IOptionsMgr*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode loadOptionsPack(const CXString& path, IPack** pack) override {
    return tree && CUtils::getOptionsPackByPath(tree, path, pack) ? kcomSuccess : kcomFailure;
  }
  tResultCode saveOptionsPack(const CXString&, IPack*) override { return kcomFailure; }
  tResultCode loadUserOptions(IPack** pack) override {
    if (!tree) return kcomFailure;
    if (pack) {
      tree->AddRef();
      *pack = tree;
    }
    return kcomSuccess;
  }
  tResultCode saveUserLRUs(IPack*) override { return kcomFailure; }
  tResultCode copyUserSet(int, const CXString&, const CXString&, int) override { return kcomFailure; }
  tResultCode renameUserSet(int, const CXString&, const CXString&) override { return kcomFailure; }
  tResultCode deleteUserSet(int, const CXString&) override { return kcomFailure; }
  tResultCode newUserSetFromPack(int, const CXString&, int, IPack*) override { return kcomFailure; }

  IPack* tree = nullptr;
};

// A new options tree whose only asset-handling set, the default one, is
// `setName`; it names no modules, so that every installed store is active.
inline IPack* fuzzAssetHandlingTree(const CXString& setName) {
  IPack* set = nullptr;
  IPack* sets = nullptr;
  IPack* root = nullptr;
  fuzzCheck(!comFailed(createRecPackInstance(&set)) && !comFailed(createListPackInstance(&sets)) &&
            !comFailed(createRecPackInstance(&root)));
  set->putString("SNam"_4cc, setName);
  set->putLong("IDEF"_4cc, 1);
  sets->appendPack(set);
  fuzzCheck(CUtils::setOptionsPackByPath(root, CXString("/SSET/AHST"), sets) == 1);
  set->Release();
  sets->Release();
  return root;
}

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
