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

// How deep movie clips nest below the root (level 0): a clip of a deeper
// level is not made, its placement passed over as one of an unknown
// character is. Stepping a new clip, the update, draw and hit-test passes
// and the searches of the nested clips all recurse over the nesting, which
// a hostile movie could otherwise make as deep as it has sprites; this
// bounds the stack they take.
inline constexpr int ddMaxClipNesting = 256;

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
  _ddActionObject* actionObject;  // the script object (a _ddActionMovieClip), one reference; null without memory
  _ddAction* onLoadAction;
  // The player whose active list and drag state may name the clip; a clip
  // takes itself off them when it goes.
  _ddPlayer* player;
};

// Each new clip has its script object and is on the player's active list.
// Null when memory runs out.
_ddDrawClip* dd_newDrawClip(_ddPlayer* player, _ddMovieClip* movieClip);
_ddDrawClip* dd_newDrawClip_empty(_ddPlayer* player);
// The script object leaves the parent's properties and loses its clip
// before its reference goes. Null: nothing.
void dd_destroyDrawClip(_ddDrawClip* clip);
// A new clip of the same definition (empty for an empty clip), on no
// display list; null when memory runs out.
_ddDrawClip* ddDrawClip_duplicate(_ddPlayer* player, _ddDrawClip* clip);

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

// The clip's level below the root: the number of clips it lies in (0 for
// the root and for a clip on no display list), counted up to one past
// ddMaxClipNesting.
int ddDrawClip_nestingLevel(const _ddDrawClip* clip);
// Whether a movie clip placed in `clip` would lie deeper than
// ddMaxClipNesting: such a clip is not made.
bool ddDrawClip_isTooDeepForClips(const _ddDrawClip* clip);

// A child at depth; a new clip gets name (or "instance<depth>") and this
// clip as parent. Null for no character or when it cannot be made, and for
// a movie clip that would lie deeper than ddMaxClipNesting.
_ddDrawable* ddDrawClip_addDisplayItem(_ddPlayer* player, _ddDrawClip* clip, _ddCharacter* character, int depth,
                                       const char* name, int clipDepth);
// A clip of the source's definition at depth in parent under name, with
// the source's load action, matrix, bounds and colour transform, stepped
// once. Null for an empty source or when it cannot be made.
_ddDrawClip* ddDrawClip_duplicateClip(_ddPlayer* player, _ddDrawClip* source, _ddDrawClip* parent, int depth,
                                      const char* name);
// Queues the code of the script function property name of the clip's
// object and then of every nested clip, from the display list's head on.
void ddDrawClip_scheduleClipActions(_ddPlayer* player, _ddDrawClip* clip, const char* name);
void ddDrawClip_setOnLoadAction(_ddDrawClip* clip, _ddAction* action);
_ddMovieClip* ddDrawClip_getMovieClip(const _ddDrawClip* clip);

// Properties. Every setter takes the transform over from the timeline.
double ddDrawClip_getX(const _ddDrawClip* clip);
void ddDrawClip_setX(_ddDrawClip* clip, double x);
double ddDrawClip_getY(const _ddDrawClip* clip);
void ddDrawClip_setY(_ddDrawClip* clip, double y);
void ddDrawClip_setXY(_ddDrawClip* clip, double x, double y);
// Moves the clip by (dx, dy) in its parent's units.
void ddDrawClip_displaceXY(_ddDrawClip* clip, int32_t dx, int32_t dy);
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
int ddDrawClip_getFramesLoaded(const _ddDrawClip* clip);
int ddDrawClip_getBytesLoaded(const _ddDrawClip* clip);
int ddDrawClip_getBytesTotal(const _ddDrawClip* clip);
// The player's pointer in the clip's space, 1/1024 pixel.
double ddDrawClip_getXMouse(const _ddPlayer* player, const _ddDrawClip* clip);
double ddDrawClip_getYMouse(const _ddPlayer* player, const _ddDrawClip* clip);
void ddDrawClip_localToGlobal(const _ddDrawClip* clip, int32_t* x, int32_t* y);
void ddDrawClip_globalToLocal(const _ddDrawClip* clip, int32_t* x, int32_t* y);
