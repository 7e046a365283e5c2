// The typed value of the player's script engine: every script operation
// passes and returns these records by value. A string value owns its text,
// an object or function value owns one reference; every other payload is
// plain data. A value an operation answers "borrowed" (property lookups,
// the top of a stack) must be copied before it is stored.
#pragma once

#include <cstdint>

struct _MemoryIO;
struct _ddPlayer;
struct _ddActionObject;
struct _ddActionFunction;
struct _ddActionContext;
struct _ddDrawTextField;

// The numbers are stored in decoded instructions and compared throughout the
// engine; they must not change.
enum ddActionValueType : int32_t {
  ACTIONVAL_NULL = 0,
  ACTIONVAL_UNDEF = 1,
  ACTIONVAL_INTEGER = 2,
  ACTIONVAL_DOUBLE = 3,
  ACTIONVAL_BOOLEAN = 4,
  ACTIONVAL_STRING = 5,
  ACTIONVAL_OBJECT = 6,
  ACTIONVAL_FUNCTION = 7,
  // Only ever stored as a property of a clip object.
  ACTIONVAL_TEXTFIELD = 8,
};

struct _ddActionValue {
  ddActionValueType type;
  union {
    int32_t intValue;
    double doubleValue;
    int32_t booleanValue;  // 0 or 1
    char* stringValue;
    _ddActionObject* objectValue;
    _ddActionFunction* functionValue;
    _ddDrawTextField* textFieldValue;
  } data;
};

extern const _ddActionValue ddNullValue;
extern const _ddActionValue ddUndefValue;
extern const _ddActionValue ddTrueValue;
extern const _ddActionValue ddFalseValue;

// Constructors; none of them takes a reference on an object or function.
_ddActionValue dd_newActionValue_int(int32_t value);
_ddActionValue dd_newActionValue_double(double value);
_ddActionValue dd_newActionValue_function(_ddActionFunction* function);
// The null value for a null pointer.
_ddActionValue dd_newActionValue_object(_ddActionObject* object);
// Holds a logged duplicate of text.
_ddActionValue dd_newActionValue_string(const char* text, _MemoryIO* io);
// Takes text (a logged block) over.
_ddActionValue dd_newActionValue_string_noCopy(char* text);

// A second owner: a string's text is duplicated, an object retained.
_ddActionValue ddActionValue_copy(_ddActionValue value, _MemoryIO* io);
// Retains objects and functions; a string is not copied.
void ddActionValue_retain(_ddActionValue value);
// Releases objects and functions and frees texts.
void ddActionValue_release(_ddActionValue value, _MemoryIO* io);

bool ddActionValue_isObject(_ddActionValue value);  // object or function
// The object head of an object or function value, borrowed; else null.
_ddActionObject* ddActionValue_peekObject(_ddActionValue value);

double ddActionValue_getDoubleValue(_ddActionValue value);
int32_t ddActionValue_getIntValue(_ddActionValue value);
bool ddActionValue_getBooleanValue(_ddActionValue value);
// A new logged text owned by the caller. With a context, an object's or
// function's "toString" method is asked first.
char* ddActionValue_getStringValue(_ddActionContext* context, _ddActionValue value, _MemoryIO* io);
// As ddActionValue_getStringValue, but a string value's own text is handed
// over and any other value is released after conversion.
char* ddActionValue_getStringValue_release(_ddActionContext* context, _ddActionValue value,
                                           _MemoryIO* io);
// A constant text.
const char* ddActionValue_getTypeName(_ddActionValue value);
// An object with one reference for the caller, or null; a string becomes a
// new String object.
_ddActionObject* ddActionValue_getObjectValue(_ddActionValue value, _ddPlayer* player);
// A function with one reference for the caller, or null.
_ddActionFunction* ddActionValue_getFunctionValue(_ddActionValue value);
// An integer wraps in 32 bits; anything else becomes a double.
_ddActionValue ddActionValue_increment(_ddActionValue value);
_ddActionValue ddActionValue_decrement(_ddActionValue value);

// The engine's text of a number: "NaN", "Infinity" for either infinity,
// otherwise "%f" with trailing zeros and a trailing '.' cut.
char* ddActionValue_formatDouble(double number, _MemoryIO* io);
