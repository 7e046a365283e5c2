// The option text of a GUID (guidToString.h), from the component
// registry's text form.

#include "guidToString.h"

#include "CXString.h"
#include "IComponentRegistry.h"
#include "comRegistry.h"

int guidToString(const _GUID& guid, CXString* text, int upper) {
  IComponentRegistry* const registry = com_getComponentRegistryInterface();
  if (!registry) return 0;
  char printed[kcomGUIDTextSize];
  registry->GUIDtoString(guid, printed);
  *text = printed;
  if (!upper) text->toLower();
  return 1;
}
