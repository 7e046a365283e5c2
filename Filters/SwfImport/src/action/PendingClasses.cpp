// The MovieClip class works on clips and their drawables, which are not
// part of this engine yet. Its initialiser and the clip object operations
// the instructions use report that they are not implemented and answer
// null (or undefined), so engine start reports itself incomplete and no
// clip object can exist.

#include "action/ActionContext.h"
#include "action/BuiltinClasses.h"
#include "action/MovieClipClass.h"
#include "player/MemoryIO.h"
#include "player/Player.h"

namespace {

std::nullptr_t notImplemented(_ddPlayer* player, const char* what) {
  if (player != nullptr && player->memoryIO != nullptr)
    player->memoryIO->errorFunc("%s: not implemented (0x80000001)", what);
  return nullptr;
}

}  // namespace

_ddActionFunction* dd_initMovieClipClass(_ddPlayer* player) { return notImplemented(player, "dd_initMovieClipClass"); }

// No clip object can exist before the MovieClip class does; these answer
// as failures for any object they are given.
_ddActionValue ddActionMovieClip_getPropertyNum(_ddPlayer* player, _ddActionObject*, int32_t) {
  notImplemented(player, "ddActionMovieClip_getPropertyNum");
  return ddUndefValue;
}

void ddActionMovieClip_setPropertyNum(_ddActionObject* object, int32_t, _ddActionValue) {
  object->memoryIO->errorFunc("ddActionMovieClip_setPropertyNum: not implemented (0x80000001)");
}

void ddActionMovieClip_gotoFrameLabel(_ddActionContext* context, _ddActionObject*, const char*, bool) {
  notImplemented(context->player, "ddActionMovieClip_gotoFrameLabel");
}

void ddActionMovieClip_removeChild(_ddActionObject* parent, _ddActionObject*) {
  parent->memoryIO->errorFunc("ddActionMovieClip_removeChild: not implemented (0x80000001)");
}
