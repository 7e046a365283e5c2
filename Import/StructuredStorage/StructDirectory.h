// CStructDirectory: the directory of a compound file, a stream over the
// directory's sector chain holding 128-byte entries, and the walks of its
// sibling and child trees.
//
// The trees come from the file and may be damaged: every walk keeps the
// set of entries it has visited, and an entry met a second time ends the
// walk with a failure (the tree has a cycle), so no walk loops or recurses
// without bound. Routines return 1 or 0.

#ifndef STRUCT_DIRECTORY_H
#define STRUCT_DIRECTORY_H

#include <mutex>

#include "CInterfacePtr.h"
#include "CListOf.h"
#include "IDataStream.h"
#include "IInternalStorage.h"
#include "SSTFormat.h"

class CBAT;

class CStructDirectory {
 public:
  CStructDirectory() = default;
  CStructDirectory(const CStructDirectory&) = delete;
  CStructDirectory& operator=(const CStructDirectory&) = delete;

  // Opens the directory chain from the header's first directory sector on
  // `mainTable`; fails on a chain that loops.
  int initialize(IInternalStorage* storage, const CBAT& mainTable, const tSST_Header& header, int writable);

  u32 getEntryCount() const { return m_entryCount; }
  // Fails for an entry that cannot be read or whose type is 0 (unused).
  int getEntry(u32 index, tSST_DirEntry* entry) const;
  // Refused for an unused entry, and for a directory opened read-only.
  int replaceEntry(u32 index, const tSST_DirEntry& entry) const;
  // Searches the tree from entry `index` for `name` (letter case ignored
  // on the entries the walk reaches); `found` 0 when the walk ends.
  // Fails on a cycle.
  int getNode(const u16* name, u32 index, int* found, tSST_DirEntry* entry, u32* entryIndex) const;
  // getNode on the children of storage `parent`.
  int getChildByName(u32 parent, const u16* name, int* found, tSST_DirEntry* entry, u32* entryIndex) const;
  // The tree from entry `index` in order (left, entry, right).
  int getChilds(u32 index, CListOf<unsigned int>* list) const;
  // Whether storage `index` has a child whose name begins with U+0005.
  int hasPropertyChilds(u32 index, int* found) const;

 private:
  CInterfacePtr<IDataStream> m_stream;
  // The file's lock (CBAT::fileLock) over each positioned read or write of
  // the directory stream, which the file's streams share.
  std::recursive_mutex* m_fileLock = nullptr;
  u32 m_entryCount = 0;
};

#endif  // STRUCT_DIRECTORY_H
