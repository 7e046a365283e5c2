// The SWF player record, as far as the script engine reaches into it: the
// memory list, the engine's register file, trace function, global and Key
// objects, classes and event-handler lists. The movie, display tree, image
// and input state join this record with the player itself.
#pragma once

#include "action/ActionValue.h"
#include "action/EventHandler.h"

struct _ddAction;
struct _ddActionClasses;

using ddActionTraceFunc = void (*)(const char* text, void* data);

inline constexpr int ddPlayerRegisterCount = 256;

struct _ddPlayer {
  _MemoryIO* memoryIO;
  // Shared by all code of the player; null until the engine stores one.
  _ddActionValue* registers;
  ddActionTraceFunc traceFunc;
  void* traceData;
  _ddActionObject* globalObject;
  _ddActionObject* keyObject;
  _ddActionClasses* actionClasses;
  _ddEventHandlerSet eventHandlers;
  // The engine's own bookkeeping: runs in progress (native code such as a
  // "toString" conversion starts a run within a run) and the steps the
  // outermost of them has left, which nested runs share.
  int32_t actionRunDepth;
  int32_t actionStepsLeft;
  // The rasteriser's work rows, shared by every drawable of the player:
  // 2048 mask bytes and 2048 scanline words.
  uint8_t* maskBuffer;
  uint32_t* scanlineBuffer;
};

// The script object of the root clip, or null.
_ddActionObject* ddPlayer_getRootClip(_ddPlayer* player);
// Queues each block of the chain for object, to run later in the frame.
// Answers 0, or -1 when nothing was queued.
int ddPlayer_addFrameAction(_ddPlayer* player, _ddAction* action, _ddActionObject* object);
// Links a library symbol's export name to a constructor function. Answers 0,
// or -1 when nothing was linked.
int ddPlayer_registerClass(_ddPlayer* player, const char* name, _ddActionFunction* function);
