// takeText: a UTF-16 text that a plug-in call hands out, taken into a
// CXString and freed, so that the components keep their texts in one form.

#ifndef VELMORA_COMPONENTS_TAKEN_TEXT_H
#define VELMORA_COMPONENTS_TAKEN_TEXT_H

#include "CXString.h"
#include "IUnknown.h"
#include "uStringUtils.h"

// The text `units` (empty for null), which is freed.
inline CXString takeText(unsigned short* units) {
  const CXString taken = units ? CXString(units) : CXString();
  uStringDispose(units);
  return taken;
}

// The result of `get(&units)`; on success `*text` holds what it handed out.
template <class tGet>
tResultCode takeText(tGet get, CXString* text) {
  unsigned short* units = nullptr;
  const tResultCode result = get(&units);
  if (comFailed(result)) return result;
  *text = takeText(units);
  return result;
}

#endif  // VELMORA_COMPONENTS_TAKEN_TEXT_H
