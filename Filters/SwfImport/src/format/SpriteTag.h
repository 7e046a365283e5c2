// DefineSprite (39): a movie clip of its own, sharing the movie's
// dictionary, whose timeline is filled by the tags nested in the sprite
// tag's body. A sprite holds only timeline tags (ShowFrame, PlaceObject,
// RemoveObject, DoAction, PlaceObject2, RemoveObject2, FrameLabel); every
// other nested tag, End and definitions among them, is skipped.
#pragma once

#include "Reader.h"

// The tag body at the reader's position, up to the end of the reader's
// bytes; the sprite is stored under its ID.
void readDefineSprite(_ddReader* reader);
