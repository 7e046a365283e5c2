// CRealIndex: the sorted-array index of double keys (SortedArrayIndex.h,
// doc/sorted_array_indexes.md), with the magic 'eidx' and 16-byte entries,
// the last of every page continuing on the next. Real-number fields use it
// in catalogs of every format version, and the engine's temporary file
// makes its temporary real indexes of it.
//
// Keys compare as numbers, so -0.0 and 0.0 are one key. Keys that are not
// numbers (NaN, whatever their sign and payload) are one key too, above
// every number, positive infinity included: insertion and every find use
// this one order, so NaN entries are placed, found and removed like any
// other. It answers IRealIndex (IRealIndex.h) only; its iterator is a
// CRealIndexIterator (RealIndexIterator.h). Results: 1 on success, 0 with
// the error raised (see SortedArrayIndex.h).

#ifndef REAL_INDEX_H
#define REAL_INDEX_H

#include <cmath>

#include "IRealIndex.h"
#include "indexes/SortedArrayIndex.h"

struct tRealIndexKeys {
  typedef double Key;
  typedef tRealIndexEntry Entry;
  typedef IRealIndex Interface;
  typedef tRealIndexEnumProc EnumProc;
  static constexpr unsigned kEntryBytes = 16;
  static constexpr u32 kMagic = 0x65696478;  // 'eidx'
  static int compareKeys(double a, double b) {
    const bool aNaN = std::isnan(a), bNaN = std::isnan(b);
    if (aNaN || bNaN) return int(aNaN) - int(bNaN);
    return a < b ? -1 : a > b ? 1 : 0;
  }
};

class CRealIndex : public CSortedArrayIndex<tRealIndexKeys> {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // An unbound index, with one reference for the caller.
  CRealIndex() = default;

  // Appends to `target` the first entry of every record that `ids` holds
  // and takes those IDs out of `ids`.
  int partialCopy(IIDList* ids, IRealIndex* target) { return partialCopyFirstEntries(ids, target); }
  // A new iterator over the entries there are now (1000 without memory).
  int iterator(IIndexIterator** result);

#define CREALINDEX_DECLARE_PART_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(IRealIndex, IRealIndex)
  IREALINDEX_OPERATIONS(CREALINDEX_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IRealIndex)
#undef CREALINDEX_DECLARE_PART_OPERATION
};

#endif  // REAL_INDEX_H
