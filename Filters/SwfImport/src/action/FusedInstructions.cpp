// The instructions the block reader fuses from a push of a literal and the
// instruction after it: comparisons and arithmetic against the literal in
// the instruction's value. Integer operands stay integers where the literal
// allows; everything else follows the unfused instruction.

#include "action/ActionArithmetic.h"
#include "action/InstructionSupport.h"

#include <cmath>
#include <cstring>

namespace {

// Runs instructions whose right-hand operand travels inside the opcode: one value is popped,
// combined with opcode->value, and the result is pushed. ddInstruction_fusedLiteral offers the
// opcode to three switch functions in turn: comparisons, arithmetic, then the operations that work
// on integers alone. Each answers false without touching the stack when the code is not one of its
// own, so at most one of them acts. Every case runs through withLiteral, which keeps the popping,
// releasing and pushing in one place and leaves the cases to compute a value.
enum : uint32_t {
  opEqualsInteger = 0xA8,
  opEqualsDouble = 0xA9,
  opEqualsString = 0xAA,
  opLessInteger = 0xAB,
  opLessDouble = 0xAC,
  opLessString = 0xAD,
  opGreaterInteger = 0xAE,
  opGreaterDouble = 0xAF,
  opGreaterString = 0xB0,
  opAddInteger = 0xB1,
  opAddDouble = 0xB2,
  opAddString = 0xB3,
  opSubtractInteger = 0xB4,
  opSubtractDouble = 0xB5,
  opMultiplyInteger = 0xB6,
  opMultiplyDouble = 0xB7,
  opDivideInteger = 0xB8,
  opDivideDouble = 0xB9,
  opModuloInteger = 0xBA,
  opLShiftInteger = 0xBB,
  opRShiftInteger = 0xBC,
};

bool isNumber(_ddActionValue value) { return value.type == ACTIONVAL_INTEGER || value.type == ACTIONVAL_DOUBLE; }

bool isNothing(_ddActionValue value) { return value.type == ACTIONVAL_NULL || value.type == ACTIONVAL_UNDEF; }

// Pops A and pushes combine(A, literal), which owns its result.
template <typename Combine>
void withLiteral(_ddActionContext* context, const _ddActionOpcode* opcode, Combine combine) {
  // The popped value is the left operand and the literal the right one: with 7 on the stack and
  // the literal 2, subtraction pushes 5.
  _ddActionValue a = ddActionContext_popValue(context);
  _ddActionValue result = combine(a, opcode->value);
  // Released only after combine has run, because combine may still read the operand's text or
  // object. The literal is borrowed from the opcode and must not be released here, or the next run
  // of the same instruction would find it gone.
  ddActionValue_release(a, ddInstruction_memory(context));
  ddInstruction_push(context, result);
}

// number(A) against the literal: undefined when A is no number.
template <typename Order>
_ddActionValue numberOrder(_ddActionValue a, _ddActionValue literal, Order order) {
  double x = ddActionValue_getDoubleValue(a);
  // Only the popped side is tested. A literal that is NaN passes on to order, where both less and
  // greater answer false.
  if (std::isnan(x)) return ddUndefValue;
  return ddInstruction_boolean(order(x, ddActionValue_getDoubleValue(literal)));
}

// A number against the number of the text; a string against the text by
// strcmp; any other type is false.
template <typename Order>
_ddActionValue textOrder(_ddActionValue a, _ddActionValue literal, Order order) {
  // A number on the stack turns the comparison numeric even though the literal is text. Should the
  // text convert to NaN, both orders answer false.
  if (isNumber(a))
    return ddInstruction_boolean(order(ddActionValue_getDoubleValue(a), ddActionValue_getDoubleValue(literal)));
  if (a.type != ACTIONVAL_STRING || literal.type != ACTIONVAL_STRING) return ddFalseValue;
  // strcmp must not be given null, so a string value without a text pointer counts as the empty
  // text.
  const char* left = a.data.stringValue != nullptr ? a.data.stringValue : "";
  const char* right = literal.data.stringValue != nullptr ? literal.data.stringValue : "";
  // Comparing strcmp's sign with 0 lets the same order function serve numbers and texts. The
  // comparison goes by bytes, so "10" is less than "9" because '1' comes before '9'.
  return ddInstruction_boolean(order(std::strcmp(left, right), 0));
}

// Equality with a text literal: null and undefined equal no text, a number is compared with the
// number of the literal, and any other type is turned into text and compared byte by byte.
_ddActionValue equalsText(_ddActionContext* context, _ddActionValue a, _ddActionValue literal) {
  // Must come before the conversion to text below, where null or undefined would become a text
  // that a literal could match.
  if (isNothing(a)) return ddFalseValue;
  if (isNumber(a))
    return ddInstruction_boolean(ddActionValue_getDoubleValue(a) == ddActionValue_getDoubleValue(literal));
  _MemoryIO* io = ddInstruction_memory(context);
  char* text = ddActionValue_getStringValue(context, a, io);
  // A literal that is no string, or has no text pointer, is compared as the empty text.
  const char* expected =
      literal.type == ACTIONVAL_STRING && literal.data.stringValue != nullptr ? literal.data.stringValue : "";
  // A null text means the conversion failed; the answer is then false, even against an empty
  // literal.
  bool equal = text != nullptr && std::strcmp(text, expected) == 0;
  // The converted text belongs to this function. The operand itself is released later by
  // withLiteral.
  ddInstruction_freeText(io, text);
  return ddInstruction_boolean(equal);
}

// The integer operation on an integer A (wrapping in 32 bits), the double
// operation on anything else.
template <typename IntegerOperation, typename DoubleOperation>
_ddActionValue integerOrDouble(_ddActionValue a, _ddActionValue literal, IntegerOperation integer,
                               DoubleOperation real) {
  // The literal is read as an integer for both paths, so the double path also works with a whole
  // number on the right.
  int32_t n = ddActionValue_getIntValue(literal);
  // Unsigned arithmetic wraps where signed overflow would be undefined. 2147483647 * 2 becomes
  // 0xFFFFFFFE and is stored as -2; -2147483648 - 1 becomes 2147483647.
  if (a.type == ACTIONVAL_INTEGER)
    return dd_newActionValue_int(
        static_cast<int32_t>(integer(static_cast<uint32_t>(a.data.intValue), static_cast<uint32_t>(n))));
  return dd_newActionValue_double(real(ddActionValue_getDoubleValue(a), n));
}

_ddActionValue divideByInteger(_ddActionValue a, _ddActionValue literal) {
  int32_t n = ddActionValue_getIntValue(literal);
  // An integer results only when the division is exact: 6 / 3 gives the integer 2, 7 / 2 the
  // double 3.5. The tests for 0 and for INT32_MIN / -1 must stand before the remainder, since % is
  // undefined for both.
  if (a.type == ACTIONVAL_INTEGER && n != 0 && !(n == -1 && a.data.intValue == INT32_MIN) && a.data.intValue % n == 0)
    return dd_newActionValue_int(a.data.intValue / n);
  // Takes all the remaining cases. INT32_MIN / -1 gives 2147483648.0, and a zero literal gives an
  // infinity, or NaN for 0 / 0.
  return dd_newActionValue_double(ddActionValue_getDoubleValue(a) / n);
}

_ddActionValue doubleResult(double x) { return dd_newActionValue_double(x); }

bool fusedComparison(_ddActionContext* context, const _ddActionOpcode* opcode) {
  using Value = _ddActionValue;
  // Generic because the two users differ: numberOrder passes doubles, textOrder passes doubles or
  // the int from strcmp.
  auto less = [](auto x, auto y) { return x < y; };
  auto greater = [](auto x, auto y) { return x > y; };
  switch (opcode->op) {
    // Both literal kinds are compared as doubles. A double holds every 32-bit integer exactly, so
    // integer operands lose nothing.
    case opEqualsInteger:
    case opEqualsDouble:
      withLiteral(context, opcode, [](Value a, Value literal) {
        // Without this test null or undefined could equal 0 through its numeric value.
        if (isNothing(a)) return ddFalseValue;
        return ddInstruction_boolean(ddActionValue_getDoubleValue(a) == ddActionValue_getDoubleValue(literal));
      });
      return true;
    case opEqualsString:
      withLiteral(context, opcode, [context](Value a, Value literal) { return equalsText(context, a, literal); });
      return true;
    case opLessInteger:
    case opLessDouble:
      withLiteral(context, opcode, [less](Value a, Value literal) { return numberOrder(a, literal, less); });
      return true;
    case opGreaterInteger:
    case opGreaterDouble:
      withLiteral(context, opcode, [greater](Value a, Value literal) { return numberOrder(a, literal, greater); });
      return true;
    case opLessString:
      withLiteral(context, opcode, [less](Value a, Value literal) { return textOrder(a, literal, less); });
      return true;
    case opGreaterString:
      withLiteral(context, opcode, [greater](Value a, Value literal) { return textOrder(a, literal, greater); });
      return true;
    default:
      return false;
  }
}

bool fusedArithmetic(_ddActionContext* context, const _ddActionOpcode* opcode) {
  using Value = _ddActionValue;
  switch (opcode->op) {
    case opAddInteger:
      withLiteral(context, opcode, [context](Value a, Value literal) {
        // Only an integer operand takes the wrapping sum, so 2147483647 + 1 gives -2147483648. A
        // double or a string goes to the general addition.
        if (a.type == ACTIONVAL_INTEGER)
          return dd_newActionValue_int(static_cast<int32_t>(static_cast<uint32_t>(a.data.intValue) +
                                                            static_cast<uint32_t>(ddActionValue_getIntValue(literal))));
        // The literal is passed first and the popped operand second, as in the opAddDouble and
        // opAddString case. Keep the two calls alike: joining texts depends on the order.
        return action_newAdd(context, literal, a);
      });
      return true;
    case opAddDouble:
    case opAddString:
      withLiteral(context, opcode, [context](Value a, Value literal) { return action_newAdd(context, literal, a); });
      return true;
    case opSubtractInteger:
      withLiteral(context, opcode, [](Value a, Value literal) {
        return integerOrDouble(
            a, literal, [](uint32_t x, uint32_t n) { return x - n; }, [](double x, int32_t n) { return x - n; });
      });
      return true;
    case opMultiplyInteger:
      withLiteral(context, opcode, [](Value a, Value literal) {
        return integerOrDouble(
            a, literal, [](uint32_t x, uint32_t n) { return x * n; }, [](double x, int32_t n) { return x * n; });
      });
      return true;
    case opDivideInteger:
      withLiteral(context, opcode, divideByInteger);
      return true;
    // With a double literal the result is a double even for an integer operand: 5 - 2.0 pushes
    // 3.0, not the integer 3.
    case opSubtractDouble:
      withLiteral(context, opcode, [](Value a, Value literal) {
        return doubleResult(ddActionValue_getDoubleValue(a) - ddActionValue_getDoubleValue(literal));
      });
      return true;
    case opMultiplyDouble:
      withLiteral(context, opcode, [](Value a, Value literal) {
        return doubleResult(ddActionValue_getDoubleValue(a) * ddActionValue_getDoubleValue(literal));
      });
      return true;
    case opDivideDouble:
      withLiteral(context, opcode, [](Value a, Value literal) {
        // Needs no test for zero, since floating-point division gives an infinity or NaN instead
        // of failing.
        return doubleResult(ddActionValue_getDoubleValue(a) / ddActionValue_getDoubleValue(literal));
      });
      return true;
    default:
      return false;
  }
}

bool fusedIntegerOnly(_ddActionContext* context, const _ddActionOpcode* opcode) {
  using Value = _ddActionValue;
  switch (opcode->op) {
    case opModuloInteger:
      withLiteral(context, opcode, [](Value a, Value literal) {
        // Both sides become integers first. The result takes the sign of the dividend, so -7 and 3
        // give -1.
        return dd_newActionValue_int(
            ddInstruction_remainder(ddActionValue_getIntValue(a), ddActionValue_getIntValue(literal)));
      });
      return true;
    case opLShiftInteger:
      withLiteral(context, opcode, [](Value a, Value literal) {
        // Shifted as unsigned so that a negative operand or a bit moved into the sign is well
        // defined. The mask keeps the count in 0 to 31: a count of 33 shifts by 1, turning 3 into
        // 6.
        uint32_t x = static_cast<uint32_t>(ddActionValue_getIntValue(a));
        return dd_newActionValue_int(static_cast<int32_t>(x << (ddActionValue_getIntValue(literal) & 31)));
      });
      return true;
    case opRShiftInteger:
      withLiteral(context, opcode, [](Value a, Value literal) {
        // The operand stays signed here, so the sign is kept: -8 shifted by 1 gives -4.
        return dd_newActionValue_int(ddActionValue_getIntValue(a) >> (ddActionValue_getIntValue(literal) & 31));
      });
      return true;
    default:
      return false;
  }
}

}  // namespace

bool ddInstruction_fusedLiteral(_ddActionContext* context, const _ddActionOpcode* opcode) {
  return fusedComparison(context, opcode) || fusedArithmetic(context, opcode) || fusedIntegerOnly(context, opcode);
}
