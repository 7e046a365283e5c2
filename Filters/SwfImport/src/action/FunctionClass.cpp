// The Function class: the "prototype" hooks and destroy hook of every
// function, and the global Function function, whose prototype is the class.

#include "action/ActionFunction.h"
#include "action/BuiltinClasses.h"
#include "action/NativeMethod.h"

_ddActionFunction* dd_initFunctionClass(_ddPlayer* player) {
  if (player == nullptr || player->actionClasses == nullptr ||
      player->actionClasses->functionClass == nullptr)
    return nullptr;
  _MemoryIO* io = player->memoryIO;
  _ddActionClasses* classes = player->actionClasses;
  _ddActionClass* functionClass = classes->functionClass;
  functionClass->instanceGetProperty = ddActionFunction_getProperty;
  functionClass->instanceSetProperty = ddActionFunction_setProperty;
  functionClass->destroyMethod = dd_destroyActionFunction;
  ddActionClass_addNativeMethod(functionClass, io->loggedStrdup("call", io),
                                ddActionNative_doesNothing<0>, 0, classes);
  ddActionClass_addNativeMethod(functionClass, io->loggedStrdup("apply", io),
                                ddActionNative_doesNothing<0>, 0, classes);
  _ddActionFunction* constructor =
      dd_newActionNativeFunction(ddActionNative_doesNothing<-1>, -1, classes, io);
  if (constructor != nullptr) ddActionFunction_setPrototype(constructor, &functionClass->head);
  return constructor;
}
