// The query text language's exported functions: queries from query text
// and the special queries, the form test and converter, the operator
// vocabulary, and the reader of date values, which the query conditions on
// date fields and the date values of preference field definitions share.
//
// Times are 32-bit unsigned seconds since 1970-01-01 UTC. Errors are
// recorded as errors of the class library; they carry the query module's
// source unit, which the Java bridge turns into its query-parser exception.

#ifndef QUERY_UTILS_H
#define QUERY_UTILS_H

#include "CDateFormat.h"
#include "CStdPtrMap.h"
#include "CStdSet.h"
#include "CXString.h"
#include "IQuery.h"
#include "OrvanGUID.h"

class CCatalog;
class CMultiCategoryItemCollection;
class IPack;
class CMultiItemCollection;
class CVelmoraSession;

// The (date style, time style) pair of a date formatter: the key of a cache
// of formatters kept for the length of one parse.
struct tDateTimeFormatStyleType {
  CDateFormat::tFormatStyle dateStyle;
  CDateFormat::tFormatStyle timeStyle;

  friend auto operator<=>(const tDateTimeFormatStyleType&, const tDateTimeFormatStyleType&) = default;
};

typedef CStdPtrMap<tDateTimeFormatStyleType, CDateFormat*> tDateFormatCache;

// Reads a date value (its first 255 bytes of UTF-8):
// - "$today" (any case) and a difference: the start of the local day, plus
//   the difference in days ("-7", "-7d"; "d" is the only unit allowed);
// - "$now" (any case) and a difference: now, plus the difference ("d" days,
//   "h" hours, "m" minutes, "s" seconds, unit-less digits seconds; "-2h30m");
// - an optional sign and digits only: that number of seconds;
// - a date, or a date and time, in the styles of `locale` (short or medium
//   date, with a short, medium or no time);
// - the universal form "yyyy-MM-dd HH:mm:ss", or "yyyy-MM-dd" (midnight).
// A difference is empty, or a sign followed by groups of digits, each
// closed by a unit letter but the last, which may take the default unit.
//
// `options` (may be null) gets the flag 1 for a value that carries a time
// of day ($now, seconds, the universal form with a time). `cache` (may be
// null) lends the formatters made earlier and keeps those made now. A value
// that none of these read is error 45253 with the text as parameter.
int quDateValueFromString(const CXString& text, const CXString& locale, unsigned* time, unsigned* options,
                          tDateFormatCache* cache);

// ---- Queries
//
// Each hands out its query with one reference for the caller; on failure
// nothing is handed out and the error stays on the thread.

// Options of quFromString: the low five bits are the default flags of
// categories conditions.
constexpr unsigned kqoCategoryFlagsMask = 0x1F;
// An unknown field makes the whole query find nothing.
constexpr unsigned kqoUnknownFieldFindsNothing = 0x10000;
// An unknown field stands for the record ID field: a positive comparison
// then finds nothing, a negated one everything.
constexpr unsigned kqoUnknownFieldAsRecordID = 0x20000;
constexpr unsigned kqoUnknownFieldMask = 0x70000;
// A string-enumeration value that names no entry matches no value.
constexpr unsigned kqoUnknownEnumMatchesNothing = 0x80000;
// Categories conditions take their flags from the user's option.
constexpr unsigned kqoUserCategoryFlags = 0x100000;

// The query that `text` describes for `table` of `catalog`. Words and field
// names are matched in the languages of `locale`. An empty text, or one
// without conditions, finds nothing. Groups and categories queries nest at
// most kqoMaxNesting deep (error 45215 beyond).
constexpr unsigned kqoMaxNesting = 64;
int quFromString(const CXString& text, const CXString& locale, CCatalog* catalog, const CXString& table,
                 unsigned options, IQuery** out);
// One query per catalog of `collection`, parsed as quFromString does for
// its table, in `out` under the catalog's ID. `out` is emptied first; on a
// failure the queries made so far stay in it. An empty text gives every
// catalog the find-nothing query.
int quMultiQueryFromString(const CXString& text, const CXString& locale, CMultiItemCollection* collection,
                           unsigned options, CStdPtrMap<int, IQuery*>* out);
// The same over the "Categories" table of every catalog of `collection`.
int quMultiCategoryQueryFromString(const CXString& text, const CXString& locale,
                                   CMultiCategoryItemCollection* collection, unsigned options,
                                   CStdPtrMap<int, IQuery*>* out);
// One query per catalog of `collection` from the field-statistics buckets
// that a user picked: a list pack of records, each a field ID ('GUID') and
// optionally the ends of a value range ('minV', 'maxV'; a bucket without
// them stands for "has a value"). An item must fall into at least one
// bucket of every field that has buckets, or, with `exclude` non-zero, into
// none of them. A catalog that offers none of the fields in its find window
// finds nothing; so does a categories bucket in every catalog but its own.
// Fails on a bucket that cannot be read and, when excluding, on a bucket
// without a range, a boolean bucket and an equal-ends bucket of a
// multi-value string enumeration; the queries made so far stay in `out`.
int quMultiQueryFromStatisticsFieldListPack(IPack* buckets, CMultiItemCollection* collection, unsigned exclude,
                                            CStdPtrMap<int, IQuery*>* out);
// The items of "AssetRecords" assigned to the categories; with the bit
// 0x100000 in `flags` the user's category search flags are used instead.
int quFromCategories(CVelmoraSession* session, const CStdSet<int>* categoryIDs, unsigned flags, IQuery** out);
int quCreateFindAllQuery(const CXString& table, IQuery** out);
int quCreateFindNothingQuery(const CXString& table, IQuery** out);
// The text of the query that keeps only master assets. Always 1.
int quGetMastersOnlyQuery(CXString* out);
// The user's category search flags (option queryOptionsID of the default
// application environment); `flags` stays as it is when they cannot be
// read. Always 1.
int quGetCategorySearchUserSearchFlags(CVelmoraSession* session, unsigned* flags);

// ---- Quick search
//
// A quick search is a line of words; each is looked for in every
// quick-search field that all catalogs of the collection index alike:
// "?" where they allow it, "==" where they only sort-index the field;
// string-enumeration fields are not searched. Words are joined by the
// configured default operator (QuickSearchDefaultCombineOperator) unless
// "&&" or "||" stands before them; "-" before a word negates it; double
// quotes make one word of blanks. The configured replacements
// (QuickSearchReplacements, "key:value" entries) are applied first; they
// are read once and again only after quExit. Each records no error and
// fails when no word gives a condition.

// Over the quick-search fields of the application preferences of the
// collection's session.
int quConvertQuickSearch(const CXString& words, CMultiItemCollection* collection, CXString* queryText);
// Over `fields`: field IDs' texts, or sub-table paths below "AssetRecords"
// ending in one. `language` is not used.
int quConvertQuickSearchForFieldList(const CXString& words, const CStdSet<CXString>* fields,
                                     CMultiItemCollection* collection, unsigned language, CXString* queryText);
// `text` in double quotes, with a backslash before each double quote and
// each backslash, so that the query text language reads back `text`.
CXString escapeString(const CXString& text);

// ---- Text forms

// True for the free form, false for the older tab form (field, tab,
// comparison, tab, value; later lines begin with the operator and a tab).
int quIsComplexQuery(const CXString& text);
// Rewrites a tab-form text into the free form: every piece between tabs
// and line ends in double quotes, joined by blanks. Always 1.
int quConvertToComplexQuery(CXString& text);

// ---- Operator vocabulary
//
// Comparison IDs are 1100 plus the comparison's token number and the
// numbers of the resource strings of their words. Word lookups use the
// languages of the current user-interface locale unless one is given.

// The zero-terminated list of the comparisons a field allows; *list null
// when it allows none. 0 for a type of 10 or more or an indexing value of
// 16 or more, unless the field's kind decides (categories, thumbnail,
// record ID, related assets, rating, catalog name).
int quGetComparisonIDList(const _GUID* field, unsigned type, int valueInterpretation, unsigned indexing,
                          const unsigned** list);
// The comparison that `text` names within `allowedList`; error 45239.
int quGetComparisonIDFromString(const CXString& text, const unsigned* allowedList, unsigned* comparisonID);
// The find operation of a comparison ID; 0, without an error, for an ID
// that no comparison has.
int quGetComparisonFromID(unsigned comparisonID, tQueryFindOperation* out);
// The comparison's word in `language`. Always 1.
int quGetComparisonIDString(unsigned comparisonID, unsigned language, CXString* out);
// The symbol of the comparison named by symbol, token number or word in
// `language`; error 1003 with the text.
int quComparisonFromString(const CXString& text, unsigned language, CXString* symbol);
// The token number of a comparison or boolean operator; 0 without an error
// when the text names none.
int quGetTokenNumCodeFromString(const CXString& text, unsigned* token);

#endif  // QUERY_UTILS_H
