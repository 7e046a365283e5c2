// What the timeline instructions ask of clip objects: whether an object is
// one, and the clip object operations (numbered properties, moving the
// playhead to a label, detaching a child clip).
#pragma once

#include "action/ActionMovieClip.h"

// A direct instance of the MovieClip class (not a subclass instance).
bool ddActionObject_isClipObject(const _ddPlayer* player, const _ddActionObject* object);
