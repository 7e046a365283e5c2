// CItemListenerRecordProviderImpl: the records that an item event of a
// collection offers its listeners. It lives on the stack of the operation
// that fires the event; a record it was not given is read from the table
// on first demand, with all its fields.

#ifndef ITEM_LISTENER_RECORD_PROVIDER_H
#define ITEM_LISTENER_RECORD_PROVIDER_H

#include "CInterfacePtr.h"
#include "IRecord.h"
#include "ITable.h"
#include "intf_IItemListener.h"

class CItemListenerRecordProviderImpl : public CItemListenerRecordProvider {
 public:
  // A record ID of kNoRecord offers no record at all.
  static constexpr int32 kNoRecord = -2;

  CItemListenerRecordProviderImpl(ITableBrowsing* table, int32 recordID, IRecord* oldRecord, IRecord* newRecord)
      : m_table(table), m_recordID(recordID), m_oldRecord(oldRecord), m_newRecord(newRecord) {}

  // Hand out the record with one reference; 0 when there is none.
  int getOldRecord(IRecord** record) override { return handOut(m_oldRecord, record); }
  int getNewRecord(IRecord** record) override { return handOut(m_newRecord, record); }

 private:
  int handOut(CInterfacePtr<IRecord>& held, IRecord** record);

  CInterfacePtr<ITableBrowsing> m_table;
  int32 m_recordID;
  CInterfacePtr<IRecord> m_oldRecord;
  CInterfacePtr<IRecord> m_newRecord;
};

#endif  // ITEM_LISTENER_RECORD_PROVIDER_H
