// Script objects, classes and the property protocol. Instances find their
// class hooks by walking the prototype chain to the first class object that
// carries the hook, and cache it.

#include "action/ActionObject.h"

#include "action/ActionContext.h"
#include "action/ActionFunction.h"
#include "action/ActionHash.h"
#include "player/MemoryIO.h"
#include "player/Player.h"

#include <cassert>
#include <cstring>
#include <initializer_list>
#include <strings.h>

void ddActionObject_init(_ddActionObject* object, _ddActionClasses* classes, _MemoryIO* io) {
  _ddActionClass* objectClass = classes != nullptr ? classes->objectClass : nullptr;
  // The Object class is static: the prototype link takes no reference.
  _ddActionObject* proto = objectClass != nullptr ? &objectClass->head : nullptr;
  *object = _ddActionObject{1, proto, dd_newActionHash(io), nullptr, nullptr, objectClass, io};
}

_ddActionObject* dd_newActionObject(_ddActionClasses* classes, _MemoryIO* io) {
  auto* object = static_cast<_ddActionObject*>(io->loggedMalloc(sizeof(_ddActionObject), io));
  if (object != nullptr) ddActionObject_init(object, classes, io);
  return object;
}

namespace {

ddActionDestroyMethod findDestroyMethod(const _ddActionObject* object) {
  if (object->objectClass == nullptr) return nullptr;
  // Every class is an instance of the class of classes; a member of the
  // chain that is not (a plain object set as a class's "__proto__") carries
  // no hooks and ends the search.
  const _ddActionClass* classClass = object->objectClass->head.objectClass;
  int links = 0;
  for (const _ddActionObject* member = &object->objectClass->head;
       member != nullptr && member->objectClass == classClass && links <= ddMaxPrototypeLinks;
       member = member->proto, ++links) {
    auto destroy = reinterpret_cast<const _ddActionClass*>(member)->destroyMethod;
    if (destroy != nullptr) return destroy;
  }
  return nullptr;
}

}  // namespace

void dd_destroyActionObject(_ddActionObject* object) {
  if (object == nullptr) return;
  // A static count keeps a release from the hook or the table (an entry that
  // refers back to the object) from destroying it a second time.
  object->refCount = ddActionStaticRefCount;
  if (ddActionDestroyMethod destroy = findDestroyMethod(object)) destroy(object);
  dd_destroyActionHash(object->properties);
  object->properties = nullptr;
  ddActionObject_release(object->proto);
  object->memoryIO->loggedFree(object, object->memoryIO);
}

void dd_destroyStaticActionObject(_ddActionObject* object) {
  if (object == nullptr) return;
  dd_destroyActionHash(object->properties);
  object->memoryIO->loggedFree(object, object->memoryIO);
}

_ddActionObject* ddActionObject_retain(_ddActionObject* object) {
  if (object != nullptr && object->refCount != ddActionStaticRefCount) ++object->refCount;
  return object;
}

void ddActionObject_release(_ddActionObject* object) {
  if (object == nullptr || object->refCount == ddActionStaticRefCount) return;
  assert(object->refCount > 0);
  if (--object->refCount == 0) dd_destroyActionObject(object);
}

bool ddActionObject_canTakePrototype(const _ddActionObject* object, const _ddActionObject* proto) {
  int links = 0;
  for (const _ddActionObject* member = proto; member != nullptr; member = member->proto, ++links) {
    if (member == object || links >= ddMaxPrototypeLinks) return false;
  }
  return true;
}

void ddActionObject_setPrototype(_ddActionObject* object, _ddActionObject* proto) {
  if (!ddActionObject_canTakePrototype(object, proto)) return;
  // Retain first: the new prototype may be the old one.
  ddActionObject_retain(proto);
  ddActionObject_release(object->proto);
  object->proto = proto;
}

_ddActionObject* ddActionObject_getPrototype(const _ddActionObject* object) {
  return object != nullptr ? object->proto : nullptr;
}

void ddActionObject_setClass(_ddActionObject* object, _ddActionClass* objectClass) {
  object->objectClass = objectClass;
  ddActionObject_setPrototype(object, objectClass != nullptr ? &objectClass->head : nullptr);
}

bool ddActionObject_isKindOfClass(const _ddActionObject* object, const _ddActionClass* objectClass) {
  int links = 0;
  for (const _ddActionObject* member = object; member != nullptr && links <= ddMaxPrototypeLinks;
       member = member->proto, ++links) {
    if (member == &objectClass->head || member->objectClass == objectClass) return true;
  }
  return false;
}

bool ddActionObject_isMadeAs(const _ddActionObject* object, const _ddActionClass* objectClass) {
  return object != nullptr && objectClass != nullptr && object->objectClass == objectClass;
}

namespace {

// The first class object of the chain whose hook is set; null when none.
template <typename Hook>
Hook findInstanceHook(const _ddActionObject* object, const _ddActionClasses* classes,
                      Hook _ddActionClass::*hook) {
  if (classes == nullptr || classes->classClass == nullptr) return nullptr;
  int links = 0;
  for (const _ddActionObject* member = object; member != nullptr && links <= ddMaxPrototypeLinks;
       member = member->proto, ++links) {
    if (member->objectClass != classes->classClass) continue;
    Hook found = reinterpret_cast<const _ddActionClass*>(member)->*hook;
    if (found != nullptr) return found;
  }
  return nullptr;
}

}  // namespace

ddActionGetPropertyMethod ddActionObject_cacheGetPropertyMethod(_ddActionObject* object,
                                                                _ddActionClasses* classes) {
  if (object->getPropertyMethod == nullptr)
    object->getPropertyMethod = findInstanceHook(object, classes, &_ddActionClass::instanceGetProperty);
  return object->getPropertyMethod;
}

ddActionSetPropertyMethod ddActionObject_cacheSetPropertyMethod(_ddActionObject* object,
                                                                _ddActionClasses* classes) {
  if (object->setPropertyMethod == nullptr)
    object->setPropertyMethod = findInstanceHook(object, classes, &_ddActionClass::instanceSetProperty);
  return object->setPropertyMethod;
}

_ddActionValue ddActionObject_getProperty(_ddActionContext* context, _ddActionObject* object,
                                          const char* name, _ddActionClasses* classes) {
  if (object == nullptr || name == nullptr) return ddUndefValue;
  ddActionGetPropertyMethod getter = ddActionObject_cacheGetPropertyMethod(object, classes);
  return getter != nullptr ? getter(context, object, name, classes) : ddUndefValue;
}

void ddActionObject_setProperty(_ddActionContext* context, _ddActionObject* object, char* name,
                                _ddActionValue value, _ddActionClasses* classes) {
  if (object == nullptr || name == nullptr) {
    // Without an object there is no memory list to give the name back to;
    // the player's list reclaims it.
    return;
  }
  ddActionSetPropertyMethod setter = ddActionObject_cacheSetPropertyMethod(object, classes);
  if (setter != nullptr)
    setter(context, object, name, value, classes);
  else
    object->memoryIO->loggedFree(name, object->memoryIO);
}

namespace {

// What the default getter answers for the object itself: its special names
// and its own table; undefined to look further along the chain.
_ddActionValue ownValue(_ddActionContext* context, _ddActionObject* object, const char* name) {
  if (strcasecmp(name, "__proto__") == 0) return dd_newActionValue_object(object->proto);
  if (strcasecmp(name, "this") == 0) return dd_newActionValue_object(object);
  if (context != nullptr && strcasecmp(name, "_global") == 0)
    return dd_newActionValue_object(context->player->globalObject);
  return ddActionHash_findValue(object->properties, name);
}

}  // namespace

_ddActionValue ddActionObject_getProperty_default(_ddActionContext* context,
                                                  _ddActionObject* object, const char* name,
                                                  _ddActionClasses* classes) {
  _ddActionValue found = ownValue(context, object, name);
  // The chain is walked here, not by a call a link, while its members read
  // by this same hook; a member with a getter of its own answers for the
  // rest of the chain.
  int links = 1;
  for (_ddActionObject* member = object->proto; found.type == ACTIONVAL_UNDEF && member != nullptr;
       member = member->proto, ++links) {
    if (links > ddMaxPrototypeLinks) return ddUndefValue;
    ddActionGetPropertyMethod getter = ddActionObject_cacheGetPropertyMethod(member, classes);
    if (getter != ddActionObject_getProperty_default)
      return getter != nullptr ? getter(context, member, name, classes) : ddUndefValue;
    found = ownValue(context, member, name);
  }
  return found;
}

void ddActionObject_setProperty_default(_ddActionContext* context, _ddActionObject* object,
                                        char* name, _ddActionValue value,
                                        _ddActionClasses* classes) {
  _MemoryIO* io = object->memoryIO;
  if (strcasecmp(name, "__proto__") != 0) {
    ddActionHash_setValue(object->properties, name, value);
    return;
  }
  io->loggedFree(name, io);
  _ddActionObject* proto =
      ddActionValue_getObjectValue(value, context != nullptr ? context->player : nullptr);
  if (!ddActionObject_canTakePrototype(object, proto)) {
    ddActionObject_release(proto);
    return;
  }
  ddActionObject_release(object->proto);
  object->proto = proto;  // the reference the conversion gave
}

void ddActionObject_copyProperties(_ddActionObject* destination, const _ddActionObject* source) {
  ddActionHash_copyValues(destination->properties, source->properties);
}

void ddActionObject_addNativeMethod(_ddActionObject* object, char* name, ddActionNativeCode native,
                                    int32_t nArgs, _ddActionClasses* classes, _MemoryIO* io) {
  _ddActionFunction* function = dd_newActionNativeFunction(native, nArgs, classes, io);
  if (function == nullptr) {
    io->loggedFree(name, io);
    return;
  }
  ddActionHash_addValue_flags(object->properties, name, dd_newActionValue_function(function),
                              ACTIONHASH_READONLY | ACTIONHASH_PERMANENT | ACTIONHASH_HIDDEN);
  // The table holds its own reference now.
  ddActionObject_release(&function->head);
}

_ddActionFunction* ddActionObject_getFunctionNamed(_ddActionObject* object, const char* name,
                                                   _ddActionClasses* classes) {
  return ddActionValue_getFunctionValue(ddActionObject_getProperty(nullptr, object, name, classes));
}

_ddActionClass* dd_newActionClass(_ddActionClasses* classes, _MemoryIO* io) {
  auto* objectClass = static_cast<_ddActionClass*>(io->loggedMalloc(sizeof(_ddActionClass), io));
  if (objectClass == nullptr) return nullptr;
  *objectClass = _ddActionClass{};
  _ddActionObject* head = &objectClass->head;
  *head = _ddActionObject{ddActionStaticRefCount, nullptr, dd_newActionHash(io), nullptr, nullptr,
                          classes->classClass, io};
  if (classes->objectClass != nullptr) head->proto = &classes->objectClass->head;
  return objectClass;
}

void ddActionClass_setSuperclass(_ddActionClass* objectClass, _ddActionClass* superclass) {
  ddActionObject_setPrototype(&objectClass->head, superclass != nullptr ? &superclass->head : nullptr);
}

void ddActionClass_addNativeMethod(_ddActionClass* objectClass, char* name,
                                   ddActionNativeCode native, int32_t nArgs,
                                   _ddActionClasses* classes) {
  ddActionObject_addNativeMethod(&objectClass->head, name, native, nArgs, classes,
                                 objectClass->head.memoryIO);
}

_ddActionClasses* ddActionClassesNew(_MemoryIO* io) {
  auto* classes = static_cast<_ddActionClasses*>(io->loggedMalloc(sizeof(_ddActionClasses), io));
  if (classes != nullptr) *classes = _ddActionClasses{};
  return classes;
}

void ddActionClassesDestroy(_ddActionClasses* classes, _MemoryIO* io) {
  if (classes == nullptr) return;
  const std::initializer_list<_ddActionClass*> all = {
      classes->objectClass, classes->classClass,  classes->functionClass, classes->stringClass,
      classes->movieClipClass, classes->arrayClass, classes->colorClass,  classes->dateClass};
  // A class's table holds its constructor, a function whose destroy hook is
  // found through the Function and Object classes: every table goes before
  // any class record does.
  for (_ddActionClass* objectClass : all) {
    if (objectClass == nullptr) continue;
    dd_destroyActionHash(objectClass->head.properties);
    objectClass->head.properties = nullptr;
  }
  for (_ddActionClass* objectClass : all)
    if (objectClass != nullptr) dd_destroyStaticActionObject(&objectClass->head);
  io->loggedFree(classes, io);
}
