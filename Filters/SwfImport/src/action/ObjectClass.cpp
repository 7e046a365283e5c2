// The Object class: the default property hooks on the root of every
// prototype chain, its few methods, and the global Object function.

#include "action/ActionContext.h"
#include "action/ActionFunction.h"
#include "action/BuiltinClasses.h"
#include "action/NativeMethod.h"
#include "player/MemoryIO.h"
#include "player/Player.h"

namespace {

_ddActionValue Object_constructor(_ddActionObject*, _ddActionContext* context, int32_t nArgs) {
  ddActionNative_dropArguments(context, nArgs);
  return dd_newActionValue_object(
      dd_newActionObject(context->player->actionClasses, context->player->memoryIO));
}

_ddActionValue Object_registerClass(_ddActionObject*, _ddActionContext* context, int32_t) {
  _MemoryIO* io = context->player->memoryIO;
  char* name = ddActionValue_getStringValue_release(context, ddActionContext_popValue(context), io);
  _ddActionValue second = ddActionContext_popValue(context);
  if (second.type == ACTIONVAL_FUNCTION && name != nullptr)
    ddPlayer_registerClass(context->player, name, second.data.functionValue);
  ddActionValue_release(second, io);
  if (name != nullptr) io->loggedFree(name, io);
  return ddNullValue;
}

}  // namespace

_ddActionFunction* dd_initObjectClass(_ddPlayer* player) {
  if (player == nullptr || player->actionClasses == nullptr ||
      player->actionClasses->objectClass == nullptr)
    return nullptr;
  _MemoryIO* io = player->memoryIO;
  _ddActionClasses* classes = player->actionClasses;
  _ddActionClass* objectClass = classes->objectClass;
  objectClass->instanceGetProperty = ddActionObject_getProperty_default;
  objectClass->instanceSetProperty = ddActionObject_setProperty_default;
  ddActionClass_addNativeMethod(objectClass, io->loggedStrdup("addProperty", io), ddActionNative_doesNothing<3>, 3,
                                classes);
  ddActionClass_addNativeMethod(objectClass, io->loggedStrdup("watch", io), ddActionNative_doesNothing<3>, 3,
                                classes);
  ddActionClass_addNativeMethod(objectClass, io->loggedStrdup("unwatch", io), ddActionNative_doesNothing<1>, 1,
                                classes);
  // No prototype object yet: the first read of "prototype" makes one of its
  // own, so ordinary objects keep inheriting from the class itself.
  _ddActionFunction* constructor = dd_newActionNativeFunction(Object_constructor, -1, classes, io);
  if (constructor == nullptr) return nullptr;
  ddActionObject_addNativeMethod(&constructor->head, io->loggedStrdup("registerClass", io),
                                 Object_registerClass, 2, classes, io);
  return constructor;
}
