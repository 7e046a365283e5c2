// The two character tables of the counted-string functions: upper-casing
// (uisUpper, uisLower, uisCompareUpper) and case- and accent-blind matching
// (uisStripUpper) of category names and catalog strings. Private to
// libOrvanLib.
//
// The tables are generated data (uisCaseTables.cpp, written by
// tools/make_uis_case_tables.py, which states the rules behind every row).
// Stored catalog data is ordered through them, so they are fixed once and never
// follow a newer Unicode. A look-up is a binary search on `from`; a unit not
// found stays as it is.

#ifndef UIS_CASE_TABLES_H
#define UIS_CASE_TABLES_H

#include "OrvanTypes.h"

// The unit `from` becomes `to`.
struct uisCharPair {
  u16 from;
  u16 to;
};

// Lower-case unit -> upper-case unit, U+0061 to U+FF5A: the simple upper-case
// mappings of the Latin, Greek, Coptic, Cyrillic and Armenian letters, small
// Roman numerals, circled and fullwidth small letters of Unicode 1.1. Sharp s,
// dotless i, the micro sign and final sigma are not in it.
// Sorted by `from`, strictly ascending.
extern const uisCharPair g_uisUpperTable[671];

// Unit -> capital of its base letter, U+0061 to U+FF5A: every first unit of
// the upper-case table plus the precomposed capitals and a few special letters
// (é, É -> E; å -> Å; ł, Ł -> L; ﬁ -> F; ｆ, Ｆ -> F). Letters of their own
// (Å, Æ, Ø, ß, ı, ...) are not in it.
// Sorted by `from`, strictly ascending.
extern const uisCharPair g_uisStripUpperTable[1129];

#endif  // UIS_CASE_TABLES_H
