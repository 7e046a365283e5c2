// Saved lists of the multi-catalog collection: saving the items under a
// name in the collection sets with a list file in the owner's "Collections"
// folder, loading them back over the same or moved catalogs, and the
// clean-up of a save that fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CVelmora.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IFileRef.h"
#include "IOptionsMgrServer.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"
#include "multicatalog/SetKeepingStore.h"
#include "multicatalog/SuperCollectionTestSupport.h"

namespace {

// A search in which the catalogs without a query find nothing.
constexpr tQueryCombine kSearchAnew = tQueryCombine(0);

// Fixture with two open catalogs of two and three records, a store that stands in for the options
// manager, and a temporary folder as that store's root. A test saves a list through the
// collection, then checks or alters the stored set and its list file before loading it again.
class SuperCollectionSavedListsTest : public SuperCollectionTest {
 protected:
  void SetUp() override {
    SuperCollectionTest::SetUp();
    ASSERT_TRUE(folder.ok());
    store.root = folder.root();
    store.keepSorted = 1;
    // The collection reaches its sets through this global pointer, so it has to be set before a
    // test saves or loads.
    CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&store);
    // Two records here and three below make the five items that the size checks count on.
    two = newCatalog("Two.vkf", {{"Bravo", 10}, {"Alpha", 20}});
    three = newCatalog("Three.vkf", {{"Echo", 5}, {"Charlie", -1}, {"Delta", 5}});
  }

  // A list of both catalogs, its items reordered by hand.
  CInterfacePtr<ISuperCollectionClient> reorderedList() {
    CInterfacePtr<ISuperCollectionClient> super = newSuper();
    addAll(super, two);
    addAll(super, three);
    // The moves take the list out of the order in which the catalogs were added, so a load that
    // merely added them again would not match.
    EXPECT_EQ(kcomSuccess, super->moveItem(4, 0));
    EXPECT_EQ(kcomSuccess, super->moveItem(2, 1));
    return super;
  }

  // Loads as the test's user, who may read the records, which adding the
  // saved items reads.
  tResultCode load(ISuperCollectionClient* super, const char* name) {
    // The permission is held just for the call and cleared whether the load succeeds or fails. The
    // result is handed back unchecked because several tests expect a failure.
    userContext().tablePermissions = {"AssetRecords/$ViewItem"};
    const tResultCode result = super->load(CXString(name));
    userContext().tablePermissions.clear();
    return result;
  }

  // A failed save is reported with its error text but does not end the test, so callers assert the
  // returned set before reading from it.
  CInterfacePtr<IPack> save(ISuperCollectionClient* super, const char* name, int serverSet = 0, unsigned flags = 0) {
    CInterfacePtr<IPack> set;
    EXPECT_EQ(kcomSuccess, super->save(CXString(name), serverSet, flags, &set)) << takeError();
    return set;
  }

  static std::string textOf(IPack* pack, unsigned key) {
    CXString text;
    EXPECT_EQ(kcomSuccess, pack->getString(key, &text));
    return utf8Of(text);
  }

  // Builds the path from the set's own file name and the owner's folder. `serverSet` must be the
  // value given to the save: with 1, a file "x" is looked for in "/Server/Collections/x" under the
  // root.
  std::string listFilePath(IPack* set, int serverSet = 0) {
    return folder.root() + (serverSet ? "/Server" : "/User") + "/Collections/" + textOf(set, "File"_4cc);
  }

  // The 'ATCL' item of a list file, which holds a pack's memory form: its
  // type and length.
  std::pair<unsigned, unsigned> savedItemsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    CInterfacePtr<IPack> read;
    unsigned char* buffer = nullptr;
    unsigned type = 0, size = 0;
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&read));
    // The file's bytes go straight into the pack's own memory. The buffer belongs to the pack and
    // has to be filled before `releasePtr`, after which the items can be queried.
    EXPECT_EQ(kcomSuccess, read->allocPtr(unsigned(bytes.size()), &buffer));
    std::copy(bytes.begin(), bytes.end(), buffer);
    read->releasePtr();
    EXPECT_EQ(kcomSuccess, read->getItemInfo("ATCL"_4cc, &type, &size));
    return {type, size};
  }

  // Catalog locations in the order in which the set lists them, which the tests compare as well.
  static std::vector<std::string> locationsOf(IPack* set) {
    CInterfacePtr<IPack> list;
    unsigned count = 0;
    EXPECT_EQ(kcomSuccess, set->getPack("List"_4cc, &list));
    EXPECT_EQ(kcomSuccess, list->countItems(&count));
    std::vector<std::string> locations;
    for (unsigned i = 0; i < count; ++i) {
      CInterfacePtr<IPack> catalog;
      EXPECT_EQ(kcomSuccess, list->getIndPack(i, &catalog));
      locations.push_back(textOf(catalog, "Ctlg"_4cc));
    }
    return locations;
  }

  // The location as the engine gives it for an open catalog, the form a saved set is expected to
  // hold.
  static std::string locationOf(const tCatalog& catalog) {
    CXString location;
    EXPECT_EQ(kcomSuccess, engineOf(catalog.client)->getLocationString(&location));
    return utf8Of(location);
  }

  // Stores `set` again with its catalog locations replaced.
  void relocate(IPack* set, const std::vector<std::string>& locations) {
    // A failed assertion in here ends this helper but not the test that called it.
    CInterfacePtr<IPack> list;
    ASSERT_EQ(kcomSuccess, createListPackInstance(&list));
    for (const std::string& location : locations) {
      CInterfacePtr<IPack> catalog;
      ASSERT_EQ(kcomSuccess, createRecPackInstance(&catalog));
      ASSERT_EQ(kcomSuccess, catalog->putString("Ctlg"_4cc, CXString(location.c_str())));
      ASSERT_EQ(kcomSuccess, list->appendPack(catalog));
    }
    // Replaces the whole catalog list in the set; the list file with the items stays as it was
    // saved.
    ASSERT_EQ(kcomSuccess, set->putPack("List"_4cc, list));
    ASSERT_EQ(kcomSuccess, store.saveOptionsPack(CXString("/user/Cols/[SNam]:[x]"), set));
  }

  // Declared before the store, so it is destroyed after it.
  TestFolder folder;
  SetKeepingStore store;
  tCatalog two;
  tCatalog three;
};

TEST_F(SuperCollectionSavedListsTest, LoadingRestoresTheSavedOrderFreeSorted) {
  CInterfacePtr<ISuperCollectionClient> super = reorderedList();
  const std::vector<tItem> saved = itemsOf(super);
  // The flags are an arbitrary nonzero value that must come back unchanged from the set.
  CInterfacePtr<IPack> set = save(super, "Mine", 0, 9);
  ASSERT_TRUE(set);

  int flags = 0;
  EXPECT_EQ(kcomSuccess, set->getLong("Flgs"_4cc, &flags));
  EXPECT_EQ(9, flags);
  EXPECT_EQ((std::vector<std::string>{locationOf(two), locationOf(three)}), locationsOf(set));
  EXPECT_TRUE(store.set("Mine")) << "the completed set is stored";
  // Each item takes 8 bytes, so the five items give a length of 40.
  EXPECT_EQ(std::make_pair("Long"_4cc, 8u * 5), savedItemsOf(listFilePath(set)));

  // Sorting by name upsets the hand-made order, so the match below has to come from the load,
  // which must also replace this sorting with mode 2.
  ASSERT_EQ(kcomSuccess, super->setSorting(g_fidRecordName, nullptr));
  ASSERT_EQ(kcomSuccess, load(super, "Mine")) << takeError();
  EXPECT_EQ(saved, itemsOf(super));
  int mode = 0;
  EXPECT_EQ(kcomSuccess, super->getSorting(&mode, static_cast<int*>(nullptr), nullptr));
  EXPECT_EQ(2, mode);
}

TEST_F(SuperCollectionSavedListsTest, ListFilesGetFreshGuidNamesInTheOwnersFolder) {
  CInterfacePtr<ISuperCollectionClient> super = reorderedList();
  CInterfacePtr<IPack> mine = save(super, "Mine");
  CInterfacePtr<IPack> shared = save(super, "Shared", 1);
  ASSERT_TRUE(mine && shared);
  const std::string mineFile = textOf(mine, "File"_4cc), sharedFile = textOf(shared, "File"_4cc);
  EXPECT_NE(mineFile, sharedFile);
  // The braced GUID, with its braces escaped for a file name.
  EXPECT_EQ(42u, mineFile.size()) << mineFile;
  // A GUID has 36 characters without braces. Each brace becomes three, giving 36 + 3 + 3 = 42,
  // with the closing one starting at 42 - 3 = 39.
  EXPECT_EQ(0u, mineFile.find("%7b")) << mineFile;
  EXPECT_EQ(39u, mineFile.rfind("%7d")) << mineFile;
  EXPECT_TRUE(std::filesystem::exists(listFilePath(mine, 0)));
  EXPECT_TRUE(std::filesystem::exists(listFilePath(shared, 1)));
  unsigned users = 0, servers = 0;
  // One set in each collection shows that the shared one did not land among the user's.
  store.userSets->countItems(&users);
  store.serverSets->countItems(&servers);
  EXPECT_EQ(1u, users);
  EXPECT_EQ(1u, servers);
}

TEST_F(SuperCollectionSavedListsTest, MovedCatalogsAreFoundByFileNameAndMissingOnesDropped) {
  CInterfacePtr<ISuperCollectionClient> super = reorderedList();
  const std::vector<tItem> saved = itemsOf(super);
  CInterfacePtr<IPack> set = save(super, "Mine");
  ASSERT_TRUE(set);
  // Two moved elsewhere, three replaced by a catalog that is not open.
  relocate(set, {"/Volumes/Elsewhere/Two.vkf", "/Volumes/Elsewhere/Gone.vkf"});

  ASSERT_EQ(kcomSuccess, load(super, "Mine")) << takeError();
  std::vector<tItem> ofTwo;
  // The expected list is the saved one without the items of the lost catalog, the rest keeping
  // their relative order.
  for (const tItem& item : saved) {
    if (item.first == two.id) ofTwo.push_back(item);
  }
  EXPECT_EQ(ofTwo, itemsOf(super));
}

TEST_F(SuperCollectionSavedListsTest, EmptyListsAndSetsWithoutCatalogsEmptyTheList) {
  CInterfacePtr<ISuperCollectionClient> super = newSuper();
  addAll(super, two);
  // With no query for any catalog, this search leaves the list empty while the catalog stays in
  // it.
  ASSERT_EQ(kcomSuccess, super->find(CStdPtrMap<int, IQuery*>(), kSearchAnew));
  CInterfacePtr<IPack> empty = save(super, "Empty");
  ASSERT_TRUE(empty);
  // An empty list still writes its item, with the usual type and a length of 0.
  EXPECT_EQ(std::make_pair("Long"_4cc, 0u), savedItemsOf(listFilePath(empty)));

  // This set has neither a catalog list nor a file name, and loading it must still succeed.
  CInterfacePtr<IPack> bare;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&bare));
  ASSERT_EQ(kcomSuccess, bare->putLong("Flgs"_4cc, 0));
  ASSERT_EQ(kcomSuccess, store.newUserSetFromPack(int(kSetKeepingStoreList), CXString("Bare"), 0, bare));

  for (const char* name : {"Empty", "Bare"}) {
    SCOPED_TRACE(name);
    // Refills the list first, so that finding it empty afterwards is the work of the load.
    ASSERT_EQ(kcomSuccess, super->findAll());
    ASSERT_EQ(kcomSuccess, load(super, name)) << takeError();
    EXPECT_TRUE(itemsOf(super).empty());
  }
}

TEST_F(SuperCollectionSavedListsTest, LoadFailuresLeaveTheListEmpty) {
  CInterfacePtr<ISuperCollectionClient> super = reorderedList();
  CInterfacePtr<IPack> set = save(super, "Mine");
  ASSERT_TRUE(set);
  EXPECT_EQ(kcomFailure, load(super, "Nothing")) << "no such set";
  // An unknown name fails before the list is touched, so all five items remain. Once the set is
  // found, as in the cases below, a failure empties the list.
  EXPECT_EQ(5u, itemsOf(super).size());

  std::filesystem::remove(listFilePath(set));
  EXPECT_EQ(kcomFailure, load(super, "Mine"));
  EXPECT_TRUE(itemsOf(super).empty());

  // Puts a file back under the same name, so the load gets past opening it and fails on its
  // content.
  std::ofstream(listFilePath(set), std::ios::binary) << "not a pack at all";
  ASSERT_EQ(kcomSuccess, super->findAll());
  EXPECT_EQ(kcomFailure, load(super, "Mine")) << "a damaged list file";
  EXPECT_TRUE(itemsOf(super).empty());
}

// A set's list file name is anybody's to write through the options store:
// one that is not a plain file name opens nothing outside the folder, not
// even a real list file there.
TEST_F(SuperCollectionSavedListsTest, AListFileNameThatLeavesTheFolderFailsTheLoad) {
  CInterfacePtr<ISuperCollectionClient> super = reorderedList();
  CInterfacePtr<IPack> set = save(super, "Mine");
  ASSERT_TRUE(set);
  const std::string saved = listFilePath(set);
  // A valid list file two levels above the "Collections" folder, exactly where the first name
  // below leads. If that name were followed, the load would have something real to read.
  std::filesystem::copy_file(saved, folder.root() + "/Outside.list");
  const std::string fileName = textOf(set, "File"_4cc);
  // The names cover a climb out of the folder, a subfolder, the parent itself, a good name with a
  // trailing NUL, and an empty name.
  for (const std::string& name : {std::string("../../Outside.list"), "sub/" + fileName, std::string(".."),
                                  fileName + std::string(1, '\0'), std::string()}) {
    SCOPED_TRACE(name);
    CInterfacePtr<IPack> stored = store.set("Mine");
    ASSERT_TRUE(stored);
    CXString text;
    // Building the text from a C string would stop at the NUL and yield the good name, so the NUL
    // is appended as a character of its own.
    if (name.find('\0') != std::string::npos) {
      text = CXString(fileName.c_str());
      const unsigned short nul = 0;
      text.append(&nul, 1);
    } else {
      text = CXString(name.c_str());
    }
    ASSERT_EQ(kcomSuccess, stored->putString("File"_4cc, text));
    ASSERT_EQ(kcomSuccess, store.saveOptionsPack(CXString("/U/Cols/Mine"), stored));
    // Each round starts from a full list, otherwise the emptiness left by the previous round would
    // satisfy the check.
    ASSERT_EQ(kcomSuccess, super->findAll());
    EXPECT_EQ(kcomFailure, load(super, "Mine"));
    EXPECT_TRUE(itemsOf(super).empty());
  }
}

TEST_F(SuperCollectionSavedListsTest, AFailedSaveRemovesItsFileAndSet) {
  CInterfacePtr<ISuperCollectionClient> super = reorderedList();
  store.failSaves = true;
  CInterfacePtr<IPack> set;
  EXPECT_EQ(kcomFailure, super->save(CXString("Mine"), 0, 0, &set));
  // Nothing of the failed save may remain: no set is handed out, none is stored, and no file is
  // left. `is_empty` throws on a missing path, so the folder itself has to exist.
  EXPECT_FALSE(set);
  EXPECT_FALSE(store.set("Mine"));
  EXPECT_TRUE(std::filesystem::is_empty(folder.root() + "/User/Collections"));
}

TEST_F(SuperCollectionSavedListsTest, OnlyRecordListsAreSavedAndLoaded) {
  // A collection over another table than the records refuses both calls, and the refused save must
  // leave no set behind.
  CInterfacePtr<ISuperCollectionClient> super = newSuper("Categories");
  CInterfacePtr<IPack> set;
  EXPECT_EQ(kcomFailure, super->save(CXString("Mine"), 0, 0, &set));
  EXPECT_EQ(kcomFailure, super->load(CXString("Mine")));
  EXPECT_FALSE(store.set("Mine"));
}

}  // namespace
