// The B-tree store (BTree.h). Relies on the logical file's cached pages
// (ILogicalFile.h, CCachePage.h), whose swap procedure keeps the nodes in
// host order while the store works on them, and on the owner's
// CAbstractFile to tell a temporary file apart when reporting damage.
//
// Adding and removing a leaf entry edit the node in its cached page: the
// entries are walked to the place (each KVStr is rebuilt from the one
// before it, so the walk is in order, not a binary search; a search leaves
// unbuilt the entries that their compression alone places below its key),
// the new or following entry is encoded against its new predecessor and
// the rest of the node moves by memmove. An add walks its leaf once: the
// search that finds the place also counts the bytes the new entry shares
// with its neighbours there, which is all that encoding it needs
// (CKeyMatch). Rarer changes (splits, new roots, inner entries added,
// renamed or removed) decode the node into an image and encode it whole
// again; both give the bytes of a node whose every entry is compressed
// against the one before it. A batch of ascending entries goes into each
// leaf that gets several of them in one pass over the leaf's bytes
// (CLeafMerge), which leaves them as that many adds would. Every value
// read from a node is checked before it is used; whatever breaks the
// layout is damage.

#include "indexes/BTree.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "indexes/BTreeKVStr.h"
#include "indexes/BTreeNodeDirectory.h"
#include "storage/CAbstractFile.h"
#include "ILogicalFile.h"
#include "CInterfacePtr.h"
#include "storage/ILogicalFileParts.h"
#include "IStringIndex.h"
#include "ValueHelpers.h"
#include "common/CacheLines.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kNodeSize = 2048;
constexpr unsigned kNodesPerPage = 16;
constexpr unsigned kTreePageSize = kNodeSize * kNodesPerPage;
constexpr unsigned kNodeHeaderSize = 16;
constexpr unsigned kMaxKeyLength = kBTreeMaxKeyLength;
constexpr unsigned kMaxKVStr = kBTreeMaxKVStr;
constexpr unsigned kMaxLevels = 52;
constexpr unsigned kLeafEntryHead = 2;
constexpr unsigned kInnerEntryHead = 10;
// Entries at or after this offset move to the new node of a split.
constexpr unsigned kSplitOffset = 1032;
// Room that a leaf needs beyond a new entry's KVStr before it splits.
constexpr unsigned kLeafSlack = 6;
// Room that an inner node needs beyond a new entry's KVStr before it
// splits, for an added entry and for a replaced separator alike.
constexpr unsigned kInnerSlack = 14;
// Room that keeps an inner node from splitting in one change of the tree:
// it may receive an entry for a split child and a new separator.
constexpr unsigned kInnerReserveRoom = 2 * (kMaxKVStr + kInnerSlack);
// The largest page counts whose node references fit in 32 bits.
constexpr unsigned kMaxPagesNodeNumbers = 1u << 28;
constexpr unsigned kMaxPagesByteOffsets = 1u << 17;

// Node header fields.
constexpr unsigned kParent = 0;
constexpr unsigned kLeft = 4;
constexpr unsigned kRight = 8;
constexpr unsigned kUsed = 12;
constexpr unsigned kFlags = 14;
constexpr unsigned kInnerFlag = 1;

// Header node fields.
constexpr unsigned kEntryCount = 0;
constexpr unsigned kRootNode = 4;
constexpr unsigned kFreeNode = 8;
constexpr unsigned kMaxDepth = 12;

unsigned get32(const unsigned char* at) {
  unsigned value;
  memcpy(&value, at, 4);
  return value;
}
void put32(unsigned char* at, unsigned value) { memcpy(at, &value, 4); }
unsigned get16(const unsigned char* at) {
  unsigned short value;
  memcpy(&value, at, 2);
  return value;
}
void put16(unsigned char* at, unsigned value) {
  const unsigned short narrow = (unsigned short)value;
  memcpy(at, &narrow, 2);
}
void swap32At(unsigned char* at) { put32(at, swap32(get32(at))); }
void swap16At(unsigned char* at) { put16(at, swap16((unsigned short)get16(at))); }

int isInner(const unsigned char* node) { return (get16(node + kFlags) & kInnerFlag) ? 1 : 0; }

// The record ID at the end of a KVStr.
int recordIDOf(const tKVStr& kv) {
  const unsigned char* id = kv.bytes + kv.length - 4;
  return int((unsigned(id[0]) << 24) | (unsigned(id[1]) << 16) | (unsigned(id[2]) << 8) | id[3]);
}

void fillEntry(const tKVStr& kv, tBTreeEntry* entry) {
  const unsigned keyLength = kv.length - 4;
  entry->value = recordIDOf(kv);
  memcpy(entry->key, kv.bytes, keyLength);
  entry->keyLength = keyLength;
}

// Walks the entries of a node in order, rebuilding each entry's KVStr from
// the one before it in one buffer: a caller that needs an entry's
// predecessor keeps it before stepping on (end() tells where the next entry
// starts). REQUIRES: the node's used lies within 16 to 2048.
class CEntryWalker {
 public:
  explicit CEntryWalker(const unsigned char* node)
      : m_node(node), m_used(get16(node + kUsed)), m_head(isInner(node) ? kInnerEntryHead : kLeafEntryHead) {}

  int atEnd() const { return m_next >= m_used; }
  // Steps onto the next entry; 0 when it breaks the layout.
  int next() {
    m_offset = m_next;
    unsigned suffix = 0;
    if (!compression(m_offset, m_kv.length, &m_prefix, &suffix)) return 0;
    if (m_prefix > m_valid) replay(m_offset);
    const unsigned taken = std::min(suffix, kMaxKVStr - m_prefix);
    memcpy(m_kv.bytes + m_prefix, m_node + m_offset + m_head, taken);
    m_kv.length = m_prefix + taken;
    m_valid = m_kv.length;
    m_skippedFrom = kNoSkip;
    m_next = m_offset + m_head + suffix;
    return m_kv.length >= 4;
  }
  // Steps onto the next entry as next does, but leaves its bytes unbuilt as
  // skipWhileSharing does; 0 when it breaks the layout.
  int skip() {
    m_offset = m_next;
    unsigned suffix = 0;
    if (!compression(m_offset, m_kv.length, &m_prefix, &suffix)) return 0;
    if (m_skippedFrom == kNoSkip) m_skippedFrom = m_offset;
    m_valid = std::min(m_valid, m_prefix);
    m_kv.length = m_prefix + std::min(suffix, kMaxKVStr - m_prefix);
    m_next = m_offset + m_head + suffix;
    return m_kv.length >= 4;
  }
  // Steps, as next does, over the entries that follow while each shares
  // more than `shared` bytes with the one before it and, with `length` not
  // 0, is `length` bytes long, or, with `length` 0, follows one whose key is
  // longer than `shared` bytes (*longer says so of the current one on
  // entry, and of the last one stepped onto on return). Leaves their bytes
  // beyond those they share with every entry since the last one rebuilt
  // unbuilt: kv() holds the current length, and its bytes only after
  // materialize (next rebuilds what it needs itself). Stops before an entry
  // that breaks the layout, for next to find. `visit` is called with the
  // offset of each entry stepped onto. The number stepped over. Local
  // copies of the walker's state keep the loop in registers: the node's
  // bytes may alias anything.
  template <class Visit>
  unsigned skipWhileSharing(unsigned shared, unsigned length, int* longer, Visit visit) {
    unsigned next = m_next, offset = m_offset, prefix = m_prefix, current = m_kv.length, valid = m_valid;
    unsigned skippedFrom = m_skippedFrom, count = 0;
    int keyLonger = *longer;
    while ((length || keyLonger) && next + m_head <= m_used) {
      const unsigned char* compressed = m_node + next + m_head - 2;
      const unsigned entryPrefix = compressed[0], suffix = compressed[1];
      if (entryPrefix <= shared || entryPrefix > current || next + m_head + suffix > m_used) break;
      const unsigned entryLength = entryPrefix + std::min(suffix, kMaxKVStr - entryPrefix);
      if (entryLength < 4 || (length && entryLength != length)) break;
      if (skippedFrom == kNoSkip) skippedFrom = next;
      valid = std::min(valid, entryPrefix);
      offset = next;
      prefix = entryPrefix;
      current = entryLength;
      next += m_head + suffix;
      keyLonger = shared < entryLength - 4;
      ++count;
      visit(offset);
    }
    m_next = next;
    m_offset = offset;
    m_prefix = prefix;
    m_kv.length = current;
    m_valid = valid;
    m_skippedFrom = skippedFrom;
    *longer = keyLonger;
    return count;
  }
  // Stands on the entry at `offset` whose KVStr is `kv`, as the walk that
  // found them there stood. REQUIRES: an earlier walk of this node did.
  void standOn(unsigned offset, const tKVStr& kv) { standOn(offset, kv.bytes, kv.length); }
  // As above, with the KVStr's `length` bytes at `kv`, copied once.
  void standOn(unsigned offset, const unsigned char* kv, unsigned length) {
    const unsigned char* compressed = m_node + offset + m_head - 2;
    m_offset = offset;
    m_prefix = compressed[0];
    m_next = offset + m_head + compressed[1];
    memcpy(m_kv.bytes, kv, length);
    m_kv.length = length;
    m_valid = length;
    m_skippedFrom = kNoSkip;
  }
  // Rebuilds the bytes of the current entry that a skip left out.
  void materialize() {
    if (m_skippedFrom == kNoSkip) return;
    replay(m_next);
    m_valid = m_kv.length;
  }
  // Walks the rest of the node; 0 when an entry breaks the layout.
  int toEnd() {
    while (!atEnd()) {
      if (!next()) return 0;
    }
    return 1;
  }
  // Whether the entries after the current one keep the layout, checked
  // without rebuilding their KVStrs: the walker stays where it is.
  int restWellFormed() const {
    unsigned length = m_kv.length;
    for (unsigned offset = m_next; offset < m_used;) {
      unsigned prefix = 0, suffix = 0;
      if (!compression(offset, length, &prefix, &suffix)) return 0;
      length = prefix + std::min(suffix, kMaxKVStr - prefix);
      if (length < 4) return 0;
      offset += m_head + suffix;
    }
    return 1;
  }
  unsigned offset() const { return m_offset; }
  // The bytes the current entry shares with the one before it.
  unsigned prefix() const { return m_prefix; }
  // Where the current entry ends and the next begins.
  unsigned end() const { return m_next; }
  unsigned used() const { return m_used; }
  const tKVStr& kv() const { return m_kv; }
  unsigned count() const { return get32(m_node + m_offset); }
  unsigned child() const { return get32(m_node + m_offset + 4); }

 private:
  // The compression bytes of the entry at `offset`, which follows one of
  // `before` bytes; 0 when they break the layout.
  int compression(unsigned offset, unsigned before, unsigned* prefix, unsigned* suffix) const {
    if (offset + m_head > m_used) return 0;
    const unsigned char* compressed = m_node + offset + m_head - 2;
    *prefix = compressed[0];
    *suffix = compressed[1];
    return *prefix <= before && offset + m_head + *suffix <= m_used;
  }

  // Copies the bytes of the skipped entries before `end` into the KVStr,
  // in order, as next would have; their layout was checked when skipped.
  void replay(unsigned end) {
    for (unsigned offset = m_skippedFrom; offset < end;) {
      const unsigned char* compressed = m_node + offset + m_head - 2;
      const unsigned prefix = compressed[0], suffix = compressed[1];
      memcpy(m_kv.bytes + prefix, compressed + 2, std::min(suffix, kMaxKVStr - prefix));
      offset += m_head + suffix;
    }
    m_skippedFrom = kNoSkip;
  }

  static constexpr unsigned kNoSkip = ~0u;
  const unsigned char* m_node;
  unsigned m_used;
  unsigned m_head;
  unsigned m_offset = kNodeHeaderSize;
  unsigned m_next = kNodeHeaderSize;
  unsigned m_prefix = 0;
  // The leading bytes of m_kv that hold the current entry's.
  unsigned m_valid = 0;
  // The first entry skipped since the last one rebuilt.
  unsigned m_skippedFrom = kNoSkip;
  tKVStr m_kv;
};

// Compares the entries of a walk with one KVStr, in the order of
// compareKVStr. An entry shares its first `prefix` bytes with the one
// before it, which shared a known number with the KVStr, so only the bytes
// after the lesser of the two are compared; and the number of bytes an
// entry shares with the KVStr is what encoding the KVStr against it (or it
// against the KVStr) compresses away. REQUIRES: every entry of the walk is
// passed to compare or stepped over by skipBelow, in order.
class CKeyMatch {
 public:
  explicit CKeyMatch(const tKVStr& search) : m_search(search) {}

  // The walker's current entry against the KVStr: below 0, 0 or above 0.
  int compare(const CEntryWalker& walker) {
    const tKVStr& kv = walker.kv();
    m_before = m_shared;
    m_decided = kUndecided;
    const unsigned limit = std::min(kv.length, m_search.length);
    const unsigned n = commonPrefixFrom(kv.bytes, m_search.bytes, std::min(m_shared, walker.prefix()), limit);
    m_shared = n;
    const unsigned entryKey = kv.length - 4, searchKey = m_search.length - 4;
    if (n >= std::min(entryKey, searchKey) && entryKey != searchKey) return entryKey < searchKey ? -1 : 1;
    if (n == limit) return 0;
    if (kv.bytes[n] > m_search.bytes[n]) return 1;
    m_decided = n < std::min(entryKey, searchKey) ? kByKeyByte : kByIDByte;
    return -1;
  }
  // Steps the walker over the entries after the current one that lie below
  // the KVStr by their compression alone, when the current one lies below
  // it by a byte that it shares with every such entry. A byte that both keys
  // hold: the entry lies below by the same byte, or, its key ending before
  // it, by its shorter key. A byte of the record IDs of two equal keys: an
  // entry as long as the KVStr has the same key and lies below by the same
  // byte of its ID. Either way it shares as many bytes with the KVStr. The
  // number stepped over; the state is that which comparing each would
  // leave. `visit` is called with the offset of each entry stepped onto.
  template <class Visit>
  unsigned skipBelow(CEntryWalker* walker, Visit visit) {
    if (m_decided == kUndecided) return 0;
    int longer = 1;
    const unsigned length = m_decided == kByIDByte ? m_search.length : 0;
    const unsigned count = walker->skipWhileSharing(m_shared, length, &longer, visit);
    if (count) {
      m_before = m_shared;
      if (m_decided == kByKeyByte && !longer) m_decided = kUndecided;
    }
    return count;
  }

  // The bytes that the current entry, and the one before it, share with
  // the KVStr (0 before a node's first entry).
  unsigned shared() const { return m_shared; }
  unsigned sharedBefore() const { return m_before; }

 private:
  const tKVStr& m_search;
  unsigned m_shared = 0;
  unsigned m_before = 0;
  // What the last comparison found the entry below the KVStr by: a byte of
  // both keys, a byte of the record IDs of two equal keys, or anything else
  // (a key length; or the entry was not below, or there was none yet).
  enum { kUndecided, kByKeyByte, kByIDByte } m_decided = kUndecided;
};

// An entry to encode: its KVStr, the bytes it shares with the entry before
// it (sharedPrefix, 0 for a node's first entry) and, in an inner node, its
// count and child.
struct tEntryValue {
  const tKVStr* kv;
  unsigned shared = 0;
  unsigned count = 0;
  unsigned child = 0;
};

// Encodes the entry at `at`; its size.
unsigned encodeEntry(unsigned char* at, int inner, const tEntryValue& value) {
  unsigned char* const start = at;
  if (inner) {
    put32(at, value.count);
    put32(at + 4, value.child);
    at += 8;
  }
  const unsigned shared = value.shared;
  at[0] = (unsigned char)shared;
  at[1] = (unsigned char)(value.kv->length - shared);
  memcpy(at + 2, value.kv->bytes + shared, value.kv->length - shared);
  return unsigned(at + 2 + value.kv->length - shared - start);
}

// Replaces the whole entries between the offsets `from` and `to` of a node
// by `values` (at most two) and moves the entries after them: the bytes
// that editing the decoded node and encoding it again would give, as each
// entry depends only on the one before it. 0, with nothing changed, when
// they do not fit.
int spliceEntries(unsigned char* node, unsigned from, unsigned to, std::initializer_list<tEntryValue> values) {
  unsigned char encoded[2 * (kInnerEntryHead + kMaxKVStr)];
  unsigned length = 0;
  for (const tEntryValue& value : values) length += encodeEntry(encoded + length, isInner(node), value);
  const unsigned used = get16(node + kUsed);
  if (used - (to - from) + length > kNodeSize) return 0;
  memmove(node + from + length, node + to, used - to);
  memcpy(node + from, encoded, length);
  put16(node + kUsed, used - (to - from) + length);
  return 1;
}

// Converts the count and child of every well-formed leading entry of an
// inner node. The walk reads only used, flags and suffix lengths, which
// are in host order in both directions at the time of the call.
void swapInnerEntries(unsigned char* node) {
  const unsigned used = get16(node + kUsed);
  if (!isInner(node) || used > kNodeSize) return;
  for (unsigned offset = kNodeHeaderSize; offset + kInnerEntryHead <= used;) {
    const unsigned next = offset + kInnerEntryHead + node[offset + 9];
    if (next > used) return;
    swap32At(node + offset);
    swap32At(node + offset + 4);
    offset = next;
  }
}

void swapNodeHeader(unsigned char* node) {
  for (unsigned field : {kParent, kLeft, kRight}) swap32At(node + field);
  swap16At(node + kUsed);
  swap16At(node + kFlags);
}

void swapPageNodes(unsigned char* page, int size, unsigned pageNumber, tSwapDirection direction) {
  const unsigned nodes = std::min(unsigned(std::max(size, 0)) / kNodeSize, kNodesPerPage);
  for (unsigned k = 0; k < nodes; ++k) {
    unsigned char* node = page + k * kNodeSize;
    if (pageNumber == 0 && k == 0) {
      for (unsigned field : {kEntryCount, kRootNode, kFreeNode, kMaxDepth}) swap32At(node + field);
    } else if (direction == kSwapDiskToHost) {
      swapNodeHeader(node);
      swapInnerEntries(node);
    } else {
      swapInnerEntries(node);
      swapNodeHeader(node);
    }
  }
}

// The page cache's swap procedure. It needs nothing of the handle, which
// may be gone before a cached page is written.
void swapPageProc(void*, unsigned char* buffer, unsigned length, unsigned page, tSwapDirection direction) {
  swapPageNodes(buffer, int(length), page, direction);
}

// A node pinned in its cached page. The tree's pins keep the page's node
// directories (BTreeNodeDirectory.h): every change the tree makes to a
// node through them is carried into the node's directory, or drops it.
class CNode {
 public:
  CNode() = default;
  CNode(const CNode&) = delete;
  CNode& operator=(const CNode&) = delete;
  ~CNode() { release(); }

  // `keepDirectories` 0 for a page about to be laid out anew, whose
  // directories go with its content.
  int take(ILogicalFile* file, unsigned page, unsigned offset, tPageAccess access, int keepDirectories = 1) {
    release();
    if (comFailed(file->getPage(page, access, &m_page))) {
      m_page = nullptr;
      return 0;
    }
    unsigned char* data = nullptr;
    if (keepDirectories) {
      m_page->getBasePointerKeepingSidecar(&data, swapPageProc, nullptr);
    } else {
      m_page->getBasePointer(&data, swapPageProc, nullptr);
    }
    m_data = data + offset;
    m_source = m_page;
    m_slot = offset / kNodeSize;
    return 1;
  }
  // Takes over `page`, referenced by the caller, and stands on its node at
  // `offset` for reading.
  void adopt(CCachePage* page, unsigned offset) {
    release();
    unsigned char* data = nullptr;
    page->getBasePointerKeepingSidecar(&data, swapPageProc, nullptr);
    m_page = page;
    m_data = data + offset;
    m_source = page;
    m_slot = offset / kNodeSize;
  }
  // Stands on the node at `offset` of a page that another holds.
  void borrow(unsigned char* page, unsigned offset, CCachePage* source) {
    release();
    m_data = page + offset;
    m_source = source;
    m_slot = offset / kNodeSize;
  }
  void release() {
    if (m_page) m_page->unpinAndRelease();
    m_page = nullptr;
    m_data = nullptr;
    m_source = nullptr;
  }
  unsigned char* data() const { return m_data; }
  unsigned field(unsigned at) const { return get32(m_data + at); }
  unsigned used() const { return get16(m_data + kUsed); }
  // The node's place among the nodes of its page.
  unsigned slot() const { return m_slot; }

  // The directories of the node's page; with `create`, made when it has
  // none. Null without them.
  CBTreePageDirectories* directories(int create) const {
    if (!m_source) return nullptr;
    CPageSidecar* sidecar = m_source->getSidecar();
    if (!sidecar && create) sidecar = m_source->installSidecar(new (std::nothrow) CBTreePageDirectories);
    return sidecar && sidecar->kind() == CBTreePageDirectories::kKind ? static_cast<CBTreePageDirectories*>(sidecar)
                                                                       : nullptr;
  }
  // The node's directory, or null.
  CBTreeNodeDirectory* directory() const {
    CBTreePageDirectories* const all = directories(0);
    return all ? all->directory(m_slot) : nullptr;
  }
  // Drops the node's directory before the tree changes the node in a way
  // it does not carry into it. REQUIRES: the tree is being written.
  void dropDirectory() const {
    if (CBTreePageDirectories* const all = directories(0)) all->drop(m_slot);
  }

 private:
  CCachePage* m_page = nullptr;
  unsigned char* m_data = nullptr;
  // The page that holds the node, whoever holds its pin.
  CCachePage* m_source = nullptr;
  unsigned m_slot = 0;
};

// The pages that one call on a tree has taken, each held until the call
// ends: one change visits the same few nodes several times (the search,
// the reservation of free nodes, the insertion, the counts above), and
// each visit taking its page from the cache again costs more than the
// change itself. A page held for reading is taken again when it is to be
// written, which marks it changed.
class CPagePins {
 public:
  CPagePins() = default;
  CPagePins(const CPagePins&) = delete;
  CPagePins& operator=(const CPagePins&) = delete;
  ~CPagePins() {
    for (unsigned i = 0; i < m_count; ++i) m_pins[i].page->unpinAndRelease();
  }

  // The bytes of `page` and the page, held until the pins go; 0 with *data
  // null when every pin is in use, 0 with an error when the page cannot be
  // taken.
  int take(ILogicalFile* file, unsigned page, tPageAccess access, unsigned char** data, CCachePage** source) {
    *data = nullptr;
    const int writable = access != kPageAccessRead;
    tPin* pin = m_pins;
    while (pin < m_pins + m_count && pin->number != page) ++pin;
    if (pin < m_pins + m_count && (pin->writable || !writable)) {
      *data = pin->data;
      *source = pin->page;
      return 1;
    }
    if (pin == m_pins + kMaxPins) return 0;
    CCachePage* taken = nullptr;
    if (comFailed(file->getPage(page, access, &taken))) return 0;
    unsigned char* bytes = nullptr;
    taken->getBasePointerKeepingSidecar(&bytes, swapPageProc, nullptr);
    if (pin == m_pins + m_count) {
      ++m_count;
    } else {
      pin->page->unpinAndRelease();
    }
    *pin = tPin{page, writable, taken, bytes};
    *data = bytes;
    *source = taken;
    return 1;
  }

  // The bytes of `page` when a pin holds it as `access` needs.
  int held(unsigned page, tPageAccess access, unsigned char** data, CCachePage** source) const {
    const int writable = access != kPageAccessRead;
    for (const tPin* pin = m_pins; pin < m_pins + m_count; ++pin) {
      if (pin->number != page || (writable && !pin->writable)) continue;
      *data = pin->data;
      *source = pin->page;
      return 1;
    }
    return 0;
  }

  // The bytes of `page` when a pin holds it.
  int find(unsigned page, unsigned char** data, CCachePage** source) const {
    for (const tPin* pin = m_pins; pin < m_pins + m_count; ++pin) {
      if (pin->number != page) continue;
      *data = pin->data;
      *source = pin->page;
      return 1;
    }
    return 0;
  }

  // Holds `taken`, which the caller referenced, for reading, as take would
  // have taken it; 0, the reference still the caller's, when every pin is
  // in use. REQUIRES: no pin holds the page.
  int adopt(unsigned page, CCachePage* taken, unsigned char** data) {
    if (m_count == kMaxPins) return 0;
    taken->getBasePointerKeepingSidecar(data, swapPageProc, nullptr);
    m_pins[m_count++] = tPin{page, 0, taken, *data};
    return 1;
  }

 private:
  struct tPin {
    unsigned number;
    int writable;
    CCachePage* page;
    unsigned char* data;
  };
  static constexpr unsigned kMaxPins = 32;
  tPin m_pins[kMaxPins];
  unsigned m_count = 0;
};

// The nodes that one search read alone from pages that were not cached
// (ILogicalFileParts.h), each kept until the call ends: a node that the
// call visits again is not read again, and the call's nodes stay valid.
// Each thread keeps one set for its searches, made at its first (a set
// taken from the heap at every search would cost more than its reads).
class CNodeCopies {
 public:
  // The calling thread's set, empty, unless a call of the thread holds it
  // (or memory runs out): then null.
  static CNodeCopies* claim() {
    thread_local std::unique_ptr<CNodeCopies> kept;
    if (!kept) kept.reset(new (std::nothrow) CNodeCopies);
    if (!kept || kept->m_claimed) return nullptr;
    kept->m_claimed = 1;
    kept->m_count = 0;
    return kept.get();
  }
  void giveBack() { m_claimed = 0; }

  unsigned char* find(unsigned ref) {
    for (unsigned i = 0; i < m_count; ++i) {
      if (m_refs[i] == ref) return m_bytes[i];
    }
    return nullptr;
  }
  // Room for another node's bytes, or null when all are in use.
  unsigned char* room() { return m_count < kMost ? m_bytes[m_count] : nullptr; }
  // The bytes put into room() are node `ref`'s.
  void keep(unsigned ref) { m_refs[m_count++] = ref; }

 private:
  // A search's descent and its leaf's right neighbour, with room to spare.
  static constexpr unsigned kMost = 6;
  unsigned m_refs[kMost] = {};
  unsigned m_count = 0;
  int m_claimed = 0;
  alignas(8) unsigned char m_bytes[kMost][kNodeSize];
};

// A call's hold of its thread's node copies, given back when the call ends.
class CNodeCopiesHold {
 public:
  CNodeCopiesHold() = default;
  CNodeCopiesHold(const CNodeCopiesHold&) = delete;
  CNodeCopiesHold& operator=(const CNodeCopiesHold&) = delete;
  ~CNodeCopiesHold() {
    if (m_copies) m_copies->giveBack();
  }
  void claim() { m_copies = CNodeCopies::claim(); }
  CNodeCopies* operator->() const { return m_copies; }
  explicit operator bool() const { return m_copies != nullptr; }

 private:
  CNodeCopies* m_copies = nullptr;
};

struct tNodeEntry {
  tKVStr kv;
  unsigned count = 0;
  unsigned child = 0;
};

// The entry vectors of decoded nodes, kept on their thread for the next
// decoding: a full node decodes into some 110 KiB, and a block of that size
// freed at every split is handed back to the system and faulted in anew at
// the next one.
class CSpareEntryVectors {
 public:
  static std::vector<tNodeEntry> take() {
    std::vector<std::vector<tNodeEntry>>& spare = vectors();
    if (spare.empty()) return {};
    std::vector<tNodeEntry> taken = std::move(spare.back());
    spare.pop_back();
    taken.clear();
    return taken;
  }
  static void give(std::vector<tNodeEntry>&& entries) {
    std::vector<std::vector<tNodeEntry>>& spare = vectors();
    if (spare.size() < kKept && entries.capacity()) spare.push_back(std::move(entries));
  }

 private:
  // A split holds three images at most (the node, its new neighbour and
  // the parent's).
  static constexpr size_t kKept = 3;
  static std::vector<std::vector<tNodeEntry>>& vectors() {
    thread_local std::vector<std::vector<tNodeEntry>> spare;
    return spare;
  }
};

// A node decoded: its links and its entries with their KVStrs whole.
struct tNodeImage {
  tNodeImage() : entries(CSpareEntryVectors::take()) {}
  tNodeImage(const tNodeImage&) = delete;
  tNodeImage& operator=(const tNodeImage&) = delete;
  ~tNodeImage() { CSpareEntryVectors::give(std::move(entries)); }

  unsigned parent = 0;
  unsigned left = 0;
  unsigned right = 0;
  int inner = 0;
  std::vector<tNodeEntry> entries;

  unsigned entryHead() const { return inner ? kInnerEntryHead : kLeafEntryHead; }
  // The offset of each entry once encoded, and the end of the last.
  std::vector<unsigned> offsets() const {
    std::vector<unsigned> at;
    unsigned offset = kNodeHeaderSize;
    for (size_t i = 0; i < entries.size(); ++i) {
      at.push_back(offset);
      const unsigned shared = i ? sharedPrefix(entries[i - 1].kv, entries[i].kv) : 0;
      offset += entryHead() + entries[i].kv.length - shared;
    }
    at.push_back(offset);
    return at;
  }
  // The index of the entry of `child`, or -1.
  int find(unsigned child) const {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].child == child) return int(i);
    }
    return -1;
  }
  // The index of the first entry greater than `kv`.
  size_t upperBound(const tKVStr& kv) const {
    size_t i = 0;
    while (i < entries.size() && compareKVStr(entries[i].kv, kv) <= 0) ++i;
    return i;
  }
};

// Where a KVStr goes in a leaf: before the entry from `offset` to `end`,
// or at the leaf's end (`offset` and `end` its used), with the bytes it
// shares with the entry before that place and with the one at it.
struct tLeafPlace {
  unsigned offset = 0;
  unsigned end = 0;
  unsigned sharedBefore = 0;
  unsigned sharedAt = 0;
  // The ordinal the KVStr takes in the leaf.
  unsigned ordinal = 0;
};

// Where the entry that makes a node split goes: before the entry at index
// `at` (kAtEnd after the last; kNoPlace for a changed separator), whether
// it continues an ascending run of one key, and the room it needs.
struct tSplitPlace {
  unsigned at = 0;
  int run = 0;
  unsigned room = 0;
};
constexpr unsigned kAtEnd = ~0u - 1;
constexpr unsigned kNoPlace = ~0u;

// How a split laid its node out: the entries from ordinal `split` on moved
// into the new node, those after the first of them (from offset `from`
// on) unchanged, behind the new node's first entry, which ends at
// `movedFrom`; the old node ends at `kept`.
struct tSplitMove {
  unsigned split = 0;
  unsigned kept = 0;
  unsigned from = 0;
  unsigned movedFrom = 0;
};

// The most entries a node holds: each takes at least its head.
constexpr unsigned kMaxNodeEntries = (kNodeSize - kNodeHeaderSize) / kLeafEntryHead;

// The entries of a node as a split finds them: where each begins, and
// where the last ends (at[count]).
struct tNodeLayout {
  unsigned count = 0;
  unsigned at[kMaxNodeEntries + 1];
};

// The entry of a child in its inner node, as a change in place needs it:
// its ordinal, its bytes from `offset` to `end`, its count and KVStr; the
// KVStr of the entry before it (when it has one); and the entry after it,
// when `hasNext`, whose bytes run from `end` to `nextEnd`.
struct tChildEntry {
  unsigned ordinal = 0;
  unsigned offset = 0;
  unsigned end = 0;
  unsigned count = 0;
  tKVStr kv;
  tKVStr before;
  int hasNext = 0;
  unsigned nextEnd = 0;
  unsigned nextCount = 0;
  unsigned nextChild = 0;
  tKVStr next;
};

// Where an entry stands: its leaf, its offset and ordinal in the leaf, its
// position in the tree and its KVStr; for a search's result, also the
// place of the KVStr searched for.
struct tEntrySpec {
  unsigned node = 0;
  unsigned offset = 0;
  unsigned ordinal = 0;
  int index = 0;
  tKVStr key;
  tLeafPlace place;
};

// One pass over a leaf from a place on that puts ascending KVStrs between
// its entries, and after its last one when it is the tree's last leaf: the
// bytes from the place to where the pass stops, encoded as that many
// inserts would leave them, each KVStr let in only while the leaf has the
// room an insert asks for before it. A KVStr that the leaf holds already is
// passed over. With the leaf's directory (BTreeNodeDirectory.h), the pass
// goes from an entry below a KVStr to the directory's last point below it
// in one copy of the bytes between, and notes the points the leaf has
// afterwards in the bytes it made: the directory's, moved with their
// entries, and one wherever an entry lies kSpacing ordinals or more after
// the last. The entries after the stop keep their bytes. REQUIRES: the
// place is not the leaf's first; the first KVStr goes there; the leaf's
// layout from the place on was checked.
class CLeafMerge {
 public:
  // What a merge makes, kept on its thread for the next merge (a merge
  // never runs inside another): the bytes, and the points among them with
  // their KVStrs, some one in kSpacing entries, so that room for a quarter
  // of the most entries a node holds is ample (a merge beyond it notes no
  // more).
  struct tOutput {
    static constexpr unsigned kMostPoints = kMaxNodeEntries / (CBTreeNodeDirectory::kSpacing / 2) + 1;
    unsigned char encoded[kNodeSize];
    CBTreeNodeDirectory::tNewPoint points[kMostPoints];
    unsigned char kvs[kMostPoints][kMaxKVStr];
  };

  // The calling thread's output, or null when memory runs out.
  static tOutput* threadOutput() {
    thread_local std::unique_ptr<tOutput> kept;
    if (!kept) kept.reset(new (std::nothrow) tOutput);
    return kept.get();
  }

  // `atPlace`: the KVStr of the entry at the place, or of the one before it
  // at the leaf's end; `directory`: the leaf's, when it knows the leaf.
  CLeafMerge(tOutput* output, const unsigned char* leaf, const tLeafPlace& place, const tKVStr& atPlace,
             int lastLeaf, const CBTreeNodeDirectory* directory)
      : m_output(*output),
        m_walker(leaf),
        m_leaf(leaf),
        m_place(place),
        m_atPlace(atPlace),
        m_lastLeaf(lastLeaf),
        m_directory(directory),
        m_lastPoint(lastPointBefore(directory, place.offset)),
        m_ordinal(place.ordinal),
        m_used(get16(leaf + kUsed)),
        m_restFrom(m_used) {}
  CLeafMerge(const CLeafMerge&) = delete;
  CLeafMerge& operator=(const CLeafMerge&) = delete;

  // Merges from the first of the `count` KVStrs on; 0 when an entry breaks
  // the layout. `standOnPoint(i, walker, point)` stands the walker on point
  // `i` of the directory (*point) when the leaf holds its entry where the
  // point says, and answers whether it does.
  template <class StandOnPoint>
  int run(const tKVStr* kvs, size_t count, StandOnPoint standOnPoint) {
    const int hasEntry = m_place.end > m_place.offset;
    if (hasEntry) m_walker.standOn(m_place.offset, m_atPlace);
    // The leaf's entry at the pass (the walker's): its bytes as they stand
    // now, and what it shares with the KVStr before it once one went in
    // there (`moved`).
    tPending entry{hasEntry, 0, m_place.end - m_place.offset, 0};
    // The bytes the current KVStr shares with what the pass encoded last.
    unsigned shared = m_place.sharedBefore;
    // Whether the current KVStr was looked up in the directory, and the
    // entries passed since the pass last encoded one anew.
    int looked = 0;
    unsigned passed = 0;
    while (m_taken < count && (entry.present || m_lastLeaf)) {
      const tKVStr& kv = kvs[m_taken];
      const int c = entry.present ? compareKVStr(kv, m_walker.kv()) : -1;
      if (c == 0) {
        ++m_taken;
        looked = 0;
        continue;
      }
      if (c > 0) {
        if (passed == kMostPassed) break;
        shared = sharedPrefix(m_walker.kv(), kv);
        encodeEntryAtPass(&entry);
        if (!(looked ? stepOn(&entry) : jumpTowards(kv, &entry, standOnPoint))) return 0;
        looked = 1;
        ++passed;
        continue;
      }
      if (kv.length + kLeafSlack > kNodeSize - m_used) break;
      if (!m_added || passed) ++m_places;
      const unsigned afterShared = entry.present ? sharedPrefix(kv, m_walker.kv()) : 0;
      const unsigned afterLength = entry.present ? kLeafEntryHead + m_walker.kv().length - afterShared : 0;
      encode(tEntryValue{&kv, shared}, kv);
      m_used += kLeafEntryHead + kv.length - shared + afterLength - entry.length;
      entry = tPending{entry.present, 1, afterLength, afterShared};
      ++m_taken;
      ++m_added;
      looked = 0;
      passed = 0;
      shared = m_taken < count ? sharedPrefix(kv, kvs[m_taken]) : 0;
    }
    // An entry encoded anew ends the pass; one that keeps its bytes begins
    // the rest.
    if (entry.present) m_restFrom = entry.moved ? m_walker.end() : m_walker.offset();
    if (entry.present && entry.moved) encodeEntryAtPass(&entry);
    return 1;
  }

  // How many KVStrs the pass dealt with, how many of them went in, and at
  // how many places between the leaf's entries.
  size_t taken() const { return m_taken; }
  unsigned added() const { return m_added; }
  unsigned places() const { return m_places; }
  // The bytes that take the place of the leaf's from the place to restFrom.
  const unsigned char* encoded() const { return m_output.encoded; }
  unsigned length() const { return m_length; }
  unsigned restFrom() const { return m_restFrom; }
  // The leaf's used after the merge.
  unsigned used() const { return m_used; }
  // The directory points of the encoded bytes, at their offsets and
  // ordinals in the leaf after the merge.
  const CBTreeNodeDirectory::tNewPoint* points() const { return m_output.points; }
  unsigned pointCount() const { return m_pointCount; }

  // The ordinal of the last point of `directory` before `offset`; 0 when
  // it has none there.
  static unsigned lastPointBefore(const CBTreeNodeDirectory* directory, unsigned offset) {
    unsigned ordinal = 0;
    for (size_t i = 0; directory && i < directory->size() && (*directory)[i].offset < offset; ++i) {
      ordinal = (*directory)[i].ordinal;
    }
    return ordinal;
  }

 private:
  // The pass stops after this many entries without a KVStr between them,
  // some of a descent's cost in steps: the KVStr that would go after them
  // descends on its own.
  static constexpr unsigned kMostPassed = 32;

  struct tPending {
    int present;
    int moved;
    unsigned length;
    unsigned shared;
  };

  // Encodes the walker's entry after the pass's last, anew or as it stands.
  void encodeEntryAtPass(tPending* entry) {
    if (entry->moved) {
      encode(tEntryValue{&m_walker.kv(), entry->shared}, m_walker.kv());
    } else {
      notePoint(m_walker.kv());
      memcpy(m_output.encoded + m_length, m_leaf + m_walker.offset(), entry->length);
      m_length += entry->length;
      ++m_ordinal;
    }
    *entry = tPending{0, 0, 0, 0};
  }

  // Steps the walker onto the leaf's next entry, when it has one.
  int stepOn(tPending* entry) {
    if (m_walker.atEnd()) return 1;
    if (!m_walker.next()) return 0;
    *entry = tPending{1, 0, m_walker.end() - m_walker.offset(), 0};
    return 1;
  }

  // Stands the walker on the directory's last point below `kv` when that
  // lies beyond the next entry, carrying the entries before it over as
  // they are; else steps on.
  template <class StandOnPoint>
  int jumpTowards(const tKVStr& kv, tPending* entry, StandOnPoint standOnPoint) {
    const unsigned from = m_walker.end();
    CBTreeNodeDirectory::tPoint point;
    const int i = m_directory && !m_walker.atEnd() ? m_directory->lastBelow(kv, 0) : -1;
    if (i < 0 || (*m_directory)[size_t(i)].offset <= from || !standOnPoint(i, &m_walker, &point)) {
      return stepOn(entry);
    }
    carry(from, point);
    *entry = tPending{1, 0, m_walker.end() - m_walker.offset(), 0};
    return 1;
  }

  // Copies the leaf's entries from `from` up to the one of `point` as they
  // are, with the directory's points among them.
  void carry(unsigned from, const CBTreeNodeDirectory::tPoint& point) {
    const unsigned movedTo = m_place.offset + m_length;
    for (; m_nextPoint < m_directory->size() && (*m_directory)[m_nextPoint].offset < point.offset; ++m_nextPoint) {
      const CBTreeNodeDirectory::tPoint& old = (*m_directory)[m_nextPoint];
      if (old.offset >= from) {
        addPoint(old.offset - from + movedTo, old.ordinal + m_added, m_directory->kvOf(old), old.kvLength);
      }
    }
    memcpy(m_output.encoded + m_length, m_leaf + from, point.offset - from);
    m_length += point.offset - from;
    // The entry at `from` was the one of the ordinal m_ordinal - m_added.
    m_ordinal = point.ordinal + m_added;
  }

  void encode(const tEntryValue& value, const tKVStr& kv) {
    notePoint(kv);
    m_length += encodeEntry(m_output.encoded + m_length, 0, value);
    ++m_ordinal;
  }

  // A point for the entry about to be encoded when the last lies far enough
  // before it.
  void notePoint(const tKVStr& kv) {
    if (m_directory && m_ordinal - m_lastPoint >= CBTreeNodeDirectory::kSpacing) {
      addPoint(m_place.offset + m_length, m_ordinal, kv.bytes, kv.length);
    }
  }

  // A directory without a point costs its walks a few steps more.
  void addPoint(unsigned offset, unsigned ordinal, const unsigned char* kv, unsigned length) {
    if (m_pointCount == tOutput::kMostPoints) return;
    memcpy(m_output.kvs[m_pointCount], kv, length);
    m_output.points[m_pointCount] = CBTreeNodeDirectory::tNewPoint{offset, ordinal, m_output.kvs[m_pointCount], length};
    ++m_pointCount;
    m_lastPoint = ordinal;
  }

  tOutput& m_output;
  CEntryWalker m_walker;
  const unsigned char* m_leaf;
  const tLeafPlace& m_place;
  const tKVStr& m_atPlace;
  int m_lastLeaf;
  const CBTreeNodeDirectory* m_directory;
  // The directory's first point not yet carried over or passed.
  size_t m_nextPoint = 0;
  unsigned m_lastPoint;
  unsigned m_ordinal;
  unsigned m_used;
  unsigned m_restFrom;
  size_t m_taken = 0;
  unsigned m_added = 0;
  unsigned m_places = 0;
  unsigned m_length = 0;
  unsigned m_pointCount = 0;
};

// The operations of one call on a tree's handle.
class CTree {
 public:
  explicit CTree(dbtBTree5Rec* handle) : m_t(*handle) {}

  // From here on the call only reads: the nodes it reads from pages that
  // are not cached are read alone, where the logical file can (see
  // ILogicalFileParts.h) and the tree is large enough to miss the cache.
  // REQUIRES: nothing changes the tree until the call ends, as for any
  // reader of it.
  void readNodesAlone() {
    if (!filePages(&m_pages) || m_pages < kLeastPagesForNodeReads) return;
    if (comFailed(m_t.logicalFile->QueryInterface(IID_ILogicalFileParts, reinterpret_cast<void**>(&m_parts))) ||
        !m_parts) {
      return;
    }
    m_copies.claim();
  }

  int damage() {
    const int temp = m_t.ownerFile && m_t.ownerFile->isTempFile();
    return uerNoError(temp ? kdbeErrTempFileDamaged : kdbeErrDamaged);
  }

  // ---- Header

  int readHeader() {
    CNode header;
    if (!takeHeader(kPageAccessRead, &header)) return 0;
    m_t.entryCount = header.field(kEntryCount);
    m_t.rootNode = header.field(kRootNode);
    m_t.freeNode = header.field(kFreeNode);
    m_t.maxDepth = header.field(kMaxDepth);
    return 1;
  }

  int writeHeader() {
    CNode header;
    if (!takeHeader(kPageAccessWrite, &header)) return 0;
    put32(header.data() + kEntryCount, m_t.entryCount);
    put32(header.data() + kRootNode, m_t.rootNode);
    put32(header.data() + kFreeNode, m_t.freeNode);
    put32(header.data() + kMaxDepth, std::atomic_ref<unsigned>(m_t.maxDepth).load(std::memory_order_relaxed));
    return 1;
  }

  // ---- Nodes

  // A tree node; `checked` 0 for a node that is about to be laid out anew.
  // Its page stays held by the call (CPagePins), or by the node when all
  // pins are in use.
  int takeNode(unsigned ref, tPageAccess access, CNode* node, int checked = 1) {
    unsigned page = 0, offset = 0;
    if (!locate(ref, &page, &offset)) return 0;
    unsigned char* data = nullptr;
    CCachePage* source = nullptr;
    // Most takes of a call find the page pinned by one before.
    if (m_pins.held(page, access, &data, &source)) {
      node->borrow(data, offset, source);
    } else if (!takeUnpinned(ref, page, offset, access, node)) {
      return 0;
    }
    return !checked || checkedUsed(*node);
  }

  // takeNode's take of a page that no pin holds as `access` needs.
  int takeUnpinned(unsigned ref, unsigned page, unsigned offset, tPageAccess access, CNode* node) {
    int taken = 0;
    if (access == kPageAccessRead && m_copies && !takeNodeAlone(ref, page, offset, node, &taken)) return 0;
    if (taken) return 1;
    unsigned char* data = nullptr;
    CCachePage* source = nullptr;
    if (m_pins.take(m_t.logicalFile, page, access, &data, &source)) {
      node->borrow(data, offset, source);
      return 1;
    }
    return !data && node->take(m_t.logicalFile, page, offset, access);
  }

  // A node for reading from the page a pin holds, from the node read alone
  // before, or read now (*taken 1 for all three), unless the copies are all
  // in use (*taken 0).
  int takeNodeAlone(unsigned ref, unsigned page, unsigned offset, CNode* node, int* taken) {
    unsigned char* data = nullptr;
    CCachePage* source = nullptr;
    *taken = 1;
    if (m_pins.find(page, &data, &source)) {
      node->borrow(data, offset, source);
      return 1;
    }
    if ((data = m_copies->find(ref))) {
      node->borrow(data, 0, nullptr);
      return 1;
    }
    unsigned char* const room = m_copies->room();
    *taken = room ? 1 : 0;
    if (!room) return 1;
    if (comFailed(m_parts->readPagePart(page, offset, kNodeSize, room, &source))) return 0;
    if (!source) {
      m_copies->keep(ref);
      node->borrow(room, 0, nullptr);
    } else if (m_pins.adopt(page, source, &data)) {
      node->borrow(data, offset, source);
    } else {
      node->adopt(source, offset);
    }
    return 1;
  }

  // A tree node whose page the node holds itself, beyond the call.
  int holdNode(unsigned ref, tPageAccess access, CNode* node) {
    unsigned page = 0, offset = 0;
    return locate(ref, &page, &offset) && node->take(m_t.logicalFile, page, offset, access) && checkedUsed(*node);
  }

  int fieldOf(unsigned ref, unsigned field, unsigned* value) {
    CNode node;
    if (!takeNode(ref, kPageAccessRead, &node)) return 0;
    *value = node.field(field);
    return 1;
  }

  int setField(unsigned ref, unsigned field, unsigned value) {
    CNode node;
    if (!takeNode(ref, kPageAccessWrite, &node)) return 0;
    put32(node.data() + field, value);
    return 1;
  }

  int readImage(unsigned ref, tNodeImage* image) {
    CNode node;
    if (!takeNode(ref, kPageAccessWrite, &node)) return 0;
    image->parent = node.field(kParent);
    image->left = node.field(kLeft);
    image->right = node.field(kRight);
    image->inner = isInner(node.data());
    image->entries.clear();
    for (CEntryWalker walker(node.data()); !walker.atEnd();) {
      if (!walker.next()) return damage();
      tNodeEntry entry;
      entry.kv = walker.kv();
      if (image->inner) {
        entry.count = walker.count();
        entry.child = walker.child();
      }
      image->entries.push_back(entry);
    }
    return 1;
  }

  int writeImage(unsigned ref, const tNodeImage& image) {
    const std::vector<unsigned> offsets = image.offsets();
    if (offsets.back() > kNodeSize) return damage();
    CNode node;
    if (!takeNode(ref, kPageAccessWrite, &node, 0)) return 0;
    node.dropDirectory();
    m_pathLength = 0;
    unsigned char* data = node.data();
    put32(data + kParent, image.parent);
    put32(data + kLeft, image.left);
    put32(data + kRight, image.right);
    put16(data + kUsed, offsets.back());
    put16(data + kFlags, image.inner ? kInnerFlag : 0);
    for (size_t i = 0; i < image.entries.size(); ++i) {
      const tNodeEntry& entry = image.entries[i];
      const unsigned shared = i ? sharedPrefix(image.entries[i - 1].kv, entry.kv) : 0;
      encodeEntry(data + offsets[i], image.inner, tEntryValue{&entry.kv, shared, entry.count, entry.child});
    }
    return 1;
  }

  // ---- Free nodes

  int freeNode(unsigned ref) {
    CNode node;
    if (!takeNode(ref, kPageAccessWrite, &node, 0)) return 0;
    node.dropDirectory();
    m_pathLength = 0;
    put32(node.data() + kParent, 0);
    put32(node.data() + kLeft, 0);
    put32(node.data() + kRight, m_t.freeNode);
    put16(node.data() + kUsed, kNodeHeaderSize);
    put16(node.data() + kFlags, kInnerFlag);
    node.release();
    m_t.freeNode = ref;
    if (m_t.rootNode == ref) m_t.rootNode = 0;
    return writeHeader();
  }

  int allocNode(unsigned* ref) {
    if (!m_t.freeNode && !allocNewPage(0)) return 0;
    const unsigned head = m_t.freeNode;
    unsigned next = 0;
    if (!fieldOf(head, kRight, &next)) return 0;
    m_t.freeNode = next;
    if (!m_t.rootNode) m_t.rootNode = head;
    *ref = head;
    return writeHeader();
  }

  // Adds a zeroed page and frees its nodes, the header node excepted.
  int allocNewPage(int firstPage) {
    unsigned page = 0;
    if (!firstPage && comFailed(m_t.logicalFile->getSize(&page))) return 0;
    if (page >= (m_t.byteOffsets ? kMaxPagesByteOffsets : kMaxPagesNodeNumbers)) {
      return uerNoError(kdbeErrFileTooLarge);
    }
    if (comFailed(m_t.logicalFile->setSize(page + 1))) return 0;
    CNode zeroed;
    if (!zeroed.take(m_t.logicalFile, page, 0, kPageAccessNew, 0)) return 0;
    memset(zeroed.data(), 0, kTreePageSize);
    zeroed.release();
    for (unsigned k = page == 0 ? 1 : 0; k < kNodesPerPage; ++k) {
      if (!freeNode(refOf(page, k))) return 0;
    }
    return 1;
  }

  // Makes sure that the change about to start at `start` (a leaf that
  // receives an entry with `leafRoom` bytes, or an inner node) takes every
  // node it may split into from the free list, by taking those nodes now
  // and giving them back: a file that cannot grow fails here, before the
  // tree changes.
  int reserveFreeNodes(unsigned start, unsigned leafRoom) {
    std::vector<unsigned> taken;
    int ok = 1, lacksRoom = 0;
    unsigned ref = start;
    for (unsigned level = 0; ok && ref; ++level) {
      CNode node;
      if (level > kMaxLevels) {
        ok = damage();
      } else if ((ok = takeNode(ref, kPageAccessRead, &node))) {
        const unsigned room = isInner(node.data()) ? kInnerReserveRoom : leafRoom;
        lacksRoom = kNodeSize - node.used() < room;
        ref = node.field(kParent);
        node.release();
        if (lacksRoom) ok = takeFreeNode(&taken);
      }
    }
    // A root that splits needs a new root above it.
    if (ok && lacksRoom) ok = takeFreeNode(&taken);
    int given = 1;
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) given = freeNode(*it) && given;
    return ok && given;
  }

  // ---- Node directories (BTreeNodeDirectory.h)

  // The directory to begin a walk through `node` with, or null to walk it
  // from its first entry. An inner node gets one at its first walk, a leaf
  // at its second while its page stays cached: most leaves a lookup in a
  // large tree walks are not walked again before their page goes, while
  // those that adds and runs of lookups come back to are walked often. A
  // directory that no longer knows the node as it is goes unused (a writer
  // drops it).
  const CBTreeNodeDirectory* directoryFor(const CNode& node, tPageAccess access) {
    CBTreePageDirectories* const all = node.directories(1);
    if (!all) return nullptr;
    if (const CBTreeNodeDirectory* const found = all->directory(node.slot())) {
      if (found->used() == node.used()) return found;
      if (access == kPageAccessRead) return nullptr;
      all->drop(node.slot());
    }
    if (!isInner(node.data()) && !all->wasSeen(node.slot())) {
      all->markSeen(node.slot());
      return nullptr;
    }
    std::unique_ptr<CBTreeNodeDirectory> made = makeDirectory(node.data());
    return made ? all->publish(node.slot(), std::move(made)) : nullptr;
  }

  // A directory of the node from a walk of all its entries; null when the
  // node breaks the layout (which the walk that wanted it then reports) or
  // memory runs out.
  static std::unique_ptr<CBTreeNodeDirectory> makeDirectory(const unsigned char* data) {
    std::unique_ptr<CBTreeNodeDirectory> made(new (std::nothrow) CBTreeNodeDirectory(get16(data + kUsed)));
    if (!made) return nullptr;
    const int inner = isInner(data);
    const unsigned spacing = inner ? CBTreeNodeDirectory::kInnerSpacing : CBTreeNodeDirectory::kSpacing;
    unsigned ordinal = 0, before = 0;
    try {
      for (CEntryWalker walker(data); !walker.atEnd(); ++ordinal) {
        if (!walker.next()) return nullptr;
        if ((ordinal > 0 || inner) && ordinal % spacing == 0) {
          made->add(walker.offset(), ordinal, before, walker.kv().bytes, walker.kv().length);
        }
        if (inner) before += walker.count();
      }
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    made->close(ordinal);
    return made;
  }

  // Stands `walker` on point `i` of the directory, whose KVStr it takes,
  // when the node holds that entry where the point says; 0 otherwise.
  static int standOnPoint(const unsigned char* data, const CBTreeNodeDirectory& directory, int i,
                          CEntryWalker* walker, CBTreeNodeDirectory::tPoint* point) {
    if (i < 0) return 0;
    *point = directory[size_t(i)];
    const unsigned head = isInner(data) ? kInnerEntryHead : kLeafEntryHead, used = get16(data + kUsed);
    if (point->offset + head > used) return 0;
    const unsigned char* const compressed = data + point->offset + head - 2;
    const unsigned prefix = compressed[0], suffix = compressed[1];
    if (prefix > point->kvLength || point->offset + head + suffix > used) return 0;
    const unsigned taken = std::min(suffix, kMaxKVStr - prefix);
    const unsigned char* const kv = directory.kvOf(*point);
    if (prefix + taken != point->kvLength || memcmp(compressed + 2, kv + prefix, taken) != 0) return 0;
    walker->standOn(point->offset, kv, point->kvLength);
    return 1;
  }

  // Whether the entry after point `i` of the directory is a point too, or
  // the node has none after it.
  static int nextIsPoint(const CBTreeNodeDirectory& directory, size_t i) {
    const unsigned next = directory[i].ordinal + 1u;
    return i + 1 < directory.size() ? directory[i + 1].ordinal == next : next == directory.entries();
  }

  // Stands `walker` on the last entry of `node` that its directory places
  // below `search` (with `orEqual`, not above it), compared by `match`; 0
  // when the walk begins at the node's first entry.
  int startAtPoint(const CNode& node, tPageAccess access, const tKVStr& search, int orEqual, CEntryWalker* walker,
                   CKeyMatch* match, CBTreeNodeDirectory::tPoint* point) {
    const CBTreeNodeDirectory* const directory = directoryFor(node, access);
    if (!directory || !standOnPoint(node.data(), *directory, directory->lastBelow(search, orEqual), walker, point)) {
      return 0;
    }
    match->compare(*walker);
    return 1;
  }

  // Stands `walker` on the last entry at or before ordinal `ordinal` that
  // the directory of the leaf `node` has; 0 when there is none.
  int startAtOrdinal(const CNode& node, unsigned ordinal, CEntryWalker* walker, CBTreeNodeDirectory::tPoint* point) {
    const CBTreeNodeDirectory* const directory = directoryFor(node, kPageAccessRead);
    return directory && standOnPoint(node.data(), *directory, directory->lastAtOrdinal(ordinal), walker, point);
  }

  // Stands `walker` on the last entry of the inner `node` before which its
  // entries hold at most `position` leaf entries, as its directory has it;
  // 0 when there is none.
  int startAtPosition(const CNode& node, tPageAccess access, unsigned position, CEntryWalker* walker,
                      CBTreeNodeDirectory::tPoint* point) {
    const CBTreeNodeDirectory* const directory = directoryFor(node, access);
    return directory && standOnPoint(node.data(), *directory, directory->lastAtPosition(position), walker, point);
  }

  // Whether the node's directory knows it as it is: it was made from a walk
  // that checked every entry, and has followed every change since, so the
  // node keeps the layout.
  static int layoutKnown(const CNode& node) {
    const CBTreeNodeDirectory* const directory = node.directory();
    return directory && directory->used() == node.used();
  }

  // The node's directory when it knew the node as it was before a change
  // that left `usedBefore`; any other goes.
  static CBTreeNodeDirectory* directoryBefore(const CNode& node, unsigned usedBefore) {
    CBTreePageDirectories* const all = node.directories(0);
    CBTreeNodeDirectory* const directory = all ? all->directory(node.slot()) : nullptr;
    if (!directory || directory->used() == usedBefore) return directory;
    all->drop(node.slot());
    return nullptr;
  }

  // Carries an entry inserted at `place` into the leaf's directory: the
  // bytes from place.offset to place.end became `length`, the first
  // `addedLength` of them the new entry's.
  static void noteInsertion(const CNode& node, unsigned usedBefore, const tLeafPlace& place, unsigned length,
                            unsigned addedLength, const tKVStr& kv) {
    if (CBTreeNodeDirectory* const directory = directoryBefore(node, usedBefore)) {
      directory->entryInserted(place.offset, place.end, length, addedLength, place.ordinal, kv);
    }
  }

  // Carries the removal of entry `ordinal` into the leaf's directory: the
  // bytes from `from` to `to` became what the node's used now tells.
  static void noteRemoval(const CNode& node, unsigned usedBefore, unsigned from, unsigned to, unsigned ordinal) {
    if (CBTreeNodeDirectory* const directory = directoryBefore(node, usedBefore)) {
      directory->entryRemoved(from, to, node.used() - usedBefore + (to - from), ordinal);
    }
  }

  // A step of a finger descent's path: the entries before its node, and the
  // bound below which the keys of the child it went down to lie (length 0:
  // that of the step above).
  struct tFingerStep {
    unsigned before = 0;
    tKVStr bound;
  };

  // ---- Searches

  // The first entry not below `search`; at the end of the tree, the last
  // leaf with the tree's last KVStr and the entry count as index.
  int searchGreaterEqual(const tKVStr& search, tPageAccess access, tEntrySpec* at, int* equal) {
    unsigned leaf = 0, before = 0;
    CNode node;
    return findLeaf(search, 0, access, &node, &leaf, &before) &&
           scanLeafGreaterEqual(search, access, &node, leaf, before, at, equal);
  }

  // As searchGreaterEqual for writing, for a `search` above the last one
  // made here: the descent begins at the lowest node of the last one's path
  // whose keys' range holds `search` (the leaf itself while `search` lies
  // below the bound of its keys), as long as that path stands. It reaches
  // the leaf that a descent from the root reaches, with the same entries
  // counted before it.
  int searchOnFromFinger(const tKVStr& search, tEntrySpec* at, int* equal) {
    unsigned from = 0;
    const int held = fingerHolds(search, &from);
    m_fingerDepth = kNoFinger;
    unsigned leaf = 0, before = 0;
    CNode node;
    if (!held) {
      if (!findLeaf(search, 0, kPageAccessWrite, &node, &leaf, &before, m_finger)) return 0;
    } else if (from == m_pathLength) {
      leaf = m_fingerLeaf;
      before = m_fingerLeafBefore;
      raiseMaxDepth(m_pathLength + 1);
      if (!takeNode(leaf, kPageAccessWrite, &node)) return 0;
    } else {
      m_pathLength = from;
      if (!descendFrom(from, m_path[from].node, m_finger[from].before, search, 0, kPageAccessWrite, &node, &leaf,
                       &before, m_finger)) {
        return 0;
      }
    }
    m_fingerSearch = search;
    m_fingerLeaf = leaf;
    m_fingerLeafBefore = before;
    m_fingerDepth = m_pathLength;
    return scanLeafGreaterEqual(search, kPageAccessWrite, &node, leaf, before, at, equal);
  }

  // Whether the last finger descent's path still leads from the root to its
  // leaf (no node above the leaf rewritten since, only counts changed) and
  // `search` lies above what it searched; *from: the depth of the lowest
  // node on it whose range holds `search` (the path's length for the leaf).
  // A node's range ends at the bound of the lowest step above it that has
  // one; `search` lies above every range's start already.
  int fingerHolds(const tKVStr& search, unsigned* from) const {
    if (m_fingerDepth == kNoFinger || m_fingerDepth != m_pathLength || !m_pathLength || m_pathLength >= kMaxPath ||
        m_path[0].node != m_t.rootNode || compareKVStr(m_fingerSearch, search) >= 0) {
      return 0;
    }
    *from = m_pathLength;
    for (unsigned k = m_pathLength; k-- > 0;) {
      const tFingerStep& step = m_finger[k];
      if (!step.bound.length) continue;
      if (compareKVStr(search, step.bound) < 0) break;
      *from = k;
    }
    return 1;
  }

  // Readers of one tree may search it side by side under their owner's
  // shared lock, and each may raise the statistic.
  void raiseMaxDepth(unsigned depth) {
    std::atomic_ref<unsigned> statistic(m_t.maxDepth);
    unsigned seen = statistic.load(std::memory_order_relaxed);
    while (seen < depth && !statistic.compare_exchange_weak(seen, depth, std::memory_order_relaxed)) {
    }
  }

  // Descends from the root to the leaf in which `search` belongs (see
  // descend), on which `node` stands then; *before: the number of entries
  // before that leaf.
  // `steps` not null: each inner node's step of the path gets there its
  // count before and its bound (tFingerStep).
  int findLeaf(const tKVStr& search, int orEqual, tPageAccess access, CNode* node, unsigned* leaf, unsigned* before,
               tFingerStep* steps = nullptr) {
    m_pathLength = 0;
    if (!steps) m_fingerDepth = kNoFinger;
    return descendFrom(0, m_t.rootNode, 0, search, orEqual, access, node, leaf, before, steps);
  }

  // As findLeaf from the node `ref` at `depth` with `before` entries before
  // it, the path above it as it stands.
  int descendFrom(unsigned depth, unsigned ref, unsigned before, const tKVStr& search, int orEqual, tPageAccess access,
                  CNode* node, unsigned* leaf, unsigned* beforeLeaf, tFingerStep* steps) {
    *leaf = ref;
    *beforeLeaf = before;
    for (;; ++depth) {
      // The statistic counts the levels that searches for a first entry
      // not below a key pass through.
      if (!orEqual) raiseMaxDepth(depth + 1);
      if (!takeNode(*leaf, access, node)) return 0;
      if (!isInner(node->data())) return 1;
      const unsigned at = *leaf, counted = *beforeLeaf;
      unsigned entry = 0;
      tFingerStep* const step = steps && m_pathLength < kMaxPath ? &steps[m_pathLength] : nullptr;
      if (!descend(*node, depth, search, orEqual, access, leaf, beforeLeaf, &entry, step ? &step->bound : nullptr)) {
        return 0;
      }
      if (step) step->before = counted;
      if (m_pathLength < kMaxPath) m_path[m_pathLength++] = tPathStep{at, entry};
    }
  }

  // From an inner node at `depth`, *child: the child of the last entry
  // whose KVStr is below `search` (or not above it, with `orEqual`), or of
  // the first entry when none is; *before grows by the counts of the
  // entries before it. *bound, when not null: the KVStr of the entry after
  // the child's, below which the child's keys lie, or length 0 when the
  // child's is the node's last.
  int descend(const CNode& node, unsigned depth, const tKVStr& search, int orEqual, tPageAccess access, unsigned* child,
              unsigned* before, unsigned* entry, tKVStr* bound = nullptr) {
    if (depth >= kMaxLevels) return damage();
    if (bound) bound->length = 0;
    CEntryWalker walker(node.data());
    CKeyMatch match(search);
    CBTreeNodeDirectory::tPoint point;
    const CBTreeNodeDirectory* const directory = directoryFor(node, access);
    const int i = directory ? directory->lastBelow(search, orEqual) : -1;
    if (directory && standOnPoint(node.data(), *directory, i, &walker, &point)) {
      *before += point.before;
      // The entry after the point is the next point's, which is not below
      // `search`, or there is none: the walk would stop there.
      if (nextIsPoint(*directory, size_t(i))) {
        *child = walker.child();
        *entry = walker.offset();
        if (bound && size_t(i) + 1 < directory->size()) {
          const CBTreeNodeDirectory::tPoint& next = (*directory)[size_t(i) + 1];
          bound->length = next.kvLength;
          memcpy(bound->bytes, directory->kvOf(next), next.kvLength);
        }
        return 1;
      }
      match.compare(walker);
    } else {
      if (walker.atEnd() || !walker.next()) return damage();
      match.compare(walker);
    }
    unsigned count = walker.count();
    *child = walker.child();
    *entry = walker.offset();
    // An entry below `search` passes in either mode.
    const unsigned char* const data = node.data();
    const auto pass = [&](unsigned offset) {
      *before += count;
      count = get32(data + offset);
      *child = get32(data + offset + 4);
      *entry = offset;
    };
    while (!walker.atEnd()) {
      match.skipBelow(&walker, pass);
      if (walker.atEnd()) break;
      if (!walker.next()) return damage();
      const int c = match.compare(walker);
      if (orEqual ? c > 0 : c >= 0) {
        if (bound) *bound = walker.kv();
        break;
      }
      pass(walker.offset());
    }
    return 1;
  }

  // The entries whose key is that of `search` (whose record ID is 0): *first
  // as searchGreaterEqual finds it, *last the position of the last of them
  // (*first - 1 when there is none) and *lastEntry that entry. A run that
  // ends inside its first leaf costs one descent, not the two of a search
  // for each end; one that reaches the leaf's end is found as
  // searchLessEqual finds it.
  int searchEqualRun(const tKVStr& search, int* first, int* last, tEntrySpec* lastEntry) {
    int equal = 0;
    if (!searchGreaterEqual(search, kPageAccessRead, lastEntry, &equal)) return 0;
    *first = lastEntry->index;
    *last = *first - 1;
    if (unsigned(*first) >= m_t.entryCount || compareKeys(lastEntry->key, search) != 0) return 1;
    CNode node;
    if (!takeNode(lastEntry->node, kPageAccessRead, &node)) return 0;
    CEntryWalker walker(node.data());
    walker.standOn(lastEntry->offset, lastEntry->key);
    for (*last = *first; !walker.atEnd(); ++*last) {
      if (!walker.next()) return damage();
      if (compareKeys(walker.kv(), search) != 0) return 1;
      lastEntry->key = walker.kv();
      lastEntry->index = *last + 1;
    }
    node.release();
    tKVStr upper = search;
    memset(upper.bytes + upper.length - 4, 0xFF, 4);
    if (!searchLessEqual(upper, lastEntry)) return 0;
    *last = lastEntry->index;
    return 1;
  }

  // The last entry not above `search`; index -1 when there is none. The
  // leaf's entries not above it are counted first, those below it by their
  // compression alone stepped over unbuilt; only the last one is built.
  int searchLessEqual(const tKVStr& search, tEntrySpec* at) {
    unsigned ref = 0, before = 0;
    CNode node;
    if (!findLeaf(search, 1, kPageAccessRead, &node, &ref, &before)) return 0;
    CEntryWalker walker(node.data());
    CKeyMatch match(search);
    unsigned taken = 0;
    CBTreeNodeDirectory::tPoint point;
    if (startAtPoint(node, kPageAccessRead, search, 1, &walker, &match, &point)) taken = point.ordinal + 1u;
    while (!walker.atEnd()) {
      taken += match.skipBelow(&walker, [](unsigned) {});
      if (walker.atEnd()) break;
      if (!walker.next()) return damage();
      if (match.compare(walker) > 0) break;
      ++taken;
    }
    // Separators are subtree minima: only a search below the whole tree
    // finds nothing in its leaf.
    if (!taken && before) return damage();
    at->index = int(before + taken) - 1;
    return !taken || leafEntry(ref, node, taken - 1, at->index, at);
  }

  // The entry at `ordinal` of the leaf `ref` (held by `node`), which stands
  // at `index` in the tree; a shorter leaf is damage.
  int leafEntry(unsigned ref, const CNode& node, unsigned ordinal, int index, tEntrySpec* at) {
    CEntryWalker walker(node.data());
    unsigned i = 0;
    CBTreeNodeDirectory::tPoint point;
    const int onPoint = startAtOrdinal(node, ordinal, &walker, &point);
    if (onPoint) i = point.ordinal;
    for (;; ++i) {
      if ((!onPoint || i != point.ordinal) && (walker.atEnd() || !walker.skip())) return damage();
      if (i == ordinal) {
        walker.materialize();
        *at = tEntrySpec{ref, walker.offset(), ordinal, index, walker.kv(), {}};
        return 1;
      }
    }
  }

  // The entry at position `index`. REQUIRES: index < entryCount.
  int indexedEntry(unsigned index, tPageAccess access, tEntrySpec* at) {
    unsigned ref = m_t.rootNode;
    unsigned long long before = 0;
    for (unsigned depth = 0;; ++depth) {
      CNode node;
      if (!takeNode(ref, access, &node)) return 0;
      // Only the counts, and the entry found, need their bytes built.
      if (!isInner(node.data())) return leafEntry(ref, node, unsigned(index - before), int(index), at);
      CEntryWalker walker(node.data());
      if (depth >= kMaxLevels) return damage();
      CBTreeNodeDirectory::tPoint point;
      int onEntry = startAtPosition(node, access, unsigned(index - before), &walker, &point);
      if (onEntry) before += point.before;
      for (;; onEntry = 0) {
        if (!onEntry && (walker.atEnd() || !walker.skip())) return damage();
        if (before + walker.count() > index) break;
        before += walker.count();
      }
      ref = walker.child();
    }
  }

  // ---- Insertion

  int add(const tKVStr& kv, int* existed, int* position) {
    *existed = 0;
    *position = 0;
    if (!m_t.rootNode) return addFirst(kv);
    tEntrySpec at;
    int equal = 0;
    if (!searchGreaterEqual(kv, kPageAccessWrite, &at, &equal)) return 0;
    *position = at.index;
    if (equal) {
      *existed = 1;
      return 1;
    }
    // The search stopped at the entry before which `kv` goes.
    return insertIntoLeaf(at.node, kv, &at);
  }

  // Adds `kv` after the tree's last entry, into the last leaf.
  int appendLast(const tKVStr& kv) {
    if (!m_t.rootNode) return addFirst(kv);
    if (!m_t.entryCount) return damage();
    tEntrySpec last;
    if (!indexedEntry(m_t.entryCount - 1, kPageAccessWrite, &last)) return 0;
    // Anything else would break the order that every search relies on.
    if (compareKVStr(kv, last.key) <= 0) return uerNoError(kdbeErrOutOfRange);
    return insertIntoLeaf(last.node, kv, nullptr);
  }

  // Adds the first of the ascending `kvs` (`count` of them) unless it is
  // present, and with it those that follow it into the same leaf, between
  // its entries and after its last one in the tree's last leaf: a leaf that
  // gets kLeastMerged or more of them takes as many as fit in one pass over
  // its bytes and one change of the counts above it; the others, and an
  // entry that becomes a leaf's first (which changes its separator), go as
  // single adds. *taken: how many were dealt with, at least one.
  int addRun(const tKVStr* kvs, size_t count, size_t* taken) {
    *taken = 1;
    if (!m_t.rootNode) return addFirst(kvs[0]);
    tEntrySpec at;
    int equal = 0;
    if (!searchOnFromFinger(kvs[0], &at, &equal)) return 0;
    if (equal) return 1;
    if (at.place.ordinal > 0 && count >= kLeastMerged) {
      CNode node;
      if (!takeNode(at.node, kPageAccessWrite, &node)) return 0;
      if (knownShare(node, at, kvs, count) >= kLeastMerged) {
        if (!mergeIntoLeaf(node, at, kvs, count, taken)) return 0;
        if (*taken) return 1;
        *taken = 1;
      }
    }
    return insertIntoLeaf(at.node, kvs[0], &at);
  }

  // A leaf merges a batch's entries from this many on: a single entry
  // costs less by the single add's walk, which ends at its place.
  static constexpr size_t kLeastMerged = 2;

  // How many of the `kvs`, up to kLeastMerged, go into the leaf `node`
  // after the first, which goes to the place of `at`, as far as the leaf
  // shows without a walk: all of them in the tree's last leaf, else those
  // below the entry at the place or below the last point of the leaf's
  // directory.
  static size_t knownShare(const CNode& node, const tEntrySpec& at, const tKVStr* kvs, size_t count) {
    if (!node.field(kRight)) return std::min(count, kLeastMerged);
    const unsigned char* bound = at.key.bytes;
    unsigned boundLength = at.key.length;
    if (layoutKnown(node) && node.directory()->size()) {
      const CBTreeNodeDirectory& directory = *node.directory();
      const CBTreeNodeDirectory::tPoint& last = directory[directory.size() - 1];
      if (last.offset > at.place.offset) {
        bound = directory.kvOf(last);
        boundLength = last.kvLength;
      }
    }
    size_t known = 1;
    while (known < std::min(count, kLeastMerged) &&
           compareKVStrBytes(kvs[known].bytes, kvs[known].length, bound, boundLength) < 0) {
      ++known;
    }
    return known;
  }

  // Puts the first of the `kvs` and those after it that belong to the leaf
  // of `at` (held by `node`) into it in one pass (CLeafMerge), as many as
  // fit, keeping its directory; *taken: how many were dealt with, 0 when
  // the first does not fit. REQUIRES: the place is not the leaf's first.
  int mergeIntoLeaf(const CNode& node, const tEntrySpec& at, const tKVStr* kvs, size_t count, size_t* taken) {
    const CBTreeNodeDirectory* const directory = layoutKnown(node) ? node.directory() : nullptr;
    CLeafMerge::tOutput* const output = CLeafMerge::threadOutput();
    if (!output) return uerNoError(kdbeErrOutOfMemory);
    CLeafMerge merge(output, node.data(), at.place, at.key, !node.field(kRight), directory);
    const auto stand = [&](int i, CEntryWalker* walker, CBTreeNodeDirectory::tPoint* point) {
      return standOnPoint(node.data(), *directory, i, walker, point);
    };
    if (!merge.run(kvs, count, stand)) return damage();
    *taken = merge.taken();
    if (!merge.added()) return 1;
    unsigned char* const data = node.data();
    const unsigned usedBefore = node.used(), from = at.place.offset;
    if (merge.used() != from + merge.length() + (usedBefore - merge.restFrom()) || merge.used() > kNodeSize) {
      return damage();
    }
    memmove(data + from + merge.length(), data + merge.restFrom(), usedBefore - merge.restFrom());
    memcpy(data + from, merge.encoded(), merge.length());
    put16(data + kUsed, merge.used());
    // A leaf without a directory that took entries at several places keeps
    // the mark of its walk, so that its next walk makes one for the next
    // merge to go by. One that took a run at one place loses it, as a
    // word's leaf does, whose directory, made anew whenever its page comes
    // back to the cache, costs more than it saves.
    if (directory) {
      noteMerge(node, from, merge);
    } else if (node.directory() || merge.places() < 2) {
      node.dropDirectory();
    }
    return changeTreeEntryCount(at.node, merge.added()) && writeHeader() ? 1 : damage();
  }

  // Carries the merge into the leaf's directory, which knew the leaf
  // before it; without memory for that the leaf goes without.
  static void noteMerge(const CNode& node, unsigned from, const CLeafMerge& merge) {
    try {
      node.directory()->entriesRewritten(from, merge.restFrom(), merge.length(), merge.added(),
                                         merge.points(), merge.pointCount());
    } catch (const std::bad_alloc&) {
      node.dropDirectory();
    }
  }

  // Inserts `kv` into `leaf`, where it belongs (where the search `found`
  // placed it in the leaf, when not null), splitting nodes as needed.
  int insertIntoLeaf(unsigned leaf, const tKVStr& kv, const tEntrySpec* found) {
    int lacksRoom = 0, becomesFirst = 0;
    {
      // A search that found the place took the leaf for writing.
      CNode node;
      if (!takeNode(leaf, found ? kPageAccessWrite : kPageAccessRead, &node)) return 0;
      lacksRoom = kv.length + kLeafSlack > kNodeSize - node.used();
      becomesFirst = found ? found->place.ordinal == 0 : node.used() == kNodeHeaderSize;
      // An entry that fits its leaf and does not become its first, whose
      // KVStr is the separator above, changes nothing above the leaf but
      // the counts: it splits no node and takes none from the free list.
      if (found && !lacksRoom && !becomesFirst) {
        int first = 0;
        const int ok = insertLeafEntry(node, kv, found->place, found->key, &first) && changeTreeEntryCount(leaf, 1);
        return ok && writeHeader() ? 1 : damage();
      }
    }
    if ((lacksRoom || becomesFirst) && !reserveFreeNodes(leaf, kv.length + kLeafSlack)) return 0;
    unsigned target = 0, parent = 0;
    int first = 0;
    const int ok =
        addLeafNodeEntry(leaf, kv, found, lacksRoom, &target, &first) && changeTreeEntryCount(target, 1) &&
        (!first || (fieldOf(target, kParent, &parent) && (!parent || changeTreeEntryName(parent, target, kv, 1))));
    return ok && writeHeader() ? 1 : damage();
  }

  // ---- Deletion

  int deleteAt(const tEntrySpec& at) {
    unsigned parent = 0;
    {
      CNode node;
      if (!takeNode(at.node, kPageAccessRead, &node)) return 0;
      CEntryWalker walker(node.data());
      unsigned entries = 0;
      for (; !walker.atEnd(); ++entries) {
        if (!walker.next()) return damage();
      }
      if (at.ordinal >= entries) return damage();
      parent = node.field(kParent);
    }
    // Removing a leaf's first entry changes separators above it.
    if (at.ordinal == 0 && parent && !reserveFreeNodes(parent, 0)) return 0;
    tKVStr newFirst;
    int empty = 0;
    if (!removeLeafEntry(at.node, at.ordinal, &newFirst, &empty)) return 0;
    int ok;
    if (empty) {
      ok = (parent ? deleteTreeNodeEntry(parent, at.node, 1) : adjustEntryCount(0u - 1)) && unlinkNode(at.node);
    } else {
      ok = (at.ordinal != 0 || !parent || compareKVStr(newFirst, at.key) == 0 ||
            changeTreeEntryName(parent, at.node, newFirst, 1)) &&
           changeTreeEntryCount(at.node, 0u - 1);
    }
    return ok && tryDeleteRoot() && writeHeader() ? 1 : damage();
  }

  // ---- Page conversions

  int convertReferences(unsigned char* page, int size, unsigned pageNumber) {
    const unsigned nodes = std::min(unsigned(std::max(size, 0)) / kNodeSize, kNodesPerPage);
    for (unsigned k = 0; k < nodes; ++k) {
      unsigned char* node = page + k * kNodeSize;
      if (pageNumber == 0 && k == 0) {
        for (unsigned field : {kRootNode, kFreeNode}) convertAt(node + field);
        continue;
      }
      for (unsigned field : {kParent, kLeft, kRight}) convertAt(node + field);
      const unsigned used = get16(node + kUsed);
      if (used < kNodeHeaderSize || used > kNodeSize) return damage();
      if (!isInner(node)) continue;
      for (CEntryWalker walker(node); !walker.atEnd();) {
        if (!walker.next()) return damage();
        convertAt(node + walker.offset() + 4);
      }
    }
    return 1;
  }

 private:
  int takeHeader(tPageAccess access, CNode* header) {
    if (!m_pages && !filePages(&m_pages)) return 0;
    if (m_pages == 0) return damage();
    unsigned char* data = nullptr;
    CCachePage* source = nullptr;
    if (m_pins.take(m_t.logicalFile, 0, access, &data, &source)) {
      header->borrow(data, 0, source);
      return 1;
    }
    return !data && header->take(m_t.logicalFile, 0, 0, access);
  }

  int checkedUsed(const CNode& node) {
    const unsigned used = node.used();
    return used >= kNodeHeaderSize && used <= kNodeSize ? 1 : damage();
  }

  unsigned refOf(unsigned page, unsigned node) const {
    return m_t.byteOffsets ? page * kTreePageSize + node * kNodeSize : page * kNodesPerPage + node;
  }

  // The page and byte offset of a tree node; the header node (reference 0),
  // a byte offset off the node grid and a page past the end are damage.
  int locate(unsigned ref, unsigned* page, unsigned* offset) {
    if (ref == 0 || (m_t.byteOffsets && ref % kNodeSize != 0)) return damage();
    *page = m_t.byteOffsets ? ref / kTreePageSize : ref / kNodesPerPage;
    *offset = m_t.byteOffsets ? ref % kTreePageSize : (ref % kNodesPerPage) * kNodeSize;
    return *page < m_pages || (filePages(&m_pages) && *page < m_pages) ? 1 : damage();
  }

  // The logical file's page count, asked again only for a page beyond the
  // count last known: within one call the file only grows, by the tree's
  // own new pages.
  int filePages(unsigned* pages) { return !comFailed(m_t.logicalFile->getSize(pages)); }

  void convertAt(unsigned char* at) const {
    const unsigned ref = get32(at);
    put32(at, m_t.byteOffsets ? ref << 11 : ref >> 11);
  }

  int takeFreeNode(std::vector<unsigned>* taken) {
    unsigned ref = 0;
    if (!allocNode(&ref)) return 0;
    taken->push_back(ref);
    return 1;
  }

  int addFirst(const tKVStr& kv) {
    unsigned ref = 0;
    if (!allocNode(&ref)) return 0;
    tNodeImage leaf;
    leaf.entries.push_back(tNodeEntry{kv});
    m_t.entryCount = 1;
    return writeImage(ref, leaf) && writeHeader() ? 1 : damage();
  }

  int adjustEntryCount(unsigned delta) {
    m_t.entryCount += delta;
    return 1;
  }

  // Adds `delta` (two's complement for a decrease) to the counts of every
  // entry above `child`, and to the entry count.
  int changeTreeEntryCount(unsigned child, unsigned delta) {
    int done = 0;
    if (!changeCountsOnPath(child, delta, &done)) return 0;
    if (done) return adjustEntryCount(delta);
    for (unsigned level = 0;; ++level) {
      if (level > kMaxLevels) return damage();
      unsigned parent = 0;
      if (!fieldOf(child, kParent, &parent)) return 0;
      if (!parent) break;
      CNode node;
      if (!takeNode(parent, kPageAccessWrite, &node)) return 0;
      unsigned offset = 0;
      if (!pathEntry(node, parent, child, &offset)) {
        // Only the children are read: the entries' bytes stay unbuilt.
        CEntryWalker walker(node.data());
        for (;;) {
          if (walker.atEnd() || !walker.skip()) return damage();
          if (walker.child() == child) break;
        }
        offset = walker.offset();
      }
      addToCount(node, offset, delta);
      child = parent;
    }
    return adjustEntryCount(delta);
  }

  // The counts above `leaf` changed along the last descent's path, when
  // that path (*done) still leads from the root to the leaf: the nodes the
  // descent took are not looked for again through the parent links.
  // A step that no longer holds takes back the changes made above it.
  int changeCountsOnPath(unsigned leaf, unsigned delta, int* done) {
    *done = 0;
    if (!m_pathLength || m_pathLength == kMaxPath || m_path[0].node != m_t.rootNode) return 1;
    for (unsigned i = 0; i < m_pathLength; ++i) {
      const unsigned below = i + 1 < m_pathLength ? m_path[i + 1].node : leaf;
      CNode node;
      unsigned offset = 0;
      if (!takeNode(m_path[i].node, kPageAccessWrite, &node)) return 0;
      if (!pathEntry(node, m_path[i].node, below, &offset) || offset != m_path[i].entry) {
        node.release();
        return undoPathCounts(i, delta);
      }
      addToCount(node, offset, delta);
    }
    *done = 1;
    return 1;
  }

  // Takes `delta` back from the counts of the first `steps` steps of the
  // path.
  int undoPathCounts(unsigned steps, unsigned delta) {
    for (unsigned i = 0; i < steps; ++i) {
      CNode node;
      if (!takeNode(m_path[i].node, kPageAccessWrite, &node)) return 0;
      addToCount(node, m_path[i].entry, 0u - delta);
    }
    return 1;
  }

  // Adds `delta` to the count of the inner entry at `offset`, and in the
  // node's directory.
  static void addToCount(const CNode& node, unsigned offset, unsigned delta) {
    put32(node.data() + offset, get32(node.data() + offset) + delta);
    if (CBTreeNodeDirectory* const directory = node.directory()) directory->countChanged(offset, delta);
  }

  // Inserts `kv` into `leaf` (where the search `found` placed it, when not
  // null), splitting it first when it lacks room (`lacksRoom`); *target:
  // the leaf that took the entry, *first: it became its first.
  int addLeafNodeEntry(unsigned leaf, const tKVStr& kv, const tEntrySpec* found, int lacksRoom, unsigned* target,
                       int* first) {
    *target = leaf;
    tLeafPlace place = found ? found->place : tLeafPlace{};
    if (lacksRoom) {
      unsigned right = 0;
      tKVStr splitKey;
      // Without a search's place the entry goes after the tree's last.
      const unsigned at = found ? found->place.ordinal : kAtEnd;
      // The entry before the place holds every byte of the new entry's key
      // only when it holds the same key.
      const int run = found && found->place.ordinal > 0 && found->place.sharedBefore + 4 >= kv.length;
      tSplitMove move;
      if (!splitNode(leaf, 0, tSplitPlace{at, run, kv.length + kLeafSlack}, &right, &splitKey, &move)) return 0;
      if (compareKVStr(kv, splitKey) >= 0) *target = right;
      // The split moved the place's bytes, not the entries around it: the
      // entry goes to the node that holds the entry at its place, or to the
      // end of the node that stays when that entry is the split's.
      if (found && (place.ordinal > move.split) != (*target == right)) return damage();
      if (found) place = movedPlace(place, move);
    }
    CNode node;
    if (!takeNode(*target, kPageAccessWrite, &node)) return 0;
    if (found) return insertLeafEntry(node, kv, place, found->key, first);
    tKVStr after;
    return findLeafPlace(node.data(), kv, &place, &after) && insertLeafEntry(node, kv, place, after, first);
  }

  // Where `place` of a leaf lies after the split `move` of it, in the node
  // that holds the place's ordinal: the old node's end for the split
  // entry's ordinal, since the new entry lies below the split KVStr.
  static tLeafPlace movedPlace(const tLeafPlace& place, const tSplitMove& move) {
    if (place.ordinal < move.split) return place;
    if (place.ordinal == move.split) return tLeafPlace{move.kept, move.kept, place.sharedBefore, 0, move.split};
    const auto shifted = [&](unsigned offset) { return offset - move.from + move.movedFrom; };
    return tLeafPlace{shifted(place.offset), shifted(place.end), place.sharedBefore, place.sharedAt,
                      place.ordinal - move.split};
  }

  // The place of `kv` in a leaf: before its first greater entry (*after),
  // else at its end. The rest of the leaf is checked, to meet damage before
  // changing it.
  int findLeafPlace(const unsigned char* leaf, const tKVStr& kv, tLeafPlace* place, tKVStr* after) {
    CEntryWalker walker(leaf);
    CKeyMatch match(kv);
    unsigned ordinal = 0;
    for (; !walker.atEnd(); ++ordinal) {
      if (!walker.next()) return damage();
      if (match.compare(walker) > 0) {
        *place = tLeafPlace{walker.offset(), walker.end(), match.sharedBefore(), match.shared(), ordinal};
        *after = walker.kv();
        return walker.restWellFormed() ? 1 : damage();
      }
    }
    *place = tLeafPlace{walker.used(), walker.used(), match.shared(), 0, ordinal};
    return 1;
  }

  // Inserts `kv` in place at `place` of the leaf, before `after` when the
  // place is not the leaf's end, which is compressed against `kv` then.
  // REQUIRES: the leaf has room for it.
  int insertLeafEntry(const CNode& node, const tKVStr& kv, const tLeafPlace& place, const tKVStr& after,
                      int* first) {
    unsigned char* const leaf = node.data();
    *first = place.offset == kNodeHeaderSize;
    const tEntryValue added{&kv, place.sharedBefore};
    const unsigned usedBefore = node.used();
    const int fits = place.end > place.offset
                         ? spliceEntries(leaf, place.offset, place.end, {added, {&after, place.sharedAt}})
                         : spliceEntries(leaf, place.offset, place.offset, {added});
    if (!fits) return damage();
    const unsigned length = node.used() - usedBefore + (place.end - place.offset);
    noteInsertion(node, usedBefore, place, length, kLeafEntryHead + kv.length - place.sharedBefore, kv);
    return 1;
  }

  // Removes the entry `ordinal` of `leaf` in place, compressing the one
  // after it against the one before; *newFirst: the leaf's first KVStr
  // afterwards when it has one, *empty: it has none.
  int removeLeafEntry(unsigned leaf, unsigned ordinal, tKVStr* newFirst, int* empty) {
    CNode node;
    if (!takeNode(leaf, kPageAccessWrite, &node)) return 0;
    CEntryWalker walker(node.data());
    tKVStr before;
    for (unsigned i = 0;; ++i) {
      if (walker.atEnd()) return damage();
      if (i == ordinal && i > 0) before = walker.kv();
      if (!walker.next()) return damage();
      if (i == ordinal) break;
    }
    const unsigned at = walker.offset();
    const unsigned usedBefore = node.used();
    int fits;
    if (walker.atEnd()) {
      fits = spliceEntries(node.data(), at, walker.end(), {});
    } else {
      if (!walker.next()) return damage();
      *newFirst = walker.kv();
      const unsigned shared = at > kNodeHeaderSize ? sharedPrefix(before, walker.kv()) : 0;
      fits = spliceEntries(node.data(), at, walker.end(), {{&walker.kv(), shared}});
    }
    if (!fits) return damage();
    *empty = node.used() == kNodeHeaderSize;
    noteRemoval(node, usedBefore, at, walker.end(), ordinal);
    return 1;
  }

  // Moves the entries of `ref` from the split point on into a new right
  // neighbour (*right), whose first KVStr is *splitKey, and enters the new
  // node in the parent, making a new root when `ref` was the root; *move:
  // how the node's entries were laid out. Each entry is compressed against
  // the one before it, so the entries that stay keep their bytes and so do
  // those that move after the first: only the new node's first entry is
  // encoded anew, whole.
  int splitNode(unsigned ref, unsigned level, const tSplitPlace& place, unsigned* right, tKVStr* splitKey,
                tSplitMove* move) {
    if (level > kMaxLevels) return damage();
    tNodeLayout layout;
    tKVStr first;
    unsigned total = 0, movedTotal = 0, parent = 0, oldRight = 0, splitCount = 0, splitChild = 0;
    int inner = 0;
    size_t split = 0;
    {
      CNode node;
      if (!takeNode(ref, kPageAccessWrite, &node) || !nodeLayout(node, &layout, &total)) return 0;
      parent = node.field(kParent);
      oldRight = node.field(kRight);
      inner = isInner(node.data());
      split = splitPoint(layout, oldRight != 0, place);
      if (split == 0 || split >= layout.count) return damage();
      CEntryWalker walker(node.data());
      unsigned before = 0;
      for (size_t i = 0; i <= split; ++i) {
        if (!walker.next()) return damage();
        if (i == 0) first = walker.kv();
        if (inner && i < split) before += walker.count();
      }
      *splitKey = walker.kv();
      if (inner) {
        splitCount = walker.count();
        splitChild = walker.child();
      }
      movedTotal = inner ? total - before : unsigned(layout.count - split);
    }
    if (!allocNode(right)) return 0;
    if (!parent && !newRoot(ref, first, total, &parent)) return 0;
    {
      CNode node, moved;
      if (!takeNode(ref, kPageAccessWrite, &node) || !takeNode(*right, kPageAccessWrite, &moved, 0)) return 0;
      const unsigned from = layout.at[split + 1], used = layout.at[layout.count];
      const unsigned firstLength = (inner ? kInnerEntryHead : kLeafEntryHead) + splitKey->length;
      const unsigned movedUsed = kNodeHeaderSize + firstLength + (used - from);
      if (movedUsed > kNodeSize) return damage();
      node.dropDirectory();
      moved.dropDirectory();
      m_pathLength = 0;
      unsigned char* const data = moved.data();
      put32(data + kParent, parent);
      put32(data + kLeft, ref);
      put32(data + kRight, oldRight);
      put16(data + kUsed, movedUsed);
      put16(data + kFlags, inner ? kInnerFlag : 0);
      encodeEntry(data + kNodeHeaderSize, inner, tEntryValue{splitKey, 0, splitCount, splitChild});
      memcpy(data + kNodeHeaderSize + firstLength, node.data() + from, used - from);
      put32(node.data() + kParent, parent);
      put32(node.data() + kRight, *right);
      put16(node.data() + kUsed, layout.at[split]);
      put16(node.data() + kFlags, inner ? kInnerFlag : 0);
      *move = tSplitMove{unsigned(split), layout.at[split], from, kNodeHeaderSize + firstLength};
    }
    if (oldRight && !setField(oldRight, kLeft, *right)) return 0;
    if (inner && !adoptChildren(*right)) return 0;
    return addTreeNodeEntry(ref, tNodeEntry{*splitKey, movedTotal, *right}, level + 1);
  }

  // Where each entry of `node` begins, and *total: the leaf entries below
  // it. A node whose entries break the layout is damage.
  int nodeLayout(const CNode& node, tNodeLayout* layout, unsigned* total) {
    const int inner = isInner(node.data());
    layout->count = 0;
    *total = 0;
    for (CEntryWalker walker(node.data()); !walker.atEnd();) {
      if (!walker.skip()) return damage();
      // Every entry takes at least its head: the node holds no more.
      assert(layout->count < kMaxNodeEntries);
      layout->at[layout->count++] = walker.offset();
      *total += inner ? walker.count() : 1;
    }
    layout->at[layout->count] = node.used();
    return 1;
  }

  // Points the parent link of every child of the inner node `ref` at it.
  int adoptChildren(unsigned ref) {
    CNode node;
    if (!takeNode(ref, kPageAccessRead, &node)) return 0;
    for (CEntryWalker walker(node.data()); !walker.atEnd();) {
      if (!walker.skip()) return damage();
      if (!setField(walker.child(), kParent, ref)) return 0;
    }
    return 1;
  }

  // Where a split of the node laid out as `layout` moves the entries on:
  // at the first entry from offset 1032 on, so that random additions leave
  // both halves to fill; but an entry that continues an ascending run (the
  // same key as the entry before its place, or after the last entry of the
  // rightmost node of its level) is followed by more of its kind, never by
  // entries before it: then every entry before its place stays, as long as
  // they fill half the node (and leave room for the entry when it is to
  // join them), and the run goes on in the new node. An entry placed at the
  // end takes the last entry with it, so that the new node is never empty.
  static size_t splitPoint(const tNodeLayout& layout, int hasRight, const tSplitPlace& place) {
    const size_t count = layout.count;
    size_t split = 0;
    while (split < count && layout.at[split] < kSplitOffset) ++split;
    if (place.at == kNoPlace) return split;
    const size_t at = std::min<size_t>(place.at, count);
    if (at == 0 || !(place.run || (at == count && !hasRight))) return split;
    const size_t kept = at == count ? count - 1 : at;
    // An entry placed before the entries that move joins those that stay.
    const int joins = at < count;
    const unsigned room = kNodeSize - std::min(layout.at[kept], kNodeSize);
    return kept > 0 && layout.at[kept] >= kSplitOffset && (!joins || room >= place.room) ? kept : split;
  }

  // Makes a new root above `ref` (whose first KVStr is `first`, with
  // `total` leaf entries below it) with one entry for it; *root: the new
  // root.
  int newRoot(unsigned ref, const tKVStr& first, unsigned total, unsigned* root) {
    if (!allocNode(root)) return 0;
    tNodeImage top;
    top.inner = 1;
    top.entries.push_back(tNodeEntry{first, total, ref});
    m_t.rootNode = *root;
    return writeImage(*root, top) && writeHeader();
  }

  // Enters `entry` right after the entry of `child` in child's parent
  // (splitting the parent first when it lacks room); the count it carries
  // moves from child's entry to it.
  int addTreeNodeEntry(unsigned child, const tNodeEntry& entry, unsigned level) {
    if (level > kMaxLevels) return damage();
    unsigned parent = 0;
    tChildEntry at;
    if (!fieldOf(child, kParent, &parent) || !parentWithRoom(child, entry.kv.length, 1, level, &parent, &at)) {
      return 0;
    }
    const tEntryValue added{&entry.kv, sharedPrefix(at.kv, entry.kv), entry.count, entry.child};
    return spliceChildEntry(parent, at, 0, added) && setField(entry.child, kParent, parent);
  }

  // Child's entry `at` in *parent, which has room for an entry with a
  // KVStr of `kvLength` bytes, to be added after child's entry (`adding`)
  // or to replace its separator: a parent that lacks it is split first, and
  // *parent becomes the node that holds child's entry then.
  int parentWithRoom(unsigned child, unsigned kvLength, int adding, unsigned level, unsigned* parent, tChildEntry* at) {
    unsigned used = 0;
    {
      CNode node;
      if (!takeNode(*parent, kPageAccessWrite, &node) || !findChildEntry(node, child, at)) return 0;
      used = node.used();
    }
    if (kvLength + kInnerSlack <= kNodeSize - used) return 1;
    unsigned right = 0;
    tKVStr splitKey;
    const unsigned place = adding ? at->ordinal + 1 : kNoPlace;
    tSplitMove move;
    if (!splitNode(*parent, level, tSplitPlace{place, 0, kvLength + kInnerSlack}, &right, &splitKey, &move) ||
        !fieldOf(child, kParent, parent)) {
      return 0;
    }
    CNode node;
    return takeNode(*parent, kPageAccessWrite, &node) && findChildEntry(node, child, at);
  }

  // Child's entry in the inner `node`, with its neighbours. The whole node
  // is checked, as a change of it follows; a node without the entry is
  // damage.
  int findChildEntry(const CNode& node, unsigned child, tChildEntry* at) {
    if (!isInner(node.data())) return damage();
    CEntryWalker walker(node.data());
    int found = 0;
    for (unsigned ordinal = 0; !walker.atEnd(); ++ordinal) {
      if (!found) at->before = walker.kv();
      if (!walker.next()) return damage();
      if (found) {
        at->hasNext = 1;
        at->nextEnd = walker.end();
        at->nextCount = walker.count();
        at->nextChild = walker.child();
        at->next = walker.kv();
        return walker.restWellFormed() ? 1 : damage();
      }
      if (walker.child() == child) {
        found = 1;
        at->ordinal = ordinal;
        at->offset = walker.offset();
        at->end = walker.end();
        at->count = walker.count();
        at->kv = walker.kv();
        at->hasNext = 0;
      }
    }
    return found ? 1 : damage();
  }

  // Puts `value` in place of child's entry `at` in the inner node `ref`
  // (`replacing`), or right after it, taking value's count from it; the
  // entry after it is compressed against `value` then.
  int spliceChildEntry(unsigned ref, const tChildEntry& at, int replacing, const tEntryValue& value) {
    CNode node;
    if (!takeNode(ref, kPageAccessWrite, &node)) return 0;
    const unsigned usedBefore = node.used();
    m_pathLength = 0;
    unsigned char* const data = node.data();
    const unsigned from = replacing ? at.offset : at.end, to = at.hasNext ? at.nextEnd : at.end;
    const int fits =
        at.hasNext ? spliceEntries(data, from, to,
                                   {value, {&at.next, sharedPrefix(*value.kv, at.next), at.nextCount, at.nextChild}})
                   : spliceEntries(data, from, to, {value});
    if (!fits) return damage();
    if (!replacing) put32(data + at.offset, at.count - value.count);
    // The node's directory follows when it has a point at every entry: the
    // descents over this node find their child by it.
    CBTreeNodeDirectory* const directory = directoryBefore(node, usedBefore);
    const unsigned ordinal = replacing ? at.ordinal : at.ordinal + 1;
    const unsigned valueLength = kInnerEntryHead + value.kv->length - value.shared;
    if (directory && at.ordinal < directory->size()) {
      const unsigned before = replacing ? 0 : (*directory)[at.ordinal].before + at.count - value.count;
      if (directory->innerEntrySpliced(from, to, node.used() - usedBefore + (to - from), valueLength, ordinal,
                                       replacing, before, *value.kv)) {
        return 1;
      }
    }
    node.dropDirectory();
    return 1;
  }

  // Gives the entry of `child` in `parent` the separator `kv`, and passes
  // the change up while the entry is its node's first.
  int changeTreeEntryName(unsigned parent, unsigned child, const tKVStr& kv, unsigned level) {
    for (;; ++level) {
      if (level > kMaxLevels) return damage();
      tChildEntry at;
      if (!parentWithRoom(child, kv.length, 0, level, &parent, &at)) return 0;
      const unsigned shared = at.ordinal ? sharedPrefix(at.before, kv) : 0;
      unsigned above = 0;
      if (!spliceChildEntry(parent, at, 1, tEntryValue{&kv, shared, at.count, child}) ||
          !fieldOf(parent, kParent, &above)) {
        return 0;
      }
      if (at.ordinal != 0 || !above) return 1;
      child = parent;
      parent = above;
    }
  }

  // Removes the entry of `child` from `parent`, with the counts above, and
  // the parent itself when that was its last entry.
  int deleteTreeNodeEntry(unsigned parent, unsigned child, unsigned level) {
    if (level > kMaxLevels) return damage();
    tNodeImage image;
    if (!readImage(parent, &image)) return 0;
    const int at = image.find(child);
    if (at < 0) return damage();
    const unsigned count = image.entries[size_t(at)].count;
    image.entries.erase(image.entries.begin() + at);
    if (!writeImage(parent, image)) return 0;
    if (image.entries.empty()) {
      return (image.parent ? deleteTreeNodeEntry(image.parent, parent, level + 1) : adjustEntryCount(0u - count)) &&
             unlinkNode(parent);
    }
    return (at != 0 || !image.parent || changeTreeEntryName(image.parent, parent, image.entries[0].kv, level + 1)) &&
           changeTreeEntryCount(parent, 0u - count);
  }

  int unlinkNode(unsigned ref) {
    unsigned left = 0, right = 0;
    if (!fieldOf(ref, kLeft, &left) || !fieldOf(ref, kRight, &right)) return 0;
    if (left && !setField(left, kRight, right)) return 0;
    if (right && !setField(right, kLeft, left)) return 0;
    return freeNode(ref);
  }

  // An inner root with a single entry gives way to its child.
  int tryDeleteRoot() {
    const unsigned root = m_t.rootNode;
    if (!root) return 1;
    unsigned child = 0;
    {
      CNode node;
      if (!takeNode(root, kPageAccessRead, &node)) return 0;
      if (!isInner(node.data())) return 1;
      CEntryWalker walker(node.data());
      if (walker.atEnd()) return 1;
      if (!walker.next()) return damage();
      child = walker.child();
      if (!walker.atEnd()) return walker.toEnd() ? 1 : damage();
    }
    if (!setField(child, kParent, 0)) return 0;
    m_t.rootNode = child;
    return freeNode(root);
  }

  // From the leaf `ref` on which `node` stands, as findLeaf leaves it.
  int scanLeafGreaterEqual(const tKVStr& search, tPageAccess access, CNode* leaf, unsigned ref, unsigned position,
                           tEntrySpec* at, int* equal) {
    // The right neighbour's first entry qualifies when this leaf has none:
    // separators are subtree minima.
    CNode& node = *leaf;
    for (int hop = 0;; ++hop) {
      if (hop > 0 && !takeNode(ref, access, &node)) return 0;
      if (isInner(node.data())) return damage();
      CEntryWalker walker(node.data());
      CKeyMatch match(search);
      unsigned ordinal = 0;
      CBTreeNodeDirectory::tPoint point;
      // A change reads and moves the leaf's bytes from its place on, after
      // the directory's search: their misses overlap with the search's.
      if (hop == 0 && access != kPageAccessRead) prefetchBytes(node.data(), node.used());
      if (hop == 0 && startAtPoint(node, access, search, 0, &walker, &match, &point)) {
        ordinal = point.ordinal + 1u;
        position += ordinal;
      }
      while (!walker.atEnd()) {
        const unsigned skipped = match.skipBelow(&walker, [](unsigned) {});
        position += skipped;
        ordinal += skipped;
        if (walker.atEnd()) break;
        if (!walker.next()) return damage();
        const int c = match.compare(walker);
        if (c >= 0) {
          *at = tEntrySpec{ref,          walker.offset(), ordinal,
                           int(position), walker.kv(),
                           {walker.offset(), walker.end(), match.sharedBefore(), match.shared(), ordinal}};
          *equal = c == 0;
          // A change about to be made here meets damage in the rest of the
          // leaf before it changes anything.
          return access == kPageAccessRead || layoutKnown(node) || walker.restWellFormed() ? 1 : damage();
        }
        ++position;
        ++ordinal;
      }
      const unsigned right = node.field(kRight);
      if (!ordinal || hop > 0) return damage();
      if (!right) {
        const unsigned used = node.used();
        walker.materialize();
        *at = tEntrySpec{ref, used, ordinal, int(position), walker.kv(), {used, used, match.shared(), 0, ordinal}};
        *equal = 0;
        return 1;
      }
      ref = right;
    }
  }

  // The inner nodes the last descent passed, each with the offset of the
  // entry it went down through, until the call rewrites a node: the counts
  // that an add or a removal changes above its leaf are those entries.
  struct tPathStep {
    unsigned node;
    unsigned entry;
  };
  static constexpr unsigned kMaxPath = 16;

  // The offset of `child`'s entry in the inner node `ref` (held by `node`)
  // as the last descent found it, when the node still holds it there.
  int pathEntry(const CNode& node, unsigned ref, unsigned child, unsigned* offset) const {
    for (unsigned i = 0; i < m_pathLength; ++i) {
      if (m_path[i].node != ref) continue;
      const unsigned at = m_path[i].entry;
      if (at < kNodeHeaderSize || at + kInnerEntryHead > node.used() || get32(node.data() + at + 4) != child) return 0;
      *offset = at;
      return 1;
    }
    return 0;
  }

  // A tree of fewer pages (2 MiB, a sixteenth of the page cache's default
  // budget) mostly stays cached while it is searched: its searches would
  // gain little from node reads and pay for asking the logical file whether
  // it offers them.
  static constexpr unsigned kLeastPagesForNodeReads = 64;

  dbtBTree5Rec& m_t;
  CPagePins m_pins;
  // Set by readNodesAlone.
  CInterfacePtr<ILogicalFileParts> m_parts;
  CNodeCopiesHold m_copies;
  tPathStep m_path[kMaxPath];
  unsigned m_pathLength = 0;
  // The finger of a batch's adds (searchOnFromFinger): the last finger
  // descent's steps beside m_path, its search, its leaf with the entries
  // before it, and the path's length it left, kNoFinger when none stands.
  static constexpr unsigned kNoFinger = ~0u;
  tFingerStep m_finger[kMaxPath];
  tKVStr m_fingerSearch;
  unsigned m_fingerLeaf = 0;
  unsigned m_fingerLeafBefore = 0;
  unsigned m_fingerDepth = kNoFinger;
  // The logical file's pages as last asked (locate).
  unsigned m_pages = 0;
};

// A scan's place: the entry it stands on, in its leaf, whose page stays
// referenced until the cursor moves on or goes.
class CLeafCursor {
 public:
  explicit CLeafCursor(dbtBTree5Rec* tree) : m_tree(tree) {}

  // Stands on the entry at `position`. REQUIRES: position < entryCount.
  int start(unsigned position) {
    CTree access(m_tree);
    tEntrySpec at;
    unsigned pages = 0;
    if (comFailed(m_tree->logicalFile->getSize(&pages))) return 0;
    m_hopsLeft = u64(pages) * kNodesPerPage;
    if (!access.indexedEntry(position, kPageAccessRead, &at) || !enterLeaf(at.node)) return 0;
    m_walker->standOn(at.offset, at.key);
    return 1;
  }

  // Steps onto the next entry, in the right neighbour after a leaf's last.
  // REQUIRES: the tree has an entry after the current one.
  int advance() {
    if (!m_walker->atEnd()) return stepInLeaf();
    const unsigned right = m_node.field(kRight);
    // A chain longer than the file has nodes runs in a circle.
    if (!right || m_hopsLeft-- == 0) return CTree(m_tree).damage();
    return enterLeaf(right);
  }

  const tKVStr& kv() const { return m_walker->kv(); }
  int recordID() const { return recordIDOf(kv()); }

 private:
  // Takes the leaf `ref` (its key-value strings start anew) and stands on
  // its first entry; an empty or inner node is damage.
  int enterLeaf(unsigned ref) {
    CTree access(m_tree);
    m_walker.reset();
    if (!access.holdNode(ref, kPageAccessRead, &m_node)) return 0;
    if (isInner(m_node.data())) return access.damage();
    m_walker.emplace(m_node.data());
    return stepInLeaf();
  }

  int stepInLeaf() { return !m_walker->atEnd() && m_walker->next() ? 1 : CTree(m_tree).damage(); }

  dbtBTree5Rec* m_tree;
  u64 m_hopsLeft = 0;
  CNode m_node;
  std::optional<CEntryWalker> m_walker;
};

// What a scan's visitor tells it after each entry.
enum tVisit { kVisitFailed = 0, kVisitGoOn = 1, kVisitDone = 2 };

// Visits `count` entries from `first` in order (REQUIRES: they exist);
// `visit` receives each key-value string.
template <class Visit>
int walkEntries(dbtBTree5Rec* tree, unsigned first, unsigned count, Visit visit) {
  if (!count) return 1;
  CLeafCursor cursor(tree);
  if (!cursor.start(first)) return 0;
  for (unsigned done = 0;;) {
    const tVisit step = visit(cursor);
    if (step != kVisitGoOn) return step == kVisitDone ? 1 : 0;
    if (++done == count) return 1;
    if (!cursor.advance()) return 0;
  }
}

// The number of entries from `first` on, at most `count`; a negative
// `first` raises 1003.
int runLength(dbtBTree5Rec* tree, int first, int count, unsigned* length) {
  if (first < 0) return uerNoError(kdbeErrInvalidArgument);
  const unsigned from = std::min(unsigned(first), tree->entryCount);
  *length = std::min(unsigned(std::max(count, 0)), tree->entryCount - from);
  return 1;
}

int setReferenceForm(dbtBTree5Rec* tree, int nodeNumbers) {
  tree->byteOffsets = nodeNumbers ? 0 : 1;
  return tree->logicalFile ? 1 : uerNoError(kdbeErrInternal);
}

// The found entry handed out as the finds do.
void deliver(const tEntrySpec& at, const tKVStr& search, int* exact, int* position, tBTreeEntry* entry) {
  if (position) *position = at.index;
  if (exact) *exact = at.index != -1 && compareKeys(at.key, search) == 0;
  if (entry && at.index != -1) fillEntry(at.key, entry);
}

void startEmpty(int* exact, int* position) {
  if (exact) *exact = 0;
  if (position) *position = 0;
}

}  // namespace

int dbtInitialWrite(dbtBTree5Rec* tree, int nodeNumbers) {
  if (!setReferenceForm(tree, nodeNumbers)) return 0;
  CTree access(tree);
  return access.allocNewPage(1) && access.writeHeader();
}

int dbtInitialRead(dbtBTree5Rec* tree, int nodeNumbers) {
  return setReferenceForm(tree, nodeNumbers) && CTree(tree).readHeader();
}

unsigned dbtGetEntryCount(dbtBTree5Rec* tree) { return tree->entryCount; }

int dbtGetMaxKeyLength(dbtBTree5Rec*) { return int(kMaxKeyLength / 2); }

int dbtFindGreaterEqual(dbtBTree5Rec* tree, const unsigned char* key, unsigned keyLength, int* exact, int* position,
                        tBTreeEntry* entry) {
  startEmpty(exact, position);
  if (!tree->rootNode) return 1;
  const tKVStr search = buildKVStr(key, keyLength, 0);
  tEntrySpec at;
  int equal = 0;
  CTree reader(tree);
  reader.readNodesAlone();
  if (!reader.searchGreaterEqual(search, kPageAccessRead, &at, &equal)) return 0;
  deliver(at, search, exact, position, entry);
  return 1;
}

int dbtFindLessEqual(dbtBTree5Rec* tree, const unsigned char* key, unsigned keyLength, int* exact, int* position,
                     tBTreeEntry* entry) {
  startEmpty(exact, position);
  if (!tree->rootNode) return 1;
  const tKVStr search = buildKVStr(key, keyLength, 0xFFFFFFFFu);
  tEntrySpec at;
  CTree reader(tree);
  reader.readNodesAlone();
  if (!reader.searchLessEqual(search, &at)) return 0;
  deliver(at, search, exact, position, entry);
  return 1;
}

int dbtFindEqualRun(dbtBTree5Rec* tree, const unsigned char* key, unsigned keyLength, int* first, int* last,
                    tBTreeEntry* lastEntry) {
  *first = 0;
  *last = -1;
  if (!tree->rootNode) return 1;
  tEntrySpec at;
  CTree reader(tree);
  reader.readNodesAlone();
  if (!reader.searchEqualRun(buildKVStr(key, keyLength, 0), first, last, &at)) return 0;
  if (lastEntry && *last >= *first) fillEntry(at.key, lastEntry);
  return 1;
}

int dbtFindBTreeEntry(dbtBTree5Rec* tree, const unsigned char* key, unsigned keyLength, int recordID, int* position) {
  if (!tree->rootNode) return 0;
  tEntrySpec at;
  int equal = 0;
  CTree reader(tree);
  reader.readNodesAlone();
  if (!reader.searchGreaterEqual(buildKVStr(key, keyLength, unsigned(recordID)), kPageAccessRead, &at, &equal) ||
      !equal) {
    return 0;
  }
  if (position) *position = at.index;
  return 1;
}

int dbtAddBTreeEntry(dbtBTree5Rec* tree, const unsigned char* key, unsigned keyLength, int recordID, int* existed,
                     int* position) {
  int existedHere = 0, positionHere = 0;
  const int ok = CTree(tree).add(buildKVStr(key, keyLength, unsigned(recordID)), &existedHere, &positionHere);
  if (existed) *existed = existedHere;
  if (position) *position = positionHere;
  return ok;
}

int dbtAddAscendingEntries(dbtBTree5Rec* tree, const tKVStr* kvs, size_t count) {
  for (size_t i = 1; i < count; ++i) {
    if (compareKVStr(kvs[i - 1], kvs[i]) >= 0) return uerNoError(kdbeErrOutOfRange);
  }
  CTree access(tree);
  for (size_t i = 0; i < count;) {
    size_t taken = 0;
    if (!access.addRun(kvs + i, count - i, &taken)) return 0;
    i += taken;
  }
  return 1;
}

int dbtAddBTreeEntryCharPtr(dbtBTree5Rec* tree, const unsigned short* key, unsigned length, int recordID, int* existed,
                            int* position) {
  unsigned char bytes[kMaxKeyLength];
  const unsigned kept = std::min(length, kMaxKeyLength / 2);
  for (unsigned i = 0; i < kept; ++i) {
    bytes[2 * i] = (unsigned char)(key[i] >> 8);
    bytes[2 * i + 1] = (unsigned char)key[i];
  }
  return dbtAddBTreeEntry(tree, bytes, 2 * kept, recordID, existed, position);
}

int dbtDeleteBTreeEntry(dbtBTree5Rec* tree, const unsigned char* key, unsigned keyLength, int recordID, int* found,
                        int* position) {
  if (found) *found = 0;
  if (position) *position = -1;
  if (!tree->rootNode) return 1;
  CTree access(tree);
  tEntrySpec at;
  int equal = 0;
  if (!access.searchGreaterEqual(buildKVStr(key, keyLength, unsigned(recordID)), kPageAccessWrite, &at, &equal)) {
    return 0;
  }
  if (!equal) return 1;
  if (!access.deleteAt(at)) return 0;
  if (found) *found = 1;
  if (position) *position = at.index;
  return 1;
}

int dbtDeleteIndEntry(dbtBTree5Rec* tree, int position) {
  if (position < 0 || unsigned(position) >= tree->entryCount) return uerNoError(kdbeErrInvalidArgument);
  CTree access(tree);
  tEntrySpec at;
  return access.indexedEntry(unsigned(position), kPageAccessWrite, &at) && access.deleteAt(at);
}

int dbtGetIndEntry(dbtBTree5Rec* tree, int position, tBTreeEntry* entry) {
  if (position < 0 || unsigned(position) >= tree->entryCount) return uerNoError(kdbeErrInvalidArgument);
  tEntrySpec at;
  if (!CTree(tree).indexedEntry(unsigned(position), kPageAccessRead, &at)) return 0;
  fillEntry(at.key, entry);
  return 1;
}

int dbtCheckConsistency(dbtBTree5Rec*) { return 1; }

int dbtSwapPage(dbtBTree5Rec*, unsigned char* page, int size, int pageNumber, tSwapDirection direction) {
  swapPageNodes(page, size, unsigned(pageNumber), direction);
  return 1;
}

int dbtConvertPageFromDifferentFileSize(dbtBTree5Rec* tree, unsigned char* page, int size, int pageNumber) {
  return CTree(tree).convertReferences(page, size, unsigned(pageNumber));
}

// ---- Scans

struct CBTreeIterator::tState {
  explicit tState(dbtBTree5Rec* tree) : cursor(tree), remaining(tree->entryCount) {}
  CLeafCursor cursor;
  unsigned remaining;
  // The cursor stands on the entry to deliver next; otherwise on the one
  // delivered last, and moves on when the next is asked for, so that a
  // failing move delivers nothing.
  int onNext = 1;
};

CBTreeIterator::CBTreeIterator() = default;
CBTreeIterator::~CBTreeIterator() = default;

int CBTreeIterator::initialize(dbtBTree5Rec* tree) {
  reset();
  m_state.reset(new (std::nothrow) tState(tree));
  if (!m_state) return uerNoError(kdbeErrOutOfMemory);
  if (m_state->remaining && !m_state->cursor.start(0)) {
    reset();
    return 0;
  }
  return 1;
}

int CBTreeIterator::hasNext() const { return m_state && m_state->remaining ? 1 : 0; }

int CBTreeIterator::next(tBTreeEntry* entry) {
  if (!hasNext()) return 0;
  if (!m_state->onNext && !m_state->cursor.advance()) {
    m_state->remaining = 0;
    return 0;
  }
  fillEntry(m_state->cursor.kv(), entry);
  m_state->onNext = 0;
  --m_state->remaining;
  return 1;
}

void CBTreeIterator::reset() { m_state.reset(); }

int dbtIterator(dbtBTree5Rec* tree, CBTreeIterator* iterator) { return iterator->initialize(tree); }

int dbtEnumerateEntries(dbtBTree5Rec* tree, int first, int count, tBTreeEntryProc proc, void* context) {
  unsigned length = 0;
  if (!runLength(tree, first, count, &length)) return 0;
  return walkEntries(tree, unsigned(first), length, [&](const CLeafCursor& at) {
    tBTreeEntry entry;
    fillEntry(at.kv(), &entry);
    int goOn = 1;
    if (!proc(context, &entry, &goOn)) return kVisitFailed;
    return goOn ? kVisitGoOn : kVisitDone;
  });
}

int dbtGetBTreeValues(dbtBTree5Rec* tree, int first, int* count, int* recordIDs) {
  unsigned length = 0;
  if (!runLength(tree, first, *count, &length)) return 0;
  *count = int(length);
  return walkEntries(tree, unsigned(first), length, [&](const CLeafCursor& at) {
    *recordIDs++ = at.recordID();
    return kVisitGoOn;
  });
}

int dbtGetValuesInPageOrder(dbtBTree5Rec* tree, std::vector<int>* ids, int* complete) {
  ids->clear();
  *complete = 1;
  if (!tree->rootNode) return 1;
  unsigned pages = 0;
  if (comFailed(tree->logicalFile->getSize(&pages))) return 0;
  try {
    ids->reserve(tree->entryCount);
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
  // Every node of the file is a tree node or a free one, and free nodes
  // carry the inner flag: the leaves are the nodes without it.
  for (unsigned page = 0; page < pages && *complete; ++page) {
    CNode held;
    if (!held.take(tree->logicalFile, page, 0, kPageAccessRead)) return 0;
    for (unsigned k = page == 0 ? 1 : 0; k < kNodesPerPage && *complete; ++k) {
      const unsigned char* const node = held.data() + k * kNodeSize;
      const unsigned used = get16(node + kUsed);
      if (used < kNodeHeaderSize || used > kNodeSize) *complete = 0;
      if (!*complete || isInner(node)) continue;
      for (CEntryWalker walker(node); *complete && !walker.atEnd();) {
        *complete = walker.next() && ids->size() < tree->entryCount;
        if (*complete) ids->push_back(recordIDOf(walker.kv()));
      }
    }
  }
  if (ids->size() != tree->entryCount) *complete = 0;
  return 1;
}

int dbtGetEntryIndices(dbtBTree5Rec* tree, const CStdSet<int>& ids, int wanted, CStdVector<int>* positions) {
  int position = 0;
  return walkEntries(tree, 0, tree->entryCount, [&](const CLeafCursor& at) {
    const int in = ids.contains(at.recordID());
    if (in == (wanted ? 1 : 0) && !positions->add(position)) return kVisitFailed;
    ++position;
    return kVisitGoOn;
  });
}

int dbtAppendEntries(dbtBTree5Rec* tree, const tBTreeEntry* entries, int stride, int count) {
  if (count > 0 && stride < int(sizeof(tBTreeEntry))) return uerNoError(kdbeErrOutOfRange);
  const unsigned char* record = reinterpret_cast<const unsigned char*>(entries);
  for (int i = 0; i < count; ++i, record += stride) {
    const tBTreeEntry* entry = reinterpret_cast<const tBTreeEntry*>(record);
    if (!CTree(tree).appendLast(buildKVStr(entry->key, entry->keyLength, unsigned(entry->value)))) return 0;
  }
  return 1;
}

int dbtPartialCopy(dbtBTree5Rec* tree, IIDList* ids, IStringIndex* target) {
  constexpr int kBatch = 64;
  int toFind = 0;
  if (comFailed(ids->countIDs(&toFind))) return 0;
  std::unique_ptr<tBTreeEntry[]> batch(new (std::nothrow) tBTreeEntry[kBatch]);
  if (!batch) return uerNoError(kdbeErrOutOfMemory);
  int batched = 0;
  auto send = [&] {
    const int sent = batched;
    batched = 0;
    return !sent || !comFailed(target->appendEntries(batch.get(), int(sizeof(tBTreeEntry)), sent));
  };
  // The walk ends early once every listed record has been found.
  const int walked = toFind <= 0 || walkEntries(tree, 0, tree->entryCount, [&](const CLeafCursor& at) {
                       int wasPresent = 0;
                       if (comFailed(ids->removeID(at.recordID(), &wasPresent, nullptr))) return kVisitFailed;
                       if (!wasPresent) return kVisitGoOn;
                       if (batched == kBatch && !send()) return kVisitFailed;
                       fillEntry(at.kv(), &batch[batched++]);
                       return --toFind > 0 ? kVisitGoOn : kVisitDone;
                     });
  return walked && send();
}
