// The drawable of a playing movie clip: its own display list and frame
// counter, the transform properties scripts read and write on top of the
// placement matrix, and the matrices between the clip's space and the
// device.
#pragma once

#include "display/Drawable.h"

struct _ddAction;
struct _ddDrawButton;
struct _ddActionObject;
struct _ddDisplayList;
struct _ddMovieClip;

enum : int {
  ddClipPlaying = 0x01,
  ddClipStopRequested = 0x02,
  ddClipVisible = 0x04,
  ddClipTimelineControl = 0x08,  // cleared once a script sets a transform property
  ddClipStarted = 0x10,
  ddClipStepped = 0x20,  // in the current frame; cleared by the update pass
  ddClipRemoved = 0x40,
};

struct _ddDrawClip {
  _ddDrawable parent;
  _ddMovieClip* movieClip;  // null for an empty clip
  int currentFrame;
  int clipFlags;
  float xScale, yScale;
  float rotation;          // radians
  _ddMatrix globalMatrix;  // clip space to device units
  _ddMatrix inverseGlobalMatrix;
  _ddDisplayList* displayList;  // owned
  _ddDrawClip* parentClip;
  _ddActionObject* actionObject;  // the script object; null until the MovieClip class makes one
  char* name;                     // owned instance name
  _ddAction* onLoadAction;
};

// Null when memory runs out.
_ddDrawClip* dd_newDrawClip(_ddPlayer* player, _ddMovieClip* movieClip);
_ddDrawClip* dd_newDrawClip_empty(_ddPlayer* player);
void dd_destroyDrawClip(_ddDrawClip* clip);

void ddDrawClip_getUpdateList(_ddDrawClip* clip, _ddUpdateList* updateList, _ddMatrix matrix);
void ddDrawClip_drawInImage(_ddDrawClip* clip, _ddImage* image, _ddUpdateList* updateList, _ddMatrix matrix,
                            _ddCXform cxform, _ddRect clipRect);
// The clip alone into the whole image over background (0xRRGGBBAA).
void ddDrawClip_renderInImage(_ddDrawClip* clip, _ddImage* image, uint32_t background);
bool ddDrawClip_hitTest(_ddDrawClip* clip, int32_t x, int32_t y);
// The top-most button under the device point, nested clips searched too;
// null when none.
_ddDrawButton* ddDrawClip_findButton(_ddDrawClip* clip, int32_t x, int32_t y);
// Exchanges the clip's depth with depth in its parent's display list;
// nothing without a parent.
void ddDrawClip_swapDepths(_ddDrawClip* clip, int depth);
// The mask goes to every drawable of the clip's display list.
void ddDrawClip_setMaskShape(_ddDrawClip* clip, _ddDrawable* mask);
// The clip leaves the stage: its display list's areas are repainted.
void ddDrawClip_unlink(_ddPlayer* player, _ddDrawClip* clip, _ddUpdateList* updateList);
void ddDrawClip_recalcMatrices(_ddDrawClip* clip);

// Frame control.
void ddDrawClip_advancePlayhead(_ddPlayer* player, _ddDrawClip* clip);
void ddDrawClip_step(_ddPlayer* player, _ddDrawClip* clip);
void ddDrawClip_gotoFrame(_ddPlayer* player, _ddDrawClip* clip, int frame);
void ddDrawClip_gotoFrameLabel(_ddPlayer* player, _ddDrawClip* clip, const char* label);
void ddDrawClip_nextFrame(_ddPlayer* player, _ddDrawClip* clip);
void ddDrawClip_prevFrame(_ddPlayer* player, _ddDrawClip* clip);
void ddDrawClip_play(_ddPlayer* player, _ddDrawClip* clip);
void ddDrawClip_stop(_ddPlayer* player, _ddDrawClip* clip);

// A child at depth; a new clip gets name (or "instance<depth>") and this
// clip as parent. Null for no character or when it cannot be made.
_ddDrawable* ddDrawClip_addDisplayItem(_ddPlayer* player, _ddDrawClip* clip, _ddCharacter* character, int depth,
                                       const char* name, int clipDepth);
void ddDrawClip_setOnLoadAction(_ddDrawClip* clip, _ddAction* action);
_ddMovieClip* ddDrawClip_getMovieClip(const _ddDrawClip* clip);

// Properties. Every setter takes the transform over from the timeline.
double ddDrawClip_getX(const _ddDrawClip* clip);
void ddDrawClip_setX(_ddDrawClip* clip, double x);
double ddDrawClip_getY(const _ddDrawClip* clip);
void ddDrawClip_setY(_ddDrawClip* clip, double y);
double ddDrawClip_getRotation(const _ddDrawClip* clip);
void ddDrawClip_setRotation(_ddDrawClip* clip, double radians);
double ddDrawClip_getXScale(const _ddDrawClip* clip);
void ddDrawClip_setXScale(_ddDrawClip* clip, double scale);
double ddDrawClip_getYScale(const _ddDrawClip* clip);
void ddDrawClip_setYScale(_ddDrawClip* clip, double scale);
double ddDrawClip_getWidth(const _ddDrawClip* clip);
void ddDrawClip_setWidth(_ddDrawClip* clip, double width);
double ddDrawClip_getHeight(const _ddDrawClip* clip);
void ddDrawClip_setHeight(_ddDrawClip* clip, double height);
double ddDrawClip_getAlpha(const _ddDrawClip* clip);
void ddDrawClip_setAlpha(_ddDrawClip* clip, double alpha);
bool ddDrawClip_isVisible(const _ddDrawClip* clip);
void ddDrawClip_setVisible(_ddDrawClip* clip, bool visible);
int ddDrawClip_getCurrentFrame(const _ddDrawClip* clip);
int ddDrawClip_getTotalFrames(const _ddDrawClip* clip);
void ddDrawClip_localToGlobal(const _ddDrawClip* clip, int32_t* x, int32_t* y);
void ddDrawClip_globalToLocal(const _ddDrawClip* clip, int32_t* x, int32_t* y);
