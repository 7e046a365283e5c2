// CSortedArrayIndex: what the sorted-array indexes of the catalog engine
// share (IntegerIndex.h, LongIntegerIndex.h, RealIndex.h). Each keeps its
// (key, record ID) pairs as one array in a logical file (CAbstractFile.h),
// in the catalog's byte order (doc/sorted_array_indexes.md):
//
//   offset 0      count (unsigned 32-bit)
//   offset 4      magic of the index kind
//   offset 8 + E·i  entry i: the key (4 or 8 bytes), the record ID
//                 (signed 32-bit), and with 16-byte entries an unused word
//
// Entries ascend by key (the Keys policy's order), then by record ID as an
// unsigned number; no pair occurs twice. With 16-byte entries the last
// entry of every page continues on the next page.
//
// The Keys policy names the key type, the caller's entry record
// (tIntegerIndexEntry and its kin: `key`, then `value`), the index
// interface, the enumeration procedure, the entry size, the magic and the
// key order.
//
// Results: 1 on success, 0 with the error raised: 8018 a removed index,
// 8020 an index without its logical file or header, 8021 a header that is
// not the kind's (a wrong magic, or a count that the logical file cannot
// hold), 8010 a negative start. A change that fails after it may have
// written part of the array reports the index damaged (8003, or 8067 in
// the engine's temporary file) to the physical file. The index takes no
// lock: its users serialise the calls on one index and hold the physical
// file's lock.

#ifndef SORTED_ARRAY_INDEX_H
#define SORTED_ARRAY_INDEX_H

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "storage/CAbstractFile.h"
#include "COrvanTarget.h"
#include "IIDList.h"
#include "ModuleIdentity.h"
#include "ValueHelpers.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

// A field of a stored entry (a 4- or 8-byte number) brought between the
// file's byte order and the host's (either way).
inline u32 sortedArraySwap(u32 bits) { return swap32(bits); }
inline u64 sortedArraySwap(u64 bits) { return swap64(bits); }

template <class Word>
Word sortedArrayLoad(const unsigned char* bytes, int swapped) {
  typedef std::conditional_t<sizeof(Word) == 4, u32, u64> tBits;
  static_assert(sizeof(Word) == sizeof(tBits));
  tBits bits;
  memcpy(&bits, bytes, sizeof bits);
  if (swapped) bits = sortedArraySwap(bits);
  Word value;
  memcpy(&value, &bits, sizeof value);
  return value;
}

template <class Word>
void sortedArrayStore(Word value, unsigned char* bytes, int swapped) {
  typedef std::conditional_t<sizeof(Word) == 4, u32, u64> tBits;
  tBits bits;
  memcpy(&bits, &value, sizeof bits);
  if (swapped) bits = sortedArraySwap(bits);
  memcpy(bytes, &bits, sizeof bits);
}

// The stored form of one entry: encoding, decoding and the pair order.
template <class Keys>
struct TSortedArrayEntries {
  typedef typename Keys::Key Key;
  typedef typename Keys::Entry Entry;
  static constexpr unsigned kHeaderBytes = 8;
  static constexpr unsigned kEntryBytes = Keys::kEntryBytes;
  static constexpr unsigned kValueOffset = sizeof(Key);
  static_assert(kEntryBytes == 8 || kEntryBytes == 16);

  static u64 offsetOf(long long position) { return kHeaderBytes + u64(kEntryBytes) * u64(position); }

  static Entry decode(const unsigned char* bytes, int swapped) {
    Entry entry = {};
    entry.key = sortedArrayLoad<Key>(bytes, swapped);
    entry.value = sortedArrayLoad<int>(bytes + kValueOffset, swapped);
    return entry;
  }
  // The unused word of a 16-byte entry is written as zero.
  static void encode(const Entry& entry, unsigned char* bytes, int swapped) {
    memset(bytes, 0, kEntryBytes);
    sortedArrayStore<Key>(entry.key, bytes, swapped);
    sortedArrayStore<int>(entry.value, bytes + kValueOffset, swapped);
  }
  // Negative, zero or positive as `a` lies below, at or above `b`.
  static int compare(const Entry& a, const Entry& b) {
    const int byKey = Keys::compareKeys(a.key, b.key);
    if (byKey) return byKey;
    return u32(a.value) < u32(b.value) ? -1 : u32(a.value) > u32(b.value) ? 1 : 0;
  }
};

// Reads single entries of an index by position. It keeps the last page it
// read from pinned until it reads from another page or is released;
// entries that straddle two pages are read through the logical file.
// REQUIRES: released before anything writes to the logical file.
template <class Keys>
class CSortedArrayEntryReader {
 public:
  typedef TSortedArrayEntries<Keys> tStored;
  typedef typename Keys::Entry Entry;

  CSortedArrayEntryReader(ILogicalFile* file, int swapped, int pageSize)
      : m_file(file), m_swapped(swapped), m_pageSize(unsigned(pageSize)) {}
  CSortedArrayEntryReader(const CSortedArrayEntryReader&) = delete;
  CSortedArrayEntryReader& operator=(const CSortedArrayEntryReader&) = delete;
  ~CSortedArrayEntryReader() { release(); }

  int read(long long position, Entry* entry) {
    const u64 offset = tStored::offsetOf(position);
    const unsigned page = unsigned(offset / m_pageSize), within = unsigned(offset % m_pageSize);
    unsigned char bytes[tStored::kEntryBytes];
    if (within + tStored::kEntryBytes > m_pageSize) {
      if (comFailed(m_file->readBytes(bytes, offset, int(tStored::kEntryBytes)))) return 0;
      *entry = tStored::decode(bytes, m_swapped);
      return 1;
    }
    if (!m_data || page != m_pageIndex) {
      release();
      if (comFailed(m_file->getPage(page, kPageAccessRead, &m_page))) return 0;
      m_page->getBasePointer(&m_data);
      m_pageIndex = page;
    }
    *entry = tStored::decode(m_data + within, m_swapped);
    return 1;
  }

  void release() {
    if (m_data) {
      m_page->unpinAndRelease();
    } else if (m_page) {
      m_page->Release();
    }
    m_data = nullptr;
    m_page = nullptr;
  }

 private:
  ILogicalFile* m_file;
  int m_swapped;
  unsigned m_pageSize;
  CCachePage* m_page = nullptr;
  unsigned char* m_data = nullptr;
  unsigned m_pageIndex = 0;
};

template <class Keys>
class CSortedArrayIndex : public COrvanTarget, public CAbstractFile {
 public:
  typedef typename Keys::Key Key;
  typedef typename Keys::Entry Entry;
  typedef typename Keys::Interface Interface;
  typedef typename Keys::EnumProc EnumProc;
  typedef TSortedArrayEntries<Keys> tStored;
  typedef CSortedArrayEntryReader<Keys> tReader;
  static constexpr unsigned kEntryBytes = Keys::kEntryBytes;
  static constexpr u32 kMagic = Keys::kMagic;
  // The page copy of CAbstractFile stays reachable beside the index copy.
  using CAbstractFile::copyFrom;
  // Counts that a position (a signed 32-bit number) can still address.
  static constexpr u32 kMaxCount = 0x7FFFFFFF;
  // Entries per block of the bulk reads and of the copies.
  static constexpr unsigned kBlockEntries = 512;

  // Removes the logical file when asked to, then destroys the index.
  void OnFinalRelease() override {
    if (m_removeOnRelease && !m_removed && m_manager) remove();
    unbind();
    COrvanTarget::OnFinalRelease();
  }

  // A fresh header (count 0), written.
  int initialWrite() override {
    if (!m_logicalFile) return uerNoError(kdbeErrNoLogicalFile);
    m_hasHeader = 1;
    m_count = 0;
    return writeHeader();
  }
  // Reads and checks the header; an index that fails it has none.
  int initialRead() override {
    m_hasHeader = 0;
    if (!m_logicalFile) return uerNoError(kdbeErrNoLogicalFile);
    unsigned char words[tStored::kHeaderBytes];
    unsigned pages = 0;
    if (comFailed(m_logicalFile->readBytes(words, 0, int(sizeof words))) || comFailed(m_logicalFile->getSize(&pages))) {
      return 0;
    }
    const u32 count = sortedArrayLoad<u32>(words, m_swapped);
    if (sortedArrayLoad<u32>(words + 4, m_swapped) != Keys::kMagic || count > kMaxCount ||
        tStored::offsetOf(count) > u64(pages) * unsigned(m_pageSize)) {
      return uerNoError(kdbeErrBadIndexHeader);
    }
    m_count = count;
    m_hasHeader = 1;
    return 1;
  }
  // Converts a copied page between the two byte orders: the header words
  // on page 0, and the key and record ID of every entry that starts on the
  // page (no field of an entry straddles a page).
  int swapPage(unsigned char* page, int size, int pageIndex, tSwapDirection) override {
    const u64 first = u64(unsigned(pageIndex)) * unsigned(size), end = first + unsigned(size);
    if (pageIndex == 0) {
      swap32Array(page, 2);
    }
    const u64 fromEntry = first <= tStored::kHeaderBytes ? 0 : (first - tStored::kHeaderBytes) / kEntryBytes;
    for (u64 i = fromEntry; tStored::offsetOf((long long)i) < end; ++i) {
      const u64 at = tStored::offsetOf((long long)i);
      swapField(page, first, end, at, sizeof(Key));
      swapField(page, first, end, at + tStored::kValueOffset, 4);
    }
    return 1;
  }
  int removeOnRelease() {
    m_removeOnRelease = 1;
    return 1;
  }

  // 8 + E·count bytes.
  int getSize(u64* bytes) {
    *bytes = tStored::offsetOf(m_count);
    return 1;
  }
  int getCount(int* count) {
    *count = int(m_count);
    return 1;
  }

  // The first entry whose key is not below `key` (*position the count when
  // none); *exact whether it has the key. Every out may be null.
  int findGreaterEqual(Key key, int* exact, int* position, Entry* entry) {
    return find(key, 0, false, exact, position, entry);
  }
  // The last entry whose key is not above `key` (*position -1 when none).
  int findLessEqual(Key key, int* exact, int* position, Entry* entry) {
    return find(key, int(0xFFFFFFFF), true, exact, position, entry);
  }
  // Success and the pair's position when it is there; failure without an
  // error, *position -1, when it is not.
  int findEntry(Key key, int value, int* position) {
    if (position) *position = -1;
    if (!requireEntries()) return 0;
    tReader reader(m_logicalFile, m_swapped, m_pageSize);
    long long at = 0;
    int keyFound = 0, pairFound = 0;
    if (!searchNotBelow({key, value}, reader, &at, &keyFound, &pairFound, nullptr)) return 0;
    if (!pairFound) return 0;
    if (position) *position = int(at);
    return 1;
  }

  // The keys, or record IDs, of entries from `first` on: *count becomes
  // the number delivered (0 for a count of 0 or less).
  int getKeys(int first, int* count, Key* keys) {
    return readRun(first, count, [keys](const Entry* entries, unsigned n, unsigned done) {
      for (unsigned i = 0; i < n; ++i) keys[done + i] = entries[i].key;
      return 1;
    });
  }
  int getValues(int first, int* count, int* values) {
    return readRun(first, count, [values](const Entry* entries, unsigned n, unsigned done) {
      for (unsigned i = 0; i < n; ++i) values[done + i] = entries[i].value;
      return 1;
    });
  }

  // Inserts the pair at its place; a pair already there is reported at its
  // position and not written again. *position (may be null) -1 on failure.
  int addEntry(Key key, int value, int* position) {
    if (position) *position = -1;
    if (!requireEntries()) return 0;
    const Entry pair = {key, value};
    long long at = 0;
    int keyFound = 0, pairFound = 0;
    {
      tReader reader(m_logicalFile, m_swapped, m_pageSize);
      if (!searchNotBelow(pair, reader, &at, &keyFound, &pairFound, nullptr)) return 0;
    }
    if (!pairFound) {
      if (m_count >= kMaxCount) return uerNoError(kdbeErrOutOfRange);
      if (!insertAt(at, pair)) return damaged();
    }
    if (position) *position = int(at);
    return 1;
  }
  // Removes the pair; an absent pair is success with *position -1.
  int deleteEntry(Key key, int value, int* position) {
    if (position) *position = -1;
    if (!requireEntries()) return 0;
    long long at = 0;
    int keyFound = 0, pairFound = 0;
    {
      tReader reader(m_logicalFile, m_swapped, m_pageSize);
      if (!searchNotBelow({key, value}, reader, &at, &keyFound, &pairFound, nullptr)) return 0;
    }
    if (!pairFound) return 1;
    if (!removeRun(at, at)) return damaged();
    if (position) *position = int(at);
    return 1;
  }

  // Writes the entries behind the last one when they ascend strictly from
  // above it, as sorted copies deliver them; otherwise adds them one by one
  // (addEntry), so that entries from a source of another order (a signed
  // B-tree index) still land in their places. n of 0 or less does nothing.
  int appendEntries(const Entry* entries, int n) {
    if (!requireEntries()) return 0;
    if (n <= 0) return 1;
    if (m_count + u64(unsigned(n)) > kMaxCount) return uerNoError(kdbeErrOutOfRange);
    int ascending = 0;
    if (!ascendFromLast(entries, unsigned(n), &ascending)) return 0;
    if (!ascending) {
      for (int i = 0; i < n; ++i) {
        if (!addEntry(entries[i].key, entries[i].value, nullptr)) return 0;
      }
      return 1;
    }
    const std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kBlockEntries * kEntryBytes]);
    if (!block) return uerNoError(kdbeErrOutOfMemory);
    for (unsigned done = 0; done < unsigned(n);) {
      const unsigned k = std::min(unsigned(n) - done, kBlockEntries);
      for (unsigned i = 0; i < k; ++i) tStored::encode(entries[done + i], block.get() + i * kEntryBytes, m_swapped);
      if (comFailed(m_logicalFile->writeBytes(block.get(), tStored::offsetOf(m_count + done), int(k * kEntryBytes)))) {
        return 0;
      }
      done += k;
    }
    // The count moves last: entries written before a failure lie beyond it.
    m_count += unsigned(n);
    return writeHeader();
  }

  // Resets `target`, then appends every entry to it in order.
  int copyTo(Interface* target) {
    if (!requireEntries()) return 0;
    if (!target) return uerNoError(kdbeErrOutOfRange);
    if (comFailed(target->resetFile())) return 0;
    return forEachBlock(0, m_count, kBlockEntries, [target](const Entry* entries, unsigned n, unsigned) {
      return !comFailed(target->appendEntries(entries, int(n)));
    });
  }
  // Takes the pages of `source` when it is an index of this kind in a file
  // that allows a page copy (CAbstractFile::canCopyFrom); otherwise appends
  // what its enumeration delivers, 512 entries at a time.
  int copyFrom(Interface* source) {
    if (!requireEntries()) return 0;
    if (!source) return uerNoError(kdbeErrOutOfRange);
    CInterfacePtr<ILogicalFile> file;
    int can = 0;
    if (comFailed(source->getILogicalFile(&file))) return 0;
    if (!file) return uerNoError(kdbeErrNoLogicalFile);
    if (!canCopyFrom(file, &can)) return 0;
    if (can && isOfThisKind(file)) return CAbstractFile::copyFrom(file);
    tCopyBlock block(this);
    if (!block.entries) return uerNoError(kdbeErrOutOfMemory);
    if (comFailed(source->enumerate(&tCopyBlock::collect, &block))) return 0;
    return block.flush();
  }
  // Calls `proc` for every entry in order; a 0 from it ends the walk with
  // failure (and no error of its own).
  int enumerate(EnumProc proc, void* context) {
    if (!requireEntries()) return 0;
    return forEachBlock(0, m_count, kBlockEntries, [proc, context](const Entry* entries, unsigned n, unsigned) {
      for (unsigned i = 0; i < n; ++i) {
        if (!proc(context, entries[i].key, entries[i].value)) return 0;
      }
      return 1;
    });
  }

 protected:
  CSortedArrayIndex() { increaseModuleUsage(__FILE__, __LINE__); }
  ~CSortedArrayIndex() override { decreaseModuleUsage(__FILE__, __LINE__); }

  // The index was not removed (8018) and has its header (8020).
  int requireEntries() const {
    if (m_removed) return uerNoError(kdbeErrLogicalFileRemoved);
    return m_logicalFile && m_hasHeader ? 1 : uerNoError(kdbeErrNoLogicalFile);
  }

  // Reports the index damaged to the physical file and raises 8003, or
  // 8067 in the engine's temporary file, in place of the failure's own
  // error.
  int damaged() {
    notifyDBDamaged(__FILE__, __LINE__);
    const int inTempFile = isTempFile();
    uerIgnoreError();
    return uerNoError(inTempFile ? kdbeErrTempFileDamaged : kdbeErrDamaged);
  }

  int writeHeader() {
    unsigned char words[tStored::kHeaderBytes];
    sortedArrayStore<u32>(m_count, words, m_swapped);
    sortedArrayStore<u32>(Keys::kMagic, words + 4, m_swapped);
    return !comFailed(m_logicalFile->writeBytes(words, 0, int(sizeof words)));
  }
  // Sizes the logical file to the pages that the entries need.
  int applySizeRule() {
    const u64 pages = (tStored::offsetOf(m_count) + unsigned(m_pageSize) - 1) / unsigned(m_pageSize);
    return !comFailed(m_logicalFile->setSize(unsigned(pages)));
  }

  // The first position whose pair is not below `sought` (the count when
  // none), by binary search; whether that entry has the key, and the pair.
  int searchNotBelow(const Entry& sought, tReader& reader, long long* position, int* keyFound, int* pairFound,
                     Entry* found) {
    long long low = 0, high = m_count;
    Entry entry = {};
    while (low < high) {
      const long long mid = (low + high) / 2;
      if (!reader.read(mid, &entry)) return 0;
      if (tStored::compare(sought, entry) > 0) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    *position = high;
    return describe(sought, high, reader, keyFound, pairFound, found);
  }
  // The last position whose pair is not above `sought` (-1 when none).
  int searchNotAbove(const Entry& sought, tReader& reader, long long* position, int* keyFound, int* pairFound,
                     Entry* found) {
    long long low = -1, high = (long long)m_count - 1;
    Entry entry = {};
    while (low < high) {
      const long long mid = (low + high + 1) / 2;
      if (!reader.read(mid, &entry)) return 0;
      if (tStored::compare(sought, entry) < 0) {
        high = mid - 1;
      } else {
        low = mid;
      }
    }
    *position = low;
    return describe(sought, low, reader, keyFound, pairFound, found);
  }

  // Moves the entries from `at` up by one and writes `pair` there; count
  // and header follow.
  int insertAt(long long at, const Entry& pair) {
    if (at < (long long)m_count && comFailed(m_logicalFile->copyBytes(
                                       tStored::offsetOf(at), u64(kEntryBytes) * (m_count - u64(at)), kEntryBytes))) {
      return 0;
    }
    unsigned char bytes[kEntryBytes];
    tStored::encode(pair, bytes, m_swapped);
    if (comFailed(m_logicalFile->writeBytes(bytes, tStored::offsetOf(at), int(kEntryBytes)))) return 0;
    ++m_count;
    return writeHeader();
  }
  // Removes the entries `low` to `high`, moving the rest down; count,
  // header and size follow.
  int removeRun(long long low, long long high) {
    const u64 behind = m_count - u64(high) - 1;
    if (behind && comFailed(m_logicalFile->copyBytes(tStored::offsetOf(high + 1), u64(kEntryBytes) * behind,
                                                     -(long long)(kEntryBytes * u64(high - low + 1))))) {
      return 0;
    }
    m_count -= unsigned(high - low + 1);
    return writeHeader() && applySizeRule();
  }

  // Reads the `n` entries from `first` in blocks of at most
  // `blockEntries` and hands each block to `handle(entries, k, done)`
  // (1 to go on), `done` the entries handed before.
  template <class Handle>
  int forEachBlock(u32 first, u32 n, unsigned blockEntries, Handle handle) {
    const std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[blockEntries * kEntryBytes]);
    const std::unique_ptr<Entry[]> entries(new (std::nothrow) Entry[blockEntries]);
    if (!bytes || !entries) return uerNoError(kdbeErrOutOfMemory);
    for (u32 done = 0; done < n;) {
      const unsigned k = std::min(n - done, blockEntries);
      if (comFailed(m_logicalFile->readBytes(bytes.get(), tStored::offsetOf(first + done), int(k * kEntryBytes)))) {
        return 0;
      }
      for (unsigned i = 0; i < k; ++i) entries[i] = tStored::decode(bytes.get() + i * kEntryBytes, m_swapped);
      if (!handle(entries.get(), k, done)) return 0;
      done += k;
    }
    return 1;
  }

  // Appends to `target`, in order, the entries whose record IDs `ids`
  // holds: `take(entry, &taken)` tells (and may take the ID out of `ids`).
  // Blocks of `blockEntries` are read until as many entries were taken as
  // `ids` held (the block in hand is finished); `beforeAppend(entries, n)`
  // sees each output block before it goes to the target.
  template <class Take, class BeforeAppend>
  int copyListedEntries(IIDList* ids, Interface* target, unsigned blockEntries, Take take, BeforeAppend beforeAppend) {
    if (!requireEntries()) return 0;
    if (!ids || !target) return uerNoError(kdbeErrOutOfRange);
    int listed = 0;
    if (comFailed(ids->countIDs(&listed))) return 0;
    const std::unique_ptr<Entry[]> output(new (std::nothrow) Entry[blockEntries]);
    if (!output) return uerNoError(kdbeErrOutOfMemory);
    unsigned held = 0;
    int copied = 0;
    const auto flush = [&] {
      const int result =
          held == 0 || (beforeAppend(output.get(), held) && !comFailed(target->appendEntries(output.get(), int(held))));
      held = 0;
      return result;
    };
    for (u32 start = 0; start < m_count && copied < listed; start += blockEntries) {
      const int read = forEachBlock(start, std::min(m_count - start, u32(blockEntries)), blockEntries,
                                    [&](const Entry* entries, unsigned n, unsigned) {
                                      for (unsigned i = 0; i < n; ++i) {
                                        int taken = 0;
                                        if (!take(entries[i], &taken)) return 0;
                                        if (!taken) continue;
                                        if (held == blockEntries && !flush()) return 0;
                                        output[held++] = entries[i];
                                        ++copied;
                                      }
                                      return 1;
                                    });
      if (!read) return 0;
    }
    return flush();
  }

  // The copy of the listed records for the indexes with 16-byte entries:
  // each entry whose record ID `ids` gives up (removeID) is copied, so
  // every listed record is matched by its first entry and `ids` keeps the
  // IDs that no entry carried.
  int partialCopyFirstEntries(IIDList* ids, Interface* target) {
    return copyListedEntries(
        ids, target, kBlockEntries,
        [ids](const Entry& entry, int* taken) { return !comFailed(ids->removeID(entry.value, taken, nullptr)); },
        [](const Entry*, unsigned) { return 1; });
  }

  u32 m_count = 0;
  int m_hasHeader = 0;
  int m_removeOnRelease = 0;

 private:
  // The entries of an enumerated source on their way into this index.
  struct tCopyBlock {
    explicit tCopyBlock(CSortedArrayIndex* index) : owner(index), entries(new (std::nothrow) Entry[kBlockEntries]) {}
    static int collect(void* context, Key key, int value) {
      tCopyBlock* block = static_cast<tCopyBlock*>(context);
      if (block->held == kBlockEntries && !block->flush()) return 0;
      block->entries[block->held++] = Entry{key, value};
      return 1;
    }
    int flush() {
      const int result = held == 0 || owner->appendEntries(entries.get(), int(held));
      held = 0;
      return result;
    }
    CSortedArrayIndex* owner;
    std::unique_ptr<Entry[]> entries;
    unsigned held = 0;
  };

  int find(Key key, int value, bool last, int* exact, int* position, Entry* entry) {
    if (exact) *exact = 0;
    if (!requireEntries()) return 0;
    tReader reader(m_logicalFile, m_swapped, m_pageSize);
    long long at = 0;
    int keyFound = 0, pairFound = 0;
    const Entry sought = {key, value};
    const int found = last ? searchNotAbove(sought, reader, &at, &keyFound, &pairFound, entry)
                           : searchNotBelow(sought, reader, &at, &keyFound, &pairFound, entry);
    if (!found) return 0;
    if (exact) *exact = keyFound;
    if (position) *position = int(at);
    return 1;
  }

  // Reads the entry at `position` (when it is one) and compares it with
  // `sought`; `found` (may be null) receives it.
  int describe(const Entry& sought, long long position, tReader& reader, int* keyFound, int* pairFound, Entry* found) {
    *keyFound = *pairFound = 0;
    if (position < 0 || position >= (long long)m_count) return 1;
    Entry entry = {};
    if (!reader.read(position, &entry)) return 0;
    *keyFound = Keys::compareKeys(entry.key, sought.key) == 0;
    *pairFound = *keyFound && entry.value == sought.value;
    if (found) *found = entry;
    return 1;
  }

  template <class Handle>
  int readRun(int first, int* count, Handle handle) {
    const int wanted = *count;
    *count = 0;
    if (!requireEntries()) return 0;
    if (first < 0) return uerNoError(kdbeErrOutOfRange);
    if (wanted <= 0) return 1;
    const u32 start = std::min(u32(first), m_count);
    const u32 n = std::min(u32(wanted), m_count - start);
    if (!forEachBlock(start, n, kBlockEntries, handle)) return 0;
    *count = int(n);
    return 1;
  }

  // *ascending: whether `entries` ascend strictly and lie above the last
  // entry of the index.
  int ascendFromLast(const Entry* entries, unsigned n, int* ascending) {
    *ascending = 0;
    for (unsigned i = 1; i < n; ++i) {
      if (tStored::compare(entries[i - 1], entries[i]) >= 0) return 1;
    }
    if (m_count > 0) {
      tReader reader(m_logicalFile, m_swapped, m_pageSize);
      Entry last = {};
      if (!reader.read((long long)m_count - 1, &last)) return 0;
      if (tStored::compare(last, entries[0]) >= 0) return 1;
    }
    *ascending = 1;
    return 1;
  }

  // Whether `file` holds an index of this kind, in either byte order.
  int isOfThisKind(ILogicalFile* file) {
    unsigned char magic[4];
    if (comFailed(file->readBytes(magic, 4, 4))) return 0;
    return sortedArrayLoad<u32>(magic, 0) == Keys::kMagic || sortedArrayLoad<u32>(magic, 1) == Keys::kMagic;
  }

  static void swapField(unsigned char* page, u64 first, u64 end, u64 at, unsigned width) {
    if (at < first || at + width > end) return;
    unsigned char* field = page + (at - first);
    if (width == 4) {
      sortedArrayStore<u32>(sortedArrayLoad<u32>(field, 1), field, 0);
    } else {
      sortedArrayStore<u64>(sortedArrayLoad<u64>(field, 1), field, 0);
    }
  }
};

#endif  // SORTED_ARRAY_INDEX_H
