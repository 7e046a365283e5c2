// Opens arbitrary bytes as a catalog file through the physical file, then
// reads, writes and moves bytes in every logical file it lists, opens
// stored record-ID lists of both kinds, sorted-array indexes of the three
// kinds and record files on them, takes a full backup of it, repairs,
// compresses and migrates it, and closes it. Whatever the file holds,
// every step ends with a result, never a crash, a wild read or an endless
// wait. The first byte chooses whether the file is opened writable and
// whether its length is rounded up to whole pages (so that the fuzzer
// reaches files that open); the rest is the file.
//
// File references are objects of OrvanComponents: the fuzzer registers the
// built module (CATALOG_FUZZER_COMPONENTS_MODULE). The file lives in a
// folder of its own, emptied before each input, so that no redo file of one
// input is replayed into the next.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "storage/CPhysicalFile.h"
#include "storage/CRecordFile.h"
#include "CXString.h"
#include "indexes/FileIDList.h"
#include "FuzzFolder.h"
#include "IFileRef.h"
#include "ILogicalFile.h"
#include "indexes/IntegerIndex.h"
#include "indexes/LongIntegerIndex.h"
#include "indexes/RealIndex.h"
#include "TestPaths.h"
#include "indexes/UnsortedFileIDList.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr size_t kPage = CPhysicalFile::kPageSize;
// Logical files and pages read per input, so that one input stays quick.
constexpr int kMostLogicalFiles = 8;
constexpr unsigned kMostPages = 16;

const std::filesystem::path& folder() {
  static const std::filesystem::path path = newFuzzFolder(fuzzTempFolder(), "catalog-fuzz");
  return path;
}

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(CATALOG_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

// Record-ID lists opened on whatever logical file `lf` holds: reads, then
// changes under the write lock.
void exerciseIDLists(CPhysicalFile& file, ILogicalFileMgr* manager, int lf) {
  int ids[64] = {};
  int got = 0, found = 0, position = 0, count = 0;
  int buffer[] = {9, -4, 9, 100000};
  CFileIDList* sorted = new CFileIDList;
  if (sorted->open(manager, lf) && file.writeLock()) {
    sorted->countIDs(&count);
    sorted->getIDs(count / 2, 64, ids, &got);
    sorted->hasID(7, &found, &position);
    sorted->mergeBuffer(buffer, 4, kIDBufferUnsorted);
    sorted->beginIntersect();
    sorted->intersectBufferPartial(buffer, 2, kIDBufferSorted);
    sorted->endIntersect(nullptr);
    sorted->removeID(9, &found, &position);
    file.writeUnlock(1, __FILE__, __LINE__);
  }
  sorted->ExternalRelease();
  CUnsortedFileIDList* unsorted = new CUnsortedFileIDList;
  if (unsorted->open(manager, lf) && file.writeLock()) {
    unsorted->countIDs(&count);
    unsorted->hasID(7, &found, &position);
    unsorted->insertID(5, 0);
    unsorted->moveID(0, count);
    unsorted->removeID(0);
    file.writeUnlock(1, __FILE__, __LINE__);
  }
  unsorted->ExternalRelease();
}

// What one kind of sorted-array index adds to the common exercise.
void exerciseKind(CIntegerIndex& index, u32 key) {
  int keys[] = {int(key), 3, -2, 70000};
  CInterfacePtr<IIDList> list;
  if (!comFailed(createMemIDListInstanceFromIDs(keys, 4, &list))) {
    index.addKeysAndSingleValue(list, 11);
    index.deleteKeysAndSingleValue(list, 11);
    index.deleteByKey(key, list);
  }
  index.repair();
  index.checkConsistency();
}
void exerciseKind(CLongIntegerIndex&, u64) {}
void exerciseKind(CRealIndex& index, double) {
  CInterfacePtr<IIndexIterator> iterator;
  if (!index.iterator(&iterator)) return;
  tAnyIndexKey key = {};
  int more = 0, id = 0;
  for (int i = 0; i < 4 && !comFailed(iterator->hasNext(&more)) && more; ++i) iterator->next(&key, &id);
}

// A sorted-array index opened on whatever logical file `lf` holds: finds
// and reads, then changes under the write lock.
template <class Index>
void exerciseIndex(CPhysicalFile& file, ILogicalFileMgr* manager, int lf, typename Index::Key key) {
  Index* index = new Index;
  if (index->open(manager, lf) && file.writeLock()) {
    typename Index::Key keys[64];
    typename Index::Entry entry = {};
    int values[64];
    int count = 0, exact = 0, position = 0, n = 64;
    index->getCount(&count);
    index->findGreaterEqual(key, &exact, &position, &entry);
    index->findLessEqual(key, &exact, &position, &entry);
    index->getKeys(count / 2, &n, keys);
    n = 64;
    index->getValues(0, &n, values);
    index->addEntry(key, 7, &position);
    index->deleteEntry(key, 7, &position);
    exerciseKind(*index, key);
    file.writeUnlock(1, __FILE__, __LINE__);
  }
  index->ExternalRelease();
}

// A record file opened on whatever logical file `lf` holds: reads, a walk,
// then changes, compaction and repair under the write lock.
void exerciseRecordFile(CPhysicalFile& file, ILogicalFileMgr* manager, int lf) {
  CRecordFile* records = new CRecordFile;
  if (records->open(manager, lf) && file.writeLock()) {
    int id = 0, length = 0, count = 0;
    unsigned cursor = 0;
    CInterfacePtr<IPack> pack;
    records->countRecords(&count);
    records->getRecord(1, &pack);
    pack = nullptr;
    records->getFirstRecordPack(&cursor, &pack, &id);
    for (int step = 0; step < 16 && records->getNextRecord(&id, &length) && id; ++step) {
    }
    records->deleteRecord(id ? id : 1);
    if (!comFailed(createRecPackInstance(&pack)) && !comFailed(pack->putLong(1, 2))) records->addRecord(77, pack);
    records->compact(nullptr);
    records->repair(nullptr);
    records->getRecord(77, &pack);
    file.writeUnlock(1, __FILE__, __LINE__);
  }
  records->ExternalRelease();
}

void exercise(CPhysicalFile& file) {
  CInterfacePtr<ILogicalFileMgr> manager;
  fuzzCheck(!comFailed(file.ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&manager))));
  int count = 0;
  file.countLogicalFiles(&count);
  for (int lf = 1; lf < count && lf <= kMostLogicalFiles; ++lf) {
    CInterfacePtr<ILogicalFile> logical;
    if (!file.get(lf, &logical)) continue;
    exerciseIDLists(file, manager, lf);
    exerciseIndex<CIntegerIndex>(file, manager, lf, 0x80000005u);
    exerciseIndex<CLongIntegerIndex>(file, manager, lf, 5);
    exerciseIndex<CRealIndex>(file, manager, lf, 2.5);
    exerciseRecordFile(file, manager, lf);
    unsigned pages = 0;
    if (comFailed(logical->getSize(&pages))) continue;
    std::string bytes(kPage, '\0');
    for (unsigned page = 0; page < pages && page < kMostPages; ++page) {
      logical->readBytes(reinterpret_cast<unsigned char*>(bytes.data()), (unsigned long long)page * kPage, int(kPage));
    }
    if (!file.writeLock()) continue;
    const int written = !comFailed(logical->writeBytes(reinterpret_cast<const unsigned char*>("fuzz"), 100, 4)) &&
                        !comFailed(logical->copyBytes(0, kPage + 7, 5000));
    file.writeUnlock(written, __FILE__, __LINE__);
  }
}

// A full backup into the fuzzer's folder, then the maintenance of the
// file's page layout.
void maintain(CPhysicalFile& file) {
  const std::filesystem::path imagePath = folder() / "Image.vkf";
  CInterfacePtr<IFileRef> image;
  const CXString text(imagePath.c_str());
  fuzzCheck(!comFailed(createFileRefInstance(&image)) && !comFailed(image->setNativePath(&text)));
  if (!comFailed(image->createFile()) && file.startFullBackup(image, nullptr)) file.finishFullBackup(image, nullptr);
  file.repair();
  file.compress();
  file.migrate();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size < 1) return 0;
  const bool writable = data[0] & 1, wholePages = data[0] & 2;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (wholePages) bytes.resize((bytes.size() + kPage - 1) / kPage * kPage, '\0');

  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder(), ignored)) {
    std::filesystem::remove(entry.path(), ignored);
  }
  const std::filesystem::path path = folder() / "Fuzzed.vkf";
  std::ofstream(path, std::ios::binary) << bytes;
  chmod(path.c_str(), writable ? 0644 : 0444);

  CInterfacePtr<IFileRef> reference;
  const CXString text(path.c_str());
  fuzzCheck(!comFailed(createFileRefInstance(&reference)) && !comFailed(reference->setNativePath(&text)));
  CPhysicalFile* file = new CPhysicalFile();
  int needsRepair = 0;
  if (file->open(reference, &needsRepair)) {
    exercise(*file);
    maintain(*file);
    file->doIdle(nullptr);
    file->close(needsRepair);
  }
  file->ExternalRelease();
  uerResetError();
  return 0;
}
