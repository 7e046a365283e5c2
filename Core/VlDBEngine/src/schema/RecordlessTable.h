// CRecordlessTable: what the table kinds without records share, the
// string-list tables (StringListTable.h) and the relation tables
// (CommonIDPairTable.h). It answers ITablePrivate, whose record operations
// it refuses (8033) and whose compression has nothing to do, and
// IUpdateSource with the closing channel: the closing listeners hear
// hasClosed with the catalog's ID when the table closes. A kind with more
// channels lists them in its own channel table and registers through it.
//
// Operations return 1 on success and 0 with the error raised.

#ifndef RECORDLESS_TABLE_H
#define RECORDLESS_TABLE_H

#include "tables/AbstractTable.h"
#include "ClosingListener.h"
#include "ITable.h"
#include "database/VleDatabase.h"
#include "intf_IUpdateSource.h"

class CRecordlessTable : public CAbstractTable {
 public:
  // Keeps the database without a reference.
  CRecordlessTable(CVleDatabase* database, IMasterTable* master);
  ~CRecordlessTable() override;

  int sendCloseMessage() override;
  // `hostItemID` is not used.
  virtual int countRecords_alreadyLocked(int hostItemID, unsigned* count) = 0;
  virtual int repair_alreadyLocked(IProgress* progress, int* canceled) = 0;
  // Nothing to compress: succeeds, and would reclaim 0 bytes.
  int compress_alreadyLocked(IProgress* progress, int* canceled);
  int compressionWouldReclaim_alreadyLocked(u64* bytes);
  // The record operations: 8033.
  int addRecord_func_alreadyLocked(IRecord* record, int* newID);
  int updateRecord_func_alreadyLocked(int id, IRecord* changes);
  int deleteRecord_func_alreadyLocked(int id);
  int getIndexing_alreadyLocked(unsigned fieldID, unsigned* flags);
  int addRecord_func_alreadyLocked(int id, IRecord* record);
  int getRecord_alreadyLocked(int id, IIDList* fields, IRecord** record, int searchInProgress);

  // The closing channel takes IClosingListener; other interfaces register
  // nothing and succeed.
  virtual int registerUpdateInterface(const _GUID& iid, IUnknown* listener);
  virtual int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener);

#define CRECORDLESSTABLE_DECLARE_PART_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(ITablePrivate, ITablePrivate)
  ITABLEPRIVATE_OPERATIONS(CRECORDLESSTABLE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ITablePrivate)
  ORVAN_BEGIN_INTERFACE_PART(IUpdateSource, IUpdateSource)
  tResultCode registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  tResultCode unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  ORVAN_END_INTERFACE_PART(IUpdateSource)
#undef CRECORDLESSTABLE_DECLARE_PART_OPERATION

 protected:
  CUpdateSourceClosing<CRecordlessTable> m_closing;

 private:
  CVleDatabase* const m_database;

  static long long g_UpdateSourceList[];
};

#endif  // RECORDLESS_TABLE_H
