// Function objects and the Function class hooks, which give every function
// a "prototype" property made on first use.

#include "action/ActionFunction.h"

#include "action/Action.h"
#include "action/ActionContext.h"
#include "action/ActionHash.h"
#include "player/MemoryIO.h"

#include <strings.h>

void ddActionFunction_init(_ddActionFunction* function, _ddActionClasses* classes, _MemoryIO* io) {
  *function = _ddActionFunction{};
  ddActionObject_init(&function->head, classes, io);
  ddActionObject_setClass(&function->head, classes->functionClass);
}

namespace {

_ddActionFunction* newFunction(int32_t kind, int32_t nArgs, _ddActionClasses* classes,
                               _MemoryIO* io) {
  auto* function = static_cast<_ddActionFunction*>(io->loggedMalloc(sizeof(_ddActionFunction), io));
  if (function == nullptr) return nullptr;
  ddActionFunction_init(function, classes, io);
  function->kind = kind;
  function->nArgs = nArgs;
  return function;
}

}  // namespace

_ddActionFunction* dd_newActionNativeFunction(ddActionNativeCode native, int32_t nArgs,
                                              _ddActionClasses* classes, _MemoryIO* io) {
  _ddActionFunction* function = newFunction(ACTIONFUNC_NATIVE, nArgs, classes, io);
  if (function != nullptr) function->code.native = native;
  return function;
}

_ddActionFunction* dd_newActionBytecodeFunction(_ddAction* action, int32_t nParams,
                                                char** paramNames, _ddActionClasses* classes,
                                                _MemoryIO* io) {
  _ddActionFunction* function = newFunction(ACTIONFUNC_BYTECODE, nParams, classes, io);
  if (function == nullptr) {
    dd_destroyAction(action, io);
    for (int32_t i = 0; i < nParams; ++i) io->loggedFree(paramNames[i], io);
    io->loggedFree(paramNames, io);
    return nullptr;
  }
  function->code.action = action;
  function->paramNames = paramNames;
  return function;
}

void ddActionFunction_setNeedsArgumentsArray(_ddActionFunction* function) {
  function->needsArguments = 1;
}

_ddAction* ddActionFunction_getBytecodeAction(const _ddActionFunction* function) {
  if (function == nullptr || function->kind != ACTIONFUNC_BYTECODE) return nullptr;
  return function->code.action;
}

namespace {

void addConstructorEntry(_ddActionObject* object, _ddActionFunction* function) {
  _MemoryIO* io = object->memoryIO;
  ddActionHash_addValue_flags(object->properties, io->loggedStrdup("constructor", io),
                              dd_newActionValue_function(function),
                              ACTIONHASH_READONLY | ACTIONHASH_HIDDEN);
}

}  // namespace

void ddActionFunction_setPrototype(_ddActionFunction* function, _ddActionObject* object) {
  ddActionObject_retain(object);
  if (function->prototypeObject != nullptr)
    ddActionObject_release(function->prototypeObject);
  else if (object != nullptr)
    addConstructorEntry(object, function);
  function->prototypeObject = object;
}

_ddActionObject* ddActionFunction_getPrototype(_ddActionFunction* function,
                                               _ddActionClasses* classes, _MemoryIO* io) {
  if (function->prototypeObject == nullptr) {
    _ddActionObject* object = dd_newActionObject(classes, io);
    if (object == nullptr) return nullptr;
    addConstructorEntry(object, function);
    function->prototypeObject = object;  // the creator's reference
  }
  return function->prototypeObject;
}

_ddActionValue ddActionFunction_getProperty(_ddActionContext* context, _ddActionObject* object,
                                            const char* name, _ddActionClasses* classes) {
  if (strcasecmp(name, "prototype") != 0)
    return ddActionObject_getProperty_default(context, object, name, classes);
  auto* function = reinterpret_cast<_ddActionFunction*>(object);
  return dd_newActionValue_object(ddActionFunction_getPrototype(function, classes, object->memoryIO));
}

void ddActionFunction_setProperty(_ddActionContext* context, _ddActionObject* object, char* name,
                                  _ddActionValue value, _ddActionClasses* classes) {
  if (strcasecmp(name, "prototype") != 0) {
    ddActionObject_setProperty_default(context, object, name, value, classes);
    return;
  }
  _MemoryIO* io = object->memoryIO;
  io->loggedFree(name, io);
  _ddActionObject* prototype =
      ddActionValue_getObjectValue(value, context != nullptr ? context->player : nullptr);
  ddActionFunction_setPrototype(reinterpret_cast<_ddActionFunction*>(object), prototype);
  ddActionObject_release(prototype);  // setPrototype took its own
}

void dd_destroyActionFunction(_ddActionObject* object) {
  auto* function = reinterpret_cast<_ddActionFunction*>(object);
  _MemoryIO* io = object->memoryIO;
  ddActionObject_release(function->prototypeObject);
  function->prototypeObject = nullptr;
  if (function->kind == ACTIONFUNC_BYTECODE) {
    dd_destroyAction(function->code.action, io);
    function->code.action = nullptr;
    for (int32_t i = 0; i < function->nArgs; ++i) io->loggedFree(function->paramNames[i], io);
    if (function->paramNames != nullptr) io->loggedFree(function->paramNames, io);
    function->paramNames = nullptr;
  }
}
