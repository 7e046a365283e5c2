// The drawables of one clip or button, a chain in strictly increasing depth,
// and the two passes over it: the update pass, which brings geometry up to
// date and collects what must be repainted, and the draw pass, which paints
// top-most first. Drawables taken out wait on the removed list until the
// next update pass has repainted their area.
#pragma once

#include "display/Drawable.h"

struct _ddDisplayList {
  _ddRect bounds;        // the children's, each cut to its mask, from the last update pass
  _ddDrawable* head;     // lowest depth
  _ddDrawable* tail;     // highest depth
  _ddDrawable* removed;  // linked through next
  _MemoryIO* memoryIO;
};

// An empty list; null when memory runs out.
_ddDisplayList* dd_newDisplayList(_MemoryIO* memoryIO);
// Destroys the chain and the drawables still waiting on the removed list,
// then the list. Null: nothing.
void dd_destroyDisplayList(_ddDisplayList* list);

// The character's drawable, added at depth; null when the character has no
// drawable or memory runs out.
_ddDrawable* ddDisplayList_addCharacter(_ddPlayer* player, _ddDisplayList* list, _ddCharacter* character, int depth,
                                        int clipDepth);
// A drawable already at depth is removed first. Masks are linked both ways:
// an ordinary drawable takes the nearest mask below it that covers its depth;
// a mask covers the drawables above it up to its clip depth.
void ddDisplayList_addDrawable(_ddPlayer* player, _ddDisplayList* list, _ddDrawable* drawable, int depth,
                               int clipDepth);
// Takes drawable out of the chain onto the removed list, clearing the masks
// it gave. Null list or drawable: nothing.
void ddDisplayList_removeDrawable(_ddPlayer* player, _ddDisplayList* list, _ddDrawable* drawable);
void ddDisplayList_removeDrawableAtLevel(_ddPlayer* player, _ddDisplayList* list, int depth);
// The drawable at exactly depth, or null.
_ddDrawable* ddDisplayList_drawableAtLevel(const _ddDisplayList* list, int depth);
// Unmarks the marked drawables and removes the others.
void ddDisplayList_clearUnmarked(_ddPlayer* player, _ddDisplayList* list);
// Exchanges the drawables at the two depths, places and depths, and marks
// both changed; nothing when either depth is empty.
void ddDisplayList_swapDepths(_ddDisplayList* list, int depth1, int depth2);

// Disposes the removed drawables after adding their areas to updateList,
// runs every drawable's update pass, adds the areas of the changed ones and
// clears their flags. updateList may be null.
void ddDisplayList_getUpdateList(_ddDisplayList* list, _ddUpdateList* updateList, _ddMatrix matrix);
// Draws, from the top-most down, every drawable that is not a mask and whose
// bounds touch clip.
void ddDisplayList_drawInImage(_ddDisplayList* list, _ddImage* image, _ddUpdateList* updateList, _ddMatrix matrix,
                               _ddCXform cxform, _ddRect clip);
bool ddDisplayList_hitTest(const _ddDisplayList* list, int32_t x, int32_t y);
void ddDisplayList_setMaskDrawable(_ddDisplayList* list, _ddDrawable* mask);
void ddDisplayList_unlink(_ddPlayer* player, _ddDisplayList* list, _ddUpdateList* updateList);
