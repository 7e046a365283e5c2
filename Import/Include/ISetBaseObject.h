// ISetBaseObject: how the in-process forms of the catalog, table,
// string-list and collection clients are bound to the engine object they
// wrap (IGetBaseObject.h reaches it again).

#ifndef I_SET_BASE_OBJECT_H
#define I_SET_BASE_OBJECT_H

#include "IUnknown.h"

// {E4BA1A40-51FB-11D2-83EC-008048E85C63}
inline constexpr _GUID IID_ISetBaseObject = {
    0xE4BA1A40, 0x51FB, 0x11D2, {0x83, 0xEC, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};

class ISetBaseObject : public IUnknown {
 public:
  // Binds the engine object; fails when it lacks what the form needs.
  virtual tResultCode setSingleObject(IUnknown* object) = 0;

 protected:
  ~ISetBaseObject() = default;
};

#endif  // I_SET_BASE_OBJECT_H
