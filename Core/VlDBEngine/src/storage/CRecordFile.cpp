// The record file component (CRecordFile.h). Relies on the record file
// layer (RecordFileFormat.h), the logical-file manager of the physical file
// (IPhysicalFile.h) and the integer indexes (IIntegerIndex.h).

#include "storage/CRecordFile.h"

#include <algorithm>

#include "indexes/BTreeIntegerIndex.h"
#include "indexes/IntegerIndex.h"
#include "storage/HeldUntilUnlock.h"
#include "ModuleIdentity.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"

namespace {

// Files of this format version and above count in 256-byte units.
constexpr unsigned kFirstBigUnitVersion = 12;

}  // namespace

// Calls through IRecordFile land in generated methods that recover the object, run the class
// operation of the same name and convert its 1 or 0 with comResultOf. An operation added to
// IRECORDFILE_OPERATIONS therefore needs a class operation with matching arguments.
ORVAN_BEGIN_INTERFACE_MAP(CRecordFile, COrvanTarget)
ORVAN_INTERFACE_PART(CRecordFile, IID_IRecordFile, IRecordFile)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CRecordFile, IRecordFile)

#define CRECORDFILE_FORWARD(name, parameters, arguments)   \
  tResultCode CRecordFile::XIRecordFile::name parameters { \
    ORVAN_METHOD_PROLOGUE(CRecordFile, IRecordFile);       \
    return comResultOf(pThis->name arguments);             \
  }
IRECORDFILE_OPERATIONS(CRECORDFILE_FORWARD)
#undef CRECORDFILE_FORWARD

CRecordFile::CRecordFile() { increaseModuleUsage(__FILE__, __LINE__); }
// Balances the constructor's increase, so that the module counts as in use for the object's whole
// life.
CRecordFile::~CRecordFile() { decreaseModuleUsage(__FILE__, __LINE__); }

// The order matters: writing the held header needs the logical file, and withdrawing it needs the
// manager, so both happen before unbind. The base class call comes last because nothing may touch
// the members after it.
void CRecordFile::OnFinalRelease() {
  // What the session held back still belongs to its pages.
  stopHoldingHeader(1);
  releaseIndexes();
  unbind();
  COrvanTarget::OnFinalRelease();
}

// Drops this object's references only; the index files stay. Afterwards requireIndex fails and
// countEntries answers 0 until initialRead opens the indexes again.
void CRecordFile::releaseIndexes() {
  m_indexes[kdrfRecordIDIndex] = nullptr;
  m_indexes[kdrfFreeSpaceIndex] = nullptr;
}

int CRecordFile::usesBigUnits() const { return m_version >= kFirstBigUnitVersion; }

// ---- Binding

int CRecordFile::open(ILogicalFileMgr* manager, int lf) {
  return CAbstractFile::open(manager, lf) && !comFailed(m_manager->setFlushImmediately(lf, 1));
}

namespace {

// The creating reference is dropped whether or not the query succeeds: on success *out keeps the
// object alive, on failure the object goes away here.
template <class Index>
int newIndexOf(IIntegerIndex** out) {
  Index* object = new (std::nothrow) Index;
  if (!object) return uerNoError(kdbeErrOutOfMemory);
  const tResultCode result = object->ExternalQueryInterface(IID_IIntegerIndex, reinterpret_cast<void**>(out));
  object->ExternalRelease();
  return comFailed(result) ? uerNoError(kdbeErrNoInterface) : 1;
}

}  // namespace

// A record file's two indexes are B-trees in catalogs of the version that
// counts in big units and later, sorted arrays before it.
int CRecordFile::newIndex(IIntegerIndex** out) {
  return usesBigUnits() ? newIndexOf<CBTreeIntegerIndex>(out) : newIndexOf<CIntegerIndex>(out);
}

// Failure to make the object is an ordinary error, but failure to open the file the header names
// is reported as damage. In that case *out still holds the unopened index, which initialRead
// clears with releaseIndexes.
int CRecordFile::openIndex(u32 lf, IIntegerIndex** out) {
  if (!newIndex(out)) return 0;
  if (comFailed((*out)->open(m_manager, int(lf)))) {
    uerNoError(kdbeErrDamaged);
    CAbstractFile::notifyDBDamaged(__FILE__, __LINE__);
    return 0;
  }
  return 1;
}

int CRecordFile::initialRead() {
  // The header is read as the file holds it now: one held back from before
  // is out of date (another object's went there at the open).
  stopHoldingHeader(0);
  releaseIndexes();
  if (!m_logicalFile) return uerNoError(kdbeErrNoLogicalFile);
  // Starts from an empty state so that nothing of an earlier header survives. The owner pointer is
  // how the layer calls back for index entries, file size and damage reports, so it is set before
  // the first layer call.
  m_file = drfRecFile5Rec();
  m_file.logicalFile = m_logicalFile;
  m_file.owner = this;
  m_file.pageSize = u32(m_pageSize);
  m_backupCopy = 0;
  int result = drfInitialRead(&m_file, usesBigUnits(), &m_backupCopy);
  u32 pending = 0;
  if (result && !m_backupCopy) {
    drfIsTransactionPending(&m_file, &pending);
    if (pending) {
      // The file was left in the middle of a change.
      CAbstractFile::notifyDBDamaged(__FILE__, __LINE__);
      // The mark shares its field with the index's file number. Left in, it would be passed to
      // openIndex as part of that number.
      m_file.header.recordIDIndex &= ~kdrfTransactionMark;
    }
    // A number of 0 means that there is no record ID index, which is accepted here; the count
    // check below is then skipped. The free space index has no such exception and must open.
    const u32 idIndex = m_file.header.recordIDIndex;
    result = (idIndex == 0 || openIndex(idIndex, &m_indexes[kdrfRecordIDIndex])) &&
             openIndex(m_file.header.freeSpaceIndex, &m_indexes[kdrfFreeSpaceIndex]);
  }
  // A change left pending is reported once: its header need not hold the
  // count of the index's entries yet.
  if (result && !pending && m_indexes[kdrfRecordIDIndex] &&
      countEntries(kdrfRecordIDIndex) != int(m_file.header.recordCount)) {
    result = CAbstractFile::notifyDBDamaged(__FILE__, __LINE__);
  }
  // A failed read leaves no index behind, not even one that opened before the other failed.
  if (!result) releaseIndexes();
  return result;
}

// Creates both index files before the header, because the header stores their numbers. The index
// objects are local and m_indexes stays empty; initialRead is what opens them for use.
int CRecordFile::initialWrite() {
  if (!m_logicalFile) return uerNoError(kdbeErrNoLogicalFile);
  stopHoldingHeader(0);
  releaseIndexes();
  // Saved before m_file is reset, so that a pending transaction mark carries over into the new
  // header.
  const u32 mark = m_file.header.recordIDIndex & kdrfTransactionMark;
  m_file = drfRecFile5Rec();
  m_file.logicalFile = m_logicalFile;
  m_file.owner = this;
  m_file.pageSize = u32(m_pageSize);
  CInterfacePtr<IIntegerIndex> ids, free;
  int idLF = 0, freeLF = 0;
  int result = newIndex(&ids) && !comFailed(ids->create(m_manager, &idLF));
  const int haveIDs = result;
  result = result && newIndex(&free) && !comFailed(free->create(m_manager, &freeLF));
  // haveIDs and haveFree remember which files exist for the cleanup below. If creating the free
  // space index fails, haveIDs is 1 and haveFree is 0, so only the record ID index is removed; if
  // the header write fails, both are.
  const int haveFree = result;
  if (result) {
    m_file.header.recordIDIndex = u32(idLF) | mark;
    m_file.header.freeSpaceIndex = u32(freeLF);
    result = drfInitialWrite(&m_file, usesBigUnits());
  }
  if (!result && haveFree) free->remove();
  if (!result && haveIDs) ids->remove();
  return result;
}

int CRecordFile::onRemove() {
  // The header's file is going away, so a held header is forgotten and not written.
  stopHoldingHeader(0);
  int result = 1;
  for (tdrfIndex index : {kdrfRecordIDIndex, kdrfFreeSpaceIndex}) {
    IIntegerIndex* found = nullptr;
    // The earlier result stands last in the condition, so that the second index is still removed
    // when the first could not be.
    result = requireIndex(index, &found) && !comFailed(found->remove()) && result;
  }
  return result;
}

// ---- Services to the record file layer

int CRecordFile::holdHeaderUntilUnlock() { return holdUntilWriterUnlock(m_manager, this); }

int CRecordFile::writeHeldBack() { return stopHoldingHeader(1); }

int CRecordFile::holdsFor(int lf) { return m_file.headerHeld && lf == m_number; }

// Ends the holding on both sides, the layer's and the manager's, whatever the write gave. A failed
// write is reported as damage and returned as 0, but the header is not kept for another try. With
// nothing held, the call succeeds at once, so callers need not ask first.
int CRecordFile::stopHoldingHeader(int write) {
  if (!m_file.headerHeld) return 1;
  int written = 1;
  if (write && m_logicalFile) {
    written = drfWriteHeldHeader(&m_file);
    if (!written) CAbstractFile::notifyDBDamaged(__FILE__, __LINE__);
  }
  drfDropHeldHeader(&m_file);
  forgetHeld(m_manager, this);
  return written;
}

int CRecordFile::requireIndex(tdrfIndex index, IIntegerIndex** out) {
  *out = m_indexes[index];
  return *out ? 1 : uerNoError(kdbeErrNoIndex);
}

// Positions are unsigned here and signed in the index. The bits survive the round trip: 0x80000000
// is stored as -2147483648 and findGreaterEqual casts it back to 0x80000000.
int CRecordFile::addEntry(tdrfIndex index, u32 key, u32 position) {
  IIntegerIndex* found = nullptr;
  return requireIndex(index, &found) && !comFailed(found->addEntry(key, int(position), nullptr));
}

int CRecordFile::deleteEntry(tdrfIndex index, u32 key, u32 position) {
  IIntegerIndex* found = nullptr;
  return requireIndex(index, &found) && !comFailed(found->deleteEntry(key, int(position), nullptr));
}

// An index position equal to the count means that no key is large enough. With keys 5 and 9,
// asking for 7 gives position 1, key 9, found 1 and exact 0; asking for 10 gives position 2, so
// found and exact are both 0. On failure only those two flags are defined, as 0.
int CRecordFile::findGreaterEqual(tdrfIndex index, u32 key, int* found, int* exact, int* indexPosition, u32* foundKey,
                                  u32* position) {
  IIntegerIndex* in = nullptr;
  tIntegerIndexEntry entry{0, 0};
  int count = 0;
  *exact = *found = 0;
  if (!requireIndex(index, &in) || comFailed(in->findGreaterEqual(key, exact, indexPosition, &entry)) ||
      comFailed(in->getCount(&count))) {
    return 0;
  }
  *found = *indexPosition < count;
  *exact = *found && *exact;
  *foundKey = entry.key;
  *position = u32(entry.value);
  return 1;
}

int CRecordFile::getValues(tdrfIndex index, int start, int* count, int* positions) {
  IIntegerIndex* in = nullptr;
  return requireIndex(index, &in) && !comFailed(in->getValues(start, count, positions));
}

int CRecordFile::getKeys(tdrfIndex index, int start, int* count, u32* keys) {
  IIntegerIndex* in = nullptr;
  return requireIndex(index, &in) && !comFailed(in->getKeys(start, count, keys));
}

// A missing index counts as 0 without raising an error, so a caller that must tell missing from
// empty tests the pointer first, as initialRead does.
int CRecordFile::countEntries(tdrfIndex index) {
  int count = 0;
  if (m_indexes[index]) m_indexes[index]->getCount(&count);
  return count;
}

// A missing free space index counts as already reset, while a missing record ID index raises the
// error.
int CRecordFile::resetIndex(tdrfIndex index) {
  IIntegerIndex* in = nullptr;
  if (index == kdrfFreeSpaceIndex && !m_indexes[index]) return 1;
  return requireIndex(index, &in) && !comFailed(in->resetFile());
}

int CRecordFile::setFileSizeInChunks(u64 units) {
  // Rounds up to whole pages in 64-bit arithmetic. With 256-byte units and 32768-byte pages, 128
  // units give 1 page and 129 units (33024 bytes) give 2. The check below protects the narrowing
  // to the unsigned page count.
  const u64 pages = (units * m_file.unit + u64(m_pageSize) - 1) / u64(m_pageSize);
  if (pages > 0xFFFFFFFFu) return uerNoError(kdbeErrFileTooLarge);
  return !comFailed(m_logicalFile->setSize(unsigned(pages)));
}

// ---- Records

int CRecordFile::checkState() {
  if (m_removed) return uerNoError(kdbeErrLogicalFileRemoved);
  if (m_repairing) return uerNoError(kdbeErrRepairing);
  return m_logicalFile ? 1 : uerNoError(kdbeErrNoLogicalFile);
}

int CRecordFile::makeRecordID(int* id) {
  return checkState() && drfGetUniqueRecordID(&m_file, reinterpret_cast<u32*>(id));
}

int CRecordFile::addRecord(int id, IPack* pack) { return checkState() && drfAddRecord(&m_file, u32(id), pack); }
int CRecordFile::deleteRecord(int id) { return checkState() && drfDeleteRecord(&m_file, u32(id)); }
int CRecordFile::updateRecord(int id, IPack* pack) { return checkState() && drfUpdateRecord(&m_file, u32(id), pack); }
int CRecordFile::getRecord(int id, IPack** pack) { return checkState() && drfGetRecord(&m_file, u32(id), pack); }
int CRecordFile::getRecords(const int* ids, int count, IPack** packs) {
  // Checked before the fill and the cast, where -1 would become 4294967295. Past this point the
  // pack slots are null even if the state check fails, so the caller can go through them after a
  // failure.
  if (count < 0) return uerNoError(kdbeErrBadArgument);
  std::fill(packs, packs + count, nullptr);
  return checkState() && drfGetRecords(&m_file, reinterpret_cast<const u32*>(ids), unsigned(count), packs);
}

int CRecordFile::beginTransaction() { return drfBeginTransaction(&m_file); }
int CRecordFile::endTransaction() { return drfEndTransaction(&m_file); }

int CRecordFile::isTransactionPending(int* pending) {
  return drfIsTransactionPending(&m_file, reinterpret_cast<u32*>(pending));
}

int CRecordFile::countRecords(int* count) {
  if (!checkState()) return 0;
  *count = int(drfGetRecordCount(&m_file));
  return 1;
}

int CRecordFile::getFirstRecord(int* id, int* length) {
  return checkState() && drfGetFirstRecord(&m_file, reinterpret_cast<u32*>(id), reinterpret_cast<u32*>(length));
}

// *id goes in as the ID to continue after and comes out as the ID found.
int CRecordFile::getNextRecord(int* id, int* length) {
  return checkState() && drfGetNextRecord(&m_file, reinterpret_cast<u32*>(id), reinterpret_cast<u32*>(length));
}

// The cursor moves on before the record is read, so a record that cannot be read is passed over by
// the next call. When there is no next ID, the cursor stays where it was.
int CRecordFile::readNextByID(unsigned* cursor, IPack** pack, int* id) {
  int length = 0;
  *id = int(*cursor);
  if (!getNextRecord(id, &length)) return 0;
  *cursor = unsigned(*id);
  return getRecord(*id, pack);
}

// In an indexed file the cursor is the last ID returned: with IDs 3 and 7 it goes from 0 to 3 to
// 7. A backup copy has no ID index, so there the layer gives the cursor its own meaning, and a
// value from one kind of file means nothing in the other.
int CRecordFile::getFirstRecordPack(unsigned* cursor, IPack** pack, int* id) {
  if (!m_backupCopy) {
    *cursor = 0;
    return readNextByID(cursor, pack, id);
  }
  return checkState() && drfGetFirstRecordPack(&m_file, cursor, pack, reinterpret_cast<u32*>(id));
}

int CRecordFile::getNextRecordPack(unsigned* cursor, IPack** pack, int* id) {
  if (!m_backupCopy) return readNextByID(cursor, pack, id);
  return checkState() && drfGetNextRecordPack(&m_file, cursor, pack, reinterpret_cast<u32*>(id));
}

int CRecordFile::getIDs(int start, int count, int* ids, int* got) {
  IIntegerIndex* in = nullptr;
  *got = count;
  // *got goes into getKeys as the room in ids and comes back as the number delivered. Without an
  // index it is set to 0, so that no caller reads unfilled entries.
  if (!requireIndex(kdrfRecordIDIndex, &in)) return *got = 0, 0;
  return !comFailed(in->getKeys(start, got, reinterpret_cast<u32*>(ids)));
}

// For an absent ID the position is that of the next greater one: with IDs 3 and 7, asking for 5
// gives exists 0 and position 1.
int CRecordFile::hasID(int id, int* exists, int* indexPosition) {
  // A null position means the caller only asks whether the ID is there.
  u32 key = 0, position = 0;
  int found = 0, unwantedPosition = 0;
  return findGreaterEqual(kdrfRecordIDIndex, u32(id), &found, exists, indexPosition ? indexPosition : &unwantedPosition,
                          &key, &position);
}

int CRecordFile::countFreeBytes(unsigned long long* bytes) {
  if (!checkState()) return 0;
  *bytes = drfNumFreeBytes(&m_file);
  return 1;
}

// Gives the same figure as countFreeBytes, on the view that compaction returns all free bytes, but
// without the state checks.
int CRecordFile::compressionWouldReclaim(unsigned long long* bytes) {
  *bytes = drfNumFreeBytes(&m_file);
  return 1;
}

int CRecordFile::compact(IProgress* progress) {
  CInterfacePtr<IInterrupt> interrupt;
  return checkState() && getIInterrupt(&interrupt) && drfCompactRecordFile(&m_file, interrupt, progress);
}

int CRecordFile::repair(IProgress* progress) {
  if (m_removed) return uerNoError(kdbeErrLogicalFileRemoved);
  if (!m_logicalFile) return uerNoError(kdbeErrNoLogicalFile);
  // From here checkState turns record operations away, including any made from a progress
  // callback. The index services the layer calls back, such as resetIndex and addEntry, do not use
  // checkState and so still work while the repair rebuilds.
  m_repairing = 1;
  CInterfacePtr<IInterrupt> interrupt;
  const int result = getIInterrupt(&interrupt) && drfRepairRecordFile(&m_file, interrupt, progress);
  // Cleared on failure too; otherwise the file would refuse record operations from then on.
  m_repairing = 0;
  return result;
}

int CRecordFile::backupTo(ILogicalFile* target, IProgress* progress, int* canceled) {
  CInterfacePtr<IInterrupt> interrupt;
  return checkState() && getIInterrupt(&interrupt) && drfBackupFile(&m_file, target, interrupt, progress, canceled);
}
