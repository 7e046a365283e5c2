// The script object of a clip on stage: scripts read and change the clip's
// position, scale, rotation, alpha and visibility through its properties,
// and reach its child clips and text fields as properties named after them.
// Lengths cross here between the script's pixels, degrees and percent and
// the player's 1/1024 pixel, radians and fractions.
#pragma once

#include "action/ActionObject.h"

#include <cstdint>

struct _ddDrawClip;
struct _ddDrawTextField;

struct _ddActionMovieClip {
  _ddActionObject head;
  // Null for an object made by "new MovieClip" and once the clip has left
  // the stage.
  _ddDrawClip* drawClip;
  char* name;                    // owned
  _ddActionMovieClip* rootClip;  // no reference
};

// The numbers of the GetProperty and SetProperty instructions.
enum ddClipProperty : int32_t {
  ddClipPropertyX = 0,
  ddClipPropertyY = 1,
  ddClipPropertyXScale = 2,
  ddClipPropertyYScale = 3,
  ddClipPropertyCurrentFrame = 4,
  ddClipPropertyTotalFrames = 5,
  ddClipPropertyAlpha = 6,
  ddClipPropertyVisible = 7,
  ddClipPropertyWidth = 8,
  ddClipPropertyHeight = 9,
  ddClipPropertyRotation = 10,
  ddClipPropertyFramesLoaded = 12,
  ddClipPropertyName = 13,
  ddClipPropertyXMouse = 20,
  ddClipPropertyYMouse = 21,
};

// The object as a clip object record (made as one, whatever its prototype
// chain now holds), or null: the MovieClip class itself and plain objects
// whose chain merely passes through the class are none.
_ddActionMovieClip* ddActionMovieClip_cast(const _ddActionClasses* classes, _ddActionObject* object);

// A clip object for drawClip (may be null), one reference, no name; its
// root is the player's root clip object, or itself while the player has
// none. Made (with an error reported) even before the MovieClip class
// exists; null when memory runs out.
_ddActionMovieClip* dd_newActionMovieClip(_ddPlayer* player, _ddDrawClip* drawClip);
// The class's destroy hook: frees the name.
void dd_destroyActionMovieClip(_ddActionObject* object);
// The clip leaves the stage; the object stays for scripts that hold it.
void ddActionMovieClip_releaseMovieClip(_ddActionMovieClip* object);
_ddDrawClip* ddActionMovieClip_getDrawClip(const _ddActionMovieClip* object);
// Takes name over.
void ddActionMovieClip_setName(_ddActionMovieClip* object, char* name);
const char* ddActionMovieClip_getName(const _ddActionMovieClip* object);
// The object of a new clip of the same definition, or null without a clip.
_ddActionMovieClip* ddActionMovieClip_duplicate(_ddPlayer* player, _ddActionMovieClip* object);

// The child's root becomes the parent's and the child a property of the
// parent under its name (hiding an older one of that name). Null parent:
// nothing.
void ddActionMovieClip_addChild(_ddActionMovieClip* parent, _ddActionMovieClip* child);
// Removes the first property of parent named after child.
void ddActionMovieClip_removeChild(_ddActionObject* parent, _ddActionObject* child);
// The child's clip leaves the stage: the parent's entry holding the child
// goes, whatever newer entries of that name hide it.
void ddActionMovieClip_detachChild(_ddActionMovieClip* parent, _ddActionMovieClip* child);
// The field becomes a property under its variable name (its definition's
// when it has none of its own); with a clip, the field's parent clip
// becomes it. A field without a variable name is only given its parent.
void ddActionMovieClip_addTextField(_ddActionMovieClip* object, _ddDrawTextField* field);
// Removes the entry holding the field, so that none outlives it.
void ddActionMovieClip_removeTextField(_ddActionMovieClip* object, _ddDrawTextField* field);

// The class's getter and setter hooks.
_ddActionValue ddActionMovieClip_getProperty(_ddActionContext* context, _ddActionObject* object, const char* name,
                                             _ddActionClasses* classes);
void ddActionMovieClip_setProperty(_ddActionContext* context, _ddActionObject* object, char* name, _ddActionValue value,
                                   _ddActionClasses* classes);

// The numbered property (owned by the caller): undefined without a clip,
// null for a number without one.
_ddActionValue ddActionMovieClip_getPropertyNum(_ddPlayer* player, _ddActionObject* object, int32_t number);
// value is borrowed. Nothing without a clip or for a number not writable.
void ddActionMovieClip_setPropertyNum(_ddActionObject* object, int32_t number, _ddActionValue value);
// "path:label" moves the clip the path names; an all-digit label is a frame
// number. label is only read.
void ddActionMovieClip_gotoFrameLabel(_ddActionContext* context, _ddActionObject* object, const char* label, bool play);
