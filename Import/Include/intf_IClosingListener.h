// IClosingListener: that a catalog, table or collection has closed. The first
// argument of each event is the source identifier, the address of the firing
// object (UpdateSource.h). Listeners return 0, or a failure that keeps the
// listeners after them from that event. The slot order is the interface's
// contract.

#ifndef INTF_I_CLOSING_LISTENER_H
#define INTF_I_CLOSING_LISTENER_H

#include "IUnknown.h"

// {1FF689FD-5B1C-47E9-875C-1C3C5EBF395F}
inline constexpr _GUID IID_IClosingListener = {
    0x1FF689FD, 0x5B1C, 0x47E9, {0x87, 0x5C, 0x1C, 0x3C, 0x5E, 0xBF, 0x39, 0x5F}};

class IClosingListener : public IUnknown {
 public:
  virtual tResultCode hasClosed(long long source, int32 catalog) = 0;

 protected:
  ~IClosingListener() = default;
};

#endif  // INTF_I_CLOSING_LISTENER_H
