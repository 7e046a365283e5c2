// takeText: a UTF-16 text that a plug-in call hands out, taken into a
// CXString and freed, so that the filter side keeps its texts in one form.

#ifndef ASSET_STORE_MGR_TAKEN_TEXT_H
#define ASSET_STORE_MGR_TAKEN_TEXT_H

#include "CXString.h"
#include "IUnknown.h"
#include "uStringUtils.h"

// The result of `get(&units)`; on success `*text` holds what it handed out
// (empty for a null text).
template <class tGet>
tResultCode takeText(tGet get, CXString* text) {
  unsigned short* units = nullptr;
  const tResultCode result = get(&units);
  if (comFailed(result)) return result;
  *text = units ? CXString(units) : CXString();
  uStringDispose(units);
  return result;
}

#endif  // ASSET_STORE_MGR_TAKEN_TEXT_H
