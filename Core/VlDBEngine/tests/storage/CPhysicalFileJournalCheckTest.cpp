// A catalog's redo journal checked against the catalog's own record before
// anything is replayed: a transaction that sets a size its record does not
// hold, writes a record page that is no sound record, or holds a page
// twice, or a journal that leaves the catalog another size than its record
// says, or a header area (directory and page maps) that its open refuses,
// is damaged. The open fails with 8015
// naming the redo file, the event is logged, and the catalog and every redo
// file keep their bytes, so that the catalog stays whole and the journal
// can be examined.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "storage/JournalTestSupport.h"
#include "storage/PhysicalFileTestSupport.h"

namespace {

constexpr unsigned kPage = CPhysicalFile::kPageSize;
// A new catalog of one header page whose logical file holds a page has
// grown by the eight pages a file adds at least.
constexpr unsigned kCatalogPages = 9;

typedef std::vector<std::pair<unsigned, std::string>> tEntries;

// A catalog page whose content is given by `seed`.
std::string contentOf(unsigned seed) {
  std::string content;
  while (content.size() < kPage) content += pageOf(seed);
  return content;
}

// Entries for pages `first` up to `end` (excluded).
tEntries entriesFor(unsigned first, unsigned end) {
  tEntries entries;
  for (unsigned page = first; page < end; ++page) entries.emplace_back(page, contentOf(page));
  return entries;
}

// A transaction setting the catalog's size to `pages`, with an entry for
// each page it adds, or for the pages it cuts off, which are never written.
std::string resizedTo(unsigned long long id, unsigned pages) {
  return redoBytes(id, 1, pages, pages > kCatalogPages ? entriesFor(kCatalogPages, pages)
                                                      : entriesFor(pages, kCatalogPages));
}

// The catalog's record page, whose numbers are in the catalog's byte order.
struct tRecordPage {
  std::string bytes;
  bool bigEndian = true;

  // The page with the record's field at `offset`, `width` bytes wide, set
  // to `value`.
  std::string with(size_t offset, int width, unsigned value) const {
    std::string page = bytes;
    for (int i = 0; i < width; ++i) {
      const int shift = 8 * (bigEndian ? width - 1 - i : i);
      page[offset + size_t(i)] = char(value >> shift & 0xFF);
    }
    return page;
  }
};

class JournalCheckedCatalog : public PhysicalFileTest {
 protected:
  void SetUp() override {
    PhysicalFileTest::SetUp();
    {
      tPhysicalFile file = createCatalog();
      writeLocked(*file, newLogicalFile(*file), 0, std::string(kPage, 'c'));
      ASSERT_EQ(1, file->useJournaling(1));
      ASSERT_EQ(1, file->close(0));
    }
    before = fileBytes(catalog);
    ASSERT_EQ(kCatalogPages * kPage, before.size());
    record.bytes = before.substr(0, kPage);
    // The record's page count tells the byte order.
    record.bigEndian = readBE(record.bytes, 16, 4) == kCatalogPages;
    events.start();
  }

  // Opens the catalog beside `redoFiles` (by number): the open must fail
  // with 8015 naming redo file `damaged`, log it, and change no file.
  void expectRefused(const std::map<int, std::string>& redoFiles, int damaged) {
    for (const auto& [n, bytes] : redoFiles) std::ofstream(redoPath(catalog, n), std::ios::binary) << bytes;
    const size_t logged = events.lines().size();
    tPhysicalFile file = newFile();
    EXPECT_EQ(0, file->open(fileRefFor(catalog), nullptr));
    const std::string named = "Catalog.vkf." + std::to_string(damaged) + ".redo";
    EXPECT_EQ(named, pendingErrorParam());
    EXPECT_EQ(8015u, takeError());
    file.reset();
    EXPECT_EQ(before, fileBytes(catalog));
    for (int n = 0; n < CPagedFile::kRedoFileCount; ++n) {
      const auto given = redoFiles.find(n);
      if (given == redoFiles.end()) {
        EXPECT_FALSE(std::filesystem::exists(redoPath(catalog, n))) << n;
      } else {
        EXPECT_TRUE(given->second == fileBytes(redoPath(catalog, n))) << n;
      }
    }
    const std::vector<std::string> lines = events.lines();
    ASSERT_EQ(logged + 1, lines.size());
    EXPECT_NE(std::string::npos, lines.back().find(named)) << lines.back();
  }

  // Grows the catalog by the eight pages a logical file adds and returns
  // its bytes, which it keeps.
  std::string grownCatalog() {
    tPhysicalFile file = openCatalog();
    EXPECT_TRUE(file);
    if (!file) return std::string();
    writeLocked(*file, logicalFile(*file, 1), 0, std::string(9 * kPage, 'g'));
    EXPECT_EQ(1, file->close(0));
    return fileBytes(catalog);
  }

  // Opens and closes the catalog: the journal beside it is replayed and
  // leaves `expected`, with no error and nothing logged.
  void expectReplayedInto(const std::string& expected) {
    tPhysicalFile file = openCatalog();
    ASSERT_TRUE(file);
    ASSERT_EQ(1, file->close(0));
    file.reset();
    EXPECT_TRUE(expected == fileBytes(catalog));
    EXPECT_EQ(0u, takeError());
    EXPECT_TRUE(events.lines().empty());
  }

  void removeRedoFiles() {
    for (int n = 0; n < CPagedFile::kRedoFileCount; ++n) std::filesystem::remove(redoPath(catalog, n));
  }

  EngineEventLog events{folder.path("events.log")};
  std::string before;
  tRecordPage record;
};

struct tHostileJournal {
  const char* name;
  // Redo files by number, made from the catalog's record page.
  std::map<int, std::string> (*redoFiles)(const tRecordPage& record);
  int damaged;
};

void PrintTo(const tHostileJournal& journal, std::ostream* out) { *out << journal.name; }

class HostileJournal : public JournalCheckedCatalog, public testing::WithParamInterface<tHostileJournal> {};

TEST_P(HostileJournal, FailsWith8015AndLeavesTheCatalogAndItsRedoFilesAsTheyWere) {
  expectRefused(GetParam().redoFiles(record), GetParam().damaged);
}

// Offsets of the record's fields (doc/catalog_file_header.md).
constexpr size_t kVersionField = 4, kHeaderSizeField = 8, kPageSizeField = 12, kPageCountField = 16;

INSTANTIATE_TEST_SUITE_P(
    Record, HostileJournal,
    testing::Values(
        // 20 bytes: the catalog cut down to its header area.
        tHostileJournal{"SizeOfTheHeaderArea", [](const tRecordPage&) {
                          return std::map<int, std::string>{{0, redoBytes(1, 1, 1, {})}};
                        }, 0},
        tHostileJournal{"ShrinkingTo7", [](const tRecordPage&) {
                          return std::map<int, std::string>{{1, resizedTo(1, 7)}};
                        }, 1},
        tHostileJournal{"GrowingTo17", [](const tRecordPage&) {
                          return std::map<int, std::string>{{2, resizedTo(1, 17)}};
                        }, 2},
        tHostileJournal{"GrowingTo27", [](const tRecordPage&) {
                          return std::map<int, std::string>{{3, resizedTo(1, 27)}};
                        }, 3},
        tHostileJournal{"GrowingTo37", [](const tRecordPage&) {
                          return std::map<int, std::string>{{4, resizedTo(1, 37)}};
                        }, 4},
        tHostileJournal{"GrowingTo41", [](const tRecordPage&) {
                          return std::map<int, std::string>{{0, resizedTo(1, 41)}};
                        }, 0},
        tHostileJournal{"GrowingTo53", [](const tRecordPage&) {
                          return std::map<int, std::string>{{1, resizedTo(1, 53)}};
                        }, 1},
        tHostileJournal{"RecordPageOfZBytes", [](const tRecordPage&) {
                          return std::map<int, std::string>{{2, redoBytes(1, 0, 0, {{0, std::string(kPage, 'Z')}})}};
                        }, 2},
        // The catalog's own record page, 639 times: as many entries as a
        // reset redo file holds.
        tHostileJournal{"RecordPage639Times", [](const tRecordPage& r) {
                          return std::map<int, std::string>{
                              {3, redoBytes(1, 0, 0, tEntries(639, {0, r.bytes}))}};
                        }, 3},
        tHostileJournal{"ADataPageTwice", [](const tRecordPage&) {
                          return std::map<int, std::string>{{4, redoBytes(1, 0, 0, {{3, contentOf(1)}, {3, contentOf(2)}})}};
                        }, 4},
        tHostileJournal{"RecordOfAnotherPageCount", [](const tRecordPage& r) {
                          return std::map<int, std::string>{
                              {0, redoBytes(1, 0, 0, {{0, r.with(kPageCountField, 4, kCatalogPages + 1)}})}};
                        }, 0},
        tHostileJournal{"RecordOfAnotherCountThanTheSizeBeside",
                        [](const tRecordPage& r) {
                          tEntries entries = entriesFor(kCatalogPages, 17);
                          entries.emplace_back(0, r.with(kPageCountField, 4, 18));
                          return std::map<int, std::string>{{1, redoBytes(1, 1, 17, entries)}};
                        }, 1},
        tHostileJournal{"RecordOfAnotherVersion", [](const tRecordPage& r) {
                          return std::map<int, std::string>{
                              {2, redoBytes(1, 0, 0, {{0, r.with(kVersionField, 2, 99)}})}};
                        }, 2},
        tHostileJournal{"RecordOfAnotherPageSize", [](const tRecordPage& r) {
                          return std::map<int, std::string>{
                              {3, redoBytes(1, 0, 0, {{0, r.with(kPageSizeField, 4, 4096)}})}};
                        }, 3},
        tHostileJournal{"RecordOfAHeaderAreaBeyondTheFile", [](const tRecordPage& r) {
                          return std::map<int, std::string>{
                              {4, redoBytes(1, 0, 0, {{0, r.with(kHeaderSizeField, 4, 20 * kPage)}})}};
                        }, 4},
        // A sound transaction first: neither is replayed.
        tHostileJournal{"ALaterTransaction", [](const tRecordPage&) {
                          return std::map<int, std::string>{{0, redoBytes(5, 0, 0, {{2, contentOf(7)}})},
                                                            {3, resizedTo(6, 17)}};
                        }, 3},
        // A page appended without a size grows the catalog as much as a
        // size does: the record must count it.
        tHostileJournal{"APageAppendedWithoutASize", [](const tRecordPage&) {
                          return std::map<int, std::string>{
                              {0, redoBytes(1, 0, 0, {{kCatalogPages, contentOf(kCatalogPages)}})}};
                        }, 0},
        // One ID twice, the one the record holds and one cutting the
        // catalog to nothing: neither is replayed.
        tHostileJournal{"OneIDTwice", [](const tRecordPage& r) {
                          return std::map<int, std::string>{{0, redoBytes(4, 1, kCatalogPages, {{0, r.bytes}})},
                                                            {3, redoBytes(4, 1, 0, {{2, contentOf(2)}})}};
                        }, 3},
        // After a transaction that writes the record, the record it wrote
        // holds: a size that the old record holds no longer fits.
        tHostileJournal{"ASizeTheRecordWrittenBeforeNoLongerHolds",
                        [](const tRecordPage& r) {
                          return std::map<int, std::string>{
                              {1, redoBytes(1, 0, 0, {{0, r.with(kPageCountField, 4, 10)}, {9, contentOf(9)}})},
                              {2, redoBytes(2, 1, kCatalogPages, {})}};
                        }, 2}),
    [](const testing::TestParamInfo<tHostileJournal>& info) { return info.param.name; });

// The catalog's own record page with its record kept and random bytes over
// the directory or the page maps behind it (doc/catalog_file_header.md):
// the record alone passes, the header area as a replay would leave it does
// not, and an open after the replay would refuse it (8011) for ever.
struct tHeaderDamage {
  const char* name;
  size_t from, to;
};

constexpr tHeaderDamage kHeaderDamages[] = {
    {"FirstDirectoryEntries", 24, 32},
    {"WholeDirectory", 24, 16384},
    {"FirstMapEntries", 16384, 16424},
};
constexpr int kHeaderDamageCases = 40;

class DamagedHeaderArea : public JournalCheckedCatalog, public testing::WithParamInterface<int> {};

// Case n damages the area of kHeaderDamages[n % 3] with the bytes of seed
// n, in redo file n % 5, as the one entry of a committed transaction 1.
TEST_P(DamagedHeaderArea, FailsWith8015AndLeavesTheCatalogAndItsRedoFileAsTheyWere) {
  const int n = GetParam();
  const tHeaderDamage& damage = kHeaderDamages[n % std::size(kHeaderDamages)];
  std::mt19937 random(static_cast<unsigned>(n));
  std::string page = record.bytes;
  for (size_t at = damage.from; at < damage.to; ++at) page[at] = char(random() & 0xFF);
  ASSERT_NE(record.bytes, page);
  const int redo = n % CPagedFile::kRedoFileCount;
  expectRefused({{redo, redoBytes(1, 0, 0, {{0, page}})}}, redo);
}

INSTANTIATE_TEST_SUITE_P(Random, DamagedHeaderArea, testing::Range(0, kHeaderDamageCases),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(kHeaderDamages[info.param % std::size(kHeaderDamages)].name) +
                                  std::to_string(info.param);
                         });

TEST_F(JournalCheckedCatalog, AResizeThatRewritesTheHeaderAreaIsReplayed) {
  // The grown catalog's record and maps with its new pages, as one
  // transaction that sets its size, over the catalog as it was.
  const std::string grown = grownCatalog();
  ASSERT_EQ(17 * kPage, grown.size());
  ASSERT_NE(before.substr(0, kPage), grown.substr(0, kPage));
  std::ofstream(catalog, std::ios::binary) << before;
  tEntries entries;
  for (unsigned page = 0; page < 17; ++page) {
    if (page == 0 || page >= kCatalogPages) entries.emplace_back(page, grown.substr(page * kPage, kPage));
  }
  std::ofstream(redoPath(catalog, 4), std::ios::binary) << redoBytes(1, 1, 17, entries);
  std::string expected = grown;
  // Pages 1 to 8 were not in the transaction: they keep the catalog's own.
  expected.replace(kPage, (kCatalogPages - 1) * kPage, before.substr(kPage, (kCatalogPages - 1) * kPage));
  expectReplayedInto(expected);
}

TEST_F(JournalCheckedCatalog, RandomSizesInsideTheBoundsThatTheRecordDoesNotHoldAreRefused) {
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<unsigned> sizes(1, 64);
  for (int trial = 0; trial < 8; ++trial) {
    unsigned size = kCatalogPages;
    while (size == kCatalogPages) size = sizes(random);
    SCOPED_TRACE("size " + std::to_string(size));
    const int n = trial % CPagedFile::kRedoFileCount;
    expectRefused({{n, resizedTo(1, size)}}, n);
    removeRedoFiles();
  }
}

TEST_F(JournalCheckedCatalog, TransactionsThatKeepTheRecordTrueAreReplayed) {
  // The size the record holds, set again, and the record page as it is.
  std::ofstream(redoPath(catalog, 0), std::ios::binary)
      << redoBytes(1, 1, kCatalogPages, {{0, record.bytes}, {2, contentOf(20)}});
  std::ofstream(redoPath(catalog, 1), std::ios::binary) << redoBytes(2, 1, kCatalogPages, {{3, contentOf(30)}});
  tPhysicalFile file = openCatalog();
  ASSERT_TRUE(file);
  ASSERT_EQ(1, file->close(0));
  file.reset();
  const std::string after = fileBytes(catalog);
  ASSERT_EQ(before.size(), after.size());
  EXPECT_EQ(contentOf(20), after.substr(2 * kPage, kPage));
  EXPECT_EQ(contentOf(30), after.substr(3 * kPage, kPage));
  EXPECT_EQ(0u, takeError());
  EXPECT_TRUE(events.lines().empty());
}

TEST_F(JournalCheckedCatalog, PagesAppendedWithoutASizeAreReplayedWithTheRecordThatCountsThem) {
  // The grown catalog's pages, as one transaction without a size, over the
  // catalog as it was.
  const std::string grown = grownCatalog();
  ASSERT_EQ(17 * kPage, grown.size());
  std::ofstream(catalog, std::ios::binary) << before;
  tEntries entries;
  for (unsigned page = 0; page < 17; ++page) entries.emplace_back(page, grown.substr(page * kPage, kPage));
  std::ofstream(redoPath(catalog, 2), std::ios::binary) << redoBytes(1, 0, 0, entries);
  expectReplayedInto(grown);
}

TEST_F(JournalCheckedCatalog, ATransactionReplayedAgainAfterLaterOnesWereAppliedMayHoldAnOlderRecord) {
  // A crash after the finalizer applied two transactions but before it
  // retired the first: that one's record is older than the file's.
  const std::string grown = grownCatalog();
  ASSERT_EQ(17 * kPage, grown.size());
  std::ofstream(redoPath(catalog, 0), std::ios::binary) << redoBytes(1, 0, 0, {{0, record.bytes}});
  std::ofstream(redoPath(catalog, 1), std::ios::binary) << redoBytes(2, 1, 17, {{0, grown.substr(0, kPage)}});
  expectReplayedInto(grown);
}

}  // namespace
