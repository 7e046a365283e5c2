// CBTreeKeyIndex<Keys>: what the B-tree indexes of fixed-size keys share
// (BTreeIntegerIndex.h, BTreeLongIntegerIndex.h, BTreeRealIndex.h): a
// structure in one logical file (CAbstractFile.h) that keeps (key, record
// ID) pairs in a B-tree (BTree.h) with node-number references, each key
// stored as big-endian bytes whose order is the keys' numeric order.
//
// `Keys` describes one kind of key:
//   tKey, tEntry (the interface's entry record), tInterface, tEnumProc;
//   kKeyBytes; kBatch (pairs per batch of copyTo and partialCopy);
//   encode(key, compareUnsigned, bytes), decode(bytes, compareUnsigned);
//   keyType(compareUnsigned): the tAnyIndexKey tag; setAnyKey(key, any);
//   sameKeyForm(source, compareUnsigned, *same): whether a page copy from
//   `source` keeps its keys meaning the same here.
//
// The adds that the physical file's writer makes without asking where the
// entry stands are held back in memory until its write lock goes
// (IHeldBackWrites.h) and then added in key order in one pass, an entry
// already present passed over as a single add passes it over: a commit's
// ascending keys (the record IDs of a record file) fill a leaf in one
// change where one add an entry walked the tree for each. Every other
// operation, the handing out of the logical file included, adds them
// first, and so does the writer's opening of another object on the logical
// file (CAbstractFile::open), so what it finds is as if they had
// been added one by one; a failure to add them shows at the unlock. A
// reset, a removal or a page copy drops them.
//
// Results: 1 on success, 0 with the error raised. Entry operations on a
// removed index raise 8018, on one not yet opened or created 8020. The
// index takes no lock: its owner serialises every call, and must not
// change it while an iterator is in use.

#ifndef BTREE_KEY_INDEX_H
#define BTREE_KEY_INDEX_H

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "indexes/BTree.h"
#include "indexes/BTreeIndexIterator.h"
#include "indexes/BTreeKVStr.h"
#include "storage/HeldUntilUnlock.h"
#include "storage/CAbstractFile.h"
#include "COrvanTarget.h"
#include "IIDListExtension.h"
#include "ModuleIdentity.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

// The key bytes of the B-tree indexes: `value` as `width` big-endian bytes.
inline void putBigEndian(u64 value, unsigned width, unsigned char* bytes) {
  for (unsigned i = 0; i < width; ++i) bytes[i] = (unsigned char)(value >> (8 * (width - 1 - i)));
}
inline u64 getBigEndian(const unsigned char* bytes, unsigned width) {
  u64 value = 0;
  for (unsigned i = 0; i < width; ++i) value = (value << 8) | bytes[i];
  return value;
}

// Every ID of `ids`, read in pieces.
inline int readAllIDs(IIDList* ids, CStdSet<int>* all) {
  constexpr int kPiece = 512;
  int count = 0;
  if (comFailed(ids->countIDs(&count))) return 0;
  std::unique_ptr<int[]> piece(new (std::nothrow) int[kPiece]);
  if (!piece) return uerNoError(kdbeErrOutOfMemory);
  for (int start = 0; start < count;) {
    int got = 0;
    if (comFailed(ids->getIDs(start, kPiece, piece.get(), &got)) || !all->addAll(piece.get(), unsigned(got))) {
      return 0;
    }
    if (got <= 0) break;
    start += got;
  }
  return 1;
}

template <class Keys>
class CBTreeKeyIndex : public CAbstractFile, public CHeldBackWrite {
 public:
  typedef typename Keys::tKey tKey;
  typedef typename Keys::tEntry tEntry;
  typedef typename Keys::tInterface tInterface;
  typedef typename Keys::tEnumProc tEnumProc;

  CBTreeKeyIndex() { increaseModuleUsage(__FILE__, __LINE__); }
  ~CBTreeKeyIndex() override { decreaseModuleUsage(__FILE__, __LINE__); }

  // ---- The logical file

  int initialWrite() override {
    dropHeld();
    return bind() && dbtInitialWrite(&m_tree, 1);
  }
  int initialRead() override {
    dropHeld();
    return bind() && dbtInitialRead(&m_tree, 1);
  }
  int onRemove() override {
    dropHeld();
    return 1;
  }
  // Whoever takes the pages finds the held adds in them.
  int getILogicalFile(ILogicalFile** out) override { return writeHeld() && CAbstractFile::getILogicalFile(out); }
  int swapPage(unsigned char* page, int size, int pageIndex, tSwapDirection direction) override {
    return dbtSwapPage(&m_tree, page, size, pageIndex, direction);
  }
  // The logical file goes when the index is released for the last time.
  int removeOnRelease() {
    m_removeOnRelease = 1;
    return 1;
  }
  // The logical file's pages times the page size; 0 when unknown.
  int getSize(u64* bytes) {
    unsigned pages = 0;
    *bytes = 0;
    if (!writeHeld()) return 0;
    if (m_logicalFile && !comFailed(m_logicalFile->getSize(&pages))) *bytes = u64(pages) * u64(m_pageSize);
    return 1;
  }

  // ---- Compare mode (not stored: the owner sets it after open or create)

  int setCompareUnsigned(int compareUnsigned) {
    if (!writeHeld()) return 0;
    m_compareUnsigned = compareUnsigned ? 1 : 0;
    return 1;
  }
  int getCompareUnsigned(int* compareUnsigned) {
    *compareUnsigned = m_compareUnsigned;
    return 1;
  }

  // ---- Entries

  int getCount(int* count) {
    *count = 0;
    if (!writeHeld()) return 0;
    *count = int(dbtGetEntryCount(&m_tree));
    return 1;
  }
  int findGreaterEqual(tKey key, int* exact, int* position, tEntry* entry) {
    return find(dbtFindGreaterEqual, key, exact, position, entry);
  }
  int findLessEqual(tKey key, int* exact, int* position, tEntry* entry) {
    return find(dbtFindLessEqual, key, exact, position, entry);
  }
  // As IIntegerEqualRun (IEqualRunIndex.h), for keys of any width.
  int findEqualRun(tKey key, int* first, int* last, int* lastID) {
    unsigned char bytes[Keys::kKeyBytes];
    tBTreeEntry entry;
    if (!requireEntries() || !dbtFindEqualRun(&m_tree, encode(key, bytes), Keys::kKeyBytes, first, last, &entry)) {
      return 0;
    }
    if (*last >= *first) *lastID = entry.value;
    return 1;
  }
  // As IIndexRecordIDs (IIndexRecordIDs.h).
  int getRecordIDsUnordered(std::vector<int>* ids, int* complete) {
    return requireEntries() && dbtGetValuesInPageOrder(&m_tree, ids, complete);
  }
  int findEntry(tKey key, int recordID, int* position) {
    unsigned char bytes[Keys::kKeyBytes];
    return requireEntries() && dbtFindBTreeEntry(&m_tree, encode(key, bytes), Keys::kKeyBytes, recordID, position);
  }
  int getKeys(int first, int* count, tKey* keys) {
    int written = 0;
    auto store = [&](const tBTreeEntry& entry) {
      keys[written++] = decode(entry);
      return 1;
    };
    const int ok = requireEntries() && forEach(first, *count, store);
    *count = written;
    return ok;
  }
  int getValues(int first, int* count, int* recordIDs) {
    return requireEntries() && dbtGetBTreeValues(&m_tree, first, count, recordIDs);
  }
  // Held back when the caller is the file's writer and `position` is null.
  int addEntry(tKey key, int recordID, int* position) {
    unsigned char bytes[Keys::kKeyBytes];
    int at = -1;
    if (position) *position = -1;
    if (!position && requireTree() && heldByFile()) return hold(key, recordID);
    if (!requireEntries() || !dbtAddBTreeEntry(&m_tree, encode(key, bytes), Keys::kKeyBytes, recordID, nullptr, &at)) {
      return 0;
    }
    if (position) *position = at;
    return 1;
  }
  int deleteEntry(tKey key, int recordID, int* position) {
    unsigned char bytes[Keys::kKeyBytes];
    int at = -1;
    if (position) *position = -1;
    if (!requireEntries() || !dbtDeleteBTreeEntry(&m_tree, encode(key, bytes), Keys::kKeyBytes, recordID, nullptr, &at)) {
      return 0;
    }
    if (position) *position = at;
    return 1;
  }
  int appendEntries(const tEntry* entries, int count) {
    if (!requireTree()) return 0;
    for (int i = 0; i < count; ++i) {
      if (!addEntry(entries[i].key, entries[i].value, nullptr)) return 0;
    }
    return 1;
  }
  // Calls `proc` for every entry in order; fails when it returns 0.
  int enumerate(tEnumProc proc, void* context) {
    return requireEntries() && forEach(0, int(dbtGetEntryCount(&m_tree)), [&](const tBTreeEntry& entry) {
             return proc(context, decode(entry), entry.value);
           });
  }
  int iterator(IIndexIterator** result) {
    return requireEntries() && CBTreeIndexIterator::make(componentObject(), &m_tree, decodeAny, m_compareUnsigned, result);
  }

  // ---- Bulk operations

  // Removes every entry whose record ID `ids` does not hold, from the
  // highest position down.
  int retainAll(IIDList* ids) {
    CStdSet<int> kept;
    CStdVector<int> positions;
    if (!requireEntries() || !readAllIDs(ids, &kept) || !dbtGetEntryIndices(&m_tree, kept, 0, &positions)) return 0;
    for (unsigned i = positions.size(); i-- > 0;) {
      int position = 0;
      if (!positions.get(i, &position) || !dbtDeleteIndEntry(&m_tree, position)) return 0;
    }
    return 1;
  }
  // Empties `target` and appends every entry to it.
  int copyTo(tInterface* target) {
    if (!requireEntries() || comFailed(target->resetFile())) return 0;
    CBatch batch(Keys::kBatch, appendingTo(target));
    return batch.ready() &&
           forEach(0, int(dbtGetEntryCount(&m_tree)),
                   [&](const tBTreeEntry& entry) { return batch.add(decode(entry), entry.value); }) &&
           batch.flush();
  }
  // Appends to `target` the entries of the records that `ids` holds, batch
  // by batch; the records of each batch leave `ids` before the batch goes,
  // so a record's entries after its batch are not copied.
  int partialCopy(IIDList* ids, tInterface* target) {
    CInterfacePtr<IIDListExtension> extension;
    if (!requireEntries()) return 0;
    if (comFailed(ids->QueryInterface(IID_IIDListExtension, reinterpret_cast<void**>(&extension)))) {
      return uerNoError(kdbeErrNoInterface);
    }
    std::unique_ptr<int[]> leaving(new (std::nothrow) int[Keys::kBatch]);
    if (!leaving) return uerNoError(kdbeErrOutOfMemory);
    CBatch batch(Keys::kBatch, [&](const tEntry* entries, int count) {
      for (int i = 0; i < count; ++i) leaving[i] = entries[i].value;
      return !comFailed(extension->beginSubtract()) &&
             !comFailed(extension->subtractBufferPartial(leaving.get(), count, kIDBufferUnsorted)) &&
             !comFailed(extension->endSubtract()) && !comFailed(target->appendEntries(entries, count));
    });
    return batch.ready() &&
           forEach(0, int(dbtGetEntryCount(&m_tree)),
                   [&](const tBTreeEntry& entry) {
                     int present = 0;
                     if (comFailed(ids->hasID(entry.value, &present, nullptr))) return 0;
                     return present ? batch.add(decode(entry), entry.value) : 1;
                   }) &&
           batch.flush();
  }
  // The page copy of a structure stays reachable beside the index copy.
  using CAbstractFile::copyFrom;
  // A page copy when the source is a B-tree index of the same key form in a
  // file that allows one; otherwise the source's entries are added to
  // those here, 512 at a time.
  int copyFrom(tInterface* source) {
    CInterfacePtr<ILogicalFile> sourceFile;
    CInterfacePtr<IAdvancedIndex> sourceTree;
    int can = 0, sameForm = 0;
    if (!requireEntries() || comFailed(source->getILogicalFile(&sourceFile)) || !sourceFile ||
        !canCopyFrom(sourceFile, &can)) {
      return 0;
    }
    // Only another B-tree index answers IAdvancedIndex; the pages of a
    // sorted-array index would make no tree here.
    if (can && !comFailed(source->QueryInterface(IID_IAdvancedIndex, reinterpret_cast<void**>(&sourceTree)))) {
      if (!Keys::sameKeyForm(source, m_compareUnsigned, &sameForm)) return 0;
      if (sameForm) {
        dropHeld();
        return CAbstractFile::copyFrom(sourceFile);
      }
    }
    CBatch batch(512, [this](const tEntry* entries, int count) { return appendEntries(entries, count); });
    struct tFill {
      CBatch* batch;
      static int add(void* context, tKey key, int recordID) {
        return static_cast<tFill*>(context)->batch->add(key, recordID);
      }
    } fill{&batch};
    return batch.ready() && !comFailed(source->enumerate(&tFill::add, &fill)) && batch.flush();
  }

 protected:
  // The component object that is this index, which its iterators hold.
  virtual COrvanTarget* componentObject() = 0;
  // Adds what is held back (IHeldBackWrites.h).
  int holdsFor(int lf) override { return lf == m_number; }
  int writeHeldBack() override {
    m_heldByFile = 0;
    if (fileGone()) dropHeld();
    return writeHeld();
  }
  // Removes the logical file when asked to, then lets it go; released inside
  // a write session, what it holds goes into the pages first, which the
  // session commits.
  void releaseFile() {
    if (m_removeOnRelease && !m_removed && m_manager) remove();
    if (m_heldByFile) {
      writeHeldBack();
      forgetHeld(m_manager, this);
    }
    unbind();
  }
  // The held adds, sorted, each once, into the tree; what it holds goes
  // whether or not they could be added.
  int writeHeld() {
    if (m_held.empty()) return 1;
    if (!std::is_sorted(m_held.begin(), m_held.end())) std::sort(m_held.begin(), m_held.end());
    std::vector<tKVStr> sorted;
    sorted.reserve(m_held.size());
    for (size_t i = 0; i < m_held.size(); ++i) {
      if (i == 0 || !(m_held[i] == m_held[i - 1])) {
        sorted.push_back(buildKVStr(m_held[i].key, Keys::kKeyBytes, m_held[i].recordID));
      }
    }
    dropHeld();
    return dbtAddAscendingEntries(&m_tree, sorted.data(), sorted.size());
  }

  // The logical file removed, through this index or by its owner (a
  // table's files dropped together): what it holds has nowhere to go.
  int fileGone() {
    int isFree = 0;
    return m_removed || (m_manager && m_number > 0 && !comFailed(m_manager->isLFileFree(m_number, &isFree)) && isFree);
  }
  // requireTree, with the held adds added.
  int requireEntries() { return requireTree() && writeHeld(); }

  dbtBTree5Rec m_tree = {};

 private:
  // Pairs gathered and handed on `size` at a time (to a target's
  // appendEntries).
  class CBatch {
   public:
    typedef std::function<int(const tEntry* entries, int count)> tSend;
    CBatch(int size, tSend send) : m_size(size), m_entries(new (std::nothrow) tEntry[size]), m_send(std::move(send)) {}
    int ready() const { return m_entries ? 1 : uerNoError(kdbeErrOutOfMemory); }
    // A full batch goes at once, so that what it does (records leaving a
    // list) holds for the entries after it.
    int add(tKey key, int recordID) {
      m_entries[m_count++] = tEntry{key, recordID};
      return m_count < m_size || flush();
    }
    int flush() {
      const int count = m_count;
      m_count = 0;
      return count == 0 || m_send(m_entries.get(), count);
    }

   private:
    int m_size;
    std::unique_ptr<tEntry[]> m_entries;
    tSend m_send;
    int m_count = 0;
  };

  static typename CBatch::tSend appendingTo(tInterface* target) {
    return [target](const tEntry* entries, int count) { return !comFailed(target->appendEntries(entries, count)); };
  }

  // An add held back: the key's bytes, then the record ID, so that they
  // order as the tree's entries do.
  struct tHeldEntry {
    unsigned char key[Keys::kKeyBytes];
    unsigned recordID;
    bool operator<(const tHeldEntry& other) const {
      const int order = compareBytes(key, other.key, Keys::kKeyBytes);
      return order != 0 ? order < 0 : recordID < other.recordID;
    }
    bool operator==(const tHeldEntry& other) const {
      return recordID == other.recordID && compareBytes(key, other.key, Keys::kKeyBytes) == 0;
    }
  };
  static constexpr size_t kMostHeld = 16384;

  // 1 when the physical file holds this index until its writer's unlock,
  // asking it to on the first add of a write session.
  int heldByFile() {
    if (!m_heldByFile) m_heldByFile = holdUntilWriterUnlock(m_manager, this);
    return m_heldByFile;
  }
  int hold(tKey key, int recordID) {
    tHeldEntry& held = m_held.emplace_back();
    encode(key, held.key);
    held.recordID = unsigned(recordID);
    return m_held.size() < kMostHeld || writeHeld();
  }
  int bind() {
    if (!m_logicalFile) return uerNoError(kdbeErrNoLogicalFile);
    m_tree = {};
    m_tree.logicalFile = m_logicalFile;
    m_tree.ownerFile = this;
    return 1;
  }
  void dropHeld() { m_held.clear(); }
  int requireTree() {
    if (m_removed) return uerNoError(kdbeErrLogicalFileRemoved);
    return m_tree.logicalFile ? 1 : uerNoError(kdbeErrNoLogicalFile);
  }

  const unsigned char* encode(tKey key, unsigned char* bytes) const {
    Keys::encode(key, m_compareUnsigned, bytes);
    return bytes;
  }
  tKey decode(const tBTreeEntry& entry) const {
    unsigned char bytes[Keys::kKeyBytes] = {};
    std::copy_n(entry.key, std::min<unsigned>(entry.keyLength, Keys::kKeyBytes), bytes);
    return Keys::decode(bytes, m_compareUnsigned);
  }
  static void decodeAny(const tBTreeEntry& entry, int compareUnsigned, tAnyIndexKey* key) {
    unsigned char bytes[Keys::kKeyBytes] = {};
    std::copy_n(entry.key, std::min<unsigned>(entry.keyLength, Keys::kKeyBytes), bytes);
    key->keyType = Keys::keyType(compareUnsigned);
    Keys::setAnyKey(Keys::decode(bytes, compareUnsigned), key);
  }

  template <class Find>
  int find(Find search, tKey key, int* exact, int* position, tEntry* entry) {
    unsigned char bytes[Keys::kKeyBytes];
    tBTreeEntry found;
    found.keyLength = 0;
    if (!requireEntries() || !search(&m_tree, encode(key, bytes), Keys::kKeyBytes, exact, position, &found)) return 0;
    if (entry && found.keyLength) *entry = tEntry{decode(found), found.value};
    return 1;
  }

  // Calls `visit` (entry: 1 to go on, 0 to fail) for at most `count`
  // entries from `first`.
  template <class Visit>
  int forEach(int first, int count, Visit visit) {
    struct tCall {
      Visit* visit;
      static int step(void* context, const tBTreeEntry* entry, int*) {
        return (*static_cast<tCall*>(context)->visit)(*entry);
      }
    } call{&visit};
    return dbtEnumerateEntries(&m_tree, first, count, &tCall::step, &call);
  }

  int m_compareUnsigned = 1;
  int m_removeOnRelease = 0;
  // The adds held back, in the order they came; the room stays from one
  // write session to the next.
  std::vector<tHeldEntry> m_held;
  // The physical file holds this index until its writer's unlock.
  int m_heldByFile = 0;
};

#endif  // BTREE_KEY_INDEX_H
