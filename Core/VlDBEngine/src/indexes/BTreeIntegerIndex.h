// CBTreeIntegerIndex: the B-tree index of 32-bit keys (IIntegerIndex.h),
// the integer index of catalogs from format version 12 on. A key is stored
// as its four bytes big-endian, in signed mode with the sign bit inverted
// first, so that the bytes order as the numbers do: signed -1, 0, 1 are
// 7F FF FF FF, 80 00 00 00, 80 00 00 01. The mode is not stored; the owner
// sets it after every open or create. Also answers IAdvancedIndex,
// IIntegerEqualRun and IIndexRecordIDs (IIndexRecordIDs.h).

#ifndef BTREE_INTEGER_INDEX_H
#define BTREE_INTEGER_INDEX_H

#include "indexes/BTreeKeyIndex.h"
#include "COrvanTarget.h"
#include "IIntegerIndex.h"
#include "indexes/IEqualRunIndex.h"
#include "indexes/IIndexRecordIDs.h"

struct tBTreeIntegerKeys {
  typedef u32 tKey;
  typedef tIntegerIndexEntry tEntry;
  typedef IIntegerIndex tInterface;
  typedef tIntegerIndexEnumProc tEnumProc;
  static constexpr unsigned kKeyBytes = 4;
  static constexpr int kBatch = 256;

  static void encode(u32 key, int compareUnsigned, unsigned char* bytes) {
    putBigEndian(compareUnsigned ? key : key ^ 0x80000000u, kKeyBytes, bytes);
  }
  static u32 decode(const unsigned char* bytes, int compareUnsigned) {
    const u32 stored = u32(getBigEndian(bytes, kKeyBytes));
    return compareUnsigned ? stored : stored ^ 0x80000000u;
  }
  static u32 keyType(int compareUnsigned) { return compareUnsigned ? kAnyIndexKeyUnsigned32 : kAnyIndexKeySigned32; }
  static void setAnyKey(u32 key, tAnyIndexKey* any) { any->integerKey = key; }
  // The interface does not tell the source's mode: the owner keeps one mode
  // for the indexes of one field.
  static int sameKeyForm(IIntegerIndex*, int, int* same) {
    *same = 1;
    return 1;
  }
};

class CBTreeIntegerIndex : public COrvanTarget, public CBTreeKeyIndex<tBTreeIntegerKeys> {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // An unbound index in unsigned mode, with one reference for the caller.
  CBTreeIntegerIndex() = default;
  // Removes the logical file when asked to, then destroys the index.
  void OnFinalRelease() override;

  // Removes every entry with the key; `unused` is not read.
  int deleteByKey(u32 key, IIDList* unused);
  // Removes, or adds, the pair (key, recordID) for every key that `keys`
  // holds, in its order; stops at the first failure.
  int deleteKeysAndSingleValue(IIDList* keys, int recordID);
  int addKeysAndSingleValue(IIDList* keys, int recordID);
  // Nothing to repair or check beyond what every operation checks.
  int repair() { return 1; }
  int checkConsistency() { return writeHeld() && dbtCheckConsistency(&m_tree); }

#define CBTREEINTEGERINDEX_DECLARE_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(IIntegerIndex, IIntegerIndex)
  IINTEGERINDEX_OPERATIONS(CBTREEINTEGERINDEX_DECLARE_OPERATION)
  ORVAN_END_INTERFACE_PART(IIntegerIndex)
  ORVAN_BEGIN_INTERFACE_PART(IAdvancedIndex, IAdvancedIndex)
  IADVANCEDINDEX_OPERATIONS(CBTREEINTEGERINDEX_DECLARE_OPERATION)
  ORVAN_END_INTERFACE_PART(IAdvancedIndex)
  ORVAN_BEGIN_INTERFACE_PART(IIntegerEqualRun, IIntegerEqualRun)
  tResultCode findEqualRun(u32 key, int* first, int* last, int* lastID) override;
  ORVAN_END_INTERFACE_PART(IIntegerEqualRun)
  ORVAN_BEGIN_INTERFACE_PART(IIndexRecordIDs, IIndexRecordIDs)
  tResultCode getRecordIDsUnordered(std::vector<int>* ids, int* complete) override;
  ORVAN_END_INTERFACE_PART(IIndexRecordIDs)
#undef CBTREEINTEGERINDEX_DECLARE_OPERATION

 protected:
  COrvanTarget* componentObject() override { return this; }

 private:
  // Adds (`add` 1) or deletes the pair of each key of `keys`.
  int forEachKey(IIDList* keys, int recordID, int add);
};

#endif  // BTREE_INTEGER_INDEX_H
