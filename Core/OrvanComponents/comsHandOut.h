// How this module hands a new object out through one of its interfaces.

#ifndef COMS_HAND_OUT_H
#define COMS_HAND_OUT_H

#include "COrvanTarget.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "uerErrors.h"

// Hands `object`, which holds its creation reference, out as its interface
// `iid` in *out: 1, with the caller holding the only reference; or 0 after
// error 13 when the object does not answer `iid`, and the object is gone.
template <class Interface>
int comsHandOut(COrvanTarget* object, const _GUID& iid, Interface** out) {
  *out = nullptr;
  object->ExternalQueryInterface(iid, reinterpret_cast<void**>(out));
  object->ExternalRelease();
  return *out ? 1 : uerNoError(kcomsErrNoInterface);
}

#endif  // COMS_HAND_OUT_H
