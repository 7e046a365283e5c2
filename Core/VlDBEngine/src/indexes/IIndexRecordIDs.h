// The engine's own read of the record IDs of every entry of one of its
// B-tree indexes, in no particular order (BTree.h,
// dbtGetValuesInPageOrder): the tree's pages are read once each, in file
// order, where a walk in key order reads a page again for every leaf of it
// once the tree is larger than the page cache. A sort asks it for the
// records that have no entry. The string and 32-bit integer B-tree
// indexes answer it beside their public interfaces; an index that does not
// is read in key order.
//
// getRecordIDsUnordered: *ids, one record ID per entry; *complete 0 when
// the index could not be read so (its leaves do not add up to its count),
// for the caller to read it in key order. Results: 0, or kcomFailure with
// the error recorded.

#ifndef I_INDEX_RECORD_IDS_H
#define I_INDEX_RECORD_IDS_H

#include <vector>

#include "IUnknown.h"
#include "OrvanTypes.h"

// {DDB55E38-CBE5-4AB4-8428-67421C0929CF}
inline constexpr _GUID IID_IIndexRecordIDs = {
    0xDDB55E38, 0xCBE5, 0x4AB4, {0x84, 0x28, 0x67, 0x42, 0x1C, 0x09, 0x29, 0xCF}};

class IIndexRecordIDs : public IUnknown {
 public:
  virtual tResultCode getRecordIDsUnordered(std::vector<int>* ids, int* complete) = 0;

 protected:
  ~IIndexRecordIDs() = default;
};

#endif  // I_INDEX_RECORD_IDS_H
