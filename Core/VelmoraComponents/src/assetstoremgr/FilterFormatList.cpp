// The filter side's module list (FilterFormatList.h).

#include "assetstoremgr/FilterFormatList.h"

#include "ComponentCategories.h"
#include "common/ComponentCalls.h"

CFilterFormatList::CFilterFormatList() : CModuleList("FilterFormatList") {}

int CFilterFormatList::newObject(IUnknown* host, IOptions* options, CFilterFormatList** list) {
  return newModuleList(
      [&](CFilterFormatList* made) { return made->loadModules(CATID_FilterModule, host, options, nullptr); }, list);
}

int CFilterFormatList::completeModuleDesc(void*, CModuleDesc*) { return 1; }
