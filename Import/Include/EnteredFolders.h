// CEnteredFolders: the file-system folders a walk of a cataloging run has
// entered, by device and inode, so that symbolic links to a sibling, to the
// folder itself or to a folder above never lead the walk into a folder
// twice. Safe to use from every thread of the run.

#ifndef ENTERED_FOLDERS_H
#define ENTERED_FOLDERS_H

#include <sys/types.h>

#include <set>
#include <utility>

#include "CCthSimpleLock.h"

class IAssetAccess;

class CEnteredFolders {
 public:
  CEnteredFolders() = default;
  CEnteredFolders(const CEnteredFolders&) = delete;
  CEnteredFolders& operator=(const CEnteredFolders&) = delete;

  // Notes that the walk enters `access`. 1 the first time for a folder of
  // the file system, and always for any other asset (a container in a
  // file, a folder of another store), which a walk cannot reach through
  // links; 0 for a folder entered before.
  int enter(IAssetAccess* access);

 private:
  CCthSimpleLock m_lock;
  std::set<std::pair<dev_t, ino_t>> m_entered;
};

#endif  // ENTERED_FOLDERS_H
