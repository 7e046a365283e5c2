// The one-level decomposition table of the file-sharing name mapping: 988
// precomposed characters of the Basic Multilingual Plane, each with its
// canonical decomposition into a base character and one combining mark, as
// Unicode 3.1 lists them. Private to libOrvanLib.
//
// Generated data (fsiDecompositionTable.cpp, written by
// tools/make_fsi_decomposition_table.py, which states the rule behind every
// row). Names stored through it must keep matching, so it never follows a
// newer Unicode.

#ifndef FSI_DECOMPOSITION_TABLE_H
#define FSI_DECOMPOSITION_TABLE_H

#include "OrvanTypes.h"

struct tFsiDecomposition {
  u16 composed;
  u16 base;
  u16 mark;
};

// Sorted by `composed`, strictly ascending.
extern const tFsiDecomposition g_fsiDecompositionTable[988];

#endif  // FSI_DECOMPOSITION_TABLE_H
