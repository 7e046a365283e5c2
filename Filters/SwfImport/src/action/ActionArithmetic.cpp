// The arithmetic, logic, bit and text instructions: each pops its operands,
// converts them as the value conversions say and pushes one result.

#include "action/ActionArithmetic.h"

#include "action/ActionCompare.h"
#include "action/BuiltinClasses.h"
#include "action/InstructionSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

_ddActionValue ddActionValue_joinTexts(const char* left, const char* right, _MemoryIO* io) {
  size_t leftLength = left != nullptr ? std::strlen(left) : 0;
  size_t rightLength = right != nullptr ? std::strlen(right) : 0;
  auto* joined = static_cast<char*>(io->loggedMalloc(static_cast<unsigned>(leftLength + rightLength + 1), io));
  if (joined == nullptr) return ddNullValue;
  if (leftLength > 0) std::memcpy(joined, left, leftLength);
  if (rightLength > 0) std::memcpy(joined + leftLength, right, rightLength);
  joined[leftLength + rightLength] = '\0';
  return dd_newActionValue_string_noCopy(joined);
}

_ddActionValue action_newAdd(_ddActionContext* context, _ddActionValue a, _ddActionValue b) {
  _MemoryIO* io = ddInstruction_memory(context);
  if (a.type == ACTIONVAL_UNDEF) return ddActionValue_copy(b, io);
  if (b.type == ACTIONVAL_UNDEF) return ddActionValue_copy(a, io);
  if (a.type != ACTIONVAL_STRING && b.type != ACTIONVAL_STRING)
    return dd_newActionValue_double(ddActionValue_getDoubleValue(b) + ddActionValue_getDoubleValue(a));
  char* left = ddActionValue_getStringValue(context, b, io);
  char* right = ddActionValue_getStringValue(context, a, io);
  _ddActionValue joined = ddActionValue_joinTexts(left, right, io);
  ddInstruction_freeText(io, left);
  ddInstruction_freeText(io, right);
  return joined;
}

namespace {

enum : uint32_t {
  opAdd = 0x0A,
  opSubtract = 0x0B,
  opMultiply = 0x0C,
  opDivide = 0x0D,
  opAnd = 0x10,
  opOr = 0x11,
  opNot = 0x12,
  opStringLength = 0x14,
  opStringExtract = 0x15,
  opToInteger = 0x18,
  opStringAdd = 0x21,
  opRandomNumber = 0x30,
  opCharToAscii = 0x32,
  opAsciiToChar = 0x33,
  opGetTime = 0x34,
  opModulo = 0x3F,
  opAdd2 = 0x47,
  opToNumber = 0x4A,
  opToString = 0x4B,
  opIncrement = 0x50,
  opDecrement = 0x51,
  opBitAnd = 0x60,
  opBitOr = 0x61,
  opBitXor = 0x62,
  opBitLShift = 0x63,
  opBitRShift = 0x64,
  opBitURShift = 0x65,
};

// Pops A, then B, and pushes combine(A, B), which owns its result.
template <typename Combine>
void binary(_ddActionContext* context, Combine combine) {
  _MemoryIO* io = ddInstruction_memory(context);
  _ddActionValue a = ddActionContext_popValue(context);
  _ddActionValue b = ddActionContext_popValue(context);
  _ddActionValue result = combine(a, b);
  ddActionValue_release(a, io);
  ddActionValue_release(b, io);
  ddInstruction_push(context, result);
}

template <typename Transform>
void unary(_ddActionContext* context, Transform transform) {
  _ddActionValue a = ddActionContext_popValue(context);
  _ddActionValue result = transform(a);
  ddActionValue_release(a, ddInstruction_memory(context));
  ddInstruction_push(context, result);
}

template <typename Operation>
void doubles(_ddActionContext* context, Operation operation) {
  binary(context, [operation](_ddActionValue a, _ddActionValue b) {
    return dd_newActionValue_double(operation(ddActionValue_getDoubleValue(b), ddActionValue_getDoubleValue(a)));
  });
}

// Integer operations work on unsigned words, so that overflow wraps instead
// of being undefined.
template <typename Operation>
void integers(_ddActionContext* context, Operation operation) {
  binary(context, [operation](_ddActionValue a, _ddActionValue b) {
    return dd_newActionValue_int(static_cast<int32_t>(operation(static_cast<uint32_t>(ddActionValue_getIntValue(b)),
                                                                static_cast<uint32_t>(ddActionValue_getIntValue(a)))));
  });
}

template <typename Operation>
void booleans(_ddActionContext* context, Operation operation) {
  binary(context, [operation](_ddActionValue a, _ddActionValue b) {
    return ddInstruction_boolean(operation(ddActionValue_getBooleanValue(b), ddActionValue_getBooleanValue(a)));
  });
}

// The text of the value, freed with the helper; "" when none could be made.
struct Text {
  Text(_ddActionContext* context, _ddActionValue value)
      : io(ddInstruction_memory(context)), text(ddActionValue_getStringValue(context, value, io)) {}
  ~Text() { ddInstruction_freeText(io, text); }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  const char* get() const { return text != nullptr ? text : ""; }
  _MemoryIO* io;
  char* text;
};

void stringLength(_ddActionContext* context) {
  unary(context, [context](_ddActionValue a) {
    _ddActionObject* object = ddActionValue_peekObject(a);
    _ddActionClasses* classes = context->player->actionClasses;
    if (a.type == ACTIONVAL_OBJECT && classes->stringClass != nullptr && object->objectClass == classes->stringClass)
      return dd_newActionValue_int(reinterpret_cast<_ddActionString*>(object)->length);
    return dd_newActionValue_int(static_cast<int32_t>(std::strlen(Text(context, a).get())));
  });
}

// Pops the count, the index and the string; the bytes [index, index+count)
// of the text that exist, or null. A negative index reads nothing before the
// text's start.
void stringExtract(_ddActionContext* context) {
  _MemoryIO* io = ddInstruction_memory(context);
  int32_t count = ddInstruction_popInt(context);
  int32_t index = ddInstruction_popInt(context);
  _ddActionValue source = ddActionContext_popValue(context);
  Text text(context, source);
  ddActionValue_release(source, io);
  int64_t length = static_cast<int64_t>(std::strlen(text.get()));
  if (index < 0 || index >= length || count <= 0) {
    ddInstruction_push(context, ddNullValue);
    return;
  }
  int64_t taken = count < length - index ? count : length - index;
  auto* part = static_cast<char*>(io->loggedMalloc(static_cast<unsigned>(taken + 1), io));
  if (part == nullptr) {
    ddInstruction_push(context, ddNullValue);
    return;
  }
  std::memcpy(part, text.get() + index, static_cast<size_t>(taken));
  part[taken] = '\0';
  ddInstruction_push(context, dd_newActionValue_string_noCopy(part));
}

_ddActionValue asciiToChar(_ddActionValue a, _MemoryIO* io) {
  char text[2] = {static_cast<char>(ddActionValue_getIntValue(a) & 0xFF), '\0'};
  return dd_newActionValue_string(text, io);
}

bool arithmeticOnly(_ddActionContext* context, uint32_t op) {
  switch (op) {
    case opAdd:
      doubles(context, [](double b, double a) { return b + a; });
      return true;
    case opSubtract:
      doubles(context, [](double b, double a) { return b - a; });
      return true;
    case opMultiply:
      doubles(context, [](double b, double a) { return b * a; });
      return true;
    case opDivide:
      doubles(context, [](double b, double a) { return b / a; });
      return true;
    case opModulo:
      binary(context, [](_ddActionValue a, _ddActionValue b) {
        return dd_newActionValue_int(
            ddInstruction_remainder(ddActionValue_getIntValue(b), ddActionValue_getIntValue(a)));
      });
      return true;
    case opAdd2:
      binary(context, [context](_ddActionValue a, _ddActionValue b) { return action_newAdd(context, a, b); });
      return true;
    case opIncrement:
      unary(context, ddActionValue_increment);
      return true;
    case opDecrement:
      unary(context, ddActionValue_decrement);
      return true;
    case opRandomNumber:
      unary(context, [](_ddActionValue a) {
        int32_t n = ddActionValue_getIntValue(a);
        return dd_newActionValue_int(n == 0 ? 0 : std::rand() % n);
      });
      return true;
    case opGetTime:
      ddInstruction_push(context, dd_newActionValue_double(0));
      return true;
    default:
      return false;
  }
}

bool bitsAndLogic(_ddActionContext* context, uint32_t op) {
  switch (op) {
    case opBitAnd:
      integers(context, [](uint32_t b, uint32_t a) { return b & a; });
      return true;
    case opBitOr:
      integers(context, [](uint32_t b, uint32_t a) { return b | a; });
      return true;
    case opBitXor:
      integers(context, [](uint32_t b, uint32_t a) { return b ^ a; });
      return true;
    case opBitLShift:
      integers(context, [](uint32_t b, uint32_t a) { return b << (a & 31); });
      return true;
    case opBitRShift:
      integers(context,
               [](uint32_t b, uint32_t a) { return static_cast<uint32_t>(static_cast<int32_t>(b) >> (a & 31)); });
      return true;
    case opBitURShift:
      binary(context, [](_ddActionValue a, _ddActionValue b) {
        uint32_t word = static_cast<uint32_t>(ddActionValue_getIntValue(b));
        return dd_newActionValue_double(word >> (ddActionValue_getIntValue(a) & 31));
      });
      return true;
    case opAnd:
      booleans(context, [](bool b, bool a) { return b && a; });
      return true;
    case opOr:
      booleans(context, [](bool b, bool a) { return b || a; });
      return true;
    case opNot:
      unary(context, [](_ddActionValue a) { return ddInstruction_boolean(!ddActionValue_getBooleanValue(a)); });
      return true;
    default:
      return false;
  }
}

bool conversionAndText(_ddActionContext* context, uint32_t op) {
  _MemoryIO* io = ddInstruction_memory(context);
  switch (op) {
    case opToInteger:
      unary(context, [](_ddActionValue a) { return dd_newActionValue_int(ddActionValue_getIntValue(a)); });
      return true;
    case opToNumber:
      unary(context, [](_ddActionValue a) {
        return a.type == ACTIONVAL_INTEGER ? a : dd_newActionValue_double(ddActionValue_getDoubleValue(a));
      });
      return true;
    case opToString:
      unary(context, [context, io](_ddActionValue a) { return dd_newActionValue_string(Text(context, a).get(), io); });
      return true;
    case opStringAdd:
      binary(context, [context, io](_ddActionValue a, _ddActionValue b) {
        return ddActionValue_joinTexts(Text(context, b).get(), Text(context, a).get(), io);
      });
      return true;
    case opStringLength:
      stringLength(context);
      return true;
    case opStringExtract:
      stringExtract(context);
      return true;
    case opCharToAscii:
      unary(context, [context](_ddActionValue a) {
        return dd_newActionValue_int(static_cast<unsigned char>(Text(context, a).get()[0]));
      });
      return true;
    case opAsciiToChar:
      unary(context, [io](_ddActionValue a) { return asciiToChar(a, io); });
      return true;
    default:
      return false;
  }
}

}  // namespace

bool ddInstruction_arithmetic(_ddActionContext* context, const _ddActionOpcode* opcode) {
  return arithmeticOnly(context, opcode->op) || bitsAndLogic(context, opcode->op) ||
         conversionAndText(context, opcode->op);
}
