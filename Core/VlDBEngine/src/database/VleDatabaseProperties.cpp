// The catalog's name, catalog properties and flush setting, cached by the
// catalog database object (VleDatabaseObject.h) under its object lock.
// Listeners hear of a change after every lock is released.

#include "CCthLockGuard.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "comsComponentsFactory.h"
#include "database/VleDatabaseObject.h"
#include "schema/DBMiscTable.h"

namespace {

// Serves the name and the catalog properties from members that are filled on first use, and passes
// changes on to the misc table, the physical file and the file manager. Public methods take the
// catalog's read or write lock first and the object lock inside it; the object lock guards the
// cached members. Methods ending in _alreadyLocked rely on their caller for both. Setters give
// their outcome to writeUnlock and notify listeners only once the unlock has succeeded.
constexpr unsigned kJournalingKey = "UsJn"_4cc;
constexpr unsigned kUniqueCategoryNamesKey = "KCUn"_4cc;
constexpr unsigned kUniqueCategoryNamesStoredKey = "UKWN"_4cc;
constexpr unsigned kStatusKey = "Stat"_4cc;
constexpr unsigned kStatisticsKey = "eStt"_4cc;

typedef CCthLockGuard<CCommonRecursiveLock> tObjectGuard;

// The long item `key` of `pack`, when it has one.
bool longItem(IPack* pack, unsigned key, int* value) {
  // An item that is there but cannot be read as a long is treated like a missing one, and callers
  // then skip it without an error.
  int has = 0;
  return !comFailed(pack->hasKey(key, &has)) && has && !comFailed(pack->getLong(key, value));
}

}  // namespace

// ---- Name

int CVleDatabaseObject::getName(CXString* name) {
  {
    // This guard ends with its block, before readLock is called. Waiting for the catalog lock
    // while holding the object lock would reverse the order used elsewhere and could deadlock.
    const tObjectGuard guard(m_objectLock);
    if (!guard.locked()) return 0;
    if (m_nameCached) {
      *name = m_name;
      return 1;
    }
  }
  if (!readLock()) return 0;
  const int read = getName_func(name);
  if (read) {
    const tObjectGuard guard(m_objectLock);
    m_name = *name;
    // An empty name is not marked as cached, so the next call reads the table again.
    m_nameCached = !m_name.isEmpty();
  }
  // Unlocking comes first in the condition, so a failed read still gives the lock back.
  return readUnlock() && read;
}

int CVleDatabaseObject::setName(const CXString& name) {
  if (!writeLock()) return 0;
  int written = 0;
  {
    const tObjectGuard guard(m_objectLock);
    if (guard.locked()) {
      m_name = name;
      m_nameCached = 1;
      written = setName_func(name);
    }
  }
  if (!writeUnlock(written, __FILE__, __LINE__) || !written) return 0;
  // Reached only when the write and the unlock both succeeded, with both locks released, so a
  // listener can call back into the catalog.
  m_propertiesSource.notifyCatalogNameChanged(this, m_id, name);
  return 1;
}

int CVleDatabaseObject::getName_func(CXString* name) { return checkFile() && m_misc->getDatabaseName(name); }

int CVleDatabaseObject::setName_func(const CXString& name) { return checkFile() && m_misc->setDatabaseName(name); }

// ---- Catalog properties

int CVleDatabaseObject::getCatalogProperties(IPack** properties) {
  if (!readLock()) return 0;
  int copied = 0;
  {
    // Several readers can be here under the read lock at once, and the first of them fills
    // m_properties; the object lock keeps that fill and the copying apart.
    const tObjectGuard guard(m_objectLock);
    CInterfacePtr<IPack> cached;
    copied = guard.locked() && cachedProperties_alreadyLocked(&cached) && !comFailed(cached->createCopy(properties));
  }
  return readUnlock() && copied;
}

int CVleDatabaseObject::setCatalogProperties(IPack* properties) {
  if (!writeLock()) return 0;
  int written = 0;
  {
    const tObjectGuard guard(m_objectLock);
    CInterfacePtr<IPack> copy;
    // The caller's pack is itself altered by the store step, so the copy is taken afterwards and
    // holds the same items as were stored. Caching a copy keeps later edits of the caller's pack
    // out of the cache.
    written =
        guard.locked() && setCatalogProperties_alreadyLocked(properties) && !comFailed(properties->createCopy(&copy));
    if (written) m_properties = copy;
  }
  if (!writeUnlock(written, __FILE__, __LINE__) || !written) return 0;
  m_propertiesSource.notifyCatalogPropertiesChanged(this, m_id);
  return 1;
}

// Hands out a further reference to the cached pack itself, not a copy. The object lock must be
// held, and a caller that passes the pack on must copy it first, as getCatalogProperties does.
int CVleDatabaseObject::cachedProperties_alreadyLocked(IPack** properties) {
  if (!m_properties && !getCatalogProperties_alreadyLocked(&m_properties)) return 0;
  *properties = CInterfacePtr<IPack>(m_properties).detach();
  return 1;
}

// A pack made here for a missing key is not attached to the parent; the caller has to put it there
// for its contents to be kept.
int CVleDatabaseObject::packItemOrNew(IPack* pack, unsigned key, IPack** item) {
  int has = 0;
  if (comFailed(pack->hasKey(key, &has))) return 0;
  return !comFailed(has ? pack->getPack(key, item) : createRecPackInstance(item));
}

int CVleDatabaseObject::getCatalogProperties_alreadyLocked(IPack** properties) {
  return checkFile() && m_misc->getCatalogProperties(properties);
}

// The journaling switch and the statistics switch take effect; the
// unique-names switch is stored under its own key and the status is not
// stored; the mirroring settings start or stop mirroring as they say.
int CVleDatabaseObject::setCatalogProperties_alreadyLocked(IPack* properties) {
  if (!checkFile()) return 0;
  int value = 0;
  // useJournaling takes the write lock again inside the one setCatalogProperties already holds, so
  // that lock has to allow nested use by one thread.
  if (longItem(properties, kJournalingKey, &value) && !useJournaling(value)) return 0;
  // The value is reduced to a bool: 5 under the first key becomes true under the second, and 0
  // becomes false. Without the first key, a value already under the second stays as it is.
  if (longItem(properties, kUniqueCategoryNamesKey, &value) &&
      comFailed(properties->putBool(kUniqueCategoryNamesStoredKey, value != 0))) {
    return 0;
  }
  int hasStatus = 0;
  if (!comFailed(properties->hasKey(kStatusKey, &hasStatus)) && hasStatus &&
      comFailed(properties->deleteItem(kStatusKey))) {
    return 0;
  }
  if (!storeMirroringSettings(properties)) return 0;
  // The switch is set last, after every step that can fail, so a refused pack leaves it as it was.
  if (longItem(properties, kStatisticsKey, &value)) m_statisticsEnabled = value != 0;
  return 1;
}

// Kind 0 is the raw catalog properties; every other kind the client's view
// of the catalog's settings (VleDatabasePropertiesPack.cpp).
int CVleDatabaseObject::getProperties(int kind, IPack** properties) {
  return kind == 0 ? getCatalogProperties(properties) : getDatabaseProperties(properties);
}

int CVleDatabaseObject::setProperties(int kind, IPack* properties) {
  return kind == 0 ? setCatalogProperties(properties) : setDatabaseProperties(properties);
}

// ---- Flush setting

int CVleDatabaseObject::getFlushImmediately(int* flush) {
  if (!checkFile() || !readLock()) return 0;
  const int read = m_misc->getFlushImmediately(flush);
  return readUnlock() && read;
}

// Any nonzero value switches journaling on. The physical file's answer decides the outcome given
// to writeUnlock.
int CVleDatabaseObject::useJournaling(int on) {
  if (!checkFile() || !writeLock()) return 0;
  const int switched = !comFailed(m_physicalFile->useJournaling(on != 0));
  return writeUnlock(switched, __FILE__, __LINE__) && switched;
}

// Like deferCommitsOfThread, this goes straight to the physical file after checkFile, without
// taking the catalog lock.
int CVleDatabaseObject::setCommitEveryWrite(int on) {
  return checkFile() && !comFailed(m_physicalFile->setCommitEveryWrite(on));
}

int CVleDatabaseObject::deferCommitsOfThread(int on) {
  return checkFile() && !comFailed(m_physicalFile->deferCommitsOfThread(on));
}

int CVleDatabaseObject::setFlushImmediately(int flush) {
  if (!checkFile() || !writeLock()) return 0;
  CInterfacePtr<ILogicalFileMgr> manager;
  // The file manager takes the setting before the misc table stores it, so a refusal there leaves
  // the stored value, which getFlushImmediately reports, untouched.
  const int set =
      fileManager(&manager) && !comFailed(manager->setFlushImmediatelyAll(flush)) && m_misc->setFlushImmediately(flush);
  return writeUnlock(set, __FILE__, __LINE__) && set;
}
