// Feeds arbitrary UTF-8 text to the formula evaluator, with a caller's
// function that hands back its last argument, then converts the result to
// every kind and combines it with itself by every operator. Whatever the
// text, evaluation ends in a value (an error value included), never in a
// crash, a trap or a stack overflow.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ExpressionParser.h"

namespace {

void last(CExpressionValue* result, const std::vector<CExpressionValue>& arguments, void*) {
  if (!arguments.empty()) *result = arguments.back();
}

const tExpressionFunction kFunctions[] = {
    {"fieldvalue", 1, 2, last},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CExpressionParser evaluator(kFunctions, 1, nullptr);
  CXString text;
  text.setChars(reinterpret_cast<const char*>(data), u32(size), static_cast<const char*>(nullptr));
  const CExpressionValue value = evaluator.evaluate(text);
  if (value.getType() == CExpressionValue::kError && !value.isError()) std::abort();  // errors carry a message

  for (int kind = CExpressionValue::kNull; kind <= CExpressionValue::kTimeSpan; ++kind) {
    const CExpressionValue converted = value.toType(CExpressionValue::tValueType(kind));
    converted.evalAsBool();
    converted.compareTo(value);
  }
  value.add(value, &evaluator);
  value.subtract(value, &evaluator);
  value.multiply(value, &evaluator);
  value.divide(value, &evaluator);
  value.modulo(value, &evaluator);
  return 0;
}
