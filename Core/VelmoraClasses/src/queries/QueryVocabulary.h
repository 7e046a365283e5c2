// The vocabulary of the query text language as the parser uses it: the
// comparisons, boolean operators and boolean values, each written as its
// symbol, its token number or its localised word, and the comparisons that
// each kind of field allows. The exported functions over the same tables
// are in QueryUtils.h.

#ifndef QUERY_VOCABULARY_H
#define QUERY_VOCABULARY_H

#include "CXString.h"
#include "IQuery.h"
#include "OrvanGUID.h"

class CParserLanguages;

// Error numbers of the query text language.
constexpr int kQuerySyntaxError = 45215;
constexpr int kQueryUnknownField = 45217;
constexpr int kQueryReferenceMissing = 45230;
constexpr int kQueryBadBoolValue = 45236;
constexpr int kQueryBadComparison = 45239;
constexpr int kQueryBadDate = 45253;
// A comparison that needs a value has none; a number that is none, or that
// the field's type cannot hold.
constexpr int kQueryMissingValue = 45256;
constexpr int kQueryNotANumber = 45257;
constexpr int kQueryNumberOutOfRange = 45258;

// Token numbers beyond the comparisons (0 to 14).
constexpr unsigned kTokenTrue = 15;
constexpr unsigned kTokenFalse = 16;
constexpr unsigned kTokenAnd = 17;
constexpr unsigned kTokenOr = 18;
constexpr unsigned kTokenCategories = 19;

constexpr unsigned kStringEnumType = 7;

// Indexing bits of a field definition.
constexpr unsigned kIndexSort = 1;
constexpr unsigned kIndexContent = 2;
constexpr unsigned kIndexWord = 4;

// A zero-terminated list of comparison IDs, ordered: the order decides
// which row a symbol with two rows selects.
extern const unsigned comp_AllOperations[];

// A decimal number: an optional leading minus and one or more digits, and
// nothing else.
bool convertToInt32(const CXString& text, int* value);

// The allowed list of a field; *list null for a field that allows none.
// False for a type or indexing value outside the table.
bool comparisonListOf(const _GUID& field, unsigned type, int valueInterpretation, unsigned indexing,
                      const unsigned** list);

// The comparison that `item` names within `allowed` (may be null): its
// symbol or token number, else its word in a real language of `languages`
// ignoring case. Error 45239 with the item otherwise.
int comparisonFromItem(const CXString& item, const unsigned* allowed, const CParserLanguages& languages,
                       unsigned* comparisonID, tQueryFindOperation* operation);

// "&&" or "||", their token numbers or words. Error 45215 with the item
// otherwise.
int boolOperationFromItem(const CXString& item, const CParserLanguages& languages, tQueryBoolOperation* operation);

// The tokens 15 and 16 or the words true and false. Error 45236 with the
// item otherwise.
int boolValueFromItem(const CXString& item, const CParserLanguages& languages, unsigned char* value);

#endif  // QUERY_VOCABULARY_H
