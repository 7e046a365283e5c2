// CIntegerIndexStandIn: an integer index (IIntegerIndex.h) that keeps its
// pairs in memory, sorted, and writes them whole into its logical file (a
// count, then the pairs in host order) after every change, so that an index
// reopens with its pairs. Record files use it until the B-tree and
// sorted-array integer indexes are there; it offers what they call (open,
// create, remove, reset, counts, lookups, reads by position, adding and
// deleting pairs) and fails every other operation as not implemented.
//
// Results: 1 on success, 0 with the error raised. No lock.

#ifndef INTEGER_INDEX_STAND_IN_H
#define INTEGER_INDEX_STAND_IN_H

#include <vector>

#include "CAbstractFile.h"
#include "COrvanTarget.h"
#include "IIntegerIndex.h"

class CIntegerIndexStandIn : public COrvanTarget, public CAbstractFile {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // An unbound index, with one reference for the caller.
  CIntegerIndexStandIn();
  ~CIntegerIndexStandIn() override;
  void OnFinalRelease() override;

  int initialWrite() override;
  int initialRead() override;

  int getCount(int* count);
  int findGreaterEqual(u32 key, int* exact, int* position, tIntegerIndexEntry* entry);
  int getKeys(int first, int* count, u32* keys);
  int getValues(int first, int* count, int* recordIDs);
  int addEntry(u32 key, int recordID, int* position);
  int deleteEntry(u32 key, int recordID, int* position);

#define CINTEGERINDEXSTANDIN_DECLARE_PART_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(IIntegerIndex, IIntegerIndex)
  IINTEGERINDEX_OPERATIONS(CINTEGERINDEXSTANDIN_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IIntegerIndex)
#undef CINTEGERINDEXSTANDIN_DECLARE_PART_OPERATION

 private:
  struct tPair {
    u32 key;
    int value;
    bool operator<(const tPair& other) const { return key != other.key ? key < other.key : value < other.value; }
  };
  int requireFile() const;
  int store();
  // The range [first, first + *count) clipped to the pairs.
  int clip(int first, int* count) const;

  std::vector<tPair> m_pairs;
};

#endif  // INTEGER_INDEX_STAND_IN_H
