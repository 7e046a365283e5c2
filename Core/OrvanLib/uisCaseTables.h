// The two character tables of the counted strings (uisString.h), generated
// from Unicode data plus a fixed list of exceptions and committed: catalog
// data is ordered and matched by them, so they must never drift.

#ifndef UIS_CASE_TABLES_H
#define UIS_CASE_TABLES_H

#include "OrvanTypes.h"

struct uisCharPair { u16 from; u16 to; };   // sorted by `from`

// Lower-case unit -> upper-case unit.
extern const uisCharPair g_uisUpperTable[671];
// Unit -> the capital of its base letter.
extern const uisCharPair g_uisStripUpperTable[1129];

#endif  // UIS_CASE_TABLES_H
