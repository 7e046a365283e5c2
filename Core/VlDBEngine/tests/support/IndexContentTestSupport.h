// The contents of a record table's index files as text, to compare the
// indexes that different roads built (upkeep, rebuilds).

#ifndef VLDBENGINE_TESTS_INDEX_CONTENT_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_INDEX_CONTENT_TEST_SUPPORT_H

#include <string>

#include "schema/TableIndexFiles.h"

// The entries of the index file (field, kind) of `set` as "key:id" lines,
// in index order; "none" when the set has no such file.
std::string contentOf(CTableIndexFiles* set, unsigned field, unsigned kind);

#endif  // VLDBENGINE_TESTS_INDEX_CONTENT_TEST_SUPPORT_H
