// What the bucket rules of the multi-catalog collection's field statistics
// share: the keys of their request and answer packs, bucket arrays whose
// allocation failure is error 1000, the upper bound of a text bucket and
// the letter case of text labels.

#ifndef STATISTICS_BUCKETS_H
#define STATISTICS_BUCKETS_H

#include <new>
#include <vector>

#include "CXString.h"
#include "FourCharCode.h"
#include "ItemFieldStatistics.h"
#include "common/VelmoraComponentsErrors.h"
#include "uerErrors.h"

// Keys of the request, field and bucket packs.
constexpr u32 kFieldKey = "GUID"_4cc;
constexpr u32 kTypeKey = "Type"_4cc;
constexpr u32 kInterpretationKey = "VInt"_4cc;
constexpr u32 kMinimumKey = "minV"_4cc;
constexpr u32 kMaximumKey = "maxV"_4cc;
constexpr u32 kTopCountKey = "TopI"_4cc;
constexpr u32 kLocaleKey = "Locl"_4cc;
constexpr u32 kLevelKey = "Levl"_4cc;
constexpr u32 kTimeZoneKey = "TzOf"_4cc;
constexpr u32 kItemCountKey = "nItm"_4cc;
constexpr u32 kFlagKey = "Flag"_4cc;
constexpr u32 kLabelKey = "dStr"_4cc;

using tStatisticsBuckets = std::vector<tItemFieldStatisticsEntry>;

// `count` new buckets in place of those held; 0 with error 1000 when they
// cannot be had.
inline int newStatisticsBuckets(size_t count, tStatisticsBuckets* buckets) {
  try {
    buckets->assign(count, tItemFieldStatisticsEntry());
  } catch (const std::bad_alloc&) {
    return uerNoError(kgdbErrOutOfMemory);
  }
  return 1;
}

// The length of a text bucket's bounds.
constexpr u32 kStatisticsBoundUnits = 255;

// `prefix` followed by U+FFFF up to the length of a bound, so that every
// text that starts with the prefix sorts at or below it.
inline CXString textUpperBound(const CXString& prefix) {
  CXString bound = prefix.substring(0, kStatisticsBoundUnits);
  const unsigned short highest = 0xFFFF;
  while (bound.length() < kStatisticsBoundUnits) bound.append(&highest, 1);
  return bound;
}

// A label of at least two characters keeps its first one and has the rest
// in lower case, so that the words of a word index read alike.
inline CXString capitalisedLabel(const CXString& text) {
  if (text.length() < 2) return text;
  CXString rest = text.substring(1, text.length() - 1);
  rest.toLower();
  CXString label = text.substring(0, 1);
  label.append(rest);
  return label;
}

#endif  // STATISTICS_BUCKETS_H
