// The B-tree store: an ordered set of entries (a key of up to 96 bytes and
// a 32-bit record ID) kept in one logical file (ILogicalFile.h), with the
// number of entries below every inner entry, so that entries can be reached
// by their position in the whole order. Every B-tree index of the engine
// turns its keys into bytes and calls these functions on the handle it
// embeds (dbtBTree5Rec, dbtBTree.h).
//
// The layout of the tree's pages, nodes and entries is described in
// Core/VlDBEngine/doc/btree_pages.md. In short: 16 nodes of 2048 bytes per
// page, a header node with the entry count, the root and the free list,
// front-compressed entries whose key-value strings (KVStr: the key, then
// the record ID big-endian) order by key bytes and then by record ID as an
// unsigned number, and the number of leaf entries below every inner entry.
//
// Results: 1 on success, 0 with the error raised. A damaged tree (any value
// read from the file that breaks the layout, a descent through more
// than 52 levels) raises 8003, or 8067 when the owner's file is the
// engine's temporary file; storage failures pass on the storage layer's
// error. A failure before a change begins leaves the tree as it was.
// No locking: the owner serialises every change on one handle; reads may
// run side by side (the maxDepth statistic they raise is updated
// atomically).

#ifndef BTREE_H
#define BTREE_H

#include <memory>
#include <vector>

#include "indexes/BTreeKVStr.h"
#include "storage/CCachePage.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "dbtBTree.h"

class IIDList;
class IStringIndex;

// Lays out a new tree in the owner's empty logical file: page 0 with the
// header and 15 free nodes. `nodeNumbers` 0 selects byte-offset references.
// REQUIRES: the handle's logicalFile is set and its header fields are 0.
int dbtInitialWrite(dbtBTree5Rec* tree, int nodeNumbers);
// Reads the header of an existing tree into the handle.
int dbtInitialRead(dbtBTree5Rec* tree, int nodeNumbers);

unsigned dbtGetEntryCount(dbtBTree5Rec* tree);
// The longest key counted in two-byte characters: 48.
int dbtGetMaxKeyLength(dbtBTree5Rec* tree);

// The first entry whose key is at least `key` (any record ID). *position:
// its position, or the entry count when there is none; *exact: its key
// equals `key`; *entry: that entry (the last one when there is none). On an
// empty tree: position 0, exact 0 and the entry untouched. Each out may be
// null.
int dbtFindGreaterEqual(dbtBTree5Rec* tree, const unsigned char* key, unsigned keyLength, int* exact, int* position,
                        tBTreeEntry* entry);
// The last entry whose key is at most `key`: position -1 and the entry
// untouched when there is none. Otherwise as dbtFindGreaterEqual.
int dbtFindLessEqual(dbtBTree5Rec* tree, const unsigned char* key, unsigned keyLength, int* exact, int* position,
                     tBTreeEntry* entry);
// The run of entries whose key equals `key`: *first as dbtFindGreaterEqual's
// position, *last as dbtFindLessEqual's (*first - 1 for an empty run), and,
// when the run is not empty and `lastEntry` is not null, its last entry.
// Mostly one descent of the tree where the two finds take two.
int dbtFindEqualRun(dbtBTree5Rec* tree, const unsigned char* key, unsigned keyLength, int* first, int* last,
                    tBTreeEntry* lastEntry);
// 1 and *position when the entry with this key and record ID exists; 0
// without an error when it does not.
int dbtFindBTreeEntry(dbtBTree5Rec* tree, const unsigned char* key, unsigned keyLength, int recordID, int* position);

// Inserts the entry; *position: where it stands. An entry already present
// is left alone with *existed 1.
int dbtAddBTreeEntry(dbtBTree5Rec* tree, const unsigned char* key, unsigned keyLength, int recordID, int* existed,
                     int* position);
// Inserts the KVStrs (BTreeKVStr.h), which must ascend strictly (else
// 8010 before any change), passing over those present: those that go into
// one leaf one after another, as a word's new records do, in one change of
// the leaf and of the counts above it. Entries added before a failure stay.
int dbtAddAscendingEntries(dbtBTree5Rec* tree, const tKVStr* kvs, size_t count);
// As dbtAddBTreeEntry with a key of UTF-16 characters, stored as big-endian
// byte pairs; characters after the 48th are dropped.
int dbtAddBTreeEntryCharPtr(dbtBTree5Rec* tree, const unsigned short* key, unsigned length, int recordID, int* existed,
                            int* position);
// Removes the entry; *position: where it stood. An entry not present
// succeeds with *found 0 and *position -1.
int dbtDeleteBTreeEntry(dbtBTree5Rec* tree, const unsigned char* key, unsigned keyLength, int recordID, int* found,
                        int* position);
// Removes or returns the entry at `position`; a position outside the tree
// raises 1003.
int dbtDeleteIndEntry(dbtBTree5Rec* tree, int position);
int dbtGetIndEntry(dbtBTree5Rec* tree, int position, tBTreeEntry* entry);

// Nothing to check beyond what every walk checks: always 1.
int dbtCheckConsistency(dbtBTree5Rec* tree);

// Converts the nodes of one page between the file's and the host's byte
// order; the page's swap procedure. A node whose entries break the layout
// has only its well-formed leading entries converted, alike in both
// directions, and is reported as damage when the tree reaches it.
// Always 1.
int dbtSwapPage(dbtBTree5Rec* tree, unsigned char* page, int size, int pageNumber, tSwapDirection direction);
// Converts every node reference of one page (in host order) to the form of
// the handle: node numbers become byte offsets, or the reverse. Used when a
// tree is copied between files whose trees use different forms. A node
// whose entries break the layout is damage.
int dbtConvertPageFromDifferentFileSize(dbtBTree5Rec* tree, unsigned char* page, int size, int pageNumber);

// ---- Scans: runs of entries in order, leaf by leaf, without a search per
// entry. A scan keeps the current leaf's page referenced, so the tree must
// not change while one is under way. A leaf without a right neighbour
// while entries are still owed, or a neighbour off the node grid, is
// damage.

// A forward walk over every entry of a tree. Idle after construction and
// reset; after the last entry it stays active with hasNext 0.
class CBTreeIterator {
 public:
  CBTreeIterator();
  CBTreeIterator(const CBTreeIterator&) = delete;
  CBTreeIterator& operator=(const CBTreeIterator&) = delete;
  ~CBTreeIterator();

  // Drops an earlier walk and stands before the tree's first entry. Without
  // memory for its state the iterator stays idle (1000).
  int initialize(dbtBTree5Rec* tree);
  int hasNext() const;
  // Delivers the next entry; 0 without an error when none remains. Damage
  // met on the way to it ends the walk.
  int next(tBTreeEntry* entry);
  // Releases the page and the state.
  void reset();

 private:
  struct tState;
  std::unique_ptr<tState> m_state;
};

int dbtIterator(dbtBTree5Rec* tree, CBTreeIterator* iterator);

// Calls `proc` for at most `count` entries from position `first` (no
// further than the last entry); a negative `first` raises 1003. Ends with
// failure when `proc` returns 0, with success when it clears its flag.
int dbtEnumerateEntries(dbtBTree5Rec* tree, int first, int count, tBTreeEntryProc proc, void* context);
// The record IDs of at most *count entries from `first`; *count is cut to
// the entries that exist (0 from a `first` at or past the end). A negative
// `first` raises 1003.
int dbtGetBTreeValues(dbtBTree5Rec* tree, int first, int* count, int* recordIDs);
// The record ID of every entry, in the order of the tree's pages rather
// than of its keys: each page is read once, where a walk in key order
// reads a page again for each of its leaves once the tree is larger than
// the page cache. *complete 0 (without an error) when the leaves found do
// not hold exactly the tree's entry count, or a node breaks the layout: the
// caller then walks the tree in key order, which reports damage as every
// walk does.
int dbtGetValuesInPageOrder(dbtBTree5Rec* tree, std::vector<int>* ids, int* complete);
// Appends in ascending order the position of every entry whose record ID
// is in `ids` (`wanted` 1) or is not (`wanted` 0).
int dbtGetEntryIndices(dbtBTree5Rec* tree, const CStdSet<int>& ids, int wanted, CStdVector<int>* positions);
// Adds `count` entries at the end of the tree, each into its last leaf,
// without a search. The records are tBTreeEntry at their start, `stride`
// bytes apart, and must ascend above the tree's last entry: one that does
// not raises 8010 and ends the call, as does a stride below a record's
// size. Entries added before a failure stay.
int dbtAppendEntries(dbtBTree5Rec* tree, const tBTreeEntry* entries, int stride, int count);
// Appends to `target` the first entry (in key order) of every record that
// `ids` holds and removes those records from `ids`, so that afterwards it
// holds the IDs without an entry here. The target must be empty or hold
// only entries below the first one copied.
int dbtPartialCopy(dbtBTree5Rec* tree, IIDList* ids, IStringIndex* target);

#endif  // BTREE_H
