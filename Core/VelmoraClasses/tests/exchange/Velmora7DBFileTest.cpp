// The version-12 catalog file reader (CVelmora7DB.h) over files that the
// tests' writer lays out (OldCatalogWriter.h): both byte orders, the
// versions it refuses, page maps that break the format's rules, block
// boundaries of the record scan, named records and reads across pages
// that lie apart in the file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPackOwner.h"
#include "CVelmora7DB.h"
#include "FourCharCode.h"
#include "TestErrors.h"
#include "exchange/OldCatalogTestSupport.h"
#include "exchange/OldCatalogWriter.h"
#include "ommMemory.h"
#include "upkPack.h"

namespace {

using oldpacks::Record;

constexpr int kRecords = 9;

using OpenedFile = OpenedOldCatalog<CVelmora7DB>;

std::vector<u8> named(const std::string& name, int32 value = 0) {
  return Record().text("RcNm"_4cc, name).number("Valu"_4cc, value).take();
}

// A file with "Prefs" in the miscellaneous table, two named records in the
// master table and `records` in a record file.
OldCatalogWriter catalogFile(bool bigEndian, const std::vector<tOldRecord>& records = {}) {
  OldCatalogWriter writer(12, bigEndian);
  writer.setFile(1, writer.recordFile({{1, named("Alpha", 1)}, {2, named("Beta", 2)}}));
  writer.setFile(4, writer.recordFile({{1, named("Prefs", 4)}}));
  writer.setFile(kRecords, writer.recordFile(records));
  return writer;
}

int32 valueOf(unsigned char** pack) {
  int32 value = -1;
  EXPECT_EQ(1, upkRecGetLong(pack, "Valu"_4cc, &value)) << takeError();
  return value;
}

// The blocks of the record file's entries, in scan order.
std::vector<u32> scannedBlocks(CVelmora7DB* reader, int lfile) {
  std::vector<u32> blocks;
  rf7EntryRec entry;
  do {
    EXPECT_EQ(1, reader->findNextRecord(lfile, &entry)) << takeError();
    if (entry.start) blocks.push_back(entry.start);
  } while (entry.start && blocks.size() < 100);
  return blocks;
}

// The data of the record file's first record, checked to have a good
// checksum.
void firstRecord(CVelmora7DB* reader, int lfile, CPackOwner* pack) {
  rf7EntryRec entry;
  unsigned char bad = 1;
  EXPECT_EQ(1, reader->findNextRecord(lfile, &entry));
  EXPECT_EQ(1, reader->getRecordData(lfile, &entry, &pack->pack, &bad)) << takeError();
  EXPECT_EQ(0, bad);
}

// A record pack of exactly `size` bytes.
std::vector<u8> packOfSize(size_t size) {
  const size_t empty = Record().bytes("Data"_4cc, {}).take().size();
  return Record().bytes("Data"_4cc, std::vector<u8>(size - empty, 7)).take();
}

class Velmora7DBByteOrders : public ::testing::TestWithParam<bool> {};

// Either byte order reads alike: the named records of both tables, their
// packs converted to host order, and the record count of the header.
TEST_P(Velmora7DBByteOrders, NamedRecordsAndCountsReadAlike) {
  OpenedFile file(catalogFile(GetParam(), {{5, named("Gamma", 3)}, {6, named("Delta", 5)}}).build());
  EXPECT_EQ(1, CVelmora7DB::isDatabaseFileSupported(&file.path));
  ASSERT_EQ(1, file.open()) << takeError();
  EXPECT_EQ(GetParam(), file.reader->swapped());
  for (const auto& [lfile, name, value] : std::vector<std::tuple<int, const char*, int32>>{
           {1, "Alpha", 1}, {1, "Beta", 2}, {4, "Prefs", 4}, {kRecords, "Delta", 5}}) {
    SCOPED_TRACE(name);
    CPackOwner pack;
    ASSERT_EQ(1, file.reader->getNamedRecord(lfile, CXString(name), &pack.pack)) << takeError();
    EXPECT_EQ(value, valueOf(pack.pack));
  }
  unsigned count = 0;
  ASSERT_EQ(1, file.reader->countRecords(kRecords, &count)) << takeError();
  EXPECT_EQ(2u, count);
  rf7EntryRec entry;
  ASSERT_EQ(1, file.reader->findNextRecord(kRecords, &entry));
  EXPECT_EQ(5u, entry.recordID);
}

INSTANTIATE_TEST_SUITE_P(Orders, Velmora7DBByteOrders, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });

// Files that are not of version 12 are refused with the error that says
// why, and nothing is handed out.
TEST(Velmora7DBFile, OtherKindsAndVersionsAreRefused) {
  struct tCase {
    const char* name;
    u16 version;
    bool breakMagic;
    unsigned error;
  };
  for (const tCase& c : std::vector<tCase>{{"version 11", 11, false, 116},
                                           {"version 13", 13, false, 117},
                                           {"another magic", 12, true, 116}}) {
    SCOPED_TRACE(c.name);
    const OldCatalogWriter writer = catalogFile(false);
    std::vector<u8> bytes = writer.build();
    writer.put16(&bytes, OldCatalogWriter::kVersionOffset, c.version);
    if (c.breakMagic) bytes[1] = 'x';
    OpenedFile file(bytes);
    EXPECT_EQ(0, CVelmora7DB::isDatabaseFileSupported(&file.path));
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ(0, file.open());
    EXPECT_EQ(c.error, takeError());
    EXPECT_EQ(nullptr, file.reader);
  }
  OpenedFile shorter(std::vector<u8>(10, '.'));
  EXPECT_EQ(0, CVelmora7DB::isDatabaseFileSupported(&shorter.path));
  EXPECT_EQ(0, shorter.open());
  EXPECT_NE(0u, takeError());
}

// Page maps that break a rule of the format are error 36: every mapped
// page is a data page of the file, used once, and every data page is used.
TEST(Velmora7DBFile, BrokenPageMapsAreRefused) {
  struct tCase {
    const char* name;
    void (*breakIt)(const OldCatalogWriter&, std::vector<u8>*);
  };
  // The file has one header page and three data pages (1 to 3).
  const std::vector<tCase> cases = {
      {"page 0", [](const OldCatalogWriter& w, std::vector<u8>* b) { w.put32(b, OldCatalogWriter::pageMapOffset(0), 0); }},
      {"a page beyond the end",
       [](const OldCatalogWriter& w, std::vector<u8>* b) { w.put32(b, OldCatalogWriter::pageMapOffset(1), 4); }},
      {"a page used twice",
       [](const OldCatalogWriter& w, std::vector<u8>* b) { w.put32(b, OldCatalogWriter::pageMapOffset(2), 1); }},
      {"an unused page after the header",
       [](const OldCatalogWriter& w, std::vector<u8>* b) {
         b->resize(b->size() + COldCatalogFile::kPageSize);
         w.put32(b, OldCatalogWriter::kPageCountOffset, 5);
       }},
      {"more pages than the file holds",
       [](const OldCatalogWriter& w, std::vector<u8>* b) { b->resize(b->size() - COldCatalogFile::kPageSize); }},
      {"maps longer than the file's pages",
       [](const OldCatalogWriter& w, std::vector<u8>* b) { w.put32(b, 24 + 4 * 4, 0x7FFFFFFF); }},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const OldCatalogWriter writer = catalogFile(false);
    std::vector<u8> bytes = writer.build();
    c.breakIt(writer, &bytes);
    OpenedFile file(bytes);
    EXPECT_EQ(0, file.open());
    EXPECT_EQ(36u, takeError());
  }
}

// Unused numbers below the last used one take no pages, and entries past
// the super page's count are unused whatever they hold.
TEST(Velmora7DBFile, TheCountOfLogicalFilesBoundsTheLengthTable) {
  OldCatalogWriter writer = catalogFile(false);
  writer.setFile(20, {});
  std::vector<u8> bytes = writer.build();
  // Logical file 20 has no pages; past the count it stays unread.
  writer.put16(&bytes, 22, 3);
  writer.put32(&bytes, 24 + 4 * 20, 5);
  OpenedFile file(bytes);
  ASSERT_EQ(1, file.open()) << takeError();
  EXPECT_EQ(0u, file.reader->pagesOf(20));
  EXPECT_EQ(1u, file.reader->pagesOf(kRecords));
  EXPECT_EQ(0u, file.reader->pagesOf(2));
}

// A record fills ceil((20 + length) / 256) blocks, and the next one is
// found in the block after them; an empty record file ends the scan at
// once, and entries that do not stand where they say are passed over.
TEST(Velmora7DBFile, TheScanStepsOverWholeBlocks) {
  struct tCase {
    size_t first;
    std::vector<u32> blocks;
  };
  // Packs come in whole words: 240 is the next size after 236.
  for (const tCase& c : std::vector<tCase>{{236, {1, 2}}, {240, {1, 3}}, {600, {1, 4}}}) {
    SCOPED_TRACE(c.first);
    OpenedFile file(catalogFile(false, {{1, packOfSize(c.first)}, {2, packOfSize(40)}}).build());
    ASSERT_EQ(1, file.open()) << takeError();
    EXPECT_EQ(c.blocks, scannedBlocks(file.reader, kRecords));
    CPackOwner pack;
    firstRecord(file.reader, kRecords, &pack);
    ASSERT_TRUE(pack.pack);
    EXPECT_EQ(c.first, ommGetHdlSize(pack.pack));
  }
  OpenedFile empty(catalogFile(false).build());
  ASSERT_EQ(1, empty.open()) << takeError();
  EXPECT_EQ(std::vector<u32>{}, scannedBlocks(empty.reader, kRecords));
}

// A named record is found by its exact name among live records; a dead one
// is passed over, and a record read on the way with a bad checksum ends the
// search with error 36, as does a name that no record has.
TEST(Velmora7DBFile, NamedRecordsAreFoundByExactNameAmongLiveRecords) {
  OpenedFile file(catalogFile(false, {{1, named("Old", 1), 1}, {2, named("Old", 2)}, {3, named("Bad", 3), 0, true},
                                      {4, named("After", 4)}})
                      .build());
  ASSERT_EQ(1, file.open()) << takeError();
  CPackOwner pack;
  ASSERT_EQ(1, file.reader->getNamedRecord(kRecords, CXString("Old"), &pack.pack)) << takeError();
  EXPECT_EQ(2, valueOf(pack.pack));
  for (const char* name : {"After", "old", "Nothing"}) {
    SCOPED_TRACE(name);
    CPackOwner missing;
    EXPECT_EQ(0, file.reader->getNamedRecord(kRecords, CXString(name), &missing.pack));
    EXPECT_EQ(36u, takeError());
    EXPECT_EQ(nullptr, missing.pack);
  }
  CPackOwner prefs;
  EXPECT_EQ(0, file.reader->getNamedRecord(4, CXString("prefs"), &prefs.pack));
  EXPECT_EQ(36u, takeError());
  rf7EntryRec entry;
  unsigned char bad = 0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(1, file.reader->findNextRecord(kRecords, &entry));
  CPackOwner data;
  ASSERT_EQ(1, file.reader->getRecordData(kRecords, &entry, &data.pack, &bad)) << takeError();
  EXPECT_EQ(1, bad);
}

// A record that crosses from one page to the next, whose pages the file
// holds in the other order, reads in logical order, and a read beyond the
// logical file is error 36.
TEST(Velmora7DBFile, ReadsFollowThePageMapAcrossPages) {
  const size_t big = COldCatalogFile::kPageSize + 1000;
  OldCatalogWriter writer = catalogFile(true, {{1, packOfSize(big)}});
  writer.reversePages(kRecords);
  OpenedFile file(writer.build());
  ASSERT_EQ(1, file.open()) << takeError();
  ASSERT_EQ(2u, file.reader->pagesOf(kRecords));
  CPackOwner pack;
  firstRecord(file.reader, kRecords, &pack);
  ASSERT_TRUE(pack.pack);
  u32 size = 0, type = 0;
  ASSERT_EQ(1, upkRecGetItemInfo(pack.pack, "Data"_4cc, &type, &size));
  std::vector<u8> data(size);
  ASSERT_EQ(1, upkRecGetPtr(pack.pack, "Data"_4cc, &type, data.data(), &size)) << takeError();
  EXPECT_EQ(std::vector<u8>(size, 7), data);
  u8 byte = 0;
  EXPECT_EQ(0, file.reader->lFileRead(kRecords, 2 * COldCatalogFile::kPageSize, 1, &byte));
  EXPECT_EQ(36u, takeError());
  EXPECT_EQ(0, file.reader->lFileRead(77, 0, 1, &byte));
  EXPECT_EQ(36u, takeError());
}

// The journal flag of the super page is kept.
TEST(Velmora7DBFile, TheJournalFlagIsKept) {
  for (bool journal : {false, true}) {
    OldCatalogWriter writer = catalogFile(false);
    writer.setJournal(journal);
    OpenedFile file(writer.build());
    ASSERT_EQ(1, file.open()) << takeError();
    EXPECT_EQ(journal ? 1 : 0, file.reader->usesJournal());
  }
}

}  // namespace
