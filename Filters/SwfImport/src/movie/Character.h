// The common head of every definition in a movie's dictionary, and the
// characters that only wrap a record of the drawing core: shapes, morph
// shapes and bitmaps. Every kind record starts with the head, so a
// `_ddCharacter*` is cast to its kind after looking at `type`.
#pragma once

#include "player/MemoryIO.h"

struct _ddCharacter;
struct _ddDrawable;
struct _ddImage;
struct _ddPlayer;
struct _ddShape;

enum : int {
  ddCharacterShape = 0,
  ddCharacterMorphShape = 1,
  ddCharacterBitmap = 2,
  ddCharacterButton = 3,
  ddCharacterText = 4,
  ddCharacterFont = 5,
  ddCharacterMovieClip = 6,
  ddCharacterTextField = 7,
};

// Null for kinds that are never placed on their own (bitmaps, fonts) and for
// kinds whose drawable is made elsewhere.
using ddCharacterInstantiateFunc = _ddDrawable* (*)(_ddPlayer* player, _ddCharacter* character);
using ddCharacterDestroyFunc = void (*)(_ddCharacter* character, _MemoryIO* memoryIO);

struct _ddCharacter {
  int type;
  ddCharacterInstantiateFunc instantiate;
  ddCharacterDestroyFunc destroy;
};

struct _ddShapeCharacter {
  _ddCharacter parent;
  _ddShape* shape;  // owned
};

struct _ddMorphShape {
  _ddCharacter parent;
  _ddShape* start;  // owned
  _ddShape* end;    // owned
};

struct _ddBitmapCharacter {
  _ddCharacter parent;
  _ddImage* image;  // owned; its pixels come from the list's mallocFunc
};

// Sets the head of a kind record just allocated.
void ddCharacter_init(_ddCharacter* character, int type, ddCharacterDestroyFunc destroy);
// Calls the character's own destroy. Null: nothing.
void dd_destroyCharacter(_ddCharacter* character, _MemoryIO* memoryIO);

// Each owns what it is given once made; null when it cannot be made, and
// the caller then still owns what it gave.
_ddCharacter* dd_newShapeCharacter(_ddShape* shape, _MemoryIO* memoryIO);
_ddCharacter* dd_newMorphShape(_ddShape* start, _ddShape* end, _MemoryIO* memoryIO);
_ddCharacter* dd_newBitmapCharacter(_ddImage* image, _MemoryIO* memoryIO);
