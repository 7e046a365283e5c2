// The record file layer (RecordFileFormat.h). Relies on the logical files
// of the physical file (ILogicalFile.h), record packs
// (comsComponentsFactory.h) and the engine's texts (EngineStrings.h).

#include "storage/RecordFileFormat.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <new>

#include "CInterfacePtr.h"
#include "storage/CCachePage.h"
#include "storage/CReportClock.h"
#include "CXString.h"
#include "IPhysicalFile.h"
#include "common/EngineStrings.h"
#include "ModuleIdentity.h"
#include "ValueHelpers.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

// Free blocks that repair makes of unreadable space stay below this size.
constexpr u64 kMaxGapBytes = 0x3FFFFFFF;
// Blocks are read and moved in pieces no larger than this.
constexpr u64 kIOPiece = 1u << 30;
// How many free-space entries are read at a time when looking for a
// block's free neighbour.
constexpr int kValuesBatch = 1024;

#define DRF_DAMAGED(file) damaged((file), __FILE__, __LINE__)

int damaged(drfRecFile5Rec* file, const char* sourceFile, int line) {
  if (file->owner->isTempFile()) return uerNoError(kdbeErrTempFileDamaged);
  uerNoError(kdbeErrDamaged);
  file->owner->notifyDBDamaged(sourceFile, line);
  return 0;
}

// ---- Units

u64 headerUnits(const drfRecFile5Rec* file) { return (kdrfHeaderBytes + file->unit - 1) / file->unit; }
u64 blockUnits(const drfRecFile5Rec* file, u64 dataLength) {
  return (dataLength + kdrfEntryBytes + file->unit - 1) / file->unit;
}
u64 usedBytes(const drfRecFile5Rec* file) { return u64(file->header.length) * file->unit; }
// The free-space key of a record or free block of `dataLength` bytes.
u64 sizeKey(const drfRecFile5Rec* file, u64 dataLength) {
  return file->unit == 1 ? dataLength : blockUnits(file, dataLength);
}
// The smallest free block that can stand on its own: an entry and one byte.
u64 minimumBlockUnits(const drfRecFile5Rec* file) { return blockUnits(file, 1); }
// The data length of a free block of `units` units.
u64 freeDataLength(const drfRecFile5Rec* file, u64 units) { return units * file->unit - kdrfEntryBytes; }

// ---- Bytes

int readBytes(ILogicalFile* file, unsigned char* buffer, u64 offset, u64 length) {
  for (u64 done = 0; done < length; done += kIOPiece) {
    const int piece = int(std::min(kIOPiece, length - done));
    if (comFailed(file->readBytes(buffer + done, offset + done, piece))) return 0;
  }
  return 1;
}

int writeBytes(ILogicalFile* file, const unsigned char* buffer, u64 offset, u64 length) {
  for (u64 done = 0; done < length; done += kIOPiece) {
    const int piece = int(std::min(kIOPiece, length - done));
    if (comFailed(file->writeBytes(buffer + done, offset + done, piece))) return 0;
  }
  return 1;
}

u32 checksumOf(const unsigned char* bytes, u64 length) {
  u32 sum = 0;
  for (u64 i = 0; i < length; ++i) sum += bytes[i];
  return sum;
}

// The bytes of `count` words (at most 7) in the file's order.
void wordsInFileOrder(drfRecFile5Rec* file, const u32* words, int count, unsigned char* bytes) {
  u32 copy[7];
  std::copy(words, words + count, copy);
  if (file->owner->isSwapped()) swap32Array(copy, count);
  std::memcpy(bytes, copy, 4 * size_t(count));
}

// Words of the file's order written at `offset` of `target`.
int writeWords(drfRecFile5Rec* file, ILogicalFile* target, u64 offset, const u32* words, int count) {
  unsigned char bytes[28];
  wordsInFileOrder(file, words, count, bytes);
  return !comFailed(target->writeBytes(bytes, offset, 4 * count));
}

int readWords(drfRecFile5Rec* file, u64 offset, u32* words, int count) {
  if (comFailed(file->logicalFile->readBytes(reinterpret_cast<unsigned char*>(words), offset, 4 * count))) return 0;
  if (file->owner->isSwapped()) swap32Array(words, count);
  return 1;
}

// The header as the file holds it, or would with what is held back written.
int readHeader(drfRecFile5Rec* file) {
  if (file->headerHeld) {
    file->header = file->heldHeader;
    return 1;
  }
  return readWords(file, 0, &file->header.length, 7);
}
int writeHeaderTo(drfRecFile5Rec* file, ILogicalFile* target, const drfHeader5Rec& header) {
  return writeWords(file, target, 0, &header.length, 7);
}
int writeHeader(drfRecFile5Rec* file) {
  if (file->headerHeld) {
    file->heldHeader = file->header;
    return 1;
  }
  return writeHeaderTo(file, file->logicalFile, file->header);
}

int writeEntryTo(drfRecFile5Rec* file, ILogicalFile* target, u64 position, const drfEntry5Rec& entry) {
  return writeWords(file, target, position * file->unit, &entry.position, 5);
}
int writeEntry(drfRecFile5Rec* file, const drfEntry5Rec& entry) {
  return writeEntryTo(file, file->logicalFile, entry.position, entry);
}

// Whether an entry read at `position` records that position and its data
// ends within the used area.
int entryFits(drfRecFile5Rec* file, u64 position, const drfEntry5Rec& entry) {
  return entry.position == position && position * file->unit + kdrfEntryBytes + entry.dataLength <= usedBytes(file);
}

// The entry at `position` when it can be one: it lies inside the used area,
// records its own position and its data ends within the used area. *valid
// says whether it is; 0 only when the logical file cannot be read.
int readEntry(drfRecFile5Rec* file, u64 position, drfEntry5Rec* entry, int* valid) {
  *valid = 0;
  const u64 offset = position * file->unit;
  if (position < headerUnits(file) || offset + kdrfEntryBytes > usedBytes(file)) return 1;
  if (!readWords(file, offset, &entry->position, 5)) return 0;
  *valid = entryFits(file, position, *entry);
  return 1;
}

// A valid entry at `position`, or damage.
int readValidEntry(drfRecFile5Rec* file, u64 position, drfEntry5Rec* entry) {
  int valid = 0;
  if (!readEntry(file, position, entry, &valid)) return 0;
  return valid ? 1 : DRF_DAMAGED(file);
}

// ---- Records

int recordID2Position(drfRecFile5Rec* file, u32 id, u32* position) {
  int found = 0, exact = 0, indexPosition = 0;
  u32 key = 0;
  if (!file->owner->findGreaterEqual(kdrfRecordIDIndex, id, &found, &exact, &indexPosition, &key, position)) return 0;
  return found && exact ? 1 : uerNoError(kdbeErrNotFound);
}

int findRecord(drfRecFile5Rec* file, u32 id, drfEntry5Rec* entry) {
  u32 position = 0;
  if (!recordID2Position(file, id, &position) || !readValidEntry(file, position, entry)) return 0;
  return (entry->flags & kdrfFlagFree) == 0 && entry->recordID == id ? 1 : DRF_DAMAGED(file);
}

// Reads the record of a valid used entry into a new record pack; its bytes
// come from `held` (`heldBytes` read after the entry) when they are there.
int readRecord(drfRecFile5Rec* file, const drfEntry5Rec& entry, IPack** out, const unsigned char* held = nullptr,
               u64 heldBytes = 0) {
  CInterfacePtr<IPack> pack;
  unsigned char* data = nullptr;
  // An empty pack takes the bytes in one allocation.
  if (comFailed(createPackInstance(&pack))) return 0;
  if (comFailed(pack->allocPtr(entry.dataLength, &data))) return uerNoError(kdbeErrOutOfMemory);
  int result = 1;
  if (entry.dataLength <= heldBytes) {
    std::memcpy(data, held, entry.dataLength);
  } else {
    result = readBytes(file->logicalFile, data, u64(entry.position) * file->unit + kdrfEntryBytes, entry.dataLength);
  }
  const u32 sum = result ? checksumOf(data, entry.dataLength) : 0;
  pack->releasePtr();
  if (result && sum != entry.checksum) {
    CXString id(int(entry.recordID));
    result = uerNoErrorParam(file->owner->isTempFile() ? kdbeErrTempFileDamaged : kdbeErrDamaged, &id);
  }
  if (result && file->owner->isSwapped()) result = !comFailed(pack->swap(0));
  if (!result) return 0;
  *out = pack.detach();
  return 1;
}

// Whether the bytes of a valid used entry still match its checksum.
int recordIntact(drfRecFile5Rec* file, const drfEntry5Rec& entry, int* intact) {
  std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[entry.dataLength + 1]);
  if (!data) return uerNoError(kdbeErrOutOfMemory);
  if (!readBytes(file->logicalFile, data.get(), u64(entry.position) * file->unit + kdrfEntryBytes, entry.dataLength)) {
    return 0;
  }
  *intact = checksumOf(data.get(), entry.dataLength) == entry.checksum;
  return 1;
}

// The pack's bytes in the file's order, lent for the life of the object.
class CStoredBytes {
 public:
  CStoredBytes(drfRecFile5Rec* file, IPack* pack) : m_pack(pack), m_swap(file->owner->isSwapped()) {}
  ~CStoredBytes() {
    if (m_data) m_pack->releasePtr();
    if (m_swapped) m_pack->swap(0);
  }
  int take() {
    // A record is stored from a pack; without one there is nothing to store.
    if (!m_pack) return uerNoError(kdbeErrInternal);
    unsigned size = 0;
    if (comFailed(m_pack->getSize(&size))) return 0;
    if (size == 0) {
      // An empty pack gets a record pack's header, so that it reads again.
      if (comFailed(m_pack->putLong(1, 0)) || comFailed(m_pack->deleteItem(1))) return 0;
    }
    if (m_swap) {
      if (comFailed(m_pack->swap(1))) return 0;
      m_swapped = true;
    }
    if (comFailed(m_pack->getSize(&m_size)) || comFailed(m_pack->getPtr(&m_data))) return 0;
    return 1;
  }
  const unsigned char* data() const { return m_data; }
  u32 size() const { return m_size; }

 private:
  IPack* m_pack;
  const bool m_swap;
  bool m_swapped = false;
  const unsigned char* m_data = nullptr;
  unsigned m_size = 0;
};

// A block up to this size goes to the logical file in one write, its entry
// and its record together, so that a small record takes its page once.
constexpr u32 kOneWriteBlockBytes = 4096;

void releaseHeldPage(drfRecFile5Rec* file) {
  if (file->heldPage) file->heldPage->Release();
  file->heldPage = nullptr;
}

// Writes `length` bytes at `offset`, through the page held for writing
// when the header is held back and they lie in one page.
int writeBlock(drfRecFile5Rec* file, const unsigned char* bytes, u64 offset, u32 length) {
  const u64 size = file->pageSize;
  if (!file->headerHeld || size == 0 || offset % size + length > size || offset / size > 0xFFFFFFFFu) {
    return writeBytes(file->logicalFile, bytes, offset, length);
  }
  const u32 page = u32(offset / size), start = u32(offset % size);
  if (!file->heldPage || file->heldPageNumber != page) {
    releaseHeldPage(file);
    CCachePage* taken = nullptr;
    if (comFailed(file->logicalFile->getPage(page, kPageAccessWrite, &taken))) return 0;
    file->heldPage = taken;
    file->heldPageNumber = page;
  }
  return file->heldPage->writeBytes(bytes, int(start), int(length));
}

int writeRecordAt(drfRecFile5Rec* file, drfEntry5Rec* entry, const CStoredBytes& bytes) {
  entry->checksum = checksumOf(bytes.data(), bytes.size());
  entry->dataLength = bytes.size();
  const u64 offset = u64(entry->position) * file->unit;
  if (bytes.size() > kOneWriteBlockBytes - kdrfEntryBytes) {
    return writeEntry(file, *entry) &&
           writeBytes(file->logicalFile, bytes.data(), offset + kdrfEntryBytes, bytes.size());
  }
  unsigned char block[kOneWriteBlockBytes];
  wordsInFileOrder(file, &entry->position, 5, block);
  std::memcpy(block + kdrfEntryBytes, bytes.data(), bytes.size());
  return writeBlock(file, block, offset, kdrfEntryBytes + bytes.size());
}

// ---- Free blocks

int addFree(drfRecFile5Rec* file, const drfEntry5Rec& entry) {
  const u64 key = sizeKey(file, entry.dataLength);
  file->header.freeSize = u32(file->header.freeSize + key);
  return file->owner->addEntry(kdrfFreeSpaceIndex, u32(key), entry.position);
}

int deleteFree(drfRecFile5Rec* file, const drfEntry5Rec& entry) {
  const u64 key = sizeKey(file, entry.dataLength);
  file->header.freeSize = u32(file->header.freeSize - key);
  return file->owner->deleteEntry(kdrfFreeSpaceIndex, u32(key), entry.position);
}

// A valid free block at `position` that may be joined (not reserved).
int readJoinableFree(drfRecFile5Rec* file, u64 position, drfEntry5Rec* entry, int* joinable) {
  int valid = 0;
  if (!readEntry(file, position, entry, &valid)) return 0;
  *joinable = valid && (entry->flags & (kdrfFlagFree | kdrfFlagReserved)) == kdrfFlagFree;
  return 1;
}

// `second` starts where `first` ends; `first` takes it in. A joined block
// whose data length would not fit 32 bits is left as two.
int joinFreeEntries(drfRecFile5Rec* file, drfEntry5Rec* first, const drfEntry5Rec& second) {
  const u64 joined = freeDataLength(file, blockUnits(file, first->dataLength) + blockUnits(file, second.dataLength));
  if (joined > 0xFFFFFFFFu) return 1;
  if (!deleteFree(file, *first) || !deleteFree(file, second)) return 0;
  first->dataLength = u32(joined);
  return writeEntry(file, *first) && addFree(file, *first);
}

// The free block with the highest position below `position`, if any.
int findFreeBelow(drfRecFile5Rec* file, u32 position, int* found, u32* below) {
  *found = 0;
  const int count = file->owner->countEntries(kdrfFreeSpaceIndex);
  int values[kValuesBatch];
  for (int start = 0; start < count; start += kValuesBatch) {
    int got = std::min(kValuesBatch, count - start);
    if (!file->owner->getValues(kdrfFreeSpaceIndex, start, &got, values)) return 0;
    for (int i = 0; i < got; ++i) {
      const u32 candidate = u32(values[i]);
      if (candidate < position && (!*found || candidate > *below)) *below = candidate, *found = 1;
    }
  }
  return 1;
}

// The end of a freed block at `position` whose own chain ends at `next`:
// `next` when a valid entry or the end of the area follows, else the first
// valid entry found after it, so that unreadable space becomes free space.
int freedBlockEnd(drfRecFile5Rec* file, u64 position, u64 next, u64* end) {
  const u64 length = file->header.length;
  drfEntry5Rec entry;
  int valid = 0;
  *end = next;
  if (next == length) return 1;
  if (!readEntry(file, next, &entry, &valid)) return 0;
  if (valid) return 1;
  const u64 limit = std::min(length, std::max(next, position + (kMaxGapBytes + file->unit) / file->unit));
  for (u64 p = next + 1; p < limit; ++p) {
    if (!readEntry(file, p, &entry, &valid)) return 0;
    if (valid) {
      *end = p;
      return 1;
    }
  }
  *end = limit;
  return 1;
}

// ---- Adding

// Best fit for `need`: a block with exactly that key is taken whole; else
// one large enough to leave a free block of its own behind is split.
int findFreeBlock(drfRecFile5Rec* file, u64 need, int* found, int* split, u32* key, u32* position) {
  int exact = 0, indexPosition = 0;
  if (need > 0xFFFFFFFFu) return *found = 0, 1;
  if (!file->owner->findGreaterEqual(kdrfFreeSpaceIndex, u32(need), found, &exact, &indexPosition, key, position)) {
    return 0;
  }
  *split = !exact;
  if (!*found || exact) return 1;
  const u64 splittable = need + (file->unit == 1 ? kdrfEntryBytes + 1 : 1);
  if (splittable > 0xFFFFFFFFu) return *found = 0, 1;
  return file->owner->findGreaterEqual(kdrfFreeSpaceIndex, u32(splittable), found, &exact, &indexPosition, key,
                                       position);
}

// Takes the free block at `position` (key `key`) for a block of `units`.
int takeFreeBlock(drfRecFile5Rec* file, u32 key, u32 position, u64 need, u64 units, int split) {
  drfEntry5Rec entry;
  if (!readValidEntry(file, position, &entry)) return 0;
  const u64 blockKey = sizeKey(file, entry.dataLength);
  if ((entry.flags & kdrfFlagFree) == 0 || blockKey != key || key < need) return DRF_DAMAGED(file);
  if (!deleteFree(file, entry)) return 0;
  if (!split) return 1;
  const u64 oldUnits = blockUnits(file, entry.dataLength);
  if (oldUnits < units + minimumBlockUnits(file)) return DRF_DAMAGED(file);
  drfEntry5Rec rest;
  rest.position = u32(position + units);
  rest.flags = kdrfFlagFree;
  rest.dataLength = u32(freeDataLength(file, oldUnits - units));
  return writeEntry(file, rest) && addFree(file, rest);
}

// The bound of the ID index's IDs covers positive IDs only, where the
// signed and the unsigned order of the index's keys agree.
constexpr u32 kHighestBoundID = 0x7FFFFFFFu;

int aboveIDBound(const drfRecFile5Rec* file, u32 id) {
  return file->idBoundKnown && id > file->idBound && id <= kHighestBoundID;
}

int isStored(drfRecFile5Rec* file, u32 id, int* stored) {
  *stored = 0;
  if (aboveIDBound(file, id)) return 1;
  int found = 0, indexPosition = 0;
  u32 key = 0, position = 0;
  if (!file->owner->findGreaterEqual(kdrfRecordIDIndex, id, &found, stored, &indexPosition, &key, &position)) {
    return 0;
  }
  *stored = found && *stored;
  // Nothing at or above `id`: no ID above id - 1 is indexed.
  if (!found && id >= 1 && id <= kHighestBoundID && (!file->idBoundKnown || id - 1 < file->idBound)) {
    file->idBound = id - 1;
    file->idBoundKnown = 1;
  }
  return 1;
}

// Adds the ID index's entry for record `id` at `position`, the bound raised
// first so that it holds whatever the add leaves.
int addIDEntry(drfRecFile5Rec* file, u32 id, u32 position) {
  if (id <= kHighestBoundID) file->idBound = std::max(file->idBound, id);
  return file->owner->addEntry(kdrfRecordIDIndex, id, position);
}

// Empties the ID index (and the free space index), whose bound is then
// learnt again.
int resetIndexes(drfRecFile5Rec* file) {
  file->idBoundKnown = 0;
  return file->owner->resetIndex(kdrfRecordIDIndex) && file->owner->resetIndex(kdrfFreeSpaceIndex);
}

// Whether the header is written with the block, or left to the end
// of the pending transaction.
enum tHeaderWrite { kWriteHeader, kHeaderAtTransactionEnd };

int storeRecord(drfRecFile5Rec* file, u32 id, const CStoredBytes& bytes, tHeaderWrite header = kWriteHeader) {
  const u64 units = blockUnits(file, bytes.size());
  const u64 need = sizeKey(file, bytes.size());
  int found = 0, split = 0;
  u32 key = 0, position = 0;
  if (!findFreeBlock(file, need, &found, &split, &key, &position)) return 0;
  if (found) {
    if (!takeFreeBlock(file, key, position, need, units, split)) return 0;
  } else {
    const u64 length = file->header.length + units;
    if (length > 0xFFFFFFFFu) return uerNoError(kdbeErrFileTooLarge);
    if (!file->owner->setFileSizeInChunks(length)) return 0;
    position = file->header.length;
    file->header.length = u32(length);
  }
  drfEntry5Rec entry;
  entry.position = position;
  entry.recordID = id;
  file->header.recordCount++;
  if (int(id) > int(file->header.lastRecordID)) file->header.lastRecordID = id;
  if (!writeRecordAt(file, &entry, bytes) || (header == kWriteHeader && !writeHeader(file)) ||
      !addIDEntry(file, id, position)) {
    return DRF_DAMAGED(file);
  }
  return 1;
}

// ---- Walks

// Moves the block `entry` down to `target`.
int moveBlock(drfRecFile5Rec* file, drfEntry5Rec* entry, u64 target) {
  const u64 from = u64(entry->position) * file->unit;
  const long long distance = -static_cast<long long>((entry->position - target) * file->unit);
  if (comFailed(file->logicalFile->copyBytes(from, kdrfEntryBytes + u64(entry->dataLength), distance))) return 0;
  entry->position = u32(target);
  return writeEntry(file, *entry);
}

// The used area's capacity in units, from the logical file's size.
int capacityUnits(drfRecFile5Rec* file, u64* units) {
  unsigned pages = 0;
  int pageSize = 0;
  if (comFailed(file->logicalFile->getSize(&pages)) || comFailed(file->logicalFile->getPageSize(&pageSize))) return 0;
  *units = (u64(pages) * u64(pageSize) + file->unit - 1) / file->unit;
  return 1;
}

int pollInterrupt(IInterrupt* interrupt) { return !interrupt || !comFailed(interrupt->checkNotInterrupted()); }

// Repair: a piece of unreadable space too short to be a block of its own
// joins the free block `before` when that ends where the piece starts, or
// stays outside the index and the counts.
int absorbGap(drfRecFile5Rec* file, u64 start, u64 units, drfEntry5Rec* before) {
  const u64 beforeUnits = blockUnits(file, before->dataLength);
  const u64 joined = freeDataLength(file, beforeUnits + units);
  if (before->flags != kdrfFlagFree || before->position + beforeUnits != start || joined > 0xFFFFFFFFu) return 1;
  if (!deleteFree(file, *before)) return 0;
  before->dataLength = u32(joined);
  return writeEntry(file, *before) && addFree(file, *before);
}

// Repair: unreadable space [start, end) becomes free blocks below the gap
// limit; `before` is the block that ends at `start`, and becomes the last
// block made.
int freeGap(drfRecFile5Rec* file, u64 start, u64 end, drfEntry5Rec* before) {
  const u64 maxUnits = std::max<u64>(kMaxGapBytes / file->unit, 1);
  while (start < end) {
    u64 piece = std::min(end - start, maxUnits);
    if (end - start - piece < minimumBlockUnits(file)) piece = end - start;
    if (piece < minimumBlockUnits(file)) return absorbGap(file, start, piece, before);
    drfEntry5Rec block;
    block.position = u32(start);
    block.flags = kdrfFlagFree;
    block.dataLength = u32(freeDataLength(file, piece));
    if (!writeEntry(file, block) || !addFree(file, block)) return 0;
    *before = block;
    start += piece;
  }
  return 1;
}

// The next valid entry at or after `position` (the end of the used area
// when none): the walks pass space that holds no entry unit by unit, so
// they move forward on any file.
int nextValidEntry(drfRecFile5Rec* file, u64 position, u64* found, drfEntry5Rec* entry) {
  int valid = 0;
  for (; position < file->header.length; ++position) {
    if (!readEntry(file, position, entry, &valid)) return 0;
    if (valid) break;
  }
  *found = position;
  return 1;
}

// Repair: one valid block, counted, indexed or freed.
int repairBlock(drfRecFile5Rec* file, drfEntry5Rec* entry) {
  drfHeader5Rec& header = file->header;
  if (entry->flags & kdrfFlagFree) {
    if (entry->flags & kdrfFlagReserved) {
      header.reservedFreeCount++;
      header.freeSize = u32(header.freeSize + sizeKey(file, entry->dataLength));
      return 1;
    }
    return addFree(file, *entry);
  }
  CInterfacePtr<IPack> pack;
  const int errorMode = uerSetMode(2);
  const int readable = readRecord(file, *entry, &pack);
  uerSetMode(errorMode);
  // A block that does not read back is left as it is.
  if (!readable) return 1;
  int stored = 0;
  if (!isStored(file, entry->recordID, &stored)) return 0;
  if (stored) {
    entry->flags = kdrfFlagFree;
    return writeEntry(file, *entry) && addFree(file, *entry);
  }
  header.recordCount++;
  if (int(entry->recordID) > int(header.lastRecordID)) header.lastRecordID = entry->recordID;
  return addIDEntry(file, entry->recordID, entry->position);
}

// Whether the record file lies in an engine file that journals. Such a
// file's commit writes every page changed before it into the journal, and
// a crash before the commit leaves none of them, so the pages written at
// the end of each record's transaction would only go into the journal
// again at the next record and once more at the commit: they wait for the
// commit. A file that does not journal writes them at once, its mark being
// cleared on disk only with the record's pages beside it.
int inJournaledFile(drfRecFile5Rec* file) {
  CInterfacePtr<ILogicalFileMgr> manager;
  CInterfacePtr<IPhysicalFile> physical;
  int journaled = 0;
  return !comFailed(file->logicalFile->getLogicalFileManager(&manager)) && manager &&
         !comFailed(manager->QueryInterface(IID_IPhysicalFile, reinterpret_cast<void**>(&physical))) && physical &&
         !comFailed(physical->usesJournaling(&journaled)) && journaled;
}

}  // namespace

// ---- Header

int drfInitialWrite(drfRecFile5Rec* file, int bigUnits) {
  file->unit = bigUnits ? 256 : 1;
  drfHeader5Rec& header = file->header;
  header.length = u32(headerUnits(file));
  header.lastRecordID = header.recordCount = header.reservedFreeCount = header.freeSize = 0;
  return writeHeader(file);
}

int drfInitialRead(drfRecFile5Rec* file, int bigUnits, int* isBackupCopy) {
  file->unit = bigUnits ? 256 : 1;
  *isBackupCopy = 0;
  if (!readHeader(file)) return 0;
  const drfHeader5Rec& header = file->header;
  if (header.freeSpaceIndex == kdrfBackupMarker) {
    *isBackupCopy = 1;
  } else if ((header.recordIDIndex & ~kdrfTransactionMark) > kdrfMaxIndexFile || header.freeSpaceIndex < 1 ||
             header.freeSpaceIndex > kdrfMaxIndexFile) {
    return DRF_DAMAGED(file);
  }
  if (header.length < headerUnits(file)) return DRF_DAMAGED(file);
  u64 capacity = 0;
  if (!capacityUnits(file, &capacity)) return 0;
  if (header.length <= capacity) return 1;
  int repairing = 0;
  if (comFailed(file->logicalFile->isRepairing(&repairing))) return 0;
  if (!repairing) return DRF_DAMAGED(file);
  file->header.length = u32(std::min<u64>(capacity, 0xFFFFFFFFu));
  return 1;
}

// An ID that no record took may be issued again once the file is read
// anew: nothing refers to it.
int drfGetUniqueRecordID(drfRecFile5Rec* file, u32* id) {
  file->header.lastRecordID++;
  *id = file->header.lastRecordID;
  return 1;
}

int drfBeginTransaction(drfRecFile5Rec* file) {
  file->header.recordIDIndex |= kdrfTransactionMark;
  if (!file->headerHeld && inJournaledFile(file)) file->headerHeld = file->owner->holdHeaderUntilUnlock();
  return writeHeader(file);
}

int drfEndTransaction(drfRecFile5Rec* file) {
  file->header.recordIDIndex &= ~kdrfTransactionMark;
  return writeHeader(file) &&
         (file->headerHeld || inJournaledFile(file) || !comFailed(file->logicalFile->flushAllPages()));
}

int drfWriteHeldHeader(drfRecFile5Rec* file) {
  releaseHeldPage(file);
  if (!file->headerHeld) return 1;
  file->headerHeld = 0;
  return writeHeaderTo(file, file->logicalFile, file->heldHeader);
}

void drfDropHeldHeader(drfRecFile5Rec* file) {
  releaseHeldPage(file);
  file->headerHeld = 0;
}

int drfIsTransactionPending(drfRecFile5Rec* file, u32* pending) {
  *pending = (file->header.recordIDIndex & kdrfTransactionMark) ? 1 : 0;
  return 1;
}

u32 drfGetRecordCount(const drfRecFile5Rec* file) { return file->header.recordCount; }
u64 drfNumFreeBytes(const drfRecFile5Rec* file) { return u64(file->header.freeSize) * file->unit; }
u64 drfFileLengthInBytes(const drfRecFile5Rec* file) { return usedBytes(file); }

// ---- Records

int drfGetRecord(drfRecFile5Rec* file, u32 id, IPack** pack) {
  drfEntry5Rec entry;
  return findRecord(file, id, &entry) && readRecord(file, entry, pack);
}

namespace {

// The index entries read at most at once by drfGetRecords.
constexpr u32 kIndexRun = 256;

// The bytes read at once from a block's start: its entry and, for most
// records, their data too, in one read of the logical file.
constexpr u64 kBlockStartBytes = 512;

// The stored record at `position` of the ID index, which must be `id`'s,
// into a new pack, with the checks of findRecord and readRecord.
int readRecordAt(drfRecFile5Rec* file, u32 id, u32 position, IPack** pack) {
  const u64 offset = u64(position) * file->unit;
  if (position < headerUnits(file) || offset + kdrfEntryBytes > usedBytes(file)) return DRF_DAMAGED(file);
  unsigned char bytes[kBlockStartBytes];
  const u64 length = std::min(kBlockStartBytes, usedBytes(file) - offset);
  if (comFailed(file->logicalFile->readBytes(bytes, offset, int(length)))) return 0;
  u32 words[5];
  std::memcpy(words, bytes, sizeof words);
  if (file->owner->isSwapped()) swap32Array(words, 5);
  const drfEntry5Rec entry{words[0], words[1], words[2], words[3], words[4]};
  if (!entryFits(file, position, entry) || (entry.flags & kdrfFlagFree) != 0 || entry.recordID != id) {
    return DRF_DAMAGED(file);
  }
  return readRecord(file, entry, pack, bytes + kdrfEntryBytes, length - kdrfEntryBytes);
}

int getRecordsInto(drfRecFile5Rec* file, const u32* ids, unsigned count, IPack** packs) {
  u32 keys[kIndexRun];
  int positions[kIndexRun];
  for (unsigned next = 0; next < count;) {
    assert(next == 0 || ids[next - 1] < ids[next]);
    int found = 0, exact = 0, start = 0;
    u32 key = 0, position = 0;
    if (!file->owner->findGreaterEqual(kdrfRecordIDIndex, ids[next], &found, &exact, &start, &key, &position)) {
      return 0;
    }
    if (!found) return 1;
    // One entry per stored ID: the IDs up to ids[next] + run - 1 lie within
    // the run's entries, so a sparse set reads no more than it needs.
    unsigned last = next;
    while (last + 1 < count && ids[last + 1] - ids[next] < kIndexRun) ++last;
    int run = int(std::min<u64>(u64(ids[last]) - ids[next] + 1, kIndexRun));
    int values = run;
    if (!file->owner->getKeys(kdrfRecordIDIndex, start, &run, keys) ||
        !file->owner->getValues(kdrfRecordIDIndex, start, &values, positions) || values != run) {
      return 0;
    }
    if (run == 0) return DRF_DAMAGED(file);
    // A merge of the sorted IDs with the run's keys.
    int at = 0;
    while (next <= last && at < run) {
      if (keys[at] < ids[next]) {
        ++at;
      } else if (keys[at] > ids[next]) {
        ++next;
      } else if (!readRecordAt(file, ids[next], u32(positions[at]), &packs[next])) {
        return 0;
      } else {
        ++next;
        ++at;
      }
    }
    // The run ended before ids[last]: the next search starts where it ended.
  }
  return 1;
}

}  // namespace

int drfGetRecords(drfRecFile5Rec* file, const u32* ids, unsigned count, IPack** packs) {
  std::fill(packs, packs + count, nullptr);
  if (getRecordsInto(file, ids, count, packs)) return 1;
  for (unsigned i = 0; i < count; ++i) {
    if (packs[i]) packs[i]->Release();
    packs[i] = nullptr;
  }
  return 0;
}

int drfAddRecord(drfRecFile5Rec* file, u32 id, IPack* pack) {
  int stored = 0;
  if (!isStored(file, id, &stored)) return 0;
  if (stored) return uerNoError(kdbeErrOutOfRange);
  CStoredBytes bytes(file, pack);
  // Inside a transaction the header on file carries the transaction's mark
  // until its end writes the header whole, so the add leaves the header to
  // it. A file left with the mark is repaired from its blocks up to the
  // length that header holds, so an add that did not end goes with it,
  // and no record stored before it.
  const int pending = (file->header.recordIDIndex & kdrfTransactionMark) != 0;
  return bytes.take() && storeRecord(file, id, bytes, pending ? kHeaderAtTransactionEnd : kWriteHeader);
}

int drfUpdateRecord(drfRecFile5Rec* file, u32 id, IPack* pack) {
  drfEntry5Rec entry;
  if (!findRecord(file, id, &entry)) return 0;
  CStoredBytes bytes(file, pack);
  if (!bytes.take()) return 0;
  if (blockUnits(file, bytes.size()) == blockUnits(file, entry.dataLength)) {
    return writeRecordAt(file, &entry, bytes) ? 1 : DRF_DAMAGED(file);
  }
  return drfDeleteRecord(file, id) && storeRecord(file, id, bytes);
}

int drfDeleteRecord(drfRecFile5Rec* file, u32 id) {
  releaseHeldPage(file);
  drfEntry5Rec entry;
  if (!findRecord(file, id, &entry)) return 0;
  const u64 position = entry.position;
  u64 end = 0;
  if (!freedBlockEnd(file, position, position + blockUnits(file, entry.dataLength), &end)) return 0;
  entry.flags = kdrfFlagFree;
  const u64 dataLength = freeDataLength(file, end - position);
  if (dataLength <= 0xFFFFFFFFu) entry.dataLength = u32(dataLength);
  file->header.recordCount--;
  if (!writeEntry(file, entry) || !addFree(file, entry) ||
      !file->owner->deleteEntry(kdrfRecordIDIndex, id, entry.position)) {
    return 0;
  }
  drfEntry5Rec neighbour;
  int joinable = 0;
  const u64 next = position + blockUnits(file, entry.dataLength);
  if (next < file->header.length) {
    if (!readJoinableFree(file, next, &neighbour, &joinable)) return 0;
    if (joinable && !joinFreeEntries(file, &entry, neighbour)) return 0;
  }
  int found = 0;
  u32 below = 0;
  if (position != headerUnits(file)) {
    if (!findFreeBelow(file, entry.position, &found, &below)) return 0;
    if (found && !readJoinableFree(file, below, &neighbour, &joinable)) return 0;
    if (found && joinable && below + blockUnits(file, neighbour.dataLength) == position &&
        !joinFreeEntries(file, &neighbour, entry)) {
      return 0;
    }
  }
  return writeHeader(file);
}

// ---- Enumeration

int drfGetFirstRecord(drfRecFile5Rec* file, u32* id, u32* length) {
  *id = 0;
  return drfGetNextRecord(file, id, length);
}

int drfGetNextRecord(drfRecFile5Rec* file, u32* id, u32* length) {
  int found = 0, exact = 0, indexPosition = 0;
  u32 next = 0, position = 0;
  if (*id != 0xFFFFFFFFu &&
      !file->owner->findGreaterEqual(kdrfRecordIDIndex, *id + 1, &found, &exact, &indexPosition, &next, &position)) {
    return 0;
  }
  *id = *length = 0;
  if (!found) return 1;
  drfEntry5Rec entry;
  if (!findRecord(file, next, &entry)) return 0;
  *id = next;
  *length = entry.dataLength;
  return 1;
}

int drfGetFirstRecordPack(drfRecFile5Rec* file, u32* position, IPack** pack, u32* id) {
  *position = u32(headerUnits(file));
  return drfGetNextRecordPack(file, position, pack, id);
}

int drfGetNextRecordPack(drfRecFile5Rec* file, u32* position, IPack** pack, u32* id) {
  if (*position < headerUnits(file) || *position >= file->header.length) return uerNoError(kdbeErrOutOfRange);
  drfEntry5Rec entry;
  if (!readValidEntry(file, *position, &entry)) return 0;
  if (entry.flags & kdrfFlagFree) return DRF_DAMAGED(file);
  *id = entry.recordID;
  *position = u32(*position + blockUnits(file, entry.dataLength));
  return readRecord(file, entry, pack);
}

// ---- Whole-file passes

int drfCompactRecordFile(drfRecFile5Rec* file, IInterrupt* interrupt, IProgress* progress) {
  releaseHeldPage(file);
  drfHeader5Rec& header = file->header;
  if (progress) {
    CXString text;
    text.loadRsrc(getModuleRsrcFile(), kdbeStrCompactingRecords, 0);
    if (comFailed(progress->setString(text)) || comFailed(progress->setValue(0)) ||
        comFailed(progress->setMaxValue(header.length / 2))) {
      return 0;
    }
  }
  if (header.freeSize == 0) return 1;
  if (!resetIndexes(file)) return 0;
  CReportClock clock;
  bool reporting = true;
  u64 target = headerUnits(file);
  u32 kept = 0;
  for (u64 source = target; source < header.length;) {
    // Space that holds no entry (which repair may leave behind) is dropped.
    drfEntry5Rec entry;
    if (!nextValidEntry(file, source, &source, &entry)) return DRF_DAMAGED(file);
    if (source >= header.length) break;
    source += blockUnits(file, entry.dataLength);
    // A block whose bytes no longer match its checksum is left out, as
    // repair leaves it out: kept, it would come back as a record that
    // every read refuses.
    int stored = 0, intact = 0;
    if (!(entry.flags & kdrfFlagFree) &&
        (!isStored(file, entry.recordID, &stored) || (!stored && !recordIntact(file, entry, &intact)))) {
      return DRF_DAMAGED(file);
    }
    if (!(entry.flags & kdrfFlagFree) && !stored && intact) {
      const u64 units = blockUnits(file, entry.dataLength);
      if ((entry.position != target && !moveBlock(file, &entry, target)) ||
          !addIDEntry(file, entry.recordID, u32(target))) {
        return DRF_DAMAGED(file);
      }
      ++kept;
      target += units;
    }
    if (reporting && clock.due()) {
      // Once blocks move the pass runs to its end; a stop only ends the
      // reports.
      reporting = (!progress || !comFailed(progress->setValue(source / 2))) && pollInterrupt(interrupt);
    }
  }
  header.length = u32(target);
  header.recordCount = kept;
  header.reservedFreeCount = header.freeSize = 0;
  if (!writeHeader(file) || !file->owner->setFileSizeInChunks(target)) return DRF_DAMAGED(file);
  return 1;
}

int drfRepairRecordFile(drfRecFile5Rec* file, IInterrupt* interrupt, IProgress* progress) {
  releaseHeldPage(file);
  u64 capacity = 0;
  if (!readHeader(file) || !capacityUnits(file, &capacity)) return 0;
  drfHeader5Rec& header = file->header;
  if (header.length > capacity || header.length < headerUnits(file)) {
    header.length = u32(std::min<u64>(capacity, 0xFFFFFFFFu));
  }
  if (!resetIndexes(file)) return 0;
  header.lastRecordID = header.recordCount = header.reservedFreeCount = header.freeSize = 0;
  CReportClock clock;
  u64 walked = 0;
  drfEntry5Rec before;
  for (u64 position = headerUnits(file); position < header.length;) {
    if (!pollInterrupt(interrupt)) return 0;
    drfEntry5Rec entry;
    u64 found = 0;
    if (!nextValidEntry(file, position, &found, &entry) || !freeGap(file, position, found, &before)) return 0;
    if (found >= header.length) break;
    if (!repairBlock(file, &entry)) return 0;
    before = entry;
    position = found + blockUnits(file, entry.dataLength);
    ++walked;
    if (progress && clock.due()) {
      progress->addValue(walked);
      walked = 0;
    }
  }
  return writeHeader(file);
}

int drfBackupFile(drfRecFile5Rec* file, ILogicalFile* target, IInterrupt* interrupt, IProgress* progress,
                  int* canceled) {
  releaseHeldPage(file);
  *canceled = 0;
  CReportClock clock;
  u64 walked = 0;
  u64 to = headerUnits(file);
  u32 copied = 0;
  for (u64 from = to; from < file->header.length && !*canceled;) {
    if (!pollInterrupt(interrupt)) return 0;
    // Space that holds no entry is passed unit by unit.
    drfEntry5Rec entry;
    if (!nextValidEntry(file, from, &from, &entry)) return 0;
    if (from >= file->header.length) break;
    const u64 units = blockUnits(file, entry.dataLength);
    if (!(entry.flags & kdrfFlagFree)) {
      std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[entry.dataLength + 1]);
      if (!data) return uerNoError(kdbeErrOutOfMemory);
      const u64 offset = from * file->unit + kdrfEntryBytes;
      entry.position = u32(to);
      if (!readBytes(file->logicalFile, data.get(), offset, entry.dataLength) ||
          !writeEntryTo(file, target, to, entry) ||
          !writeBytes(target, data.get(), to * file->unit + kdrfEntryBytes, entry.dataLength)) {
        return 0;
      }
      to += units;
      ++copied;
    }
    from += units;
    walked += kdrfEntryBytes + u64(entry.dataLength);
    if (progress && clock.due()) {
      progress->addValue(walked);
      walked = 0;
      progress->getCanceled(canceled);
    }
  }
  drfHeader5Rec copy;
  copy.length = u32(to);
  copy.lastRecordID = file->header.lastRecordID;
  copy.recordCount = copied;
  copy.freeSpaceIndex = kdrfBackupMarker;
  return writeHeaderTo(file, target, copy);
}
