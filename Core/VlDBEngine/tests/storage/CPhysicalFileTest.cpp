// The physical file: made by class ID, created, opened elsewhere, the
// needs-repair mark across a crash, the lock protocol and the commit
// schedule, failed writes in the system log, a journal replayed after a
// crash, read-only opens of journaled catalogs, and damaged catalogs.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "COrvanCOM.h"
#include "CXString.h"
#include "TestErrors.h"
#include "ThreadTestSupport.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "storage/HeaderTestSupport.h"
#include "storage/PhysicalFileTestSupport.h"
#include "support/ChildProcess.h"
#include "uerErrors.h"

namespace {

// The multi-page payloads below are sized with this, so that their content crosses page
// boundaries. Offsets such as 40000 count on the page size of 32768 that the first test expects:
// 40000 lies 7232 bytes into the second page.
constexpr unsigned kPage = CPhysicalFile::kPageSize;

// Test content whose bytes depend on position and seed: patternOf(8, 1) starts 7, 138, 13. Without
// the i / 251 term the bytes would repeat after 256, and each 32768-byte page of a long pattern
// would look the same. With it, bytes one page apart differ by 130 or 131, so a swapped or
// repeated page shows up in a comparison.
std::string patternOf(size_t length, unsigned seed) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = char((i * 131 + seed * 7 + i / 251) & 0xFF);
  return bytes;
}

// ---- Made by class ID

TEST_F(PhysicalFileTest, TheModuleMakesCatalogKindFilesThatCreateCloseAndReopen) {
  const osFileSpec module(VLDBENGINE_MODULE_PATH);
  // Registration comes before CoCreateInstance, because it is what ties the class ID to the
  // module. From here on the test goes through interfaces, whose calls mostly answer kcomSuccess.
  // The tests that hold a tPhysicalFile see 1 for success and 0 for failure instead, with the
  // error number waiting for takeError.
  ASSERT_EQ(1, comregRegisterModule(&module));
  CInterfacePtr<IPhysicalFile> made;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CPhysicalFile, IID_IPhysicalFile,
                                                             reinterpret_cast<void**>(&made)));
  // Preset to a value the call never answers, so that an output left untouched fails the check.
  // The same is done with needsRepair and readOnly below.
  int isBackup = -1;
  EXPECT_EQ(kcomSuccess, made->isBackupFile(&isBackup));
  EXPECT_EQ(0, isBackup);
  // The answer is inverted: 1 means not temporary and 0 means temporary, in the style of S_FALSE
  // and S_OK. The next test expects the 0.
  EXPECT_EQ(1, made->isTempFile());
  ASSERT_EQ(kcomSuccess, made->create(fileRefFor(catalog)));
  CInterfacePtr<ILogicalFileMgr> manager;
  ASSERT_EQ(kcomSuccess, made->QueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&manager)));
  int pageSize = 0;
  EXPECT_EQ(kcomSuccess, manager->getPageSize(&pageSize));
  EXPECT_EQ(32768, pageSize);
  EXPECT_EQ(kcomSuccess, made->close(0));
  // Both pointers refer to the same object, so both have to be let go before it can disappear. The
  // second instance then starts from what is on disk, not from state the first one kept.
  made = nullptr;
  manager = nullptr;

  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CPhysicalFile, IID_IPhysicalFile,
                                                             reinterpret_cast<void**>(&made)));
  int needsRepair = -1;
  ASSERT_EQ(kcomSuccess, made->open(fileRefFor(catalog), &needsRepair));
  EXPECT_EQ(0, needsRepair);
  int readOnly = -1;
  made->isReadOnly(&readOnly);
  EXPECT_EQ(0, readOnly);
}

TEST_F(PhysicalFileTest, ATemporaryFileAnswersThatItIsOne) {
  tPhysicalFile file = newFile(kEngineFileTemporary);
  ASSERT_EQ(1, file->createTemp());
  EXPECT_EQ(0, file->isTempFile());
  tLogicalFile lf = newLogicalFile(*file);
  writeLocked(*file, lf, 40000, "scratch");
  EXPECT_EQ("scratch", readBack(lf, 40000, 7));
}

TEST_F(PhysicalFileTest, ATemporaryFileKeepsNoNameInTheFolderSoAProcessThatDiesLeavesNothing) {
  tPhysicalFile file = newFile(kEngineFileTemporary);
  ASSERT_EQ(1, file->createTemp());
  CInterfacePtr<IFileRef> ref;
  ASSERT_EQ(1, file->getFileRef(&ref));
  CXString path;
  ASSERT_EQ(kcomSuccess, ref->getNativePath(&path));
  ASSERT_NE(nullptr, path.getCharBuf());
  struct stat info;
  // lstat does not follow links, so even a dangling link left under this name would count as a
  // leftover. The object still reports the path it was given, although nothing stands there any
  // more.
  EXPECT_NE(0, lstat(path.getCharBuf(), &info)) << path.getCharBuf() << " is still in the folder";
  // The file still serves, pages written out of the cache included.
  tLogicalFile lf = newLogicalFile(*file);
  const std::string bytes = patternOf(3 * kPage, 5);
  writeLocked(*file, lf, 0, bytes);
  EXPECT_EQ(bytes, readBack(lf, 0, int(bytes.size())));
  EXPECT_EQ(1, file->close(0));
}

// ---- Open elsewhere

TEST_F(PhysicalFileTest, ASecondProcessThatOpensTheCatalogGets2010) {
  tPhysicalFile file = createCatalog();
  std::string output;
  // The probe exits with 0 even when its open fails and reports the engine's error on its output.
  // The exit code therefore only shows that it ran to its end, and the text carries the verdict.
  // The second run, after the close, shows that the refusal came from this open and not from the
  // catalog.
  EXPECT_EQ(0, runProbe({"open", catalog}, &output));
  EXPECT_EQ("error 2010\n", output);
  ASSERT_EQ(1, file->close(0));
  output.clear();
  EXPECT_EQ(0, runProbe({"open", catalog}, &output));
  EXPECT_EQ("error 0\n", output);
}

// A lock owned by the process as a whole would not stop a second open from within it, so this case
// needs a check of its own beside the one with the probe.
TEST_F(PhysicalFileTest, ASecondOpenInThisProcessGets2010) {
  tPhysicalFile file = createCatalog();
  tPhysicalFile second = newFile();
  EXPECT_EQ(0, second->open(fileRefFor(catalog), nullptr));
  EXPECT_EQ(2010u, takeError());
}

// ---- The needs-repair mark

TEST_F(PhysicalFileTest, ChangesWithoutJournalThenAKillLeaveTheMarkUntilACleanClose) {
  {
    // The inner scope releases the file before the probe starts. Were it still open here, the
    // child would get 2010 and never reach its write.
    tPhysicalFile file = createCatalog();
    newLogicalFile(*file);
  }
  std::string output;
  // SIGKILL cannot be caught, so no destructor or close runs in the child. The output is checked
  // too, since a child that died before writing would leave nothing to mark.
  EXPECT_TRUE(killedBySigkill(runProbe({"dirty-kill", catalog}, &output)));
  EXPECT_EQ("written\n", output);

  int needsRepair = -1;
  tPhysicalFile file = openCatalog(&needsRepair);
  EXPECT_EQ(1, needsRepair);
  // The explicit close matters: in the assignment below, openCatalog runs while the old object
  // still exists, and a file still open would make it fail with 2010. Closing with 0 is also what
  // clears the mark.
  ASSERT_EQ(1, file->close(0));
  file = openCatalog(&needsRepair);
  EXPECT_EQ(0, needsRepair);
}

TEST_F(PhysicalFileTest, CloseWithTheMarkLeavesItSet) {
  tPhysicalFile file = createCatalog();
  // The argument of close says whether the mark stays: 1 leaves it in the catalog, 0 clears it.
  ASSERT_EQ(1, file->close(1));
  int needsRepair = -1;
  file = openCatalog(&needsRepair);
  EXPECT_EQ(1, needsRepair);
}

// ---- Locks

TEST_F(PhysicalFileTest, NestedWriteLocksFlushOnlyAtTheOutermostUnlock) {
  tPhysicalFile file = createCatalog();
  tLogicalFile lf = newLogicalFile(*file);
  // With a granularity of 0 no outermost unlock is put off, so a count that stays the same after
  // the inner unlock can only come from the nesting. Under the default schedule a deferred commit
  // would look just the same.
  granularity->store(0);
  ASSERT_EQ(1, file->useJournaling(1));
  // Read after useJournaling, so that flushes made by the switch itself are not counted against
  // the unlocks.
  const unsigned before = file->countFullFlushes();
  ASSERT_EQ(1, file->writeLock());
  ASSERT_EQ(1, file->writeLock());
  ASSERT_EQ(kcomSuccess, lf->writeBytes(reinterpret_cast<const unsigned char*>("abc"), 10, 3));
  ASSERT_EQ(1, file->writeUnlock(1, __FILE__, __LINE__));
  EXPECT_EQ(before, file->countFullFlushes());
  ASSERT_EQ(1, file->writeUnlock(1, __FILE__, __LINE__));
  EXPECT_EQ(before + 1, file->countFullFlushes());
}

TEST_F(PhysicalFileTest, TheWriterReadsFreelyAndOthersOnlyTryInVain) {
  tPhysicalFile file = createCatalog();
  ASSERT_EQ(1, file->writeLock());
  // The writing thread passes its own lock, and each successful try counts as a read lock too.
  // That is why two readUnlock calls have to come before the writeUnlock.
  EXPECT_EQ(1, file->readLock());
  EXPECT_EQ(1, file->tryReadLock());
  EXPECT_EQ(1, file->readUnlock());
  EXPECT_EQ(1, file->readUnlock());
  int tried = -1;
  // Starts at 1 so that the 0 checked below must have come from the thread. Errors are kept per
  // thread, so takeError has to run inside it. A try that finds the lock taken answers 0 without
  // raising an error, unlike a refused writeLock.
  unsigned error = 1;
  std::thread other([&] {
    tried = file->tryReadLock();
    error = takeError();
  });
  other.join();
  EXPECT_EQ(0, tried);
  EXPECT_EQ(0u, error);
  ASSERT_EQ(1, file->writeUnlock(1, __FILE__, __LINE__));
}

TEST_F(PhysicalFileTest, AReaderThatLockedTwiceKeepsTheWriterOutUntilItsSecondUnlock) {
  tPhysicalFile file = createCatalog();
  ASSERT_EQ(1, file->readLock());
  ASSERT_EQ(1, file->readLock());
  std::atomic<int> written{0};
  std::thread writer([&] {
    file->writeLock();
    written = 1;
    file->writeUnlock(1, __FILE__, __LINE__);
  });
  ASSERT_EQ(1, file->readUnlock());
  // The pause gives the writer time to slip in if the first unlock wrongly freed the lock. A
  // correct lock cannot fail here however slow the machine is, while a wrong one might go
  // unnoticed if the writer started late.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(0, written.load());
  ASSERT_EQ(1, file->readUnlock());
  writer.join();
  EXPECT_EQ(1, written.load());
}

TEST_F(PhysicalFileTest, AReaderAskingForTheWriteLockIsRefusedAndTheLockStaysUsable) {
  tPhysicalFile file = createCatalog();
  int locked = 0;
  // isLocked answers 1 for a read lock as well as for a write lock. Its return to 0 after the
  // single readUnlock further down shows that the refused writeLock left nothing counted.
  ASSERT_EQ(1, file->isLocked(&locked));
  EXPECT_EQ(0, locked);
  ASSERT_EQ(1, file->readLock());
  ASSERT_EQ(1, file->isLocked(&locked));
  EXPECT_EQ(1, locked);
  // It would wait for its own read lock for ever.
  EXPECT_EQ(0, file->writeLock());
  EXPECT_EQ(8017u, takeError());
  ASSERT_EQ(1, file->readUnlock());
  ASSERT_EQ(1, file->isLocked(&locked));
  EXPECT_EQ(0, locked);
  ASSERT_EQ(1, file->writeLock());
  ASSERT_EQ(1, file->isLocked(&locked));
  EXPECT_EQ(1, locked);
  ASSERT_EQ(1, file->writeUnlock(1, __FILE__, __LINE__));
  ASSERT_EQ(1, file->isLocked(&locked));
  EXPECT_EQ(0, locked);
}

// ---- The commit schedule

TEST_F(PhysicalFileTest, AJournaledFileCommitsFirstThenEveryEleventhUnlockAndAtIdleAfterFiveSeconds) {
  tPhysicalFile file = createCatalog();
  tLogicalFile lf = newLogicalFile(*file);
  // The schedule starts anew with each open, so the file is closed and opened again to make the
  // next unlock the first one. The logical file is fetched again because the old object belongs to
  // the closed file. Its number is 1, as it is the first one made, and 0 is taken by the free
  // pages.
  ASSERT_EQ(1, file->close(0));
  file = openCatalog();
  lf = logicalFile(*file, 1);
  ASSERT_EQ(1, file->useJournaling(1));
  unsigned commits = file->countFullFlushes();
  // Each call moves the test's clock by half a second and makes one write section on 8 bytes of
  // its own. The commit at k = 0 is followed by ten deferred unlocks, and k = 11 is due again.
  auto unlockOnce = [&](unsigned k) {
    *now = *now + 0.5;
    writeLocked(*file, lf, 8 * k, patternOf(8, k));
  };
  unlockOnce(0);
  EXPECT_EQ(++commits, file->countFullFlushes()) << "the first unlock after opening";
  for (unsigned k = 1; k <= 10; ++k) {
    unlockOnce(k);
    EXPECT_EQ(commits, file->countFullFlushes()) << "unlock " << k << " defers";
  }
  unlockOnce(11);
  EXPECT_EQ(++commits, file->countFullFlushes()) << "the eleventh";
  // This leaves one deferred section, half a second after the last commit. The first doIdle finds
  // it too young. Moving the clock by 5.5 makes it six seconds since that commit, and the second
  // doIdle writes it.
  unlockOnce(12);
  ASSERT_EQ(1, file->doIdle(nullptr));
  EXPECT_EQ(commits, file->countFullFlushes()) << "idle before five seconds";
  *now = *now + 5.5;
  ASSERT_EQ(1, file->doIdle(nullptr));
  EXPECT_EQ(++commits, file->countFullFlushes()) << "idle after five seconds";
  // Ten more unlocks must all defer. Had the idle commit not restarted the count, k = 12 would
  // still count as the first, and k = 22 would be the eleventh and commit here.
  for (unsigned k = 13; k <= 22; ++k) unlockOnce(k);
  EXPECT_EQ(commits, file->countFullFlushes()) << "the count restarted at idle";
  unlockOnce(23);
  EXPECT_EQ(++commits, file->countFullFlushes());
}

TEST_F(PhysicalFileTest, AFileToldToCommitEveryWriteCommitsAtEveryUnlockAndForgetsItWhenReopened) {
  tPhysicalFile file = createCatalog();
  tLogicalFile lf = newLogicalFile(*file);
  ASSERT_EQ(1, file->close(0));
  file = openCatalog();
  lf = logicalFile(*file, 1);
  ASSERT_EQ(1, file->useJournaling(1));
  // The first unlock after opening commits by the schedule. It is spent here so that the next one
  // is deferred and there is something for setCommitEveryWrite to pick up.
  writeLocked(*file, lf, 0, patternOf(8, 1));
  unsigned commits = file->countFullFlushes();
  writeLocked(*file, lf, 8, patternOf(8, 2));
  ASSERT_EQ(commits, file->countFullFlushes()) << "deferred by the granularity";
  // The deferred section goes with the switch's own unlock.
  ASSERT_EQ(1, file->setCommitEveryWrite(1));
  EXPECT_EQ(++commits, file->countFullFlushes());
  for (unsigned k = 2; k < 6; ++k) {
    writeLocked(*file, lf, 8 * k, patternOf(8, k));
    EXPECT_EQ(++commits, file->countFullFlushes()) << "unlock " << k;
  }
  lf = nullptr;
  ASSERT_EQ(1, file->close(0));
  file = openCatalog();
  lf = logicalFile(*file, 1);
  // Journaling is not switched on again, since its flag is stored in the catalog, whereas
  // commit-every-write lasts only as long as the open. The first unlock therefore commits as after
  // any open, and the second waits.
  writeLocked(*file, lf, 0, patternOf(8, 7));
  commits = file->countFullFlushes();
  writeLocked(*file, lf, 8, patternOf(8, 8));
  EXPECT_EQ(commits, file->countFullFlushes()) << "a new open defers again";
}

TEST_F(PhysicalFileTest, AThreadDeferringItsCommitsMakesThemAsOneWhenItStops) {
  tPhysicalFile file = createCatalog();
  tLogicalFile lf = newLogicalFile(*file);
  ASSERT_EQ(1, file->close(0));
  file = openCatalog();
  lf = logicalFile(*file, 1);
  ASSERT_EQ(1, file->useJournaling(1));
  ASSERT_EQ(1, file->setCommitEveryWrite(1));
  unsigned commits = file->countFullFlushes();
  ASSERT_EQ(1, file->deferCommitsOfThread(1));
  // Asking twice does not nest: the single call with 0 further down ends the deferral.
  ASSERT_EQ(1, file->deferCommitsOfThread(1)) << "asked again by the same thread";
  for (unsigned k = 0; k < 5; ++k) {
    writeLocked(*file, lf, 8 * k, patternOf(8, k));
    EXPECT_EQ(commits, file->countFullFlushes()) << "unlock " << k << " waits";
  }
  // launch::async forces a thread of its own; under the default policy the call could run lazily
  // on this thread, which is the one allowed to defer. The error is taken inside the lambda
  // because it stays with the thread that raised it.
  const unsigned refused =
      std::async(std::launch::async, [&] { return file->deferCommitsOfThread(1) ? 0u : takeError(); }).get();
  EXPECT_EQ(8017u, refused) << "a second thread";
  // A thread that is not deferring gets success for switching off, but the deferral of the first
  // thread goes on and its sections stay uncommitted.
  ASSERT_EQ(1, std::async(std::launch::async, [&] { return file->deferCommitsOfThread(0); }).get());
  EXPECT_EQ(commits, file->countFullFlushes()) << "another thread's off changes nothing";
  ASSERT_EQ(1, file->deferCommitsOfThread(0));
  EXPECT_EQ(++commits, file->countFullFlushes()) << "the five sections in one commit";
  ASSERT_EQ(1, file->deferCommitsOfThread(0));
  EXPECT_EQ(commits, file->countFullFlushes()) << "nothing was left";
  writeLocked(*file, lf, 48, patternOf(8, 6));
  EXPECT_EQ(++commits, file->countFullFlushes()) << "every write commits again";
}

TEST_F(PhysicalFileTest, AnotherThreadsUnlockCommitsWhatTheDeferringThreadWrote) {
  tPhysicalFile file = createCatalog();
  tLogicalFile lf = newLogicalFile(*file);
  ASSERT_EQ(1, file->close(0));
  file = openCatalog();
  lf = logicalFile(*file, 1);
  ASSERT_EQ(1, file->useJournaling(1));
  ASSERT_EQ(1, file->setCommitEveryWrite(1));
  unsigned commits = file->countFullFlushes();
  ASSERT_EQ(1, file->deferCommitsOfThread(1));
  writeLocked(*file, lf, 0, patternOf(8, 1));
  EXPECT_EQ(commits, file->countFullFlushes());
  // Only the thread that asked is deferred. The unlock of another thread commits at once, and as a
  // commit covers the whole file it takes the waiting section along: one flush for two sections.
  std::async(std::launch::async, [&] { writeLocked(*file, lf, 8, patternOf(8, 2)); }).get();
  EXPECT_EQ(++commits, file->countFullFlushes()) << "the other thread commits both sections";
  ASSERT_EQ(1, file->deferCommitsOfThread(0));
  EXPECT_EQ(commits, file->countFullFlushes()) << "nothing was left to commit";
}

// ---- Failed writes

TEST_F(PhysicalFileTest, AFailedWriteIsLoggedWithTheOriginalErrorAndNotFlushed) {
  tPhysicalFile file = createCatalog();
  granularity->store(0);
  ASSERT_EQ(1, file->useJournaling(1));
  const unsigned before = file->countFullFlushes();
  ASSERT_EQ(1, file->writeLock());
  // uerNoError raises the error, whatever its name suggests, and records its own source line,
  // which the log entry must show. The two statements have to stay on adjacent lines, or the
  // expected number is off.
  const int line = __LINE__ + 1;
  uerNoError(8010);
  // The first argument 0 reports that the writing failed. The unlock itself succeeds and answers
  // 1, the log names the file and line passed here, and nothing is flushed.
  ASSERT_EQ(1, file->writeUnlock(0, "Writer.cpp", 42));
  EXPECT_EQ(before, file->countFullFlushes());
  ASSERT_EQ(1u, events().size());
  // The test's own source as the tree names it, whatever path the build gave
  // the compiler.
  EXPECT_EQ("Error during write operation at Writer.cpp (42), original error 8010 at "
            "Core/VlDBEngine/tests/storage/CPhysicalFileTest.cpp (" +
                std::to_string(line) + ")",
            events()[0]);
  // The failure's error stays with the thread for the caller to report.
  EXPECT_EQ(8010u, takeError());

  // The takeError above removed the pending error, so this failed section has no original error to
  // name and its log entry ends after the position.
  ASSERT_EQ(1, file->writeLock());
  ASSERT_EQ(1, file->writeUnlock(0, "Writer.cpp", 43));
  ASSERT_EQ(2u, events().size());
  EXPECT_EQ("Error during write operation at Writer.cpp (43)", events()[1]);
}

TEST_F(PhysicalFileTest, AFailedFlushAtUnlockIsLoggedAndDoneAgainAtIdle) {
  tPhysicalFile file = createCatalog();
  tLogicalFile lf = newLogicalFile(*file);
  granularity->store(0);
  ASSERT_EQ(1, file->useJournaling(1));
  // The page exists, so that the write itself touches only the cache.
  writeLocked(*file, lf, 100, std::string(17, '-'));
  const unsigned before = file->countFullFlushes();
  // Writes to the journal fail from here on, while the cache still accepts changes. The new text
  // is 17 bytes long like the dashes it replaces, so the section needs no new page and the failure
  // comes from the flush at the unlock.
  faults->failFolderWrites = true;
  EXPECT_EQ(0, writeSection(*file, lf, 100, "kept in the cache"));
  EXPECT_EQ(2016u, takeError());
  EXPECT_EQ(before, file->countFullFlushes());
  ASSERT_EQ(1u, events().size());
  EXPECT_NE(std::string::npos, events()[0].find("original error"));

  faults->failFolderWrites = false;
  *now = *now + 6;
  ASSERT_EQ(1, file->doIdle(nullptr));
  EXPECT_EQ(before + 1, file->countFullFlushes());
  ASSERT_EQ(1, file->close(0));
  file = openCatalog();
  EXPECT_EQ("kept in the cache", readBack(logicalFile(*file, 1), 100, 17));
}

// Each way a commit is made fails with the flush's error when the journal
// cannot be written, leaves the files on disk at the last commit, and leaves
// the commit due for the next chance to make it.
TEST_F(PhysicalFileTest, ACommitWhoseJournalCannotBeWrittenFailsItsCallerAndStaysDue) {
  struct tRoute {
    const char* name;
    // Switches made before the journal fails.
    std::function<void(CPhysicalFile&)> prepare;
    // Writes `bytes` at 0 of `lf` and makes the commit: the result of the
    // call that made it.
    std::function<int(CPhysicalFile&, ILogicalFile*, const std::string&)> commit;
    // Makes the commit again once the journal can be written.
    std::function<int(CPhysicalFile&)> retry;
  };
  // A section that writes nothing still makes a commit that is due, which makes it a fitting
  // retry: whatever it puts on disk comes from the section that failed earlier.
  auto emptySection = [](CPhysicalFile& file) { return file.writeLock() ? file.writeUnlock(1, __FILE__, __LINE__) : 0; };
  auto writeAndUnlock = [this](CPhysicalFile& file, ILogicalFile* lf, const std::string& bytes) {
    return writeSection(file, lf, 0, bytes);
  };
  auto deferWrite = [this](CPhysicalFile& file, ILogicalFile* lf, const std::string& bytes) {
    EXPECT_EQ(1, writeSection(file, lf, 0, bytes)) << "deferred, not failed";
  };
  auto commitEveryWrite = [](CPhysicalFile& file) { EXPECT_EQ(1, file.setCommitEveryWrite(1)); };
  auto commitEveryWriteDeferred = [](CPhysicalFile& file) {
    EXPECT_EQ(1, file.setCommitEveryWrite(1));
    EXPECT_EQ(1, file.deferCommitsOfThread(1));
  };
  const std::vector<tRoute> routes = {
      // A failed commit must not restart the count of the granularity: the
      // next unlock is due as well.
      {"the unlock whose commit is due", [this](CPhysicalFile&) { granularity->store(10); }, writeAndUnlock,
       emptySection},
      {"an unlock of a file that commits every write", commitEveryWrite, writeAndUnlock, emptySection},
      {"the deferring thread's stop", commitEveryWriteDeferred,
       [=](CPhysicalFile& file, ILogicalFile* lf, const std::string& bytes) {
         deferWrite(file, lf, bytes);
         return file.deferCommitsOfThread(0);
       },
       emptySection},
      {"another thread's unlock of the deferring thread's sections", commitEveryWriteDeferred,
       [=](CPhysicalFile& file, ILogicalFile* lf, const std::string& bytes) {
         deferWrite(file, lf, bytes);
         // The error belongs to the other thread and would be lost with it, so it is carried out
         // as a number. A result of 0 stands for success, and get() waits until the thread is done
         // with the references it captured.
         const unsigned error = std::async(std::launch::async, [&] {
                                  return file.writeLock() && file.writeUnlock(1, __FILE__, __LINE__) ? 0u : takeError();
                                }).get();
         // The other thread's error, raised again for the checks here.
         return error ? uerNoError(int(error)) : 1;
       },
       // The stop makes again what the other thread's commit did not.
       [](CPhysicalFile& file) { return file.deferCommitsOfThread(0); }},
  };
  // Both texts are 24 bytes long, so the later write covers the earlier one completely, and each
  // read gives one state or the other, never a mix.
  const std::string before(24, '-');
  const std::string after = "changed, not yet on disk";
  for (const tRoute& route : routes) {
    SCOPED_TRACE(route.name);
    // Each route starts with a fresh catalog and no old copy. The granularity is set back as well,
    // because the first route leaves it at 10 and the write of the dashes has to be committed at
    // once.
    std::filesystem::remove_all(folder.path("crashed"));
    std::filesystem::remove(catalog);
    granularity->store(0);
    tPhysicalFile file = createCatalog();
    tLogicalFile lf = newLogicalFile(*file);
    ASSERT_EQ(1, file->useJournaling(1));
    writeLocked(*file, lf, 0, before);
    route.prepare(*file);
    // Nothing left for the finalizer, whose retry after a failed reset
    // would only make the test wait.
    ASSERT_TRUE(eventually([&] { return redoFilesAreEmpty(); }));
    // Taken after prepare, since setCommitEveryWrite ends with an unlock that can commit. The log
    // keeps growing over the routes, so only the difference is checked.
    const unsigned commits = file->countFullFlushes();
    const size_t logged = events().size();

    faults->failFolderWrites = true;
    EXPECT_EQ(0, route.commit(*file, lf, after));
    EXPECT_EQ(2016u, takeError());
    EXPECT_EQ(commits, file->countFullFlushes());
    EXPECT_EQ(logged + 1, events().size());
    EXPECT_EQ(after, readBack(lf, 0, int(after.size()))) << "the change stays cached";
    {
      // What a crash now would leave: the last commit.
      tPhysicalFile crashed = newFile();
      // The copy is opened, not the catalog, which is still open here and would answer 2010. This
      // open replays whatever the failed commit left in the copied journal, so half a transaction
      // accepted as whole would show as changed text.
      ASSERT_EQ(1, crashed->open(fileRefFor(copyOfFilesOnDisk("crashed")), nullptr)) << takeError();
      EXPECT_EQ(before, readBack(logicalFile(*crashed, 1), 0, int(before.size())));
    }

    faults->failFolderWrites = false;
    EXPECT_EQ(1, route.retry(*file)) << takeError();
    // Exactly one more flush: the retry made the failed commit once, and the failure itself was
    // not counted.
    EXPECT_EQ(commits + 1, file->countFullFlushes()) << "the commit stayed due";
    lf = nullptr;
    ASSERT_EQ(1, file->close(0));
    file = openCatalog();
    EXPECT_EQ(after, readBack(logicalFile(*file, 1), 0, int(after.size())));
    ASSERT_EQ(1, file->close(0));
  }
}

// ---- The journal across a crash

TEST_F(PhysicalFileTest, TransactionsCommittedRightAfterJournalingWentOnAreReplayedAtTheNextOpen) {
  {
    tPhysicalFile file = createCatalog();
    newLogicalFile(*file);
  }
  std::string output;
  EXPECT_TRUE(killedBySigkill(runProbe({"journal-kill", catalog, "40"}, &output)));
  EXPECT_EQ("committed\n", output);

  tPhysicalFile file = openCatalog();
  int journaled = 0;
  file->usesJournaling(&journaled);
  EXPECT_EQ(1, journaled);
  tLogicalFile lf = logicalFile(*file, 1);
  std::string expected;
  // The probe commits the numbers 1 to 40 as 4-byte integers one after another, 160 bytes in all.
  // The value 3 therefore sits at offset 8, where the read-only test looks for it.
  for (int value = 1; value <= 40; ++value) expected.append(reinterpret_cast<const char*>(&value), 4);
  EXPECT_EQ(expected, readBack(lf, 0, 160));
}

TEST_F(PhysicalFileTest, WritesThroughAReleasedObjectBelongToTheNextCommit) {
  for (const std::string how : {"unlock", "flush"}) {
    SCOPED_TRACE(how);
    {
      tPhysicalFile file = createCatalog();
      newLogicalFile(*file);
    }
    std::string output;
    EXPECT_TRUE(killedBySigkill(runProbe({"released-kill", catalog, how}, &output)));
    EXPECT_EQ("committed\n", output);
    tPhysicalFile file = openCatalog();
    const std::string expected = "released " + how;
    EXPECT_EQ(expected, readBack(logicalFile(*file, 1), 0, int(expected.size())));
    // The file has to be released before its catalog is removed, so that the second round creates
    // a new one under the same name with nothing held open.
    file.reset();
    std::filesystem::remove(catalog);
  }
}

TEST_F(PhysicalFileTest, CachedPagesThatLeaveTheirLogicalFileAreNeverWrittenAgain) {
  // Through the manager, not the object: the pages go to the free list
  // while their cached copies are still dirty.
  const std::function<int(CPhysicalFile&, int)> leave[] = {
      [](CPhysicalFile& file, int lf) { return file.remove(lf); },
      [](CPhysicalFile& file, int lf) { return file.setSize(lf, 1); },
  };
  tPhysicalFile file = createCatalog();
  for (const auto& how : leave) {
    int lf = 0;
    // The logical-file object is a temporary that ends with this statement; only its number is
    // kept. The removal or shrinking below thus works on pages whose dirty copies have no user
    // here.
    writeLocked(*file, newLogicalFile(*file, &lf), 0, std::string(3 * CPhysicalFile::kPageSize, 'x'));
    ASSERT_EQ(1, how(*file, lf));
    EXPECT_EQ(1, file->flush());
    EXPECT_EQ(0u, takeError());
  }
  // The freed pages serve a new logical file, whose content stays its own.
  int reused = 0;
  // One page more than a single round wrote, and a different letter. A stale cached page written
  // out after its reuse would put an x among the n's.
  const std::string content(4 * CPhysicalFile::kPageSize, 'n');
  writeLocked(*file, newLogicalFile(*file, &reused), 0, content);
  ASSERT_EQ(1, file->flush());
  ASSERT_EQ(1, file->close(0));
  file = openCatalog();
  EXPECT_EQ(content, readBack(logicalFile(*file, reused), 0, int(content.size())));
}

TEST_F(PhysicalFileTest, ADamagedJournalFailsTheOpenWith8015AndLeavesTheCatalogAsItWas) {
  {
    tPhysicalFile file = createCatalog();
    newLogicalFile(*file);
    ASSERT_EQ(1, file->useJournaling(1));
  }
  // Taken after the close, with the journal flag already set, so that the next open has reason to
  // look at the redo files.
  const std::string before = fileBytes(catalog);
  // A size of 0 pages would leave nothing of the catalog.
  const std::string redo = redoBytes(1, 1, 0, {});
  std::ofstream(redoPath(catalog, 0), std::ios::binary) << redo;

  tPhysicalFile file = newFile();
  EXPECT_EQ(0, file->open(fileRefFor(catalog), nullptr));
  // The parameter has to be read first, because takeError removes the pending error it belongs to.
  EXPECT_EQ("Catalog.vkf.0.redo", pendingErrorParam());
  EXPECT_EQ(8015u, takeError());
  // Released before the comparison, so that anything written while the failed object is destroyed
  // would count as well.
  file.reset();
  EXPECT_EQ(before, fileBytes(catalog));
  EXPECT_EQ(redo, fileBytes(redoPath(catalog, 0)));
  for (int n = 1; n < CPagedFile::kRedoFileCount; ++n) EXPECT_FALSE(std::filesystem::exists(redoPath(catalog, n)));
}

TEST_F(PhysicalFileTest, AReadOnlyOpenNeverJournalsAndRefusesAJournalLeftToReplay) {
  {
    tPhysicalFile file = createCatalog();
    newLogicalFile(*file);
  }
  std::string output;
  EXPECT_TRUE(killedBySigkill(runProbe({"journal-kill", catalog, "3"}, &output)));
  ASSERT_EQ(0, chmod(catalog.c_str(), 0444));
  tPhysicalFile file = newFile();
  EXPECT_EQ(0, file->open(fileRefFor(catalog), nullptr));
  EXPECT_EQ(8042u, takeError());

  // A writable open replays the journal and its close leaves none.
  ASSERT_EQ(0, chmod(catalog.c_str(), 0644));
  file = openCatalog();
  ASSERT_EQ(1, file->close(0));
  ASSERT_EQ(0, chmod(catalog.c_str(), 0444));
  file = openCatalog();
  int journaled = -1, readOnly = -1;
  file->usesJournaling(&journaled);
  file->isReadOnly(&readOnly);
  EXPECT_EQ(0, journaled);
  EXPECT_EQ(1, readOnly);
  EXPECT_EQ(0, file->useJournaling(1));
  EXPECT_EQ(8042u, takeError());
  int value = 0;
  ASSERT_EQ(kcomSuccess, logicalFile(*file, 1)->readBytes(reinterpret_cast<unsigned char*>(&value), 8, 4));
  EXPECT_EQ(3, value);
  EXPECT_EQ(1, file->close(0));
}

TEST_F(PhysicalFileTest, TheJournalFlagIsOnDiskBeforeTheJournalStartsAndGoesWhenTheStartFails) {
  // Reads the header byte from the file itself while the catalog may still be open, so it shows
  // what has been written out and not what the object holds in memory.
  auto flagsOnDisk = [&] { return u8(fileBytes(catalog).at(20)); };
  tPhysicalFile file = createCatalog();
  // A redo name taken by a link keeps the journal from starting.
  const std::string taken = redoPath(catalog, 2);
  std::filesystem::create_symlink(catalog, taken);
  EXPECT_EQ(0, file->useJournaling(1));
  EXPECT_EQ(2007u, takeError());
  EXPECT_EQ(0, flagsOnDisk() & CSuperPage::kFlagJournaled);
  int journaled = -1;
  file->usesJournaling(&journaled);
  EXPECT_EQ(0, journaled);

  std::filesystem::remove(taken);
  ASSERT_EQ(1, file->useJournaling(1));
  EXPECT_EQ(CSuperPage::kFlagJournaled, flagsOnDisk() & CSuperPage::kFlagJournaled);
  // Switching off is judged after the close, when the header on disk must no longer carry the
  // flag.
  ASSERT_EQ(1, file->useJournaling(0));
  ASSERT_EQ(1, file->close(0));
  EXPECT_EQ(0, flagsOnDisk() & CSuperPage::kFlagJournaled);
}

// The flag's sync carries a new file's header page; data written directly
// before the switch is forced first, so that the flag never stands over
// data a crash lost. A close with nothing to commit forces nothing.
TEST_F(PhysicalFileTest, SwitchingTheJournalOnForcesWrittenDataBeforeTheFlagAndNothingElse) {
  for (const bool written : {false, true}) {
    SCOPED_TRACE(written ? "after a direct write" : "a new catalog");
    std::filesystem::remove(catalog);
    tPhysicalFile file = createCatalog();
    if (written) writeLocked(*file, newLogicalFile(*file), 0, "direct");
    const int before = faults->syncs, folderSyncs = faults->folderSyncs;
    ASSERT_EQ(1, file->useJournaling(1));
    const int switched = faults->syncs;
    if (written) {
      // A new catalog needs exactly one sync, which carries the flag together with the header.
      // After a direct write there must be at least two, because data and flag forced by the same
      // sync would have no order between them.
      EXPECT_LT(before + 1, switched);
    } else {
      EXPECT_EQ(before + 1, switched);
    }
    ASSERT_EQ(1, file->close(0));
    EXPECT_EQ(switched, faults->syncs);
    EXPECT_EQ(folderSyncs, faults->folderSyncs);

    file = openCatalog();
    int journaled = 0;
    file->usesJournaling(&journaled);
    EXPECT_EQ(1, journaled);
    if (written) {
      EXPECT_EQ("direct", readBack(logicalFile(*file, 1), 0, 6));
    }
  }
}

// ---- Damaged catalogs

// Stands for the offset of the first map entry of logical file 1.
constexpr u64 kFirstEntryOfLogicalFile1 = ~0ull;

// One kind of damage: either the bytes are written over the catalog at the offset, or the file is
// cut by one page, and then offset and bytes are not used.
struct DamageCase {
  const char* name;
  u64 offset;
  std::string bytes;
  bool truncateOnePage;
};

// GoogleTest calls this to show a parameter in its messages; without it a failure would print the
// raw bytes of the struct.
void PrintTo(const DamageCase& damage, std::ostream* out) { *out << damage.name; }

class DamagedCatalog : public PhysicalFileTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedCatalog, GivesAnEngineErrorAndNoCrash) {
  {
    tPhysicalFile file = createCatalog();
    tLogicalFile lf = newLogicalFile(*file);
    writeLocked(*file, lf, 0, patternOf(3 * kPage, 5));
  }
  const DamageCase& damage = GetParam();
  if (damage.truncateOnePage) {
    std::filesystem::resize_file(catalog, std::filesystem::file_size(catalog) - kPage);
  } else {
    // Opened for reading and writing, since output alone would empty the catalog. The stream
    // closes at the end of this block, which puts the damage into the file before the engine opens
    // it.
    std::fstream stream(catalog, std::ios::in | std::ios::out | std::ios::binary);
    u64 offset = damage.offset;
    if (offset == kFirstEntryOfLogicalFile1) {
      // The entries of logical file 0 (the free pages) come first.
      u32 freePages = 0;
      stream.seekg(24);
      stream.read(reinterpret_cast<char*>(&freePages), 4);
      // The map starts at 16384 with 4 bytes per entry, and the count read at offset 24 is the
      // size of logical file 0. With 2 free pages, the first entry of logical file 1 is at 16392.
      offset = 16384 + 4 * u64(freePages);
    }
    stream.seekp(std::streamoff(offset));
    stream.write(damage.bytes.data(), std::streamsize(damage.bytes.size()));
  }
  tPhysicalFile file = newFile();
  unsigned error = 0;
  if (file->open(fileRefFor(catalog), nullptr)) {
    // Damage that the open lets pass shows when the pages are read.
    tLogicalFile lf;
    std::string bytes(3 * kPage, '\0');
    // All three pages are read, so damage to any one map entry of the logical file is met. If get
    // already fails, the read is skipped and the error of get is the one taken below.
    const bool read = file->get(1, &lf) &&
                      !comFailed(lf->readBytes(reinterpret_cast<unsigned char*>(bytes.data()), 0, int(bytes.size())));
    EXPECT_FALSE(read);
  }
  error = takeError();
  // Several checks may catch the same damage, so a range is accepted instead of one number. An
  // error of 0 fails too, which rules out a refusal that gives no reason.
  EXPECT_TRUE((error >= 8000 && error <= 8068) || error == 2016) << "error " << error;
}

const bool kBig = false;

// The map entry 0x0FFFFFFF times a page of 32768 bytes is about 2 to the power of 43, so the case
// also meets arithmetic that would wrap in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    PhysicalFile, DamagedCatalog,
    testing::Values(DamageCase{"file one page short", 0, "", true},
                    DamageCase{"page count past the file", 16, numberBytes(0x7FFFFFFF, 4, kBig), false},
                    DamageCase{"header size past the file", 8, numberBytes(0x40000000, 4, kBig), false},
                    DamageCase{"logical-file count too large", 22, numberBytes(4000, 2, kBig), false},
                    DamageCase{"size of logical file 1 past the maps", 28, numberBytes(0x00FFFFFF, 4, kBig), false},
                    DamageCase{"map entry into the header", kFirstEntryOfLogicalFile1, numberBytes(0, 4, kBig), false},
                    DamageCase{"map entry past the file", kFirstEntryOfLogicalFile1, numberBytes(0x0FFFFFFF, 4, kBig),
                               false}),
    [](const testing::TestParamInfo<DamageCase>& info) {
      // Test names may hold only letters, digits and underscores, so "file one page short" becomes
      // "file_one_page_short". Names that differ only in other characters would collide. The cast
      // is needed because isalnum is undefined for negative values.
      std::string name = info.param.name;
      for (char& c : name) {
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

}  // namespace
