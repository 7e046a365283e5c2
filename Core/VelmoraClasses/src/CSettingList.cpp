// Setting lists (CSettingList.h): not built yet, so they answer nothing;
// and the option text of a GUID, from the component registry's form.

#include "CSettingList.h"

#include "CXString.h"
#include "IComponentRegistry.h"
#include "comRegistry.h"
#include "uerErrors.h"

CSettingList::CSettingList() : CObjectHeap("SettingList") {}

int CSettingList::getIPack(IPack**) { return uerNoError(int(kcomNotImplemented)); }

CModuleOptionsList::CModuleOptionsList() : CObjectHeap("ModuleOptionsList") {}

int guidToString(const _GUID& guid, CXString* text, int upper) {
  IComponentRegistry* const registry = com_getComponentRegistryInterface();
  if (!registry) return 0;
  char printed[kcomGUIDTextSize];
  registry->GUIDtoString(guid, printed);
  *text = printed;
  if (!upper) text->toLower();
  return 1;
}
