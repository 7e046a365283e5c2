// The text of simple values in the pack XML form (xmlPackForm.h): the
// content the writers write for each item type, and the item bytes the
// readers read from it.

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "CXString.h"
#include "IComponentRegistry.h"
#include "comRegistry.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummBytes.h"
#include "ummHandles.h"
#include "xmlNumberText.h"
#include "xmlPackForm.h"

namespace {

constexpr u32 kHexLineBytes = 128;
constexpr int kFixedOne = 65536;  // 1.0 in 16.16 fixed point
constexpr int kDoubleDigits = 16;
constexpr int kFixedDigits = 12;
// A value the XML form cannot hold, as for an item type without one.
constexpr int kErrNoXMLForm = 505;

template <class T>
T loadValue(const unsigned char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// ---- Writing values

// Appends the text of one value to `out`.
void appendInteger(int64 value, std::string* out) {
  char text[kxmlInt64TextSize];
  int64ToCString(value, text);
  out->append(text);
}

// "%.<digits>e" of the C library, always with "." as decimal separator
// (readers accept "." and ",").
void appendScientific(double value, int digits, std::string* out) {
  char text[64];
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, digits);
  out->append(text, end.ptr);
}

void appendFixed(int32 raw, std::string* out) {
  if ((raw & 0xFFFF) == 0) {
    appendInteger(raw >> 16, out);
  } else {
    appendScientific(double(raw) / kFixedOne, kFixedDigits, out);
  }
}

void appendDouble(double value, std::string* out) {
  constexpr double kLowest = std::numeric_limits<int32>::min();
  constexpr double kHighest = std::numeric_limits<int32>::max();
  if (value >= kLowest && value <= kHighest && value == std::trunc(value)) {
    appendInteger(int64(value), out);
  } else {
    appendScientific(value, kDoubleDigits, out);
  }
}

void appendGUID(const unsigned char* at, std::string* out) {
  char text[kcomGUIDTextSize];
  com_getComponentRegistryInterface()->GUIDtoString(loadValue<_GUID>(at), text);
  out->append(text);
}

// The values of a numeric item, `width` bytes each, separated by a blank.
template <class Append>
std::string valuesText(const unsigned char* data, u32 size, u32 width, Append append) {
  std::string text;
  for (u32 at = 0; at + width <= size; at += width) {
    if (at > 0) text += ' ';
    append(data + at, &text);
  }
  return text;
}

std::string hexLines(const unsigned char* data, u32 size, unsigned short lineBreak) {
  std::string text;
  char digits[2 * kHexLineBytes];
  for (u32 at = 0; at < size; at += kHexLineBytes) {
    const u32 count = std::min(kHexLineBytes, size - at);
    if (size > kHexLineBytes) text += char(lineBreak);
    ummBin2Hex(data + at, digits, count);
    text.append(digits, 2 * count);
  }
  return text;
}

// The ASCII content text of a simple element other than 'UChr', or false
// for a type without simple content.
bool asciiContent(u32 type, const unsigned char* data, u32 size, unsigned short lineBreak, std::string* text) {
  switch (type) {
    case "Shrt"_4cc:
      *text = valuesText(data, size, 2, [](auto at, auto out) { appendInteger(loadValue<int16_t>(at), out); });
      return true;
    case "Long"_4cc:
      *text = valuesText(data, size, 4, [](auto at, auto out) { appendInteger(loadValue<int32>(at), out); });
      return true;
    case "Lo64"_4cc:
      *text = valuesText(data, size, 8, [](auto at, auto out) { appendInteger(loadValue<int64>(at), out); });
      return true;
    case "Fix "_4cc:
      *text = valuesText(data, size, 4, [](auto at, auto out) { appendFixed(loadValue<int32>(at), out); });
      return true;
    case "Dble"_4cc:
      *text = valuesText(data, size, 8, [](auto at, auto out) { appendDouble(loadValue<double>(at), out); });
      return true;
    case "Bool"_4cc:
      *text = valuesText(data, size, 1, [](auto at, auto out) { out->append(*at ? "true" : "false"); });
      return true;
    case "gUid"_4cc:
      *text = valuesText(data, size, 16, appendGUID);
      return true;
    case "text"_4cc:
    case "Byte"_4cc:
    case "Hndl"_4cc:
    case "fs  "_4cc:
    case "alis"_4cc:
      *text = hexLines(data, size, lineBreak);
      return true;
    default:
      return false;
  }
}

// Units of ASCII text; line breaks stay as they are (unlike text made from
// UTF-8, whose line feeds become carriage returns).
CXString unitsOf(const std::string& ascii) {
  const std::u16string units(ascii.begin(), ascii.end());
  CXString text;
  text.setUChars(reinterpret_cast<const unsigned short*>(units.data()), u32(units.size()), 0);
  return text;
}

// ---- Reading values

// Calls visit(word) for each word of `text` (pieces between white space).
template <class Visit>
void forEachWord(const CXString& text, Visit visit) {
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  for (u32 i = 0; i < count;) {
    while (i < count && xmlIsWhiteSpace(units[i])) ++i;
    const u32 start = i;
    while (i < count && !xmlIsWhiteSpace(units[i])) ++i;
    if (i > start) visit(text.substring(start, i - start));
  }
}

u32 countWords(const CXString& text) {
  u32 count = 0;
  forEachWord(text, [&](const CXString&) { ++count; });
  return count;
}

// The longest leading decimal real number of the word, "." and "," both
// taken as the decimal separator; 0 without one. Independent of the
// process's locale.
double realOf(const CXString& word) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  const char* const utf8 = word.getCharBuf();
  if (!utf8 || !cLocale) return 0;
  std::string text = utf8;
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  // The C library would also read hexadecimal numbers: of "0x1A" only the
  // decimal "0" counts.
  const size_t digits = text.find_first_not_of("+-");
  if (digits != std::string::npos && text.compare(digits, 2, "0x") == 0) text.resize(digits + 1);
  if (digits != std::string::npos && text.compare(digits, 2, "0X") == 0) text.resize(digits + 1);
  return strtod_l(text.c_str(), nullptr, cLocale);
}

// The 16.16 value nearest to the real number, halves upwards; saturated
// to 32 bits, NaN as 0.
int32 fixedOf(const CXString& word) {
  const double scaled = std::floor(realOf(word) * kFixedOne + 0.5);
  if (std::isnan(scaled)) return 0;
  if (scaled <= std::numeric_limits<int32>::min()) return std::numeric_limits<int32>::min();
  if (scaled >= std::numeric_limits<int32>::max()) return std::numeric_limits<int32>::max();
  return int32(scaled);
}

// A word that is no braced GUID text gives the zero GUID.
_GUID guidOf(const CXString& word) {
  _GUID guid = {};
  const char* const utf8 = word.getCharBuf();
  if (!utf8) return guid;
  std::string text = utf8;  // the registry's reader takes a writable text
  if (text.size() >= kcomGUIDTextSize - 1) com_getComponentRegistryInterface()->stringToGUID(text.data(), &guid);
  return guid;
}

// A new handle of one value per word of `text`, each made by
// value(word) and stored as `Value`.
template <class Value, class Make>
int wordValues(const CXString& text, Make make, unsigned char*** out) {
  const u64 size = u64(countWords(text)) * sizeof(Value);
  if (size > kommMaxHandleSize) return uerNoError(1000);
  if (!ommNewHdl(u32(size), 0, out)) return 0;
  unsigned char* at = **out;
  forEachWord(text, [&](const CXString& word) {
    const Value value = make(word);
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
  });
  return 1;
}

int64 integerOf(const CXString& word) { return stringToInt64(word); }

// Whether every character of the UTF-16 text is one that an XML document
// may hold: tab, line feed, carriage return, U+0020 to U+FFFD but for
// lone surrogates, and pairs of surrogates.
bool holdsOnlyXMLCharacters(const unsigned short* units, u32 count) {
  for (u32 i = 0; i < count; ++i) {
    const unsigned short unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 == count || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
      ++i;
    } else if ((unit < 0x20 && unit != 0x09 && unit != 0x0A && unit != 0x0D) || (unit >= 0xDC00 && unit <= 0xDFFF) ||
               unit >= 0xFFFE) {
      return false;
    }
  }
  return true;
}

}  // namespace

// ---- Writing values

int xmlPackContentText(u32 type, const unsigned char* data, u32 size, unsigned short lineBreak, CXString* content) {
  try {
    if (type == "UChr"_4cc) {
      const auto* units = reinterpret_cast<const unsigned short*>(data);
      if (!holdsOnlyXMLCharacters(units, size / 2)) return uerNoError(kErrNoXMLForm);
      content->setUChars(units, size / 2, 0);
      return 1;
    }
    std::string text;
    if (!asciiContent(type, data, size, lineBreak, &text)) return 0;
    *content = unitsOf(text);
    return 1;
  } catch (...) {
    return uerNoError(1000);
  }
}

CXString xmlPackDoubleBits(const unsigned char* data, u32 size) {
  return unitsOf(valuesText(data, size, 8, [](auto at, auto out) { appendInteger(loadValue<int64>(at), out); }));
}

// ---- Reading values

int xmlPackItemBytes(u32 type, const CXString& text, const CXString& doubleBits, unsigned char*** out) {
  switch (type) {
    case "Shrt"_4cc:
      return wordValues<int16_t>(
          text, [](const CXString& word) { return int16_t(integerOf(word)); }, out);
    case "Long"_4cc:
      return wordValues<int32>(
          text, [](const CXString& word) { return int32(integerOf(word)); }, out);
    case "Lo64"_4cc:
      return wordValues<int64>(text, integerOf, out);
    case "Fix "_4cc:
      return wordValues<int32>(text, fixedOf, out);
    case "Dble"_4cc:
      if (!doubleBits.isEmpty()) return wordValues<int64>(doubleBits, integerOf, out);
      return wordValues<double>(text, realOf, out);
    case "Bool"_4cc:
      return wordValues<unsigned char>(
          text, [](const CXString& word) { return (unsigned char)(word == CXString("true") ? 1 : 0); }, out);
    case "gUid"_4cc:
      return wordValues<_GUID>(text, guidOf, out);
    case "UChr"_4cc: {
      u32 count = 0;
      const unsigned short* units = text.getUCharPtrReadOnly(&count);
      if (!units) return uerNoError(1000);
      return ummNewHdlFromPtr(units, count * 2, out);
    }
    default:
      if (!ommNewHdl(0, 0, out)) return 0;
      if (stringToHexHandle(text, *out)) return 1;
      ommDisposeHdl(*out);
      *out = nullptr;
      return 0;
  }
}
