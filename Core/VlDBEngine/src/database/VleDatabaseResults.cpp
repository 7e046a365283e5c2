// The catalog database object's figures and result objects
// (VleDatabaseObject.h): the statistics pack and switch, memory and disk
// usage, record browsers, collections, the multi-sorter and the category
// search.

#include <new>

#include "CMultiSorter.h"
#include "common/ResultFlags.h"
#include "storage/CTempFile.h"
#include "schema/CategoryTree.h"
#include "schema/DBMasterTable.h"
#include "FourCharCode.h"
#include "IFileRef.h"
#include "IPack.h"
#include "ISessionContext.h"
#include "tables/RecordBrowser.h"
#include "schema/TableList.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleCollection.h"
#include "database/VleDatabase.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "scSessionContext.h"
#include "uerErrors.h"

namespace {

// Temporary space asked of the temporary file before the work.
constexpr int kBrowserTempSpace = 0x40000;
constexpr int kCollectionTempSpace = 0x100000;

// The text and number of a format version in the statistics pack.
struct tFormatVersion {
  unsigned version;
  const char* text;
  // Each part of the version takes one byte from the top down: 8.1.1 is 0x08010100, and 7.0 is
  // 0x07000000.
  int number;
};
constexpr tFormatVersion kFormatVersions[] = {{11, "6.0", 0x06000000},
                                              {12, "7.0", 0x07000000},
                                              {14, "8.0", 0x08000000},
                                              {15, "8.1", 0x08010000},
                                              {16, "8.1.1", 0x08010100}};
constexpr tFormatVersion kUnknownFormatVersion = {0, "?", 0};

// A version not in the table, such as 13, gives the text "?" and the number 0 instead of a
// failure, so the statistics pack can still be built. The returned reference is to a constant and
// stays valid.
const tFormatVersion& formatVersion(unsigned version) {
  for (const tFormatVersion& known : kFormatVersions) {
    if (known.version == version) return known;
  }
  return kUnknownFormatVersion;
}

// The calling session's temporary file, made on its first use and bounded
// as a login's; 0 (no error) without a session context.
int sessionTempFile(ITempFile** tempFile, int* failed) {
  // The caller has to tell three outcomes apart: 1 with a file, 0 with *failed at 0 when there is
  // no session, and 0 with *failed at 1 when the session could not supply a file.
  CInterfacePtr<ISessionContext> context;
  CInterfacePtr<IUnknown> shared;
  *failed = 0;
  if (!scGetCurrentSessionContext(&context) || !context) return 0;
  *failed = !ok(context->getTempFile(createSessionTempFile, &shared)) || !shared ||
            !ok(shared->QueryInterface(IID_ITempFile, reinterpret_cast<void**>(tempFile))) || !*tempFile;
  return !*failed || uerNoError(kdbeErrNoInterface);
}

}  // namespace

// ---- Statistics

int CVleDatabaseObject::getStatisticsPack(IPack** statistics) {
  static constexpr unsigned kEngineKey = "Engn"_4cc, kVersionTextKey = "FVer"_4cc, kVersionNumberKey = "FVe#"_4cc,
                            kSizeKey = "CSiz"_4cc, kMaxSizeKey = "MSiz"_4cc;
  unsigned version = 0;
  unsigned long long size = 0;
  CInterfacePtr<IPack> pack;
  if (!checkNotClosedNorMaintenance() || !getDBVersion(&version, nullptr)) return 0;
  const unsigned long long maxSize = CVleDatabase::getMaxDatabaseSize(version);
  if (!ok(m_physicalFile->getFileSize(&size)) || !getDBVersion(&version, nullptr)) return 0;
  const tFormatVersion& format = formatVersion(version);
  // The pack is complete before it is handed over; a failed put releases it and leaves *statistics
  // unwritten.
  if (!ok(createPackInstance(&pack)) || !ok(pack->putGUID(kEngineKey, CLSID_CDBSelector_vle)) ||
      !ok(pack->putString(kVersionTextKey, CXString(format.text))) ||
      !ok(pack->putLong(kVersionNumberKey, format.number)) || !ok(pack->putUInt64(kSizeKey, size)) ||
      !ok(pack->putUInt64(kMaxSizeKey, maxSize))) {
    return 0;
  }
  *statistics = pack.detach();
  return 1;
}

int CVleDatabaseObject::enableStatistics(int enable) {
  if (!checkNotClosedNorMaintenance()) return 0;
  // The value is kept as given, so isStatisticsEnabled returns 2 after a call with 2, whereas
  // setCatalogProperties reduces it to 0 or 1.
  m_statisticsEnabled = enable;
  return 1;
}

int CVleDatabaseObject::isStatisticsEnabled(int* enabled) {
  if (!checkNotClosedNorMaintenance()) return 0;
  *enabled = m_statisticsEnabled;
  return 1;
}

// ---- Usage figures

int CVleDatabaseObject::getMemoryUsage(unsigned* cacheKB, unsigned* fileCacheKB, unsigned* totalKB,
                                       unsigned* largestKB) {
  if (!checkNotClosedNorMaintenance() || !readLock()) return 0;
  CInterfacePtr<IIDList> indexFiles;
  // The physical file needs the IDs of the index files to report its figures, and these come from
  // the master table; without that table the call fails with kdbeErrNoObject.
  const int done = (m_master || uerNoError(kdbeErrNoObject)) && m_master->getIndexFileIDs(&indexFiles) &&
                   ok(m_physicalFile->getMemoryUsage(indexFiles, cacheKB, fileCacheKB, totalKB, largestKB));
  return readUnlock() && done;
}

int CVleDatabaseObject::getDiskUsage(unsigned* reclaimableKB, unsigned* freeKB) {
  if (!checkNotClosedNorMaintenance() || !readLock()) return 0;
  unsigned freeBytes = 0, freeDBSpaceKB = 0;
  int done = (m_path || uerNoError(kdbeErrNoObject)) && ok(m_path->getDiskSpace(&freeBytes)) &&
             ok(m_physicalFile->getFreeDBSpace(&freeDBSpaceKB));
  u64 reclaimable = 0;
  // Without a table list the loop does not run, and the reclaimable figure is then just the free
  // space inside the database.
  const int tables = done && m_tables ? m_tables->getCount() : 0;
  for (int index = 0; done && index < tables; ++index) {
    CInterfacePtr<ITablePrivate> table;
    u64 bytes = 0;
    // Relies on the read lock taken above. The first table that fails ends the loop and fails the
    // whole call.
    done = getIndTable(index, &table) && ok(table->compressionWouldReclaim_alreadyLocked(&bytes));
    // Bytes are summed over all tables and turned into KB once at the end, so remainders are not
    // lost: two tables of 600 bytes give 1200 >> 10 = 1 KB, where shifting each one first would
    // give 0.
    reclaimable += bytes;
  }
  // Both results are written together, so a failed call leaves the caller's variables as they
  // were.
  if (done) {
    *freeKB = freeBytes >> 10;
    *reclaimableKB = freeDBSpaceKB + unsigned(reclaimable >> 10);
  }
  return readUnlock() && done;
}

// ---- Record browsers and collections

int CVleDatabaseObject::createRecordBrowser(IQuery* query, IIDList* ids, IRecordBrowser** browser) {
  if (!checkNotClosedNorMaintenance()) return 0;
  // Tested before the lock is taken, so this return needs no unlock.
  if (!query) return uerNoError(kdbeErrBadArgument);
  if (!readLock()) return 0;
  CXString tableName;
  CInterfacePtr<ITable> table;
  CInterfacePtr<ITableBrowsing> browsing;
  CInterfacePtr<IIDList> found;
  // The query names its table, the search writes the matching IDs to a list in the catalog's
  // temporary file, and the browser is built on that list, the table's browsing interface and the
  // caller's own ID list. Space is checked first so that a shortage shows before the search runs.
  const int done = ok(m_tempFile->checkTempSpace(kBrowserTempSpace)) && ok(query->getTable(&tableName)) &&
                   getTable(tableName, &table) && ok(m_tempFile->createIDListFile(&found)) &&
                   ok(table->search(query, found)) &&
                   ((ok(table->QueryInterface(IID_ITableBrowsing, reinterpret_cast<void**>(&browsing))) && browsing) ||
                    uerNoError(kdbeErrNoInterface)) &&
                   CRecordBrowser::newBrowser(found, browsing, ids, browser);
  return readUnlock() && done;
}

int CVleDatabaseObject::createCollection(IQuery* query, IQuery* liveQuery, IQuery* viewPermissionQuery,
                                         ICollection** collection) {
  if (!readLock()) return 0;
  const int done = createCollection_alreadyLocked(query, liveQuery, viewPermissionQuery, collection);
  return readUnlock() && done;
}

// The caller must hold the catalog's lock, as createCollection does around this call.
int CVleDatabaseObject::createCollection_alreadyLocked(IQuery* query, IQuery* liveQuery, IQuery* viewPermissionQuery,
                                                       ICollection** collection) {
  if (!checkNotClosedNorMaintenance() || !ok(m_tempFile->checkTempSpace(kCollectionTempSpace))) return 0;
  if (!query) return uerNoError(kdbeErrBadArgument);
  CInterfacePtr<ITempFile> tempFile;
  int failed = 0;
  // Without a session the collection uses the catalog's own temporary file. A session that fails
  // to supply one is an error and does not fall back.
  if (!sessionTempFile(&tempFile, &failed)) {
    if (failed) return 0;
    tempFile = m_tempFile;
  }
  CXString tableName;
  CInterfacePtr<ITable> table;
  tByteOrderState byteOrder = kByteOrderHost;
  if (!ok(query->getTable(&tableName)) || !getTable(tableName, &table) ||
      !ok(m_physicalFile->getByteOrderState(&byteOrder))) {
    return 0;
  }
  CVleCollection* const made = new (std::nothrow) CVleCollection(byteOrder);
  if (!made) return uerNoError(kdbeErrOutOfMemory);
  // The caller's reference comes from ExternalQueryInterface and is separate from the one the
  // object was created with. A failure of either step leads to the close below.
  int done = made->initialize(table, query, liveQuery, viewPermissionQuery, tempFile, this) &&
             (ok(made->ExternalQueryInterface(IID_ICollection, reinterpret_cast<void**>(collection))) ||
              uerNoError(kdbeErrNoInterface));
  // A collection that failed half-way leaves the table's and the
  // database's listeners.
  if (!done) {
    // Covers only the clean-up, so that errors raised while closing do not take the place of the
    // one that made the creation fail.
    const CuerSilentScope silent;
    made->close();
  }
  // Gives up the creation reference on both paths. After success the caller's reference keeps the
  // collection alive; after a failure none was handed out, so the object must not be touched from
  // here on, and close has to come before this line.
  made->ExternalRelease();
  return done;
}

// ---- The multi-sorter

int CVleDatabaseObject::createMultiSorter(CMultiSorter** sorter) {
  *sorter = nullptr;
  // The sorter gets a temporary file made for it by createTempFile, not the catalog's m_tempFile.
  // On any failure *sorter stays null.
  CInterfacePtr<IUnknown> file;
  CInterfacePtr<ITempFile> tempFile;
  return createTempFile(&file) &&
         (ok(file->QueryInterface(IID_ITempFile, reinterpret_cast<void**>(&tempFile))) ||
          uerNoError(kdbeErrNoInterface)) &&
         CMultiSorter::newObject(tempFile, sorter);
}

// ---- The category search

int CVleDatabaseObject::findCategoryIDs_alreadyLocked(IQuery* query, unsigned mode, CStdSet<int>* ids) {
  // The flags combine: 0x6 asks for ancestors and descendants. 0x8 has an effect only together
  // with 0x4, since it just selects the value passed to addAllKids_alreadyLocked.
  static constexpr unsigned kWithAncestors = 0x2, kWithDescendants = 0x4, kRelatedAsOriginals = 0x8;
  if (!ids) return uerNoError(kdbeErrNoCategoryTree);
  // Cleared before the remaining checks, so a call that fails in one of them returns an empty set
  // and not the caller's old content.
  ids->clear();
  if (!checkNotClosedNorMaintenance() || !ok(m_tempFile->checkTempSpace(kBrowserTempSpace))) return 0;
  if (!query) return uerNoError(kdbeErrBadArgument);
  if (!m_categoryTree) return uerNoError(kdbeErrCategoryTreeMissing);
  CXString tableName;
  CInterfacePtr<ITable> table;
  CInterfacePtr<IIDList> found;
  int count = 0;
  if (!ok(query->getTable(&tableName)) || !getTable(tableName, &table) || !ok(m_tempFile->createIDListFile(&found)) ||
      !ok(table->search(query, found)) || !ok(found->countIDs(&count))) {
    return 0;
  }
  // Results gather in a set of their own and reach the caller at the very end, so an error in the
  // middle of the loop does not leave a partial answer in ids.
  CStdSet<int> collected;
  for (int index = 0; index < count; ++index) {
    int id = 0, got = 0, original = 0, related = 0;
    CStdVector<int> above;
    // IDs are read one at a time; a list that yields fewer than countIDs promised fails the
    // search.
    if (!ok(found->getIDs(index, 1, &id, &got)) || got != 1) return 0;
    // Ancestors are those of the category found, even when it is related to another one, and the
    // found ID itself is kept too. Without this flag a related category appears only through its
    // original.
    if ((mode & kWithAncestors) && (!collected.add(id) || !m_categoryTree->addAllCategoriesAbove(id, &above))) return 0;
    for (unsigned at = 0; at < above.size(); ++at) {
      int ancestor = 0;
      if (!above.get(at, &ancestor) || !collected.add(ancestor)) return 0;
    }
    if (!m_categoryTree->getOriginalCategory(id, &original, &related)) return 0;
    // If 12 is found and is related to original 5, mode 0 collects 5 alone, while mode 0x2
    // collects 12, the categories above 12, and 5. An unrelated category serves as its own
    // original.
    if (!related) original = id;
    // With the ancestor flag an unrelated ID is added here for the second time, so add has to
    // report success for a value already in the set.
    if (!collected.add(original)) return 0;
    // Descendants are taken from the original, not from the related category that was found.
    if ((mode & kWithDescendants) &&
        !addAllKids_alreadyLocked(original, (mode & kRelatedAsOriginals) ? 2 : 1, &collected)) {
      return 0;
    }
  }
  return ids->addAll(collected);
}
