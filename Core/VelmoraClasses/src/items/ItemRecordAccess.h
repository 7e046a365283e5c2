// The item's reads and writes of one field under its lock (CItem.h), for
// the sources of typed field access.

#ifndef VELMORA_CLASSES_ITEM_RECORD_ACCESS_H
#define VELMORA_CLASSES_ITEM_RECORD_ACCESS_H

#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "session/ComponentResult.h"
#include "IRecord.h"

template <class Read>
int CItem::readValue(const _GUID& field, Read read) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return 0;
  u32 id = 0;
  CInterfacePtr<IRecord> record;
  return prepareFieldValue_locked(field) && getFieldShortID_locked(field, &id) && recordHolding_locked(id, &record) &&
         succeeded(read(record, id));
}

template <class Write>
int CItem::writeValue(const _GUID& field, Write write) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return 0;
  u32 id = 0;
  return prepareModification_locked(field, &id) && succeeded(write(m_pending, id));
}

#endif  // VELMORA_CLASSES_ITEM_RECORD_ACCESS_H
