// The Array class. Elements are ordinary properties named by the decimal
// text of their index, so an array's elements, its other properties and its
// enumeration all live in its property table; the length is kept apart and
// only grows (pop removes the last element's entry but keeps the length).

#include "action/ActionArithmetic.h"
#include "action/ActionHash.h"
#include "action/BuiltinClasses.h"
#include "action/NativeClass.h"
#include "action/NativeMethod.h"

#include <strings.h>
#include <cstdio>
#include <string>

namespace {

// A movie can make an array of any length with no elements at all
// (new Array(2000000000)); the methods that visit every element stop
// there, so that one script call cannot exhaust memory or run without end
// outside the step budget.
constexpr int32_t kElementsVisited = 1 << 16;

int32_t visitedLength(const _ddActionArray* array) {
  return array->length < kElementsVisited ? array->length : kElementsVisited;
}

void indexName(int32_t index, char (&name)[16]) { std::snprintf(name, sizeof name, "%i", index); }

_ddActionArray* asArray(_ddActionObject* object, const _ddPlayer* player) {
  _ddActionClass* arrayClass = player->actionClasses->arrayClass;
  if (!ddActionObject_isMadeAs(object, arrayClass)) return nullptr;
  return reinterpret_cast<_ddActionArray*>(object);
}

_ddActionValue Array_constructor(_ddActionObject*, _ddActionContext* context, int32_t nArgs) {
  _ddPlayer* player = context->player;
  _ddActionArray* array = nullptr;
  if (nArgs == 1) {
    _ddActionValue size = ddActionContext_popValue(context);
    array = dd_newActionArray_size(ddActionValue_getIntValue(size), player);
    ddActionValue_release(size, player->memoryIO);
  } else {
    array = dd_newActionArray(player);
    for (int32_t i = 0; i < nArgs; ++i) {
      _ddActionValue element = ddActionContext_popValue(context);
      if (array != nullptr) ddActionArray_setMember(array, i, element);
      ddActionValue_release(element, player->memoryIO);
    }
  }
  return array != nullptr ? dd_newActionValue_object(&array->head) : ddNullValue;
}

_ddActionValue Array_pop(_ddActionObject* self, _ddActionContext* context, int32_t nArgs) {
  ddActionNative_dropArguments(context, nArgs);
  _ddActionArray* array = asArray(self, context->player);
  if (array == nullptr) return ddUndefValue;
  if (array->length > 0) {
    char name[16];
    indexName(array->length - 1, name);
    ddActionHash_removeValue(array->head.properties, name);
  }
  return ddNullValue;
}

_ddActionValue Array_push(_ddActionObject* self, _ddActionContext* context, int32_t nArgs) {
  _ddActionArray* array = asArray(self, context->player);
  if (array == nullptr) {
    ddActionNative_dropArguments(context, nArgs);
    return ddUndefValue;
  }
  for (int32_t i = 0; i < nArgs; ++i) {
    _ddActionValue element = ddActionContext_popValue(context);
    ddActionArray_setMember(array, array->length, element);
    ddActionValue_release(element, context->player->memoryIO);
  }
  return ddNullValue;
}

_ddActionValue Array_reverse(_ddActionObject* self, _ddActionContext* context, int32_t) {
  _ddActionArray* array = asArray(self, context->player);
  if (array == nullptr) return ddUndefValue;
  _MemoryIO* io = context->player->memoryIO;
  if (array->length > kElementsVisited) return ddNullValue;
  int32_t n = array->length;
  auto* elements =
      static_cast<_ddActionValue*>(io->loggedMalloc(static_cast<unsigned>(n > 0 ? n : 1) * sizeof(_ddActionValue), io));
  if (elements == nullptr) return ddNullValue;
  for (int32_t i = 0; i < n; ++i) elements[i] = ddActionValue_copy(ddActionArray_getMember(array, i), io);
  for (int32_t i = 0; i < n; ++i) {
    ddActionArray_setMember(array, n - 1 - i, elements[i]);
    ddActionValue_release(elements[i], io);
  }
  io->loggedFree(elements, io);
  return ddNullValue;
}

_ddActionValue Array_toString(_ddActionObject* self, _ddActionContext* context, int32_t) {
  _ddActionArray* array = asArray(self, context->player);
  if (array == nullptr) return ddUndefValue;
  _MemoryIO* io = context->player->memoryIO;
  std::string joined;
  for (int32_t i = 0; i < visitedLength(array); ++i) {
    char* text = ddActionValue_getStringValue(context, ddActionArray_getMember(array, i), io);
    if (i > 0) joined += ',';
    if (text != nullptr) joined += text;
    if (text != nullptr) io->loggedFree(text, io);
  }
  return dd_newActionValue_string(joined.c_str(), io);
}

const ddNativeMethodEntry kMethods[] = {
    {"concat", ddActionNative_doesNothing<1>, 1},
    {"join", ddActionNative_doesNothing<1>, 1},
    {"pop", Array_pop, -1},
    {"push", Array_push, -1},
    {"reverse", Array_reverse, 0},
    {"shift", ddActionNative_doesNothing<-1>, -1},
    {"slice", ddActionNative_doesNothing<0>, 0},
    {"sort", ddActionNative_doesNothing<1>, 1},
    {"splice", ddActionNative_doesNothing<-1>, -1},
    {"toString", Array_toString, 0},
    {"unshift", ddActionNative_doesNothing<-1>, -1},
};

}  // namespace

_ddActionArray* dd_newActionArray(_ddPlayer* player) { return dd_newActionArray_size(0, player); }

_ddActionArray* dd_newActionArray_size(int32_t n, _ddPlayer* player) {
  _ddActionClass* arrayClass = player->actionClasses->arrayClass;
  if (arrayClass == nullptr) return nullptr;
  _MemoryIO* io = player->memoryIO;
  auto* array = static_cast<_ddActionArray*>(io->loggedMalloc(sizeof(_ddActionArray), io));
  if (array == nullptr) return nullptr;
  ddActionObject_init(&array->head, player->actionClasses, io);
  ddActionObject_setClass(&array->head, arrayClass);
  array->length = n > 0 ? n : 0;
  array->memoryIO = io;
  return array;
}

void ddActionArray_setMember(_ddActionArray* array, int32_t index, _ddActionValue value) {
  if (array == nullptr || index < 0) return;
  char name[16];
  indexName(index, name);
  ddActionHash_setValue(array->head.properties, array->memoryIO->loggedStrdup(name, array->memoryIO), value);
  if (index >= array->length) array->length = index + 1;
}

_ddActionValue ddActionArray_getMember(const _ddActionArray* array, int32_t index) {
  if (array == nullptr || index < 0 || index >= array->length) return ddNullValue;
  char name[16];
  indexName(index, name);
  return ddActionHash_findValue(array->head.properties, name);
}

_ddActionValue ddActionArray_getProperty(_ddActionContext* context, _ddActionObject* object, const char* name,
                                         _ddActionClasses* classes) {
  if (classes->arrayClass == nullptr || !ddActionObject_isKindOfClass(object, classes->arrayClass)) return ddUndefValue;
  // Only an Array's own record has a length: the class object and the
  // objects that merely inherit from it read the name as any other.
  if (name != nullptr && strcasecmp(name, "length") == 0 && ddActionObject_isMadeAs(object, classes->arrayClass))
    return dd_newActionValue_int(reinterpret_cast<_ddActionArray*>(object)->length);
  return ddActionObject_getProperty_default(context, object, name, classes);
}

_ddActionFunction* dd_initArrayClass(_ddPlayer* player) {
  if (player == nullptr || player->actionClasses == nullptr) return nullptr;
  _ddActionClass* arrayClass = ddNativeClass_slot(player, &player->actionClasses->arrayClass);
  if (arrayClass == nullptr) return nullptr;
  arrayClass->instanceGetProperty = ddActionArray_getProperty;
  ddNativeClass_addMethods(player, &arrayClass->head, kMethods);
  return ddNativeClass_constructor(player, arrayClass, Array_constructor, -1);
}
