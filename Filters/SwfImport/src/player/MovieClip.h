// Movie clips and the characters of their dictionary, as far as the SWF
// reader hands its results to them: the root clip's frame size, frame
// count and byte totals, its frames, and the characters stored under their
// IDs. The timelines and character kinds behind these calls are not built
// yet: dd_newMovieClip and the character constructors answer null, so the
// reader keeps the header's values in its own record and frees what it
// could not store.
#pragma once

#include "player/MemoryIO.h"

struct _ddCharList;
struct _ddCharacter;
struct _ddImage;
struct _ddMovieClip;
struct _ddShape;

// A clip sharing `list` as its dictionary, or with a dictionary of its own
// when list is null; null when it cannot be made.
_ddMovieClip* dd_newMovieClip(_ddCharList* list, _MemoryIO* memoryIO);
// Null: nothing.
void dd_destroyMovieClip(_ddMovieClip* clip, _MemoryIO* memoryIO);

// The setters and nextFrame ignore a null clip.
void ddMovieClip_setWidth(_ddMovieClip* clip, int width);
void ddMovieClip_setHeight(_ddMovieClip* clip, int height);
void ddMovieClip_setFrameCount(_ddMovieClip* clip, int frames);
void ddMovieClip_setBytesTotal(_ddMovieClip* clip, int bytes);
void ddMovieClip_nextFrame(_ddMovieClip* clip);

// Stores character under id: 0 when stored, -1 when not (a null clip or
// character); the caller then still owns the character.
int ddMovieClip_addCharacter(_ddMovieClip* clip, int id, _ddCharacter* character);

// The image of the bitmap character under id; null when id names no
// bitmap character (or the clip is null).
_ddImage* ddMovieClip_getBitmap(_ddMovieClip* clip, int id);

// A shape character owning shape; null when it cannot be made, and the
// caller then still owns the shape.
_ddCharacter* dd_newShapeCharacter(_ddShape* shape, _MemoryIO* memoryIO);

// A morph shape character owning both shapes; null when it cannot be
// made, and the caller then still owns them.
_ddCharacter* dd_newMorphShape(_ddShape* start, _ddShape* end, _MemoryIO* memoryIO);

// A bitmap character owning image (freed with the memory list's freeFunc
// when the character is destroyed); null when it cannot be made, and the
// caller then still owns the image.
_ddCharacter* dd_newBitmapCharacter(_ddImage* image, _MemoryIO* memoryIO);
// Null: nothing.
void dd_destroyCharacter(_ddCharacter* character, _MemoryIO* memoryIO);
