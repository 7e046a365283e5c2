// The steps of the quick-search conversion (QueryUtils.h) that need no
// catalog: reading the replacement setting, applying it, and turning the
// words into query text once each field's comparison is known. The
// conversion runs them in this order; tests and the fuzz target run them
// on their own.

#ifndef QUICK_SEARCH_QUERY_UTILS_H
#define QUICK_SEARCH_QUERY_UTILS_H

#include <vector>

#include "CStdMap.h"
#include "CXString.h"
#include "IQuery.h"

typedef CStdMap<CXString, CXString> tQuickSearchReplacements;

// One quick-search field as the words are searched in it: its entry of the
// field list (a field ID's text, or a sub-table path ending in one) and
// whether its catalogs allow "contains" or only "equal".
struct tQuickSearchField {
  CXString entry;
  bool contains;
};

// Reads a replacement setting, entries "key:value" separated by blanks, a
// backslash taking the next character literally, into `table`; an entry
// with an empty key or value is dropped, a later key replaces an earlier.
// 0 when an entry cannot be stored.
int quParseQuickSearchReplacements(const CXString& setting, tQuickSearchReplacements* table);

// Replaces, key by key in key order, every occurrence of the key in
// `words` by its value.
void quApplyQuickSearchReplacements(const tQuickSearchReplacements& table, CXString* words);

// The query text that searches every word of `words` in `fields`, in
// their order: words joined by `defaultOperation` unless "&&" or "||"
// stands before them, "-" before a word negates it, double quotes group
// blanks into a word. Empty when no word adds a condition.
CXString quQuickSearchWordsToText(const CXString& words, tQueryBoolOperation defaultOperation,
                                  const std::vector<tQuickSearchField>& fields);

#endif  // QUICK_SEARCH_QUERY_UTILS_H
