// The item's permission checks and its permission set (CItem.h). The checks
// go through the user context, which grants everything on local catalogs;
// the permission set lives in the record under its own key as a record
// pack in stream byte order.

#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CPermissions.h"
#include "CUserContext.h"
#include "CXString.h"
#include "session/ComponentResult.h"
#include "IPack.h"
#include "IRecord.h"
#include "comsComponentsFactory.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

constexpr int32 kUnsavedItemID = -1;

// Reads the permission pack of `record`, when it has one, into `pack`.
int readPermissionsPack(IRecord* record, IPack* pack) {
  int has = 0;
  if (!succeeded(record->hasFieldEntry(kRecordEntryPermissions, &has))) return 0;
  if (!has) return 1;
  int size = 0;
  if (!succeeded(record->getBinary(kRecordEntryPermissions, nullptr, &size)) || size < 0) return 0;
  CStdArray<unsigned char> bytes;
  return bytes.initialize(u32(size)) &&
         succeeded(record->getBinary(kRecordEntryPermissions, bytes.elements, &size)) &&
         succeeded(pack->readFromBuffer(bytes.elements, u32(size))) && succeeded(pack->swap(0));
}

}  // namespace

int CItem::checkPermission(const char* name, int line) {
  return CUserContext::hasPermission(this, CXString(name), kHasPermissionRecord, __FILE__, line);
}

int CItem::hasCreatePermission() { return checkPermission("$CreateItem", __LINE__); }

int CItem::hasModifyPermission() {
  int itemID = 0;
  getID(nullptr, &itemID);
  return checkPermission(itemID == kUnsavedItemID ? "$CreateItem" : "$ModifyItem", __LINE__);
}

int CItem::hasModifyAssetReferencePermission() {
  int itemID = 0;
  getID(nullptr, &itemID);
  return checkPermission(itemID == kUnsavedItemID ? "$CreateItem" : "$ModifyItemAssetReference", __LINE__);
}

int CItem::hasDeletePermission() { return checkPermission("$DeleteItem", __LINE__); }

int CItem::hasModifyPermissionsPermission() { return checkPermission("$ModifyItemPermissions", __LINE__); }

int CItem::hasModifyTriggersPermission() { return checkPermission("$ModifyItemTriggers", __LINE__); }

int CItem::hasDeleteAssetPermission() { return checkPermission("$DeleteAssets", __LINE__); }

// Pending changes are not consulted: the set is what the catalog holds.
int CItem::getPermissions(CPermissions* permissions) {
  CInterfacePtr<IPack> pack;
  if (!checkConsistency(nullptr, nullptr) || !succeeded(createRecPackInstance(&pack))) return 0;
  {
    Guard guard(m_lock);
    if (!guard.locked() || !readPermissionsPack(m_loaded, pack)) return 0;
  }
  return permissions->initialize(CXString(), pack);
}

int CItem::writePermissionsPack_locked(CPermissions* permissions) {
  IPack* const pack = permissions->peekIPermissionsPack();
  if (!pack) return 1;
  unsigned size = 0;
  const unsigned char* data = nullptr;
  if (!succeeded(pack->swap(1))) return 0;
  int written = succeeded(pack->getSize(&size)) && succeeded(pack->getPtr(&data));
  if (written) {
    written = succeeded(m_pending->putBinary(kRecordEntryPermissions, const_cast<unsigned char*>(data), int(size)));
    written = succeeded(pack->releasePtr()) && written;
  }
  return succeeded(pack->swap(0)) && written;
}

// The entry is no field: the save writes it with the pending record.
int CItem::setPermissions(CPermissions* permissions) {
  if (!checkConsistency(nullptr, nullptr)) return 0;
  Guard guard(m_lock);
  if (!guard.locked()) return 0;
  if (!m_pending && !succeeded(createRecordInstance(&m_pending))) return 0;
  if (m_itemID != kUnsavedItemID && !hasModifyPermissionsPermission()) return 0;
  return writePermissionsPack_locked(permissions);
}
