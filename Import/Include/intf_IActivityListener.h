// IActivityListener: the activity value that a server pushes. The first
// argument of each event is the source identifier, the address of the firing
// object (UpdateSource.h). Listeners return 0, or a failure that keeps the
// listeners after them from that event. The slot order is the interface's
// contract.

#ifndef INTF_I_ACTIVITY_LISTENER_H
#define INTF_I_ACTIVITY_LISTENER_H

#include "IUnknown.h"

// {7B4B08BD-2BA4-475D-8988-8481744AE67C}
inline constexpr _GUID IID_IActivityListener = {
    0x7B4B08BD, 0x2BA4, 0x475D, {0x89, 0x88, 0x84, 0x81, 0x74, 0x4A, 0xE6, 0x7C}};

class IActivityListener : public IUnknown {
 public:
  virtual tResultCode activityChanged(long long source, double activity) = 0;

 protected:
  ~IActivityListener() = default;
};

#endif  // INTF_I_ACTIVITY_LISTENER_H
