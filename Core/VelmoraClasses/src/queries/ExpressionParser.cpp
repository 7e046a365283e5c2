// CExpressionParser: reads a formula text token by token and evaluates it
// in the same recursive-descent pass. Every operand is evaluated (nothing
// short-circuits), and every failure is an error value that flows on.
// Nesting is bounded so that no text can exhaust the stack.

#include <cctype>
#include <cstring>

#include "ExpressionParser.h"
#include "queries/ExpressionSupport.h"
#include "oiuTime.h"

using expression::integerValue;

namespace {

constexpr int kMaxFractionDigits = 300;

bool isASCIILetter(unsigned short c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned short c) { return c >= '0' && c <= '9'; }

int hexDigit(unsigned short c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A text of one UTF-16 unit, for the messages that name a character.
CXString unitText(unsigned short unit) {
  CXString text;
  text.append(&unit, 1);
  return text;
}

}  // namespace

CExpressionParser::CExpressionParser(const tExpressionFunction* functions, int count, void* userData)
    : functions_(functions),
      functionCount_(functions ? count : 0),
      userData_(userData),
      machineBias_(::getMyLocalTimeBias(nullptr)),
      clientBias_(::getClientLocalTimeBias(nullptr)),
      firstDayOfWeek_(oiuGetFirstDayOfWeek()) {}

CExpressionValue CExpressionParser::evaluate(const CXString& text) {
  input_ = text;
  units_ = input_.getUCharPtrReadOnly(&length_);
  if (!units_) length_ = 0;
  position_ = 0;
  char_ = ' ';
  token_ = kTokenIdentifier;  // so that a leading sign starts a number
  nesting_ = 0;
  tooDeep_ = false;
  CExpressionValue result;
  try {
    getNextToken();
    result = expression();
  } catch (...) {
    result.setError("exception occurred while evaluating expression");
  }
  if (tooDeep_) {
    result.setError("expression nested too deeply");
  } else if (token_ == kTokenIllegal) {
    result.setError("%s", illegalCharacterMessage_.getCharBuf());
  } else if (token_ == kTokenIdentifier) {
    result.setError("unexpected text: %s", identifier_);
  } else if (token_ != kTokenEnd) {
    result.setError("unexpected character: %s", unitText(tokenChar_).getCharBuf());
  }
  return result;
}

// ---- Reading

void CExpressionParser::getNextChar() { char_ = position_ < length_ ? units_[position_++] : 0; }

unsigned short CExpressionParser::peekNextChar() const { return position_ < length_ ? units_[position_] : 0; }

void CExpressionParser::getNextToken() {
  if (token_ == kTokenEnd || token_ == kTokenIllegal) return;
  const tToken previous = token_;
  while (char_ < 0x80 && char_ != 0 && std::isspace(char_)) getNextChar();
  tokenChar_ = char_;
  if (char_ == 0) {
    token_ = kTokenEnd;
  } else if (isASCIILetter(char_)) {
    getIdentifier();
  } else if (isDigit(char_) ||
             ((char_ == '+' || char_ == '-') && isDigit(peekNextChar()) && previous != kTokenLiteral)) {
    getNumberValue();
  } else if (char_ == '\'' || char_ == '"') {
    getStringValue();
  } else if (!readOperator()) {
    illegalCharacter();
  }
}

bool CExpressionParser::readOperator() {
  static const struct {
    char first;
    char second;  // 0: stands alone
    tToken token;
  } kOperators[] = {
      {'?', 0, kTokenQuestion},      {':', 0, kTokenColon},      {'(', 0, kTokenOpen},
      {')', 0, kTokenClose},         {',', 0, kTokenComma},      {'+', 0, kTokenPlus},
      {'-', 0, kTokenMinus},         {'*', 0, kTokenTimes},      {'/', 0, kTokenDivide},
      {'%', 0, kTokenModulo},        {'!', '=', kTokenNotEqual}, {'!', 0, kTokenNot},
      {'<', '=', kTokenLessOrEqual}, {'<', 0, kTokenLess},       {'>', '=', kTokenGreaterOrEqual},
      {'>', 0, kTokenGreater},       {'=', '=', kTokenEqual},    {'&', '&', kTokenAnd},
      {'|', '|', kTokenOr},
  };
  for (const auto& candidate : kOperators) {
    if (char_ != candidate.first) continue;
    if (candidate.second && peekNextChar() != candidate.second) continue;
    getNextChar();
    if (candidate.second) getNextChar();
    token_ = candidate.token;
    return true;
  }
  return false;
}

void CExpressionParser::illegalCharacter() {
  illegalCharacterMessage_ = CXString("Illegal character: '") + unitText(char_) + "'";
  token_ = kTokenIllegal;
}

void CExpressionParser::getIdentifier() {
  u32 length = 0;
  while (isASCIILetter(char_) || isDigit(char_)) {
    if (length < kMaxIdentifier) identifier_[length++] = char(std::tolower(char_));
    getNextChar();
  }
  identifier_[length] = 0;
  token_ = kTokenIdentifier;
}

void CExpressionParser::getNumberValue() {
  token_ = kTokenLiteral;
  const bool negative = char_ == '-';
  if (char_ == '+' || char_ == '-') getNextChar();
  if (char_ == '0' && (peekNextChar() == 'x' || peekNextChar() == 'X')) {
    // Pairs of hexadecimal digits, one byte each; an unpaired last digit is
    // read and adds nothing. Hexadecimal literals take no sign.
    getNextChar();
    getNextChar();
    u64 value = 0;
    for (int pair = 0; pair < 9 && hexDigit(char_) >= 0; ++pair) {
      const int high = hexDigit(char_);
      getNextChar();
      const int low = hexDigit(char_);
      if (low < 0) break;
      getNextChar();
      value = (value << 8) | u64(high << 4 | low);
    }
    literal_.setInt64(int64(value));
    return;
  }
  int64 whole = 0;
  double real = 0;
  bool isReal = false;
  for (; isDigit(char_); getNextChar()) {
    const int digit = char_ - '0';
    if (!isReal && whole > (INT64_MAX - digit) / 10) {
      isReal = true;
      real = double(whole);
    }
    if (isReal) {
      real = real * 10 + digit;
    } else {
      whole = whole * 10 + digit;
    }
  }
  if (char_ == '.') {
    if (!isReal) real = double(whole);
    isReal = true;
    getNextChar();
    // Digits past what a double can scale are read and dropped.
    double fraction = 0, scale = 1;
    for (int kept = 0; isDigit(char_); getNextChar(), ++kept) {
      if (kept >= kMaxFractionDigits) continue;
      fraction = fraction * 10 + (char_ - '0');
      scale *= 10;
    }
    real += fraction / scale;
  }
  if (isReal) {
    literal_.setFloat64(negative ? -real : real);
  } else {
    literal_.setInt64(negative ? -whole : whole);
  }
}

void CExpressionParser::getStringValue() {
  token_ = kTokenLiteral;
  const unsigned short quote = char_;
  CXString text;
  getNextChar();
  while (char_ != 0 && char_ != quote) {
    if (char_ == '\\') {
      getNextChar();
      if (char_ == 0) break;
      if (char_ == 'n')
        char_ = 13;
      else if (char_ == 't')
        char_ = 7;
    }
    text.append(&char_, 1);
    getNextChar();
  }
  if (char_ == 0) {
    literal_.setError("Missing closing quote %c for string %s", char(quote), text.getCharBuf());
    return;
  }
  getNextChar();
  literal_.setString(text);
}

// ---- Grammar

bool CExpressionParser::enterNesting() {
  if (nesting_ < kMaxNesting) {
    ++nesting_;
    return true;
  }
  tooDeep_ = true;
  token_ = kTokenEnd;
  return false;
}

CExpressionValue CExpressionParser::expression() {
  CExpressionValue result;
  if (!enterNesting()) return result;
  const CExpressionValue condition = orExpression();
  if (token_ != kTokenQuestion) {
    result = condition;
  } else {
    getNextToken();
    const CExpressionValue first = expression();
    const bool colon = token_ == kTokenColon;
    getNextToken();
    const CExpressionValue second = expression();
    if (!colon) {
      result.setError("Expected ':'");
    } else {
      result = condition.evalAsBool() ? first : second;
    }
  }
  --nesting_;
  return result;
}

CExpressionValue CExpressionParser::orExpression() {
  CExpressionValue result = andExpression();
  while (token_ == kTokenOr) {
    getNextToken();
    if (andExpression().evalAsBool()) result = integerValue(1);
  }
  return result;
}

CExpressionValue CExpressionParser::andExpression() {
  CExpressionValue result = comparison();
  while (token_ == kTokenAnd) {
    getNextToken();
    if (!comparison().evalAsBool()) result = integerValue(0);
  }
  return result;
}

CExpressionValue CExpressionParser::comparison() {
  const CExpressionValue left = additiveExpression();
  const tToken op = token_;
  if (op != kTokenGreater && op != kTokenGreaterOrEqual && op != kTokenLess && op != kTokenLessOrEqual &&
      op != kTokenEqual && op != kTokenNotEqual) {
    return left;
  }
  getNextToken();
  const CExpressionValue order = left.compareTo(additiveExpression());
  if (order.getType() == CExpressionValue::kError) return order;
  const int64 c = order.getInt64();
  switch (op) {
    case kTokenGreater:
      return integerValue(c > 0);
    case kTokenGreaterOrEqual:
      return integerValue(c >= 0);
    case kTokenLess:
      return integerValue(c < 0);
    case kTokenLessOrEqual:
      return integerValue(c <= 0);
    case kTokenEqual:
      return integerValue(c == 0);
    default:
      return integerValue(c != 0);
  }
}

CExpressionValue CExpressionParser::additiveExpression() {
  CExpressionValue result = multiplicativeExpression();
  while (token_ == kTokenPlus || token_ == kTokenMinus) {
    const bool plus = token_ == kTokenPlus;
    getNextToken();
    const CExpressionValue right = multiplicativeExpression();
    result = plus ? result.add(right, this) : result.subtract(right, this);
  }
  return result;
}

CExpressionValue CExpressionParser::multiplicativeExpression() {
  CExpressionValue result = factor();
  while (token_ == kTokenTimes || token_ == kTokenDivide || token_ == kTokenModulo) {
    const tToken op = token_;
    getNextToken();
    const CExpressionValue right = factor();
    if (op == kTokenTimes) {
      result = result.multiply(right, this);
    } else if (op == kTokenDivide) {
      result = result.divide(right, this);
    } else {
      result = result.modulo(right, this);
    }
  }
  return result;
}

CExpressionValue CExpressionParser::factor() {
  CExpressionValue result;
  switch (token_) {
    case kTokenOpen:
      getNextToken();
      result = expression();
      if (token_ != kTokenClose) result.setError("Missing ')'");
      getNextToken();
      return result;
    case kTokenNot:
      return notFactor();
    case kTokenIdentifier:
      // Keywords; any other name calls a function.
      if (std::strcmp(identifier_, "true") == 0) {
        result.setInt64(1);
      } else if (std::strcmp(identifier_, "false") == 0) {
        result.setInt64(0);
      } else if (std::strcmp(identifier_, "null") != 0) {
        return functionValue();
      }
      getNextToken();
      return result;
    case kTokenLiteral:
      result = literal_;
      getNextToken();
      return result;
    default:
      result.setError("Expecting number, letter, or '('");
      return result;
  }
}

CExpressionValue CExpressionParser::notFactor() {
  CExpressionValue result;
  if (!enterNesting()) return result;
  getNextToken();
  result.setInt64(!factor().evalAsBool());
  --nesting_;
  return result;
}

const tExpressionFunction* CExpressionParser::findFunction() const {
  for (int i = 0; i < functionCount_; ++i) {
    if (functions_[i].name && std::strcmp(functions_[i].name, identifier_) == 0) return &functions_[i];
  }
  for (int i = 0; i < g_builtInFunctionCount; ++i) {
    if (std::strcmp(g_builtInFunctions[i].name, identifier_) == 0) return &g_builtInFunctions[i];
  }
  return nullptr;
}

CExpressionValue CExpressionParser::functionValue() {
  CExpressionValue result;
  const tExpressionFunction* row = findFunction();
  if (!row) {
    // The name stays the current token: the text ends as unexpected text.
    result.setError("unknown function: %s", identifier_);
    return result;
  }
  const char* name = row->name;
  getNextToken();
  if (token_ != kTokenOpen) {
    result.setError("Missing \"(\" for function %s", name);
    return result;
  }
  getNextToken();
  std::vector<CExpressionValue> arguments;
  if (token_ != kTokenClose) {
    for (;;) {
      if (int64(arguments.size()) > row->maxArguments) {
        result.setError("Too many arguments to function %s", name);
        return result;
      }
      arguments.push_back(expression());
      if (token_ != kTokenComma) break;
      getNextToken();
    }
  }
  if (token_ != kTokenClose) {
    result.setError("Missing \")\" for function %s", name);
    return result;
  }
  getNextToken();
  if (int64(arguments.size()) < row->minArguments) {
    result.setError("Too few arguments to function %s", name);
    return result;
  }
  const bool builtIn = row >= g_builtInFunctions && row < g_builtInFunctions + g_builtInFunctionCount;
  row->function(&result, arguments, builtIn ? this : userData_);
  return result;
}
