// The version-11 catalog file reader and its conversion (CVelmora6DB.h):
// the versions it refuses, the 17-bit page numbers of its maps, records
// packed one after the other, the relation file of category assignments,
// and conversions into real local catalogs (dates from local time to UTC,
// assignments from the relation file, records the catalog holds already).
// The old files are laid out by the tests' writer (OldCatalogWriter.h);
// conversions run in child processes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPackOwner.h"
#include "CVelmora6DB.h"
#include "CVelmora7DB.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IDatabase.h"
#include "IPack.h"
#include "IRecord.h"
#include "ITable.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "catalogs/EngineTables.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comsComponentsFactory.h"
#include "exchange/OldCatalogTestSupport.h"
#include "exchange/OldCatalogWriter.h"
#include "oiuTime.h"
#include "ummBytes.h"
#include "upkPack.h"

namespace {

using oldpacks::Record;
using oldpacks::tField;

constexpr int kCategoryFile = 10, kRecordFile = 11, kRelationFile = 12;
constexpr u32 kNotes = "Desc"_4cc, kCreated = "ACrd"_4cc, kName = "Name"_4cc, kParent = "PrID"_4cc;
constexpr u32 kCategoriesItem = 0xFFFFFFFF;
constexpr u32 kLocalDate = 1000000000;

template <class Reader>
using OpenedFile = OpenedOldCatalog<Reader>;

// A record pack that counts more items than it holds.
std::vector<u8> brokenPack() {
  std::vector<u8> bytes = Record().text(kNotes, "broken").take();
  bytes[4] = bytes[5] = bytes[6] = bytes[7] = 9;
  return bytes;
}

struct tOldCatalog {
  bool bigEndian = false;
  bool withRelations = true;
  std::vector<std::pair<u32, u32>> relations = {{10, 6}, {10, 5}, {12, 6}, {12, 99}};
  std::vector<tOldRecord> records = {
      {10, Record().text(kNotes, "ten").number(kCreated, int32(kLocalDate)).ids(kCategoriesItem, {77}).take()},
      {12, Record().text(kNotes, "twelve").take()},
      {13, Record().text(kNotes, "thirteen").take()},
      {14, Record().text(kNotes, "bad checksum").take(), 0, true},
      {15, brokenPack()},
  };
};

std::vector<u8> oldCatalogFile(const tOldCatalog& old) {
  OldCatalogWriter writer(11, old.bigEndian);
  const std::vector<tField> categoryFields = {oldpacks::field(kName, g_fidCategoryName, 0, "Name"),
                                              oldpacks::field(kParent, g_fidCategoryParentID, 2, "ParentID")};
  const std::vector<tField> recordFields = {oldpacks::field(kNotes, g_fidNotes, 0, "Description"),
                                            oldpacks::field(kCreated, g_fidAssetCreationDate, 4, "AssetCreated")};
  std::vector<tOldRecord> master = {
      {1, oldpacks::tableRecord("Categories", kCategoryFile, categoryFields, {})},
      {2, oldpacks::tableRecord("AssetRecords", kRecordFile, recordFields, {})},
  };
  if (old.withRelations) master.push_back({3, oldpacks::relationsRecord(kRelationFile)});
  writer.setFile(1, writer.recordFile(master));
  writer.setFile(4, writer.recordFile({{1, oldpacks::prefsRecord({})}}));
  writer.setFile(kCategoryFile, writer.recordFile({{5, Record().text(kName, "Animals").number(kParent, 0).take()},
                                                   {6, Record().text(kName, "Cats").number(kParent, 5).take()}}));
  writer.setFile(kRecordFile, writer.recordFile(old.records));
  writer.setFile(kRelationFile, oldpacks::relationFile(writer, old.relations));
  return writer.build();
}

// Refused versions: 12 and above are too new for this reader, 10 and below
// are no version it reads; the version-12 reader takes version 12.
TEST(Velmora6DB, ReadsVersion11Only) {
  struct tCase {
    u16 version;
    unsigned error;
  };
  for (const tCase& c : std::vector<tCase>{{10, 116}, {12, 117}, {13, 117}}) {
    SCOPED_TRACE(c.version);
    std::vector<u8> bytes = oldCatalogFile({});
    OldCatalogWriter(11, false).put16(&bytes, OldCatalogWriter::kVersionOffset, c.version);
    OpenedFile<CVelmora6DB> file(bytes);
    EXPECT_EQ(0, CVelmora6DB::isDatabaseFileSupported(&file.path));
    EXPECT_EQ(c.version == 12 ? 1 : 0, CVelmora7DB::isDatabaseFileSupported(&file.path));
    EXPECT_EQ(0, file.open());
    EXPECT_EQ(c.error, takeError());
  }
  OpenedFile<CVelmora6DB> file(oldCatalogFile({}));
  EXPECT_EQ(1, CVelmora6DB::isDatabaseFileSupported(&file.path));
  EXPECT_EQ(0, CVelmora7DB::isDatabaseFileSupported(&file.path));
  EXPECT_EQ(1, file.open()) << takeError();
}

// A map entry is its low half plus 65536 when its bit is set, so a low half
// of 9 with the bit set names a page far beyond this file; pages 0 to 8 are
// the header.
TEST(Velmora6DB, PageNumbersHaveAHighBit) {
  struct tCase {
    const char* name;
    u8 highBits;
    u16 firstPage;
    bool opens;
  };
  for (const tCase& c : std::vector<tCase>{{"as written", 0, 9, true},
                                           {"the high bit set", 0x80, 9, false},
                                           {"a header page", 0, 8, false}}) {
    SCOPED_TRACE(c.name);
    OldCatalogWriter writer(11, true);
    writer.setFile(1, writer.recordFile({}));
    std::vector<u8> bytes = writer.build();
    bytes[16384] = c.highBits;
    writer.put16(&bytes, 32768, c.firstPage);
    OpenedFile<CVelmora6DB> file(bytes);
    EXPECT_EQ(c.opens ? 1 : 0, file.open());
    EXPECT_EQ(c.opens ? 0u : 36u, takeError());
  }
}

// Records follow each other without rounding, in either byte order, and
// the relation file gives each record its categories in ascending order.
TEST(Velmora6DB, RecordsArePackedAndRelationsMapped) {
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian);
    tOldCatalog old;
    old.bigEndian = bigEndian;
    OpenedFile<CVelmora6DB> file(oldCatalogFile(old));
    ASSERT_EQ(1, file.open()) << takeError();
    rf6EntryRec first, second;
    ASSERT_EQ(1, file.reader->findNextRecord(kRecordFile, &first));
    second = first;
    ASSERT_EQ(1, file.reader->findNextRecord(kRecordFile, &second));
    EXPECT_EQ(20u, first.start);
    EXPECT_EQ(first.start + 20 + first.length, second.start);
    EXPECT_EQ(12u, second.recordID);
    CPackOwner pack;
    unsigned char bad = 1;
    ASSERT_EQ(1, file.reader->getRecordData(kRecordFile, &second, &pack.pack, &bad)) << takeError();
    EXPECT_EQ(0, bad);
    CXString notes;
    ASSERT_EQ(1, upkRecGetCXString(pack.pack, kNotes, &notes));
    EXPECT_EQ("twelve", notes.getUTF8String());

    CVelmora6DB::CIDMap assignments;
    ASSERT_EQ(1, file.reader->buildAssignedCategoriesMap(&assignments)) << takeError();
    std::vector<unsigned> ten, twelve, none;
    assignments.find(10, &ten);
    assignments.find(12, &twelve);
    assignments.find(13, &none);
    EXPECT_EQ(std::vector<unsigned>({5, 6}), ten);
    EXPECT_EQ(std::vector<unsigned>({6, 99}), twelve);
    EXPECT_EQ(std::vector<unsigned>{}, none);
    EXPECT_EQ(4u, assignments.countEntries());
  }
}

// A relation file whose count promises more pairs than it holds is broken.
TEST(Velmora6DB, ARelationCountBeyondTheFileIsRefused) {
  std::vector<u8> bytes = oldCatalogFile({});
  OpenedFile<CVelmora6DB> probe(bytes);
  ASSERT_EQ(1, probe.open()) << takeError();
  const u32 pages = probe.reader->pagesOf(kRelationFile);
  // The relation file is the last logical file, on the last page.
  OldCatalogWriter(11, false).put32(&bytes, bytes.size() - pages * COldCatalogFile::kPageSize, 0x10000000);
  OpenedFile<CVelmora6DB> file(bytes);
  ASSERT_EQ(1, file.open()) << takeError();
  CVelmora6DB::CIDMap assignments;
  EXPECT_EQ(0, file.reader->buildAssignedCategoriesMap(&assignments));
  EXPECT_EQ(36u, takeError());
}

// The fuzz targets' seeds open in both byte orders, each with the reader
// of its version only.
TEST(Velmora6DB, SampleCatalogsOpen) {
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian);
    OpenedFile<CVelmora6DB> eleven(oldpacks::sampleCatalog(11, bigEndian));
    OpenedFile<CVelmora7DB> twelve(oldpacks::sampleCatalog(12, bigEndian));
    EXPECT_EQ(1, eleven.open()) << takeError();
    EXPECT_EQ(1, twelve.open()) << takeError();
    EXPECT_EQ(0, CVelmora7DB::isDatabaseFileSupported(&eleven.path));
    EXPECT_EQ(0, CVelmora6DB::isDatabaseFileSupported(&twelve.path));
    CVelmora6DB::CIDMap assignments;
    ASSERT_EQ(1, eleven.reader->buildAssignedCategoriesMap(&assignments)) << takeError();
    EXPECT_EQ(3u, assignments.countEntries());
  }
}

// The ID map keeps entries by key, then value, several under one key.
TEST(Velmora6DB, IDMapOrdersByKeyThenValue) {
  CVelmora6DB::CIDMap map;
  unsigned value = 0, key = 0;
  EXPECT_EQ(0, map.find(1, &value));
  for (const auto& [k, v] : std::vector<std::pair<unsigned, unsigned>>{{7, 3}, {2, 9}, {7, 1}, {2, 4}}) map.add(k, v);
  std::vector<std::pair<unsigned, unsigned>> entries;
  for (unsigned i = 0; map.getIndEntry(i, &key, &value); ++i) entries.emplace_back(key, value);
  EXPECT_EQ((std::vector<std::pair<unsigned, unsigned>>{{2, 4}, {2, 9}, {7, 1}, {7, 3}}), entries);
  ASSERT_EQ(1, map.find(7, &value));
  EXPECT_TRUE(value == 1 || value == 3);
  EXPECT_EQ(0, map.find(5, &value));
}

// A local catalog and an old version-11 file of `old` beside it.
struct ConversionScope : OldCatalogConversion {
  explicit ConversionScope(const tOldCatalog& old) { write(old); }
  void write(const tOldCatalog& old) { OldCatalogConversion::write(oldCatalogFile(old)); }
  int convert() { return OldCatalogConversion::convert<CVelmora6DB>(); }
};

// The conversion: categories with their links, records with the
// categories of the relation file (unknown ones dropped, an empty item for
// a record without pairs, the record's own item replaced), dates turned
// from local time to UTC, and records with a bad checksum or a broken pack
// left out, in either byte order. The
// catalog takes the name its properties hold, and writes through its
// journal.
class Velmora6DBConversion : public ::testing::TestWithParam<bool> {};

TEST_P(Velmora6DBConversion, ConvertsCategoriesAndRecords) {
  inChildProcess([this] {
    tOldCatalog old;
    old.bigEndian = GetParam();
    ConversionScope scope(old);
    ASSERT_TRUE(scope.database);
    CInterfacePtr<IPack> properties;
    ASSERT_EQ(kcomSuccess, scope.database->getProperties(0, &properties));
    ASSERT_EQ(kcomSuccess, properties->putString("DBNA"_4cc, CXString("Converted")));
    ASSERT_EQ(kcomSuccess, scope.database->setProperties(0, properties));
    ASSERT_EQ(1, scope.convert()) << takeError();
    CXString name;
    ASSERT_EQ(kcomSuccess, scope.database->getName(&name));
    EXPECT_EQ("Converted", name.getUTF8String());
    int journal = 0;
    ASSERT_EQ(kcomSuccess, scope.database->getProperties(0, &properties));
    ASSERT_EQ(kcomSuccess, properties->getLong("UsJn"_4cc, &journal));
    EXPECT_EQ(1, journal);
    const CInterfacePtr<IPack> ten = scope.record("AssetRecords", 10);
    EXPECT_EQ("ten", textOf(ten, kNotes));
    EXPECT_EQ(std::vector<u32>({5, 6}), categoriesOf(ten));
    EXPECT_EQ(std::vector<u32>({6}), categoriesOf(scope.record("AssetRecords", 12)));
    EXPECT_EQ(std::vector<u32>{}, categoriesOf(scope.record("AssetRecords", 13)));
    EXPECT_FALSE(scope.record("AssetRecords", 14));
    EXPECT_FALSE(scope.record("AssetRecords", 15));
    int stored = 0, utc = 0;
    ASSERT_TRUE(ten);
    ASSERT_EQ(kcomSuccess, ten->getLong(kCreated, &stored));
    oiuConvertDateToUTC(kLocalDate, &utc);
    EXPECT_EQ(utc, stored);
    EXPECT_EQ("Cats", textOf(scope.record("Categories", 6), kName));
  });
}

INSTANTIATE_TEST_SUITE_P(Orders, Velmora6DBConversion, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });

// A record whose ID the target table holds already is neither added nor
// renumbered: the record there stays as it was.
TEST(Velmora6DB, RecordsTheCatalogHoldsAreNotAddedAgain) {
  inChildProcess([] {
    tOldCatalog old;
    ConversionScope scope(old);
    CInterfacePtr<ITable> table;
    CInterfacePtr<IRecord> record;
    CInterfacePtr<IPack> values;
    ASSERT_EQ(kcomSuccess, scope.database->getTable(CXString("AssetRecords"), &table));
    ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
    ASSERT_EQ(kcomSuccess, record->putString(kNotes, CXString("already there")));
    int id = 0;
    ASSERT_EQ(kcomSuccess, table->addRecord(record, &id, nullptr)) << takeError();
    old.records = {{u32(id), Record().text(kNotes, "old").take()}};
    scope.write(old);
    ASSERT_EQ(1, scope.convert()) << takeError();
    EXPECT_EQ("already there", textOf(scope.record("AssetRecords", id), kNotes));
  });
}

// A catalog whose master table lacks "RecordCategoryRelations" fails with
// error 36 before anything is written.
TEST(Velmora6DB, ACatalogWithoutRelationsFailsUnwritten) {
  inChildProcess([] {
    tOldCatalog old;
    old.withRelations = false;
    ConversionScope scope(old);
    EXPECT_EQ(0, scope.convert());
    EXPECT_EQ(36u, takeError());
    EXPECT_FALSE(scope.record("Categories", 6));
  });
}

}  // namespace
