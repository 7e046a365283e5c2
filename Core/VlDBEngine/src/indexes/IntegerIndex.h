// CIntegerIndex: the sorted-array index of 32-bit keys (SortedArrayIndex.h,
// doc/sorted_array_indexes.md), with the magic 'iidx' and 8-byte entries
// that never straddle a page. It is the integer index of catalogs below
// format version 12 and the key index of the relation tables in every
// catalog, for which it adds bulk changes: every entry of one key, one
// record ID under many keys, and the repair and check of the order.
//
// Keys always compare as unsigned numbers; setCompareUnsigned is accepted
// and ignored. It answers IIntegerIndex (IIntegerIndex.h) only; iterator
// raises 8033. Results: 1 on success, 0 with the error raised (see
// SortedArrayIndex.h); 8000 when a key list does not deliver what it
// announced.

#ifndef INTEGER_INDEX_H
#define INTEGER_INDEX_H

#include "IIntegerIndex.h"
#include "indexes/SortedArrayIndex.h"

struct tIntegerIndexKeys {
  typedef u32 Key;
  typedef tIntegerIndexEntry Entry;
  typedef IIntegerIndex Interface;
  typedef tIntegerIndexEnumProc EnumProc;
  static constexpr unsigned kEntryBytes = 8;
  static constexpr u32 kMagic = 0x69696478;  // 'iidx'
  static int compareKeys(u32 a, u32 b) { return a < b ? -1 : a > b ? 1 : 0; }
};

class CIntegerIndex : public CSortedArrayIndex<tIntegerIndexKeys> {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // An unbound index, with one reference for the caller.
  CIntegerIndex() = default;

  int setCompareUnsigned(int) { return 1; }
  // Appends to `target` the entries whose record IDs `ids` holds, in
  // order, and takes those IDs out of `ids` (which must answer
  // IIDListExtension: 8016 otherwise). Entries of one record that fall
  // into one block of 1024 are all copied; later ones are not.
  int partialCopy(IIDList* ids, IIntegerIndex* target);
  // Removes every entry of `key`; `removed` (may be null) receives their
  // record IDs.
  int deleteByKey(u32 key, IIDList* removed);
  // Removes the entries of `value` from the first to the last key of
  // `keys` (in key order), also under keys between them that `keys` does
  // not hold.
  int deleteKeysAndSingleValue(IIDList* keys, int value);
  // Adds (key, value) for every key of `keys`, in one pass over the pages
  // for each run of keys that fits in less than a page; pairs already
  // there are left alone.
  int addKeysAndSingleValue(IIDList* keys, int value);
  // Restores strictly ascending order in place: misplaced entries are
  // inserted where they belong, repeated ones dropped.
  int repair();
  // Fails, without an error of its own, when the entries do not ascend
  // strictly.
  int checkConsistency();
  int iterator(IIndexIterator** result);

#define CINTEGERINDEX_DECLARE_PART_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(IIntegerIndex, IIntegerIndex)
  IINTEGERINDEX_OPERATIONS(CINTEGERINDEX_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IIntegerIndex)
#undef CINTEGERINDEX_DECLARE_PART_OPERATION

 private:
  // Adds (key, value) for the `n` ascending distinct `keys`, in halves
  // until a half's entries fit in less than a page.
  int addSortedKeys(const u32* keys, u32 n, int value);
  // One pass over the pages that places fewer keys than a page holds.
  int addKeysInOnePass(const u32* keys, u32 n, int value);
};

#endif  // INTEGER_INDEX_H
