// ICatalogConnectionsListener: that the connections to a catalog have changed.
// The first argument of each event is the source identifier, the address of the
// firing object (UpdateSource.h). Listeners return 0, or a failure that keeps
// the listeners after them from that event. The slot order is the interface's
// contract.

#ifndef INTF_I_CATALOG_CONNECTIONS_LISTENER_H
#define INTF_I_CATALOG_CONNECTIONS_LISTENER_H

#include "IUnknown.h"

// {C2D0DA57-AD87-4E67-8FFB-7D8978CB45A7}
inline constexpr _GUID IID_ICatalogConnectionsListener = {
    0xC2D0DA57, 0xAD87, 0x4E67, {0x8F, 0xFB, 0x7D, 0x89, 0x78, 0xCB, 0x45, 0xA7}};

class ICatalogConnectionsListener : public IUnknown {
 public:
  virtual tResultCode catalogConnectionsChanged(long long source, int32 catalog) = 0;

 protected:
  ~ICatalogConnectionsListener() = default;
};

#endif  // INTF_I_CATALOG_CONNECTIONS_LISTENER_H
