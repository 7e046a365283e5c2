// The physical file's maintenance: full backups while other threads write
// (the image is the catalog at the start), a second start, failed copies
// and a close during a backup; backup-kind files with their prepared
// logical files; compress and repair, also while other threads recycle the
// cache's buffers.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "storage/CCacheResourceMgr.h"
#include "CXString.h"
#include "storage/CacheEnvironment.h"
#include "database/DatabaseTestSupport.h"
#include "storage/PhysicalFileTestSupport.h"
#include "TestErrors.h"
#include "TestProgress.h"
#include "common/VlDBEngineErrors.h"
#include "oslSystemLog.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kPage = CPhysicalFile::kPageSize;
constexpr size_t kFlagsOffset = 20;

std::string patternOf(size_t length, unsigned seed) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = char((i * 131 + seed * 7 + i / 251) & 0xFF);
  return bytes;
}

class Maintenance : public PhysicalFileTest {
 protected:
  // The whole file as the physical file reads it.
  static std::string wholeFile(CPhysicalFile& file) {
    unsigned long long bytes = 0;
    EXPECT_EQ(1, file.getFileSize(&bytes));
    std::string content(bytes, '\0');
    EXPECT_EQ(1, file.readBytes(content.data(), 0, u32(bytes)));
    return content;
  }
  // Every byte of logical file `lf`.
  std::string logicalBytes(CPhysicalFile& file, int lf) {
    tLogicalFile object = logicalFile(file, lf);
    unsigned pages = 0;
    EXPECT_EQ(kcomSuccess, object->getSize(&pages));
    return readBack(object, 0, int(pages * kPage));
  }
  // A catalog with a logical file of `pages` pages of `seed`'s pattern.
  tPhysicalFile catalogWithData(int pages, unsigned seed, int* lf) {
    tPhysicalFile file = createCatalog();
    writeLocked(*file, newLogicalFile(*file, lf), 0, patternOf(size_t(pages) * kPage, seed));
    EXPECT_EQ(1, file->flush());
    return file;
  }
  tFileRef newDestination(const std::string& name) {
    tFileRef destination = fileRefFor(folder.path(name));
    EXPECT_EQ(kcomSuccess, destination->createFile());
    return destination;
  }
  // What an image of `atStart` must hold: the same bytes, bit 0 of the
  // flags clear.
  static std::string imageOf(std::string atStart) {
    atStart[kFlagsOffset] = char(atStart[kFlagsOffset] & ~CSuperPage::kFlagNeedsRepair);
    return atStart;
  }
};

// ---- Full backup

class FullBackup : public Maintenance, public testing::WithParamInterface<bool> {};

TEST_P(FullBackup, AnImageMadeWhileAnotherThreadWritesIsTheCatalogAtTheStart) {
  int lf = 0;
  tPhysicalFile file = catalogWithData(40, 1, &lf);
  if (GetParam()) {
    ASSERT_EQ(1, file->useJournaling(1));
  }
  // Every write reaches the file at its unlock, so that copy-before-write
  // has work to do.
  file->setFlushImmediatelyAll(1);
  tLogicalFile data = logicalFile(*file, lf);
  TestProgress progress;
  ASSERT_EQ(1, file->startFullBackup(newDestination("Image.vkf"), &progress)) << takeError();
  EXPECT_FALSE(progress.caption.empty());
  const std::string atStart = wholeFile(*file);
  EXPECT_EQ(atStart.size() / kPage, progress.maximum);
  if (!GetParam()) {
    EXPECT_TRUE(atStart[kFlagsOffset] & CSuperPage::kFlagNeedsRepair);
  }

  std::atomic<int> writes{0};
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (unsigned n = 0; !stop; ++n) {
      writeLocked(*file, data, u64(n % 40) * kPage + 1000, "changed " + std::to_string(n));
      // Pages appended after the start are not part of the image.
      if (n % 8 == 0) writeLocked(*file, data, u64(40 + n / 8) * kPage, patternOf(kPage, n));
      ++writes;
    }
  });
  while (writes < 12) std::this_thread::yield();
  EXPECT_EQ(1, file->finishFullBackup(nullptr, &progress)) << takeError();
  stop = true;
  writer.join();
  EXPECT_EQ(0u, file->numberOfPagesAlreadyBackedUp());

  const std::string image = fileBytes(folder.path("Image.vkf"));
  EXPECT_EQ(atStart.size(), image.size());
  EXPECT_TRUE(imageOf(atStart) == image);
  // It opens as a catalog that needs no repair, with the data of the start.
  file.reset();
  tPhysicalFile copy = newFile();
  int needsRepair = -1;
  ASSERT_EQ(1, copy->open(fileRefFor(folder.path("Image.vkf")), &needsRepair)) << takeError();
  EXPECT_EQ(0, needsRepair);
  EXPECT_TRUE(patternOf(40 * kPage, 1) == logicalBytes(*copy, lf));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutJournal, FullBackup, testing::Bool());

TEST_F(Maintenance, ASecondStartFailsWith8061NamingTheCatalogAndLeavesTheFirstRunning) {
  struct tCase {
    const char* name;
    const char* expected;
  };
  for (const tCase& c : {tCase{"Holiday Photos", "Holiday Photos"}, tCase{nullptr, "???"}}) {
    SCOPED_TRACE(c.expected);
    std::filesystem::remove(catalog);
    // The link outlives the file that holds it.
    CTestDatabase database;
    int lf = 0;
    tPhysicalFile file = catalogWithData(5, 2, &lf);
    if (c.name) {
      database.name = c.name;
      file->setIDBMisc(&database);
    }
    ASSERT_EQ(1, file->startFullBackup(newDestination("First.vkf"), nullptr));
    const std::string atStart = wholeFile(*file);
    EXPECT_EQ(0, file->startFullBackup(newDestination("Second.vkf"), nullptr));
    EXPECT_EQ(c.expected, pendingErrorParam());
    EXPECT_EQ(unsigned(kdbeErrBackupRunning), takeError());
    writeLocked(*file, logicalFile(*file, lf), 10, "after the start");
    ASSERT_EQ(1, file->flush());
    EXPECT_EQ(1, file->finishFullBackup(nullptr, nullptr));
    EXPECT_TRUE(imageOf(atStart) == fileBytes(folder.path("First.vkf")));
    std::filesystem::remove(folder.path("First.vkf"));
    std::filesystem::remove(folder.path("Second.vkf"));
  }
}

TEST_F(Maintenance, AFailedCopyFailsTheWriteThatAskedForItAndTheBackup) {
  int lf = 0;
  tPhysicalFile file = catalogWithData(5, 3, &lf);
  auto destinationFaults = std::make_shared<tFileFaults>();
  newDestination("Image.vkf");
  // A destination that takes nothing fails the start, which leaves no
  // backup running.
  destinationFaults->failWrites = true;
  EXPECT_EQ(0, file->startFullBackup(faultyFileRef(folder.path("Image.vkf"), destinationFaults), nullptr));
  EXPECT_NE(0u, takeError());
  EXPECT_EQ(0, file->isFullBackupInProgress());
  destinationFaults->failWrites = false;
  ASSERT_EQ(1, file->startFullBackup(faultyFileRef(folder.path("Image.vkf"), destinationFaults), nullptr));
  destinationFaults->failWrites = true;
  ASSERT_EQ(1, file->writeLock());
  tLogicalFile data = logicalFile(*file, lf);
  EXPECT_EQ(kcomSuccess, data->writeBytes(reinterpret_cast<const unsigned char*>("lost?"), 2 * kPage, 5));
  EXPECT_EQ(0, file->flush());
  EXPECT_NE(0u, takeError());
  file->writeUnlock(0, __FILE__, __LINE__);
  destinationFaults->failWrites = false;
  // The image lacks the page: the backup cannot end as a success.
  EXPECT_EQ(0, file->finishFullBackup(nullptr, nullptr));
  EXPECT_NE(0u, takeError());
  // The catalog keeps the write once its page can be written.
  ASSERT_EQ(1, file->flush());
  EXPECT_EQ("lost?", readBack(data, 2 * kPage, 5));
}

TEST_F(Maintenance, ACloseWaitsForARunningBackup) {
  int lf = 0;
  tPhysicalFile file = catalogWithData(20, 4, &lf);
  ASSERT_EQ(1, file->startFullBackup(newDestination("Image.vkf"), nullptr));
  const std::string atStart = wholeFile(*file);
  std::atomic<bool> closed{false};
  std::thread closer([&] {
    EXPECT_EQ(1, file->close(0));
    closed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(closed);
  EXPECT_EQ(1, file->finishFullBackup(nullptr, nullptr));
  closer.join();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(imageOf(atStart) == fileBytes(folder.path("Image.vkf")));
}

// A backup started and never finished copies nothing: a close gives it
// the stall time, abandons it with a line in the system log and returns;
// its finish then fails, and the reopened catalog backs up again.
TEST_F(Maintenance, ACloseAbandonsABackupThatCopiesNothingAndALaterBackupWorks) {
  int lf = 0;
  tPhysicalFile file = catalogWithData(5, 7, &lf);
  const std::string log = folder.path("events.log");
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(1, oslLogToFileDes(unsigned(fd)));
  ASSERT_EQ(1, file->startFullBackup(newDestination("Abandoned.vkf"), nullptr));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(1, file->close(0)) << takeError();
  const auto waited = std::chrono::steady_clock::now() - started;
  oslLogToFileDes(0xFFFF);  // not a descriptor: back to the system log
  EXPECT_GE(waited, std::chrono::milliseconds(CPhysicalFile::kStalledBackupMs));
  EXPECT_LT(waited, std::chrono::milliseconds(CPhysicalFile::kStalledBackupMs + 5000));
  EXPECT_EQ(0, file->isFullBackupInProgress());
  EXPECT_NE(std::string::npos, fileBytes(log).find("was abandoned at close")) << fileBytes(log);
  EXPECT_EQ(0, file->finishFullBackup(nullptr, nullptr));
  EXPECT_EQ(unsigned(kdbeErrInterrupted), takeError());
  file.reset();

  tPhysicalFile again = openCatalog();
  ASSERT_TRUE(again);
  const std::string atStart = wholeFile(*again);
  ASSERT_EQ(1, again->startFullBackup(newDestination("Later.vkf"), nullptr)) << takeError();
  EXPECT_EQ(1, again->finishFullBackup(nullptr, nullptr)) << takeError();
  EXPECT_TRUE(imageOf(atStart) == fileBytes(folder.path("Later.vkf")));
}

TEST_F(Maintenance, PagesThatACompressCutsOffDuringABackupGoIntoTheImageFirst) {
  tPhysicalFile file = createCatalog();
  int first = 0, middle = 0, last = 0;
  writeLocked(*file, newLogicalFile(*file, &first), 0, patternOf(6 * kPage, 14));
  writeLocked(*file, newLogicalFile(*file, &middle), 0, patternOf(6 * kPage, 15));
  writeLocked(*file, newLogicalFile(*file, &last), 0, patternOf(6 * kPage, 16));
  ASSERT_EQ(1, file->remove(middle));
  ASSERT_EQ(1, file->flush());
  ASSERT_EQ(1, file->startFullBackup(newDestination("Image.vkf"), nullptr));
  const std::string atStart = wholeFile(*file);
  ASSERT_EQ(1, file->compress()) << takeError();
  ASSERT_LT(wholeFile(*file).size(), atStart.size());
  EXPECT_EQ(1, file->finishFullBackup(nullptr, nullptr)) << takeError();
  EXPECT_TRUE(imageOf(atStart) == fileBytes(folder.path("Image.vkf")));
}

// ---- Backup-kind files

TEST_F(Maintenance, ABackupKindFileHandsOutEachPreparedLogicalFileOnceAndDropsTheRestAtClose) {
  tPhysicalFile file = createCatalog();
  int first = 0, second = 0, third = 0;
  writeLocked(*file, newLogicalFile(*file, &first), 0, patternOf(3 * kPage + 17, 5));
  newLogicalFile(*file, &second);
  writeLocked(*file, newLogicalFile(*file, &third), 0, patternOf(kPage, 6));
  ASSERT_EQ(1, file->remove(second));

  CInterfacePtr<IPhysicalFile> made;
  ASSERT_EQ(1, file->makeBackupPhysFile(fileRefFor(folder.path("Made.vlbk")), &made)) << takeError();
  int isBackup = 0, count = 0;
  made->isBackupFile(&isBackup);
  EXPECT_EQ(1, isBackup);
  CInterfacePtr<ILogicalFileMgr> madeFiles;
  ASSERT_EQ(kcomSuccess, made->QueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&madeFiles)));
  EXPECT_EQ(kcomSuccess, madeFiles->countLogicalFiles(&count));
  EXPECT_EQ(4, count);
  EXPECT_EQ(std::string("kBlV\x05\0", 6), fileBytes(folder.path("Made.vlbk")).substr(0, 6));
  madeFiles = nullptr;
  made = nullptr;

  tPhysicalFile backup = newFile(kEngineFileBackup);
  ASSERT_EQ(1, backup->createAsBackupFile(fileRefFor(folder.path("Backup.vlbk")), kByteOrderHost, third));
  tLogicalFile handedOut;
  for (int lf : {0, -1, third + 1}) {
    EXPECT_EQ(0, backup->getLogicalFileForBackup_lf(lf, &handedOut));
    EXPECT_EQ(unsigned(kdbeErrOutOfRange), takeError());
  }
  TestProgress progress;
  int canceled = -1;
  ASSERT_EQ(
      1, backup->backupLogicalFile_lf(logicalFile(*file, first), first, file->peekIInterrupt(), &progress, &canceled))
      << takeError();
  EXPECT_EQ(0, canceled);
  EXPECT_GT(progress.position, 0u);
  EXPECT_EQ(0, backup->backupLogicalFile_lf(logicalFile(*file, first), first, nullptr, nullptr, nullptr));
  EXPECT_EQ(unsigned(kdbeErrOutOfRange), takeError());
  // A source that is shutting down stops the copy.
  file->prepareForImmediateShutdown();
  EXPECT_EQ(0,
            backup->backupLogicalFile_lf(logicalFile(*file, third), third, file->peekIInterrupt(), nullptr, nullptr));
  EXPECT_EQ(unsigned(kdbeErrInterrupted), takeError());
  const std::string copied = logicalBytes(*file, first);
  ASSERT_EQ(1, backup->close(0));
  backup.reset();

  tPhysicalFile reopened = newFile(kEngineFileBackup);
  ASSERT_EQ(1, reopened->open(fileRefFor(folder.path("Backup.vlbk")), nullptr)) << takeError();
  EXPECT_TRUE(copied == logicalBytes(*reopened, first));
  int isFree = 0;
  reopened->isLFileFree(second, &isFree);
  EXPECT_EQ(1, isFree);
  // Third was handed out (its copy stopped), so it stays.
  reopened->isLFileFree(third, &isFree);
  EXPECT_EQ(0, isFree);
  // A catalog hands out no backup logical files.
  EXPECT_EQ(0, file->getLogicalFileForBackup_lf(first, &handedOut));
  EXPECT_EQ(unsigned(kdbeErrOutOfRange), takeError());
}

TEST_F(Maintenance, ABackupFileThatCannotBeMadeLeavesWhatWasThere) {
  tPhysicalFile file = createCatalog();
  const std::string existing = folder.path("Existing.vlbk");
  { std::ofstream(existing) << "keep me"; }
  tPhysicalFile backup = newFile(kEngineFileBackup);
  EXPECT_EQ(0, backup->createAsBackupFile(fileRefFor(existing), kByteOrderHost, 2));
  EXPECT_NE(0u, takeError());
  EXPECT_EQ("keep me", fileBytes(existing));
}

// ---- Compress and repair

class CompressOf : public Maintenance, public testing::WithParamInterface<bool> {};

TEST_P(CompressOf, KeepsEveryLogicalFileAndShrinksTheFile) {
  tPhysicalFile file = createCatalog();
  if (GetParam()) {
    ASSERT_EQ(1, file->useJournaling(1));
  }
  int first = 0, middle = 0, last = 0;
  writeLocked(*file, newLogicalFile(*file, &first), 0, patternOf(10 * kPage, 7));
  writeLocked(*file, newLogicalFile(*file, &middle), 0, patternOf(10 * kPage, 8));
  writeLocked(*file, newLogicalFile(*file, &last), 0, patternOf(10 * kPage - 5, 9));
  ASSERT_EQ(1, file->remove(middle));
  const std::string firstBytes = logicalBytes(*file, first);
  const std::string lastBytes = logicalBytes(*file, last);
  unsigned long long before = 0, after = 0;
  file->getFileSize(&before);

  ASSERT_EQ(1, file->compress()) << takeError();
  file->getFileSize(&after);
  // The header page and the 20 used pages are left.
  EXPECT_EQ(21ull * kPage, after);
  EXPECT_LT(after, before);
  EXPECT_TRUE(firstBytes == logicalBytes(*file, first));
  EXPECT_TRUE(lastBytes == logicalBytes(*file, last));
  unsigned freeKB = 1;
  file->getFreeDBSpace(&freeKB);
  EXPECT_EQ(0u, freeKB);
  // Nothing more to do: a second compress only flushes.
  ASSERT_EQ(1, file->compress());

  file.reset();
  tPhysicalFile reopened = openCatalog();
  EXPECT_TRUE(firstBytes == logicalBytes(*reopened, first));
  EXPECT_TRUE(lastBytes == logicalBytes(*reopened, last));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutJournal, CompressOf, testing::Bool());

TEST_F(Maintenance, MigrateOfACurrentCatalogChangesNothing) {
  tPhysicalFile file = createCatalog();
  ASSERT_EQ(1, file->migrate());
  unsigned version = 0, minor = 1;
  file->getDBVersion(&version, &minor);
  EXPECT_EQ(16u, version);
  EXPECT_EQ(0u, minor);
}

// The cache's buffers go to whichever thread needs one, which writes back a
// dirty page of any catalog without that catalog's lock.
class MaintenanceUnderRecycling : public Maintenance {
 protected:
  void SetUp() override {
    Maintenance::SetUp();
    tCacheEnvironment environment = defaultCacheEnvironment();
    environment.maxCacheSizeMB = [] { return 1u; };
    environment.isMultiThreaded = [] { return 1; };
    CCacheResourceMgr::getInstance()->setEnvironment(environment);
  }
  void TearDown() override {
    CCacheResourceMgr::getInstance()->setEnvironment(defaultCacheEnvironment());
    Maintenance::TearDown();
  }
};

TEST_F(MaintenanceUnderRecycling, CompressAndRepairLoseNoWrite) {
  tPhysicalFile other = newFile();
  ASSERT_EQ(1, other->create(fileRefFor(folder.path("Other.vkf"))));
  int otherLf = 0;
  tLogicalFile otherFile = newLogicalFile(*other, &otherLf);
  writeLocked(*other, otherFile, 0, patternOf(80 * kPage, 12));
  std::atomic<bool> stop{false};
  std::thread recycler([&] {
    // Its own pages turn dirty as well, so that the oldest dirty page
    // (often one of the catalog under maintenance) gives up its buffer.
    for (unsigned n = 0; !stop; ++n) {
      ASSERT_EQ(1, other->writeLock());
      EXPECT_EQ(kcomSuccess,
                otherFile->writeBytes(reinterpret_cast<const unsigned char*>("x"), u64(n % 80) * kPage, 1));
      other->writeUnlock(1, __FILE__, __LINE__);
    }
  });

  for (unsigned round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    catalog = folder.path("Catalog" + std::to_string(round) + ".vkf");
    // Free pages below every page of `kept`, so that compress moves them
    // all; each of them dirty in the cache, for the recycler to write back.
    tPhysicalFile file = createCatalog();
    int spacer = 0, kept = 0;
    writeLocked(*file, newLogicalFile(*file, &spacer), 0, patternOf(40 * kPage, 10));
    std::string expected = patternOf(40 * kPage, 11);
    tLogicalFile keptFile = newLogicalFile(*file, &kept);
    writeLocked(*file, keptFile, 0, expected);
    ASSERT_EQ(1, file->flush());
    ASSERT_EQ(1, file->remove(spacer));
    for (unsigned page = 0; page < 40; ++page) {
      const std::string mark = "round " + std::to_string(round) + " page " + std::to_string(page);
      writeLocked(*file, keptFile, u64(page) * kPage + 64, mark);
      expected.replace(size_t(page) * kPage + 64, mark.size(), mark);
    }
    // The maps change while the recycler looks pages of `kept` up: new
    // slots (the slot list grows) and a logical file that takes free pages.
    for (int made = 0; made < 40; ++made) {
      int lf = 0;
      writeLocked(*file, newLogicalFile(*file, &lf), 0, made % 8 == 0 ? patternOf(kPage, 13) : "small");
    }
    ASSERT_EQ(1, file->compress()) << takeError();
    EXPECT_TRUE(expected == readBack(keptFile, 0, int(expected.size())));
    ASSERT_EQ(1, file->repair()) << takeError();
    EXPECT_TRUE(expected == readBack(keptFile, 0, int(expected.size())));
    keptFile = nullptr;
    file.reset();
    int needsRepair = -1;
    tPhysicalFile reopened = openCatalog(&needsRepair);
    EXPECT_EQ(0, needsRepair);
    EXPECT_TRUE(expected == logicalBytes(*reopened, kept));
  }
  stop = true;
  recycler.join();
}

}  // namespace
