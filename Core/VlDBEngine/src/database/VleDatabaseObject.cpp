// The catalog database object (VleDatabaseObject.h): construction and final
// release, the catalog ID, the state queries and checks, and damage.

#include "database/VleDatabaseObject.h"

#include <cstdio>
#include <mutex>

#include "CCthLockGuard.h"
#include "schema/CategoryTree.h"
#include "schema/DBMasterTable.h"
#include "schema/DBMiscTable.h"
#include "common/EngineEvents.h"
#include "IFileRef.h"
#include "ModuleIdentity.h"
#include "schema/TableList.h"
#include "common/VlDBEngineErrors.h"
#include "oiuTime.h"
#include "uerErrors.h"

namespace {

// The first format version that migrates no more.
constexpr unsigned kNewestVersion = 16;
constexpr unsigned kOldestMigratable = 12;

// The counter only rises, so the ID of a released object is not handed out again; the first object
// gets 0. setID replaces an ID without consulting this counter.
int32 nextDatabaseID() {
  static std::mutex counterLock;
  static int32 next = 0;
  std::lock_guard<std::mutex> guard(counterLock);
  return next++;
}

// Serialises the damage reports of every catalog of the process.
std::mutex g_damageLock;

}  // namespace

// The table of the object's channels, ended by 0. Registering and unregistering both pass it to
// CUpdateSource, so a new channel must be entered before the 0 to be reachable that way.
ORVAN_OFFSETOF_BEGIN
long long CVleDatabaseObject::g_UpdateSourceList[] = {UPDATE_SOURCE_ENTRY(CVleDatabaseObject, m_closingSource),
                                                      UPDATE_SOURCE_ENTRY(CVleDatabaseObject, m_idleSource),
                                                      UPDATE_SOURCE_ENTRY(CVleDatabaseObject, m_propertiesSource),
                                                      UPDATE_SOURCE_ENTRY(CVleDatabaseObject, m_categoriesSource), 0};
ORVAN_OFFSETOF_END

CVleDatabaseObject::CVleDatabaseObject() : m_id(nextDatabaseID()), m_lastTreeWriteBack(oiuCurrentPreciseTime()) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CVleDatabaseObject::~CVleDatabaseObject() {
  // Tables and the physical file may still hold the link after this object is gone, so it is cut
  // here, while m_name still exists.
  if (m_link) m_link->detach(m_name);
  decreaseModuleUsage(__FILE__, __LINE__);
}

void CVleDatabaseObject::OnFinalRelease() {
  // The tables reach the object while they close: their references must
  // not bring it to a second final release.
  ExternalAddRef();
  if (!m_closed) {
    // Under the catalog's write lock, as close writes the tree.
    const int locked = m_physicalFile && !comFailed(m_physicalFile->writeLock());
    // Runs even without a file or when the lock was refused; `locked` only records whether an
    // unlock is owed.
    closeTablesAndWriteTree();
    // Unlocks the physical file directly, because this object's own writeUnlock may write the
    // category tree back first, which the step above has just dealt with.
    if (locked) m_physicalFile->writeUnlock(1, __FILE__, __LINE__);
  }
  // The tables and the tree go before the file that stores them.
  cleanup();
  m_physicalFile = nullptr;
  m_path = nullptr;
  m_tempFile = nullptr;
  COrvanTarget::OnFinalRelease();
}

// ---- The tables' view

int32 CVleDatabaseObject::getDatabaseID() { return m_id; }

// A slave never feeds a mirror, and a start under '!Mir' reports nothing.
int CVleDatabaseObject::useMirroring(_GUID* mirrorID) {
  // Any one of the other two flags overrides m_useMirroring. `mirrorID` may be null, and it keeps
  // its old value when the answer is 0.
  const int feeds = m_useMirroring && !m_mirroringWithoutFeed && !m_mirroringSlave;
  if (feeds && mirrorID) *mirrorID = m_mirrorID;
  return feeds;
}

int CVleDatabaseObject::isMirroringSlave(int* isSlave) {
  *isSlave = m_mirroringSlave;
  return 1;
}

// ---- State

int CVleDatabaseObject::setID(int id) {
  m_id = id;
  return 1;
}

int CVleDatabaseObject::getID(int* id) {
  *id = m_id;
  return 1;
}

int CVleDatabaseObject::isReadOnly(int* readOnly, int skipClosedCheck) {
  *readOnly = 1;
  // The output is already 1 here, so a caller that ignores the failure still sees a read-only
  // catalog. Skipping the check also avoids raising the closed error.
  if (!skipClosedCheck && !checkNotClosed()) return 0;
  if (m_readOnly || m_mirroringSlave || !m_physicalFile) return 1;
  return !comFailed(m_physicalFile->isReadOnly(readOnly));
}

int CVleDatabaseObject::isDamaged(int* damaged) {
  *damaged = m_damaged || m_categoryTreeDamaged;
  return 1;
}

// The physical file does not tell yet whether its catalog can be browsed.
int CVleDatabaseObject::isBrowseable(int*) { return checkFile() && uerNoError(kdbeErrNotImplemented); }

int CVleDatabaseObject::isAccessible(int* accessible) {
  *accessible = !m_closed && !m_maintenance;
  return 1;
}

int CVleDatabaseObject::getSelectorClassID(_GUID* clsid) {
  *clsid = CLSID_CDBSelector_vle;
  return 1;
}

int CVleDatabaseObject::getLocationString(CXString* location) {
  CInterfacePtr<IFileRef> file;
  // Makes no closed check and raises no error of its own: without a file the chain stops at once
  // and gives 0.
  return m_physicalFile && !comFailed(m_physicalFile->getFileRef(&file)) && file &&
         !comFailed(file->getNativePath(location));
}

int CVleDatabaseObject::getFilePath(IFileRef** file, int* found) {
  // checkFile comes first because it guarantees that m_physicalFile is not null. On failure
  // `found` is left as the caller set it.
  if (!checkFile() || comFailed(m_physicalFile->getFileRef(file))) return 0;
  *found = 1;
  return 1;
}

int CVleDatabaseObject::getPath(IFileRef** path) {
  *path = CInterfacePtr<IFileRef>(m_path).detach();
  return 1;
}

int CVleDatabaseObject::setReadOnly() {
  // Marks this object only; the physical file is not told. From then on isReadOnly answers 1
  // without asking the file.
  m_readOnly = 1;
  return 1;
}

int CVleDatabaseObject::getDBVersion(unsigned* version, unsigned* subVersion) {
  unsigned minor = 0;
  *version = 0;
  CInterfacePtr<ILogicalFileMgr> manager;
  // An object without a file succeeds with version 0 and subversion 0. The local `minor` lets
  // callers pass null for `subVersion`.
  const int read = !m_physicalFile || (fileManager(&manager) && !comFailed(manager->getDBVersion(version, &minor)));
  if (subVersion) *subVersion = minor;
  return read;
}

int CVleDatabaseObject::canMigrate(int* can) {
  unsigned version = 0;
  // A failed read leaves `can` untouched. Version 15 gives 1 and version 16 gives 0, as does the 0
  // of an object without a file.
  if (!getDBVersion(&version, nullptr)) return 0;
  *can = version >= kOldestMigratable && version < kNewestVersion;
  return 1;
}

int CVleDatabaseObject::canCompress(int* can) {
  *can = 1;
  // The output is 1 even when this check fails, so callers must look at the return value for the
  // refusal.
  return checkNotClosedNorMaintenance();
}

int CVleDatabaseObject::canRepair(int* can) {
  *can = 1;
  return 1;
}

int CVleDatabaseObject::canRebuild(int* can) {
  *can = 1;
  return 1;
}

// ---- Checks

int CVleDatabaseObject::closedError() {
  CXString name;
  {
    // The name is copied under the object lock, and the lock is released before the error is
    // raised with the copy.
    const CCthLockGuard<CCommonRecursiveLock> guard(m_objectLock);
    name = m_name;
  }
  return uerNoErrorParam(kdbeErrCatalogClosed, &name);
}

int CVleDatabaseObject::checkNotClosed() { return m_closed ? closedError() : 1; }

int CVleDatabaseObject::checkNotClosedNorMaintenance() {
  // Closed is tested first and maintenance outranks compressing, so a catalog with all three flags
  // set reports only that it is closed.
  if (m_closed) return closedError();
  if (!m_maintenance && !m_compressing) return 1;
  CXString name;
  {
    const CCthLockGuard<CCommonRecursiveLock> guard(m_objectLock);
    name = m_name;
  }
  return uerNoErrorParam(m_maintenance ? kdbeErrRepairing : kdbeErrCompressing, &name);
}

// m_closed starts at 0, so an object that was never opened passes the first check and is caught by
// the missing file.
int CVleDatabaseObject::checkFile() { return checkNotClosedNorMaintenance() && (m_physicalFile || closedError()); }

int CVleDatabaseObject::checkAccessible() {
  if (!checkNotClosed()) return 0;
  int accessible = 0;
  // A closed catalog was already reported above with its own error, so a 0 here normally means
  // maintenance.
  return isAccessible(&accessible) && (accessible || uerNoError(kdbeErrNotAccessible));
}

// ---- Damage

int CVleDatabaseObject::notifyDBDamaged(const char* sourceFile, int line, int damaged, int categoryTreeDamaged) {
  bool first = false;
  {
    // Testing and setting the flags in one locked step lets just one of several threads reporting
    // the same damage see `first`. With m_damaged already 1, a call with both arguments 1 still
    // counts as first if the tree flag was 0.
    std::lock_guard<std::mutex> guard(g_damageLock);
    first = (damaged && !m_damaged) || (categoryTreeDamaged && !m_categoryTreeDamaged);
    if (damaged) m_damaged = 1;
    if (categoryTreeDamaged) m_categoryTreeDamaged = 1;
  }
  if (!first) return 1;
  char text[512];
  // A long source path is cut so that the text fits the buffer, terminator included.
  std::snprintf(text, sizeof text, "Database got damaged at %s (%d)", sourceFile ? sourceFile : "", line);
  dbeReportFailedWrite(CXString(text));
  // Told after g_damageLock is released: the mutex is not recursive, so a listener that reported
  // damage from its callback would otherwise block itself.
  m_propertiesSource.notifyCatalogIsDamaged(this, m_id);
  return 1;
}

int CVleDatabaseObject::tellDamage(IUnknown* listener) {
  CInterfacePtr<ICatalogPropertiesListener> properties;
  if (comFailed(listener->QueryInterface(IID_ICatalogPropertiesListener, reinterpret_cast<void**>(&properties))) ||
      !properties) {
    return uerNoError(kdbeErrNoInterface);
  }
  properties->catalogIsDamaged(CUpdateSource::sourceOf(this), m_id);
  return 1;
}

// ---- Listeners

int CVleDatabaseObject::registerUpdateInterface(const _GUID& iid, IUnknown* listener) {
  // Registration precedes the reading of the damage flags, so damage reported in between is not
  // missed, though the listener may hear of it twice.
  if (!checkNotClosed() || !CUpdateSource::_registerUpdateInterface(this, g_UpdateSourceList, iid, listener)) return 0;
  int damaged = 0;
  isDamaged(&damaged);
  // notifyDBDamaged tells listeners only when a flag is first set, so one that registers later
  // must be told here. Listeners for other interfaces are not told.
  return !damaged || iid != IID_ICatalogPropertiesListener || tellDamage(listener);
}

int CVleDatabaseObject::unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) {
  // There is no closed check, so listeners can still leave after the catalog has closed.
  return CUpdateSource::_unregisterUpdateInterface(this, g_UpdateSourceList, iid, listener);
}

int CVleDatabaseObject::notifyCategoryRecordAssignmentChanged(const CStdSet<int>& categories) {
  if (!checkNotClosed()) return 0;
  m_categoriesSource.notifyRecordAssignmentChanged(this, m_id, categories);
  return 1;
}
