// The engine's temporary file: each scratch structure it makes works and
// takes its logical file with it at its last release, the free-space check
// follows its caching rule against a free-space answer the test gives, and
// a file that was never initialised fails quietly.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "storage/CFileInt32Array.h"
#include "CInterfacePtr.h"
#include "storage/CTempFile.h"
#include "CXString.h"
#include "IFileRef.h"
#include "IIDList.h"
#include "IIntegerIndex.h"
#include "ILongIntegerIndex.h"
#include "IRealIndex.h"
#include "ISessionContext.h"
#include "IStringIndex.h"
#include "TestErrors.h"
#include "common/VlDBEngineErrors.h"
#include "scSessionContext.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kMiB = 0x100000;

// What the fake volume answers, and how often it was asked.
struct tVolume {
  // The clock stands still until a test moves it, so two checks in a row fall at the same instant
  // and the caching rule can be tried without sleeping.
  std::atomic<double> now{500.0};
  std::atomic<unsigned> freeBytes{10 * kMiB};
  std::atomic<int> questions{0};
};

// The pointer gives up its reference through ExternalRelease instead of deleting the file, because
// structures made by the file may still be in use when the pointer lets go.
struct TempFileRelease {
  void operator()(CTempFile* file) const { file->ExternalRelease(); }
};
typedef std::unique_ptr<CTempFile, TempFileRelease> tTempFile;

class TempFile : public testing::Test {
 protected:
  void SetUp() override {
    // Clears whatever an earlier test left pending, so that an error seen in this test was raised
    // by it.
    uerResetError();
    file = newTempFile();
    ASSERT_EQ(1, file->initialize()) << takeError();
  }

  tTempFile newTempFile() {
    tTempFileEnvironment environment;
    // The callbacks capture a copy of the shared pointer and not the fixture, so the fake volume
    // lives as long as any file that can still ask it.
    auto fake = volume;
    environment.now = [fake] { return fake->now.load(); };
    environment.diskSpace = [fake](IFileRef*, unsigned* bytes) {
      // Counting here is what lets a test tell a fresh question from a cached answer: a check that
      // succeeds without raising the count used the cache.
      ++fake->questions;
      *bytes = fake->freeBytes;
      return 1;
    };
    return tTempFile(new CTempFile(environment));
  }

  // The count includes files that no test made itself, such as the free list, and ID lists kept
  // for reuse. Most tests therefore take a baseline first and compare against it.
  int logicalFiles() {
    int count = 0;
    EXPECT_EQ(kcomSuccess, file->peekLogicalFileMgr()->countLogicalFiles(&count));
    return count;
  }

  std::string diskPath() {
    CInterfacePtr<IPhysicalFile> physical;
    CInterfacePtr<IFileRef> reference;
    CXString path;
    EXPECT_EQ(kcomSuccess,
              file->peekLogicalFileMgr()->QueryInterface(IID_IPhysicalFile, reinterpret_cast<void**>(&physical)));
    EXPECT_EQ(kcomSuccess, physical->getFileRef(&reference));
    EXPECT_EQ(kcomSuccess, reference->getNativePath(&path));
    return path.getCharBuf();
  }

  std::shared_ptr<tVolume> volume = std::make_shared<tVolume>();
  tTempFile file;
};

// One structure of each kind: made, used once, released.
struct tStructureCase {
  const char* name;
  // Makes the structure, adds one entry and answers its count (-1 when
  // that fails); the structure stays referenced by `held`.
  std::function<int(CTempFile&, CInterfacePtr<IUnknown>& held)> makeAndUse;
  int count;
};

// Gives both count methods one form for addThenCount: nonzero on success, with the count in
// *count. ID lists count through countIDs and take this overload, which wins over the template
// below as the non-template exact match; the indexes go through getCount.
int countOf(IUnsortedIDList* list, int* count) { return !comFailed(list->countIDs(count)); }
template <class Index>
int countOf(Index* index, int* count) {
  return !comFailed(index->getCount(count));
}

// Interface is deduced from the member pointer `create`, so one body serves every kind of
// structure. It reports failure as -1 and does not assert, because it runs inside the caller's
// write lock, which must still be given back.
template <class Interface, class Add>
int addThenCount(CTempFile& file, int (CTempFile::*create)(Interface**), CInterfacePtr<IUnknown>& held, Add add) {
  Interface* made = nullptr;
  if (!(file.*create)(&made)) return -1;
  held = made;
  // Drops the reference that `create` handed out. `held` has its own, so `made` stays usable
  // below, and clearing `held` later is the structure's last release.
  made->Release();
  int count = -1;
  return !comFailed(add(made)) && countOf(made, &count) ? count : -1;
}

const tStructureCase kStructures[] = {
    {"unsorted ID list",
     [](CTempFile& file, CInterfacePtr<IUnknown>& held) {
       return addThenCount(file, &CTempFile::createUnsortedIDListFile, held, [](IUnsortedIDList* list) {
         // The ID 7 comes twice and the expected count is 3, not 2: an unsorted list keeps
         // duplicates.
         int ids[] = {7, 3, 7};
         return list->appendIDs(ids, 3);
       });
     },
     3},
    {"integer index",
     [](CTempFile& file, CInterfacePtr<IUnknown>& held) {
       return addThenCount(file, &CTempFile::createIntegerIndexFile, held, [](IIntegerIndex* index) {
         int at = 0;
         return index->addEntry(42, 1, &at);
       });
     },
     1},
    {"64-bit index",
     [](CTempFile& file, CInterfacePtr<IUnknown>& held) {
       return addThenCount(file, &CTempFile::createLongIntegerIndexFile, held, [](ILongIntegerIndex* index) {
         int at = 0;
         // The key 2^40 lies outside the 32-bit range.
         return index->addEntry(1ull << 40, 1, &at);
       });
     },
     1},
    {"string index",
     [](CTempFile& file, CInterfacePtr<IUnknown>& held) {
       return addThenCount(file, &CTempFile::createStringIndexFile, held, [](IStringIndex* index) {
         int existed = 0, at = 0;
         return index->addEntry(CXString("scratch"), 1, &existed, &at);
       });
     },
     1},
    {"real index",
     [](CTempFile& file, CInterfacePtr<IUnknown>& held) {
       return addThenCount(file, &CTempFile::createRealIndexFile, held, [](IRealIndex* index) {
         int at = 0;
         return index->addEntry(2.5, 1, &at);
       });
     },
     1},
};

TEST_F(TempFile, EachStructureWorksAndItsLogicalFileGoesAtItsLastRelease) {
  const int empty = logicalFiles();
  for (const tStructureCase& structure : kStructures) {
    SCOPED_TRACE(structure.name);
    CInterfacePtr<IUnknown> held;
    ASSERT_EQ(1, file->writeLock());
    const int count = structure.makeAndUse(*file, held);
    // The unlock comes before the count is compared, so the lock is released even when the
    // structure failed; its first argument is then 0, since count is -1.
    EXPECT_EQ(1, file->writeUnlock(count > 0, __FILE__, __LINE__));
    EXPECT_EQ(structure.count, count) << takeError();
    EXPECT_EQ(empty + 1, logicalFiles());
    held = nullptr;
    EXPECT_EQ(empty, logicalFiles());
  }
}

TEST_F(TempFile, AnArrayGrowsIntoItsLogicalFileWhichGoesWithIt) {
  const int empty = logicalFiles();
  CFileInt32Array* array = nullptr;
  ASSERT_EQ(1, file->createInt32ArrayFile(&array));
  // Goes ten values past kMemoryValues, so that the array has to use its logical file. The
  // position read back below, kMemoryValues + 5, is one of those ten, and the factor 3 keeps a
  // value from being mistaken for its position.
  for (int value = 0; value < int(CFileInt32Array::kMemoryValues) + 10; ++value) {
    ASSERT_EQ(1, array->appendValue(value * 3, nullptr));
  }
  int value = 0;
  EXPECT_EQ(1, array->getValueAt(CFileInt32Array::kMemoryValues + 5, &value));
  EXPECT_EQ(int(CFileInt32Array::kMemoryValues + 5) * 3, value);
  EXPECT_EQ(empty + 1, logicalFiles());
  array->Release();
  EXPECT_EQ(empty, logicalFiles());
}

TEST_F(TempFile, ReleasedIDListsComeBackEmptyFromThePool) {
  IIDList* list = nullptr;
  ASSERT_EQ(1, file->createIDListFile(&list));
  int present = 0, position = 0, count = -1;
  ASSERT_EQ(kcomSuccess, list->addID(9, &present, &position));
  // Taken while the list is held, because a released list keeps its logical file for reuse: the
  // count must stay the same after the release and also after the second create, which takes the
  // pooled list.
  const int withList = logicalFiles();
  list->Release();
  EXPECT_EQ(withList, logicalFiles());
  ASSERT_EQ(1, file->createIDListFile(&list));
  EXPECT_EQ(kcomSuccess, list->countIDs(&count));
  // A pooled list handed out without being emptied would still hold ID 9 and count 1. Since
  // `count` started at -1, the 0 has to come from countIDs.
  EXPECT_EQ(0, count);
  EXPECT_EQ(withList, logicalFiles());
  list->Release();
}

TEST_F(TempFile, StructuresOutliveTheFileAndTheFileLeavesNothingOnDisk) {
  // Its name goes once it is open, so that a process that dies with it open
  // leaves nothing in the folder either.
  const std::string path = diskPath();
  EXPECT_FALSE(std::filesystem::exists(path));
  IStringIndex* index = nullptr;
  ASSERT_EQ(1, file->createStringIndexFile(&index));
  // Gives up the fixture's reference while the index is still held. The index's own release below
  // then has to work without it, which is why the path was read beforehand.
  file.reset();
  EXPECT_FALSE(std::filesystem::exists(path));
  index->Release();
}

// ---- The free-space check

TEST_F(TempFile, AnAnswerOfAtLeast4MiBServesForOneSecond) {
  EXPECT_EQ(1, file->checkTempSpace(1000));
  EXPECT_EQ(1, file->checkTempSpace(1000));
  EXPECT_EQ(1, volume->questions);
  // Time is now 501.0, exactly one second after the answer, and the count stays at 1: the limit is
  // inclusive. At 501.5 below, the volume is asked a second time. These values are exact in
  // binary, so rounding cannot blur the boundary.
  volume->now = volume->now + 1.0;
  EXPECT_EQ(1, file->checkTempSpace(1000));
  EXPECT_EQ(1, volume->questions);
  volume->now = volume->now + 0.5;
  EXPECT_EQ(1, file->checkTempSpace(1000));
  EXPECT_EQ(2, volume->questions);
}

TEST_F(TempFile, LessThan4MiBFreeIsAskedEveryTime) {
  // 3 MiB is ample for 1000 bytes, so both checks succeed; what differs is that an answer below 4
  // MiB is not kept, hence two questions.
  volume->freeBytes = 3 * kMiB;
  EXPECT_EQ(1, file->checkTempSpace(1000));
  EXPECT_EQ(1, file->checkTempSpace(1000));
  EXPECT_EQ(2, volume->questions);
}

TEST_F(TempFile, ARequestLargerThanTheAnswerOrNegativeIsAskedAgain) {
  EXPECT_EQ(1, file->checkTempSpace(1000));
  // 20 MiB is more than the cached 10 MiB, so the volume is asked again before the request is
  // refused. The negative request below asks a third time although the last answer was 10 MiB at
  // the same instant.
  EXPECT_EQ(0, file->checkTempSpace(int(20 * kMiB)));
  EXPECT_EQ(unsigned(kdbeErrDiskFull), takeError());
  EXPECT_EQ(2, volume->questions);
  EXPECT_EQ(1, file->checkTempSpace(-1));
  EXPECT_EQ(3, volume->questions);
}

TEST_F(TempFile, ANegativeRequestStandsForTheWorstCaseGrowth) {
  // Three logical files (the free list included) of 32768-byte pages are
  // below 1 MiB: the check asks for 2 MiB.
  IRealIndex* first = nullptr;
  IRealIndex* second = nullptr;
  ASSERT_EQ(1, file->createRealIndexFile(&first));
  ASSERT_EQ(1, file->createRealIndexFile(&second));
  ASSERT_EQ(3, logicalFiles());
  // Three files of 32768 bytes come to 98304. With 2097151 bytes free the check fails and with
  // 2097152 it passes, so free space equal to the need is enough.
  volume->freeBytes = 2 * kMiB - 1;
  EXPECT_EQ(0, file->checkTempSpace(-1));
  EXPECT_EQ(unsigned(kdbeErrDiskFull), takeError());
  volume->freeBytes = 2 * kMiB;
  EXPECT_EQ(1, file->checkTempSpace(-1));
  // Both must go before the second half, whose total of 40 is the 39 new indexes and the free
  // list.
  first->Release();
  second->Release();

  // Forty are 1.25 MiB, above the floor: that is what is asked.
  IRealIndex* indexes[39] = {};
  for (IRealIndex*& index : indexes) ASSERT_EQ(1, file->createRealIndexFile(&index));
  ASSERT_EQ(40, logicalFiles());
  // 40 * 32768 is 1310720 bytes: one byte less is refused and exactly that passes, although it is
  // below the 2 MiB asked for in the first half. The larger figure applies only while the files'
  // own total is under the floor.
  volume->freeBytes = 40 * 32768 - 1;
  EXPECT_EQ(0, file->checkTempSpace(-1));
  volume->freeBytes = 40 * 32768;
  EXPECT_EQ(1, file->checkTempSpace(-1));
  for (IRealIndex* index : indexes) index->Release();
}

// ---- Without initialisation, and through the creator

TEST_F(TempFile, AFileNeverInitialisedFailsEveryOperationWithoutAnError) {
  // newTempFile only constructs; SetUp is what calls initialize for the fixture's file, so this
  // one stays uninitialised, and its release at the end of the test has to cope with that too.
  tTempFile bare = newTempFile();
  IIDList* list = nullptr;
  IRealIndex* index = nullptr;
  CFileInt32Array* array = nullptr;
  EXPECT_EQ(0, bare->createIDListFile(&list));
  EXPECT_EQ(0, bare->createRealIndexFile(&index));
  EXPECT_EQ(0, bare->createInt32ArrayFile(&array));
  EXPECT_EQ(0, bare->checkTempSpace(1));
  EXPECT_EQ(0, bare->readLock());
  EXPECT_EQ(0, bare->writeUnlock(1, __FILE__, __LINE__));
  EXPECT_EQ(nullptr, list);
  EXPECT_EQ(nullptr, index);
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(0, volume->questions);
}

// A bounded file (a login's) holds as many structures as its bound: the next
// of any kind is refused, naming the bound, until one is released. Lists
// kept for reuse after their release do not count.
TEST_F(TempFile, ABoundedFileRefusesStructuresPastItsBoundUntilOneIsReleased) {
  file->setStructureLimit(3);
  CInterfacePtr<IIDList> list;
  CInterfacePtr<IUnsortedIDList> unsorted;
  CInterfacePtr<IIntegerIndex> index;
  ASSERT_EQ(1, file->createIDListFile(&list)) << takeError();
  ASSERT_EQ(1, file->createUnsortedIDListFile(&unsorted)) << takeError();
  ASSERT_EQ(1, file->createIntegerIndexFile(&index)) << takeError();
  const int held = logicalFiles();

  CInterfacePtr<IIDList> noList;
  CInterfacePtr<IStringIndex> noIndex;
  CFileInt32Array* noArray = nullptr;
  // Each entry asks for another kind of structure, to show that the bound is shared by all kinds
  // and not kept for each one.
  const std::function<int()> refused[] = {
      [&] { return file->createIDListFile(&noList); },
      [&] { return file->createStringIndexFile(&noIndex); },
      [&] { return file->createInt32ArrayFile(&noArray); },
  };
  for (const auto& create : refused) {
    EXPECT_EQ(0, create());
    EXPECT_EQ("3", pendingErrorParam());
    EXPECT_EQ(unsigned(kdbeErrLoginHoldsTooManyTempFiles), takeError());
  }
  EXPECT_EQ(held, logicalFiles()) << "nothing was made for the refused";

  list = nullptr;  // kept for reuse: no longer held
  CInterfacePtr<IRealIndex> real;
  ASSERT_EQ(1, file->createRealIndexFile(&real)) << takeError();
  // The released list is waiting in the pool, yet this is refused: the real index took the free
  // place, and a list taken from the pool counts against the bound like a new one.
  EXPECT_EQ(0, file->createIDListFile(&noList));
  EXPECT_EQ(unsigned(kdbeErrLoginHoldsTooManyTempFiles), takeError());
  unsorted = nullptr;
  EXPECT_EQ(1, file->createIDListFile(&list)) << takeError();
}

TEST_F(TempFile, TheSessionContextMakesOneWorkingTemporaryFileWithTheCreator) {
  void* made = nullptr;
  ASSERT_EQ(1, scCreateSessionContext(nullptr, &made));
  CInterfacePtr<ISessionContext> context;
  context = static_cast<ISessionContext*>(made);
  // The context came with a reference of its own and the smart pointer added another; this drops
  // the first so that the pointer holds the only one here.
  context->Release();
  CInterfacePtr<IUnknown> first, second;
  ASSERT_EQ(kcomSuccess, context->getTempFile(createTempFile, &first)) << takeError();
  ASSERT_EQ(kcomSuccess, context->getTempFile(createTempFile, &second));
  // Compares the raw pointers: the second call must answer the very object that the first one
  // made.
  EXPECT_TRUE(static_cast<IUnknown*>(first) == static_cast<IUnknown*>(second));
  CInterfacePtr<ITempFile> tempFile;
  ASSERT_EQ(kcomSuccess, first->QueryInterface(IID_ITempFile, reinterpret_cast<void**>(&tempFile)));
  CInterfacePtr<IUnsortedIDList> list;
  // Through ITempFile success is kcomSuccess, whereas the CTempFile methods used in the other
  // tests answer 1 on success and 0 on failure.
  ASSERT_EQ(kcomSuccess, tempFile->writeLock());
  EXPECT_EQ(kcomSuccess, tempFile->createUnsortedIDListFile(&list));
  EXPECT_EQ(kcomSuccess, tempFile->writeUnlock(1, __FILE__, __LINE__));
  EXPECT_EQ(kcomSuccess, tempFile->checkTempSpace(1));
}

}  // namespace
