// Event-handler lists of the player: singly linked, newest first.

#include "action/EventHandler.h"

#include "action/ActionContext.h"
#include "player/MemoryIO.h"
#include "player/Player.h"

#include <initializer_list>

void ddEventHandlerSet_init(_ddEventHandlerSet* set) { *set = _ddEventHandlerSet{}; }

void ddEventHandler_addHandler(_ddEventHandler** list, _ddActionObject* clipObject,
                               _ddAction* action, _MemoryIO* io) {
  auto* handler = static_cast<_ddEventHandler*>(io->loggedMalloc(sizeof(_ddEventHandler), io));
  if (handler == nullptr) return;
  *handler = _ddEventHandler{*list, clipObject, action};
  *list = handler;
}

void ddEventHandler_removeHandler(_ddEventHandler** list, _ddActionObject* clipObject,
                                  _MemoryIO* io) {
  for (_ddEventHandler** link = list; *link != nullptr; link = &(*link)->next) {
    if ((*link)->clipObject != clipObject) continue;
    _ddEventHandler* handler = *link;
    *link = handler->next;
    io->loggedFree(handler, io);
    return;
  }
}

void ddEventHandler_doActions(_ddPlayer* player, const _ddEventHandler* list) {
  for (const _ddEventHandler* handler = list; handler != nullptr; handler = handler->next)
    ddAction_execute(player, handler->action, handler->clipObject);
}

void ddEventHandler_scheduleActions(_ddPlayer* player, const _ddEventHandler* list) {
  for (const _ddEventHandler* handler = list; handler != nullptr; handler = handler->next)
    ddPlayer_addFrameAction(player, handler->action, handler->clipObject);
}

void ddEventHandler_clear(_ddEventHandler** list, _MemoryIO* io) {
  while (*list != nullptr) {
    _ddEventHandler* handler = *list;
    *list = handler->next;
    io->loggedFree(handler, io);
  }
}

void dd_destroyEventHandlerSet(_ddEventHandlerSet* set, _MemoryIO* io) {
  if (set == nullptr) return;
  for (_ddEventHandler** list :
       {&set->mouseMoveHandlers, &set->mouseDownHandlers, &set->mouseUpHandlers,
        &set->keyDownHandlers, &set->keyUpHandlers, &set->enterFrameHandlers})
    ddEventHandler_clear(list, io);
}
