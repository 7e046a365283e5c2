// ITableClient: one record table of an open catalog as a client holds it,
// alike for a table of a served catalog and one of a catalog opened in the
// caller's own process (IDatabaseClient::getTable).
//
// Every operation returns 0 on success and 0x80000008 on failure, with the
// error on the calling thread; returned interfaces carry one reference for
// the caller. An implementation also answers IUpdateSource with channels of
// IClosingListener, ITableLayoutListener and ITableItemsListener.

#ifndef I_TABLE_CLIENT_H
#define I_TABLE_CLIENT_H

#include "CStdSet.h"
#include "IUnknown.h"

class IPack;
class IQuery;
class IRecord;

// {90E528F4-A7A3-4A1E-84D5-A6208702C3CF}
inline constexpr _GUID IID_ITableClient = {
    0x90E528F4, 0xA7A3, 0x4A1E, {0x84, 0xD5, 0xA6, 0x20, 0x87, 0x02, 0xC3, 0xCF}};

class ITableClient : public IUnknown {
 public:
  // 1 while the table is open and reachable, 0 after it closed.
  virtual tResultCode isValid(int* valid) = 0;
  // Host item -2 counts every record, any other value the records of that
  // host item.
  virtual tResultCode countRecords(int hostID, unsigned int* count) = 0;
  // The record with the values of the listed fields (all fields for an
  // empty set).
  virtual tResultCode getRecord(int recordID, const CStdSet<unsigned int>& fieldIDs, IRecord** record) = 0;
  // Stores a new record; `added` (may be null) receives the stored record
  // with its new ID.
  virtual tResultCode addRecord(IRecord* record, IRecord** added) = 0;
  // Stores a new record unless `guard` finds records that `examined` does
  // not hold: then nothing is stored, `found` (emptied first) receives
  // their IDs and `added` (may be null) stays null. The search and the add
  // are one step against every other guarded add of the table, from
  // whichever client, so that of two clients that looked for a record of
  // the same asset and found none only one stores it.
  virtual tResultCode addRecordUnlessFound(IRecord* record, IQuery* guard, const CStdSet<int>& examined,
                                           IRecord** added, CStdSet<int>* found) = 0;
  // Stores the values of `record` into the record of its ID; `updated`
  // (may be null) receives the stored record.
  virtual tResultCode updateRecord(IRecord* record, IRecord** updated) = 0;
  virtual tResultCode updateRecordsByQuery(IQuery* query, IRecord* values) = 0;
  virtual tResultCode deleteRecord(int recordID) = 0;
  virtual tResultCode deleteRecordsByQuery(IQuery* query) = 0;
  // All field definitions: a record pack keyed by field ID.
  virtual tResultCode getAllFieldDefinitions(IPack** definitions) = 0;
  virtual tResultCode getFieldDefinition(unsigned int fieldID, IPack** definition) = 0;
  // Recomputes the formula fields of one record; a non-zero flag also sets
  // its modification date.
  virtual tResultCode updateFormulaFields(int recordID, const CStdSet<unsigned int>& fieldIDs,
                                          int updateModificationDate) = 0;

 protected:
  ~ITableClient() = default;
};

#endif  // I_TABLE_CLIENT_H
