// The movie and timeline instructions: frame controls, targets, clip
// properties, sprites and dragging. Each acts only on clip objects; any
// other object they reach leaves them without effect. What needs the
// clip's own record (frames loaded, duplication, frame actions by name,
// dragging) is reported as not implemented until the clip records join the
// engine.

#include "action/ActionObject.h"
#include "action/ActionVariables.h"
#include "action/InstructionSupport.h"
#include "action/MovieClipClass.h"

#include <cstring>

bool ddActionObject_isClipObject(const _ddPlayer* player, const _ddActionObject* object) {
  _ddActionClass* clipClass = player->actionClasses->movieClipClass;
  return object != nullptr && clipClass != nullptr && object->proto == &clipClass->head;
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

void clipRecordMissing(_ddActionContext* context, const char* what) {
  ddInstruction_memory(context)->errorFunc("%s on a clip: not implemented (0x80000001)", what);
}

bool targetIsClip(const _ddActionContext* context) {
  return ddActionObject_isClipObject(context->player, context->target);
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
  ddActionValue_release(ddActionContext_popValue(context), io);  // depth
  ddInstruction_freeText(io, ddInstruction_popText(context));    // new name
  _ddActionObject* source = resolveTarget(context, ddActionContext_popValue(context));
  if (ddActionObject_isClipObject(context->player, source) && targetIsClip(context))
    clipRecordMissing(context, "CloneSprite");
  ddActionObject_release(source);
}

void removeSprite(_ddActionContext* context) {
  _ddActionObject* clip = resolveTarget(context, ddActionContext_popValue(context));
  if (ddActionObject_isClipObject(context->player, clip) && context->target != nullptr)
    ddActionMovieClip_removeChild(context->target, clip);
  ddActionObject_release(clip);
}

void startDrag(_ddActionContext* context) {
  _MemoryIO* io = ddInstruction_memory(context);
  ddActionValue_release(ddActionContext_popValue(context), io);  // the current target is dragged
  ddActionValue_release(ddActionContext_popValue(context), io);  // lock to centre
  _ddActionValue constrain = ddActionContext_popValue(context);
  if (ddActionValue_getBooleanValue(constrain))
    for (int i = 0; i < 4; ++i) ddActionValue_release(ddActionContext_popValue(context), io);
  ddActionValue_release(constrain, io);
  if (targetIsClip(context)) clipRecordMissing(context, "StartDrag");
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
  if (ddActionObject_isClipObject(context->player, clip)) clipRecordMissing(context, "Call");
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
      if (targetIsClip(context)) clipRecordMissing(context, "WaitForFrame");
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
      io->errorFunc("EndDrag: not implemented (0x80000001)");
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
