// The built-in classes beyond Object and Function (Array, String, Color,
// Date, MovieClip, Math and Key) are not part of this engine yet. Their
// initialisers and constructors report that they are not implemented and
// answer null, so engine start reports itself incomplete, a text converted
// to an object gives null and a function's arguments array is absent.

#include "action/BuiltinClasses.h"
#include "action/ActionContext.h"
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

_ddActionFunction* dd_initArrayClass(_ddPlayer* player) {
  return notImplemented(player, "dd_initArrayClass");
}

_ddActionFunction* dd_initStringClass(_ddPlayer* player) {
  return notImplemented(player, "dd_initStringClass");
}

_ddActionFunction* dd_initColorClass(_ddPlayer* player) {
  return notImplemented(player, "dd_initColorClass");
}

_ddActionFunction* dd_initDateClass(_ddPlayer* player) {
  return notImplemented(player, "dd_initDateClass");
}

_ddActionFunction* dd_initMovieClipClass(_ddPlayer* player) {
  return notImplemented(player, "dd_initMovieClipClass");
}

_ddActionObject* dd_initMathObject(_ddPlayer* player) {
  return notImplemented(player, "dd_initMathObject");
}

_ddActionObject* dd_initKeyObject(_ddPlayer* player) {
  return notImplemented(player, "dd_initKeyObject");
}

_ddActionString* dd_newActionString(char* text, _ddPlayer* player) {
  if (player != nullptr && text != nullptr) player->memoryIO->loggedFree(text, player->memoryIO);
  return notImplemented(player, "dd_newActionString");
}

_ddActionArray* dd_newActionArray_size(int32_t, _ddPlayer* player) {
  return notImplemented(player, "dd_newActionArray_size");
}

void ddActionArray_setMember(_ddActionArray*, int32_t, _ddActionValue) {}

// No clip object can exist before the MovieClip class does; these answer
// as failures for any object they are given.
_ddActionValue ddActionMovieClip_getPropertyNum(_ddPlayer* player, _ddActionObject*, int32_t) {
  notImplemented(player, "ddActionMovieClip_getPropertyNum");
  return ddUndefValue;
}

void ddActionMovieClip_setPropertyNum(_ddActionObject* object, int32_t, _ddActionValue) {
  object->memoryIO->errorFunc("ddActionMovieClip_setPropertyNum: not implemented (0x80000001)");
}

void ddActionMovieClip_gotoFrameLabel(_ddActionContext* context, _ddActionObject*, const char*,
                                      bool) {
  notImplemented(context->player, "ddActionMovieClip_gotoFrameLabel");
}

void ddActionMovieClip_removeChild(_ddActionObject* parent, _ddActionObject*) {
  parent->memoryIO->errorFunc("ddActionMovieClip_removeChild: not implemented (0x80000001)");
}
