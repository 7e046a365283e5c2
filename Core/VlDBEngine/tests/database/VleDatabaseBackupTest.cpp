// Backup, clone and copy of real catalogs through the catalog database
// object (VleDatabaseObject.h): a backup taken while another thread writes
// and restored into a new file, what a copy and a clone take over and
// leave out, cancellations, and the files a failure leaves alone.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "database/CatalogObjectTestSupport.h"
#include "common/EngineStrings.h"
#include "FourCharCode.h"
#include "IIDPairTable.h"
#include "IPack.h"
#include "storage/PagedFileTestSupport.h"
#include "TestErrors.h"
#include "TestProgress.h"
#include "TestStrings.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"

namespace {

// Runs backup, restore, copy and clone on real catalog files in a temporary folder and reads the
// results back through the catalog objects. The fixture lays out `source` before each test and
// closes it afterwards, while each target is a new object that one call fills and the test itself
// closes on success. Contents are compared as maps from record ID to title, as stored trees, as
// names and as property keys. A failure shows as result 0 with a pending error, whereas a
// cancellation returns 1, so the tests look at the result, the canceled flag and the files left on
// disk separately.
constexpr unsigned kStatisticsKey = "Stat"_4cc;
constexpr unsigned kMirroringKey = "Mirr"_4cc;
constexpr unsigned kOwnKey = "Xtra"_4cc;

// A lookup that fails counts as an absent key, and the result is exactly 0 or 1, so callers can
// compare it with either.
int hasKey(IPack* pack, unsigned key) {
  int has = 0;
  return !comFailed(pack->hasKey(key, &has)) && has;
}

// Binary mode keeps the bytes unconverted. A file that cannot be opened reads as an empty string
// rather than failing the test.
std::string fileBytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Asks to stop once the copy reaches its records.
class StopAtRecords : public TestProgress {
 public:
  // The base call comes first because the comparison reads `caption`, which this class never sets
  // itself. Once set, `canceled` stays set, so later captions do not take the request back.
  tResultCode setString(const CXString& text) override {
    TestProgress::setString(text);
    if (caption == utf8Of(dbeModuleString(kdbeStrCopyingRecords))) canceled = 1;
    return kcomSuccess;
  }
};

// A source whose tables cannot be read.
class UnreadableTables : public IDatabasePrivate {
 public:
  // Refusing each interface leaves the clone with only the calls of this class, so it cannot reach
  // tables another way.
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  // The counts are fixed because the test keeps this object on its stack, and no release may
  // delete it.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  // One table is announced so that there is something to ask for; with a count of 0 the failing
  // table read would have no index to be called with.
  tResultCode countTables(int* count) override {
    *count = 1;
    return kcomSuccess;
  }
  // This and the calls below fail, so the clone cannot succeed whichever of them it makes first.
  tResultCode getIndTable(int, ITablePrivate**) override { return kcomFailure; }
  tResultCode defineRelation(const CXString&, const CXString&, const CXString&) override { return kcomFailure; }
  tResultCode countRelations(int*) override { return kcomFailure; }
  tResultCode getIndRelation(int, CXString*, CXString*, CXString*) override { return kcomFailure; }
  tResultCode getCatalogProperties(IPack**) override { return kcomFailure; }
  tResultCode isLocked(int*) override { return kcomFailure; }
};

class VleDatabaseBackupTest : public CatalogObjectTest {
 protected:
  void SetUp() override {
    CatalogObjectTest::SetUp();
    source = layoutCatalog(catalog);
    ASSERT_TRUE(source);
  }
  void TearDown() override {
    // A layout that failed in SetUp leaves `source` null, and a test may reset it, so there may be
    // nothing to close.
    if (source) {
      EXPECT_EQ(1, source->close()) << takeError();
    }
  }
  CInterfacePtr<IDatabase> sourceDatabase() { return interfaceOf<IDatabase>(source.get(), IID_IDatabase); }
  CInterfacePtr<IDatabasePrivate> sourceTables() {
    return interfaceOf<IDatabasePrivate>(source.get(), IID_IDatabasePrivate);
  }
  // The helpers that return a value use EXPECT, because ASSERT returns without a value and
  // compiles only in void functions.
  CInterfacePtr<IPack> propertiesOf(CVleDatabaseObject* database) {
    CInterfacePtr<IPack> properties;
    EXPECT_EQ(1, database->getCatalogProperties(&properties)) << takeError();
    return properties;
  }
  std::string nameOf(CVleDatabaseObject* database) {
    CXString name;
    EXPECT_EQ(1, database->getName(&name)) << takeError();
    return utf8Of(name);
  }

  tCatalogObject source;
};

// ---- Backup and restore

TEST_F(VleDatabaseBackupTest, ABackupTakenWhileAnotherThreadWritesRestoresTheRecordsTreeAndName) {
  addAssets(source.get(), {"first", "second", "third"});
  addCategories(source.get(), {"Alpha", "Beta"});
  const std::map<int, std::string> before = assetNames(source.get());
  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  std::thread writer([&] {
    while (!stop) {
      // The title uses the count before the increment, giving "added 0", "added 1" and so on.
      // `written` goes up only after the add returns, so it counts finished adds.
      addAssets(source.get(), {"added " + std::to_string(written.load())});
      ++written;
    }
  });
  while (written < 3) std::this_thread::yield();
  // At least three adds are done by now, so the writer is known to be running when the backup
  // starts.
  TestProgress progress;
  const std::string backup = folder.path("Catalog.backup");
  const int backedUp = source->backup(fileRefFor(backup), &progress);
  // The writer is stopped and joined before the result is asserted: an ASSERT that returned with
  // the thread still joinable would end the whole process.
  stop = true;
  writer.join();
  ASSERT_EQ(1, backedUp) << takeError();
  EXPECT_FALSE(progress.caption.empty());

  tCatalogObject restored = newCatalogObject();
  // Starting from -1 shows that the call wrote the 0 expected below.
  int canceled = -1;
  ASSERT_EQ(1, restored->initFromBackup(fileRefFor(backup), fileRefFor(folder.path("Restored.vkf")), &progress,
                                        &canceled))
      << takeError();
  EXPECT_EQ(0, canceled);
  // Every record of the image is the source's, the ones from before the
  // backup among them.
  const std::map<int, std::string> now = assetNames(source.get()), image = assetNames(restored.get());
  // The two loops run in different directions on purpose. The image must hold each earlier record,
  // but adds made during the backup may or may not be in it: with "added 9" in the source, an
  // image that ends at "added 4" is still right.
  for (const auto& [id, name] : before) EXPECT_EQ(name, image.count(id) ? image.at(id) : "missing") << id;
  for (const auto& [id, name] : image) EXPECT_EQ(now.count(id) ? now.at(id) : "not in the source", name) << id;
  EXPECT_EQ(storedTree(source.get()), storedTree(restored.get()));
  EXPECT_EQ(nameOf(source.get()), nameOf(restored.get()));
  EXPECT_EQ(1, restored->close()) << takeError();
}

TEST_F(VleDatabaseBackupTest, ACancelledBackupLeavesNoFileAndOneIntoAnExistingFileLeavesThatFile) {
  TestProgress progress;
  // The request is already there when the backup starts, so no timing is involved.
  progress.canceled = 1;
  const std::string backup = folder.path("Catalog.backup");
  EXPECT_EQ(1, source->backup(fileRefFor(backup), &progress)) << takeError();
  EXPECT_FALSE(std::filesystem::exists(backup));

  // The target exists and is no backup, so a backup that overwrote or cleaned up its target would
  // change or remove these bytes.
  const std::string other = folder.writeFile("Other.txt", "not a backup");
  EXPECT_EQ(0, source->backup(fileRefFor(other), nullptr));
  EXPECT_NE(0u, takeError());
  EXPECT_EQ("not a backup", fileBytesOf(other));
}

// ---- Copy and clone

TEST_F(VleDatabaseBackupTest, ACopyIsNamedWithThePrefixAndTakesRecordsButNotStatisticsOrMirroring) {
  addAssets(source.get(), {"first", "second"});
  addCategories(source.get(), {"Alpha"});
  CInterfacePtr<IPack> properties = propertiesOf(source.get()), mirroring;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&mirroring));
  properties->putLong(kStatisticsKey, 1);
  properties->putPack(kMirroringKey, mirroring);
  // This key is the control: it must arrive in both targets, which shows that the other two are
  // left out by choice and not because properties are dropped altogether.
  properties->putLong(kOwnKey, 5);
  ASSERT_EQ(1, source->setCatalogProperties(properties)) << takeError();

  tCatalogObject copy = newCatalogObject();
  int canceled = -1;
  ASSERT_EQ(1, copy->copyFrom(sourceDatabase(), fileRefFor(folder.path("Copy.vkf")), nullptr, &canceled))
      << takeError();
  EXPECT_EQ(0, canceled);
  // The prefix comes from the module's strings, so the expectation follows whatever text those
  // hold.
  EXPECT_EQ(utf8Of(dbeModuleString(kdbeStrCopyNamePrefix)) + "Catalog", nameOf(copy.get()));
  EXPECT_EQ(assetNames(source.get()), assetNames(copy.get()));
  EXPECT_EQ(storedTree(source.get()), storedTree(copy.get()));

  tCatalogObject clone = newCatalogObject();
  ASSERT_EQ(1, clone->cloneFrom(sourceTables(), fileRefFor(folder.path("Clone.vkf")))) << takeError();
  // The clone takes the tables without their records, unlike the copy above.
  EXPECT_TRUE(assetNames(clone.get()).empty());
  for (CVleDatabaseObject* made : {copy.get(), clone.get()}) {
    CInterfacePtr<IPack> taken = propertiesOf(made);
    EXPECT_EQ(0, hasKey(taken, kStatisticsKey));
    EXPECT_EQ(0, hasKey(taken, kMirroringKey));
    EXPECT_EQ(1, hasKey(taken, kOwnKey));
    EXPECT_EQ(1, made->close()) << takeError();
  }
}

TEST_F(VleDatabaseBackupTest, ACopyCancelledAtItsRecordsLeavesNoFileAndSaysSo) {
  addAssets(source.get(), {"first", "second"});
  StopAtRecords progress;
  tCatalogObject copy = newCatalogObject();
  const std::string target = folder.path("Copy.vkf");
  int canceled = 0;
  // Cancelling is no error: the result is 1 and only `canceled`, which starts at 0, tells it from
  // a finished copy.
  EXPECT_EQ(1, copy->copyFrom(sourceDatabase(), fileRefFor(target), &progress, &canceled)) << takeError();
  EXPECT_EQ(1, canceled);
  EXPECT_FALSE(std::filesystem::exists(target));
  // The target object stays closed after the cancellation, which is why this test does not close
  // it.
  EXPECT_EQ(0, copy->checkNotClosed());
  EXPECT_EQ(unsigned(kdbeErrCatalogClosed), takeError());
}

TEST_F(VleDatabaseBackupTest, ACopyLeavesOutTheRelationTableOfRecordsAndCategoriesOfOlderCatalogs) {
  const std::vector<int> assets = addAssets(source.get(), {"first"});
  CInterfacePtr<IIDPairTable> pairs;
  // Builds the older layout in two parts, a table of ID pairs and a relation that names it. The
  // copy has to leave out both, so the table names and the relation count are checked separately.
  ASSERT_EQ(1, source->createIDPairTable("RecordCategoryRelations", &pairs)) << takeError();
  ASSERT_EQ(kcomSuccess, pairs->putPair(assets[0], 1)) << takeError();
  ASSERT_EQ(1, source->defineRelation("RecordCategoryRelations", "AssetRecords", "Categories")) << takeError();

  tCatalogObject copy = newCatalogObject();
  int canceled = 0;
  ASSERT_EQ(1, copy->copyFrom(sourceDatabase(), fileRefFor(folder.path("Copy.vkf")), nullptr, &canceled))
      << takeError();
  CStdSet<CXString> names;
  ASSERT_EQ(1, copy->getAllTableNames(&names)) << takeError();
  EXPECT_EQ(0, names.contains("RecordCategoryRelations"));
  int relations = -1;
  ASSERT_EQ(1, copy->countRelations(&relations)) << takeError();
  EXPECT_EQ(0, relations);
  EXPECT_EQ(assetNames(source.get()), assetNames(copy.get()));
  EXPECT_EQ(1, copy->close()) << takeError();
}

TEST_F(VleDatabaseBackupTest, AFailedCloneRemovesOnlyTheFileItMade) {
  // Aimed at an existing catalog: that catalog stays as it was.
  ASSERT_EQ(1, source->close()) << takeError();
  // The catalog is closed and its object dropped first, so the bytes read next are those of a file
  // at rest.
  source.reset();
  const std::string before = fileBytesOf(catalog);
  tCatalogObject clone = newCatalogObject();
  CInterfacePtr<IDatabasePrivate> layout;
  {
    tCatalogObject other = layoutCatalog(folder.path("Other.vkf"));
    layout = interfaceOf<IDatabasePrivate>(other.get(), IID_IDatabasePrivate);
    EXPECT_EQ(0, clone->cloneFrom(layout, fileRefFor(catalog)));
    EXPECT_NE(0u, takeError());
    EXPECT_EQ(1, other->close()) << takeError();
  }
  EXPECT_EQ(before, fileBytesOf(catalog));
  // Opening it again shows that the file still works as a catalog, and gives TearDown an object to
  // close.
  source = openCatalogAt(catalog);

  // A clone that fails after making its file removes it.
  UnreadableTables unreadable;
  tCatalogObject failed = newCatalogObject();
  const std::string target = folder.path("Failed.vkf");
  EXPECT_EQ(0, failed->cloneFrom(&unreadable, fileRefFor(target)));
  takeError();
  EXPECT_FALSE(std::filesystem::exists(target));
  // As after a cancelled copy, the object counts as closed once its file is gone.
  EXPECT_EQ(0, failed->checkNotClosed());
  takeError();
}

}  // namespace
