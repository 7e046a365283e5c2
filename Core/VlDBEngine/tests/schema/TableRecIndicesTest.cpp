// The index definitions of a table entry (TableRecIndices.h): flags,
// simple-index, have-value and sort-index files with their shared key,
// sort languages, and the order of the index packs.

#include <gtest/gtest.h>

#include <vector>

#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "schema/TableRecIndices.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"

namespace {

// Exercises CTableRecIndices on one entry pack, which the fixture makes anew for each test.
// Changes mostly go through one object and checks through fresh ones over the same entry, so the
// checks see what was stored in the pack. Simple-index and have-value files need an index pack
// first, made by setSimpleIndexing with flags other than 0, whereas setSortIndexFile makes one
// itself. Setting the flags to 0 takes the pack away with all it holds.
constexpr unsigned kTitle = "Gen0"_4cc;
constexpr unsigned kDate = "Gen1"_4cc;

class TableRecIndicesTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(kcomSuccess, createRecPackInstance(&entry)); }

  unsigned flagsOf(unsigned id) {
    // Starts at 99, a value no test expects, so a call that succeeds without writing the flags is
    // noticed.
    unsigned flags = 99;
    EXPECT_EQ(1, CTableRecIndices(entry).getSimpleIndexing(id, &flags)) << takeError();
    return flags;
  }
  // The file under a key, -1 when none.
  int fileOf(int (CTableRecIndices::*get)(unsigned, unsigned, int*, int*), unsigned id, unsigned kind) {
    CTableRecIndices indices(entry);
    int file = 0, found = -1;
    EXPECT_EQ(1, (indices.*get)(id, kind, &file, &found)) << takeError();
    return found ? file : -1;
  }
  // The handle belongs to the caller: its content is copied out before it is disposed of. Its size
  // is in bytes, so 8 bytes of 4-byte values make two languages, and an empty handle gives an
  // empty vector.
  std::vector<unsigned> languagesOf(unsigned id) {
    unsigned** handle = nullptr;
    EXPECT_EQ(1, CTableRecIndices(entry).getSortIndexLanguages(id, &handle));
    const unsigned count = ommGetHdlSize(reinterpret_cast<unsigned char**>(handle)) / sizeof(unsigned);
    std::vector<unsigned> languages(*handle, *handle + count);
    ommDisposeHdl(reinterpret_cast<unsigned char**>(handle));
    return languages;
  }

  CInterfacePtr<IPack> entry;
};

TEST_F(TableRecIndicesTest, FlagsZeroRemovesThePackWithItsFiles) {
  CTableRecIndices indices(entry);
  ASSERT_EQ(1, indices.setSimpleIndexing(kTitle, 3));
  ASSERT_EQ(1, indices.setSimpleIndexFile(kTitle, 2, 12));
  ASSERT_EQ(1, indices.setHaveValueFile(kTitle, 2, 13));
  unsigned languages[] = {7, 9};
  ASSERT_EQ(1, indices.setSortIndexLanguages(kTitle, languages, 2));
  EXPECT_EQ(12, fileOf(&CTableRecIndices::getSimpleIndexFile, kTitle, 2));
  EXPECT_EQ((std::vector<unsigned>{7, 9}), languagesOf(kTitle));
  ASSERT_EQ(1, CTableRecIndices(entry).setSimpleIndexing(kTitle, 0));
  EXPECT_EQ(0u, flagsOf(kTitle));
  EXPECT_EQ(-1, fileOf(&CTableRecIndices::getSimpleIndexFile, kTitle, 2));
  EXPECT_EQ(-1, fileOf(&CTableRecIndices::getHaveValueFile, kTitle, 2));
  EXPECT_TRUE(languagesOf(kTitle).empty());
  int count = -1;
  ASSERT_EQ(1, CTableRecIndices(entry).countSimpleIndices(&count));
  EXPECT_EQ(0, count);
}

TEST_F(TableRecIndicesTest, SortIndexFilesAddTheSortBit) {
  CTableRecIndices indices(entry);
  // No setSimpleIndexing came before: the sort index file creates the pack itself, with flags 1.
  ASSERT_EQ(1, indices.setSortIndexFile(kTitle, 0, 20));
  EXPECT_EQ(1u, flagsOf(kTitle));
  ASSERT_EQ(1, indices.setSimpleIndexing(kDate, 4));
  ASSERT_EQ(1, indices.setSortIndexFile(kDate, 9, 21));
  // The sort bit is added to the flags already there: 4 | 1 = 5.
  EXPECT_EQ(5u, flagsOf(kDate));
  // Language 0 and kind 1 share their key.
  EXPECT_EQ(20, fileOf(&CTableRecIndices::getSimpleIndexFile, kTitle, 1));
  EXPECT_EQ(21, fileOf(&CTableRecIndices::getSortIndexFile, kDate, 9));
  EXPECT_EQ(-1, fileOf(&CTableRecIndices::getSortIndexFile, kDate, 0));
}

TEST_F(TableRecIndicesTest, HaveValueKeysCarryTheKind) {
  CTableRecIndices indices(entry);
  // 0x40A is 0x400 + 10, so it covers both kinds used below.
  ASSERT_EQ(1, indices.setSimpleIndexing(kTitle, 0x40A));
  ASSERT_EQ(1, indices.setHaveValueFile(kTitle, 10, 30));
  ASSERT_EQ(1, indices.setHaveValueFile(kTitle, 0x400, 31));
  CInterfacePtr<IPack> list, pack;
  ASSERT_EQ(kcomSuccess, entry->getPack("Ilis"_4cc, &list));
  ASSERT_EQ(kcomSuccess, list->getIndPack(0, &pack));
  int file = 0;
  // The last character of the key is '0' plus the kind: 0x30 + 10 = 0x3A, which is ':'.
  ASSERT_EQ(kcomSuccess, pack->getLong("HVF:"_4cc, &file));
  EXPECT_EQ(30, file);
  // 0x400 has no bit of its own in the key: the key is 'HVF0'.
  ASSERT_EQ(kcomSuccess, pack->getLong("HVF0"_4cc, &file));
  EXPECT_EQ(31, file);
  EXPECT_EQ(31, fileOf(&CTableRecIndices::getHaveValueFile, kTitle, 0x400));
}

TEST_F(TableRecIndicesTest, AChangedPackMovesToTheEnd) {
  CTableRecIndices indices(entry);
  ASSERT_EQ(1, indices.setSimpleIndexing(kTitle, 1));
  ASSERT_EQ(1, indices.setSimpleIndexing(kDate, 1));
  // Storing a file rewrites the pack of kTitle at the end of the list, so kDate moves from index 1
  // to index 0. Code that walks the packs by index must not change them on the way.
  ASSERT_EQ(1, indices.setSimpleIndexFile(kTitle, 1, 40));
  unsigned id = 0, flags = 0;
  ASSERT_EQ(1, CTableRecIndices(entry).getIndSimpleIndex(0, &id, &flags));
  EXPECT_EQ(kDate, id);
  ASSERT_EQ(1, CTableRecIndices(entry).getIndSimpleIndex(1, &id, nullptr));
  EXPECT_EQ(kTitle, id);
}

TEST_F(TableRecIndicesTest, FilesNeedAnIndexPack) {
  CTableRecIndices indices(entry);
  uerResetError();
  EXPECT_EQ(0, indices.setSimpleIndexFile(kTitle, 1, 50));
  EXPECT_EQ(8030u, takeError());
  EXPECT_EQ(0, indices.setHaveValueFile(kTitle, 1, 50));
  EXPECT_EQ(8030u, takeError());
  int removed = -1;
  // Unlike setting a file, removing one without an index pack is no error; the removed flag tells
  // the two outcomes apart.
  EXPECT_EQ(1, indices.removeSimpleIndexFile(kTitle, 1, &removed));
  EXPECT_EQ(0, removed);
  EXPECT_TRUE(languagesOf(kTitle).empty());
  ASSERT_EQ(1, indices.setSimpleIndexing(kTitle, 1));
  ASSERT_EQ(1, indices.setSimpleIndexFile(kTitle, 1, 50));
  EXPECT_EQ(1, indices.removeSimpleIndexFile(kTitle, 1, &removed));
  EXPECT_EQ(1, removed);
  EXPECT_EQ(-1, fileOf(&CTableRecIndices::getSimpleIndexFile, kTitle, 1));
  // Taking the file away leaves the pack and its flags as they were.
  EXPECT_EQ(1u, flagsOf(kTitle));
}

}  // namespace
