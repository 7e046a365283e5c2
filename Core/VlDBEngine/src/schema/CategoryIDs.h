// CCategoryIDs: the category IDs of one record's assignment, in the order
// read, moved between the record's categories field (a binary entry of
// big-endian 32-bit IDs, absent when there are none), ID lists and sets.
// A plain value object, empty after construction. Operations return 1 on
// success and 0 with the error raised.

#ifndef CATEGORY_IDS_H
#define CATEGORY_IDS_H

#include <vector>

#include "CStdSet.h"
#include "IIDList.h"
#include "IRecord.h"

class CCategoryIDs {
 public:
  // The record's categories field; none makes the array empty.
  int initializeFromRecord(IRecord* record);
  // Every ID of the list in list order; a null list fails.
  int initializeFromIDList(IIDList* list);
  // Adds the IDs to the list, last to first; a null list fails.
  int addToIDList(IIDList* list) const;
  // Writes the categories field, or deletes it when there are no IDs.
  int putToRecord(IRecord* record) const;
  // Drops the IDs that `existing` lacks. When some were dropped, the array
  // becomes the remaining IDs ascending without duplicates and *removed 1;
  // else it stays as it was and *removed is 0. A null list fails.
  int removeAllThatNotExistInIDList(IIDList* existing, int* removed);
  // Replaces the set's content with the IDs.
  int getIDs(CStdSet<int>* ids) const;

  const std::vector<int>& ids() const { return m_ids; }

 private:
  std::vector<int> m_ids;
};

#endif  // CATEGORY_IDS_H
