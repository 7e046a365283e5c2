// The index files of a record table (TableIndexFiles.h) over real catalogs
// of several format versions and the master table: which index objects a
// set holds, definitions corrected at load, per-language sort indexes kept
// while their language stays, temporary indexes committed or discarded,
// migration, removal and the damage report.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CAssetXRefFieldValue.h"
#include "CLocaleDescriptor.h"
#include "FieldIdentifiers.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"
#include "database/DatabaseTestSupport.h"
#include "oslSystemLog.h"
#include "runtime/locLocaleFiles.h"
#include "schema/TableIndexFiles.h"
#include "support/IndexContentTestSupport.h"
#include "tables/CustomIndexer.h"
#include "uerErrors.h"
#include "uiuLanguage.h"

namespace {

constexpr unsigned kTitle = "Gen0"_4cc;
constexpr unsigned kCount = "Gen1"_4cc;
constexpr unsigned kScore = "Gen2"_4cc;
constexpr unsigned kPicture = "Gen3"_4cc;
constexpr unsigned kSize = "Gen4"_4cc;
constexpr unsigned kRating = "Gen5"_4cc;
// This field is not created with createField like the others, yet index definitions can be set for
// it; the damage report calls it "Categories".
constexpr unsigned kCategories = 0xFFFFFFFF;

// The log callback is a plain function without a context argument, so what it collects is kept in
// globals, guarded by this mutex.
std::mutex g_eventsMutex;
std::vector<std::string> g_events;

void collectEvent(unsigned long, const CXString* text) {
  std::lock_guard<std::mutex> guard(g_eventsMutex);
  // A null text is kept as an empty event, so the number of events still equals the number of
  // calls.
  g_events.push_back(text ? CXString(*text).getCharBuf() : "");
}

// Each test defines indexes through `master`, builds a set over the same catalog, loads it and
// opens its files. The load reads the definitions; later changes in the master table reach the set
// through calls such as removeObsoleteIndexFiles or getTempIndex.
class TableIndexFilesTest : public MasterTableTest {
 protected:
  // The sort indexes of a language need its locale file.
  void SetUp() override {
    // The folder has to be set before the descriptors are read from disk, since they come from
    // there.
    locUseFolder((std::string(VELMORA_SOURCE_DIR) + "/conf/locales").c_str());
    ASSERT_EQ(1, CLocaleDescriptor::initializeFromDisk());
    MasterTableTest::SetUp();
    // The base class has made a catalog of its own by now; this replaces it with one that has the
    // table and its fields.
    useVersion(16);
  }
  void TearDown() override {
    // The set works with the catalog's file manager, so it goes before the catalog does; the
    // locale data is taken down after both.
    set.reset();
    MasterTableTest::TearDown();
    CLocaleDescriptor::exitModule();
    locUseFolder(nullptr);
  }

  // A catalog of format `version` in place of the fixture's, with the
  // table "AssetRecords": a text field, a 32-bit integer, a real, a
  // picture, a 64-bit integer and a string-enumeration field.
  void useVersion(unsigned version) {
    // The set belongs to the catalog that is about to be replaced and has to go first.
    set.reset();
    MasterTableTest::useVersion(version);
    ASSERT_EQ(1, master->createTableEntry("AssetRecords", 1));
    const struct {
      unsigned id;
      const char* name;
      u32 type;
    } fields[] = {{kTitle, "Title", 0},     {kCount, "Count", 2}, {kScore, "Score", 3},
                  {kPicture, "Picture", 6}, {kSize, "Size", 9},   {kRating, "Rating", 7}};
    for (const auto& f : fields) {
      // Only the enumeration field has a second part in its type, the name of its string list; for
      // the others it is an empty text.
      ASSERT_EQ(1, master->createField("AssetRecords", f.id, f.name, tFieldType{f.type, f.type == 7 ? "Ratings" : ""}));
    }
  }

  IMasterTable* facade() { return &database; }

  // The new set is built before the old one is destroyed. It still needs load() and openAllFiles()
  // before its indexes can be used.
  void newSet() { set = std::make_unique<CTableIndexFiles>(facade(), "AssetRecords", manager()); }

  // The kinds of the set's files of `field`, in key order.
  std::vector<unsigned> kindsOf(unsigned field) {
    std::vector<unsigned> kinds;
    // The kinds are probed one by one, so a kind outside this list, such as 0x10001, goes unseen.
    // The sort index of a language has the language in the upper 16 bits and 1 in the lower:
    // language 3 gives 0x30001.
    for (const unsigned kind : {1u, 2u, 4u, 10u, 0x30001u, 0x50001u, 0x70001u, 1024u, 2048u}) {
      CIndexFile* file = nullptr;
      int found = 0;
      EXPECT_EQ(1, set->getIndexFile(field, kind, &file, &found));
      if (found) {
        kinds.push_back(kind);
        // getIndexFile hands out a counted reference, to be released by the caller when a file was
        // found.
        file->Release();
      }
    }
    return kinds;
  }

  // Returns -2 if the set has no file of that kind. This differs from -1, the number of a file
  // that the set knows but that has no logical file yet.
  int fileOf(unsigned field, unsigned kind) {
    CIndexFile* file = nullptr;
    int found = 0;
    EXPECT_EQ(1, set->getIndexFile(field, kind, &file, &found));
    if (!found) return -2;
    const int lf = file->getLogicalFileNumber();
    file->Release();
    return lf;
  }

  int isFree(int lf) {
    // The start value is neither 0 nor 1, so an answer that was not set fails a test for either.
    int free = -1;
    EXPECT_EQ(kcomSuccess, manager()->isLFileFree(lf, &free));
    return free;
  }

  std::unique_ptr<CTableIndexFiles> set;
};

// ---- Which files a set holds

TEST_F(TableIndexFilesTest, FlagsGiveTheirKindsAndImpossibleDefinitionsAreCorrected) {
  // The flags 2 and 8 together give one index of kind 10, not two, so these four flags make the
  // kinds 1, 4 and 10. The two sort languages below add 0x30001 and 0x50001.
  ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", kTitle, 1 | 2 | 8 | 4));
  // A picture cannot have a sort index. The load drops this flag, so the stored flags are 0
  // afterwards.
  ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", kPicture, 1));
  ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", kCount, 1));
  // Flag 8 gives no kind of its own without flag 2, so just kind 1 is left for this field.
  ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", kScore, 1 | 8));
  unsigned languages[] = {3, 5};
  ASSERT_EQ(1, master->setSortIndexLanguages("AssetRecords", kTitle, languages, 2));
  newSet();
  int changed = -1;
  ASSERT_EQ(1, set->load(&changed)) << takeError();
  // A load that had to correct a definition reports it through `changed`. A second load finds
  // nothing left to correct and reports 0.
  EXPECT_EQ(1, changed);
  EXPECT_EQ((std::vector<unsigned>{1, 4, 10, 0x30001, 0x50001}), kindsOf(kTitle));
  EXPECT_EQ(std::vector<unsigned>{1}, kindsOf(kCount));
  EXPECT_EQ(std::vector<unsigned>{1}, kindsOf(kScore));
  EXPECT_EQ(std::vector<unsigned>{}, kindsOf(kPicture));
  unsigned flags = 99;
  ASSERT_EQ(1, master->getSimpleIndexing("AssetRecords", kPicture, &flags));
  EXPECT_EQ(0u, flags);
  // Every other definition was visited once: nothing is missing now.
  ASSERT_EQ(1, set->load(&changed));
  EXPECT_EQ(0, changed);

  // Known but not open: no index object yet.
  IStringIndex* strings = nullptr;
  int found = 0;
  // After the load the set knows the file, but the index object comes with the opening, so asking
  // for it now fails instead of answering that nothing was found.
  EXPECT_EQ(0, set->getStringIndexFile(kTitle, 0x30001, &strings, &found));
  EXPECT_EQ(8010u, takeError());
  ASSERT_EQ(1, set->openAllFiles(0)) << takeError();
  ASSERT_EQ(1, set->getStringIndexFile(kTitle, 0x30001, &strings, &found)) << takeError();
  ASSERT_EQ(1, found);
  strings->Release();
  // A kind that the set does not have is no error: the call succeeds with found at 0. The index
  // pointer may be null when just the existence matters.
  ASSERT_EQ(1, set->getStringIndexFile(kTitle, 0x70001, nullptr, &found));
  EXPECT_EQ(0, found);
  IIntegerIndex* integers = nullptr;
  // The score has an index of kind 1, but of real numbers. Asking for it as an integer index is an
  // error, unlike asking for a kind that is absent.
  EXPECT_EQ(0, set->getIntegerIndexFile(kScore, &integers, &found));
  EXPECT_EQ(8010u, takeError());
  // Each file has its own logical file, recorded in the master table.
  int file = 0, haveValue = 0;
  ASSERT_EQ(1, master->getSimpleIndexFile("AssetRecords", kTitle, 10, &file, &found));
  EXPECT_EQ(fileOf(kTitle, 10), file);
  // A content index has a second logical file next to its main one, recorded under the same field
  // and kind.
  ASSERT_EQ(1, master->getHaveValueFile("AssetRecords", kTitle, 10, &haveValue, &found));
  EXPECT_EQ(1, found);
  ASSERT_EQ(1, master->getSortIndexFile("AssetRecords", kTitle, 5, &file, &found));
  EXPECT_EQ(fileOf(kTitle, 0x50001), file);
  EXPECT_NE(fileOf(kTitle, 0x30001), file);
}

// A content or word index asks for an index type that only some field
// types have. A string enumeration of several values (value
// interpretation 7) has a content index of its integer list; an integer,
// real or 64-bit field, the categories, a picture or a plain binary field
// has none, and no correction drops such a kind (only index type 0 is
// corrected): the load refuses the definition with 8010 and changes no
// definition. checkIndexing gives the load's answer without loading.
TEST_F(TableIndexFilesTest, KindsTheFieldTypeCannotHaveAreRefusedAndNoDefinitionChanges) {
  // The same field type as the asset relations in the last test, but without a global ID; here it
  // cannot have a content index.
  constexpr unsigned kBinary = "Gen6"_4cc;
  const struct {
    unsigned field;
    unsigned flags;
    unsigned error;  // 0: loads
    std::vector<unsigned> kinds;
  } cases[] = {
      {kCount, 2, 8010, {}},
      {kCount, 1 | 2 | 8, 8010, {}},
      {kCount, 4, 8010, {}},
      {kScore, 2, 8010, {}},
      {kSize, 1 | 2, 8010, {}},
      {kCategories, 1 | 2, 8010, {}},
      {kPicture, 2, 8010, {}},
      {kBinary, 2, 8010, {}},
      {kCount, 1, 0, {1}},
      {kRating, 2, 0, {2}},
      {kTitle, 2 | 4 | 8, 0, {4, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.field << " flags " << c.flags);
    // Definitions are stored in the catalog, so every case gets a new one.
    useVersion(16);
    ASSERT_EQ(1, master->createField("AssetRecords", kBinary, "Attachment", tFieldType{5, ""}));
    CInterfacePtr<IPack> several = newRecordPack();
    ASSERT_EQ(kcomSuccess, several->putLong("fVlI"_4cc, 7));
    ASSERT_EQ(1, master->setFieldAdditionalProperties("AssetRecords", kRating, several, nullptr));
    // A plain definition on the title stands beside the one under test, to show that a refused
    // load leaves the others alone too. In the last case the next line replaces it.
    ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", kTitle, 1));
    ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", c.field, c.flags));
    newSet();
    // Asked before the load, on a set that has no files yet: the answer comes from the field and
    // the flags.
    EXPECT_EQ(c.error ? 0 : 1, set->checkIndexing(c.field, c.flags));
    EXPECT_EQ(c.error, c.error ? takeError() : 0u);
    int changed = -1;
    const int loaded = set->load(&changed);
    EXPECT_EQ(c.error ? 0 : 1, loaded);
    if (!loaded) {
      EXPECT_EQ(c.error, takeError());
    } else {
      // Nothing had to be corrected, so the flags in the master table stay as they were set.
      EXPECT_EQ(0, changed);
      ASSERT_EQ(1, set->openAllFiles(0)) << takeError();
      EXPECT_EQ(c.kinds, kindsOf(c.field));
    }
    std::map<unsigned, unsigned> defined{{kTitle, 1}};
    // For the title this overwrites the 1 set above: its flags 2 | 4 | 8 make the expected map
    // {title: 14}.
    defined[c.field] = c.flags;
    EXPECT_EQ(defined, storedIndexing("AssetRecords"));
  }
}

// The index objects by format version: sorted arrays below 12, B-trees
// from 12, real numbers always sorted arrays; integers compare unsigned
// before 14.
class TableIndexFilesVersionTest : public TableIndexFilesTest, public testing::WithParamInterface<unsigned> {};

TEST_P(TableIndexFilesVersionTest, ObjectsFollowTheCatalogVersion) {
  useVersion(GetParam());
  // One field of each number type, with a sort index each, covers the 32-bit, real and 64-bit
  // index objects.
  for (const unsigned id : {kCount, kScore, kSize}) ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", id, 1));
  newSet();
  ASSERT_EQ(1, set->load(nullptr)) << takeError();
  ASSERT_EQ(1, set->openAllFiles(0)) << takeError();
  CIndexFile* file = nullptr;
  int found = 0;
  ASSERT_EQ(1, set->getIndexFile(kCount, 1, &file, &found));
  // The index type follows the version of the catalog: unsigned keys up to 13, signed ones from
  // 14.
  EXPECT_EQ(GetParam() >= 14 ? kSortIndexSigned32 : kSortIndexUnsigned32, file->getIndexType());
  IIntegerIndex* index = nullptr;
  ASSERT_EQ(1, file->getIntegerIndex(&index));
  // A sorted-array index starts with its count and its magic 'iidx'.
  const std::string head = readBack(logicalFile(*catalogFile, file->getLogicalFileNumber()), 4, 4);
  u32 magic = 0;
  // Copied with memcpy, since the bytes of a string need not be aligned for a u32.
  std::memcpy(&magic, head.data(), sizeof magic);
  EXPECT_EQ(GetParam() < 12, magic == 0x69696478) << std::hex << magic;
  // Signed keys sort negative numbers first only in signed mode.
  ASSERT_EQ(kcomSuccess, index->addEntry(u32(-1), 1, nullptr));
  ASSERT_EQ(kcomSuccess, index->addEntry(5, 2, nullptr));
  int ids[2] = {};
  // Goes in as the number of IDs the array has room for.
  int count = 2;
  ASSERT_EQ(kcomSuccess, index->getValues(0, &count, ids));
  EXPECT_EQ(GetParam() >= 14 ? 1 : 2, ids[0]);
  index->Release();
  file->Release();
  IRealIndex* real = nullptr;
  // The typed getters fail when the object is of another type, so getting the index is the test
  // itself.
  ASSERT_EQ(1, set->getRealIndexFile(kScore, &real, &found));
  real->Release();
  ILongIntegerIndex* longIndex = nullptr;
  ASSERT_EQ(1, set->getLongIntegerIndexFile(kSize, &longIndex, &found));
  longIndex->Release();
}

// 11 has sorted arrays with unsigned integers, 13 has B-trees that are still unsigned, and 16 has
// B-trees with signed integers, so every combination in the comment above is run.
INSTANTIATE_TEST_SUITE_P(Versions, TableIndexFilesVersionTest, testing::Values(11u, 13u, 16u));

// ---- Sort languages, obsolete files and removal

TEST_F(TableIndexFilesTest, SortIndexesOfALanguageStayWhileTheLanguageDoes) {
  ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", kTitle, 1));
  unsigned languages[] = {3, 5};
  ASSERT_EQ(1, master->setSortIndexLanguages("AssetRecords", kTitle, languages, 2));
  newSet();
  ASSERT_EQ(1, set->load(nullptr));
  ASSERT_EQ(1, set->openAllFiles(0));
  IStringIndex* french = nullptr;
  int found = 0;
  ASSERT_EQ(1, set->getStringIndexFile(kTitle, 0x30001, &french, &found));
  // This entry marks the index. If it is still there after the rounds below, the file was kept and
  // not replaced by an empty one.
  ASSERT_EQ(kcomSuccess, french->addEntry("Bonjour", 7, nullptr, nullptr)) << takeError();
  french->Release();
  const int frenchFile = fileOf(kTitle, 0x30001);
  for (int round = 0; round < 3; ++round) {
    // Run on the set of the round before; the new set then starts from what is recorded in the
    // master table, so a file dropped by mistake would come back under another number or empty.
    ASSERT_EQ(1, set->removeObsoleteIndexFiles());
    newSet();
    ASSERT_EQ(1, set->load(nullptr));
    ASSERT_EQ(1, set->openAllFiles(0));
    // The number alone would not be enough, because a freed number can be given out again; hence
    // the count of the entries after the loop.
    EXPECT_EQ(frenchFile, fileOf(kTitle, 0x30001));
  }
  ASSERT_EQ(1, set->getStringIndexFile(kTitle, 0x30001, &french, &found));
  int count = 0;
  ASSERT_EQ(kcomSuccess, french->getCount(&count));
  EXPECT_EQ(1, count);
  french->Release();

  // French leaves the list: its index goes with its logical file.
  ASSERT_EQ(1, master->setSortIndexLanguages("AssetRecords", kTitle, languages + 1, 1));
  ASSERT_EQ(1, set->removeObsoleteIndexFiles());
  EXPECT_EQ((std::vector<unsigned>{1, 0x50001}), kindsOf(kTitle));
  // Dropping the index also frees its logical file, and the entry in the master table goes with
  // it.
  EXPECT_EQ(1, isFree(frenchFile));
  // `count` just takes the file number here; the answer that matters is `found`.
  ASSERT_EQ(1, master->getSortIndexFile("AssetRecords", kTitle, 3, &count, &found));
  EXPECT_EQ(0, found);
}

TEST_F(TableIndexFilesTest, StaleEntriesNeverServeASecondStructure) {
  ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", kTitle, 1));
  unsigned languages[] = {3};
  ASSERT_EQ(1, master->setSortIndexLanguages("AssetRecords", kTitle, languages, 1));
  // Entries whose logical files were freed (and then reused by another
  // structure).
  int reused = 0;
  // Makes a logical file to get a real number, which the next line frees again.
  newLogicalFile(*catalogFile, &reused);
  ASSERT_EQ(kcomSuccess, manager()->remove(reused));
  ASSERT_EQ(1, isFree(reused));
  ASSERT_EQ(1, master->setSortIndexFile("AssetRecords", kTitle, 3, reused));
  // Both entries name the same free number. If both were believed, the sort index of language 3
  // and the plain one would write into one file.
  ASSERT_EQ(1, master->setSimpleIndexFile("AssetRecords", kTitle, 1, reused));
  newSet();
  ASSERT_EQ(1, set->load(nullptr));
  // The load sees that the logical file is free and forgets the number. The index stays known,
  // with -1, until the opening gives it a file of its own.
  EXPECT_EQ(-1, fileOf(kTitle, 0x30001));
  EXPECT_EQ(-1, fileOf(kTitle, 1));
  ASSERT_EQ(1, set->openAllFiles(0));
  EXPECT_NE(fileOf(kTitle, 0x30001), fileOf(kTitle, 1));
}

TEST_F(TableIndexFilesTest, DeletingAllFilesKeepsTheCategoriesDefinition) {
  ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", kCategories, 1));
  ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", kTitle, 2));
  ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", kCount, 1));
  newSet();
  ASSERT_EQ(1, set->load(nullptr));
  ASSERT_EQ(1, set->openAllFiles(0));
  // The numbers are taken before the deletion, because the set can no longer tell them afterwards.
  const int categoriesFile = fileOf(kCategories, 1);
  const int titleFile = fileOf(kTitle, 2);
  ASSERT_EQ(1, set->deleteAllFiles()) << takeError();
  int count = 0;
  unsigned field = 0, flags = 0;
  ASSERT_EQ(1, master->countSimpleIndices("AssetRecords", &count));
  // The definitions of title and count are gone with their files. The ASSERT also keeps the next
  // call from asking for an entry that is not there.
  ASSERT_EQ(1, count);
  ASSERT_EQ(1, master->getIndSimpleIndex("AssetRecords", 0, &field, &flags));
  EXPECT_EQ(kCategories, field);
  // Keeping the definition of the categories does not keep the file: it is freed like the rest.
  EXPECT_EQ(1, isFree(categoriesFile));
  EXPECT_EQ(1, isFree(titleFile));
}

// ---- Temporary indexes

TEST_F(TableIndexFilesTest, ATemporaryIndexReplacesTheOldFilesOrFreesItsOwn) {
  ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", kCount, 1));
  newSet();
  ASSERT_EQ(1, set->load(nullptr));
  ASSERT_EQ(1, set->openAllFiles(0));
  // Noted to show at the end that the indexes of another field are not touched by the commit.
  const int oldFile = fileOf(kCount, 1);

  // The field's indexing changes: the old file goes, the new ones are
  // built aside.
  ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", kTitle, 1 | 2));
  CTempIndex* made = nullptr;
  ASSERT_EQ(1, set->getTempIndex(kTitle, &made)) << takeError();
  // The caller owns the temporary index, so it goes into a unique_ptr at once.
  std::unique_ptr<CTempIndex> temp(made);
  CIndexFile* file = nullptr;
  // The files are found by a key made from field and kind, the same key that the migration test
  // compares.
  ASSERT_EQ(1, temp->files().get(indexFileKey(kTitle, 2), &file));
  const int newFile = file->getLogicalFileNumber();
  const int haveValue = file->getHaveValueFileNumber();
  IStringIndex* index = nullptr;
  ASSERT_EQ(1, file->getStringIndex(&index));
  ASSERT_EQ(kcomSuccess, index->addEntry("Sunset", 4, nullptr, nullptr));
  // The index and the file are released before the temporary index is discarded, so that no
  // reference of the test's own is left to them.
  index->Release();
  file->Release();
  EXPECT_EQ(0, isFree(newFile));
  EXPECT_EQ(0, isFree(haveValue));
  // Discarded: its logical files are free again.
  temp.reset();
  EXPECT_EQ(1, isFree(newFile));
  EXPECT_EQ(1, isFree(haveValue));

  ASSERT_EQ(1, set->getTempIndex(kTitle, &made));
  temp.reset(made);
  ASSERT_EQ(1, set->commitTempIndex(temp.get())) << takeError();
  // The commit moves the files into the set. The temporary index is left empty, so destroying it
  // later frees nothing that the set now uses.
  EXPECT_TRUE(temp->files().isEmpty());
  const int committed = fileOf(kTitle, 2);
  int recorded = 0, found = 0;
  ASSERT_EQ(1, master->getSimpleIndexFile("AssetRecords", kTitle, 2, &recorded, &found));
  // The commit also records the file in the master table, so the next load finds it.
  EXPECT_EQ(committed, recorded);
  EXPECT_EQ(0, isFree(committed));
  EXPECT_EQ(oldFile, fileOf(kCount, 1));
}

// ---- Migration

TEST_F(TableIndexFilesTest, MigrationEmptiesExactlyTheFilesThatChange) {
  // From 13, the 32-bit and 64-bit integers change, as their keys become signed at 14; the real
  // numbers do not. From 15, just the title's index of kind 10 changes, and from 16 nothing does.
  const struct {
    unsigned version;
    std::vector<unsigned long long> emptied;
  } cases[] = {
      {13, {indexFileKey(kCount, 1), indexFileKey(kSize, 1)}},
      {15, {indexFileKey(kTitle, 10)}},
      {16, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    useVersion(c.version);
    ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", kTitle, 1 | 2 | 8));
    for (const unsigned id : {kCount, kScore, kSize}) ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", id, 1));
    newSet();
    ASSERT_EQ(1, set->load(nullptr));
    // The files are opened while the catalog still has its old version, so they have the old form
    // when the version is raised below.
    ASSERT_EQ(1, set->openAllFiles(0));
    // The migrated catalog answers the index types of the newest format.
    database.version = 16;
    CStdPtrVector<CIndexFile*> toFill;
    // Files that have to change are emptied and handed back in the vector, for the caller to fill
    // them again from the records.
    ASSERT_EQ(1, set->migrate(&toFill)) << takeError();
    std::vector<unsigned long long> emptied;
    for (unsigned i = 0; i < toFill.size(); ++i) {
      CIndexFile* file = nullptr;
      ASSERT_EQ(1, toFill.get(i, &file));
      emptied.push_back(indexFileKey(file->getFieldID(), file->getIndexKind()));
      // The reference that get() handed out is given back here.
      file->Release();
    }
    // The vectors are compared with their order, so the count has to come before the size.
    EXPECT_EQ(c.emptied, emptied);
  }
}

// ---- Custom indexers

class TwoIndexFactory : public CCustomIndexerFactory {
 public:
  // Offers two index types under one GUID. The caller gets a pointer into the array, which is
  // static so that it stays valid after the return.
  int getFactoryInfo(_GUID* guid, unsigned* count, const tSortIndexType** types) override {
    static const tSortIndexType kTypes[] = {kSortIndexString, kSortIndexSigned32};
    *guid = g_fidUser;
    *count = 2;
    *types = kTypes;
    return 1;
  }
  int createIndexer(CCustomIndexer** indexer) override {
    *indexer = new CCustomIndexer;
    return 1;
  }
};

TEST_F(TableIndexFilesTest, ACustomIndexerGetsItsIndexesAndKeepsThem) {
  TwoIndexFactory factory;
  // The same GUID that the factory answers with; it ties the field to this factory.
  ASSERT_EQ(1, master->setGlobalID("AssetRecords", kTitle, g_fidUser));
  ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", kTitle, 0x400));
  newSet();
  ASSERT_EQ(1, set->load(nullptr));
  ASSERT_EQ(1, set->openAllFiles(0));
  // The two types of the factory get the kinds 1024 and 2048, although the definition has just the
  // bit 0x400, which is 1024.
  EXPECT_EQ((std::vector<unsigned>{1024, 2048}), kindsOf(kTitle));
  // Both indexes are kept: the custom bit stands for every custom kind.
  ASSERT_EQ(1, set->removeObsoleteIndexFiles());
  EXPECT_EQ((std::vector<unsigned>{1024, 2048}), kindsOf(kTitle));
  CTempIndex* temp = nullptr;
  ASSERT_EQ(1, set->getTempIndex(kTitle, &temp));
  // No files are made aside for the custom indexes, so the temporary index of this field holds
  // none.
  EXPECT_TRUE(temp->files().isEmpty());
  // Without the files of its indexes no indexer is handed out.
  CCustomIndexer* indexer = nullptr;
  EXPECT_EQ(0, set->getCustomIndexer(temp->files(), kTitle, &indexer));
  delete temp;
}

// ---- The damage report

TEST_F(TableIndexFilesTest, TheDamageReportNamesTheIndexAndLeavesTheError) {
  // The set is neither loaded nor opened: the report is made from the field and the kind.
  newSet();
  {
    // The lock ends with this block. The callback takes the same mutex, which cannot be locked
    // twice by one thread, so it has to be free before a report is made.
    std::lock_guard<std::mutex> guard(g_eventsMutex);
    g_events.clear();
  }
  oslInit(collectEvent);
  // With error 8010 nothing is reported: three calls are made and two events arrive. The pending
  // error has to be the same after the call in all three cases.
  uerNoError(8010);
  set->logDBDamagedError(kTitle, 1);
  EXPECT_EQ(8010u, takeError());
  uerNoError(8003);
  // Kind 0x30001 has no name in the report and appears as "Unknown Index", while kind 10 below is
  // named as a contain index.
  set->logDBDamagedError(kCategories, 0x30001);
  EXPECT_EQ(8003u, takeError());
  uerNoError(8003);
  set->logDBDamagedError(kTitle, 10);
  EXPECT_EQ(8003u, takeError());
  // The callback is taken off before the events are read, so no further event can arrive.
  oslInit(nullptr);
  std::lock_guard<std::mutex> guard(g_eventsMutex);
  ASSERT_EQ(2u, g_events.size());
  // A position of 0 means that the event starts with this text; the file name that follows is left
  // open.
  EXPECT_EQ(0u, g_events[0].find("Index damaged: Catalog \"Test Catalog\", Field \"Categories\", Unknown Index, File "))
      << g_events[0];
  EXPECT_EQ(0u, g_events[1].find("Index damaged: Catalog \"Test Catalog\", Field \"Title\", Contain Index (no word "
                                 "break), File \""))
      << g_events[1];
}

// ---- Record upkeep

// The record ID at `position` of a sort index.
int idAt(CTableIndexFiles* set, unsigned field, unsigned kind, int position) {
  CIndexFile* file = nullptr;
  // `one` asks for a single value. The ID stays -1 if the index has nothing at that position.
  int found = 0, id = -1, one = 1;
  EXPECT_EQ(1, set->getIndexFile(field, kind, &file, &found));
  IIntegerIndex* integers = nullptr;
  IStringIndex* strings = nullptr;
  // The kind does not tell the type of the keys, so the integer index is tried first and the
  // string index after it.
  if (file->getIntegerIndex(&integers)) {
    integers->getValues(position, &one, &id);
    integers->Release();
  } else if (file->getStringIndex(&strings)) {
    strings->getValues(position, &one, &id);
    strings->Release();
  }
  // The attempt with the wrong type leaves an error behind; it is taken away here so that it does
  // not turn up in a later check.
  takeError();
  file->Release();
  return id;
}

// Reads a position from the report of an upkeep call, which has a pack per field and in it "nIdx"
// for the new and "oIdx" for the old position. Without a report, a field or a key the answer is
// -1, which is no valid position.
int positionIn(IPack* info, unsigned field, u32 key) {
  CInterfacePtr<IPack> entry;
  int position = -1, has = 0;
  // The tests run from left to right, so the pack is asked for just when there is a report and the
  // key is in it.
  if (!info || info->hasKey(field, &has) != kcomSuccess || !has || info->getPack(field, &entry) != kcomSuccess) {
    return -1;
  }
  if (entry->hasKey(key, &has) != kcomSuccess || !has) return -1;
  entry->getLong(key, &position);
  return position;
}

class RecordUpkeepTest : public TableIndexFilesTest {
 protected:
  // Every kind of index the upkeep serves, in table "AssetRecords" and
  // in "Rebuilt", which only ever receives the final records.
  void defineIndexes(const char* table) {
    // The four flags make the kinds 1, 4 and 10. With the languages 1 and 2 below, the title also
    // has the kinds 0x10001 and 0x20001.
    ASSERT_EQ(1, master->setSimpleIndexing(table, kTitle, 1 | 2 | 4 | 8));
    ASSERT_EQ(1, master->setSimpleIndexing(table, kCount, 1));
    ASSERT_EQ(1, master->setSimpleIndexing(table, kScore, 1));
    ASSERT_EQ(1, master->setSimpleIndexing(table, kSize, 1));
    ASSERT_EQ(1, master->setSimpleIndexing(table, kRating, 1 | 2));
    ASSERT_EQ(1, master->setSimpleIndexing(table, kCategories, 1));
    unsigned languages[] = {1, 2};
    ASSERT_EQ(1, master->setSortIndexLanguages(table, kTitle, languages, 2));
  }
  // "Rebuilt": the fields and index definitions of "AssetRecords".
  void makeRebuiltTable() {
    ASSERT_EQ(1, master->createTableEntry("Rebuilt", 1));
    for (const unsigned id : {kTitle, kCount, kScore, kSize, kRating}) {
      // Name and type are read back from the first table, so the two tables cannot drift apart
      // when the fixture's fields change.
      tFieldType type;
      CXString name;
      ASSERT_EQ(1, master->getField("AssetRecords", id, &name, &type));
      ASSERT_EQ(1, master->createField("Rebuilt", id, name, type));
    }
    defineIndexes("Rebuilt");
  }
  // Loads and opens in this order, so the indexes can be used at once. The definitions have to be
  // in the master table before the call.
  std::unique_ptr<CTableIndexFiles> openSet(const char* table) {
    auto made = std::make_unique<CTableIndexFiles>(facade(), table, manager());
    EXPECT_EQ(1, made->load(nullptr)) << takeError();
    EXPECT_EQ(1, made->openAllFiles(0)) << takeError();
    return made;
  }
  static CInterfacePtr<IRecord> newRecord(int id) {
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    record->setID(id);
    return record;
  }
  static void putCategories(IRecord* record, const std::vector<u32>& ids) {
    std::string bytes;
    for (const u32 id : ids) {
      // Each ID is written as four bytes with the highest first: 12 becomes 00 00 00 0C. An empty
      // list gives a binary entry of length 0.
      for (int shift = 24; shift >= 0; shift -= 8) bytes += char((id >> shift) & 0xFF);
    }
    record->putBinary(kCategories, reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size()));
  }
};

// Words that differ in letter case alone, words that begin alike and texts of several words, so
// that order, case and word splitting all matter. The random history draws from them with next(7),
// so keep that number equal to their count.
const char* const kWords[] = {"Tree", "tree", "Trees", "Sunset over the bay", "Apfel", "apple pie", "Zebra"};

class RandomHistoryTest : public RecordUpkeepTest, public testing::WithParamInterface<unsigned> {};

// Adds, updates (clearing some fields) and removals in a random order; the
// module's default language is the second sort language, whose index gives
// the reported positions of the title.
TEST_P(RandomHistoryTest, LeavesWhatARebuildMakes) {
  defineIndexes("AssetRecords");
  // Comes after the first definition, but its set is opened at the end, when the final records are
  // known.
  makeRebuiltTable();
  // Set before the set is used. Language 2 belongs to kind 0x20001, the index in which the title's
  // positions are looked up below.
  uiuSetModuleDefaultLanguage(2);
  set = openSet("AssetRecords");
  // The records as they should be now. They are the model for the rebuild and give each update or
  // removal its old values.
  std::map<int, CInterfacePtr<IRecord>> stored;
  unsigned seed = GetParam();
  auto next = [&](unsigned below) {
    // A linear congruential generator on unsigned numbers, which wrap around without harm, so a
    // seed gives the same history on every run. The lowest 8 bits are dropped, since they repeat
    // in short cycles.
    seed = seed * 1103515245 + 12345;
    return (seed >> 8) % below;
  };
  // A record with a random part of the fields; an update may clear some.
  auto randomValues = [&](IRecord* record, bool clearing) {
    for (const unsigned field : {kTitle, kCount, kScore, kSize, kRating, kCategories}) {
      // A 0 leaves the field out. A 1 clears it in an update and sets it in a new record, so a new
      // record has about three of four fields.
      const unsigned choice = next(4);
      if (choice == 0) continue;
      if (choice == 1 && clearing) {
        record->setEntryUndefined(field);
        continue;
      }
      switch (field) {
        case kTitle:
          record->putString(field, kWords[next(7)]);
          break;
        case kCount:
          // Gives -4 to 4, so that negative keys and repeated values come up often.
          record->putInteger(field, int(next(9)) - 4);
          break;
        case kScore:
          // Steps of a half from 0 to 2, which a floating-point number holds exactly.
          record->putReal(field, next(5) * 0.5);
          break;
        case kSize:
          // Gives 2^30 to 2^34, which lies on both sides of the 32-bit limit.
          record->putLongInteger(field, 1ull << (30 + next(5)));
          break;
        case kRating: {
          int values[] = {int(next(5)), int(next(5)), int(next(5))};
          // Uses one to three of the drawn values, and the same value may be there twice.
          record->putIntegerArray(field, values, 1 + next(3));
          break;
        }
        default: {
          std::vector<u32> ids;
          // None to two categories; none gives an empty entry, which is not the same as a field
          // left out.
          for (unsigned n = next(3); n > 0; --n) ids.push_back(next(20));
          putCategories(record, ids);
        }
      }
    }
  };
  int nextID = 1;
  for (int step = 0; step < 150; ++step) {
    // Without stored records just an addition is possible. This also keeps next() from dividing by
    // a size of 0 further down.
    const unsigned action = stored.empty() ? 0 : next(3);
    CInterfacePtr<IPack> info;
    if (action == 0) {
      CInterfacePtr<IRecord> record = newRecord(nextID++);
      randomValues(record, false);
      ASSERT_EQ(1, set->addRecord(record, &info)) << takeError();
      int id = 0;
      record->getID(&id);
      // The reported positions hold the record.
      for (const auto& [field, kind] : {std::pair{kCount, 1u}, std::pair{kTitle, 0x20001u}}) {
        // The position counts in the index as it is right after this addition, so it has to be
        // checked before the next step. It is -1 when the record has no value for the field.
        const int position = positionIn(info, field, "nIdx"_4cc);
        if (position >= 0) {
          EXPECT_EQ(id, idAt(set.get(), field, kind, position)) << step;
        }
      }
      stored[id] = record;
    } else {
      auto at = stored.begin();
      std::advance(at, next(unsigned(stored.size())));
      if (action == 1) {
        CInterfacePtr<IRecord> change = newRecord(at->first);
        randomValues(change, true);
        // The update gets the old record whole and the new one with its changes alone; fields that
        // the change does not mention keep their entries.
        ASSERT_EQ(1, set->updateRecord(at->second, change, &info)) << takeError();
        // The model repeats the update by itself: the old values, the change merged over them, and
        // then the cleared fields taken out. It is done after the call, which needs the old
        // record.
        CInterfacePtr<IRecord> merged = newRecord(at->first);
        CInterfacePtr<IPack> form;
        ASSERT_EQ(kcomSuccess, at->second->getIPack(&form));
        ASSERT_EQ(kcomSuccess, merged->mountPack(form));
        ASSERT_EQ(kcomSuccess, merged->merge(change));
        ASSERT_EQ(kcomSuccess, merged->clearUndefinedEntries());
        at->second = merged;
      } else {
        // The set is told first, because it needs the values of the record to find its entries;
        // the model forgets the record after that.
        ASSERT_EQ(1, set->removeRecord(at->second, &info)) << takeError();
        stored.erase(at);
      }
    }
  }
  std::unique_ptr<CTableIndexFiles> rebuilt = openSet("Rebuilt");
  // The final records go in once, in the order of their IDs and without updates or removals, which
  // is what a rebuild does.
  for (const auto& [id, record] : stored) ASSERT_EQ(1, rebuilt->addRecord(record, static_cast<IPack**>(nullptr)));
  const std::pair<unsigned, unsigned> files[] = {{kTitle, 1},  {kTitle, 0x10001}, {kTitle, 0x20001}, {kTitle, 4},
                                                 {kTitle, 10}, {kCount, 1},       {kScore, 1},       {kSize, 1},
                                                 {kRating, 1}, {kRating, 2},      {kCategories, 1}};
  for (const auto& [field, kind] : files) {
    // The whole content is compared, so an entry left over, missing or out of order after the
    // history shows as a difference.
    EXPECT_EQ(contentOf(rebuilt.get(), field, kind), contentOf(set.get(), field, kind)) << field << " " << kind;
  }
  // Released here, before TearDown takes the catalog down. The default language belongs to the
  // whole module and is set back for the tests that follow.
  rebuilt.reset();
  uiuSetModuleDefaultLanguage(0);
}

// Fixed seeds, so a failure can be run again with the same steps.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomHistoryTest, testing::Values(20261217u, 7u, 4242u));

TEST_F(RecordUpkeepTest, PositionsAndTheCasesOfTheTable) {
  defineIndexes("AssetRecords");
  set = openSet("AssetRecords");
  CInterfacePtr<IRecord> first = newRecord(5);
  first->putInteger(kCount, 42);
  putCategories(first, {12, 7});
  int ratings[] = {3, 9};
  first->putIntegerArray(kRating, ratings, 2);
  first->putString(kTitle, "Tree");
  CInterfacePtr<IPack> info;
  ASSERT_EQ(1, set->addRecord(first, &info));
  EXPECT_EQ(0, positionIn(info, kCount, "nIdx"_4cc));
  // The content reads "key:record" in key order, so the categories 12 and 7 come out as 7 and 12,
  // both for record 5.
  EXPECT_EQ("7:5\n12:5\n", contentOf(set.get(), kCategories, 1));
  // The sort index takes the first of several values: of 3 and 9 just the 3 is there.
  EXPECT_EQ("3:5\n", contentOf(set.get(), kRating, 1));
  // No categories: nothing added, nothing reported.
  CInterfacePtr<IRecord> second = newRecord(6);
  putCategories(second, {});
  CInterfacePtr<IPack> none;
  ASSERT_EQ(1, set->addRecord(second, &none));
  EXPECT_EQ(-1, positionIn(none, kCategories, "nIdx"_4cc));
  // The same text changes nothing and reports nothing; a change of letter
  // case replaces the entries, whose keys keep their case.
  const std::string before = contentOf(set.get(), kTitle, 4) + contentOf(set.get(), kTitle, 10);
  CInterfacePtr<IRecord> same = newRecord(5);
  same->putString(kTitle, "Tree");
  CInterfacePtr<IPack> unchanged;
  ASSERT_EQ(1, set->updateRecord(first, same, &unchanged));
  // An update without effect makes no report at all, so the pointer is null and not an empty pack.
  EXPECT_EQ(nullptr, unchanged.operator IPack*());
  EXPECT_EQ(before, contentOf(set.get(), kTitle, 4) + contentOf(set.get(), kTitle, 10));
  CInterfacePtr<IRecord> lower = newRecord(5);
  lower->putString(kTitle, "tree");
  CInterfacePtr<IPack> changed;
  ASSERT_EQ(1, set->updateRecord(first, lower, &changed));
  // The index holds one title, so the old entry was at 0 and the new one is at 0 as well; both
  // positions are reported because the entry was replaced.
  EXPECT_EQ(0, positionIn(changed, kTitle, "nIdx"_4cc));
  EXPECT_EQ(0, positionIn(changed, kTitle, "oIdx"_4cc));
  EXPECT_EQ("tree:5\n", contentOf(set.get(), kTitle, 1));
  // [3, 9] to [9, 4]: the sort index keeps the first value, as a rebuild
  // makes it.
  CInterfacePtr<IRecord> rated = newRecord(5);
  int newRatings[] = {9, 4};
  rated->putIntegerArray(kRating, newRatings, 2);
  // The old record still says "Tree", though the index holds "tree" by now. That does not matter,
  // as the change has just the rating in it.
  ASSERT_EQ(1, set->updateRecord(first, rated, static_cast<IPack**>(nullptr)));
  EXPECT_EQ("9:5\n", contentOf(set.get(), kRating, 1));
  // Removing a text the sort index lacks reports no old position.
  CInterfacePtr<IRecord> ghost = newRecord(9);
  ghost->putString(kTitle, "Nowhere");
  CInterfacePtr<IPack> removed;
  // The record was never added. Its removal still succeeds, and the report has no old position
  // instead of a wrong one.
  ASSERT_EQ(1, set->removeRecord(ghost, &removed));
  EXPECT_EQ(-1, positionIn(removed, kTitle, "oIdx"_4cc));
}

TEST_F(RecordUpkeepTest, EveryIndexOfATableWithMoreFilesThanUsualIsKept) {
  // Twenty indexed integer fields: more files than a table usually has.
  ASSERT_EQ(1, master->createTableEntry("Wide", 1));
  std::vector<unsigned> fields;
  // The tens go into the second-lowest byte and the ones into the lowest: 13 adds 1 to the one and
  // 3 to the other. So the 20 IDs are all different.
  for (unsigned i = 0; i < 20; ++i) fields.push_back("Wd00"_4cc + (i / 10 << 8) + i % 10);
  for (const unsigned field : fields) {
    // The name comes from the low 16 bits of the ID, which differ from field to field, so the
    // names do too.
    ASSERT_EQ(1, master->createField("Wide", field, CXString(int(field & 0xFFFF)), tFieldType{2, ""})) << takeError();
    ASSERT_EQ(1, master->setSimpleIndexing("Wide", field, 1)) << takeError();
  }
  set = openSet("Wide");
  for (const int id : {1, 2, 3}) {
    CInterfacePtr<IRecord> record = newRecord(id);
    // A value shows both its field and its record: field 4 of record 3 gets 43. An entry that
    // landed in the index of another field would be seen at once.
    for (size_t i = 0; i < fields.size(); ++i) record->putInteger(fields[i], int(i) * 10 + id);
    ASSERT_EQ(1, set->addRecord(record, static_cast<IPack**>(nullptr))) << takeError();
    // Record 2 is taken out again right after it was added, so the removal has to reach all 20
    // files too.
    if (id == 2) {
      ASSERT_EQ(1, set->removeRecord(record, static_cast<IPack**>(nullptr))) << takeError();
    }
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    // Field 4, for example, has to hold "41:1" and "43:3"; the 42 of record 2 is gone.
    const std::string expected = std::to_string(i * 10 + 1) + ":1\n" + std::to_string(i * 10 + 3) + ":3\n";
    EXPECT_EQ(expected, contentOf(set.get(), fields[i], 1)) << i;
  }
}

// A field's indexes built aside while the table's records keep changing:
// every change reaches the set and, for records already added to it, the
// temporary index; after the commit the field's indexes are what a rebuild
// makes.
TEST_F(RecordUpkeepTest, ATemporaryIndexFilledDuringChangesCommitsWhatARebuildMakes) {
  // The title has no index yet when the set is opened, so the first five records reach just the
  // index of the count.
  ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", kCount, 1));
  set = openSet("AssetRecords");
  std::map<int, CInterfacePtr<IRecord>> stored;
  for (int id = 1; id <= 5; ++id) {
    stored[id] = newRecord(id);
    stored[id]->putInteger(kCount, id);
    stored[id]->putString(kTitle, kWords[id]);
    ASSERT_EQ(1, set->addRecord(stored[id], static_cast<IPack**>(nullptr)));
  }
  ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", kTitle, 1 | 2));
  CTempIndex* made = nullptr;
  ASSERT_EQ(1, set->getTempIndex(kTitle, &made)) << takeError();
  std::unique_ptr<CTempIndex> temp(made);
  // The first part of a build in progress: records 1 to 3 are in the temporary index, while 4 and
  // 5 are not yet.
  for (int id = 1; id <= 3; ++id) ASSERT_EQ(1, set->addRecord(stored[id], temp.get()));
  // Record 2 changes, record 3 goes, record 6 comes; records 4 and 5 still
  // wait and are added with their values of then.
  CInterfacePtr<IRecord> change = newRecord(2);
  change->putString(kTitle, "Zebra");
  ASSERT_EQ(1, set->updateRecord(stored[2], change, static_cast<IPack**>(nullptr)));
  // Record 2 is already in the temporary index, so its change has to go there as well, with the
  // same old values. Otherwise the old title would be committed with it.
  ASSERT_EQ(1, set->updateRecord(stored[2], change, temp.get()));
  // The change stands for the whole record from here on. It has no count, which does no harm, as
  // just the indexes of the title are compared.
  stored[2] = change;
  ASSERT_EQ(1, set->removeRecord(stored[3], static_cast<IPack**>(nullptr)));
  ASSERT_EQ(1, set->removeRecord(stored[3], temp.get()));
  stored.erase(3);
  stored[6] = newRecord(6);
  stored[6]->putString(kTitle, "apple pie");
  ASSERT_EQ(1, set->addRecord(stored[6], static_cast<IPack**>(nullptr)));
  ASSERT_EQ(1, set->addRecord(stored[6], temp.get()));
  CInterfacePtr<IRecord> late = newRecord(4);
  late->putString(kTitle, "Trees");
  // Record 4 is not in the temporary index yet, so the change goes to the set alone; an update
  // there would look for an entry that does not exist.
  ASSERT_EQ(1, set->updateRecord(stored[4], late, static_cast<IPack**>(nullptr)));
  stored[4] = late;
  // The records that were waiting are added with their present values, "Trees" for record 4.
  for (const int id : {4, 5}) ASSERT_EQ(1, set->addRecord(stored[id], temp.get()));
  ASSERT_EQ(1, set->commitTempIndex(temp.get())) << takeError();

  makeRebuiltTable();
  // makeRebuiltTable has defined flags 4 and 8 for the title as well, which would give kind 10
  // instead of 2. The definition is narrowed before the set is opened, so that both tables have
  // the same kinds.
  ASSERT_EQ(1, master->setSimpleIndexing("Rebuilt", kTitle, 1 | 2));
  std::unique_ptr<CTableIndexFiles> rebuilt = openSet("Rebuilt");
  for (const auto& [id, record] : stored) ASSERT_EQ(1, rebuilt->addRecord(record, static_cast<IPack**>(nullptr)));
  for (const unsigned kind : {1u, 2u}) {
    EXPECT_EQ(contentOf(rebuilt.get(), kTitle, kind), contentOf(set.get(), kTitle, kind)) << kind;
  }
  // Two empty indexes would be equal too; this makes sure that something was compared.
  EXPECT_NE("", contentOf(set.get(), kTitle, 1));
}

// An asset cross-reference value holding references of the relation kinds
// `relations`, as a record's binary entry of `field`.
void putRelations(IRecord* record, unsigned field, std::vector<_GUID> relations) {
  CAssetXRefFieldValue* value = nullptr;
  ASSERT_EQ(1, CAssetXRefFieldValue::newObject(&value));
  int target = 100;
  // The targets count up from 100, so the references differ even if a relation kind is there
  // twice.
  for (const _GUID& relation : relations) ASSERT_EQ(1, value->addReference(relation, target++, "Target"));
  CStdArray<unsigned char> bytes;
  int has = 0;
  ASSERT_EQ(1, value->getCoreValue(&has, &bytes));
  value->Release();
  ASSERT_EQ(kcomSuccess, record->putBinary(field, bytes.elements, int(bytes.count)));
}

// Counts the records that have a value in the index, however many entries they make. An empty list
// gives 0, while -1 means that the index handed out no such list.
int definedCount(CTableIndexFiles* set, unsigned field, unsigned kind) {
  IStringIndex* index = nullptr;
  IIDList* defined = nullptr;
  int found = 0, has = 0, count = -1;
  EXPECT_EQ(1, set->getStringIndexFile(field, kind, &index, &found));
  EXPECT_EQ(kcomSuccess, index->getDefinedValues(&defined, &has));
  if (has) {
    defined->countIDs(&count);
    defined->Release();
  }
  index->Release();
  return count;
}

TEST_F(RecordUpkeepTest, AssetRelationsAreIndexedByTheirKinds) {
  constexpr unsigned kContained = "Gen6"_4cc;
  const _GUID kindA = {0xA, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}};
  const _GUID kindB = {0xB, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}};
  const _GUID kindC = {0xC, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}};
  ASSERT_EQ(1, master->createField("AssetRecords", kContained, "Contained", tFieldType{5, ""}));
  // The global ID is what allows a content index on this binary field; with flag 2 on a binary
  // field that has none, the load is refused.
  ASSERT_EQ(1, master->setGlobalID("AssetRecords", kContained, g_fidContainedAssets));
  ASSERT_EQ(1, master->setSimpleIndexing("AssetRecords", kContained, 2));
  set = openSet("AssetRecords");
  // Brings the keys to upper case, so the comparison does not depend on how the hexadecimal digits
  // of a GUID are written. The cast is needed because toupper is not defined for negative values.
  auto keysOf = [&] {
    std::string keys = contentOf(set.get(), kContained, 2);
    for (char& c : keys) c = char(std::toupper(static_cast<unsigned char>(c)));
    return keys;
  };
  CInterfacePtr<IRecord> none = newRecord(3);
  putRelations(none, kContained, {});
  ASSERT_EQ(1, set->addRecord(none, static_cast<IPack**>(nullptr)));
  EXPECT_EQ("", keysOf());
  // A value without references is no defined value: the list of defined records exists and is
  // empty.
  EXPECT_EQ(0, definedCount(set.get(), kContained, 2));
  CInterfacePtr<IRecord> two = newRecord(3);
  putRelations(two, kContained, {kindA, kindB});
  ASSERT_EQ(1, set->updateRecord(none, two, static_cast<IPack**>(nullptr)));
  // The keys are the relation kinds as GUID texts, one entry for each kind; the targets do not
  // appear in them.
  EXPECT_EQ("{0000000A-0001-0001-0101-010101010101}:3\n{0000000B-0001-0001-0101-010101010101}:3\n", keysOf());
  // Two entries but one record, so the record is counted once.
  EXPECT_EQ(1, definedCount(set.get(), kContained, 2));
  CInterfacePtr<IRecord> other = newRecord(3);
  putRelations(other, kContained, {kindB, kindC});
  ASSERT_EQ(1, set->updateRecord(two, other, static_cast<IPack**>(nullptr)));
  // From A and B to B and C: the entry of A goes, the one of C comes, and B is there once and not
  // twice.
  EXPECT_EQ("{0000000B-0001-0001-0101-010101010101}:3\n{0000000C-0001-0001-0101-010101010101}:3\n", keysOf());
  ASSERT_EQ(1, set->removeRecord(other, static_cast<IPack**>(nullptr)));
  EXPECT_EQ("", keysOf());
  // With its last entries gone the record also leaves the list of defined values.
  EXPECT_EQ(0, definedCount(set.get(), kContained, 2));
}

}  // namespace
