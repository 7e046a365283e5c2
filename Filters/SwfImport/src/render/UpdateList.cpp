// Update lists: merged repaint rectangles.

#include "UpdateList.h"

_ddUpdateList* dd_newUpdateList(_MemoryIO* memoryIO) {
  auto* list = static_cast<_ddUpdateList*>(memoryIO->loggedMalloc(sizeof(_ddUpdateList), memoryIO));
  // With a capacity of 0 and a null array, the first append goes through the growth step and makes
  // room for four entries.
  if (list != nullptr) *list = _ddUpdateList{0, 0, nullptr, memoryIO};
  return list;
}

void dd_destroyUpdateList(_ddUpdateList* list) {
  if (list == nullptr) return;
  _MemoryIO* io = list->memoryIO;
  io->loggedFree(list->rects, io);
  io->loggedFree(list, io);
}

void ddUpdateList_clear(_ddUpdateList* list) { list->count = 0; }

// Say entries span 0 to 10 and 20 to 30 on the same rows, and 10 to 20 comes in. It touches the
// first, which becomes 0 to 20, then takes in the second at 20 and becomes 0 to 30. The second
// slot is emptied and the count stays 2.
bool ddUpdateList_includeRect(_ddUpdateList* list, _ddRect rect) {
  if (ddRect_isEmpty(rect)) return true;
  for (int j = 0; j < list->count; ++j) {
    if (!ddRect_intersectsRect(list->rects[j], rect)) continue;
    _ddRect merged = ddRect_containRect(list->rects[j], rect);
    // One forward pass: an entry passed over before merged grew is not looked at again, so callers
    // must not count on the entries being disjoint.
    for (int k = j + 1; k < list->count; ++k) {
      if (ddRect_intersectsRect(merged, list->rects[k])) {
        merged = ddRect_containRect(merged, list->rects[k]);
        list->rects[k] = ddInvalidRect;
      }
    }
    list->rects[j] = merged;
    return true;
  }
  if (list->count == list->capacity) {
    _MemoryIO* io = list->memoryIO;
    const int capacity = list->capacity + 4;
    auto* rects = static_cast<_ddRect*>(
        io->loggedRealloc(list->rects, static_cast<unsigned>(capacity * sizeof(_ddRect)), io));
    if (rects == nullptr) return false;
    list->rects = rects;
    list->capacity = capacity;
  }
  list->rects[list->count++] = rect;
  return true;
}

void ddUpdateList_constrainToRect(_ddUpdateList* list, _ddRect rect) {
  int kept = 0;
  for (int i = 0; i < list->count; ++i) {
    // Packing in place works because kept never exceeds i, so no entry is overwritten before it
    // has been read.
    if (ddRect_intersectsRect(list->rects[i], rect)) list->rects[kept++] = ddRect_intersectRect(list->rects[i], rect);
  }
  list->count = kept;
}

// Empty entries are skipped because ddRect_integerRect requires a non-empty rectangle. Rounding
// can make separate entries overlap, and they are not merged again.
void ddUpdateList_makeIntegerRects(_ddUpdateList* list) {
  for (int i = 0; i < list->count; ++i)
    if (!ddRect_isEmpty(list->rects[i])) list->rects[i] = ddRect_integerRect(list->rects[i]);
}

bool ddUpdateList_intersectsRect(const _ddUpdateList* list, _ddRect rect) {
  for (int i = 0; i < list->count; ++i)
    if (ddRect_intersectsRect(list->rects[i], rect)) return true;
  return false;
}

_ddRect ddUpdateList_containingRect(const _ddUpdateList* list) {
  _ddRect all = ddInvalidRect;
  for (int i = 0; i < list->count; ++i) all = ddRect_containRect(all, list->rects[i]);
  return all;
}

// Hands out the list's own array, not a copy. A later includeRect may reallocate it, and entries
// within the count may be empty.
void ddUpdateList_getRects(const _ddUpdateList* list, _ddRect** rects, int* count) {
  if (rects != nullptr) *rects = list->rects;
  if (count != nullptr) *count = list->count;
}

void ddUpdateList_fillImageBackground(const _ddUpdateList* list, _ddImage* image, uint32_t colour) {
  for (int i = 0; i < list->count; ++i) ddImage_blendRect(image, list->rects[i], colour);
}
