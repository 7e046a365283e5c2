// The page cache of one file: access states and their merge, byte access
// bounds, byte-order conversion, flushing, releasing and discarding pages,
// and what a page keeps beside its buffer (its sidecar) across them.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "storage/CCachePage.h"
#include "storage/CFileCache.h"
#include "storage/PageCacheTestSupport.h"
#include "TestErrors.h"

namespace {

// Drives one file's page cache through a fake physical file that counts reads, writes and dirty
// notices and can be told to fail, to be read-only or to store its bytes swapped. A test usually
// takes a page with getPage, changes it through writeBytes or a pinned pointer, drops the
// reference, and then compares the fake disk or the counters with what the cache should have done.
// References and pins are separate: a pointer from getBasePointer is given back with
// releaseBasePointer, and the page itself when its PageRef goes. Parameterized suites cover access
// merging, byte bounds, dirty tracking, combined unpinning and sidecars.
typedef PageCacheTest FileCache;

TEST_F(FileCache, NewAccessSkipsTheReadAndCountsAsDirtyOnceThePointerIsTaken) {
  FakePhysicalFile file;
  PageRef page = getPage(file, 1, 0, kPageAccessNew);
  ASSERT_TRUE(page.get());
  EXPECT_EQ(0, file.reads.load());
  // Asking for a new page does not dirty it yet. Taking the pointer does, since the cache cannot
  // see what is written through it.
  EXPECT_EQ(0, page->isDirty());
  unsigned char* data = nullptr;
  page->getBasePointer(&data);
  memset(data, 0x5A, CCachePage::kPageSize);
  page->releaseBasePointer();
  EXPECT_EQ(1, page->isDirty());
  page.reset();
  int done = 0;
  EXPECT_EQ(1, file.cache().flushPage(1, 0, &done));
  EXPECT_EQ(1, done);
  // The whole page must be on disk although the old content was never read: the holder of a new
  // page has to fill all of it.
  EXPECT_EQ(std::string(CCachePage::kPageSize, '\x5A'), file.diskPage(1, 0));
  EXPECT_EQ(0, file.reads.load());
}

// The state that a page reports after two accesses in a row, both still held.
struct MergeCase {
  tPageAccess first;
  tPageAccess second;
  tPageAccess merged;
};

void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.first << " then " << c.second; }

class AccessMerge : public PageCacheTest, public testing::WithParamInterface<MergeCase> {};

TEST_P(AccessMerge, ASecondAccessMergesIntoTheFirst) {
  FakePhysicalFile file;
  PageRef first = getPage(file, 1, 3, GetParam().first);
  PageRef second = getPage(file, 1, 3, GetParam().second);
  // Both references share one page object, so the merged state is visible through either of them.
  ASSERT_EQ(first.get(), second.get());
  EXPECT_EQ(GetParam().merged, second->getAccessState());
  // Only the first access decides about reading. A page first taken as new stays unread even when
  // a read access follows, and a page already loaded is not read a second time.
  EXPECT_EQ(GetParam().first == kPageAccessNew ? 0 : 1, file.reads.load());
}

// Equal accesses keep their state, and any mixture becomes write. New after read cannot stay new,
// because the page already has loaded content; read after new cannot become read, because the page
// still has to be written.
INSTANTIATE_TEST_SUITE_P(States, AccessMerge,
                         testing::Values(MergeCase{kPageAccessRead, kPageAccessRead, kPageAccessRead},
                                         MergeCase{kPageAccessRead, kPageAccessWrite, kPageAccessWrite},
                                         MergeCase{kPageAccessRead, kPageAccessNew, kPageAccessWrite},
                                         MergeCase{kPageAccessWrite, kPageAccessRead, kPageAccessWrite},
                                         MergeCase{kPageAccessWrite, kPageAccessNew, kPageAccessWrite},
                                         MergeCase{kPageAccessNew, kPageAccessRead, kPageAccessWrite},
                                         MergeCase{kPageAccessNew, kPageAccessWrite, kPageAccessWrite},
                                         MergeCase{kPageAccessNew, kPageAccessNew, kPageAccessNew}));

TEST_F(FileCache, TheWriteStateSticksUntilAFlushWritesThePage) {
  FakePhysicalFile file;
  const std::string content(CCachePage::kPageSize, 'n');
  {
    PageRef page = getPage(file, 1, 0, kPageAccessNew);
    ASSERT_EQ(1, page->writeBytes(reinterpret_cast<const unsigned char*>(content.data()), 0, int(content.size())));
  }
  {
    PageRef again = getPage(file, 1, 0, kPageAccessRead);
    // The page is still unwritten, so an access that asks only for reading reports write.
    // Reporting read would hide the pending change.
    EXPECT_EQ(kPageAccessWrite, again->getAccessState());
  }
  EXPECT_EQ(1, file.cache().flushPage(1, 0, nullptr));
  EXPECT_EQ(1, file.writes.load());
  EXPECT_EQ(content, file.diskPage(1, 0));
  PageRef flushed = getPage(file, 1, 0, kPageAccessRead);
  EXPECT_EQ(kPageAccessRead, flushed->getAccessState());
  unsigned char* data = nullptr;
  // Once the flush has brought the state back to read, taking the pointer no longer dirties the
  // page, unlike under write or new access.
  flushed->getBasePointer(&data);
  flushed->releaseBasePointer();
  EXPECT_EQ(0, flushed->isDirty());
}

// An error of 0 marks a range that must be accepted; otherwise it is the error number that both
// directions must raise.
struct RangeCase {
  int offset;
  int length;
  unsigned error;
};

void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.offset << "+" << c.length; }

class ByteRange : public PageCacheTest, public testing::WithParamInterface<RangeCase> {};

TEST_P(ByteRange, BytesOutsideThePageAreRefusedWith8010AndNothingMoves) {
  FakePhysicalFile file;
  PageRef page = getPage(file, 1, 0, kPageAccessWrite);
  // Taken before the write so that a refused call can be shown to have changed nothing, not even
  // the bytes of its range that lie inside the page.
  const std::string before = pageBytes(page.get());
  std::string source(CCachePage::kPageSize, 'w');
  std::string target(CCachePage::kPageSize, 't');
  const RangeCase& c = GetParam();
  const int ok = c.error == 0 ? 1 : 0;

  EXPECT_EQ(ok, page->writeBytes(reinterpret_cast<const unsigned char*>(source.data()), c.offset, c.length));
  EXPECT_EQ(c.error, takeError());
  EXPECT_EQ(ok, page->readBytes(reinterpret_cast<unsigned char*>(&target[0]), c.offset, c.length));
  EXPECT_EQ(c.error, takeError());
  // A refused read must leave the caller's buffer alone as well, hence the check that the target
  // still holds only 't'.
  if (!ok) {
    EXPECT_EQ(before, pageBytes(page.get()));
    EXPECT_EQ(std::string(CCachePage::kPageSize, 't'), target);
  } else {
    EXPECT_EQ(std::string(size_t(c.length), 'w'), pageBytes(page.get()).substr(size_t(c.offset), size_t(c.length)));
  }
}

// The end of the range may equal the page size: 32760 + 8 is 32768 and passes, 32760 + 9 does not.
// An empty range at the very end is valid too. 0x7FFFFFFF + 1 does not fit a 32-bit int, so a
// plain sum could turn negative and slip past an upper bound; the case makes sure it is refused.
INSTANTIATE_TEST_SUITE_P(Bounds, ByteRange,
                         testing::Values(RangeCase{32760, 8, 0}, RangeCase{0, 32768, 0}, RangeCase{32768, 0, 0},
                                         RangeCase{32760, 9, 8010}, RangeCase{-1, 1, 8010}, RangeCase{0, -1, 8010},
                                         RangeCase{0x7FFFFFFF, 1, 8010}));

TEST_F(FileCache, WritingIntoAReadOnlyFileRaises8042AndLeavesThePageClean) {
  FakePhysicalFile file;
  file.writable = 0;
  PageRef page = getPage(file, 1, 0, kPageAccessRead);
  const unsigned char byte = 1;
  // The page was taken for reading, which a read-only file allows; the refusal comes only with the
  // write, before a byte of the buffer changes.
  EXPECT_EQ(0, page->writeBytes(&byte, 0, 1));
  EXPECT_EQ(8042u, takeError());
  EXPECT_EQ(0, page->isDirty());
  EXPECT_EQ(initialPage(1, 0), pageBytes(page.get()));
}

TEST_F(FileCache, DiscardingDropsChangesWhileReleasingWritesThem) {
  FakePhysicalFile file;
  const unsigned char changed[4] = {9, 9, 9, 9};
  for (unsigned page : {0u, 1u}) {
    PageRef ref = getPage(file, 1, page, kPageAccessWrite);
    ASSERT_EQ(1, ref->writeBytes(changed, 100, 4));
  }
  int wasCached = 0;
  EXPECT_EQ(1, file.cache().discardPage(1, 0, &wasCached));
  EXPECT_EQ(1, wasCached);
  EXPECT_EQ(1, file.cache().releasePage(1, 1, &wasCached));
  EXPECT_EQ(1, wasCached);
  // The single write belongs to the released page 1. Page 0 was just as dirty, but discarding it
  // must not reach the disk.
  EXPECT_EQ(1, file.writes.load());
  EXPECT_EQ(initialPage(1, 0), file.diskPage(1, 0));
  EXPECT_EQ(0, memcmp(file.diskPage(1, 1).data() + 100, changed, 4));

  // Discarding removed the page from the cache, so this access loads the old content from disk
  // again.
  PageRef reread = getPage(file, 1, 0, kPageAccessRead);
  EXPECT_EQ(initialPage(1, 0), pageBytes(reread.get()));
  reread.reset();
  // A page that is not cached is no error: the call succeeds and only wasCached tells the
  // difference.
  EXPECT_EQ(1, file.cache().releasePage(2, 7, &wasCached));
  EXPECT_EQ(0, wasCached);
}

TEST_F(FileCache, AFailedWriteKeepsThePageAndItsChanges) {
  FakePhysicalFile file;
  const unsigned char changed = 0xEE;
  {
    PageRef page = getPage(file, 1, 2, kPageAccessWrite);
    ASSERT_EQ(1, page->writeBytes(&changed, 0, 1));
  }
  file.failWrites = 1;
  // Releasing has to write the dirty page first. When that fails the page must stay cached, or the
  // only copy of the change would be lost.
  EXPECT_EQ(0, file.cache().releasePage(1, 2, nullptr));
  EXPECT_EQ(2016u, takeError());
  int finished = 0;
  EXPECT_EQ(0, file.cache().flushAllPages(1, &finished));
  // The finished flag says that the pass came to its end, not that it succeeded; the return value
  // of 0 carries the failure.
  EXPECT_EQ(1, finished);
  takeError();
  {
    PageRef page = getPage(file, 1, 2, kPageAccessRead);
    // Two failed attempts to write must not have marked the page clean, or the later release would
    // drop the change without writing it.
    EXPECT_EQ(1, page->isDirty());
    EXPECT_EQ(changed, static_cast<unsigned char>(pageBytes(page.get())[0]));
  }
  file.failWrites = 0;
  EXPECT_EQ(1, file.cache().releasePage(1, 2, nullptr));
  EXPECT_EQ(char(changed), file.diskPage(1, 2)[0]);
}

TEST_F(FileCache, AFailedReadFailsTheAccessAndTheNextOneReadsAgain) {
  FakePhysicalFile file;
  file.failReads = 1;
  EXPECT_FALSE(getPage(file, 1, 0, kPageAccessRead).get());
  EXPECT_EQ(2016u, takeError());
  unsigned kb = 0, pages = 0;
  // The page whose load failed must not stay behind in the cache. If it did, the next access would
  // find it there and hand out a buffer that was never filled.
  file.cache().getMemoryUsage(&kb, &pages);
  EXPECT_EQ(0u, kb);
  EXPECT_EQ(0u, pages);
  file.failReads = 0;
  PageRef page = getPage(file, 1, 0, kPageAccessRead);
  ASSERT_TRUE(page.get());
  EXPECT_EQ(initialPage(1, 0), pageBytes(page.get()));
}

TEST_F(FileCache, FlushAllPagesWritesEveryDirtyPageOfTheLogicalFileOnly) {
  FakePhysicalFile file;
  int finished = 0;
  // With nothing cached yet, a whole flush still succeeds and reports that it finished.
  EXPECT_EQ(1, file.cache().flushAllPages(1, &finished));
  EXPECT_EQ(1, finished);
  const unsigned char byte = 1;
  for (int logicalFile : {1, 2})
    for (unsigned page = 0; page < 3; ++page)
      getPage(file, logicalFile, page, kPageAccessWrite)->writeBytes(&byte, 0, 1);
  EXPECT_EQ(1, file.cache().flushAllPages(1, &finished));
  // Both logical files have three dirty pages, and the flush of file 1 leaves those of file 2
  // alone.
  EXPECT_EQ(3, file.writes.load());
  EXPECT_EQ(1, file.cache().removeAllPages());
  // Removing all pages writes the three that are still dirty. The three already flushed are not
  // written again, which would give 9.
  EXPECT_EQ(6, file.writes.load());
}

// What happened to logical file 1's pages before a flush of the whole
// logical file, and the pages that flush must write with the first byte
// each must then hold on disk: every page dirtied since it was last written,
// whichever way it was dirtied, written, dropped or taken anew, and no
// other.
struct WholeFlushCase {
  const char* history;
  // Runs against a fresh file and may itself cause writes; these are not counted for the flush
  // under test.
  std::function<void(FakePhysicalFile&)> steps;
  // Pairs of page number and expected first byte. Their number is also the exact number of writes
  // the flush may make.
  std::vector<std::pair<unsigned, char>> written;
};

void PrintTo(const WholeFlushCase& c, std::ostream* out) { *out << c.history; }

void writeByte(FakePhysicalFile& file, unsigned page, char byte) {
  const unsigned char value = static_cast<unsigned char>(byte);
  // The reference is a temporary, so the page is dirty but no longer held when the helper returns.
  ASSERT_EQ(1, getPage(file, 1, page, kPageAccessWrite)->writeBytes(&value, 0, 1));
}

void flushWhole(FakePhysicalFile& file) {
  int finished = 0;
  ASSERT_EQ(1, file.cache().flushAllPages(1, &finished));
  ASSERT_EQ(1, finished);
}

class WholeFlush : public PageCacheTest, public testing::WithParamInterface<WholeFlushCase> {};

TEST_P(WholeFlush, WritesThePagesDirtiedSinceTheLastOneAndNoOther) {
  FakePhysicalFile file;
  GetParam().steps(file);
  // Steps such as releasing a page already write, so the flush is measured by the difference and
  // not by the total.
  const int before = file.writes.load();
  flushWhole(file);
  EXPECT_EQ(int(GetParam().written.size()), file.writes.load() - before);
  for (const auto& [page, byte] : GetParam().written) EXPECT_EQ(byte, file.diskPage(1, page)[0]) << "page " << page;
  // Nothing is left for a second flush.
  const int after = file.writes.load();
  // A page left marked as dirty after being written would show up here as one more write.
  flushWhole(file);
  EXPECT_EQ(after, file.writes.load());
}

INSTANTIATE_TEST_SUITE_P(Histories, WholeFlush,
                         testing::Values(WholeFlushCase{"nothing", [](FakePhysicalFile&) {}, {}},
                                         WholeFlushCase{"two of many cached pages written",
                                                        [](FakePhysicalFile& file) {
                                                          // 40 clean pages surround the two dirty ones. They
                                                          // are dirtied in descending order, so the result may
                                                          // not depend on page order.
                                                          for (unsigned page = 0; page < 40; ++page)
                                                            getPage(file, 1, page, kPageAccessRead);
                                                          writeByte(file, 31, 'a');
                                                          writeByte(file, 7, 'b');
                                                        },
                                                        {{7, 'b'}, {31, 'a'}}},
                                         WholeFlushCase{
                                             "a page pinned for writing, and one of another logical file",
                                             [](FakePhysicalFile& file) {
                                               PageRef page = getPage(file, 1, 3, kPageAccessWrite);
                                               unsigned char* data = nullptr;
                                               page->getBasePointer(&data);
                                               // The change goes straight through the pointer and
                                               // writeBytes never runs, so pinning alone has to get
                                               // the page into the flush.
                                               data[0] = 'p';
                                               page->releaseBasePointer();
                                               const unsigned char other = 'o';
                                               // It has the same page number in logical file 2.
                                               // Tracking by page number alone would mix up the two
                                               // pages.
                                               getPage(file, 2, 3, kPageAccessWrite)->writeBytes(&other, 0, 1);
                                             },
                                             {{3, 'p'}}},
                                         WholeFlushCase{"a page written again after a whole flush",
                                                        [](FakePhysicalFile& file) {
                                                          writeByte(file, 0, 'a');
                                                          flushWhole(file);
                                                          // The first flush took the page off the list of
                                                          // pages to write; this change must put it back on.
                                                          writeByte(file, 0, 'b');
                                                        },
                                                        {{0, 'b'}}},
                                         WholeFlushCase{"a page written alone and left, another still dirty",
                                                        [](FakePhysicalFile& file) {
                                                          writeByte(file, 0, 'a');
                                                          writeByte(file, 1, 'b');
                                                          // Writing page 0 by itself has to settle it for the
                                                          // whole flush too, which leaves only page 1.
                                                          file.cache().flushPage(1, 0, nullptr);
                                                        },
                                                        {{1, 'b'}}},
                                         WholeFlushCase{"a page written alone, then changed again",
                                                        [](FakePhysicalFile& file) {
                                                          writeByte(file, 0, 'a');
                                                          file.cache().flushPage(1, 0, nullptr);
                                                          // The single flush wrote 'a', so the page counts as
                                                          // clean until this second change makes it due again.
                                                          writeByte(file, 0, 'c');
                                                        },
                                                        {{0, 'c'}}},
                                         WholeFlushCase{"a dirty page discarded, then taken anew and written",
                                                        [](FakePhysicalFile& file) {
                                                          writeByte(file, 2, 'a');
                                                          // Discarding must also drop the page's dirty mark.
                                                          // The page taken anew afterwards is then due once,
                                                          // with 'd', and the lost 'a' never reaches the disk.
                                                          file.cache().discardPage(1, 2, nullptr);
                                                          writeByte(file, 2, 'd');
                                                        },
                                                        {{2, 'd'}}},
                                         WholeFlushCase{"a dirty page released, then taken anew for reading",
                                                        [](FakePhysicalFile& file) {
                                                          writeByte(file, 2, 'a');
                                                          // The release writes 'a' at once, so reading the
                                                          // page back gives a clean page and the whole flush
                                                          // finds nothing.
                                                          file.cache().releasePage(1, 2, nullptr);
                                                          getPage(file, 1, 2, kPageAccessRead);
                                                        },
                                                        {}},
                                         WholeFlushCase{"the logical file cut short below two dirty pages",
                                                        [](FakePhysicalFile& file) {
                                                          for (unsigned page : {0u, 1u, 2u}) writeByte(file, page, 'a');
                                                          // Drops page 1 and the pages after it without
                                                          // writing them. A flush that still tried to write
                                                          // them would put back pages beyond the cut.
                                                          file.cache().discardPagesFrom(1, 1);
                                                        },
                                                        {{0, 'a'}}},
                                         WholeFlushCase{"every page dropped, then one written",
                                                        [](FakePhysicalFile& file) {
                                                          writeByte(file, 4, 'a');
                                                          // Page 4 is written during this step, before the
                                                          // count starts, so the flush owes only page 5.
                                                          file.cache().removeAllPages();
                                                          writeByte(file, 5, 'e');
                                                        },
                                                        {{5, 'e'}}},
                                         WholeFlushCase{"a whole flush whose writes failed",
                                                        [](FakePhysicalFile& file) {
                                                          writeByte(file, 0, 'f');
                                                          writeByte(file, 1, 'g');
                                                          file.failWrites = 1;
                                                          int finished = 0;
                                                          // The failed flush has visited both pages. They must
                                                          // remain due, so the next flush, with writing
                                                          // possible again, writes both.
                                                          EXPECT_EQ(0, file.cache().flushAllPages(1, &finished));
                                                          takeError();
                                                          file.failWrites = 0;
                                                        },
                                                        {{0, 'f'}, {1, 'g'}}}));

TEST_F(FileCache, ADirtyPageReleasedByItsLastUserMarksTheFileDirty) {
  FakePhysicalFile file;
  PageRef reader = getPage(file, 1, 0, kPageAccessRead);
  reader.reset();
  EXPECT_EQ(0, file.setDirtyCalls.load());
  PageRef writer = getPage(file, 1, 0, kPageAccessWrite);
  PageRef second = getPage(file, 1, 0, kPageAccessRead);
  const unsigned char byte = 1;
  writer->writeBytes(&byte, 0, 1);
  writer.reset();
  // The page is dirty, but another reference is still out, so the file hears nothing yet.
  EXPECT_EQ(0, file.setDirtyCalls.load());
  second.reset();
  // The last holder had asked only for reading. What counts is that the page is dirty when its
  // last reference goes, not who changed it.
  EXPECT_EQ(1, file.setDirtyCalls.load());
}

// Reverses the bytes of every 32-bit word: its own inverse.
void swapWords(void* context, unsigned char* buffer, unsigned length, unsigned, tSwapDirection) {
  // The context must point to an int; the procedure counts its calls there.
  ++*static_cast<int*>(context);
  // Whole words only: up to three bytes at the end of an odd length would stay as they are. Bytes
  // 1 2 3 4 become 4 3 2 1.
  for (unsigned i = 0; i + 4 <= length; i += 4) {
    std::swap(buffer[i], buffer[i + 3]);
    std::swap(buffer[i + 1], buffer[i + 2]);
  }
}

// Works on its own copy and its own call counter, so tests can compute an expected content without
// touching the counter they gave to the page. The direction passed on makes no difference, because
// swapping twice restores the bytes.
std::string swapped(std::string bytes) {
  int calls = 0;
  swapWords(&calls, reinterpret_cast<unsigned char*>(&bytes[0]), unsigned(bytes.size()), 0, kSwapHostToDisk);
  return bytes;
}

TEST_F(FileCache, ASwappedFileHandsOutDiskOrderWithoutChangingTheHostBuffer) {
  FakePhysicalFile file;
  file.swapped = 1;
  int calls = 0;
  PageRef page = getPage(file, 1, 0, kPageAccessRead);
  // Loaded before the procedure came: converted when it is installed.
  ASSERT_EQ(1, page->setSwapProc(swapWords, &calls));
  // The fake file's bytes are in disk order, so the buffer must now hold their swapped form.
  const std::string host = swapped(initialPage(1, 0));
  EXPECT_EQ(host, pageBytes(page.get()));

  std::string copy(CCachePage::kPageSize, '\0');
  ASSERT_EQ(1, page->getData_diskByteOrder(reinterpret_cast<unsigned char*>(&copy[0])));
  EXPECT_EQ(initialPage(1, 0), copy);
  // The disk-order copy is made in the caller's buffer. Converting the page in place and leaving
  // it so would spoil it for others reading in host order.
  EXPECT_EQ(host, pageBytes(page.get()));

  // Two pointers in disk order convert once, and back at the last release.
  unsigned char* first = nullptr;
  unsigned char* second = nullptr;
  page->getBasePointer_diskByteOrder(&first);
  // The second call must notice that the buffer is already in disk order. Swapping again would
  // bring it back to host order under the first pointer, since the swap is its own inverse.
  page->getBasePointer_diskByteOrder(&second);
  EXPECT_EQ(initialPage(1, 0), std::string(reinterpret_cast<char*>(first), CCachePage::kPageSize));
  page->releaseBasePointer();
  page->releaseBasePointer();
  EXPECT_EQ(host, pageBytes(page.get()));
}

TEST_F(FileCache, ASwappedPageIsWrittenInDiskOrderAndKeptInHostOrder) {
  FakePhysicalFile file;
  file.swapped = 1;
  int calls = 0;
  PageRef page = getPage(file, 1, 0, kPageAccessWrite);
  page->setSwapProc(swapWords, &calls);
  const unsigned char word[4] = {1, 2, 3, 4};
  // Offset 8 is a multiple of 4, so these bytes form exactly one word for the swap procedure.
  ASSERT_EQ(1, page->writeBytes(word, 8, 4));
  // The page is still held during the flush. The disk gets 4 3 2 1 while the holder goes on seeing
  // 1 2 3 4.
  ASSERT_EQ(1, page->flush());
  const unsigned char diskWord[4] = {4, 3, 2, 1};
  EXPECT_EQ(0, memcmp(file.diskPage(1, 0).data() + 8, diskWord, 4));
  EXPECT_EQ(0, memcmp(pageBytes(page.get()).data() + 8, word, 4));
}

// Unpinning and releasing in one call does what the two calls do: the
// buffer goes back to host order at the last unpin, the last reference
// tells the file of the dirty page, and the page's changes are written.
struct tUnpinRelease {
  int swapped;
  // Chooses the pointer in disk order, which on a swapped file converts the buffer for as long as
  // it is pinned.
  int diskOrder;
  int otherReference;
};

class UnpinAndRelease : public FileCache, public testing::WithParamInterface<tUnpinRelease> {};

TEST_P(UnpinAndRelease, OneCallDoesWhatUnpinningAndReleasingDo) {
  const tUnpinRelease& param = GetParam();
  FakePhysicalFile file;
  file.swapped = param.swapped;
  int calls = 0;
  CCachePage* page = nullptr;
  // Taken without a PageRef, because unpinAndRelease() gives up this reference itself; a PageRef
  // would then release it a second time.
  ASSERT_EQ(1, file.cache().getPage(1, 0, kPageAccessWrite, 0, &page));
  ASSERT_EQ(1, page->setSwapProc(swapWords, &calls));
  PageRef other;
  if (param.otherReference) other = getPage(file, 1, 0, kPageAccessRead);
  unsigned char* data = nullptr;
  ASSERT_EQ(1, param.diskOrder ? page->getBasePointer_diskByteOrder(&data) : page->getBasePointer(&data));
  const unsigned char word[4] = {1, 2, 3, 4};
  memcpy(data + 8, word, 4);
  // Only a swapped file pinned in disk order has its buffer converted, and so needs converting
  // back when it is unpinned.
  const int converted = param.swapped && param.diskOrder;

  // The result is the number of references left: 1 while the other reader holds the page,
  // otherwise 0.
  EXPECT_EQ(param.otherReference ? 1u : 0u, page->unpinAndRelease());
  EXPECT_EQ(param.otherReference ? 0 : 1, file.setDirtyCalls.load());
  other.reset();
  // In both cases the file is told once, either by the call itself or by the other reference when
  // it goes as the last.
  EXPECT_EQ(1, file.setDirtyCalls.load());
  // Written as the holder left it: in host order unless it wrote in disk
  // order into a swapped file.
  ASSERT_EQ(1, file.cache().flushAllPages(1, nullptr));
  const unsigned char reversed[4] = {4, 3, 2, 1};
  // On a swapped file, 1 2 3 4 written in host order reaches the disk as 4 3 2 1. Written in disk
  // order it reaches the disk unchanged, and the cached buffer then reads 4 3 2 1 in host order.
  const unsigned char* expected = param.swapped && !converted ? reversed : word;
  EXPECT_EQ(0, memcmp(file.diskPage(1, 0).data() + 8, expected, 4));
  PageRef again = getPage(file, 1, 0, kPageAccessRead);
  EXPECT_EQ(0, memcmp(pageBytes(again.get()).data() + 8, converted ? reversed : word, 4));
}

INSTANTIATE_TEST_SUITE_P(Pins, UnpinAndRelease,
                         testing::Values(tUnpinRelease{0, 0, 0}, tUnpinRelease{0, 0, 1}, tUnpinRelease{1, 0, 0},
                                         tUnpinRelease{1, 1, 0}, tUnpinRelease{1, 1, 1}));

// ---- Handing the file a page about to change

// A page the cache holds clean is handed to the file, as it was last read or
// written, when an access is about to change it: once per change, not for
// reads, not for a page read for the change itself (the file has just
// given it), and not while the buffer is in host order for a swapped file.
TEST_F(FileCache, ACleanPageAboutToChangeIsHandedToTheFileOnceAsItWasLastReadOrWritten) {
  FakePhysicalFile file;
  // Each entry pairs "logical file/page" with the bytes handed over; the fake file collects them
  // over the whole test.
  typedef std::vector<std::pair<std::string, std::string>> tNoted;
  { PageRef read = getPage(file, 1, 0, kPageAccessRead); }
  EXPECT_EQ(tNoted{}, file.notedBeforeChange()) << "a read changes nothing";

  const std::string changed(CCachePage::kPageSize, 'c');
  {
    PageRef page = getPage(file, 1, 0, kPageAccessWrite);
    // The page is handed over by the access itself, before writeBytes runs. Any later and the old
    // bytes could already be overwritten.
    ASSERT_EQ(tNoted({{"1/0", initialPage(1, 0)}}), file.notedBeforeChange());
    ASSERT_EQ(1, page->writeBytes(reinterpret_cast<const unsigned char*>(changed.data()), 0, int(changed.size())));
  }
  { PageRef again = getPage(file, 1, 0, kPageAccessWrite); }
  EXPECT_EQ(1u, file.notedBeforeChange().size()) << "a page already changing is not handed again";

  // The flush makes the page clean again, so the next changing access hands it over once more,
  // this time with the content just written. Access for new content counts as changing too.
  ASSERT_EQ(1, file.cache().flushPage(1, 0, nullptr));
  { PageRef afterFlush = getPage(file, 1, 0, kPageAccessNew); }
  { PageRef loadedToChange = getPage(file, 1, 2, kPageAccessWrite); }
  EXPECT_EQ(tNoted({{"1/0", initialPage(1, 0)}, {"1/0", changed}}), file.notedBeforeChange())
      << "after the flush the written content; a page read to be changed is not handed";

  FakePhysicalFile swappedFile;
  swappedFile.swapped = 1;
  int calls = 0;
  {
    PageRef page = getPage(swappedFile, 1, 0, kPageAccessRead);
    // Installing the procedure turns the loaded buffer to host order, and it stays so when the
    // page is let go.
    ASSERT_EQ(1, page->setSwapProc(swapWords, &calls));
  }
  { PageRef page = getPage(swappedFile, 1, 0, kPageAccessWrite); }
  EXPECT_EQ(tNoted{}, swappedFile.notedBeforeChange()) << "a buffer in host order is not the file's bytes";
}

// ---- Sidecars

// A sidecar that says when it goes.
class CountedSidecar : public CPageSidecar {
 public:
  explicit CountedSidecar(int* deleted) : CPageSidecar(0), m_deleted(deleted) {}
  // A sidecar can be deleted deep inside the cache without any call from the test, so counting in
  // the destructor is how a test sees it happen.
  ~CountedSidecar() override { ++*m_deleted; }

 private:
  int* m_deleted;
};

struct SidecarCase {
  const char* what;
  // Does it to page 0 of logical file 1 of `file`, which holds a sidecar.
  std::function<void(FakePhysicalFile& file)> act;
  // Whether the sidecar must still be there after the act.
  bool kept;
};

void PrintTo(const SidecarCase& c, std::ostream* out) { *out << c.what; }

class Sidecar : public PageCacheTest, public testing::WithParamInterface<SidecarCase> {};

// What a structure derives from a page's content stays beside it only while
// the content is the one it was derived from: a pin that may write, a write,
// or the buffer's going deletes it, unless the pin's holder keeps the
// sidecar in step itself.
TEST_P(Sidecar, APageKeepsItsSidecarOnlyWhileItsContentStaysAsItWas) {
  FakePhysicalFile file;
  int deleted = 0;
  {
    PageRef page = getPage(file, 1, 0, kPageAccessRead);
    CPageSidecar* const sidecar = new CountedSidecar(&deleted);
    // The page takes over the sidecar and returns the one it now holds. A caller has to go on with
    // the returned pointer, since its own may have been deleted in favour of an earlier one.
    ASSERT_EQ(sidecar, page->installSidecar(sidecar));
    // A second one gives way to the first.
    EXPECT_EQ(sidecar, page->installSidecar(new CountedSidecar(&deleted)));
    EXPECT_EQ(1, deleted);
  }
  GetParam().act(file);
  // The rejected second sidecar already counted once, so 1 means that the first survived and 2
  // that it went too.
  EXPECT_EQ(GetParam().kept ? 1 : 2, deleted);
  PageRef page = getPage(file, 1, 0, kPageAccessRead);
  // The page is taken anew, so this also covers a sidecar lost while nobody held the page.
  EXPECT_EQ(GetParam().kept, page.get() && page->getSidecar() != nullptr);
}

void pinned(FakePhysicalFile& file, tPageAccess access, bool keep) {
  PageRef page = getPage(file, 1, 0, access);
  unsigned char* data = nullptr;
  if (keep) {
    // By pinning this way the holder promises to keep the sidecar matching its changes, so even a
    // pin under write access leaves it in place.
    page->getBasePointerKeepingSidecar(&data, nullptr, nullptr);
  } else {
    page->getBasePointer(&data);
  }
  page->releaseBasePointer();
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Sidecar,
    testing::Values(
        SidecarCase{"a pin for reading", [](FakePhysicalFile& file) { pinned(file, kPageAccessRead, false); }, true},
        SidecarCase{"a pin for writing that keeps it",
                    [](FakePhysicalFile& file) { pinned(file, kPageAccessWrite, true); }, true},
        SidecarCase{"a pin for writing", [](FakePhysicalFile& file) { pinned(file, kPageAccessWrite, false); }, false},
        SidecarCase{"a pin for reading of a page still to be written",
                    [](FakePhysicalFile& file) {
                      // This reference is dropped at once and changes nothing, yet the page stays
                      // in the write state. The read access that follows is merged into it, so its
                      // plain pin counts as one that may write, and the sidecar goes.
                      getPage(file, 1, 0, kPageAccessWrite);
                      pinned(file, kPageAccessRead, false);
                    },
                    false},
        SidecarCase{"bytes written",
                    [](FakePhysicalFile& file) {
                      const unsigned char byte = 1;
                      getPage(file, 1, 0, kPageAccessWrite)->writeBytes(&byte, 40, 1);
                    },
                    false},
        SidecarCase{"a flush of what a keeping pin wrote",
                    [](FakePhysicalFile& file) {
                      // The keeping pin leaves the page dirty with its sidecar. Writing that page
                      // to disk does not change its content, so the flush has no reason to delete
                      // it.
                      pinned(file, kPageAccessWrite, true);
                      file.cache().flushPage(1, 0, nullptr);
                    },
                    true},
        SidecarCase{"the page released from the cache",
                    [](FakePhysicalFile& file) { file.cache().releasePage(1, 0, nullptr); }, false}));

TEST_F(FileCache, APageThatLosesItsBufferToAnotherLosesItsSidecar) {
  cacheSizeMB = 1;
  applyEnvironment();
  FakePhysicalFile file;
  int deleted = 0;
  // Page 0 is used first and then let go, which makes its buffer the oldest when the limit is
  // reached.
  getPage(file, 1, 0, kPageAccessRead)->installSidecar(new CountedSidecar(&deleted));
  // 32 pages of 32 KB fill the limit: the 33rd takes the oldest buffer.
  for (unsigned page = 1; page <= 32; ++page) getPage(file, 1, page, kPageAccessRead);
  EXPECT_EQ(1, deleted);
  // Page 0 is loaded into a buffer again and must come back bare. A sidecar kept across the loss
  // would describe content that the cache had let go of.
  EXPECT_EQ(nullptr, getPage(file, 1, 0, kPageAccessRead)->getSidecar());
}

}  // namespace
