// The holders' side of IHeldBackWrites (IHeldBackWrites.h), for the
// indexes and record files that hold writes: asking the physical file
// behind a logical file manager to hold a write until its writer's unlock,
// letting go of it, and having what is held for a logical file written
// before an object of the writer's reads it. A manager that is no physical
// file holds nothing: its caller then writes at once.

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

// Has what is held back for logical file `lf` go into its pages now, when
// the calling thread is the writer: an index object that the writer opens
// inside its session reads what the session's other objects added. 1, or
// 0 with the error raised.
inline int writeHeldBackOf(ILogicalFileMgr* manager, int lf) {
  CInterfacePtr<IHeldBackWrites> file;
  return !manager || comFailed(manager->QueryInterface(IID_IHeldBackWrites, reinterpret_cast<void**>(&file))) ||
         !comFailed(file->writeHeldBackOf(lf));
}

#endif  // HELD_UNTIL_UNLOCK_H
