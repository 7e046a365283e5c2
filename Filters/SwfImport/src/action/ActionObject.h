// Script objects: reference-counted records linked into prototype chains.
// Every kind of object begins with the _ddActionObject head. Classes are
// objects too; the hooks a class carries (property getter, setter and
// destroy) are found by an instance through its prototype chain and the
// getter and setter cached in the instance on first use. Every object keeps
// the player's memory list, through which it was allocated.
#pragma once

#include "action/ActionValue.h"

#include <cstdint>

struct _ddActionHash;
struct _ddActionClass;
struct _ddActionClasses;

// Answers a borrowed value.
using ddActionGetPropertyMethod = _ddActionValue (*)(_ddActionContext* context,
                                                     _ddActionObject* object, const char* name,
                                                     _ddActionClasses* classes);
// Owns name (stores or frees it) and copies value.
using ddActionSetPropertyMethod = void (*)(_ddActionContext* context, _ddActionObject* object,
                                           char* name, _ddActionValue value,
                                           _ddActionClasses* classes);
using ddActionDestroyMethod = void (*)(_ddActionObject* object);

// The count of a static object, which retain and release leave alone.
inline constexpr int32_t ddActionStaticRefCount = -1;

// The longest prototype chain: no prototype is set that would close a
// chain into a cycle or make it longer, and every walk of a chain (the
// class hooks, the class test, reads through the default getter) stops
// after this many links as at the chain's end. A script reads a property
// within one instruction, where the engine's step budget does not reach.
inline constexpr int ddMaxPrototypeLinks = 1000;

struct _ddActionObject {
  int32_t refCount;
  _ddActionObject* proto;  // one reference
  _ddActionHash* properties;
  ddActionSetPropertyMethod setPropertyMethod;  // cached on first use
  ddActionGetPropertyMethod getPropertyMethod;  // cached on first use
  _ddActionClass* objectClass;                  // no reference
  _MemoryIO* memoryIO;
};

struct _ddActionClass {
  _ddActionObject head;
  ddActionDestroyMethod destroyMethod;
  ddActionSetPropertyMethod instanceSetProperty;
  ddActionGetPropertyMethod instanceGetProperty;
};

// The player's classes; every slot is a static object.
struct _ddActionClasses {
  _ddActionClass* objectClass;  // root of every prototype chain
  _ddActionClass* classClass;   // the class of all classes
  _ddActionClass* functionClass;
  _ddActionClass* stringClass;
  _ddActionClass* movieClipClass;
  _ddActionClass* arrayClass;
  _ddActionClass* colorClass;
  _ddActionClass* dateClass;
};

// A plain object: count 1, a fresh table, prototype and class the Object
// class (no reference is taken on a static class).
_ddActionObject* dd_newActionObject(_ddActionClasses* classes, _MemoryIO* io);
// The same on a record the caller allocated (at least the head's size).
void ddActionObject_init(_ddActionObject* object, _ddActionClasses* classes, _MemoryIO* io);
// Runs the first destroy hook of the object's class chain, then frees the
// table, releases the prototype and frees the record, whatever the count.
void dd_destroyActionObject(_ddActionObject* object);
// Frees the table and the record only: no hook, no prototype release.
void dd_destroyStaticActionObject(_ddActionObject* object);
_ddActionObject* ddActionObject_retain(_ddActionObject* object);
// Destroys the object when its last reference goes; static objects stay.
void ddActionObject_release(_ddActionObject* object);

// Whether proto may become the prototype of object: its chain, proto
// itself first, neither reaches object (a cycle) nor runs longer than
// ddMaxPrototypeLinks, where a cycle could lie beyond the links walked.
bool ddActionObject_canTakePrototype(const _ddActionObject* object, const _ddActionObject* proto);
// Releases the old prototype and retains proto, unless proto cannot be
// taken (ddActionObject_canTakePrototype): the prototype then stays.
void ddActionObject_setPrototype(_ddActionObject* object, _ddActionObject* proto);
_ddActionObject* ddActionObject_getPrototype(const _ddActionObject* object);
// Sets the class and then the prototype to the class.
void ddActionObject_setClass(_ddActionObject* object, _ddActionClass* objectClass);
// Whether a member of the object's prototype chain is the class or was made
// as it.
bool ddActionObject_isKindOfClass(const _ddActionObject* object, const _ddActionClass* objectClass);
// Whether the object itself was made as an instance of the class, so that
// its record is the class's kind of record. Its prototype chain, which a
// script sets, tells nothing about the record: a plain object whose
// "__proto__" is a class's prototype is not one.
bool ddActionObject_isMadeAs(const _ddActionObject* object, const _ddActionClass* objectClass);

// The property protocol: the object's class hooks. A null object or name
// reads undefined (borrowed); a set on a null object or without a setter
// hook does nothing (the name is freed).
_ddActionValue ddActionObject_getProperty(_ddActionContext* context, _ddActionObject* object,
                                          const char* name, _ddActionClasses* classes);
void ddActionObject_setProperty(_ddActionContext* context, _ddActionObject* object, char* name,
                                _ddActionValue value, _ddActionClasses* classes);
// The Object class hooks: "__proto__", "this", "_global" (with a context)
// and the own table, falling back to the prototype. Setting "__proto__" to
// a prototype that cannot be taken leaves the prototype as it was.
_ddActionValue ddActionObject_getProperty_default(_ddActionContext* context,
                                                  _ddActionObject* object, const char* name,
                                                  _ddActionClasses* classes);
void ddActionObject_setProperty_default(_ddActionContext* context, _ddActionObject* object,
                                        char* name, _ddActionValue value,
                                        _ddActionClasses* classes);
// The hook search alone; the hook found is cached, and the cache is never
// cleared, even when the prototype changes later.
ddActionGetPropertyMethod ddActionObject_cacheGetPropertyMethod(_ddActionObject* object,
                                                                _ddActionClasses* classes);
ddActionSetPropertyMethod ddActionObject_cacheSetPropertyMethod(_ddActionObject* object,
                                                                _ddActionClasses* classes);

void ddActionObject_copyProperties(_ddActionObject* destination, const _ddActionObject* source);

using ddActionNativeCode = _ddActionValue (*)(_ddActionObject* self, _ddActionContext* context,
                                              int32_t nArgs);
// A native function stored under name (taken over) as a read-only,
// permanent, hidden entry.
void ddActionObject_addNativeMethod(_ddActionObject* object, char* name, ddActionNativeCode native,
                                    int32_t nArgs, _ddActionClasses* classes, _MemoryIO* io);
// The property of that name when it is a function, with one reference for
// the caller; otherwise null.
_ddActionFunction* ddActionObject_getFunctionNamed(_ddActionObject* object, const char* name,
                                                   _ddActionClasses* classes);

// A static class object of class classClass with prototype objectClass
// (either may still be null while the engine starts), all hooks null.
_ddActionClass* dd_newActionClass(_ddActionClasses* classes, _MemoryIO* io);
void ddActionClass_setSuperclass(_ddActionClass* objectClass, _ddActionClass* superclass);
void ddActionClass_addNativeMethod(_ddActionClass* objectClass, char* name,
                                   ddActionNativeCode native, int32_t nArgs,
                                   _ddActionClasses* classes);
// Zero-filled; the engine fills the slots at start.
_ddActionClasses* ddActionClassesNew(_MemoryIO* io);
// Destroys the class objects as static objects, then the record. Null:
// nothing.
void ddActionClassesDestroy(_ddActionClasses* classes, _MemoryIO* io);
