// The lists through which clip events (mouse, key, enter-frame) reach the
// code clips registered for them. A handler names its clip by the clip's
// script object, without a reference: the clip removes its handlers when it
// leaves the stage. The code belongs to the clip's definition.
#pragma once

struct _MemoryIO;
struct _ddPlayer;
struct _ddAction;
struct _ddActionObject;

struct _ddEventHandler {
  _ddEventHandler* next;
  _ddActionObject* clipObject;  // no reference
  _ddAction* action;            // not owned
};

struct _ddEventHandlerSet {
  _ddEventHandler* mouseMoveHandlers;
  _ddEventHandler* mouseDownHandlers;
  _ddEventHandler* mouseUpHandlers;
  _ddEventHandler* keyDownHandlers;
  _ddEventHandler* keyUpHandlers;
  _ddEventHandler* enterFrameHandlers;
};

void ddEventHandlerSet_init(_ddEventHandlerSet* set);
// Puts a handler at the head of the list: handlers run newest first.
void ddEventHandler_addHandler(_ddEventHandler** list, _ddActionObject* clipObject,
                               _ddAction* action, _MemoryIO* io);
// Removes the first (newest) handler of that clip, one per call.
void ddEventHandler_removeHandler(_ddEventHandler** list, _ddActionObject* clipObject,
                                  _MemoryIO* io);
// Runs each handler's code at once, from the head (mouse and key events).
void ddEventHandler_doActions(_ddPlayer* player, const _ddEventHandler* list);
// Queues each handler's code for its clip in the player's frame-action
// queue, from the head (enter-frame events).
void ddEventHandler_scheduleActions(_ddPlayer* player, const _ddEventHandler* list);
void ddEventHandler_clear(_ddEventHandler** list, _MemoryIO* io);
// Clears all six lists. Null: nothing.
void dd_destroyEventHandlerSet(_ddEventHandlerSet* set, _MemoryIO* io);
