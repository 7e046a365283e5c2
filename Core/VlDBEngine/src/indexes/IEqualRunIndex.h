// The engine's own look-up of the entries of one key in its B-tree
// indexes (BTree.h, dbtFindEqualRun): where the two finds of a run's ends
// descend the tree twice, an exact look-up mostly descends it once. The
// string and 32-bit integer B-tree indexes answer these interfaces beside
// their public ones; an index that does not is searched by its two finds.
//
// findEqualRun: *first, the position of the first entry whose key is not
// below the key; *last, that of the last entry whose key is not above it
// (*first - 1 when no entry has the key); *lastID, the record ID at *last
// when the run is not empty. Results: 0, or kcomFailure with the error
// recorded.

#ifndef I_EQUAL_RUN_INDEX_H
#define I_EQUAL_RUN_INDEX_H

#include "CXString.h"
#include "IUnknown.h"
#include "OrvanTypes.h"

// {02B03665-59A7-44D9-9DB6-410B363A5C76}
inline constexpr _GUID IID_IStringEqualRun = {
    0x02B03665, 0x59A7, 0x44D9, {0x9D, 0xB6, 0x41, 0x0B, 0x36, 0x3A, 0x5C, 0x76}};
// {05613201-2F31-4987-BBBE-A4FED77796ED}
inline constexpr _GUID IID_IIntegerEqualRun = {
    0x05613201, 0x2F31, 0x4987, {0xBB, 0xBE, 0xA4, 0xFE, 0xD7, 0x77, 0x96, 0xED}};

class IStringEqualRun : public IUnknown {
 public:
  virtual tResultCode findEqualRun(const CXString& text, int* first, int* last, int* lastID) = 0;

 protected:
  ~IStringEqualRun() = default;
};

class IIntegerEqualRun : public IUnknown {
 public:
  virtual tResultCode findEqualRun(u32 key, int* first, int* last, int* lastID) = 0;

 protected:
  ~IIntegerEqualRun() = default;
};

#endif  // I_EQUAL_RUN_INDEX_H
