// The formula language: its typed values (CExpressionValue), the local-time
// functions its date arithmetic uses, and the evaluator of formula texts
// (CExpressionParser), which the catalog engine runs for formula fields.
//
// Failures are values: every operation returns a CExpressionValue, an error
// value carries its message, and nothing is recorded in the thread's error
// object. An error operand passes through every arithmetic operator,
// comparison and conversion unchanged.
//
// Dates are taken in the local time of the user on whose behalf the code
// runs: the client bias is the local-time bias of the current session
// context's user information (IUserInfo::getLocalTimeBias), else the
// machine's own bias. Both are offsets in seconds added to UTC.

#ifndef EXPRESSION_PARSER_H
#define EXPRESSION_PARSER_H

#include <vector>

#include "CXString.h"
#include "OrvanTypes.h"

class CExpressionParser;

class CExpressionValue {
 public:
  enum tValueType : int32 {
    kNull = 0,
    kError = 1,
    kString = 2,
    kInteger = 3,   // signed 64 bits
    kReal = 4,      // double
    kDate = 5,      // unsigned 32-bit seconds since 1970-01-01 00:00:00 UTC
    kDateOnly = 6,  // packed calendar date (uiuDateTime.h)
    kTimeOnly = 7,  // unsigned 32-bit milliseconds since midnight
    kTimeSpan = 8,  // signed 64-bit count of a unit
  };
  // The letter of each unit in the text form: s m h D W M Y.
  enum tTimeSpanUnit : int32 {
    kSeconds = 0,
    kMinutes = 1,
    kHours = 2,
    kDays = 3,
    kWeeks = 4,
    kMonths = 5,
    kYears = 6,
  };

  // Null.
  CExpressionValue() = default;
  CExpressionValue(const CExpressionValue& other) = default;
  CExpressionValue& operator=(const CExpressionValue& other) = default;
  ~CExpressionValue() = default;
  void setValue(const CExpressionValue& other) { *this = other; }

  // ---- Setters: each sets the kind and its payload.
  void setInt64(int64 value);
  void setFloat64(double value);
  void setString(const CXString& text);
  void setDate(unsigned seconds);
  void setDateOnly(unsigned packed);
  // Month 0 clears the day; a month above 12 or a day above 31 sets the
  // kind and leaves the payload as it was.
  void setDateOnly(int year, unsigned month, unsigned day);
  void setTimeOnly(unsigned milliseconds);
  void setTimeSpan(int64 count, tTimeSpanUnit unit);
  // The message is formatted printf-style and cut to 1022 bytes.
  void setError(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // ---- Queries
  tValueType getType() const { return type_; }
  bool isNull() const { return type_ == kNull; }
  // True for an error value with a message. When `message` is given and
  // the value is an error, *message is its UTF-8 text, valid until the
  // value changes.
  bool isError(const char** message = nullptr) const;
  // The payload when the kind matches, else zero (an empty text, 0, 0, 0).
  int64 getInt64() const;
  double getFloat64() const;
  CXString getString() const;
  unsigned getDate() const;
  void getDateOnly(unsigned* packed) const;
  void getDateOnly(int* year, unsigned* month, unsigned* day) const;
  unsigned getTimeOnly() const;
  // The count of a time span and its unit; otherwise 0 and seconds.
  int64 getTimeSpan(tTimeSpanUnit* unit) const;

  // Null and error are false; a text when not empty; a number, time span,
  // date, date only or time only when not zero (NaN is true).
  bool evalAsBool() const;

  // ---- Conversions and operators. Each returns a new value; this value is
  // the left operand. The evaluator supplies the time biases; without one
  // they are read on the spot.
  CExpressionValue toType(tValueType type) const;
  CExpressionValue add(const CExpressionValue& other, const CExpressionParser* evaluator) const;
  CExpressionValue subtract(const CExpressionValue& other, const CExpressionParser* evaluator) const;
  CExpressionValue multiply(const CExpressionValue& other, const CExpressionParser* evaluator) const;
  CExpressionValue divide(const CExpressionValue& other, const CExpressionParser* evaluator) const;
  CExpressionValue modulo(const CExpressionValue& other, const CExpressionParser* evaluator) const;
  // The integer -1, 0 or 1, or an error. Two texts compare by UTF-16 code
  // units; null is below everything else; other pairs compare as reals.
  CExpressionValue compareTo(const CExpressionValue& other) const;

 private:
  // Makes this a value of `type` with that payload and no text.
  void setPayload(tValueType type, u64 value);

  tValueType type_ = kNull;
  CXString text_;  // a string's text or an error's message
  u64 value_ = 0;  // integer, double bits, time-span count, or a 32-bit number
  tTimeSpanUnit unit_ = kSeconds;
};

// ---- Local time. The evaluator's captured biases, or, without one, the
// biases read now.
int getMyLocalTimeBias(const CExpressionParser* evaluator);
int getClientLocalTimeBias(const CExpressionParser* evaluator);
// The calendar day and time of day (whole seconds) of `date` in the
// client's local time. Returns 1, or 0 when it cannot be broken down.
int dateToDateTime(unsigned date, unsigned* dateOnly, unsigned* timeOnly, const CExpressionParser* evaluator);
// The inverse: the UTC date of a day and time of day in the client's local
// time. Returns 1.
int dateTimeToDate(unsigned dateOnly, unsigned timeOnly, unsigned* date, const CExpressionParser* evaluator);
// Seconds to weeks add their length in seconds (wrapping in 32 bits);
// months and years are calendar steps in the client's local time that keep
// the day and time of day. A step the calendar cannot take leaves the date
// unchanged.
unsigned addTimeSpanToDate(unsigned date, int64 count, CExpressionValue::tTimeSpanUnit unit,
                           const CExpressionParser* evaluator);

// One function of the formula language. Its name is ASCII lower-case
// letters and digits. A call accepts from `minArguments` to `maxArguments`
// plus one arguments. `function` fills `result` (an error value included)
// from the evaluated arguments; it receives the caller's user data, or, for
// a built-in function, the evaluator.
struct tExpressionFunction {
  const char* name;
  int32 minArguments;
  int32 maxArguments;
  void (*function)(CExpressionValue* result, const std::vector<CExpressionValue>& arguments, void* userData);
};

// The built-in functions, in table order: sum, min, max, integer, now, the
// start-of-period functions, date, the time spans from seconds to years,
// string, length, substring, indexof, lastindexof, replace, toupper,
// tolower, dateonly.
extern const tExpressionFunction g_builtInFunctions[];
extern const int g_builtInFunctionCount;

// Evaluates formula texts in one recursive-descent pass, without a syntax
// tree. Used by one thread at a time; the biases and the first day of the
// week are those of the creating thread at creation. The function table and
// the user data are not copied and must outlive the evaluator.
class CExpressionParser {
 public:
  // `functions` (may be null when `count` is 0) come before the built-in
  // ones, so that a row replaces a built-in function of the same name.
  CExpressionParser(const tExpressionFunction* functions, int count, void* userData);
  CExpressionParser(const CExpressionParser&) = delete;
  CExpressionParser& operator=(const CExpressionParser&) = delete;

  // The value of the formula; syntax and evaluation failures are error
  // values. Never throws.
  CExpressionValue evaluate(const CXString& text);

  int getMyLocalTimeBias() const { return machineBias_; }
  int getClientLocalTimeBias() const { return clientBias_; }
  // 0 = Sunday to 6 = Saturday.
  int getFirstDayOfWeek() const { return firstDayOfWeek_; }

  // How deeply parentheses, "!", branches and arguments may nest.
  static constexpr int kMaxNesting = 100;

 private:
  enum tToken {
    kTokenOpen,
    kTokenClose,
    kTokenComma,
    kTokenQuestion,
    kTokenColon,
    kTokenOr,
    kTokenAnd,
    kTokenGreater,
    kTokenGreaterOrEqual,
    kTokenLess,
    kTokenLessOrEqual,
    kTokenEqual,
    kTokenNotEqual,
    kTokenPlus,
    kTokenMinus,
    kTokenTimes,
    kTokenDivide,
    kTokenModulo,
    kTokenNot,
    kTokenIdentifier,
    kTokenLiteral,
    kTokenEnd,
    kTokenIllegal,
  };
  static constexpr u32 kMaxIdentifier = 257;

  // ---- Reading
  void getNextChar();
  unsigned short peekNextChar() const;
  void getIdentifier();
  void getNumberValue();
  void getStringValue();
  void getNextToken();
  void illegalCharacter();
  bool readOperator();

  // ---- Grammar levels, loosest first. Each returns the value of what it
  // read and leaves the token after it current.
  CExpressionValue expression();
  CExpressionValue orExpression();
  CExpressionValue andExpression();
  CExpressionValue comparison();
  CExpressionValue additiveExpression();
  CExpressionValue multiplicativeExpression();
  CExpressionValue factor();
  CExpressionValue functionValue();
  CExpressionValue notFactor();

  const tExpressionFunction* findFunction() const;
  // False, with the reading stopped, once the nesting is too deep.
  bool enterNesting();

  tToken token_ = kTokenEnd;
  unsigned short tokenChar_ = 0;  // the first character of the current token
  char identifier_[kMaxIdentifier + 1] = {};
  CExpressionValue literal_;
  CXString illegalCharacterMessage_;
  CXString input_;
  const unsigned short* units_ = nullptr;
  u32 length_ = 0;
  u32 position_ = 0;
  unsigned short char_ = 0;
  int nesting_ = 0;
  bool tooDeep_ = false;

  const tExpressionFunction* functions_;
  int functionCount_;
  void* userData_;
  int machineBias_;
  int clientBias_;
  int firstDayOfWeek_;
};

#endif  // EXPRESSION_PARSER_H
