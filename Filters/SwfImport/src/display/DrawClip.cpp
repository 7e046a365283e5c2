#include "display/DrawClip.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "action/ActionFunction.h"
#include "action/ActionMovieClip.h"
#include "display/DisplayList.h"
#include "display/DrawButton.h"
#include "movie/Character.h"
#include "movie/MovieClip.h"
#include "movie/Timeline.h"
#include "movie/TimelineDisplay.h"
#include "player/DrawTextField.h"
#include "player/Player.h"
#include "render/Image.h"
#include "render/UpdateList.h"

namespace {

void updateHook(_ddDrawable* d, _ddUpdateList* updateList, _ddMatrix matrix) {
  ddDrawClip_getUpdateList(reinterpret_cast<_ddDrawClip*>(d), updateList, matrix);
}

void drawHook(_ddDrawable* d, _ddImage* image, _ddUpdateList* updateList, _ddMatrix matrix, _ddCXform cxform,
              _ddRect clipRect) {
  ddDrawClip_drawInImage(reinterpret_cast<_ddDrawClip*>(d), image, updateList, matrix, cxform, clipRect);
}

void destroyHook(_ddDrawable* d) { dd_destroyDrawClip(reinterpret_cast<_ddDrawClip*>(d)); }

// A script's number as a coordinate: saturated, NaN as 0.
int32_t toCoordinate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// A script may set any scale: its factor in 1/1024 saturates as a
// coordinate does.
int32_t scaleFactor(float scale) { return toCoordinate(std::floor(1024.0 * scale + 0.5)); }

// The matrix the passes hand the display list: scaled, then rotated.
_ddMatrix passMatrix(const _ddDrawClip* clip, _ddMatrix matrix) {
  _ddMatrix m = ddMatrix_multiply(matrix, clip->parent.matrix);
  m = ddMatrix_scale(m, scaleFactor(clip->xScale), scaleFactor(clip->yScale));
  return ddMatrix_rotate(m, clip->rotation);
}

bool draws(const _ddDrawClip* clip) { return (clip->clipFlags & ddClipVisible) != 0 && clip->displayList != nullptr; }

_ddDrawClip* newClip(_ddPlayer* player, _ddMovieClip* movieClip, int flags) {
  _MemoryIO* io = player->memoryIO;
  auto* clip = static_cast<_ddDrawClip*>(io->loggedMalloc(sizeof(_ddDrawClip), io));
  if (clip == nullptr) return nullptr;
  *clip = _ddDrawClip{};
  ddDrawable_init(&clip->parent, ddDrawableClip, io, player->maskBuffer, player->scanlineBuffer, updateHook, drawHook,
                  destroyHook);
  clip->parent.character = movieClip != nullptr ? &movieClip->parent : nullptr;
  clip->movieClip = movieClip;
  clip->clipFlags = flags;
  clip->xScale = clip->yScale = 1.0F;
  clip->globalMatrix = clip->inverseGlobalMatrix = ddEmptyMatrix;
  clip->player = player;
  clip->displayList = dd_newDisplayList(io);
  _ddActionMovieClip* object = clip->displayList != nullptr ? dd_newActionMovieClip(player, clip) : nullptr;
  if (object == nullptr) {
    dd_destroyDisplayList(clip->displayList);
    io->loggedFree(clip, io);
    return nullptr;
  }
  clip->actionObject = &object->head;
  ddPlayer_addActiveClip(player, &clip->parent);
  return clip;
}

_ddActionMovieClip* scriptObject(const _ddDrawClip* clip) {
  return reinterpret_cast<_ddActionMovieClip*>(clip->actionObject);
}

// The clip's object loses its clip and its place among the parent's
// properties; scripts may keep it.
void releaseScriptObject(_ddDrawClip* clip) {
  _ddActionMovieClip* object = scriptObject(clip);
  if (object == nullptr) return;
  if (clip->parentClip != nullptr) ddActionMovieClip_detachChild(scriptObject(clip->parentClip), object);
  ddActionMovieClip_releaseMovieClip(object);
  clip->actionObject = nullptr;
  ddActionObject_release(&object->head);
}

// Names a new child clip and binds its object into the clip's.
void adoptChild(_ddDrawClip* clip, _ddDrawClip* child, int depth, const char* name) {
  _MemoryIO* io = clip->parent.memoryIO;
  char generated[16];
  if (name == nullptr) {
    std::snprintf(generated, sizeof generated, "instance%i", depth);
    name = generated;
  }
  child->parentClip = clip;
  ddActionMovieClip_setName(scriptObject(child), io->loggedStrdup(name, io));
  ddActionMovieClip_addChild(scriptObject(clip), scriptObject(child));
}

// A script sets a property: the timeline no longer moves or tints the clip.
void takeOver(_ddDrawClip* clip) { clip->clipFlags &= ~ddClipTimelineControl; }

double matrixXScale(const _ddMatrix& m) { return std::hypot(m.a / 1024.0, m.c / 1024.0); }
double matrixYScale(const _ddMatrix& m) { return std::hypot(m.b / 1024.0, m.d / 1024.0); }

void showCurrentFrame(_ddPlayer* player, _ddDrawClip* clip) {
  if (clip->movieClip == nullptr) return;
  ddTimeline_updateClipDisplay(player, clip->movieClip->timeline, clip);
  ddTimeline_scheduleActions(player, clip->movieClip->timeline, clip, clip->currentFrame);
}

}  // namespace

_ddDrawClip* dd_newDrawClip(_ddPlayer* player, _ddMovieClip* movieClip) {
  return newClip(player, movieClip, ddClipPlaying | ddClipVisible | ddClipTimelineControl);
}

_ddDrawClip* dd_newDrawClip_empty(_ddPlayer* player) { return newClip(player, nullptr, ddClipVisible); }

void dd_destroyDrawClip(_ddDrawClip* clip) {
  if (clip == nullptr) return;
  _MemoryIO* io = clip->parent.memoryIO;
  dd_destroyDisplayList(clip->displayList);
  if (clip->player != nullptr) ddPlayer_forgetClip(clip->player, clip);
  releaseScriptObject(clip);
  io->loggedFree(clip, io);
}

_ddDrawClip* ddDrawClip_duplicate(_ddPlayer* player, _ddDrawClip* clip) {
  return clip->movieClip != nullptr ? dd_newDrawClip(player, clip->movieClip) : dd_newDrawClip_empty(player);
}

void ddDrawClip_recalcMatrices(_ddDrawClip* clip) {
  _ddMatrix g = clip->parentClip != nullptr ? ddMatrix_multiply(clip->parentClip->globalMatrix, clip->parent.matrix)
                                            : clip->parent.matrix;
  g = ddMatrix_rotate(g, clip->rotation);
  g = ddMatrix_scale(g, scaleFactor(clip->xScale), scaleFactor(clip->yScale));
  clip->globalMatrix = g;
  clip->inverseGlobalMatrix = ddMatrix_invert(g);
}

void ddDrawClip_getUpdateList(_ddDrawClip* clip, _ddUpdateList* updateList, _ddMatrix matrix) {
  ddDrawClip_recalcMatrices(clip);
  clip->clipFlags &= ~ddClipStepped;
  if (!draws(clip)) {
    clip->parent.bounds = ddInvalidRect;
    return;
  }
  ddDisplayList_getUpdateList(clip->displayList, updateList, passMatrix(clip, matrix));
  clip->parent.bounds = clip->displayList->bounds;
}

void ddDrawClip_drawInImage(_ddDrawClip* clip, _ddImage* image, _ddUpdateList* updateList, _ddMatrix matrix,
                            _ddCXform cxform, _ddRect clipRect) {
  if (!draws(clip)) return;
  ddDisplayList_drawInImage(clip->displayList, image, updateList, passMatrix(clip, matrix),
                            ddCXform_compose(cxform, clip->parent.cxform), clipRect);
}

void ddDrawClip_renderInImage(_ddDrawClip* clip, _ddImage* image, uint32_t background) {
  _MemoryIO* io = clip->parent.memoryIO;
  _ddUpdateList* updates = dd_newUpdateList(io);
  if (updates == nullptr) return;
  const _ddRect whole = dd_makeRect(0, image->width * 1024, 0, image->height * 1024);
  ddUpdateList_includeRect(updates, whole);
  ddDrawClip_getUpdateList(clip, updates, ddIdentityMatrix);
  if ((clip->parent.flags & ddDrawableChanged) != 0) ddUpdateList_includeRect(updates, clip->parent.bounds);
  clip->parent.flags = 0;
  ddDrawClip_drawInImage(clip, image, updates, ddIdentityMatrix, ddEmptyCXform, whole);
  ddImage_blendRect(image, whole, background);
  dd_destroyUpdateList(updates);
}

bool ddDrawClip_hitTest(_ddDrawClip* clip, int32_t x, int32_t y) {
  return clip->displayList != nullptr && ddDisplayList_hitTest(clip->displayList, x, y);
}

_ddDrawButton* ddDrawClip_findButton(_ddDrawClip* clip, int32_t x, int32_t y) {
  for (_ddDrawable* d = clip->displayList->tail; d != nullptr; d = d->prev) {
    if (d->type == ddDrawableClip) {
      if (_ddDrawButton* found = ddDrawClip_findButton(reinterpret_cast<_ddDrawClip*>(d), x, y)) return found;
    } else if (d->type == ddDrawableButton && ddDrawButton_hitTest(reinterpret_cast<_ddDrawButton*>(d), x, y)) {
      return reinterpret_cast<_ddDrawButton*>(d);
    }
  }
  return nullptr;
}

void ddDrawClip_swapDepths(_ddDrawClip* clip, int depth) {
  if (clip->parentClip != nullptr) ddDisplayList_swapDepths(clip->parentClip->displayList, clip->parent.depth, depth);
}

void ddDrawClip_setMaskShape(_ddDrawClip* clip, _ddDrawable* mask) {
  ddDisplayList_setMaskDrawable(clip->displayList, mask);
}

void ddDrawClip_unlink(_ddPlayer* player, _ddDrawClip* clip, _ddUpdateList* updateList) {
  ddDisplayList_unlink(player, clip->displayList, updateList);
}

void ddDrawClip_advancePlayhead(_ddPlayer*, _ddDrawClip* clip) {
  if ((clip->clipFlags & ddClipPlaying) == 0 || clip->movieClip == nullptr) return;
  if ((clip->clipFlags & ddClipStarted) != 0) ++clip->currentFrame;
  if (clip->movieClip->nFrames == 1) clip->clipFlags |= ddClipStopRequested;
  if (clip->currentFrame >= clip->movieClip->nFrames) clip->currentFrame = 0;
}

void ddDrawClip_step(_ddPlayer* player, _ddDrawClip* clip) {
  if ((clip->clipFlags & ddClipStepped) != 0) return;
  clip->clipFlags |= ddClipStepped;
  if ((clip->clipFlags & ddClipStarted) == 0) {
    if (clip->onLoadAction != nullptr) ddPlayer_addFrameAction(player, clip->onLoadAction, clip->actionObject);
    clip->clipFlags |= ddClipStarted;
  }
  showCurrentFrame(player, clip);
}

void ddDrawClip_gotoFrame(_ddPlayer* player, _ddDrawClip* clip, int frame) {
  if (frame == clip->currentFrame || clip->movieClip == nullptr) return;
  if (frame < 0 || frame >= clip->movieClip->framesLoaded) frame = 0;
  clip->currentFrame = frame;
  showCurrentFrame(player, clip);
}

void ddDrawClip_gotoFrameLabel(_ddPlayer* player, _ddDrawClip* clip, const char* label) {
  if (clip->movieClip == nullptr) return;
  ddDrawClip_gotoFrame(player, clip, ddMovieClip_findFrameLabel(clip->movieClip, label));
}

void ddDrawClip_nextFrame(_ddPlayer* player, _ddDrawClip* clip) {
  ddDrawClip_gotoFrame(player, clip, clip->currentFrame + 1);
  if ((clip->clipFlags & ddClipPlaying) != 0) clip->clipFlags |= ddClipStopRequested;
}

void ddDrawClip_prevFrame(_ddPlayer* player, _ddDrawClip* clip) {
  ddDrawClip_gotoFrame(player, clip, clip->currentFrame - 1);
  if ((clip->clipFlags & ddClipPlaying) != 0) clip->clipFlags |= ddClipStopRequested;
}

void ddDrawClip_play(_ddPlayer* player, _ddDrawClip* clip) {
  if ((clip->clipFlags & ddClipPlaying) != 0) {
    clip->clipFlags &= ~ddClipStopRequested;
    return;
  }
  clip->clipFlags &= ~(ddClipStopRequested | ddClipStepped);
  clip->clipFlags |= ddClipPlaying;
  ddPlayer_addActiveClip(player, &clip->parent);
}

void ddDrawClip_stop(_ddPlayer*, _ddDrawClip* clip) {
  if ((clip->clipFlags & ddClipPlaying) != 0) clip->clipFlags |= ddClipStopRequested;
}

int ddDrawClip_nestingLevel(const _ddDrawClip* clip) {
  int level = 0;
  for (const _ddDrawClip* above = clip->parentClip; above != nullptr && level <= ddMaxClipNesting;
       above = above->parentClip) {
    ++level;
  }
  return level;
}

bool ddDrawClip_isTooDeepForClips(const _ddDrawClip* clip) {
  return clip != nullptr && ddDrawClip_nestingLevel(clip) >= ddMaxClipNesting;
}

_ddDrawable* ddDrawClip_addDisplayItem(_ddPlayer* player, _ddDrawClip* clip, _ddCharacter* character, int depth,
                                       const char* name, int clipDepth) {
  if (character == nullptr) return nullptr;
  if (character->type == ddCharacterMovieClip && ddDrawClip_isTooDeepForClips(clip)) return nullptr;
  _ddDrawable* d = ddDisplayList_addCharacter(player, clip->displayList, character, depth, clipDepth);
  if (d == nullptr) return nullptr;
  if (d->type == ddDrawableButton) ddDrawButton_setParentClip(reinterpret_cast<_ddDrawButton*>(d), clip);
  if (d->type == ddDrawableTextField)
    ddActionMovieClip_addTextField(scriptObject(clip), reinterpret_cast<_ddDrawTextField*>(d));
  if (d->type == ddDrawableClip) adoptChild(clip, reinterpret_cast<_ddDrawClip*>(d), depth, name);
  return d;
}

_ddDrawClip* ddDrawClip_duplicateClip(_ddPlayer* player, _ddDrawClip* source, _ddDrawClip* parent, int depth,
                                      const char* name) {
  if (source->movieClip == nullptr) return nullptr;
  _ddDrawable* d = ddDrawClip_addDisplayItem(player, parent, &source->movieClip->parent, depth, name, -1);
  if (d == nullptr || d->type != ddDrawableClip) return nullptr;
  auto* copy = reinterpret_cast<_ddDrawClip*>(d);
  copy->onLoadAction = source->onLoadAction;
  copy->parent.matrix = source->parent.matrix;
  copy->parent.bounds = source->parent.bounds;
  copy->parent.cxform = source->parent.cxform;
  ddDrawClip_recalcMatrices(copy);
  ddDrawClip_step(player, copy);
  return copy;
}

void ddDrawClip_scheduleClipActions(_ddPlayer* player, _ddDrawClip* clip, const char* name) {
  if (clip->actionObject != nullptr) {
    _ddActionFunction* function = ddActionObject_getFunctionNamed(clip->actionObject, name, player->actionClasses);
    if (function != nullptr) {
      ddPlayer_addFrameFunction(player, function, clip->actionObject);
      ddActionObject_release(&function->head);
    }
  }
  for (_ddDrawable* d = clip->displayList->head; d != nullptr; d = d->next)
    if (d->type == ddDrawableClip) ddDrawClip_scheduleClipActions(player, reinterpret_cast<_ddDrawClip*>(d), name);
}

void ddDrawClip_setOnLoadAction(_ddDrawClip* clip, _ddAction* action) { clip->onLoadAction = action; }

_ddMovieClip* ddDrawClip_getMovieClip(const _ddDrawClip* clip) { return clip->movieClip; }

double ddDrawClip_getX(const _ddDrawClip* clip) { return clip->parent.matrix.dx; }
double ddDrawClip_getY(const _ddDrawClip* clip) { return clip->parent.matrix.dy; }

void ddDrawClip_setX(_ddDrawClip* clip, double x) {
  takeOver(clip);
  clip->parent.matrix.dx = toCoordinate(x);
  ddDrawClip_recalcMatrices(clip);
}

void ddDrawClip_setY(_ddDrawClip* clip, double y) {
  takeOver(clip);
  clip->parent.matrix.dy = toCoordinate(y);
  ddDrawClip_recalcMatrices(clip);
}

void ddDrawClip_setXY(_ddDrawClip* clip, double x, double y) {
  takeOver(clip);
  clip->parent.matrix.dx = toCoordinate(x);
  clip->parent.matrix.dy = toCoordinate(y);
  ddDrawClip_recalcMatrices(clip);
}

void ddDrawClip_displaceXY(_ddDrawClip* clip, int32_t dx, int32_t dy) {
  ddDrawClip_setXY(clip, static_cast<double>(clip->parent.matrix.dx) + dx,
                   static_cast<double>(clip->parent.matrix.dy) + dy);
}

double ddDrawClip_getRotation(const _ddDrawClip* clip) {
  return std::atan2(clip->parent.matrix.c, clip->parent.matrix.a) + clip->rotation;
}

void ddDrawClip_setRotation(_ddDrawClip* clip, double radians) {
  takeOver(clip);
  clip->rotation = static_cast<float>(radians - std::atan2(clip->parent.matrix.c, clip->parent.matrix.a));
  ddDrawClip_recalcMatrices(clip);
}

double ddDrawClip_getXScale(const _ddDrawClip* clip) { return matrixXScale(clip->parent.matrix) * clip->xScale; }
double ddDrawClip_getYScale(const _ddDrawClip* clip) { return matrixYScale(clip->parent.matrix) * clip->yScale; }

void ddDrawClip_setXScale(_ddDrawClip* clip, double scale) {
  takeOver(clip);
  const double own = matrixXScale(clip->parent.matrix);
  // A placement squashed to nothing has no scale to divide by.
  clip->xScale = static_cast<float>(own != 0 ? scale / own : 0);
  ddDrawClip_recalcMatrices(clip);
}

void ddDrawClip_setYScale(_ddDrawClip* clip, double scale) {
  takeOver(clip);
  const double own = matrixYScale(clip->parent.matrix);
  clip->yScale = static_cast<float>(own != 0 ? scale / own : 0);
  ddDrawClip_recalcMatrices(clip);
}

double ddDrawClip_getWidth(const _ddDrawClip* clip) { return ddRect_getWidth(clip->parent.bounds); }
double ddDrawClip_getHeight(const _ddDrawClip* clip) { return ddRect_getHeight(clip->parent.bounds); }

void ddDrawClip_setWidth(_ddDrawClip* clip, double width) {
  takeOver(clip);
  if (const double current = ddDrawClip_getWidth(clip); current != 0) ddDrawClip_setXScale(clip, width / current);
}

void ddDrawClip_setHeight(_ddDrawClip* clip, double height) {
  takeOver(clip);
  if (const double current = ddDrawClip_getHeight(clip); current != 0) ddDrawClip_setYScale(clip, height / current);
}

double ddDrawClip_getAlpha(const _ddDrawClip* clip) { return clip->parent.cxform.aMult / 255.0; }

void ddDrawClip_setAlpha(_ddDrawClip* clip, double alpha) {
  takeOver(clip);
  // Saturated: the multiplier is 16 bits.
  const double m = std::rint(alpha * 255);
  clip->parent.cxform.aMult = static_cast<int16_t>(m > 32767 ? 32767 : m < -32768 ? -32768 : m);
  clip->parent.flags |= ddDrawableChanged;
}

bool ddDrawClip_isVisible(const _ddDrawClip* clip) { return (clip->clipFlags & ddClipVisible) != 0; }

void ddDrawClip_setVisible(_ddDrawClip* clip, bool visible) {
  takeOver(clip);
  clip->clipFlags = visible ? clip->clipFlags | ddClipVisible : clip->clipFlags & ~ddClipVisible;
  clip->parent.flags |= ddDrawableChanged;
}

int ddDrawClip_getCurrentFrame(const _ddDrawClip* clip) { return clip->currentFrame; }

int ddDrawClip_getTotalFrames(const _ddDrawClip* clip) {
  return clip->movieClip != nullptr ? clip->movieClip->nFrames : 0;
}

int ddDrawClip_getFramesLoaded(const _ddDrawClip* clip) {
  return clip->movieClip != nullptr ? ddMovieClip_getFramesLoaded(clip->movieClip) : 0;
}

int ddDrawClip_getBytesLoaded(const _ddDrawClip* clip) {
  return clip->movieClip != nullptr ? ddMovieClip_getBytesLoaded(clip->movieClip) : 0;
}

int ddDrawClip_getBytesTotal(const _ddDrawClip* clip) {
  return clip->movieClip != nullptr ? ddMovieClip_getBytesTotal(clip->movieClip) : 0;
}

double ddDrawClip_getXMouse(const _ddPlayer* player, const _ddDrawClip* clip) {
  int32_t x = player->mouseX, y = player->mouseY;
  ddDrawClip_globalToLocal(clip, &x, &y);
  return x;
}

double ddDrawClip_getYMouse(const _ddPlayer* player, const _ddDrawClip* clip) {
  int32_t x = player->mouseX, y = player->mouseY;
  ddDrawClip_globalToLocal(clip, &x, &y);
  return y;
}

void ddDrawClip_localToGlobal(const _ddDrawClip* clip, int32_t* x, int32_t* y) {
  ddMatrix_apply(clip->globalMatrix, x, y);
}

void ddDrawClip_globalToLocal(const _ddDrawClip* clip, int32_t* x, int32_t* y) {
  ddMatrix_apply(clip->inverseGlobalMatrix, x, y);
}
