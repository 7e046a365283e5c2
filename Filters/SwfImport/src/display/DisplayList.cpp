#include "display/DisplayList.h"

#include <initializer_list>

#include "display/DrawClip.h"
#include "movie/Character.h"
#include "render/UpdateList.h"

namespace {

// The first drawable at or past depth, searched from the nearer end: from
// the head, the first whose depth is not smaller; from the tail, the last
// whose depth is not larger. forward tells which end was used.
_ddDrawable* findNear(const _ddDisplayList* list, int depth, bool* forward) {
  if (list->head == nullptr) return nullptr;
  *forward = int64_t{depth} - list->head->depth < int64_t{list->tail->depth} - depth;
  if (*forward) {
    _ddDrawable* d = list->head;
    while (d != nullptr && d->depth < depth) d = d->next;
    return d;
  }
  _ddDrawable* d = list->tail;
  while (d != nullptr && d->depth > depth) d = d->prev;
  return d;
}

// Links d into the chain by its depth, which no other drawable holds.
void linkByDepth(_ddDisplayList* list, _ddDrawable* d) {
  d->prev = d->next = nullptr;
  if (list->head == nullptr) {
    list->head = list->tail = d;
  } else if (d->depth > list->tail->depth) {
    ddDrawable_linkDrawableAfter(list->tail, d);
    list->tail = d;
  } else if (d->depth < list->head->depth) {
    ddDrawable_linkDrawableBefore(d, list->head);
    list->head = d;
  } else {
    bool forward = true;
    _ddDrawable* found = findNear(list, d->depth, &forward);
    if (forward) {
      ddDrawable_linkDrawableBefore(d, found);
    } else {
      ddDrawable_linkDrawableAfter(found, d);
    }
  }
}

void detach(_ddDisplayList* list, _ddDrawable* d) {
  if (list->head == d) list->head = d->next;
  if (list->tail == d) list->tail = d->prev;
  if (d->prev != nullptr) d->prev->next = d->next;
  if (d->next != nullptr) d->next->prev = d->prev;
  d->prev = d->next = nullptr;
}

// Gives mask (or none) to the drawables after from below clipDepth.
void maskFollowers(_ddDrawable* from, int clipDepth, _ddDrawable* mask) {
  for (_ddDrawable* d = from->next; d != nullptr && d->depth < clipDepth; d = d->next) {
    ddDrawable_setMaskDrawable(d, mask);
  }
}

}  // namespace

_ddDisplayList* dd_newDisplayList(_MemoryIO* memoryIO) {
  auto* list = static_cast<_ddDisplayList*>(memoryIO->loggedMalloc(sizeof(_ddDisplayList), memoryIO));
  if (list == nullptr) return nullptr;
  *list = _ddDisplayList{ddInvalidRect, nullptr, nullptr, nullptr, memoryIO};
  return list;
}

void dd_destroyDisplayList(_ddDisplayList* list) {
  if (list == nullptr) return;
  for (_ddDrawable* chain : {list->head, list->removed}) {
    for (_ddDrawable* d = chain; d != nullptr;) {
      _ddDrawable* next = d->next;
      d->destroy(d);
      d = next;
    }
  }
  list->memoryIO->loggedFree(list, list->memoryIO);
}

_ddDrawable* ddDisplayList_addCharacter(_ddPlayer* player, _ddDisplayList* list, _ddCharacter* character, int depth,
                                        int clipDepth) {
  if (character == nullptr || character->instantiate == nullptr) return nullptr;
  _ddDrawable* drawable = character->instantiate(player, character);
  if (drawable == nullptr) return nullptr;
  drawable->character = character;
  ddDisplayList_addDrawable(player, list, drawable, depth, clipDepth);
  return drawable;
}

void ddDisplayList_addDrawable(_ddPlayer* player, _ddDisplayList* list, _ddDrawable* drawable, int depth,
                               int clipDepth) {
  // The drawable itself may already stand there: it is moved, not retired.
  if (_ddDrawable* existing = ddDisplayList_drawableAtLevel(list, depth); existing == drawable) {
    detach(list, drawable);
  } else if (existing != nullptr) {
    ddDisplayList_removeDrawable(player, list, existing);
  }
  drawable->depth = depth;
  drawable->clipDepth = clipDepth;
  linkByDepth(list, drawable);
  if (clipDepth != -1) {
    maskFollowers(drawable, clipDepth, drawable);
    return;
  }
  for (_ddDrawable* d = drawable->prev; d != nullptr; d = d->prev) {
    if (d->clipDepth != -1 && d->clipDepth > depth) {
      ddDrawable_setMaskDrawable(drawable, d);
      return;
    }
  }
}

void ddDisplayList_removeDrawable(_ddPlayer*, _ddDisplayList* list, _ddDrawable* drawable) {
  if (list == nullptr || drawable == nullptr) return;
  if (drawable->clipDepth != -1) maskFollowers(drawable, drawable->clipDepth, nullptr);
  detach(list, drawable);
  if (drawable->type == ddDrawableClip) reinterpret_cast<_ddDrawClip*>(drawable)->clipFlags |= ddClipRemoved;
  drawable->next = list->removed;
  list->removed = drawable;
}

void ddDisplayList_removeDrawableAtLevel(_ddPlayer* player, _ddDisplayList* list, int depth) {
  if (_ddDrawable* d = ddDisplayList_drawableAtLevel(list, depth); d != nullptr) {
    ddDisplayList_removeDrawable(player, list, d);
  }
}

_ddDrawable* ddDisplayList_drawableAtLevel(const _ddDisplayList* list, int depth) {
  bool forward = true;
  _ddDrawable* d = findNear(list, depth, &forward);
  return d != nullptr && d->depth == depth ? d : nullptr;
}

void ddDisplayList_clearUnmarked(_ddPlayer* player, _ddDisplayList* list) {
  for (_ddDrawable* d = list->head; d != nullptr;) {
    _ddDrawable* next = d->next;
    if ((d->flags & ddDrawableMarked) != 0) {
      d->flags &= ~ddDrawableMarked;
    } else {
      ddDisplayList_removeDrawable(player, list, d);
    }
    d = next;
  }
}

void ddDisplayList_swapDepths(_ddDisplayList* list, int depth1, int depth2) {
  _ddDrawable* first = ddDisplayList_drawableAtLevel(list, depth1);
  _ddDrawable* second = ddDisplayList_drawableAtLevel(list, depth2);
  if (first == nullptr || second == nullptr || first == second) return;
  detach(list, first);
  detach(list, second);
  first->depth = depth2;
  second->depth = depth1;
  linkByDepth(list, first);
  linkByDepth(list, second);
  first->flags |= ddDrawableChanged;
  second->flags |= ddDrawableChanged;
}

void ddDisplayList_getUpdateList(_ddDisplayList* list, _ddUpdateList* updateList, _ddMatrix matrix) {
  list->bounds = ddInvalidRect;
  while (_ddDrawable* d = list->removed) {
    list->removed = d->next;
    if (updateList != nullptr) ddUpdateList_includeRect(updateList, d->bounds);
    d->destroy(d);
  }
  bool masking = false;
  int maskDepth = 0;
  _ddRect maskBounds = ddInvalidRect;
  for (_ddDrawable* d = list->head; d != nullptr; d = d->next) {
    d->getUpdateList(d, updateList, matrix);
    if ((d->flags & ddDrawableChanged) != 0 && updateList != nullptr) ddUpdateList_includeRect(updateList, d->bounds);
    d->flags = 0;
    if (d->clipDepth != -1) {
      masking = true;
      maskDepth = d->clipDepth;
      maskBounds = d->bounds;
    }
    if (masking && d->depth < maskDepth) {
      list->bounds = ddRect_containRect(list->bounds, ddRect_intersectRect(d->bounds, maskBounds));
    } else {
      list->bounds = ddRect_containRect(list->bounds, d->bounds);
      masking = false;
    }
  }
}

void ddDisplayList_drawInImage(_ddDisplayList* list, _ddImage* image, _ddUpdateList* updateList, _ddMatrix matrix,
                               _ddCXform cxform, _ddRect clip) {
  for (_ddDrawable* d = list->tail; d != nullptr; d = d->prev) {
    if (d->clipDepth == -1 && ddRect_intersectsRect(d->bounds, clip)) {
      d->drawInImage(d, image, updateList, matrix, cxform, clip);
    }
  }
}

bool ddDisplayList_hitTest(const _ddDisplayList* list, int32_t x, int32_t y) {
  for (_ddDrawable* d = list->head; d != nullptr; d = d->next) {
    if (ddDrawable_hitTest(d, x, y)) return true;
  }
  return false;
}

void ddDisplayList_setMaskDrawable(_ddDisplayList* list, _ddDrawable* mask) {
  for (_ddDrawable* d = list->head; d != nullptr; d = d->next) ddDrawable_setMaskDrawable(d, mask);
}

void ddDisplayList_unlink(_ddPlayer* player, _ddDisplayList* list, _ddUpdateList* updateList) {
  for (_ddDrawable* d = list->head; d != nullptr; d = d->next) ddDrawable_unlink(player, d, updateList);
}
