// The stand-in integer index (IntegerIndexStandIn.h). Relies on the logical
// files of the physical file (ILogicalFile.h).

#include "IntegerIndexStandIn.h"

#include <algorithm>

#include "ModuleIdentity.h"
#include "VlDBEngineErrors.h"
#include "uerErrors.h"

// Keeps an integer index as a sorted array of key and record ID pairs in memory and writes the
// whole array to its logical file when an entry is added or removed. Calls on the interface part
// are forwarded to the methods below, or refused with kcomNotImplemented. Lookups work on the
// array alone, so initialRead or initialWrite has to set it up first. The binary searches depend
// on the order that addEntry preserves.
ORVAN_BEGIN_INTERFACE_MAP(CIntegerIndexStandIn, COrvanTarget)
ORVAN_INTERFACE_PART(CIntegerIndexStandIn, IID_IIntegerIndex, IIntegerIndex)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CIntegerIndexStandIn, IIntegerIndex)

// The operations that record files do not call.
#define STANDIN_NOT_PROVIDED(name, parameters) \
  tResultCode CIntegerIndexStandIn::XIIntegerIndex::name parameters { return kcomNotImplemented; }

#define STANDIN_FORWARD(name, parameters, arguments)                  \
  tResultCode CIntegerIndexStandIn::XIIntegerIndex::name parameters { \
    ORVAN_METHOD_PROLOGUE(CIntegerIndexStandIn, IIntegerIndex);       \
    return comResultOf(pThis->name arguments);                        \
  }
STANDIN_FORWARD(open, (ILogicalFileMgr * manager, int lf), (manager, lf))
STANDIN_FORWARD(resetFile, (), ())
STANDIN_FORWARD(create, (ILogicalFileMgr * manager, int* lf), (manager, lf))
STANDIN_FORWARD(remove, (), ())
STANDIN_FORWARD(getILogicalFile, (ILogicalFile * *file), (file))
STANDIN_FORWARD(getCount, (int* count), (count))
STANDIN_FORWARD(findGreaterEqual, (u32 key, int* exact, int* position, tIntegerIndexEntry* entry),
                (key, exact, position, entry))
STANDIN_FORWARD(getKeys, (int first, int* count, u32* keys), (first, count, keys))
STANDIN_FORWARD(getValues, (int first, int* count, int* recordIDs), (first, count, recordIDs))
STANDIN_FORWARD(addEntry, (u32 key, int recordID, int* position), (key, recordID, position))
STANDIN_FORWARD(deleteEntry, (u32 key, int recordID, int* position), (key, recordID, position))
#undef STANDIN_FORWARD
STANDIN_NOT_PROVIDED(setCompareUnsigned, (int))
STANDIN_NOT_PROVIDED(getSize, (u64*))
STANDIN_NOT_PROVIDED(findLessEqual, (u32, int*, int*, tIntegerIndexEntry*))
STANDIN_NOT_PROVIDED(findEntry, (u32, int, int*))
STANDIN_NOT_PROVIDED(partialCopy, (IIDList*, IIntegerIndex*))
STANDIN_NOT_PROVIDED(appendEntries, (const tIntegerIndexEntry*, int))
STANDIN_NOT_PROVIDED(copyTo, (IIntegerIndex*))
STANDIN_NOT_PROVIDED(copyFrom, (IIntegerIndex*))
STANDIN_NOT_PROVIDED(deleteByKey, (u32, IIDList*))
STANDIN_NOT_PROVIDED(deleteKeysAndSingleValue, (IIDList*, int))
STANDIN_NOT_PROVIDED(addKeysAndSingleValue, (IIDList*, int))
STANDIN_NOT_PROVIDED(repair, ())
STANDIN_NOT_PROVIDED(checkConsistency, ())
STANDIN_NOT_PROVIDED(enumerate, (tIntegerIndexEnumProc, void*))
STANDIN_NOT_PROVIDED(iterator, (IIndexIterator**))
#undef STANDIN_NOT_PROVIDED

CIntegerIndexStandIn::CIntegerIndexStandIn() { increaseModuleUsage(__FILE__, __LINE__); }
CIntegerIndexStandIn::~CIntegerIndexStandIn() { decreaseModuleUsage(__FILE__, __LINE__); }

void CIntegerIndexStandIn::OnFinalRelease() {
  // The file is let go while the object is still whole; the base call comes last because it may
  // end the object.
  unbind();
  COrvanTarget::OnFinalRelease();
}

int CIntegerIndexStandIn::requireFile() const {
  // Removal is tested first, so a removed index reports that even when it has no file pointer any
  // more.
  if (m_removed) return uerNoError(kdbeErrLogicalFileRemoved);
  return m_logicalFile ? 1 : uerNoError(kdbeErrNoLogicalFile);
}

// The file holds a 4-byte count at offset 0 and the pairs from offset 4, exactly as they lie in
// memory, so the layout of tPair is part of the format. With 8-byte pairs, three entries take 4 +
// 24 = 28 bytes. An empty index writes just the count, which decides how much is read back.
int CIntegerIndexStandIn::store() {
  const u32 count = u32(m_pairs.size());
  return !comFailed(m_logicalFile->writeBytes(reinterpret_cast<const unsigned char*>(&count), 0, 4)) &&
         (m_pairs.empty() ||
          !comFailed(m_logicalFile->writeBytes(reinterpret_cast<const unsigned char*>(m_pairs.data()), 4,
                                               int(m_pairs.size() * sizeof(tPair)))));
}

int CIntegerIndexStandIn::initialWrite() {
  if (!m_logicalFile) return uerNoError(kdbeErrNoLogicalFile);
  m_pairs.clear();
  return store();
}

int CIntegerIndexStandIn::initialRead() {
  u32 count = 0;
  unsigned pages = 0;
  if (comFailed(m_logicalFile->readBytes(reinterpret_cast<unsigned char*>(&count), 0, 4)) ||
      comFailed(m_logicalFile->getSize(&pages))) {
    return 0;
  }
  // The count is checked against the file's size before it sizes the array, so a damaged count
  // cannot cause a huge allocation. With 8-byte pairs and one page of 4096 bytes, 511 pairs pass
  // (4092) and 512 fail (4100). The 64-bit arithmetic matters: in 32 bits, 0x20000000 * 8 would
  // wrap to 0 and pass.
  if (u64(count) * sizeof(tPair) + 4 > u64(pages) * u64(m_pageSize)) {
    return uerNoError(isTempFile() ? kdbeErrTempFileDamaged : kdbeErrDamaged);
  }
  m_pairs.resize(count);
  // The pairs are not sorted after reading; their order is the one store wrote.
  return count == 0 || !comFailed(m_logicalFile->readBytes(reinterpret_cast<unsigned char*>(m_pairs.data()), 4,
                                                           int(count * sizeof(tPair))));
}

int CIntegerIndexStandIn::getCount(int* count) {
  if (!requireFile()) return 0;
  *count = int(m_pairs.size());
  return 1;
}

int CIntegerIndexStandIn::findGreaterEqual(u32 key, int* exact, int* position, tIntegerIndexEntry* entry) {
  if (!requireFile()) return 0;
  // The smallest int as the value puts the search before every record ID of the key. With (5,2),
  // (5,9), (8,1), key 5 gives position 0 and exact 1; key 6 gives position 2 and exact 0.
  const auto at = std::lower_bound(m_pairs.begin(), m_pairs.end(), tPair{key, int(0x80000000u)});
  const bool found = at != m_pairs.end();
  if (exact) *exact = found && at->key == key;
  if (position) *position = int(at - m_pairs.begin());
  // Past the last pair the position equals the count and entry is left unwritten, though the call
  // succeeds.
  if (entry && found) *entry = tIntegerIndexEntry{at->key, at->value};
  return 1;
}

int CIntegerIndexStandIn::clip(int first, int* count) const {
  if (!requireFile()) return 0;
  if (first < 0) return uerNoError(kdbeErrOutOfRange);
  // A start beyond the end is no error but yields a count of 0. With 10 pairs, first 7 and a count
  // of 5 give 3; first 12 gives 0. The signed type is needed, as 10 - 12 would wrap in size_t.
  const long long available = std::max(0ll, static_cast<long long>(m_pairs.size()) - first);
  *count = int(std::clamp<long long>(*count, 0, available));
  return 1;
}

int CIntegerIndexStandIn::getKeys(int first, int* count, u32* keys) {
  if (!clip(first, count)) return 0;
  // The buffer needs room for the clipped count only, which never exceeds a non-negative request.
  for (int i = 0; i < *count; ++i) keys[i] = m_pairs[size_t(first + i)].key;
  return 1;
}

int CIntegerIndexStandIn::getValues(int first, int* count, int* recordIDs) {
  if (!clip(first, count)) return 0;
  // Record IDs line up with the keys that getKeys returns for the same range, as long as the index
  // is unchanged between the calls.
  for (int i = 0; i < *count; ++i) recordIDs[i] = m_pairs[size_t(first + i)].value;
  return 1;
}

int CIntegerIndexStandIn::addEntry(u32 key, int recordID, int* position) {
  // Set before any check, so that every failure leaves -1.
  if (position) *position = -1;
  if (!requireFile()) return 0;
  const tPair pair{key, recordID};
  const auto at = std::lower_bound(m_pairs.begin(), m_pairs.end(), pair);
  // The position is taken before the insertion, which invalidates the iterator.
  const int index = int(at - m_pairs.begin());
  // A pair already present is neither doubled nor written again; its position is returned with
  // success. The same key with another record ID is a separate entry.
  if (at == m_pairs.end() || at->key != key || at->value != recordID) {
    m_pairs.insert(at, pair);
    if (!store()) return 0;
  }
  if (position) *position = index;
  return 1;
}

int CIntegerIndexStandIn::deleteEntry(u32 key, int recordID, int* position) {
  if (position) *position = -1;
  if (!requireFile()) return 0;
  const auto at = std::lower_bound(m_pairs.begin(), m_pairs.end(), tPair{key, recordID});
  // Deleting a pair that is not there succeeds without writing the file, and the position stays
  // -1.
  if (at == m_pairs.end() || at->key != key || at->value != recordID) return 1;
  // This is where the pair stood before its removal; it has to be computed before erase
  // invalidates the iterator.
  if (position) *position = int(at - m_pairs.begin());
  m_pairs.erase(at);
  return store();
}
