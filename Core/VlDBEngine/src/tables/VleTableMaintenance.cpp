// The maintenance of a record table's files (VleTable.h): compression and
// repair of the record file, the rebuild of every index and the rebuild of
// one field's indexes aside. Each pass runs under the caller's write lock
// with its busy flag set; long passes poll the catalog file's interrupt
// once per record and report progress at most every half second.
//
// A pass that its progress object cancels is no success: the caller learns
// it through the canceled flag and the failure kdbeErrCanceled. What the
// full rebuild did before the cancel is committed (its indexes are partly
// rebuilt); a canceled field rebuild commits nothing.

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

#include "common/EngineStrings.h"
#include "ModuleIdentity.h"
#include "schema/RecordPassProgress.h"
#include "tables/VleTable.h"
#include "comsComponentsFactory.h"

namespace {

// Sets a busy flag for the length of a pass.
class CBusyFlag {
 public:
  explicit CBusyFlag(int& flag) : m_flag(flag) { m_flag = 1; }
  ~CBusyFlag() { m_flag = 0; }
  CBusyFlag(const CBusyFlag&) = delete;
  CBusyFlag& operator=(const CBusyFlag&) = delete;

 private:
  int& m_flag;
};

// Runs `work` inside a transaction of the record file. The transaction is
// ended whatever the work's outcome, so that a failed pass leaves no
// transaction open; the result is the work's and the end's.
template <class Work>
int inTransaction(IRecordFile* records, Work&& work) {
  if (comFailed(records->beginTransaction())) return 0;
  const int worked = work();
  const int ended = !comFailed(records->endTransaction());
  return worked && ended;
}

}  // namespace

// ---- Compression and repair

int CVleTable::compress_alreadyLocked(IProgress* progress, int* canceled) {
  if (!checkState()) return 0;
  CBusyFlag busy(m_compressing);
  CInterfacePtr<IRecordFile> records;
  if (!logicalFilesOpen() || !standardRecordFile(&records)) return 0;
  const int compacted = inTransaction(records, [&] { return !comFailed(records->compact(progress)); });
  if (compacted && progress && canceled) progress->getCanceled(canceled);
  return compacted;
}

int CVleTable::compressionWouldReclaim_alreadyLocked(u64* bytes) {
  *bytes = 0;
  CInterfacePtr<IRecordFile> records;
  unsigned long long reclaimed = 0;
  if (!logicalFilesOpen() || !standardRecordFile(&records) || comFailed(records->compressionWouldReclaim(&reclaimed))) {
    return 0;
  }
  *bytes = reclaimed;
  return 1;
}

int CVleTable::repair_alreadyLocked(IProgress* progress, int* canceled) {
  if (!checkState()) return 0;
  int repaired = 0;
  {
    CBusyFlag busy(m_repairing);
    CInterfacePtr<IRecordFile> records;
    repaired = logicalFilesOpen() && standardRecordFile(&records) &&
               inTransaction(records, [&] { return !comFailed(records->repair(progress)); });
  }
  if (repaired && progress && canceled) progress->getCanceled(canceled);
  // What the repair changed may contradict what was read before it.
  m_userAndRoleKeysValid = 0;
  clearFieldDefinitionCache();
  return repaired;
}

// ---- Reading a record to index

int CVleTable::readRecordForIndexing(IRecordFile* records, int id, const tStringEnumValues& valid, IRecord** record) {
  CInterfacePtr<IPack> pack;
  CInterfacePtr<IRecord> made;
  int changed = 0;
  if (comFailed(records->getRecord(id, &pack)) || !removeInvalidStringEnumValues(pack, id, valid, &changed) ||
      (changed && comFailed(records->updateRecord(id, pack))) || comFailed(createRecordInstance(&made)) ||
      comFailed(made->putDataPack(pack)) || comFailed(made->setID(id))) {
    return 0;
  }
  *record = made.detach();
  return 1;
}

// ---- Rebuild of every index

int CVleTable::rebuildIndices_alreadyLocked(IProgress* progress, int* canceled) {
  if (canceled) *canceled = 0;
  if (!checkState() || !logicalFilesOpen()) return 0;
  CBusyFlag busy(m_rebuildingIndices);
  CInterfacePtr<IInterrupt> stop;
  tStringEnumValues valid;
  CInterfacePtr<IRecordFile> records;
  if (!interrupt(&stop) || !m_indexFiles->resetAllIndices() || !getValidStringEnumValues(&valid) ||
      !standardRecordFile(&records) || comFailed(records->beginTransaction())) {
    return 0;
  }
  CRecordPassProgress pass(progress, canceled != nullptr);
  const int indexed = reIndexAll(records, stop, valid, &pass);
  if (indexed) m_reIndexingSource.notifyReIndexingFinished();
  const int ended = !comFailed(records->endTransaction());
  if (!indexed || !ended) return 0;
  if (!pass.canceled()) return 1;
  *canceled = 1;
  return uerNoError(kdbeErrCanceled);
}

int CVleTable::reIndexAll(IRecordFile* records, IInterrupt* stop, const tStringEnumValues& valid,
                          CRecordPassProgress* pass) {
  int count = 0;
  if (comFailed(records->countRecords(&count))) return 0;
  m_reIndexingSource.notifyReIndexingStarted();
  for (int position = 0; position < count; ++position) {
    int id = 0, got = 0;
    if (comFailed(stop->checkNotInterrupted()) || comFailed(records->getIDs(position, 1, &id, &got))) return 0;
    if (got == 1) {
      CInterfacePtr<IRecord> record;
      if (!readRecordForIndexing(records, id, valid, &record) || !getAssignedCategories(record, id) ||
          !m_indexFiles->addRecord(record, static_cast<IPack**>(nullptr)) || !addViewPermissionIndex(record, id)) {
        return 0;
      }
      m_reIndexingSource.notifyRecordReIndexed(id, record);
    }
    if (!pass->recordDone()) return 1;
  }
  pass->finish();
  return 1;
}

// ---- Rebuild of one field's indexes

int CVleTable::rebuildFieldIndex(unsigned fieldID, int newField, IProgress* progress, int progressArgument) {
  if (!writeLock()) return 0;
  const int rebuilt = rebuildFieldIndex_alreadyLocked(fieldID, newField, progress, progressArgument);
  return writeUnlock(rebuilt, __FILE__, __LINE__) && rebuilt;
}

int CVleTable::rebuildFieldIndex_alreadyLocked(unsigned fieldID, int newField, IProgress* progress,
                                               int progressArgument) {
  if (progress) {
    CXString title, message;
    title.loadRsrc(getModuleRsrcFile(), kdbeStrRebuildingFieldIndex, 0);
    message.loadRsrc(getModuleRsrcFile(), kdbeStrIndexingRecords, 0);
    progress->init(title, progressArgument, 1);
    progress->setString(message);
  }
  if (!checkState()) return 0;
  if (fieldID == kReservedField) return uerNoError(kdbeErrOutOfRange);
  CInterfacePtr<IInterrupt> stop;
  unsigned flags = 0;
  if (!logicalFilesOpen() || !m_indexFiles->removeObsoleteIndexFiles() || !interrupt(&stop) ||
      comFailed(masterTable()->getSimpleIndexing(tableName(), fieldID, &flags))) {
    return 0;
  }
  if (flags == 0) return 1;
  CInterfacePtr<IRecordFile> records;
  CTempIndex* made = nullptr;
  if (!standardRecordFile(&records) || !m_indexFiles->getTempIndex(fieldID, &made)) return 0;
  std::unique_ptr<CTempIndex> temp(made);
  std::deque<int> pending;
  const int rebuilt = (newField || readPending(records, progress, &pending)) &&
                      indexPending(records, temp.get(), &pending, stop, fieldID, progress);
  m_fieldRebuildIndex = nullptr;
  m_fieldRebuildPending = nullptr;
  return rebuilt;
}

int CVleTable::readPending(IRecordFile* records, IProgress* progress, std::deque<int>* pending) {
  int count = 0;
  if (comFailed(records->countRecords(&count))) return 0;
  if (progress) progress->setMaxValue(unsigned(count));
  std::vector<int> ids(count);
  int got = 0;
  if (count && comFailed(records->getIDs(0, count, ids.data(), &got))) return 0;
  pending->assign(ids.begin(), ids.begin() + std::clamp(got, 0, count));
  return 1;
}

int CVleTable::indexPending(IRecordFile* records, CTempIndex* temp, std::deque<int>* pending, IInterrupt* stop,
                            unsigned fieldID, IProgress* progress) {
  // While the field's index is built aside, record changes reach it too.
  m_fieldRebuildIndex = temp;
  m_fieldRebuildPending = pending;
  tStringEnumValues valid;
  if (!validValuesOfField(fieldID, &valid)) return 0;
  CRecordPassProgress pass(progress, true);
  while (!pending->empty()) {
    const int id = pending->front();
    CInterfacePtr<IRecord> record;
    if (comFailed(stop->checkNotInterrupted()) || !readRecordForIndexing(records, id, valid, &record) ||
        !m_indexFiles->addRecord(record, temp) ||
        (fieldID == kPermissionsField && !addViewPermissionIndex(record, id))) {
      return 0;
    }
    pending->pop_front();
    if (!pass.recordDone()) return uerNoError(kdbeErrCanceled);
  }
  pass.finish();
  return inTransaction(records, [&] { return m_indexFiles->commitTempIndex(temp); });
}

// Only the field's own list is read: the rebuild checks no other field's
// values.
int CVleTable::validValuesOfField(unsigned fieldID, tStringEnumValues* valid) {
  tFieldType type;
  IMasterTable* const master = masterTable();
  if (!master) return checkOpen();
  return ok(master->getField(tableName(), fieldID, nullptr, &type)) && addValidStringEnumValues(fieldID, type, valid);
}
