// IPersistence: an object that describes itself in a record pack from which
// a new object of its class can be made again: 'ClID' holds the class ID,
// the other items are the class's own.
// Results: 0, or kcomFailure with the error recorded.

#ifndef I_PERSISTENCE_H
#define I_PERSISTENCE_H

#include "IUnknown.h"

class IPack;

// {79A9F731-D14E-11D2-A769-0000C000CDD3}
inline constexpr _GUID IID_IPersistence = {
    0x79A9F731, 0xD14E, 0x11D2, {0xA7, 0x69, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

class IPersistence : public IUnknown {
 public:
  virtual tResultCode getClassID(_GUID* clsid) = 0;
  // A new record pack that describes the object.
  virtual tResultCode saveToPack(IPack** pack) = 0;
  // Makes the object the one that `pack` describes.
  virtual tResultCode loadFromPack(IPack* pack) = 0;
  // *mine is 1 when `pack` describes this very object.
  virtual tResultCode isMyPack(IPack* pack, int* mine) = 0;

 protected:
  ~IPersistence() = default;
};

#endif  // I_PERSISTENCE_H
