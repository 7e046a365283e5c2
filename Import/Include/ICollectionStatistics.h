// ICollectionStatistics: field statistics of a collection, answered by the
// collection's table for the records that the collection's restriction
// queries (live filter and view permission) admit. Collections of several
// catalogs add up what each catalog's collection answers.
//
// Every operation returns 0 on success and kcomFailure otherwise; the
// thread's error object tells why.

#ifndef I_COLLECTION_STATISTICS_H
#define I_COLLECTION_STATISTICS_H

#include "CStdVector.h"
#include "ItemFieldStatistics.h"
#include "IUnknown.h"

// {A46DBB41-13EF-465E-BFEA-DEF9FF35ABA8}
inline constexpr _GUID IID_ICollectionStatistics = {
    0xA46DBB41, 0x13EF, 0x465E, {0xBF, 0xEA, 0xDE, 0xF9, 0xFF, 0x35, 0xAB, 0xA8}};

class ICollectionStatistics : public IUnknown {
 public:
  // *count the records with a value of the field; `range` (may be null)
  // receives the smallest and largest value.
  virtual tResultCode getItemFieldValueRange(unsigned fieldID, unsigned* count, tItemFieldStatisticsEntry* range) = 0;
  // Adds to each of the `count` buckets the records whose value lies in it.
  virtual tResultCode addItemFieldStatistics(unsigned fieldID, tItemFieldStatisticsEntry* entries,
                                             unsigned count) = 0;
  // Up to `top` of the most frequent values within `range`.
  virtual tResultCode addTopItemFieldStatistics(unsigned fieldID, unsigned top, tItemFieldStatisticsEntry* range,
                                                CStdVector<tItemFieldStatisticsEntry>* entries) = 0;

 protected:
  ~ICollectionStatistics() = default;
};

#endif  // I_COLLECTION_STATISTICS_H
