// The paged file in direct mode: pages at their offsets, the size in pages,
// and the free-space check of a growing file.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "storage/CPagedFile.h"
#include "ComponentTestSupport.h"
#include "storage/PagedFileTestSupport.h"
#include "TestErrors.h"

namespace {

// Runs CPagedFile without journaling on a real file that is written afresh for each test: three
// whole pages of 'x' and 100 bytes more. Each test opens the file itself, either plainly or
// through the shared faults, whose disk space it can set. Results are checked through the paged
// file's own calls and, where the size or the page offsets matter, in the bytes on disk too.
class DirectPagedFile : public testing::Test {
 protected:
  void SetUp() override {
    uerResetError();
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a test opens it.
    std::ofstream(base, std::ios::binary) << std::string(3 * kTestPageSize + 100, 'x');
  }

  // Must stay ahead of base, whose initializer calls it: members are initialized in the order of
  // their declaration.
  TestFolder folder;
  const std::string base = folder.path("Photos");
  std::shared_ptr<tFileFaults> faults = std::make_shared<tFileFaults>();
  CPagedFile file;
};

TEST_F(DirectPagedFile, PageNLiesAtNTimesThePageSize) {
  ASSERT_EQ(1, file.open(fileRefFor(base), 1, kTestPageSize));
  unsigned size = 0;
  ASSERT_EQ(1, file.getSize(&size));
  EXPECT_EQ(3u, size);  // the 100 bytes behind the last whole page do not count
  ASSERT_EQ(1, file.setSize(6));
  // With page 5 written before 0 and 2, an offset that followed the order of the writes would fail
  // the checks below.
  for (unsigned page : {5u, 0u, 2u}) ASSERT_EQ(1, writePage(file, page, pageOf(page)));
  ASSERT_EQ(1, file.flush());
  const std::string bytes = fileBytes(base);
  ASSERT_EQ(6u * kTestPageSize, bytes.size());
  for (unsigned page : {0u, 2u, 5u}) {
    EXPECT_EQ(pageOf(page), bytes.substr(page * kTestPageSize, kTestPageSize)) << page;
    EXPECT_EQ(pageOf(page), readPage(file, page)) << page;
  }
  // Page 1 was not written, so it still holds what SetUp put there.
  EXPECT_EQ(std::string(kTestPageSize, 'x'), readPage(file, 1));
  EXPECT_EQ(1, file.close());
  EXPECT_EQ(0u, takeError());
}

TEST_F(DirectPagedFile, GrowingNeedsRoomForTheAddedPagesPlusSixteen) {
  ASSERT_EQ(1, file.open(faultyFileRef(base, faults), 1, kTestPageSize));
  // Going from 3 to 13 pages adds 10; with the 16 spare ones that takes 26 pages, and this is one
  // byte less.
  faults->diskSpace = (10 + 16) * kTestPageSize - 1;
  EXPECT_EQ(0, file.setSize(13));
  EXPECT_EQ(2017u, takeError());
  unsigned size = 0;
  file.getSize(&size);
  EXPECT_EQ(3u, size);
  // A refused growth leaves even the 100 odd bytes at the end.
  EXPECT_EQ(3 * kTestPageSize + 100, fileBytes(base).size());

  faults->diskSpace = (10 + 16) * kTestPageSize;
  EXPECT_EQ(1, file.setSize(13));
  file.getSize(&size);
  EXPECT_EQ(13u, size);
  EXPECT_EQ(13 * kTestPageSize, fileBytes(base).size());

  // Shrinking needs no room at all.
  faults->diskSpace = 0;
  EXPECT_EQ(1, file.setSize(2));
  EXPECT_EQ(2 * kTestPageSize, fileBytes(base).size());
  EXPECT_EQ(0u, takeError());
}

TEST_F(DirectPagedFile, AFileOpenedForReadingIsNotWritten) {
  ASSERT_EQ(1, file.open(fileRefFor(base), 0, kTestPageSize));
  EXPECT_EQ(0, writePage(file, 0, pageOf(1)));
  EXPECT_NE(0u, takeError());
  EXPECT_EQ(std::string(kTestPageSize, 'x'), readPage(file, 0));
}

TEST_F(DirectPagedFile, WithoutAFileThereIsNoReferenceAndNoJournal) {
  IFileRef* ref = nullptr;
  EXPECT_EQ(0, file.getIFileRef(&ref));
  EXPECT_EQ(9u, takeError());
  EXPECT_EQ(0, file.useJournaling(1));
  EXPECT_EQ(9u, takeError());
  EXPECT_EQ(0, file.usesJournaling());

  ASSERT_EQ(1, file.open(fileRefFor(base), 1, kTestPageSize));
  ASSERT_EQ(1, file.getIFileRef(&ref));
  // getIFileRef hands out a counted reference, which the caller has to release.
  ref->Release();
}

}  // namespace
