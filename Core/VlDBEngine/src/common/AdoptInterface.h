// Hands a newly made engine object out through one of its interfaces: the
// object's own reference goes to the interface pointer, so a caller ends
// with exactly one reference or none.

#ifndef ADOPT_INTERFACE_H
#define ADOPT_INTERFACE_H

#include "IUnknown.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

// Makes `object` (one reference, or null when it could not be allocated)
// answer `iid` into *out: 1000 when there is no object, 8016 when it does
// not answer the interface (then *out is null and the object is gone).
template <class Object, class Interface>
int adopt(Object* object, const _GUID& iid, Interface** out) {
  if (!object) return uerNoError(kdbeErrOutOfMemory);
  const tResultCode result = object->ExternalQueryInterface(iid, reinterpret_cast<void**>(out));
  object->ExternalRelease();
  return !comFailed(result) && *out ? 1 : uerNoError(kdbeErrNoInterface);
}

#endif  // ADOPT_INTERFACE_H
