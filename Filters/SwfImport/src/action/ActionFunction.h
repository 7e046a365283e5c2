// Function objects: native functions (C++ code over the caller's stack) and
// script functions (a decoded action with parameter names). A function is an
// object of the Function class, whose hooks give it a "prototype" property.
#pragma once

#include "action/ActionObject.h"

#include <cstdint>

struct _ddAction;

enum : int32_t {
  ACTIONFUNC_NATIVE = 1,
  ACTIONFUNC_BYTECODE = 2,
};

struct _ddActionFunction {
  _ddActionObject head;
  _ddActionObject* prototypeObject;  // one reference; may be null
  int32_t kind;
  // A native's declared argument count (-1: any number); a script
  // function's number of parameter names.
  int32_t nArgs;
  int32_t needsArguments;
  union {
    ddActionNativeCode native;
    _ddAction* action;  // owned
  } code;
  char** paramNames;  // nArgs owned texts (script functions)
};

_ddActionFunction* dd_newActionNativeFunction(ddActionNativeCode native, int32_t nArgs,
                                              _ddActionClasses* classes, _MemoryIO* io);
// Takes the action and the names (an array of nParams logged texts) over.
_ddActionFunction* dd_newActionBytecodeFunction(_ddAction* action, int32_t nParams,
                                                char** paramNames, _ddActionClasses* classes,
                                                _MemoryIO* io);
// Object head of class functionClass, no prototype object, kind 0.
void ddActionFunction_init(_ddActionFunction* function, _ddActionClasses* classes, _MemoryIO* io);
void ddActionFunction_setNeedsArgumentsArray(_ddActionFunction* function);
// The action of a script function, else null.
_ddAction* ddActionFunction_getBytecodeAction(const _ddActionFunction* function);
// A first prototype object gets a "constructor" entry naming the function; a
// replacement gets none.
void ddActionFunction_setPrototype(_ddActionFunction* function, _ddActionObject* object);
// Made on first use: a plain object whose "constructor" is the function.
// Borrowed.
_ddActionObject* ddActionFunction_getPrototype(_ddActionFunction* function,
                                               _ddActionClasses* classes, _MemoryIO* io);

// The Function class hooks.
_ddActionValue ddActionFunction_getProperty(_ddActionContext* context, _ddActionObject* object,
                                            const char* name, _ddActionClasses* classes);
void ddActionFunction_setProperty(_ddActionContext* context, _ddActionObject* object, char* name,
                                  _ddActionValue value, _ddActionClasses* classes);
void dd_destroyActionFunction(_ddActionObject* object);
