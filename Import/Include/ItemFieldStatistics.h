// tItemFieldStatisticsEntry: one value bucket of a field's statistics, as
// the record tables fill it (ITableServer, ITable.h) and the statistics of
// collections pass it on. The caller sets the bucket's bounds and label;
// the table adds to its item count and, for text buckets, notes the
// smallest and largest texts it met.

#ifndef ITEM_FIELD_STATISTICS_H
#define ITEM_FIELD_STATISTICS_H

#include "CXString.h"
#include "OrvanTypes.h"

// A bound or value of a bucket, read by the field's index type: a signed or
// unsigned integer (32-bit values zero- or sign-extended), or a double.
union tItemFieldStatisticsNumber {
  int64 integer;
  u64 unsignedInteger;
  double real;
};

struct tItemFieldStatisticsEntry {
  // The label of the bucket, the caller's.
  CXString displayText;
  // The records in the bucket.
  u32 itemCount = 0;
  // The caller's flag; the top values leave it 0.
  u32 flag = 0;
  // The lower and upper bound, or the smallest and largest value.
  tItemFieldStatisticsNumber numericMinimum{};
  tItemFieldStatisticsNumber numericMaximum{};
  // The bounds of a text bucket; the smallest and largest value texts of a
  // range; the value text of a top value.
  CXString textMinimum;
  CXString textMaximum;
  // The smallest and largest value texts met in a text bucket.
  CXString firstTextFound;
  CXString lastTextFound;
};

#endif  // ITEM_FIELD_STATISTICS_H
