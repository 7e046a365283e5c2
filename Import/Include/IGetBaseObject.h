// IGetBaseObject: the engine object behind a client interface, answered by
// the in-process forms only (a client of a served catalog has none).

#ifndef I_GET_BASE_OBJECT_H
#define I_GET_BASE_OBJECT_H

#include "IUnknown.h"

// {5486EDA5-86E4-4905-9F2D-8EA09B87ABB6}
inline constexpr _GUID IID_IGetBaseObject = {
    0x5486EDA5, 0x86E4, 0x4905, {0x9F, 0x2D, 0x8E, 0xA0, 0x9B, 0x87, 0xAB, 0xB6}};

class IGetBaseObject : public IUnknown {
 public:
  // The bound engine object with one reference, or null when none is bound.
  virtual tResultCode getSingleObject(IUnknown** object) = 0;

 protected:
  ~IGetBaseObject() = default;
};

#endif  // I_GET_BASE_OBJECT_H
