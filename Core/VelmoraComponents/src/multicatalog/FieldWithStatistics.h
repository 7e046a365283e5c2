// tFieldWithStatistics: one line of a multi-catalog collection's list of
// fields with statistics, gathered over the member catalogs: the first
// member that offers the field names its type, value interpretation and
// display name, and every such member adds its items with a value.

#ifndef FIELD_WITH_STATISTICS_H
#define FIELD_WITH_STATISTICS_H

#include "CXString.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

struct tFieldWithStatistics {
  _GUID field{};
  u32 type = 0;
  u32 valueInterpretation = 0;
  CXString name;
  u32 itemCount = 0;
};

#endif  // FIELD_WITH_STATISTICS_H
