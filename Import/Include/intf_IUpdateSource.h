// IUpdateSource: how listeners register with a notifying component. The
// component routes each call to its channel of the interface ID through the
// channel-table operations of CUpdateSource (UpdateSource.h).

#ifndef INTF_I_UPDATE_SOURCE_H
#define INTF_I_UPDATE_SOURCE_H

#include "IUnknown.h"

// {6CE0BDA3-57A7-11D2-A7F7-0000C000CDD3}
inline constexpr _GUID IID_IUpdateSource = {
    0x6CE0BDA3, 0x57A7, 0x11D2, {0xA7, 0xF7, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

class IUpdateSource : public IUnknown {
 public:
  // 0, or kcomFailure when the channel of `iid` refuses the listener. A
  // component without a channel for `iid` registers nothing and answers 0.
  virtual tResultCode registerUpdateInterface(const _GUID& iid, IUnknown* listener) = 0;
  // 0, also when the listener was not registered; kcomFailure otherwise.
  virtual tResultCode unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) = 0;

 protected:
  ~IUpdateSource() = default;
};

#endif  // INTF_I_UPDATE_SOURCE_H
