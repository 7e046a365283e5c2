// CLongIntegerIndex: the sorted-array index of 64-bit keys
// (SortedArrayIndex.h, doc/sorted_array_indexes.md), with the magic 'Iidx'
// and 16-byte entries, the last of every page continuing on the next. It
// is the 64-bit index of catalogs below format version 12.
//
// Keys always compare as unsigned 64-bit numbers: getCompareUnsigned
// answers 1 and setCompareUnsigned is accepted and ignored. It answers
// ILongIntegerIndex (ILongIntegerIndex.h) only; iterator raises 8033.
// Results: 1 on success, 0 with the error raised (see SortedArrayIndex.h).

#ifndef LONG_INTEGER_INDEX_H
#define LONG_INTEGER_INDEX_H

#include "ILongIntegerIndex.h"
#include "indexes/SortedArrayIndex.h"

struct tLongIntegerIndexKeys {
  typedef u64 Key;
  typedef tLongIntegerIndexEntry Entry;
  typedef ILongIntegerIndex Interface;
  typedef tLongIntegerIndexEnumProc EnumProc;
  static constexpr unsigned kEntryBytes = 16;
  static constexpr u32 kMagic = 0x49696478;  // 'Iidx'
  static int compareKeys(u64 a, u64 b) { return a < b ? -1 : a > b ? 1 : 0; }
};

class CLongIntegerIndex : public CSortedArrayIndex<tLongIntegerIndexKeys> {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // An unbound index, with one reference for the caller.
  CLongIntegerIndex() = default;

  int getCompareUnsigned(int* compareUnsigned) {
    *compareUnsigned = 1;
    return 1;
  }
  int setCompareUnsigned(int) { return 1; }
  // Appends to `target` the first entry of every record that `ids` holds
  // and takes those IDs out of `ids`.
  int partialCopy(IIDList* ids, ILongIntegerIndex* target) { return partialCopyFirstEntries(ids, target); }
  int iterator(IIndexIterator** result);

#define CLONGINTEGERINDEX_DECLARE_PART_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(ILongIntegerIndex, ILongIntegerIndex)
  ILONGINTEGERINDEX_OPERATIONS(CLONGINTEGERINDEX_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ILongIntegerIndex)
#undef CLONGINTEGERINDEX_DECLARE_PART_OPERATION
};

#endif  // LONG_INTEGER_INDEX_H
