// The Date class. There is no time source: the constructor makes a plain
// object (so dates never reach the methods), and every method, declared
// with no arguments, does nothing and answers null.

#include "action/BuiltinClasses.h"
#include "action/NativeClass.h"
#include "action/NativeMethod.h"

namespace {

_ddActionValue Date_constructor(_ddActionObject*, _ddActionContext* context, int32_t nArgs) {
  ddActionNative_dropArguments(context, nArgs);
  return dd_newActionValue_object(dd_newActionObject(context->player->actionClasses, context->player->memoryIO));
}

const char* const kMethodNames[] = {
    "getDate",
    "getDay",
    "getFullYear",
    "getHours",
    "getMilliseconds",
    "getMinutes",
    "getMonth",
    "getSeconds",
    "getTime",
    "getTimezoneOffset",
    "getUTCDate",
    "getUTCDay",
    "getUTCFullYear",
    "getUTCHours",
    "getUTCMilliseconds",
    "getUTCMinutes",
    "getUTCMonth",
    "getUTCSeconds",
    "getYear",
    "setDate",
    "setFullYear",
    "setHours",
    "setMilliseconds",
    "setMinutes",
    "setMonth",
    "setSeconds",
    "setTime",
    "setUTCDate",
    "setUTCFullYear",
    "setUTCHours",
    "setUTCMilliseconds",
    "setUTCMinutes",
    "setUTCMonth",
    "setUTCSeconds",
    "setYear",
    "toString",
    "UTC",
};

}  // namespace

_ddActionFunction* dd_initDateClass(_ddPlayer* player) {
  if (player == nullptr || player->actionClasses == nullptr) return nullptr;
  _ddActionClass* dateClass = ddNativeClass_slot(player, &player->actionClasses->dateClass);
  if (dateClass == nullptr) return nullptr;
  _MemoryIO* io = player->memoryIO;
  for (const char* name : kMethodNames)
    ddActionClass_addNativeMethod(dateClass, io->loggedStrdup(name, io), ddActionNative_doesNothing<0>, 0,
                                  player->actionClasses);
  return ddNativeClass_constructor(player, dateClass, Date_constructor, -1);
}
