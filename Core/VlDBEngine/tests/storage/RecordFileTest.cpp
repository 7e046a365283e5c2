// Record files (CRecordFile.h, RecordFileFormat.h) on real catalogs: records
// round-trip and reopen; blocks are sized, reused, split and joined by the
// free-space rules in both units; damaged headers, entries and records give
// errors, never crashes; compaction, repair and backup copies; the state
// checks of the component.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <set>

#include "storage/HeaderTestSupport.h"
#include "storage/RecordFileTestSupport.h"
#include "TestProgress.h"
#include "ValueHelpers.h"
#include "comsComponentsFactory.h"

namespace {

constexpr unsigned kBackupMarker = 0xBACCBACCu;

// The two units: catalogs of the current format count in 256-byte units,
// older ones in bytes.
struct tUnits {
  bool byteUnits;
  u64 unit;
  u64 headerUnits;
  // A record of `length` bytes takes this many units.
  u64 blocks(u64 length) const { return (length + 20 + unit - 1) / unit; }
  // What a free block of `length` data bytes adds to the free bytes.
  u64 freeBytes(u64 length) const { return byteUnits ? length : blocks(length) * unit; }
};

constexpr tUnits kBigUnits{false, 256, 1};
constexpr tUnits kByteUnits{true, 1, 28};

std::string unitName(const testing::TestParamInfo<tUnits>& info) {
  return info.param.byteUnits ? "ByteUnits" : "BigUnits";
}

class RecordFileUnitsTest : public RecordFileTest, public testing::WithParamInterface<tUnits> {
 protected:
  const tUnits& u() const { return GetParam(); }
  tRecordFile make() { return bind(u().byteUnits); }
  tRecordFile reopen(tRecordFile* file) {
    const int lf = file->lf;
    *file = tRecordFile();
    return bind(u().byteUnits, lf);
  }
  // Adds records `ids` with the sizes `sizes`, one after the other; their
  // block positions.
  std::vector<u64> addAll(const tRecordFile& file, const std::vector<int>& ids, const std::vector<unsigned>& sizes) {
    std::vector<u64> positions;
    u64 at = header(file)[0];
    for (size_t i = 0; i < ids.size(); ++i) {
      EXPECT_EQ(kcomSuccess, file->addRecord(ids[i], pack(sizes[i], ids[i]))) << takeError();
      positions.push_back(at);
      at += u().blocks(sizes[i]);
    }
    return positions;
  }
  std::vector<u32> header(const tRecordFile& file) { return words(file.lf, 0, 7); }
  std::vector<u32> entryAt(const tRecordFile& file, u64 position) { return words(file.lf, position * u().unit, 5); }
};

INSTANTIATE_TEST_SUITE_P(Units, RecordFileUnitsTest, testing::Values(kBigUnits, kByteUnits), unitName);

// ---- Records

TEST_P(RecordFileUnitsTest, RecordsRoundTripAndReopen) {
  tRecordFile file = make();
  int id = 0;
  ASSERT_EQ(kcomSuccess, file->makeRecordID(&id));
  EXPECT_EQ(1, id);
  ASSERT_EQ(kcomSuccess, file->makeRecordID(&id));
  EXPECT_EQ(2, id);
  const std::vector<int> ids = {1, 2, 3, 4, 100};
  const std::vector<unsigned> sizes = {40, 300, 600, 100, 1000};
  addAll(file, ids, sizes);
  ASSERT_EQ(kcomSuccess, file->makeRecordID(&id));
  EXPECT_EQ(101, id);
  ASSERT_EQ(kcomSuccess, file->updateRecord(2, pack(50, 9)));
  ASSERT_EQ(kcomSuccess, file->deleteRecord(3));

  file = reopen(&file);
  const std::vector<int> left = {1, 2, 4, 100};
  for (int recordID : left) {
    const int seed = recordID == 2 ? 9 : recordID;
    const unsigned size = recordID == 2 ? 50 : sizes[size_t(std::find(ids.begin(), ids.end(), recordID) - ids.begin())];
    EXPECT_EQ(bytesOf(pack(size, seed)), record(file, recordID)) << recordID;
  }
  unsigned error = 0;
  EXPECT_EQ("", record(file, 3, &error));
  EXPECT_EQ(8008u, error);
  int count = 0;
  ASSERT_EQ(kcomSuccess, file->countRecords(&count));
  EXPECT_EQ(4, count);

  // By ascending ID, and then 0 with success.
  std::vector<int> walked;
  int length = 0;
  ASSERT_EQ(kcomSuccess, file->getFirstRecord(&id, &length));
  while (id != 0) {
    walked.push_back(id);
    EXPECT_GT(length, 0);
    ASSERT_EQ(kcomSuccess, file->getNextRecord(&id, &length));
  }
  EXPECT_EQ(left, walked);
  EXPECT_EQ(0, length);

  // Packs by ID: the end is the failing read of record 0.
  walked.clear();
  unsigned cursor = 0;
  CInterfacePtr<IPack> read;
  for (tResultCode got = file->getFirstRecordPack(&cursor, &read, &id); !comFailed(got);
       got = file->getNextRecordPack(&cursor, &read, &id)) {
    walked.push_back(id);
  }
  EXPECT_EQ(8008u, takeError());
  EXPECT_EQ(0u, cursor);
  EXPECT_EQ(left, walked);

  int got = 0;
  int listed[10] = {};
  ASSERT_EQ(kcomSuccess, file->getIDs(0, 10, listed, &got));
  EXPECT_EQ(left, std::vector<int>(listed, listed + got));
  int exists = 0, position = 0;
  ASSERT_EQ(kcomSuccess, file->hasID(4, &exists, &position));
  EXPECT_EQ(1, exists);
  EXPECT_EQ(2, position);
  ASSERT_EQ(kcomSuccess, file->hasID(3, &exists, &position));
  EXPECT_EQ(0, exists);
  // A null position asks only whether the ID is there.
  ASSERT_EQ(kcomSuccess, file->hasID(100, &exists, nullptr));
  EXPECT_EQ(1, exists);
  EXPECT_EQ(0, damage.reports);
}

TEST_P(RecordFileUnitsTest, AnIDInUseIsNotAddedTwice) {
  tRecordFile file = make();
  addAll(file, {5}, {100});
  EXPECT_EQ(kcomFailure, file->addRecord(5, pack(100, 2)));
  EXPECT_EQ(8010u, takeError());
  EXPECT_EQ(bytesOf(pack(100, 5)), record(file, 5));
}

// Adds of new IDs, of IDs in use (refused; often the highest one) and of
// freed ones, between deletes, compactions and repairs, against the set of
// stored IDs; the file reopened holds that set.
TEST_P(RecordFileUnitsTest, AnIDInUseIsRefusedAfterAnyMixOfChanges) {
  tRecordFile file = make();
  std::set<int> stored;
  std::mt19937 random(20261231);
  const auto sizeOf = [](int id) { return 40u + unsigned(id & 63); };
  const auto seedOf = [](int id) { return id & 0xFFFF; };
  const auto add = [&](int id) {
    const bool fresh = !stored.count(id);
    EXPECT_EQ(fresh ? kcomSuccess : kcomFailure, file->addRecord(id, pack(sizeOf(id), seedOf(id)))) << id;
    if (fresh) {
      stored.insert(id);
    } else {
      EXPECT_EQ(8010u, takeError()) << id;
    }
  };
  // IDs with the high bit, which the signed and unsigned orders place apart.
  const std::vector<int> highIDs = {int(0x80000001u), int(0xFFFFFFF0u)};
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    const unsigned what = random() % 100;
    if (what < 35) {
      int id = 0;
      ASSERT_EQ(kcomSuccess, file->makeRecordID(&id));
      add(id);
    } else if (what < 45 && !stored.empty()) {
      add(*stored.rbegin());
    } else if (what < 70) {
      add(1 + int(random() % 200));
    } else if (what < 73) {
      add(highIDs[random() % highIDs.size()]);
    } else if (what < 96 && !stored.empty()) {
      auto victim = stored.begin();
      std::advance(victim, random() % stored.size());
      ASSERT_EQ(kcomSuccess, file->deleteRecord(*victim)) << *victim;
      stored.erase(victim);
    } else if (what < 98) {
      ASSERT_EQ(kcomSuccess, file->compact(nullptr)) << takeError();
    } else {
      ASSERT_EQ(kcomSuccess, file->repair(nullptr)) << takeError();
    }
  }
  file = reopen(&file);
  int count = 0;
  ASSERT_EQ(kcomSuccess, file->countRecords(&count));
  EXPECT_EQ(int(stored.size()), count);
  for (const int id : stored) EXPECT_EQ(bytesOf(pack(sizeOf(id), seedOf(id))), record(file, id)) << id;
  for (const int id : stored) EXPECT_EQ(kcomFailure, file->addRecord(id, pack(40))) << id;
  EXPECT_EQ(0, damage.reports);
}

TEST_P(RecordFileUnitsTest, WithoutAPackNothingIsAddedOrUpdated) {
  tRecordFile file = make();
  addAll(file, {5}, {100});
  EXPECT_EQ(kcomFailure, file->addRecord(6, nullptr));
  EXPECT_EQ(8000u, takeError());
  EXPECT_EQ(kcomFailure, file->updateRecord(5, nullptr));
  EXPECT_EQ(8000u, takeError());
  int count = 0;
  ASSERT_EQ(kcomSuccess, file->countRecords(&count));
  EXPECT_EQ(1, count);
  EXPECT_EQ(bytesOf(pack(100, 5)), record(file, 5));
}

TEST_P(RecordFileUnitsTest, UpdatesKeepTheirBlockOrMoveUnderTheSameID) {
  tRecordFile file = make();
  // The same block size in both units: 300 and 290 bytes are two big units,
  // and in bytes the same length is needed.
  const unsigned same = u().byteUnits ? 300 : 290;
  const std::vector<u64> at = addAll(file, {1, 2}, {300, 100});
  const u32 length = header(file)[0];
  ASSERT_EQ(kcomSuccess, file->updateRecord(1, pack(same, 7)));
  EXPECT_EQ(length, header(file)[0]);
  EXPECT_EQ(0u, freeBytes(file));
  EXPECT_EQ(same, entryAt(file, at[0])[4]);

  ASSERT_EQ(kcomSuccess, file->updateRecord(1, pack(900, 8)));
  EXPECT_EQ(length + u().blocks(900), header(file)[0]);
  EXPECT_EQ(u().freeBytes(300), freeBytes(file));
  EXPECT_EQ(1u, entryAt(file, at[0])[1]);
  EXPECT_EQ(bytesOf(pack(900, 8)), record(file, 1));
}

// A catalog made on a machine of the other byte order keeps the header,
// the entries and the records in its order; the caller sees host order.
TEST_F(RecordFileTest, ACatalogOfTheOtherByteOrderKeepsItsOrder) {
  const std::string path = folder.path("OtherOrder.vkf");
  std::ofstream(path, std::ios::binary) << headerBytes(tHeaderImage(), true);
  tPhysicalFile other = newFile();
  ASSERT_EQ(1, other->open(faultyFileRef(path, faults), nullptr));
  ASSERT_EQ(1, other->writeLock());
  {
    CInterfacePtr<ILogicalFileMgr> otherManager;
    ASSERT_EQ(kcomSuccess, other->ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&otherManager)));
    tRecordFile file = bindIn(otherManager, false);
    const int lf = file.lf;
    CInterfacePtr<IPack> record;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&record));
    ASSERT_EQ(kcomSuccess, record->putLong(0x41424344, 0x01020304));
    const std::string hostBytes = bytesOf(record);
    ASSERT_EQ(kcomSuccess, file->addRecord(3, record));
    EXPECT_EQ(hostBytes, bytesOf(record)) << "the caller's pack is given back in host order";

    tLogicalFile logical = logicalFile(*other, lf);
    std::vector<u32> stored(7 + 5, 0);
    ASSERT_EQ(kcomSuccess, logical->readBytes(reinterpret_cast<unsigned char*>(stored.data()), 0, 4 * 7));
    ASSERT_EQ(kcomSuccess, logical->readBytes(reinterpret_cast<unsigned char*>(stored.data() + 7), 256, 4 * 5));
    swap32Array(stored.data(), int(stored.size()));
    EXPECT_EQ((std::vector<u32>{2, 3, 1, 0, 0}), std::vector<u32>(stored.begin(), stored.begin() + 5));
    EXPECT_EQ((std::vector<u32>{1, 0}), std::vector<u32>(stored.begin() + 7, stored.begin() + 9));
    EXPECT_EQ(3u, stored[10]);
    ASSERT_EQ(kcomSuccess, record->swap(1));
    EXPECT_EQ(bytesOf(record), readBack(logical, 256 + 20, int(hostBytes.size())));

    CInterfacePtr<IPack> read;
    ASSERT_EQ(kcomSuccess, file->getRecord(3, &read)) << takeError();
    EXPECT_EQ(hostBytes, bytesOf(read));
  }
  ASSERT_EQ(1, other->writeUnlock(1, __FILE__, __LINE__));
  EXPECT_EQ(1, other->close(0));
}

// ---- Free space

TEST_P(RecordFileUnitsTest, DeletingTheOnlyRecordLeavesOneFreeBlockThatIsReused) {
  tRecordFile file = make();
  addAll(file, {1}, {500});
  const u32 length = header(file)[0];
  ASSERT_EQ(kcomSuccess, file->deleteRecord(1));
  EXPECT_EQ(u().freeBytes(500), freeBytes(file));
  EXPECT_EQ(1u, entryAt(file, u().headerUnits)[1]);
  ASSERT_EQ(kcomSuccess, file->addRecord(1, pack(500)));
  EXPECT_EQ(length, header(file)[0]);
  EXPECT_EQ(0u, freeBytes(file));
}

// Adjacent freed blocks join, whichever of them is freed first.
TEST_P(RecordFileUnitsTest, AdjacentFreeBlocksJoin) {
  const std::vector<unsigned> sizes = {50, 700, 90, 30};
  const std::vector<std::vector<int>> orders = {{1, 2}, {2, 1}, {1, 3, 2}, {3, 2, 1}, {2, 3}};
  for (const auto& order : orders) {
    SCOPED_TRACE(testing::PrintToString(order));
    tRecordFile file = make();
    const std::vector<u64> at = addAll(file, {1, 2, 3, 4}, sizes);
    u64 units = 0;
    for (int id : order) {
      ASSERT_EQ(kcomSuccess, file->deleteRecord(id)) << takeError();
      units += u().blocks(sizes[size_t(id - 1)]);
    }
    const u64 joinedLength = units * u().unit - 20;
    EXPECT_EQ(u().freeBytes(joinedLength), freeBytes(file));
    const u64 first = at[size_t(*std::min_element(order.begin(), order.end()) - 1)];
    const std::vector<u32> entry = entryAt(file, first);
    EXPECT_EQ(1u, entry[1]);
    EXPECT_EQ(joinedLength, entry[4]);
    // The joined block is the exact fit of a record of its length.
    ASSERT_EQ(kcomSuccess, file->addRecord(9, pack(unsigned(joinedLength))));
    EXPECT_EQ(9u, entryAt(file, first)[3]);
    EXPECT_EQ(0u, freeBytes(file));
    EXPECT_EQ(kcomSuccess, file->remove());
  }
}

// Space after a freed block where no entry starts becomes part of the free
// block, up to the next entry or the end of the area.
TEST_P(RecordFileUnitsTest, AFreedBlockTakesInTheUnreadableSpaceAfterIt) {
  for (bool atTheEnd : {false, true}) {
    SCOPED_TRACE(atTheEnd);
    tRecordFile file = make();
    const std::vector<u64> at = addAll(file, {1, 2, 3}, {100, 300, 60});
    const int freed = atTheEnd ? 3 : 1;
    u64 end = 0;
    if (atTheEnd) {
      // Ten units (bytes) past the last block that hold no entry.
      std::vector<u32> head = header(file);
      end = head[0] + 10;
      head[0] = u32(end);
      storeWords(file.lf, 0, head);
      file = reopen(&file);
    } else {
      std::vector<u32> entry = entryAt(file, at[1]);
      entry[0] = 0;
      storeWords(file.lf, at[1] * u().unit, entry);
      end = at[2];
    }
    const u64 start = at[size_t(freed - 1)];
    ASSERT_EQ(kcomSuccess, file->deleteRecord(freed)) << takeError();
    const u64 length = (end - start) * u().unit - 20;
    std::vector<u32> entry = entryAt(file, start);
    entry[2] = 0;  // the checksum of the record that was there
    EXPECT_EQ((std::vector<u32>{u32(start), 1, 0, u32(freed), u32(length)}), entry);
    EXPECT_EQ(u().freeBytes(length), freeBytes(file));
    const int kept = atTheEnd ? 1 : 3;
    EXPECT_EQ(bytesOf(pack(atTheEnd ? 100 : 60, kept)), record(file, kept));
    EXPECT_EQ(kcomSuccess, file->remove());
  }
}

TEST_F(RecordFileTest, BigUnitBlocksHoldTheEntryAndTheRecord) {
  tRecordFile file = bind(false);
  ASSERT_EQ(kcomSuccess, file->addRecord(1, pack(236)));
  EXPECT_EQ(2u, words(file.lf, 0, 1)[0]);
  ASSERT_EQ(kcomSuccess, file->addRecord(2, pack(237)));
  EXPECT_EQ(4u, words(file.lf, 0, 1)[0]);
}

struct tFitCase {
  const char* name;
  tUnits units;
  unsigned freed;
  unsigned added;
  bool reused;
  // The free bytes afterwards, and the data length of the rest of a split
  // block (0: none).
  u64 freeAfter;
  u32 rest;
};

class RecordFileFitTest : public RecordFileTest, public testing::WithParamInterface<tFitCase> {};

// Best fit: an exact key is taken whole; a larger block only when its rest
// can hold a free block of its own.
TEST_P(RecordFileFitTest, FreeBlocksAreTakenWholeOrSplitOrLeft) {
  const tFitCase& c = GetParam();
  tRecordFile file = bind(c.units.byteUnits);
  ASSERT_EQ(kcomSuccess, file->addRecord(1, pack(c.freed)));
  ASSERT_EQ(kcomSuccess, file->addRecord(2, pack(40)));
  ASSERT_EQ(kcomSuccess, file->deleteRecord(1));
  const u32 length = words(file.lf, 0, 1)[0];
  ASSERT_EQ(kcomSuccess, file->addRecord(3, pack(c.added)));
  const u64 first = c.units.headerUnits * c.units.unit;
  EXPECT_EQ(c.reused ? 3u : 1u, words(file.lf, first, 5)[3]);
  EXPECT_EQ(c.reused ? length : length + c.units.blocks(c.added), words(file.lf, 0, 1)[0]);
  EXPECT_EQ(c.freeAfter, freeBytes(file));
  if (c.rest) {
    const u64 restAt = c.units.headerUnits + c.units.blocks(c.added);
    EXPECT_EQ((std::vector<u32>{u32(restAt), 1u}), words(file.lf, restAt * c.units.unit, 2));
    EXPECT_EQ(c.rest, words(file.lf, restAt * c.units.unit, 5)[4]);
  }
  EXPECT_EQ(bytesOf(pack(c.added)), record(file, 3));
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordFileFitTest,
                         testing::Values(tFitCase{"BytesExact", kByteUnits, 100, 100, true, 0, 0},
                                         tFitCase{"BytesTooSmallToSplit", kByteUnits, 110, 100, false, 110, 0},
                                         tFitCase{"BytesSmallestSplit", kByteUnits, 121, 100, true, 1, 1},
                                         tFitCase{"BytesSplit", kByteUnits, 150, 100, true, 30, 30},
                                         tFitCase{"BigExactUnits", kBigUnits, 100, 236, true, 0, 0},
                                         tFitCase{"BigSplitOneUnitOff", kBigUnits, 300, 236, true, 256, 236},
                                         tFitCase{"BigSplit", kBigUnits, 600, 236, true, 512, 492}),
                         [](const testing::TestParamInfo<tFitCase>& info) { return std::string(info.param.name); });

// ---- Many records in one walk

// The stored bytes of each pack, "" for a null one, and the packs released.
std::vector<std::string> bytesOfAll(std::vector<IPack*>* packs) {
  std::vector<std::string> bytes;
  for (IPack*& read : *packs) {
    bytes.push_back(read ? bytesOf(read) : std::string());
    if (read) read->Release();
    read = nullptr;
  }
  return bytes;
}

struct tManyCase {
  const char* name;
  std::vector<int> ids;  // ascending
};

class RecordFileManyTest : public RecordFileTest, public testing::WithParamInterface<tManyCase> {};

// Records 1 to 600 but every seventh, and a few far apart; the walk reads
// the ID index in runs of 256 entries at most.
TEST_P(RecordFileManyTest, ReadsEqualTheOneByOneReads) {
  tRecordFile file = bind(false);
  for (int id = 1; id <= 600; ++id) {
    if (id % 7 != 0) {
      ASSERT_EQ(kcomSuccess, file->addRecord(id, pack(24 + unsigned(id % 50), id))) << takeError();
    }
  }
  for (int id : {1000, 1256, 1257, 5000}) ASSERT_EQ(kcomSuccess, file->addRecord(id, pack(64, id)));
  const std::vector<int>& ids = GetParam().ids;
  std::vector<std::string> expected;
  for (int id : ids) {
    unsigned error = 0;
    expected.push_back(record(file, id, &error));
    if (expected.back().empty()) {
      EXPECT_EQ(8008u, error) << id;
    }
  }
  std::vector<IPack*> packs(ids.size() + 1, nullptr);
  ASSERT_EQ(kcomSuccess, file->getRecords(ids.data(), int(ids.size()), packs.data())) << takeError();
  EXPECT_FALSE(packs.back());
  packs.pop_back();
  EXPECT_EQ(expected, bytesOfAll(&packs));
  EXPECT_EQ(0, damage.reports);
}

std::vector<int> idRange(int first, int last) {
  std::vector<int> ids;
  for (int id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

INSTANTIATE_TEST_SUITE_P(
    Sets, RecordFileManyTest,
    testing::Values(tManyCase{"None", {}}, tManyCase{"One", {5}}, tManyCase{"OneDeleted", {7}},
                    tManyCase{"EveryStoredAndDeleted", idRange(1, 600)}, tManyCase{"ARun", idRange(100, 355)},
                    tManyCase{"ARunAndOne", idRange(100, 356)},
                    tManyCase{"GapsAroundARun", {10, 265, 266, 521, 522}},
                    tManyCase{"FarApart", {3, 999, 1000, 1256, 1257, 4999, 5000}},
                    tManyCase{"PastTheLast", {599, 600, 601, 6000, 7000}}),
    [](const testing::TestParamInfo<tManyCase>& info) { return std::string(info.param.name); });

// A damaged record among many fails the call with the record's ID, and no
// pack is left to the caller.
TEST_F(RecordFileTest, ADamagedRecordAmongManyFailsTheirRead) {
  tRecordFile file = bind(false);
  for (int id = 1; id <= 3; ++id) ASSERT_EQ(kcomSuccess, file->addRecord(id, pack(100, id)));
  tLogicalFile logical = logicalFile(*catalogFile, file.lf);
  // The blocks follow the header's unit, one 256-byte unit each.
  const u64 byte = 2 * 256 + 20 + 50;
  const std::string spoiled(1, char(readBack(logical, byte, 1)[0] ^ 0x5A));
  ASSERT_EQ(kcomSuccess, logical->writeBytes(reinterpret_cast<const unsigned char*>(spoiled.data()), byte, 1));
  const int ids[] = {1, 2, 3};
  IPack* packs[3] = {};
  EXPECT_EQ(kcomFailure, file->getRecords(ids, 3, packs));
  EXPECT_EQ("2", pendingErrorParam());
  EXPECT_EQ(8003u, takeError());
  EXPECT_EQ(nullptr, packs[0]);
  EXPECT_EQ(nullptr, packs[2]);
}

// ---- Damage

TEST_P(RecordFileUnitsTest, AChecksumMismatchFailsTheReadWithoutANotice) {
  tRecordFile file = make();
  const std::vector<u64> at = addAll(file, {1, 2}, {100, 100});
  tLogicalFile logical = logicalFile(*catalogFile, file.lf);
  const u64 byte = at[0] * u().unit + 20 + 50;
  const std::string spoiled(1, char(readBack(logical, byte, 1)[0] ^ 0x5A));
  ASSERT_EQ(kcomSuccess, logical->writeBytes(reinterpret_cast<const unsigned char*>(spoiled.data()), byte, 1));
  CInterfacePtr<IPack> read;
  EXPECT_EQ(kcomFailure, file->getRecord(1, &read));
  EXPECT_EQ("1", pendingErrorParam());
  EXPECT_EQ(8003u, takeError());
  EXPECT_FALSE(read);
  EXPECT_EQ(0, damage.reports);
  EXPECT_EQ(bytesOf(pack(100, 2)), record(file, 2));
}

// A data length that reaches past the used area is damage, and is never
// used as a read size.
TEST_P(RecordFileUnitsTest, AnEntryReachingPastTheUsedAreaIsDamage) {
  for (u32 length : {0xFFFFFFFFu, 0x7FFFFFF0u, 400u}) {
    tRecordFile file = make();
    const std::vector<u64> at = addAll(file, {1}, {100});
    std::vector<u32> entry = entryAt(file, at[0]);
    entry[4] = length;
    storeWords(file.lf, at[0] * u().unit, entry);
    const int before = damage.reports;
    unsigned error = 0;
    EXPECT_EQ("", record(file, 1, &error));
    EXPECT_EQ(8003u, error) << length;
    EXPECT_EQ(before + 1, damage.reports);
    EXPECT_EQ(kcomFailure, file->deleteRecord(1));
    EXPECT_EQ(8003u, takeError());
    EXPECT_EQ(kcomSuccess, file->remove());
  }
}

TEST_F(RecordFileTest, DamageInTheTemporaryFileRaises8067WithoutANotice) {
  tPhysicalFile temp = newFile(kEngineFileTemporary);
  ASSERT_EQ(1, temp->createTemp());
  temp->setIDBMisc(&damage);
  CInterfacePtr<ILogicalFileMgr> tempManager;
  ASSERT_EQ(kcomSuccess, temp->ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&tempManager)));
  ASSERT_EQ(1, temp->writeLock());
  {
    tRecordFile file = bindIn(tempManager, false);
    const int lf = file.lf;
    ASSERT_EQ(kcomSuccess, file->addRecord(1, pack(100)));
    tLogicalFile logical = logicalFile(*temp, lf);
    const u32 huge = 0x10000;
    ASSERT_EQ(kcomSuccess, logical->writeBytes(reinterpret_cast<const unsigned char*>(&huge), 256 + 16, 4));
    CInterfacePtr<IPack> read;
    EXPECT_EQ(kcomFailure, file->getRecord(1, &read));
    EXPECT_EQ(8067u, takeError());
    EXPECT_EQ(0, damage.reports);
  }
  ASSERT_EQ(1, temp->writeUnlock(1, __FILE__, __LINE__));
  EXPECT_EQ(1, temp->close(0));
}

struct tHeaderCase {
  const char* name;
  int word;
  u32 value;
};

class RecordFileHeaderTest : public RecordFileTest, public testing::WithParamInterface<tHeaderCase> {};

TEST_P(RecordFileHeaderTest, ADamagedHeaderFailsTheOpenWith8003AndANotice) {
  tRecordFile file = bind(false);
  ASSERT_EQ(kcomSuccess, file->addRecord(1, pack(100)));
  const int lf = file.lf;
  file = tRecordFile();
  std::vector<u32> header = words(lf, 0, 7);
  header[size_t(GetParam().word)] = GetParam().value;
  storeWords(lf, 0, header);
  bool opened = true;
  bind(false, lf, &opened);
  EXPECT_FALSE(opened);
  EXPECT_EQ(8003u, takeError());
  EXPECT_EQ(1, damage.reports);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordFileHeaderTest,
                         testing::Values(tHeaderCase{"LengthBeyondTheFile", 0, 129},
                                         tHeaderCase{"LengthBelowTheHeader", 0, 0},
                                         tHeaderCase{"RecordIDIndexOutOfRange", 5, 0x20001},
                                         tHeaderCase{"NoFreeSpaceIndex", 6, 0},
                                         tHeaderCase{"FreeSpaceIndexOutOfRange", 6, 0x20001}),
                         [](const testing::TestParamInfo<tHeaderCase>& info) { return std::string(info.param.name); });

TEST_F(RecordFileTest, AFileLeftInAChangeIsReportedOnceAndOpens) {
  tRecordFile file = bind(false);
  ASSERT_EQ(kcomSuccess, file->addRecord(1, pack(100)));
  ASSERT_EQ(kcomSuccess, file->beginTransaction());
  int pending = 0;
  ASSERT_EQ(kcomSuccess, file->isTransactionPending(&pending));
  EXPECT_EQ(1, pending);
  const int lf = file.lf;
  file = bind(false, lf);
  EXPECT_EQ(1, damage.reports);
  ASSERT_EQ(kcomSuccess, file->isTransactionPending(&pending));
  EXPECT_EQ(0, pending);
  EXPECT_EQ(bytesOf(pack(100)), record(file, 1));
  ASSERT_EQ(kcomSuccess, file->beginTransaction());
  ASSERT_EQ(kcomSuccess, file->endTransaction());
  file = bind(false, lf);
  EXPECT_EQ(1, damage.reports);
}

// A spoiled record file gives errors, never a crash: whatever its bytes,
// the operations end.
TEST_P(RecordFileUnitsTest, SpoiledFilesFailCleanly) {
  std::mt19937 random(52);
  const std::set<unsigned> expected = {0, 8003, 8004, 8008, 8010, 8015};
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    tRecordFile file = make();
    addAll(file, {1, 2, 3, 4, 5, 6}, {30, 260, 40, 600, 20, 90});
    ASSERT_EQ(kcomSuccess, file->deleteRecord(3));
    const int lf = file.lf;
    const u64 used = u64(header(file)[0]) * u().unit;
    file = tRecordFile();
    tLogicalFile logical = logicalFile(*catalogFile, lf);
    for (int spoil = 0; spoil < 1 + round % 6; ++spoil) {
      const unsigned char byte = (random() & 1) ? 0xFF : (unsigned char)random();
      const u64 at = random() % used;
      ASSERT_EQ(kcomSuccess, logical->writeBytes(&byte, at, 1));
    }
    bool opened = false;
    file = bind(u().byteUnits, lf, &opened);
    EXPECT_TRUE(expected.count(takeError()));
    if (!opened) continue;
    for (int id = 1; id <= 7; ++id) record(file, id);
    int id = 0, length = 0;
    for (int step = 0; step < 20 && !comFailed(file->getNextRecord(&id, &length)) && id; ++step) {
    }
    EXPECT_TRUE(expected.count(takeError()));
    file->deleteRecord(2);
    EXPECT_TRUE(expected.count(takeError()));
    file->addRecord(9, pack(300));
    EXPECT_TRUE(expected.count(takeError()));
    int canceled = 0;
    tLogicalFile target = newLogicalFile(*catalogFile);
    file.object->backupTo(target, nullptr, &canceled);
    EXPECT_TRUE(expected.count(takeError()));
    // Repair indexes only blocks that read back; compaction keeps every
    // used block, so a spoiled record then fails its read.
    EXPECT_EQ(kcomSuccess, file->repair(nullptr)) << takeError();
    for (int i = 1; i <= 9; ++i) {
      unsigned error = 0;
      record(file, i, &error);
      EXPECT_TRUE(error == 0 || error == 8008) << error;
    }
    EXPECT_EQ(kcomSuccess, file->compact(nullptr)) << takeError();
    for (int i = 1; i <= 9; ++i) {
      unsigned error = 0;
      record(file, i, &error);
      EXPECT_TRUE(expected.count(error)) << error;
    }
  }
}

// ---- Whole-file passes

TEST_P(RecordFileUnitsTest, CompactionLeavesNoFreeSpaceAndEveryRecord) {
  tRecordFile file = make();
  const std::vector<int> ids = {1, 2, 3, 4, 5, 6};
  const std::vector<unsigned> sizes = {300, 40, 700, 100, 250, 60};
  addAll(file, ids, sizes);
  for (int id : {1, 3, 5}) ASSERT_EQ(kcomSuccess, file->deleteRecord(id));
  const u32 length = header(file)[0];
  TestProgress progress;
  ASSERT_EQ(kcomSuccess, file->compact(&progress)) << takeError();
  EXPECT_EQ(0u, freeBytes(file));
  EXPECT_FALSE(progress.caption.empty());
  EXPECT_EQ(length / 2, progress.maximum);
  EXPECT_EQ(u().headerUnits + u().blocks(40) + u().blocks(100) + u().blocks(60), header(file)[0]);
  file = reopen(&file);
  for (int id : {2, 4, 6}) EXPECT_EQ(bytesOf(pack(sizes[size_t(id - 1)], id)), record(file, id)) << id;
  int count = 0;
  ASSERT_EQ(kcomSuccess, file->countRecords(&count));
  EXPECT_EQ(3, count);
  ASSERT_EQ(kcomSuccess, file->addRecord(7, pack(80)));
  EXPECT_EQ(bytesOf(pack(80)), record(file, 7));
  EXPECT_EQ(0, damage.reports);
}

// A block repair left out for its checksum stays out through compaction.
TEST_P(RecordFileUnitsTest, CompactionKeepsOutABlockRepairLeftOut) {
  tRecordFile file = make();
  const std::vector<u64> at = addAll(file, {1, 2, 3}, {100, 200, 100});
  ASSERT_EQ(kcomSuccess, file->deleteRecord(2));
  tLogicalFile logical = logicalFile(*catalogFile, file.lf);
  const u64 byte = at[0] * u().unit + 20 + 50;
  const std::string spoiled(1, char(readBack(logical, byte, 1)[0] ^ 0x5A));
  ASSERT_EQ(kcomSuccess, logical->writeBytes(reinterpret_cast<const unsigned char*>(spoiled.data()), byte, 1));
  ASSERT_EQ(kcomSuccess, file->repair(nullptr)) << takeError();
  ASSERT_EQ(kcomSuccess, file->compact(nullptr)) << takeError();

  int count = 0;
  ASSERT_EQ(kcomSuccess, file->countRecords(&count));
  EXPECT_EQ(1, count);
  unsigned error = 0;
  EXPECT_EQ("", record(file, 1, &error));
  EXPECT_EQ(8008u, error);
  EXPECT_EQ(bytesOf(pack(100, 3)), record(file, 3));
  EXPECT_EQ(u().headerUnits + u().blocks(100), header(file)[0]);
  file = reopen(&file);
  EXPECT_EQ(bytesOf(pack(100, 3)), record(file, 3));
  EXPECT_EQ(0, damage.reports);
}

// Repair rebuilds both indexes and the counts from the blocks; of two valid
// blocks with one ID the first stays.
TEST_P(RecordFileUnitsTest, RepairRebuildsTheIndexesFromTheBlocks) {
  tRecordFile file = make();
  const std::vector<unsigned> sizes = {100, 300, 100, 50, 100, 100};
  const std::vector<u64> at = addAll(file, {1, 2, 3, 4, 7, 8}, sizes);
  ASSERT_EQ(kcomSuccess, file->updateRecord(8, pack(100, 7)));
  ASSERT_EQ(kcomSuccess, file->deleteRecord(2));
  std::vector<u32> entry = entryAt(file, at[5]);
  entry[3] = 7;
  storeWords(file.lf, at[5] * u().unit, entry);
  const std::vector<u32> head = header(file);
  const int lf = file.lf;
  file = tRecordFile();
  // Both indexes lose every entry.
  storeWords(int(head[5]), 0, {0});
  storeWords(int(head[6]), 0, {0});
  file = bind(u().byteUnits, lf);
  EXPECT_EQ(1, damage.reports);

  TestProgress progress;
  ASSERT_EQ(kcomSuccess, file->repair(&progress)) << takeError();
  int count = 0;
  ASSERT_EQ(kcomSuccess, file->countRecords(&count));
  EXPECT_EQ(4, count);
  for (int id : {1, 3, 4, 7}) EXPECT_EQ(bytesOf(pack(sizes[id == 7 ? 4 : size_t(id - 1)], id)), record(file, id));
  EXPECT_EQ(1u, entryAt(file, at[5])[1]);
  EXPECT_EQ(u().freeBytes(300) + u().freeBytes(100), freeBytes(file));
  int id = 0;
  ASSERT_EQ(kcomSuccess, file->makeRecordID(&id));
  EXPECT_EQ(8, id);
  file = reopen(&file);
  EXPECT_EQ(1, damage.reports);
}

// Space at the end of the area too short for a block: joined to a free
// block before it, or left out, never written as a block of negative
// length; the file compacts afterwards.
TEST_F(RecordFileTest, RepairAccountsForARemainderTooShortForABlock) {
  for (bool lastFree : {false, true}) {
    SCOPED_TRACE(lastFree);
    tRecordFile file = bind(true);
    for (int id = 1; id <= 3; ++id) ASSERT_EQ(kcomSuccess, file->addRecord(id, pack(100, id)));
    if (lastFree) {
      ASSERT_EQ(kcomSuccess, file->deleteRecord(3));
    }
    std::vector<u32> head = words(file.lf, 0, 7);
    const u32 end = head[0];
    head[0] += 10;
    storeWords(file.lf, 0, head);
    const int lf = file.lf;
    file = bind(true, lf);
    ASSERT_EQ(kcomSuccess, file->repair(nullptr)) << takeError();
    EXPECT_EQ(lastFree ? 110u : 0u, freeBytes(file));
    EXPECT_EQ((std::vector<u32>{0, 0}), words(lf, end, 2));
    if (lastFree) {
      EXPECT_EQ(110u, words(lf, end - 120, 5)[4]);
    }
    ASSERT_EQ(kcomSuccess, file->compact(nullptr)) << takeError();
    EXPECT_EQ(0u, freeBytes(file));
    for (int id = 1; id <= (lastFree ? 2 : 3); ++id) EXPECT_EQ(bytesOf(pack(100, id)), record(file, id));
    EXPECT_EQ(kcomSuccess, file->remove());
  }
}

TEST_P(RecordFileUnitsTest, ABackupCopyCarriesTheMarkerAndEnumeratesByPosition) {
  tRecordFile file = make();
  const std::vector<unsigned> sizes = {100, 300, 100, 50, 100};
  const std::vector<u64> at = addAll(file, {1, 2, 3, 4, 5}, sizes);
  ASSERT_EQ(kcomSuccess, file->deleteRecord(2));
  // An entry that does not record its own position is passed over.
  std::vector<u32> entry = entryAt(file, at[3]);
  entry[0] = u32(at[0]);
  storeWords(file.lf, at[3] * u().unit, entry);
  int target = 0;
  tLogicalFile logical = newLogicalFile(*catalogFile, &target);
  int canceled = 0;
  ASSERT_EQ(1, file.object->backupTo(logical, nullptr, &canceled)) << takeError();
  EXPECT_EQ(0, canceled);
  const std::vector<u32> head = words(target, 0, 7);
  EXPECT_EQ((std::vector<u32>{u32(u().headerUnits + 3 * u().blocks(100)), 5, 3, 0, 0, 0, kBackupMarker}), head);

  tRecordFile copy = bind(u().byteUnits, target);
  EXPECT_EQ(1, copy.object->isBackupCopy());
  std::vector<int> walked;
  unsigned cursor = 0;
  int id = 0;
  CInterfacePtr<IPack> read;
  for (tResultCode got = copy->getFirstRecordPack(&cursor, &read, &id); !comFailed(got);
       got = copy->getNextRecordPack(&cursor, &read, &id)) {
    walked.push_back(id);
    EXPECT_EQ(bytesOf(pack(100, id)), bytesOf(read));
  }
  EXPECT_EQ(8010u, takeError());
  EXPECT_EQ((std::vector<int>{1, 3, 5}), walked);
}

// ---- Journaled catalogs: a write session's header written at its end

// A journaled catalog that commits at every write unlock, held under its
// write lock like the fixture's.
class JournaledRecordFileTest : public RecordFileTest {
 protected:
  void SetUp() override {
    RecordFileTest::SetUp();
    granularity->store(0);
    unlock();
    ASSERT_EQ(1, catalogFile->useJournaling(1)) << takeError();
    lock();
  }
  void lock() {
    ASSERT_EQ(1, catalogFile->writeLock());
    locked = true;
  }
  void unlock() {
    ASSERT_EQ(1, catalogFile->writeUnlock(1, __FILE__, __LINE__)) << takeError();
    locked = false;
  }
  // Adds record `id` of `size` bytes in a transaction of its own.
  void addInTransaction(const tRecordFile& file, int id, unsigned size) {
    ASSERT_EQ(kcomSuccess, file->beginTransaction());
    ASSERT_EQ(kcomSuccess, file->addRecord(id, pack(size, id))) << takeError();
    ASSERT_EQ(kcomSuccess, file->endTransaction()) << takeError();
  }
  // The logical file `lf` of `in` whole.
  std::string contentOf(CPhysicalFile& in, int lf) {
    tLogicalFile logical = logicalFile(in, lf);
    unsigned pages = 0;
    int pageSize = 0;
    EXPECT_EQ(kcomSuccess, logical->getSize(&pages));
    EXPECT_EQ(kcomSuccess, logical->getPageSize(&pageSize));
    return readBack(logical, 0, int(pages) * pageSize);
  }
};

// Sizes around a page's block and the one-write bound, and one of several
// pages; then small records of several sizes over several pages, some
// blocks across a page's end.
const std::vector<unsigned> kSessionSizes = [] {
  std::vector<unsigned> sizes = {30, 300, 4076, 4080, 5000, 40000};
  const unsigned small[] = {30, 600, 1000, 4076, 200};
  for (unsigned i = 0; i < 150; ++i) sizes.push_back(small[i % 5]);
  return sizes;
}();

// How the write session of the adds ends before the files on disk are
// taken as a crash would leave them.
enum class tSessionEnd { kUnlock, kFlushBeforeTheUnlock, kReleasedBeforeTheUnlock, kATransactionLeftOpen };

struct tSessionCase {
  const char* name;
  tSessionEnd end;
  // Damage reports of opening the image: a transaction left open is one.
  int reports;
};

class RecordFileSessionTest : public JournaledRecordFileTest, public testing::WithParamInterface<tSessionCase> {};

INSTANTIATE_TEST_SUITE_P(Ends, RecordFileSessionTest,
                         testing::Values(tSessionCase{"Unlock", tSessionEnd::kUnlock, 0},
                                         tSessionCase{"FlushBeforeTheUnlock", tSessionEnd::kFlushBeforeTheUnlock, 0},
                                         tSessionCase{"ReleasedBeforeTheUnlock",
                                                      tSessionEnd::kReleasedBeforeTheUnlock, 0},
                                         tSessionCase{"ATransactionLeftOpen", tSessionEnd::kATransactionLeftOpen,
                                                      1}),
                         [](const testing::TestParamInfo<tSessionCase>& info) { return info.param.name; });

// Whatever ends the session, a commit holds every record whose transaction
// ended, in a file that opens without damage; one left open is dropped by
// the repair with nothing stored before it. The image is replayed from the
// redo files at its open.
TEST_P(RecordFileSessionTest, ACrashAfterTheCommitKeepsEveryEndedAdd) {
  tRecordFile file = bind(false);
  const int lf = file.lf;
  addInTransaction(file, 1, 100);
  unlock();
  lock();
  int id = 2;
  for (const unsigned size : kSessionSizes) addInTransaction(file, id++, size);
  const int ended = id - 1;
  std::string image;
  switch (GetParam().end) {
    case tSessionEnd::kUnlock:
      unlock();
      break;
    case tSessionEnd::kFlushBeforeTheUnlock:
      ASSERT_EQ(1, catalogFile->flush()) << takeError();
      image = copyOfFilesOnDisk("image");
      unlock();
      break;
    case tSessionEnd::kReleasedBeforeTheUnlock:
      file = tRecordFile();
      unlock();
      break;
    case tSessionEnd::kATransactionLeftOpen:
      ASSERT_EQ(kcomSuccess, file->beginTransaction());
      ASSERT_EQ(kcomSuccess, file->addRecord(id, pack(700, id)));
      unlock();
      break;
  }
  if (image.empty()) image = copyOfFilesOnDisk("image");
  EXPECT_EQ(0, damage.reports);

  tPhysicalFile crashed = newFile();
  CDamageRecorder reported;
  crashed->setIDBMisc(&reported);
  ASSERT_EQ(1, crashed->open(fileRefFor(image), nullptr)) << takeError();
  CInterfacePtr<ILogicalFileMgr> imageManager;
  ASSERT_EQ(kcomSuccess, crashed->ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&imageManager)));
  ASSERT_EQ(1, crashed->writeLock());
  {
    tRecordFile read = bindIn(imageManager, false, lf);
    EXPECT_EQ(GetParam().reports, reported.reports);
    if (GetParam().reports) {
      ASSERT_EQ(kcomSuccess, read->repair(nullptr)) << takeError();
    }
    int count = 0;
    ASSERT_EQ(kcomSuccess, read->countRecords(&count));
    EXPECT_EQ(ended, count);
    for (int stored = 1; stored <= ended; ++stored) {
      EXPECT_TRUE(bytesOf(pack(stored == 1 ? 100 : kSessionSizes[size_t(stored - 2)], stored)) == record(read, stored))
          << "record " << stored;
    }
    unsigned error = 0;
    EXPECT_EQ("", record(read, ended + 1, &error));
    EXPECT_EQ(8008u, error);
  }
  EXPECT_EQ(1, crashed->writeUnlock(1, __FILE__, __LINE__));
  imageManager = nullptr;
  EXPECT_EQ(1, crashed->close(0)) << takeError();
}

// Every change of a session (adds in and outside transactions, an update
// that moves its record, a delete, an ID issued and not taken) leaves the
// record file's bytes as a catalog without journal, which writes each
// header at once, leaves them; and they read back after a reopen.
TEST_F(JournaledRecordFileTest, ASessionLeavesTheBytesOfHeadersWrittenAtOnce) {
  const auto session = [this](const tRecordFile& file) {
    addInTransaction(file, 1, 30);
    addInTransaction(file, 2, 4076);
    ASSERT_EQ(kcomSuccess, file->addRecord(3, pack(300, 3)));
    ASSERT_EQ(kcomSuccess, file->beginTransaction());
    ASSERT_EQ(kcomSuccess, file->updateRecord(2, pack(5000, 9)));
    ASSERT_EQ(kcomSuccess, file->endTransaction());
    ASSERT_EQ(kcomSuccess, file->beginTransaction());
    ASSERT_EQ(kcomSuccess, file->deleteRecord(1));
    ASSERT_EQ(kcomSuccess, file->endTransaction());
    addInTransaction(file, 4, 40000);
    for (int id = 5; id < 5 + int(kSessionSizes.size()); ++id) addInTransaction(file, id, kSessionSizes[size_t(id - 5)]);
    // In place, on a page before the last one added to.
    ASSERT_EQ(kcomSuccess, file->beginTransaction());
    ASSERT_EQ(kcomSuccess, file->updateRecord(3, pack(290, 8)));
    ASSERT_EQ(kcomSuccess, file->endTransaction());
    addInTransaction(file, 1000, 100);
    int unused = 0;
    ASSERT_EQ(kcomSuccess, file->makeRecordID(&unused));
  };
  tRecordFile file = bind(false);
  const int lf = file.lf;
  session(file);
  unlock();

  const std::string directPath = folder.path("direct") + ".vkf";
  tPhysicalFile direct = newFile();
  ASSERT_EQ(1, direct->create(fileRefFor(directPath))) << takeError();
  CInterfacePtr<ILogicalFileMgr> directManager;
  ASSERT_EQ(kcomSuccess, direct->ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&directManager)));
  ASSERT_EQ(1, direct->writeLock());
  {
    tRecordFile written = bindIn(directManager, false);
    ASSERT_EQ(lf, written.lf);
    session(written);
  }
  EXPECT_EQ(1, direct->writeUnlock(1, __FILE__, __LINE__));
  EXPECT_EQ(contentOf(*direct, lf), contentOf(*catalogFile, lf));
  directManager = nullptr;
  EXPECT_EQ(1, direct->close(0)) << takeError();

  file = tRecordFile();
  ASSERT_EQ(1, catalogFile->close(0)) << takeError();
  catalogFile = openCatalog();
  catalogFile->setIDBMisc(&damage);
  manager = nullptr;
  ASSERT_EQ(kcomSuccess, catalogFile->ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&manager)));
  lock();
  file = bind(false, lf);
  int count = 0;
  ASSERT_EQ(kcomSuccess, file->countRecords(&count));
  EXPECT_EQ(4 + int(kSessionSizes.size()), count);
  EXPECT_TRUE(bytesOf(pack(5000, 9)) == record(file, 2));
  EXPECT_TRUE(bytesOf(pack(290, 8)) == record(file, 3));
  EXPECT_TRUE(bytesOf(pack(40000, 4)) == record(file, 4));
  for (int id = 5; id < 5 + int(kSessionSizes.size()); ++id) {
    EXPECT_TRUE(bytesOf(pack(kSessionSizes[size_t(id - 5)], id)) == record(file, id)) << id;
  }
  EXPECT_TRUE(bytesOf(pack(100, 1000)) == record(file, 1000));
  EXPECT_EQ(0, damage.reports);
}

// A second object opening the file inside the session reads the header the
// first one holds back, and adds after its records; compaction and repair
// inside a session keep every record through the commit.
TEST_F(JournaledRecordFileTest, WorkInsideTheSessionSeesTheHeaderHeldBack) {
  tRecordFile first = bind(false);
  for (int id = 1; id <= 4; ++id) addInTransaction(first, id, 200 * unsigned(id));
  tRecordFile second = bind(false, first.lf);
  int count = 0;
  ASSERT_EQ(kcomSuccess, second->countRecords(&count));
  EXPECT_EQ(4, count);
  first = tRecordFile();
  ASSERT_EQ(kcomSuccess, second->beginTransaction());
  ASSERT_EQ(kcomSuccess, second->deleteRecord(2));
  ASSERT_EQ(kcomSuccess, second->endTransaction());
  // Compaction right after an add moves its block and shrinks the file.
  addInTransaction(second, 5, 3000);
  ASSERT_EQ(kcomSuccess, second->compact(nullptr)) << takeError();
  ASSERT_EQ(kcomSuccess, second->repair(nullptr)) << takeError();
  addInTransaction(second, 6, 50);
  unlock();
  lock();
  tRecordFile after = bind(false, second.lf);
  ASSERT_EQ(kcomSuccess, after->countRecords(&count));
  EXPECT_EQ(5, count);
  for (const int id : {1, 3, 4}) EXPECT_TRUE(bytesOf(pack(200 * unsigned(id), id)) == record(after, id)) << id;
  EXPECT_TRUE(bytesOf(pack(3000, 5)) == record(after, 5));
  EXPECT_TRUE(bytesOf(pack(50, 6)) == record(after, 6));
  EXPECT_EQ(0u, freeBytes(after));
  EXPECT_EQ(0, damage.reports);
}

// ---- State checks

TEST_F(RecordFileTest, ARemovedFileRefusesItsRecordOperations) {
  tRecordFile file = bind(false);
  ASSERT_EQ(kcomSuccess, file->addRecord(1, pack(100)));
  ASSERT_EQ(kcomSuccess, file->remove());
  int id = 0, length = 0, count = 0;
  unsigned long long bytes = 0;
  CInterfacePtr<IPack> read;
  const std::vector<std::pair<const char*, tResultCode>> calls = {
      {"makeRecordID", file->makeRecordID(&id)},
      {"addRecord", file->addRecord(2, pack(100))},
      {"deleteRecord", file->deleteRecord(1)},
      {"updateRecord", file->updateRecord(1, pack(100))},
      {"getRecord", file->getRecord(1, &read)},
      {"countRecords", file->countRecords(&count)},
      {"getFirstRecord", file->getFirstRecord(&id, &length)},
      {"getNextRecord", file->getNextRecord(&id, &length)},
      {"countFreeBytes", file->countFreeBytes(&bytes)},
      {"compact", file->compact(nullptr)},
      {"repair", file->repair(nullptr)}};
  for (const auto& [name, result] : calls) EXPECT_EQ(kcomFailure, result) << name;
  EXPECT_EQ(8018u, takeError());
  EXPECT_EQ(kcomSuccess, file->compressionWouldReclaim(&bytes));
}

// A progress object that calls back into the record file while repair runs.
class ReentrantProgress : public TestProgress {
 public:
  tResultCode addValue(unsigned long long amount) override {
    int id = 0, length = 0, count = 0;
    unsigned long long bytes = 0;
    CInterfacePtr<IPack> read;
    const std::function<tResultCode()> operations[] = {
        [&] { return file->makeRecordID(&id); },      [&] { return file->getRecord(1, &read); },
        [&] { return file->countRecords(&count); },   [&] { return file->getFirstRecord(&id, &length); },
        [&] { return file->countFreeBytes(&bytes); }, [&] { return file->compact(nullptr); },
        [&] { return file->deleteRecord(1); }};
    for (const auto& operation : operations) {
      failed += comFailed(operation()) ? 1 : 0;
      errors.insert(takeError());
    }
    calls++;
    return TestProgress::addValue(amount);
  }
  IRecordFile* file = nullptr;
  int calls = 0;
  int failed = 0;
  std::set<unsigned> errors;
};

TEST_F(RecordFileTest, AFileBeingRepairedRefusesItsRecordOperations) {
  tRecordFile file = bind(false);
  ASSERT_EQ(kcomSuccess, file->addRecord(1, pack(100)));
  ReentrantProgress progress;
  progress.file = file.file;
  ASSERT_EQ(kcomSuccess, file->repair(&progress));
  ASSERT_GE(progress.calls, 1);
  EXPECT_EQ(7 * progress.calls, progress.failed);
  EXPECT_EQ(std::set<unsigned>{8054}, progress.errors);
  EXPECT_EQ(bytesOf(pack(100)), record(file, 1));
}

}  // namespace
