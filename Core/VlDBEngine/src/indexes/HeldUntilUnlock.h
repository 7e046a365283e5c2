// The indexes' side of IHeldBackWrites (IHeldBackWrites.h): asking the
// physical file behind an index's logical file manager to hold a write
// until its writer's unlock, and letting go of it. A manager that is no
// physical file holds nothing: its caller then writes at once.
//
// An index object that the writer opens inside its session (a second
// record file or table on one catalog) has what is held written first, so
// that it reads what the session's other objects added.

#ifndef HELD_UNTIL_UNLOCK_H
#define HELD_UNTIL_UNLOCK_H

#include "CInterfacePtr.h"
#include "IPhysicalFile.h"
#include "storage/IHeldBackWrites.h"

// 1 when the calling thread is the writer and `write` is held until its
// outermost unlock.
inline int holdUntilWriterUnlock(ILogicalFileMgr* manager, CHeldBackWrite* write) {
  CInterfacePtr<IHeldBackWrites> file;
  return manager && !comFailed(manager->QueryInterface(IID_IHeldBackWrites, reinterpret_cast<void**>(&file))) &&
         !comFailed(file->holdUntilUnlock(write));
}

inline void forgetHeld(ILogicalFileMgr* manager, CHeldBackWrite* write) {
  CInterfacePtr<IHeldBackWrites> file;
  if (manager && !comFailed(manager->QueryInterface(IID_IHeldBackWrites, reinterpret_cast<void**>(&file)))) {
    file->forget(write);
  }
}

// Has every write held back for the calling thread, when it is the
// writer, go into the pages now: an index object opened by the writer
// inside its session reads what the session's other objects added. 1, or
// 0 with the error raised.
inline int writeWriterHeld(ILogicalFileMgr* manager) {
  CInterfacePtr<IHeldBackWrites> file;
  return !manager || comFailed(manager->QueryInterface(IID_IHeldBackWrites, reinterpret_cast<void**>(&file))) ||
         !comFailed(file->writeHeldNow());
}

#endif  // HELD_UNTIL_UNLOCK_H
