// The records of a collection's item event (ItemListenerRecordProvider.h).

#include "tables/ItemListenerRecordProvider.h"

int CItemListenerRecordProviderImpl::handOut(CInterfacePtr<IRecord>& held, IRecord** record) {
  *record = nullptr;
  if (m_recordID == kNoRecord) return 0;
  if (!held && (!m_table || comFailed(m_table->getRecord(m_recordID, nullptr, &held)) || !held)) return 0;
  *record = CInterfacePtr<IRecord>(held).detach();
  return 1;
}
