// INotifyIdle: idle time handed on by the catalog engine's databases and
// tables to the objects registered with them (UpdateSourceIdle.h).

#ifndef INTF_I_NOTIFY_IDLE_H
#define INTF_I_NOTIFY_IDLE_H

#include "IUnknown.h"

// {089AD593-5835-11D2-A7F7-0000C000CDD3}
inline constexpr _GUID IID_INotifyIdle = {0x089AD593, 0x5835, 0x11D2, {0xA7, 0xF7, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

class INotifyIdle : public IUnknown {
 public:
  // Does the listener's idle work; `flag` is the caller's, passed on
  // unchanged.
  virtual tResultCode doIdle(int* flag) = 0;

 protected:
  ~INotifyIdle() = default;
};

#endif  // INTF_I_NOTIFY_IDLE_H
