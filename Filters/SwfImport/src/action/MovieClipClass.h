// What the timeline instructions ask of clip objects: the numbered
// properties, moving the playhead to a label and detaching a child clip.
#pragma once

#include "action/ActionValue.h"

#include <cstdint>

// A direct instance of the MovieClip class (not a subclass instance).
bool ddActionObject_isClipObject(const _ddPlayer* player, const _ddActionObject* object);

// The numbered property of a clip object; undefined without a clip.
_ddActionValue ddActionMovieClip_getPropertyNum(_ddPlayer* player, _ddActionObject* object, int32_t number);
// value is borrowed.
void ddActionMovieClip_setPropertyNum(_ddActionObject* object, int32_t number, _ddActionValue value);
void ddActionMovieClip_gotoFrameLabel(_ddActionContext* context, _ddActionObject* object, const char* label, bool play);
// Removes the first property of parent named after child.
void ddActionMovieClip_removeChild(_ddActionObject* parent, _ddActionObject* child);
