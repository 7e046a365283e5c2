// The movie and timeline instructions: frame controls, targets, clip
// properties, sprites and dragging. Each acts only on clip objects; any
// other object they reach leaves them without effect.

#include "action/ActionObject.h"
#include "action/ActionVariables.h"
#include "action/InstructionSupport.h"
#include "action/MovieClipClass.h"
#include "display/DrawClip.h"
#include "movie/MovieClip.h"
#include "movie/Timeline.h"
#include "player/Player.h"

#include <cstring>

bool ddActionObject_isClipObject(const _ddPlayer* player, const _ddActionObject* object) {
  _ddActionClass* clipClass = player->actionClasses->movieClipClass;
  // Made as a clip object too: a plain object given the class as its
  // prototype has no clip fields.
  return object != nullptr && clipClass != nullptr && object->proto == &clipClass->head &&
         object->objectClass == clipClass;
}

namespace {

enum : uint32_t {
  opNextFrame = 0x04,
  opPrevFrame = 0x05,
  opPlay = 0x06,
  opStop = 0x07,
  opToggleQuality = 0x08,
  opStopSounds = 0x09,
  opSetTarget2 = 0x20,
  opGetProperty = 0x22,
  opSetProperty = 0x23,
  opCloneSprite = 0x24,
  opRemoveSprite = 0x25,
  opStartDrag = 0x27,
  opEndDrag = 0x28,
  opGotoFrame = 0x81,
  opGetURL = 0x83,
  opWaitForFrame = 0x8A,
  opSetTarget = 0x8B,
  opGoToLabel = 0x8C,
  opWaitForFrame2 = 0x8D,
  opGetURL2 = 0x9A,
  opCall = 0x9E,
  opGotoFrame2 = 0x9F,
  opCallNamed = 0xBD,
};

bool targetIsClip(const _ddActionContext* context) {
  return ddActionObject_isClipObject(context->player, context->target);
}

// The clip on stage of a clip object, or null.
_ddDrawClip* drawClipOf(const _ddActionContext* context, _ddActionObject* object) {
  if (!ddActionObject_isClipObject(context->player, object)) return nullptr;
  return ddActionMovieClip_getDrawClip(reinterpret_cast<_ddActionMovieClip*>(object));
}

// Runs a MovieClip method on the target with this the target; the result
// is dropped.
void runTargetMethod(_ddActionContext* context, const char* name, int32_t nArgs = 0,
                     const _ddActionValue* arguments = nullptr) {
  if (!targetIsClip(context)) return;
  ddActionValue_release(ddActionObject_runMethod(context->player, context->target, name, nArgs, arguments),
                        ddInstruction_memory(context));
}

// The object a path names, with one reference; null when none.
_ddActionObject* objectAtPath(_ddActionContext* context, char* path) {
  if (path == nullptr) return nullptr;
  return ddActionValue_getObjectValue(getSlashPath(context, path), context->player);
}

// An object operand is taken as it is; any other is read as a path. Takes
// value over; the object has one reference.
_ddActionObject* resolveTarget(_ddActionContext* context, _ddActionValue value) {
  _MemoryIO* io = ddInstruction_memory(context);
  if (ddActionValue_isObject(value)) {
    _ddActionObject* object = ddActionObject_retain(ddActionValue_peekObject(value));
    ddActionValue_release(value, io);
    return object;
  }
  char* path = ddActionValue_getStringValue_release(context, value, io);
  _ddActionObject* object = objectAtPath(context, path);
  ddInstruction_freeText(io, path);
  return object;
}

// The popped target operand resolved, or the context's target when it
// names nothing.
_ddActionObject* popTargetOrCurrent(_ddActionContext* context) {
  _ddActionObject* object = resolveTarget(context, ddActionContext_popValue(context));
  return object != nullptr ? object : ddActionObject_retain(context->target);
}

void replaceTarget(_ddActionContext* context, _ddActionObject* object) {
  _ddActionObject* old = context->target;
  context->target = ddActionObject_retain(object);
  ddActionObject_release(old);
}

void setTarget(_ddActionContext* context, const _ddActionOpcode* opcode) {
  if (opcode->str == nullptr || opcode->str[0] == '\0') {
    replaceTarget(context, context->initialTarget);
    return;
  }
  _ddActionObject* object = objectAtPath(context, opcode->str);
  if (object != nullptr) replaceTarget(context, object);
  ddActionObject_release(object);
}

void setTarget2(_ddActionContext* context) {
  _MemoryIO* io = ddInstruction_memory(context);
  char* path = ddInstruction_popText(context);
  _ddActionObject* object = objectAtPath(context, path);
  if (object != nullptr) replaceTarget(context, object);
  ddActionObject_release(object);
  ddInstruction_freeText(io, path);
}

void getProperty(_ddActionContext* context) {
  int32_t number = ddInstruction_popInt(context);
  _ddActionObject* object = popTargetOrCurrent(context);
  ddInstruction_push(context, ddActionObject_isClipObject(context->player, object)
                                  ? ddActionMovieClip_getPropertyNum(context->player, object, number)
                                  : ddNullValue);
  ddActionObject_release(object);
}

void setProperty(_ddActionContext* context) {
  _ddActionValue value = ddActionContext_popValue(context);
  int32_t number = ddInstruction_popInt(context);
  _ddActionObject* object = popTargetOrCurrent(context);
  if (ddActionObject_isClipObject(context->player, object)) ddActionMovieClip_setPropertyNum(object, number, value);
  ddActionObject_release(object);
  ddActionValue_release(value, ddInstruction_memory(context));
}

void cloneSprite(_ddActionContext* context) {
  _MemoryIO* io = ddInstruction_memory(context);
  const int32_t depth = ddInstruction_popInt(context);
  char* name = ddInstruction_popText(context);
  _ddActionObject* source = resolveTarget(context, ddActionContext_popValue(context));
  _ddDrawClip* sourceClip = drawClipOf(context, source);
  _ddDrawClip* targetClip = drawClipOf(context, context->target);
  if (sourceClip != nullptr && targetClip != nullptr)
    ddDrawClip_duplicateClip(context->player, sourceClip, targetClip, depth, name);
  ddActionObject_release(source);
  ddInstruction_freeText(io, name);
}

void removeSprite(_ddActionContext* context) {
  _ddActionObject* clip = resolveTarget(context, ddActionContext_popValue(context));
  if (ddActionObject_isClipObject(context->player, clip) && context->target != nullptr)
    ddActionMovieClip_removeChild(context->target, clip);
  ddActionObject_release(clip);
}

// Drag bounds are whole pixels.
int32_t popPixels(_ddActionContext* context) {
  return static_cast<int32_t>(static_cast<uint32_t>(ddInstruction_popInt(context)) << 10);
}

void startDrag(_ddActionContext* context) {
  _MemoryIO* io = ddInstruction_memory(context);
  ddActionValue_release(ddActionContext_popValue(context), io);  // the current target is dragged
  _ddActionValue lock = ddActionContext_popValue(context);
  _ddActionValue constrain = ddActionContext_popValue(context);
  _ddRect rect = ddInvalidRect;
  if (ddActionValue_getBooleanValue(constrain)) {
    rect.bottom = popPixels(context);
    rect.right = popPixels(context);
    rect.top = popPixels(context);
    rect.left = popPixels(context);
  }
  if (_ddDrawClip* clip = drawClipOf(context, context->target))
    ddPlayer_startDrag(context->player, clip, ddActionValue_getBooleanValue(lock), rect);
  ddActionValue_release(lock, io);
  ddActionValue_release(constrain, io);
}

// Skips the next instructions while the frame is not loaded yet.
void waitForFrame(_ddActionContext* context, const _ddActionOpcode* opcode) {
  _ddDrawClip* clip = drawClipOf(context, context->target);
  if (clip != nullptr && ddDrawClip_getFramesLoaded(clip) < ddActionValue_getIntValue(opcode->value))
    context->skipCount = opcode->byteArg;
}

void gotoFrame(_ddActionContext* context, const _ddActionOpcode* opcode) {
  _ddActionValue frame =
      dd_newActionValue_int(static_cast<int32_t>(static_cast<uint32_t>(ddActionValue_getIntValue(opcode->value)) + 1));
  runTargetMethod(context, "gotoAndStop", 1, &frame);
}

void gotoFrame2(_ddActionContext* context, const _ddActionOpcode* opcode) {
  _MemoryIO* io = ddInstruction_memory(context);
  _ddActionValue frame = ddActionContext_popValue(context);
  if (frame.type == ACTIONVAL_NULL) return;
  char* label = ddActionValue_getStringValue_release(context, frame, io);
  if (label != nullptr && targetIsClip(context))
    ddActionMovieClip_gotoFrameLabel(context, context->target, label, (opcode->byteArg & 1) != 0);
  ddInstruction_freeText(io, label);
}

// Runs the actions of the named frame of clip at once, for its object.
void runFrame(_ddActionContext* context, _ddDrawClip* clip, const char* frameName) {
  if (clip == nullptr || clip->movieClip == nullptr) return;
  const int frame = ddMovieClip_findFrameLabel(clip->movieClip, frameName);
  if (frame == -1) {
    ddInstruction_memory(context)->warningFunc("Couldn't find frame named '%s'", frameName);
    return;
  }
  const _ddTimelineFrame* f = ddTimeline_getFrame(clip->movieClip->timeline, frame);
  if (f != nullptr && f->actions != nullptr) ddAction_execute(context->player, f->actions, clip->actionObject);
}

// Runs the actions of the frame a name gives: "path:frame", or a frame of
// the target. The name is only read.
void callFrame(_ddActionContext* context, const char* name) {
  if (name == nullptr) return;
  _MemoryIO* io = ddInstruction_memory(context);
  const char* colon = std::strchr(name, ':');
  _ddActionObject* clip = nullptr;
  if (colon != nullptr) {
    char* path = io->loggedStrdup(name, io);
    if (path == nullptr) return;
    path[colon - name] = '\0';
    clip = objectAtPath(context, path);
    ddInstruction_freeText(io, path);
  } else {
    clip = ddActionObject_retain(context->target);
  }
  runFrame(context, drawClipOf(context, clip), colon != nullptr ? colon + 1 : name);
  ddActionObject_release(clip);
}

void getURL2(_ddActionContext* context) {
  _MemoryIO* io = ddInstruction_memory(context);
  char* window = ddInstruction_popText(context);
  char* url = ddInstruction_popText(context);
  io->warningFunc("getURL2 action (\"%s\", \"%s\") not implemented", url != nullptr ? url : "",
                  window != nullptr ? window : "");
  ddInstruction_freeText(io, url);
  ddInstruction_freeText(io, window);
}

void getURL(_ddActionContext* context, const _ddActionOpcode* opcode) {
  _MemoryIO* io = ddInstruction_memory(context);
  char* window = ddActionValue_getStringValue(context, opcode->value, io);
  io->warningFunc("GetURL action (\"%s\", \"%s\") not implemented", opcode->str != nullptr ? opcode->str : "",
                  window != nullptr ? window : "");
  ddInstruction_freeText(io, window);
}

bool frameControl(_ddActionContext* context, const _ddActionOpcode* opcode) {
  _MemoryIO* io = ddInstruction_memory(context);
  switch (opcode->op) {
    case opNextFrame:
      runTargetMethod(context, "nextFrame");
      return true;
    case opPrevFrame:
      runTargetMethod(context, "prevFrame");
      return true;
    case opPlay:
      runTargetMethod(context, "play");
      return true;
    case opStop:
      runTargetMethod(context, "stop");
      return true;
    case opGotoFrame:
      gotoFrame(context, opcode);
      return true;
    case opGotoFrame2:
      gotoFrame2(context, opcode);
      return true;
    case opGoToLabel:
      if (targetIsClip(context) && opcode->str != nullptr)
        ddActionMovieClip_gotoFrameLabel(context, context->target, opcode->str, false);
      return true;
    case opWaitForFrame:
      waitForFrame(context, opcode);
      return true;
    case opCall: {
      char* name = ddInstruction_popText(context);
      callFrame(context, name);
      ddInstruction_freeText(io, name);
      return true;
    }
    case opCallNamed:
      callFrame(context, opcode->str);
      return true;
    default:
      return false;
  }
}

bool clipAndTarget(_ddActionContext* context, const _ddActionOpcode* opcode) {
  _MemoryIO* io = ddInstruction_memory(context);
  switch (opcode->op) {
    case opSetTarget:
      setTarget(context, opcode);
      return true;
    case opSetTarget2:
      setTarget2(context);
      return true;
    case opGetProperty:
      getProperty(context);
      return true;
    case opSetProperty:
      setProperty(context);
      return true;
    case opCloneSprite:
      cloneSprite(context);
      return true;
    case opRemoveSprite:
      removeSprite(context);
      return true;
    case opStartDrag:
      startDrag(context);
      return true;
    case opEndDrag:
      ddPlayer_stopDrag(context->player);
      return true;
    case opGetURL:
      getURL(context, opcode);
      return true;
    case opGetURL2:
      getURL2(context);
      return true;
    case opToggleQuality:
      io->warningFunc("ToggleQuality action not implemented");
      return true;
    case opStopSounds:
      io->warningFunc("StopSounds action not implemented");
      return true;
    case opWaitForFrame2:
      io->warningFunc("waitForFrameExpression action not implemented");
      return true;
    default:
      return false;
  }
}

}  // namespace

bool ddInstruction_clip(_ddActionContext* context, const _ddActionOpcode* opcode) {
  return frameControl(context, opcode) || clipAndTarget(context, opcode);
}
