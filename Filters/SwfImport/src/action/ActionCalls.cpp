// The call instructions: functions by name (with "super"), methods of
// objects, and constructors by name or through an object. The callee's
// name comes from the stack or, in the fused forms, from the instruction's
// text; the argument count from the stack or the instruction's value.

#include "action/ActionFunction.h"
#include "action/ActionHash.h"
#include "action/InstructionSupport.h"

#include <strings.h>

namespace {

// Carries out the call instructions on the stack that the script code has filled.
// ddInstruction_call obtains the callee's name, and the helpers then pop what remains above the
// arguments: for a method first the owner, then the count. The arguments themselves stay on the
// stack for ddActionFunction_call, which takes them and leaves one result. A script callee becomes
// the new *context, so the helpers keep the caller's context in a local before they call. Function
// references and names obtained on the way are given back once the call has been set up.
enum : uint32_t {
  opCallFunction = 0x3D,
  opNewObject = 0x40,
  opCallMethod = 0x52,
  opNewMethod = 0x53,
  opNewObjectNamed = 0xA7,
  opCallFunctionNamed = 0xBE,
  opCallFunctionNamedCounted = 0xBF,
  opCallMethodNamed = 0xC0,
};

// The callee's name: popped, or a copy of the instruction's text.
char* nameOf(_ddActionContext* context, const _ddActionOpcode* opcode, bool fromStack) {
  _MemoryIO* io = ddInstruction_memory(context);
  if (fromStack) return ddInstruction_popText(context);
  // Copied so that both forms give a name the caller owns and frees with ddInstruction_freeText;
  // an instruction without text gives null.
  return opcode->str != nullptr ? io->loggedStrdup(opcode->str, io) : nullptr;
}

// Must run after the name and the owner have been popped, since the count lies beneath them and
// directly above the arguments.
int32_t popCount(_ddActionContext* context) {
  return ddInstruction_boundedCount(context, ddInstruction_popInt(context));
}

// Calls the "constructor" found one prototype beyond the start, with the caller's own target as
// this. For a target with the prototype chain P, Q, R, the first super call starts at P and runs
// Q's constructor.
void callSuper(_ddActionContext** context, int32_t nArgs) {
  _ddActionContext* caller = *context;
  _ddActionObject* start =
      caller->superObject != nullptr ? caller->superObject : ddActionObject_getPrototype(caller->target);
  _ddActionObject* proto = ddActionObject_getPrototype(start);
  if (proto == nullptr) {
    // Without a function the call drops the arguments and pushes null, so the script still finds
    // one result on its stack.
    ddActionFunction_call(nullptr, nullptr, context, nullptr, nArgs, false);
    return;
  }
  _ddActionValue constructor = ddActionHash_findValue(proto->properties, "constructor");
  _ddActionFunction* function = ddActionValue_getFunctionValue(constructor);
  // Passing proto on as the super object lets a super call inside the callee go one level further,
  // from Q to R, instead of finding Q's constructor again.
  ddActionFunction_call(function, caller->target, context, proto, nArgs, true);
  if (function != nullptr) ddActionObject_release(&function->head);
}

void callFunction(_ddActionContext** context, char* name, int32_t nArgs) {
  _ddActionContext* caller = *context;
  _MemoryIO* io = ddInstruction_memory(caller);
  // Any spelling of the word matches, and it is tested before the lookup, so a function stored
  // under that name is not reached from here.
  if (name != nullptr && strcasecmp(name, "super") == 0) {
    callSuper(context, nArgs);
  } else {
    _ddActionFunction* function = ddActionObject_getFunctionNamed(caller->target, name, caller->player->actionClasses);
    // Only a warning: the call below still runs with null and balances the stack.
    if (function == nullptr) io->warningFunc("Couldn't find function \"%s\"", name != nullptr ? name : "");
    ddActionFunction_call(function, caller->target, context, nullptr, nArgs, false);
    if (function != nullptr) ddActionObject_release(&function->head);
  }
  ddInstruction_freeText(io, name);
}

void callMethod(_ddActionContext** context, char* name) {
  _ddActionContext* caller = *context;
  _MemoryIO* io = ddInstruction_memory(caller);
  _ddActionValue owner = ddActionContext_popValue(caller);
  int32_t nArgs = popCount(caller);
  _ddActionObject* object = ddActionValue_getObjectValue(owner, caller->player);
  // The object reference taken above is separate from the owner value and is held until the call
  // has been made.
  ddActionValue_release(owner, io);
  _ddActionFunction* function = ddActionObject_getFunctionNamed(object, name, caller->player->actionClasses);
  if (function == nullptr) io->warningFunc("Couldn't find method \"%s\"", name != nullptr ? name : "");
  ddActionFunction_call(function, object, context, nullptr, nArgs, false);
  if (function != nullptr) ddActionObject_release(&function->head);
  // A script callee's context has retained the object as its target by now, and a native has
  // already finished with it.
  ddActionObject_release(object);
  ddInstruction_freeText(io, name);
}

// A new plain object whose prototype is the constructor's, given to the
// constructor as this; not a function: the arguments are dropped and null
// pushed. Takes the constructor reference over.
void construct(_ddActionContext** context, _ddActionFunction* constructor, int32_t nArgs) {
  _ddActionContext* caller = *context;
  if (constructor == nullptr) {
    ddActionFunction_call(nullptr, nullptr, context, nullptr, nArgs, true);
    return;
  }
  _MemoryIO* io = ddInstruction_memory(caller);
  _ddActionObject* object = dd_newActionObject(caller->player->actionClasses, io);
  if (object != nullptr) ddActionObject_setPrototype(object, constructor->prototypeObject);
  // Without an object the constructor must not run, so null is passed and the arguments are still
  // dropped. A script constructor's result is the object itself, but a native's own return value
  // becomes the result, because callNative is not told that this is a construction.
  ddActionFunction_call(object != nullptr ? constructor : nullptr, object, context, nullptr, nArgs, true);
  ddActionObject_release(object);
  ddActionObject_release(&constructor->head);
}

void newObject(_ddActionContext** context, char* name) {
  _ddActionContext* caller = *context;
  _ddPlayer* player = caller->player;
  int32_t nArgs = popCount(caller);
  _ddActionValue found = ddActionObject_getProperty(caller, caller->target, name, player->actionClasses);
  // Names on the target hide global ones. "Array", for example, is normally not on the target and
  // is found on the global object, where dd_initActionEngine stores it.
  if (found.type == ACTIONVAL_UNDEF)
    found = ddActionObject_getProperty(caller, player->globalObject, name, player->actionClasses);
  construct(context, ddActionValue_getFunctionValue(found), nArgs);
  ddInstruction_freeText(player->memoryIO, name);
}

// Pops the name, the owner and the count, in that order.
void newMethod(_ddActionContext** context) {
  _ddActionContext* caller = *context;
  _ddPlayer* player = caller->player;
  _MemoryIO* io = player->memoryIO;
  char* name = ddInstruction_popText(caller);
  _ddActionValue owner = ddActionContext_popValue(caller);
  int32_t nArgs = popCount(caller);
  _ddActionFunction* constructor = nullptr;
  // With a name the constructor is a member of the owner; with an empty or null name the owner
  // value is itself the constructor.
  if (name != nullptr && name[0] != '\0') {
    _ddActionObject* object = ddActionValue_getObjectValue(owner, player);
    constructor = ddActionObject_getFunctionNamed(object, name, player->actionClasses);
    ddActionObject_release(object);
  } else {
    constructor = ddActionValue_getFunctionValue(owner);
  }
  ddActionValue_release(owner, io);
  ddInstruction_freeText(io, name);
  construct(context, constructor, nArgs);
}

}  // namespace

// Answers false, with the stack and *context untouched, when the instruction is not a call.
bool ddInstruction_call(_ddActionContext** context, const _ddActionOpcode* opcode) {
  _ddActionContext* current = *context;
  switch (opcode->op) {
    case opCallFunction:
    case opCallFunctionNamed: {
      // A statement of its own, because the name must be popped before the count and C++ does not
      // fix the order in which arguments are evaluated.
      char* name = nameOf(current, opcode, opcode->op == opCallFunction);
      callFunction(context, name, popCount(current));
      return true;
    }
    // Name and count both come from the instruction, so nothing is popped ahead of the arguments.
    case opCallFunctionNamedCounted:
      callFunction(context, nameOf(current, opcode, false),
                   ddInstruction_boundedCount(current, ddActionValue_getIntValue(opcode->value)));
      return true;
    case opCallMethod:
    case opCallMethodNamed:
      callMethod(context, nameOf(current, opcode, opcode->op == opCallMethod));
      return true;
    case opNewObject:
    case opNewObjectNamed:
      newObject(context, nameOf(current, opcode, opcode->op == opNewObject));
      return true;
    case opNewMethod:
      newMethod(context);
      return true;
    default:
      return false;
  }
}
