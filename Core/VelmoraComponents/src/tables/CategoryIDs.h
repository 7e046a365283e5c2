// The category assignments of a record as the servers move them: read from
// and written to the record's categories entry (field 0xFFFFFFFF, a binary
// value of big-endian 32-bit IDs), and filtered by the categories the
// user of the calling thread's session may access (the session context
// holds that collection per catalog ID). A restricted user neither sees
// nor loses the assignments outside his view.
//
// Unlike the engine's own reader of the entry, writing no IDs marks the
// entry undefined instead of deleting it: a record that crosses the wire
// then says "no categories" rather than "categories not touched".
//
// All return 1, or 0 with the error of the failing step recorded. Without
// the collection of accessible categories in the session context the four
// filters and tests fail.

#ifndef CATEGORY_IDS_H
#define CATEGORY_IDS_H

#include <vector>

#include "CStdSet.h"
#include "IRecord.h"
#include "ITable.h"

class CCategoryIDs {
 public:
  // The record's assignments in stored order; an undefined or absent
  // entry reads as none.
  int initializeFromRecord(IRecord* record);
  int putToRecord(IRecord* record) const;

  static int getCategoryIDs(IRecord* record, CStdSet<int>* ids);
  // Writes the IDs in ascending order.
  static int putCategoryIDs(const CStdSet<int>& ids, IRecord* record);

 private:
  std::vector<int> m_ids;
};

// Before a record leaves the server: drops the assignments the user cannot
// access.
int removeInaccessibleAssignedCategories(int catalogID, IRecord* record);
// Before a client's record overwrites the stored record `recordID`: adds
// back the stored assignments the user cannot access; an update that does
// not name categories keeps all stored ones.
int addInaccessibleAssignedCategories(int catalogID, ITable* table, int recordID, IRecord* record);
// Whether the user may use the category as a parent / may change it; 0
// also when that cannot be told.
int isCategoryAllowedAsParent(int catalogID, int categoryID);
int isCategoryAccessible(int catalogID, int categoryID);

#endif  // CATEGORY_IDS_H
