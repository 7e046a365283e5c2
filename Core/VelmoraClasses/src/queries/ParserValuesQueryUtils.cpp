// The values of query conditions (CParser.h): each converted by its field's
// type, and the special values of categories, thumbnail and
// string-enumeration fields.

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "CCatalog.h"
#include "CGUIDUtils.h"
#include "CItem.h"
#include "CCategoryItemCollection.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "queries/CParser.h"
#include "queries/CParserLanguages.h"
#include "CStringUtils.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "queries/QueryVocabulary.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"
#include "uerErrors.h"
#include "uiuDateTime.h"
#include "upsString.h"

namespace {

// The field types that readValue() and its helpers tell apart. A type without a case there,
// kStringType included, is passed on as text.
enum : u32 {
  kStringType = 0,
  kBooleanType = 1,
  kInt32Type = 2,
  kRealType = 3,
  kDateType = 4,
  kBinaryType = 5,
  kInt64Type = 9,
};

// Interpretations that change how a whole number is written. kDataSize applies to both integer
// widths, the other two to kInt32Type.
enum : u32 {
  kDataSize = 4,
  kDateOnly = 5,
  kPeriod = 6,
};

// A Pascal string has one length byte and up to 255 characters.
constexpr u32 kPascalSize = 256;

template <class T>
void setBytes(std::vector<unsigned char>* bytes, const T& value) {
  bytes->resize(sizeof value);
  std::memcpy(bytes->data(), &value, sizeof value);
}

// Stores two bytes per UTF-16 unit without a terminator; the byte count carries the length. An
// empty text skips the copy, as there may be no pointer to copy from.
void setText(const CXString& text, u32* type, std::vector<unsigned char>* bytes) {
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  *type = "UChr"_4cc;
  bytes->resize(size_t(count) * 2);
  if (count) std::memcpy(bytes->data(), units, bytes->size());
}

std::string utf8Of(const CXString& text) {
  return text.getUTF8String();
}

bool isDigit(unsigned short c) { return c >= '0' && c <= '9'; }

bool startsWithToday(const CXString& text) { return text.startsWith(CXString("$today"), kStringCompareIgnoreCase); }

// A run of digits from `*i` on, saturated at INT_MAX.
int digitsAt(const CXString& text, u32* i) {
  long long number = 0;
  for (; *i < text.length() && isDigit(text.charAt(*i)); ++*i) {
    // The sum is formed in 64 bits and capped at each step, so a long run of digits cannot
    // overflow. The digits past the cap are still consumed.
    number = std::min<long long>(number * 10 + (text.charAt(*i) - '0'), INT_MAX);
  }
  return int(number);
}

// ":%d:%d": the reference mean and standard deviation.
bool readThumbnailPair(const std::string& text, unsigned* mean, unsigned* deviation) {
  // ":120:45" gives mean 120 and deviation 45. On failure the outputs stay untouched, and
  // getThumbnailComparisonValues() takes the text as a record name instead.
  if (text.empty() || text[0] != ':') return false;
  char* end = nullptr;
  const long first = std::strtol(text.c_str() + 1, &end, 10);
  if (end == text.c_str() + 1 || *end != ':') return false;
  const char* second = end + 1;
  const long last = std::strtol(second, &end, 10);
  if (end == second || first < INT_MIN || first > INT_MAX || last < INT_MIN || last > INT_MAX) return false;
  *mean = unsigned(int(first));
  *deviation = unsigned(int(last));
  return true;
}

}  // namespace

// The type code tells the query how to read the bytes, so readValue() must set both to match.
int CParser::addValueCondition(tQueryBoolOperation operation, const tFieldDesc& field, tQueryFindOperation find,
                               const CXString& item, IQuery* query) {
  tConditionValue value;
  if (!readValue(field, item, &value)) return 0;
  return query->appendCondition_Options(operation, field.shortID, &field.tableName, find, value.type,
                                        value.bytes.data(), u32(value.bytes.size()), value.options) == kcomSuccess;
}

// Converts the item by the field's type into a type code and raw bytes. The size of the variable
// given to setBytes() is the size of the stored value, so changing its C++ type changes what the
// query receives.
int CParser::readValue(const tFieldDesc& field, const CXString& item, tConditionValue* value) {
  switch (field.fieldType.type) {
    case kBooleanType: {
      unsigned char flag = 0;
      if (!boolValueFromString(item, &flag)) return 0;
      value->type = "Bool"_4cc;
      setBytes(&value->bytes, flag);
      return 1;
    }
    case kInt32Type:
      return readInt32(field, item, value);
    case kRealType: {
      double number = 0;
      if (!readReal(item, &number)) return 0;
      value->type = "Dble"_4cc;
      setBytes(&value->bytes, number);
      return 1;
    }
    case kDateType:
      return readDate(item, value);
    case kBinaryType: {
      _GUID relation = {};
      // Values of this field type are written as GUID texts; anything else is reported as a syntax
      // error.
      if (!CGUIDUtils::convertStringToGUID(item, &relation)) {
        CXString param(item);
        return uerNoErrorParam(kQuerySyntaxError, &param);
      }
      value->type = "gUid"_4cc;
      setBytes(&value->bytes, relation);
      return 1;
    }
    case kStringEnumType: {
      int id = 0;
      if (!stringEnumValueFromString(item, field, &id)) return 0;
      value->type = "Long"_4cc;
      setBytes(&value->bytes, id);
      return 1;
    }
    case kInt64Type: {
      long long number = 0;
      // Sizes go through the parser for data sizes; other 64-bit fields accept plain digits with
      // an optional sign.
      if (field.valueInterpretation == kDataSize) {
        unsigned long long size = 0;
        if (!readDataSize(item, &size)) return 0;
        number = (long long)size;
      } else if (!readInteger(item, LLONG_MIN, LLONG_MAX, &number)) {
        return 0;
      }
      value->type = "Lo64"_4cc;
      setBytes(&value->bytes, number);
      return 1;
    }
    default:
      // Text needs no check, so this case cannot fail.
      setText(item, &value->type, &value->bytes);
      return 1;
  }
}

// The number is kept unsigned because times and sizes are; a negative integer keeps its bit
// pattern, so -1 is stored as the same four bytes an int would have.
int CParser::readInt32(const tFieldDesc& field, const CXString& item, tConditionValue* value) {
  unsigned number = 0;
  // Dates fill in the value themselves, including its type, and so return before the shared
  // ending.
  if (field.valueInterpretation == kDateOnly) return readDateOnly(item, value);
  if (field.valueInterpretation == kPeriod) {
    int read = 0;
    {
      // The first reader may fail without a report because another one follows. That second call
      // stands outside the silent scope.
      CuerSilentScope silent;
      read = uiuUniversalStrToTimeOnly(&item, &number);
    }
    if (!read && !CStringUtils::parseTimeOnly(item, &number)) return 0;
  } else if (field.valueInterpretation == kDataSize) {
    unsigned long long size = 0;
    if (!readDataSize(item, &size)) return 0;
    number = unsigned(size);
  } else {
    long long read = 0;
    if (!readInteger(item, INT_MIN, INT_MAX, &read)) return 0;
    number = unsigned(int(read));
  }
  value->type = "Long"_4cc;
  setBytes(&value->bytes, number);
  return 1;
}

// strtoll() alone would skip leading spaces and stop at the first other character, reading "12kg"
// as 12. Checking the digits first makes such an item an error; an empty item and a lone sign fail
// the same test.
int CParser::readInteger(const CXString& item, long long lowest, long long highest, long long* number) {
  const std::string text = utf8Of(item);
  const size_t first = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  CXString param(item);
  if (first == text.size() || text.find_first_not_of("0123456789", first) != std::string::npos) {
    return uerNoErrorParam(kQueryNotANumber, &param);
  }
  // strtoll() sets errno on overflow but does not clear it on success, so an older ERANGE would be
  // mistaken for its own.
  errno = 0;
  const long long read = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || read < lowest || read > highest) return uerNoErrorParam(kQueryNumberOutOfRange, &param);
  *number = read;
  return 1;
}

// Checks the form before converting: an optional sign, digits, and at most one point or comma.
// "1,5" and ".5" pass; "." has no digit, and "1e5" stops at the e, so both are refused.
int CParser::readReal(const CXString& item, double* number) {
  std::string text = utf8Of(item);
  size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  // Moves i past a run of digits and returns its length, so i ends at the first character that
  // does not belong to the number.
  const auto digits = [&] {
    const size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i - start;
  };
  size_t mantissa = digits();
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    ++i;
    mantissa += digits();
  }
  CXString param(item);
  if (mantissa == 0 || i != text.size()) return uerNoErrorParam(kQueryNotANumber, &param);
  // The base library's decimal reader, which takes either decimal sign.
  unsigned char pascal[kPascalSize] = {};
  upsCStr2PStr(text.c_str(), kPascalSize, pascal);
  *number = ups2Double(pascal);
  // A long row of digits can pass the check above and still exceed the range of a double.
  if (!std::isfinite(*number)) return uerNoErrorParam(kQueryNumberOutOfRange, &param);
  return 1;
}

int CParser::readDataSize(const CXString& item, unsigned long long* size) {
  // Units and decimal signs depend on the locale. If the parse has no descriptor, one made without
  // a named locale takes its place.
  CInterfacePtr<CLocaleDescriptor> locale(m_languages.getLocaleDescriptor());
  if (!locale && !CLocaleDescriptor::newObject(&locale)) return 0;
  return CStringUtils::parseDataSize(locale, item, size);
}

// "$today" expressions are evaluated as a full time and then cut to the local calendar day; other
// texts are tried in the universal form first and then by a locale's rules.
int CParser::readDateOnly(const CXString& item, tConditionValue* value) {
  unsigned dateOnly = 0;
  if (startsWithToday(item)) {
    unsigned time = 0;
    tm local = {};
    // tm counts years from 1900 and months from 0, so March 2024 arrives as 124 and 2 and is
    // passed on as 2024 and 3.
    if (!quDateValueFromString(item, m_languages.getLocale(), &time, nullptr, &m_dateFormats) ||
        !oiuTimeToTM(time, &local) || !uiuMakeDateOnly(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, &dateOnly)) {
      CXString param(item);
      return uerNoErrorParam(kQueryBadDate, &param);
    }
  } else {
    CuerSilentScope silent;
    CInterfacePtr<CLocaleDescriptor> locale;
    if (!uiuUniversalStrToDateOnly(&item, &dateOnly) &&
        !(CLocaleDescriptor::newObject(&locale) && CStringUtils::parseDateOnly(locale, item, &dateOnly))) {
      // The engine takes no text for a number: passed on, the value would
      // fail the search instead of naming itself.
      CXString param(item);
      return uerNoErrorParam(kQueryBadDate, &param);
    }
  }
  value->type = "Long"_4cc;
  setBytes(&value->bytes, dateOnly);
  return 1;
}

// A placeholder ("${...}") is passed as text, which the engine evaluates as
// a formula when it searches. Any other value that cannot be read is an
// error naming it: passed on, an impossible date such as "2024-13-45" was
// read by the engine's date function into some other day, or into none.
int CParser::readDate(const CXString& item, tConditionValue* value) {
  unsigned time = 0;
  unsigned options = 0;
  const bool placeholder =
      item.startsWith(CXString("${"), kStringCompareExact) && item.endsWith(CXString("}"), kStringCompareExact);
  int read = 0;
  if (!placeholder) {
    // Failures are silenced because the error below names the item itself.
    CuerSilentScope silent;
    read = quDateValueFromString(item, m_languages.getLocale(), &time, &options, &m_dateFormats);
  }
  if (!read && !placeholder) {
    CXString param(item);
    return uerNoErrorParam(kQueryBadDate, &param);
  }
  // Only a placeholder gets here without having been read.
  if (!read) {
    setText(item, &value->type, &value->bytes);
    return 1;
  }
  value->type = "Long"_4cc;
  setBytes(&value->bytes, time);
  // The options found while reading the date must travel with it; addValueCondition() hands them
  // to the query.
  value->options = options;
  return 1;
}

// Tries the whole text first and then the part after its first colon, so an entry name that
// contains a colon still matches. For "Status:3", if the whole is no entry, "3" is tried as an ID
// and then as a name.
int CParser::stringEnumValueFromString(const CXString& text, const tFieldDesc& field, int* out) {
  CStdVector<int> ids;
  if (!field.definition->getStringEnumIDs(&ids)) return 0;
  int found = 0;
  if (!findStringEnumValue(field.definition, ids, text, &found, out)) return 0;
  const int colon = text.indexOf(':');
  if (!found && colon >= 0) {
    const CXString rest = text.substring(u32(colon) + 1, text.length());
    found = isEnumID(ids, rest, out);
    if (!found && !findStringEnumValue(field.definition, ids, rest, &found, out)) return 0;
  }
  if (found) return 1;
  if (m_options & kqoUnknownEnumMatchesNothing) {
    // An ID that no entry has, so that the condition matches no value.
    int unused = -1;
    while (ids.contains(unused)) --unused;
    *out = unused;
    return 1;
  }
  CXString param(text);
  return uerNoErrorParam(kQuerySyntaxError, &param);
}

// A number counts only if the field has an entry with that ID.
bool CParser::isEnumID(const CStdVector<int>& ids, const CXString& text, int* id) {
  int number = 0;
  if (!convertToInt32(text, &number) || !ids.contains(number)) return false;
  *id = number;
  return true;
}

// Returns 0 for failures alone; whether an entry matched is told by *found. Names come before IDs,
// so "2" picks an entry named "2" even if another entry has the ID 2.
int CParser::findStringEnumValue(CFieldDefinition* definition, const CStdVector<int>& ids, const CXString& text,
                                 int* found, int* id) {
  *found = 0;
  // "0x" and hexadecimal digits match an entry named by that number in
  // decimal.
  CXString decimal;
  const std::string bytes = utf8Of(text);
  // "0x1F" is turned into "31" and compared with the names, not with the IDs. A prefix without a
  // hexadecimal digit leaves decimal empty, which the comparison below skips.
  if (bytes.size() > 2 && bytes.compare(0, 2, "0x") == 0) {
    char* end = nullptr;
    const unsigned long number = std::strtoul(bytes.c_str() + 2, &end, 16);
    if (end != bytes.c_str() + 2) decimal = CXString(std::to_string(number).c_str());
  }
  for (unsigned i = 0; i < m_languages.countAllLanguages(); ++i) {
    const unsigned language = m_languages.getIndLanguage(i);
    for (unsigned j = 0; j < ids.size(); ++j) {
      int entry = 0;
      CXString name;
      int named = 0;
      CuerSilentScope silent;
      // An entry without a name in this language is passed over quietly; a later language may have
      // one.
      if (!ids.get(j, &entry) || !definition->getStringEnumName(entry, language, &name, &named) || !named) continue;
      if (name.equals(text, kStringCompareIgnoreCase) || (!decimal.isEmpty() && name == decimal)) {
        *found = 1;
        *id = entry;
        return 1;
      }
    }
  }
  *found = isEnumID(ids, text, id);
  return 1;
}

int CParser::userCategoryFlags(unsigned* flags) {
  CInterfacePtr<CVelmoraSession> session;
  return m_catalog->getVelmoraSession(&session) && readUserCategorySearchFlags(session, flags);
}

// Splits the value into flags, category IDs and a path. ":A12:" gives flag 2, ID 12 and an empty
// path. A value with no leading colon, or with two, has no options part and keeps the flags of
// m_options or of the user.
int CParser::getCategoriesComparisonValue(const CXString& value, unsigned* flags, CStdSet<int>* categoryIDs,
                                          CXString* path) {
  *flags = m_options & kqoCategoryFlagsMask;
  if ((m_options & kqoUserCategoryFlags) && !userCategoryFlags(flags)) return 0;
  *path = value;
  if (value.startsWith(CXString(":"), kStringCompareExact) && !value.startsWith(CXString("::"), kStringCompareExact)) {
    const CXString rest = value.substring(1, value.length());
    const int colon = rest.indexOf(':');
    if (colon < 0) {
      CXString param(rest);
      return uerNoErrorParam(kQuerySyntaxError, &param);
    }
    *flags = 0;
    *path = rest.substring(u32(colon) + 1, rest.length());
    // Written options start from zero flags, so the defaults no longer apply unless the options
    // ask for the user's with U.
    if (!readCategoryOptions(rest.substring(0, u32(colon)), flags, categoryIDs)) return 0;
  }
  // A path without a colon is returned as it is. One with a colon is looked up in the category
  // tree and replaced by its ID, so the query gets the ID and an empty path; a failed lookup fails
  // the condition.
  if (path->indexOf(':') < 0) return 1;
  CInterfacePtr<CAllCategoriesItemCollection> categories;
  int id = 0;
  if (!m_catalog->getAllCategoriesItemCollection(&categories) ||
      !categories->getCategoryTreeItemIDByPath(*path, &id)) {
    return 0;
  }
  categoryIDs->add(id);
  *path = CXString();
  return 1;
}

// C with a number names the catalog that the IDs after it belong to, and IDs of other catalogs are
// skipped. In catalog 3, "C3,12,C5,40" adds 12 but not 40. Characters without a meaning, such as
// the commas, are ignored.
int CParser::readCategoryOptions(const CXString& options, unsigned* flags, CStdSet<int>* categoryIDs) {
  int own = 0;
  m_catalog->getID(&own);
  int catalog = own;
  for (u32 i = 0; i < options.length();) {
    const unsigned short c = options.charAt(i);
    // toupper() is defined only for values that fit an unsigned char, so other characters bypass
    // it.
    const unsigned short upper = c < 128 ? static_cast<unsigned short>(std::toupper(c)) : c;
    if (isDigit(c)) {
      const int id = digitsAt(options, &i);
      if (catalog == own) categoryIDs->add(id);
      // digitsAt() has already moved i past the number; the step below would skip a character.
      continue;
    }
    ++i;
    if (upper == 'A') *flags |= 2;
    if (upper == 'B') *flags |= 4;
    if (upper == 'R') *flags |= 8;
    if (upper == 'O') *flags |= 16;
    if (upper == 'C' && i < options.length() && isDigit(options.charAt(i))) catalog = digitsAt(options, &i);
    if (upper == 'U') {
      unsigned user = 0;
      if (!userCategoryFlags(&user)) return 0;
      *flags |= user;
    }
  }
  return 1;
}

// The reference is either a pair of numbers or the name of a record. For a name, a query on the
// record name field is run, and the first record it finds supplies the mean and deviation.
int CParser::getThumbnailComparisonValues(const CXString& value, unsigned* mean, unsigned* deviation) {
  if (readThumbnailPair(utf8Of(value), mean, deviation)) return 1;
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CFieldDefinition> nameField;
  u32 nameShortID = 0;
  CInterfacePtr<IQuery> query;
  CInterfacePtr<CItemCollection> items;
  CStdVector<int> ids;
  if (!m_catalog->getLayout(m_table, &layout) || !layout->getFieldDefinition(g_fidRecordName, &nameField) ||
      !nameField->getShortID(&nameShortID) || createQueryInstance(&query) != kcomSuccess ||
      query->setTable(m_table) != kcomSuccess ||
      query->appendCondition(kQueryOr, nameShortID, nullptr, kQueryFindEqual, value) != kcomSuccess ||
      !m_catalog->newItemCollection(query, &items) || !items->getItemIDs(0, 1, &ids)) {
    return 0;
  }
  int id = 0;
  CInterfacePtr<CItem> item;
  int meanValue = 0;
  int deviationValue = 0;
  {
    // No match, an unreadable record and a record without the two values all end in id -1, so the
    // user gets one error about the missing reference instead of several lower-level ones.
    CuerSilentScope silent;
    if (!ids.size() || !ids.get(0, &id) || !items->getItemByID(id, &item) ||
        !item->getInt32Value(g_fidThumbnailMeanValue, &meanValue) ||
        !item->getInt32Value(g_fidThumbnailStdDevValue, &deviationValue)) {
      id = -1;
    }
  }
  if (id < 0) return uerNoError(kQueryReferenceMissing);
  *mean = unsigned(meanValue);
  *deviation = unsigned(deviationValue);
  return 1;
}
