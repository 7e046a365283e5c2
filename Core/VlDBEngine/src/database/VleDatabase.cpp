// The catalog database object's operations that need no object
// (VleDatabase.h).

#include "database/VleDatabase.h"

namespace {

// The first format version whose page numbers reach beyond 4 GB.
constexpr unsigned kLargeFileVersion = 12;
// 20 MB short of 4 GB and of 1 TB, so that the writes that follow a passed
// check still fit.
constexpr unsigned long long kSmallFileLimit = 0xFEBFFFFFull;
constexpr unsigned long long kLargeFileLimit = 0xFFFEC00000ull;

}  // namespace

unsigned long long CVleDatabase::getMaxDatabaseSize(unsigned version) {
  return version < kLargeFileVersion ? kSmallFileLimit : kLargeFileLimit;
}
