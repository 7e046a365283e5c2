// The B-tree store's records shared with the indexes built on it: the
// handle that an index embeds for its tree, and the form in which entries
// enter and leave the tree. The store's functions are in the engine
// (Core/VlDBEngine/src/indexes/BTree.h).

#ifndef DBT_BTREE_H
#define DBT_BTREE_H

class CAbstractFile;
class ILogicalFile;

// An entry of a tree: a key of up to 96 bytes (longer keys are cut) and
// the record ID stored with it.
struct tBTreeEntry {
  int value;
  unsigned char key[512];
  unsigned keyLength;
};

// Called for each entry of an enumeration in order, *goOn 1 at each call.
// Returns 1 to go on (or to stop with success after clearing *goOn), 0 to
// stop with failure.
typedef int (*tBTreeEntryProc)(void* context, const tBTreeEntry* entry, int* goOn);

// The handle of one tree, owned by the index that embeds it; the store only
// borrows it. The four header fields are the in-memory copy of the tree's
// header node, written back by every change of the tree's shape or count.
struct dbtBTree5Rec {
  // The logical file that holds the tree; the owner keeps it referenced.
  ILogicalFile* logicalFile;
  // Tells a temporary file from a catalog file when damage is reported;
  // may be null (then damage counts as a catalog's).
  CAbstractFile* ownerFile;
  unsigned entryCount;
  unsigned rootNode;
  unsigned freeNode;
  unsigned maxDepth;
  // Node references are byte offsets (string indexes of older catalogs)
  // rather than node numbers.
  int byteOffsets;
};

#endif  // DBT_BTREE_H
