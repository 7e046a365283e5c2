// What the message handlers of the server objects share when they read a
// request: an item that must be there is asked for before it is read, so
// that a missing one reports error 8 (the thread keeps its first error)
// rather than the pack's own error.

#ifndef REQUEST_ITEMS_H
#define REQUEST_ITEMS_H

#include "IPack.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"
#include "uerErrors.h"

// 1 when `request` is there and holds `key`; else 0 with error 8.
inline int gdbNeedsItem(IPack* request, u32 key) {
  int has = 0;
  return (request && succeeded(request->hasKey(key, &has)) && has) || uerNoError(kgdbErrNoTable);
}

#endif  // REQUEST_ITEMS_H
