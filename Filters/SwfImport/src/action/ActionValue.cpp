// Values of the script engine: construction, ownership and the conversions
// every instruction uses. Texts are allocated through the player's memory
// list; numbers are parsed with the C library as scripts expect.

#include "action/ActionValue.h"

#include "action/ActionContext.h"
#include "action/ActionFunction.h"
#include "action/BuiltinClasses.h"
#include "player/DrawTextField.h"
#include "player/MemoryIO.h"
#include "player/Player.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const _ddActionValue ddNullValue = {ACTIONVAL_NULL, {0}};
const _ddActionValue ddUndefValue = {ACTIONVAL_UNDEF, {0}};
const _ddActionValue ddTrueValue = {ACTIONVAL_BOOLEAN, {1}};
const _ddActionValue ddFalseValue = {ACTIONVAL_BOOLEAN, {0}};

_ddActionValue dd_newActionValue_int(int32_t value) {
  _ddActionValue result{ACTIONVAL_INTEGER, {}};
  result.data.intValue = value;
  return result;
}

_ddActionValue dd_newActionValue_double(double value) {
  _ddActionValue result{ACTIONVAL_DOUBLE, {}};
  result.data.doubleValue = value;
  return result;
}

_ddActionValue dd_newActionValue_function(_ddActionFunction* function) {
  _ddActionValue result{ACTIONVAL_FUNCTION, {}};
  result.data.functionValue = function;
  return result;
}

_ddActionValue dd_newActionValue_object(_ddActionObject* object) {
  if (object == nullptr) return ddNullValue;
  _ddActionValue result{ACTIONVAL_OBJECT, {}};
  result.data.objectValue = object;
  return result;
}

_ddActionValue dd_newActionValue_string(const char* text, _MemoryIO* io) {
  return dd_newActionValue_string_noCopy(io->loggedStrdup(text, io));
}

_ddActionValue dd_newActionValue_string_noCopy(char* text) {
  _ddActionValue result{ACTIONVAL_STRING, {}};
  result.data.stringValue = text;
  return result;
}

bool ddActionValue_isObject(_ddActionValue value) {
  return value.type == ACTIONVAL_OBJECT || value.type == ACTIONVAL_FUNCTION;
}

_ddActionObject* ddActionValue_peekObject(_ddActionValue value) {
  if (value.type == ACTIONVAL_OBJECT) return value.data.objectValue;
  if (value.type == ACTIONVAL_FUNCTION && value.data.functionValue != nullptr)
    return &value.data.functionValue->head;
  return nullptr;
}

_ddActionValue ddActionValue_copy(_ddActionValue value, _MemoryIO* io) {
  if (value.type == ACTIONVAL_STRING && value.data.stringValue != nullptr)
    return dd_newActionValue_string(value.data.stringValue, io);
  ddActionValue_retain(value);
  return value;
}

void ddActionValue_retain(_ddActionValue value) { ddActionObject_retain(ddActionValue_peekObject(value)); }

void ddActionValue_release(_ddActionValue value, _MemoryIO* io) {
  if (value.type == ACTIONVAL_STRING) {
    if (value.data.stringValue != nullptr) io->loggedFree(value.data.stringValue, io);
    return;
  }
  ddActionObject_release(ddActionValue_peekObject(value));
}

double ddActionValue_getDoubleValue(_ddActionValue value) {
  switch (value.type) {
    case ACTIONVAL_INTEGER:
      return value.data.intValue;
    case ACTIONVAL_DOUBLE:
      return value.data.doubleValue;
    case ACTIONVAL_BOOLEAN:
      return value.data.booleanValue != 0 ? 1 : 0;
    case ACTIONVAL_STRING: {
      const char* text = value.data.stringValue != nullptr ? value.data.stringValue : "";
      char* end = nullptr;
      double number = std::strtod(text, &end);
      // Scripts compare a text that holds no number as 1, not 0.
      return end == text ? 1 : number;
    }
    case ACTIONVAL_OBJECT:
    case ACTIONVAL_FUNCTION:
      return 1;
    default:
      return 0;
  }
}

namespace {

int32_t clampToInt32(double number) {
  if (std::isnan(number)) return 0;
  if (number <= INT32_MIN) return INT32_MIN;
  if (number >= INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(number);
}

int32_t parseInteger(const char* text) {
  long number = std::strtol(text, nullptr, 0);
  if (number < INT32_MIN) return INT32_MIN;
  if (number > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(number);
}

}  // namespace

int32_t ddActionValue_getIntValue(_ddActionValue value) {
  switch (value.type) {
    case ACTIONVAL_INTEGER:
      return value.data.intValue;
    case ACTIONVAL_DOUBLE:
      return clampToInt32(std::floor(value.data.doubleValue));
    case ACTIONVAL_BOOLEAN:
      return value.data.booleanValue != 0 ? 1 : 0;
    case ACTIONVAL_STRING:
      return value.data.stringValue != nullptr ? parseInteger(value.data.stringValue) : 0;
    default:
      return 0;
  }
}

bool ddActionValue_getBooleanValue(_ddActionValue value) {
  switch (value.type) {
    case ACTIONVAL_INTEGER:
      return value.data.intValue != 0;
    case ACTIONVAL_DOUBLE:
      return value.data.doubleValue != 0;  // NaN counts as true
    case ACTIONVAL_BOOLEAN:
      return value.data.booleanValue != 0;
    case ACTIONVAL_STRING:
      return value.data.stringValue != nullptr && value.data.stringValue[0] != '\0';
    case ACTIONVAL_OBJECT:
    case ACTIONVAL_FUNCTION:
      return true;
    default:
      return false;
  }
}

char* ddActionValue_formatDouble(double number, _MemoryIO* io) {
  if (std::isnan(number)) return io->loggedStrdup("NaN", io);
  if (std::isinf(number)) return io->loggedStrdup("Infinity", io);
  // "%f" of the largest double has 309 digits before the point.
  char text[400];
  std::snprintf(text, sizeof text, "%f", number);
  size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == '0') --length;
  if (length > 0 && text[length - 1] == '.') --length;
  text[length] = '\0';
  return io->loggedStrdup(text, io);
}

namespace {

char* objectText(_ddActionContext* context, _ddActionValue value, _MemoryIO* io) {
  const char* fallback = value.type == ACTIONVAL_FUNCTION ? "[type Function]" : "[type Object]";
  _ddActionObject* object = ddActionValue_peekObject(value);
  if (context == nullptr || object == nullptr) return io->loggedStrdup(fallback, io);
  _ddActionValue result = ddActionObject_runMethod(context->player, object, "toString", 0, nullptr);
  char* text = nullptr;
  if (result.type == ACTIONVAL_STRING && result.data.stringValue != nullptr)
    text = io->loggedStrdup(result.data.stringValue, io);
  ddActionValue_release(result, io);
  return text != nullptr ? text : io->loggedStrdup(fallback, io);
}

char* textFieldText(const _ddDrawTextField* field, _MemoryIO* io) {
  const char* fieldText = field != nullptr ? ddDrawTextField_getText(field) : nullptr;
  if (fieldText == nullptr) return io->loggedStrdup("", io);
  const char* format = "textfield: '%s'";
  int length = std::snprintf(nullptr, 0, format, fieldText);
  auto* text = static_cast<char*>(io->loggedMalloc(static_cast<unsigned>(length) + 1, io));
  if (text != nullptr) std::snprintf(text, static_cast<size_t>(length) + 1, format, fieldText);
  return text;
}

}  // namespace

char* ddActionValue_getStringValue(_ddActionContext* context, _ddActionValue value,
                                   _MemoryIO* io) {
  switch (value.type) {
    case ACTIONVAL_NULL:
      return io->loggedStrdup("null", io);
    case ACTIONVAL_UNDEF:
      return io->loggedStrdup("undefined", io);
    case ACTIONVAL_INTEGER: {
      char text[16];
      std::snprintf(text, sizeof text, "%i", value.data.intValue);
      return io->loggedStrdup(text, io);
    }
    case ACTIONVAL_DOUBLE:
      return ddActionValue_formatDouble(value.data.doubleValue, io);
    case ACTIONVAL_BOOLEAN:
      return io->loggedStrdup(value.data.booleanValue != 0 ? "true" : "false", io);
    case ACTIONVAL_STRING:
      return io->loggedStrdup(value.data.stringValue != nullptr ? value.data.stringValue : "", io);
    case ACTIONVAL_OBJECT:
    case ACTIONVAL_FUNCTION:
      return objectText(context, value, io);
    case ACTIONVAL_TEXTFIELD:
      return textFieldText(value.data.textFieldValue, io);
    default:
      return io->loggedStrdup("[type unknown]", io);
  }
}

char* ddActionValue_getStringValue_release(_ddActionContext* context, _ddActionValue value,
                                           _MemoryIO* io) {
  if (value.type == ACTIONVAL_STRING && value.data.stringValue != nullptr)
    return value.data.stringValue;
  char* text = ddActionValue_getStringValue(context, value, io);
  ddActionValue_release(value, io);
  return text;
}

const char* ddActionValue_getTypeName(_ddActionValue value) {
  switch (value.type) {
    case ACTIONVAL_NULL:
      return "null";
    case ACTIONVAL_UNDEF:
      return "undefined";
    case ACTIONVAL_INTEGER:
    case ACTIONVAL_DOUBLE:
      return "number";
    case ACTIONVAL_BOOLEAN:
      return "boolean";
    case ACTIONVAL_STRING:
      return "string";
    case ACTIONVAL_OBJECT:
      return "object";
    case ACTIONVAL_FUNCTION:
      return "function";
    default:
      return "unknown type";
  }
}

_ddActionObject* ddActionValue_getObjectValue(_ddActionValue value, _ddPlayer* player) {
  if (ddActionValue_isObject(value)) return ddActionObject_retain(ddActionValue_peekObject(value));
  if (value.type != ACTIONVAL_STRING || value.data.stringValue == nullptr || player == nullptr)
    return nullptr;
  _MemoryIO* io = player->memoryIO;
  _ddActionString* string = dd_newActionString(io->loggedStrdup(value.data.stringValue, io), player);
  return string != nullptr ? &string->head : nullptr;
}

_ddActionFunction* ddActionValue_getFunctionValue(_ddActionValue value) {
  if (value.type != ACTIONVAL_FUNCTION || value.data.functionValue == nullptr) return nullptr;
  ddActionObject_retain(&value.data.functionValue->head);
  return value.data.functionValue;
}

namespace {

_ddActionValue stepped(_ddActionValue value, int32_t step) {
  if (value.type == ACTIONVAL_INTEGER)
    return dd_newActionValue_int(static_cast<int32_t>(static_cast<uint32_t>(value.data.intValue) +
                                                      static_cast<uint32_t>(step)));
  return dd_newActionValue_double(ddActionValue_getDoubleValue(value) + step);
}

}  // namespace

_ddActionValue ddActionValue_increment(_ddActionValue value) { return stepped(value, 1); }

_ddActionValue ddActionValue_decrement(_ddActionValue value) { return stepped(value, -1); }
