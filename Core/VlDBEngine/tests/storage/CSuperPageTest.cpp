// The super record over a file in memory: the bytes of a new file, files in
// the opposite byte order and in the older format, refused and damaged
// headers, and the changes of the page layout (logical files, added pages,
// the header area growing).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "storage/CSuperPage.h"
#include "ComponentTestSupport.h"
#include "storage/HeaderTestSupport.h"
#include "storage/PagedFileTestSupport.h"
#include "TestErrors.h"

namespace {

// The one page size the super record accepts here; the refused cases include 4096.
constexpr u32 kPage = 32768;

class SuperPage : public testing::Test {
 protected:
  // Clears errors left by earlier tests, because opened() insists that no error is pending.
  void SetUp() override { uerResetError(); }

  // A super record of `kind` on `file`.
  std::unique_ptr<CSuperPage> superPage(int kind = kEngineFileCatalog) {
    auto page = std::make_unique<CSuperPage>(kind);
    // Each super record of a test works on the same file, so a second one sees just what the first
    // has written, not its unsaved state.
    page->setPhysFile(&file);
    return page;
  }
  // A new catalog of one page, written.
  std::unique_ptr<CSuperPage> newCatalog() {
    auto page = superPage();
    page->setToDefaults(kByteOrderHost);
    EXPECT_EQ(1, page->initialWrite());
    return page;
  }
  // A super record loaded and checked as an open does it.
  std::unique_ptr<CSuperPage> opened(int kind = kEngineFileCatalog) {
    auto page = superPage(kind);
    // The order matters: load reads the record and maps, and the two checks then judge what was
    // loaded. These are EXPECTs because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_EQ(1, page->load());
    EXPECT_EQ(1, page->checkSuperPageRec());
    EXPECT_EQ(1, page->checkFileMaps());
    EXPECT_EQ(0u, takeError());
    return page;
  }
  static std::vector<u32> pagesOf(const CSuperPage& page, int lf) {
    std::vector<u32> pages;
    const u32 size = page.getLFileSize(lf);
    // An unused slot reports kFreeSlot as its size; without the test for it the loop would take
    // that marker for a page count. An unused slot and an empty logical file therefore both give
    // an empty list, and tests that must tell them apart ask getLFileSize.
    for (u32 i = 0; size != CPageMaps::kFreeSlot && i < size; ++i) pages.push_back(page.getPhysPageNumber(lf, i));
    return pages;
  }
  // A file whose header is `image` and whose length is its page count.
  void useImage(const tHeaderImage& image, bool bigEndian) {
    file.setBytes(headerBytes(image, bigEndian));
    // Widened before multiplying: 0x20000 pages of 32768 bytes are exactly 2^32, which would
    // become 0 in 32 bits. setBytes supplies just the header, and this call extends the file to
    // its full length.
    file.setFileSize(u64(image.pageCount) * kPage);
  }

  MemoryEngineFile file;
};

// A page of 32768 bytes given by `seed`, made of the paged-file tests'
// small pages.
std::string pageContent(unsigned seed) {
  std::string page;
  // Each seed gets its own range of small-page numbers, seed * k to seed * k + k - 1 with k small
  // pages to a page, so two seeds share no number and a page copied from the wrong place shows up.
  for (unsigned n = 0; n < kPage / kTestPageSize; ++n) page += pageOf(seed * (kPage / kTestPageSize) + n);
  return page;
}

// Three logical files besides the free list, in 8 pages.
tHeaderImage smallCatalog() {
  tHeaderImage image;
  image.pageCount = 8;
  image.flags = 0x11;
  image.minorVersion = 2;
  image.logicalFileCount = 4;
  // One entry per slot: slot 0 is the free list with 2 pages, slot 1 has 3, slot 2 is unused, slot
  // 3 has 2 and slot 4 exists but is empty. The used slots are the 4 counted above, and 2 + 3 + 2
  // = 7 is the page count less the one header page.
  image.directory = {2, 3, 0xFFFFFFFF, 2, 0};
  // The lists of the slots back to back: 6, 1 for slot 0, then 7, 5, 4 for slot 1 and 2, 3 for
  // slot 3.
  image.entries = {6, 1, 7, 5, 4, 2, 3};
  return image;
}

TEST_F(SuperPage, ANewCatalogIsExactlyTheDefinedBytes) {
  // Worked out from the tables: the mark in this (little-endian) host's
  // order, version 16, minor 0, header and page size 32768, one page, no
  // flags, one logical file; the directory 0 for slot 0, 0xFFFFFFFF after.
  std::string expected("fkv.\x10\0\0\0\0\x80\0\0\0\x80\0\0\x01\0\0\0\0\0\x01\0", 24);
  expected += std::string(4, '\0');
  // The record takes 24 bytes and the directory 4090 * 4 = 16360, so the map entries begin at byte
  // 16384. The remaining 16384 bytes of a one-page header hold 4096 entries of 4 bytes, the limit
  // that the growth tests below run into.
  for (int slot = 1; slot < 4090; ++slot) expected += std::string(4, '\xFF');
  expected.resize(kPage, '\0');

  auto page = newCatalog();
  EXPECT_EQ(expected, file.bytes());
  // The other tests' images are built by the same rules.
  EXPECT_EQ(expected, headerBytes(tHeaderImage(), false));
  // Nothing is left dirty: a flush writes and syncs nothing.
  file.writes = 0;
  ASSERT_EQ(1, page->flush());
  EXPECT_EQ(0, file.writes);
  EXPECT_EQ(0, file.syncs);

  auto reopened = opened();
  u32 value = 0;
  reopened->getNumPages(&value);
  EXPECT_EQ(1u, value);
  EXPECT_EQ(0, reopened->isSwapped());
  EXPECT_EQ(CPageMaps::kFreeSlot, reopened->getLFileSize(1));
  EXPECT_EQ(0u, reopened->getLFileSize(0));
}

TEST_F(SuperPage, TheOtherKindsWriteTheirMarksAndVersions) {
  struct tCase {
    int kind;
    const char* start;
  };
  // The marks appear reversed because they are stored as numbers in this host's order: VlBk
  // becomes kBlV. The two bytes after the mark are the version, 5 for a backup and 16 for a
  // temporary file.
  const tCase cases[] = {
      {kEngineFileBackup, "kBlV\x05\0"},
      {kEngineFileTemporary, "mTlV\x10\0"},
  };
  for (const tCase& c : cases) {
    file = MemoryEngineFile();
    auto page = superPage(c.kind);
    page->setToDefaults(kByteOrderHost);
    ASSERT_EQ(1, page->initialWrite());
    // The length is given because the strings contain a zero byte, at which a plain conversion
    // would stop.
    EXPECT_EQ(std::string(c.start, 6), file.bytesAt(0, 6)) << c.kind;
    opened(c.kind);
  }
}

TEST_F(SuperPage, ANewFileInTheOppositeOrderHasEveryNumberReversed) {
  auto page = superPage();
  page->setToDefaults(kByteOrderSwapped);
  ASSERT_EQ(1, page->initialWrite());
  // The same default image as for a new catalog, this time laid out in the opposite order.
  EXPECT_EQ(headerBytes(tHeaderImage(), true), file.bytes());
  EXPECT_EQ(1, opened()->isSwapped());
}

TEST_F(SuperPage, AFileInTheOppositeOrderLoadsSwappedAndIsStoredBackUnchanged) {
  const tHeaderImage image = smallCatalog();
  useImage(image, true);
  // Kept for the comparison at the end, which covers the whole file and so also the flags, the
  // minor version and the order of the entries.
  const std::string original = file.bytes();
  EXPECT_EQ(".vkf", original.substr(0, 4));

  auto page = opened();
  EXPECT_EQ(1, page->isSwapped());
  u32 version = 0, minor = 0, pages = 0;
  page->getDBVersion(&version, &minor);
  EXPECT_EQ(16u, version);
  EXPECT_EQ(2u, minor);
  page->getNumPages(&pages);
  EXPECT_EQ(8u, pages);
  EXPECT_EQ(0x11, page->getFlags());
  int count = 0;
  page->countLogicalFiles(&count);
  EXPECT_EQ(4, count);
  EXPECT_EQ((std::vector<u32>{6, 1}), pagesOf(*page, 0));
  EXPECT_EQ((std::vector<u32>{7, 5, 4}), pagesOf(*page, 1));
  EXPECT_EQ(CPageMaps::kFreeSlot, page->getLFileSize(2));
  EXPECT_EQ((std::vector<u32>{2, 3}), pagesOf(*page, 3));
  EXPECT_EQ((std::vector<u32>{}), pagesOf(*page, 4));

  // A new empty logical file, then gone again: record and maps are written
  // back whole, in the file's order.
  int lf = 0;
  // The new file takes the unused slot 2 rather than one after slot 4. Deleting it marks the slot
  // unused again and brings the count from 5 back to 4, so the flush has a changed record to write
  // whose bytes must equal the original.
  ASSERT_EQ(1, page->createLogicalFile(&lf));
  EXPECT_EQ(2, lf);
  ASSERT_EQ(1, page->deleteLogicalFile(lf));
  ASSERT_EQ(1, page->flush());
  EXPECT_EQ(1, file.syncs);
  EXPECT_EQ(original, file.bytes());
  // The record says the file journals, and it is writable.
  EXPECT_EQ((std::vector<int>{1}), file.journalSwitches);
}

TEST_F(SuperPage, AJournaledFileSwitchesToItsJournalOnlyWhenWritable) {
  tHeaderImage image = smallCatalog();
  useImage(image, false);
  // The image's flags are 0x11, which ask for the journal, but a file that is not writable must
  // not be switched to it.
  file.writable = 0;
  opened();
  EXPECT_TRUE(file.journalSwitches.empty());

  // Without bit 0x10 no switch happens even on a writable file. The remaining bit 0x01 is
  // kFlagNeedsRepair, and a file that carries it still opens.
  image.flags = 0x01;
  useImage(image, false);
  file.writable = 1;
  auto page = opened();
  EXPECT_TRUE(file.journalSwitches.empty());
  EXPECT_EQ(CSuperPage::kFlagNeedsRepair, page->getFlags());
}

// The refused and damaged headers, each made from a sound one.
struct tRefusedCase {
  const char* name;
  int kind;
  // Changes one aspect of a sound image; it runs after the image has been given the mark and
  // version of its kind.
  std::function<void(tHeaderImage*)> damage;
  unsigned error;
  // Refused by the check of an open after a successful load.
  bool byCheck = false;
  // The file's length, when it is not the page count's.
  long long length = -1;
};

// gtest uses this to print the parameter by name in its messages instead of dumping its bytes.
void PrintTo(const tRefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedHeader : public SuperPage, public testing::WithParamInterface<tRefusedCase> {};

TEST_P(RefusedHeader, GivesItsError) {
  const tRefusedCase& c = GetParam();
  tHeaderImage image = smallCatalog();
  // smallCatalog describes a catalog, so the other kinds first need their own mark, and a backup
  // also its version 5. A temporary file shares version 16 with the catalog. The damage must
  // follow, since it may overwrite these same fields.
  if (c.kind == kEngineFileBackup) image.magic = "VlBk", image.version = 5;
  if (c.kind == kEngineFileTemporary) image.magic = "VlTm";
  c.damage(&image);
  useImage(image, false);
  // Must come after useImage, which sets the length from the page count.
  if (c.length >= 0) file.setFileSize(u64(c.length));
  auto page = superPage(c.kind);
  if (c.byCheck) {
    ASSERT_EQ(1, page->load());
    // Either check may refuse the file, and the && skips the second once the first has failed, so
    // the pending error is that of the first refusal.
    EXPECT_EQ(0, page->checkSuperPageRec() && page->checkFileMaps());
  } else {
    EXPECT_EQ(0, page->load());
    EXPECT_EQ(0, page->isLoaded());
  }
  // Read while the error is still pending, before takeError fetches it.
  const std::string param = pendingErrorParam();
  EXPECT_EQ(c.error, takeError());
  // An error raised by the file in memory does not come from the super record, so its parameter is
  // not compared.
  if (c.error != kMemoryFileError) {
    EXPECT_EQ("Photos", param);
  }
}

// Most cases must already fail in load. The last four are loadable and fail in the checks, because
// their directory sums are right and only the file length or a single entry is wrong: entries[2] =
// 6, for example, repeats the free list's first page. A wrong mark gives 8013 for a catalog but
// 8045 for the other kinds, and a wrong version 8012 for a catalog but 8063 for a backup.
INSTANTIATE_TEST_SUITE_P(
    SuperRecord, RefusedHeader,
    testing::Values(
        tRefusedCase{"CatalogWithoutItsMark", kEngineFileCatalog, [](tHeaderImage* i) { i->magic = "VlTm"; }, 8013},
        tRefusedCase{"TemporaryFileWithoutItsMark", kEngineFileTemporary, [](tHeaderImage* i) { i->magic = ".vkf"; },
                     8045},
        tRefusedCase{"BackupWithoutItsMark", kEngineFileBackup, [](tHeaderImage* i) { i->magic = "VlTm"; }, 8045},
        tRefusedCase{"CatalogOfVersion17", kEngineFileCatalog, [](tHeaderImage* i) { i->version = 17; }, 8012},
        tRefusedCase{"CatalogOfVersion10", kEngineFileCatalog, [](tHeaderImage* i) { i->version = 10; }, 8012},
        tRefusedCase{"BackupOfVersion16", kEngineFileBackup, [](tHeaderImage* i) { i->version = 16; }, 8063},
        tRefusedCase{"OlderFormatWithAOnePageHeader", kEngineFileCatalog, [](tHeaderImage* i) { i->version = 11; },
                     8011},
        tRefusedCase{"OlderFormatWithAnotherPageSize", kEngineFileCatalog,
                     [](tHeaderImage* i) { i->version = 11, i->headerSize = 0x48000, i->pageSize = 4096; }, 8011},
        tRefusedCase{"PageSizeOtherThan32768", kEngineFileCatalog, [](tHeaderImage* i) { i->pageSize = 4096; }, 8011},
        tRefusedCase{"HeaderSizeOfNoWholePages", kEngineFileCatalog, [](tHeaderImage* i) { i->headerSize = 32769; },
                     8011},
        tRefusedCase{"HeaderSizeZero", kEngineFileCatalog, [](tHeaderImage* i) { i->headerSize = 0; }, 8011},
        tRefusedCase{"HeaderAreaBeyondThePageCount", kEngineFileCatalog,
                     [](tHeaderImage* i) { i->headerSize = 9 * 32768; }, 8011},
        tRefusedCase{"NoLogicalFile", kEngineFileCatalog, [](tHeaderImage* i) { i->logicalFileCount = 0; }, 8011},
        tRefusedCase{"MoreLogicalFilesThanTheDirectoryHolds", kEngineFileCatalog,
                     [](tHeaderImage* i) { i->logicalFileCount = 5000; }, 8011},
        tRefusedCase{"DirectoryWithTooFewLogicalFiles", kEngineFileCatalog,
                     [](tHeaderImage* i) { i->logicalFileCount = 6; }, 8011},
        tRefusedCase{"DirectoryNotSummingToTheDataPages", kEngineFileCatalog,
                     [](tHeaderImage* i) { i->directory[1] = 4; }, 8011},
        tRefusedCase{"PageCountFarBeyondTheFile", kEngineFileCatalog,
                     [](tHeaderImage* i) { i->pageCount = 0xFFFFFFFF; }, 8011, false, 8 * 32768},
        tRefusedCase{"MapsOutgrowingTheHeaderArea", kEngineFileCatalog,
                     [](tHeaderImage* i) {
                       // The directory agrees with the page count, 5000 - 1 = 4999, so the sum is
                       // not what fails. The maps need 16384 + 4999 * 4 = 36380 bytes, more than
                       // the 32768 of the header area.
                       i->pageCount = 5000;
                       i->directory = {4999};
                       i->logicalFileCount = 1;
                     },
                     8011},
        tRefusedCase{"FileShorterThanTheRecord", kEngineFileCatalog, [](tHeaderImage*) {}, kMemoryFileError, false, 20},
        tRefusedCase{"FileShorterThanItsHeaderArea", kEngineFileCatalog, [](tHeaderImage*) {}, 8011, false, 100},
        tRefusedCase{"FileLongerThanItsPages", kEngineFileCatalog, [](tHeaderImage*) {}, 8011, true, 9 * 32768},
        tRefusedCase{"PageListedTwice", kEngineFileCatalog, [](tHeaderImage* i) { i->entries[2] = 6; }, 8011, true},
        tRefusedCase{"PageInTheHeaderArea", kEngineFileCatalog, [](tHeaderImage* i) { i->entries[0] = 0; }, 8011, true},
        tRefusedCase{"PageBeyondTheFile", kEngineFileCatalog, [](tHeaderImage* i) { i->entries[0] = 8; }, 8011, true}),
    [](const testing::TestParamInfo<tRefusedCase>& info) { return std::string(info.param.name); });

TEST_F(SuperPage, AddingPagesAddsAtLeastEightToTheFreeList) {
  auto page = newCatalog();
  // A request for 3 is raised to 8, giving pages 1 to 8 and 9 in total. The next request, for 10,
  // is above that minimum and taken as it is: 9 + 10 = 19 pages, 18 of them free.
  ASSERT_EQ(1, page->moreFreePages_alreadyLocked(3));
  EXPECT_EQ((std::vector<u32>{1, 2, 3, 4, 5, 6, 7, 8}), pagesOf(*page, 0));
  ASSERT_EQ(1, page->moreFreePages_alreadyLocked(10));
  u32 pages = 0;
  page->getNumPages(&pages);
  EXPECT_EQ(19u, pages);
  EXPECT_EQ(19u * kPage, file.size);
  EXPECT_EQ(18u, page->getLFileSize(0));
  ASSERT_EQ(1, page->flush());
  opened();
}

TEST_F(SuperPage, NewPagesJoinALogicalFileInDescendingOrder) {
  auto page = newCatalog();
  int lf = 0;
  ASSERT_EQ(1, page->createLogicalFile(&lf));
  ASSERT_EQ(1, lf);
  // The free list is empty, so 8 pages are added first. The logical file then takes 5 from the end
  // of the list, 8 down to 4, and leaves 1 to 3.
  ASSERT_EQ(1, page->expandLFile(lf, 5));
  EXPECT_EQ((std::vector<u32>{8, 7, 6, 5, 4}), pagesOf(*page, 1));
  EXPECT_EQ((std::vector<u32>{1, 2, 3}), pagesOf(*page, 0));

  // Shrinking gives the last pages back to the end of the free list; a
  // deletion gives back the rest, last page first.
  ASSERT_EQ(1, page->setLFileSize(lf, 3));
  EXPECT_EQ((std::vector<u32>{1, 2, 3, 4, 5}), pagesOf(*page, 0));
  ASSERT_EQ(1, page->setLFileSize(lf, 4));
  EXPECT_EQ((std::vector<u32>{8, 7, 6, 5}), pagesOf(*page, 1));
  ASSERT_EQ(1, page->deleteLogicalFile(lf));
  EXPECT_EQ((std::vector<u32>{1, 2, 3, 4, 5, 6, 7, 8}), pagesOf(*page, 0));
  int count = 0;
  page->countLogicalFiles(&count);
  EXPECT_EQ(1, count);
  EXPECT_EQ(CPageMaps::kFreeSlot, page->getLFileSize(1));
}

TEST_F(SuperPage, LogicalFileZeroAndFreeSlotsCannotBeResized) {
  auto page = newCatalog();
  int lf = 0;
  ASSERT_EQ(1, page->createLogicalFile(&lf));
  ASSERT_EQ(1, page->expandLFile(lf, 2));
  // The free list itself, a slot that is not in use and a negative number: each of the three calls
  // must refuse them with 8010.
  for (int target : {0, 2, -1}) {
    EXPECT_EQ(0, page->expandLFile(target, 1)) << target;
    EXPECT_EQ(8010u, takeError()) << target;
    EXPECT_EQ(0, page->deleteLogicalFile(target)) << target;
    EXPECT_EQ(8010u, takeError()) << target;
    EXPECT_EQ(0, page->setLFileSize(target, 1)) << target;
    EXPECT_EQ(8010u, takeError()) << target;
  }
  // The file has 2 pages; asking to remove 3 is refused as a whole rather than cut down to 2.
  EXPECT_EQ(0, page->shrinkLFile(lf, 3));
  EXPECT_EQ(8010u, takeError());
  EXPECT_EQ(2u, page->getLFileSize(lf));
}

TEST_F(SuperPage, TheLogicalFileAfterThe4090thIsRefused) {
  auto page = newCatalog();
  int lf = 0;
  // Slot 0 belongs to the free list, so 4089 calls fill slots 1 to 4089 and the directory of 4090
  // is full.
  for (int n = 1; n < 4090; ++n) ASSERT_EQ(1, page->createLogicalFile(&lf));
  EXPECT_EQ(4089, lf);
  EXPECT_EQ(0, page->createLogicalFile(&lf));
  EXPECT_EQ("Photos (4090)", pendingErrorParam());
  EXPECT_EQ(8014u, takeError());
  int count = 0;
  page->countLogicalFiles(&count);
  EXPECT_EQ(4090, count);

  // A freed slot is handed out again first.
  ASSERT_EQ(1, page->deleteLogicalFile(17));
  ASSERT_EQ(1, page->createLogicalFile(&lf));
  EXPECT_EQ(17, lf);
  ASSERT_EQ(1, page->flush());
  opened();
}

// An older-format catalog of `pageCount` pages: pages 9 to 99 free, the
// rest in logical file 1 from the last page down.
tHeaderImage olderFormatCatalog(unsigned pageCount) {
  tHeaderImage image;
  image.version = 11;
  // 0x48000 bytes are 9 pages of 32768, which is why the data pages start at 9.
  image.headerSize = 0x48000;
  image.pageCount = pageCount;
  image.logicalFileCount = 2;
  // Pages 9 to 99 make 91, and with pageCount - 100 for the rest the sum is pageCount - 9, the
  // data pages. pageCount must be at least 100, or the unsigned subtraction wraps.
  image.directory = {91, pageCount - 100};
  for (unsigned page = 9; page < 100; ++page) image.entries.push_back(page);
  for (unsigned page = pageCount - 1; page >= 100; --page) image.entries.push_back(page);
  return image;
}

TEST_F(SuperPage, AnOlderFormatFileStopsAt0x20000Pages) {
  useImage(olderFormatCatalog(131068), false);
  const std::string header = file.bytesAt(0, 0x48000);
  auto page = opened();
  // 17-bit entries come back whole.
  EXPECT_EQ(0x1ABCDu, page->getPhysPageNumber(1, 131067 - 0x1ABCD));
  EXPECT_EQ(0x1FFFBu, page->getPhysPageNumber(1, 0));

  // The request for 1 page is raised to 8, and 131068 + 8 = 131076 exceeds 0x20000 = 131072. The
  // refusal must leave both the page count and the file length alone.
  EXPECT_EQ(0, page->moreFreePages_alreadyLocked(1));
  EXPECT_EQ(8004u, takeError());
  u32 pages = 0;
  page->getNumPages(&pages);
  EXPECT_EQ(131068u, pages);
  EXPECT_EQ(131068ull * kPage, file.size);

  int lf = 0;
  // Creating and deleting a logical file makes the record dirty without a net change, so the flush
  // has to encode the 17-bit maps again and arrive at the same bytes.
  ASSERT_EQ(1, page->createLogicalFile(&lf));
  ASSERT_EQ(1, page->deleteLogicalFile(lf));
  ASSERT_EQ(1, page->flush());
  EXPECT_EQ(header, file.bytesAt(0, 0x48000));

  // Up to the limit is fine.
  useImage(olderFormatCatalog(131064), false);
  // The file's bytes were replaced, so a fresh super record is needed; the old one still describes
  // the previous image. Here 131064 + 8 is exactly 0x20000.
  page = opened();
  ASSERT_EQ(1, page->moreFreePages_alreadyLocked(1));
  page->getNumPages(&pages);
  EXPECT_EQ(0x20000u, pages);
  ASSERT_EQ(1, page->flush());
  opened();
}

TEST_F(SuperPage, MapsOutgrowingTheFirstPageMoveTheFirstDataPageAway) {
  auto page = newCatalog();
  int lf = 0;
  ASSERT_EQ(1, page->createLogicalFile(&lf));
  ASSERT_EQ(1, page->expandLFile(lf, 8));
  // Sets up the conflict: the last page of the logical file is page 1, just where a second header
  // page has to go.
  ASSERT_EQ(1u, page->getPhysPageNumber(lf, 7));
  ASSERT_EQ(1, file.writeBytes(pageContent(1).data(), kPage, kPage));
  ASSERT_EQ(1, page->flush());

  // 4096 more entries no longer fit into the first page with the directory.
  ASSERT_EQ(1, page->expandLFile(lf, 4096));
  u32 headerPages = 0, pages = 0;
  page->getNumSuperPages(&headerPages);
  page->getNumPages(&pages);
  EXPECT_EQ(2u, headerPages);
  EXPECT_EQ(1, page->contains(1));
  EXPECT_EQ(4113u, pages);
  // Page 1 moved to the last free page, its content with it, after its
  // cached copy was written back and dropped.
  const u32 moved = page->getPhysPageNumber(lf, 7);
  EXPECT_EQ(4112u, moved);
  EXPECT_EQ(pageContent(1), file.bytesAt(u64(moved) * kPage, kPage));
  EXPECT_EQ((std::vector<std::pair<int, u32>>{{lf, 7}}), file.releasedCachePages);
  EXPECT_EQ(4104u, page->getLFileSize(lf));
  EXPECT_EQ(4111u, page->getPhysPageNumber(lf, 8));
  EXPECT_EQ((std::vector<u32>{9, 10, 11, 12, 13, 14, 15}), pagesOf(*page, 0));

  ASSERT_EQ(1, page->flush());
  // Bytes 8 to 11 hold the header size, now 2 * 32768.
  EXPECT_EQ(numberBytes(65536, 4, false), file.bytesAt(8, 4));
  auto reopened = opened();
  EXPECT_EQ(4111u, reopened->getPhysPageNumber(lf, 8));
}

TEST_F(SuperPage, AFailedWriteLeavesTheFlushToBeDoneAgain) {
  auto page = newCatalog();
  ASSERT_EQ(1, page->moreFreePages_alreadyLocked(8));
  file.failWrites = true;
  // The failed flush must keep the record dirty, or the second flush would have nothing to do and
  // the added pages would be missing from the reopened file.
  EXPECT_EQ(0, page->flush());
  EXPECT_EQ(kMemoryFileError, takeError());
  file.failWrites = false;
  ASSERT_EQ(1, page->flush());
  // The single sync belongs to the second flush, so the failed one did not sync.
  EXPECT_EQ(1, file.syncs);
  opened();
}

TEST_F(SuperPage, MapsThatOutgrewTheHeaderAreaAreNotWrittenOverData) {
  auto page = newCatalog();
  // Pages added without growing the header area, as only a logical file's
  // growth does.
  ASSERT_EQ(1, page->moreFreePages_alreadyLocked(4097));
  file.writes = 0;
  EXPECT_EQ(0, page->flush());
  EXPECT_EQ(8011u, takeError());
  EXPECT_EQ(0, file.writes);
}

TEST_F(SuperPage, ATemporaryFileIsNeverFlushedAfterItsFirstWrite) {
  auto page = superPage(kEngineFileTemporary);
  page->setToDefaults(kByteOrderHost);
  ASSERT_EQ(1, page->initialWrite());
  ASSERT_EQ(1, page->moreFreePages_alreadyLocked(8));
  file.writes = 0;
  // The flush reports success although the added pages leave the record changed; nothing reaches
  // the file.
  ASSERT_EQ(1, page->flush());
  EXPECT_EQ(0, file.writes);
  EXPECT_EQ(1, page->isFlushingSuppressed());
}

// ---- Maintenance

// A catalog of `pageCount` pages whose slots list `lists` (the free list
// first), in that order; the lists need not agree with the file.
tHeaderImage catalogListing(unsigned pageCount, const std::vector<std::vector<unsigned>>& lists) {
  tHeaderImage image;
  image.pageCount = pageCount;
  image.logicalFileCount = unsigned(lists.size());
  // The default image already describes a catalog with an empty free list, so that directory is
  // dropped before the lists are entered.
  image.directory.clear();
  for (const std::vector<unsigned>& list : lists) {
    image.directory.push_back(unsigned(list.size()));
    image.entries.insert(image.entries.end(), list.begin(), list.end());
  }
  return image;
}

TEST_F(SuperPage, RepairDropsEntriesOutsideTheDataPagesAndTwiceListedOnesAndFreesTheRest) {
  // Logical file 2 lists page 2 (also logical file 1's), the header page and
  // page 12, beyond the file; pages 6 to 8 are listed nowhere.
  useImage(catalogListing(9, {{5}, {1, 2}, {3, 2, 0, 12, 4}}), false);
  auto page = superPage();
  ASSERT_EQ(1, page->load());
  EXPECT_EQ(0, page->checkFileMaps());
  EXPECT_EQ(8011u, takeError());

  // Page 2 stays with logical file 1, the lower slot, and is dropped from logical file 2. The free
  // list keeps its own page 5 and then receives the unlisted pages 6 to 8 in ascending order.
  ASSERT_EQ(1, page->repair()) << takeError();
  EXPECT_EQ((std::vector<u32>{1, 2}), pagesOf(*page, 1));
  EXPECT_EQ((std::vector<u32>{3, 4}), pagesOf(*page, 2));
  EXPECT_EQ((std::vector<u32>{5, 6, 7, 8}), pagesOf(*page, 0));
  u32 pages = 0;
  page->getNumPages(&pages);
  EXPECT_EQ(9u, pages);
  // No flush was called, so the repaired record being found here shows that repair writes it
  // itself.
  auto reopened = opened();
  EXPECT_EQ((std::vector<u32>{3, 4}), pagesOf(*reopened, 2));
}

TEST_F(SuperPage, RepairLeavesAPageListedAsFreeAndByALogicalFileToTheLogicalFile) {
  // Page 2 is listed twice and page 3 nowhere. Although slot 0 comes first, its claim on page 2
  // gives way, and the free list ends up with page 3 alone.
  useImage(catalogListing(4, {{2}, {1, 2}}), false);
  auto page = superPage();
  ASSERT_EQ(1, page->load());
  ASSERT_EQ(1, page->repair());
  EXPECT_EQ((std::vector<u32>{1, 2}), pagesOf(*page, 1));
  EXPECT_EQ((std::vector<u32>{3}), pagesOf(*page, 0));
  opened();
}

TEST_F(SuperPage, RepairFollowsTheFileSizeAndClearsTheMinorVersion) {
  // Pages added to the file before its record could be written.
  tHeaderImage image = smallCatalog();
  useImage(image, false);
  // The record still says 8 pages. Load accepts the longer file, and repair then takes the count
  // from the file, so pages 8 to 11 join the free list after 6 and 1.
  file.setFileSize(12ull * kPage);
  auto page = superPage();
  ASSERT_EQ(1, page->load());
  ASSERT_EQ(1, page->repair());
  EXPECT_EQ((std::vector<u32>{6, 1, 8, 9, 10, 11}), pagesOf(*page, 0));
  auto reopened = opened();
  // minor starts at 1 so that the 0 expected below must really have been stored; the image had 2.
  u32 pages = 0, version = 0, minor = 1;
  reopened->getNumPages(&pages);
  reopened->getDBVersion(&version, &minor);
  EXPECT_EQ(12u, pages);
  EXPECT_EQ(16u, version);
  EXPECT_EQ(0u, minor);
}

TEST_F(SuperPage, ARepairThatCannotBeWrittenMarksTheFileForRepair) {
  useImage(catalogListing(4, {{2}, {1, 2}}), false);
  auto page = superPage();
  ASSERT_EQ(1, page->load());
  file.failWrites = true;
  EXPECT_EQ(0, page->repair());
  EXPECT_EQ(kMemoryFileError, takeError());
  EXPECT_EQ(CSuperPage::kFlagNeedsRepair, page->getFlags() & CSuperPage::kFlagNeedsRepair);
  file.failWrites = false;
  // The mark was set in memory only, since the write failed. This flush carries it to the file,
  // where byte 20 is the low byte of the flags.
  ASSERT_EQ(1, page->flush());
  EXPECT_EQ(std::string(1, char(CSuperPage::kFlagNeedsRepair)), file.bytesAt(20, 1));
}

// Pages 1 to 5 hold their own content; logical file 1 lists 1, 5 and 3.
class Compress : public SuperPage {
 protected:
  std::unique_ptr<CSuperPage> withFreePages(std::vector<unsigned> freePages, std::vector<unsigned> used) {
    // Together the two lists must name pages 1 to 5 once each, because opened() runs the map
    // checks. The contents are written afterwards, as useImage replaces the file's bytes.
    useImage(catalogListing(6, {freePages, used}), false);
    for (u32 n = 1; n < 6; ++n) EXPECT_EQ(1, file.writeBytes(pageContent(n).data(), u64(n) * kPage, kPage));
    return opened();
  }
};

TEST_F(Compress, MovesTheHighestUsedPageIntoTheLowestFreePageAndCutsTheEnd) {
  auto page = withFreePages({2, 4}, {1, 5, 3});
  // Page 5 is the highest used page and moves into free page 2, keeping its place in the middle of
  // the list. The highest used page is then 3, below the remaining free page 4, so moving stops
  // and the file is cut after page 3, to 4 pages.
  ASSERT_EQ(1, page->compress()) << takeError();
  EXPECT_EQ((std::vector<u32>{1, 2, 3}), pagesOf(*page, 1));
  EXPECT_EQ(pageContent(5), file.bytesAt(2ull * kPage, kPage));
  EXPECT_EQ(4ull * kPage, file.size);
  auto reopened = opened();
  EXPECT_EQ((std::vector<u32>{}), pagesOf(*reopened, 0));
  EXPECT_EQ((std::vector<u32>{1, 2, 3}), pagesOf(*reopened, 1));
}

TEST_F(Compress, FreePagesAtTheEndAreOnlyCutOff) {
  // The free pages already lie above the used ones, so there is nothing to move and the data must
  // stay byte for byte where it was.
  auto page = withFreePages({4, 5}, {1, 2, 3});
  const std::string data = file.bytesAt(kPage, 3 * kPage);
  ASSERT_EQ(1, page->compress());
  EXPECT_EQ((std::vector<u32>{1, 2, 3}), pagesOf(*page, 1));
  EXPECT_EQ(data, file.bytesAt(kPage, 3 * kPage));
  EXPECT_EQ(4ull * kPage, file.size);
  opened();
}

TEST_F(Compress, WithoutFreePagesItOnlyFlushes) {
  auto page = withFreePages({}, {1, 5, 3, 2, 4});
  file.writes = 0;
  // Opening left nothing dirty, so even the flush writes nothing.
  ASSERT_EQ(1, page->compress());
  EXPECT_EQ(0, file.writes);
  EXPECT_EQ(6ull * kPage, file.size);
}

TEST_F(Compress, AFailedMoveLeavesTheFileAsItWas) {
  auto page = withFreePages({2, 4}, {1, 5, 3});
  const std::string before = file.bytes();
  file.failWrites = true;
  EXPECT_EQ(0, page->compress());
  EXPECT_EQ(kMemoryFileError, takeError());
  file.failWrites = false;
  EXPECT_EQ(before, file.bytes());
  // Reads the maps through a new super record, because what counts is the file: page 5 must still
  // be listed there and not page 2.
  EXPECT_EQ((std::vector<u32>{1, 5, 3}), pagesOf(*opened(), 1));
}

TEST_F(SuperPage, MigrateBringsVersions12To15To16AndLeavesTheRest) {
  struct tCase {
    tHeaderImage image;
    unsigned version, minor;
    // Whether the record is written; 0 when migrate is refused.
    int result;
  };
  tHeaderImage v12 = smallCatalog(), v15 = smallCatalog(), v16 = smallCatalog();
  // Keeps the minor version 2 of smallCatalog, so that its reset to 0 is tested as well.
  v12.version = 12;
  v15.version = 15;
  v15.minorVersion = 3;
  v16.minorVersion = 0;
  const tCase cases[] = {
      {v12, 16, 0, 1},
      {v15, 16, 0, 1},
      {v16, 16, 0, 1},
      // Its maps would not fit its header area in the newer layout.
      {olderFormatCatalog(200), 11, 0, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.image.version);
    useImage(c.image, false);
    const std::string before = file.bytes();
    auto page = opened();
    // Set after the open so that the count covers migrate and the second open.
    file.writes = 0;
    EXPECT_EQ(c.result, page->migrate());
    EXPECT_EQ(c.result ? 0u : 8012u, takeError());
    // The result is read back from the file without a flush in between, so migrate has to write
    // the record itself.
    auto reopened = opened();
    u32 version = 0, minor = 0;
    reopened->getDBVersion(&version, &minor);
    EXPECT_EQ(c.version, version);
    EXPECT_EQ(c.minor, minor);
    // Holds for the catalog already at 16.0 and for the refused one of version 11: neither may be
    // written to.
    if (c.version == c.image.version && c.minor == c.image.minorVersion) {
      EXPECT_EQ(0, file.writes);
      EXPECT_EQ(before, file.bytes());
    }
  }

  // A backup-kind file numbers its versions apart.
  auto backup = superPage(kEngineFileBackup);
  backup->setToDefaults(kByteOrderHost);
  ASSERT_EQ(1, backup->initialWrite());
  ASSERT_EQ(1, backup->migrate());
  u32 version = 0;
  // The pointer for the minor version may be null when just the version is wanted.
  opened(kEngineFileBackup)->getDBVersion(&version, nullptr);
  EXPECT_EQ(5u, version);
}

}  // namespace
