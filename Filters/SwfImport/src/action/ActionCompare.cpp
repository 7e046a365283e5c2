// Equality and ordering of script values, as the comparison instructions use
// them.

#include "action/ActionCompare.h"

#include "action/ActionContext.h"
#include "player/MemoryIO.h"
#include "player/Player.h"

#include <cmath>
#include <cstring>

namespace {

// Compares script values for the comparison instructions. Each function chooses between comparing
// as numbers, as texts or by identity from the operands' type tags, and the functions that compare
// converted texts share compareTexts. A is the right-hand operand, so the helpers swap the pair
// and put B on the left of the C++ comparison.
bool isNumber(_ddActionValue value) {
  return value.type == ACTIONVAL_INTEGER || value.type == ACTIONVAL_DOUBLE;
}

// strcmp of text(B) against text(A).
int compareTexts(_ddActionContext* context, _ddActionValue a, _ddActionValue b) {
  _MemoryIO* io = context->player->memoryIO;
  // Both conversions give texts owned here and freed below. A is converted before B, which scripts
  // can notice when their "toString" methods have side effects.
  char* right = ddActionValue_getStringValue(context, a, io);
  char* left = ddActionValue_getStringValue(context, b, io);
  // A text that could not be made counts as empty.
  int order = std::strcmp(left != nullptr ? left : "", right != nullptr ? right : "");
  if (left != nullptr) io->loggedFree(left, io);
  if (right != nullptr) io->loggedFree(right, io);
  return order;
}

_ddActionValue booleanValue(bool value) { return value ? ddTrueValue : ddFalseValue; }

// B < A (less) or B > A (greater).
_ddActionValue order(_ddActionContext* context, _ddActionValue a, _ddActionValue b, bool less) {
  // Texts decide only when both operands are strings: "10" is less than "9" because '1' sorts
  // before '9', while "10" against the number 9 compares 10 with 9 and is not less.
  if (a.type == ACTIONVAL_STRING && b.type == ACTIONVAL_STRING) {
    int result = compareTexts(context, a, b);
    return booleanValue(less ? result < 0 : result > 0);
  }
  double x = ddActionValue_getDoubleValue(b);
  double y = ddActionValue_getDoubleValue(a);
  // Tested explicitly because a comparison with NaN would give false, which a script could not
  // tell from a real answer.
  if (std::isnan(x) || std::isnan(y)) return ddUndefValue;
  return booleanValue(less ? x < y : x > y);
}

}  // namespace

_ddActionValue action_newEqual(_ddActionContext* context, _ddActionValue a, _ddActionValue b) {
  if (a.type == ACTIONVAL_UNDEF && b.type == ACTIONVAL_UNDEF) return ddTrueValue;
  // From here to the next line null is settled completely: it equals null and nothing else, not
  // even undefined or the text "null".
  if (a.type == ACTIONVAL_NULL) return booleanValue(b.type == ACTIONVAL_NULL);
  if (b.type == ACTIONVAL_NULL) return ddFalseValue;
  // An integer 1 and a double 1.0 are equal here. A number against a string goes on to the texts,
  // so the string's spelling counts and not its numeric value.
  if (isNumber(a) && isNumber(b)) return booleanValue(ddActionValue_numberEquals(a, b));
  return booleanValue(compareTexts(context, a, b) == 0);
}

_ddActionValue action_newLessThan(_ddActionContext* context, _ddActionValue a, _ddActionValue b) {
  return order(context, a, b, true);
}

_ddActionValue action_newGreaterThan(_ddActionContext* context, _ddActionValue a,
                                     _ddActionValue b) {
  return order(context, a, b, false);
}

bool ddActionValue_strictEquals(_ddActionValue a, _ddActionValue b) {
  // Comes before the type check because integer and double have different tags but count as one
  // family; the object test below is placed early for the same reason.
  if (isNumber(a) && isNumber(b)) return ddActionValue_numberEquals(a, b);
  if (ddActionValue_isObject(a) && ddActionValue_isObject(b))
    return ddActionValue_peekObject(a) == ddActionValue_peekObject(b);
  if (a.type != b.type) return false;
  switch (a.type) {
    case ACTIONVAL_STRING:
      return std::strcmp(a.data.stringValue != nullptr ? a.data.stringValue : "",
                         b.data.stringValue != nullptr ? b.data.stringValue : "") == 0;
    case ACTIONVAL_BOOLEAN:
      // Any nonzero value is true, so stored values of 1 and 2 are equal.
      return (a.data.booleanValue != 0) == (b.data.booleanValue != 0);
    case ACTIONVAL_NULL:
    case ACTIONVAL_UNDEF:
      return true;
    default:
      return false;
  }
}

bool ddActionValue_numberEquals(_ddActionValue a, _ddActionValue b) {
  return ddActionValue_getDoubleValue(b) == ddActionValue_getDoubleValue(a);
}

// Narrowing can make different numbers equal: 16777216 and 16777217 both become 16777216 as
// floats, so neither is less, whereas action_newLessThan compares them as doubles.
bool ddActionValue_numberLess(_ddActionValue a, _ddActionValue b) {
  return static_cast<float>(ddActionValue_getDoubleValue(b)) <
         static_cast<float>(ddActionValue_getDoubleValue(a));
}

bool ddActionValue_textEquals(_ddActionContext* context, _ddActionValue a, _ddActionValue b) {
  return compareTexts(context, a, b) == 0;
}

// Byte order puts capitals first: "B" (66) is less than "a" (97).
bool ddActionValue_textLess(_ddActionContext* context, _ddActionValue a, _ddActionValue b) {
  return compareTexts(context, a, b) < 0;
}
