#include "MSExcelFormatInterpreter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "MSExcelDates.h"
#include "uerErrors.h"

// Formats are worked on as UTF-8: every character the language gives a
// meaning is ASCII, and literal text passes through byte for byte.

namespace {

typedef std::vector<std::string> tTokens;

constexpr const char* kDateDelimiters = " :/.-,";
constexpr const char* kDateOrder = "hms0yMd";
constexpr const char* kGeneral = "General";
// Excel offers at most 30 decimals; a longer run of digit places in a
// format only makes the text longer.
constexpr int kMaxDecimals = 30;

const struct {
  unsigned index;
  const char* format;
} kBuiltInFormats[] = {
    {0, "#.###############"},
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/??"},
    {14, "M/D/YY"},
    {15, "D-MMM-YY"},
    {16, "D-MMM"},
    {17, "MMM-YY"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "M/D/YY h:mm"},
    {37, "_(#,##0_);(#,##0)"},
    {38, "_(#,##0_);[Red](#,##0)"},
    {39, "_(#,##0.00_);(#,##0.00)"},
    {40, "_(#,##0.00_);[Red](#,##0.00)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mm:ss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
};

std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...) {
  va_list arguments, again;
  va_start(arguments, format);
  va_copy(again, arguments);
  const int size = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  std::string text(size > 0 ? size_t(size) : 0, '\0');
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

bool contains(const std::string& text, char c) { return text.find(c) != std::string::npos; }
bool startsWithCString(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string lowered(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The pieces of `text` between the delimiter characters, empty ones kept:
// always at least one.
tTokens getTokenList(const std::string& text, const char* delimiters) {
  tTokens tokens;
  size_t start = 0;
  for (size_t end = text.find_first_of(delimiters); end != std::string::npos;
       end = text.find_first_of(delimiters, start)) {
    tokens.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  tokens.push_back(text.substr(start));
  return tokens;
}

std::string removeChar(char removed, std::string text) {
  text.erase(std::remove(text.begin(), text.end(), removed), text.end());
  return text;
}

// `text` without the parts from `open` to the next `close` (both
// included); with `keep` set, a part whose character after `open` is one
// of `keep` stays. An `open` without its `close` ends the removal and the
// rest is kept.
std::string removeEmbeddedStrings(char open, char close, const char* keep, const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != open || (keep && i + 1 < text.size() && std::strchr(keep, text[i + 1]) && text[i + 1])) {
      out += text[i];
      continue;
    }
    const size_t end = text.find(close, i + 1);
    if (end == std::string::npos) return out + text.substr(i);
    i = end;
  }
  return out;
}

bool isEscape(char c) { return c == '_' || c == '\\' || c == '"' || c == '*'; }

// Whether the character at `index` is one the format interprets: not an
// escape or quote itself, not escaped by the one before it, and outside
// quoted text and brackets.
bool isIndexPartOfInterpretation(size_t index, const std::string& text) {
  if (isEscape(text[index]) || (index > 0 && isEscape(text[index - 1]))) return false;
  const auto before = text.begin() + std::ptrdiff_t(index > 0 ? index - 1 : 0);
  return std::count(text.begin(), before, '"') % 2 == 0 &&
         std::count(text.begin(), before, '[') == std::count(text.begin(), before, ']');
}

// Whether `text` holds `needle` (either letter case) as a character it
// interprets.
bool isPartOfInterpretation(char needle, const std::string& text) {
  const char cases[] = {char(std::tolower(static_cast<unsigned char>(needle))),
                        char(std::toupper(static_cast<unsigned char>(needle))), '\0'};
  for (size_t i = text.find_first_of(cases); i != std::string::npos; i = text.find_first_of(cases, i + 1)) {
    if (isIndexPartOfInterpretation(i, text)) return true;
  }
  return false;
}

// The literal text of a piece of a format: quoted text, escaped characters
// and the few characters that stand for themselves.
std::string getTextFromFormatString(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      const size_t end = text.find('"', i + 1);
      out += text.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      if (end == std::string::npos) break;
      i = end;
    } else if (c == '[') {
      const size_t end = text.find(']', i + 1);
      if (end == std::string::npos) break;
      i = end;
    } else if (c == '\\') {
      if (i + 1 < text.size() && text[i + 1] != '-') out += text[i + 1];
      ++i;
    } else if (c == '_' || c == '*') {
      ++i;
    } else if (std::strchr(" $():!^&'~{}=<>%", c) && c) {
      out += c;
    }
  }
  return out;
}

// printf's "%.*f" of `value`, which every number of a sheet goes through:
// the same correctly rounded digits, without the formatted output's cost.
std::string fixedDecimals(double value, int decimals) {
  char digits[400];  // a sign, 309 whole digits, the point and 30 decimals fit
  if (std::isfinite(value)) {
    const auto [end, failed] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    if (failed == std::errc()) return std::string(digits, end);
  }
  return printed("%.*f", decimals, value);
}

bool isDigitPlace(char c) { return c == '0' || c == '?' || c == '#'; }

// The leading run of digit places of `text`: its length, and how many of
// them are "0" or "?" (places always shown).
void getOutputFormatInfo(const std::string& text, int* zeros, int* run) {
  *zeros = *run = 0;
  for (char c : text) {
    if (!isDigitPlace(c)) break;
    ++*run;
    if (c != '#') ++*zeros;
  }
}

// The decimal digits of the fraction of `value`, one per step, at most
// `max`.
int getFractionalDigitsCount(double value, int max) {
  double fraction = std::fabs(value - std::trunc(value));
  int digits = 0;
  while (fraction != 0 && digits < max) {
    fraction *= 10;
    fraction -= std::trunc(fraction);
    ++digits;
  }
  return digits;
}

// `text` without trailing zero decimals beyond the first `minDecimals`;
// the point itself stays.
std::string cutTrailingZeros(std::string text, int minDecimals) {
  const size_t point = text.find('.');
  if (point == std::string::npos) return text;
  while (text.back() == '0' && int(text.size() - point - 1) > minDecimals) text.pop_back();
  return text;
}

// The decimal way: `tokens` are the section split at the point, `zeros`
// and `run` the digit places after it (getOutputFormatInfo).
std::string decimalNumberString(double value, const tTokens& tokens, int zeros, int run) {
  if (tokens.size() == 1) {
    CXString whole;
    whole.floatToString(std::round(value), 0);
    return whole.getUTF8String();
  }
  zeros = std::min(zeros, kMaxDecimals);
  const int digits = getFractionalDigitsCount(value, std::min(run, kMaxDecimals));
  std::string text = fixedDecimals(value, std::max(zeros, digits));
  std::replace(text.begin(), text.end(), ',', '.');
  return cutTrailingZeros(text, zeros);
}

// The scientific way with `run` digit places before the exponent.
std::string scientificNumberString(double value, int run) {
  std::string text = printed("%.*e", std::min(run, kMaxDecimals), value);
  // Exponents always have three digits.
  const size_t e = text.rfind('e');
  if (e != std::string::npos && e + 1 < text.size()) {
    const size_t digitsAt = e + 1 + (text[e + 1] == '+' || text[e + 1] == '-');
    if (text.size() - digitsAt < 3) text.insert(digitsAt, 3 - (text.size() - digitsAt), '0');
  }
  return text;
}

// The fraction way with the fixed denominator `n`; 0 for a denominator
// that divides nothing or a value too large for it.
int fractionNumberString(double value, unsigned long n, std::string* text) {
  const double x = std::fabs(value * double(n)) + 0.5;
  if (n == 0 || n > 0xFFFFFFFFu || !(x < 9e18)) return 0;
  const long long whole = static_cast<long long>(x);
  const long long sign = value < 0 ? -1 : 1;
  const long long w = whole / (long long)n, r = whole % (long long)n;
  if (w == 0 && r == 0) {
    text->assign(1, '0');
  } else if (w == 0) {
    *text = printed("%lld/%lu", sign * r, n);
  } else if (r == 0) {
    *text = printed("%lld", sign * w);
  } else {
    *text = printed("%lld %lld/%lu", sign * w, r, n);
  }
  return 1;
}

// Index of the first character of `section` the format interprets, other
// than "%", from the front or the back; npos when there is none.
size_t formatCharacter(const std::string& section, bool fromBack) {
  for (size_t k = 0; k < section.size(); ++k) {
    const size_t i = fromBack ? section.size() - 1 - k : k;
    if (section[i] != '%' && isIndexPartOfInterpretation(i, section)) return i;
  }
  return std::string::npos;
}

// The literal text of the section before and after its number.
void textAroundNumber(const tTokens& tokens, const std::string& section, std::string* before, std::string* after) {
  if (tokens.size() >= 2) {
    *before = getTextFromFormatString(tokens[0]);
    *after = getTextFromFormatString(tokens[1]);
    return;
  }
  const size_t first = formatCharacter(section, false);
  if (first == std::string::npos) {
    before->clear();
    *after = getTextFromFormatString(section.substr(section.empty() ? 0 : 1));
    return;
  }
  const size_t last = formatCharacter(section, true);
  *before = getTextFromFormatString(section.substr(0, first));
  *after = getTextFromFormatString(section.substr(last + 1));
}

// ---- Sections

// The condition of a section ("[>=100]"): an operator and its limit.
class CSectionCondition {
 public:
  explicit CSectionCondition(const std::string& section) {
    const size_t open = section.rfind('['), close = section.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return;
    const std::string text = section.substr(open + 1, close - open - 1);
    for (size_t k = 0; k < std::size(kOperators); ++k) {
      if (!startsWithCString(text, kOperators[k])) continue;
      m_operator = int(k);
      m_limit = std::strtod(text.c_str() + std::strlen(kOperators[k]), nullptr);
      return;
    }
  }

  // Whether the section has a condition and `value` meets it.
  bool holds(double value) const {
    switch (m_operator) {
      case 0:
        return value >= m_limit;
      case 1:
        return value <= m_limit;
      case 2:
        return value != m_limit;
      case 3:
        return value == m_limit;
      case 4:
        return value > m_limit;
      case 5:
        return value < m_limit;
      default:
        return false;
    }
  }

 private:
  static constexpr const char* kOperators[] = {">=", "<=", "<>", "=", ">", "<"};
  int m_operator = -1;  // none
  double m_limit = 0;
};

// ---- Dates and times

// A token holding "m" that stands for minutes: after an hour or before a
// second.
bool isMinuteID(size_t index, const tTokens& tokens) {
  return (index > 0 && contains(tokens[index - 1], 'h')) ||
         (index + 1 < tokens.size() && contains(tokens[index + 1], 's'));
}

// Month tokens in upper case, so that "M" tells months from minutes.
void monthIDsToUpper(tTokens* tokens) {
  for (size_t i = 0; i < tokens->size(); ++i) {
    std::string& token = (*tokens)[i];
    if (!contains(token, 'm') || isMinuteID(i, *tokens)) continue;
    for (char& c : token) c = char(std::toupper(static_cast<unsigned char>(c)));
  }
}

// One letter doubled ("d" gives "dd"), a two-digit year made four.
std::string convertToTwoDigitsSpec(const std::string& token) {
  if (token.size() == 1) return token + token;
  if (token.size() == 2 && token[0] == 'y') return "yyyy";
  return token;
}

char getRefChar(const std::string& token) {
  if (token.empty()) return '\0';
  return token[0] == '[' && token.size() > 1 ? token[1] : token[0];
}

// The rank of a token in the arrangement "hms0yMd"; tokens of other keys
// after all of them.
size_t rankOf(const std::string& token) {
  const char key = getRefChar(token);
  const char* const found = key ? std::strchr(kDateOrder, key) : nullptr;
  return found ? size_t(found - kDateOrder) : std::strlen(kDateOrder);
}

bool compareDateTimeTokens(const std::string& a, const std::string& b) { return rankOf(a) < rankOf(b); }

// The tokens in the fixed arrangement, separators and AM/PM markers
// dropped: each goes before the first it precedes, equal keys in order.
tTokens applyISO8601(const tTokens& tokens) {
  tTokens arranged;
  for (const std::string& original : tokens) {
    const std::string token = convertToTwoDigitsSpec(original);
    if (!token.empty() && std::strchr("-/:aAPp. ", token[0])) continue;
    const auto before = std::find_if(arranged.begin(), arranged.end(),
                                     [&](const std::string& placed) { return compareDateTimeTokens(token, placed); });
    arranged.insert(before, token);
  }
  return arranged;
}

bool isPartOfTime(const std::string& token) { return token.find_first_of("hms0") != std::string::npos; }
bool isPartOfDate(const std::string& token) { return !token.empty() && std::strchr("yMd", token[0]); }

// The arranged tokens joined by their separators; 0 when two neighbours
// are neither time nor date parts.
int joinWithSeparators(const tTokens& tokens, tTokens* joined) {
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0) {
      const std::string &a = tokens[i - 1], &b = tokens[i];
      if (isPartOfTime(a) && isPartOfTime(b)) {
        joined->push_back(":");
      } else if ((isPartOfTime(a) && isPartOfDate(b)) || (isPartOfDate(a) && isPartOfTime(b))) {
        joined->push_back(" ");
      } else if (isPartOfDate(a) && isPartOfDate(b)) {
        joined->push_back("-");
      } else {
        return 0;
      }
    }
    joined->push_back(tokens[i]);
  }
  return 1;
}

struct tDateTime {
  int is1904;
  double serial;
  unsigned day, month, year, hours, minutes, seconds, milliseconds;
};

std::string counted(long long value, size_t width) { return printed("%0*lld", int(width), value); }

std::string nameOr(int (*name)(unsigned, CXString*), unsigned month, const std::string& token) {
  CXString text;
  return name(month, &text) ? text.getUTF8String() : token;
}

std::string dayNameOr(int (*name)(int, double, CXString*), const tDateTime& d, const std::string& token) {
  CXString text;
  return name(d.is1904, d.serial, &text) ? text.getUTF8String() : token;
}

std::string replaceToken(const std::string& token, const tDateTime& d) {
  if (token == "mm") return printed("%02u", d.minutes);
  if (token == "MM") return printed("%02u", d.month);
  if (token == "MMM") return nameOr(getShortcutOfMonth, d.month, token);
  if (token == "MMMM") return nameOr(getFullnameOfMonth, d.month, token);
  if (token == "MMMMM") return nameOr(getFirstLetterOfMonth, d.month, token);
  if (token == "dd") return printed("%02u", d.day);
  if (token == "ddd") return dayNameOr(getShortcutOfDay, d, token);
  if (token == "dddd") return dayNameOr(getFullnameOfDay, d, token);
  if (token == "yy") return printed("%02u", d.year % 100);
  if (token == "yyyy") return printed("%u", d.year);
  if (token == "ss") return printed("%02u", d.seconds);
  if (token == "hh") return printed("%02u", d.hours);
  if (startsWithCString(token, "[h")) return counted(excelDateToHours(d.serial), token.size() - 2);
  if (startsWithCString(token, "[m")) return counted(excelDateToMinutes(d.serial), token.size() - 2);
  if (startsWithCString(token, "[s")) return counted(excelDateToSecs(d.serial), token.size() - 2);
  if (startsWithCString(token, "0")) return counted(d.milliseconds, token.size());
  return token;
}

// Whether the section, cleaned of brackets and quoted text, is a date or
// time format: its first "#" or date letter is a letter.
bool isDateTimeSection(const std::string& cleaned) {
  const size_t first = cleaned.find_first_of("#ymdhs");
  return first != std::string::npos && cleaned[first] != '#';
}

// ---- Sections taken apart

// What a section's texts need from it, whatever the value: its text, its
// date tokens in their arrangement, and the way and the pieces of its
// number.
struct tSectionPlan {
  enum tNumberWay { kDecimal, kScientific, kFraction };

  std::string text;
  // A date or time section, and whether its tokens could be arranged.
  bool date = false;
  bool dateArranged = false;
  tTokens dateTokens;
  bool percent = false;
  tNumberWay way = kDecimal;
  // The section split as its way splits it, and its digit places.
  tTokens tokens;
  int zeros = 0, run = 0;
  // A fraction's fixed denominator (none: the decimal way with "/").
  bool fixedDenominator = false;
  unsigned long denominator = 0;
  std::string before, after;
};

void planDate(tSectionPlan* plan) {
  // Cleaning only takes characters away: without a date letter there is
  // nothing to clean.
  if (plan->text.find_first_of("yYmMdDhHsS") == std::string::npos) return;
  std::string cleaned = removeEmbeddedStrings('[', ']', "hms", lowered(plan->text));
  cleaned = removeEmbeddedStrings('"', '"', nullptr, cleaned);
  if (!isDateTimeSection(cleaned)) return;
  plan->date = true;
  tTokens tokens = getTokenList(removeChar('\\', cleaned), kDateDelimiters);
  monthIDsToUpper(&tokens);
  plan->dateArranged = joinWithSeparators(applyISO8601(tokens), &plan->dateTokens);
}

void planNumber(tSectionPlan* plan) {
  const std::string& section = plan->text;
  plan->percent = isPartOfInterpretation('%', section);
  if (isPartOfInterpretation('e', section)) {
    plan->way = tSectionPlan::kScientific;
    plan->tokens = getTokenList(section, "Ee");
    getOutputFormatInfo(plan->tokens.front(), &plan->zeros, &plan->run);
  } else if (isPartOfInterpretation('/', section)) {
    // A fraction of digit places ("# ?/?") or of no denominator is a
    // decimal with "/" for its point.
    plan->way = tSectionPlan::kFraction;
    plan->tokens = getTokenList(section, "/");
    plan->fixedDenominator = !contains(plan->tokens[1], '?');
    plan->denominator = std::strtoul(plan->tokens[1].c_str(), nullptr, 10);
  } else {
    plan->tokens = getTokenList(section, ".");
  }
  if (plan->way != tSectionPlan::kScientific && plan->tokens.size() > 1) {
    getOutputFormatInfo(plan->tokens[1], &plan->zeros, &plan->run);
  }
  textAroundNumber(plan->tokens, section, &plan->before, &plan->after);
}

tSectionPlan planOf(const std::string& section) {
  tSectionPlan plan;
  plan.text = section;
  planDate(&plan);
  planNumber(&plan);
  return plan;
}

bool dateTimeText(const tSectionPlan& plan, int is1904, double value, std::string* out) {
  if (!plan.date || !isExcelDateSerial(value) || !plan.dateArranged) return false;
  tDateTime d = {is1904, value, 0, 0, 0, 0, 0, 0, 0};
  excelDateToDate(is1904, value, &d.day, &d.month, &d.year);
  excelDateToTime(value, &d.hours, &d.minutes, &d.seconds, &d.milliseconds);
  out->clear();
  for (const std::string& token : plan.dateTokens) *out += replaceToken(token, d);
  return true;
}

bool numberText(const tSectionPlan& plan, double value, std::string* out) {
  if (plan.percent) value *= 100;
  std::string number;
  if (plan.way == tSectionPlan::kScientific) {
    number = scientificNumberString(value, plan.run);
  } else if (plan.way != tSectionPlan::kFraction || !plan.fixedDenominator ||
             !fractionNumberString(value, plan.denominator, &number)) {
    number = decimalNumberString(value, plan.tokens, plan.zeros, plan.run);
  }
  *out = plan.before + number + plan.after;
  return !out->empty();
}

// The index of the section picked for `value` (by the sections'
// conditions), as getRelevantFormat describes it.
size_t pickSection(const std::vector<CSectionCondition>& conditions, double value, int* negative) {
  *negative = 0;
  for (size_t i = 0; i < conditions.size(); ++i) {
    if (conditions[i].holds(value)) return i;
  }
  if (value < 0 && conditions.size() >= 2) {
    *negative = 1;
    return 1;
  }
  if (!(value > 0) && !(value < 0) && conditions.size() >= 3) return 2;
  return 0;
}

// The section with its first "General" replaced by built-in format 0.
std::string withGeneral(std::string text) {
  if (const size_t general = text.find(kGeneral); general != std::string::npos) {
    text.replace(general, std::strlen(kGeneral), kBuiltInFormats[0].format);
  }
  return text;
}

std::vector<CSectionCondition> conditionsOf(const tTokens& sections) {
  std::vector<CSectionCondition> conditions;
  for (const std::string& section : sections) conditions.emplace_back(section);
  return conditions;
}

// A text made here as the interface's string, or 0 when there is none.
int answered(bool made, const std::string& text, CXString* out) {
  if (made) *out = CXString(text.c_str());
  return made;
}

}  // namespace

struct CMSExcelNumberFormat::tPlan {
  std::vector<CSectionCondition> conditions;
  std::vector<tSectionPlan> sections;
};

CMSExcelNumberFormat::CMSExcelNumberFormat() = default;
CMSExcelNumberFormat::~CMSExcelNumberFormat() = default;

int CMSExcelNumberFormat::initialize(const CXString& format) {
  try {
    auto plan = std::make_unique<tPlan>();
    const tTokens sections = getTokenList(format.getUTF8String(), ";");
    plan->conditions = conditionsOf(sections);
    for (const std::string& section : sections) plan->sections.push_back(planOf(withGeneral(section)));
    m_plan = std::move(plan);
    return 1;
  } catch (const std::bad_alloc&) {
    return uerNoError(1000);
  }
}

int CMSExcelNumberFormat::text(int is1904, double value, CXString* out) const {
  if (!m_plan) return 0;
  int negative = 0;
  const tSectionPlan& section = m_plan->sections[pickSection(m_plan->conditions, value, &negative)];
  if (negative) value = std::fabs(value);
  std::string text;
  return answered(dateTimeText(section, is1904, value, &text) || numberText(section, value, &text), text, out);
}

int CMSExcelFormatInterpreter::interpretFormat(int is1904, double value, const CXString& format, CXString* out) {
  CMSExcelNumberFormat parsed;
  return parsed.initialize(format) && parsed.text(is1904, value, out);
}

int CMSExcelFormatInterpreter::getRelevantFormat(const CXString& format, double value, CXString* section,
                                                 int* negative) {
  const tTokens sections = getTokenList(format.getUTF8String(), ";");
  const std::string& picked = sections[pickSection(conditionsOf(sections), value, negative)];
  return answered(true, withGeneral(picked), section);
}

int CMSExcelFormatInterpreter::interpretAsDateTime(int is1904, double value, const CXString& section, CXString* out) {
  std::string text;
  return answered(dateTimeText(planOf(section.getUTF8String()), is1904, value, &text), text, out);
}

int CMSExcelFormatInterpreter::interpretAsNumber(double value, const CXString& section, CXString* out) {
  std::string text;
  return answered(numberText(planOf(section.getUTF8String()), value, &text), text, out);
}

int CMSExcelFormatInterpreter::getFormatStringByID(unsigned index, CXString* out) {
  for (const auto& builtIn : kBuiltInFormats) {
    if (builtIn.index == index) {
      *out = CXString(builtIn.format);
      return 1;
    }
  }
  return 0;
}
