// The SWF player: it owns the memory list, the reader and the movie, the
// root drawable, the dirty rectangles and the frame-action queue, and steps
// the movie frame by frame into an image it is given.
#pragma once

#include <cstdio>

#include "action/ActionValue.h"
#include "action/EventHandler.h"
#include "player/MemoryIO.h"
#include "render/Matrix.h"
#include "render/Rect.h"

struct _ddAction;
struct _ddActionClasses;
struct _ddDrawButton;
struct _ddDrawClip;
struct _ddDrawable;
struct _ddImage;
struct _ddMovieClip;
struct _ddReader;
struct _ddUpdateList;

// A singly linked list whose entries stay, with a cleared item, until the
// list is cleaned.
struct _ddPlayerListEntry {
  _ddPlayerListEntry* next;
  void* item;
};

struct _ddPlayerList {
  _ddPlayerListEntry* head;
  _ddPlayerListEntry* tail;
};

using ddActionTraceFunc = void (*)(const char* text, void* data);

inline constexpr int ddPlayerRegisterCount = 256;

struct _ddPlayer {
  _MemoryIO* memoryIO;
  // Shared by all code of the player; null until the engine stores one.
  _ddActionValue* registers;
  ddActionTraceFunc traceFunc;
  void* traceData;
  _ddActionObject* globalObject;
  _ddActionObject* keyObject;
  _ddActionClasses* actionClasses;
  _ddEventHandlerSet eventHandlers;
  // The engine's own bookkeeping: runs in progress (native code such as a
  // "toString" conversion starts a run within a run) and the steps the
  // outermost of them has left, which nested runs share.
  int32_t actionRunDepth;
  int32_t actionStepsLeft;
  // Buttons being made around the one being made now (DrawButton.h): a
  // button's states are made with it, buttons inside buttons by recursion.
  int32_t buttonsBeingMade;
  // The rasteriser's work rows, shared by every drawable of the player:
  // 2048 mask bytes and 2048 scanline words.
  uint8_t* maskBuffer;
  uint32_t* scanlineBuffer;

  _ddReader* reader;     // owns the root movie clip
  _ddMovieClip* movie;   // the root movie clip
  _ddDrawClip* root;     // the root drawable
  _ddRect screenRect;    // the image in 1/1024 pixel
  _ddMatrix rootMatrix;  // scales the movie into the image
  _ddUpdateList* updateList;
  _ddImage* image;  // not owned
  int imageWidth, imageHeight;
  float frameRate;
  uint32_t backgroundColor;  // 0xRRGGBBAA
  uint16_t keyCode;
  int32_t mouseX, mouseY;  // 1/1024 pixel
  _ddDrawButton* activeButton;
  bool mouseDown;
  bool overButton;  // the pointer is over the active button
  _ddPlayerList activeClips;
  // Pairs of entries: the action, then the object it runs for.
  _ddPlayerList frameActions;
  _ddPlayerList unloadClips;
  // Script functions whose code is queued: one reference each, given back
  // once the queue has run, so that code which replaces its own function
  // does not free itself while it runs.
  _ddPlayerList queuedFunctions;
  _ddDrawClip* dragClip;  // the clip being dragged, or null
  _ddRect dragRect;       // its constraint in its parent's space; invalid: none
};

using ddPlayerReadFunc = int (*)(void* handle, void* buffer, int n);
using ddPlayerSetOffsetFunc = void (*)(void* handle, int offset);
using ddPlayerIsEOFFunc = int (*)(void* handle);

// Each answers null when the memory list, the player or its reader cannot
// be made. The image may be null; it is not owned.
_ddPlayer* dd_newPlayer_ExternalIO(void* handle, int length, _ddImage* image, ddMallocFunc mallocFunc,
                                   ddReallocFunc reallocFunc, ddFreeFunc freeFunc, ddPlayerReadFunc read,
                                   ddPlayerSetOffsetFunc setOffset, ddPlayerIsEOFFunc isEOF,
                                   ddMessageFunc errorFunc, ddMessageFunc warningFunc);
// The length bytes at buffer must outlive the player.
_ddPlayer* dd_newPlayer_Buffer(const unsigned char* buffer, int length, _ddImage* image, ddMallocFunc mallocFunc,
                               ddReallocFunc reallocFunc, ddFreeFunc freeFunc, ddMessageFunc errorFunc,
                               ddMessageFunc warningFunc);
_ddPlayer* dd_newPlayer_file(FILE* file, _ddImage* image, ddMallocFunc mallocFunc, ddReallocFunc reallocFunc,
                             ddFreeFunc freeFunc, ddMessageFunc errorFunc, ddMessageFunc warningFunc);
// Everything still held goes with the memory list. Null: nothing.
void dd_destroyPlayer(_ddPlayer* player);

// Answers 0, or -1 when the movie cannot be read (the player can then only
// be destroyed).
int ddPlayer_readMovie(_ddPlayer* player);
// Pixels; 0, or -1 without a movie or outputs.
int ddPlayer_getMovieDimensions(const _ddPlayer* player, double* width, double* height);
// Scales the movie into image and draws the whole of it.
void ddPlayer_setImage(_ddPlayer* player, _ddImage* image);
float ddPlayer_getFrameRate(const _ddPlayer* player);
uint32_t ddPlayer_getBackgroundColor(const _ddPlayer* player);
_ddUpdateList* ddPlayer_getUpdateList(const _ddPlayer* player);

// One frame: playheads, clip events, frame actions, then the repaint.
void ddPlayer_step(_ddPlayer* player);
// Repaints what changed; either output may be null.
void ddPlayer_updateDisplay(_ddPlayer* player, _ddRect** rects, int* count);

// Clips only (with a warning otherwise).
void ddPlayer_addActiveClip(_ddPlayer* player, _ddDrawable* drawable);
void ddPlayer_addUnloadClip(_ddPlayer* player, _ddDrawable* drawable);
void ddPlayer_removeActiveClip(_ddPlayer* player, _ddDrawable* drawable);
// A clip that goes leaves the active and unload lists, the drag and the
// listener lists.
void ddPlayer_forgetClip(_ddPlayer* player, const _ddDrawClip* clip);

// The clip follows the pointer within rect (in its parent's space;
// ddInvalidRect: anywhere); with lockCenter its origin jumps under the
// pointer first.
void ddPlayer_startDrag(_ddPlayer* player, _ddDrawClip* clip, bool lockCenter, _ddRect rect);
void ddPlayer_stopDrag(_ddPlayer* player);

void ddPlayer_registerMouseMoveListener(_ddPlayer* player, _ddActionObject* clip, _ddAction* action);
void ddPlayer_registerMouseDownListener(_ddPlayer* player, _ddActionObject* clip, _ddAction* action);
void ddPlayer_registerMouseUpListener(_ddPlayer* player, _ddActionObject* clip, _ddAction* action);
void ddPlayer_registerKeyDownListener(_ddPlayer* player, _ddActionObject* clip, _ddAction* action);
void ddPlayer_registerKeyUpListener(_ddPlayer* player, _ddActionObject* clip, _ddAction* action);
void ddPlayer_registerEnterFrameListener(_ddPlayer* player, _ddActionObject* clip, _ddAction* action);
void ddPlayer_removeClipEventHandlers(_ddPlayer* player, _ddActionObject* clip);
// Pointer input in pixels: a dragged clip follows, the buttons' state
// changes, then the listeners.
// The move answers whether the pointer is over a button.
bool ddPlayer_doMouseMove(_ddPlayer* player, int x, int y);
void ddPlayer_doMouseDown(_ddPlayer* player);
void ddPlayer_doMouseUp(_ddPlayer* player, int x, int y);
// Forgets the active button when it is button.
void ddPlayer_removeActiveButton(_ddPlayer* player, _ddDrawButton* button);
// Store the key code and run the key listeners.
void ddPlayer_doKeyDown(_ddPlayer* player, uint16_t code);
void ddPlayer_doKeyUp(_ddPlayer* player, uint16_t code);

// Appends item; false when memory runs out.
bool ddPlayer_addItemToList(_ddPlayer* player, _ddPlayerList* list, void* item);
// Clears the item of the first entry holding it.
void ddPlayer_removeItemFromList(_ddPlayerList* list, const void* item);
// Frees the entries whose item is cleared.
void ddPlayer_cleanList(_ddPlayer* player, _ddPlayerList* list);

// The script object of the root clip, or null.
_ddActionObject* ddPlayer_getRootClip(_ddPlayer* player);
// Queues each block of the chain for object, to run later in the frame.
// Answers 0, or -1 when nothing was queued.
int ddPlayer_addFrameAction(_ddPlayer* player, _ddAction* action, _ddActionObject* object);
// Queues the code of a script function for object, keeping the function
// until the queue has run. Answers 0, or -1 when nothing was queued.
int ddPlayer_addFrameFunction(_ddPlayer* player, _ddActionFunction* function, _ddActionObject* object);
// Links a library symbol's export name to a constructor function. Answers 0,
// or -1 when nothing was linked.
int ddPlayer_registerClass(_ddPlayer* player, const char* name, _ddActionFunction* function);
