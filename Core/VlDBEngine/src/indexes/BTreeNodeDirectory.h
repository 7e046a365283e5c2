// Node directories of the B-tree store (BTree.h). A node's entries are
// front-compressed, each KVStr stored against the one before it
// (Core/VlDBEngine/doc/btree_pages.md), so a search can only walk them in
// order from the node's first. A directory holds some of a node's entries
// with their whole KVStrs (in a leaf every kSpacing-th when it is made, the
// entries added since where its points lie far apart, and the last one as
// entries are added after it; in an inner node every entry), so that a
// search begins its walk at the last of them below its key: a few entries
// in place of half the node, which at up to a thousand entries a leaf is
// most of the time of an add or a lookup.
//
// Directories are derived data, never stored. They live beside the page's
// buffer in the page cache (CBTreePageDirectories, a CPageSidecar of
// CCachePage.h), which deletes them whenever the page's content may change
// behind the tree's back; the tree pins its pages so that they keep their
// directories, and carries every change it makes to a node into that
// node's directory or drops the directory. A directory that does not match
// its node (a point whose entry is not where it says) is not used.
//
// Readers of one tree may look directories up and publish new ones side by
// side (under the owner's shared lock); only writers, who exclude readers,
// change or drop them.

#ifndef BTREE_NODE_DIRECTORY_H
#define BTREE_NODE_DIRECTORY_H

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "indexes/BTreeKVStr.h"
#include "storage/CCachePage.h"

class CBTreeNodeDirectory {
 public:
  // A directory made from a walk of a leaf has a point at every this many
  // entries.
  static constexpr unsigned kSpacing = 8;
  // One of an inner node has a point at every entry: a descent passes the
  // few inner nodes of a tree on every search and change, so its search
  // over the points finds the child without walking the entries, and the
  // directories stay few.
  static constexpr unsigned kInnerSpacing = 1;

  // One entry of the node: where it starts, its ordinal in the node, the
  // sum of the counts of the inner entries before it (0 in a leaf), and
  // where its KVStr lies in the directory.
  struct tPoint {
    unsigned short offset = 0;
    unsigned short ordinal = 0;
    unsigned before = 0;
    unsigned kvAt = 0;
    unsigned kvLength = 0;
  };

  // A directory of a node whose entries end at `used`, made by add and
  // close.
  explicit CBTreeNodeDirectory(unsigned used) : m_used(used) {}
  CBTreeNodeDirectory(const CBTreeNodeDirectory&) = delete;
  CBTreeNodeDirectory& operator=(const CBTreeNodeDirectory&) = delete;

  // Appends a point. REQUIRES: offsets, ordinals and KVStrs ascend from
  // point to point; 4 <= length <= 100.
  void add(unsigned offset, unsigned ordinal, unsigned before, const unsigned char* kv, unsigned length);
  // Ends the making: the node holds `entries` entries.
  void close(unsigned entries) { m_entries = entries; }

  // Where the node's entries end, as the directory knows the node.
  unsigned used() const { return m_used; }
  unsigned entries() const { return m_entries; }
  size_t size() const { return m_points.size(); }
  const tPoint& operator[](size_t i) const { return m_points[i]; }
  const unsigned char* kvOf(const tPoint& point) const { return m_kvs.data() + point.kvAt; }

  // The last point whose KVStr lies below `search` (with `orEqual`, not
  // above it); -1 when there is none.
  int lastBelow(const tKVStr& search, int orEqual) const;
  // The last point at or before the entry of ordinal `ordinal`; -1 when
  // there is none.
  int lastAtOrdinal(unsigned ordinal) const;
  // In an inner node, the last point with at most `position` leaf entries
  // below the entries before it; -1 when there is none.
  int lastAtPosition(unsigned position) const;

  // ---- Changes the tree made to the node

  // `added` went in as entry number `ordinal` at `from`: the bytes from
  // `from` to `to` (the entry that stood there, encoded again after it, or
  // none at the node's end) became `length` bytes, the first `addedLength`
  // of them the new entry's.
  void entryInserted(unsigned from, unsigned to, unsigned length, unsigned addedLength, unsigned ordinal,
                     const tKVStr& added);
  // Entry number `ordinal` at `from` went: the bytes from `from` to `to`
  // (it and the entry after it, or it alone at the node's end) became
  // `length` bytes, the entry after it encoded again.
  void entryRemoved(unsigned from, unsigned to, unsigned length, unsigned ordinal);
  // The count of the inner entry at `offset` changed by `delta` (two's
  // complement for a decrease).
  void countChanged(unsigned offset, unsigned delta);
  // In the directory of an inner node with a point at every entry: `value`,
  // with `before` counted before it, stands as entry number `ordinal` at
  // `from`, `valueLength` bytes long, in place of the entry that stood
  // there (`replacing`) or before it; the bytes from `from` to `to` (those
  // entries and the one after them, or none after at the node's end) became
  // `length` bytes. 0, with the directory unchanged, when it cannot follow
  // (a replaced KVStr of another length): the caller drops it then.
  int innerEntrySpliced(unsigned from, unsigned to, unsigned length, unsigned valueLength, unsigned ordinal,
                        int replacing, unsigned before, const tKVStr& value);

  // A point of entries written anew, with its KVStr's `length` bytes at
  // `kv`.
  struct tNewPoint {
    unsigned offset = 0;
    unsigned ordinal = 0;
    const unsigned char* kv = nullptr;
    unsigned length = 0;
  };
  // The leaf's entries from `from` to `to` were written anew as `length`
  // bytes that hold `added` more entries: the points among them go,
  // `points` (`count` of them, ascending, within the new bytes) take their
  // place, and those after them move with their entries. After a
  // std::bad_alloc the directory is to be dropped.
  void entriesRewritten(unsigned from, unsigned to, unsigned length, unsigned added, const tNewPoint* points,
                        size_t count);

 private:
  // The last point for which `holds` is true, where it holds for every
  // point before one for which it does; -1 when it holds for none.
  template <class Holds>
  int lastWhere(Holds holds) const {
    return int(std::partition_point(m_points.begin(), m_points.end(), holds) - m_points.begin()) - 1;
  }
  // Copies the KVStrs of the points into a store of their own when the
  // KVStrs of points gone take more than a quarter of the room of theirs:
  // a directory lives as long as its page is cached, and a leaf that takes
  // merge after merge would otherwise keep every KVStr it ever had.
  void dropUnusedKVStrs();

  unsigned m_used;
  unsigned m_entries = 0;
  std::vector<tPoint> m_points;
  std::vector<unsigned char> m_kvs;
};

// The directories of the nodes of one cached page, the page's sidecar.
class CBTreePageDirectories : public CPageSidecar {
 public:
  static constexpr unsigned kNodes = 16;
  static constexpr unsigned kKind = 0x42545244;  // "BTRD"

  CBTreePageDirectories() : CPageSidecar(kKind) {}
  ~CBTreePageDirectories() override;

  // The directory of node `node` of the page (0 to 15), or null.
  CBTreeNodeDirectory* directory(unsigned node) const { return m_nodes[node].load(std::memory_order_acquire); }
  // Whether the node was walked before without a directory being made.
  int wasSeen(unsigned node) const { return (m_seen.load(std::memory_order_relaxed) >> node) & 1; }
  void markSeen(unsigned node) { m_seen.fetch_or(1u << node, std::memory_order_relaxed); }
  // Gives node `node` the directory `made` (owned from here on) unless it
  // has one already; the one it has afterwards (`made` is deleted when
  // another reader published first).
  CBTreeNodeDirectory* publish(unsigned node, std::unique_ptr<CBTreeNodeDirectory> made);
  // Deletes the node's directory. REQUIRES: the caller writes the tree,
  // so that no reader uses the directory.
  void drop(unsigned node);

 private:
  std::atomic<CBTreeNodeDirectory*> m_nodes[kNodes] = {};
  std::atomic<unsigned> m_seen{0};
};

#endif  // BTREE_NODE_DIRECTORY_H
