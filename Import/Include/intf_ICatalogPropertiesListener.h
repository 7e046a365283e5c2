// ICatalogPropertiesListener: the changes of a catalog's name, properties and
// state. The first argument of each event is the source identifier, the address
// of the firing object (UpdateSource.h). Listeners return 0, or a failure that
// keeps the listeners after them from that event. The slot order is the
// interface's contract.

#ifndef INTF_I_CATALOG_PROPERTIES_LISTENER_H
#define INTF_I_CATALOG_PROPERTIES_LISTENER_H

#include "CXString.h"
#include "IUnknown.h"

// {1F7A809F-8DA0-4B7D-BB8C-2D06A292BE0B}
inline constexpr _GUID IID_ICatalogPropertiesListener = {
    0x1F7A809F, 0x8DA0, 0x4B7D, {0xBB, 0x8C, 0x2D, 0x06, 0xA2, 0x92, 0xBE, 0x0B}};

class ICatalogPropertiesListener : public IUnknown {
 public:
  virtual tResultCode catalogNameChanged(long long source, int32 catalog, CXString name) = 0;
  virtual tResultCode catalogPropertiesChanged(long long source, int32 catalog) = 0;
  virtual tResultCode catalogIsDamaged(long long source, int32 catalog) = 0;
  virtual tResultCode catalogAccessibilityHasChanged(long long source, int32 catalog, int32 accessible) = 0;

 protected:
  ~ICatalogPropertiesListener() = default;
};

#endif  // INTF_I_CATALOG_PROPERTIES_LISTENER_H
