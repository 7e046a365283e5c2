// CBTreeRealIndex: the B-tree index of double keys (IRealIndex.h). No
// index kind selects it (real-number fields use the sorted-array real
// index); it is kept for structures that ask for a B-tree of reals.
//
// A key is stored as the 64 bits of the double with only the sign bit
// inverted, big-endian. That order is part of the stored form: -0.0 first,
// then the negative values by increasing magnitude (-0.5, -1.0, -2.0, then
// negative infinity and the negative NaNs), then +0.0 and the positive
// values ascending, then positive infinity and the positive NaNs. Finds on
// non-negative keys therefore behave numerically. Every key comes back with
// all its bits, NaN payloads and the sign of zero included. Also answers
// IAdvancedIndex.

#ifndef BTREE_REAL_INDEX_H
#define BTREE_REAL_INDEX_H

#include <bit>

#include "indexes/BTreeKeyIndex.h"
#include "COrvanTarget.h"
#include "IRealIndex.h"

struct tBTreeRealKeys {
  typedef double tKey;
  typedef tRealIndexEntry tEntry;
  typedef IRealIndex tInterface;
  typedef tRealIndexEnumProc tEnumProc;
  static constexpr unsigned kKeyBytes = 8;
  static constexpr int kBatch = 128;
  static constexpr u64 kSignBit = 0x8000000000000000ull;

  static void encode(double key, int, unsigned char* bytes) {
    putBigEndian(std::bit_cast<u64>(key) ^ kSignBit, kKeyBytes, bytes);
  }
  static double decode(const unsigned char* bytes, int) {
    return std::bit_cast<double>(getBigEndian(bytes, kKeyBytes) ^ kSignBit);
  }
  static u32 keyType(int) { return kAnyIndexKeyReal; }
  static void setAnyKey(double key, tAnyIndexKey* any) { any->realKey = key; }
  static int sameKeyForm(IRealIndex*, int, int* same) {
    *same = 1;
    return 1;
  }
};

class CBTreeRealIndex : public COrvanTarget, public CBTreeKeyIndex<tBTreeRealKeys> {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // An unbound index, with one reference for the caller.
  CBTreeRealIndex() = default;
  // Removes the logical file when asked to, then destroys the index.
  void OnFinalRelease() override;

#define CBTREEREALINDEX_DECLARE_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(IRealIndex, IRealIndex)
  IREALINDEX_OPERATIONS(CBTREEREALINDEX_DECLARE_OPERATION)
  ORVAN_END_INTERFACE_PART(IRealIndex)
  ORVAN_BEGIN_INTERFACE_PART(IAdvancedIndex, IAdvancedIndex)
  IADVANCEDINDEX_OPERATIONS(CBTREEREALINDEX_DECLARE_OPERATION)
  ORVAN_END_INTERFACE_PART(IAdvancedIndex)
#undef CBTREEREALINDEX_DECLARE_OPERATION

 protected:
  COrvanTarget* componentObject() override { return this; }
};

#endif  // BTREE_REAL_INDEX_H
