// The permissions of the records of a record table (VleTable.h): the
// permissions pack inside a record, the checks for the current user, the
// conversion of permission names between releases, and the view-permission
// index through which a search returns only the records a user or role may
// view.

#include "tables/VleTable.h"

#include <vector>

#include "common/CurrentUser.h"
#include "CPermissions.h"
#include "CVelmora7DB.h"
#include "FieldIdentifiers.h"
#include "IUserContext.h"
#include "IUserInfo.h"
#include "tables/SingleResult.h"
#include "comsComponentsFactory.h"

namespace {

// Client releases from this product version on use the current
// permission names.
constexpr unsigned kCurrentClientVersion = 0x80000;
// From this format version on a catalog uses the current names.
constexpr unsigned kCurrentNamesVersion = 14;
constexpr const char* kCategoriesTable = "Categories";
constexpr const char* kModifyPermissions = "$ModifyItemPermissions";
constexpr const char* kCreatePermission = "$CreateItem";
// The table-level view right, whatever the catalog's format version.
constexpr const char* kViewItem = "$ViewItem";
// The highest code unit pads the probe for release 7.0 keys to the
// longest key.
constexpr unsigned short kHighestUnit = 0xFFFF;
constexpr u32 kProbeLength = 255;

// Null on the engine's and the server's own threads (common/CurrentUser.h).
CInterfacePtr<IUserInfo> currentUser() { return dbeCurrentUser(); }

// The client's product version; a client that does not tell it counts as
// the default client.
unsigned clientVersion(IUserInfo* user) {
  unsigned version = 0;
  return comFailed(user->getProductInfo(&version, nullptr, nullptr)) ? kuiClientVersionDefault : version;
}

int hasWriteFlag(IUserInfo* user) {
  unsigned flags = 0;
  return !comFailed(user->getProductPermissions(&flags)) && (flags & kuiWriteAccess);
}

CInterfacePtr<IUserContext> userContextOf(IUserInfo* user) {
  CInterfacePtr<IUserContext> context;
  if (comFailed(user->QueryInterface(IID_IUserContext, reinterpret_cast<void**>(&context)))) context = nullptr;
  return context;
}

// The permissions pack as the bytes of a record pack in stream order.
int streamBytes(IPack* permissions, std::vector<unsigned char>* bytes) {
  unsigned size = 0;
  if (comFailed(permissions->swap(1))) return 0;
  const unsigned char* data = nullptr;
  const int read = !comFailed(permissions->getSize(&size)) && !comFailed(permissions->getPtr(&data));
  if (read) bytes->assign(data, data + size);
  permissions->releasePtr();
  return !comFailed(permissions->swap(0)) && read;
}

int packFromStreamBytes(const std::vector<unsigned char>& bytes, IPack** permissions) {
  CInterfacePtr<IPack> pack;
  if (comFailed(createRecPackInstance(&pack)) || comFailed(pack->readFromBuffer(bytes.data(), unsigned(bytes.size()))) ||
      comFailed(pack->swap(0))) {
    return 0;
  }
  *permissions = pack.detach();
  return 1;
}

int isEmptyPack(IPack* pack, int* empty) {
  unsigned count = 0;
  if (comFailed(pack->countItems(&count))) return 0;
  *empty = count == 0;
  return 1;
}

// The holders of `name` in a permissions pack; none for a null pack.
int holdersOf(IPack* permissions, const CXString& name, CStdSet<CXString>* holders) {
  holders->clear();
  if (!permissions) return 1;
  CPermissions set;
  return set.initialize(CXString(), permissions) && set.getPermissionUsersAndRoles(name, holders);
}

CXString indexKeyOf(const CXString& holder) {
  CXString key;
  CSingleResult::buildUserOrRoleIndexKey(holder, &key);
  return key;
}

// The number of keys in [prefix, prefix padded to the longest key]. An
// empty index answers its finds with position 0, so it is counted first.
int countKeysFrom(IStringIndex* index, const char* prefix, int* count) {
  *count = 0;
  int total = 0;
  if (comFailed(index->getCount(&total))) return 0;
  if (total == 0) return 1;
  CXString last(prefix);
  const std::vector<unsigned short> padding(kProbeLength - last.length(), kHighestUnit);
  last.append(padding.data(), u32(padding.size()));
  int first = 0, end = -1;
  if (comFailed(index->findGreaterEqual(CXString(prefix), nullptr, &first, nullptr)) ||
      comFailed(index->findLessEqual(last, nullptr, &end, nullptr))) {
    return 0;
  }
  *count = end >= first ? end - first + 1 : 0;
  return 1;
}

template <class Visit>
int forEachHolder(const CStdSet<CXString>& holders, Visit&& visit) {
  CStdSet<CXString>::CIterator it;
  CXString holder;
  if (!holders.iterator(&it)) return 0;
  while (it.next(&holder)) {
    if (!visit(holder)) return 0;
  }
  return 1;
}

}  // namespace

// ---- The permissions field

int getPackFromRecord(IRecord* record, unsigned field, IPack** pack) {
  *pack = nullptr;
  int has = 0, size = 0;
  if (comFailed(record->hasFieldEntry(field, &has))) return 0;
  if (!has) return 1;
  if (comFailed(record->getBinary(field, nullptr, &size)) || size < 0) return 0;
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  if (size && comFailed(record->getBinary(field, bytes.data(), &size))) return 0;
  bytes.resize(size_t(size));
  return packFromStreamBytes(bytes, pack);
}

int putPackToRecord(IRecord* record, unsigned field, IPack* pack) {
  int empty = 0, has = 0;
  if (!isEmptyPack(pack, &empty)) return 0;
  if (empty) {
    if (comFailed(record->hasFieldEntry(field, &has))) return 0;
    return !has || !comFailed(record->deleteEntry(field));
  }
  std::vector<unsigned char> bytes;
  return streamBytes(pack, &bytes) && !comFailed(record->putBinary(field, bytes.data(), int(bytes.size())));
}

int sameFieldBytes(IRecord* first, IRecord* second, unsigned field, int* same) {
  std::vector<unsigned char> bytes[2];
  int has[2] = {0, 0};
  IRecord* const records[2] = {first, second};
  for (int side = 0; side < 2; ++side) {
    int size = 0;
    if (comFailed(records[side]->hasFieldEntry(field, &has[side]))) return 0;
    if (!has[side]) continue;
    if (comFailed(records[side]->getBinary(field, nullptr, &size)) || size < 0) return 0;
    bytes[side].resize(size_t(size));
    if (size && comFailed(records[side]->getBinary(field, bytes[side].data(), &size))) return 0;
    bytes[side].resize(size_t(size));
  }
  *same = has[0] == has[1] && bytes[0] == bytes[1];
  return 1;
}

int CVleTable::getPermissionsPackFromRecord(IRecord* record, IPack** permissions) {
  return getPackFromRecord(record, kPermissionsField, permissions);
}

int CVleTable::putPermissionsPackToRecord(IRecord* record, IPack* permissions) {
  return putPackToRecord(record, kPermissionsField, permissions);
}

int getPackFromRecordPack(IPack* recordPack, unsigned field, IPack** pack) {
  *pack = nullptr;
  int has = 0;
  if (comFailed(recordPack->hasKey(field, &has))) return 0;
  if (!has) {
    CInterfacePtr<IPack> empty;
    if (comFailed(createRecPackInstance(&empty))) return 0;
    *pack = empty.detach();
    return 1;
  }
  unsigned size = 0;
  if (comFailed(recordPack->getByteArray(field, nullptr, &size))) return 0;
  std::vector<unsigned char> bytes(size);
  if (size && comFailed(recordPack->getByteArray(field, bytes.data(), &size))) return 0;
  bytes.resize(size);
  return packFromStreamBytes(bytes, pack);
}

int putPackToRecordPack(IPack* recordPack, unsigned field, IPack* pack) {
  int empty = 0, has = 0;
  if (!isEmptyPack(pack, &empty)) return 0;
  if (empty) {
    if (comFailed(recordPack->hasKey(field, &has))) return 0;
    return !has || !comFailed(recordPack->deleteItem(field));
  }
  std::vector<unsigned char> bytes;
  return streamBytes(pack, &bytes) &&
         !comFailed(recordPack->putByteArray(field, bytes.data(), unsigned(bytes.size())));
}

int getPermissionsPackFromRecordPack(IPack* recordPack, IPack** permissions) {
  return getPackFromRecordPack(recordPack, CVleTable::kPermissionsField, permissions);
}

int putPermissionsPackToRecordPack(IPack* recordPack, IPack* permissions) {
  return putPackToRecordPack(recordPack, CVleTable::kPermissionsField, permissions);
}

// ---- A record's permissions

int CVleTable::getRecordPermissions_alreadyLocked(int id, IPack** recordPack, IPack** permissions) {
  CInterfacePtr<IRecordFile> records;
  CInterfacePtr<IPack> pack, held;
  if (!standardRecordFile(&records) || comFailed(records->getRecord(id, &pack))) return 0;
  if (permissions && !getPermissionsPackFromRecordPack(pack, &held)) return 0;
  if (permissions) *permissions = held.detach();
  if (recordPack) *recordPack = pack.detach();
  return 1;
}

int CVleTable::setRecordPermissions_alreadyLocked(int id, IPack* recordPack, IPack* permissions) {
  CInterfacePtr<IRecordFile> records;
  if (!putPermissionsPackToRecordPack(recordPack, permissions) || !standardRecordFile(&records) ||
      comFailed(records->updateRecord(id, recordPack))) {
    return 0;
  }
  return mirrorRecord(id, recordPack, 0);
}

// ---- Permission names between releases

namespace {

// Names of a set read by a client.
int convertForClient(unsigned catalogVersion, int categories, CPermissions& set, int* changed) {
  *changed = 0;
  CInterfacePtr<IUserInfo> user = currentUser();
  if (!user) return 1;
  if (catalogVersion >= kCurrentNamesVersion) return CVelmora7DB::addDowngradedPermissionStrings(categories, set, changed);
  if (clientVersion(user) >= kCurrentClientVersion) {
    return CVelmora7DB::addUpgradedPermissionStrings(categories, set, changed);
  }
  return 1;
}

// Names of a set written by a client.
int convertFromClient(unsigned catalogVersion, int categories, CPermissions& set) {
  CInterfacePtr<IUserInfo> user = currentUser();
  if (!user) return 1;
  const int current = clientVersion(user) >= kCurrentClientVersion;
  if (catalogVersion >= kCurrentNamesVersion) {
    if (current) return CVelmora7DB::removeDeprecatedPermissionStrings(categories, set);
    return CVelmora7DB::removeFuturePermissionStrings(categories, set) &&
           CVelmora7DB::upgradePermissionStrings(categories, set);
  }
  if (!current) return 1;
  return CVelmora7DB::removeDeprecatedPermissionStrings(categories, set) &&
         CVelmora7DB::downgradePermissionStrings(categories, set);
}

}  // namespace

int CVleTable::downgradePermissionsPack(IPack* recordPack) {
  CInterfacePtr<IPack> permissions;
  int empty = 0, changed = 0;
  if (!getPermissionsPackFromRecordPack(recordPack, &permissions) || !isEmptyPack(permissions, &empty)) return 0;
  if (empty) return 1;
  CPermissions set;
  if (!set.initialize(CXString(), permissions) ||
      !convertForClient(m_version, tableName() == kCategoriesTable, set, &changed)) {
    return 0;
  }
  return !changed || putPermissionsPackToRecordPack(recordPack, set.peekIPermissionsPack());
}

int CVleTable::getPermissions(int id, CPermissions* permissions) {
  if (!readLock()) return 0;
  CInterfacePtr<IPack> pack;
  int changed = 0;
  const int read = checkState() && logicalFilesOpen() && getRecordPermissions_alreadyLocked(id, nullptr, &pack) &&
                   permissions->initialize(CXString(), pack) &&
                   convertForClient(m_version, tableName() == kCategoriesTable, *permissions, &changed);
  return readUnlock() && read;
}

int CVleTable::setPermissions(int id, CPermissions* permissions) {
  if (!writeLock()) return 0;
  CInterfacePtr<IPack> recordPack, previous, current;
  int stored = checkState() && logicalFilesOpen() && getRecordPermissions_alreadyLocked(id, &recordPack, &previous) &&
               checkPermission(CXString(kModifyPermissions), static_cast<IPack*>(previous)) &&
               convertFromClient(m_version, tableName() == kCategoriesTable, *permissions);
  if (stored) {
    permissions->getPack(&current);
    if (!current && comFailed(createRecPackInstance(&current))) stored = 0;
  }
  stored = stored && setRecordPermissions_alreadyLocked(id, recordPack, current) &&
           updateViewPermissionIndex(previous, current, id);
  if (!writeUnlock(stored, __FILE__, __LINE__) || !stored) return 0;
  m_itemsSource.notifyTableItemUpdated(this, database() ? database()->getDatabaseID() : 0, id, CStdSet<_GUID>());
  return 1;
}

// ---- Checks

int CVleTable::catalogName(CXString* name) {
  IMasterTable* const master = masterTable();
  if (!master) return checkOpen();
  CInterfacePtr<IDatabase> catalog;
  if (comFailed(master->QueryInterface(IID_IDatabase, reinterpret_cast<void**>(&catalog))) || !catalog) {
    return uerNoError(kdbeErrNoInterface);
  }
  return !comFailed(catalog->getName(name));
}

int CVleTable::checkPermission(const CXString& name, IRecord* record) {
  CInterfacePtr<IUserInfo> user = currentUser();
  if (!user) return 1;
  CXString parameter = name;
  if (!hasWriteFlag(user)) return uerNoErrorParam(kdbeErrPermissionDenied, &parameter);
  int known = 0, loggedIn = 0;
  if (!comFailed(user->getLoggedIn(&known, &loggedIn)) && loggedIn) return 1;
  CInterfacePtr<IUserContext> context = userContextOf(user);
  CXString catalog;
  if (!catalogName(&catalog)) return 0;
  int granted = 0;
  if (context && comFailed(context->hasPermission(name, tableName(), catalog, &granted))) return 0;
  if (granted) return 1;
  CInterfacePtr<IPack> permissions;
  if (record && !getPermissionsPackFromRecord(record, &permissions)) return 0;
  if (context && permissions) {
    CPermissions set;
    if (!set.initialize(CXString(), permissions)) return 0;
    if (set.hasPermission(static_cast<IUserContext*>(context), name)) return 1;
  }
  return uerNoErrorParam(kdbeErrPermissionDenied, &parameter);
}

int CVleTable::parentCategoryOf(IRecord* record, int* parent) {
  *parent = 0;
  unsigned field = 0;
  int found = 0, has = 0;
  if (comFailed(masterTable()->getByGlobalID(tableName(), g_fidCategoryParentID, &field, &found))) return 0;
  if (!found) return 1;
  if (comFailed(record->hasFieldEntry(field, &has))) return 0;
  return !has || !comFailed(record->getInteger(field, parent));
}

int CVleTable::checkAddPermission(IRecord* record) {
  if (!currentUser() || (m_database && m_database->isUsersDatabase())) return 1;
  if (!(tableName() == kCategoriesTable) || !m_database) {
    return checkPermission(CXString(kCreatePermission), static_cast<IRecord*>(nullptr));
  }
  int parent = 0;
  return parentCategoryOf(record, &parent) && m_database->checkCategoryPermission(CXString(kCreatePermission), parent);
}

int CVleTable::checkPermission(const CXString& name, IPack* permissions) {
  CInterfacePtr<IUserInfo> user = currentUser();
  if (!user) return uerNoError(kdbeErrNoCurrentUser);
  CXString catalog;
  if (!catalogName(&catalog)) return 0;
  CInterfacePtr<IUserContext> context = userContextOf(user);
  if (!context) return 0;
  int granted = 0;
  if (comFailed(context->hasPermission(name, tableName(), catalog, &granted))) return 0;
  if (granted) return 1;
  if (permissions) {
    CPermissions set;
    if (!set.initialize(CXString(), permissions)) return 0;
    if (set.hasPermission(static_cast<IUserContext*>(context), name)) return 1;
  }
  CXString parameter = name;
  return uerNoErrorParam(kdbeErrPermissionDenied, &parameter);
}

int CVleTable::hasCatalogPermission(const CXString& name) {
  CXString catalog;
  if (!catalogName(&catalog)) return 0;
  CInterfacePtr<IUserInfo> user = currentUser();
  CInterfacePtr<IUserContext> context;
  if (user) context = userContextOf(user);
  int granted = 0;
  return context && !comFailed(context->hasPermission(name, catalog, &granted)) && granted;
}

int CVleTable::hasWriteAccess() {
  CInterfacePtr<IUserInfo> user = currentUser();
  if (!user) return 1;
  CInterfacePtr<IPhysicalFile> file;
  int readOnly = 0;
  return physicalFile(&file) && !comFailed(file->isReadOnly(&readOnly)) && !readOnly && hasWriteFlag(user);
}

// ---- What the current user may see and change of a record

int CVleTable::mayView(IPack* recordPack, int* visible) {
  *visible = 1;
  CInterfacePtr<IUserInfo> user = currentUser();
  if (!user) return 1;
  int known = 0, loggedIn = 0;
  if (!comFailed(user->getLoggedIn(&known, &loggedIn)) && loggedIn) return 1;
  *visible = 0;
  CInterfacePtr<IUserContext> context = userContextOf(user);
  if (!context) return 1;
  CXString catalog;
  int granted = 0;
  if (!catalogName(&catalog) || comFailed(context->hasPermission(CXString(kViewItem), tableName(), catalog, &granted))) {
    return 0;
  }
  if (granted) {
    *visible = 1;
    return 1;
  }
  CInterfacePtr<IPack> permissions;
  CPermissions set;
  // Permissions that cannot be read name nobody.
  const CuerSilentScope silent;
  *visible = getPermissionsPackFromRecordPack(recordPack, &permissions) && set.initialize(CXString(), permissions) &&
             set.hasPermission(static_cast<IUserContext*>(context), viewPermissionName());
  return 1;
}

int CVleTable::mayViewRecord(int id, int* visible) {
  *visible = 1;
  if (!currentUser()) return 1;
  CInterfacePtr<IRecordFile> records;
  CInterfacePtr<IPack> pack;
  if (!standardRecordFile(&records)) return 0;
  {
    // A record that cannot be read is left to the read that follows.
    const CuerSilentScope silent;
    if (comFailed(records->getRecord(id, &pack))) return 1;
  }
  return mayView(pack, visible);
}

int CVleTable::checkVisible(int id) {
  int visible = 0;
  return mayViewRecord(id, &visible) && (visible || refuseAsMissing(id));
}

int CVleTable::checkVisible(IPack* stored, int id) {
  int visible = 0;
  return mayView(stored, &visible) && (visible || refuseAsMissing(id));
}

int CVleTable::refuseAsMissing(int id) {
  uerNoError(kdbeErrNotFound);
  return reportUnreadableRecord(id);
}

int CVleTable::readPermissionsChange(IRecord* previous, IRecord* changes, tPermissionsChange* change) {
  int removed = 0, given = 0;
  if (comFailed(changes->isEntryUndefined(kPermissionsField, &removed)) ||
      comFailed(changes->hasFieldEntry(kPermissionsField, &given))) {
    return 0;
  }
  change->touched = removed || given;
  if (!change->touched) return 1;
  if (previous && !getPermissionsPackFromRecord(previous, &change->before)) return 0;
  if (removed) return 1;
  int read = 0;
  {
    CStdSet<CXString> holders;
    const CuerSilentScope silent;
    read = getPermissionsPackFromRecord(changes, &change->after) &&
           holdersOf(change->after, viewPermissionName(), &holders);
  }
  return read || uerNoError(kdbeErrBadArgument);
}

int CVleTable::checkPermissionsChange(IRecord* previous, IRecord* changes, const tPermissionsChange& change) {
  if (!change.touched || !currentUser()) return 1;
  int same = 0;
  if (change.after) {
    if (!sameFieldBytes(previous, changes, kPermissionsField, &same)) return 0;
  } else if (comFailed(previous->hasFieldEntry(kPermissionsField, &same))) {
    return 0;
  } else {
    same = !same;
  }
  // Permissions written back as they were read change nothing.
  return same || checkPermission(CXString(kModifyPermissions), static_cast<IPack*>(change.before));
}

// ---- The view-permission index

CXString CVleTable::viewPermissionName() {
  if (m_version >= kCurrentNamesVersion) return "$ViewItem";
  return tableName() == kCategoriesTable ? "$ViewCategories" : "$ViewRecords";
}

int CVleTable::viewHoldersAndIndex(IPack* permissions, CStdSet<CXString>* holders, IStringIndex** index) {
  return holdersOf(permissions, viewPermissionName(), holders) && m_recordFiles &&
         m_recordFiles->getViewPermissionIndexFile(index);
}

int CVleTable::addViewPermissionIndex(IPack* permissions, int id) {
  if (!permissions) return 1;
  CStdSet<CXString> holders;
  CInterfacePtr<IStringIndex> index;
  if (!viewHoldersAndIndex(permissions, &holders, &index)) return 0;
  return forEachHolder(holders, [&](const CXString& holder) {
    return !comFailed(index->addEntry(indexKeyOf(holder), id, nullptr, nullptr));
  });
}

int CVleTable::addViewPermissionIndex(IRecord* record, int id) {
  CInterfacePtr<IPack> permissions;
  return getPermissionsPackFromRecord(record, &permissions) && addViewPermissionIndex(static_cast<IPack*>(permissions), id);
}

int CVleTable::removeViewPermissionIndex(IPack* permissions, int id) {
  if (!permissions) return 1;
  CStdSet<CXString> holders;
  CInterfacePtr<IStringIndex> index;
  if (!viewHoldersAndIndex(permissions, &holders, &index)) return 0;
  return forEachHolder(holders, [&](const CXString& holder) { return removeHolderEntries(index, holder, id, 1); });
}

int CVleTable::removeViewPermissionIndex(IRecord* record, int id) {
  CInterfacePtr<IPack> permissions;
  return getPermissionsPackFromRecord(record, &permissions) && removeViewPermissionIndex(static_cast<IPack*>(permissions), id);
}

int CVleTable::updateViewPermissionIndex(IPack* previous, IPack* current, int id) {
  if (!previous && !current) return 1;
  const CXString name = viewPermissionName();
  CStdSet<CXString> before, after;
  CInterfacePtr<IStringIndex> index;
  if (!holdersOf(previous, name, &before) || !viewHoldersAndIndex(current, &after, &index)) return 0;
  CStdSet<CXString> gone = before, added = after;
  if (!gone.removeAll(after) || !added.removeAll(before)) return uerNoError(kdbeErrOutOfMemory);
  return forEachHolder(gone, [&](const CXString& holder) { return removeHolderEntries(index, holder, id, 0); }) &&
         forEachHolder(added, [&](const CXString& holder) {
           return !comFailed(index->addEntry(indexKeyOf(holder), id, nullptr, nullptr));
         });
}

int CVleTable::removeHolderEntries(IStringIndex* index, const CXString& holder, int id, int checkOldEntry) {
  if (uses70xUserAndRoleIndexKeys()) {
    int found = 0;
    const tResultCode removed = index->deleteEntry(holder, id, &found, nullptr);
    if (checkOldEntry && comFailed(removed)) return 0;
    if (!comFailed(removed) && found) invalidate70xUserAndRoleIndexKeysUsage();
  }
  return !comFailed(index->deleteEntry(indexKeyOf(holder), id, nullptr, nullptr));
}

int CVleTable::uses70xUserAndRoleIndexKeys() {
  if (m_userAndRoleKeysValid) return m_usesUserAndRoleKeys;
  m_userAndRoleKeysValid = 1;
  m_usesUserAndRoleKeys = 1;
  CInterfacePtr<IStringIndex> index;
  {
    CuerSilentScope silent;
    if (!m_recordFiles || !m_recordFiles->getViewPermissionIndexFile(&index) || !index) return 1;
  }
  int users = 0, roles = 0;
  if (!countKeysFrom(index, "U:{", &users)) return 1;
  if (users > 0) return 1;
  if (!countKeysFrom(index, "R:{", &roles)) return 1;
  m_usesUserAndRoleKeys = roles > 0;
  return m_usesUserAndRoleKeys;
}

int CVleTable::invalidate70xUserAndRoleIndexKeysUsage() {
  m_userAndRoleKeysValid = 0;
  return 1;
}
