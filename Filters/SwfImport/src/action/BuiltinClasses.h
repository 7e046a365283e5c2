// The built-in classes of the script engine: the initialisers that make each
// global class or object at engine start, and the String and Array records
// that the engine itself creates (to-object of a text, a function's
// arguments array).
#pragma once

#include "action/ActionObject.h"

#include <cstdint>

struct _ddActionFunction;

struct _ddActionString {
  _ddActionObject head;
  char* text;      // owned
  int32_t length;  // bytes, at creation
};

struct _ddActionArray {
  _ddActionObject head;
  int32_t length;
  _MemoryIO* memoryIO;
};

// Each answers the global function or object it made, or null.
_ddActionFunction* dd_initObjectClass(_ddPlayer* player);
_ddActionFunction* dd_initFunctionClass(_ddPlayer* player);
_ddActionFunction* dd_initArrayClass(_ddPlayer* player);
_ddActionFunction* dd_initStringClass(_ddPlayer* player);
_ddActionFunction* dd_initColorClass(_ddPlayer* player);
_ddActionFunction* dd_initDateClass(_ddPlayer* player);
_ddActionFunction* dd_initMovieClipClass(_ddPlayer* player);
_ddActionObject* dd_initMathObject(_ddPlayer* player);
_ddActionObject* dd_initKeyObject(_ddPlayer* player);

// A String object that takes text over (freed when none can be made).
_ddActionString* dd_newActionString(char* text, _ddPlayer* player);
// An Array of length n with no elements, or null (also before the Array
// class exists).
_ddActionArray* dd_newActionArray_size(int32_t n, _ddPlayer* player);
_ddActionArray* dd_newActionArray(_ddPlayer* player);
// Stores a copy of value as element index, lengthening the array.
void ddActionArray_setMember(_ddActionArray* array, int32_t index, _ddActionValue value);
// Borrowed: null past the length, undefined for a missing element.
_ddActionValue ddActionArray_getMember(const _ddActionArray* array, int32_t index);
// The Array class getter: "length" (any case) of an Array, else the
// default getter; undefined on an object whose chain has no Array class.
_ddActionValue ddActionArray_getProperty(_ddActionContext* context, _ddActionObject* object,
                                         const char* name, _ddActionClasses* classes);

// The String class getter ("length", any case, of a String, else the
// default getter) and destroy hook (frees the text).
_ddActionValue ddActionString_getProperty(_ddActionContext* context, _ddActionObject* object,
                                          const char* name, _ddActionClasses* classes);
void dd_destroyActionString(_ddActionObject* object);
// A new text of the bytes of text from start up to end, at most up to the
// text's end; null when none could be made. REQUIRES: 0 <= start.
char* substr(const char* text, int32_t start, int32_t end, _MemoryIO* io);
