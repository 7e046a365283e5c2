// The root interface of the component model: every interface of every
// deliverable derives from it and keeps its three operations in the first
// slots. Result codes are 32-bit: 0 is success, a set top bit a failure.

#ifndef I_UNKNOWN_H
#define I_UNKNOWN_H

#include "OrvanGUID.h"
#include "OrvanTypes.h"

// {00000000-0000-0000-C000-000000000046}
inline constexpr _GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IUnknown {
 public:
  virtual int32 QueryInterface(const _GUID& iid, void** out) = 0;
  // Each returns the new reference count.
  virtual u32 AddRef() = 0;
  virtual u32 Release() = 0;

 protected:
  // Objects are released, never deleted through an interface.
  ~IUnknown() = default;
};

#endif  // I_UNKNOWN_H
