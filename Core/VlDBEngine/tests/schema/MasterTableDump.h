// A master table read back through its operations as text, one line per
// fact, so that two processes' views of one catalog can be compared: each
// table with its type, its fields (names, types, external names of
// languages 0 and 7, simple-indexing flags and index files), its logical
// files of the kinds kDumpedFileKinds, its string list and global
// properties; then the relations.

#ifndef VLDBENGINE_TESTS_MASTER_TABLE_DUMP_H
#define VLDBENGINE_TESTS_MASTER_TABLE_DUMP_H

#include <string>

#include "schema/DBMasterTable.h"
#include "FourCharCode.h"

inline constexpr unsigned kDumpedFileKinds[] = {"RcFi"_4cc, "IxFi"_4cc};

// Empty when a read fails.
std::string dumpMasterTable(CDBMasterTable& master);

#endif  // VLDBENGINE_TESTS_MASTER_TABLE_DUMP_H
