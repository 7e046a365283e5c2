// Reads of part of a page of the paged file: in direct mode, through
// pending and active transactions of every kind of record (changed ranges
// inside, across and outside the part, whole pages, added pages), and after
// the finalizer applied them; and the pieces of a page that a record of
// changed ranges is known to change.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ThreadTestSupport.h"
#include "storage/JournalTestSupport.h"
#include "storage/RedoRanges.h"

namespace {

// `page` with `bytes` written over it at `offset`.
std::string patched(std::string page, size_t offset, const std::string& bytes) {
  return page.replace(offset, bytes.size(), bytes);
}

struct tPart {
  unsigned offset;
  unsigned count;
};

// Whole pages, single bytes at both ends, parts inside one sixteenth of a
// page (32 bytes here), parts across two, and parts that the changes below
// begin or end inside.
const tPart kParts[] = {{0, kTestPageSize}, {0, 1},   {0, 32},    {8, 4},   {31, 2},  {96, 64},
                        {100, 1},           {299, 3}, {302, 200}, {480, 32}, {511, 1}, {64, 256}};

class PagedFileParts : public JournaledFile {
 protected:
  void SetUp() override {
    JournaledFile::SetUp();
    for (unsigned page = 0; page < kInitialPages; ++page) pages[page] = initialPage(page);
  }

  std::string readPart(unsigned page, const tPart& part) {
    std::string bytes(part.count, '\0');
    EXPECT_EQ(1, file.readPart(page, part.offset, part.count, bytes.data())) << page << " " << part.offset;
    return bytes;
  }
  // Every part of every page against the model, and the whole page read.
  void expectEveryPart() {
    for (const auto& [page, content] : pages) {
      EXPECT_EQ(content, readPage(file, page)) << page;
      for (const tPart& part : kParts) {
        EXPECT_EQ(content.substr(part.offset, part.count), readPart(page, part)) << page << " " << part.offset;
      }
    }
  }
  void write(unsigned page, const std::string& content) {
    ASSERT_EQ(1, writePage(file, page, content));
    pages[page] = content;
  }
  void change(unsigned page, size_t offset, const std::string& bytes) { write(page, patched(pages[page], offset, bytes)); }
  // Adds more pages than the journal keeps copies of for a transaction, so
  // that the reads of this transaction's pages and the next one's come from
  // the base file and the redo records, not from copies.
  void growPastTheCopies() {
    const unsigned size = unsigned(pages.size());
    ASSERT_EQ(1, file.setSize(size + 33));
    for (unsigned page = size; page < size + 33; ++page) pages[page] = std::string(kTestPageSize, '\0');
  }

  // What each page holds now.
  std::map<unsigned, std::string> pages;
};

TEST_F(PagedFileParts, ADirectFileReadsThePartOfTheBaseFile) {
  ASSERT_EQ(1, file.open(faultyFileRef(base, faults), 1, kTestPageSize));
  expectEveryPart();
  change(4, 300, "direct");
  expectEveryPart();
  EXPECT_EQ(1, file.close());
}

TEST_F(PagedFileParts, APartReadsAsItsPageThroughPendingAndActiveTransactionsAndAfterTheirApplication) {
  openJournaled();
  faults->failWrites = true;  // every transaction stays pending
  // Ranges in different pieces of page 5, a whole page, and a range that
  // crosses from one piece into the next.
  growPastTheCopies();
  change(5, 10, "abcd");
  change(5, 300, "x");
  write(2, pageOf(2));
  change(1, 28, "crossing");
  ASSERT_EQ(1, file.flush());
  expectEveryPart();

  // Page 5 again over the first one's change, a page whose whole content
  // an earlier transaction gave, and an added page.
  growPastTheCopies();
  change(5, 100, "y");
  change(5, 8, "zzzz");
  change(5, 480, std::string(32, 'E'));
  change(2, 200, "after whole");
  change(kInitialPages + 40, 500, "e");
  ASSERT_EQ(1, file.flush());
  expectEveryPart();

  // The active transaction's changes, not yet committed.
  growPastTheCopies();
  change(5, 0, "q");
  change(3, 64, std::string(256, 'w'));
  expectEveryPart();

  ASSERT_EQ(1, file.flush());
  faults->failWrites = false;
  ASSERT_TRUE(eventually([&] { return redoIDs() == std::vector<unsigned long long>(5, 0); }));
  expectEveryPart();
  EXPECT_EQ(1, file.close());
  EXPECT_EQ(0u, takeError());
}

TEST(RedoRangePieces, APartCoversTheSixteenthsOfThePageItTouches) {
  const struct {
    unsigned offset, count;
    unsigned pieces;
  } cases[] = {
      {0, 0, 0x0000},    {0, 1, 0x0001},     {0, 32, 0x0001},   {31, 2, 0x0003},  {32, 32, 0x0002},
      {0, 512, 0xFFFF},  {511, 1, 0x8000},   {480, 32, 0x8000}, {100, 200, 0x03F8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.pieces, piecesOf(c.offset, c.count, kTestPageSize)) << c.offset << " " << c.count;
  }
  // 2048-byte nodes of a 32 KiB page are one piece each.
  EXPECT_EQ(0x0004u, piecesOf(2 * 2048, 2048, 32768));
  EXPECT_EQ(0x0018u, piecesOf(3 * 2048 + 2047, 2, 32768));
}

TEST(RedoRangePieces, ARecordOfRangesChangesThePiecesOfItsRangesAndABrokenOneAllOfThem) {
  const std::string ranges = changedRanges({{10, "abcd"}, {300, "x"}, {479, "yz"}});
  const u8* const body = reinterpret_cast<const u8*>(ranges.data());
  EXPECT_EQ(0x0001u | 0x0200u | 0x4000u | 0x8000u, changedPieces(body, ranges.size(), kTestPageSize));
  EXPECT_EQ(0u, changedPieces(body, 0, kTestPageSize));
  EXPECT_EQ(0xFFFFu, changedPieces(body, ranges.size() - 1, kTestPageSize));
  EXPECT_EQ(0xFFFFu, changedPieces(body, ranges.size(), 256));
}

}  // namespace
