// Helpers of native methods. A native takes exactly its declared number of
// arguments from the caller's stack on every path (all of them when it is
// declared for any number), including the methods that do nothing.
#pragma once

#include "action/ActionContext.h"
#include "player/MemoryIO.h"
#include "player/Player.h"

inline void ddActionNative_dropArguments(_ddActionContext* context, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    ddActionValue_release(ddActionContext_popValue(context), context->player->memoryIO);
}

// A method declared with nArgs arguments (-1: any number) that only takes
// them and answers null.
template <int32_t nArgs>
_ddActionValue ddActionNative_doesNothing(_ddActionObject*, _ddActionContext* context,
                                          int32_t given) {
  ddActionNative_dropArguments(context, nArgs == -1 ? given : nArgs);
  return ddNullValue;
}
