// The directory of a compound file and its tree walks (StructDirectory.h).

#include "StructDirectory.h"

#include <vector>

#include "AllocationTable.h"
#include "StructStream.h"

namespace {

// Scans to the zero unit, so the text must be terminated. A directory entry's name need not be,
// which is why getNode measures those with sstNameLength.
u32 textLength(const u16* text) {
  u32 length = 0;
  while (text[length] != 0) ++length;
  return length;
}

u16 upper(u16 unit) { return unit >= 'a' && unit <= 'z' ? u16(unit - 'a' + 'A') : unit; }

bool equalIgnoringCase(const u16* a, const u16* b, u32 length) {
  for (u32 i = 0; i < length; ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// -1, 0 or 1 by the exact order of UTF-16 units.
int compareUnits(const u16* a, const u16* b, u32 length) {
  for (u32 i = 0; i < length; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

bool isStorageType(u8 type) { return type == kSSTTypeStorage || type == kSSTTypeRoot; }

}  // namespace

int CStructDirectory::initialize(IInternalStorage* storage, const CBAT& mainTable, const tSST_Header& header,
                                 int writable) {
  u32 chainLength = 0;
  if (!mainTable.getBlockCount(header.firstDirectorySector, &chainLength)) return 0;
  // The product is taken in 64 bits so that a long chain cannot wrap; createStream is given a
  // 32-bit size, hence the upper bound. With 512-byte sectors a chain of 3 gives 1536 bytes and 12
  // entries.
  const u64 bytes = u64(chainLength) * mainTable.getBlockSize();
  if (bytes == 0 || bytes > 0xFFFFFFFFu) return 0;
  if (!CStructStream::createStream(storage, header.firstDirectorySector, u32(bytes), 1, writable, 0, &m_stream))
    return 0;
  // Set only once the stream is open: after a failed first initialize the count is still 0, and
  // getEntry refuses every index before it touches the stream or the lock.
  m_entryCount = u32(bytes / kSSTDirEntrySize);
  m_fileLock = &mainTable.fileLock();
  return 1;
}

int CStructDirectory::getEntry(u32 index, tSST_DirEntry* entry) const {
  if (index >= m_entryCount) return 0;
  const std::lock_guard<std::recursive_mutex> guard(*m_fileLock);
  if (m_stream->setPos(u64(index) * kSSTDirEntrySize) != kcomSuccess || !readSSTDirEntry(m_stream, entry)) return 0;
  return entry->type != 0;
}

int CStructDirectory::replaceEntry(u32 index, const tSST_DirEntry& entry) const {
  tSST_DirEntry current;
  // The entry read here is discarded; the call proves that the index is in range and the slot is
  // in use.
  if (!getEntry(index, &current)) return 0;
  const std::lock_guard<std::recursive_mutex> guard(*m_fileLock);
  return m_stream->setPos(u64(index) * kSSTDirEntrySize) == kcomSuccess && writeSSTDirEntry(m_stream, entry);
}

int CStructDirectory::getNode(const u16* name, u32 index, int* found, tSST_DirEntry* entry, u32* entryIndex) const {
  *found = 0;
  const u32 wantedLength = textLength(name);
  CBlockList visited;
  tSST_DirEntry current;
  // A missing or unreadable entry (0xFFFFFFFF among them) ends the search.
  while (getEntry(index, &current)) {
    // Returning 0 marks a damaged tree, while a name that is absent returns 1 with `found` 0, so
    // callers must test both.
    if (!visited.add(index)) return 0;
    const u32 length = sstNameLength(current);
    if (length == wantedLength && equalIgnoringCase(current.name, name, length)) {
      *found = 1;
      *entry = current;
      *entryIndex = index;
      return 1;
    }
    // The walk expects siblings ordered by length first and by unit values only among equal
    // lengths. In a search for "Data" (4 units), an entry "Pictures" (8) sends it left and "Toc"
    // (3) sends it right.
    const bool goRight =
        length < wantedLength || (length == wantedLength && compareUnits(current.name, name, length) < 0);
    index = goRight ? current.rightSibling : current.leftSibling;
  }
  return 1;
}

int CStructDirectory::getChildByName(u32 parent, const u16* name, int* found, tSST_DirEntry* entry,
                                     u32* entryIndex) const {
  tSST_DirEntry storage;
  if (!getEntry(parent, &storage) || !isStorageType(storage.type)) return 0;
  return getNode(name, storage.child, found, entry, entryIndex);
}

int CStructDirectory::getChilds(u32 index, CListOf<unsigned int>* list) const {
  // In order, with an explicit stack: a deep tree cannot exhaust the call
  // stack, and the visited set refuses a tree that comes back to itself.
  CBlockList visited;
  std::vector<std::pair<u32, u32>> pending;  // entry, its right sibling
  tSST_DirEntry entry;
  while (index != kSSTNoEntry || !pending.empty()) {
    while (index != kSSTNoEntry) {
      // An entry that cannot be read fails the whole walk here, whereas in getNode it only ends
      // the search.
      if (!getEntry(index, &entry) || !visited.add(index)) return 0;
      pending.emplace_back(index, entry.rightSibling);
      index = entry.leftSibling;
    }
    // An entry is listed after its left subtree and before its right one. For entry 5 with left 3
    // and right 8, 5 and 3 are pushed, 3 and then 5 are popped, and 8 follows: 3, 5, 8.
    const auto [done, right] = pending.back();
    pending.pop_back();
    if (!list->append(done)) return 0;
    index = right;
  }
  return 1;
}

int CStructDirectory::hasPropertyChilds(u32 index, int* found) const {
  *found = 0;
  tSST_DirEntry storage;
  if (!getEntry(index, &storage) || !isStorageType(storage.type)) return 0;
  CListOf<unsigned int> children;
  // A storage without children has child 0xFFFFFFFF, which gives an empty list and so `found` 0
  // with success.
  if (!getChilds(storage.child, &children)) return 0;
  tSST_DirEntry child;
  for (u32 i = 0; i < children.count; ++i) {
    if (!getEntry(children.elements[i], &child)) return 0;
    if (child.name[0] == 0x0005) {
      *found = 1;
      return 1;
    }
  }
  return 1;
}
