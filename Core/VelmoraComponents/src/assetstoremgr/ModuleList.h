// CModuleDesc and CModuleList: the loaded plug-in modules of one component
// category with their three active flags (asset store, asset processor,
// metadata bridge), the shape that the asset-store side (AssetStoreList.h)
// and the filter side (FilterFormatList.h) of the asset-store manager share.
//
// A list is filled once, by loadModules, under the manager's module lock,
// and never changes afterwards: its holders read it from any thread
// without a lock, and a reload makes a new list while the old one lives on
// with its last holder.

#ifndef ASSET_STORE_MGR_MODULE_LIST_H
#define ASSET_STORE_MGR_MODULE_LIST_H

#include <vector>

#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "IPlugInModule.h"
#include "OrvanGUID.h"
#include "common/ComponentCalls.h"

class CXString;
class IOptions;

class CModuleDesc {
 public:
  CModuleDesc() = default;
  CModuleDesc(const CModuleDesc& other) = default;
  CModuleDesc& operator=(const CModuleDesc& other) = default;

  // Equal class IDs.
  bool operator==(const CModuleDesc& other) const;
  // True when this class ID's 16 bytes, read as unsigned bytes, compare
  // greater than the other's: a sort by it puts the larger class ID first.
  bool operator<(const CModuleDesc& other) const;

  // The module's name in the module default language, else (no module, or
  // the module cannot tell it) the class ID's text.
  void getModuleNameOrClassID(CXString* name) const;

  _GUID classID = NULL_GUID;
  int activeAsAssetStore = 0;
  int activeAsAssetProcessor = 0;
  int activeAsMetadataBridge = 0;
  CInterfacePtr<IPlugInModule> module;
};

class CModuleList : public CObjectHeap {
 public:
  // `heapTypeName` is a literal, kept.
  explicit CModuleList(const char* heapTypeName);
  ~CModuleList() override;

  // Empties the table, releasing every module.
  void reset() override;

  // Loads every class of `category` in the registry's order: each is made
  // as IPlugInModule, given an options view below `options` named by its
  // class ID, initialised with `host` and that view, given all three flags
  // and handed to completeModuleDesc with `completionContext`. A class that
  // fails a step is left out without an error of the list's own. Returns 1
  // in every case; a class-ID buffer that cannot be had (error 22) leaves
  // the table empty.
  int loadModules(const _GUID& category, IUnknown* host, IOptions* options, void* completionContext);

  unsigned count() const { return static_cast<unsigned>(m_modules.size()); }
  // The descriptor at `index` in load order; error 1003 past the end.
  int getIndModuleDesc(unsigned index, CModuleDesc* desc) const;
  // 0, without an error, when the class ID is not loaded.
  int getModuleDesc(const _GUID& classID, CModuleDesc* desc) const;
  // Calls `visit(const CModuleDesc&)` for each module in load order while it
  // returns true. The descriptors are the table's own, handed without a copy
  // or a lock: every record's walks through the stores and filters pass here.
  template <class tVisit>
  void forEachModule(tVisit visit) const {
    for (const CModuleDesc& desc : m_modules) {
      if (!visit(desc)) return;
    }
  }

 protected:
  // Adjusts a new descriptor's flags; non-zero keeps it in the table.
  virtual int completeModuleDesc(void* completionContext, CModuleDesc* desc) = 0;

 private:
  // Makes, views and initialises one module; 0 leaves it out.
  int loadModule(const _GUID& classID, IUnknown* host, IOptions* options, CModuleDesc* desc);

  // Adds `desc` as the last entry; a class loaded again moves to the end.
  int keep(const CModuleDesc& desc);
  const CModuleDesc* find(const _GUID& classID) const;

  // In load order; a class at most once. Filled only by loadModules.
  std::vector<CModuleDesc> m_modules;
};

// A new list of type tList on which `fill(list)` succeeded, handed out with
// one reference; error 1000 when it cannot be made. The creator's reference
// is given up in every case, so a list that failed to fill is gone.
template <class tList, class tFill>
int newModuleList(tFill fill, tList** out) {
  tList* const made = new (std::nothrow) tList;
  if (!made) return uerNoError(kgdbErrOutOfMemory);
  const int filled = fill(made);
  if (filled) {
    made->AddRef();
    *out = made;
  }
  made->Release();
  return filled;
}

#endif  // ASSET_STORE_MGR_MODULE_LIST_H
