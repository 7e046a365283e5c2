// Changes that a writer keeps in memory while it holds a physical file's
// write lock and writes into the file's pages when that lock goes, so that
// a commit and every reader after it find them in the pages: a word index
// adds the words of a commit's records together, as ascending runs, where
// one add a word would walk the tree for each (StringIndex.h).
//
// The physical file (CPhysicalFile.h) answers IHeldBackWrites. holdUntilUnlock
// keeps `write` until the outermost write unlock of the calling thread,
// which calls its writeHeldBack once, before its flush, and forgets it; it
// fails (without an error) for a thread that is not the writer, which then
// makes its change at once. forget lets go of `write` unwritten: an owner
// that goes first writes what it holds or drops it with its file.
// writeHeldBackOf calls and forgets, at once, the writes held for logical
// file `lf` (those whose holdsFor(lf) says so), for one who is about to
// read it. All are called under the write lock. Results: 0, or
// kcomFailure.

#ifndef I_HELD_BACK_WRITES_H
#define I_HELD_BACK_WRITES_H

#include "IUnknown.h"
#include "OrvanTypes.h"

// {6C1B0B7E-3E0D-4F55-9A43-58D2C8E1A7F4}
inline constexpr _GUID IID_IHeldBackWrites = {
    0x6C1B0B7E, 0x3E0D, 0x4F55, {0x9A, 0x43, 0x58, 0xD2, 0xC8, 0xE1, 0xA7, 0xF4}};

class CHeldBackWrite {
 public:
  // Writes what was held back into the pages; 0 with the error raised.
  virtual int writeHeldBack() = 0;
  // Whether what is held back goes into logical file `lf`.
  virtual int holdsFor(int /*lf*/) { return 0; }

 protected:
  ~CHeldBackWrite() = default;
};

class IHeldBackWrites : public IUnknown {
 public:
  virtual tResultCode holdUntilUnlock(CHeldBackWrite* write) = 0;
  virtual tResultCode forget(CHeldBackWrite* write) = 0;
  virtual tResultCode writeHeldBackOf(int lf) = 0;

 protected:
  ~IHeldBackWrites() = default;
};

#endif  // I_HELD_BACK_WRITES_H
