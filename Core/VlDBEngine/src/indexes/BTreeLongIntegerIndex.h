// CBTreeLongIntegerIndex: the B-tree index of 64-bit keys
// (ILongIntegerIndex.h), the 64-bit index of catalogs from format version
// 12 on. A key is stored as its eight bytes big-endian, in signed mode with
// the sign bit inverted first; finds and the iterator give back all 64
// bits. The mode is not stored; the owner sets it after every open or
// create. Also answers IAdvancedIndex.

#ifndef BTREE_LONG_INTEGER_INDEX_H
#define BTREE_LONG_INTEGER_INDEX_H

#include "indexes/BTreeKeyIndex.h"
#include "COrvanTarget.h"
#include "ILongIntegerIndex.h"

struct tBTreeLongIntegerKeys {
  typedef u64 tKey;
  typedef tLongIntegerIndexEntry tEntry;
  typedef ILongIntegerIndex tInterface;
  typedef tLongIntegerIndexEnumProc tEnumProc;
  static constexpr unsigned kKeyBytes = 8;
  static constexpr int kBatch = 128;
  static constexpr u64 kSignBit = 0x8000000000000000ull;

  static void encode(u64 key, int compareUnsigned, unsigned char* bytes) {
    putBigEndian(compareUnsigned ? key : key ^ kSignBit, kKeyBytes, bytes);
  }
  static u64 decode(const unsigned char* bytes, int compareUnsigned) {
    const u64 stored = getBigEndian(bytes, kKeyBytes);
    return compareUnsigned ? stored : stored ^ kSignBit;
  }
  static u32 keyType(int compareUnsigned) { return compareUnsigned ? kAnyIndexKeyUnsigned64 : kAnyIndexKeySigned64; }
  static void setAnyKey(u64 key, tAnyIndexKey* any) { any->longKey = key; }
  // Pages of a source in the other mode hold keys encoded the other way.
  static int sameKeyForm(ILongIntegerIndex* source, int compareUnsigned, int* same) {
    int sourceUnsigned = 0;
    if (comFailed(source->getCompareUnsigned(&sourceUnsigned))) return 0;
    *same = (sourceUnsigned ? 1 : 0) == compareUnsigned;
    return 1;
  }
};

class CBTreeLongIntegerIndex : public COrvanTarget, public CBTreeKeyIndex<tBTreeLongIntegerKeys> {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // An unbound index in unsigned mode, with one reference for the caller.
  CBTreeLongIntegerIndex() = default;
  // Removes the logical file when asked to, then destroys the index.
  void OnFinalRelease() override;

#define CBTREELONGINTEGERINDEX_DECLARE_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(ILongIntegerIndex, ILongIntegerIndex)
  ILONGINTEGERINDEX_OPERATIONS(CBTREELONGINTEGERINDEX_DECLARE_OPERATION)
  ORVAN_END_INTERFACE_PART(ILongIntegerIndex)
  ORVAN_BEGIN_INTERFACE_PART(IAdvancedIndex, IAdvancedIndex)
  IADVANCEDINDEX_OPERATIONS(CBTREELONGINTEGERINDEX_DECLARE_OPERATION)
  ORVAN_END_INTERFACE_PART(IAdvancedIndex)
#undef CBTREELONGINTEGERINDEX_DECLARE_OPERATION

 protected:
  COrvanTarget* componentObject() override { return this; }
};

#endif  // BTREE_LONG_INTEGER_INDEX_H
