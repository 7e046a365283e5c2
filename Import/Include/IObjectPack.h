// The pack form of an object: how queries, ID lists, file references and
// other components travel between processes. An object's getPack followed
// by another object's initFromPack of that pack gives an object with the
// same state; each implementing class documents its pack's keys.

#ifndef I_OBJECT_PACK_H
#define I_OBJECT_PACK_H

#include "IUnknown.h"

class IPack;

// {AC7D7930-56AD-11D2-83EF-008048E85C63}
inline constexpr _GUID IID_IObjectPack = {0xAC7D7930, 0x56AD, 0x11D2, {0x83, 0xEF, 0x00, 0x80, 0x48, 0xE8, 0x5C, 0x63}};

class IObjectPack : public IUnknown {
 public:
  // Hands out a new pack describing the object's whole state, with one
  // reference for the caller; null on failure. 0 or 0x80000008.
  virtual int32 getPack(IPack** pack) = 0;
  // Replaces the object's state by what `pack` describes; the pack stays
  // the caller's. 0 or 0x80000008.
  virtual int32 initFromPack(IPack* pack) = 0;

 protected:
  ~IObjectPack() = default;
};

#endif  // I_OBJECT_PACK_H
