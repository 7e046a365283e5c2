// The conversion of a record table to its catalog's current format, the
// copy of another table's records, the clone of its definitions and the
// first hand-over of every record to a newly started mirror (VleTable.h).
// All run under the catalog's write lock, held by the caller.

#include <string>

#include "CVelmora7DB.h"
#include "DBMirrorManager.h"
#include "common/EngineEvents.h"
#include "common/EngineStrings.h"
#include "schema/MasterTableSpecialFields.h"
#include "database/MirrorTextFilter.h"
#include "ModuleIdentity.h"
#include "schema/RecordPassProgress.h"
#include "tables/VleTable.h"
#include "comsComponentsFactory.h"
#include "uscProgress.h"

namespace {

// Catalogs written by the releases whose records need converting.
constexpr unsigned kRelease70Version = 12;
constexpr unsigned kRelease81Version = 15;
// A copy gives up at this many failed adds in a row.
constexpr int kCopyFailuresTolerated = 2;
// Initial mirroring advances its progress once per this many records.
constexpr unsigned kMirroredPerStep = 50;

}  // namespace

// ---- Migration

int CVleTable::migrate_alreadyLocked(IProgress* progress) {
  int migrated = 1;
  if (m_version == kRelease70Version) {
    migrated = migrate_alreadyLocked(&CVleTable::migrateFrom_7_0_alreadyLocked, progress);
  } else if (m_version == kRelease81Version) {
    CInterfacePtr<IStringIndex> view;
    migrated = checkState() && logicalFilesOpen() && m_recordFiles->getViewPermissionIndexFile(&view) &&
               !comFailed(view->resetFile()) &&
               migrate_alreadyLocked(&CVleTable::migrateFrom_8_1_alreadyLocked, progress);
  }
  return migrated && !comFailed(m_files->getDBVersion(&m_version, nullptr));
}

int CVleTable::migrate_alreadyLocked(tRecordMigrationStep step, IProgress* progress) {
  if (!checkState() || !logicalFilesOpen()) return 0;
  CStdPtrVector<CIndexFile*> toFill;
  if (!m_indexFiles->migrate(&toFill)) return 0;
  if (toFill.size() == 0 && !step) return 1;
  CInterfacePtr<IInterrupt> stop;
  CInterfacePtr<IRecordFile> records;
  if (!interrupt(&stop) || !standardRecordFile(&records) || comFailed(records->beginTransaction())) return 0;
  int count = 0;
  int converted = !comFailed(records->countRecords(&count));
  if (converted) {
    if (progress) {
      progress->setString(dbeModuleString(kdbeStrConvertingRecords));
      progress->setMaxValue(unsigned(count));
      progress->setValue(0);
    }
    m_reIndexingSource.notifyReIndexingStarted();
    converted = migrateRecords(records, count, toFill, step, stop, progress);
    m_reIndexingSource.notifyReIndexingFinished();
  }
  const int ended = !comFailed(records->endTransaction());
  return converted && ended;
}

int CVleTable::migrateRecords(IRecordFile* records, int count, CStdPtrVector<CIndexFile*>& toFill,
                              tRecordMigrationStep step, IInterrupt* stop, IProgress* progress) {
  CRecordPassProgress pass(progress, true);
  for (int position = 0; position < count; ++position) {
    int id = 0, got = 0;
    if (comFailed(stop->checkNotInterrupted()) || comFailed(records->getIDs(position, 1, &id, &got))) return 0;
    if (got == 1 && !migrateRecord(records, id, toFill, step)) return 0;
    if (!pass.recordDone()) return 1;
  }
  pass.finish();
  return 1;
}

int CVleTable::migrateRecord(IRecordFile* records, int id, CStdPtrVector<CIndexFile*>& toFill,
                             tRecordMigrationStep step) {
  CInterfacePtr<IPack> pack;
  CInterfacePtr<IRecord> record;
  if (comFailed(createRecordInstance(&record)) || comFailed(records->getRecord(id, &pack)) ||
      comFailed(record->putDataPack(pack)) || !getAssignedCategories(record, id) || comFailed(record->setID(id))) {
    return 0;
  }
  for (unsigned index = 0; index < unsigned(toFill.size()); ++index) {
    CInterfacePtr<CIndexFile> file;
    if (!toFill.get(index, &file) || !m_indexFiles->addRecord(record, file, static_cast<IPack**>(nullptr))) return 0;
  }
  if (step && !(this->*step)(records, record, id)) return 0;
  m_reIndexingSource.notifyRecordReIndexed(id, record);
  return 1;
}

int CVleTable::migrateFrom_7_0_alreadyLocked(IRecordFile* records, IRecord* record, int id) {
  CInterfacePtr<IPack> permissions, pack;
  if (!getPermissionsPackFromRecord(record, &permissions)) return 0;
  if (!permissions) return 1;
  CPermissions set;
  int changed = 0;
  if (!set.initialize(CXString(), permissions) ||
      !CVelmora7DB::upgradePermissionStrings(tableName() == kCategoriesTable, set, &changed)) {
    return 0;
  }
  if (!changed) return 1;
  return putPermissionsPackToRecord(record, set.peekIPermissionsPack()) && !comFailed(record->getDataPack(&pack)) &&
         !comFailed(records->updateRecord(id, pack));
}

int CVleTable::migrateFrom_8_1_alreadyLocked(IRecordFile*, IRecord* record, int id) {
  return addViewPermissionIndex(record, id);
}

// ---- Copy and clone

int CVleTable::copyFrom_alreadyLocked(ITablePrivate* source, IProgress* progress, int* canceled) {
  if (canceled) *canceled = 0;
  unsigned existing = 0;
  if (!countRecords_alreadyLocked(-2, &existing)) return 0;
  if (existing) {
    CXString name = tableName();
    return uerNoErrorParam(kdbeErrTableNotEmpty, &name);
  }
  CInterfacePtr<ITableBrowsing> browsing;
  unsigned count = 0;
  if (!source || comFailed(source->QueryInterface(IID_ITableBrowsing, reinterpret_cast<void**>(&browsing))) ||
      !browsing) {
    return uerNoError(kdbeErrNoInterface);
  }
  if (comFailed(source->countRecords_alreadyLocked(-2, &count))) return 0;
  unsigned cursor = 0;
  int failures = 0, stopped = 0;
  for (unsigned index = 0; index < count && !stopped; ++index) {
    CInterfacePtr<IRecord> record;
    if (readSourceRecord(browsing, index == 0, &cursor, &record) && !copyRecord(record, &failures)) return 0;
    if (progress) {
      progress->addValue(1);
      progress->getCanceled(&stopped);
    }
  }
  if (canceled) *canceled = stopped;
  return 1;
}

int CVleTable::readSourceRecord(ITableBrowsing* source, int first, unsigned* cursor, IRecord** record) {
  // A record that cannot be read is skipped without a word.
  CuerSilentScope silent;
  const tResultCode read = first ? source->getFirstRecord(cursor, record) : source->getNextRecord(cursor, record);
  return !comFailed(read) && *record;
}

int CVleTable::copyRecord(IRecord* record, int* failures) {
  int id = 0;
  if (!comFailed(record->getID(&id)) && addRecord(record, id, 0)) {
    *failures = 0;
    return 1;
  }
  CXString message = dbeModuleString(kdbeStrRecordNotCopied) + " (" + tableName() + ", " +
                     CXString(std::to_string(id).c_str()) + ")";
  if (++*failures <= kCopyFailuresTolerated) {
    dbeReportFailedWrite(message);
    uerResetError();
    return 1;
  }
  dbeReportFailedWrite(message + "..." + dbeModuleString(kdbeStrCopyStopped));
  return 0;
}

int CVleTable::cloneFrom_alreadyLocked(ITablePrivate* source) {
  if (!m_indexFiles) return uerNoError(kdbeErrOutOfRange);
  return CCommonTable::cloneFrom_alreadyLocked(source) && m_indexFiles->load(nullptr);
}

int CVleTable::getCopyProgressTotal_alreadyLocked(unsigned* total) {
  *total = 0;
  return countRecords_alreadyLocked(-2, total);
}

// ---- Initial mirroring

int CVleTable::performInitialMirroring() {
  _GUID mirror;
  if (!m_database || !m_database->useMirroring(&mirror)) return 1;
  CInterfacePtr<IProgress> progress;
  uscGetCurrentProgress(&progress);
  CDBMirrorManager* const manager = CDBMirrorManager::getInstance();
  CInterfacePtr<IRecordFile> records;
  int count = 0;
  if (!checkState() || !logicalFilesOpen() || !standardRecordFile(&records) ||
      comFailed(records->countRecords(&count))) {
    return 0;
  }
  const unsigned steps = unsigned(count) / kMirroredPerStep;
  if (progress) {
    const int categories = tableName() == kCategoriesTable;
    progress->setString(dbeModuleString(categories ? kdbeStrMirroringCategories : kdbeStrMirroringRecords));
    progress->setValue(0);
    progress->setMaxValue(steps);
  }
  unsigned cursor = 0;
  for (int index = 0; index < count; ++index) {
    CInterfacePtr<IPack> pack, filtered;
    int id = 0;
    const tResultCode read = index == 0 ? records->getFirstRecordPack(&cursor, &pack, &id)
                                        : records->getNextRecordPack(&cursor, &pack, &id);
    if (comFailed(read) || !copyRecordPackForMirror(pack, &filtered) ||
        !manager->addTableEntry(mirror, kMirrorRecord, tableName(), id, filtered)) {
      return 0;
    }
    if (progress && index > 0 && unsigned(index) % kMirroredPerStep == 0) progress->addValue(1);
  }
  if (progress) progress->setValue(steps);
  return 1;
}
