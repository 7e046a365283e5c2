// CFilterFormatList: the filter side's module list of the asset-store
// manager, every module of CATID_FilterModule kept as loaded
// (ModuleList.h). The format entries built from the filters' format
// descriptions come with the filter manager; until then a list holds the
// modules only.

#ifndef ASSET_STORE_MGR_FILTER_FORMAT_LIST_H
#define ASSET_STORE_MGR_FILTER_FORMAT_LIST_H

#include "assetstoremgr/ModuleList.h"

class CFilterFormatList : public CModuleList {
 public:
  // A new list of the filter modules loaded with `host` and views below
  // `options`, handed out with one reference; error 1000 when it cannot be
  // made.
  static int newObject(IUnknown* host, IOptions* options, CFilterFormatList** list);

  CFilterFormatList();

 protected:
  int completeModuleDesc(void* completionContext, CModuleDesc* desc) override;
};

#endif  // ASSET_STORE_MGR_FILTER_FORMAT_LIST_H
