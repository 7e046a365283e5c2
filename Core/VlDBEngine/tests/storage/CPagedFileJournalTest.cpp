// The paged file in journal mode: the redo files, what a commit writes,
// reads of pending pages, and how redo files left by a crash are taken up.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <map>
#include <ostream>
#include <thread>

#include "ThreadTestSupport.h"
#include "storage/CPagedFileTransaction.h"
#include "storage/JournalTestSupport.h"

namespace {

constexpr unsigned long long kResetLength = 20 * 1024 * 1024;

TEST_F(JournaledFile, FiveEmptyRedoFilesLieBesideTheBaseFileUntilACleanClose) {
  openJournaled();
  // New redo files stay empty until a transaction has used them; its reset
  // gives a file its full length.
  for (int n = 0; n < CPagedFile::kRedoFileCount; ++n) EXPECT_EQ(0u, std::filesystem::file_size(redo(n))) << n;
  EXPECT_EQ(1, file.usesJournaling());
  ASSERT_EQ(1, writePage(file, 3, pageOf(3)));
  ASSERT_EQ(1, file.flush());
  std::vector<unsigned long long> lengths;
  const auto resetLengths = [&] {
    lengths.clear();
    for (int n = 0; n < CPagedFile::kRedoFileCount; ++n) lengths.push_back(std::filesystem::file_size(redo(n)));
    return std::count(lengths.begin(), lengths.end(), kResetLength) == 1 &&
           std::count(lengths.begin(), lengths.end(), 0u) == CPagedFile::kRedoFileCount - 1;
  };
  EXPECT_TRUE(eventually(resetLengths)) << testing::PrintToString(lengths);
  EXPECT_EQ(std::vector<unsigned long long>(5, 0), redoIDs());
  ASSERT_EQ(1, file.close());
  EXPECT_TRUE(noRedoFileLeft());
  EXPECT_EQ(pageOf(3), basePage(3));  // the close committed and applied it
  EXPECT_EQ(0u, takeError());
}

// What a later sync covers is not forced: a new redo file is forced first by
// the commit that uses it, and a journal that never commits forces nothing.
TEST_F(JournaledFile, OnlyCommitsAndResetsAfterThemForceRedoFiles) {
  openJournaled();
  EXPECT_EQ(0, faults->folderSyncs.load());
  ASSERT_EQ(1, writePage(file, 3, pageOf(3)));
  ASSERT_EQ(1, file.flush());
  ASSERT_TRUE(eventually([&] { return faults->folderSyncs.load() == 2; }))  // the commit's one, the reset's one
      << faults->folderSyncs.load();
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(2, faults->folderSyncs.load());

  openJournaled();
  EXPECT_EQ(pageOf(3), readPage(file, 3));
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(2, faults->folderSyncs.load());
  EXPECT_TRUE(noRedoFileLeft());
  EXPECT_EQ(0u, takeError());
}

// The redo files are the engine's own: a redo name linked to another file,
// or a redo file of another user, is refused before a byte of it is read or
// written, and the base file stays as it was.
TEST_F(JournaledFile, RedoNamesLinkedElsewhereLeaveTheLinkedFileByteForByte) {
  const std::string unrelated = folder.writeFile("notes.txt", std::string(840, 'n'));
  for (int n = 0; n < CPagedFile::kRedoFileCount; ++n) std::filesystem::create_symlink(unrelated, redo(n));
  ASSERT_EQ(1, file.open(faultyFileRef(base, faults), 1, kTestPageSize));
  EXPECT_EQ(0, file.useJournaling(1));
  EXPECT_EQ(2007u, takeError());
  EXPECT_EQ(std::string(840, 'n'), fileBytes(unrelated));
  EXPECT_EQ(initialContents(), fileBytes(base));
  EXPECT_EQ(1, file.close());
  EXPECT_EQ(std::string(840, 'n'), fileBytes(unrelated));
}

TEST_F(JournaledFile, ACommittedRedoFileOfAnotherUserIsNeitherReplayedNorReset) {
  if (geteuid() != 0) GTEST_SKIP() << "only the super-user can leave a file of another user";
  const std::string committed = redoBytes(9, 0, 0, {{1, pageOf(91)}});
  writeRedo(2, committed);
  ASSERT_EQ(0, chown(redo(2).c_str(), 65534, 65534));
  ASSERT_EQ(1, file.open(faultyFileRef(base, faults), 1, kTestPageSize));
  EXPECT_EQ(0, file.useJournaling(1));
  EXPECT_EQ(2007u, takeError());
  EXPECT_EQ(committed, fileBytes(redo(2)));
  EXPECT_EQ(initialContents(), fileBytes(base));
  EXPECT_EQ(1, file.close());
}

// `page` with `bytes` written over it at `offset`.
std::string patched(std::string page, size_t offset, const std::string& bytes) {
  return page.replace(offset, bytes.size(), bytes);
}

TEST_F(JournaledFile, ACommitWritesTheChangedRangesOfEachWriteInTheBigEndianLayout) {
  openJournaled();
  faults->failWrites = true;  // keeps the finalizer from retiring it
  // Two changes further apart than a range header, then one of them again.
  const std::string first = patched(patched(initialPage(5), 10, "abcd"), 300, "x");
  const std::string second = patched(first, 100, "y");
  ASSERT_EQ(1, writePage(file, 5, first));
  ASSERT_EQ(1, writePage(file, 2, pageOf(2)));  // changed throughout: whole
  ASSERT_EQ(1, writePage(file, 5, second));
  ASSERT_EQ(1, file.setSize(kInitialPages + 1));
  // Before the commit the redo file still reads as empty.
  EXPECT_EQ(std::vector<unsigned long long>(5, 0), redoIDs());
  ASSERT_EQ(1, file.flush());

  const std::vector<unsigned long long> ids = redoIDs();
  const auto committed = std::find(ids.begin(), ids.end(), 1ull);
  ASSERT_NE(ids.end(), committed);
  const std::string path = redo(int(committed - ids.begin()));
  const std::string expected =
      sealedRedoBytes(1, 1, kInitialPages + 1,
                      {{5, CPagedFileTransaction::kChangedRanges, changedRanges({{10, "abcd"}, {300, "x"}})},
                       {2, CPagedFileTransaction::kWholePage, pageOf(2)},
                       {5, CPagedFileTransaction::kChangedRanges, changedRanges({{100, "y"}})},
                       {kInitialPages, CPagedFileTransaction::kAddedPage, ""}});
  const std::string bytes = fileBytes(path);
  EXPECT_EQ(expected, bytes);
  // Where the older form keeps its resulting size and entry count: an
  // older build finds a size of 0 pages, which it refuses (the SizeZero
  // case below) rather than replaying what it cannot read.
  EXPECT_EQ(0u, readBE(bytes, 12, 4));
  EXPECT_EQ(0u, readBE(bytes, 16, 4));
  EXPECT_EQ(second, readPage(file, 5));
  EXPECT_EQ(std::string(kTestPageSize, '\0'), readPage(file, kInitialPages));

  faults->failWrites = false;
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(second, basePage(5));
  EXPECT_EQ(pageOf(2), basePage(2));
  EXPECT_EQ((kInitialPages + 1) * kTestPageSize, fileBytes(base).size());
  uerResetError();
}

// A record, and a header area, that any page content passes, for a file
// of `pages` pages.
class AnyRecord : public CJournalRecordCheck {
 public:
  explicit AnyRecord(unsigned pages) : m_pages(pages) {}
  unsigned recordedPages() override { return m_pages; }
  unsigned recordedHeaderPages() override { return 1; }
  int recordedPagesIn(const void*, unsigned* pages) override {
    *pages = m_pages;
    return 1;
  }
  int headerAreaSoundIn(CPages&, u64, int* sound) override {
    *sound = 1;
    return 1;
  }

 private:
  const unsigned m_pages;
};

// The journal's check reads the record page as each transaction leaves it:
// with a record, that page is recorded whole, the others as their ranges.
TEST_F(JournaledFile, TheRecordPageOfAFileWithARecordIsRecordedWhole) {
  AnyRecord record(kInitialPages);
  file.setRecordCheck(&record);
  openJournaled();
  faults->failWrites = true;
  const std::string zero = patched(initialPage(0), 9, "r"), three = patched(initialPage(3), 9, "t");
  ASSERT_EQ(1, writePage(file, CJournalRecordCheck::kRecordPage, zero));
  ASSERT_EQ(1, writePage(file, 3, three));
  ASSERT_EQ(1, file.flush());
  const std::vector<unsigned long long> ids = redoIDs();
  const auto committed = std::find(ids.begin(), ids.end(), 1ull);
  ASSERT_NE(ids.end(), committed);
  EXPECT_EQ(sealedRedoBytes(1, 0, 0,
                            {{0, CPagedFileTransaction::kWholePage, zero},
                             {3, CPagedFileTransaction::kChangedRanges, changedRanges({{9, "t"}})}}),
            fileBytes(redo(int(committed - ids.begin()))));
  faults->failWrites = false;
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(zero, basePage(0));
  EXPECT_EQ(three, basePage(3));
  uerResetError();
}

// Every pending transaction changes a few bytes of one page, one of them
// writes it whole: reads follow each, and so does the base file in the end.
TEST_F(JournaledFile, APageChangedByEveryPendingTransactionReadsItsNewestContent) {
  openJournaled();
  faults->failWrites = true;
  std::string expected = initialPage(3);
  for (unsigned k = 0; k < 5; ++k) {
    expected = k == 2 ? pageOf(32) : patched(expected, 40 * k, std::string(3, char('a' + k)));
    ASSERT_EQ(1, writePage(file, 3, expected));
    ASSERT_EQ(1, writePage(file, 6, patched(initialPage(6), k, "z")));
    ASSERT_EQ(1, file.flush());
    EXPECT_EQ(expected, readPage(file, 3)) << k;
  }
  EXPECT_EQ(patched(initialPage(6), 4, "z"), readPage(file, 6));
  faults->failWrites = false;
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(expected, basePage(3));
  EXPECT_EQ(patched(initialPage(6), 4, "z"), basePage(6));  // each write put the last one back
  uerResetError();
}

// A small transaction mostly writes the pages that the one before it wrote:
// the journal keeps their newest content, so that neither a write (which
// records what it changes) nor a read goes back to the base file or to the
// pending redo files that hold the page.
TEST_F(JournaledFile, APageWrittenAgainIsTakenFromItsCopyNotReadBack) {
  openJournaled();
  faults->failWrites = true;  // every transaction stays pending
  std::string expected = pageOf(30);
  ASSERT_EQ(1, writePage(file, 3, expected));
  ASSERT_EQ(1, file.flush());
  const unsigned long long before = streamReadsOfThisThread();
  for (unsigned k = 1; k <= 3; ++k) {
    expected = patched(expected, 10 * k, "xy");
    ASSERT_EQ(1, writePage(file, 3, expected));
    ASSERT_EQ(1, file.flush());
    EXPECT_EQ(expected, readPage(file, 3)) << k;
  }
  EXPECT_EQ(before, streamReadsOfThisThread()) << "nothing read back";
  EXPECT_EQ(initialPage(5), readPage(file, 5));
  EXPECT_LT(before, streamReadsOfThisThread()) << "a page the journal does not hold comes from the base file";
  faults->failWrites = false;
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(expected, basePage(3));
  uerResetError();
}

// The pages a single add writes are mostly pages the cache has just read:
// between small transactions a page read back is kept too, so that its
// write finds what it changes without reading it back again.
TEST_F(JournaledFile, APageReadThenWrittenIsNotReadBackForItsWrite) {
  openJournaled();
  faults->failWrites = true;  // every transaction stays pending
  ASSERT_EQ(1, writePage(file, 3, patched(initialPage(3), 10, "ab")));
  ASSERT_EQ(1, file.flush());
  const unsigned long long beforeRead = streamReadsOfThisThread();
  const std::string read = readPage(file, 5);
  EXPECT_EQ(initialPage(5), read);
  EXPECT_LT(beforeRead, streamReadsOfThisThread()) << "a page the journal does not hold comes from the base file";
  const unsigned long long beforeWrite = streamReadsOfThisThread();
  const std::string expected = patched(read, 20, "cd");
  ASSERT_EQ(1, writePage(file, 5, expected));
  ASSERT_EQ(1, file.flush());
  EXPECT_EQ(expected, readPage(file, 5));
  EXPECT_EQ(beforeWrite, streamReadsOfThisThread()) << "nothing read back";
  faults->failWrites = false;
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(expected, basePage(5));
  uerResetError();
}

// A page the cache has held unchanged since before the small transactions
// began is handed over as it is when the cache is about to change it: its
// write then finds what it changes without reading it back. A page the
// journal already keeps a copy of keeps that copy, its newest content.
TEST_F(JournaledFile, APageHandedOverBeforeItsChangeIsNotReadBackForItsWrite) {
  openJournaled();
  faults->failWrites = true;  // every transaction stays pending
  const std::string kept = patched(initialPage(3), 10, "ab");
  ASSERT_EQ(1, writePage(file, 3, kept));
  ASSERT_EQ(1, file.flush());
  file.notePageBeforeChange(3, initialPage(3).data());
  EXPECT_EQ(kept, readPage(file, 3)) << "the copy of the newest write stays";

  const unsigned long long before = streamReadsOfThisThread();
  file.notePageBeforeChange(5, initialPage(5).data());
  const std::string expected = patched(initialPage(5), 20, "cd");
  ASSERT_EQ(1, writePage(file, 5, expected));
  ASSERT_EQ(1, file.flush());
  EXPECT_EQ(expected, readPage(file, 5));
  EXPECT_EQ(before, streamReadsOfThisThread()) << "nothing read back";
  faults->failWrites = false;
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(expected, basePage(5));
  EXPECT_EQ(kept, basePage(3));
  uerResetError();
}

// A large transaction keeps its newest records in memory and writes them to
// its redo file in large pieces: a page read while the transaction runs,
// whose records lie partly in the file and partly in memory, reads as its
// newest write, and so it does after the commit and in the base file.
TEST_F(JournaledFile, APageOfALargeTransactionReadsAsItsNewestWriteWhereverItsRecordsLie) {
  openJournaled();
  faults->failWrites = true;  // the transaction stays pending once committed
  constexpr unsigned kPages = 40, kRounds = 60;  // some 1.2 MiB of whole pages
  ASSERT_EQ(1, file.setSize(kInitialPages + kPages));
  std::vector<std::string> expected(kPages);
  for (unsigned round = 0; round < kRounds; ++round) {
    for (unsigned k = 0; k < kPages; ++k) {
      expected[k] = pageOf(k * 1000 + round);
      ASSERT_EQ(1, writePage(file, kInitialPages + k, expected[k])) << round << " " << k;
    }
  }
  for (unsigned k = 0; k < kPages; ++k) {
    expected[k] = patched(expected[k], 7 * k, "zz");
    ASSERT_EQ(1, writePage(file, kInitialPages + k, expected[k]));
  }
  for (unsigned k = 0; k < kPages; ++k) EXPECT_EQ(expected[k], readPage(file, kInitialPages + k)) << "active " << k;
  ASSERT_EQ(1, file.flush());
  for (unsigned k = 0; k < kPages; ++k) EXPECT_EQ(expected[k], readPage(file, kInitialPages + k)) << "pending " << k;
  faults->failWrites = false;
  ASSERT_EQ(1, file.close());
  for (unsigned k = 0; k < kPages; ++k) EXPECT_EQ(expected[k], basePage(kInitialPages + k)) << "base " << k;
  uerResetError();
}

// A page that a size change takes away, or adds anew, is no longer as its
// copy: an added page reads as zeros.
TEST_F(JournaledFile, APageCutAwayAndAddedAgainReadsAsAddedNotAsItsCopy) {
  openJournaled();
  ASSERT_EQ(1, writePage(file, 5, pageOf(55)));
  ASSERT_EQ(1, file.flush());
  ASSERT_EQ(1, file.setSize(4));
  ASSERT_EQ(1, file.setSize(8));
  EXPECT_EQ(std::string(kTestPageSize, '\0'), readPage(file, 5));
  ASSERT_EQ(1, writePage(file, 6, pageOf(66)));
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(std::string(kTestPageSize, '\0'), basePage(5));
  EXPECT_EQ(pageOf(66), basePage(6));
}

// A page added by the transaction (anew, or again after a cut) is
// written as its ranges against zeros, whatever it held before the cut,
// and written again as its ranges against that write: in a small
// transaction, and in one after a bulk commit, which keeps no copies.
class AddedPageJournal : public JournaledFile, public testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Commits, AddedPageJournal, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "AfterABulkCommit" : "Small";
                         });

TEST_P(AddedPageJournal, APageAddedAndWrittenInOneTransactionIsRecordedAgainstZeros) {
  openJournaled();
  faults->failWrites = true;  // keeps the finalizer from retiring them
  unsigned long long id = 1;
  if (GetParam()) {
    constexpr unsigned kBulkPages = CPagedFile::kRedoFileCount * 8;  // more than a small transaction
    ASSERT_EQ(1, file.setSize(kInitialPages + kBulkPages));
    for (unsigned k = 0; k < kBulkPages; ++k) ASSERT_EQ(1, writePage(file, kInitialPages + k, pageOf(k)));
    ASSERT_EQ(1, file.flush());
    id = 2;
  }
  const std::string sparse = patched(std::string(kTestPageSize, '\0'), 300, "xy");
  const std::string again = patched(sparse, 400, "z");
  ASSERT_EQ(1, writePage(file, 5, patched(initialPage(5), 10, "abcd")));
  ASSERT_EQ(1, file.setSize(4));
  ASSERT_EQ(1, file.setSize(kInitialPages + 1));
  ASSERT_EQ(1, writePage(file, 5, sparse));
  ASSERT_EQ(1, writePage(file, kInitialPages, sparse));
  ASSERT_EQ(1, writePage(file, 6, std::string(kTestPageSize, '\0')));
  ASSERT_EQ(1, writePage(file, kInitialPages, again));
  ASSERT_EQ(1, file.flush());

  const std::vector<unsigned long long> ids = redoIDs();
  const auto committed = std::find(ids.begin(), ids.end(), id);
  ASSERT_NE(ids.end(), committed);
  std::vector<tRedoRecord> records = {{5, CPagedFileTransaction::kChangedRanges, changedRanges({{10, "abcd"}})}};
  for (unsigned page = 4; page <= kInitialPages; ++page) records.push_back({page, CPagedFileTransaction::kAddedPage, ""});
  records.push_back({5, CPagedFileTransaction::kChangedRanges, changedRanges({{300, "xy"}})});
  records.push_back({kInitialPages, CPagedFileTransaction::kChangedRanges, changedRanges({{300, "xy"}})});
  records.push_back({6, CPagedFileTransaction::kChangedRanges, ""});
  records.push_back({kInitialPages, CPagedFileTransaction::kChangedRanges, changedRanges({{400, "z"}})});
  EXPECT_EQ(sealedRedoBytes(id, 1, kInitialPages + 1, records), fileBytes(redo(int(committed - ids.begin()))));
  EXPECT_EQ(sparse, readPage(file, 5));
  EXPECT_EQ(again, readPage(file, kInitialPages));

  faults->failWrites = false;
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(sparse, basePage(5));
  EXPECT_EQ(again, basePage(kInitialPages));
  EXPECT_EQ(std::string(kTestPageSize, '\0'), basePage(6));
  uerResetError();
}

TEST_F(JournaledFile, APendingPageReadsTheSameBeforeAndAfterItIsRetired) {
  openJournaled();
  faults->failWrites = true;
  ASSERT_EQ(1, writePage(file, 4, pageOf(44)));
  EXPECT_EQ(pageOf(44), readPage(file, 4));  // from the active transaction
  ASSERT_EQ(1, file.flush());
  EXPECT_EQ(pageOf(44), readPage(file, 4));  // from the pending one
  EXPECT_EQ(initialPage(4), basePage(4));
  EXPECT_EQ(initialPage(3), readPage(file, 3));  // not journaled: from the base file

  faults->failWrites = false;
  ASSERT_TRUE(eventually([&] { return redoIDs() == std::vector<unsigned long long>(5, 0); }));
  EXPECT_EQ(pageOf(44), basePage(4));
  EXPECT_EQ(pageOf(44), readPage(file, 4));  // now from the base file
  uerResetError();                           // the failed passes' errors went to the log
}

// A retired transaction's reset syncs its redo file under the
// transaction's lock. A read of a page that a later pending transaction
// holds needs nothing of the retired one, whose pages the base file holds
// by then, and so does not wait for that sync.
TEST_F(JournaledFile, AReadOfAPendingPageDoesNotWaitForTheResetOfARetiredTransaction) {
  openJournaled();
  faults->failWrites = true;
  // A bulk change, then a small one: no page copy answers the reads.
  constexpr unsigned kPages = 40;
  ASSERT_EQ(1, file.setSize(kInitialPages + kPages));
  for (unsigned k = 0; k < kPages; ++k) ASSERT_EQ(1, writePage(file, kInitialPages + k, pageOf(100 + k)));
  ASSERT_EQ(1, file.flush());
  // A few bytes: only ranges, which the transactions before complete.
  const std::string changed = patched(initialPage(2), 16, "zz");
  ASSERT_EQ(1, writePage(file, 2, changed));
  ASSERT_EQ(1, file.flush());
  struct tRelease {
    tFileFaults& faults;
    ~tRelease() { faults.holdFolderSyncs = false; }
  } release{*faults};
  faults->holdFolderSyncs = true;
  faults->failWrites = false;
  ASSERT_TRUE(eventually([&] { return faults->heldFolderSyncs.load() > 0; }));
  std::future<std::string> read = std::async(std::launch::async, [&] { return readPage(file, 2); });
  // Only a failure waits this long.
  EXPECT_EQ(std::future_status::ready, read.wait_for(std::chrono::seconds(20)));
  faults->holdFolderSyncs = false;
  EXPECT_EQ(changed, read.get());
  EXPECT_EQ(pageOf(100), readPage(file, kInitialPages));
  ASSERT_TRUE(eventually([&] { return redoIDs() == std::vector<unsigned long long>(5, 0); }));
  EXPECT_EQ(changed, basePage(2));
  uerResetError();  // the failed passes' errors went to the log
}

// The finalizer reads the pages it copies through the stream it writes
// with: a read of the cache waits neither for its writes nor for its reads
// (here one held as on a slow disk).
TEST_F(JournaledFile, AReadOfTheBaseFileDoesNotWaitForTheFinalizersRead) {
  openJournaled();
  struct tRelease {
    tFileFaults& faults;
    ~tRelease() { faults.holdReads = false; }
  } release{*faults};
  faults->readsNotHeld = std::this_thread::get_id();
  faults->holdReads = true;
  // Whole added pages: the finalizer reads each before it writes it.
  constexpr unsigned kPages = 40;
  ASSERT_EQ(1, file.setSize(kInitialPages + kPages));
  for (unsigned k = 0; k < kPages; ++k) ASSERT_EQ(1, writePage(file, kInitialPages + k, pageOf(100 + k)));
  ASSERT_EQ(1, file.flush());
  ASSERT_TRUE(eventually([&] { return faults->heldReads.load() > 0; }));
  std::future<std::string> read = std::async(std::launch::async, [&] {
    faults->readsNotHeld = std::this_thread::get_id();
    return readPage(file, 3);
  });
  // Only a failure waits this long.
  EXPECT_EQ(std::future_status::ready, read.wait_for(std::chrono::seconds(20)));
  faults->holdReads = false;
  EXPECT_EQ(initialPage(3), read.get());
  ASSERT_TRUE(eventually([&] { return redoIDs() == std::vector<unsigned long long>(5, 0); }));
  EXPECT_EQ(pageOf(100), basePage(kInitialPages));
  EXPECT_EQ(pageOf(100 + kPages - 1), basePage(kInitialPages + kPages - 1));
}

// The descriptors of this process open on the file at `path`.
int descriptorsOn(const std::string& path) {
  std::error_code failed;
  const std::filesystem::path target = std::filesystem::canonical(path, failed);
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", failed)) {
    std::error_code unreadable;
    if (std::filesystem::read_symlink(entry.path(), unreadable) == target) ++count;
  }
  return count;
}

// While the journal runs, whole pages are read through a second descriptor
// of their own, which sees what the finalizer wrote through the first and
// goes when the journal or the file does.
TEST_F(JournaledFile, TheBaseFileIsReadThroughASecondDescriptorOnlyWhileTheJournalRuns) {
  ASSERT_EQ(1, file.open(faultyFileRef(base, faults), 1, kTestPageSize));
  EXPECT_EQ(1, descriptorsOn(base));
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(1, file.useJournaling(1));
    EXPECT_EQ(2, descriptorsOn(base)) << round;
  }
  ASSERT_EQ(1, writePage(file, 5, pageOf(55)));
  ASSERT_EQ(1, file.flush());
  ASSERT_TRUE(eventually([&] { return basePage(5) == pageOf(55); }));
  ASSERT_TRUE(eventually([&] { return redoIDs() == std::vector<unsigned long long>(5, 0); }));
  EXPECT_EQ(pageOf(55), readPage(file, 5));
  EXPECT_EQ(initialPage(2), readPage(file, 2));

  ASSERT_EQ(1, file.useJournaling(0));
  EXPECT_EQ(1, descriptorsOn(base));
  EXPECT_EQ(pageOf(55), readPage(file, 5));
  ASSERT_EQ(1, file.useJournaling(1));
  EXPECT_EQ(2, descriptorsOn(base));
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(0, descriptorsOn(base));
  EXPECT_EQ(0u, takeError());
}

TEST_F(JournaledFile, AWriteWaitsWhileAllFiveTransactionsArePending) {
  openJournaled();
  faults->failWrites = true;
  for (unsigned k = 0; k < 5; ++k) {
    ASSERT_EQ(1, writePage(file, k, pageOf(k)));
    ASSERT_EQ(1, file.flush());
  }
  std::atomic<bool> written{false};
  std::thread writer([&] {
    EXPECT_EQ(1, writePage(file, 6, pageOf(6)));
    written = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(written);
  faults->failWrites = false;
  EXPECT_TRUE(eventually([&] { return written.load(); }));
  writer.join();
  ASSERT_EQ(1, file.close());
  for (unsigned page : {0u, 1u, 2u, 3u, 4u, 6u}) EXPECT_EQ(pageOf(page), basePage(page)) << page;
  uerResetError();
}

TEST_F(JournaledFile, TransactionsPendingTogetherAreAppliedInCommitOrder) {
  openJournaled();
  faults->failWrites = true;
  // Five transactions that write pages again, grow the file and shrink it.
  const auto commit = [&](auto writes) {
    writes();
    ASSERT_EQ(1, file.flush());
  };
  commit([&] {
    ASSERT_EQ(1, writePage(file, 2, pageOf(21)));
    ASSERT_EQ(1, writePage(file, 3, pageOf(31)));
  });
  commit([&] { ASSERT_EQ(1, writePage(file, 2, pageOf(22))); });
  commit([&] {
    ASSERT_EQ(1, file.setSize(kInitialPages + 2));
    ASSERT_EQ(1, writePage(file, kInitialPages, pageOf(81)));
  });
  commit([&] { ASSERT_EQ(1, writePage(file, 3, pageOf(34))); });
  commit([&] { ASSERT_EQ(1, file.setSize(kInitialPages + 1)); });
  faults->failWrites = false;
  ASSERT_TRUE(eventually([&] { return redoIDs() == std::vector<unsigned long long>(5, 0); }));
  EXPECT_EQ((kInitialPages + 1) * kTestPageSize, fileBytes(base).size());
  const std::map<unsigned, unsigned> newest = {{2, 22}, {3, 34}, {kInitialPages, 81}};
  for (const auto& [page, seed] : newest) {
    EXPECT_EQ(pageOf(seed), basePage(page)) << page;
    EXPECT_EQ(pageOf(seed), readPage(file, page)) << page;
  }
  ASSERT_EQ(1, file.close());
  uerResetError();
}

TEST_F(JournaledFile, ATransactionWhoseResetFailsStaysPendingAndAheadOfLaterOnes) {
  openJournaled();
  faults->failWrites = true;
  ASSERT_EQ(1, writePage(file, 1, pageOf(11)));
  ASSERT_EQ(1, writePage(file, 2, pageOf(21)));
  ASSERT_EQ(1, file.flush());
  ASSERT_EQ(1, writePage(file, 2, pageOf(22)));
  ASSERT_EQ(1, file.flush());
  // The base file takes both, but the redo files cannot be emptied.
  faults->failFolderWrites = true;
  faults->failWrites = false;
  ASSERT_TRUE(eventually([&] { return basePage(2) == pageOf(22); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(3 * quickTimings().retry));
  std::vector<unsigned long long> ids = redoIDs();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ((std::vector<unsigned long long>{0, 0, 0, 1, 2}), ids);  // both would be replayed, in order
  EXPECT_EQ(pageOf(11), readPage(file, 1));
  EXPECT_EQ(pageOf(22), readPage(file, 2));

  faults->failFolderWrites = false;
  ASSERT_TRUE(eventually([&] { return redoIDs() == std::vector<unsigned long long>(5, 0); }));
  EXPECT_EQ(pageOf(11), basePage(1));
  EXPECT_EQ(pageOf(22), basePage(2));
  ASSERT_EQ(1, file.close());
  EXPECT_TRUE(noRedoFileLeft());
  uerResetError();
}

TEST_F(JournaledFile, ACloseEndsAsSoonAsTheLastTransactionIsRetired) {
  tJournalTimings timings = quickTimings();
  timings.drainPoll = 600000;  // a close that only polled would wait ten minutes
  CPagedFile slowPoll{timings};
  ASSERT_EQ(1, slowPoll.open(faultyFileRef(base, faults), 1, kTestPageSize));
  ASSERT_EQ(1, slowPoll.useJournaling(1));
  faults->failWrites = true;
  ASSERT_EQ(1, writePage(slowPoll, 4, pageOf(44)));
  ASSERT_EQ(1, slowPoll.flush());
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    faults->failWrites = false;
  });
  const long long taken = millisecondsTaken([&] { EXPECT_EQ(1, slowPoll.close()); });
  release.join();
  EXPECT_LT(taken, 60000);
  EXPECT_EQ(pageOf(44), basePage(4));
  EXPECT_TRUE(noRedoFileLeft());
  uerResetError();
}

TEST_F(JournaledFile, AFailedCommitStaysReadableAndIsNeverReplayedUncommitted) {
  {
    CPagedFile failing{quickTimings()};
    ASSERT_EQ(1, failing.open(faultyFileRef(base, faults), 1, kTestPageSize));
    ASSERT_EQ(1, failing.useJournaling(1));
    ASSERT_EQ(1, writePage(failing, 2, pageOf(22)));
    faults->failFolderWrites = true;
    EXPECT_EQ(0, failing.flush());
    EXPECT_NE(0u, takeError());
    EXPECT_EQ(pageOf(22), readPage(failing, 2));
    EXPECT_EQ(std::vector<unsigned long long>(5, 0), redoIDs());
    // Gone without a close while commits still fail.
  }
  faults->failFolderWrites = false;
  uerResetError();
  openJournaled();
  EXPECT_EQ(initialPage(2), readPage(file, 2));
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(initialPage(2), basePage(2));
  EXPECT_TRUE(noRedoFileLeft());
}

TEST_F(JournaledFile, AFailedCommitIsCommittedByTheNextFlush) {
  openJournaled();
  ASSERT_EQ(1, writePage(file, 2, pageOf(22)));
  faults->failFolderWrites = true;
  EXPECT_EQ(0, file.flush());
  faults->failFolderWrites = false;
  uerResetError();
  ASSERT_EQ(1, writePage(file, 3, pageOf(33)));
  ASSERT_EQ(1, file.flush());
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(pageOf(22), basePage(2));
  EXPECT_EQ(pageOf(33), basePage(3));
  EXPECT_EQ(0u, takeError());
}

// Pages larger than the blocks in which the finalizer writes changes back,
// with a shorter block at the end: each changed block reaches the base file,
// the others stay as they were.
TEST_F(JournaledFile, ChangedBlocksOfALargePageReachTheBaseFile) {
  constexpr unsigned kLargePage = 3 * 4096 + 1000;
  const std::string large = folder.path("Large");
  std::string pages;
  for (unsigned seed = 0; seed < 2 * kLargePage / kTestPageSize + 1; ++seed) pages += pageOf(seed);
  pages.resize(2 * kLargePage);
  std::ofstream(large, std::ios::binary) << pages;
  CPagedFile paged{quickTimings()};
  ASSERT_EQ(1, paged.open(fileRefFor(large), 1, kLargePage));
  ASSERT_EQ(1, paged.useJournaling(1));
  std::string page = pages.substr(kLargePage);
  for (const auto& [offset, bytes] : std::vector<std::pair<size_t, std::string>>{
           {5, "a"}, {2 * 4096 + 4095, "bc"}, {kLargePage - 1, "d"}, {4096 + 7, "e"}}) {
    page = patched(page, offset, bytes);
    ASSERT_EQ(1, paged.writePage(1, page.data()));
    ASSERT_EQ(1, paged.flush());
  }
  ASSERT_EQ(1, paged.close());
  EXPECT_EQ(pages.substr(0, kLargePage) + page, fileBytes(large));
  EXPECT_EQ(0u, takeError());
}

// A page that a transaction changes in place is written back as the
// ranges that changed: the finalizer neither reads the page from the base
// file nor the transaction's records from its redo file, and writes no
// byte that did not change.
TEST_F(JournaledFile, ChangedRangesReachTheBaseFileUnreadAndAloneInPlaceOfTheirPage) {
  openJournaled();
  const unsigned long long reads = faults->reads, redoReads = faults->folderReads, written = faults->bytesWritten;
  file.notePageBeforeChange(5, initialPage(5).data());
  file.notePageBeforeChange(6, initialPage(6).data());
  const std::string first = patched(patched(initialPage(5), 10, "abcd"), 300, "x");
  const std::string second = patched(first, 100, "y");
  ASSERT_EQ(1, writePage(file, 5, first));
  ASSERT_EQ(1, writePage(file, 6, patched(initialPage(6), 7, "zz")));
  ASSERT_EQ(1, writePage(file, 5, second));
  ASSERT_EQ(1, file.flush());
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(second, basePage(5));
  EXPECT_EQ(patched(initialPage(6), 7, "zz"), basePage(6));
  EXPECT_EQ(initialContents().substr(0, 5 * kTestPageSize), fileBytes(base).substr(0, 5 * kTestPageSize));
  EXPECT_EQ(reads, faults->reads) << "no page read back";
  EXPECT_EQ(redoReads, faults->folderReads) << "no record read back";
  EXPECT_EQ(8u, faults->bytesWritten - written) << "the changed bytes alone";
  EXPECT_EQ(0u, takeError());
}

// A bulk commit changes many pages widely: they are read back and written
// as their changed blocks (here each small page is one block), in fewer
// writes than their ranges would take, and reach the base file as written.
TEST_F(JournaledFile, ABulkCommitsPagesChangedInPlaceReachTheBaseFileAsTheirChangedBlocks) {
  constexpr unsigned kPages = 40;
  std::string contents;
  for (unsigned page = 0; page < kPages; ++page) contents += initialPage(page);
  std::ofstream(base, std::ios::binary | std::ios::trunc) << contents;
  openJournaled();
  const unsigned long long reads = faults->reads, written = faults->bytesWritten;
  std::string expected;
  for (unsigned page = 0; page < kPages; ++page) {
    file.notePageBeforeChange(page, initialPage(page).data());
    const std::string changed = patched(initialPage(page), 3 * page, "ab");
    ASSERT_EQ(1, writePage(file, page, changed));
    expected += changed;
  }
  ASSERT_EQ(1, file.flush());
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(expected, fileBytes(base));
  EXPECT_LE(reads + kPages, faults->reads) << "each page read back";
  EXPECT_EQ(kPages * kTestPageSize, faults->bytesWritten - written);
  EXPECT_EQ(0u, takeError());
}

// A pending transaction keeps its records in memory: a page that it holds
// and that the journal keeps no copy of (here after a bulk change) reads
// from the base file and those records, not from the redo file.
TEST_F(JournaledFile, APendingSmallTransactionsRecordsAreNotReadBackFromItsRedoFile) {
  openJournaled();
  faults->failWrites = true;  // every transaction stays pending
  const std::string changed = patched(initialPage(3), 40, "abc");
  ASSERT_EQ(1, writePage(file, 3, changed));
  ASSERT_EQ(1, file.flush());
  constexpr unsigned kBulkPages = CPagedFile::kRedoFileCount * 8;
  ASSERT_EQ(1, file.setSize(kInitialPages + kBulkPages));
  for (unsigned k = 0; k < kBulkPages; ++k) ASSERT_EQ(1, writePage(file, kInitialPages + k, pageOf(k)));
  ASSERT_EQ(1, file.flush());
  const unsigned long long redoReads = faults->folderReads;
  EXPECT_EQ(changed, readPage(file, 3));
  EXPECT_EQ(pageOf(7), readPage(file, kInitialPages + 7));
  EXPECT_EQ(redoReads, faults->folderReads);
  faults->failWrites = false;
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(changed, basePage(3));
  EXPECT_EQ(pageOf(7), basePage(kInitialPages + 7));
  uerResetError();
}

// How a page comes to its write in the rounds below: the cache hands it
// over before changing it (the page stayed cached since its last write),
// or it does not (the cache let the page go and read it again), or the
// round leaves the page alone.
enum class tPageVisit { handedOver, readAgain, untouched };

tPageVisit visitOf(unsigned round, unsigned page, bool handsOver) {
  switch ((page + round) % 3) {
    case 0:
      return handsOver ? tPageVisit::handedOver : tPageVisit::readAgain;
    case 1:
      return tPageVisit::readAgain;
    default:
      return tPageVisit::untouched;
  }
}

// Bulk commits onto `file` (whose base file holds `model`, the pages it
// ends with, and which stays pending): one that appends kAppended pages
// whole, then `rounds` that change two bytes of most pages, each as its
// visit says. Checks that a page handed over is not read back for its
// write.
constexpr unsigned kAppended = 56;  // rounds of more pages than a small transaction
void commitBulkRounds(CPagedFile& file, unsigned rounds, bool handsOver, std::vector<std::string>* model) {
  const unsigned first = unsigned(model->size());
  ASSERT_EQ(1, file.setSize(first + kAppended));
  for (unsigned k = 0; k < kAppended; ++k) {
    model->push_back(pageOf(500 + k));
    ASSERT_EQ(1, writePage(file, first + k, model->back()));
  }
  ASSERT_EQ(1, file.flush());
  for (unsigned round = 1; round <= rounds; ++round) {
    for (unsigned page = 0; page < model->size(); ++page) {
      const tPageVisit visit = visitOf(round, page, handsOver);
      if (visit == tPageVisit::untouched) continue;
      std::string& content = (*model)[page];
      if (visit == tPageVisit::handedOver) file.notePageBeforeChange(page, content.data());
      content = patched(content, (7 * page + 61 * round) % (kTestPageSize - 2), "r" + std::to_string(round % 10));
      const unsigned long long reads = streamReadsOfThisThread();
      ASSERT_EQ(1, writePage(file, page, content)) << round << " " << page;
      if (visit == tPageVisit::handedOver) {
        EXPECT_EQ(reads, streamReadsOfThisThread()) << "read back: " << round << " " << page;
      }
    }
    ASSERT_EQ(1, file.flush());
  }
}

// The redo files' bytes, in the order of the transactions' IDs.
std::vector<std::string> redoFilesByID(const std::string& base) {
  std::map<unsigned long long, std::string> byID;
  for (int n = 0; n < CPagedFile::kRedoFileCount; ++n) {
    const std::string bytes = fileBytes(redoPath(base, n));
    if (bytes.size() >= 8) byID[readBE(bytes, 0, 8)] = bytes;
  }
  std::vector<std::string> files;
  for (const auto& [id, bytes] : byID) files.push_back(bytes);
  return files;
}

// Under bulk commits the cache hands over the pages it is about to change:
// their writes find what they change without reading them back, and record
// the same changes as writes that read their pages back; a crash-style
// reopen replays them onto the pages written. The transactions stay
// pending throughout (the base file refuses writes), so that every page
// read back comes from the base file and the pending records.
TEST_F(JournaledFile, BulkCommitsOfPagesHandedOverBeforeTheirChangeRecordWhatReadingThemBackWould) {
  constexpr unsigned kRounds = 3;  // with the appending commit, four pending
  const std::string other = folder.path("Other");
  std::ofstream(other, std::ios::binary) << initialContents();
  std::vector<std::string> readBack(kInitialPages), handedOver(kInitialPages);
  for (unsigned page = 0; page < kInitialPages; ++page) readBack[page] = handedOver[page] = initialPage(page);
  {
    CPagedFile reading{quickTimings()};
    ASSERT_EQ(1, reading.open(faultyFileRef(other, faults), 1, kTestPageSize));
    ASSERT_EQ(1, reading.useJournaling(1));
    faults->failWrites = true;
    commitBulkRounds(reading, kRounds, false, &readBack);
    EXPECT_EQ(0, reading.close());
  }
  openJournaled();
  commitBulkRounds(file, kRounds, true, &handedOver);
  for (unsigned page = 0; page < handedOver.size(); ++page) EXPECT_EQ(handedOver[page], readPage(file, page)) << page;
  EXPECT_EQ(0, file.close()) << "the base file refuses the finalizer's writes";
  faults->failWrites = false;
  uerResetError();

  EXPECT_EQ(readBack, handedOver);
  const std::vector<std::string> records = redoFilesByID(base);
  EXPECT_EQ(kRounds + 1, records.size());
  EXPECT_TRUE(redoFilesByID(other) == records) << "the same redo records";

  CPagedFile again{quickTimings()};
  ASSERT_EQ(1, again.open(faultyFileRef(base, faults), 1, kTestPageSize));
  ASSERT_EQ(1, again.useJournaling(1));
  ASSERT_EQ(1, again.close());
  EXPECT_TRUE(noRedoFileLeft());
  ASSERT_EQ(handedOver.size() * kTestPageSize, fileBytes(base).size());
  for (unsigned page = 0; page < handedOver.size(); ++page) EXPECT_EQ(handedOver[page], basePage(page)) << page;
  EXPECT_EQ(0u, takeError());
}

// ---- Redo files found when journaling is switched on

class RecoveredJournal : public JournaledFile {
 protected:
  void writeEmptyRedo(int n) { writeRedo(n, redoBytes(0, 0, 0, {}) + std::string(100, '\0')); }
};

TEST_F(RecoveredJournal, TransactionsAreReplayedInIDOrderUpToTheFirstGap) {
  writeRedo(0, redoBytes(8, 0, 0, {{1, pageOf(81)}}));
  writeRedo(1, redoBytes(6, 1, kInitialPages + 2, {{2, pageOf(62)}, {kInitialPages + 1, pageOf(69)}}));
  writeEmptyRedo(2);
  writeRedo(3, redoBytes(5, 0, 0, {{2, pageOf(52)}, {3, pageOf(53)}}));
  writeEmptyRedo(4);
  faults->failWrites = true;  // keeps everything pending for a while
  openJournaled();
  unsigned size = 0;
  ASSERT_EQ(1, file.getSize(&size));
  EXPECT_EQ(kInitialPages + 2, size);        // set by transaction 6
  EXPECT_EQ(pageOf(62), readPage(file, 2));  // 6 after 5
  EXPECT_EQ(pageOf(53), readPage(file, 3));
  EXPECT_EQ(initialPage(1), readPage(file, 1));  // 8 follows a gap: discarded

  // The next transaction follows the last one replayed.
  ASSERT_EQ(1, writePage(file, 4, pageOf(74)));
  ASSERT_EQ(1, file.flush());
  const std::vector<unsigned long long> ids = redoIDs();
  EXPECT_EQ(1, std::count(ids.begin(), ids.end(), 7ull));
  EXPECT_EQ(0, std::count(ids.begin(), ids.end(), 8ull));

  faults->failWrites = false;
  ASSERT_EQ(1, file.close());
  EXPECT_TRUE(noRedoFileLeft());
  EXPECT_EQ((kInitialPages + 2) * kTestPageSize, fileBytes(base).size());
  EXPECT_EQ(pageOf(62), basePage(2));
  EXPECT_EQ(pageOf(53), basePage(3));
  EXPECT_EQ(pageOf(74), basePage(4));
  EXPECT_EQ(pageOf(69), basePage(kInitialPages + 1));
  EXPECT_EQ(initialPage(1), basePage(1));
  uerResetError();
}

// An older build's transaction, then two in the ranges form: each one's
// ranges apply to the page as the ones before it left it, and an added page
// starts as zeros.
TEST_F(RecoveredJournal, ChangedRangesAreReplayedOntoThePagesAsTheTransactionsBeforeLeftThem) {
  writeRedo(0, redoBytes(4, 0, 0, {{2, pageOf(42)}}));
  writeRedo(3, rangesRedoBytes(5, 1, kInitialPages + 1,
                               {{2, CPagedFileTransaction::kChangedRanges, changedRanges({{10, "abc"}})},
                                {3, CPagedFileTransaction::kChangedRanges, changedRanges({{500, "zz"}})},
                                {kInitialPages, CPagedFileTransaction::kAddedPage, ""}}));
  writeRedo(1, rangesRedoBytes(6, 0, 0,
                               {{2, CPagedFileTransaction::kChangedRanges, changedRanges({{11, "XY"}, {300, "q"}})},
                                {kInitialPages, CPagedFileTransaction::kChangedRanges, changedRanges({{0, "k"}})},
                                {3, CPagedFileTransaction::kChangedRanges, changedRanges({})}}));
  const std::map<unsigned, std::string> expected = {{2, patched(patched(pageOf(42), 10, "aXY"), 300, "q")},
                                                    {3, patched(initialPage(3), 500, "zz")},
                                                    {kInitialPages, patched(std::string(kTestPageSize, '\0'), 0, "k")}};
  faults->failWrites = true;  // keeps everything pending for a while
  openJournaled();
  for (const auto& [page, content] : expected) EXPECT_EQ(content, readPage(file, page)) << page;

  faults->failWrites = false;
  ASSERT_EQ(1, file.close());
  EXPECT_TRUE(noRedoFileLeft());
  for (const auto& [page, content] : expected) EXPECT_EQ(content, basePage(page)) << page;
  EXPECT_EQ((kInitialPages + 1) * kTestPageSize, fileBytes(base).size());
  uerResetError();
}

// The finalizer writes a page's changed ranges one after the other: a crash
// during its pass leaves the page with any prefix of those writes. Each such
// page, replayed, becomes the page that the commits made.
TEST_F(RecoveredJournal, ChangedRangesReplayedOntoAPageAPassLeftPartlyWrittenGiveTheCommittedPage) {
  const std::vector<std::pair<unsigned, std::string>> first = {{10, "abcd"}, {300, "x"}},
                                                      second = {{12, "ZZ"}, {400, "w"}};
  const auto patchedBy = [](std::string page, const std::vector<std::pair<unsigned, std::string>>& ranges,
                            size_t count) {
    for (size_t i = 0; i < count; ++i) page = patched(page, ranges[i].first, ranges[i].second);
    return page;
  };
  const std::string committed = patchedBy(patchedBy(initialPage(5), first, 2), second, 2);
  // How many of the first transaction's range writes, then of the second's,
  // reached the page before the crash.
  const std::vector<std::pair<size_t, size_t>> cases = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}};
  for (const auto& [ofFirst, ofSecond] : cases) {
    std::string contents = initialContents();
    contents.replace(5 * kTestPageSize, kTestPageSize,
                     patchedBy(patchedBy(initialPage(5), first, ofFirst), second, ofSecond));
    std::ofstream(base, std::ios::binary | std::ios::trunc) << contents;
    writeRedo(0, sealedRedoBytes(1, 0, 0, {{5, CPagedFileTransaction::kChangedRanges, changedRanges(first)}}));
    writeRedo(1, sealedRedoBytes(2, 0, 0, {{5, CPagedFileTransaction::kChangedRanges, changedRanges(second)}}));
    CPagedFile replaying{quickTimings()};
    ASSERT_EQ(1, replaying.open(faultyFileRef(base, faults), 1, kTestPageSize));
    ASSERT_EQ(1, replaying.useJournaling(1));
    ASSERT_EQ(1, replaying.close());
    EXPECT_EQ(committed, basePage(5)) << ofFirst << " " << ofSecond;
    EXPECT_EQ(initialContents().substr(0, 5 * kTestPageSize), fileBytes(base).substr(0, 5 * kTestPageSize));
    EXPECT_TRUE(noRedoFileLeft());
  }
  EXPECT_EQ(0u, takeError());
}

// The finalizer had applied both transactions, the second cutting the file,
// and retired neither before the crash: the first's ranges of a page the
// file no longer has are passed over, not read beyond its end.
TEST_F(RecoveredJournal, ChangedRangesOfAPageThatALaterTransactionCutAreSkipped) {
  std::ofstream(base, std::ios::binary | std::ios::trunc) << initialContents().substr(0, 5 * kTestPageSize);
  writeRedo(0, rangesRedoBytes(1, 0, 0,
                               {{1, CPagedFileTransaction::kChangedRanges, changedRanges({{7, "r"}})},
                                {6, CPagedFileTransaction::kChangedRanges, changedRanges({{8, "s"}})}}));
  writeRedo(1, rangesRedoBytes(2, 1, 5, {}));
  openJournaled();
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(5 * kTestPageSize, fileBytes(base).size());
  EXPECT_EQ(patched(initialPage(1), 7, "r"), basePage(1));
  EXPECT_TRUE(noRedoFileLeft());
  EXPECT_EQ(0u, takeError());
}

// `bytes` with the byte at `offset` changed, as a block that a crash left
// as it was would leave it.
std::string withByteChanged(std::string bytes, size_t offset) {
  bytes.at(offset) = char(bytes.at(offset) ^ 0x5A);
  return bytes;
}

// The crash came during the newest commit's one sync: its header reached
// the disk, a block of its records did not. The commits before it replay.
TEST_F(RecoveredJournal, ASealedCommitCutShortIsDiscardedAndThoseBeforeItReplayed) {
  writeRedo(0, sealedRedoBytes(5, 0, 0, {{2, CPagedFileTransaction::kWholePage, pageOf(52)}}));
  const std::string cut = sealedRedoBytes(6, 0, 0,
                                          {{3, CPagedFileTransaction::kChangedRanges, changedRanges({{20, "torn"}})},
                                           {2, CPagedFileTransaction::kWholePage, pageOf(62)}});
  writeRedo(3, withByteChanged(cut, cut.size() - 100));
  openJournaled();
  EXPECT_EQ(pageOf(52), readPage(file, 2));
  EXPECT_EQ(initialPage(3), readPage(file, 3));
  EXPECT_EQ(std::string(20, '\0'), head(redo(3), 20));

  // The commit cut short never happened: its ID is given again.
  ASSERT_EQ(1, writePage(file, 4, pageOf(64)));
  ASSERT_EQ(1, file.flush());
  const std::vector<unsigned long long> ids = redoIDs();
  EXPECT_EQ(1, std::count(ids.begin(), ids.end(), 6ull));
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(pageOf(52), basePage(2));
  EXPECT_EQ(initialPage(3), basePage(3));
  EXPECT_EQ(pageOf(64), basePage(4));
  EXPECT_TRUE(noRedoFileLeft());
  EXPECT_EQ(0u, takeError());
}

TEST_F(RecoveredJournal, AFailedSwitchOnLeavesCommittedRedoFilesForTheNextAttempt) {
  writeRedo(0, redoBytes(3, 0, 0, {{1, pageOf(31)}}));
  writeRedo(1, std::string(19, '\0'));
  faults->failFolderWrites = true;  // the broken redo file cannot be reset
  ASSERT_EQ(1, file.open(faultyFileRef(base, faults), 1, kTestPageSize));
  EXPECT_EQ(0, file.useJournaling(1));
  EXPECT_NE(0u, takeError());
  EXPECT_EQ(0, file.usesJournaling());
  EXPECT_EQ(3u, redoIDs()[0]);

  faults->failFolderWrites = false;
  ASSERT_EQ(1, file.useJournaling(1));
  EXPECT_EQ(pageOf(31), readPage(file, 1));
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(pageOf(31), basePage(1));
  EXPECT_TRUE(noRedoFileLeft());
  EXPECT_EQ(0u, takeError());
}

struct tBrokenRedo {
  const char* name;
  std::string bytes;
};

void PrintTo(const tBrokenRedo& broken, std::ostream* out) { *out << broken.name; }

class BrokenRedoFile : public RecoveredJournal, public testing::WithParamInterface<tBrokenRedo> {};

TEST_P(BrokenRedoFile, IsResetAndNotReplayed) {
  writeRedo(2, GetParam().bytes);
  openJournaled();
  EXPECT_EQ(kResetLength, std::filesystem::file_size(redo(2)));
  EXPECT_EQ(std::string(20, '\0'), head(redo(2), 20));
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(initialContents(), fileBytes(base));
  EXPECT_EQ(0u, takeError());
}

INSTANTIATE_TEST_SUITE_P(
    ShortOrInconsistent, BrokenRedoFile,
    testing::Values(
        tBrokenRedo{"ShorterThanTheHeader", redoBytes(1, 0, 0, {{1, pageOf(1)}}).substr(0, 19)},
        // Three entries announced, two and a half there.
        tBrokenRedo{"EntriesBeyondItsEnd",
                    [] {
                      std::string bytes = redoBytes(1, 0, 0, {{1, pageOf(1)}, {2, pageOf(2)}, {3, pageOf(3)}});
                      return bytes.substr(0, bytes.size() - kTestPageSize / 2);
                    }()},
        // An entry count whose byte size overflows 32 bits.
        tBrokenRedo{"HugeEntryCount", redoBytes(1, 0, 0, {}).substr(0, 16) + std::string("\xFF\xFF\xFF\xFF", 4)},
        // In the ranges form: the last record's body cut short.
        tBrokenRedo{"RecordBeyondItsEnd",
                    [] {
                      const std::string bytes =
                          rangesRedoBytes(1, 0, 0,
                                          {{1, CPagedFileTransaction::kChangedRanges, changedRanges({{4, "ab"}})},
                                           {2, CPagedFileTransaction::kWholePage, pageOf(2)}});
                      return bytes.substr(0, bytes.size() - 1);
                    }()},
        tBrokenRedo{"RangesHeaderCut", rangesRedoBytes(1, 0, 0, {}).substr(0, 28)},
        // Sealed commits whose one sync a crash cut short: records, header
        // or checksum left as they were before.
        tBrokenRedo{
            "SealedRecordsLeftOld",
            withByteChanged(sealedRedoBytes(1, 0, 0, {{1, CPagedFileTransaction::kWholePage, pageOf(1)}}), 100)},
        tBrokenRedo{"SealedSizeLeftOld",
                    withByteChanged(sealedRedoBytes(1, 1, 9, {{8, CPagedFileTransaction::kAddedPage, ""}}), 27)},
        tBrokenRedo{"SealedChecksumLeftOld",
                    withByteChanged(sealedRedoBytes(1, 0, 0, {{1, CPagedFileTransaction::kWholePage, pageOf(1)}}), 35)},
        tBrokenRedo{"SealedHeaderCut", sealedRedoBytes(1, 0, 0, {}).substr(0, 36)}),
    [](const testing::TestParamInfo<tBrokenRedo>& info) { return info.param.name; });

// ---- Damaged journals: checked whole before anything is replayed

struct tDamagedJournal {
  const char* name;
  // Redo files by number; those not given do not exist.
  std::map<int, std::string> redoFiles;
  // The redo file that the error names.
  int damaged;
  tPageBounds bounds = {};
  // The free space of the base file's volume, in pages.
  unsigned long long freePages = 1000;
};

void PrintTo(const tDamagedJournal& journal, std::ostream* out) { *out << journal.name; }

class DamagedJournal : public LoggedJournal, public testing::WithParamInterface<tDamagedJournal> {};

TEST_P(DamagedJournal, FailsWith8015NamingTheRedoFileAndChangesNoFile) {
  const tDamagedJournal& journal = GetParam();
  events.start();
  for (const auto& [n, bytes] : journal.redoFiles) writeRedo(n, bytes);
  faults->diskSpace = (long long)(journal.freePages * kTestPageSize);
  ASSERT_EQ(1, file.open(faultyFileRef(base, faults), 1, kTestPageSize));
  file.setPageBounds(journal.bounds);

  EXPECT_EQ(0, file.useJournaling(1));
  const std::string named = "Photos." + std::to_string(journal.damaged) + ".redo";
  EXPECT_EQ(named, pendingErrorParam());
  EXPECT_EQ(8015u, takeError());
  EXPECT_EQ(0, file.usesJournaling());
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(initialContents(), fileBytes(base));
  for (int n = 0; n < CPagedFile::kRedoFileCount; ++n) {
    const auto given = journal.redoFiles.find(n);
    if (given == journal.redoFiles.end()) {
      EXPECT_FALSE(std::filesystem::exists(redo(n))) << n;
    } else {
      EXPECT_EQ(given->second, fileBytes(redo(n))) << n;
    }
  }
  const std::vector<std::string> lines = events.lines();
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find(named + ": A read or write went past the end of a file in the catalog."))
      << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, DamagedJournal,
    testing::Values(
        // The finalizer would write zeros up to 2 TiB of 512-byte pages.
        tDamagedJournal{"SizeOfEveryPageNumber", {{0, redoBytes(1, 1, 0xFFFFFFFFu, {})}}, 0, {}, 0xFFFFFFFFu},
        // Growing to 11 pages adds 3, for which 2 entries cannot stand.
        tDamagedJournal{"GrowthBeyondItsEntries", {{1, redoBytes(1, 1, 11, {{8, pageOf(1)}, {9, pageOf(2)}})}}, 1},
        tDamagedJournal{"SizeZero", {{3, redoBytes(1, 1, 0, {})}}, 3},
        tDamagedJournal{"SizeInsideTheHeaderArea", {{1, redoBytes(4, 1, 2, {})}}, 1, {3, 0xFFFFFFFFu}},
        tDamagedJournal{"SizeBeyondTheFormatsLimit", {{0, redoBytes(1, 1, 21, {})}}, 0, {1, 20}},
        tDamagedJournal{"GrowthBeyondTheFreeSpace",
                        {{2, redoBytes(1, 1, 8 + 11,
                                       [] {
                                         std::vector<std::pair<unsigned, std::string>> added;
                                         for (unsigned page = 8; page < 8 + 11; ++page)
                                           added.emplace_back(page, pageOf(page));
                                         return added;
                                       }())}},
                        2,
                        {},
                        10},
        // Without a size, only as many pages as it holds may be appended.
        tDamagedJournal{"PageFarBeyondTheEnd", {{0, redoBytes(1, 0, 0, {{0xFFFFFFF0u, pageOf(1)}})}}, 0},
        tDamagedJournal{"PageBeyondThoseItAppends", {{0, redoBytes(1, 0, 0, {{8, pageOf(1)}, {10, pageOf(2)}})}}, 0},
        tDamagedJournal{
            "AppendingBeyondTheFreeSpace", {{4, redoBytes(1, 0, 0, {{8, pageOf(1)}, {9, pageOf(2)}})}}, 4, {}, 1},
        // The first transaction is sound, the second is not: neither is
        // replayed.
        tDamagedJournal{
            "ALaterTransaction", {{0, redoBytes(7, 0, 0, {{1, pageOf(1)}})}, {3, redoBytes(8, 1, 0, {})}}, 3},
        tDamagedJournal{"IDBeyondAnyCount", {{2, redoBytes(0x8000000000000000ull, 0, 0, {})}}, 2},
        // Only the newest commit can be cut short by a crash: one whose
        // checksum fails before a later one had been complete.
        tDamagedJournal{
            "ASealedCommitFailingBeforeALaterOne",
            {{1, withByteChanged(sealedRedoBytes(3, 0, 0, {{1, CPagedFileTransaction::kWholePage, pageOf(31)}}), 100)},
             {2, sealedRedoBytes(4, 0, 0, {{2, CPagedFileTransaction::kWholePage, pageOf(42)}})}},
            1},
        // No transaction shares its ID: either one replayed drops the other.
        tDamagedJournal{
            "OneIDTwice", {{0, redoBytes(4, 0, 0, {{1, pageOf(41)}})}, {3, redoBytes(4, 0, 0, {{2, pageOf(42)}})}}, 3},
        tDamagedJournal{"OneIDTwiceAfterAGap",
                        {{0, redoBytes(1, 0, 0, {{1, pageOf(11)}})},
                         {2, redoBytes(5, 0, 0, {{2, pageOf(52)}})},
                         {4, redoBytes(5, 0, 0, {{3, pageOf(53)}})}},
                        4},
        // Writing a page again overwrites its entry: a page listed twice
        // was never written by a transaction.
        tDamagedJournal{"APageTwice", {{1, redoBytes(1, 0, 0, {{2, pageOf(1)}, {2, pageOf(2)}})}}, 1},
        // Records in the ranges form that no writer makes.
        tDamagedJournal{"ARangeBeyondThePage",
                        {{2, rangesRedoBytes(1, 0, 0,
                                             {{3, CPagedFileTransaction::kChangedRanges,
                                               changedRanges({{kTestPageSize - 2, "abc"}})}})}},
                        2},
        tDamagedJournal{"ARangeLongerThanItsRecord",
                        {{2, rangesRedoBytes(1, 0, 0,
                                             {{3, CPagedFileTransaction::kChangedRanges,
                                               changedRanges({{4, "abc"}}).substr(0, 10)}})}},
                        2},
        tDamagedJournal{"ARecordOfNoKnownKind", {{0, rangesRedoBytes(1, 0, 0, {{3, 7, "abc"}})}}, 0},
        tDamagedJournal{"AWholePageOfAnotherSize",
                        {{0, rangesRedoBytes(1, 0, 0, {{3, CPagedFileTransaction::kWholePage, "abc"}})}},
                        0}),
    [](const testing::TestParamInfo<tDamagedJournal>& info) { return info.param.name; });

TEST_F(RecoveredJournal, TransactionsJustInsideTheBoundsAreReplayed) {
  // Appends two pages without a size, then grows by as many pages as it
  // holds to exactly the free space, one of them beyond the size it sets,
  // which is never written.
  writeRedo(0, redoBytes(1, 0, 0, {{8, pageOf(80)}, {9, pageOf(90)}}));
  writeRedo(1, redoBytes(2, 1, 12, {{11, pageOf(110)}, {12, pageOf(120)}}));
  faults->diskSpace = 4 * kTestPageSize;
  ASSERT_EQ(1, file.open(faultyFileRef(base, faults), 1, kTestPageSize));
  file.setPageBounds({8, 12});
  ASSERT_EQ(1, file.useJournaling(1));
  ASSERT_EQ(1, file.close());
  EXPECT_EQ(12 * kTestPageSize, fileBytes(base).size());
  EXPECT_EQ(pageOf(80), basePage(8));
  EXPECT_EQ(pageOf(90), basePage(9));
  EXPECT_EQ(pageOf(110), basePage(11));
  EXPECT_TRUE(noRedoFileLeft());
  EXPECT_EQ(0u, takeError());
}

TEST_F(JournaledFile, GrowingNeedsRoomOnTheVolumeAsInDirectMode) {
  openJournaled();
  faults->diskSpace = (10 + 16) * kTestPageSize;
  EXPECT_EQ(0, file.setSize(kInitialPages + 11));
  EXPECT_EQ(2017u, takeError());
  ASSERT_EQ(1, file.setSize(kInitialPages + 10));
  ASSERT_EQ(1, file.close());
  EXPECT_EQ((kInitialPages + 10) * kTestPageSize, fileBytes(base).size());
}

// ---- A transaction that cannot be applied

TEST_F(JournaledFile, ACloseGivesUpOnATransactionThatCannotBeAppliedAndKeepsItForTheNextStart) {
  openJournaled();
  faults->failWrites = true;
  ASSERT_EQ(1, writePage(file, 6, pageOf(66)));
  ASSERT_EQ(1, file.flush());
  const long long taken = millisecondsTaken([&] { EXPECT_EQ(0, file.close()); });
  // A few failed passes, each a retry pause apart.
  EXPECT_LT(taken, 20LL * quickTimings().retry);
  EXPECT_GE(faults->failedWrites.load(), int(CPagedFile::kMostFailedPassesAtClose));
  EXPECT_EQ(2016u, takeError());  // the finalizer's failed write
  EXPECT_EQ(initialPage(6), basePage(6));
  const std::vector<unsigned long long> ids = redoIDs();
  EXPECT_EQ(1, std::count(ids.begin(), ids.end(), 1ull));

  faults->failWrites = false;
  CPagedFile again{quickTimings()};
  ASSERT_EQ(1, again.open(faultyFileRef(base, faults), 1, kTestPageSize));
  ASSERT_EQ(1, again.useJournaling(1));
  ASSERT_EQ(1, again.close());
  EXPECT_EQ(pageOf(66), basePage(6));
  EXPECT_TRUE(noRedoFileLeft());
  EXPECT_EQ(0u, takeError());
}

}  // namespace
