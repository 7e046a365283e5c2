// The page maps on their own: slots and lists, the on-disk forms of both
// formats, what a load ignores, and the consistency check.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/CPageMaps.h"
#include "ComponentTestSupport.h"
#include "storage/HeaderTestSupport.h"
#include "TestErrors.h"

namespace {

// Builds page maps in memory over a fake file and checks both the lists themselves and the exact
// bytes that a flush writes. The set-up puts the directory at offset 24 in the newer, unswapped
// format; tests that need the older format or swapped bytes call setParams again before filling.
// Slot 0 holds the free pages and the other slots the logical files, and the entries of all
// occupied slots are stored one after another in slot order.
class PageMaps : public testing::Test {
 protected:
  void SetUp() override {
    uerResetError();
    maps.setPhysFile(&file);
    maps.setParams(24, 32768, 0, 1);
    file.setFileSize(9 * 32768);
  }

  // Occupies `lf` with `pages` in order.
  void fill(int lf, const std::vector<u32>& pages) {
    // A failure here leaves only this helper; the calling test runs on. An empty page list still
    // occupies the slot, with size 0, which differs from a free slot.
    ASSERT_EQ(1, maps.setOccupied(lf));
    for (u32 page : pages) ASSERT_EQ(1, maps.appendPage(lf, page));
  }
  std::vector<u32> pagesOf(int lf) const {
    std::vector<u32> pages;
    // A free slot reports kFreeSlot as its size, so without the second condition the loop would
    // take that marker for a number of entries.
    for (u32 i = 0; i < maps.getLFileSize(lf) && maps.getLFileSize(lf) != CPageMaps::kFreeSlot; ++i) {
      pages.push_back(maps.getEntry(lf, i));
    }
    return pages;
  }

  MemoryEngineFile file;
  CPageMaps maps;
};

TEST_F(PageMaps, OlderFormatEntriesOfSeventeenBitsRoundTrip) {
  maps.setParams(24, 32768, 0, 0);
  fill(0, {0x1ABCD, 9, 0x10000});
  fill(1, {0xFFFF, 0x1FFFF});
  ASSERT_EQ(1, maps.flush());
  // Bit 16 of entries 0, 2 and 4 in the bitmap, most significant bit first.
  EXPECT_EQ(std::string("\xA8\0", 2), file.bytesAt(16384, 2));
  // Only the low 16 bits stand here: 0x10000 leaves 0, and 0xFFFF and 0x1FFFF look the same, so
  // the bitmap alone tells them apart.
  EXPECT_EQ(numberBytes(0xABCD, 2, false) + numberBytes(9, 2, false) + numberBytes(0, 2, false) +
                numberBytes(0xFFFF, 2, false) + numberBytes(0xFFFF, 2, false),
            file.bytesAt(32768, 10));

  CPageMaps loaded;
  loaded.setPhysFile(&file);
  loaded.setParams(24, 32768, 0, 0);
  ASSERT_EQ(1, loaded.load(2, 5));
  EXPECT_EQ(0x1ABCDu, loaded.getEntry(0, 0));
  EXPECT_EQ(0x10000u, loaded.getEntry(0, 2));
  EXPECT_EQ(0xFFFFu, loaded.getEntry(1, 0));
  EXPECT_EQ(0x1FFFFu, loaded.getEntry(1, 1));

  // A page number beyond 17 bits is refused, not cut down to another page.
  ASSERT_EQ(1, maps.appendPage(1, 0x20000));
  EXPECT_EQ(0, maps.flush());
  EXPECT_EQ(8011u, takeError());
}

TEST_F(PageMaps, SwappedMapsAreStoredInTheFilesOrder) {
  maps.setParams(24, 32768, 1, 1);
  fill(0, {3});
  fill(2, {1, 2});
  ASSERT_EQ(1, maps.flush());
  // Slot 1 was never occupied, so the directory marks it free, while the entries after it follow
  // slot 0's without a gap.
  EXPECT_EQ(numberBytes(1, 4, true) + numberBytes(0xFFFFFFFF, 4, true) + numberBytes(2, 4, true), file.bytesAt(24, 12));
  EXPECT_EQ(numberBytes(3, 4, true) + numberBytes(1, 4, true) + numberBytes(2, 4, true), file.bytesAt(16384, 12));
}

TEST_F(PageMaps, AnEntryOccupiedBeyondTheCountIsIgnoredAndWrittenBackFree) {
  tHeaderImage image;
  image.pageCount = 4;
  image.logicalFileCount = 2;
  image.directory = {1, 0xFFFFFFFF, 2, 7};  // slot 3 lies beyond the count
  image.entries = {3, 1, 2};
  file.setBytes(headerBytes(image, false));
  // Slots 0 and 2 already make up the two occupied slots, and their sizes 1 + 2 the three data
  // pages, so slot 3's claim of 7 is not counted.
  ASSERT_EQ(1, maps.load(2, 3));
  EXPECT_EQ(2, maps.maxLFile());
  EXPECT_EQ(1, maps.isLFileFree(3));
  EXPECT_EQ((std::vector<u32>{1, 2}), pagesOf(2));

  ASSERT_EQ(1, maps.flush());
  EXPECT_EQ(numberBytes(0xFFFFFFFF, 4, false), file.bytesAt(24 + 3 * 4, 4));
}

TEST_F(PageMaps, ADirectoryThatDoesNotAccountForTheDataPagesFailsTheLoad) {
  struct tCase {
    const char* name;
    std::vector<unsigned> directory;
    int count;
    u32 dataPages;
  };
  // In the overflow case 0xFFFFFFFE + 2 wraps to 0 in 32 bits and would match the 0 data pages
  // given. In the last case the count and the sum both agree, and only the free slot 0 is wrong.
  const tCase cases[] = {
      {"fewer occupied slots than the count", {1, 2}, 3, 3},
      {"sizes that do not add up", {1, 2}, 2, 4},
      {"sizes that overflow 32 bits", {0xFFFFFFFE, 2}, 2, 0},
      {"no free list", {0xFFFFFFFF, 3}, 1, 3},
  };
  for (const tCase& c : cases) {
    tHeaderImage image;
    image.directory = c.directory;
    file.setBytes(headerBytes(image, false));
    EXPECT_EQ(0, maps.load(c.count, c.dataPages)) << c.name;
    EXPECT_EQ(8011u, takeError()) << c.name;
  }
}

TEST_F(PageMaps, FreeingTheHighestSlotDropsTheFreeSlotsBelowIt) {
  fill(0, {});
  fill(1, {});
  fill(4, {});
  ASSERT_EQ(1, maps.setLFileFree(1));
  EXPECT_EQ(4, maps.maxLFile());
  EXPECT_EQ(0, maps.setLFileFree(1));  // already free
  EXPECT_EQ(8011u, takeError());
  ASSERT_EQ(1, maps.setLFileFree(4));
  // Slots 1 to 3 are all free once 4 goes, so the highest slot falls straight to 0.
  EXPECT_EQ(0, maps.maxLFile());
  EXPECT_EQ(1, maps.setLFileFree(7));  // beyond the list: left alone
  EXPECT_EQ(0u, takeError());
}

TEST_F(PageMaps, ListChangesOnFreeSlotsOrMissingEntriesAreRefused) {
  fill(0, {});
  fill(1, {5});
  EXPECT_EQ(0, maps.moveLastPage(0, 1));  // empty source
  EXPECT_EQ(8011u, takeError());
  EXPECT_EQ(0, maps.moveLastPage(1, 2));  // free destination
  EXPECT_EQ(8011u, takeError());
  EXPECT_EQ((std::vector<u32>{5}), pagesOf(1));
  EXPECT_EQ(0, maps.removePage(1, 1));
  EXPECT_EQ(8011u, takeError());
  // The directory has 4090 slots of 4 bytes between offsets 24 and 16384, so 4089 is the last
  // valid number.
  EXPECT_EQ(0, maps.setOccupied(4090));
  EXPECT_EQ(8010u, takeError());

  EXPECT_EQ(0, maps.setPhysPage(3, 2, 0));
  EXPECT_EQ(8010u, takeError());
  // Setting index 2 of a free slot occupies it and fills indexes 0 and 1 with 0, which entryValid
  // then reports as not valid.
  ASSERT_EQ(1, maps.setPhysPage(3, 2, 8));
  EXPECT_EQ((std::vector<u32>{0, 0, 8}), pagesOf(3));
  EXPECT_EQ(0, maps.entryValid(3, 0));
  EXPECT_EQ(1, maps.entryValid(3, 2));
  EXPECT_EQ(0u, maps.getEntry(-1, 0));
  EXPECT_EQ(CPageMaps::kFreeSlot, maps.getLFileSize(2));
}

TEST_F(PageMaps, TheCheckWantsEveryDataPageListedExactlyOnce) {
  struct tCase {
    const char* name;
    std::vector<u32> freePages;
    std::vector<u32> lfPages;
    int consistent;
  };
  // A file of 6 pages, the first 2 of them the header area.
  const tCase cases[] = {
      {"consistent", {2, 5}, {4, 3}, 1},
      {"a page listed twice", {2, 5}, {4, 4}, 0},
      {"a page listed nowhere", {2, 5}, {4}, 0},
      {"a page listed nowhere, another twice", {2, 2}, {4, 3}, 0},
      {"an entry in the header area", {1, 5}, {4, 3}, 0},
      {"an entry beyond the file", {2, 6}, {4, 3}, 0},
      {"an entry of 0", {2, 0}, {4, 3}, 0},
  };
  // Data pages are 2 to 5. The lists {2, 2} and {4, 3} have four entries for four pages, so a
  // count alone would miss that 5 is absent.
  for (const tCase& c : cases) {
    maps.clear();
    fill(0, c.freePages);
    fill(1, c.lfPages);
    // Starts at 7 so that the 0 expected below must have been written by the check, in failing
    // cases too.
    int out = 7;
    EXPECT_EQ(c.consistent, maps.checkConsistency(2, 6, &out)) << c.name;
    EXPECT_EQ(0, out) << c.name;
    EXPECT_EQ(c.consistent ? 0u : 8011u, takeError()) << c.name;
  }
}

TEST_F(PageMaps, FindingPagesSearchesTheSlotsInOrder) {
  fill(0, {7, 3});
  fill(2, {5, 3});
  int lf = -1;
  u32 index = 9;
  ASSERT_EQ(1, maps.findPhysPage(3, &lf, &index));
  EXPECT_EQ(0, lf);
  EXPECT_EQ(1u, index);
  ASSERT_EQ(1, maps.findPhysPageInLFile(3, 2, &index));
  EXPECT_EQ(1u, index);
  // A page that is not found is an ordinary answer and raises no error.
  EXPECT_EQ(0, maps.findPhysPage(4, &lf, &index));
  EXPECT_EQ(0u, takeError());
  EXPECT_EQ(4u, maps.countEntries());
  // The directory takes 4090 * 4 = 16360 bytes and four entries take 16. In the older format they
  // take one bitmap byte and 4 * 2 bytes.
  EXPECT_EQ(16360u + 16, maps.getSizeOnDisk());
  maps.setParams(24, 32768, 0, 0);
  EXPECT_EQ(16360u + 1 + 8, maps.getSizeOnDisk());
}

}  // namespace
