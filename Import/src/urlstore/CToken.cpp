// Tokens of the reply tokenizer and their readers of numbers, times and
// the HTTP and WebDAV date forms.

#include "CToken.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "CByteReader.h"
#include "CStringParser.h"
#include "CXString.h"

namespace {

const char kEmptyText[] = "";

bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }

int hexDigit(char byte) {
  if (isDigit(byte)) return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return -1;
}

bool bytesMatch(char a, char b, tComparisonMode mode) {
  if (a == b) return true;
  return mode == kTokenCompareIgnoreCase && (a ^ b) == 0x20;
}

// One or two digits, at most `maximum`.
bool smallNumber(const CToken& token, unsigned maximum, unsigned char* value) {
  unsigned number = 0;
  if (!token.isANumber(&number, 2) || number > maximum) return false;
  *value = static_cast<unsigned char>(number);
  return true;
}

// Whether `part`, a token read out of `whole`, is followed there by `byte`.
bool followedBy(const CToken& whole, const CToken& part, char byte) {
  return !part.isEmpty() && whole[part.getEnd() + 1 - whole.getStart()] == byte;
}

}  // namespace

CToken::CToken() : m_start(0), m_end(0), m_text(kEmptyText) {}

CToken::CToken(unsigned start, unsigned end, const char* text) : m_start(start), m_end(end), m_text(text) {}

bool CToken::isEmpty() const { return m_text == kEmptyText; }

unsigned CToken::getLength() const {
  if (isEmpty() || m_end + 1 < m_start) return 0;
  return m_end + 1 - m_start;
}

char CToken::operator[](unsigned i) const {
  CByteReader reader(m_text + m_start, getLength());
  reader.seek(i);
  return char(reader.readU8());
}

CXString CToken::toString() const {
  CXString text;
  const unsigned length = getLength();
  if (length > 0) text.setChars(m_text + m_start, length, "UTF-8");
  return text;
}

bool CToken::startsWith(const char* text, tComparisonMode mode) const {
  const size_t length = std::strlen(text);
  if (length > getLength()) return false;
  for (unsigned i = 0; i < length; ++i) {
    if (!bytesMatch((*this)[i], text[i], mode)) return false;
  }
  return true;
}

bool CToken::equals(const char* text, tComparisonMode mode) const {
  return std::strlen(text) == getLength() && startsWith(text, mode);
}

unsigned CToken::indexOf(const char* text) const {
  const unsigned length = unsigned(std::strlen(text));
  const unsigned own = getLength();
  for (unsigned at = 0; u64(at) + length <= own; ++at) {
    if (subtoken(at, length).equals(text, kTokenCompareExact)) return at;
  }
  return kNotFound;
}

CToken CToken::subtoken(unsigned from, unsigned count) const {
  const unsigned length = getLength();
  if (from > length || (from == length && length > 0)) return *this;
  if (count == kToTheEnd) return CToken(m_start + from, m_start + length - 1, m_text);
  if (u64(from) + count > length) return *this;
  return CToken(m_start + from, m_start + from + count - 1, m_text);
}

bool CToken::digitsOf(unsigned minDigits, unsigned maxDigits, u64* value) const {
  const unsigned length = getLength();
  if (length < minDigits || length > maxDigits) return false;
  u64 number = 0;
  for (unsigned i = 0; i < length; ++i) {
    const char byte = (*this)[i];
    if (!isDigit(byte)) return false;
    number = number * 10 + unsigned(byte - '0');
  }
  *value = number;
  return true;
}

bool CToken::splitAt(const char* separator, CToken* before, CToken* after) const {
  const unsigned at = indexOf(separator);
  if (at == kNotFound) return false;
  *before = subtoken(0, at);
  const unsigned rest = at + unsigned(std::strlen(separator));
  *after = rest < getLength() ? subtoken(rest, kToTheEnd) : CToken(m_start + rest, m_start + rest - 1, m_text);
  return true;
}

int CToken::isANumber(unsigned* value, unsigned maxDigits) const {
  u64 number = 0;
  if (!digitsOf(1, maxDigits < 15 ? maxDigits : 15, &number) || number > 0xFFFFFFFFu) return 0;
  *value = unsigned(number);
  return 1;
}

int CToken::isHex(unsigned* value) const {
  const unsigned length = getLength();
  if (length > 8) return 0;
  unsigned number = 0;
  for (unsigned i = 0; i < length; ++i) {
    const int digit = hexDigit((*this)[i]);
    if (digit < 0) return 0;
    number = number << 4 | unsigned(digit);
  }
  *value = number;
  return 1;
}

int CToken::isAFloat(double* value) const {
  CToken whole;
  CToken fraction;
  u64 digits = 0;
  if (!splitAt(".", &whole, &fraction) || !whole.digitsOf(1, 15, &digits) || !fraction.digitsOf(1, 15, &digits))
    return 0;
  const std::string text(m_text + m_start, getLength());
  *value = std::strtod(text.c_str(), nullptr);
  return 1;
}

int CToken::isAYear(unsigned short* year) const {
  u64 number = 0;
  if (!digitsOf(1, 15, &number) || number > 0xFFFF) return 0;
  if (number <= 70) {
    number += 2000;
  } else if (number <= 99) {
    number += 1900;
  }
  *year = static_cast<unsigned short>(number);
  return 1;
}

int CToken::isADay(unsigned char* day) const {
  return smallNumber(*this, 31, day) && *day >= 1;
}

int CToken::isAMonth(unsigned char* month) const {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (unsigned char i = 0; i < 12; ++i) {
    if (*this == kMonths[i]) {
      *month = static_cast<unsigned char>(i + 1);
      return 1;
    }
  }
  return 0;
}

int CToken::isATime(unsigned char* hour, unsigned char* minute, unsigned char* second) const {
  CToken hours;
  CToken rest;
  if (!splitAt(":", &hours, &rest) || !smallNumber(hours, 59, hour)) return 0;
  CToken minutes;
  CToken seconds;
  if (!rest.splitAt(":", &minutes, &seconds)) {
    *second = 0;
    return smallNumber(rest, 59, minute);
  }
  return smallNumber(minutes, 59, minute) && smallNumber(seconds, 59, second);
}

int CToken::isRFC1036Date(unsigned short* year, unsigned char* month, unsigned char* day) const {
  CToken days;
  CToken rest;
  CToken months;
  CToken years;
  return splitAt("-", &days, &rest) && rest.splitAt("-", &months, &years) && days.isADay(day) &&
         months.isAMonth(month) && years.isAYear(year);
}

int CToken::isADate(unsigned short* year, unsigned char* month, unsigned char* day, unsigned char* hour,
                    unsigned char* minute, unsigned char* second) const {
  CToken self = *this;
  CStringParser parser(self);
  parser.setTokenSeparator(CStringParser::kTokenText | CStringParser::kTokenLeadingBlanks, ",");
  CToken token;
  if (!parser.getNextToken(token) || token.isEmpty()) return 0;
  const bool weekdayWithComma = followedBy(self, token, ',');
  const unsigned blanks = CStringParser::kTokenSpace | CStringParser::kTokenTab;
  auto next = [&parser, &token] { return parser.getNextToken(token) && !token.isEmpty(); };
  if (weekdayWithComma) {
    parser.setTokenSeparator(blanks, nullptr);
    if (!next()) return 0;
    if (token.isADay(day)) {
      if (!next() || !token.isAMonth(month) || !next() || !token.isAYear(year)) return 0;
    } else if (!token.isRFC1036Date(year, month, day)) {
      return 0;
    }
    return next() && token.isATime(hour, minute, second);
  }
  CStringParser asctime(self);
  asctime.setTokenSeparator(blanks, nullptr);
  auto nextAsctime = [&asctime, &token] { return asctime.getNextToken(token) && !token.isEmpty(); };
  return nextAsctime() && nextAsctime() && token.isAMonth(month) && nextAsctime() && token.isADay(day) &&
         nextAsctime() && token.isATime(hour, minute, second) && nextAsctime() && token.isAYear(year);
}

int CToken::isISO8601Date(unsigned short* year, unsigned char* month, unsigned char* day, unsigned char* hour,
                          unsigned char* minute, unsigned char* second) const {
  CToken part;
  CToken rest;
  CToken after;
  u64 value = 0;
  auto field = [&](const char* separator, unsigned maxDigits) {
    return rest.splitAt(separator, &part, &after) && part.digitsOf(1, maxDigits, &value) && (rest = after, true);
  };
  rest = *this;
  if (!field("-", 4)) return 0;
  *year = static_cast<unsigned short>(value);
  if (!field("-", 2)) return 0;
  *month = static_cast<unsigned char>(value);
  if (!field("T", 2)) return 0;
  *day = static_cast<unsigned char>(value);
  if (!field(":", 2)) return 0;
  *hour = static_cast<unsigned char>(value);
  if (!field(":", 2)) return 0;
  *minute = static_cast<unsigned char>(value);
  CToken seconds;
  if (rest.splitAt("Z", &seconds, &after)) {
    CToken whole;
    if (seconds.splitAt(".", &whole, &after)) seconds = whole;
    if (!seconds.digitsOf(1, 2, &value)) return 0;
    *second = static_cast<unsigned char>(value);
    return 1;
  }
  int sign = -1;
  if (!rest.splitAt("+", &seconds, &after)) {
    if (!rest.splitAt("-", &seconds, &after)) return 0;
    sign = 1;
  }
  CToken offsetHours;
  CToken offsetMinutes;
  u64 hours = 0;
  u64 minutes = 0;
  if (!seconds.digitsOf(1, 2, &value) || !after.splitAt(":", &offsetHours, &offsetMinutes) ||
      !offsetHours.digitsOf(1, 2, &hours) || !offsetMinutes.digitsOf(1, 2, &minutes))
    return 0;
  // Local time minus its offset is UTC; timegm and gmtime carry the change
  // through the minutes, hours and days alike.
  std::tm fields = {};
  fields.tm_year = int(*year) - 1900;
  fields.tm_mon = int(*month) - 1;
  fields.tm_mday = int(*day);
  fields.tm_hour = int(*hour);
  fields.tm_min = int(*minute);
  fields.tm_sec = int(value);
  const time_t utc = timegm(&fields) + sign * time_t(hours * 3600 + minutes * 60);
  std::tm shifted = {};
  if (!gmtime_r(&utc, &shifted) || shifted.tm_year + 1900 < 0 || shifted.tm_year + 1900 > 0xFFFF) return 0;
  *year = static_cast<unsigned short>(shifted.tm_year + 1900);
  *month = static_cast<unsigned char>(shifted.tm_mon + 1);
  *day = static_cast<unsigned char>(shifted.tm_mday);
  *hour = static_cast<unsigned char>(shifted.tm_hour);
  *minute = static_cast<unsigned char>(shifted.tm_min);
  *second = static_cast<unsigned char>(shifted.tm_sec);
  return 1;
}
