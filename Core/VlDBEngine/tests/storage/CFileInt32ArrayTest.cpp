// Structures kept in logical files: the 32-bit array in memory and in its
// logical file, binding a structure to a logical file, and copying one
// structure's pages into another.

#include <gtest/gtest.h>

#include <vector>

#include "storage/CFileInt32Array.h"
#include "storage/PhysicalFileTestSupport.h"
#include "TestErrors.h"

namespace {

struct ArrayRelease {
  void operator()(CFileInt32Array* array) const { array->Release(); }
};
typedef std::unique_ptr<CFileInt32Array, ArrayRelease> tArray;

// A structure with nothing of its own, to bind and copy.
class PlainStructure : public CAbstractFile {
 public:
  int initialWrite() override { return 1; }
  int initialRead() override {
    ++reads;
    return 1;
  }
  int reads = 0;
};

class FileStructures : public PhysicalFileTest {
 protected:
  void SetUp() override {
    PhysicalFileTest::SetUp();
    file = newFile(kEngineFileTemporary);
    ASSERT_EQ(1, file->createTemp());
    ASSERT_EQ(kcomSuccess, file->ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&manager)));
    ASSERT_EQ(1, file->writeLock());
  }
  void TearDown() override { file->writeUnlock(1, __FILE__, __LINE__); }

  tArray newArray(int* lf = nullptr) {
    CFileInt32Array* array = nullptr;
    int number = 0;
    EXPECT_EQ(1, CFileInt32Array::newObject(manager, &number, &array));
    if (lf) *lf = number;
    return tArray(array);
  }
  unsigned logicalFileSize(int lf) {
    unsigned pages = 0;
    EXPECT_EQ(1, file->getSize(lf, &pages));
    return pages;
  }
  std::vector<int> fileValues(int lf, unsigned count) {
    std::vector<int> values(count);
    tLogicalFile logical = logicalFile(*file, lf);
    EXPECT_EQ(kcomSuccess,
              logical->readBytes(reinterpret_cast<unsigned char*>(values.data()), 0, int(4 * count)));
    return values;
  }

  tPhysicalFile file;
  CInterfacePtr<ILogicalFileMgr> manager;
};

TEST_F(FileStructures, The1025thValueMovesTheArrayIntoItsFile) {
  int lf = 0;
  tArray array = newArray(&lf);
  std::vector<int> expected;
  for (int i = 0; i < 1025; ++i) {
    int index = -1;
    ASSERT_EQ(1, array->appendValue(i * 3 - 500, &index));
    EXPECT_EQ(i, index);
    expected.push_back(i * 3 - 500);
  }
  EXPECT_EQ(expected, fileValues(lf, 1025)) << "4100 bytes in the file";
  int value = 0;
  ASSERT_EQ(1, array->getValueAt(1024, &value));
  EXPECT_EQ(1024 * 3 - 500, value);
  ASSERT_EQ(1, array->setValueAt(7, 77));
  ASSERT_EQ(1, array->getValueAt(7, &value));
  EXPECT_EQ(77, value);
  EXPECT_EQ(0, array->getValueAt(1025, &value));
  EXPECT_EQ(6u, takeError());
}

TEST_F(FileStructures, EnsureCapacityPastTheMemoryWritesTheValuesAndSizesTheFile) {
  int lf = 0;
  tArray array = newArray(&lf);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(1, array->appendValue(i + 100, nullptr));
  ASSERT_EQ(1, array->ensureCapacity(2000));
  int count = 0;
  array->getCount(&count);
  EXPECT_EQ(2000, count);
  EXPECT_EQ(1u, logicalFileSize(lf));
  EXPECT_EQ(std::vector<int>({100, 101, 102, 103, 104, 105, 106, 107, 108, 109}), fileValues(lf, 10));
  ASSERT_EQ(1, array->setValueAt(1999, 5));
  int value = 0;
  ASSERT_EQ(1, array->getValueAt(1999, &value));
  EXPECT_EQ(5, value);
}

TEST_F(FileStructures, IncrementingAddsOneToValuesAtOrAboveTheBoundInMemoryAndInTheFile) {
  for (unsigned extra : {0u, 20000u}) {
    tArray array = newArray();
    for (int value : {3, 5, 7}) ASSERT_EQ(1, array->appendValue(value, nullptr));
    for (unsigned i = 0; i < extra; ++i) ASSERT_EQ(1, array->appendValue(i % 2 ? -9 : 9, nullptr));
    ASSERT_EQ(1, array->incrementValuesGreaterEqual(5));
    std::vector<int> values(3);
    for (unsigned i = 0; i < 3; ++i) array->getValueAt(i, &values[i]);
    EXPECT_EQ(std::vector<int>({3, 6, 8}), values) << extra << " more values";
    if (extra) {
      int last = 0, beforeLast = 0;
      array->getValueAt(extra + 2, &last);
      array->getValueAt(extra + 1, &beforeLast);
      EXPECT_EQ(10, beforeLast) << "a value on a later page";
      EXPECT_EQ(-9, last);
    }
  }
}

TEST_F(FileStructures, RemoveOnReleaseTakesTheLogicalFileWithTheArray) {
  int lf = 0;
  {
    tArray array = newArray(&lf);
    array->removeOnRelease();
  }
  int isFree = 0;
  ASSERT_EQ(1, file->isLFileFree(lf, &isFree));
  EXPECT_EQ(1, isFree);
}

TEST_F(FileStructures, OpeningNeedsALogicalFileInUse) {
  PlainStructure structure;
  EXPECT_EQ(0, structure.open(manager, 0));
  EXPECT_EQ(8010u, takeError());
  EXPECT_EQ(0, structure.open(nullptr, 1));
  EXPECT_EQ(8010u, takeError());
  EXPECT_EQ(0, structure.open(manager, 77));
  EXPECT_EQ(8010u, takeError());
  EXPECT_EQ(0, structure.remove());
  EXPECT_EQ(8000u, takeError());

  int lf = 0;
  newLogicalFile(*file, &lf);
  ASSERT_EQ(1, structure.open(manager, lf));
  EXPECT_EQ(1, structure.reads);
  EXPECT_EQ(1, structure.isTempFile());
  ASSERT_EQ(1, structure.remove());
  int isFree = 0;
  file->isLFileFree(lf, &isFree);
  EXPECT_EQ(1, isFree);
}

TEST_F(FileStructures, ACopyTakesEveryPageOfTheSourceFromAnotherFile) {
  tPhysicalFile other = newFile(kEngineFileTemporary);
  ASSERT_EQ(1, other->createTemp());
  CInterfacePtr<ILogicalFileMgr> otherManager;
  ASSERT_EQ(kcomSuccess,
            other->ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&otherManager)));
  ASSERT_EQ(1, other->writeLock());
  int sourceNumber = 0;
  tLogicalFile source = newLogicalFile(*other, &sourceNumber);
  std::string bytes(2 * CPhysicalFile::kPageSize + 100, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 300);
  ASSERT_EQ(kcomSuccess,
            source->writeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), 0, int(bytes.size())));

  PlainStructure copy;
  int lf = 0;
  ASSERT_EQ(1, copy.create(manager, &lf));
  int can = 0;
  ASSERT_EQ(1, copy.canCopyFrom(source, &can));
  EXPECT_EQ(1, can);
  ASSERT_EQ(1, copy.copyFrom(source));
  EXPECT_EQ(2, copy.reads);
  EXPECT_EQ(3u, logicalFileSize(lf));
  std::string copied(bytes.size(), '\0');
  tLogicalFile target = logicalFile(*file, lf);
  ASSERT_EQ(kcomSuccess, target->readBytes(reinterpret_cast<unsigned char*>(copied.data()), 0, int(copied.size())));
  EXPECT_TRUE(bytes == copied);
  other->writeUnlock(1, __FILE__, __LINE__);
}

}  // namespace
