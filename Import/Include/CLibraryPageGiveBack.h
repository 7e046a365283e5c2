// CLibraryPageGiveBack: returns the resident pages of the loaded libraries'
// read-only segments (code, constants, symbol tables) to the page cache.
// A process that loads every plug-in at its start touches their symbol
// tables, relocation records and initialisation code once: with the
// kernel's fault-around each touch maps 64 KiB, and those pages count in
// the process's resident memory until it ends, though most are never read
// again. A cataloging run of a mixed folder also runs each kind's decoders
// for a few files only. Unmapped pages stay in the page cache and come back
// on their next use by a minor fault, with the same bytes: a read-only
// segment of a private mapping is never written, so nothing is lost.
//
// Segments that are written (data, and the relocated part that is made
// read-only after loading) hold the process's own copies and are left
// alone, as are pages shared by two segments and libraries whose code the
// loader relocated. A debugger's breakpoints in code given back are lost
// until it stops the process again.
//
// Not locked: one thread looks at a time (the cataloging threads take
// turns).

#ifndef CLIBRARY_PAGE_GIVE_BACK_H
#define CLIBRARY_PAGE_GIVE_BACK_H

#include <cstddef>

class CLibraryPageGiveBack {
 public:
  // A cataloging run between assets: a few faults a second bring back the
  // code in use, while a kind's decoders run for a few files only.
  static constexpr double kBetweenAssetsSeconds = 1.0;

  explicit CLibraryPageGiveBack(double periodSeconds = kBetweenAssetsSeconds);
  CLibraryPageGiveBack(const CLibraryPageGiveBack&) = delete;
  CLibraryPageGiveBack& operator=(const CLibraryPageGiveBack&) = delete;

  // A look at `now` (seconds; a clock set back starts a new period):
  // gives the pages back once a period; whether it did.
  bool look(double now);

  // Gives back the resident pages of every read-only segment of the loaded
  // objects (the program's own, every library and plug-in; not the kernel's
  // virtual library) and returns the bytes of the ranges given back,
  // resident or not.
  static size_t giveBackReadOnlyPages();

 private:
  const double m_periodSeconds;
  double m_nextLook = 0;
};

#endif  // CLIBRARY_PAGE_GIVE_BACK_H
