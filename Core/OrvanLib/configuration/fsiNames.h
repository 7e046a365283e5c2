// Path and name conversion between the forms a client sees and the form
// stored on a volume (CFileSharingInfo.h tells the escapings). Not exported.

#ifndef FSI_NAMES_H
#define FSI_NAMES_H

#include "CXString.h"
#include "OrvanTypes.h"

// A converted path holds at most this many UTF-16 units; the rest is dropped.
constexpr u32 kfsiMaxConvertedUnits = 256;

// A Macintosh-form client path (components separated by ":") in the stored
// form: ":" becomes "/", every other character is escaped by `escaping` and,
// with `decompose`, a character that was not escaped is replaced by its
// one-level decomposition (fsiDecompositionTable.h).
CXString fsiClientToStored(const CXString& clientPath, u32 escaping, bool decompose);
// A stored relative path in the Macintosh form: "/" becomes ":", every other
// character is unescaped by `escaping` ("^" with two hexadecimal digits of
// another character stays as it is).
CXString fsiStoredToClient(const CXString& storedPath, u32 escaping);

// The base character and combining mark of `unit`; false when the table has
// no decomposition for it.
bool fsiDecompose(u16 unit, u16* base, u16* mark);

// Whether the relative path, components separated by "/", has no component
// "." or "..", so that it cannot leave the folder it is joined to.
bool fsiStaysInside(const CXString& relativePath);

// Whether the POSIX path `path` lies in `folder`: equal to it, or continuing
// with "/" after it (a trailing "/" of the folder is not compared), so that
// /data/share does not hold /data/shareX. *rest receives the part of the
// path after the folder, without its leading "/". An empty folder holds
// nothing.
bool fsiPathInFolder(const char* path, const char* folder, const char** rest);

#endif  // FSI_NAMES_H
