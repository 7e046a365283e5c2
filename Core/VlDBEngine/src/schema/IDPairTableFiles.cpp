// The index files of a relation table (IDPairTableFiles.h), over the
// sorted-array integer index (IntegerIndex.h) and the master table's
// logical-file map of the table.

#include "schema/IDPairTableFiles.h"

#include <new>

#include "common/AdoptInterface.h"
#include "CCthLockGuard.h"
#include "common/ResultFlags.h"
#include "indexes/IntegerIndex.h"
#include "database/ProgressShare.h"

namespace {

typedef CCthLockGuard<CCommonSimpleLock> tGuard;

// Serialises the opening and creating of the index files of every relation
// table of the process.
CCommonSimpleLock& indexFilesLock() {
  static CCommonSimpleLock lock;
  return lock;
}

// The key and the value at `position`; 8000 when the index yields none.
int readEntry(IIntegerIndex* index, int position, u32* key, int* value) {
  int keys = 1, values = 1;
  if (!ok(index->getKeys(position, &keys, key)) || !ok(index->getValues(position, &values, value))) return 0;
  return keys == 1 && values == 1 ? 1 : uerNoError(kdbeErrInternal);
}

}  // namespace

CIDPairTableFiles::CIDPairTableFiles(IMasterTable* master, const CXString& table, ILogicalFileMgr* files)
    : m_master(master), m_table(table), m_files(files) {}

CIDPairTableFiles::~CIDPairTableFiles() = default;

int CIDPairTableFiles::getLeftKeysIndex(IIntegerIndex** index, int* exists) {
  return getCachedIndex(kLeftKeys, m_left, index, exists);
}

int CIDPairTableFiles::getRightKeysIndex(IIntegerIndex** index, int* exists) {
  return getCachedIndex(kRightKeys, m_right, index, exists);
}

int CIDPairTableFiles::getCachedIndex(unsigned kind, CInterfacePtr<IIntegerIndex>& held, IIntegerIndex** index,
                                      int* exists) {
  *index = nullptr;
  tGuard guard(m_lock);
  if (!guard.locked()) return 0;
  if (!held) {
    CInterfacePtr<IIntegerIndex> opened;
    if (!getIndexFile(kind, &opened, exists)) return 0;
    held = opened;
  }
  if (exists) *exists = held ? 1 : 0;
  *index = held;
  if (*index) (*index)->AddRef();
  return 1;
}

int CIDPairTableFiles::getIndexFile(unsigned kind, IIntegerIndex** index, int* exists) {
  *index = nullptr;
  tGuard guard(indexFilesLock());
  if (!guard.locked()) return 0;
  CInterfacePtr<IIntegerIndex> made;
  if (!adopt(new (std::nothrow) CIntegerIndex, IID_IIntegerIndex, &made) || !bindIndexFile(kind, made, exists)) {
    return 0;
  }
  if (!exists || *exists) *index = made.detach();
  return 1;
}

int CIDPairTableFiles::bindIndexFile(unsigned kind, IIntegerIndex* index, int* exists) {
  int lf = 0, found = 0;
  if (!ok(m_master->getLogicalFile(m_table, kind, &lf, &found))) return 0;
  if (exists) *exists = found;
  if (found) {
    if (!ok(index->open(m_files, lf))) return 0;
  } else if (exists) {
    return 1;
  } else {
    if (!ok(index->create(m_files, &lf))) return 0;
    if (!ok(m_master->setLogicalFile(m_table, kind, lf))) {
      // An unrecorded index would be lost space.
      index->remove();
      return 0;
    }
  }
  return ok(m_files->setFlushImmediately(lf, 1));
}

int CIDPairTableFiles::deleteKind(unsigned kind, CInterfacePtr<IIntegerIndex>& held) {
  CInterfacePtr<IIntegerIndex> index;
  int exists = 0, removed = 0;
  if (!getCachedIndex(kind, held, &index, &exists)) return 0;
  if (!exists) return 1;
  if (!ok(index->remove())) return 0;
  {
    tGuard guard(m_lock);
    if (!guard.locked()) return 0;
    held = nullptr;
  }
  return ok(m_master->removeLogicalFile(m_table, kind, &removed));
}

int CIDPairTableFiles::deleteAllFiles() { return deleteKind(kLeftKeys, m_left) && deleteKind(kRightKeys, m_right); }

int CIDPairTableFiles::completeMirror(IIntegerIndex* source, IIntegerIndex* target, IInterrupt* interrupt,
                                      double share, IProgress* progress, int* canceled) {
  int count = 0;
  if (!ok(source->getCount(&count))) return 0;
  CProgressShare report(progress, share, unsigned(count), canceled);
  int done = 1;
  for (int position = count - 1; position >= 0 && done && !*canceled; --position) {
    u32 key = 0;
    int value = 0;
    // Adding a pair that is there changes nothing.
    done = ok(interrupt->checkNotInterrupted()) && readEntry(source, position, &key, &value) &&
           ok(target->addEntry(u32(value), int(key), nullptr));
    if (done) report.step();
  }
  report.finish();
  return done;
}

int CIDPairTableFiles::repair(unsigned budget, IProgress* progress, int* canceled) {
  CInterfacePtr<IIntegerIndex> left, right;
  int leftExists = 0, rightExists = 0;
  if (!getLeftKeysIndex(&left, &leftExists) || !getRightKeysIndex(&right, &rightExists)) return 0;
  if (!leftExists || !rightExists) return 1;
  CInterfacePtr<IInterrupt> interrupt;
  if (comFailed(m_files->QueryInterface(IID_IInterrupt, reinterpret_cast<void**>(&interrupt))) || !interrupt) {
    return uerNoError(kdbeErrNoInterface);
  }
  const double share = budget / 2;
  return ok(left->repair()) && ok(right->repair()) &&
         completeMirror(right, left, interrupt, share, progress, canceled) &&
         (*canceled || completeMirror(left, right, interrupt, share, progress, canceled));
}
