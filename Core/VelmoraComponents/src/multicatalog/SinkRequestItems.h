// What the message handlers of the multi-catalog collection's server sink
// (SuperCollectionServer.h) share: an item a handler needs is asked for
// before it is read, so that a missing one fails with error 8 and one of
// another type with the pack's error, before any operation runs; replies
// are new record packs in the handler's reply slot.

#ifndef SINK_REQUEST_ITEMS_H
#define SINK_REQUEST_ITEMS_H

#include "CXString.h"
#include "IPack.h"
#include "common/MessageItems.h"
#include "comsComponentsFactory.h"

// A new record pack in `reply`; error 6 for a message without a slot.
inline int scNewReply(IPack** reply) {
  return (reply || uerNoError(kgdbErrInvalidArgument)) && succeeded(createRecPackInstance(reply));
}

inline int scLongOf(IPack* request, u32 key, int* value) {
  return gdbNeedsItem(request, key) && succeeded(request->getLong(key, value));
}

inline int scBoolOf(IPack* request, u32 key, int* value) {
  return gdbNeedsItem(request, key) && succeeded(request->getBool(key, value));
}

inline int scStringOf(IPack* request, u32 key, CXString* value) {
  return gdbNeedsItem(request, key) && succeeded(request->getString(key, value));
}

inline int scGUIDOf(IPack* request, u32 key, _GUID* value) {
  return gdbNeedsItem(request, key) && succeeded(request->getGUID(key, value));
}

// Whether the request is there and holds `key`.
inline int scHasItem(IPack* request, u32 key) {
  int has = 0;
  return request && succeeded(request->hasKey(key, &has)) && has;
}

#endif  // SINK_REQUEST_ITEMS_H
