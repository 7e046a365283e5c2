// How often the process's registry store has changed: a value changed by
// this process, or the store loaded again (after another process replaced
// the file, after this process saved it, or after it was given up). A cache
// of registry values that keeps the count beside them knows they may be
// stale once it moves.

#ifndef REG_CHANGES_H
#define REG_CHANGES_H

#include "OrvanTypes.h"

// The count of changes so far; it only grows (and wraps).
u32 regChangeCount();

#endif  // REG_CHANGES_H
