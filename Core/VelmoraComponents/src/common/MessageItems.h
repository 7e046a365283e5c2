// What the message handlers of the server objects share: an item of the
// request that must be there is asked for before it is read, so that a
// missing one reports error 8 (the thread keeps its first error) rather
// than the pack's own error; and a new server object goes out through the
// handler's new-object slot.

#ifndef MESSAGE_ITEMS_H
#define MESSAGE_ITEMS_H

#include <vector>

#include "CInterfacePtr.h"
#include "IMessageSink.h"
#include "IPack.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"
#include "uerErrors.h"

// 1 when `request` is there and holds `key`; else 0 with error 8.
inline int gdbNeedsItem(IPack* request, u32 key) {
  int has = 0;
  return (request && succeeded(request->hasKey(key, &has)) && has) || uerNoError(kgdbErrNoTable);
}

// The text of item `key` of `request`. The pack refuses an item of a type
// that holds no text without an error: that fails with error 6 here, so that
// the caller's reply says why.
inline int gdbTextItem(IPack* request, u32 key, CXString* text) {
  return succeeded(request->getString(key, text)) || uerNoError(kgdbErrInvalidArgument);
}

// Hands `sink` out through `newObject` with its reference: 1, or error 6
// for a call without the slot.
inline int gdbHandOut(CInterfacePtr<IMessageSink>& sink, IUnknown** newObject) {
  if (!newObject) return uerNoError(kgdbErrInvalidArgument);
  *newObject = sink.detach();
  return 1;
}

// The array of Long `key` of `pack`, whole: 1, or 0 with the pack's error.
inline int gdbLongArrayOf(IPack* pack, u32 key, std::vector<int>* values) {
  unsigned count = 0;
  if (!succeeded(pack->getLongArray(key, nullptr, &count))) return 0;
  values->assign(count, 0);
  return count == 0 || succeeded(pack->getLongArray(key, values->data(), &count));
}

#endif  // MESSAGE_ITEMS_H
