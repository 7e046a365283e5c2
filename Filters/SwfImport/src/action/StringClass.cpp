// The String class: String objects own a text whose byte length is fixed
// at creation; positions and lengths are in bytes. Every method but the
// static fromCharCode answers undefined on an object that is no String.

#include "action/ActionArithmetic.h"
#include "action/BuiltinClasses.h"
#include "action/NativeClass.h"
#include "action/NativeMethod.h"

#include <strings.h>
#include <cctype>
#include <cstring>
#include <utility>

namespace {

_ddActionString* asString(_ddActionObject* object, const _ddPlayer* player) {
  _ddActionClass* stringClass = player->actionClasses->stringClass;
  if (!ddActionObject_isMadeAs(object, stringClass)) return nullptr;
  auto* string = reinterpret_cast<_ddActionString*>(object);
  return string->text != nullptr ? string : nullptr;
}

// Up to two leading arguments of a method declared for any number; the
// rest are dropped. Released with the record.
struct LeadingArguments {
  LeadingArguments(_ddActionContext* context, int32_t nArgs) : context(context) {
    count = nArgs < 2 ? (nArgs > 0 ? nArgs : 0) : 2;
    for (int32_t i = 0; i < count; ++i) values[i] = ddActionContext_popValue(context);
    ddActionNative_dropArguments(context, nArgs - count);
  }
  ~LeadingArguments() {
    for (int32_t i = 0; i < count; ++i) ddActionValue_release(values[i], context->player->memoryIO);
  }
  LeadingArguments(const LeadingArguments&) = delete;
  LeadingArguments& operator=(const LeadingArguments&) = delete;
  int32_t integer(int32_t i) const { return ddActionValue_getIntValue(values[i]); }

  _ddActionContext* context;
  int32_t count = 0;
  _ddActionValue values[2] = {};
};

char* popText(_ddActionContext* context) {
  return ddActionValue_getStringValue_release(context, ddActionContext_popValue(context), context->player->memoryIO);
}

_ddActionValue textValue(char* owned) {
  return owned != nullptr ? dd_newActionValue_string_noCopy(owned) : ddNullValue;
}

_ddActionValue part(const _ddActionString* string, int32_t start, int32_t end) {
  return textValue(substr(string->text, start, end, string->head.memoryIO));
}

_ddActionValue byteText(int32_t code, _MemoryIO* io) {
  char text[2] = {static_cast<char>(code & 0xFF), '\0'};
  return dd_newActionValue_string(text, io);
}

_ddActionValue String_constructor(_ddActionObject*, _ddActionContext* context, int32_t) {
  _ddActionString* string = dd_newActionString(popText(context), context->player);
  return string != nullptr ? dd_newActionValue_object(&string->head) : ddNullValue;
}

// charAt and charCodeAt: the byte at the argument's position, or null.
template <bool asCode>
_ddActionValue byteAt(_ddActionObject* self, _ddActionContext* context, int32_t) {
  _ddActionValue position = ddActionContext_popValue(context);
  int32_t i = ddActionValue_getIntValue(position);
  ddActionValue_release(position, context->player->memoryIO);
  _ddActionString* string = asString(self, context->player);
  if (string == nullptr) return ddUndefValue;
  if (i < 0 || i >= string->length) return ddNullValue;
  if (asCode) return dd_newActionValue_int(static_cast<int8_t>(string->text[i]));
  return byteText(string->text[i], context->player->memoryIO);
}

_ddActionValue String_concat(_ddActionObject* self, _ddActionContext* context, int32_t nArgs) {
  _ddActionString* string = asString(self, context->player);
  if (string == nullptr) {
    ddActionNative_dropArguments(context, nArgs);
    return ddUndefValue;
  }
  _MemoryIO* io = context->player->memoryIO;
  _ddActionValue joined = dd_newActionValue_string(string->text, io);
  for (int32_t i = 0; i < nArgs; ++i) {
    char* next = popText(context);
    _ddActionValue longer =
        ddActionValue_joinTexts(joined.type == ACTIONVAL_STRING ? joined.data.stringValue : nullptr, next, io);
    ddActionValue_release(joined, io);
    if (next != nullptr) io->loggedFree(next, io);
    joined = longer;
  }
  return joined;
}

_ddActionValue String_fromCharCode(_ddActionObject*, _ddActionContext* context, int32_t) {
  _ddActionValue code = ddActionContext_popValue(context);
  _ddActionValue text = byteText(ddActionValue_getIntValue(code), context->player->memoryIO);
  ddActionValue_release(code, context->player->memoryIO);
  return text;
}

// indexOf and lastIndexOf: the first (last) position where the argument's
// bytes stand wholly within the text; -1 when none.
template <bool fromEnd>
_ddActionValue find(_ddActionObject* self, _ddActionContext* context, int32_t) {
  _MemoryIO* io = context->player->memoryIO;
  char* wanted = popText(context);
  _ddActionString* string = asString(self, context->player);
  if (string == nullptr || wanted == nullptr) {
    if (wanted != nullptr) io->loggedFree(wanted, io);
    return string == nullptr ? ddUndefValue : dd_newActionValue_int(-1);
  }
  int64_t n = static_cast<int64_t>(std::strlen(wanted));
  int64_t last = string->length - n;
  int32_t found = -1;
  for (int64_t p = fromEnd ? last : 0; fromEnd ? p >= 0 : p <= last; p += fromEnd ? -1 : 1) {
    if (std::memcmp(string->text + p, wanted, static_cast<size_t>(n)) == 0) {
      found = static_cast<int32_t>(p);
      break;
    }
  }
  io->loggedFree(wanted, io);
  return dd_newActionValue_int(found);
}

_ddActionValue String_slice(_ddActionObject* self, _ddActionContext* context, int32_t nArgs) {
  LeadingArguments arguments(context, nArgs);
  _ddActionString* string = asString(self, context->player);
  if (string == nullptr) return ddUndefValue;
  if (arguments.count == 0) return ddNullValue;
  int32_t length = string->length;
  int64_t start = arguments.integer(0);
  int64_t end = length;
  if (arguments.count > 1) {
    end = arguments.integer(1);
    if (end < 0) end += length;
    if (end > length) end = length;
  }
  if (start < 0) start = 0;  // never before the text
  if (start >= end || end <= 0) return ddNullValue;
  return part(string, static_cast<int32_t>(start), static_cast<int32_t>(end));
}

_ddActionValue String_substr(_ddActionObject* self, _ddActionContext* context, int32_t nArgs) {
  LeadingArguments arguments(context, nArgs);
  _ddActionString* string = asString(self, context->player);
  if (string == nullptr) return ddUndefValue;
  if (arguments.count == 0) return ddNullValue;
  int64_t length = string->length;
  int64_t start = arguments.integer(0);
  if (start < 0) start = start + length < 0 ? 0 : start + length;
  int64_t count = arguments.count > 1 ? arguments.integer(1) : length - start;
  if (count < 1 || start >= length) return ddNullValue;
  int64_t end = start + count > length ? length : start + count;
  return part(string, static_cast<int32_t>(start), static_cast<int32_t>(end));
}

_ddActionValue String_substring(_ddActionObject* self, _ddActionContext* context, int32_t nArgs) {
  LeadingArguments arguments(context, nArgs);
  _ddActionString* string = asString(self, context->player);
  if (string == nullptr) return ddUndefValue;
  if (arguments.count == 0) return ddNullValue;
  int32_t a = arguments.integer(0);
  if (a < 0) a = 0;
  int32_t b = arguments.count > 1 ? arguments.integer(1) : string->length;
  if (b > string->length) b = string->length;
  if (b < 0) b = 0;  // never before the text
  if (a >= b) std::swap(a, b);
  return part(string, a, b);
}

// Appends a copy of the bytes [from, to) of text as the next element.
void appendPiece(_ddActionArray* array, const char* from, const char* to, _MemoryIO* io) {
  _ddActionValue piece = textValue(substr(from, 0, static_cast<int32_t>(to - from), io));
  ddActionArray_setMember(array, array->length, piece);
  ddActionValue_release(piece, io);
}

// The pieces between occurrences of the separator, the last being the rest
// (possibly empty). An empty separator cuts after every byte.
void splitInto(_ddActionArray* array, const char* text, const char* separator, _MemoryIO* io) {
  size_t step = std::strlen(separator);
  if (step == 0 && *text != '\0') {
    for (const char* at = text; *at != '\0'; ++at) appendPiece(array, at, at + 1, io);
    return;
  }
  const char* rest = text;
  for (const char* at; step > 0 && (at = std::strstr(rest, separator)) != nullptr; rest = at + step)
    appendPiece(array, rest, at, io);
  appendPiece(array, rest, rest + std::strlen(rest), io);
}

_ddActionValue String_split(_ddActionObject* self, _ddActionContext* context, int32_t nArgs) {
  _MemoryIO* io = context->player->memoryIO;
  char* separator = nArgs > 0 ? popText(context) : io->loggedStrdup(",", io);
  ddActionNative_dropArguments(context, nArgs - (nArgs > 0 ? 1 : 0));
  _ddActionString* string = asString(self, context->player);
  _ddActionArray* array = string != nullptr ? dd_newActionArray(context->player) : nullptr;
  if (array != nullptr && separator != nullptr) splitInto(array, string->text, separator, io);
  if (separator != nullptr) io->loggedFree(separator, io);
  if (string == nullptr) return ddUndefValue;
  return array != nullptr ? dd_newActionValue_object(&array->head) : ddNullValue;
}

template <int (*convert)(int)>
_ddActionValue changeCase(_ddActionObject* self, _ddActionContext* context, int32_t) {
  ddActionNative_dropArguments(context, 1);
  _ddActionString* string = asString(self, context->player);
  if (string == nullptr) return ddUndefValue;
  _MemoryIO* io = context->player->memoryIO;
  char* copy = io->loggedStrdup(string->text, io);
  if (copy == nullptr) return ddNullValue;
  for (char* c = copy; *c != '\0'; ++c) *c = static_cast<char>(convert(static_cast<unsigned char>(*c)));
  return dd_newActionValue_string_noCopy(copy);
}

int lower(int c) { return std::tolower(c); }
int upper(int c) { return std::toupper(c); }

_ddActionValue String_toString(_ddActionObject* self, _ddActionContext* context, int32_t) {
  _ddActionString* string = asString(self, context->player);
  if (string == nullptr) return ddUndefValue;
  return dd_newActionValue_string(string->text, context->player->memoryIO);
}

const ddNativeMethodEntry kMethods[] = {
    {"charAt", byteAt<false>, 1},          {"charCodeAt", byteAt<true>, 1},       {"concat", String_concat, -1},
    {"indexOf", find<false>, 1},           {"lastIndexOf", find<true>, 1},        {"slice", String_slice, -1},
    {"split", String_split, -1},           {"substr", String_substr, -1},         {"substring", String_substring, -1},
    {"toLowerCase", changeCase<lower>, 1}, {"toUpperCase", changeCase<upper>, 1}, {"toString", String_toString, 0},
    {"valueOf", String_toString, 0},
};

}  // namespace

char* substr(const char* text, int32_t start, int32_t end, _MemoryIO* io) {
  size_t length = std::strlen(text);
  size_t from = start < 0 ? 0 : static_cast<size_t>(start);
  if (from > length) from = length;
  size_t to = end < 0 ? 0 : static_cast<size_t>(end);
  if (to > length) to = length;
  if (to < from) to = from;
  auto* part = static_cast<char*>(io->loggedMalloc(static_cast<unsigned>(to - from + 1), io));
  if (part == nullptr) return nullptr;
  std::memcpy(part, text + from, to - from);
  part[to - from] = '\0';
  return part;
}

_ddActionString* dd_newActionString(char* text, _ddPlayer* player) {
  if (player == nullptr) return nullptr;
  _MemoryIO* io = player->memoryIO;
  _ddActionClass* stringClass = player->actionClasses->stringClass;
  auto* string = stringClass != nullptr && text != nullptr
                     ? static_cast<_ddActionString*>(io->loggedMalloc(sizeof(_ddActionString), io))
                     : nullptr;
  if (string == nullptr) {
    if (text != nullptr) io->loggedFree(text, io);
    return nullptr;
  }
  ddActionObject_init(&string->head, player->actionClasses, io);
  ddActionObject_setClass(&string->head, stringClass);
  string->text = text;
  string->length = static_cast<int32_t>(std::strlen(text));
  return string;
}

void dd_destroyActionString(_ddActionObject* object) {
  auto* string = reinterpret_cast<_ddActionString*>(object);
  if (string->text != nullptr) object->memoryIO->loggedFree(string->text, object->memoryIO);
  string->text = nullptr;
}

_ddActionValue ddActionString_getProperty(_ddActionContext* context, _ddActionObject* object, const char* name,
                                          _ddActionClasses* classes) {
  if (name != nullptr && strcasecmp(name, "length") == 0 && ddActionObject_isMadeAs(object, classes->stringClass))
    return dd_newActionValue_int(reinterpret_cast<_ddActionString*>(object)->length);
  return ddActionObject_getProperty_default(context, object, name, classes);
}

_ddActionFunction* dd_initStringClass(_ddPlayer* player) {
  if (player == nullptr || player->actionClasses == nullptr) return nullptr;
  _ddActionClass* stringClass = ddNativeClass_slot(player, &player->actionClasses->stringClass);
  if (stringClass == nullptr) return nullptr;
  stringClass->instanceGetProperty = ddActionString_getProperty;
  stringClass->destroyMethod = dd_destroyActionString;
  ddNativeClass_addMethods(player, &stringClass->head, kMethods);
  _ddActionFunction* constructor = ddNativeClass_constructor(player, stringClass, String_constructor, 1);
  if (constructor != nullptr) {
    const ddNativeMethodEntry statics[] = {{"fromCharCode", String_fromCharCode, 1}};
    ddNativeClass_addMethods(player, &constructor->head, statics);
  }
  return constructor;
}
