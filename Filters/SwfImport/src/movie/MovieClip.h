// A movie clip definition: the root movie or a sprite, with its timeline,
// frame labels, exported library symbols and the init action that runs
// before its first instance appears.
#pragma once

#include "movie/Character.h"

struct _ddAction;
struct _ddActionFunction;
struct _ddCharacterList;
struct _ddDrawClip;
struct _ddImage;
struct _ddTimeline;

struct _ddFrameLabel {
  int frame;
  char* name;  // owned
};

struct _ddLibrarySymbol {
  int id;
  char* name;                        // owned
  _ddActionFunction* classFunction;  // registered by a script, or null
};

// The clip owns its dictionary (the root movie); a sprite shares its parent's.
inline constexpr int ddMovieClipOwnsCharList = 0x02;

struct _ddMovieClip {
  _ddCharacter parent;
  int framesLoaded;             // ShowFrame tags read so far
  int nFrames;                  // from the movie header or the sprite tag
  int bytesLoaded, bytesTotal;  // root movie only
  int width, height;            // frame size in 1/1024 pixel, root movie only
  int flags;
  _ddFrameLabel* frameLabels;  // owned
  int nFrameLabels;
  _ddLibrarySymbol* librarySymbols;  // owned
  int nLibrarySymbols;
  _ddTimeline* timeline;  // owned
  _ddCharacterList* charList;
  _ddAction* initAction;  // owned until it has run
  _MemoryIO* memoryIO;
};

// A clip with a one-frame timeline; with no list it makes its own dictionary.
// Null when memory runs out.
_ddMovieClip* dd_newMovieClip(_ddCharacterList* list, _MemoryIO* memoryIO);
void dd_destroyMovieClip(_ddMovieClip* clip, _MemoryIO* memoryIO);

// One more ShowFrame read. The timeline gets a new frame only while the
// frames read stay below the clip's frame count, so the tags after the last
// counted ShowFrame still change the last frame. Answers 0, or -1 when the
// new frame could not be made.
int ddMovieClip_nextFrame(_ddMovieClip* clip);
// Labels the frame being read (copying name). Answers 0, or -1 without memory.
int ddMovieClip_addFrameLabel(_ddMovieClip* clip, const char* name);
// A name of decimal digits only (or empty) is a frame number; otherwise the
// frame of the first label equal to name (case matters); none: -1.
int ddMovieClip_findFrameLabel(const _ddMovieClip* clip, const char* name);
// Exports character id under name (copied). Answers 0, or -1 without memory.
int ddMovieClip_addLibrarySymbol(_ddMovieClip* clip, int id, const char* name);
// Links the first symbol named name (any case) to a class function.
void ddMovieClip_registerClass(_ddMovieClip* clip, const char* name, _ddActionFunction* function);
// The first symbol named name (any case): its character and class function,
// answer 1; none: 0 and the outputs are left alone.
int ddMovieClip_findLibrarySymbol(const _ddMovieClip* clip, const char* name, _ddCharacter** character,
                                  _ddActionFunction** function);

// Runs the init action once (the first instance only), then makes the clip's
// drawable; null when memory runs out.
_ddDrawClip* ddMovieClip_instantiate(_ddPlayer* player, _ddMovieClip* clip);
// The drawable of a movie shown at level: no parent, its object its own
// root, named "_level<level>" and holding "$version". Null when memory runs
// out.
_ddDrawClip* ddMovieClip_makeRootClip(_ddPlayer* player, _ddMovieClip* clip, int level);

// The reader's calls below ignore a null clip (a movie whose clip could not
// be made).
// Stores character under id: 0, or -1 when not stored (null clip or
// character, bad id, no memory); the caller then still owns the character.
int ddMovieClip_addCharacter(_ddMovieClip* clip, int id, _ddCharacter* character);
// The image of the bitmap character under id, or null.
_ddImage* ddMovieClip_getBitmap(_ddMovieClip* clip, int id);
_ddCharacter* ddMovieClip_getCharacter(const _ddMovieClip* clip, int id);
_ddCharacterList* ddMovieClip_getCharList(const _ddMovieClip* clip);
// Appends to the init action chain.
void ddMovieClip_addInitAction(_ddMovieClip* clip, _ddAction* action);
void ddMovieClip_setWidth(_ddMovieClip* clip, int width);
void ddMovieClip_setHeight(_ddMovieClip* clip, int height);
void ddMovieClip_setFrameCount(_ddMovieClip* clip, int frames);
void ddMovieClip_setBytesTotal(_ddMovieClip* clip, int bytes);
void ddMovieClip_setBytesLoaded(_ddMovieClip* clip, int bytes);
int ddMovieClip_getWidth(const _ddMovieClip* clip);
int ddMovieClip_getHeight(const _ddMovieClip* clip);
int ddMovieClip_getBytesLoaded(const _ddMovieClip* clip);
int ddMovieClip_getBytesTotal(const _ddMovieClip* clip);
int ddMovieClip_getFramesLoaded(const _ddMovieClip* clip);
