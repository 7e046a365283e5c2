// The Math object: static number methods and constants on a plain object.
// Every result is a double.

#include "action/ActionHash.h"
#include "action/BuiltinClasses.h"
#include "action/NativeMethod.h"

#include <cmath>
#include <cstdlib>

namespace {

// Pops script arguments as doubles, hands them to C library functions and returns the result as a
// new value. Two templates turn a plain function of one or two doubles into a native method, so
// that the method table can name the function directly. dd_initMathObject then copies the methods
// and the constants onto a new object. Nothing here keeps state between calls except the C
// library's random generator.
double popNumber(_ddActionContext* context) {
  _ddActionValue value = ddActionContext_popValue(context);
  double number = ddActionValue_getDoubleValue(value);
  ddActionValue_release(value, context->player->memoryIO);
  return number;
}

// The function is a template argument, so each instantiation is a separate native method with the
// common signature and needs no extra data at run time.
template <double (*function)(double)>
_ddActionValue unaryMath(_ddActionObject*, _ddActionContext* context, int32_t) {
  return dd_newActionValue_double(function(popNumber(context)));
}

template <double (*function)(double, double)>
_ddActionValue binaryMath(_ddActionObject*, _ddActionContext* context, int32_t) {
  // Two separate statements on purpose: C++ does not fix the order in which call arguments are
  // evaluated, and the first pop must be the first script argument. pow(2, 3) pops 2, then 3, and
  // gives 8.
  double first = popNumber(context);
  double second = popNumber(context);
  return dd_newActionValue_double(function(first, second));
}

// Halves go towards positive infinity: 2.5 gives 3, while -2.5 gives floor(-2.0), which is -2.
double roundHalfUp(double x) { return std::floor(x + 0.5); }

_ddActionValue Math_random(_ddActionObject*, _ddActionContext*, int32_t) {
  // The remainder is at most 2147483646, so the quotient starts at 0 and stays below 1.
  return dd_newActionValue_double((std::rand() % 0x7FFFFFFF) / 2147483647.0);
}

// max and min: a NaN first argument stays; a later NaN never compares, so
// it is passed over.
template <bool greatest>
_ddActionValue extreme(_ddActionObject*, _ddActionContext* context, int32_t nArgs) {
  // Without arguments there is nothing to pop and the answer is null, not a number.
  if (nArgs <= 0) return ddNullValue;
  double m = popNumber(context);
  for (int32_t i = 1; i < nArgs; ++i) {
    double v = popNumber(context);
    // Strict comparison, so an equal value changes nothing. For max(3, 7, 5), m goes from 3 to 7
    // and stays there.
    if (greatest ? v > m : v < m) m = v;
  }
  return dd_newActionValue_double(m);
}

// nArgs must agree with what the code pops: 1 for unaryMath, 2 for binaryMath. The value -1 marks
// a method that pops as many values as the call passes it in its own nArgs.
struct Method {
  const char* name;
  ddActionNativeCode code;
  int32_t nArgs;
};

// The C library's overloads need a fixed signature to be taken by address.
double absolute(double x) { return std::fabs(x); }
double arcCosine(double x) { return std::acos(x); }
double arcSine(double x) { return std::asin(x); }
double arcTangent(double x) { return std::atan(x); }
double ceiling(double x) { return std::ceil(x); }
double cosine(double x) { return std::cos(x); }
double exponential(double x) { return std::exp(x); }
double flooring(double x) { return std::floor(x); }
double logarithm(double x) { return std::log(x); }
double sine(double x) { return std::sin(x); }
double squareRoot(double x) { return std::sqrt(x); }
double tangent(double x) { return std::tan(x); }
// Takes y first, as the script call does: atan2(1, 0) is a quarter turn, about 1.5708.
double arcTangent2(double y, double x) { return std::atan2(y, x); }
double power(double x, double y) { return std::pow(x, y); }

const Method kMethods[] = {
    {"abs", unaryMath<absolute>, 1},
    {"acos", unaryMath<arcCosine>, 1},
    {"asin", unaryMath<arcSine>, 1},
    {"atan", unaryMath<arcTangent>, 1},
    {"atan2", binaryMath<arcTangent2>, 2},
    {"ceil", unaryMath<ceiling>, 1},
    {"cos", unaryMath<cosine>, 1},
    {"exp", unaryMath<exponential>, 1},
    {"floor", unaryMath<flooring>, 1},
    {"log", unaryMath<logarithm>, 1},
    {"max", extreme<true>, -1},
    {"min", extreme<false>, -1},
    {"pow", binaryMath<power>, 2},
    {"random", Math_random, 0},
    {"round", unaryMath<roundHalfUp>, 1},
    {"sin", unaryMath<sine>, 1},
    {"sqrt", unaryMath<squareRoot>, 1},
    {"tan", unaryMath<tangent>, 1},
};

const struct {
  const char* name;
  double value;
} kConstants[] = {
    {"E", 2.718281828459045},        {"LN10", 2.302585092994046},   {"LN2", 0.6931471805599453},
    {"LOG10E", 0.4342944819032518},  {"LOG2E", 1.4426950408889634}, {"PI", 3.141592653589793},
    {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951},
};

}  // namespace

_ddActionObject* dd_initMathObject(_ddPlayer* player) {
  // Needs the player's class table to be in place already; without it, or when the object cannot
  // be made, the caller gets null.
  if (player == nullptr || player->actionClasses == nullptr) return nullptr;
  _MemoryIO* io = player->memoryIO;
  _ddActionObject* math = dd_newActionObject(player->actionClasses, io);
  if (math == nullptr) return nullptr;
  for (const Method& method : kMethods)
    ddActionObject_addNativeMethod(math, io->loggedStrdup(method.name, io), method.code, method.nArgs,
                                   player->actionClasses, io);
  // Constants are stored as ordinary properties beside the methods, each under its own copy of the
  // name.
  for (const auto& constant : kConstants)
    ddActionHash_addValue(math->properties, io->loggedStrdup(constant.name, io),
                          dd_newActionValue_double(constant.value));
  return math;
}
