// The device rectangles that must be repainted after a change. Rectangles
// that touch are merged as they come in, so the list stays short; an entry
// merged into another stays in place as an empty rectangle until the list
// is cut or cleared.
#pragma once

#include <cstdint>

#include "Image.h"
#include "Rect.h"
#include "player/MemoryIO.h"

struct _ddUpdateList {
  int capacity;
  int count;
  _ddRect* rects;  // [0, count), owned
  _MemoryIO* memoryIO;
};

// Null when memory runs out.
_ddUpdateList* dd_newUpdateList(_MemoryIO* memoryIO);
// Null: nothing.
void dd_destroyUpdateList(_ddUpdateList* list);

// Empties the list; the array stays.
void ddUpdateList_clear(_ddUpdateList* list);
// Merges rect into the first entry it touches, and that entry with the
// later ones it then touches; else appends it. Empty: nothing. False when
// memory runs out to append it.
bool ddUpdateList_includeRect(_ddUpdateList* list, _ddRect rect);
// Keeps, in order and packed to the front, the entries that touch rect,
// each cut to it.
void ddUpdateList_constrainToRect(_ddUpdateList* list, _ddRect rect);
// Rounds every entry outward to whole pixels.
void ddUpdateList_makeIntegerRects(_ddUpdateList* list);
bool ddUpdateList_intersectsRect(const _ddUpdateList* list, _ddRect rect);
// The union of all entries; empty for an empty list.
_ddRect ddUpdateList_containingRect(const _ddUpdateList* list);
// Either output may be null.
void ddUpdateList_getRects(const _ddUpdateList* list, _ddRect** rects, int* count);
// Composites colour under the image within every entry.
void ddUpdateList_fillImageBackground(const _ddUpdateList* list, _ddImage* image, uint32_t colour);
