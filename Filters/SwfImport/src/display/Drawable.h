// The head every drawable shares: one placed character in a display list,
// with its own matrix, colour transform and device bounds, and the kind's
// update pass, draw pass and destroy function. Kind records start with the
// head, so a `_ddDrawable*` is cast to its kind after looking at `type`.
#pragma once

#include <cstdint>

#include "player/MemoryIO.h"
#include "render/CXform.h"
#include "render/Matrix.h"
#include "render/Rect.h"

struct _ddCharacter;
struct _ddDrawable;
struct _ddImage;
struct _ddPlayer;
struct _ddUpdateList;

enum : int {
  ddDrawableShape = 0,
  ddDrawableMorph = 1,
  ddDrawableButton = 3,
  ddDrawableText = 4,
  ddDrawableClip = 6,
  ddDrawableTextField = 7,
};

enum : int {
  ddDrawableMarked = 0x01,   // placed by the timeline in the frame being shown
  ddDrawableChanged = 0x02,  // its bounds must be repainted
};

// The update list may be null: the pass then only brings geometry up to date.
using ddDrawableUpdateFunc = void (*)(_ddDrawable* drawable, _ddUpdateList* updateList, _ddMatrix parentMatrix);
using ddDrawableDrawFunc = void (*)(_ddDrawable* drawable, _ddImage* image, _ddUpdateList* updateList,
                                    _ddMatrix parentMatrix, _ddCXform parentCXform, _ddRect clip);
using ddDrawableDestroyFunc = void (*)(_ddDrawable* drawable);

struct _ddDrawable {
  int type;
  _ddCharacter* character;  // the dictionary's
  ddDrawableUpdateFunc getUpdateList;
  ddDrawableDrawFunc drawInImage;
  ddDrawableDestroyFunc destroy;
  int flags;
  int depth;
  int clipDepth;      // -1: ordinary; else a mask for the depths above it below this
  _ddDrawable* next;  // also links the removed list
  _ddDrawable* prev;
  _ddMatrix matrix;  // relative to the parent
  _ddRect bounds;    // device bounds from the last update pass
  _ddCXform cxform;
  uint8_t* maskBuffer;       // the player's, 2048 bytes
  uint32_t* scanlineBuffer;  // the player's, 2048 words
  _MemoryIO* memoryIO;
};

// Sets the head of a kind record just allocated: unlinked, identity
// transforms, empty bounds.
void ddDrawable_init(_ddDrawable* drawable, int type, _MemoryIO* memoryIO, uint8_t* maskBuffer,
                     uint32_t* scanlineBuffer, ddDrawableUpdateFunc update, ddDrawableDrawFunc draw,
                     ddDrawableDestroyFunc destroy);

// Chain links next to d.
void ddDrawable_linkDrawableAfter(_ddDrawable* d, _ddDrawable* newDrawable);
void ddDrawable_linkDrawableBefore(_ddDrawable* newDrawable, _ddDrawable* d);
// newDrawable takes old's place between old's neighbours; old keeps its links.
void ddDrawable_replace(_ddDrawable* old, _ddDrawable* newDrawable);

_ddMatrix ddDrawable_getMatrix(const _ddDrawable* d);
void ddDrawable_setMatrix(_ddDrawable* d, _ddMatrix matrix);
_ddCXform ddDrawable_getCXform(const _ddDrawable* d);
// An unchanged transform changes nothing; a new one marks d changed. The
// timelines pass fromTimeline 1, scripts 0.
void ddDrawable_setCXform(_ddDrawable* d, _ddCXform cxform, int fromTimeline);
// x, y in device units; kinds without a hit test are never hit.
bool ddDrawable_hitTest(_ddDrawable* d, int32_t x, int32_t y);
// Only shapes can be masks: a mask of another kind is ignored. Null clears
// the mask. Kinds that are not drawn through a shape instance ignore masks.
void ddDrawable_setMaskDrawable(_ddDrawable* d, _ddDrawable* mask);
// d leaves the stage: its area is repainted.
void ddDrawable_unlink(_ddPlayer* player, _ddDrawable* d, _ddUpdateList* updateList);
