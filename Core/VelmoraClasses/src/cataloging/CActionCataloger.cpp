// The cataloging asset action (CActionCataloger.h), not available yet.

#include "CActionCataloger.h"

#include "IUnknown.h"
#include "uerErrors.h"

int CActionCataloger::newObject(CMultiItemCollection*, CItemCollection*, const _GUID&, void** out) {
  if (out) *out = nullptr;
  return uerNoError(int(kcomNotImplemented));
}
