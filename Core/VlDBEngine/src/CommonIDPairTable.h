// CCommonIDPairTable: what every relation table has, whatever keeps its
// pairs (IIDPairTable.h): the interface parts IIDPairTable, ITablePrivate
// and IUpdateSource, the closing notice, and the record operations of
// ITablePrivate, which a relation table does not have (8033). A relation
// table is the master table's table of type 3; its pairs and maintenance
// are the storage's (VleIDPairTable.h).
//
// The pair operations take no lock: callers hold the catalog's lock, as
// IIDPairTable.h says. Operations return 1 on success and 0 with the error
// raised; on a closed table every pair operation raises 8026.

#ifndef COMMON_ID_PAIR_TABLE_H
#define COMMON_ID_PAIR_TABLE_H

#include "AbstractTable.h"
#include "ClosingListener.h"
#include "IIDPairTable.h"
#include "ITable.h"
#include "VleDatabase.h"
#include "intf_IUpdateSource.h"

class CCommonIDPairTable : public CAbstractTable {
 public:
  // Keeps the database without a reference.
  CCommonIDPairTable(CVleDatabase* database, IMasterTable* master);
  ~CCommonIDPairTable() override;

  int sendCloseMessage() override;
  virtual int countEntries(int* count) = 0;
  virtual int putPair(int left, int right) = 0;
  virtual int removePair(int left, int right) = 0;
  virtual int removeLeft(int left) = 0;
  virtual int removeRight(int right) = 0;
  virtual int getByLeftID(int left, IIDList** rights) = 0;
  virtual int getByRightID(int right, IIDList** lefts) = 0;
  virtual int putByLeftID(int left, IIDList* rights) = 0;
  virtual int putByRightID(IIDList* lefts, int right) = 0;
  // The number of pairs; `hostItemID` is not used.
  virtual int countRecords_alreadyLocked(int hostItemID, unsigned* count) = 0;
  virtual int repair_alreadyLocked(IProgress* progress, int* canceled) = 0;
  virtual int compress_alreadyLocked(IProgress* progress, int* canceled) = 0;
  virtual int compressionWouldReclaim_alreadyLocked(u64* bytes) = 0;
  // The record operations: 8033.
  virtual int addRecord_func_alreadyLocked(IRecord* record, int* newID);
  virtual int updateRecord_func_alreadyLocked(int id, IRecord* changes);
  virtual int deleteRecord_func_alreadyLocked(int id);
  virtual int getIndexing_alreadyLocked(unsigned fieldID, unsigned* flags);
  virtual int addRecord_func_alreadyLocked(int id, IRecord* record);
  virtual int getRecord_alreadyLocked(int id, IIDList* fields, IRecord** record, int searchInProgress);

  // The closing listeners (IClosingListener) register here; other
  // interfaces register nothing and succeed.
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener);
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener);

#define CCOMMONIDPAIRTABLE_DECLARE_PART_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(IIDPairTable, IIDPairTable)
  IIDPAIRTABLE_OPERATIONS(CCOMMONIDPAIRTABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(IIDPairTable)
  ORVAN_BEGIN_INTERFACE_PART(ITablePrivate, ITablePrivate)
  ITABLEPRIVATE_OPERATIONS(CCOMMONIDPAIRTABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ITablePrivate)
  ORVAN_BEGIN_INTERFACE_PART(IUpdateSource, IUpdateSource)
  tResultCode registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  tResultCode unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  ORVAN_END_INTERFACE_PART(IUpdateSource)
#undef CCOMMONIDPAIRTABLE_DECLARE_PART_OPERATION

 protected:
  CVleDatabase* database() const { return m_database; }

 private:
  CVleDatabase* const m_database;
  CUpdateSourceClosing<CCommonIDPairTable> m_closing;

  static long long g_UpdateSourceList[];
};

#endif  // COMMON_ID_PAIR_TABLE_H
