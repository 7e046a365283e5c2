#include "display/Drawable.h"

#include "display/DisplayList.h"
#include "display/DrawButton.h"
#include "display/DrawClip.h"
#include "display/DrawShape.h"
#include "display/DrawText.h"
#include "render/UpdateList.h"

void ddDrawable_init(_ddDrawable* drawable, int type, _MemoryIO* memoryIO, uint8_t* maskBuffer,
                     uint32_t* scanlineBuffer, ddDrawableUpdateFunc update, ddDrawableDrawFunc draw,
                     ddDrawableDestroyFunc destroy) {
  *drawable = _ddDrawable{};
  drawable->type = type;
  drawable->getUpdateList = update;
  drawable->drawInImage = draw;
  drawable->destroy = destroy;
  drawable->clipDepth = -1;
  drawable->matrix = ddIdentityMatrix;
  drawable->bounds = ddInvalidRect;
  drawable->cxform = ddEmptyCXform;
  drawable->maskBuffer = maskBuffer;
  drawable->scanlineBuffer = scanlineBuffer;
  drawable->memoryIO = memoryIO;
}

void ddDrawable_linkDrawableAfter(_ddDrawable* d, _ddDrawable* newDrawable) {
  newDrawable->prev = d;
  newDrawable->next = d->next;
  if (d->next != nullptr) d->next->prev = newDrawable;
  d->next = newDrawable;
}

void ddDrawable_linkDrawableBefore(_ddDrawable* newDrawable, _ddDrawable* d) {
  newDrawable->next = d;
  newDrawable->prev = d->prev;
  if (d->prev != nullptr) d->prev->next = newDrawable;
  d->prev = newDrawable;
}

void ddDrawable_replace(_ddDrawable* old, _ddDrawable* newDrawable) {
  newDrawable->prev = old->prev;
  newDrawable->next = old->next;
  if (old->prev != nullptr) old->prev->next = newDrawable;
  if (old->next != nullptr) old->next->prev = newDrawable;
}

_ddMatrix ddDrawable_getMatrix(const _ddDrawable* d) { return d->matrix; }

void ddDrawable_setMatrix(_ddDrawable* d, _ddMatrix matrix) {
  if (d->type != ddDrawableClip) {
    d->matrix = matrix;
    return;
  }
  auto* clip = reinterpret_cast<_ddDrawClip*>(d);
  if ((clip->clipFlags & ddClipTimelineControl) == 0) return;
  d->matrix = matrix;
  ddDrawClip_recalcMatrices(clip);
}

_ddCXform ddDrawable_getCXform(const _ddDrawable* d) { return d->cxform; }

void ddDrawable_setCXform(_ddDrawable* d, _ddCXform cxform, int fromTimeline) {
  if (fromTimeline != 0 && d->type == ddDrawableClip &&
      (reinterpret_cast<_ddDrawClip*>(d)->clipFlags & ddClipTimelineControl) == 0) {
    return;
  }
  if (ddCXform_equals(d->cxform, cxform)) return;
  d->cxform = cxform;
  d->flags |= ddDrawableChanged;
}

bool ddDrawable_hitTest(_ddDrawable* d, int32_t x, int32_t y) {
  switch (d->type) {
    case ddDrawableShape:
      return ddDrawShape_hitTest(reinterpret_cast<_ddDrawShape*>(d), x, y);
    case ddDrawableText:
      return ddDrawText_hitTest(reinterpret_cast<_ddDrawText*>(d), x, y);
    case ddDrawableButton:
      return ddDrawButton_hitTest(reinterpret_cast<_ddDrawButton*>(d), x, y);
    case ddDrawableClip:
      return ddDrawClip_hitTest(reinterpret_cast<_ddDrawClip*>(d), x, y);
    default:
      return false;
  }
}

void ddDrawable_setMaskDrawable(_ddDrawable* d, _ddDrawable* mask) {
  if (mask != nullptr && mask->type != ddDrawableShape) return;
  if (d->type == ddDrawableClip) {
    ddDrawClip_setMaskShape(reinterpret_cast<_ddDrawClip*>(d), mask);
  } else if (d->type == ddDrawableShape) {
    ddShapeInstance_setMaskShape(reinterpret_cast<_ddDrawShape*>(d)->shapeInstance,
                                 mask != nullptr ? reinterpret_cast<_ddDrawShape*>(mask)->shapeInstance : nullptr);
  }
}

void ddDrawable_unlink(_ddPlayer* player, _ddDrawable* d, _ddUpdateList* updateList) {
  if (d->type == ddDrawableClip) {
    ddDrawClip_unlink(player, reinterpret_cast<_ddDrawClip*>(d), updateList);
    return;
  }
  if (d->type == ddDrawableButton) ddDrawButton_unlink(player, reinterpret_cast<_ddDrawButton*>(d), updateList);
  if (updateList != nullptr) ddUpdateList_includeRect(updateList, d->bounds);
}
