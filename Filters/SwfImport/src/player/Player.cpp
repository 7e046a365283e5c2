// The player: creation over a byte source, the movie read into a root
// drawable scaled to the image, and the frame loop that plays it.

#include "player/Player.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "action/Action.h"
#include "action/ActionContext.h"
#include "action/ActionEngine.h"
#include "action/ActionFunction.h"
#include "action/ActionObject.h"
#include "display/DrawButton.h"
#include "display/DrawClip.h"
#include "format/Movie.h"
#include "format/Reader.h"
#include "movie/MovieClip.h"
#include "player/MemoryIO.h"
#include "render/Fill.h"
#include "render/Image.h"
#include "render/UpdateList.h"

namespace {

_ddRect imageRect(const _ddImage* image) { return dd_makeRect(0, image->width * 1024, 0, image->height * 1024); }

// The largest factor that fits the movie into the image, in 1/1024.
void computeRootScale(_ddPlayer* player) {
  player->rootMatrix = ddEmptyMatrix;
  double width = 0, height = 0;
  if (player->image == nullptr || ddPlayer_getMovieDimensions(player, &width, &height) != 0) return;
  if (width <= 0 || height <= 0) return;
  const double sx = player->imageWidth / width;
  const double sy = player->imageHeight / height;
  const double s = sx < sy ? sx : sy;
  const auto k = static_cast<int32_t>(std::floor(s * 1024 + 0.5));
  player->rootMatrix = dd_makeScalingMatrix(k, k);
}

void applyRootScale(_ddPlayer* player) {
  computeRootScale(player);
  if (player->root != nullptr) ddDrawable_setMatrix(&player->root->parent, player->rootMatrix);
}

void takeImage(_ddPlayer* player, _ddImage* image) {
  player->image = image;
  if (image == nullptr) return;
  player->imageWidth = image->width;
  player->imageHeight = image->height;
  player->screenRect = imageRect(image);
}

bool initPlayer(_ddPlayer* player) {
  _MemoryIO* io = player->memoryIO;
  player->screenRect = ddInvalidRect;
  player->dragRect = ddInvalidRect;
  player->rootMatrix = ddEmptyMatrix;
  player->backgroundColor = 0xFFFFFFFF;
  player->maskBuffer = static_cast<uint8_t*>(io->loggedMalloc(ddMaxColumns, io));
  player->scanlineBuffer = static_cast<uint32_t*>(io->loggedMalloc(ddMaxColumns * sizeof(uint32_t), io));
  player->updateList = dd_newUpdateList(io);
  ddEventHandlerSet_init(&player->eventHandlers);
  // A global the engine could not make fails its start; scripts run
  // without that global, so only the classes and the global object are
  // needed.
  dd_initActionEngine(player);
  const bool engine = player->actionClasses != nullptr && player->globalObject != nullptr;
  return engine && player->maskBuffer != nullptr && player->scanlineBuffer != nullptr &&
         player->updateList != nullptr;
}

// The memory list and a player over it; null, with nothing left behind,
// when either cannot be made.
_ddPlayer* newPlayer(_ddImage* image, ddMallocFunc mallocFunc, ddReallocFunc reallocFunc, ddFreeFunc freeFunc,
                     ddMessageFunc errorFunc, ddMessageFunc warningFunc) {
  _MemoryIO* io = ddNewMemoryIO(mallocFunc, reallocFunc, freeFunc, errorFunc, warningFunc);
  if (io == nullptr) return nullptr;
  auto* player = static_cast<_ddPlayer*>(io->loggedMalloc(sizeof(_ddPlayer), io));
  if (player == nullptr) {
    ddDestroyMemoryIO(io);
    return nullptr;
  }
  std::memset(player, 0, sizeof(*player));
  player->memoryIO = io;
  if (!initPlayer(player)) {
    dd_destroyPlayer(player);
    return nullptr;
  }
  takeImage(player, image);
  return player;
}

_ddPlayer* withReader(_ddPlayer* player, _ddReader* reader) {
  if (reader == nullptr) {
    dd_destroyPlayer(player);
    return nullptr;
  }
  player->reader = reader;
  return player;
}

void releaseQueuedFunctions(_ddPlayer* player) {
  for (_ddPlayerListEntry* e = player->queuedFunctions.head; e != nullptr; e = e->next)
    ddActionObject_release(&static_cast<_ddActionFunction*>(e->item)->head);
}

void freeEntries(_ddPlayer* player, _ddPlayerList* list) {
  for (_ddPlayerListEntry* e = list->head; e != nullptr;) {
    _ddPlayerListEntry* next = e->next;
    player->memoryIO->loggedFree(e, player->memoryIO);
    e = next;
  }
  list->head = list->tail = nullptr;
}

bool isClip(_ddPlayer* player, const _ddDrawable* drawable, const char* warning) {
  if (drawable != nullptr && drawable->type == ddDrawableClip) return true;
  player->memoryIO->warningFunc("%s", warning);
  return false;
}

_ddDrawClip* asClip(void* item) { return static_cast<_ddDrawClip*>(item); }

bool isLastPair(const _ddPlayerListEntry* pair) {
  return pair != nullptr && pair->next != nullptr && pair->next->next == nullptr;
}

// Runs the queue pair by pair. What is queued while the last pair (or the
// pair before it) runs waits for the next frame, so a script that queues
// itself cannot hold the frame forever.
void runFrameActions(_ddPlayer* player) {
  const _ddPlayerListEntry* stopAfter = nullptr;
  for (_ddPlayerListEntry* pair = player->frameActions.head; pair != nullptr && pair->next != nullptr;
       pair = pair->next->next) {
    if (stopAfter == nullptr && isLastPair(pair))
      stopAfter = pair;
    else if (stopAfter == nullptr && isLastPair(pair->next->next))
      stopAfter = pair->next->next;
    ddAction_execute(player, static_cast<_ddAction*>(pair->item), static_cast<_ddActionObject*>(pair->next->item));
    if (pair == stopAfter) break;
  }
  freeEntries(player, &player->frameActions);
  releaseQueuedFunctions(player);
  freeEntries(player, &player->queuedFunctions);
}

void cleanActiveLists(_ddPlayer* player) {
  for (_ddPlayerListEntry* e = player->activeClips.head; e != nullptr; e = e->next) {
    if (e->item == nullptr) continue;
    _ddDrawClip* clip = asClip(e->item);
    if ((clip->clipFlags & (ddClipStopRequested | ddClipRemoved)) == 0) continue;
    clip->clipFlags &= ~(ddClipPlaying | ddClipStopRequested);
    e->item = nullptr;
  }
  for (_ddPlayerListEntry* e = player->unloadClips.head; e != nullptr; e = e->next) {
    if (e->item == nullptr) continue;
    _ddDrawClip* clip = asClip(e->item);
    e->item = nullptr;
    ddPlayer_removeActiveClip(player, &clip->parent);
    ddDrawClip_unlink(player, clip, player->updateList);
    clip->parent.destroy(&clip->parent);
  }
  ddPlayer_cleanList(player, &player->activeClips);
  ddPlayer_cleanList(player, &player->unloadClips);
}

}  // namespace

_ddPlayer* dd_newPlayer_ExternalIO(void* handle, int length, _ddImage* image, ddMallocFunc mallocFunc,
                                   ddReallocFunc reallocFunc, ddFreeFunc freeFunc, ddPlayerReadFunc read,
                                   ddPlayerSetOffsetFunc setOffset, ddPlayerIsEOFFunc isEOF,
                                   ddMessageFunc errorFunc, ddMessageFunc warningFunc) {
  _ddPlayer* player = newPlayer(image, mallocFunc, reallocFunc, freeFunc, errorFunc, warningFunc);
  if (player == nullptr) return nullptr;
  return withReader(player, dd_newCallbackReader(handle, length, read, setOffset, isEOF, player->actionClasses,
                                                 player->memoryIO));
}

_ddPlayer* dd_newPlayer_Buffer(const unsigned char* buffer, int length, _ddImage* image, ddMallocFunc mallocFunc,
                               ddReallocFunc reallocFunc, ddFreeFunc freeFunc, ddMessageFunc errorFunc,
                               ddMessageFunc warningFunc) {
  _ddPlayer* player = newPlayer(image, mallocFunc, reallocFunc, freeFunc, errorFunc, warningFunc);
  if (player == nullptr) return nullptr;
  return withReader(player, dd_newBufferReader(buffer, length, player->actionClasses, player->memoryIO));
}

_ddPlayer* dd_newPlayer_file(FILE* file, _ddImage* image, ddMallocFunc mallocFunc, ddReallocFunc reallocFunc,
                             ddFreeFunc freeFunc, ddMessageFunc errorFunc, ddMessageFunc warningFunc) {
  _ddPlayer* player = newPlayer(image, mallocFunc, reallocFunc, freeFunc, errorFunc, warningFunc);
  if (player == nullptr) return nullptr;
  return withReader(player, dd_newFileReader(file, player->actionClasses, player->memoryIO));
}

void dd_destroyPlayer(_ddPlayer* player) {
  if (player == nullptr) return;
  _MemoryIO* io = player->memoryIO;
  freeEntries(player, &player->activeClips);
  freeEntries(player, &player->unloadClips);
  freeEntries(player, &player->frameActions);
  releaseQueuedFunctions(player);
  freeEntries(player, &player->queuedFunctions);
  dd_destroyUpdateList(player->updateList);
  dd_destroyEventHandlerSet(&player->eventHandlers, io);
  dd_destroyActionEngine(player);
  // The drawables point into the movie's dictionary, which the reader owns.
  if (player->root != nullptr) dd_destroyDrawClip(player->root);
  dd_destroyReader(player->reader);
  if (player->actionClasses != nullptr) ddActionClassesDestroy(player->actionClasses, io);
  io->loggedFree(player, io);
  ddDestroyMemoryIO(io);
}

int ddPlayer_readMovie(_ddPlayer* player) {
  if (player == nullptr || player->reader == nullptr || player->root != nullptr) return -1;
  if (readMovie(player->reader) != 0) return -1;
  player->movie = ddReader_getPlayclip(player->reader);
  if (player->movie == nullptr) return -1;
  player->backgroundColor = ddReader_getBackgroundColor(player->reader);
  player->frameRate = ddReader_getFrameRate(player->reader);
  player->root = ddMovieClip_makeRootClip(player, player->movie, 0);
  if (player->root == nullptr) return -1;
  applyRootScale(player);
  if (player->image != nullptr) ddImage_fillRect(player->image, player->screenRect, player->backgroundColor);
  return 0;
}

int ddPlayer_getMovieDimensions(const _ddPlayer* player, double* width, double* height) {
  if (player == nullptr || player->movie == nullptr || width == nullptr || height == nullptr) return -1;
  *width = std::abs(static_cast<double>(ddMovieClip_getWidth(player->movie))) / 1024.0;
  *height = std::abs(static_cast<double>(ddMovieClip_getHeight(player->movie))) / 1024.0;
  return 0;
}

void ddPlayer_setImage(_ddPlayer* player, _ddImage* image) {
  if (player == nullptr || image == nullptr) return;
  takeImage(player, image);
  applyRootScale(player);
  ddUpdateList_includeRect(player->updateList, player->screenRect);
  ddPlayer_updateDisplay(player, nullptr, nullptr);
}

float ddPlayer_getFrameRate(const _ddPlayer* player) { return player->frameRate; }
uint32_t ddPlayer_getBackgroundColor(const _ddPlayer* player) { return player->backgroundColor; }
_ddUpdateList* ddPlayer_getUpdateList(const _ddPlayer* player) { return player->updateList; }

_ddActionObject* ddPlayer_getRootClip(_ddPlayer* player) {
  return player != nullptr && player->root != nullptr ? player->root->actionObject : nullptr;
}

int ddPlayer_registerClass(_ddPlayer* player, const char* name, _ddActionFunction* function) {
  if (player == nullptr || player->movie == nullptr) return -1;
  ddMovieClip_registerClass(player->movie, name, function);
  return 0;
}

void ddPlayer_step(_ddPlayer* player) {
  if (player == nullptr || player->root == nullptr) return;
  for (_ddPlayerListEntry* e = player->activeClips.head; e != nullptr; e = e->next)
    if (e->item != nullptr) ddDrawClip_advancePlayhead(player, asClip(e->item));
  ddDrawClip_scheduleClipActions(player, player->root, "onEnterFrame");
  ddEventHandler_scheduleActions(player, player->eventHandlers.enterFrameHandlers);
  for (_ddPlayerListEntry* e = player->activeClips.head; e != nullptr; e = e->next)
    if (e->item != nullptr && (asClip(e->item)->clipFlags & ddClipRemoved) == 0)
      ddDrawClip_step(player, asClip(e->item));
  runFrameActions(player);
  cleanActiveLists(player);
  ddPlayer_updateDisplay(player, nullptr, nullptr);
}

void ddPlayer_updateDisplay(_ddPlayer* player, _ddRect** rects, int* count) {
  if (player == nullptr || player->root == nullptr) return;
  _ddDrawable* root = &player->root->parent;
  _ddUpdateList* updates = player->updateList;
  root->getUpdateList(root, updates, ddIdentityMatrix);
  if ((root->flags & ddDrawableChanged) != 0) ddUpdateList_includeRect(updates, root->bounds);
  root->flags = 0;
  if (player->image != nullptr) {
    ddUpdateList_constrainToRect(updates, player->screenRect);
    ddUpdateList_makeIntegerRects(updates);
    for (int i = 0; i < updates->count; ++i) {
      const _ddRect rect = updates->rects[i];
      ddImage_clearRect(player->image, rect);
      root->drawInImage(root, player->image, updates, ddIdentityMatrix, ddEmptyCXform, rect);
      ddImage_blendRect(player->image, rect, player->backgroundColor);
    }
  }
  ddUpdateList_getRects(updates, rects, count);
  ddUpdateList_clear(updates);
}

// One pair for the whole chain: executing a block runs the blocks chained
// behind it too, so a pair per block would run the later blocks again.
int ddPlayer_addFrameAction(_ddPlayer* player, _ddAction* action, _ddActionObject* object) {
  if (player == nullptr || action == nullptr) return -1;
  if (!ddPlayer_addItemToList(player, &player->frameActions, action)) return -1;
  if (ddPlayer_addItemToList(player, &player->frameActions, object)) return 0;
  // Never leave half a pair behind.
  player->frameActions.tail->item = nullptr;
  ddPlayer_cleanList(player, &player->frameActions);
  return -1;
}

int ddPlayer_addFrameFunction(_ddPlayer* player, _ddActionFunction* function, _ddActionObject* object) {
  _ddAction* code = function != nullptr ? ddActionFunction_getBytecodeAction(function) : nullptr;
  if (code == nullptr || !ddPlayer_addItemToList(player, &player->queuedFunctions, function)) return -1;
  ddActionObject_retain(&function->head);
  return ddPlayer_addFrameAction(player, code, object);
}

void ddPlayer_addActiveClip(_ddPlayer* player, _ddDrawable* drawable) {
  if (isClip(player, drawable, "Trying to add non-clip to active list!"))
    ddPlayer_addItemToList(player, &player->activeClips, drawable);
}

void ddPlayer_addUnloadClip(_ddPlayer* player, _ddDrawable* drawable) {
  if (isClip(player, drawable, "Trying to add non-clip to unload list!"))
    ddPlayer_addItemToList(player, &player->unloadClips, drawable);
}

void ddPlayer_removeActiveClip(_ddPlayer* player, _ddDrawable* drawable) {
  ddPlayer_removeItemFromList(&player->activeClips, drawable);
}

void ddPlayer_forgetClip(_ddPlayer* player, const _ddDrawClip* clip) {
  // The handlers hold the clip's object without a reference.
  if (clip->actionObject != nullptr) ddPlayer_removeClipEventHandlers(player, clip->actionObject);
  ddPlayer_removeItemFromList(&player->activeClips, clip);
  ddPlayer_removeItemFromList(&player->unloadClips, clip);
  if (player->dragClip == clip) ddPlayer_stopDrag(player);
}

void ddPlayer_registerMouseMoveListener(_ddPlayer* player, _ddActionObject* clip, _ddAction* action) {
  ddEventHandler_addHandler(&player->eventHandlers.mouseMoveHandlers, clip, action, player->memoryIO);
}
void ddPlayer_registerMouseDownListener(_ddPlayer* player, _ddActionObject* clip, _ddAction* action) {
  ddEventHandler_addHandler(&player->eventHandlers.mouseDownHandlers, clip, action, player->memoryIO);
}
void ddPlayer_registerMouseUpListener(_ddPlayer* player, _ddActionObject* clip, _ddAction* action) {
  ddEventHandler_addHandler(&player->eventHandlers.mouseUpHandlers, clip, action, player->memoryIO);
}
void ddPlayer_registerKeyDownListener(_ddPlayer* player, _ddActionObject* clip, _ddAction* action) {
  ddEventHandler_addHandler(&player->eventHandlers.keyDownHandlers, clip, action, player->memoryIO);
}
void ddPlayer_registerKeyUpListener(_ddPlayer* player, _ddActionObject* clip, _ddAction* action) {
  ddEventHandler_addHandler(&player->eventHandlers.keyUpHandlers, clip, action, player->memoryIO);
}
void ddPlayer_registerEnterFrameListener(_ddPlayer* player, _ddActionObject* clip, _ddAction* action) {
  ddEventHandler_addHandler(&player->eventHandlers.enterFrameHandlers, clip, action, player->memoryIO);
}

void ddPlayer_removeClipEventHandlers(_ddPlayer* player, _ddActionObject* clip) {
  _ddEventHandlerSet& set = player->eventHandlers;
  for (_ddEventHandler** list : {&set.mouseMoveHandlers, &set.mouseDownHandlers, &set.mouseUpHandlers,
                                 &set.keyDownHandlers, &set.keyUpHandlers, &set.enterFrameHandlers})
    ddEventHandler_removeHandler(list, clip, player->memoryIO);
}

namespace {

_ddDrawButton* buttonAt(_ddPlayer* player, int x, int y) {
  player->mouseX = x * 1024;
  player->mouseY = y * 1024;
  return player->root != nullptr ? ddDrawClip_findButton(player->root, player->mouseX, player->mouseY) : nullptr;
}

// With the mouse up the button under the pointer becomes the active one.
void trackButtonUp(_ddPlayer* player, _ddDrawButton* found) {
  if (found != player->activeButton && player->activeButton != nullptr && player->overButton) {
    ddDrawButton_overUpToOutUp(player, player->activeButton);
    player->overButton = false;
  }
  player->activeButton = found;
  if (found != nullptr && !player->overButton) {
    ddDrawButton_outUpToOverUp(player, found);
    player->overButton = true;
  }
}

}  // namespace

namespace {

// The device point (1/1024 pixel) in the dragged clip's parent space, kept
// within the drag rectangle.
void dragPoint(const _ddPlayer* player, int32_t* x, int32_t* y) {
  const _ddDrawClip* parent = player->dragClip->parentClip;
  if (parent != nullptr) ddDrawClip_globalToLocal(parent, x, y);
  if (!ddRect_isEmpty(player->dragRect)) ddRect_constrainPoint(player->dragRect, x, y);
}

// to - from, saturated: points mapped through a clip's matrices may lie
// anywhere in the 32-bit range.
int32_t distance(int32_t from, int32_t to) {
  const int64_t d = int64_t{to} - from;
  return d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : static_cast<int32_t>(d);
}

// The dragged clip moves with the pointer in its parent's space, where its
// position lives, so a scaled or rotated clip keeps pace with the pointer.
void followPointer(_ddPlayer* player, int32_t newX, int32_t newY) {
  int32_t oldX = player->mouseX, oldY = player->mouseY;
  dragPoint(player, &oldX, &oldY);
  dragPoint(player, &newX, &newY);
  ddDrawClip_displaceXY(player->dragClip, distance(oldX, newX), distance(oldY, newY));
}

}  // namespace

void ddPlayer_startDrag(_ddPlayer* player, _ddDrawClip* clip, bool lockCenter, _ddRect rect) {
  if (clip == nullptr) return;
  player->dragClip = clip;
  player->dragRect = rect;
  if (!lockCenter) return;
  int32_t x = player->mouseX, y = player->mouseY;
  dragPoint(player, &x, &y);
  ddDrawClip_displaceXY(clip, distance(clip->parent.matrix.dx, x), distance(clip->parent.matrix.dy, y));
}

void ddPlayer_stopDrag(_ddPlayer* player) {
  player->dragClip = nullptr;
  player->dragRect = ddInvalidRect;
}

bool ddPlayer_doMouseMove(_ddPlayer* player, int x, int y) {
  if (player->dragClip != nullptr) followPointer(player, x * 1024, y * 1024);
  _ddDrawButton* found = buttonAt(player, x, y);
  if (player->mouseDown && player->activeButton != nullptr) {
    if (found == player->activeButton && !player->overButton) {
      ddDrawButton_outDownToOverDown(player, player->activeButton);
      player->overButton = true;
    } else if (found != player->activeButton && player->overButton) {
      ddDrawButton_overDownToOutDown(player, player->activeButton);
      player->overButton = false;
    }
  } else if (!player->mouseDown) {
    trackButtonUp(player, found);
  }
  ddEventHandler_doActions(player, player->eventHandlers.mouseMoveHandlers);
  return found != nullptr;
}

void ddPlayer_doMouseDown(_ddPlayer* player) {
  player->mouseDown = true;
  if (player->activeButton != nullptr) ddDrawButton_overUpToOverDown(player, player->activeButton);
  ddEventHandler_doActions(player, player->eventHandlers.mouseDownHandlers);
}

void ddPlayer_doMouseUp(_ddPlayer* player, int x, int y) {
  player->mouseDown = false;
  if (player->activeButton != nullptr) {
    if (player->overButton) {
      ddDrawButton_overDownToOverUp(player, player->activeButton);
    } else {
      ddDrawButton_outDownToOutUp(player, player->activeButton);
      _ddDrawButton* found = buttonAt(player, x, y);
      if (found != nullptr && found != player->activeButton) {
        ddDrawButton_outUpToOverUp(player, found);
        player->overButton = true;
      }
      player->activeButton = found;
    }
  }
  ddEventHandler_doActions(player, player->eventHandlers.mouseUpHandlers);
}

void ddPlayer_removeActiveButton(_ddPlayer* player, _ddDrawButton* button) {
  if (player->activeButton == button) {
    player->activeButton = nullptr;
    player->overButton = false;
  }
}

void ddPlayer_doKeyDown(_ddPlayer* player, uint16_t code) {
  player->keyCode = code;
  ddEventHandler_doActions(player, player->eventHandlers.keyDownHandlers);
}

void ddPlayer_doKeyUp(_ddPlayer* player, uint16_t code) {
  player->keyCode = code;
  ddEventHandler_doActions(player, player->eventHandlers.keyUpHandlers);
}

bool ddPlayer_addItemToList(_ddPlayer* player, _ddPlayerList* list, void* item) {
  auto* entry = static_cast<_ddPlayerListEntry*>(player->memoryIO->loggedMalloc(sizeof(_ddPlayerListEntry),
                                                                                player->memoryIO));
  if (entry == nullptr) return false;
  entry->next = nullptr;
  entry->item = item;
  if (list->tail != nullptr)
    list->tail->next = entry;
  else
    list->head = entry;
  list->tail = entry;
  return true;
}

void ddPlayer_removeItemFromList(_ddPlayerList* list, const void* item) {
  for (_ddPlayerListEntry* e = list->head; e != nullptr; e = e->next)
    if (e->item == item) {
      e->item = nullptr;
      return;
    }
}

void ddPlayer_cleanList(_ddPlayer* player, _ddPlayerList* list) {
  _ddPlayerListEntry** link = &list->head;
  list->tail = nullptr;
  while (*link != nullptr) {
    _ddPlayerListEntry* e = *link;
    if (e->item == nullptr) {
      *link = e->next;
      player->memoryIO->loggedFree(e, player->memoryIO);
    } else {
      list->tail = e;
      link = &e->next;
    }
  }
}
