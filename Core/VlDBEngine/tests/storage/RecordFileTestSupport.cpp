// The record file tests' fixture (RecordFileTestSupport.h).

#include "storage/RecordFileTestSupport.h"

#include "comsComponentsFactory.h"

// Keeps one catalog open under its write lock for the length of each test, and makes record files,
// exact-size packs and raw word views on it. SetUp takes the lock as its last step, and TearDown
// goes back in reverse: unlock, drop the manager, close. `bind` passes the held manager to
// `bindIn`, while `words` and `storeWords` go past the record file to the bytes of its logical
// file.
void RecordFileTest::SetUp() {
  PhysicalFileTest::SetUp();
  catalogFile = createCatalog();
  ASSERT_TRUE(catalogFile);
  catalogFile->setIDBMisc(&damage);
  ASSERT_EQ(kcomSuccess, catalogFile->ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&manager)));
  ASSERT_EQ(1, catalogFile->writeLock());
  locked = true;
}

void RecordFileTest::TearDown() {
  // Still false when an assertion stopped SetUp before the lock was taken, so no unlock is tried
  // then.
  if (locked) {
    EXPECT_EQ(1, catalogFile->writeUnlock(1, __FILE__, __LINE__));
  }
  manager = nullptr;
  EXPECT_EQ(1, catalogFile->close(0)) << takeError();
}

tRecordFile RecordFileTest::bind(bool byteUnits, int lf, bool* opened) {
  return bindIn(manager, byteUnits, lf, opened);
}

tRecordFile RecordFileTest::bindIn(ILogicalFileMgr* in, bool byteUnits, int lf, bool* opened) {
  tRecordFile result;
  result.object = byteUnits ? new ByteUnitRecordFile : new CRecordFile;
  EXPECT_EQ(kcomSuccess,
            result.object->ExternalQueryInterface(IID_IRecordFile, reinterpret_cast<void**>(&result.file)));
  // The query gave `file` a reference of its own. After this release the interface pointer keeps
  // the object alive, and `object` is valid only as long as it does.
  result.object->ExternalRelease();
  result.lf = lf;
  const tResultCode made = lf ? result.file->open(in, lf) : result.file->create(in, &result.lf);
  // A caller that passes `opened` allows for failure: nothing is checked here and the error stays
  // pending for it to take.
  if (opened) {
    *opened = !comFailed(made);
  } else {
    EXPECT_EQ(kcomSuccess, made) << takeError();
  }
  return result;
}

CInterfacePtr<IPack> RecordFileTest::pack(unsigned size, int seed) {
  // A pack of one plain item: its type word, then the filler.
  CInterfacePtr<IPack> made;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&made));
  EXPECT_GE(size, 4u);
  std::string bytes(size - 4, '\0');
  // Seed 1 gives 31, 38, 45 and so on. As 31 is odd, seeds less than 256 apart differ in every
  // filler byte.
  for (unsigned i = 0; i < size - 4; ++i) bytes[i] = char(seed * 31 + i * 7);
  EXPECT_EQ(kcomSuccess, made->initFromPtr(0x44617461, reinterpret_cast<const unsigned char*>(bytes.data()), size - 4));
  return made;
}

std::string RecordFileTest::record(const tRecordFile& file, int id, unsigned* error) {
  CInterfacePtr<IPack> read;
  if (comFailed(file->getRecord(id, &read))) {
    const unsigned number = takeError();
    if (error) *error = number;
    return "";
  }
  // The 0 tells a record that was read but holds no bytes from a failed read, as both return "".
  if (error) *error = 0;
  return bytesOf(read);
}

std::vector<u32> RecordFileTest::words(int lf, u64 offset, int count) {
  std::vector<u32> values(size_t(count), 0);
  tLogicalFile logical = logicalFile(*catalogFile, lf);
  EXPECT_EQ(kcomSuccess, logical->readBytes(reinterpret_cast<unsigned char*>(values.data()), offset, 4 * count));
  return values;
}

void RecordFileTest::storeWords(int lf, u64 offset, const std::vector<u32>& values) {
  tLogicalFile logical = logicalFile(*catalogFile, lf);
  ASSERT_EQ(kcomSuccess,
            logical->writeBytes(reinterpret_cast<const unsigned char*>(values.data()), offset, int(4 * values.size())));
}

u64 RecordFileTest::freeBytes(const tRecordFile& file) {
  unsigned long long bytes = 0;
  EXPECT_EQ(kcomSuccess, file->countFreeBytes(&bytes));
  return bytes;
}
