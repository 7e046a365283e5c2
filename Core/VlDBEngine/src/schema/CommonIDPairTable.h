// CCommonIDPairTable: what every relation table has, whatever keeps its
// pairs (IIDPairTable.h): the interface part IIDPairTable beside the parts
// of a table without records (RecordlessTable.h: ITablePrivate,
// IUpdateSource with the closing notice). A relation table is the master
// table's table of type 3; its pairs and maintenance are the storage's
// (VleIDPairTable.h).
//
// The pair operations take no lock: callers hold the catalog's lock, as
// IIDPairTable.h says. Operations return 1 on success and 0 with the error
// raised; on a closed table every pair operation raises 8026.

#ifndef COMMON_ID_PAIR_TABLE_H
#define COMMON_ID_PAIR_TABLE_H

#include "IIDPairTable.h"
#include "schema/RecordlessTable.h"

class CCommonIDPairTable : public CRecordlessTable {
 public:
  using CRecordlessTable::CRecordlessTable;
  ~CCommonIDPairTable() override;

  virtual int countEntries(int* count) = 0;
  virtual int putPair(int left, int right) = 0;
  virtual int removePair(int left, int right) = 0;
  virtual int removeLeft(int left) = 0;
  virtual int removeRight(int right) = 0;
  virtual int getByLeftID(int left, IIDList** rights) = 0;
  virtual int getByRightID(int right, IIDList** lefts) = 0;
  virtual int putByLeftID(int left, IIDList* rights) = 0;
  virtual int putByRightID(IIDList* lefts, int right) = 0;

#define CCOMMONIDPAIRTABLE_DECLARE_PART_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(IIDPairTable, IIDPairTable)
  IIDPAIRTABLE_OPERATIONS(CCOMMONIDPAIRTABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IIDPairTable)
#undef CCOMMONIDPAIRTABLE_DECLARE_PART_OPERATION
};

#endif  // COMMON_ID_PAIR_TABLE_H
