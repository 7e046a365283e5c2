// Making a built-in class: its class object in its slot (made when the slot
// is still empty), its native methods, and the constructor function whose
// prototype the class object becomes.
#pragma once

#include "action/ActionFunction.h"
#include "player/MemoryIO.h"
#include "player/Player.h"

struct ddNativeMethodEntry {
  const char* name;
  ddActionNativeCode code;
  int32_t nArgs;
};

// The class in *slot, made when missing; null when it could not be made.
inline _ddActionClass* ddNativeClass_slot(_ddPlayer* player, _ddActionClass** slot) {
  if (*slot == nullptr) *slot = dd_newActionClass(player->actionClasses, player->memoryIO);
  return *slot;
}

template <size_t n>
void ddNativeClass_addMethods(_ddPlayer* player, _ddActionObject* object, const ddNativeMethodEntry (&methods)[n]) {
  _MemoryIO* io = player->memoryIO;
  for (const ddNativeMethodEntry& method : methods)
    ddActionObject_addNativeMethod(object, io->loggedStrdup(method.name, io), method.code, method.nArgs,
                                   player->actionClasses, io);
}

// The constructor function of objectClass, or null.
inline _ddActionFunction* ddNativeClass_constructor(_ddPlayer* player, _ddActionClass* objectClass,
                                                    ddActionNativeCode code, int32_t nArgs) {
  if (objectClass == nullptr) return nullptr;
  _ddActionFunction* constructor = dd_newActionNativeFunction(code, nArgs, player->actionClasses, player->memoryIO);
  if (constructor != nullptr) ddActionFunction_setPrototype(constructor, &objectClass->head);
  return constructor;
}
