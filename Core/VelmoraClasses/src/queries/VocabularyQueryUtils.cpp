// The operator vocabulary of the query text language (QueryVocabulary.h,
// QueryUtils.h): constant tables, matched by symbol, token number or
// localised word.

#include <climits>
#include <cstdlib>
#include <string>

#include "queries/CParserLanguages.h"
#include "FieldIdentifiers.h"
#include "ModuleIdentity.h"
#include "QueryUtils.h"
#include "queries/QueryVocabulary.h"
#include "uerErrors.h"
#include "uiuLanguage.h"

namespace {

// Reported by quComparisonFromString alone; comparisonFromItem reports kQueryBadComparison for the
// same kind of failure.
constexpr int kNoComparison = 1003;

// One row per comparison. A null symbol ends the table, and loops must test that rather than the
// token, because token 0 is a real one (the row of "?").
struct tComparisonMapping {
  const char* symbol;
  unsigned token;
  // Also the number of the resource string of its word.
  unsigned comparisonID;
  // Not unique: rows 1105 and 1109 both give kQueryFindLess, so an operation cannot be mapped back
  // to one comparisonID.
  tQueryFindOperation operation;
};

// "<" and ">" have two rows each: 1105 and 1108 for numbers, 1109 and 1110
// for dates. Which one a symbol selects is decided by the allowed list.
const tComparisonMapping comparisonMap[] = {
    {"^", 1, 1101, kQueryFindBeginsWith},    {"?", 0, 1100, kQueryFindContains},
    {"!?", 4, 1104, kQueryFindNotContains},  {"<", 5, 1105, kQueryFindLess},
    {"<", 9, 1109, kQueryFindLess},          {"<=", 6, 1106, kQueryFindLessOrEqual},
    {"==", 2, 1102, kQueryFindEqual},        {"!=", 3, 1103, kQueryFindNotEqual},
    {">=", 7, 1107, kQueryFindGreaterOrEqual}, {">", 8, 1108, kQueryFindGreater},
    {">", 10, 1110, kQueryFindGreater},      {"~", 11, 1111, kQueryFindSimilar},
    {"!~", 12, 1112, kQueryFindNotSimilar},  {"*", 14, 1114, kQueryFindHasValue},
    {"!*", 13, 1113, kQueryFindHasNoValue},  {nullptr, 0, 0, kQueryFindBeginsWith},
};

struct tBoolOpMapping {
  const char* symbol;
  unsigned token;
  unsigned word;
  tQueryBoolOperation operation;
};

const tBoolOpMapping s_boolOpMappingTab[] = {
    {"||", kTokenOr, 31, kQueryOr},
    {"&&", kTokenAnd, 30, kQueryAnd},
    {nullptr, 0, 0, kQueryAnd},
};

// These rows have no symbol, so a zero word ends the table.
struct tBoolValueMapping {
  unsigned word;
  unsigned token;
  unsigned char value;
};

const tBoolValueMapping s_boolValueMappingTab[] = {
    {1115, kTokenTrue, 1},
    {1116, kTokenFalse, 0},
    {0, 0, 0},
};

// Each list ends with 0 and holds comparisonID values of comparisonMap. Its order is the order in
// which findComparison tries them.
const unsigned comp_String_SortIndexed[] = {1101, 1102, 1103, 1114, 1113, 0};
const unsigned comp_String_ContentIndexed[] = {1100, 1104, 1114, 1113, 0};
const unsigned comp_String_SortContentIndexed[] = {1101, 1102, 1103, 1100, 1104, 1114, 1113, 0};
const unsigned comp_Bool[] = {1102, 1103, 1114, 1113, 0};
const unsigned comp_IntegerReal[] = {1105, 1106, 1102, 1103, 1107, 1108, 1114, 1113, 0};
// Holds 1109 and 1110 in place of 1105 and 1108, so "<" on a date selects 1109, while "<=" shares
// 1106 with numbers.
const unsigned comp_Date[] = {1109, 1106, 1102, 1103, 1107, 1110, 1114, 1113, 0};
const unsigned comp_StringEnum[] = {1102, 1103, 1114, 1113, 0};
const unsigned comp_StringEnumContentIndexed[] = {1100, 1104, 1114, 1113, 0};
const unsigned comp_StringEnumRating[] = {1105, 1106, 1102, 1103, 1107, 1108, 1114, 1113, 0};
const unsigned comp_RelatedAssetsContentIndexed[] = {1100, 1104, 1114, 1113, 0};
const unsigned comp_Thumbnail[] = {1111, 1112, 0};
const unsigned comp_Categories[] = {1102, 1103, 1100, 1104, 1114, 1113, 0};

constexpr unsigned kFieldTypes = 10;
constexpr unsigned kIndexingValues = 16;
// Lies outside the 16 columns of fieldTypeOpTable, so comparisonListOf has to test for it before
// the table lookup.
constexpr unsigned kThumbnailIndexing = 1024;
constexpr int kRatingInterpretation = 9;

const unsigned* const S = comp_String_SortIndexed;
const unsigned* const C = comp_String_ContentIndexed;
const unsigned* const SC = comp_String_SortContentIndexed;

// Field type by indexing value. For strings the bit 8 changes nothing; the
// other types have a list for their exact indexing values only.
const unsigned* const fieldTypeOpTable[kFieldTypes][kIndexingValues] = {
    {nullptr, S, C, SC, C, SC, SC, SC, nullptr, S, C, SC, C, SC, SC, SC},
    {nullptr, comp_Bool},
    {nullptr, comp_IntegerReal},
    {nullptr, comp_IntegerReal},
    {nullptr, comp_Date},
    {},
    {},
    {nullptr, comp_StringEnum, comp_StringEnumContentIndexed},
    {},
    {nullptr, comp_IntegerReal},
};

// Compares by value, so "05" matches token 5. The sign is tested before the cast, since a negative
// number would otherwise turn into a large unsigned one.
bool isToken(const CXString& item, unsigned token) {
  int number = 0;
  return convertToInt32(item, &number) && number >= 0 && unsigned(number) == token;
}

bool isSymbol(const CXString& item, const char* symbol) { return item == CXString(symbol); }

CXString wordOf(unsigned resource, unsigned language) {
  CXString word;
  word.loadRsrc(getModuleRsrcFile(), resource, language);
  return word;
}

// An empty item is refused first, because it would equal a word that came back empty from the
// resources.
bool isWord(const CXString& item, unsigned resource, unsigned language) {
  return !item.isEmpty() && item.equals(wordOf(resource, language), kStringCompareIgnoreCase);
}

// The comparisonID picks the row and the item only confirms it. That is how "<" can reach either
// of its two rows: with 1109 the row of 1105 is passed over although its symbol fits.
const tComparisonMapping* rowBySymbolOrToken(const CXString& item, unsigned comparisonID) {
  for (const tComparisonMapping* row = comparisonMap; row->symbol; ++row) {
    if (row->comparisonID == comparisonID && (isSymbol(item, row->symbol) || isToken(item, row->token))) return row;
  }
  return nullptr;
}

const tComparisonMapping* rowOf(unsigned comparisonID) {
  for (const tComparisonMapping* row = comparisonMap; row->symbol; ++row) {
    if (row->comparisonID == comparisonID) return row;
  }
  return nullptr;
}

// The row that `item` names within `allowed`: symbols and token numbers in
// list order first, then words, language by language.
const tComparisonMapping* findComparison(const CXString& item, const unsigned* allowed,
                                         const CParserLanguages& languages) {
  // A null list is what fieldTypeOpTable holds for combinations without comparisons; every item is
  // then refused.
  if (!allowed) return nullptr;
  for (const unsigned* id = allowed; *id; ++id) {
    if (const tComparisonMapping* row = rowBySymbolOrToken(item, *id)) return row;
  }
  // Words come last because each test loads a resource string, and a symbol or number means the
  // same in every language.
  for (unsigned i = 0; i < languages.countRealLanguages(); ++i) {
    for (const unsigned* id = allowed; *id; ++id) {
      if (isWord(item, *id, languages.getIndLanguage(i))) return rowOf(*id);
    }
  }
  return nullptr;
}

// Same order as findComparison: symbols and token numbers first, then words by language. There is
// no allowed list, as operators do not depend on a field.
const tBoolOpMapping* findBoolOperation(const CXString& item, const CParserLanguages& languages) {
  for (const tBoolOpMapping* row = s_boolOpMappingTab; row->symbol; ++row) {
    if (isSymbol(item, row->symbol) || isToken(item, row->token)) return row;
  }
  for (unsigned i = 0; i < languages.countRealLanguages(); ++i) {
    for (const tBoolOpMapping* row = s_boolOpMappingTab; row->symbol; ++row) {
      if (isWord(item, row->word, languages.getIndLanguage(i))) return row;
    }
  }
  return nullptr;
}

// Returns the result of the error call, which the callers pass on as their own failure result.
int failWithItem(int error, const CXString& item) {
  CXString param(item);
  return uerNoErrorParam(error, &param);
}

}  // namespace

// 1105 stands before 1109 and 1108 before 1110, so with this list "<" and ">" select the number
// rows. The date rows can still be reached by token: "9" selects 1109.
const unsigned comp_AllOperations[] = {1101, 1100, 1104, 1105, 1109, 1106, 1102, 1103,
                                       1107, 1108, 1110, 1111, 1112, 1114, 1113, 0};

// Accepts an optional minus followed by decimal digits, and nothing else: no plus sign, no blanks.
// Empty text and a lone "-" fail because no digit follows `first`. On failure `*value` is left as
// it was.
bool convertToInt32(const CXString& text, int* value) {
  const std::string bytes = text.getUTF8String();
  const size_t first = !bytes.empty() && bytes[0] == '-' ? 1 : 0;
  if (first == bytes.size() || bytes.find_first_not_of("0123456789", first) != std::string::npos) return false;
  // A number beyond 32 bits would wrap to another token.
  const long long number = std::strtoll(bytes.c_str(), nullptr, 10);
  // 4294967298, for example, would become 2 in the cast, the token of "==". Digits beyond the
  // range of long long are caught too, since strtoll then returns its largest or smallest value.
  if (number < INT_MIN || number > INT_MAX) return false;
  *value = int(number);
  return true;
}

// Particular fields are tested before the general table, so their type and indexing do not matter;
// the rating test must also precede the table, which would give a rating the plain enum list. True
// does not promise a list: type 1 with indexing 2 hits an empty cell and yields true with a null
// list, with which findComparison refuses every item.
bool comparisonListOf(const _GUID& field, unsigned type, int valueInterpretation, unsigned indexing,
                      const unsigned** list) {
  if (field == g_fidCategories) {
    *list = comp_Categories;
  } else if (field == g_fidThumbnail || indexing == kThumbnailIndexing) {
    *list = comp_Thumbnail;
  } else if (field == g_fidRecordID) {
    *list = comp_IntegerReal;
  } else if (field == g_fidContainedAssets || field == g_fidContainerAssets) {
    *list = comp_RelatedAssetsContentIndexed;
  } else if (type == kStringEnumType && valueInterpretation == kRatingInterpretation) {
    *list = comp_StringEnumRating;
  } else if (field == g_fidCatalogName) {
    *list = comp_String_SortContentIndexed;
  } else if (type < kFieldTypes && indexing < kIndexingValues) {
    *list = fieldTypeOpTable[type][indexing];
  } else {
    *list = nullptr;
    // Reached only when the type or the indexing value lies outside the table, which keeps the
    // lookup above within bounds.
    return false;
  }
  return true;
}

// Both outputs are written only on a match. The same text can give different IDs under different
// lists: ">" is 1108 with comp_IntegerReal and 1110 with comp_Date.
int comparisonFromItem(const CXString& item, const unsigned* allowed, const CParserLanguages& languages,
                       unsigned* comparisonID, tQueryFindOperation* operation) {
  const tComparisonMapping* row = findComparison(item, allowed, languages);
  if (!row) return failWithItem(kQueryBadComparison, item);
  *comparisonID = row->comparisonID;
  *operation = row->operation;
  return 1;
}

int boolOperationFromItem(const CXString& item, const CParserLanguages& languages, tQueryBoolOperation* operation) {
  const tBoolOpMapping* row = findBoolOperation(item, languages);
  if (!row) return failWithItem(kQuerySyntaxError, item);
  *operation = row->operation;
  return 1;
}

// Tries token numbers in both rows before any word. `*value` is written only on a match; otherwise
// kQueryBadBoolValue is reported with the item.
int boolValueFromItem(const CXString& item, const CParserLanguages& languages, unsigned char* value) {
  for (const tBoolValueMapping* row = s_boolValueMappingTab; row->word; ++row) {
    // The comma operator stores the value first and then makes 1 the result, so a match on false
    // still returns 1.
    if (isToken(item, row->token)) return *value = row->value, 1;
  }
  for (unsigned i = 0; i < languages.countRealLanguages(); ++i) {
    for (const tBoolValueMapping* row = s_boolValueMappingTab; row->word; ++row) {
      if (isWord(item, row->word, languages.getIndLanguage(i))) return *value = row->value, 1;
    }
  }
  return failWithItem(kQueryBadBoolValue, item);
}

int quGetComparisonIDList(const _GUID* field, unsigned type, int valueInterpretation, unsigned indexing,
                          const unsigned** list) {
  // comparisonListOf takes a reference, so a null field is replaced by a value-initialised GUID
  // instead of being dereferenced.
  return comparisonListOf(field ? *field : _GUID{}, type, valueInterpretation, indexing, list);
}

// Accepts words in the languages that CParserLanguages derives from the current locale. The
// operation is needed only to satisfy comparisonFromItem and is dropped.
int quGetComparisonIDFromString(const CXString& text, const unsigned* allowedList, unsigned* comparisonID) {
  const CParserLanguages languages(uiuGetCurrentLocale());
  tQueryFindOperation operation = kQueryFindBeginsWith;
  return comparisonFromItem(text, allowedList, languages, comparisonID, &operation);
}

// An unknown ID gives 0 without reporting an error, unlike the lookups by text, and leaves `*out`
// unchanged.
int quGetComparisonFromID(unsigned comparisonID, tQueryFindOperation* out) {
  const tComparisonMapping* row = comparisonID ? rowOf(comparisonID) : nullptr;
  if (row) *out = row->operation;
  return row != nullptr;
}

int quGetComparisonIDString(unsigned comparisonID, unsigned language, CXString* out) {
  *out = wordOf(comparisonID, language);
  return 1;
}

// Normalises a symbol, token number or word of one given language to the symbol. No allowed list
// applies, so number and date rows are not told apart: "5" and "9" both give "<".
int quComparisonFromString(const CXString& text, unsigned language, CXString* symbol) {
  for (const tComparisonMapping* row = comparisonMap; row->symbol; ++row) {
    if (isSymbol(text, row->symbol) || isToken(text, row->token) || isWord(text, row->comparisonID, language)) {
      *symbol = CXString(row->symbol);
      return 1;
    }
  }
  return failWithItem(kNoComparison, text);
}

// Searches comparisons first and boolean operators last. For a symbol with two rows the earlier
// one wins, so "<" gives 5, while "9" gives 9. Token 0 is a valid answer (for "?"), so callers
// must judge success by the return value.
int quGetTokenNumCodeFromString(const CXString& text, unsigned* token) {
  for (const tComparisonMapping* row = comparisonMap; row->symbol; ++row) {
    if (isSymbol(text, row->symbol) || isToken(text, row->token)) return *token = row->token, 1;
  }
  const CParserLanguages languages(uiuGetCurrentLocale());
  for (unsigned i = 0; i < languages.countRealLanguages(); ++i) {
    for (const tComparisonMapping* row = comparisonMap; row->symbol; ++row) {
      if (isWord(text, row->comparisonID, languages.getIndLanguage(i))) return *token = row->token, 1;
    }
  }
  // Has to be in place before the call below, which raises kQuerySyntaxError when the text is no
  // operator either.
  CuerSilentScope silent;
  tQueryBoolOperation operation = kQueryAnd;
  if (!boolOperationFromItem(text, languages, &operation)) return 0;
  *token = operation == kQueryAnd ? kTokenAnd : kTokenOr;
  return 1;
}
