// The order in which a string-enumeration field hands out its enumeration
// IDs, computed from the field's string-list table and its stored order
// option 'fESL': 'STyp' the sort type and 'Sort' long arrays of IDs keyed by
// language ID (0: the order shared by all languages).

#ifndef STRING_ENUM_ORDER_H
#define STRING_ENUM_ORDER_H

#include <vector>

#include "OrvanTypes.h"

class IPack;
class IStringListTable;

// tStringEnumSortType: how the IDs are ordered.
enum : int32 {
  kStringEnumSortShared = 0,        // the order stored under key 0
  kStringEnumSortAlphabetical = 1,  // by name in the requested language
  kStringEnumSortPerLanguage = 2,   // the order stored under the language
};

// The table's IDs in index order.
int getUnsortedStringEnumIDs(IStringListTable* table, std::vector<int>* ids);

// The IDs in the order `sortOption` (the 'fESL' pack; null when absent)
// gives for `language`. A stored order loses the IDs the table no longer
// has and gains the table's IDs it lacks at its end, in table order. The
// alphabetical order compares names with the language's collation, ignoring
// case, and keeps the table order of equal names. Without a usable order
// the IDs come in table order and `sortType` is 0.
int computeStringEnumOrder(IStringListTable* table, IPack* sortOption, unsigned language, std::vector<int>* ids,
                           int32* sortType);

#endif  // STRING_ENUM_ORDER_H
