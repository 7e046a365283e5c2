// The named-record store of one record file (NamedRecords.h). Relies on the
// record file component (CRecordFile.h) and the physical file's
// logical-file manager (IPhysicalFile.h).

#include "schema/NamedRecords.h"

#include <new>

#include "storage/CRecordFile.h"
#include "ModuleIdentity.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

namespace {

// Keeps two stores from loading at once.
CCommonSimpleLock g_loadLock;

}  // namespace

CNamedRecords::~CNamedRecords() = default;

// Both members are assigned only after `bind` has succeeded, so a failed create or open leaves the
// store bound to whatever it had before.
template <class Bind>
int CNamedRecords::bindFile(IPhysicalFile* physicalFile, Bind&& bind) {
  CInterfacePtr<ILogicalFileMgr> manager;
  if (!physicalFile || comFailed(physicalFile->QueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&manager)))) {
    return uerNoError(kdbeErrNoInterface);
  }
  CRecordFile* object = new (std::nothrow) CRecordFile;
  if (!object) return uerNoError(kdbeErrOutOfMemory);
  CInterfacePtr<IRecordFile> file;
  const tResultCode found = object->ExternalQueryInterface(IID_IRecordFile, reinterpret_cast<void**>(&file));
  // Gives up the reference from construction. After a good query `file` alone keeps the object
  // alive; after a failed one this release frees it, which is why it comes before the result is
  // checked.
  object->ExternalRelease();
  if (comFailed(found)) return uerNoError(kdbeErrNoInterface);
  if (!bind(file.operator->(), manager.operator->())) return 0;
  m_file = file;
  m_physicalFile = physicalFile;
  return 1;
}

int CNamedRecords::create(int, IPhysicalFile* physicalFile) {
  return bindFile(physicalFile,
                  [](IRecordFile* file, ILogicalFileMgr* manager) -> int {
                    int lf = 0;
                    return !comFailed(file->create(manager, &lf));
                  }) &&
         loadRecords(0);
}

// With a deferred load the file is only bound here, and the records stay unread until loadRecords
// is called.
int CNamedRecords::load(int lf, IPhysicalFile* physicalFile, int* deferLoad) {
  return bindFile(physicalFile,
                  [lf](IRecordFile* file, ILogicalFileMgr* manager) -> int { return !comFailed(file->open(manager, lf)); }) &&
         ((deferLoad && *deferLoad) || loadRecords(0));
}

// The lock is held from the unload to the reload, so no other thread meets the emptied maps.
// loadRecords takes the same lock again and so relies on its holder being able to re-enter it.
int CNamedRecords::repair() {
  if (!lockRecords()) return 0;
  const int repaired = hasFile() && unloadRecords() && !comFailed(m_file->repair(nullptr)) && loadRecords(1);
  return releaseLock() && repaired;
}

// The name is tested before the record enters the maps, so of two records with one name the one
// met first in file order wins and the later one fails here.
int CNamedRecords::loadRecord(int id) {
  CInterfacePtr<IPack> pack;
  CXString name;
  int changed = 0;
  return getRecordFromTable_func(id, &pack) && !comFailed(pack->getString(kNamedRecordNameKey, &name)) &&
         !hasEntry(name) && !comFailed(pack->repair(&changed)) && putRecord(name, id, pack);
}

int CNamedRecords::loadRecords(int repairing) {
  // The store's lock before the process-wide one, as in every other path
  // that loads under the store's lock.
  if (!lockRecords()) return 0;
  // Tested under the lock: a thread that waited while another one loaded finds the work done and
  // leaves with success.
  if (isLoaded()) return releaseLock();
  if (!g_loadLock.lock()) {
    releaseLock();
    return 0;
  }
  int count = 0;
  int loaded = hasFile() && !comFailed(m_file->countRecords(&count));
  int id = 0;
  // The count is taken once, before the walk, so deletions do not shorten it: with 5 records of
  // which the second is deleted, the loop still makes 5 steps. `id` carries the position from one
  // getNextRecord to the next, also past a record just deleted.
  for (int visited = 0; loaded && visited < count; ++visited) {
    int length = 0;
    loaded = !comFailed(visited == 0 ? m_file->getFirstRecord(&id, &length) : m_file->getNextRecord(&id, &length));
    if (!loaded || loadRecord(id)) continue;
    // A bad record does not fail the load by itself. What does is being unable to delete it or,
    // outside repair, to report the damage.
    loaded = deleteRecordFromTable_func(id) && (repairing || notifyDBDamaged(__FILE__, __LINE__));
  }
  // A failed walk marks the store as not loaded, so a later call tries again.
  setLoaded(loaded);
  const int unlocked = g_loadLock.unlock();
  // Both releases run whatever the outcome, in the reverse order of the locking.
  return releaseLock() && unlocked && loaded;
}

int CNamedRecords::hasFile() const { return m_file ? 1 : uerNoError(kdbeErrNoLogicalFile); }

int CNamedRecords::addRecordToTable_func(IPack* pack, int* id) {
  // The new ID is made first and is already in *id when addRecord runs, so *id means a stored
  // record only if the whole call succeeds.
  return hasFile() && !comFailed(m_file->makeRecordID(id)) && !comFailed(m_file->addRecord(*id, pack));
}

int CNamedRecords::deleteRecordFromTable_func(int id) { return hasFile() && !comFailed(m_file->deleteRecord(id)); }

int CNamedRecords::updateRecordInTable_func(int id, IPack* pack) {
  return hasFile() && !comFailed(m_file->updateRecord(id, pack));
}

int CNamedRecords::getRecordFromTable_func(int id, IPack** out) {
  return hasFile() && !comFailed(m_file->getRecord(id, out));
}

int CNamedRecords::notifyDBDamaged(const char* sourceFile, int line) {
  return !m_physicalFile || !comFailed(m_physicalFile->notifyDBDamaged(sourceFile, line));
}
