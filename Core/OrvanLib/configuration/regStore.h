// The process's copy of the registry store and the file behind it
// (CRegistry.h): the module lock, loading and checking, noticing other
// processes' changes, saving, and the batch of changes while a key is open
// for writing. Not exported.

#ifndef REG_STORE_H
#define REG_STORE_H

#include "OrvanTypes.h"

// Holds the module lock for a scope and, when asked to, runs regInit under
// it. ok() tells whether the lock was taken (else error 508 was recorded)
// and the store is usable; store() is the registry pack.
class CRegStoreScope {
 public:
  explicit CRegStoreScope(bool refresh = true);
  ~CRegStoreScope();
  CRegStoreScope(const CRegStoreScope&) = delete;
  CRegStoreScope& operator=(const CRegStoreScope&) = delete;

  bool ok() const { return m_ok; }
  unsigned char** store() const;
  // Saves the store unless a key is open for writing; `changed` is the
  // result of the change, which becomes the result of the call.
  int saved(int changed) const;

 private:
  bool m_locked;
  bool m_ok;
};

// Counting of keys opened with CRegistry::openKey; REQUIRES: the module
// lock is held.
void regCountOpenKey(int forWriting);
// Counts one key closed; closing the last one after a key was opened for
// writing saves the store once. Whether that save succeeded.
int regCountClosedKey();

// The file that holds the registry store: the one regUsePath gave, else
// ospGetRegistryPath.
const char* regStorePath();

// Test hook: from the next load on, the store lives in the file at `path`
// (null: the application's registry file, ospGetRegistryPath). Forgets the
// store and the open keys, as regExit does.
void regUsePath(const char* path);

// Test hook: saves are not forced to disk, and a file that fails the check
// is not read a second time. Only tests and fuzz targets, which lose
// nothing in a crash and have no second writer, turn this on.
void regSkipForcedSync(int skip);

#endif  // REG_STORE_H
