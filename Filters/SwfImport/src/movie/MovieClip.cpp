#include "movie/MovieClip.h"

#include <strings.h>

#include <climits>
#include <cstring>

#include "action/Action.h"
#include "action/ActionContext.h"
#include "display/DrawClip.h"
#include "movie/CharacterList.h"
#include "movie/LoggedArray.h"
#include "movie/Timeline.h"
#include "player/Player.h"

namespace {

void destroyClipCharacter(_ddCharacter* character, _MemoryIO* memoryIO) {
  dd_destroyMovieClip(reinterpret_cast<_ddMovieClip*>(character), memoryIO);
}

// The value of a name made only of digits, saturated; -1 when it is not one.
int frameNumber(const char* name) {
  long value = 0;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return -1;
    value = value * 10 + (*p - '0');
    if (value > INT_MAX) value = INT_MAX;
  }
  return static_cast<int>(value);
}

const _ddLibrarySymbol* findSymbol(const _ddMovieClip* clip, const char* name) {
  for (int i = 0; i < clip->nLibrarySymbols; ++i) {
    if (strcasecmp(clip->librarySymbols[i].name, name) == 0) return &clip->librarySymbols[i];
  }
  return nullptr;
}

_ddDrawable* instantiateClip(_ddPlayer* player, _ddCharacter* character) {
  _ddDrawClip* drawClip = ddMovieClip_instantiate(player, reinterpret_cast<_ddMovieClip*>(character));
  return drawClip != nullptr ? &drawClip->parent : nullptr;
}

}  // namespace

_ddDrawClip* ddMovieClip_instantiate(_ddPlayer* player, _ddMovieClip* clip) {
  if (clip->initAction != nullptr) {
    _ddAction* initAction = clip->initAction;
    clip->initAction = nullptr;
    // Functions the init action defines keep pointing into it: it is left
    // to the memory list, not destroyed here.
    ddAction_execute(player, initAction, ddPlayer_getRootClip(player));
  }
  return dd_newDrawClip(player, clip);
}

_ddMovieClip* dd_newMovieClip(_ddCharacterList* list, _MemoryIO* memoryIO) {
  auto* clip = static_cast<_ddMovieClip*>(memoryIO->loggedMalloc(sizeof(_ddMovieClip), memoryIO));
  if (clip == nullptr) return nullptr;
  std::memset(clip, 0, sizeof(*clip));
  ddCharacter_init(&clip->parent, ddCharacterMovieClip, destroyClipCharacter);
  clip->parent.instantiate = instantiateClip;
  clip->memoryIO = memoryIO;
  clip->charList = list;
  if (list == nullptr) {
    clip->charList = dd_newCharacterList(memoryIO);
    clip->flags |= ddMovieClipOwnsCharList;
  }
  clip->timeline = dd_newTimeline(memoryIO);
  if (clip->charList == nullptr || clip->timeline == nullptr) {
    dd_destroyMovieClip(clip, memoryIO);
    return nullptr;
  }
  return clip;
}

void dd_destroyMovieClip(_ddMovieClip* clip, _MemoryIO* memoryIO) {
  if (clip == nullptr) return;
  if ((clip->flags & ddMovieClipOwnsCharList) != 0) dd_destroyCharacterList(clip->charList);
  dd_destroyTimeline(clip->timeline);
  for (int i = 0; i < clip->nFrameLabels; ++i) memoryIO->loggedFree(clip->frameLabels[i].name, memoryIO);
  memoryIO->loggedFree(clip->frameLabels, memoryIO);
  for (int i = 0; i < clip->nLibrarySymbols; ++i) memoryIO->loggedFree(clip->librarySymbols[i].name, memoryIO);
  memoryIO->loggedFree(clip->librarySymbols, memoryIO);
  dd_destroyAction(clip->initAction, memoryIO);
  memoryIO->loggedFree(clip, memoryIO);
}

int ddMovieClip_nextFrame(_ddMovieClip* clip) {
  if (clip == nullptr) return -1;
  ++clip->framesLoaded;
  if (clip->framesLoaded < clip->nFrames) return ddTimeline_nextFrame(clip->timeline);
  return 0;
}

int ddMovieClip_addFrameLabel(_ddMovieClip* clip, const char* name) {
  _MemoryIO* io = clip->memoryIO;
  char* copy = io->loggedStrdup(name, io);
  if (copy == nullptr) return -1;
  _ddFrameLabel* label = ddLoggedArray_append(&clip->frameLabels, &clip->nFrameLabels, io);
  if (label == nullptr) {
    io->loggedFree(copy, io);
    return -1;
  }
  *label = _ddFrameLabel{clip->framesLoaded, copy};
  return 0;
}

int ddMovieClip_findFrameLabel(const _ddMovieClip* clip, const char* name) {
  if (const int number = frameNumber(name); number >= 0) return number;
  for (int i = 0; i < clip->nFrameLabels; ++i) {
    if (std::strcmp(clip->frameLabels[i].name, name) == 0) return clip->frameLabels[i].frame;
  }
  return -1;
}

int ddMovieClip_addLibrarySymbol(_ddMovieClip* clip, int id, const char* name) {
  _MemoryIO* io = clip->memoryIO;
  char* copy = io->loggedStrdup(name, io);
  if (copy == nullptr) return -1;
  _ddLibrarySymbol* symbol = ddLoggedArray_append(&clip->librarySymbols, &clip->nLibrarySymbols, io);
  if (symbol == nullptr) {
    io->loggedFree(copy, io);
    return -1;
  }
  *symbol = _ddLibrarySymbol{id, copy, nullptr};
  return 0;
}

void ddMovieClip_registerClass(_ddMovieClip* clip, const char* name, _ddActionFunction* function) {
  if (const _ddLibrarySymbol* symbol = findSymbol(clip, name); symbol != nullptr) {
    clip->librarySymbols[symbol - clip->librarySymbols].classFunction = function;
  }
}

int ddMovieClip_findLibrarySymbol(const _ddMovieClip* clip, const char* name, _ddCharacter** character,
                                  _ddActionFunction** function) {
  const _ddLibrarySymbol* symbol = findSymbol(clip, name);
  if (symbol == nullptr) return 0;
  *character = ddCharacterList_getCharacter(clip->charList, symbol->id);
  *function = symbol->classFunction;
  return 1;
}

int ddMovieClip_addCharacter(_ddMovieClip* clip, int id, _ddCharacter* character) {
  if (clip == nullptr || character == nullptr) return -1;
  return ddCharacterList_addCharacter(clip->charList, id, character);
}

_ddCharacter* ddMovieClip_getCharacter(const _ddMovieClip* clip, int id) {
  return ddCharacterList_getCharacter(clip->charList, id);
}

_ddImage* ddMovieClip_getBitmap(_ddMovieClip* clip, int id) {
  _ddCharacter* character = clip != nullptr ? ddCharacterList_getCharacter(clip->charList, id) : nullptr;
  if (character == nullptr || character->type != ddCharacterBitmap) return nullptr;
  return reinterpret_cast<_ddBitmapCharacter*>(character)->image;
}

_ddCharacterList* ddMovieClip_getCharList(const _ddMovieClip* clip) { return clip->charList; }

void ddMovieClip_addInitAction(_ddMovieClip* clip, _ddAction* action) {
  _ddAction** link = &clip->initAction;
  while (*link != nullptr) link = &(*link)->next;
  *link = action;
}

void ddMovieClip_setWidth(_ddMovieClip* clip, int width) {
  if (clip != nullptr) clip->width = width;
}
void ddMovieClip_setHeight(_ddMovieClip* clip, int height) {
  if (clip != nullptr) clip->height = height;
}
void ddMovieClip_setFrameCount(_ddMovieClip* clip, int frames) {
  if (clip != nullptr) clip->nFrames = frames;
}
void ddMovieClip_setBytesTotal(_ddMovieClip* clip, int bytes) {
  if (clip != nullptr) clip->bytesTotal = bytes;
}
void ddMovieClip_setBytesLoaded(_ddMovieClip* clip, int bytes) {
  if (clip != nullptr) clip->bytesLoaded = bytes;
}
int ddMovieClip_getWidth(const _ddMovieClip* clip) { return clip->width; }
int ddMovieClip_getHeight(const _ddMovieClip* clip) { return clip->height; }
int ddMovieClip_getBytesLoaded(const _ddMovieClip* clip) { return clip->bytesLoaded; }
int ddMovieClip_getBytesTotal(const _ddMovieClip* clip) { return clip->bytesTotal; }
int ddMovieClip_getFramesLoaded(const _ddMovieClip* clip) { return clip->framesLoaded; }
